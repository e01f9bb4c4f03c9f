#include "script/procedure/Procedure.h"

#include "script/engine/ZoDeclare.h"
#include "script/procedure/ZoProcBuiltins.h"
#include "script/procedure/ZoProcGrammar.h"
#include "script/procedure/ZoProcStartup.h"

#include <cstdarg>
#include <cstring>

namespace ZO_SCRIPT_NS {

namespace {

int instances = 0;

void globalStartUp() { procedureStartUp(); }

void globalRelease() { procedureRelease(); }

bool argumentFits(int argType, int paramType) {
  switch (paramType) {
    case IT_CHAR:
    case IT_BOOLEAN:
    case IT_NUMBER:
    case IT_DICTIONARY:
    case IT_STRING:
    case IT_OBJECT: return argType == paramType;
    default: return false;
  }
}

}  // namespace

bool compileProcedure(const char *text, Program *program, Symtab **symbols, std::string &errors,
                      std::vector<int> *numbers) {
  EngineGuard guard;
  CompileState state;
  state.symbols = *symbols;
  engine.compile = &state;
  startProgram(program);
  bool aborted = false;
  try {
    ProcLexer lexer(text, std::strlen(text));
    ProcParser parser{&lexer};
    for (;;) {
      const std::size_t before = lexer.position();
      if (procParse(&parser) == 0 || parser.exhausted || lexer.atEnd() || lexer.position() == before) break;
    }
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

Procedure::Procedure() {
  if (instances++ == 0) globalStartUp();
}

Procedure::~Procedure() {
  releaseCompiled();
  if (--instances == 0) globalRelease();
}

void Procedure::_registerBltin() { registerStandardBuiltins(this, &current_); }

char Procedure::_regBltin(const char *name, void *function, int resultType, ...) {
  switch (resultType) {
    case IT_VOID:
    case IT_CHAR:
    case IT_BOOLEAN:
    case IT_NUMBER:
    case IT_DICTIONARY:
    case IT_STRING:
    case IT_OBJECT: break;
    default: return 0;
  }
  int types[10];
  int count = 0;
  va_list ap;
  va_start(ap, resultType);
  for (int i = 0;; ++i) {
    const int t = va_arg(ap, int);
    if (t == 100) break;
    if (i == 0 && t == 1) {
      // 1 alone: no arguments; the list still ends with 100.
      if (va_arg(ap, int) != 100) count = -1;
      break;
    }
    const bool known = t == IT_CHAR || t == IT_BOOLEAN || t == IT_NUMBER || t == IT_DICTIONARY || t == IT_STRING ||
                       t == IT_OBJECT;
    if (!known || count == 10) {
      count = -1;
      break;
    }
    types[count++] = t;
  }
  va_end(ap);
  if (count < 0) return 0;
  installBuiltin(&current_, name, function, nullptr, resultType, types, count);
  return 1;
}

bool Procedure::compileText(const char *text, Program *program, std::string &errors) {
  return compileProcedure(text, program, &current_, errors, &errorNumbers_);
}

int Procedure::_parse(const char *text, char **errors, void *) { return parseText(text, errors); }

Datum *Procedure::_run(const char *name, int argc, Datum *args) {
  if (!name || !program_) return nullptr;
  Symtab *f = lookup(current_, name);
  if (!f || (f->token != TK_FUNCTION && f->token != TK_PROCEDURE) || f->position == 0) return nullptr;
  if (argc != countParams(f->locals)) return nullptr;
  int i = 0;
  for (SymLocal *l = f->locals; l && i < argc; l = l->next)
    if (l->token == TK_PARAM && !argumentFits(args[i++].type, l->type)) return nullptr;
  return runFunction(program_.get(), f, argc, args, notifier_);
}

}  // namespace ZO_SCRIPT_NS
