/*
 * Builds, searches and frees the linked lists of symbol entries that a script is compiled into.
 * New entries go to the front of a list, so the newest of two equal names is found first, while
 * parameters and locals go to the end and the first of two equal names is found. The two index
 * classes give the same answers from hash maps that they extend as the lists grow. Storage made
 * here is also noted in own_storage, which tells freeList what to free; storage that belongs to
 * the host is left alone.
 */
#include "script/engine/ZoSymtab.h"

#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDictionary.h"
#include "script/engine/ZoMachine.h"
#include "script/engine/ZoUserTypes.h"

#include <cstring>

namespace ZO_SCRIPT_NS {

namespace {

char *copyName(const char *s) {
  if (!s) return nullptr;
  const std::size_t n = std::strlen(s) + 1;
  char *c = new char[n];
  std::memcpy(c, s, n);
  return c;
}

// A null name becomes an empty text, so the name comparisons in lookup have a string to read. The
// braces zero the other fields, so own_storage stays null until an installer sets it.
Symtab *newEntry(const char *name, int token) {
  auto *s = new Symtab{};
  s->name = copyName(name ? name : "");
  s->token = static_cast<std::int16_t>(token);
  return s;
}

void freeLocals(SymLocal *l) {
  while (l) {
    SymLocal *next = l->next;
    delete[] l->name;
    delete[] l->class_name;
    delete l;
    l = next;
  }
}

bool isBuiltin(int token) { return token == TK_BLTIN || token == TK_BLTIN_VOID; }

}  // namespace

// Strings and dictionaries need two allocations: the cell returned here and the content it points
// at. A string starts as a one-byte empty text, so its content can be replaced or freed like any
// other. Types not listed, objects among them, give null.
void *newStorage(int type) {
  switch (type) {
    case IT_CHAR:
    case IT_BOOLEAN: return new unsigned char(0);
    case IT_INTLIT:
    case IT_REALLIT:
    case IT_NUMBER: return new double(0.0);
    case IT_STRING: {
      auto **cell = new char *;
      *cell = new char[1]{0};
      return cell;
    }
    case IT_DICTIONARY: return new ZoDictionary *(new ZoDictionary);
    default: return nullptr;
  }
}

// The type must be the one the storage was made for, since it picks the cast and decides whether
// content behind the cell is deleted first. String literals, made by installString, share the
// string layout.
void freeStorage(void *value, int type) {
  if (!value) return;
  switch (type) {
    case IT_CHAR:
    case IT_BOOLEAN: delete static_cast<unsigned char *>(value); break;
    case IT_INTLIT:
    case IT_REALLIT:
    case IT_NUMBER: delete static_cast<double *>(value); break;
    case IT_STRLIT:
    case IT_STRING: {
      auto **cell = static_cast<char **>(value);
      delete[] *cell;
      delete cell;
      break;
    }
    case IT_DICTIONARY: {
      auto **cell = static_cast<ZoDictionary **>(value);
      delete *cell;
      delete cell;
      break;
    }
    case IT_OBJECT: {
      auto **cell = static_cast<ZoBasicObject **>(value);
      delete *cell;
      delete cell;
      break;
    }
    default: break;
  }
}

Symtab *lookup(Symtab *list, const char *name) {
  for (Symtab *s = list; s; s = s->next)
    if (std::strcmp(s->name, name) == 0) return s;
  return nullptr;
}

SymLocal *lookupLocal(Symtab *function, const char *name) {
  if (!function) return nullptr;
  for (SymLocal *l = function->locals; l; l = l->next)
    if (std::strcmp(l->name, name) == 0) return l;
  return nullptr;
}

// Walks from the new head down to the head seen last and takes in what lies between. With B seen
// and the list now D, C, B, it gathers D and C and stores C before D, so that of two equal names
// the newer one overwrites. The keys are views of the entries' own name texts.
Symtab *SymbolIndex::find(Symtab *list, std::string_view name) {
  if (list != head_) {
    fresh_.clear();
    Symtab *s = list;
    for (; s && s != head_; s = s->next) fresh_.push_back(s);
    // Another list than the one seen: all of it is new.
    if (!s && head_) forget();
    for (auto it = fresh_.rbegin(); it != fresh_.rend(); ++it) names_[(*it)->name] = *it;
    head_ = list;
  }
  const auto found = names_.find(name);
  return found == names_.end() ? nullptr : found->second;
}

void SymbolIndex::forget() {
  // A new map, not a cleared one: clearing touches every bucket of the
  // largest list seen, each time.
  if (!names_.empty()) decltype(names_)().swap(names_);
  head_ = nullptr;
}

// Reading goes on after the last local seen, so each one is taken in once. Here emplace keeps an
// existing key, which makes the first of two equal names win. Another function, or another first
// local, starts the map afresh.
SymLocal *LocalIndex::find(Symtab *function, std::string_view name) {
  if (!function) return nullptr;
  if (function != of_ || function->locals != first_) {
    forget();
    of_ = function;
    first_ = function->locals;
  }
  for (SymLocal *l = last_ ? last_->next : function->locals; l; l = l->next) {
    names_.emplace(l->name, l);
    last_ = l;
  }
  const auto found = names_.find(name);
  return found == names_.end() ? nullptr : found->second;
}

void LocalIndex::forget() {
  if (!names_.empty()) decltype(names_)().swap(names_);
  of_ = nullptr;
  first_ = last_ = nullptr;
}

Symtab *install(const char *name, int token, double init, Symtab **list) {
  Symtab *s = newEntry(name, token);
  if (token == TK_CONST) {
    auto *d = new double(init);
    s->value = d;
    s->own_storage = d;
  }
  s->next = *list;
  *list = s;
  return s;
}

// The length leaves out the terminator and the bytes are copied by count, so a literal may hold
// zero bytes. Length 0 copies nothing and leaves only the terminator.
Symtab *installString(const char *name, const char *text, std::uint32_t length, Symtab **list) {
  Symtab *s = newEntry(name, TK_CONST);
  s->type = IT_STRLIT;
  auto **cell = new char *;
  *cell = new char[static_cast<std::size_t>(length) + 1];
  if (length) std::memcpy(*cell, text, length);
  (*cell)[length] = 0;
  s->value = cell;
  s->own_storage = cell;
  s->length = length;
  s->next = *list;
  *list = s;
  return s;
}

// An unknown kind returns 0 before anything is allocated or linked. The value stays the host's:
// own_storage is left null, so freeList frees the entry but not the cell.
int installHostSlot(Symtab **list, const char *name, int kind, void *value, void *owner, int slot) {
  int token, type;
  switch (kind) {
    case 1: token = TK_SLOT_DICTIONARY, type = IT_DICTIONARY; break;
    case 2: token = TK_SLOT_BOOLEAN, type = IT_BOOLEAN; break;
    case 3: token = TK_SLOT_NUMBER, type = IT_NUMBER; break;
    case 4: token = TK_SLOT_STRING, type = IT_STRING; break;
    case 9: token = TK_SLOT_COMMAND, type = IT_COMMAND; break;
    case 10: token = TK_SLOT_OBJECT, type = IT_OBJECT; break;
    default: return 0;
  }
  Symtab *s = newEntry(name, token);
  s->type = static_cast<std::int16_t>(type);
  s->storage = SC_SLOT;
  s->host_slot = true;
  s->value = value;
  s->owner = owner;
  s->slot = static_cast<std::int16_t>(slot);
  if (type == IT_STRING && value && *static_cast<char **>(value))
    s->length = static_cast<std::uint32_t>(std::strlen(*static_cast<char **>(value)));
  s->next = *list;
  *list = s;
  return 1;
}

void rebindSlotVariable(Symtab *entry, void *value, int slot, void *owner) {
  if (!entry) return;
  // Only number and string entries move to the new cell, a string taking its length again from the
  // text there. Entries of other types keep their value and get just the slot and owner.
  if (entry->type == IT_NUMBER || entry->type == IT_STRING) {
    entry->value = value;
    if (entry->type == IT_STRING)
      entry->length = value && *static_cast<char **>(value)
                          ? static_cast<std::uint32_t>(std::strlen(*static_cast<char **>(value)))
                          : 0;
  }
  entry->slot = static_cast<std::int16_t>(slot);
  entry->owner = owner;
}

// Indexes run on from parameters to locals: after two parameters the first local gets 3. The
// declaration state decides which of the two tokens the entry carries.
SymLocal *addLocal(Symtab *function, const char *name) {
  CompileState *c = engine.compile;
  if (!c || !function || (c->decl != DeclState::Params && c->decl != DeclState::Body)) raiseRunError(19);
  auto *l = new SymLocal{};
  l->name = copyName(name ? name : "");
  l->token = c->decl == DeclState::Params ? TK_PARAM_NAME : TK_LOCAL_NAME;
  int index = 1;
  SymLocal **tail = &function->locals;
  // The end of the list the last local went to, so that a long list is not
  // walked for each new entry.
  if (c->tailOf == function && function->locals && c->tail) {
    tail = &c->tail->next;
    index = c->tailIndex + 1;
  } else {
    while (*tail) {
      ++index;
      tail = &(*tail)->next;
    }
  }
  l->index = static_cast<std::int16_t>(index);
  *tail = l;
  c->tailOf = function;
  c->tail = l;
  c->tailIndex = index;
  return l;
}

Symtab *firstSlotEntry(Symtab *from) {
  for (Symtab *s = from; s; s = s->next)
    if (s->storage == SC_SLOT) return s;
  return nullptr;
}

Symtab *firstFunction(Symtab *from) {
  for (Symtab *s = from; s; s = s->next)
    if (s->token == TK_FUNCTION || s->token == TK_PROCEDURE) return s;
  return nullptr;
}

Symtab *firstOrdinaryEntry(Symtab *from) {
  for (Symtab *s = from; s; s = s->next)
    if (s->storage == SC_ORDINARY) return s;
  return nullptr;
}

void freeList(Symtab **list) {
  Symtab *s = *list;
  *list = nullptr;
  while (s) {
    Symtab *next = s->next;
    delete[] s->name;
    delete[] s->class_name;
    // Builtins keep their argument types in the union member where other entries keep their
    // locals, so the token must choose what is freed.
    if (isBuiltin(s->token)) {
      delete[] s->argtypes;
    } else {
      // A refused definition may leave a parameter list on any entry.
      freeLocals(s->locals);
      freeLocals(s->prototype_params);
    }
    if (s->own_storage) freeStorage(s->own_storage, s->type);
    delete s;
    s = next;
  }
}

int countParams(const SymLocal *list) {
  int n = 0;
  for (; list; list = list->next)
    if (list->token == TK_PARAM || list->token == TK_PARAM_NAME) ++n;
  return n;
}

int countLocals(const Symtab *function) {
  int n = 0;
  for (const SymLocal *l = function->locals; l; l = l->next) ++n;
  return n;
}

}  // namespace ZO_SCRIPT_NS
