/*
 * Turns a script text into a program with symbols, runs its functions by name, and lets the host
 * add native functions. Compiling passes the text through a lexer and parser inside compileWith
 * and fills current_, the same symbol list that registration adds to and _run searches. A call
 * goes ahead only when the name, argument count and argument types match the compiled declaration,
 * so a text has to be compiled first. Process-wide start-up and release follow the number of live
 * instances.
 */
#include "script/procedure/Procedure.h"

#include "script/engine/ZoCompileDriver.h"
#include "script/procedure/ZoProcBuiltins.h"
#include "script/procedure/ZoProcGrammar.h"
#include "script/procedure/ZoProcStartup.h"

#include <cstdarg>
#include <cstring>

namespace ZO_SCRIPT_NS {

namespace {

// Live instances, counted without a lock, so threads must not construct or destroy them at the
// same time.
int instances = 0;

void globalStartUp() { procedureStartUp(); }

void globalRelease() { procedureRelease(); }

// Types must be equal, with no conversion; a parameter of a type not listed here accepts nothing.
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
  return compileWith(program, symbols, errors, numbers, [text] {
    ProcLexer lexer(text, std::strlen(text));
    ProcParser parser{&lexer};
    for (;;) {
      const std::size_t before = lexer.position();
      // A pass that leaves the position unchanged ends the loop, which would otherwise repeat
      // forever on the same text.
      if (procParse(&parser) == 0 || parser.exhausted || lexer.atEnd() || lexer.position() == before) break;
    }
  });
}

Procedure::Procedure() {
  if (instances++ == 0) globalStartUp();
}

Procedure::~Procedure() {
  // Must come before the count drops, while the shared state that globalRelease ends is still up.
  releaseCompiled();
  if (--instances == 0) globalRelease();
}

void Procedure::_registerBltin() { registerStandardBuiltins(this, &current_); }

char Procedure::installRegistered(const char *name, void *function, void *owner, int resultType, va_list ap) {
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
    // An eleventh type finds count at 10 and refuses the whole registration, before anything is
    // installed or written past the array.
    if (!known || count == 10) {
      count = -1;
      break;
    }
    types[count++] = t;
  }
  if (count < 0) return 0;
  installBuiltin(&current_, name, function, owner, resultType, types, count);
  return 1;
}

char Procedure::_regBltin(const char *name, void *function, int resultType, ...) {
  va_list ap;
  va_start(ap, resultType);
  const char r = installRegistered(name, function, nullptr, resultType, ap);
  va_end(ap);
  return r;
}

char Procedure::_regBltinMember(const char *name, void *function, int resultType, ...) {
  va_list ap;
  va_start(ap, resultType);
  const char r = installRegistered(name, function, this, resultType, ap);
  va_end(ap);
  return r;
}

// A null String compares as empty, and only the sign of the C result is kept.
double Procedure::_strcmp(void *, Datum *block) {
  char *a = nullptr, *b = nullptr;
  getArgs(block, {{IT_STRING, &a}, {IT_STRING, &b}});
  const int c = std::strcmp(a ? a : "", b ? b : "");
  return c < 0 ? -1 : c > 0 ? 1 : 0;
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
  // The locals can include entries that are not parameters; i advances only on a parameter, which
  // keeps each argument paired with its declaration.
  for (SymLocal *l = f->locals; l && i < argc; l = l->next)
    if (l->token == TK_PARAM && !argumentFits(args[i++].type, l->type)) return nullptr;
  return runFunction(program_.get(), f, argc, args, notifier_);
}

}  // namespace ZO_SCRIPT_NS
