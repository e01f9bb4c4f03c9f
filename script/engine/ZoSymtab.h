#pragma once
// Symbol-table entries of a script and the lists that hold them.
#include "script/engine/ZoDatum.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ZO_SCRIPT_NS {

// Entry kinds; each is also the token the lexer returns for the name.
enum SymToken : std::int16_t {
  TK_UNDEF = 260,
  TK_SLOT_BOOLEAN = 261,
  TK_SLOT_NUMBER = 262,
  TK_SLOT_STRING = 263,
  TK_SLOT_COMMAND = 264,
  TK_SLOT_DICTIONARY = 265,
  TK_SLOT_OBJECT = 266,
  TK_PARAM_NAME = 267,
  TK_LOCAL_NAME = 268,
  TK_WHILE = 269,
  TK_IF = 270,
  TK_ELSE = 271,
  TK_FOR = 272,
  TK_RETURN = 273,
  TK_CONTINUE = 274,
  TK_BREAK = 275,
  TK_NUMBER_T = 276,
  TK_BOOLEAN_T = 277,
  TK_CHAR_T = 278,
  TK_VOID_T = 279,
  TK_STRING_T = 280,
  TK_COMMAND_T = 281,
  TK_DICTIONARY_T = 282,
  TK_OBJECT_T = 283,
  TK_SLOT_KW = 284,
  TK_ACTION_KW = 285,
  TK_NGETKEY = 286,
  TK_GETNUMBER = 287,
  TK_GETSTRING = 288,
  TK_GETBOOLEAN = 289,
  TK_GETTYPE = 290,
  TK_GETDICTIONARY = 291,
  TK_GETOBJECT = 292,
  TK_PUT = 293,
  TK_CLEAR = 294,
  TK_REMOVE = 295,
  TK_LENGTH = 296,
  TK_VTOA = 297,
  TK_UPDATE = 298,
#ifdef ZO_SCRIPT_VARIANT_BASIC
  // BASIC's symbol list gives its constants and variables the numbers of
  // its own token table.
  TK_CONST = 325,
  TK_VAR_NUMBER = 333,
  TK_VAR_STRING = 334,
  TK_VAR_COMMAND = 336,
  TK_VAR_DICTIONARY = 337,
  TK_VAR_CHAR = 338,
  TK_VAR_BOOLEAN = 339,
  TK_VAR_OBJECT = 341,
#else
  TK_CONST = 300,
  TK_VAR_NUMBER = 301,
  TK_VAR_STRING = 302,
  TK_VAR_COMMAND = 303,
  TK_VAR_DICTIONARY = 304,
  TK_VAR_CHAR = 305,
  TK_VAR_BOOLEAN = 306,
  TK_VAR_OBJECT = 307,
#endif
#ifdef ZO_SCRIPT_VARIANT_BASIC
  // BASIC hosts find a program's Functions and Subs by these numbers.
  TK_BLTIN = 344,
  TK_FUNCTION = 345,
  TK_PROCEDURE = 346,
  TK_BLTIN_VOID = 347,
#else
  TK_BLTIN = 310,
  TK_FUNCTION = 311,
  TK_PROCEDURE = 312,
  TK_BLTIN_VOID = 313,
#endif
  TK_PARAM = 314,
  TK_LOCAL = 315,
};

enum SymStorage : std::int16_t { SC_ORDINARY = 0, SC_SLOT = 2 };

// A builtin: a plain function, or (when the entry has an owner) a function
// that receives the owner as its first argument, by result type.
union ZoBuiltinFunction {
  void *any;
  void (*voidFn)(Datum *);
  char (*byteFn)(Datum *);
  double (*numberFn)(Datum *);
  char *(*stringFn)(Datum *);
  ZoDictionary *(*dictFn)(Datum *);
  ZoBasicObject *(*objectFn)(Datum *);
  void (*voidMember)(void *, Datum *);
  char (*byteMember)(void *, Datum *);
  double (*numberMember)(void *, Datum *);
  char *(*stringMember)(void *, Datum *);
  ZoDictionary *(*dictMember)(void *, Datum *);
  ZoBasicObject *(*objectMember)(void *, Datum *);
};

// A parameter or local of a script function.
struct SymLocal {
  char *name;
  std::int16_t index;  // 1-based, parameters first
  std::int16_t token;  // TK_PARAM / TK_LOCAL (TK_PARAM_NAME / TK_LOCAL_NAME while read)
  std::int16_t type;
  char *class_name;
  SymLocal *next;
};

struct Symtab {
  char *name;
  std::int16_t token;
  std::int16_t type;
  std::int16_t slot;
  std::int16_t storage;
  std::uint32_t length;
  char *class_name;
  void *owner;
  union {
    void *value;              // storage: double*, char*, char**, ZoDictionary**, ZoBasicObject**
    std::uint32_t position;   // script function: first instruction, 0 without a body
    ZoBuiltinFunction bltin;  // builtin
  };
  union {
    SymLocal *locals;        // script function
    std::int16_t *argtypes;  // builtin: count, then the types
  };
  SymLocal *prototype_params;
  Symtab *next;
  // Storage the entry made itself (freed with the list even when a host
  // later points a slot entry elsewhere); hosts never read it.
  void *own_storage;
  bool host_slot;  // installed by the host, not declared by the script
};

Symtab *lookup(Symtab *list, const char *name);
SymLocal *lookupLocal(Symtab *function, const char *name);

// A symbol list's names by text, so that a name is found in constant time
// however many names and literals came before it; find gives what lookup
// gives (the newest entry of a name hides older ones). Entries are only ever
// put first in a list: the ones above the head seen last are new and are
// taken in by the next find. Forget before entries it has seen are freed.
class SymbolIndex {
 public:
  Symtab *find(Symtab *list, std::string_view name);
  void forget();

 private:
  std::unordered_map<std::string_view, Symtab *> names_;
  Symtab *head_ = nullptr;
  std::vector<Symtab *> fresh_;
};

// The same over a function's parameters and locals, which are only ever
// added at the end of its list; find gives what lookupLocal gives (the first
// of two equal names). Forget before a list it has seen is freed or moved.
class LocalIndex {
 public:
  SymLocal *find(Symtab *function, std::string_view name);
  void forget();

 private:
  std::unordered_map<std::string_view, SymLocal *> names_;
  Symtab *of_ = nullptr;
  SymLocal *first_ = nullptr, *last_ = nullptr;
};
// Kind 8 installs a string literal from the text in init (null-terminated).
Symtab *install(const char *name, int token, double init, Symtab **list);
Symtab *installString(const char *name, const char *text, std::uint32_t length, Symtab **list);
// Slot kinds of the host: 1 dictionary, 2 boolean, 3 number, 4 string, 9 command, 10 object.
int installHostSlot(Symtab **list, const char *name, int kind, void *value, void *owner, int slot);
void rebindSlotVariable(Symtab *entry, void *value, int slot, void *owner);
// Raises run error 19 outside a parameter list or function body.
SymLocal *addLocal(Symtab *function, const char *name);
Symtab *firstSlotEntry(Symtab *from);
Symtab *firstFunction(Symtab *from);
Symtab *firstOrdinaryEntry(Symtab *from);
void freeList(Symtab **list);
int countLocals(const Symtab *function);
int countParams(const SymLocal *list);

// Fresh storage for a variable of the type (the cell a Symtab value points at).
void *newStorage(int type);
void freeStorage(void *value, int type);

}  // namespace ZO_SCRIPT_NS
