/*
 * Keeps one compiled program with its symbols and the pair before it, so that a text that fails to
 * compile can be undone. _init moves the current pair aside and registers the builtins in a fresh
 * list, host slots are then added to that list, and parseText either adopts the new program or
 * puts the older pair back. The way back depends on _init having run before each parse.
 */
#include "script/engine/ZoInterpreter.h"

#include <cstdarg>
#include <cstring>

namespace ZO_SCRIPT_NS {

namespace {

char *newText(const std::string &s) {
  char *c = new char[s.size() + 1];
  std::memcpy(c, s.c_str(), s.size() + 1);
  return c;
}

}  // namespace

Interpreter::~Interpreter() { releaseCompiled(); }

void Interpreter::releaseCompiled() {
  freeList(&current_);
  freeList(&previous_);
  program_.reset();
  previousProgram_.reset();
  delete[] text_;
  text_ = nullptr;
}

char Interpreter::_init() {
  freeList(&previous_);
  previous_ = current_;
  current_ = nullptr;
  previousProgram_ = std::move(program_);
  _registerBltin();
  return 1;
}

char *Interpreter::setTextBuffer(const char *text, std::size_t n) {
  char *t = new char[n + 1];
  // The copy is made before the old buffer is freed, so text may point into the buffer it
  // replaces.
  if (n) std::memcpy(t, text, n);
  t[n] = 0;
  delete[] text_;
  text_ = t;
  return text_;
}

char Interpreter::_slotInstall(const char *name, int kind, void *value, void *owner, int slot) {
  return static_cast<char>(installHostSlot(&current_, name, kind, value, owner, slot));
}

Symtab *Interpreter::_slotFieldInstall(Symtab *entry, void *value, int slot) {
  rebindSlotVariable(entry, value, slot, this);
  return entry;
}

int Interpreter::parseText(const char *text, char **errors) {
  if (!text) {
    // Lets a host release the last error text it was handed.
    if (errors) {
      delete[] *errors;
      *errors = nullptr;
    }
    return -1;
  }
  auto program = std::make_unique<Program>();
  std::string errorText;
  const bool ok = compileText(text, program.get(), errorText);
  if (errors) {
    // *errors must come in as null or as a text made with new[], because it is freed before it is
    // replaced.
    delete[] *errors;
    *errors = newText(errorText);
  }
  if (!ok) {
    // The failed parse's list goes, with the builtins and slots put into it; previous_ is then
    // cleared so that the restored list has one owner.
    freeList(&current_);
    current_ = previous_;
    previous_ = nullptr;
    program_ = std::move(previousProgram_);
    return -1;
  }
  program_ = std::move(program);
  return static_cast<int>(program_->used);
}

int Interpreter::_setArg(Datum *args, ...) {
  va_list ap;
  va_start(ap, args);
  int filled = 0;
  int result = 1;
  for (;; ++filled) {
    const int type = va_arg(ap, int);
    if (filled == 0 && type == IT_VOID) break;
    // 100 ends the list only after a first pair; as the very first type it reaches the default
    // case and gives 0.
    if (type == 100 && filled > 0) break;
    Datum &d = args[filled];
    d.slot = 0;
    d.length = nullptr;
    d.type = static_cast<std::int16_t>(type);
    switch (type) {
      case IT_CHAR:
      case IT_BOOLEAN: d.value = new unsigned char(static_cast<unsigned char>(va_arg(ap, int))); break;
      case IT_NUMBER: d.value = new double(va_arg(ap, double)); break;
      case IT_DICTIONARY:
      case IT_STRING:
      case IT_OBJECT: d.value = new void *(va_arg(ap, void *)); break;
      default: result = 0; break;
    }
    if (!result) break;
  }
  va_end(ap);
  if (!result) {
    // The cell at filled got no block, so the cleanup stops before it.
    for (int i = 0; i < filled; ++i) {
      switch (args[i].type) {
        case IT_CHAR:
        case IT_BOOLEAN: delete static_cast<unsigned char *>(args[i].value); break;
        case IT_NUMBER: delete static_cast<double *>(args[i].value); break;
        default: delete static_cast<void **>(args[i].value); break;
      }
      args[i].value = nullptr;
    }
  }
  return result;
}

char Interpreter::is_defSlot() {
  for (Symtab *s = firstSlotEntry(current_); s; s = firstSlotEntry(s->next))
    if (!s->host_slot || s->type == IT_OBJECT) return 1;
  return 0;
}

}  // namespace ZO_SCRIPT_NS
