#pragma once
// The compile-time rules of declarations: what each declarator becomes and
// the message each refusal reports.
#include "script/engine/ZoSymtab.h"

namespace ZO_SCRIPT_NS {

struct TypeSpec {
  int storage = SC_ORDINARY;
  int type = IT_NONE;
};

// A declarator that is a name (new, a variable, a host slot or a function).
void declareVariable(Symtab *entry, TypeSpec spec);
// A declarator with a parameter list: the parameters read into the entry's
// list become its prototype list.
void declarePrototype(Symtab *entry, TypeSpec spec);
// A parameter or local with its type (15 slot, 16 type).
void declareLocal(SymLocal *local, TypeSpec spec);
// Checks a definition as its body starts; true when it may get the body.
bool checkDefinition(Symtab *function, TypeSpec spec);
// The "__Action__<variable>" procedure of a declared variable, or null (67).
Symtab *actionEntry(Symtab *variable);
// Stores a constant initial value at compile time.
void initialize(Symtab *left, Symtab *right, bool negated);
// Fails with 32 for every function or action that never got a body.
bool checkBodies(Symtab *list);

}  // namespace ZO_SCRIPT_NS
