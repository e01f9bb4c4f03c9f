/* A host written in C that drives the procedure interpreter library through
   its C interface, as another vek library would. */
#include "script/procedure/Tolvroutrun.h"
#include "tests/script/capi/host.h"

#include <string.h>

/* Puts the procedure language through a C host's calls: two interpreters that must not disturb
   each other, then one whose texts the host has to copy and release. The address of a static int
   serves as the key, so the keys stay valid and distinct for the whole process. Results go into
   the caller's struct for checking elsewhere, and a nonzero return names the step that failed.
   Slots are installed before the parse, and a result is read before the next run. */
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
  /* The program's x is tied to host->x by its name. For a = 20 the loop body runs for i = 0, 1 and
     2, storing 40 each time, and x + 1 gives 41. */
  host->cellsA = ProcWrapper_parse("Number x; Number f(Number a) { Number i; for (i = 0; i < 3; i = i + 1) x = a * 2; return x + 1; }",
                                   &errors, 0, &keyA);
  host->cellsB = ProcWrapper_parse("Number f(Number a) { return -a; }", &errors, 0, &keyB);
  ProcWrapper_init(&keyB);
  /* This parse has to fail without costing keyB its earlier program, which the runs below still
     call: f(20) = -20. */
  host->badParse = ProcWrapper_parse("Number f( {", &errors, 0, &keyB);
  /* The copy leaves the last byte alone, so the text ends properly only in a struct the caller has
     zeroed. */
  strncpy(host->errors, errors ? errors : "", sizeof host->errors - 1);

  for (s = ProcWrapper_get_new_sym(&keyA); s; s = s->next)
    if (s->token == function && strcmp(s->name, "f") == 0) host->foundF = 1;

  /* The struct is not zeroed beforehand, so all its fields are set by hand; a field added later
     needs a line here too. */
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
  /* Any result here would mean that the deleted interpreter can still be reached through its key. */
  host->afterDelete = ProcWrapper_run("f", 1, &arg, &keyA) != 0;
  r = ProcWrapper_run("f", 1, &arg, &keyB);
  host->resultBAfter = r ? *(double *)r->value : -1;
  ProcWrapper_parse(0, &errors, 0, &keyB); /* frees the last error text */
  DeleteProcedure(&keyB);
  return 0;
}

/* The ownership rules of the interface header, as a C host follows them:
   a String slot installed with no text and released as an error text is,
   result texts copied before the next run. */
int capiOwnershipScenario(struct CapiOwnership *seen) {
  /* Only key gets an interpreter; unknown is never registered. */
  static int key, unknown;
  char *errors = 0, *text = 0, *untouched = (char *)"untouched";
  ZoProcDatum arg, *r;
  double n = 1;

  NewProcedure(&key);
  ProcWrapper_init(&key);
  if (!ProcWrapper_slotInstall("s", 4, &text, &seen->owner, 3, &key)) return 1;
  /* Either path through f assigns s once, so two runs make two slot assignments. */
  if (ProcWrapper_parse("String s; String f(Number n) { if (n > 0) { s = \"one\"; return \"first\"; }"
                        " s = \"a longer second text\"; return \"second\"; }",
                        &errors, 0, &key) <= 0)
    return 2;
  seen->unknownParse = ProcWrapper_parse("Number f() { return 1; }", &untouched, 0, &unknown);
  seen->errorsKept = strcmp(untouched, "untouched") == 0;

  memset(&arg, 0, sizeof arg);
  arg.type = 11;
  arg.value = &n;
  r = ProcWrapper_run("f", 1, &arg, &key);
  if (!r) return 3;
  /* The result text belongs to the interpreter and lasts only until the next run, so it is copied
     here and not kept as a pointer. */
  strncpy(seen->first, *(char **)r->value, sizeof seen->first - 1);
  /* With n = 0 the if is skipped, and the same argument block now yields "second". */
  n = 0;
  r = ProcWrapper_run("f", 1, &arg, &key);
  if (!r) return 4;
  strncpy(seen->second, *(char **)r->value, sizeof seen->second - 1);
  strncpy(seen->slotText, text ? text : "", sizeof seen->slotText - 1);

  /* The slot's text is released through the error text parameter. It comes after the last run, as
     another assignment to s would fill the slot again. */
  ProcWrapper_parse(0, &text, 0, &key);
  seen->slotReleased = text == 0;
  /* The same call now releases the error text, while the key still has its interpreter. */
  ProcWrapper_parse(0, &errors, 0, &key);
  DeleteProcedure(&key);
  return 0;
}
