// The procedure model: the script model over the procedure interpreter.
#include "script/procedure/ZoProcedureVek.h"

using zoproc::Procedure;

ZoProcedureModel::ZoProcedureModel() = default;

ZoProcedureModel::~ZoProcedureModel() = default;

// The two casts below rely on this being a Procedure; change them together.
zoproc::Interpreter *ZoProcedureModel::new_interpreter() { return new Procedure; }

int ZoProcedureModel::parse_program(char **errors) {
  return static_cast<Procedure *>(interpreter_)->_parse(get_program(), errors);
}

// Runs without arguments and drops the result cell, which stays the interpreter library's.
void ZoProcedureModel::run_function(const char *name) { static_cast<Procedure *>(interpreter_)->_run(name, 0, nullptr); }

zoproc::ScriptModel *ZoProcedureModel::blank() { return new ZoProcedureModel; }
