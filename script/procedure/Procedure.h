#pragma once
// The procedure interpreter: one compiled script with its symbols, and the
// script before it, over the process's shared engine.
#include "script/engine/ZoInterpreter.h"
#include "script/procedure/ZoProcBuiltins.h"

#include <cstdarg>

namespace ZO_SCRIPT_NS {

class Procedure : public Interpreter {
 public:
  Procedure();
  ~Procedure() override;

  // A builtin: result type, then argument types ended by 100 (or 1 alone
  // for none), at most 10. The plain form's function takes the argument
  // block; the member form's takes this instance first, as the standard
  // builtins and _strcmp do.
  char _regBltin(const char *name, void *function, int resultType, ...);
  char _regBltinMember(const char *name, void *function, int resultType, ...);
  // Two Strings compared byte by byte: -1, 0 or 1. Not registered by
  // _init; a host may register it with the member form.
  static double _strcmp(void *self, Datum *block);
  // Cells compiled, or -1; *errors always gets a new text (new[]) the caller owns.
  int _parse(const char *text, char **errors, void *owner = nullptr);
  Datum *_run(const char *name, int argc, Datum *args);
  // Registers the standard builtins as members of this instance.
  void _registerBltin() override;
  // The files this instance's scripts opened.
  ProcFileList &files() { return files_; }

 protected:
  bool compileText(const char *text, Program *program, std::string &errors) override;

 private:
  char installRegistered(const char *name, void *function, void *owner, int resultType, va_list types);

  ProcFileList files_;

  friend class iter;
};

// Cursors over an instance's symbols.
class iter {
 public:
  explicit iter(Procedure *p) : p_(p) { init_new(), init_old(), init_func(), init_global(); }
  void init_new() { new_ = p_->current_; }
  void init_old() { old_ = p_->previous_; }
  void init_func() { func_ = p_->current_; }
  void init_global() { global_ = p_->current_; }
  Symtab *search_new() { return step(new_, firstSlotEntry); }
  Symtab *search_old() { return step(old_, firstSlotEntry); }
  Symtab *search_func() { return step(func_, firstFunction); }
  Symtab *search_global() { return step(global_, firstOrdinaryEntry); }

 private:
  static Symtab *step(Symtab *&cursor, Symtab *(*find)(Symtab *)) {
    Symtab *s = find(cursor);
    cursor = s ? s->next : nullptr;
    return s;
  }
  Procedure *p_;
  Symtab *new_ = nullptr, *old_ = nullptr, *func_ = nullptr, *global_ = nullptr;
};

// The parse of a text into a program and symbols under the engine's error
// return point; false when the text does not compile.
bool compileProcedure(const char *text, Program *program, Symtab **symbols, std::string &errors,
                      std::vector<int> *numbers);

}  // namespace ZO_SCRIPT_NS
