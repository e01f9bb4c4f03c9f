/* The procedure interpreter library's C interface: interpreters kept inside
   the library under a key of the host's choosing, the main set and the
   screen-transition set. A host's vek library receives slot changes through
   its export SetSlot(owner, slot index). */
#ifndef TOLVROUTRUN_H
#define TOLVROUTRUN_H

#include "script/vek/ZoScriptCInterface.h"

#ifdef __cplusplus
#include "script/engine/ZoDatum.h"
#include "script/engine/ZoSymtab.h"
typedef zoproc::Datum ZoProcDatum;
typedef zoproc::Symtab ZoProcSymtab;
extern "C" {
#else
ZO_SCRIPT_C_LAYOUTS(ZoProcDatum, ZoProcSymtab, )
#endif

ZO_SCRIPT_C_INTERFACE(, NewProcedure, DeleteProcedure, ProcWrapper, ZoProcDatum, ZoProcSymtab)
void ProcWrapper_GetDllConstants(int *function, int *procedure);
ZO_SCRIPT_C_INTERFACE(ScreenTrans, NewProcedure, DeleteProcedure, ProcWrapper, ZoProcDatum, ZoProcSymtab)
void ScreenTransProcWrapper_GetDllConstants(int *function, int *procedure);

#ifdef __cplusplus
}
#endif
#endif
