#pragma once
// The compile driver both languages share: the engine's compile state over
// the list being compiled into, the language's parser run under the error
// return point, the bodies checked, the error text handed back.
#include "script/engine/ZoDeclare.h"
#include "script/engine/ZoMachine.h"

#include <string>
#include <vector>

namespace ZO_SCRIPT_NS {

// parse() runs the language's parser over the whole text. False when the
// text does not compile.
template <class Parse>
bool compileWith(Program *program, Symtab **symbols, std::string &errors, std::vector<int> *numbers, Parse &&parse) {
  EngineGuard guard;
  CompileState state;
  state.symbols = *symbols;
  engine.compile = &state;
  startProgram(program);
  bool aborted = false;
  try {
    parse();
    if (state.errors.empty()) checkBodies(state.symbols);
  } catch (const ScriptAbort &abort) {
    // A run error ends the compile, which fails; the error is its line when
    // none was written, so the host sees why and keeps its last good text.
    aborted = true;
    if (state.errors.empty()) report(abort.number);
  }
  *symbols = state.symbols;
  errors = state.errors;
  if (numbers) *numbers = state.numbers;
  const bool ok = !aborted && errors.empty();
  if (ok) program->shrink();
  return ok;
}

}  // namespace ZO_SCRIPT_NS
