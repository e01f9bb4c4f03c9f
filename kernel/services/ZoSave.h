#pragma once
// The save stream through which every class writes and reads its fields, in
// the native binary format or the common text format.
//
// Declarations only, of the calls that the values, strings and slots make;
// the stream itself comes with its own work.
#include "platform/base/types.h"
#include "wrapper/NxFile.h"

class NxPath;

enum ZOSAVEMODE : int {
  ZO_NATIVE_WRITE = 0,
  ZO_NATIVE_READ = 1,
  ZO_COMMON_WRITE = 2,
  ZO_COMMON_READ = 3,
};

class ZoSave : public NxFile {
 public:
  ZoSave(NxPath *path, ZOSAVEMODE mode);
  ZoSave(char *data, ULONG length, ZOSAVEMODE mode);
  ~ZoSave() override;

  ZOSAVEMODE GetSaveMode();
  char Remain();
  char Write10(const void *bytes, ULONG n);
  char Read10(void *out, ULONG n);
  // One int word of the file's integer width, widened to 32 bits.
  char Read10Int(void *out, char unsignedValue);
  char VekWrite(void *value, int tag, int type);
  char VekRead(void *out, int type);
  // One item whose type is taken from the file; a null out drops the value.
  char VekRead(void *out);
  char ClassTagRead(int *tag);
  char ClassEndWrite(int level);
  char ClassEndRead();
  char DtypeRead();
};

// The process-wide object-nesting count of the common format.
int &ZoSaveObjectNesting();
// The naming state of the common format (0: items are written unlabelled).
int ZoSaveTagMode(ZoSave *save);
void ZoSaveSetTagMode(ZoSave *save, int mode);

// Common-format texts. Width types: 0 char, 1 int, 2 long, 6 unsigned long,
// 8 boolean.
char write_common_int(ZoSave *save, const void *value, int widthType);
char read_common_int(ZoSave *save, void *out, int widthType);
char write_common_real(ZoSave *save, double value);
char read_common_real(ZoSave *save, double *out);
// A null string is written as the single unquoted character 0.
char write_common_string(ZoSave *save, const char *s, char quoted);
// *quoted tells whether the text read was quoted; a cut string sets Remain().
char read_common_string(ZoSave *save, char **out, char *quoted);
// The value type of a common-format type word; 0 for none.
int type_code_of(const char *word);
// Characters written as they are, and one character read.
char write_common_chars(ZoSave *save, const char *chars);
char read_common_char(ZoSave *save, char *c);
