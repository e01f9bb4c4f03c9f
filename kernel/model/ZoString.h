#pragma once
// Strings that cross library boundaries: zero-terminated multibyte texts on
// the process heap; a null pointer means "no string".
class ZoSave;

char *NewString(const char *s);
void FreeString(char **s);
void SetNewString(char **target, const char *s);
// Byte-wise equality; a null string is unequal to everything, null included.
char CompareStringA(const char *a, const char *b);
// ASCII case-insensitive equality; false when either is null.
char CompareStringNS(const char *a, const char *b);

// The native string form: a length counting the terminating zero (0 for
// null), then that many bytes.
char save_string(const char *s, ZoSave *save);
unsigned saved_string_length(const char *s);
char load_string(char **target, ZoSave *save);
