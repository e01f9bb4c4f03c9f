/*
 * Reads the arguments of builtin calls from the cells below a count cell, computes the numeric
 * functions the languages share, and enters builtins into a symbol list. The numeric functions go
 * through numberArg and so through getArgs; logarithm and squareRoot check the domain before
 * calling the C library and end the run when it is broken. installBuiltins feeds a table row by
 * row to installBuiltin.
 */
#include "script/engine/ZoBuiltins.h"

#include "kernel/services/ZOMessage.h"

#include <cmath>

namespace ZO_SCRIPT_NS {

int getArgs(Datum *block, std::initializer_list<std::pair<int, void *>> wanted) {
  const int n = *static_cast<int *>(block->value);
  int i = 0;
  for (const auto &[type, place] : wanted) {
    // Arguments the call left out keep the caller's preset value, and the result is still 1.
    if (i >= n) break;
    // The count cell lies just above the arguments: with n = 2 the first is block - 2 and the
    // second block - 1.
    const Datum *a = block - n + i;
    ++i;
    const int t = a->type;
    const bool isDouble = t == IT_INTLIT || t == IT_REALLIT || t == IT_NUMBER;
    const bool isByte = t == IT_CHAR || t == IT_BOOLEAN;
    bool read = true;
    switch (type) {
      case IT_CHAR:
      case IT_BOOLEAN:
        if (isByte)
          *static_cast<unsigned char *>(place) = *static_cast<unsigned char *>(a->value);
        else if (isDouble)
          *static_cast<unsigned char *>(place) = low8(*static_cast<double *>(a->value));
        else
          read = false;
        break;
      // A byte is read as signed here, so 200 arrives as -56.
      case IT_NUMBER:
        if (isDouble)
          *static_cast<double *>(place) = *static_cast<double *>(a->value);
        else if (isByte)
          *static_cast<double *>(place) = static_cast<signed char>(*static_cast<unsigned char *>(a->value));
        else
          read = false;
        break;
      // A literal's value is the characters, a string's value is the address of a pointer to them;
      // either way the caller gets a borrowed pointer and must not free it.
      case IT_STRING:
        if (t == IT_STRING)
          *static_cast<const char **>(place) = a->value ? *static_cast<char **>(a->value) : "";
        else if (t == IT_STRLIT)
          *static_cast<const char **>(place) = static_cast<char *>(a->value);
        else
          read = false;
        break;
      case IT_DICTIONARY:
      case IT_OBJECT:
        if (t == type)
          *static_cast<void **>(place) = a->value ? *static_cast<void **>(a->value) : nullptr;
        else
          read = false;
        break;
      default: return 0;
    }
    if (!read) ZONotice(ZO_SCRIPT_SECTION, 6);
  }
  return 1;
}

double numberArg(Datum *block) {
  double x = 0;
  getArgs(block, {{IT_NUMBER, &x}});
  return x;
}

void builtinWarning(int n, const char *name) {
  runWarning(n, name);
  raisePendingError();
  throw ScriptAbort{n};  // not reached: the warning is pending
}

double builtinAbs(void *, Datum *b) { return std::fabs(numberArg(b)); }
double builtinCeil(void *, Datum *b) { return std::ceil(numberArg(b)); }
double builtinFloor(void *, Datum *b) { return std::floor(numberArg(b)); }

double logarithm(double (*f)(double), const char *name, Datum *b) {
  const double x = numberArg(b);
  // Written as a negation so that NaN is refused too. A call without an argument reads as 0 and
  // ends in warning 85 below.
  if (!(x >= 0)) builtinWarning(84, name);
  if (x == 0) builtinWarning(85, name);
  return f(x);
}

double squareRoot(const char *name, Datum *b) {
  const double x = numberArg(b);
  if (!(x >= 0)) builtinWarning(84, name);
  return std::sqrt(x);
}

void installBuiltin(Symtab **list, const char *name, void *function, void *owner, int result, const int *types,
                    int count) {
  Symtab *s = install(name, result == IT_VOID ? TK_BLTIN_VOID : TK_BLTIN, 0, list);
  s->type = static_cast<std::int16_t>(result);
  s->bltin.any = function;
  s->owner = owner;
  // Cell 0 holds the count and the types follow: two arguments of types 11 and 15 give {2, 11,
  // 15}.
  s->argtypes = new std::int16_t[count + 1];
  s->argtypes[0] = static_cast<std::int16_t>(count);
  for (int i = 1; i <= count; ++i) s->argtypes[i] = static_cast<std::int16_t>(types[i - 1]);
}

void installBuiltins(Symtab **list, void *owner, std::span<const BuiltinEntry> table) {
  for (const BuiltinEntry &e : table)
    installBuiltin(list, e.name, e.function, owner, e.result, e.args.begin(), static_cast<int>(e.args.size()));
}

}  // namespace ZO_SCRIPT_NS
