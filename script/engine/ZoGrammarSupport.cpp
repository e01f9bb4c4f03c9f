/*
 * Helpers for parsing and lexing: call arguments are counted and typed on a stack in the compile
 * state, and literals are entered as constants. countArgument opens a call's list with a (0, 0)
 * marker and popArguments takes the entries back down to it, so the lists of nested calls can lie
 * on one another.
 */
#include "script/engine/ZoGrammarSupport.h"

#include <charconv>

namespace ZO_SCRIPT_NS {
namespace grammar {

CompileState &cs() { return *engine.compile; }

std::pair<int, int> popArg() {
  if (cs().args.empty()) raiseRunError(72);
  const auto top = cs().args.back();
  cs().args.pop_back();
  return top;
}

void pushArg(int n, int type) {
  if (cs().args.size() >= 100) raiseRunError(73);
  cs().args.emplace_back(n, type);
}

std::vector<int> popArguments() {
  std::vector<int> types;
  for (;;) {
    const auto [n, type] = popArg();
    if (n == 0) break;
    types.push_back(type);
  }
  // Popping yields the last argument first; the reversal restores source order.
  return {types.rbegin(), types.rend()};
}

const SymLocal *paramsOf(Symtab *f) {
  // The function being compiled is excepted: its position can still be 0, yet its own parameters
  // are in locals.
  if (f->position == 0 && f != cs().function && f->prototype_params) return f->prototype_params;
  return f->locals;
}

void prototypeClose() {
  cs().decl = DeclState::TopLevel;
  if (Symtab *f = cs().function)
    for (SymLocal *l = f->locals; l; l = l->next)
      if (l->token == TK_PARAM_NAME) l->token = TK_PARAM;
}

void countArgument(int type, bool first) {
  if (first) {
    pushArg(0, 0);
    pushArg(1, type);
    return;
  }
  // With (0, 0) (1, 11) left on the stack after an inner call was popped, the next argument
  // becomes (2, type).
  const int n = cs().args.empty() ? 0 : cs().args.back().first;
  pushArg(n + 1, type);
}

}  // namespace grammar

namespace lexing {

void setToken(const char *s, std::size_t n, std::size_t shown) {
  if (!engine.compile) return;
  engine.compile->token.assign(s, n < shown ? n : shown);
}

Symtab *numberLiteral(int first, const char *text, std::size_t length, std::size_t &pos, std::size_t max,
                      std::size_t shown) {
  std::string digits(1, static_cast<char>(first));
  int points = first == '.' ? 1 : 0;
  bool twoPoints = false;
  for (; pos < length && (isDigit(static_cast<unsigned char>(text[pos])) || text[pos] == '.'); ++pos) {
    if (text[pos] == '.' && ++points > 1) twoPoints = true;
    // Growth stops at max + 1 characters, enough to detect the excess, while pos still passes the
    // whole literal.
    if (digits.size() <= max) digits += text[pos];
  }
  setToken(digits.data(), digits.size(), shown);
  if (digits.size() > max) {
    report(63);
    return nullptr;
  }
  if (twoPoints || digits == ".") {
    report(62);
    return nullptr;
  }
  double v = 0;
  if (digits[0] == '.') digits.insert(digits.begin(), '0');
  if (digits.back() == '.') digits.pop_back();
  std::from_chars(digits.data(), digits.data() + digits.size(), v);
  Symtab *s = install("", TK_CONST, v, &engine.compile->symbols);
  // points was counted before the trim, so "5." stays a real literal although it is parsed as 5.
  s->type = points ? IT_REALLIT : IT_INTLIT;
  return s;
}

void installBooleans(Symtab **list, const char *trueName, const char *falseName) {
  for (const auto &[name, byte] : {std::pair{trueName, 1}, std::pair{falseName, 0}}) {
    Symtab *s = install(name, TK_UNDEF, 0, list);
    s->token = TK_CONST;
    s->type = IT_BOOLEAN;
    auto *b = new unsigned char(static_cast<unsigned char>(byte));
    s->value = b;
    s->own_storage = b;
  }
}

}  // namespace lexing
}  // namespace ZO_SCRIPT_NS
