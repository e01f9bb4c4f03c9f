/* A host written in C that drives the procedure interpreter library through
   its C interface, as another vek library would. */
#include "script/procedure/Tolvroutrun.h"
#include "tests/script/capi/host.h"

#include <string.h>

static int keyA, keyB;

int capiScenario(struct CapiHost *host) {
  int function = 0, procedure = 0;
  char *errors = 0;
  ZoProcSymtab *s;
  ZoProcDatum arg, *r;
  double a = 20;

  ProcWrapper_GetDllConstants(&function, &procedure);
  host->functionToken = function;
  host->procedureToken = procedure;

  NewProcedure(&keyA);
  NewProcedure(&keyB);
  ProcWrapper_init(&keyA);
  ProcWrapper_init(&keyB);
  if (!ProcWrapper_slotInstall("x", 3, &host->x, host, 7, &keyA)) return 1;
  host->cellsA = ProcWrapper_parse("Number x; Number f(Number a) { Number i; for (i = 0; i < 3; i = i + 1) x = a * 2; return x + 1; }",
                                   &errors, 0, &keyA);
  host->cellsB = ProcWrapper_parse("Number f(Number a) { return -a; }", &errors, 0, &keyB);
  ProcWrapper_init(&keyB);
  host->badParse = ProcWrapper_parse("Number f( {", &errors, 0, &keyB);
  strncpy(host->errors, errors ? errors : "", sizeof host->errors - 1);

  for (s = ProcWrapper_get_new_sym(&keyA); s; s = s->next)
    if (s->token == function && strcmp(s->name, "f") == 0) host->foundF = 1;

  arg.type = 11;
  arg.flag = 0;
  arg.reserved = 0;
  arg.slot = 0;
  arg.value = &a;
  arg.length = 0;
  r = ProcWrapper_run("f", 1, &arg, &keyA);
  host->resultA = r ? *(double *)r->value : -1;
  r = ProcWrapper_run("f", 1, &arg, &keyB);
  host->resultB = r ? *(double *)r->value : -1;

  DeleteProcedure(&keyA);
  host->afterDelete = ProcWrapper_run("f", 1, &arg, &keyA) != 0;
  r = ProcWrapper_run("f", 1, &arg, &keyB);
  host->resultBAfter = r ? *(double *)r->value : -1;
  ProcWrapper_parse(0, &errors, 0, &keyB); /* frees the last error text */
  DeleteProcedure(&keyB);
  return 0;
}
