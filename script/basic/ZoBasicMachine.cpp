// The instructions of BASIC beyond the shared set: integer division, Xor,
// text length, bounds, the message box, the control instructions and calls,
// and the object statements.
#include "script/basic/ZoBasicDefs.h"

#include "kernel/services/ZOMessage.h"
#include "platform/qt/qtstring.h"
#include "script/engine/ZoCells.h"
#include "script/ole/ZoOleBridge.h"
#include "wrapper/NxMessage.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace ZO_SCRIPT_NS {

void basicFileInstruction(std::uint32_t op);  // ZoBasicFiles.cpp

namespace {

char instance[16] = "0";
BasicRegisters registers;

// The result of the Function being run, owned until the call pushes it.
struct CallContext {
  Datum result{};
  CellStore store{};
  bool set = false;
  int scopeBase = 0;  // the OLE scopes below this call's own
  void clear() {
    if (set && result.type == IT_STRING) delete[] store.str;
    store.str = nullptr;
    set = false;
  }
  ~CallContext() { clear(); }
};
CallContext *currentCall = nullptr;

// The selector of the innermost Select Case and whether a Case matched.
const Datum *selector = nullptr;
bool caseMatched = false;

inline std::uint32_t *cells() { return engine.program->cells; }
inline Symtab *symbolAt(std::uint32_t at) { return engine.program->refs[cells()[at]]; }

void notifySlot(Symtab *owner, int slot) {
  if (engine.notifier && owner) engine.notifier->slotChanged(owner->owner, slot);
}

// A condition of If, ElseIf, the loops and For: a truth value of one byte.
bool readCondition(bool textCounts, bool oleRefused) {
  need(1);
  Datum *d = engine.sp - 1;
  if (oleRefused && d->oleTemp) raiseRunError(98);
  bool t;
  if (!truthOperand(d, t)) {
    const char *s;
    std::uint32_t n;
    if (!textCounts || !stringOf(d, s, n)) raiseRunError(42);
    t = n != 0;
    freeTemp(d);
  }
  --engine.sp;
  return t;
}

void runPart(std::uint32_t at) {
  if (at) execute(at);
}

void dropFrame() {
  if (const Frame *f = topFrame()) popFrame(*f);
}

// Shows a text in the product's exclamation box and ends the run.
[[noreturn]] void showAndAbort(const std::string &text, int number) {
  NxMessage box;
  box.Message(text.c_str(), "Vekmosaicworks", 8, 48);
  abandonRun(number);
}

std::string oleErrorText() {
  Symtab *v = registers.oleErrorVariable;
  if (!v || !v->value) return "";
  const char *t = *static_cast<char **>(v->value);
  return t ? t : "";
}

[[noreturn]] void oleFailure(const OleStatus &st) {
  const char *m = GetZOMessage(ZO_SCRIPT_SECTION, 161);
  std::string text = oleErrorText() + "\n" + (m ? m : "") + (st.scode ? st.scode : "");
  showAndAbort(text, 161);
}

// --- value instructions ---------------------------------------------------

[[gnu::noinline]] void intDiv() {
  need(2);
  Datum *a = engine.sp - 2, *b = engine.sp - 1;
  double x, y;
  if (!numberOf(a, x) || !numberOf(b, y)) raiseRunError(38);
  x = std::trunc(x);
  y = std::trunc(y);
  if (y == 0) raiseRunError(41);
  if (!(x >= INT32_MIN && x <= INT32_MAX) || !(y >= INT32_MIN && y <= INT32_MAX)) raiseRunError(88);
  const auto p = static_cast<std::int32_t>(x), q = static_cast<std::int32_t>(y);
  if (p == INT32_MIN && q == -1) raiseRunError(88);
  const std::int16_t slot = a->slot;
  engine.sp -= 2;
  pushNumber(static_cast<double>(p / q), slot);
}

[[gnu::noinline]] void xorOp() {
  need(2);
  Datum *a = engine.sp - 2, *b = engine.sp - 1;
  bool x, y;
  if (!truthOperand(a, x) || !truthOperand(b, y)) raiseRunError(40);
  const std::int16_t slot = a->slot, ole = a->oleTemp | b->oleTemp;
  engine.sp -= 2;
  pushBoolean(x != y, slot);
  engine.sp[-1].oleTemp = ole;
}

[[gnu::noinline]] void strLength() {
  need(1);
  Datum *a = engine.sp - 1;
  const char *s;
  std::uint32_t n;
  if (!stringOf(a, s, n)) raiseRunError(37);
  const std::int16_t slot = a->slot;
  freeTemp(a);
  --engine.sp;
  pushNumber(static_cast<double>(n), slot);
}

[[gnu::noinline]] void bound(bool upper, bool withDimension) {
  need(withDimension ? 2 : 1);
  double dimension = 1;
  if (withDimension) {
    numberOf(engine.sp - 1, dimension);
    popAndFree();
  }
  OleValue v;
  take_ole_result(&v);
  // Any array: the element type sits beside the array bit.
  if (!(v.vt & OLE_VT_ARRAY)) raiseRunError(200);
  const double d = std::trunc(dimension);
  if (!(d >= 1 && d <= static_cast<double>(v.bounds.size()))) raiseRunError(200);
  const auto &b = v.bounds[static_cast<std::size_t>(d) - 1];
  // The bound replaces the array expression's value as a Number.
  const std::int16_t slot = engine.sp[-1].slot;
  popAndFree();
  pushNumber(upper ? b.second : b.first, slot);
}

// --- the message box ------------------------------------------------------

[[gnu::noinline]] void msgbox(std::uint32_t op) {
  const bool assign = op != opb_msgbox;
  need(assign ? 4 : 3);
  Datum *prompt = engine.sp - 3, *flags = engine.sp - 2, *title = engine.sp - 1;
  Datum *target = assign ? engine.sp - 4 : nullptr;
  const char *t, *p;
  std::uint32_t tn, pn;
  double f;
  if (!stringOf(title, t, tn)) raiseRunError(38);
  if (flags->type != IT_INTLIT && flags->type != IT_REALLIT && flags->type != IT_NUMBER) raiseRunError(38);
  numberOf(flags, f);
  if (!stringOf(prompt, p, pn)) raiseRunError(38);
  if (target && target->type != IT_INTLIT && target->type != IT_REALLIT && target->type != IT_NUMBER)
    raiseRunError(38);
  const std::string promptText(p, pn), titleText(t, tn);
  const double truncated = std::trunc(f);
  const int bits = std::isfinite(truncated) ? static_cast<int>(std::fmod(truncated, 65536.0)) : 0;
  const int answer = basicMessageBox(promptText.c_str(), bits, titleText.c_str());
  freeTemp(title);
  freeTemp(flags);
  freeTemp(prompt);
  engine.sp -= 3;
  if (!target) return;
  *static_cast<double *>(target->value) = answer;
  if (op == opb_msgbox_assign_slot) {
    notifySlot(symbolAt(engine.pc), target->slot);
    ++engine.pc;
  }
}

// --- control flow ---------------------------------------------------------

[[gnu::noinline]] void ifOp() {
  const std::uint32_t at = engine.pc, *c = cells();
  const std::uint32_t then = c[at], elseif = c[at + 1], otherwise = c[at + 2], end = c[at + 3];
  bool cond;
  if (!quickCondition(at + 4, cond)) {
    execute(at + 4);
    cond = readCondition(false, false);
  }
  registers.capture = true;
  if (cond)
    runPart(then);
  else if (elseif)
    runPart(elseif);
  else if (otherwise)
    runPart(otherwise);
  engine.pc = end;
}

[[gnu::noinline]] void elseifOp() {
  const std::uint32_t at = engine.pc, *c = cells();
  const std::uint32_t then = c[at], next = c[at + 1];
  execute(at + 2);
  registers.capture = true;
  const bool cond = readCondition(false, false);
  if (cond)
    runPart(then);
  else
    runPart(next);
  // The chain of the If ends here: the cell before the next part is this
  // clause's stop mark.
  engine.pc = next ? next - 1 : then - 1;
}

struct SelectorCell {
  Datum cell{};
  CellStore store{};
  bool owned = false;
  ~SelectorCell() {
    if (owned && cell.type == IT_STRING) delete[] store.str;
  }
};

[[gnu::noinline]] void selectOp() {
  const std::uint32_t at = engine.pc, *c = cells();
  const std::uint32_t cases = c[at], caseElse = c[at + 1], end = c[at + 3];
  execute(at + 4);
  need(1);
  Datum *top = engine.sp - 1;
  SelectorCell sel;
  sel.cell = *top;
  if (ownsStore(top)) {
    sel.store = *storeOf(top);
    sel.cell.value = &sel.store;
    if (top->length == &storeOf(top)->len) sel.cell.length = &sel.store.len;
    sel.owned = true;
  }
  --engine.sp;
  registers.capture = true;
  const Datum *outerSelector = selector;
  const bool outerMatched = caseMatched;
  selector = &sel.cell;
  caseMatched = false;
  struct Restore {
    const Datum *s;
    bool m;
    ~Restore() {
      selector = s;
      caseMatched = m;
    }
  } restore{outerSelector, outerMatched};
  runPart(cases);
  if (caseElse && !caseMatched && !engine.ended) runPart(caseElse);
  engine.pc = end;
}

[[gnu::noinline]] void caseOp() {
  const std::uint32_t at = engine.pc, *c = cells();
  const std::uint32_t body = c[at], next = c[at + 1];
  caseMatched = false;
  if (!selector) raiseRunError(42);
  execute(at + 2);
  need(1);
  Datum *v = engine.sp - 1;
  bool equal;
  switch (selector->type) {
    case IT_BOOLEAN: {
      bool x, y;
      if (!truthOperand(selector, x) || !truthOperand(v, y)) raiseRunError(40);
      equal = x == y;
      break;
    }
    case IT_INTLIT:
    case IT_REALLIT:
    case IT_NUMBER: {
      double x, y;
      if (!numberOf(selector, x) || !numberOf(v, y)) raiseRunError(38);
      equal = x == y;
      break;
    }
    case IT_STRLIT:
    case IT_STRING: {
      const char *s, *t;
      std::uint32_t m, n;
      if (!stringOf(selector, s, m) || !stringOf(v, t, n)) raiseRunError(37);
      equal = m == n && std::memcmp(s, t, m) == 0;
      break;
    }
    default: raiseRunError(42);
  }
  freeTemp(v);
  --engine.sp;
  if (equal) {
    runPart(body);
    caseMatched = true;
    engine.pc = next ? next - 1 : body - 1;
  } else if (next && cells()[next] == opb_case) {
    engine.pc = next;
  } else {
    engine.pc = next ? next - 1 : body - 1;
  }
}

[[gnu::noinline]] void loopOp(bool until) {
  const std::uint32_t at = engine.pc, *c = cells();
  const std::uint32_t body = c[at], end = c[at + 1];
  QuickLoop quick = QuickLoop::RoundDone;
  for (;;) {
    if (quick == QuickLoop::RoundDone) quick = quickLoop(at + 2, body, true, until);
    if (quick == QuickLoop::Ended) break;
    if (quick == QuickLoop::RoundDone) continue;
    checkUserStop();
    bool v;
    if (!quickCondition(at + 2, v)) {
      execute(at + 2);
      v = readCondition(until, true);
    }
    if (until ? v : !v) break;
    runBody(body);
    engine.continuing = false;
    if (engine.breaking || engine.ended) break;
  }
  engine.breaking = engine.continuing = false;
  if (!engine.ended) engine.pc = end;
}

// The loop variable of a For, pushed afresh as the first instruction of
// the start-value assignment pushes it.
void pushLoopVariable(std::uint32_t init) {
  const std::uint32_t *c = cells();
  if (c[init] == op_push_var)
    pushVariable(symbolAt(init + 1));
  else if (c[init] == op_push_arg)
    pushArgument(c[init + 1]);
  else
    raiseRunError(98);
}

double loopValue(std::uint32_t init) {
  pushLoopVariable(init);
  double v;
  if (!numberOf(engine.sp - 1, v)) raiseRunError(38);
  --engine.sp;
  return v;
}

bool forTest(std::uint32_t init, std::uint32_t limit, bool negative) {
  execute(limit);
  need(1);
  double l;
  Datum *d = engine.sp - 1;
  if (!numberOf(d, l)) raiseRunError(38);
  --engine.sp;
  const double v = loopValue(init);
  return negative ? v >= l : v <= l;
}

double stepValue(std::uint32_t step, bool empty) {
  if (empty) return 1.0;
  execute(step);
  need(1);
  double s;
  if (!numberOf(engine.sp - 1, s)) raiseRunError(38);
  --engine.sp;
  return s;
}

// The For loop; with a prelude (the statements that prepare the values the
// loop reads) the prelude runs before the start value and after each step.
[[gnu::noinline]] void forOp(bool prelude) {
  const std::uint32_t at = engine.pc, *c = cells();
  const std::uint32_t init = c[at], limit = c[at + 1], step = c[at + 2], end = c[at + 4];
  const bool emptyStep = c[step] == OP_STOP;
  const std::uint32_t body = emptyStep ? step + 1 : c[at + 3];
  const std::uint32_t preludeAt = at + 6;
  const bool hasPrelude = prelude && c[preludeAt] != OP_STOP;
  if (hasPrelude) execute(preludeAt);
  engine.lastAssign = 0;
  execute(init);
  const std::uint32_t assign = engine.lastAssign;
  need(1);
  if (engine.sp[-1].oleTemp) raiseRunError(98);
  popAndFree();
  if (!assign) raiseRunError(19);
  registers.capture = true;
  double s = stepValue(step, emptyStep);
  bool go = forTest(init, limit, s < 0);
  while (go) {
    checkUserStop();
    runBody(body);
    engine.continuing = false;
    if (engine.breaking || engine.ended) break;
    s = stepValue(step, emptyStep);
    // A number loop variable assigned as written is stepped in place.
    double *v = quickNumberTarget(init);
    if (v && c[assign] == op_assign_number && c[assign + 1] == OP_STOP) {
      *v += s;
      engine.lastAssign = assign;
      registers.capture = true;
    } else {
      const double sum = loopValue(init) + s;
      pushLoopVariable(init);
      pushNumber(sum, 0);
      execute(assign);
      popAndFree();
    }
    if (hasPrelude) execute(preludeAt);
    double l;
    v = quickNumberTarget(init);
    if (v && quickNumber(limit, l))
      go = s < 0 ? *v >= l : *v <= l;
    else
      go = forTest(init, limit, s < 0);
  }
  engine.breaking = engine.continuing = false;
  if (!engine.ended) engine.pc = end;
}

[[gnu::noinline]] void setResult() {
  Frame *f = topFrame();
  if (!f || !currentCall || (f->function && f->function->token == TK_PROCEDURE)) raiseRunError(46);
  need(1);
  const Datum *v = engine.sp - 1;
  CallContext &r = *currentCall;
  r.clear();
  r.result = Datum{};
  r.result.flag = DF_TEMPORARY;
  switch (v->type) {
    case IT_INTLIT:
    case IT_REALLIT:
    case IT_NUMBER: r.store.num = *static_cast<const double *>(v->value), r.result.type = IT_NUMBER; break;
    case IT_CHAR:
    case IT_BOOLEAN:
      r.store.byte = *static_cast<const unsigned char *>(v->value);
      r.result.type = v->type;
      break;
    case IT_STRLIT:
    case IT_STRING: {
      const char *s;
      std::uint32_t n;
      stringOf(v, s, n);
      r.store.str = copyChars(s, n);
      r.store.len = n;
      r.result.type = IT_STRING;
      break;
    }
    case IT_DICTIONARY:
    case IT_OBJECT:
      r.store.dict = v->value ? *static_cast<ZoDictionary *const *>(v->value) : nullptr;
      r.result.type = v->type;
      break;
    default: raiseRunError(74);
  }
  r.set = true;
  ++registers.resultsSet;
  ++engine.pc;  // the operand cell
}

[[gnu::noinline]] void endFunction(bool function) {
  Frame *f = topFrame();
  if (!f) raiseRunError(47);
  if (function) {
    if (!currentCall || !currentCall->set) raiseRunError(47);
    if (registers.resultsSet > 0) --registers.resultsSet;
  } else if (f->function && f->function->token == TK_FUNCTION) {
    raiseRunError(47);
  }
  dropFrame();
  engine.ended = true;
}

[[gnu::noinline]] void leaveOleScope() {
  // Only the scope of the call running, never a caller's.
  if (registers.scopeCount <= (currentCall ? currentCall->scopeBase : 0)) return;
  const char *entry = registers.scopes[registers.scopeCount - 1];
  if (entry && *entry) {
    const OleStatus st = ole_execute_statement(entry, nullptr, OLE_MODE_RELEASE, nullptr);
    if (st.code) {
      std::string text = st.text ? st.text : "";
      delete[] registers.scopes[--registers.scopeCount];
      showAndAbort(text, 161);
    }
  }
  delete[] registers.scopes[--registers.scopeCount];
}

char *newText(const std::string &s) { return copyChars(s.data(), static_cast<std::uint32_t>(s.size())); }

void pushScope(const std::string &prefix) {
  if (registers.scopeCount >= 101) raiseRunError(97);
  registers.scopes[registers.scopeCount++] = newText(prefix + "*");
}

[[gnu::noinline]] void enter() {
  Symtab *f = symbolAt(engine.pc);
  ++engine.pc;
  const int params = countParams(f->locals);
  need(params);
  int count = 0;
  // The scope prefix of the function's objects, made only when it has
  // some, and its one entry on the scope stack.
  std::string prefix;
  bool scoped = false;
  const auto scope = [&]() -> const std::string & {
    if (prefix.empty()) prefix = std::string("A") + instance + "A" + f->name + "$";
    if (!scoped) {
      scoped = true;
      pushScope(prefix);
    }
    return prefix;
  };
  for (SymLocal *l = f->locals; l; l = l->next) {
    ++count;
    if (l->token == TK_PARAM || l->token == TK_PARAM_NAME) {
      switch (l->type) {
        case IT_CHAR:
        case IT_BOOLEAN:
        case IT_NUMBER:
        case IT_DICTIONARY:
        case IT_STRING:
        case IT_OBJECT:
        case IT_OLE_OBJECT:
        case IT_OLE_TEMP: break;
        default: raiseRunError(44);
      }
      continue;
    }
    if (pushEmptyLocal(l)) continue;
    if (l->type != IT_OLE_OBJECT) {
      --engine.sp;
      raiseRunError(45);
    }
    // An automation object local: its cell holds the object's scoped name.
    Datum *d = engine.sp - 1;
    CellStore *s = storeOf(d);
    const std::string full = scope() + l->name;
    s->str = newText(full);
    s->len = static_cast<std::uint32_t>(std::strlen(l->name));
    d->length = &s->len;
    const OleStatus st = ole_execute_statement(full.c_str(), nullptr, OLE_MODE_REGISTER, nullptr);
    if (st.code) showAndAbort(st.text ? st.text : "", 161);
  }
  Frame *fr = topFrame();
  if (!fr) raiseRunError(48);
  fr->function = f;
  fr->count = count;
  fr->last = engine.sp - 1;
  // An object parameter arrives as the caller's object name: the callee
  // gets its own name for the same object.
  int i = 0;
  for (SymLocal *l = f->locals; l; l = l->next) {
    if (l->token != TK_PARAM && l->token != TK_PARAM_NAME) continue;
    Datum *arg = fr->last - fr->count + 1 + i++;
    if (l->type != IT_OLE_OBJECT || arg->type != IT_STRING) continue;
    const char *name;
    std::uint32_t n;
    stringOf(arg, name, n);
    const std::string first = std::string("Set$_=") + std::string(name, n);
    const std::string full = scope() + l->name;
    const std::string second = "Set " + full + "=Set$_";
    if (const OleStatus st = ole_execute_statement(full.c_str(), nullptr, OLE_MODE_REGISTER, nullptr); st.code)
      showAndAbort(st.text ? st.text : "", 161);
    for (const std::string &stmt : {first, second}) {
      const OleStatus st = ole_execute_statement(stmt.c_str(), nullptr, OLE_MODE_EXECUTE, nullptr);
      if (st.code) oleFailure(st);
    }
  }
}

}  // namespace

// A pushed OLE temporary becomes the current OLE target when a capture is
// pending and it is no value pushed right after another variable.
void noteOleTemporary(Symtab *temporary, bool afterPush) {
  if (!registers.capture || afterPush) return;
  registers.oleTarget = temporary;
  registers.capture = false;
}

void oleAssignmentSeen() { registers.capture = true; }

// The value goes into the current OLE target, which takes its type: the
// statements the bridge's rewriting puts before an object statement hand
// their values on this way.
void assignOleTemporary(const Datum *value) {
  Symtab *t = registers.oleTarget;
  if (!t) raiseRunError(36);
  if (value->type == IT_OLE_TEMP) return;
  int type;
  double x = 0;
  const char *c = nullptr;
  std::uint32_t n = 0;
  switch (value->type) {
    case IT_INTLIT:
    case IT_REALLIT:
    case IT_NUMBER:
      if (!numberOf(value, x)) raiseRunError(35);
      type = IT_NUMBER;
      break;
    case IT_CHAR:
    case IT_BOOLEAN: type = value->type; break;
    case IT_STRLIT:
    case IT_STRING:
      if (!stringOf(value, c, n)) raiseRunError(35);
      type = IT_STRING;
      break;
    default: raiseRunError(35);
  }
  char *text = type == IT_STRING ? copyChars(c, n) : nullptr;
  if (t->own_storage) freeStorage(t->own_storage, t->type);
  t->own_storage = t->value = newStorage(type);
  t->type = static_cast<std::int16_t>(type);
  if (type == IT_NUMBER) {
    *static_cast<double *>(t->value) = x;
  } else if (type == IT_STRING) {
    char **cell = static_cast<char **>(t->value);
    delete[] *cell;
    *cell = text;
    t->length = n;
  } else {
    *static_cast<unsigned char *>(t->value) = *static_cast<const unsigned char *>(value->value);
  }
  registers.capture = true;
}

namespace {

// The text of an object statement from its template and the values above it.
std::string oleStatementText(std::uint32_t op, Datum *&base, Datum **target) {
  // The template is the literal below as many values as it has value marks.
  Datum *tmpl = nullptr;
  for (Datum *p = engine.sp - 1; p >= engine.run->stack; --p) {
    if (p->type != IT_STRING || !p->mark || p->oleTemp) continue;
    const char *s;
    std::uint32_t n;
    stringOf(p, s, n);
    std::uint32_t marks = 0;
    for (std::uint32_t i = 0; i < n; ++i) marks += s[i] == 0x7f;
    if (op == opb_ole_expr && n && s[0] == 0x7f) --marks;
    if (marks == static_cast<std::uint32_t>(engine.sp - 1 - p)) {
      tmpl = p;
      break;
    }
  }
  if (!tmpl) raiseRunError(35);
  const char *s;
  std::uint32_t n;
  stringOf(tmpl, s, n);
  base = tmpl;
  if (target) *target = nullptr;
  std::string text;
  text.reserve(n + 24 * static_cast<std::size_t>(engine.sp - tmpl));
  Datum *value = tmpl + 1;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (s[i] != 0x7f) {
      // The run of template text up to the next value mark, at once.
      const void *mark = std::memchr(s + i, 0x7f, n - i);
      const std::uint32_t stop = mark ? static_cast<std::uint32_t>(static_cast<const char *>(mark) - s) : n;
      text.append(s + i, stop - i);
      i = stop - 1;
      continue;
    }
    if (i == 0 && op == opb_ole_expr) {
      text += 'x';
      if (target && tmpl > engine.run->stack) {
        *target = tmpl - 1;
        base = tmpl - 1;
      }
      continue;
    }
    Datum *v = value++;
    double x;
    const char *t;
    std::uint32_t m;
    char buf[400];
    // A temporary holds its value by the value's type; one that was handed
    // an object holds the name it came through.
    if (v->type == IT_OLE_TEMP ||
        (v->oleTemp && v->type == IT_STRING && stringOf(v, t, m) && m == 5 && std::memcmp(t, "Set$_", 5) == 0)) {
      text += "Set$_";
    } else if (stringOf(v, t, m)) {
      text += '"';
      for (std::uint32_t k = 0; k < m; ++k) {
        if (t[k] == '"') text += '"';
        text += t[k];
      }
      text += '"';
    } else if (op == opb_ole_expr && v->type == IT_INTLIT && numberOf(v, x)) {
      const auto r = std::to_chars(buf, buf + sizeof buf, std::isfinite(x) ? std::trunc(x) : 0.0, std::chars_format::fixed, 0);
      text.append(buf, r.ptr);
    } else if (op == opb_ole_expr && (v->type == IT_NUMBER || v->type == IT_REALLIT) && numberOf(v, x)) {
      // Fifteen significant digits; a value without a number form is a
      // text the bridge refuses as a number.
      if (std::isfinite(x))
        text.append(buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15).ptr);
      else
        text += std::isnan(x) ? "1.#QNAN" : x > 0 ? "1.#INF" : "-1.#INF";
    } else if (op == opb_ole_expr && v->type == IT_BOOLEAN) {
      const auto b = static_cast<signed char>(*static_cast<const unsigned char *>(v->value));
      text += b == 1 || b == -1 ? "True" : "False";
    } else {
      dropTo(base);
      raiseRunError(35);
    }
  }
  return text;
}

// Wide text as the system code page's multibyte text, so that Japanese
// text stays intact.
std::string multiByte(const OleValue &v) {
  return pf::fromQString(QString::fromUtf16(v.text.data(), static_cast<qsizetype>(v.text.size())));
}

// A result into an ordinary variable, converted by its type.
void oleToCell(const OleValue &v, Datum *target) {
  switch (v.vt) {
    case OLE_VT_I2:
    case OLE_VT_I4:
    case OLE_VT_R4:
    case OLE_VT_R8:
      if (target->type != IT_NUMBER && target->type != IT_INTLIT) raiseRunError(38);
      *static_cast<double *>(target->value) = v.number;
      break;
    case OLE_VT_BOOL:
      if (target->type != IT_BOOLEAN) raiseRunError(40);
      *static_cast<unsigned char *>(target->value) = v.boolean ? 1 : 0;
      break;
    case OLE_VT_BSTR: {
      if (target->type != IT_STRING) raiseRunError(37);
      const std::string mb = multiByte(v);
      char **cell = static_cast<char **>(target->value);
      delete[] *cell;
      *cell = newText(mb);
      if (target->length) *target->length = static_cast<std::uint32_t>(mb.size());
      break;
    }
    case OLE_VT_DISPATCH: raiseRunError(37);  // an object needs Set
    default:
      if (v.vt & OLE_VT_ARRAY) break;  // read by LBound and UBound
      raiseRunError(35);
  }
}

// A result into an OLE temporary: a temporary value of its own kind, with
// the temporary flag, written into the current OLE target; an object goes
// as the name it was handed through.
void oleToTemporary(const OleValue &v) {
  Datum d{};
  double number = v.number;
  unsigned char truth = v.boolean ? 1 : 0;
  std::string text;
  char *chars = nullptr;
  std::uint32_t length = 0;
  switch (v.vt) {
    case OLE_VT_I2:
    case OLE_VT_I4:
    case OLE_VT_R4:
    case OLE_VT_R8:
      d.type = IT_NUMBER;
      d.value = &number;
      break;
    case OLE_VT_BOOL:
      d.type = IT_BOOLEAN;
      d.value = &truth;
      break;
    case OLE_VT_BSTR:
    case OLE_VT_DISPATCH:
      text = v.vt == OLE_VT_BSTR ? multiByte(v) : std::string("Set$_");
      chars = text.data();
      length = static_cast<std::uint32_t>(text.size());
      d.type = IT_STRING;
      d.value = &chars;
      d.length = &length;
      break;
    default:
      if (v.vt & OLE_VT_ARRAY) return;  // read by LBound and UBound
      raiseRunError(35);
  }
  d.oleTemp = 1;
  assignOleTemporary(&d);
}

[[gnu::noinline]] void oleStatement(std::uint32_t op) {
  Datum *base = nullptr, *target = nullptr;
  const std::string text = oleStatementText(op, base, op == opb_ole_expr ? &target : nullptr);
  const OleStatus st = ole_execute_statement(text.c_str(), nullptr, OLE_MODE_EXECUTE, nullptr);
  if (st.code == kOleRunFailure) {
    dropTo(base);
    oleFailure(st);
  }
  // Other statuses do not stop the run: a value statement then finds no
  // value.
  if (!target) {
    dropTo(base);
    registers.capture = true;
    return;
  }
  OleValue v;
  take_ole_result(&v);
  dropTo(base + 1);
  if (v.vt == OLE_VT_EMPTY) raiseRunError(99);
  if (target->oleTemp || target->type == IT_OLE_TEMP) {
    oleToTemporary(v);
  } else {
    oleToCell(v, target);
  }
  registers.capture = true;
}

}  // namespace

const char *instanceText() { return instance; }

void setInstance(int n) { std::snprintf(instance, sizeof instance, "%d", n); }

BasicRegisters &basicRegisters() { return registers; }

void basicCall(Symtab *f, std::uint32_t returnPc) {
  EngineState &e = engine;
  pushFrame(f, returnPc);
  const int depth = e.frames;
  CallContext context;
  CallContext *outer = currentCall;
  currentCall = &context;
  struct Restore {
    CallContext *c;
    ~Restore() { currentCall = c; }
  } restore{outer};
  context.scopeBase = registers.scopeCount;
  registers.capture = true;
  if (f->position) execute(f->position);
  // Every way out of the body ends its scope: its objects are released.
  while (registers.scopeCount > context.scopeBase) leaveOleScope();
  e.ended = false;
  e.returning = false;
  if (e.frames == depth) dropFrame();  // a body without an end
  if (f->token == TK_FUNCTION) {
    if (!context.set) raiseRunError(47);
    pushOwned(context.result, context.store);  // a temporary, as setResult made it
    context.set = false;
  }
  e.pc = returnPc;
}

// Each instruction's work lies in a function of its own, so that this
// dispatch costs no more than a jump for any of them.
void variantInstruction(std::uint32_t op) {
  switch (op) {
    case opb_int_div: intDiv(); break;
    case opb_xor: xorOp(); break;
    case opb_str_length: strLength(); break;
    case opb_lbound: bound(false, false); break;
    case opb_ubound: bound(true, false); break;
    case opb_lbound_dim: bound(false, true); break;
    case opb_ubound_dim: bound(true, true); break;
    case opb_msgbox:
    case opb_msgbox_assign:
    case opb_msgbox_assign_slot: msgbox(op); break;
    case opb_copy_arg_marked:
      need(1);
      copyInPlace(engine.sp - 1, DF_REFERENCE);
      engine.sp[-1].zone = 1;
      break;
    case opb_if: ifOp(); break;
    case opb_elseif: elseifOp(); break;
    case opb_else_mark:
    case opb_nop: break;
    case opb_select: selectOp(); break;
    case opb_case: caseOp(); break;
    case opb_while: loopOp(false); break;
    case opb_until: loopOp(true); break;
    case opb_for: forOp(false); break;
    case opb_for_prelude: forOp(true); break;
    case opb_set_result: setResult(); break;
    case opb_end_function: endFunction(true); break;
    case opb_end_sub: endFunction(false); break;
    case opb_leave_ole_scope: leaveOleScope(); break;
    case opb_call: {
      Symtab *f = symbolAt(engine.pc);
      basicCall(f, engine.pc + 1);
      break;
    }
    case opb_enter: enter(); break;
    case opb_ole_set:
    case opb_ole_expr: oleStatement(op); break;
    case opb_freefile:
    case opb_freefile_slot:
    case opb_open_read:
    case opb_open_rw:
    case opb_open_write:
    case opb_close:
    case opb_write_file:
    case opb_print_file:
    case opb_input_file: basicFileInstruction(op); break;
    default: raiseRunError(19);
  }
}

void resetScopes() {
  // A run that ended early still lets go of its procedures' objects.
  while (registers.scopeCount > 0) {
    const char *entry = registers.scopes[--registers.scopeCount];
    if (entry && *entry) ole_execute_statement(entry, nullptr, OLE_MODE_RELEASE, nullptr);
    delete[] entry;
  }
}

}  // namespace ZO_SCRIPT_NS
