#pragma once
// Typed values. A value is always passed by the address of its holder: the
// byte, double or integer itself for boolean, number, int, long, unsigned
// long and char; the address of the cell holding the pointer for dictionary,
// string and object. A command carries no value and has no holder.
class ZoDictionary;
class ZoSave;
class NxStorage;

enum ZOVALUETYPE : int {
  ZO_DICTIONARY = 1,
  ZO_BOOLEAN = 2,
  ZO_NUMBER = 3,
  ZO_STRING = 4,
  ZO_INT = 5,
  ZO_LONG = 6,
  ZO_ULONG = 7,
  ZO_CHAR = 8,
  ZO_COMMAND = 9,
  ZO_OBJECT = 10,
};

// Static texts, not to be freed.
const char *TypeName(int type, void *holder);
const char *RealTypeName(int type, void *holder);
// A new string; the caller frees it.
char *PrintValue(void *holder, int type);
char EqualValue(void *a, void *b, int type);
// As EqualValue, but dictionaries compare entry by entry in order.
char EqualValueOrdered(void *a, void *b, int type);
char EqualDictionaryOrdered(ZoDictionary *a, ZoDictionary *b);
// Copies the value held at source into *target; with allocate a new holder
// is made first, else the existing holder is written in place.
char SetValue(void **target, void *source, int type, char allocate);
char FreeValue(void *holder, int type);
unsigned GetSize(void *holder, int type);
int DictionarySize(ZoDictionary *dictionary);
char SaveValue(void *holder, int type, ZoSave *save);
char LoadValue(void **target, int type, NxStorage *storage);
