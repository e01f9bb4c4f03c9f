/* The BASIC interpreter library: the interpreter class over the engine's
   BASIC variant with the OLE bridge it calls, and its C interface:
   interpreters kept inside the library under a key of the host's choosing,
   the main set and the screen-transition set. A host's vek library receives
   slot changes through its export SetSlot(owner, slot index). */
#ifndef TOLVBASRUN_H
#define TOLVBASRUN_H

#include <stdint.h>

#ifdef __cplusplus
#include "script/basic/BasicLanguage.h"
#include "script/ole/ZoOleBridge.h"
typedef zobasic::Datum ZoBasicDatum;
typedef zobasic::Symtab ZoBasicSymtab;
extern "C" {
#else
/* The layouts the engine uses; a host reads only name, token and next of an entry. */
typedef struct ZoBasicDatum {
  int16_t type, flag, reserved, slot;
  void *value;
  uint32_t *length;
  int16_t mark, oleTemp;
  int32_t zone;
} ZoBasicDatum;
typedef struct ZoBasicSymtab {
  char *name;
  int16_t token, type, slot, storage;
  uint32_t length;
  char *class_name;
  void *owner;
  void *value;
  void *locals;
  void *prototype_params;
  struct ZoBasicSymtab *next;
} ZoBasicSymtab;
#endif

#define ZO_BASIC_C_INTERFACE(PREFIX)                                                                              \
  void PREFIX##NewBasicLanguage(void *key);                                                                      \
  void PREFIX##DeleteBasicLanguage(void *key);                                                                   \
  int PREFIX##BaslWrapper_init(void *key);                                                                       \
  char PREFIX##BaslWrapper_slotInstall(const char *name, int kind, void *value, void *owner, int slot, void *key); \
  char PREFIX##BaslWrapper_regBltin5(const char *name, void *function, int result, int t1, int end, void *key);  \
  char PREFIX##BaslWrapper_regBltin6(const char *name, void *function, int result, int t1, int t2, int end,      \
                                     void *key);                                                                 \
  char PREFIX##BaslWrapper_regBltin7(const char *name, void *function, int result, int t1, int t2, int t3,       \
                                     int end, void *key);                                                        \
  char PREFIX##BaslWrapper_regBltin9(const char *name, void *function, int result, int t1, int t2, int t3,       \
                                     int t4, int t5, int end, void *key);                                        \
  int PREFIX##BaslWrapper_parse(const char *text, char **errors, void *owner, void *key);                        \
  char PREFIX##BaslWrapper_isDefSlot(void *key);                                                                 \
  ZoBasicDatum *PREFIX##BaslWrapper_run(const char *name, int argc, ZoBasicDatum *args, void *key);              \
  ZoBasicSymtab *PREFIX##BaslWrapper_get_new_sym(void *key);                                                     \
  int *PREFIX##BaslWrapper_GetDllConstants(int *function, int *sub);                                             \
  void PREFIX##BaslWrapper_OleAutoTerm(void);

ZO_BASIC_C_INTERFACE()
ZO_BASIC_C_INTERFACE(ScreenTrans)
#undef ZO_BASIC_C_INTERFACE

#ifdef __cplusplus
}
#endif
#endif
