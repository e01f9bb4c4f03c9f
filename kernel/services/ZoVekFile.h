#pragma once
// The native vek file: telling its format and reading it back.
//
// The tree writer is ZoSimpleVek::save; the readers are here.
class NxPath;
class NxStorage;
class ZoSimpleVek;
class ZoVekList;
#include "platform/base/types.h"

// 1 native file, 2 common-format file, 0 missing file, 255 unreadable or not
// a vek file. Sets the save stream's integer width; with report set,
// problems are shown as notices.
char check_save_file_mode(NxPath *path, char report);

// A new string: the type with 'x' for its first character ("snp" gives
// "xnp"); null for null.
char *runtime_file_type(const char *type);

// Reads a vek file of either format; the root vek, or null with the reason
// shown as a notice. paste is passed on to the desk top's showing.
ZoSimpleVek *load(char *path);
ZoSimpleVek *load(char *path, char paste);
// Reads a tree from an opened stream of mode 1 or 3.
ZoSimpleVek *load(NxStorage *storage, char paste);
// Reads a tree from an image in memory of either format; the root or null.
ZoSimpleVek *memoryload(char *data, ULONG length, char paste);

// Hides and destroys every vek of the list that has no parent, to be freed
// late; the clean-up after a failed load.
void destroy_root_veks(ZoVekList *list);

