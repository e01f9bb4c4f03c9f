/*
 * Gives each slot variable a heap cell in the layout the engine reads, and fills and frees that
 * cell by slot type. Numbers and booleans lie in the cell itself, while texts, dictionaries and
 * objects are reached through a pointer in it, so values are passed as the address of a cell. A
 * cell must be freed with the slot type it was made with. After a text slot is filled, its
 * symbol's separate length has to be brought into step. The name helpers build the name of a
 * slot's action and find the function that has code for it.
 */
#include "script/engine/ZoSlotStorage.h"

#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZOMessage.h"
#include "script/engine/ZoSymtab.h"

#include <cstdio>
#include <cstring>

namespace ZO_SCRIPT_NS {

namespace {
// Texts longer than a 32-bit length can say are refused.
constexpr std::size_t kTextLimit = 0x7ffffffe;
}  // namespace

int slotTypeOf(int type) {
  switch (type) {
    case IT_BOOLEAN: return ZO_BOOLEAN;
    case IT_NUMBER: return ZO_NUMBER;
    case IT_DICTIONARY: return ZO_DICTIONARY;
    case IT_COMMAND: return ZO_COMMAND;
    case IT_STRING: return ZO_STRING;
    case IT_OBJECT: return ZO_OBJECT;
    default: return 0;
  }
}

void *newSlotStorage(int slotType) {
  switch (slotType) {
    case ZO_DICTIONARY: return new ZoDictionary *(new ZoDictionary);
    case ZO_BOOLEAN: return new unsigned char(0);
    case ZO_NUMBER: return new double(0);
    case ZO_STRING: return new char *(NewString(""));
    // An object slot starts empty: its first value is copied in, and later ones are assigned to
    // that object.
    case ZO_OBJECT: return new ZoBasicObject *(nullptr);
    default: return nullptr;
  }
}

void freeSlotStorage(void *value, int slotType) {
  if (!value) return;
  switch (slotType) {
    case ZO_DICTIONARY: {
      auto **cell = static_cast<ZoDictionary **>(value);
      delete *cell;
      delete cell;
      break;
    }
    case ZO_BOOLEAN: delete static_cast<unsigned char *>(value); break;
    case ZO_NUMBER: delete static_cast<double *>(value); break;
    case ZO_STRING: {
      auto **cell = static_cast<char **>(value);
      // The content goes first, then the cell that pointed to it.
      FreeString(cell);
      delete cell;
      break;
    }
    case ZO_OBJECT: {
      auto **cell = static_cast<ZoBasicObject **>(value);
      delete *cell;
      delete cell;
      break;
    }
    default: break;
  }
}

char *copySlotText(const char *text, const char *section, int message) {
  if (!text) return NewString("");
  if (std::strlen(text) > kTextLimit) {
    ZONotice(section, message);
    return NewString("");
  }
  return NewString(text);
}

bool copy_value_into(ZoSlot *to, void *value, bool replaceDictionary, const char *section, int message) {
  void *holder = to->get_value();
  switch (to->get_type()) {
    case ZO_DICTIONARY: {
      ZoDictionary *from = value ? *static_cast<ZoDictionary **>(value) : nullptr;
      auto **cell = static_cast<ZoDictionary **>(holder);
      if (!from || !cell || !*cell) return false;
      // A dictionary given to itself is left alone, because clearing the target would also empty
      // the source.
      if (from != *cell) {
        if (replaceDictionary) (*cell)->clear();
        (*cell)->set_dict(from);
      }
      return true;
    }
    case ZO_BOOLEAN:
      if (!value) return false;
      *static_cast<unsigned char *>(holder) = *static_cast<unsigned char *>(value);
      return true;
    case ZO_NUMBER:
      if (!value) return false;
      *static_cast<double *>(holder) = *static_cast<double *>(value);
      return true;
    case ZO_STRING: {
      const char *from = value ? *static_cast<char **>(value) : nullptr;
      if (!from) return false;
      // The new text is made before the old one is freed, since value may be this slot's own cell.
      // A text that is too long still replaces the old one, by the empty text, and counts as
      // taken.
      char *text = copySlotText(from, section, message);
      auto **cell = static_cast<char **>(holder);
      FreeString(cell);
      *cell = text;
      return true;
    }
    case ZO_OBJECT: {
      ZoBasicObject *from = value ? *static_cast<ZoBasicObject **>(value) : nullptr;
      auto **cell = static_cast<ZoBasicObject **>(holder);
      if (!from || !cell) return false;
      if (*cell == from) return true;
      if (*cell)
        (*cell)->assign(from);
      else
        *cell = from->copy();
      return true;
    }
    default: return false;
  }
}

Symtab *codedFunction(Symtab *symbols, const char *name) {
  Symtab *f = lookup(symbols, name);
  // Position 0 means the name is known but has no code to run.
  return f && (f->token == TK_FUNCTION || f->token == TK_PROCEDURE) && f->position ? f : nullptr;
}

bool actionName(const ZoSlot *slot, char (&name)[128]) {
  if (!slot) {
    std::strcpy(name, "s_dictionary");
    return true;
  }
  const int n = std::snprintf(name, sizeof name, "__Action__%s", slot->get_name());
  // The count leaves out the closing zero: with the 10 characters of the prefix, a slot name of
  // 117 gives 127 and fits, one of 118 gives 128 and is refused.
  return n >= 0 && static_cast<std::size_t>(n) < sizeof name;
}

void syncTextLength(Symtab *symbols, ZoSlot *slot) {
  if (!slot || slot->get_type() != ZO_STRING) return;
  // The name may belong to a symbol of another type, whose length must stay untouched.
  if (Symtab *e = lookup(symbols, slot->get_name()); e && e->type == IT_STRING) {
    const char *t = *static_cast<char **>(slot->get_value());
    e->length = t ? static_cast<std::uint32_t>(std::strlen(t)) : 0;
  }
}

}  // namespace ZO_SCRIPT_NS
