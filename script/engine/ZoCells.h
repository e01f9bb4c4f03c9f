#pragma once
// The machine's cells: each stack cell has its own storage beside it, the
// pushes of temporaries, and the operand classes. Shared by the engine and
// the instructions of a language variant.
#include "script/engine/ZoMachine.h"

#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDictionary.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace ZO_SCRIPT_NS {

// --- cells and their own storage ---------------------------------------

constexpr std::ptrdiff_t kStoreDistance = offsetof(RunStacks, store) - offsetof(RunStacks, stack);
inline CellStore *storeOf(const Datum *p) {
  return reinterpret_cast<CellStore *>(reinterpret_cast<char *>(const_cast<Datum *>(p)) + kStoreDistance);
}
inline bool ownsStore(const Datum *p) { return p->value == static_cast<void *>(storeOf(p)); }
inline bool inStore(const void *v) {
  const CellStore *s = engine.run ? engine.run->store : nullptr;
  return s && v >= static_cast<const void *>(s) && v < static_cast<const void *>(s + kStackCells);
}

inline void need(int n) {
  if (engine.sp - engine.run->stack < n) [[unlikely]]
    raiseRunError(76);
}

inline Datum *newCell() {
  if (engine.sp == engine.run->stack + kStackCells) [[unlikely]]
    raiseRunError(34);
  return engine.sp++;
}

inline void pushNumber(double v, int slot) {
  Datum *d = newCell();
  CellStore *s = storeOf(d);
  s->num = v;
  *d = Datum{IT_NUMBER, DF_TEMPORARY, 0, static_cast<std::int16_t>(slot), s, nullptr};
}

inline void pushByte(int type, unsigned char v, int slot) {
  Datum *d = newCell();
  CellStore *s = storeOf(d);
  s->byte = v;
  *d = Datum{static_cast<std::int16_t>(type), DF_TEMPORARY, 0, static_cast<std::int16_t>(slot), s, nullptr};
}

inline void pushBoolean(bool v, int slot) { pushByte(IT_BOOLEAN, v ? 1 : 0, slot); }

// Takes ownership of chars (made with new[]).
inline void pushString(char *chars, std::uint32_t len, int slot) {
  Datum *d = newCell();
  CellStore *s = storeOf(d);
  s->str = chars;
  s->len = len;
  *d = Datum{IT_STRING, DF_TEMPORARY, 0, static_cast<std::int16_t>(slot), s, &s->len};
}

inline void pushPointer(int type, void *p, int slot) {
  Datum *d = newCell();
  CellStore *s = storeOf(d);
  s->str = static_cast<char *>(p);
  *d = Datum{static_cast<std::int16_t>(type), DF_TEMPORARY, 0, static_cast<std::int16_t>(slot), s, nullptr};
}

// Moves a cell lower on the stack, taking its own storage along. Copied
// field by field: a cell was usually just written that way, and reading it
// back in wider pieces would stall on the stores.
inline void relocate(Datum *dst, const Datum *src) {
  const std::int16_t type = src->type, flag = src->flag, slot = src->slot;
  void *value = src->value;
  std::uint32_t *length = src->length;
  if (value == static_cast<void *>(storeOf(src))) {
    CellStore *from = storeOf(src), *to = storeOf(dst);
    to->str = from->str;
    to->len = from->len;
    value = to;
    if (length == &from->len) length = &to->len;
  }
  dst->type = type;
  dst->flag = flag;
  dst->reserved = 0;
  dst->slot = slot;
  dst->value = value;
  dst->length = length;
}

// Releases what a cell owns when it leaves the stack without being consumed
// by an instruction: temporaries, argument copies, and the locals of frames.
inline void dropCell(Datum *p) {
  if (!ownsStore(p)) return;
  CellStore *s = storeOf(p);
  switch (p->type) {
    case IT_STRING:
      delete[] s->str;
      s->str = nullptr;
      break;
    case IT_DICTIONARY:
      if (p->flag == DF_LOCAL) delete s->dict;
      break;
    case IT_OBJECT:
      if (p->flag == DF_LOCAL) delete s->obj;
      break;
#ifdef ZO_SCRIPT_VARIANT_BASIC
    case 102:  // an automation object local holds its own name
      delete[] s->str;
      s->str = nullptr;
      break;
#endif
    default: break;
  }
}

inline void freeTemp(Datum *p) {
  if (p->flag == DF_TEMPORARY) freeTemporary(p);
}

inline void dropTo(Datum *base) {
  while (engine.sp > base) {
    --engine.sp;
    dropCell(engine.sp);
  }
}

// --- variables, arguments and frames --------------------------------------

// The cell a push of a script variable makes: a reference to its storage.
inline Datum variableCell(Symtab *s) {
  std::int16_t type = s->type;
  if (type == IT_STRLIT) type = IT_STRING;
  Datum d{type, DF_REFERENCE, 0, s->slot, s->value, &s->length};
#ifdef ZO_SCRIPT_VARIANT_BASIC
  d.mark = s->type == IT_STRLIT;
  // By its token (BASIC's automation temporaries, 335): a temporary keeps
  // it while its type follows its value.
  d.oleTemp = s->token == 335;
#endif
  return d;
}

inline void pushVariable(Symtab *s) {
  Datum *d = newCell();
  *d = variableCell(s);
}

// The frame of the function running, null outside every function.
inline Frame *topFrame() { return engine.frames ? &engine.run->frames[engine.frames - 1] : nullptr; }

// Parameter or local n (from 1) of the function running, pushed as a copy of its cell.
inline void pushArgument(std::uint32_t n) {
  const Frame *f = topFrame();
  if (!f || n == 0 || n > static_cast<std::uint32_t>(f->count)) raiseRunError(48);
  const Datum *cell = f->last - f->count + n;
  Datum *d = newCell();
  *d = *cell;
}

// The frame of a call; the run goes on at continuation when it returns.
inline void pushFrame(Symtab *function, std::uint32_t continuation) {
  if (engine.frames >= kFrames - 1) raiseRunError(43);
  engine.run->frames[engine.frames++] = Frame{function, continuation, nullptr, 0};
}

// Drops the frame with its parameters and locals and all above them.
inline void popFrame(const Frame &f) {
  Datum *base = f.last ? f.last - f.count + 1 : engine.sp;
  if (base < engine.run->stack) base = engine.run->stack;
  dropTo(base);
  --engine.frames;
}

// Pushes a value that owns its storage, carried here from another cell.
inline void pushOwned(const Datum &value, const CellStore &store) {
  Datum *d = newCell();
  CellStore *s = storeOf(d);
  *d = value;
  *s = store;
  d->value = s;
  d->length = d->type == IT_STRING ? &s->len : nullptr;
}

// Pushes a local made empty: true for the types every variant has; for
// another type the cell is pushed pointing at its store, for the variant to fill.
bool pushEmptyLocal(const SymLocal *local);

// --- operand classes ------------------------------------------------------

inline bool numberOf(const Datum *d, double &out) {
  switch (d->type) {
    case IT_INTLIT:
    case IT_REALLIT:
    case IT_NUMBER: out = *static_cast<const double *>(d->value); return true;
    case IT_CHAR:
    case IT_BOOLEAN: out = static_cast<signed char>(*static_cast<const unsigned char *>(d->value)); return true;
    default: return false;
  }
}

inline bool truthOperand(const Datum *d, bool &out) {
  switch (d->type) {
    case IT_INTLIT:
    case IT_REALLIT:
    case IT_NUMBER: out = truthOf(*static_cast<const double *>(d->value)); return true;
    case IT_CHAR:
    case IT_BOOLEAN: out = *static_cast<const unsigned char *>(d->value) != 0; return true;
    default: return false;
  }
}

inline bool stringOf(const Datum *d, const char *&s, std::uint32_t &n) {
  if (d->type == IT_STRLIT) {
    s = static_cast<const char *>(d->value);
    if (!s) s = "";
    n = static_cast<std::uint32_t>(std::strlen(s));
    return true;
  }
  if (d->type == IT_STRING) {
    s = d->value ? *static_cast<char *const *>(d->value) : nullptr;
    if (!s) {
      s = "";
      n = 0;
    } else {
      n = d->length ? *d->length : static_cast<std::uint32_t>(std::strlen(s));
    }
    return true;
  }
  return false;
}

inline ZoDictionary *dictOf(const Datum *d) {
  if (d->type != IT_DICTIONARY) raiseRunError(49);
  return d->value ? *static_cast<ZoDictionary *const *>(d->value) : nullptr;
}

inline ZoBasicObject *objectOf(const Datum *d) {
  return d->value ? *static_cast<ZoBasicObject *const *>(d->value) : nullptr;
}

inline char *copyChars(const char *s, std::uint32_t n) {
  if (n >= kCountedText) [[unlikely]]
    countText(n);
  char *c = new char[static_cast<std::size_t>(n) + 1];
  if (n) std::memcpy(c, s, n);
  c[n] = 0;
  return c;
}

// A floating result is a fault when it is not finite although its operands
// were (overflow), or NaN although neither operand was (invalid operation).
inline double checked(double r, double a, double b) {
  if (!std::isfinite(r)) [[unlikely]] {
    const bool fault = std::isnan(r) ? !(std::isnan(a) || std::isnan(b)) : (std::isfinite(a) && std::isfinite(b));
    if (fault) raiseRunError(88);
  }
  return r;
}

// The key of a dictionary instruction; the dictionary lies below it.
inline char *keyOf(const Datum *k, char *&scratch) {
  const char *s;
  std::uint32_t n;
  if (!stringOf(k, s, n)) raiseRunError(37);
  (void)n;
  scratch = const_cast<char *>(s);
  return scratch;
}

inline int dictTypeOf(int interType) {
  switch (interType) {
    case IT_INTLIT:
    case IT_REALLIT:
    case IT_NUMBER: return 3;
    case IT_STRLIT:
    case IT_STRING: return 4;
    case IT_BOOLEAN: return 2;
    case IT_DICTIONARY: return 1;
    case IT_OBJECT: return 10;
    default: return 0;
  }
}


// A copy with its own storage in cell d, as argument copies and returned
// values are made.
void copyInPlace(Datum *d, std::int16_t flag);

}  // namespace ZO_SCRIPT_NS
