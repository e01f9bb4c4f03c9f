#pragma once
// The BASIC interpreter: one compiled program with its symbols, and the
// program before it, over the process's shared engine in its BASIC variant.
#include "script/basic/ZoBasicDefs.h"

#include <memory>
#include <string>
#include <vector>

namespace ZO_SCRIPT_NS {

class BasicLanguage {
 public:
  BasicLanguage();
  virtual ~BasicLanguage();
  BasicLanguage(const BasicLanguage &) = delete;
  BasicLanguage &operator=(const BasicLanguage &) = delete;

  // Makes the current program previous and starts an empty one.
  virtual char _init();
  char _slotInstall(const char *name, int kind, void *value, void *owner, int slot);
  Symtab *_slotFieldInstall(Symtab *entry, void *value, int slot);
  // A builtin: result type, then argument types ended by 100 (or 1 alone
  // for none), at most 10. The member form calls it with this instance.
  char _regBltin(const char *name, void *function, int resultType, ...);
  char _regBltinMember(const char *name, void *function, int resultType, ...);
  void _registerBltin();
  // Cells compiled, or -1; *errors always gets a new text (new[]) the caller owns.
  int _parse(const char *text, char **errors, void *owner, int instance);
  Datum *_run(int instance, const char *name, int argc, Datum *args);
  // Fills cells from (type, value) pairs up to the end mark 100.
  int _setArg(Datum *args, ...);
  char is_defSlot();

  Symtab *symbols() const { return current_; }
  Symtab *previousSymbols() const { return previous_; }
  const std::vector<int> &errorNumbers() const { return errorNumbers_; }
  void setNotifier(ZoSlotNotifier *notifier) { notifier_ = notifier; }
  // Replaces the result text of Str$ and Input$; returns it.
  char *setTextBuffer(const char *text, std::size_t n);

 protected:
  char registerBuiltin(const char *name, void *function, void *owner, int resultType, const int *types, int count);

  Symtab *current_ = nullptr;
  Symtab *previous_ = nullptr;
  std::unique_ptr<Program> previousProgram_;
  std::unique_ptr<Program> program_;
  char *text_ = nullptr;
  ZoSlotNotifier *notifier_ = nullptr;
  std::vector<int> errorNumbers_;
};

// The parse of a text into a program and symbols; false when it does not compile.
bool compileBasic(const char *text, std::size_t length, Program *program, Symtab **symbols, std::string &errors,
                  std::vector<int> *numbers);

// Registers the dialect's builtins as members of the instance.
void registerBasicBuiltins(BasicLanguage *b);

// What every instance of the process shares: the keyword list.
void basicStartUp();
void basicRelease();

}  // namespace ZO_SCRIPT_NS
