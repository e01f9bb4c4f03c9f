// The BASIC interpreter library's C interface over the shared registries,
// with the end of automation when the library's last interpreter goes.
#include "script/basic/Tolvbasrun.h"

#include "script/basic/ZoBasicLexer.h"
#include "script/vek/ZoScriptWrapper.h"

namespace zobasic::wrapper {

namespace {

using BasicRegistry = Registry<BasicLanguage>;

BasicRegistry &mainSet() {
  static BasicRegistry r("TOLVGRID.DLL");
  return r;
}
BasicRegistry &screenSet() {
  static BasicRegistry r("TOLVFLUX.DLL");
  return r;
}

// The interpreter's number names its automation objects.
int parse(Node<BasicLanguage> *n, const char *text, char **errors, void *owner) {
  return n->instance->_parse(text, errors, owner, n->number);
}
Datum *run(Node<BasicLanguage> *n, const char *name, int argc, Datum *args) {
  return n->instance->_run(n->number, name, argc, args);
}

// Ends automation when the set's last interpreter is the last of the library.
void oleAutoTerm(BasicRegistry &own, BasicRegistry &other) {
  if (own.count() == 1 && other.count() == 0) closeBasicOleDriver();
}

}  // namespace

}  // namespace zobasic::wrapper

using namespace zobasic;
using namespace zobasic::wrapper;

#define ZO_BASL_WRAPPER_SET(PREFIX, SET, OTHER)                                                                     \
  ZO_SCRIPT_WRAPPER_SET(PREFIX, NewBasicLanguage, DeleteBasicLanguage, BaslWrapper, SET, ZoBasicDatum,             \
                        ZoBasicSymtab, parse, run)                                                                 \
  int *PREFIX##BaslWrapper_GetDllConstants(int *function, int *sub) {                                              \
    if (function) *function = TK_FUNCTION;                                                                         \
    if (sub) *sub = TK_PROCEDURE;                                                                                  \
    return function;                                                                                               \
  }                                                                                                                \
  void PREFIX##BaslWrapper_OleAutoTerm(void) { oleAutoTerm(SET(), OTHER()); }

extern "C" {
ZO_BASL_WRAPPER_SET(, mainSet, screenSet)
ZO_BASL_WRAPPER_SET(ScreenTrans, screenSet, mainSet)
}
