/* What the interpreter libraries' C interfaces share, for C and C++ hosts:
   the layouts of a value cell and a symbol entry, and the functions of one
   set of interpreters. Each library's header names them for its language. */
#ifndef ZOSCRIPTCINTERFACE_H
#define ZOSCRIPTCINTERFACE_H

#include <stdint.h>

/* The layouts the engine uses; a host reads only name, token and next of an
   entry. EXTRA is the fields the language's cell carries beyond the common
   ones. */
#define ZO_SCRIPT_C_LAYOUTS(DATUM, SYMTAB, EXTRA) \
  typedef struct DATUM {                          \
    int16_t type, flag, reserved, slot;           \
    void *value;                                  \
    uint32_t *length;                             \
    EXTRA                                         \
  } DATUM;                                        \
  typedef struct SYMTAB {                         \
    char *name;                                   \
    int16_t token, type, slot, storage;           \
    uint32_t length;                              \
    char *class_name;                             \
    void *owner;                                  \
    void *value;                                  \
    void *locals;                                 \
    void *prototype_params;                       \
    struct SYMTAB *next;                          \
  } SYMTAB;

/* The functions of one set: NEW and DELETE name the creation and deletion of
   an interpreter under a key, WRAP the prefix of the others.

   A key never registered (or deleted) reaches nothing: the calls change
   nothing and answer 0 or null, except _parse, which answers -1 and leaves
   the error text as it was, so that a host cannot read a compile that never
   happened as a good one.

   What is whose across the interface:
   - Error texts handed out by _parse are the library's heap: a host frees
     one by the next _parse with the same pointer, or with a null text
     (_parse(0, &text, 0, key) frees *text and nulls it).
   - A String slot's `char *` is the library's to replace: each assignment
     of a script frees the text there and puts a copy of its own in its
     place. A host installs a String slot with a null text (read as empty)
     or a text the library made, never one from malloc/strdup or a literal;
     it releases the slot's last text the way it releases an error text.
   - Argument cells passed to _run stay the host's; the run works on
     copies.
   - The result cell of _run and what it points at stay the library's,
     valid until the next run of any interpreter of the library replaces
     them; a host copies what it keeps and frees none of it. */
#define ZO_SCRIPT_C_INTERFACE(PREFIX, NEW, DELETE, WRAP, DATUM, SYMTAB)                                           \
  void PREFIX##NEW(void *key);                                                                                   \
  void PREFIX##DELETE(void *key);                                                                                \
  int PREFIX##WRAP##_init(void *key);                                                                            \
  char PREFIX##WRAP##_slotInstall(const char *name, int kind, void *value, void *owner, int slot, void *key);    \
  char PREFIX##WRAP##_regBltin5(const char *name, void *function, int result, int t1, int end, void *key);       \
  char PREFIX##WRAP##_regBltin6(const char *name, void *function, int result, int t1, int t2, int end, void *key); \
  char PREFIX##WRAP##_regBltin7(const char *name, void *function, int result, int t1, int t2, int t3, int end,   \
                                void *key);                                                                      \
  char PREFIX##WRAP##_regBltin9(const char *name, void *function, int result, int t1, int t2, int t3, int t4,    \
                                int t5, int end, void *key);                                                     \
  int PREFIX##WRAP##_parse(const char *text, char **errors, void *owner, void *key);                             \
  char PREFIX##WRAP##_isDefSlot(void *key);                                                                      \
  DATUM *PREFIX##WRAP##_run(const char *name, int argc, DATUM *args, void *key);                                 \
  SYMTAB *PREFIX##WRAP##_get_new_sym(void *key);

#endif
