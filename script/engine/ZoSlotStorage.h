#pragma once
// The storage of a script vek's slot variables, shared by the procedure and
// BASIC veks' models: made in the layout the engine reads a variable of that
// slot type from, owned by the model, and filled from values that arrive.
#include "script/engine/ZoDatum.h"

class ZoSlot;

namespace ZO_SCRIPT_NS {

struct Symtab;

// The function or procedure of the name that has code; null otherwise.
Symtab *codedFunction(Symtab *symbols, const char *name);

// The name of the action a value arriving at the slot runs, "s_dictionary"
// for none, built in the caller's buffer: it runs for every value. False
// when it is longer than any program's name.
bool actionName(const ZoSlot *slot, char (&name)[128]);

// The variable of a text slot takes the length of the text the slot holds.
void syncTextLength(Symtab *symbols, ZoSlot *slot);

// The slot type of a script variable's type; 0 for types that are never slots.
int slotTypeOf(int type);

void *newSlotStorage(int slotType);
void freeSlotStorage(void *value, int slotType);

// A copy of the text; the empty text and the given notice when it is too
// long to be stored.
char *copySlotText(const char *text, const char *section, int message);

// Copies a value into the slot's storage by the slot's type (a dictionary's
// contents, replacing the old ones when asked; a byte; a double; a new text;
// an object assigned, or copied when the slot holds none). False when there
// is no value to take, so nothing changed.
bool copy_value_into(ZoSlot *to, void *value, bool replaceDictionary, const char *section, int message);

}  // namespace ZO_SCRIPT_NS
