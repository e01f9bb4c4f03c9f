#pragma once
// What the two languages' grammar actions and lexers share: the compile
// state they work on, the argument stack of calls being compiled, the
// parameters a call is checked against, refused and typed expression values,
// and the reading of number literals and the Boolean constants.
#include "script/engine/ZoMachine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ZO_SCRIPT_NS {
namespace grammar {

CompileState &cs();

// The argument stack: a call opens with the pair (0, 0); each argument adds
// (1, its type). Empty or full, the compile ends with run error 72 or 73.
std::pair<int, int> popArg();
void pushArg(int n, int type);
// Pops a call's argument pairs; the types come back first to last.
std::vector<int> popArguments();

// The parameters a call is checked against: a prototype's until the
// function's body has been compiled.
const SymLocal *paramsOf(Symtab *f);

// A refused expression has no type, so what contains it reports nothing more.
template <class Value>
void fail(Value &out, int n) {
  report(n);
  out.type = IT_NONE;
  out.variable = false;
}

template <class Value>
Value result(int type, std::uint32_t position, bool variable = false) {
  Value v;
  v.type = static_cast<std::int16_t>(type);
  v.position = position;
  v.variable = variable;
  return v;
}

// The owner cell of a slot variable's instruction: its own entry.
template <class Value>
void ownerCell(const Value &v) {
  if (!v.entry) {
    report(19);
    return;
  }
  emitSymbol(v.entry);
}

// A function's or prototype's parameter list opens and closes.
template <class Value>
void paramsOpen(const Value &function) {
  cs().decl = DeclState::Params;
  cs().function = function.entry;
}
void prototypeClose();

// A parameter or local of the function being compiled, pushed.
template <class Value>
void pushLocal(Value &v) {
  const std::uint32_t at = emit(op_push_arg);
  emit(static_cast<std::uint32_t>(v.local->index));
  v.type = v.local->type;
  v.storage = SC_ORDINARY;
  v.position = at;
  v.variable = true;
}

// A name that is nothing yet, used as a value.
template <class Value>
void undefinedName(Value &v) {
  report(69);
  v = result<Value>(IT_NONE, engine.program->used);
}

// A symbol's storage pushed; a Command is never assigned to.
template <class Value>
void pushEntry(Value &v, bool assignable) {
  Symtab *s = v.entry;
  const std::uint32_t at = emit(op_push_var);
  emitSymbol(s);
  v.type = s->type;
  v.storage = s->storage;
  v.position = at;
  v.variable = assignable && s->type != IT_COMMAND;
}

// An argument of a call counted on the argument stack after its copy.
void countArgument(int type, bool first);

}  // namespace grammar

namespace lexing {

inline bool isDigit(int c) { return c >= '0' && c <= '9'; }
inline bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The current token's text for error lines, cut to shown bytes.
void setToken(const char *s, std::size_t n, std::size_t shown);

// A number literal whose first character was read: its digits and points
// from text at pos on (pos moves past them), at most max characters kept
// and shown bytes of them in error lines.
// The new constant, or null after message 63 (too long) or 62 (a lone point
// or a second one).
Symtab *numberLiteral(int first, const char *text, std::size_t length, std::size_t &pos, std::size_t max,
                      std::size_t shown);

// The language's two Boolean constants, in the keyword list.
void installBooleans(Symtab **list, const char *trueName, const char *falseName);

}  // namespace lexing
}  // namespace ZO_SCRIPT_NS
