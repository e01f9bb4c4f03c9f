#pragma once
// The save stream through which every class writes and reads its fields, in
// the native binary format or the common text format, as tagged items.
//
// The stream keeps process-wide state (integer width, object-nesting count):
// one load or save runs at a time.
#include "platform/base/types.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxObject.h"

class NxPath;
class ZoTagList;
class ZoDictionary;
class NxError;

enum ZOSAVEMODE : int {
  ZO_NATIVE_WRITE = 0,
  ZO_NATIVE_READ = 1,
  ZO_COMMON_WRITE = 2,
  ZO_COMMON_READ = 3,
};

// Item types beyond the value types 1 to 10.
enum ZOSAVETYPE : int {
  ZO_SAVE_FONT = 13,
  ZO_SAVE_COLOR = 14,
  ZO_SAVE_SLOT = 15,
  ZO_SAVE_NAME = 16,
  ZO_SAVE_LINEATTR = 17,
  ZO_SAVE_RECTANGLE = 18,
};

// The version to save as and the version of the file read; either may be null.
struct ZOSAVEVERSION {
  char *save;
  char *load;
};

// Records the error code of the wrapper operation it is installed around.
class ZoSaveErrorAction : public NxAction {
 public:
  ZoSaveErrorAction() = default;
  char Execute(void *argument) override;
  int code = 0;
};

class ZoSave;

// The stream's private record; kernel-internal.
struct ZoSaveImpl {
  explicit ZoSaveImpl(ZoSave *owner, ZOSAVEMODE mode);
  ~ZoSaveImpl();
  ZoSaveImpl(const ZoSaveImpl &) = delete;
  ZoSaveImpl &operator=(const ZoSaveImpl &) = delete;

  // Each argument that is not null replaces the stored copy.
  void SetVersion(const char *saveVersion, const char *loadVersion);
  void SetTagMode(int mode) { tag_mode = mode; }
  int GetTagMode() const { return tag_mode; }
  void SetTagList(ZoTagList *list) { tag_list = list; }
  ZoTagList *GetTagList() const { return tag_list; }
  void SetVersionX(bool on) { old_layout = on; }

  ZoSave *owner;
  ZOSAVEMODE save_mode;
  char *save_version = nullptr;
  char *load_version = nullptr;
  int tag_mode = 0;
  ZoTagList *tag_list = nullptr;
  ZoDictionary *names = nullptr;
  char *tag_class = nullptr;
  bool remain = false;
  bool device_error_shown = false;
  std::int32_t header[2] = {0, 0};
  bool unmatch = false;
  std::uint32_t file_length = 0;
  std::uint32_t buffer_position = 0;  // next byte in the buffer
  std::uint32_t buffer_end = 0;       // bytes held in the buffer
  std::uint32_t bytes_consumed = 0;   // file offset of the end of the buffered block
  bool reading_started = false;
  unsigned char *buffer = nullptr;
  bool memory = false;
  bool old_layout = false;
};

class ZoSave : public NxFile {
 public:
  static constexpr std::uint32_t kBufferSize = 60000;

  ZoSave(NxPath *path, ZOSAVEMODE mode);
  // A stream on a copy of length bytes (none for writing).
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
  ZOSAVEVERSION GetVersion();
  char GetVersionX();
  char Remain();
  char GetUnMatch();
  char SetTagTable(char *className);
  char ResetTagTable();
  ZoSaveImpl *GetSaveImpl() { return impl; }

  char Write10(const void *bytes, ULONG n);
  char Read10(void *out, ULONG n);
  // One int word of the file's integer width, widened to 32 bits.
  char Read10Int(void *out, char unsignedValue);
  char DtypeRead();

  // value points to the value (types 2, 3, 5 to 8) or is the object itself.
  char VekWrite(void *value, int tag, int type);
  // array is a C array of count values (of pointers for the object types).
  char VekWrite(void *array, int tag, int type, unsigned int count);
  // A raw item of n bytes.
  char VekWrite(void *bytes, int tag, ULONG n);
  // The two words {tag, -1}.
  char VekWrite(int tag);
  char ClassTagWrite(int tag);
  char ClassEndWrite(int level);
  char ClassTagRead(int *tag);
  char ClassEndRead();
  char VekRead(void *out, int type);
  // *out receives a new C array (delete[]); elements of the object types are
  // new objects or strings owned by the caller.
  char VekRead(void *out, int type, unsigned int count);
  char VekRead(void *out, int type, unsigned int *count);
  // One item whose type is taken from the file; a null out drops the value.
  char VekRead(void *out);
  // As VekRead(out) for a raw item, with the room at out: a longer item fails
  // instead of overrunning it. *got (may be null) receives the length read.
  char VekReadRaw(void *out, ULONG capacity, ULONG *got);
  // The self-typed read into a field of size bytes (ZO_STRING: a char* that
  // receives a new string): a stored value of another type or size is read
  // and dropped instead of overrunning the field.
  char VekReadField(void *out, int fieldType, ULONG size);

  // Bytes of the file not yet read (reading streams).
  std::uint32_t RemainingBytes();
  // The current save stream's process-wide integer width (4 or 2 bytes).
  static int GetIntegerWidth();
  static void SetIntegerWidth(int width);

 private:
  char Open(NXOPENMODE mode) override;
  char flush(const char *where);
  char fill();
  void deviceNotice(int code);
  char writeWord(std::int32_t v);
  char readWord(std::int32_t *v, bool unsignedValue = false);
  char writeHeader(int tag, int type);
  char writeValue(void *value, int type, const char *where);
  char readValue(void *out, int type, const char *where);
  char readNested(void *out, int type, const char *where);
  char readArray(void *out, int type, unsigned int count, unsigned int *gotCount, const char *where);
  char fail(unsigned code, const char *where);

  ZoSaveImpl *impl;
  NxError *error;
};

// The environment's settings that the savers and readers follow: the "2.0"
// save mode (-v2save), run-time mode and the no-backup option.
char ZoSaveAsVersion2();
char ZoSaveIsRunTime();
char ZoSaveNoBackup();

// The process-wide object-nesting count of the common format.
int &ZoSaveObjectNesting();

// Common-format texts; the encoding comes with the common format's own work.
// Width types: 0 char, 1 int, 2 long, 6 unsigned long, 8 boolean.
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
