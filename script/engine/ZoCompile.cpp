/*
 * Keeps the keyword list with its name index, collects compile errors in the engine's compile
 * state, and runs one script function for a host. report and reportText both end in addLine, which
 * appends a line of text and its number together; outside a compile they do nothing.
 */
#include "kernel/services/ZOMessage.h"
#include "script/engine/ZoMachine.h"

#include <cstdio>
#include <string>

namespace ZO_SCRIPT_NS {

Symtab *&keywordList() {
  static Symtab *list = nullptr;
  return list;
}

namespace {

SymbolIndex &keywordIndex() {
  static SymbolIndex index;
  return index;
}

}  // namespace

Symtab *findKeyword(std::string_view name) { return keywordIndex().find(keywordList(), name); }

void freeKeywordList() {
  // The index goes first, so it keeps no pointer to an entry that is freed next.
  keywordIndex().forget();
  freeList(&keywordList());
}

namespace {

void addLine(CompileState *c, int n, const char *message) {
  char head[48];
  std::snprintf(head, sizeof head, "%d (", c->line);
  c->errors += head;
  c->errors += c->token;
  c->errors += ") : ";
  c->errors += message ? message : "";
  c->errors += " \n";
  c->numbers.push_back(n);
  // What was compiled so far is of no use any more; compiling goes on only to find further errors.
  if (engine.program) engine.program->used = 0;
}

}  // namespace

void report(int n, const char *arg) {
  CompileState *c = engine.compile;
  if (!c) return;
  const char *text = arg ? GetZOMessage(ZO_SCRIPT_SECTION, n, arg) : GetZOMessage(ZO_SCRIPT_SECTION, n);
  addLine(c, n, text);
}

void reportText(const char *text) {
  CompileState *c = engine.compile;
  if (!c) return;
  if (std::string(text ? text : "") == "syntax error") return report(70);
  addLine(c, 0, text);
}

Datum *runFunction(Program *program, Symtab *function, int argc, const Datum *args, ZoSlotNotifier *notifier) {
  EngineGuard guard;
  Datum *result = nullptr;
  startRun();
  engine.program = program;
  engine.notifier = notifier;
  try {
    result = callFunction(function, argc, args);
  } catch (const ScriptAbort &) {
    result = nullptr;
  }
  // Reached after an abort as well, since ScriptAbort is caught above; the caller then gets null.
  endRun();
  return result;
}

}  // namespace ZO_SCRIPT_NS
