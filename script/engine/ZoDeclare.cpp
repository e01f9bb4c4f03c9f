/*
 * Applies the declaration rules while a script is compiled: it turns symbol entries into
 * variables, prototypes, functions and action procedures, and stores constant initial values.
 * Prototypes and actions are entered with position 0, checkDefinition compares a later body with
 * the prototype, and checkBodies finally reports those still at 0. A refusal goes to report, which
 * adds the error to the compile state; that text, not a return value, is what makes compileWith
 * fail.
 */
#include "script/engine/ZoDeclare.h"

#include "kernel/model/ZoBasicObject.h"
#include "script/engine/ZoMachine.h"
#include "script/engine/ZoUserTypes.h"

#include <cstring>
#include <string>

namespace ZO_SCRIPT_NS {

namespace {

constexpr const char *kActionPrefix = "__Action__";

bool isVariable(int token) {
  switch (token) {
    case TK_VAR_NUMBER:
    case TK_VAR_STRING:
    case TK_VAR_COMMAND:
    case TK_VAR_DICTIONARY:
    case TK_VAR_CHAR:
    case TK_VAR_BOOLEAN:
    case TK_VAR_OBJECT: return true;
    default: return false;
  }
}
bool isFunction(int token) { return token == TK_FUNCTION || token == TK_PROCEDURE; }

void own(Symtab *entry, int type) {
  entry->type = static_cast<std::int16_t>(type);
  entry->value = newStorage(type);
  entry->own_storage = entry->value;
}

// The parameters were read into locals; they become the prototype list, and a list already there
// is freed. locals is left empty, so a definition can collect its own parameters there for
// checkDefinition to compare.
void moveParamsToPrototype(Symtab *entry) {
  SymLocal *l = entry->locals;
  entry->locals = nullptr;
  if (engine.compile) {
    if (engine.compile->tailOf == entry) engine.compile->tailOf = nullptr;
    // The moved list may be freed by the next prototype of the entry.
    engine.compile->locals.forget();
  }
  while (entry->prototype_params) {
    SymLocal *next = entry->prototype_params->next;
    delete[] entry->prototype_params->name;
    delete[] entry->prototype_params->class_name;
    delete entry->prototype_params;
    entry->prototype_params = next;
  }
  entry->prototype_params = l;
}

char *copyText(const char *s) {
  const std::size_t n = std::strlen(s) + 1;
  char *c = new char[n];
  std::memcpy(c, s, n);
  return c;
}

}  // namespace

void declareVariable(Symtab *entry, TypeSpec spec) {
  if (!entry) return report(17);
  const int t = entry->token;
  // A host slot already has its type, so declaring it only checks that type and switches the
  // token; storage and value stay as they are. Both tables follow the token order from
  // TK_SLOT_BOOLEAN to TK_SLOT_OBJECT and must change with it. A second declaration then meets a
  // variable token and gets 67.
  if (t >= TK_SLOT_BOOLEAN && t <= TK_SLOT_OBJECT) {
    static constexpr int wanted[] = {IT_BOOLEAN, IT_NUMBER, IT_STRING, IT_COMMAND, IT_DICTIONARY, IT_OBJECT};
    static constexpr int kinds[] = {TK_VAR_BOOLEAN, TK_VAR_NUMBER,     TK_VAR_STRING,
                                    TK_VAR_COMMAND, TK_VAR_DICTIONARY, TK_VAR_OBJECT};
    if (spec.type != wanted[t - TK_SLOT_BOOLEAN]) return report(6);
    entry->token = static_cast<std::int16_t>(kinds[t - TK_SLOT_BOOLEAN]);
    return;
  }
  if (isVariable(t)) return report(67);
  if (isFunction(t)) return report(2);
  if (t != TK_UNDEF) return report(6);
  int kind;
  switch (spec.type) {
    case IT_CHAR:
      if (spec.storage == SC_SLOT) return report(52);
      kind = TK_VAR_CHAR;
      break;
    case IT_BOOLEAN: kind = TK_VAR_BOOLEAN; break;
    case IT_NUMBER: kind = TK_VAR_NUMBER; break;
    case IT_STRING: kind = TK_VAR_STRING; break;
    case IT_DICTIONARY: kind = TK_VAR_DICTIONARY; break;
    case IT_OBJECT: kind = TK_VAR_OBJECT; break;
    case IT_COMMAND:
      if (spec.storage != SC_SLOT) return report(53);
      kind = TK_VAR_COMMAND;
      break;
    case IT_VOID: return report(4);
    default: return report(6);
  }
  entry->token = static_cast<std::int16_t>(kind);
  entry->storage = static_cast<std::int16_t>(spec.storage);
  if (spec.type == IT_COMMAND) {
    entry->type = IT_COMMAND;
  } else if (spec.type == IT_OBJECT) {
    entry->type = IT_OBJECT;
    const char *cls = engine.compile ? engine.compile->className : nullptr;
    if (cls) entry->class_name = copyText(cls);
    // value holds the address of an object pointer, not the object itself, which is the form
    // objectOf reads. cls is null when the compile state has no class name.
    auto **cell = new ZoBasicObject *(createUserObject(cls));
    entry->value = cell;
    entry->own_storage = cell;
  } else {
    own(entry, spec.type);
  }
}

void declarePrototype(Symtab *entry, TypeSpec spec) {
  if (!entry) return report(17);
  if (spec.storage == SC_SLOT) return report(3);
  if (isFunction(entry->token)) return report(2);
  switch (spec.type) {
    case IT_VOID: entry->token = TK_PROCEDURE; break;
    case IT_CHAR:
    case IT_BOOLEAN:
    case IT_NUMBER:
    case IT_STRING: entry->token = TK_FUNCTION; break;
    case IT_DICTIONARY:
    case IT_OBJECT: return report(5);
    case IT_COMMAND: return report(77);
    default: return report(6);
  }
  entry->type = static_cast<std::int16_t>(spec.type);
  // Position 0 means no body yet; checkBodies reports 32 if it stays that way.
  entry->position = 0;
  moveParamsToPrototype(entry);
}

void declareLocal(SymLocal *local, TypeSpec spec) {
  if (!local) return;
  if (spec.storage == SC_SLOT) return report(15);
  switch (spec.type) {
    case IT_CHAR:
    case IT_BOOLEAN:
    case IT_NUMBER:
    case IT_DICTIONARY:
    case IT_STRING: break;
    case IT_OBJECT: {
      const char *cls = engine.compile ? engine.compile->className : nullptr;
      if (cls && !local->class_name) local->class_name = copyText(cls);
      break;
    }
    default: return report(16);
  }
  local->type = static_cast<std::int16_t>(spec.type);
}

// The checks go on after a failure so that one call can report several errors, and the entry's
// token and type change only when all of them passed. A name without a prototype is accepted too
// and skips the comparison.
bool checkDefinition(Symtab *function, TypeSpec spec) {
  if (!function) {
    report(17);
    return false;
  }
  bool ok = true;
  if (isFunction(function->token) && function->position != 0) {
    report(2);
    ok = false;
  }
  for (SymLocal *l = function->locals; l; l = l->next)
    if (l->name[0] == 0) {
      report(10);
      ok = false;
      break;
    }
  const bool prototyped = isFunction(function->token) && function->position == 0;
  if (prototyped) {
    if (countParams(function->locals) != countParams(function->prototype_params)) {
      report(27);
      ok = false;
    } else {
      // The lists are compared in step and the first mismatch ends the loop: a prototype of
      // (number, string) against a definition of (number, number) fails at the second pair and
      // reports 23 once. The variant's any-parameter type on either side matches everything.
      for (SymLocal *a = function->locals, *b = function->prototype_params; a && b; a = a->next, b = b->next)
        if (a->type != b->type && a->type != ZO_SCRIPT_ANY_PARAMETER_TYPE && b->type != ZO_SCRIPT_ANY_PARAMETER_TYPE) {
          report(23);
          ok = false;
          break;
        }
    }
  }
  if (spec.storage == SC_SLOT) {
    report(3);
    ok = false;
  }
  switch (spec.type) {
    case IT_VOID:
    case IT_CHAR:
    case IT_BOOLEAN:
    case IT_NUMBER:
    case IT_STRING: break;
    default:
      report(6);
      ok = false;
  }
  if (prototyped && function->type != spec.type) {
    report(13);
    ok = false;
  }
  if (ok) {
    function->token = spec.type == IT_VOID ? TK_PROCEDURE : TK_FUNCTION;
    function->type = static_cast<std::int16_t>(spec.type);
  }
  return ok;
}

// Keywords are searched before the script's own names, and the entry is created when neither has
// it. A new entry becomes a procedure without a body, so asking again before the body returns the
// same entry, while asking after it reports 67.
Symtab *actionEntry(Symtab *variable) {
  if (!variable) {
    report(17);
    return nullptr;
  }
  const std::string name = std::string(kActionPrefix) + variable->name;
  CompileState *c = engine.compile;
  Symtab *entry = nullptr;
  if (c) {
    entry = findKeyword(name);
    if (!entry) entry = c->names.find(c->symbols, name);
    if (!entry) {
      entry = install(name.c_str(), TK_UNDEF, 0, &c->symbols);
    }
  }
  if (!entry) return nullptr;
  if (entry->token == TK_UNDEF) {
    entry->token = TK_PROCEDURE;
    entry->type = IT_VOID;
    entry->position = 0;
    return entry;
  }
  if (entry->token != TK_PROCEDURE || entry->position != 0) {
    report(67);
    return nullptr;
  }
  return entry;
}

// Writes into the variable's cell during the compile, and only from constants. The type is tested
// before the sign, so a negated constant of the wrong type gets the message for its type; a minus
// is accepted for numbers alone.
void initialize(Symtab *left, Symtab *right, bool negated) {
  if (!left || !right) return report(17);
  const int t = left->token;
  const bool variable = isVariable(t) || (t >= TK_SLOT_BOOLEAN && t <= TK_SLOT_OBJECT);
  if (!variable) return report(60);
  const bool constant = right->token == TK_CONST;
  const int rt = right->type;
  switch (left->type) {
    case IT_NUMBER: {
      if (!constant || (rt != IT_INTLIT && rt != IT_REALLIT)) return report(18);
      const double v = *static_cast<double *>(right->value);
      *static_cast<double *>(left->value) = negated ? -v : v;
      return;
    }
    case IT_STRING: {
      if (!constant || rt != IT_STRLIT) return report(28);
      if (negated) return report(31);
      auto **cell = static_cast<char **>(left->value);
      const char *text = *static_cast<char **>(right->value);
      // Goes by length and takes the terminator along, so a zero byte inside the text survives.
      // The variable gets characters of its own, and its old ones are freed.
      char *copy = new char[right->length + 1];
      std::memcpy(copy, text, right->length + 1);
      delete[] *cell;
      *cell = copy;
      left->length = right->length;
      return;
    }
    case IT_BOOLEAN: {
      // Among number literals only one without a point is taken: 1 passes, 1.0 is IT_REALLIT and
      // gets 29.
      if (!constant || (rt != IT_BOOLEAN && rt != IT_INTLIT)) return report(29);
      if (negated) return report(31);
      const unsigned char v = rt == IT_BOOLEAN ? *static_cast<unsigned char *>(right->value)
                                               : low8(*static_cast<double *>(right->value));
      *static_cast<unsigned char *>(left->value) = v;
      return;
    }
    case IT_CHAR: {
      if (!constant || rt != IT_INTLIT) return report(30);
      if (negated) return report(31);
      *static_cast<unsigned char *>(left->value) = low8(*static_cast<double *>(right->value));
      return;
    }
    default: return report(31);
  }
}

bool checkBodies(Symtab *list) {
  bool ok = true;
  // The loop runs on after a hit so that each missing body gets its own error line.
  for (Symtab *s = list; s; s = s->next) {
    if (!isFunction(s->token) || s->position != 0) continue;
    std::string name = s->name;
    // The message shows "action Foo" for an entry named __Action__Foo.
    if (name.rfind(kActionPrefix, 0) == 0) name = "action " + name.substr(std::strlen(kActionPrefix));
    report(32, name.c_str());
    ok = false;
  }
  return ok;
}

}  // namespace ZO_SCRIPT_NS
