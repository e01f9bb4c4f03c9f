#pragma once
// The save stream through which every class writes and reads its fields, in
// the native binary format or the common text format, as tagged items.
//
// The stream keeps process-wide state (integer width, object-nesting count):
// one load or save runs at a time.
#include "platform/base/types.h"
#include "wrapper/NxError.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxObject.h"

#include <bit>
#include <cstring>
#include <utility>

class NxPath;
class ZoTagList;
class ZoDictionary;
class ZoBasicObject;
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

// The tag the common format's reader gives an item whose field name its
// class does not register; a reader passes it over with VekRead(nullptr).
constexpr int ZO_COMMON_UNKNOWN_TAG = 0x7fffffff;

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

// Runs a wrapper operation with its error reports caught rather than shown;
// its answer goes to result, and the code it reported (0 for none) is
// returned.
template <class F>
int ZoSaveQuietly(F &&f, char *result) {
  ZoSaveErrorAction action;
  NxError *error = NxGetErrorInstance();
  error->SetErrorHandle(&action);
  *result = f();
  error->ResetErrorHandle();
  return action.code;
}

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

  // Items are a few bytes each: the common case, bytes that fit in the buffer
  // with room left (or are held in it), is served here without a call.
  char Write10(const void *bytes, ULONG n) {
    if (bytes && impl->buffer && n < kBufferSize - impl->buffer_position) {
      std::memcpy(impl->buffer + impl->buffer_position, bytes, n);
      impl->buffer_position += n;
      return 1;
    }
    return write10Slow(bytes, n);
  }
  char Read10(void *out, ULONG n) {
    if (out && n <= impl->buffer_end - impl->buffer_position) {
      std::memcpy(out, impl->buffer + impl->buffer_position, n);
      impl->buffer_position += n;
      return 1;
    }
    return read10Slow(out, n);
  }
  // One int word of the file's integer width, widened to 32 bits.
  char Read10Int(void *out, char unsignedValue) {
    if (out && integer_width_ == 4 && impl->buffer_end - impl->buffer_position >= 4) {
      std::memcpy(out, impl->buffer + impl->buffer_position, 4);
      if constexpr (std::endian::native != std::endian::little) {
        auto *b = static_cast<unsigned char *>(out);
        std::swap(b[0], b[3]);
        std::swap(b[1], b[2]);
      }
      impl->buffer_position += 4;
      return 1;
    }
    return read10IntSlow(out, unsignedValue);
  }
  char DtypeRead() {
    if (impl->save_mode == ZO_COMMON_READ) return 1;
    std::int32_t word = 0;
    return readWord(&word) || fail(1, "ZoSave::DtypeRead()");
  }
  // One byte of the stream; false at its end.
  char ReadByte(unsigned char *c) {
    if (impl->buffer_position < impl->buffer_end) {
      *c = impl->buffer[impl->buffer_position++];
      return 1;
    }
    return Read10(c, 1);
  }
  // Passes over n bytes of the stream; false when it ends first.
  char Skip10(ULONG n);
  // The bytes read into the buffer and not yet taken (none before the first
  // read, or when it is used up); Advance10 takes n of them.
  const unsigned char *Buffered(ULONG *n) const {
    *n = impl->buffer_end - impl->buffer_position;
    return impl->buffer + impl->buffer_position;
  }
  void Advance10(ULONG n) { impl->buffer_position += n <= impl->buffer_end - impl->buffer_position ? n : 0; }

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
  char ClassTagRead(int *tag) {
    if (tag && impl->save_mode == ZO_NATIVE_READ) {
      std::int32_t v = 0;
      if (!readWord(&v)) return fail(1, "ZoSave::ClassTagRead(1)");
      *tag = v;
      return 1;
    }
    return classTagReadOther(tag);
  }
  char ClassEndRead() {
    if (impl->save_mode == ZO_COMMON_READ) return 1;
    std::int32_t v = 0;
    return readWord(&v) || fail(1, "ZoSave::ClassEndRead()");
  }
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
  std::uint32_t RemainingBytes() {
    if (impl->reading_started && (impl->save_mode == ZO_NATIVE_READ || impl->save_mode == ZO_COMMON_READ))
      return (impl->file_length - impl->bytes_consumed) + (impl->buffer_end - impl->buffer_position);
    return remainingBytesSlow();
  }
  // The current save stream's process-wide integer width (4 or 2 bytes).
  static int GetIntegerWidth();
  static void SetIntegerWidth(int width);

 private:
  static inline int integer_width_ = 4;

  char classTagReadOther(int *tag);
  std::uint32_t remainingBytesSlow();
  char write10Slow(const void *bytes, ULONG n);
  char read10Slow(void *out, ULONG n);
  char read10IntSlow(void *out, char unsignedValue);
  char Open(NXOPENMODE mode) override;
  char flush(const char *where);
  char fill();
  void deviceNotice(int code);
  char writeWord(std::int32_t v) {
    unsigned char bytes[4];
    putWord(bytes, v);
    return Write10(bytes, 4);
  }
  char readWord(std::int32_t *v, bool unsignedValue = false) { return Read10Int(v, unsignedValue ? 1 : 0); }
  char writeHeader(int tag, int type) {
    unsigned char bytes[8];
    putWord(bytes, tag);
    putWord(bytes + 4, type);
    return Write10(bytes, 8);
  }
  static void putWord(unsigned char *out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    out[0] = static_cast<unsigned char>(u), out[1] = static_cast<unsigned char>(u >> 8);
    out[2] = static_cast<unsigned char>(u >> 16), out[3] = static_cast<unsigned char>(u >> 24);
  }
  char writeValue(void *value, int type, const char *where);
  char readValue(void *out, int type, const char *where);
  char readNested(void *out, int type, const char *where);
  char readArray(void *out, int type, unsigned int count, unsigned int *gotCount, const char *where);
  char fail(unsigned code, const char *where);
  // The common format's items (modes 2 and 3).
  char commonLabel(int tag, int type);
  char commonItemEnd();
  char commonReadItemEnd();
  char commonWriteValue(void *value, int type);
  char commonWrite(void *value, int tag, int type);
  char commonWriteArray(void *array, int tag, int type, unsigned count);
  char commonEndWrite(int level);
  char commonTagRead(int *tag);
  char commonReadValue(void *out, int type);
  char commonRead(void *out, int type);
  char commonReadArray(void *out, int type, unsigned count);
  char commonWriteObject(ZoBasicObject *object);
  char commonReadObject(void *out);
  char commonSkipItem();

  ZoSaveImpl *impl;
  NxError *error;
};

// The environment's settings that the savers and readers follow: the "2.0"
// save mode (-v2save), run-time mode and the no-backup option.
char ZoSaveAsVersion2();
char ZoSaveIsRunTime();
char ZoSaveNoBackup();

// Kernel-internal: frees one element of an array of an object type (a
// string, dictionary, object, font, colour, slot, line attribute or
// rectangle); makes a data object of the class through the class manager.
void ZoSaveFreeElement(int type, void *element);
// Kernel-internal, for both formats' arrays: whether the elements of a type
// are objects (held by pointer), and the bytes in memory of one element of
// a simple type (0 for any other).
bool ZoSaveIsObjectArrayType(int type);
unsigned ZoSaveSimpleSize(int type);
ZoBasicObject *ZoSaveNewDataObject(const char *className);

// The process-wide object-nesting count of the common format.
int &ZoSaveObjectNesting();

// Reads the tagged fields of one class's part of the stream: the -6 marks
// are passed over and every other tag goes to field, which reads that field
// and answers 0 to fail. It stops once the end mark (-2) is read, which the
// caller then closes with ClassEndRead. 0 when a tag cannot be read or a
// field fails.
template <class Field>
char ZoReadClassFields(ZoSave *save, Field &&field) {
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    if (tag == -2) return 1;
    if (tag != -6 && !field(tag)) return 0;
  }
}

// The common format's text codec (kernel/services/ZoCommonFormat.cpp). Every
// class's common-format save writes its fields through these and through the
// stream's items; there are no separators between fields.
//
// Integers by width type: 0 char (2 digits, 8-bit signed), 1 int and 2 long
// (8 digits, 32-bit signed), 6 unsigned long (8 digits, 32-bit unsigned),
// 8 boolean (1 digit, 8-bit unsigned); value points to a holder of that size.
char write_common_int(ZoSave *save, const void *value, int widthType);
char read_common_int(ZoSave *save, void *out, int widthType);
// Any fixed-width field: lowercase hexadecimal of digits characters for a
// value of bits bits (8, 16 or 32). A negative value of a signed field is
// written in two's complement filled with f. A value that the width cannot
// hold fails the write (the reader takes exactly the width). On reading, a
// character that is no digit fails; a value beyond its type shows
// ("NxFile", 14) and reads as 0.
char write_common_hex(ZoSave *save, std::int64_t value, int digits, int bits, char isSigned);
char read_common_hex(ZoSave *save, std::int64_t *out, int digits, int bits, char isSigned);
// A double as mantissa (16 characters) and exponent (8 digits); a value that
// is not finite fails. Reading an exponent out of range or a mantissa with
// bits beyond its precision shows ("NxFile", 14) and gives 0.
char write_common_real(ZoSave *save, double value);
char read_common_real(ZoSave *save, double *out);
// quoted: between double quotes with '%' and '"' escaped by '%' (bytes
// between ESC '$' and ESC '(' pass bare); otherwise the text as it is. A null
// string is written as the single unquoted character 0.
char write_common_string(ZoSave *save, const char *s, char quoted);
// A new string in *out: the quoted text whole, however long, or the single
// character that stands where no quote opens (normally 0). *quoted tells which.
char read_common_string(ZoSave *save, char **out, char *quoted);
// The value type of a common-format type word; 0 for none.
int type_code_of(const char *word);
// The type word of a value type 1 to 10; null for any other.
const char *common_type_word(int type);
// Characters written as they are, and one character read.
char write_common_chars(ZoSave *save, const char *chars);
char read_common_char(ZoSave *save, char *c);
// A line end on writing (LF); on reading LF or CR LF.
char write_common_line_end(ZoSave *save);
char read_common_line_end(ZoSave *save);
// A quoted string that must equal word.
char read_common_word(ZoSave *save, const char *word);

// The clock of the header's time stamp and the display's vertical pixels per
// inch by which font sizes are converted: the real ones unless a test fixes
// them (0 returns to the real one).
std::int64_t ZoCommonFormatTime();
void ZoSetCommonFormatTime(std::int64_t fixedTime);
int ZoCommonFormatDpi();
void ZoSetCommonFormatDpi(int dpi);

// The file header: 185 characters with the built-in magic. Reading gives the
// vek count and the first 8 characters of the version (room for 9).
char common_header_write(ZoSave *save, std::uint32_t vekCount);
char common_header_read(ZoSave *save, std::uint32_t *vekCount, char *version);
