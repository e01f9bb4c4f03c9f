/* The procedure interpreter library's C interface: interpreters kept inside
   the library under a key of the host's choosing, the main set and the
   screen-transition set. A host's vek library receives slot changes through
   its export SetSlot(owner, slot index). */
#ifndef TOLVROUTRUN_H
#define TOLVROUTRUN_H

#include <stdint.h>

#ifdef __cplusplus
#include "script/engine/ZoDatum.h"
#include "script/engine/ZoSymtab.h"
typedef zoproc::Datum ZoProcDatum;
typedef zoproc::Symtab ZoProcSymtab;
extern "C" {
#else
/* The layouts the engine uses; a host reads only name, token and next of an entry. */
typedef struct ZoProcDatum {
  int16_t type, flag, reserved, slot;
  void *value;
  uint32_t *length;
} ZoProcDatum;
typedef struct ZoProcSymtab {
  char *name;
  int16_t token, type, slot, storage;
  uint32_t length;
  char *class_name;
  void *owner;
  void *value;
  void *locals;
  void *prototype_params;
  struct ZoProcSymtab *next;
} ZoProcSymtab;
#endif

void NewProcedure(void *key);
void DeleteProcedure(void *key);
int ProcWrapper_init(void *key);
char ProcWrapper_slotInstall(const char *name, int kind, void *value, void *owner, int slot, void *key);
char ProcWrapper_regBltin5(const char *name, void *function, int result, int t1, int end, void *key);
char ProcWrapper_regBltin6(const char *name, void *function, int result, int t1, int t2, int end, void *key);
char ProcWrapper_regBltin7(const char *name, void *function, int result, int t1, int t2, int t3, int end, void *key);
char ProcWrapper_regBltin9(const char *name, void *function, int result, int t1, int t2, int t3, int t4, int t5,
                           int end, void *key);
int ProcWrapper_parse(const char *text, char **errors, void *owner, void *key);
char ProcWrapper_isDefSlot(void *key);
ZoProcDatum *ProcWrapper_run(const char *name, int argc, ZoProcDatum *args, void *key);
ZoProcSymtab *ProcWrapper_get_new_sym(void *key);
void ProcWrapper_GetDllConstants(int *function, int *procedure);

void ScreenTransNewProcedure(void *key);
void ScreenTransDeleteProcedure(void *key);
int ScreenTransProcWrapper_init(void *key);
char ScreenTransProcWrapper_slotInstall(const char *name, int kind, void *value, void *owner, int slot, void *key);
char ScreenTransProcWrapper_regBltin5(const char *name, void *function, int result, int t1, int end, void *key);
char ScreenTransProcWrapper_regBltin6(const char *name, void *function, int result, int t1, int t2, int end, void *key);
char ScreenTransProcWrapper_regBltin7(const char *name, void *function, int result, int t1, int t2, int t3, int end,
                                      void *key);
char ScreenTransProcWrapper_regBltin9(const char *name, void *function, int result, int t1, int t2, int t3, int t4,
                                      int t5, int end, void *key);
int ScreenTransProcWrapper_parse(const char *text, char **errors, void *owner, void *key);
char ScreenTransProcWrapper_isDefSlot(void *key);
ZoProcDatum *ScreenTransProcWrapper_run(const char *name, int argc, ZoProcDatum *args, void *key);
ZoProcSymtab *ScreenTransProcWrapper_get_new_sym(void *key);
void ScreenTransProcWrapper_GetDllConstants(int *function, int *procedure);

#ifdef __cplusplus
}
#endif
#endif
