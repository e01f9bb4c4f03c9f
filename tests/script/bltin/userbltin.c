/* A user builtin library for the script tests: one function per argument
   letter, each reading the argument block the engine passes (the arguments
   lie just below the count cell, the first deepest). */
#include <stdint.h>
#include <string.h>

typedef struct {
  int16_t type, flag, reserved, slot;
  void *value;
  uint32_t *length;
} Cell;

static int count(Cell *block) { return *(int *)block->value; }
static Cell *arg(Cell *block, int i) { return block - count(block) + i; }
/* A Char or Boolean argument may come as a byte or, from a number literal, as a double. */
static char byteOf(Cell *a) { return a->type == 11 ? (char)(int)*(double *)a->value : *(char *)a->value; }

/* Number, Number -> Number */
double tadd(Cell *b) { return *(double *)arg(b, 0)->value + *(double *)arg(b, 1)->value; }
/* String -> Number: the byte length */
double tlen(Cell *b) { return (double)strlen(*(char **)arg(b, 0)->value); }
/* Char -> Char: the next character */
char tnext(Cell *b) { return (char)(byteOf(arg(b, 0)) + 1); }
/* Boolean -> Boolean: the negation */
char tnot(Cell *b) { return !byteOf(arg(b, 0)); }
/* Dictionary -> Dictionary: the same dictionary */
void *tsame(Cell *b) { return *(void **)arg(b, 0)->value; }
/* Object -> Object */
void *tobj(Cell *b) { return *(void **)arg(b, 0)->value; }
/* no arguments -> String */
static char greeting[] = "hello";
char *thello(Cell *b) { (void)b; return greeting; }
/* Number -> nothing: remembers the number */
static double kept;
void tkeep(Cell *b) { kept = *(double *)arg(b, 0)->value; }
double tkept(Cell *b) { (void)b; return kept; }
