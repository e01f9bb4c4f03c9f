/*
 * Holds the state of one parse and declares the actions that check ProcValues and emit code while
 * procParse runs. Operands come in by const reference, and results leave through out parameters or
 * return values. For loops and if statements, a keyword action reserves cells, later actions mark
 * positions, and a close action fills what remains, so their order is fixed.
 */
#pragma once
#include <cstdlib>
// What the grammar's actions check and emit.
#include "script/engine/ZoDeclare.h"
#include "script/engine/ZoGrammarSupport.h"
#include "script/procedure/ZoProcLexer.h"

namespace ZO_SCRIPT_NS {

// Owns stack but only borrows lexer, which has no default and must be set before parsing. stack
// must come from the malloc family because it is released with free; null is fine. Pass the struct
// by pointer, since a copy would release the same block again.
struct ProcParser {
  ProcLexer *lexer;
  bool exhausted = false;  // the parser's stacks ran full
  // The parser's grown stacks; freed here when a run error ends the parse
  // through its middle.
  void *stack = nullptr;
  ~ProcParser() { std::free(stack); }
};

int procParse(ProcParser *parser);  // generated

namespace grammar {

TypeSpec specOf(const ProcValue &v);
ProcValue typeSpec(const ProcValue &storage, int type);
void declare(const ProcValue &spec, const ProcValue &declarator);
void parameter(const ProcValue &spec, const ProcValue &name);
void localDeclared(const ProcValue &spec, const ProcValue &name);
void localsClosed();
// Returns false for a refused definition, but the body state is set up all the same.
bool bodyOpen(Symtab *function, TypeSpec spec);
void bodyEnter();
void functionEnd();
Symtab *actionVariable(const ProcValue &variable);
void actionHeader(Symtab *entry);
void initializer(const ProcValue &left, const ProcValue &right, bool negated);

void statementExpression();
void loopKeyword(std::uint32_t op, int operands, ProcValue &out);
void ifKeyword(ProcValue &out);
void condition(const ProcValue &e, ProcValue &out, int error);
std::uint32_t endMark();
void closeWhile(const ProcValue &keyword, const ProcValue &cond, std::uint32_t next);
void closeIf(const ProcValue &keyword, const ProcValue &cond, std::uint32_t thenEnd, std::uint32_t next);
void breakOrContinue(bool isBreak);
// The calls run forInit, forCondition, forStep, forBody, closeFor, each at the point where its
// part begins or ends.
void forInit(const ProcValue &keyword);
void forCondition(const ProcValue &keyword);
void forStep(const ProcValue &keyword, const ProcValue &cond);
void forBody(const ProcValue &keyword);
void closeFor(const ProcValue &keyword, std::uint32_t next);
// e is null for a return without a value.
void returnStatement(const ProcValue *e);
void updateStatement(const ProcValue &primary);
void dictStatement(int keyword, const ProcValue &d, const ProcValue *k, const ProcValue *v);
void procedureCall(Symtab *entry);
void builtinCall(Symtab *entry, ProcValue &out);
void functionCall(Symtab *entry, ProcValue &out);

void index(const ProcValue &s, const ProcValue &i, ProcValue &out);
void negate(const ProcValue &e, ProcValue &out);
void notOperator(const ProcValue &e, ProcValue &out);
void assign(const ProcValue &l, const ProcValue &r, ProcValue &out);
void arithmetic(int op, const ProcValue &l, const ProcValue &r, ProcValue &out);
void comparison(int op, const ProcValue &l, const ProcValue &r, ProcValue &out);
void logic(int op, const ProcValue &l, const ProcValue &r, ProcValue &out);
void dictGet(int keyword, const ProcValue &d, const ProcValue &k, ProcValue &out);
void dictLength(const ProcValue &d, ProcValue &out);
void toText(const ProcValue &e, ProcValue &out);

void argumentsStart();
void argument(const ProcValue &e, bool first);

}  // namespace grammar
}  // namespace ZO_SCRIPT_NS
