/*
 * Declares what links the generated BASIC parser to the code emitter: the parser's state and the
 * actions its rules call. A compilation starts with begin(), after which basicParse() runs the
 * actions in source order. Word actions hand back a BasValue whose position is the address of
 * their instruction, and the matching close action needs that same value to patch it. Actions
 * returning a number give the address of the next free cell.
 */
#pragma once
#include <cstdlib>
// What the BASIC grammar's actions check and emit.
#include "script/basic/ZoBasicLexer.h"
#include "script/engine/ZoDeclare.h"
#include "script/engine/ZoGrammarSupport.h"

namespace ZO_SCRIPT_NS {

struct BasicParser {
  // Not freed by the destructor; the lexer belongs to the caller.
  BasicLexer *lexer;
  bool exhausted = false;     // the parser's stacks ran full
  std::size_t reported = 0;   // messages reported when the parser last looked
  // The parser's grown stacks; freed here when a run error ends the parse
  // through its middle.
  void *stack = nullptr;
  // The memory must come from malloc or its relatives, and null is fine. Because of this the
  // struct must not be copied, or the same block would be freed twice.
  ~BasicParser() { std::free(stack); }
};

// Messages reported so far in this compilation.
std::size_t reportedCount();

int basicParse(BasicParser *parser);  // generated

namespace grammar {

// Has to run before the other actions, since many of them write to the lexer it stores.
void begin(BasicLexer *lexer);  // a compilation starts
void userType(const BasValue &v);
void declare(const BasValue &declared, const BasValue &declarator);
void parameter(const BasValue &type, const BasValue &name);
SymLocal *unnamedParameter();
Symtab *actionVariable(const BasValue &variable);
void actionHeader(Symtab *entry);
void declareAction(const BasValue &header);
// Pass checkPrototype as false for a body without a declared type to compare with; it is then only
// tested for being a second definition.
void bodyOpen(const BasValue &prototype, const BasValue &type, bool checkPrototype);
void bodyEnter();
void functionEnd(bool function);
void localsClosed();
void dimWord();
void localDeclared(const BasValue &type, const BasValue &name);
void initializer(const BasValue &left, const BasValue &right, bool negated);

void statementListStart(BasValue &out);
void expressionStatement(const BasValue &e);
void exitFunction(bool function);
void exitLoop(bool forLoop);
void openStatement(std::uint32_t op, const BasValue &name, const BasValue &number);
void closeStatement(const BasValue &number);
void msgboxStatement(const BasValue &prompt, const BasValue &flags, const BasValue &title);
void fileRecord(std::uint32_t op, const BasValue &list);
// Encloses the list of an Input statement together with inputClose. fileRecord then uses the
// values recorded in between.
void inputOpen();
void inputClose();
void subCall(Symtab *entry);
void builtinCall(Symtab *entry, BasValue &out);
void functionCall(Symtab *entry, BasValue &out);
void dictStatement(int keyword, const BasValue &d, const BasValue *k);
void updateStatement(const BasValue &primary);

void thenOpen();
void condition(const BasValue &e, BasValue &out);
std::uint32_t endMark();
void loopWord(std::uint32_t op, BasValue &out);
void closeLoop(const BasValue &word, const BasValue &cond, const BasValue &end, bool doLoop);
void ifWord(BasValue &out);
// elseifs, otherwise and end are cell addresses, not counts.
void closeIf(const BasValue &word, const BasValue &cond, std::uint32_t elseifs, std::uint32_t otherwise,
             std::uint32_t end);
void elseifWord(BasValue &out);
void closeElseif(const BasValue &word, const BasValue &cond, std::uint32_t next);
void selectWord(BasValue &out);
void closeSelect(const BasValue &word, const BasValue &selector, std::uint32_t cases, std::uint32_t caseElse,
                 std::uint32_t end);
void caseWord(BasValue &out);
void closeCase(const BasValue &word, const BasValue &value, std::uint32_t next);
void forWord(BasValue &out);
// These act on the innermost open For, so they must run between its opening word and closeFor.
void forInit();
void forLimit();
void forStep();
void stepExpression(const BasValue &e);
void closeFor(const BasValue &word, const BasValue &init, const BasValue &limit, std::uint32_t end);
std::uint32_t elseMark();
// Used in place of forWord; forKeyword must follow so that the loop is counted once.
void forPreludeWord(BasValue &out);
void preludeEnd();
void forKeyword();
void setWord();
void objectRef(const BasValue &v);
void oleSet();

// A dimension with a count of zero means that none was given, which selects the shorter opcode.
void boundExpression(bool upper, const BasValue &array, const BasValue &dimension, BasValue &out);
void negate(const BasValue &e, BasValue &out);
void notOperator(const BasValue &e, BasValue &out);
void assign(const BasValue &l, const BasValue &r, BasValue &out);
void resultAssign(const BasValue &r, BasValue &out);
void msgboxAssign(const BasValue &l, const BasValue &p, const BasValue &f, const BasValue &t, BasValue &out);
void freefileAssign(const BasValue &l, BasValue &out);
void arithmetic(int op, const BasValue &l, const BasValue &r, BasValue &out);
void comparison(int op, const BasValue &l, const BasValue &r, BasValue &out);
void logic(int op, const BasValue &l, const BasValue &r, BasValue &out);
void dictGet(int keyword, const BasValue &d, const BasValue &k, BasValue &out);
void lengthOf(const BasValue &e, BasValue &out);
void toText(const BasValue &e, BasValue &out);

// Each list starts with this call, even an empty one, because the check that follows takes one
// entry off the argument stack.
void argumentsStart(BasValue &out);
void argument(const BasValue &e, bool first, bool marked, BasValue &out);

}  // namespace grammar
}  // namespace ZO_SCRIPT_NS
