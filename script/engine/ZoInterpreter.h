#pragma once
// What every language's interpreter class is: one compiled program with its
// symbols and the program before it, the host slots installed into it, and
// the notifier its runs tell slot changes to. The language adds its
// builtins, its compiler and its run.
#include "script/engine/ZoMachine.h"

#include <memory>
#include <string>
#include <vector>

namespace ZO_SCRIPT_NS {

class Interpreter {
 public:
  Interpreter() = default;
  virtual ~Interpreter();
  Interpreter(const Interpreter &) = delete;
  Interpreter &operator=(const Interpreter &) = delete;

  // Makes the current program previous and starts an empty one with the
  // language's builtins.
  virtual char _init();
  virtual void _registerBltin() = 0;
  char _slotInstall(const char *name, int kind, void *value, void *owner, int slot);
  Symtab *_slotFieldInstall(Symtab *entry, void *value, int slot);
  char is_defSlot();
  // Fills cells for _run from (type, value) pairs up to the end mark 100:
  // 9 and 10 take an int (its low byte), 11 a double, 12, 15 and 18 a
  // pointer, each in a new value block the caller frees after the run. A
  // first type of 1 fills nothing and gives 1; any other type frees the
  // blocks made so far and gives 0.
  int _setArg(Datum *args, ...);

  Symtab *symbols() const { return current_; }
  Symtab *previousSymbols() const { return previous_; }
  // The numbers of the messages the last parse reported, in order.
  const std::vector<int> &errorNumbers() const { return errorNumbers_; }
  void setNotifier(ZoSlotNotifier *notifier) { notifier_ = notifier; }
  // Replaces the result text of the language's text builtins; returns it.
  char *setTextBuffer(const char *text, std::size_t n);

 protected:
  // The language's compiler: the text into the program and current_.
  virtual bool compileText(const char *text, Program *program, std::string &errors) = 0;
  // Cells compiled, or -1; *errors always gets a new text (new[]) the caller
  // owns. A text that does not compile leaves the previous program in force.
  int parseText(const char *text, char **errors);
  // Frees the programs, the symbols and the text buffer.
  void releaseCompiled();

  Symtab *current_ = nullptr;
  Symtab *previous_ = nullptr;
  std::unique_ptr<Program> previousProgram_;
  std::unique_ptr<Program> program_;
  char *text_ = nullptr;
  ZoSlotNotifier *notifier_ = nullptr;
  std::vector<int> errorNumbers_;
};

}  // namespace ZO_SCRIPT_NS
