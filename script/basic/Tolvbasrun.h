/* The BASIC interpreter library: the interpreter class over the engine's
   BASIC variant with the OLE bridge it calls, and its C interface:
   interpreters kept inside the library under a key of the host's choosing,
   the main set and the screen-transition set. A host's vek library receives
   slot changes through its export SetSlot(owner, slot index). */
#ifndef TOLVBASRUN_H
#define TOLVBASRUN_H

#include "script/vek/ZoScriptCInterface.h"

#ifdef __cplusplus
#include "script/basic/BasicLanguage.h"
#include "script/ole/ZoOleBridge.h"
typedef zobasic::Datum ZoBasicDatum;
typedef zobasic::Symtab ZoBasicSymtab;
extern "C" {
#else
ZO_SCRIPT_C_LAYOUTS(ZoBasicDatum, ZoBasicSymtab, int16_t mark; int16_t oleTemp; int32_t zone;)
#endif

#define ZO_BASIC_C_INTERFACE(PREFIX)                                                                       \
  ZO_SCRIPT_C_INTERFACE(PREFIX, NewBasicLanguage, DeleteBasicLanguage, BaslWrapper, ZoBasicDatum, ZoBasicSymtab) \
  int *PREFIX##BaslWrapper_GetDllConstants(int *function, int *sub);                                      \
  void PREFIX##BaslWrapper_OleAutoTerm(void);
ZO_BASIC_C_INTERFACE()
ZO_BASIC_C_INTERFACE(ScreenTrans)
#undef ZO_BASIC_C_INTERFACE

#ifdef __cplusplus
}
#endif
#endif
