// The procedure interpreter library's C interface over the shared registries.
#include "script/procedure/Tolvroutrun.h"

#include "script/procedure/Procedure.h"
#include "script/vek/ZoScriptWrapper.h"

namespace zoproc::wrapper {

namespace {

using ProcRegistry = Registry<Procedure>;

// The registry is a function-local static, so it is built on the first call and every later call
// gets the same one. The main and screen sets are two separate objects: an interpreter has to be
// looked up in the set it was registered in.
ProcRegistry &mainSet() {
  static ProcRegistry r("TOLVGRID.DLL");
  return r;
}
ProcRegistry &screenSet() {
  static ProcRegistry r("TOLVFLUX.DLL");
  return r;
}

// Adapters with the signatures the wrapper macro expects. Both dereference the node unchecked, so
// a node must be found before they are called.
int parse(Node<Procedure> *n, const char *text, char **errors, void *owner) {
  return n->instance->_parse(text, errors, owner);
}
Datum *run(Node<Procedure> *n, const char *name, int argc, Datum *args) { return n->instance->_run(name, argc, args); }

}  // namespace

}  // namespace zoproc::wrapper

using namespace zoproc;
using namespace zoproc::wrapper;

// PREFIX is pasted in front of the exported names: an empty one gives ProcWrapper_GetDllConstants,
// ScreenTrans gives ScreenTransProcWrapper_GetDllConstants. A null pointer skips that constant.
#define ZO_PROC_WRAPPER_SET(PREFIX, SET)                                                                            \
  ZO_SCRIPT_WRAPPER_SET(PREFIX, NewProcedure, DeleteProcedure, ProcWrapper, SET, ZoProcDatum, ZoProcSymtab, parse, \
                        run)                                                                                       \
  void PREFIX##ProcWrapper_GetDllConstants(int *function, int *procedure) {                                        \
    if (function) *function = TK_FUNCTION;                                                                         \
    if (procedure) *procedure = TK_PROCEDURE;                                                                      \
  }

extern "C" {
ZO_PROC_WRAPPER_SET(, mainSet)
ZO_PROC_WRAPPER_SET(ScreenTrans, screenSet)
}
