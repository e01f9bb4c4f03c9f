/* A host written in C that drives the BASIC interpreter library through its
   C interface, as another vek library would. */
#include "script/basic/Tolvbasrun.h"
#include "tests/script/capi/host.h"

#include <string.h>

/* Drives two BASIC interpreters side by side, then a single one for the ownership rules, and
   writes what it saw into the caller's struct. An interpreter is known by the address of a static
   int, whose value is not used. The order is create, init, install slots, parse, run and delete,
   with the slot in place before the program that declares it is parsed. Nothing is asserted here:
   a return of 0 means the scenario reached its end, another number tells which step failed. */
static int keyA, keyB;

int basicCapiScenario(struct CapiHost *host) {
  int function = 0, sub = 0;
  char *errors = 0;
  ZoBasicSymtab *s;
  ZoBasicDatum arg, *r;
  double a = 20;

  /* The call must hand back the address of its first argument as well as fill in both tokens. */
  if (BaslWrapper_GetDllConstants(&function, &sub) != &function) return 1;
  host->functionToken = function;
  host->procedureToken = sub;

  NewBasicLanguage(&keyA);
  NewBasicLanguage(&keyB);
  BaslWrapper_init(&keyA);
  BaslWrapper_init(&keyB);
  if (!BaslWrapper_slotInstall("x", 3, &host->x, host, 7, &keyA)) return 2;
  /* With a = 20 the loop sets x to 40 three times, which makes three slot assignments, and f
     returns 41. */
  host->cellsA = BaslWrapper_parse("slot Number x\nFunction f(Dim a As Number) As Number\nDim i As Number\n"
                                   "For i = 1 To 3\nx = a * 2\nNext\nf = x + 1\nEnd Function\n",
                                   &errors, 0, &keyA);
  host->cellsB = BaslWrapper_parse("Function f(Dim a As Number) As Number\nf = -a\nEnd Function\n", &errors, 0, &keyB);
  BaslWrapper_init(&keyB);
  host->badParse = BaslWrapper_parse("Function f(\n", &errors, 0, &keyB);
  /* strncpy adds no terminator to a text that fills the buffer; the last byte is 0 because the
     caller passes a zeroed struct. */
  strncpy(host->errors, errors ? errors : "", sizeof host->errors - 1);

  for (s = BaslWrapper_get_new_sym(&keyA); s; s = s->next)
    if (s->token == function && strcmp(s->name, "f") == 0) host->foundF = 1;

  memset(&arg, 0, sizeof arg);
  arg.type = 11;
  arg.value = &a;
  r = BaslWrapper_run("f", 1, &arg, &keyA);
  /* A failed run gives null, recorded as -1, which neither program returns for 20. */
  host->resultA = r ? *(double *)r->value : -1;
  r = BaslWrapper_run("f", 1, &arg, &keyB);
  host->resultB = r ? *(double *)r->value : -1;

  DeleteBasicLanguage(&keyA);
  /* Stays 0 only if both calls on the deleted key answer 0 or null. */
  host->afterDelete = BaslWrapper_run("f", 1, &arg, &keyA) != 0 || BaslWrapper_init(&keyA) != 0;
  r = BaslWrapper_run("f", 1, &arg, &keyB);
  host->resultBAfter = r ? *(double *)r->value : -1;
  BaslWrapper_parse(0, &errors, 0, &keyB); /* frees the last error text */
  BaslWrapper_OleAutoTerm();
  DeleteBasicLanguage(&keyB);
  return 0;
}

/* The ownership rules of the interface header, as a C host follows them:
   a String slot installed with no text and released as an error text is,
   result texts copied before the next run. */
int basicCapiOwnershipScenario(struct CapiOwnership *seen) {
  static int key, unknown;
  /* Points at a literal, which must not be freed or written: the parse with an unknown key has to
     leave the pointer alone. */
  char *errors = 0, *text = 0, *untouched = (char *)"untouched";
  ZoBasicDatum arg, *r;
  double n = 1;

  NewBasicLanguage(&key);
  BaslWrapper_init(&key);
  if (!BaslWrapper_slotInstall("s", 4, &text, &seen->owner, 3, &key)) return 1;
  /* A result of 0 or less means that nothing usable was compiled. */
  if (BaslWrapper_parse("slot String s\nFunction f(Dim n As Number) As String\nIf n > 0 Then\ns = \"one\"\n"
                        "f = \"first\"\nElse\ns = \"a longer second text\"\nf = \"second\"\nEnd If\nEnd Function\n",
                        &errors, 0, &key) <= 0)
    return 2;
  seen->unknownParse = BaslWrapper_parse("Function f() As Number\nf = 1\nEnd Function\n", &untouched, 0, &unknown);
  seen->errorsKept = strcmp(untouched, "untouched") == 0;

  memset(&arg, 0, sizeof arg);
  arg.type = 11;
  arg.value = &n;
  r = BaslWrapper_run("f", 1, &arg, &key);
  if (!r) return 3;
  strncpy(seen->first, *(char **)r->value, sizeof seen->first - 1);
  /* The argument holds the address of n, so changing n is enough to send the second run into the
     Else branch. */
  n = 0;
  r = BaslWrapper_run("f", 1, &arg, &key);
  if (!r) return 4;
  strncpy(seen->second, *(char **)r->value, sizeof seen->second - 1);
  /* The second run replaced "one" with a text of 20 characters, so this also shows that the host's
     pointer follows the slot. */
  strncpy(seen->slotText, text ? text : "", sizeof seen->slotText - 1);

  /* Passing the slot's pointer where the error text normally goes frees the text and sets the
     pointer to null, so the copy above has to come first. */
  BaslWrapper_parse(0, &text, 0, &key);
  seen->slotReleased = text == 0;
  BaslWrapper_parse(0, &errors, 0, &key);
  BaslWrapper_OleAutoTerm();
  DeleteBasicLanguage(&key);
  return 0;
}
