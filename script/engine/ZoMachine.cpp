/*
 * Runs compiled script programs on a stack of typed cells, and holds the code array that the
 * compiler emits into. startProgram and emit build that array; startRun and endRun bracket a run,
 * and execute walks the cells from a position until a stop mark or until a return, break or
 * continue is pending. Loop bodies, conditions and calls are nested runs over the same stack and
 * talk to each other through flags in the shared engine state. Frequent instruction sequences are
 * done at once by prepared steps, which decline before changing anything when the plain
 * instructions are needed. Errors leave by a thrown ScriptAbort.
 */
#include "script/engine/ZoMachine.h"

#include "script/engine/ZoCells.h"

#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZOMessage.h"
#include "platform/window/userstop.h"
#include "script/engine/ZoUserTypes.h"
#include "script/engine/ZoValueText.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>

// BASIC's control instructions go on from where a nested run stopped; the
// procedure language's returns set the continuation themselves.
#ifdef ZO_SCRIPT_VARIANT_BASIC
#define ZO_VARIANT_LEAVE_AT(pc) (engine.pc = (pc))
// The run loop has already moved past the instruction code when this is used, so pc - 1 is the
// position of the assignment itself.
#define ZO_VARIANT_ASSIGNED(pc) (engine.lastAssign = (pc) - 1)
#else
#define ZO_VARIANT_LEAVE_AT(pc) ((void)0)
#define ZO_VARIANT_ASSIGNED(pc) ((void)0)
#endif

namespace ZO_SCRIPT_NS {

EngineState engine;

namespace {

// The number of the last error or warning; it outlives the run until resetLastError.
// raisePendingError throws this number, so of several warnings the latest one counts.
int lastError = 0;
Datum result{};
// Backs result when the result owns its value: result.value then points here, and setResult frees
// the old text before it takes the next one.
CellStore resultStore{};

// 0 means that the environment has not been asked yet.
std::uint32_t stepSetting = 0;

#ifdef ZO_SCRIPT_VARIANT_BASIC
// Where the last push of a variable ended: a push right after it is no
// instruction of its own for the OLE target bookkeeping.
std::uint32_t pushEnd = 0;
#endif

inline void notify(Symtab *ownerEntry, int slot) {
  if (engine.notifier) engine.notifier->slotChanged(ownerEntry->owner, slot);
}

// Takes the value that a condition's nested run left on top of the stack; one that cannot be read
// as a truth value ends the run with error 42.
bool popCondition() {
  need(1);
  Datum *d = engine.sp - 1;
  bool t;
  if (!truthOperand(d, t)) raiseRunError(42);
  --engine.sp;
  return t;
}

// engine.pc gets the position after the call, and returning makes the nested runs of the
// function's body stop one after the other, until op_call or callFunction clears the flag.
void releaseFrame(Frame &f) {
  popFrame(f);
  engine.pc = f.continuation;
  engine.returning = true;
}


// The destination of an assignment, below the value assigned.
inline Datum *assignmentTarget(std::uint32_t pc) {
  ZO_VARIANT_ASSIGNED(pc);
  (void)pc;
  need(2);
  Datum *dst = engine.sp - 2;
  // A temporary has no variable behind it that could keep the value, so assigning to one is error
  // 58.
  if (dst->flag == DF_TEMPORARY) raiseRunError(58);
  return dst;
}

// The value takes the destination's cell as the assignment's own value;
// returns the destination's slot.
inline int assignmentDone(Datum *dst) {
  // The slot is read first, because relocate overwrites the destination's cell with the value.
  const int slot = dst->slot;
  relocate(dst, dst + 1);
  --engine.sp;
  return slot;
}

// An assignment to an OLE temporary stores into the current OLE target
// (BASIC); true when dst was one.
inline bool assignedToOleTarget(Datum *dst) {
#ifdef ZO_SCRIPT_VARIANT_BASIC
  if (dst->oleTemp) {
    assignOleTemporary(dst + 1);
    assignmentDone(dst);
    return true;
  }
  // Every assignment lets the next temporary pushed become the target.
  oleAssignmentSeen();
#endif
  (void)dst;
  return false;
}

// The dictionary type of a value put or shown as text, and what holds its
// value (for a literal, literal holds the characters).
inline int holderOf(Datum *v, void *&holder, char *&literal) {
  // A type that no dictionary can hold is error 6. Most cells point at a place that holds the
  // value, while a literal's cell points straight at its characters; the address of literal
  // supplies the missing level, so the caller's literal has to live as long as holder is used.
  const int t = dictTypeOf(v->type);
  if (!t) raiseRunError(6);
  holder = v->value;
  if (v->type == IT_STRLIT) {
    literal = static_cast<char *>(v->value);
    holder = &literal;
  }
  return t;
}

void callBuiltin(Symtab *b, int count) {
  // A count cell goes on top of the arguments, and the builtin gets a pointer to it and finds its
  // arguments in the cells below. The result waits in r until those cells have been dropped, and
  // only then is it pushed.
  Datum *blk = newCell();
  CellStore *cs = storeOf(blk);
  cs->count = count;
  *blk = Datum{IT_NONE, DF_REFERENCE, 0, 0, cs, nullptr};
  const bool member = b->owner != nullptr;
  // runWarning sets the pending flag, so raisePendingError throws at once and no missing function
  // is called.
  if (!member && !b->bltin.any) {
    runWarning(ZO_MSG_NO_BUILTIN, b->name);
    raisePendingError();
  }
  void *self = b->owner;
  int type = b->type;
  CellStore r{};
#ifdef ZO_SCRIPT_VARIANT_BASIC
  // A plain builtin is written for the four-word cell of the procedure
  // language: it gets copies of the count cell and the arguments in that layout.
  struct PlainCell {
    std::int16_t type, flag, reserved, slot;
    void *value;
    std::uint32_t *length;
  } plain[11];
  Datum *const stackBlk = blk;
  if (!member) {
    // The copies keep the order of the stack. With count 3, n is 3: plain[0] to plain[2] take the
    // three arguments, plain[3] takes the count cell, and the builtin gets the address of
    // plain[3].
    const int n = count < 10 ? count : 10;
    for (int i = 0; i <= n; ++i) {
      const Datum *from = stackBlk - n + i;
      plain[i] = PlainCell{from->type, from->flag, 0, from->slot, from->value, from->length};
    }
    blk = reinterpret_cast<Datum *>(&plain[n]);
  }
#endif
  switch (type) {
    case IT_VOID: member ? b->bltin.voidMember(self, blk) : b->bltin.voidFn(blk); break;
    case IT_CHAR:
    case IT_BOOLEAN: r.byte = static_cast<unsigned char>(member ? b->bltin.byteMember(self, blk) : b->bltin.byteFn(blk)); break;
    case IT_NUMBER: r.num = member ? b->bltin.numberMember(self, blk) : b->bltin.numberFn(blk); break;
    case IT_DICTIONARY: r.dict = member ? b->bltin.dictMember(self, blk) : b->bltin.dictFn(blk); break;
    case IT_OBJECT: r.obj = member ? b->bltin.objectMember(self, blk) : b->bltin.objectFn(blk); break;
    case IT_STRING: {
      // The characters are copied before the arguments are dropped, as the builtin may hand back a
      // pointer into one of them. A null gives an empty text; a text over the limit is reported
      // and becomes empty, and the run goes on.
      const char *t = member ? b->bltin.stringMember(self, blk) : b->bltin.stringFn(blk);
      const std::size_t n = t ? std::strlen(t) : 0;
      if (n > kMaxTextLength) {
        ZONotice(ZO_SCRIPT_SECTION, ZO_MSG_TEXT_TOO_LONG);
        r.str = copyChars("", 0);
        r.len = 0;
      } else {
        r.str = copyChars(t ? t : "", static_cast<std::uint32_t>(n));
        r.len = static_cast<std::uint32_t>(n);
      }
      break;
    }
    default: raiseRunError(50);
  }
#ifdef ZO_SCRIPT_VARIANT_BASIC
  // dropTo works on the real stack, so the pointer to the copies has to be put back first.
  blk = stackBlk;
#endif
  // The count cell and the arguments below it.
  dropTo(blk - count);
  switch (type) {
    case IT_VOID: break;
    case IT_CHAR:
    case IT_BOOLEAN: pushByte(type, r.byte, 0); break;
    case IT_NUMBER: pushNumber(r.num, 0); break;
    case IT_DICTIONARY:
    case IT_OBJECT: pushPointer(type, r.dict, 0); break;
    case IT_STRING: pushString(r.str, r.len, 0); break;
  }
}

int compareStrings(const Datum *a, const Datum *b) {
  const char *x, *y;
  std::uint32_t m, n;
  if (!stringOf(a, x, m) || !stringOf(b, y, n)) raiseRunError(37);
  // Bytes decide first, over the shorter length; when they agree, the shorter text is the lower
  // one. "ab" against "abc" compares two equal bytes and gives -1.
  const int c = std::memcmp(x, y, m < n ? m : n);
  if (c) return c;
  return m < n ? -1 : (m > n ? 1 : 0);
}

// Two null objects are equal, a null and an object are not, and an object equals itself without
// being asked. Two different objects must have the same class name, or the run ends with error 22.
bool objectsEqual(const Datum *a, const Datum *b) {
  if (a->type != IT_OBJECT || b->type != IT_OBJECT) raiseRunError(ZO_MSG_NOT_OBJECTS);
  ZoBasicObject *x = objectOf(a), *y = objectOf(b);
  if (!x && !y) return true;
  if (!x || !y) return false;
  if (x == y) return true;
  if (std::strcmp(x->get_class_name(), y->get_class_name()) != 0) raiseRunError(22);
  return x->equal(y) != 0;
}

}  // namespace

// Pushes a local with its starting value: zero, false, an empty text, a new dictionary or a new
// object of its class. When it gives false, the unusable cell is still on the stack, and the
// caller has to take it off as op_enter does.
bool pushEmptyLocal(const SymLocal *local) {
  Datum *d = newCell();
  CellStore *s = storeOf(d);
  *d = Datum{local->type, DF_LOCAL, 0, 0, s, nullptr};
  switch (local->type) {
    case IT_CHAR:
    case IT_BOOLEAN: s->byte = 0; break;
    case IT_NUMBER: s->num = 0.0; break;
    case IT_DICTIONARY: s->dict = new ZoDictionary; break;
    case IT_STRING:
      s->str = copyChars("", 0);
      s->len = 0;
      // The cell points at the length in its store, so that a later assignment can update the two
      // together.
      d->length = &s->len;
      break;
    case IT_OBJECT: s->obj = createUserObject(local->class_name); break;
    default: return false;
  }
  return true;
}

// A copy with its own storage in cell d, as argument copies and returned
// values are made.
void copyInPlace(Datum *d, std::int16_t flag) {
  // Reads the value through the old pointer first and only then turns d->value to the cell's own
  // store. A literal comes out as a plain number or text, so later code need not tell them apart.
  CellStore *s = storeOf(d);
  const bool own = ownsStore(d);
  switch (d->type) {
    case IT_INTLIT:
    case IT_REALLIT:
    case IT_NUMBER: s->num = *static_cast<const double *>(d->value); d->type = IT_NUMBER; break;
    case IT_CHAR:
    case IT_BOOLEAN: s->byte = *static_cast<const unsigned char *>(d->value); break;
    case IT_STRLIT:
    case IT_STRING: {
      if (own && d->type == IT_STRING && d->flag == DF_TEMPORARY) break;  // already its own
      const char *c;
      std::uint32_t n;
      stringOf(d, c, n);
      // The new text is made before the old one is freed, because c may point into the cell's own
      // old text.
      char *copy = copyChars(c, n);
      if (own && d->type == IT_STRING) delete[] s->str;
      s->str = copy;
      s->len = n;
      d->type = IT_STRING;
      d->length = &s->len;
      break;
    }
    case IT_DICTIONARY:
    // Only the pointer is copied, so the copy and the source share one dictionary or object: a
    // change made through a parameter shows in the caller's value.
    case IT_OBJECT: s->dict = d->value ? *static_cast<ZoDictionary *const *>(d->value) : nullptr; break;
    default: raiseRunError(37);
  }
  d->value = s;
  d->flag = flag;
}

Program::~Program() {
  delete[] cells;
  delete[] steps;
}

void Program::shrink() {
  // One stop mark past the end, so a run never reads beyond the array.
  auto *exact = new std::uint32_t[used + 1];
  if (used) std::memcpy(exact, cells, used * sizeof(std::uint32_t));
  exact[used] = OP_STOP;
  delete[] cells;
  // The stop mark lies at index used and is not counted in it. With allocated equal to used, a
  // later emit asks for more room before it writes.
  cells = exact;
  allocated = used;
  capacity = used + 1;
}

Datum *resultCell() { return &result; }

// With a store, the text in it passes to the result cell, and the caller must let go of its own
// pointer, as callFunction does. Without one, the result goes on pointing at the caller's storage.
void setResult(const Datum &value, const CellStore *store) {
  if (result.type == IT_STRING && result.value == &resultStore) delete[] resultStore.str;
  result = value;
  if (store) {
    resultStore = *store;
    result.value = &resultStore;
    if (value.type == IT_STRING) result.length = &resultStore.len;
  }
}

int lastRunError() { return lastError; }
void resetLastError() { lastError = 0; }

// The growth step of the code array, read once and kept until resetProgramStep. ZOPROCPSIZE counts
// only if its whole text is a number from 1 to 16000: "500" gives 500, while "500x" stops short of
// the end and leaves 2000.
std::uint32_t programStep() {
  if (!stepSetting) {
    stepSetting = 2000;
    if (const char *v = std::getenv("ZOPROCPSIZE")) {
      long n = 0;
      const char *end = v + std::strlen(v);
      auto [p, ec] = std::from_chars(v, end, n);
      if (ec == std::errc() && p == end && n >= 1 && n <= 16000) stepSetting = static_cast<std::uint32_t>(n);
    }
  }
  return stepSetting;
}

void resetProgramStep() { stepSetting = 0; }

// Does not return. Callers rely on that: they use values after a failed test without a further
// check.
void raiseRunError(int n) {
  lastError = n;
  ZONotice(ZO_SCRIPT_SECTION, n);
  throw ScriptAbort{n};
}

// Ends the run as raiseRunError does, but shows no notice.
void abandonRun(int n) {
  lastError = n;
  throw ScriptAbort{n};
}

// Reports and goes on; the run stops only when raisePendingError is reached with the flag still
// set.
void runWarning(int n, const char *name) {
  lastError = n;
  ZONotice(ZO_SCRIPT_SECTION, n, name ? name : "");
  engine.warningPending = true;
}

void raisePendingError() {
  if (!engine.warningPending) return;
  // Cleared before the throw, so that the same warning does not end a second piece of work.
  engine.warningPending = false;
  throw ScriptAbort{lastError};
}

void startProgram(Program *program) {
  // The steps were prepared from the old cells, so they go with them; the next run finds none and
  // makes its own.
  delete[] program->steps;
  program->steps = nullptr;
  program->stepsFor = 0;
  delete[] program->cells;
  program->allocated = programStep();
  program->capacity = program->allocated;
  program->cells = new std::uint32_t[program->capacity];
  program->used = 0;
  program->refs.clear();
  engine.program = program;
}

// Appends a cell and returns its position. allocated grows by programStep and is what the limit is
// checked against, while capacity is the real size and at least doubles, which keeps copying rare.
// With a step of 2000 and far from the limit, cell 2000 brings a copy to 4000 and cell 4000 a copy
// to 8000; at cell 6000 allocated becomes 8000 and nothing is copied.
std::uint32_t emit(std::uint32_t cell) {
  Program *p = engine.program;
  if (p->used >= p->allocated) {
    const std::uint64_t grown = static_cast<std::uint64_t>(p->allocated) + programStep();
    if (grown > kProgramLimit) {
      report(ZO_MSG_PROGRAM_TOO_LARGE);
      raiseRunError(ZO_MSG_PROGRAM_TOO_LARGE);
    }
    if (grown > p->capacity) {
      const std::uint64_t capacity =
          std::min<std::uint64_t>(std::max<std::uint64_t>(grown, 2ull * p->capacity), kProgramLimit);
      auto *cells = new std::uint32_t[capacity];
      if (p->used) std::memcpy(cells, p->cells, p->used * sizeof(std::uint32_t));
      delete[] p->cells;
      p->cells = cells;
      p->capacity = static_cast<std::uint32_t>(capacity);
    }
    p->allocated = static_cast<std::uint32_t>(grown);
  }
  p->cells[p->used] = cell;
  return p->used++;
}

std::uint32_t emitSymbol(Symtab *entry) {
  Program *p = engine.program;
  // The operand is an index into refs, since a pointer need not fit a 32-bit cell. Each use adds
  // an entry, so one symbol can stand in refs several times; textsAlive allows for that.
  p->refs.push_back(entry);
  return emit(static_cast<std::uint32_t>(p->refs.size() - 1));
}

void push(int type, int slot, void *value, std::uint32_t *length) {
  Datum *d = newCell();
  *d = Datum{static_cast<std::int16_t>(type), DF_REFERENCE, 0, static_cast<std::int16_t>(slot), value, length};
}

// The value of the cell returned can still lie in the store of the stack cell just given up, so it
// has to be used before the next push.
Datum pop() {
  need(1);
  return *--engine.sp;
}

void popAndFree() {
  need(1);
  --engine.sp;
  freeTemp(engine.sp);
}

void popAll() {
  if (engine.run) dropTo(engine.run->stack);
}

namespace {
// Set when a Char reference into a variable's string is made; cleared when
// a search finds none left, so string assignments mostly skip the search.
bool charReferencesMade = false;
}  // namespace

// Must be called before the text old is freed. A Char cell on the stack that points into it gets
// its byte copied into its own store and becomes a temporary. With a text "abc" and its character
// 1 on the stack, the cell pointed at the b and afterwards holds a b of its own.
void detachCharReferences(const char *old, std::uint32_t len) {
  if (!charReferencesMade || !old || !engine.run) return;
  bool any = false;
  for (Datum *d = engine.run->stack; d < engine.sp; ++d) {
    if (d->type != IT_CHAR || d->flag != DF_REFERENCE) continue;
    const char *at = static_cast<const char *>(d->value);
    // A Char reference to some other place keeps the search switched on for the next assignment.
    if (at < old || at >= old + len) {
      any = true;
      continue;
    }
    CellStore *s = storeOf(d);
    s->byte = static_cast<unsigned char>(*at);
    d->value = s;
    d->flag = DF_TEMPORARY;
  }
  charReferencesMade = any;
}

// Gives 1 for a temporary and 0 for any other cell. Only a text has memory to free here; for
// dictionaries and objects the cell holds a bare pointer, which is left alone. The text's pointer
// is cleared so that freeing the cell again does no harm.
int freeTemporary(Datum *d) {
  if (d->flag != DF_TEMPORARY) return 0;
  switch (d->type) {
    case IT_CHAR:
    case IT_BOOLEAN:
    case IT_NUMBER:
    case IT_DICTIONARY:
    case IT_OBJECT: return 1;
    case IT_STRING:
      if (inStore(d->value)) {
        CellStore *s = static_cast<CellStore *>(d->value);
        delete[] s->str;
        s->str = nullptr;
      }
      return 1;
    default: raiseRunError(19);
  }
}

namespace {
constexpr std::uint32_t kStopRounds = 1u << 14;
// Input is looked at only in a run that has gone on this long, so a run
// that ends in good time never serves the window system in its midst.
constexpr auto kStopAfter = std::chrono::milliseconds(200);
// Two looks at the input lie at least this far apart.
constexpr auto kStopEvery = std::chrono::milliseconds(50);
std::chrono::steady_clock::time_point runBegan, lastLook;
// What the dictionaries held when the outermost run began.
std::size_t dataAtRunStart = 0;
}  // namespace

// To be called before the bytes are stored, with their number. Only what has been added since the
// outermost run began counts; when less is alive than then, the growth is taken as 0, because the
// unsigned difference would wrap to a huge number.
void checkRunData(std::size_t adding) {
  const std::size_t alive = ZoDictionaryBytesAlive();
  const std::size_t grown = alive > dataAtRunStart ? alive - dataAtRunStart : 0;
  if (grown + adding > kMaxRunData) raiseRunError(ZO_MSG_OUT_OF_MEMORY);
}

namespace {
// What the last count of the texts alive found, with what was made since.
std::size_t textsHeld = 0;

std::size_t textsAlive() {
  // A variable used in several places has several entries in refs; the set of text pointers keeps
  // its text from being counted more than once.
  std::unordered_set<const char *> seen;
  std::size_t total = 0;
  if (engine.program)
    for (const Symtab *s : engine.program->refs) {
      const bool variable = s->token == TK_VAR_STRING || s->token == TK_SLOT_STRING;
#ifdef ZO_SCRIPT_VARIANT_BASIC
      const bool temporary = s->token == 335;  // an automation temporary holding a text
#else
      const bool temporary = false;
#endif
      if (s->type != IT_STRING || !(variable || temporary) || !s->value) continue;
      const char *t = *static_cast<char *const *>(s->value);
      // A host's slot may have changed its text without the length.
      if (t && seen.insert(t).second) total += s->token == TK_SLOT_STRING ? std::strlen(t) : s->length;
    }
  if (engine.run)
    for (const Datum *d = engine.run->stack; d < engine.sp; ++d)
      if (d->type == IT_STRING && ownsStore(d) && seen.insert(storeOf(d)->str).second) total += storeOf(d)->len;
  return total;
}
}  // namespace

// textsHeld only rises between two real counts, since texts that are freed are not taken off it.
// Passing the bound therefore proves nothing yet: textsAlive counts what is really there, and only
// that sum can end the run.
void countText(std::size_t length) {
  if (!engine.run) return;  // a compile's literals
  textsHeld += length;
  if (textsHeld <= kMaxRunTexts) return;
  const std::size_t alive = textsAlive();
  if (alive + length > kMaxRunTexts) raiseRunError(ZO_MSG_OUT_OF_MEMORY);
  // Close to the bound, the next count waits for an eighth of it to be
  // made, so that a run holding nearly the bound is not counted at every
  // text it makes.
  textsHeld = std::max(alive + length, kMaxRunTexts - kMaxRunTexts / 8);
}

std::uint32_t stopCountdown = kStopRounds;

void pollUserStop() {
  // Set back before anything else, so that a full count lies ahead even when the function leaves
  // early or by an error.
  stopCountdown = kStopRounds;
  const auto now = std::chrono::steady_clock::now();
  // Both clocks start together in startRun. A run 150 ms old is left alone; one 210 ms old has its
  // input looked at, and then not again before 260 ms.
  if (now - runBegan < kStopAfter || now - lastLook < kStopEvery) return;
  lastLook = now;
  if (pf::userStopRequested()) raiseRunError(kStoppedRunError);
}

void startRun() {
  // The outermost run starts the clock; a run inside it goes by the same.
  if (!engine.run) {
    runBegan = lastLook = std::chrono::steady_clock::now();
    dataAtRunStart = ZoDictionaryBytesAlive();
    textsHeld = 0;
  }
  // run, sp and frames are simply overwritten, and endRun sets run and sp to null, not back to the
  // outer run. Whoever starts a run inside another has to keep the outer values and restore them.
  engine.run = new RunStacks;
  engine.sp = engine.run->stack;
  engine.frames = 0;
  engine.returning = engine.breaking = engine.continuing = false;
  engine.warningPending = false;
}

// Does nothing without a run, so it may be called again. The cells are dropped before the stacks
// go, because they can own texts.
void endRun() {
  if (!engine.run) return;
  popAll();
  delete engine.run;
  engine.run = nullptr;
  engine.sp = nullptr;
}

// Only the low byte of the whole part counts: 0.5 and 256 are false, -1 and 257 are true.
bool truthOf(double v) { return low8(v) != 0; }

unsigned char low8(double v) {
  if (!std::isfinite(v)) return 0;
  // The remainder is taken as a double, since a large number does not fit an int and converting it
  // would be undefined. 300.7 becomes 300 and then 44; -1 stays -1 and its low byte is 255.
  const double m = std::fmod(std::trunc(v), 256.0);
  return static_cast<unsigned char>(static_cast<int>(m) & 0xff);
}

// Calls a compiled function from outside the run loop. The arguments are copied onto the stack in
// order, each with its own storage, and the function's op_enter takes them as parameters. A
// procedure gives null; a function's value goes to the shared result cell, which holds it until
// the next setResult.
Datum *callFunction(Symtab *function, int argc, const Datum *args) {
  for (int i = 0; i < argc; ++i) {
    Datum *d = newCell();
    *d = args[i];
    d->flag = DF_REFERENCE;
    if (d->type == IT_STRING) d->length = nullptr;  // counted from the text
    copyInPlace(d, DF_REFERENCE);
  }
  // No op_call is waiting for this frame, so its continuation is not used and 0 does; execute
  // comes back here when the function returns.
  pushFrame(function, 0);
  execute(function->position);
  engine.returning = false;
  if (function->token != TK_FUNCTION) return nullptr;
  need(1);
  Datum *top = engine.sp - 1;
  const bool own = ownsStore(top);
  setResult(*top, own ? storeOf(top) : nullptr);
  if (own) storeOf(top)->str = nullptr;  // the result cell owns it now
  --engine.sp;
  return &result;
}

// --- steps ------------------------------------------------------------------
//
// A step stands for a run of instructions that a compiled program has again
// and again (a local compared, counted up, added to): the run loop does their
// work at once. Each step first makes sure that the instructions would run
// without an error and give a plain number or text; when they would not, the
// instructions run one by one as written, so that every message, stored byte
// and error stays the same.
namespace {

// The helpers of the steps are put in line into the run loop.
#define ZO_HOT [[gnu::always_inline]] inline

// A cell's number as numberOf reads it, the common number read in line.
ZO_HOT bool plainNumber(const Datum *d, double &x) {
  if (d->type == IT_NUMBER || d->type == IT_REALLIT || d->type == IT_INTLIT) {
    x = *static_cast<const double *>(d->value);
    return true;
  }
  return numberOf(d, x);
}

// Lies above kFirstStep, so one comparison in the run loop tells plain instructions from steps and
// from positions not looked at yet.
constexpr std::uint32_t kUnprepared = 0xffffffffu;
constexpr std::uint32_t kFirstStep = 0x40000000u;
// The binary instructions a step covers, by index: + - * / Mod, then the six
// comparisons of numbers.
constexpr int kBinaries = 11;
// Binary indexes below this are arithmetic, and those from 5 to 10 are comparisons. Conditions use
// the upper part and updates the lower one.
constexpr int kArithmetic = 5;
// A step's code is the base of its shape plus the index of its operator: st_arg_var + 7 is a local
// tested for being greater than a variable. The bases are spaced by the number of operators each
// shape takes, so an added operator must change kBinaries or kArithmetic.
enum StepKind : std::uint32_t {
  st_arg_arg = kFirstStep,                // push_arg a; push_arg b; op
  st_arg_var = st_arg_arg + kBinaries,    // push_arg a; push_var v; op
  st_var = st_arg_var + kBinaries,        // push_var v; op (the left operand on the stack)
  st_update_arg = st_var + kBinaries,     // push_arg k; push_arg k; push_arg j; op; assign_number; pop
  st_update_var = st_update_arg + kArithmetic,  // push_arg k; push_arg k; push_var v; op; assign_number; pop
  st_assign = st_update_var + kArithmetic,      // op; assign_number; pop
  st_append_arg = st_assign + kArithmetic,      // push_arg k; push_arg k; push_arg j; concat; assign_string; pop
  st_append_var,                                // push_arg k; push_arg k; push_var v; concat; assign_string; pop
  st_plain,  // an instruction code of the steps' own range: it runs as written
};

// Depends on the arithmetic codes and the comparison codes each being numbered without gaps, in
// the order in which binary<K> tests K. Anything else gives -1.
inline int binaryIndex(std::uint32_t op) {
  if (op >= op_add && op <= op_mod) return static_cast<int>(op - op_add);
  if (op >= op_num_lt && op <= op_num_ne) return kArithmetic + static_cast<int>(op - op_num_lt);
  return -1;
}

// The step that starts at position at, an instruction; the instruction
// itself when no step stands there.
std::uint32_t prepareStep(const Program *p, std::uint32_t at) {
  // Every position is looked at on its own, so steps may overlap. When a long step declines and
  // its first push runs as written, the run can still meet a shorter step further along.
  const std::uint32_t *c = p->cells;
  const std::uint32_t op = c[at];
  if (op >= kFirstStep) return st_plain;
  // A pattern must lie wholly within the cells in use, so nothing past the end is compared.
  const auto within = [&](std::uint32_t n) { return at + n <= p->used; };
  const auto isPush = [](std::uint32_t o) { return o == op_push_arg || o == op_push_var; };
  // The first two pushes must name the same local, once as destination and once as left operand,
  // as in k = k + j. That takes nine cells: three pushes with their operands, the operator at 6,
  // the assignment at 7 and the pop at 8.
  if (op == op_push_arg && within(9) && c[at + 2] == op_push_arg && c[at + 1] == c[at + 3] && isPush(c[at + 4])) {
    const bool arg = c[at + 4] == op_push_arg;
    const int k = binaryIndex(c[at + 6]);
    if (k >= 0 && k < kArithmetic && c[at + 7] == op_assign_number && c[at + 8] == op_pop)
      return (arg ? st_update_arg : st_update_var) + k;
    if (c[at + 6] == op_concat && c[at + 7] == op_assign_string && c[at + 8] == op_pop)
      return arg ? st_append_arg : st_append_var;
  }
  if (op == op_push_arg && within(5) && isPush(c[at + 2])) {
    const int k = binaryIndex(c[at + 4]);
    if (k >= 0) return (c[at + 2] == op_push_arg ? st_arg_arg : st_arg_var) + k;
  }
  if (op == op_push_var && within(3)) {
    const int k = binaryIndex(c[at + 2]);
    if (k >= 0) return st_var + k;
  }
  if (within(3) && c[at + 1] == op_assign_number && c[at + 2] == op_pop) {
    const int k = binaryIndex(op);
    if (k >= 0 && k < kArithmetic) return st_assign + k;
  }
  return op;
}

// The steps of a program afresh, for as many positions as its cells.
void resetSteps(Program *p) {
  delete[] p->steps;
  // Position used needs an entry too, because a run can reach the stop mark there and looks in
  // steps before it looks in the cells.
  const std::uint32_t n = std::max(p->capacity, p->used + 1);
  p->steps = new std::uint32_t[n];
  std::fill(p->steps, p->steps + n, kUnprepared);
  // Remembers the size the steps were made for; when the program has grown since, run makes them
  // afresh and the quick paths decline.
  p->stepsFor = p->used;
}

// Parameter or local n of the function running, null where a push of it
// would fail.
ZO_HOT Datum *localAt(std::uint32_t n) {
  const Frame *f = topFrame();
  if (!f || n == 0 || n > static_cast<std::uint32_t>(f->count)) return nullptr;
  // Locals count from 1 and last is the highest one. With count 3, n = 1 gives last - 2 and n = 3
  // gives last itself.
  return f->last - f->count + n;
}

// The steps take less stack than they ask for here. The test makes them decline where the pushes
// as written would overflow, so that the error still comes from the instruction.
ZO_HOT bool room(int n) { return engine.sp + n <= engine.run->stack + kStackCells; }

// The number a push of the variable gives, as numberOf reads it.
ZO_HOT bool variableNumber(const Symtab *s, double &x) {
#ifdef ZO_SCRIPT_VARIANT_BASIC
  if (s->token == 335) return false;  // an automation temporary
#endif
  switch (s->type) {
    case IT_INTLIT:
    case IT_REALLIT:
    case IT_NUMBER: x = *static_cast<const double *>(s->value); return true;
    case IT_CHAR:
    // The byte is read as signed, so a stored 200 counts as -56.
    case IT_BOOLEAN: x = static_cast<signed char>(*static_cast<const unsigned char *>(s->value)); return true;
    default: return false;
  }
}

// a op b; false where the instruction would raise an error or check for a
// floating fault.
template <int K>
ZO_HOT bool binary(double x, double y, double &r) {
  if constexpr (K == 0) {
    r = x + y;
  } else if constexpr (K == 1) {
    r = x - y;
  } else if constexpr (K == 2) {
    r = x * y;
  } else if constexpr (K == 3) {
    // A zero divisor is left to the instruction as written, which raises error 41.
    if (y == 0) return false;
    r = x / y;
  } else if constexpr (K == 4) {
    if (y == 0) return false;
    r = std::fmod(x, y);
  } else {
    bool b;
    if constexpr (K == 5) b = x < y;
    else if constexpr (K == 6) b = x <= y;
    else if constexpr (K == 7) b = x > y;
    else if constexpr (K == 8) b = x >= y;
    else if constexpr (K == 9) b = x == y;
    else b = x != y;
    r = b ? 1 : 0;
    return true;
  }
  // An infinite result or one that is not a number makes the step decline; the instruction then
  // does the sum again and passes it through checked.
  return std::isfinite(r);
}

template <int K>
ZO_HOT void pushBinary(double r, int slot) {
  if constexpr (K >= kArithmetic)
    pushBoolean(r != 0, slot);
  else
    pushNumber(r, slot);
}

#ifdef ZO_SCRIPT_VARIANT_BASIC
// at is the position of the push. Its operand is the next cell, so the push ends at at + 2, the
// value pushEnd has after the plain instruction.
#define ZO_VARIANT_PUSHED_AT(at) (pushEnd = (at) + 2)
// Unlike ZO_VARIANT_ASSIGNED, this takes the position of the assignment itself, with nothing to
// subtract.
#define ZO_VARIANT_ASSIGNED_AT(at) (engine.lastAssign = (at), oleAssignmentSeen())
#define ZO_VARIANT_OLE_TEMP(d) ((d)->oleTemp)
#else
#define ZO_VARIANT_PUSHED_AT(at) ((void)0)
#define ZO_VARIANT_ASSIGNED_AT(at) ((void)0)
#define ZO_VARIANT_OLE_TEMP(d) false
#endif

// push_arg a; push_arg b; op
template <int K>
ZO_HOT bool argArg(const std::uint32_t *c, std::uint32_t pc) {
  const Datum *a = localAt(c[pc + 1]), *b = localAt(c[pc + 3]);
  double x, y, r;
  // Every test comes before the push, so a false leaves the stack as it was and the instructions
  // can still run one by one. All steps have to keep to this. The result carries the left
  // operand's slot, as it does in the plain instructions.
  if (!a || !b || !room(2) || !plainNumber(a, x) || !plainNumber(b, y) || !binary<K>(x, y, r)) return false;
  pushBinary<K>(r, a->slot);
  return true;
}

// push_arg a; push_var v; op
template <int K>
ZO_HOT bool argVar(const std::uint32_t *c, Symtab *const *refs, std::uint32_t pc) {
  const Datum *a = localAt(c[pc + 1]);
  double x, y, r;
  if (!a || !room(2) || !plainNumber(a, x) || !variableNumber(refs[c[pc + 3]], y) || !binary<K>(x, y, r)) return false;
  ZO_VARIANT_PUSHED_AT(pc + 2);
  pushBinary<K>(r, a->slot);
  return true;
}

// push_var v; op
template <int K>
ZO_HOT bool onVar(const std::uint32_t *c, Symtab *const *refs, std::uint32_t pc) {
  EngineState &e = engine;
  if (e.sp == e.run->stack || !room(1)) return false;
  const Datum *a = e.sp - 1;
  double x, y, r;
  if (!plainNumber(a, x) || !variableNumber(refs[c[pc + 1]], y) || !binary<K>(x, y, r)) return false;
  ZO_VARIANT_PUSHED_AT(pc);
  // The slot is read before the cell is given up, because the result is pushed into that same
  // cell.
  const int slot = a->slot;
  --e.sp;
  pushBinary<K>(r, slot);
  return true;
}

// A number variable the instructions assign to, or null.
ZO_HOT bool numberTarget(const Datum *d) {
  // Char and Boolean destinations are left out, since they need low8 and a one-byte store;
  // temporaries are left out because assigning to them is an error.
  return d->type == IT_NUMBER && d->flag != DF_TEMPORARY && d->value && !ZO_VARIANT_OLE_TEMP(d);
}

// push_arg k; push_arg k; push_arg j / push_var v; op; assign_number; pop
template <int K, bool Arg>
ZO_HOT bool update(const std::uint32_t *c, Symtab *const *refs, std::uint32_t pc) {
  Datum *k = localAt(c[pc + 1]);
  if (!k || !room(3) || !numberTarget(k)) return false;
  // Both operands are read and the result is known before anything is stored, so k = k + k works
  // and a declined update leaves k unchanged. The stack is not touched at all: the instructions
  // would pop again what they pushed.
  double x = *static_cast<const double *>(k->value), y, r;
  if constexpr (Arg) {
    const Datum *j = localAt(c[pc + 5]);
    if (!j || !plainNumber(j, y)) return false;
  } else {
    if (!variableNumber(refs[c[pc + 5]], y)) return false;
  }
  if (!binary<K>(x, y, r)) return false;
  if constexpr (!Arg) ZO_VARIANT_PUSHED_AT(pc + 4);
  ZO_VARIANT_ASSIGNED_AT(pc + 7);
  *static_cast<double *>(k->value) = r;
  return true;
}

// op; assign_number; pop, with the destination and both operands on the stack
template <int K>
ZO_HOT bool assignBinary([[maybe_unused]] std::uint32_t pc) {
  EngineState &e = engine;
  if (e.sp - e.run->stack < 3) return false;
  // The three cells are the destination, the left operand and the right one, from the bottom up;
  // all three go, as the pop after the assignment would have it.
  Datum *dst = e.sp - 3;
  double x, y, r;
  if (!numberTarget(dst) || !plainNumber(dst + 1, x) || !plainNumber(dst + 2, y) || !binary<K>(x, y, r)) return false;
  ZO_VARIANT_ASSIGNED_AT(pc + 1);
  *static_cast<double *>(dst->value) = r;
  e.sp = dst;
  return true;
}

// push_arg k; push_arg k; push_arg j / push_var v; concat; assign_string; pop:
// the text of k made once, for a text short enough to go uncounted.
template <bool Arg>
ZO_HOT bool append(const std::uint32_t *c, Symtab *const *refs, std::uint32_t pc) {
  Datum *k = localAt(c[pc + 1]);
  if (!k || !room(3) || k->type != IT_STRING || k->flag == DF_TEMPORARY || !k->value || ZO_VARIANT_OLE_TEMP(k))
    return false;
  const char *s, *t;
  std::uint32_t m, n;
  stringOf(k, s, m);
  if constexpr (Arg) {
    const Datum *j = localAt(c[pc + 5]);
    if (!j || !stringOf(j, t, n)) return false;
  } else {
    const Datum v = variableCell(refs[c[pc + 5]]);
    if (ZO_VARIANT_OLE_TEMP(&v) || !stringOf(&v, t, n)) return false;
  }
  // Texts from this length on have to pass through countText, which op_concat calls, so the step
  // leaves them to it. Shorter ones escape the count there too.
  if (static_cast<std::uint64_t>(m) + n >= kCountedText) return false;
  if constexpr (!Arg) ZO_VARIANT_PUSHED_AT(pc + 4);
  ZO_VARIANT_ASSIGNED_AT(pc + 7);
  // The joined text is finished before the old one is freed, because t can be the same text as s,
  // as when k is added to itself.
  char *r = new char[static_cast<std::size_t>(m) + n + 1];
  std::memcpy(r, s, m);
  std::memcpy(r + m, t, n);
  r[m + n] = 0;
  char **target = static_cast<char **>(k->value);
  // Char cells that point into the old text must be given their own byte before it goes. Where the
  // cell keeps no length, it is counted from the characters.
  detachCharReferences(*target, k->length ? *k->length : (*target ? static_cast<std::uint32_t>(std::strlen(*target)) : 0));
  delete[] *target;
  *target = r;
  if (k->length) *k->length = m + n;
  return true;
}

template <int K>
ZO_HOT bool compare(double x, double y) {
  double r;
  // The result of the call can be ignored, as a comparison cannot decline; this holds only for K
  // from 5 up.
  binary<K>(x, y, r);
  return r != 0;
}

ZO_HOT bool compareAt(int k, double x, double y) {
  switch (k) {
    case 5: return compare<5>(x, y);
    case 6: return compare<6>(x, y);
    case 7: return compare<7>(x, y);
    case 8: return compare<8>(x, y);
    case 9: return compare<9>(x, y);
    default: return compare<10>(x, y);
  }
}

}  // namespace

namespace {
// Answers a condition without using the stack. It takes only a local compared with a local or a
// variable, five cells followed directly by a stop mark. On false nothing has been done, and the
// caller has to run the condition and pop its value.
ZO_HOT bool conditionAt(std::uint32_t at, bool &truth) {
  EngineState &e = engine;
  Program *p = e.program;
  // Steps made for another number of cells may be out of date, so they are not used here; run
  // replaces them.
  if (leaving(e) || !p->steps || p->stepsFor != p->used) return false;
  std::uint32_t s = p->steps[at];
  if (s == kUnprepared) s = p->steps[at] = prepareStep(p, at);
  const std::uint32_t *c = p->cells;
  const bool argArgStep = s >= st_arg_arg + kArithmetic && s < st_arg_arg + kBinaries;
  const bool argVarStep = s >= st_arg_var + kArithmetic && s < st_arg_var + kBinaries;
  if (!(argArgStep || argVarStep) || c[at + 5] != OP_STOP) return false;
  const Datum *a = localAt(c[at + 1]);
  double x, y;
  if (!a || !room(2) || !plainNumber(a, x)) return false;
  if (argArgStep) {
    const Datum *b = localAt(c[at + 3]);
    if (!b || !plainNumber(b, y)) return false;
  } else {
    if (!variableNumber(p->refs[c[at + 3]], y)) return false;
    ZO_VARIANT_PUSHED_AT(at + 2);
  }
  truth = compareAt(static_cast<int>(s - (argArgStep ? st_arg_arg : st_arg_var)), x, y);
  return true;
}
}  // namespace

bool quickCondition(std::uint32_t at, bool &truth) { return conditionAt(at, truth); }

namespace {
void run(std::uint32_t start);

// Does the updates and appends at the start of a body directly, and gives whatever follows the
// first other instruction to run, from that position. A body made up of such steps never enters
// the run loop. Division and Mod are not among the cases, so they go to run as well.
ZO_HOT void bodyAt(std::uint32_t body) {
  EngineState &e = engine;
  Program *p = e.program;
  std::uint32_t at = body;
  if (!leaving(e) && p->steps && p->stepsFor == p->used) {
    const std::uint32_t *c = p->cells;
    std::uint32_t *steps = p->steps;
    Symtab *const *refs = p->refs.data();
    // Steps never leave a sequence, so the run loop's test before each of
    // them is not needed here.
    for (bool more = true; more;) {
      std::uint32_t s = steps[at];
      if (s == kUnprepared) s = steps[at] = prepareStep(p, at);
      switch (s) {
// A step that succeeds goes on with the next nine cells; one that declines leaves at where it is,
// so run does the same instructions as written.
#define ZO_BODY_STEP(CODE, CALL) \
  case CODE:                     \
    if (CALL) {                  \
      at += 9;                   \
      continue;                  \
    }                            \
    more = false;                \
    break;
        ZO_BODY_STEP(st_update_arg + 0, (update<0, true>(c, refs, at)))
        ZO_BODY_STEP(st_update_arg + 1, (update<1, true>(c, refs, at)))
        ZO_BODY_STEP(st_update_arg + 2, (update<2, true>(c, refs, at)))
        ZO_BODY_STEP(st_update_var + 0, (update<0, false>(c, refs, at)))
        ZO_BODY_STEP(st_update_var + 1, (update<1, false>(c, refs, at)))
        ZO_BODY_STEP(st_update_var + 2, (update<2, false>(c, refs, at)))
        ZO_BODY_STEP(st_append_arg, append<true>(c, refs, at))
        ZO_BODY_STEP(st_append_var, append<false>(c, refs, at))
#undef ZO_BODY_STEP
        default: more = false;
      }
    }
    if (c[at] == OP_STOP) {
#ifdef ZO_SCRIPT_VARIANT_BASIC
      // Leaves the same position behind as run does when it meets the stop mark.
      e.pc = at;
#endif
      return;
    }
  }
  run(at);
}
}  // namespace

void runBody(std::uint32_t body) { bodyAt(body); }

namespace {
ZO_HOT bool binaryAt(int k, double x, double y, double &r) {
  switch (k) {
    case 0: return binary<0>(x, y, r);
    case 1: return binary<1>(x, y, r);
    case 2: return binary<2>(x, y, r);
    case 3: return binary<3>(x, y, r);
    default: return binary<4>(x, y, r);
  }
}

// The storage of a number held as a double: what a loop made of steps
// reads and writes directly.
ZO_HOT const double *doubleIn(const Datum *d) {
  // Char and Boolean values are refused although they read as numbers: they are stored in one
  // byte, and the loop reads through this pointer as a double.
  if (!d || !d->value || !(d->type == IT_NUMBER || d->type == IT_REALLIT || d->type == IT_INTLIT)) return nullptr;
  return static_cast<const double *>(d->value);
}
ZO_HOT const double *doubleIn(const Symtab *s) {
#ifdef ZO_SCRIPT_VARIANT_BASIC
  if (s->token == 335) return nullptr;
#endif
  if (!s->value || !(s->type == IT_NUMBER || s->type == IT_REALLIT || s->type == IT_INTLIT)) return nullptr;
  return static_cast<const double *>(s->value);
}

// One update of a quick loop with its addresses already looked up: target is the local's storage,
// source the right operand's, kind the operator's index from 0 to 4, and at the position of the
// step, where run takes over if the sum cannot be done here.
struct QuickUpdate {
  double *target;
  const double *source;
  int kind;
  std::uint32_t at;
#ifdef ZO_SCRIPT_VARIANT_BASIC
  // Set when the right operand is pushed as a variable, as pushEnd then has to follow.
  bool variable;
#endif
};
// A body with more updates than this is not a quick loop: the scan stops after the fourth and
// finds no stop mark there.
constexpr int kQuickUpdates = 4;
}  // namespace

// Runs a whole loop on bare addresses when its condition compares two numbers and its body is
// nothing but number updates. NotQuick means that nothing has been run, Ended that the condition
// came out as until says, and RoundDone that run had to finish the round and the caller may try
// again. stopFirst puts the look for a user's stop before the condition instead of after it.
QuickLoop quickLoop(std::uint32_t cond, std::uint32_t body, bool stopFirst, bool until) {
  EngineState &e = engine;
  Program *p = e.program;
  if (leaving(e) || !p->steps || p->stepsFor != p->used || !room(3)) return QuickLoop::NotQuick;
  const std::uint32_t *c = p->cells;
  std::uint32_t *steps = p->steps;
  Symtab *const *refs = p->refs.data();
  const auto stepAt = [&](std::uint32_t at) {
    std::uint32_t s = steps[at];
    return s == kUnprepared ? (steps[at] = prepareStep(p, at)) : s;
  };
  // The condition: a local against a local or a variable.
  const std::uint32_t cs = stepAt(cond);
  const bool argArgStep = cs >= st_arg_arg + kArithmetic && cs < st_arg_arg + kBinaries;
  const bool argVarStep = cs >= st_arg_var + kArithmetic && cs < st_arg_var + kBinaries;
  if (!(argArgStep || argVarStep) || c[cond + 5] != OP_STOP) return QuickLoop::NotQuick;
  const int compareKind = static_cast<int>(cs - (argArgStep ? st_arg_arg : st_arg_var));
  // The addresses are looked up once. Each round reads through them again, so it sees what the
  // updates of the round before stored.
  const double *left = doubleIn(localAt(c[cond + 1]));
  const double *right = argArgStep ? doubleIn(localAt(c[cond + 3])) : doubleIn(refs[c[cond + 3]]);
  if (!left || !right) return QuickLoop::NotQuick;
  // The body: number updates of locals, then the stop mark.
  QuickUpdate u[kQuickUpdates];
  int n = 0;
  std::uint32_t at = body;
  for (;; at += 9) {
    const std::uint32_t s = stepAt(at);
    const bool arg = s >= st_update_arg && s < st_update_arg + kArithmetic;
    const bool var = s >= st_update_var && s < st_update_var + kArithmetic;
    if (!(arg || var) || n == kQuickUpdates) break;
    Datum *k = localAt(c[at + 1]);
    const double *source = arg ? doubleIn(localAt(c[at + 5])) : doubleIn(refs[c[at + 5]]);
    if (!k || !numberTarget(k) || !source) return QuickLoop::NotQuick;
    u[n] = QuickUpdate{static_cast<double *>(k->value), source, static_cast<int>(s - (arg ? st_update_arg : st_update_var)), at};
#ifdef ZO_SCRIPT_VARIANT_BASIC
    u[n].variable = var;
#endif
    ++n;
  }
  if (!n || c[at] != OP_STOP) return QuickLoop::NotQuick;
  // Nothing the rounds do changes the operands' kinds or where they are
  // stored, so only the values are read each round.
  for (;;) {
    if (stopFirst) checkUserStop();
#ifdef ZO_SCRIPT_VARIANT_BASIC
    // The variable's push stands at cond + 2 and takes two cells, so it ends at cond + 4.
    if (argVarStep) pushEnd = cond + 4;
#endif
    // For a while loop, until is false. With i at 0, a limit of 3 and a body that adds 1, the
    // comparison holds for 0, 1 and 2; at 3 it gives false, which equals until, and the loop has
    // ended.
    if (compareAt(compareKind, *left, *right) == until) return QuickLoop::Ended;
    if (!stopFirst) checkUserStop();
    // The updates go in the order written, so a later one reads what an earlier one has just
    // stored.
    for (int i = 0; i < n; ++i) {
      double r;
      // Updates before i have already been stored in this round, so run starts at this one and not
      // at the beginning of the body.
      if (!binaryAt(u[i].kind, *u[i].target, *u[i].source, r)) {
        // An error to raise or a fault to check: the rest of the body runs as written.
        run(u[i].at);
        return QuickLoop::RoundDone;
      }
#ifdef ZO_SCRIPT_VARIANT_BASIC
      if (u[i].variable) pushEnd = u[i].at + 6;
      ZO_VARIANT_ASSIGNED_AT(u[i].at + 7);
#endif
      *u[i].target = r;
    }
  }
}

namespace {
// Runs a loop's body; false when the body left the loop (break or return).
bool loopGoesOn(std::uint32_t body) {
  // breaking stays set for the loop instruction to clear, and returning for the call. continuing
  // is cleared here, since a continue has done its work once the body has stopped.
  checkUserStop();
  bodyAt(body);
  if (engine.breaking) return false;
  engine.continuing = false;
  return !engine.returning;
}
}  // namespace

// Finds where an assignment to the variable pushed at this position would store, without pushing
// it. Null means that the instructions have to run; besides errors, that covers Char and Boolean
// destinations.
double *quickNumberTarget(std::uint32_t at) {
  EngineState &e = engine;
  if (leaving(e) || !room(2)) return nullptr;
  const std::uint32_t *c = e.program->cells;
  if (c[at] == op_push_arg) {
    Datum *d = localAt(c[at + 1]);
    return d && numberTarget(d) ? static_cast<double *>(d->value) : nullptr;
  }
  if (c[at] == op_push_var) {
    // The cell is a passing copy, but its value points at the variable's own storage, so the
    // address stays good after the cell is gone.
    const Datum d = variableCell(e.program->refs[c[at + 1]]);
    return numberTarget(&d) ? static_cast<double *>(d.value) : nullptr;
  }
  return nullptr;
}

bool quickNumber(std::uint32_t at, double &x) {
  EngineState &e = engine;
  if (leaving(e) || !room(1)) return false;
  const std::uint32_t *c = e.program->cells;
  // The expression must be one push and nothing more: instruction, operand, stop mark.
  if (c[at + 2] != OP_STOP) return false;
  if (c[at] == op_push_arg) {
    const Datum *d = localAt(c[at + 1]);
    return d && plainNumber(d, x);
  }
  if (c[at] == op_push_var && variableNumber(e.program->refs[c[at + 1]], x)) {
    ZO_VARIANT_PUSHED_AT(at);
    return true;
  }
  return false;
}

namespace {
// copyInPlace, with the copy of a number (the common argument and result) in line.
ZO_HOT void copyCell(Datum *d, std::int16_t flag) {
  if (d->type == IT_NUMBER || d->type == IT_REALLIT || d->type == IT_INTLIT) {
    CellStore *s = storeOf(d);
    // The number is read before value is turned to the store; a cell that already owns its number
    // copies it onto itself.
    s->num = *static_cast<const double *>(d->value);
    d->type = IT_NUMBER;
    d->value = s;
    d->flag = flag;
  } else {
    copyInPlace(d, flag);
  }
}
}  // namespace

// The run loop. Operands follow their instruction; positions are indices.
// Called within the engine by its own name, so that the calls of nested
// sequences (loop bodies, conditions, calls) do not go through the library's
// symbol table.
namespace {
void run(std::uint32_t start) {
  EngineState &e = engine;
  Program *const program = e.program;
  if (!program->steps || program->stepsFor != program->used) [[unlikely]]
    resetSteps(program);
  // These three arrays are fetched once for the whole run. Nothing may be emitted into this
  // program while it runs, as growth could move them.
  const std::uint32_t *cells = program->cells;
  std::uint32_t *const steps = program->steps;
  Symtab *const *refs = program->refs.data();
  // The counter lives in a register; e.pc is the machine's copy for the
  // instructions that hand control elsewhere (calls and returns).
  std::uint32_t pc = start;
  for (;;) {
    // Tested before every instruction. When a nested run has met a break, a continue or a return,
    // this is what stops the sequences around it, up to the instruction that clears the flag.
    if (leaving(e)) [[unlikely]] {
      ZO_VARIANT_LEAVE_AT(pc);
      return;
    }
    std::uint32_t op = steps[pc];
    if (op >= kFirstStep) {
      switch (op) {
// When the work is done, continue goes on with the run loop, past the cells covered. Otherwise
// break leaves only the inner switch, and the code after it fetches the plain instruction for the
// same position.
#define ZO_STEP(CODE, CALL, LENGTH) \
  case CODE:                        \
    if (CALL) {                     \
      pc += LENGTH;                 \
      continue;                     \
    }                               \
    break;
#define ZO_STEPS_ARITHMETIC(BASE, CALL, LENGTH) \
  ZO_STEP(BASE + 0, CALL(0), LENGTH)            \
  ZO_STEP(BASE + 1, CALL(1), LENGTH)            \
  ZO_STEP(BASE + 2, CALL(2), LENGTH)            \
  ZO_STEP(BASE + 3, CALL(3), LENGTH)            \
  ZO_STEP(BASE + 4, CALL(4), LENGTH)
#define ZO_STEPS_BINARY(BASE, CALL, LENGTH) \
  ZO_STEPS_ARITHMETIC(BASE, CALL, LENGTH)   \
  ZO_STEP(BASE + 5, CALL(5), LENGTH)        \
  ZO_STEP(BASE + 6, CALL(6), LENGTH)        \
  ZO_STEP(BASE + 7, CALL(7), LENGTH)        \
  ZO_STEP(BASE + 8, CALL(8), LENGTH)        \
  ZO_STEP(BASE + 9, CALL(9), LENGTH)        \
  ZO_STEP(BASE + 10, CALL(10), LENGTH)
#define ZO_ARG_ARG(K) argArg<K>(cells, pc)
#define ZO_ARG_VAR(K) argVar<K>(cells, refs, pc)
#define ZO_ON_VAR(K) onVar<K>(cells, refs, pc)
#define ZO_UPDATE_ARG(K) update<K, true>(cells, refs, pc)
#define ZO_UPDATE_VAR(K) update<K, false>(cells, refs, pc)
#define ZO_ASSIGN(K) assignBinary<K>(pc)
        // The lengths are in cells: 5 for two pushes with operands and an operator, 3 for one push
        // and an operator or for operator, assignment and pop, 9 for a full update. A wrong length
        // would make the run go on in the middle of an instruction.
        ZO_STEPS_BINARY(st_arg_arg, ZO_ARG_ARG, 5)
        ZO_STEPS_BINARY(st_arg_var, ZO_ARG_VAR, 5)
        ZO_STEPS_BINARY(st_var, ZO_ON_VAR, 3)
        ZO_STEPS_ARITHMETIC(st_update_arg, ZO_UPDATE_ARG, 9)
        ZO_STEPS_ARITHMETIC(st_update_var, ZO_UPDATE_VAR, 9)
        ZO_STEPS_ARITHMETIC(st_assign, ZO_ASSIGN, 3)
        ZO_STEP(st_append_arg, append<true>(cells, refs, pc), 9)
        ZO_STEP(st_append_var, append<false>(cells, refs, pc), 9)
#undef ZO_ARG_ARG
#undef ZO_ARG_VAR
#undef ZO_ON_VAR
#undef ZO_UPDATE_ARG
#undef ZO_UPDATE_VAR
#undef ZO_ASSIGN
#undef ZO_STEPS_BINARY
#undef ZO_STEPS_ARITHMETIC
#undef ZO_STEP
        case kUnprepared: steps[pc] = prepareStep(program, pc); continue;
        // st_plain comes here: it marks a position whose own code falls into the range of the
        // steps.
        default: break;
      }
      // The step cannot stand for its instructions this time: they run as written.
      op = cells[pc];
    }
    if (op == OP_STOP) {
      ZO_VARIANT_LEAVE_AT(pc);
      return;
    }
    // From here on pc stands at the first operand. Each case has to move past its own operands, or
    // the next round would take one for an instruction.
    ++pc;
    switch (op) {
      case op_push_var: {
#ifdef ZO_SCRIPT_VARIANT_BASIC
        const std::uint32_t at = pc - 1;
#endif
        Symtab *s = refs[cells[pc++]];
        pushVariable(s);
#ifdef ZO_SCRIPT_VARIANT_BASIC
        // at == pushEnd says that this push comes straight after another variable's push. pushEnd
        // must be moved on only after that test.
        if (e.sp[-1].oleTemp) noteOleTemporary(s, at == pushEnd);
        pushEnd = pc;
#endif
        break;
      }
      case op_push_arg: pushArgument(cells[pc++]); break;
      case op_pop: {
        need(1);
        Datum *d = --e.sp;
        // Numbers and Booleans own no memory, so the most frequent pops skip the call.
        if (d->flag == DF_TEMPORARY && d->type != IT_NUMBER && d->type != IT_BOOLEAN) freeTemporary(d);
        break;
      }
      case op_copy_arg: need(1); copyCell(e.sp - 1, DF_REFERENCE); break;
      case op_str_index: {
        need(2);
        Datum *s = e.sp - 2, *i = e.sp - 1;
        const char *chars;
        std::uint32_t len;
        if (!stringOf(s, chars, len)) raiseRunError(37);
        double pos;
        if (!numberOf(i, pos)) raiseRunError(38);
        pos = std::trunc(pos);
        // Positions count from 0 and the fraction is cut off. In "abc", 2.9 reads the c, 3 reads
        // the end as a zero byte, and 4 is error 90. Writing the first test as a negation also
        // catches a value that is not a number.
        if (!(pos >= 0) || pos > 4294967295.0 || pos > len) raiseRunError(90);
        const auto at = static_cast<std::uint32_t>(pos);
        const std::int16_t slot = s->slot;
        if (at == len || s->flag == DF_TEMPORARY) {
          // A temporary string goes with this instruction, so no reference into it survives.
          const unsigned char byte = at == len ? 0 : static_cast<unsigned char>(chars[at]);
          freeTemp(s);
          e.sp -= 2;
          pushByte(IT_CHAR, byte, slot);
        } else {
          e.sp -= 2;
          Datum *d = newCell();
          *d = Datum{IT_CHAR, DF_REFERENCE, 0, slot, const_cast<char *>(chars) + at, nullptr};
          // Tells string assignments to search the stack, so that this reference is cut loose
          // before the characters it points at are freed.
          charReferencesMade = true;
        }
        break;
      }
      case op_assign_number:
      case op_assign_number_slot: {
        Datum *dst = assignmentTarget(pc), *v = dst + 1;
        if (assignedToOleTarget(dst)) break;
        double x;
        if (!numberOf(v, x)) raiseRunError(35);
        switch (dst->type) {
          case IT_CHAR:
          // A byte destination keeps the low eight bits of the whole part: 300 is stored as 44.
          case IT_BOOLEAN: *static_cast<unsigned char *>(dst->value) = low8(x); break;
          case IT_NUMBER: *static_cast<double *>(dst->value) = x; break;
          default: raiseRunError(36);
        }
        const int slot = assignmentDone(dst);
        // Only the slot form is followed by an owner operand, so only it moves pc. The notifier is
        // told after the value is stored and the stack is in order, so it sees the new state.
        if (op == op_assign_number_slot) notify(refs[cells[pc++]], slot);
        break;
      }
      case op_assign_string:
      case op_assign_string_slot: {
        Datum *dst = assignmentTarget(pc), *v = dst + 1;
        if (assignedToOleTarget(dst)) break;
        const char *c;
        std::uint32_t n;
        if (!stringOf(v, c, n)) raiseRunError(35);
        if (dst->type != IT_STRING) raiseRunError(36);
        char **target = static_cast<char **>(dst->value);
        // Assigning a text to itself must not free it, so nothing is stored then, though a slot is
        // still reported. Otherwise the copy comes first, then the Char references are cut loose,
        // and only then is the old text freed.
        if (*target != c) {
          if (op == op_assign_string_slot && n == std::numeric_limits<std::uint32_t>::max()) raiseRunError(ZO_MSG_TEXT_TOO_LONG);
          char *copy = copyChars(c, n);
          detachCharReferences(*target, dst->length ? *dst->length : (*target ? static_cast<std::uint32_t>(std::strlen(*target)) : 0));
          delete[] *target;
          *target = copy;
          if (dst->length) *dst->length = n;
        }
        const int slot = assignmentDone(dst);
        if (op == op_assign_string_slot) notify(refs[cells[pc++]], slot);
        break;
      }
      case op_assign_dictionary:
      case op_assign_dictionary_slot: {
        Datum *dst = assignmentTarget(pc), *v = dst + 1;
        if (v->type != IT_DICTIONARY) raiseRunError(35);
        if (dst->type != IT_DICTIONARY) raiseRunError(36);
        ZoDictionary *to = dictOf(dst), *from = dictOf(v);
        // The destination keeps its own dictionary, which takes on the content of the other
        // through set_dict. If either is null, or both are the same one, nothing is stored, but
        // the assignment still gives its value and reports its slot.
        if (to && from && to != from) {
          // The size is checked before the copy is made, so a run that would go over its bound
          // stops with the destination unchanged.
          checkRunData(ZoDictionaryBytesOf(from, kMaxRunData));
          to->set_dict(from);
        }
        const int slot = assignmentDone(dst);
        if (op == op_assign_dictionary_slot) notify(refs[cells[pc++]], slot);
        break;
      }
      case op_assign_object:
      case op_assign_object_slot: {
        Datum *dst = assignmentTarget(pc), *v = dst + 1;
        if (v->type != IT_OBJECT) raiseRunError(35);
        if (dst->type != IT_OBJECT) raiseRunError(36);
        ZoBasicObject **to = static_cast<ZoBasicObject **>(dst->value);
        ZoBasicObject *from = objectOf(v);
        // A null value leaves the destination as it is. Objects of different classes are not
        // converted into each other; that is error 12.
        if (to && from && from != *to) {
          if (!*to) {
            // No object yet: the destination gets one of the value's class.
            *to = from->copy();
          } else {
            if (std::strcmp((*to)->get_class_name(), from->get_class_name()) != 0) raiseRunError(12);
            (*to)->assign(from);
          }
        }
        const int slot = assignmentDone(dst);
        if (op == op_assign_object_slot) notify(refs[cells[pc++]], slot);
        break;
      }
// ZERO_CHECK is pasted in as a statement, so operators without one pass (void)0. It stands after
// the operand test, so a wrong type is reported as 38 before a zero divisor as 41. These cases
// must give the same numbers as binary<K>, which does the same sums in the steps.
#define ZO_ARITH(OPCODE, EXPR, ZERO_CHECK)                 \
  case OPCODE: {                                           \
    need(2);                                               \
    Datum *a = e.sp - 2, *b = e.sp - 1;                    \
    double x, y;                                           \
    if (!numberOf(a, x) || !numberOf(b, y)) raiseRunError(38); \
    ZERO_CHECK;                                            \
    const double r = checked(EXPR, x, y);                  \
    const std::int16_t slot = a->slot;                     \
    e.sp -= 2;                                             \
    pushNumber(r, slot);                                   \
    break;                                                 \
  }
        ZO_ARITH(op_add, x + y, (void)0)
        ZO_ARITH(op_sub, x - y, (void)0)
        ZO_ARITH(op_mul, x * y, (void)0)
        ZO_ARITH(op_div, x / y, if (y == 0) raiseRunError(41))
        ZO_ARITH(op_mod, std::fmod(x, y), if (y == 0) raiseRunError(41))
#undef ZO_ARITH
      case op_pow: {
        need(2);
        Datum *a = e.sp - 2, *b = e.sp - 1;
        double x, y;
        if (!numberOf(a, x) || !numberOf(b, y)) raiseRunError(38);
        const std::int16_t slot = a->slot;
        e.sp -= 2;
        pushNumber(std::pow(x, y), slot);
        break;
      }
      case op_neg: {
        need(1);
        Datum *a = e.sp - 1;
        double x;
        if (!numberOf(a, x)) raiseRunError(38);
        const std::int16_t slot = a->slot;
        --e.sp;
        pushNumber(-x, slot);
        break;
      }
      case op_concat:
      case op_concat_char: {
        need(2);
        Datum *a = e.sp - 2, *b = e.sp - 1;
        const char *s, *t = nullptr;
        // n starts at 1 for op_concat_char, whose right operand is a single byte taken from c.
        std::uint32_t m, n = 1;
        char c = 0;
        if (!stringOf(a, s, m)) raiseRunError(37);
        if (op == op_concat) {
          if (!stringOf(b, t, n)) raiseRunError(37);
        } else {
          double x;
          if (!numberOf(b, x)) raiseRunError(39);
          // A Char or Boolean gives its byte as it is; a number goes through low8, so 321 adds the
          // byte 65, the letter A.
          c = b->type == IT_CHAR || b->type == IT_BOOLEAN ? *static_cast<const char *>(b->value)
                                                          : static_cast<char>(low8(x));
          t = &c;
        }
        if (static_cast<std::uint64_t>(m) + n > kMaxTextLength) raiseRunError(ZO_MSG_TEXT_TOO_LONG);
        // Long texts are counted before the memory for them is taken, so the bound stops the run
        // first.
        if (m + n >= kCountedText) [[unlikely]]
          countText(static_cast<std::size_t>(m) + n);
        // The operands' characters are read here, so their temporaries can be freed only
        // afterwards. "abc" and "de" need 3 + 2 + 1 bytes, the last one for the closing zero.
        char *r = new char[static_cast<std::size_t>(m) + n + 1];
        std::memcpy(r, s, m);
        std::memcpy(r + m, t, n);
        r[m + n] = 0;
        const std::int16_t slot = a->slot;
        freeTemp(b);
        freeTemp(a);
        e.sp -= 2;
        pushString(r, m + n, slot);
        break;
      }
#define ZO_NUMCMP(OPCODE, REL)                                 \
  case OPCODE: {                                               \
    need(2);                                                   \
    Datum *a = e.sp - 2, *b = e.sp - 1;                        \
    double x, y;                                               \
    if (!numberOf(a, x) || !numberOf(b, y)) raiseRunError(38); \
    const std::int16_t slot = a->slot;                         \
    e.sp -= 2;                                                 \
    pushBoolean(x REL y, slot);                                \
    break;                                                     \
  }
        ZO_NUMCMP(op_num_lt, <)
        ZO_NUMCMP(op_num_le, <=)
        ZO_NUMCMP(op_num_gt, >)
        ZO_NUMCMP(op_num_ge, >=)
        ZO_NUMCMP(op_num_eq, ==)
        ZO_NUMCMP(op_num_ne, !=)
#undef ZO_NUMCMP
#define ZO_TRUTH(OPCODE, EXPR)                                          \
  case OPCODE: {                                                        \
    need(2);                                                            \
    Datum *a = e.sp - 2, *b = e.sp - 1;                                 \
    bool x, y;                                                          \
    if (!truthOperand(a, x) || !truthOperand(b, y)) raiseRunError(40); \
    const std::int16_t slot = a->slot;                                  \
    e.sp -= 2;                                                          \
    pushBoolean(EXPR, slot);                                            \
    break;                                                              \
  }
        ZO_TRUTH(op_truth_eq, x == y)
        ZO_TRUTH(op_truth_ne, x != y)
        ZO_TRUTH(op_and, x && y)
        ZO_TRUTH(op_or, x || y)
#undef ZO_TRUTH
      case op_not_number:
      case op_not_boolean: {
        need(1);
        Datum *a = e.sp - 1;
        bool x;
        if (!truthOperand(a, x)) raiseRunError(40);
        const std::int16_t slot = a->slot;
        --e.sp;
        pushBoolean(!x, slot);
        break;
      }
// The texts are compared before either temporary is freed; after that only the sign in c is
// needed.
#define ZO_STRCMP(OPCODE, REL)              \
  case OPCODE: {                            \
    need(2);                                \
    Datum *a = e.sp - 2, *b = e.sp - 1;     \
    const int c = compareStrings(a, b);     \
    const std::int16_t slot = a->slot;      \
    freeTemp(b);                            \
    freeTemp(a);                            \
    e.sp -= 2;                              \
    pushBoolean(c REL 0, slot);             \
    break;                                  \
  }
        ZO_STRCMP(op_str_lt, <)
        ZO_STRCMP(op_str_le, <=)
        ZO_STRCMP(op_str_gt, >)
        ZO_STRCMP(op_str_ge, >=)
        ZO_STRCMP(op_str_eq, ==)
        ZO_STRCMP(op_str_ne, !=)
#undef ZO_STRCMP
      case op_obj_eq:
      case op_obj_ne: {
        need(2);
        Datum *a = e.sp - 2, *b = e.sp - 1;
        const bool eq = objectsEqual(a, b);
        const std::int16_t slot = a->slot;
        e.sp -= 2;
        pushBoolean(op == op_obj_eq ? eq : !eq, slot);
        break;
      }
      case op_to_char:
      case op_to_boolean:
      case op_to_number: {
        need(1);
        Datum *a = e.sp - 1;
        double x;
        if (!numberOf(a, x)) raiseRunError(38);
        const std::int16_t slot = a->slot;
        const bool isByte = a->type == IT_CHAR || a->type == IT_BOOLEAN;
        const unsigned char byte = isByte ? *static_cast<const unsigned char *>(a->value) : low8(x);
        --e.sp;
        if (op == op_to_number)
          pushNumber(x, slot);
        else
          pushByte(op == op_to_char ? IT_CHAR : IT_BOOLEAN, byte, slot);
        break;
      }
      case op_dict_key_at: {
        need(2);
        Datum *d = e.sp - 2, *i = e.sp - 1;
        ZoDictionary *dict = dictOf(d);
        double x;
        if (!numberOf(i, x)) raiseRunError(38);
        const char *key = nullptr;
        x = std::trunc(x);
        // The range is tested before the conversion, because turning a negative or too large
        // double into an unsigned number is undefined. A null dictionary or a position without an
        // entry gives an empty text and no error.
        if (dict && x >= 0 && x <= 4294967295.0)
          if (ZoDictionaryValue *v = dict->at(static_cast<unsigned>(x))) key = v->get_key();
        const std::uint32_t n = key ? static_cast<std::uint32_t>(std::strlen(key)) : 0;
        // The key belongs to the dictionary, so the stack gets a copy that it can free by itself.
        char *copy = copyChars(key ? key : "", n);
        const std::int16_t slot = d->slot;
        e.sp -= 2;
        pushString(copy, n, slot);
        break;
      }
      case op_dict_get_number:
      case op_dict_get_string:
      case op_dict_get_boolean:
      case op_dict_get_dictionary:
      case op_dict_get_object:
      case op_dict_get_type: {
        need(2);
        Datum *d = e.sp - 2, *k = e.sp - 1;
        ZoDictionary *dict = dictOf(d);
        char *key;
        keyOf(k, key);
        ZoDictionaryValue *v = dict ? dict->at(key) : nullptr;
        // Values are not converted. A missing key, a null dictionary or a value of another type
        // gives 0, an empty text, false or null: a key that holds the text "5" reads as 0 when a
        // number is asked for.
        const int t = v ? v->get_type() : -1;
        void *h = v ? v->get_value() : nullptr;
        const std::int16_t slot = d->slot;
        freeTemp(k);
        e.sp -= 2;
        switch (op) {
          case op_dict_get_number: pushNumber(t == 3 && h ? *static_cast<double *>(h) : 0.0, slot); break;
          case op_dict_get_string: {
            const char *s = t == 4 && h ? *static_cast<char **>(h) : nullptr;
            const std::uint32_t n = s ? static_cast<std::uint32_t>(std::strlen(s)) : 0;
            pushString(copyChars(s ? s : "", n), n, slot);
            break;
          }
          case op_dict_get_boolean: pushByte(IT_BOOLEAN, t == 2 && h ? *static_cast<unsigned char *>(h) : 0, slot); break;
          // The stored pointer itself is pushed, so what the script does to it happens to the
          // dictionary held inside this one.
          case op_dict_get_dictionary: pushPointer(IT_DICTIONARY, t == 1 && h ? *static_cast<ZoDictionary **>(h) : nullptr, slot); break;
          case op_dict_get_object: pushPointer(IT_OBJECT, t == 10 && h ? *static_cast<ZoBasicObject **>(h) : nullptr, slot); break;
          default: {
            double type = 0;
            // A null dictionary gives 0 and a missing key -1. The five types that the script can
            // read give their own number, and any other stored type gives 0.
            if (dict) type = !v ? -1 : (t == 3 || t == 4 || t == 1 || t == 2 || t == 10 ? t : 0);
            pushNumber(type, slot);
          }
        }
        break;
      }
      case op_dict_length: {
        need(1);
        Datum *d = e.sp - 1;
        ZoDictionary *dict = dictOf(d);
        const std::int16_t slot = d->slot;
        --e.sp;
        // -1 tells a null dictionary from an empty one, which gives 0.
        pushNumber(dict ? static_cast<double>(dict->length()) : -1.0, slot);
        break;
      }
      case op_dict_put:
      case op_dict_put_slot: {
        need(3);
        Datum *d = e.sp - 3, *k = e.sp - 2, *v = e.sp - 1;
        ZoDictionary *dict = dictOf(d);
        char *key;
        keyOf(k, key);
        void *holder;
        char *literal;
        const int t = holderOf(v, holder, literal);
        // A put into a null dictionary is passed over without an error; the cells are still
        // dropped and the slot is still reported.
        if (dict && holder) {
          // The estimate is the fixed cost of an entry plus what a text or a nested dictionary
          // brings along, and it is checked before the entry is made.
          std::size_t adding = kZoDictionaryEntryBytes;
          if (t == ZO_DICTIONARY) adding += ZoDictionaryBytesOf(*static_cast<ZoDictionary **>(holder), kMaxRunData);
          else if (t == ZO_STRING && *static_cast<char **>(holder)) adding += std::strlen(*static_cast<char **>(holder));
          checkRunData(adding);
          dict->atPut(key, holder, t);
        }
        const int slot = d->slot;
        freeTemp(v);
        freeTemp(k);
        e.sp -= 3;
        if (op == op_dict_put_slot) notify(refs[cells[pc++]], slot);
        break;
      }
      case op_dict_clear:
      case op_dict_clear_slot: {
        need(1);
        Datum *d = e.sp - 1;
        if (ZoDictionary *dict = dictOf(d)) dict->clear();
        const int slot = d->slot;
        --e.sp;
        if (op == op_dict_clear_slot) notify(refs[cells[pc++]], slot);
        break;
      }
      case op_dict_remove:
      case op_dict_remove_slot: {
        need(2);
        Datum *d = e.sp - 2, *k = e.sp - 1;
        ZoDictionary *dict = dictOf(d);
        char *key;
        keyOf(k, key);
        if (dict) dict->removeKey(key);
        const int slot = d->slot;
        freeTemp(k);
        e.sp -= 2;
        if (op == op_dict_remove_slot) notify(refs[cells[pc++]], slot);
        break;
      }
      case op_to_text: {
        need(1);
        Datum *v = e.sp - 1;
        void *holder;
        char *literal;
        const int t = holderOf(v, holder, literal);
        // The text has to be made while the value is still on the stack, since holder can point
        // into the cell that is freed next. pushString then takes the text over, as it does
        // everywhere in this loop.
        char *text = valueText(holder, t);
        const std::int16_t slot = v->slot;
        freeTemp(v);
        --e.sp;
        const std::uint32_t n = static_cast<std::uint32_t>(std::strlen(text));
        pushString(text, n, slot);
        break;
      }
      case op_update: {
        Symtab *owner = refs[cells[pc++]];
        need(1);
        Datum *v = e.sp - 1;
        // Reports a change without storing anything: the slot number comes from the cell, which is
        // read before it is dropped.
        const int slot = v->slot;
        freeTemp(v);
        --e.sp;
        notify(owner, slot);
        break;
      }
      case op_while: {
        // Two positions follow the instruction, for the body and for what comes after the loop,
        // and the condition's code starts right behind them.
        const std::uint32_t body = cells[pc], next = cells[pc + 1], cond = pc + 2;
        QuickLoop quick = QuickLoop::RoundDone;
        for (;;) {
          // quick starts as RoundDone, so the first pass tries the quick loop. Once that answers
          // NotQuick, quick keeps the value and the remaining rounds go the plain way without
          // asking again.
          if (quick == QuickLoop::RoundDone) quick = quickLoop(cond, body, false, false);
          if (quick == QuickLoop::Ended) break;
          if (quick == QuickLoop::RoundDone) continue;
          bool go;
          if (!conditionAt(cond, go)) {
            run(cond);
            go = popCondition();
          }
          if (!go || !loopGoesOn(body)) break;
        }
        // Cleared here so that a break ends this loop and not the one around it. returning is left
        // set, since a return has to pass through every loop up to the call.
        e.breaking = e.continuing = false;
        if (!e.returning) pc = next;
        break;
      }
      case op_for: {
        const std::uint32_t init = cells[pc], cond = cells[pc + 1], step = cells[pc + 2],
                            body = cells[pc + 3], next = cells[pc + 4];
        // The start and the step of a for loop are expressions that leave a value, so each run of
        // them is followed by a popAndFree to keep the stack level.
        run(init);
        popAndFree();
        for (;;) {
          bool go;
          if (!conditionAt(cond, go)) {
            run(cond);
            go = popCondition();
          }
          if (!go || !loopGoesOn(body)) break;
          // The step also runs after a continue, because loopGoesOn has cleared that flag. Were it
          // still set, run would return at once and popAndFree would take a cell that is not the
          // step's.
          run(step);
          popAndFree();
          if (e.breaking) break;
          e.continuing = false;
        }
        e.breaking = e.continuing = false;
        if (!e.returning) pc = next;
        break;
      }
      case op_if: {
        // The three positions are the branch, the else branch and what follows; 0 stands for no
        // else branch. The condition's code begins at pc + 3.
        const std::uint32_t then = cells[pc], otherwise = cells[pc + 1], next = cells[pc + 2];
        bool go;
        if (!conditionAt(pc + 3, go)) {
          run(pc + 3);
          go = popCondition();
        }
        if (go)
          run(then);
        else if (otherwise)
          run(otherwise);
        // A break or continue met in a branch is still pending here. pc moves on all the same, and
        // the test at the top of the loop then hands the flag up to the loop instruction.
        if (!e.returning) pc = next;
        break;
      }
      case op_break: e.breaking = true; break;
      case op_continue: e.continuing = true; break;
      case op_call: {
        checkUserStop();
        Symtab *f = refs[cells[pc++]];
        // pc has already passed the operand, so the frame keeps the position of the next
        // instruction as its continuation. The function's own position is read at the time of the
        // call.
        pushFrame(f, pc);
        run(f->position);
        e.returning = false;
        pc = e.pc;  // the continuation the return went to
        break;
      }
      case op_enter: {
        Symtab *f = refs[cells[pc++]];
        // The arguments are already on the stack and become the parameters where they lie; locals
        // are pushed above them. With two parameters and one local, base is sp - 2, count ends at
        // 3 and last is the local's cell, so localAt(1) finds base. The list must name the
        // parameters before the locals, since count serves as the index from base.
        const int params = countParams(f->locals);
        need(params);
        Datum *base = e.sp - params;
        int count = 0;
        for (SymLocal *l = f->locals; l; l = l->next) {
          if (l->token == TK_PARAM || l->token == TK_PARAM_NAME) {
            const int t = base[count].type;
            if (t != IT_CHAR && t != IT_BOOLEAN && t != IT_NUMBER && t != IT_DICTIONARY && t != IT_STRING &&
                t != IT_OBJECT)
              raiseRunError(44);
          } else if (!pushEmptyLocal(l)) {
            // The cell that could not be given a value is taken off before the error, so that
            // clearing the stack does not meet it.
            --e.sp;
            raiseRunError(45);
          }
          ++count;
        }
        if (e.frames == 0) raiseRunError(48);
        Frame &fr = e.run->frames[e.frames - 1];
        fr.function = f;
        fr.count = count;
        fr.last = e.sp - 1;
        break;
      }
      case op_return_value: {
        if (e.frames == 0) raiseRunError(46);
        Frame &f = e.run->frames[e.frames - 1];
        // A procedure may not return a value; op_return keeps the opposite rule for functions with
        // error 47.
        if (f.function && f.function->token == TK_PROCEDURE) raiseRunError(46);
        need(1);
        // The copy is made in the value's own cell, then carried past the frame.
        Datum *v = e.sp - 1;
        // The value may point into a local that goes with the frame, so it needs storage of its
        // own first. A temporary that already owns its value is not copied again; only a literal
        // type is changed to a plain number.
        if (v->flag != DF_TEMPORARY || !ownsStore(v)) {
          copyCell(v, DF_TEMPORARY);
        } else if (v->type == IT_INTLIT || v->type == IT_REALLIT) {
          v->type = IT_NUMBER;
        }
        v->flag = DF_TEMPORARY;
        // Cell and store are held outside the stack while the frame's cells are dropped. The
        // value's cell is given up without being freed, so a text in it survives and pushOwned
        // puts it back for the caller.
        Datum copy = *v;
        CellStore store = *storeOf(v);
        --e.sp;
        releaseFrame(f);
        pushOwned(copy, store);
        break;
      }
      case op_return: {
        if (e.frames == 0) raiseRunError(47);
        Frame &f = e.run->frames[e.frames - 1];
        if (f.function && f.function->token == TK_FUNCTION) raiseRunError(47);
        releaseFrame(f);
        break;
      }
      case op_call_bltin: {
        // The operands are the number of arguments and then the builtin's symbol.
        const int count = static_cast<int>(cells[pc]);
        Symtab *b = refs[cells[pc + 1]];
        pc += 2;
        callBuiltin(b, count);
        break;
      }
      default:
        // The language's own instructions read their operands and move through e.pc, so the local
        // counter is handed over before the call and fetched back after it.
        e.pc = pc;
        variantInstruction(op);
        pc = e.pc;
    }
  }
}
}  // namespace

void execute(std::uint32_t start) { run(start); }

}  // namespace ZO_SCRIPT_NS
