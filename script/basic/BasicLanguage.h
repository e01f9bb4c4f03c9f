#pragma once
// The BASIC interpreter: one compiled program with its symbols, and the
// program before it, over the process's shared engine in its BASIC variant.
#include "script/basic/ZoBasicDefs.h"
#include "script/engine/ZoInterpreter.h"

#include <memory>
#include <string>
#include <vector>

namespace ZO_SCRIPT_NS {

class BasicLanguage : public Interpreter {
 public:
  BasicLanguage();
  ~BasicLanguage() override;

  // A builtin: result type, then argument types ended by 100 (or 1 alone
  // for none), at most 10. The member form calls it with this instance.
  char _regBltin(const char *name, void *function, int resultType, ...);
  char _regBltinMember(const char *name, void *function, int resultType, ...);
  void _registerBltin() override;
  // Cells compiled, or -1; *errors always gets a new text (new[]) the caller owns.
  int _parse(const char *text, char **errors, void *owner, int instance);
  Datum *_run(int instance, const char *name, int argc, Datum *args);

 protected:
  bool compileText(const char *text, Program *program, std::string &errors) override;

 private:
  basicfiles::FileTable files_;
};

// The parse of a text into a program and symbols; false when it does not compile.
bool compileBasic(const char *text, std::size_t length, Program *program, Symtab **symbols, std::string &errors,
                  std::vector<int> *numbers);

// Installs the dialect's builtins into list as members of the instance.
void registerBasicBuiltins(BasicLanguage *b, Symtab **list);

// What every instance of the process shares: the keyword list.
void basicStartUp();
void basicRelease();

}  // namespace ZO_SCRIPT_NS
