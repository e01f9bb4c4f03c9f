/* A host written in C that drives the BASIC interpreter library through its
   C interface, as another vek library would. */
#include "script/basic/Tolvbasrun.h"
#include "tests/script/capi/host.h"

#include <string.h>

static int keyA, keyB;

int basicCapiScenario(struct CapiHost *host) {
  int function = 0, sub = 0;
  char *errors = 0;
  ZoBasicSymtab *s;
  ZoBasicDatum arg, *r;
  double a = 20;

  if (BaslWrapper_GetDllConstants(&function, &sub) != &function) return 1;
  host->functionToken = function;
  host->procedureToken = sub;

  NewBasicLanguage(&keyA);
  NewBasicLanguage(&keyB);
  BaslWrapper_init(&keyA);
  BaslWrapper_init(&keyB);
  if (!BaslWrapper_slotInstall("x", 3, &host->x, host, 7, &keyA)) return 2;
  host->cellsA = BaslWrapper_parse("slot Number x\nFunction f(Dim a As Number) As Number\nDim i As Number\n"
                                   "For i = 1 To 3\nx = a * 2\nNext\nf = x + 1\nEnd Function\n",
                                   &errors, 0, &keyA);
  host->cellsB = BaslWrapper_parse("Function f(Dim a As Number) As Number\nf = -a\nEnd Function\n", &errors, 0, &keyB);
  BaslWrapper_init(&keyB);
  host->badParse = BaslWrapper_parse("Function f(\n", &errors, 0, &keyB);
  strncpy(host->errors, errors ? errors : "", sizeof host->errors - 1);

  for (s = BaslWrapper_get_new_sym(&keyA); s; s = s->next)
    if (s->token == function && strcmp(s->name, "f") == 0) host->foundF = 1;

  memset(&arg, 0, sizeof arg);
  arg.type = 11;
  arg.value = &a;
  r = BaslWrapper_run("f", 1, &arg, &keyA);
  host->resultA = r ? *(double *)r->value : -1;
  r = BaslWrapper_run("f", 1, &arg, &keyB);
  host->resultB = r ? *(double *)r->value : -1;

  DeleteBasicLanguage(&keyA);
  host->afterDelete = BaslWrapper_run("f", 1, &arg, &keyA) != 0 || BaslWrapper_init(&keyA) != 0;
  r = BaslWrapper_run("f", 1, &arg, &keyB);
  host->resultBAfter = r ? *(double *)r->value : -1;
  BaslWrapper_parse(0, &errors, 0, &keyB); /* frees the last error text */
  BaslWrapper_OleAutoTerm();
  DeleteBasicLanguage(&keyB);
  return 0;
}
