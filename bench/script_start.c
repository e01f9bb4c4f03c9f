/* The least host of an interpreter library, for timing a start as a process:
   loads the installed library by path as the product does (bound now, kept
   local), compiles a one-line program, runs it and exits. It links the
   desktop's libraries, since the interpreter's upward calls land there.
     zo_script_start LIBRARY procedure|basic
   Exit status 0 when the program ran and returned 1. */
#include "script/vek/ZoScriptCInterface.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

ZO_SCRIPT_C_LAYOUTS(Datum, Symtab, )

typedef void (*KeyFn)(void *);
typedef int (*InitFn)(void *);
typedef int (*ParseFn)(const char *, char **, void *, void *);
typedef Datum *(*RunFn)(const char *, int, Datum *, void *);

int main(int argc, char **argv) {
  static int key;
  const char *made, *gone, *wrap, *program;
  char name[64], *errors = 0;
  void *lib;
  KeyFn make, drop;
  InitFn init;
  ParseFn parse;
  RunFn run;
  Datum *r;
  int ok;

  if (argc != 3) {
    fprintf(stderr, "usage: %s LIBRARY procedure|basic\n", argv[0]);
    return 2;
  }
  if (strcmp(argv[2], "procedure") == 0) {
    made = "NewProcedure", gone = "DeleteProcedure", wrap = "ProcWrapper";
    program = "Number f() { return 1; }";
  } else if (strcmp(argv[2], "basic") == 0) {
    made = "NewBasicLanguage", gone = "DeleteBasicLanguage", wrap = "BaslWrapper";
    program = "Function f() As Number\nf = 1\nEnd Function\n";
  } else {
    fprintf(stderr, "%s: no interpreter named %s\n", argv[0], argv[2]);
    return 2;
  }
  lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!lib) {
    fprintf(stderr, "%s: %s\n", argv[0], dlerror());
    return 1;
  }
  make = (KeyFn)dlsym(lib, made);
  drop = (KeyFn)dlsym(lib, gone);
  snprintf(name, sizeof name, "%s_init", wrap);
  init = (InitFn)dlsym(lib, name);
  snprintf(name, sizeof name, "%s_parse", wrap);
  parse = (ParseFn)dlsym(lib, name);
  snprintf(name, sizeof name, "%s_run", wrap);
  run = (RunFn)dlsym(lib, name);
  if (!make || !drop || !init || !parse || !run) {
    fprintf(stderr, "%s: %s lacks the C interface\n", argv[0], argv[1]);
    return 1;
  }
  make(&key);
  init(&key);
  if (parse(program, &errors, 0, &key) <= 0) {
    fprintf(stderr, "%s: %s\n", argv[0], errors ? errors : "the program did not compile");
    return 1;
  }
  r = run("f", 0, 0, &key);
  ok = r && r->value && *(double *)r->value == 1;
  drop(&key);
  return ok ? 0 : 1;
}
