#pragma once
// The save stream through which every class writes and reads its fields, in
// the native binary format or the common text format.
//
// So far the stream opens, closes and moves raw bytes and native integers,
// unbuffered; items, the common format, buffering and the error notices come
// with the stream's own work.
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
  ZoSave(const ZoSave &) = delete;
  ZoSave &operator=(const ZoSave &) = delete;

  char Open() override;
  char Close() override;
  // A save stream is not read or written through the plain storage calls.
  std::uint32_t Read(void *buffer, std::uint32_t count) override;
  std::uint32_t Write(const void *buffer, std::uint32_t count) override;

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

 private:
  char Open(NXOPENMODE mode) override;

  ZOSAVEMODE mode_;
  bool memory_;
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
