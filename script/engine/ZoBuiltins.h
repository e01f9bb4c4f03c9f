#pragma once
// What the languages' builtins share: reading the arguments below the count
// cell, ending a run with a builtin's warning, the builtins both languages
// have under names of their own, and installing a language's table of them.
#include "script/engine/ZoMachine.h"

#include <initializer_list>
#include <span>
#include <utility>

namespace ZO_SCRIPT_NS {

// Fetches the arguments of a builtin's block: for each, the type wanted and
// where to store it. 1 on success; 0 for a wanted type it cannot give. An
// argument of a type that cannot be read as the one wanted is reported and
// leaves its place as it was.
int getArgs(Datum *block, std::initializer_list<std::pair<int, void *>> wanted);

// The first argument as a number, 0 when there is none.
double numberArg(Datum *block);

// Shows warning n with the builtin's name and abandons the run.
[[noreturn]] void builtinWarning(int n, const char *name);

// Builtins of both languages; name is the one their warnings show.
double builtinAbs(void *, Datum *b);
double builtinCeil(void *, Datum *b);
double builtinFloor(void *, Datum *b);
double logarithm(double (*f)(double), const char *name, Datum *b);
double squareRoot(const char *name, Datum *b);

struct BuiltinEntry {
  const char *name;
  void *function;
  int result;
  std::initializer_list<int> args;
};

// Installs a builtin into list; one with an owner is called with it.
void installBuiltin(Symtab **list, const char *name, void *function, void *owner, int result, const int *types,
                    int count);
void installBuiltins(Symtab **list, void *owner, std::span<const BuiltinEntry> table);

}  // namespace ZO_SCRIPT_NS
