/*
 * Saves and loads items over a buffered file or memory block, each item a tag word and a type word
 * followed by its value. The VekWrite overloads put out the header and let writeValue lay out the
 * value; on loading, the caller takes the tag first and then calls a VekRead overload, which
 * checks the type word and has readValue build the result. Both directions go through one block
 * buffer per stream, emptied by flush and refilled by fill. Streams in the common modes are passed
 * to separate common functions. Open must come before any transfer, and Close must end a written
 * stream, since the destructor drops bytes still in the buffer.
 */
#include "kernel/services/ZoSave.h"

#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxError.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"

#include <cstring>

#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
namespace {
// Null as long as there is no common object; the three queries below then answer 0 instead of
// failing.
ZoEnvironment *environment() {
  ZoCommon *common = GetCommon();
  return common ? common->GetEnv() : nullptr;
}
}  // namespace
char ZoSaveAsVersion2() { return environment() && environment()->GetVersionSave("2.0"); }
char ZoSaveIsRunTime() { return environment() && environment()->IsRunTime(); }
char ZoSaveNoBackup() { return environment() && environment()->IsNoBackup(); }

namespace {
// One count for the whole program, not one per stream: both constructors set it back to 0, and
// ZoSaveObjectNesting hands out a reference through which other code changes it.
int objectNesting = 0;

// Stands in the type word of an item. It is negative so that it cannot be mistaken for a value
// type, which VekWrite accepts only above 0.
constexpr std::int32_t kRaw = -1;
constexpr std::int32_t kClass = -2;
// Stands in the tag word, unlike the two above: it closes the nested items of a font, colour, line
// attribute or rectangle.
constexpr int kValueEnd = -5;

// Lowest byte first, whatever the machine: 0x1234 with n = 2 gives 34 12. Bits above the n bytes
// are dropped.
void putLE(unsigned char *out, std::uint64_t v, unsigned n) {
  for (unsigned i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The reverse of putLE, without sign extension: FE FF with n = 2 gives 65534, so a caller wanting
// -2 must widen the value itself. With n = 0 the result is 0, and n may not exceed 8.
std::uint64_t getLE(const unsigned char *in, unsigned n) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return v;
}

}  // namespace

// Decides the layout of an array. For these types the array holds pointers and each element is
// stored as a full item with its own header; other types are stored as packed bytes. VekWrite and
// readArray must both ask here, or they would disagree about the layout.
bool ZoSaveIsObjectArrayType(int type) {
  switch (type) {
    case ZO_DICTIONARY:
    case ZO_STRING:
    case ZO_OBJECT:
    case ZO_SAVE_FONT:
    case ZO_SAVE_COLOR:
    case ZO_SAVE_SLOT:
    case ZO_SAVE_NAME:
    case ZO_SAVE_LINEATTR:
    case ZO_SAVE_RECTANGLE: return true;
    default: return false;
  }
}

// Bytes of one element in memory; 0 means the type has no packed form, which callers treat as an
// error. For ZO_INT the stream may hold two bytes instead of these four, see readArray.
unsigned ZoSaveSimpleSize(int type) {
  switch (type) {
    case ZO_BOOLEAN:
    case ZO_CHAR: return 1;
    case ZO_NUMBER: return 8;
    case ZO_INT:
    case ZO_LONG:
    case ZO_ULONG: return 4;
    default: return 0;
  }
}

// The pointer carries no type of its own, so the type given must be the one the element was made
// with. Null is accepted, and types held by value fall to the default and free nothing.
void ZoSaveFreeElement(int type, void *p) {
  if (!p) return;
  switch (type) {
    case ZO_DICTIONARY: delete static_cast<ZoDictionary *>(p); break;
    case ZO_STRING:
    case ZO_SAVE_NAME: {
      char *s = static_cast<char *>(p);
      FreeString(&s);
      break;
    }
    case ZO_OBJECT: delete static_cast<ZoBasicObject *>(p); break;
    case ZO_SAVE_FONT: delete static_cast<NxFont *>(p); break;
    case ZO_SAVE_COLOR: delete static_cast<NxColor *>(p); break;
    case ZO_SAVE_LINEATTR: delete static_cast<NxLineAttr *>(p); break;
    case ZO_SAVE_RECTANGLE: delete static_cast<NxRectangle *>(p); break;
    case ZO_SAVE_SLOT: {
      auto *slot = static_cast<ZoSlot *>(p);
      // The name and the value are released first, while the slot can still be asked for them and
      // for the type FreeValue needs.
      char *name = slot->get_name();
      FreeString(&name);
      FreeValue(slot->get_value(), slot->get_type());
      delete slot;
      break;
    }
    default: break;
  }
}

// Returns null when there is no name, no desktop, no class manager or no data class of that name,
// so the caller must test the result. A new instance belongs to the caller.
ZoBasicObject *ZoSaveNewDataObject(const char *className) {
  auto *desk = static_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  ZoClassManager *classes = desk ? desk->get_classmanager() : nullptr;
  ZoClass *dataClass = className && classes ? classes->ClassAt(className, ZO_DATACLASS) : nullptr;
  return dataClass ? static_cast<ZoBasicObject *>(dataClass->CreateInstance()) : nullptr;
}

namespace {
void freeElement(int type, void *p) { ZoSaveFreeElement(type, p); }
ZoBasicObject *newDataObject(const char *className) { return ZoSaveNewDataObject(className); }
}  // namespace

int &ZoSaveObjectNesting() { return objectNesting; }
int ZoSave::GetIntegerWidth() { return integer_width_; }
// Any width other than 2 becomes 4, so the size checks and divisions in readArray can rely on one
// of these two values.
void ZoSave::SetIntegerWidth(int width) { integer_width_ = width == 2 ? 2 : 4; }

// Runs while it is set as the error handler around a wrapper call and keeps the wrapper's code, so
// that the calling method can choose its notice after the call has returned.
char ZoSaveErrorAction::Execute(void *) {
  code = static_cast<int>(NxGetErrorInstance()->GetErrorCode());
  return 1;
}

namespace {
// The buffer of the stream closed last, kept for the next one: a buffer this
// large taken from the heap right after a composition was freed makes the
// allocator sort all the freed pieces first.
unsigned char *spareBuffer = nullptr;
// The size matters only when there is no spare buffer. A spare one is handed out as it is, which
// holds because buffers are taken with kBufferSize alone.
unsigned char *takeBuffer(std::uint32_t size) {
  unsigned char *b = spareBuffer;
  spareBuffer = nullptr;
  return b ? b : new unsigned char[size];
}
// Keeps one buffer at most: when two streams were open together, the first one destroyed leaves
// its buffer as the spare and the second one's is deleted.
void giveBackBuffer(unsigned char *b) {
  if (!b) return;
  if (spareBuffer) delete[] b;
  else spareBuffer = b;
}
}  // namespace

ZoSaveImpl::ZoSaveImpl(ZoSave *o, ZOSAVEMODE mode) : owner(o), save_mode(mode) {}

ZoSaveImpl::~ZoSaveImpl() {
  giveBackBuffer(buffer);
  FreeString(&save_version);
  FreeString(&load_version);
  delete names;
  FreeString(&tag_class);
}

// A null argument leaves that version as it was, so either one can be set alone.
void ZoSaveImpl::SetVersion(const char *saveVersion, const char *loadVersion) {
  if (saveVersion) SetNewString(&save_version, saveVersion);
  if (loadVersion) SetNewString(&load_version, loadVersion);
}

ZoSave::ZoSave(NxPath *path, ZOSAVEMODE mode)
    : NxFile(path), impl(new ZoSaveImpl(this, mode)), error(NxGetErrorInstance()) {
  objectNesting = 0;
}

// The memory flag makes Open choose the memory modes; the buffering and the item format are the
// same as for a disk file.
ZoSave::ZoSave(char *data, ULONG length, ZOSAVEMODE mode)
    : NxFile(data, length), impl(new ZoSaveImpl(this, mode)), error(NxGetErrorInstance()) {
  impl->memory = true;
  objectNesting = 0;
}

// Does not flush. Bytes written since the last flush are lost unless Close was called before.
ZoSave::~ZoSave() { delete impl; }

// Returns 0 so that callers can write "ok || fail(...)", which reports the error and gives the
// failed result in one expression. As each level adds its own report, one failure deep inside an
// item can be reported several times on the way out.
char ZoSave::fail(unsigned code, const char *where) {
  error->Error(code, NXERRORLEVEL_1, nullptr, where);
  return 0;
}

// Shown once in the life of the stream, as Open does not clear the flag. Without it, every further
// flush on a failing device would bring up the same notice again.
void ZoSave::deviceNotice(int code) {
  if (impl->device_error_shown) return;
  impl->device_error_shown = true;
  NxPath *path = GetNxPath();
  // A path without a drive is named whole, so that the notice still says where.
  const char *device = path && path->GetDevice() ? path->GetDevice() : path && path->GetNamestring() ? path->GetNamestring() : "";
  ZONotice("NxFile", code, device);
}

char ZoSave::Open() {
  // Both tables are indexed by the save mode, so their order must follow the enumeration: native
  // write, native read, common write, common read. The range check below has to come before the
  // lookup.
  static const NXOPENMODE disk[] = {NXOPEN_CREATE, NXOPEN_READ, NXOPEN_CREATE, NXOPEN_READ};
  static const NXOPENMODE inMemory[] = {NXOPEN_MEMORY_WRITE, NXOPEN_MEMORY_READ, NXOPEN_MEMORY_WRITE_TEXT,
                                        NXOPEN_MEMORY_READ_TEXT};
  const ZOSAVEMODE mode = impl->save_mode;
  if (mode < ZO_NATIVE_WRITE || mode > ZO_COMMON_READ) return fail(0, "ZoSave::Open()");
  ZoSaveErrorAction action;
  // The handler is a local object, so it is taken off again right after the call, before any
  // return could leave the error object pointing at a dead stack frame. The same pairing is used
  // in flush and fill.
  error->SetErrorHandle(&action);
  const char opened = NxFile::Open(impl->memory ? inMemory[mode] : disk[mode]);
  error->ResetErrorHandle();
  if (!opened) {
    if (action.code == 13017) deviceNotice(6);
    else if (action.code == 13018) deviceNotice(8);
    else if (action.code == 13019) deviceNotice(18);
    return fail(0, "ZoSave::Open()");
  }
  // A stream opened again keeps the buffer it has. Only the positions and the reading state start
  // over, so the file length is asked for anew at the first read.
  if (!impl->buffer) impl->buffer = takeBuffer(kBufferSize);
  impl->buffer_position = impl->buffer_end = impl->bytes_consumed = 0;
  impl->reading_started = false;
  return 1;
}

// The argument is ignored, because the mode was fixed in the constructor.
char ZoSave::Open(NXOPENMODE) {
  error = NxGetErrorInstance();
  return Open();
}

// Writes the bytes held in the buffer; the notices follow the wrapper's code.
char ZoSave::flush(const char *where) {
  const std::uint32_t n = impl->buffer_position;
  // An empty buffer counts as success, so Close after an exact flush, or on a stream with nothing
  // written, does not touch the file.
  if (n == 0) return 1;
  ZoSaveErrorAction action;
  error->SetErrorHandle(&action);
  const std::uint32_t written = NxFile::Write(impl->buffer, n);
  error->ResetErrorHandle();
  // The position goes back to 0 only when everything was written. After a failure the bytes stay
  // in the buffer, and the next flush tries them again.
  if (written == n) {
    impl->buffer_position = 0;
    return 1;
  }
  const bool inClose = std::strcmp(where, "ZoSave::Close()") == 0;
  switch (action.code) {
    case 13005: return fail(0, where);
    case 13017: deviceNotice(6); break;
    case 13018: deviceNotice(8); break;
    case 13019: deviceNotice(18); break;
    default:
      // The general notice is left out during Close and after an earlier notice, but the error is
      // still reported below.
      if (!inClose && !impl->device_error_shown) {
        impl->device_error_shown = true;
        ZONotice("NxFile", 7);
      }
      break;
  }
  return fail(1, where);
}

char ZoSave::Close() {
  const bool writing = impl->save_mode == ZO_NATIVE_WRITE || impl->save_mode == ZO_COMMON_WRITE;
  // The last partial block is written here. If that fails the file is closed all the same, and the
  // result is 0 even when the closing itself succeeds.
  if (writing && impl->buffer && !flush("ZoSave::Close()")) {
    NxFile::Close();
    return 0;
  }
  if (!NxFile::Close()) return fail(2, "ZoSave::Close()");
  return 1;
}

// The plain file calls transfer nothing on this class, since going round the buffer would put
// bytes out of order. The buffer code reaches the file by naming NxFile::Read and NxFile::Write in
// full.
std::uint32_t ZoSave::Read(void *, std::uint32_t) { return 0; }
std::uint32_t ZoSave::Write(const void *, std::uint32_t) { return 0; }

ZOSAVEMODE ZoSave::GetSaveMode() { return impl->save_mode; }
ZOSAVEVERSION ZoSave::GetVersion() { return {impl->save_version, impl->load_version}; }
char ZoSave::GetVersionX() { return impl->old_layout; }
char ZoSave::Remain() { return impl->remain; }
char ZoSave::GetUnMatch() { return impl->unmatch; }

// The name is kept in the common modes only; in a native mode the call still succeeds, so callers
// need not ask for the mode first.
char ZoSave::SetTagTable(char *className) {
  if (!className) return 0;
  if (impl->save_mode == ZO_COMMON_WRITE || impl->save_mode == ZO_COMMON_READ)
    SetNewString(&impl->tag_class, className);
  return 1;
}

char ZoSave::ResetTagTable() {
  FreeString(&impl->tag_class);
  return 1;
}

// Copies in pieces, flushing each time the buffer fills. With 10 bytes of room and 25 to write, 10
// complete the block, flush empties it, and the other 15 begin the next one.
char ZoSave::write10Slow(const void *bytes, ULONG n) {
  if (n == 0) return 1;
  if (!bytes || !impl->buffer) return fail(0, "ZoSave::Write10(2)");
  const auto *from = static_cast<const unsigned char *>(bytes);
  while (n > 0) {
    const std::uint32_t room = kBufferSize - impl->buffer_position;
    const std::uint32_t piece = n < room ? n : room;
    std::memcpy(impl->buffer + impl->buffer_position, from, piece);
    impl->buffer_position += piece;
    from += piece;
    n -= piece;
    // Flushing as soon as the buffer is full leaves room for the next pass. If an earlier flush
    // failed, the buffer is still full on entry: the piece is then 0 bytes, and this line tries
    // the flush again before anything is copied.
    if (impl->buffer_position == kBufferSize && !flush("ZoSave::Write10(2)")) return 0;
  }
  return 1;
}

// Reads the next block of the file into the buffer; false at the end.
char ZoSave::fill() {
  if (!impl->buffer) return 0;
  if (!impl->reading_started) {
    impl->reading_started = true;
    impl->file_length = FileLength();
    impl->bytes_consumed = 0;
  }
  // bytes_consumed counts what was fetched from the file, not what callers have taken out of the
  // buffer.
  const std::uint32_t rest = impl->file_length - impl->bytes_consumed;
  if (rest == 0) return 0;
  const std::uint32_t block = rest < kBufferSize ? rest : kBufferSize;
  ZoSaveErrorAction action;
  error->SetErrorHandle(&action);
  const std::uint32_t got = NxFile::Read(impl->buffer, block);
  error->ResetErrorHandle();
  // The block was limited to what the file still holds, so a shorter read is an error and not the
  // end of the file. The end is the silent return of 0 above.
  if (got != block) {
    switch (action.code) {
      case 13005: return fail(0, "ZoSave::ReadBuf(1)");
      case 13017: deviceNotice(6); return fail(1, "ZoSave::ReadBuf(1)");
      case 13018: deviceNotice(8); return fail(1, "ZoSave::ReadBuf(1)");
      default: {
        NxPath *path = GetNxPath();
        ZONotice("NxFile", 9, path && path->GetNamestring() ? path->GetNamestring() : "");
        return fail(1, "ZoSave::Read(1)");
      }
    }
  }
  impl->bytes_consumed += block;
  impl->buffer_position = 0;
  impl->buffer_end = block;
  return 1;
}

// Used to test lengths and counts from the stream before memory is taken for them. It adds the
// part of the file not fetched yet to the part of the buffer not taken yet: for a file of 1000
// bytes fetched in one block, after 300 were read, 0 + 700 = 700. A stream being written gives 0.
std::uint32_t ZoSave::remainingBytesSlow() {
  if (impl->save_mode != ZO_NATIVE_READ && impl->save_mode != ZO_COMMON_READ) return 0;
  // Fixes the length just as fill does, so the answer is right even before the first read.
  if (!impl->reading_started) {
    impl->reading_started = true;
    impl->file_length = FileLength();
    impl->bytes_consumed = 0;
  }
  return (impl->file_length - impl->bytes_consumed) + (impl->buffer_end - impl->buffer_position);
}

// Joins values that lie across two blocks. At the end of the file it returns 0 without a report
// and may already have stored the first bytes in out, so callers must discard out on failure.
char ZoSave::read10Slow(void *out, ULONG n) {
  if (!out) return fail(2, "ZoSave::Read10(2)");
  auto *to = static_cast<unsigned char *>(out);
  while (n > 0) {
    if (impl->buffer_position >= impl->buffer_end && !fill()) return 0;
    const std::uint32_t avail = impl->buffer_end - impl->buffer_position;
    const std::uint32_t piece = n < avail ? n : avail;
    std::memcpy(to, impl->buffer + impl->buffer_position, piece);
    impl->buffer_position += piece;
    to += piece;
    n -= piece;
  }
  return 1;
}

// Out is filled with four bytes whatever the width in the stream. With a width of 2, the bytes FE
// FF become -2, or 65534 when unsignedValue is set.
char ZoSave::read10IntSlow(void *out, char unsignedValue) {
  if (!out) return fail(2, "ZoSave::Read10(2)");
  unsigned char bytes[4];
  std::uint32_t v;
  if (integer_width_ == 2) {
    if (!Read10(bytes, 2)) return 0;
    const std::uint16_t h = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    v = unsignedValue ? h : static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(h)));
  } else {
    if (!Read10(bytes, 4)) return 0;
    v = static_cast<std::uint32_t>(getLE(bytes, 4));
  }
  std::memcpy(out, &v, 4);
  return 1;
}

// Passes over bytes by reading them into a scratch area, which keeps the buffer positions and
// bytes_consumed in step.
char ZoSave::Skip10(ULONG n) {
  unsigned char skip[256];
  while (n) {
    const ULONG piece = n < sizeof skip ? n : ULONG{sizeof skip};
    if (!Read10(skip, piece)) return 0;
    n -= piece;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Writing items.

char ZoSave::writeValue(void *value, int type, const char *where) {
  char ok = 0;
  switch (type) {
    case ZO_DICTIONARY: ok = static_cast<ZoDictionary *>(value)->save(this); break;
    case ZO_BOOLEAN:
    case ZO_CHAR: ok = Write10(value, 1); break;
    case ZO_NUMBER: {
      std::uint64_t bits;
      std::memcpy(&bits, value, 8);
      unsigned char bytes[8];
      putLE(bytes, bits, 8);
      ok = Write10(bytes, 8);
      break;
    }
    case ZO_INT:
    case ZO_LONG:
    case ZO_ULONG: {
      std::uint32_t v;
      std::memcpy(&v, value, 4);
      ok = writeWord(static_cast<std::int32_t>(v));
      break;
    }
    case ZO_STRING:
    case ZO_SAVE_NAME: ok = save_string(static_cast<const char *>(value), this); break;
    case ZO_OBJECT: {
      auto *object = static_cast<ZoBasicObject *>(value);
      // The class name goes first because the loader needs it to create an instance before that
      // instance can load its own items.
      ok = save_string(object->get_class_name(), this) && object->save(this);
      break;
    }
    case ZO_SAVE_FONT: {
      auto *font = static_cast<NxFont *>(value);
      std::int32_t style = font->GetStyle(), size = font->GetFontSize();
      ok = VekWrite(const_cast<char *>(font->GetFamilyName()), 1, ZO_STRING) && VekWrite(&style, 2, ZO_INT) &&
           VekWrite(&size, 3, ZO_INT) && ClassEndWrite(kValueEnd);
      break;
    }
    case ZO_SAVE_COLOR: {
      unsigned short rgb[3] = {0, 0, 0};
      static_cast<NxColor *>(value)->GetRGB(&rgb[0], &rgb[1], &rgb[2]);
      ok = 1;
      for (int i = 0; i < 3 && ok; ++i) {
        unsigned char bytes[2];
        putLE(bytes, rgb[i], 2);
        // ULONG{2} selects the overload that takes a byte count. A plain 2 would select the one
        // that takes a type and write a different item.
        ok = VekWrite(bytes, i + 1, ULONG{2});
      }
      ok = ok && ClassEndWrite(kValueEnd);
      break;
    }
    case ZO_SAVE_SLOT: ok = static_cast<ZoSlot *>(value)->Save(this); break;
    case ZO_SAVE_LINEATTR: {
      auto *line = static_cast<NxLineAttr *>(value);
      unsigned char style[4], width[4];
      putLE(style, static_cast<std::uint32_t>(line->GetStyle()), 4);
      putLE(width, line->GetWidth(), 4);
      ok = VekWrite(style, 1, ULONG{4}) && VekWrite(width, 2, ULONG{4}) && ClassEndWrite(kValueEnd);
      break;
    }
    case ZO_SAVE_RECTANGLE: {
      auto *r = static_cast<NxRectangle *>(value);
      // The position is written as signed integers, the extent as raw four-byte items. readNested
      // expects this split: tags 1 and 2 as ZO_INT, tags 3 and 4 raw.
      std::int32_t x = r->X(), y = r->Y();
      unsigned char width[4], height[4];
      putLE(width, r->Width(), 4);
      putLE(height, r->Height(), 4);
      ok = VekWrite(&x, 1, ZO_INT) && VekWrite(&y, 2, ZO_INT) && VekWrite(width, 3, ULONG{4}) &&
           VekWrite(height, 4, ULONG{4}) && ClassEndWrite(kValueEnd);
      break;
    }
    default: break;
  }
  return ok || fail(1, where);
}

char ZoSave::VekWrite(void *value, int tag, int type) {
  static const char *const where = "ZoSave::VekWrite(3)";
  if (impl->save_mode == ZO_COMMON_WRITE) return commonWrite(value, tag, type) || fail(1, where);
  if (impl->save_mode != ZO_NATIVE_WRITE) return fail(1, where);
  // Null has a meaning in two cases: type 0 writes an item that is only a header, and a null
  // string is stored as such. For other types it is an error.
  if (!value) {
    if (type == 0) return writeHeader(tag, 0) || fail(1, where);
    if (type != ZO_STRING && type != ZO_SAVE_NAME) return fail(0, where);
    return (writeHeader(tag, type) && save_string(nullptr, this)) || fail(1, where);
  }
  if (type == ZO_COMMAND || type <= 0) return fail(1, where);
  return (writeHeader(tag, type) || fail(1, where)) && writeValue(value, type, where);
}

// The header has kRaw as its type; the element type is not stored, so the reader must ask for the
// same one. Pointer types are followed by the element count, packed types by the length in bytes:
// three ZO_LONG give 12.
char ZoSave::VekWrite(void *array, int tag, int type, unsigned int count) {
  static const char *const where = "ZoSave::VekWrite(4)";
  if (impl->save_mode == ZO_COMMON_WRITE) return commonWriteArray(array, tag, type, count) || fail(1, where);
  if (impl->save_mode != ZO_NATIVE_WRITE) return fail(1, where);
  if (!array && count) return fail(0, where);
  if (!writeHeader(tag, kRaw)) return fail(1, where);
  if (ZoSaveIsObjectArrayType(type)) {
    if (!writeWord(static_cast<std::int32_t>(count))) return fail(1, where);
    void **elements = static_cast<void **>(array);
    // The elements get tag 1 throughout, as their order alone tells them apart. A null element is
    // accepted for string types only and otherwise makes the whole array fail.
    for (unsigned i = 0; i < count; ++i)
      if (!VekWrite(elements[i], 1, type)) return fail(1, where);
    return 1;
  }
  const unsigned size = ZoSaveSimpleSize(type);
  if (!size) return fail(1, where);
  if (!writeWord(static_cast<std::int32_t>(count * size))) return fail(1, where);
  if (size == 1) return Write10(array, count) || fail(1, where);
  // Element by element, so that the file is little-endian whatever the machine.
  const auto *bytes = static_cast<const unsigned char *>(array);
  // The element sizes left here, 4 and 8, divide 512, so filled reaches the end exactly, after 128
  // or 64 elements, and cannot step over it.
  unsigned char chunk[512];
  unsigned filled = 0;
  for (unsigned i = 0; i < count; ++i) {
    std::uint64_t v = 0;
    std::memcpy(&v, bytes + i * size, size);
    putLE(chunk + filled, v, size);
    filled += size;
    if (filled == sizeof chunk) {
      if (!Write10(chunk, filled)) return fail(1, where);
      filled = 0;
    }
  }
  return Write10(chunk, filled) || fail(1, where);
}

// Raw bytes with their length, copied as they are. Callers with numbers must put them in
// little-endian order first, as writeValue does with putLE.
char ZoSave::VekWrite(void *bytes, int tag, ULONG n) {
  static const char *const where = "ZoSave::VekWrite(3)";
  if (impl->save_mode != ZO_NATIVE_WRITE) return fail(1, where);
  if (!bytes && n) return fail(0, where);
  return (writeHeader(tag, kRaw) && writeWord(static_cast<std::int32_t>(n)) && Write10(bytes, n)) || fail(1, where);
}

// Writes only the header of a raw item. The caller supplies what follows, and the raw readers in
// this class expect a four-byte length next.
char ZoSave::VekWrite(int tag) {
  if (impl->save_mode != ZO_NATIVE_WRITE) return fail(1, "ZoSave::VekWrite(3)");
  return writeHeader(tag, kRaw) || fail(1, "ZoSave::VekWrite(3)");
}

// The general VekRead functions reject the type kClass, so what follows this header must be read
// by code that knows the class.
char ZoSave::ClassTagWrite(int tag) {
  if (impl->save_mode != ZO_NATIVE_WRITE) return fail(1, "ZoSave::ClassTagWrite()");
  return writeHeader(tag, kClass) || fail(1, "ZoSave::ClassTagWrite()");
}

char ZoSave::ClassEndWrite(int level) {
  if (impl->save_mode == ZO_COMMON_WRITE) return commonEndWrite(level) || fail(1, "ZoSave::ClassEndWrite()");
  if (impl->save_mode != ZO_NATIVE_WRITE) return fail(1, "ZoSave::ClassEndWrite(1)");
  // These two levels succeed without writing anything. Levels -1 to -5 are written as the tag of
  // an end item, and other levels are errors.
  if (level == -6 || level == -7) return 1;
  if (level < -7 || level > -1) return fail(2, "ZoSave::ClassEndWrite(1)");
  return writeHeader(level, kRaw) || fail(1, "ZoSave::ClassEndWrite(1)");
}

// ---------------------------------------------------------------------------
// Reading items.

// A null tag, or a stream not reading the native format.
char ZoSave::classTagReadOther(int *tag) {
  if (!tag) return fail(0, "ZoSave::ClassTagRead(1)");
  if (impl->save_mode == ZO_COMMON_READ) return commonTagRead(tag) || fail(1, "ZoSave::ClassTagRead(1)");
  if (impl->save_mode != ZO_NATIVE_READ) return fail(1, "ZoSave::ClassTagRead(1)");
  // Read into a local first, so that the caller's tag is unchanged when the read fails.
  std::int32_t v = 0;
  if (!readWord(&v)) return fail(1, "ZoSave::ClassTagRead(1)");
  *tag = v;
  return 1;
}

// The nested items of a font, colour, line attribute or rectangle, up to
// their end item; unknown tags are passed over as bare words.
char ZoSave::readNested(void *out, int type, const char *where) {
  char *name = nullptr;
  std::int32_t ints[4] = {0, 0, 0, 0};  // font: -, style, size; rectangle: x, y, width, height
  std::uint32_t raws[4] = {0, 0, 0, 0};
  for (;;) {
    std::int32_t tag = 0;
    if (!readWord(&tag)) break;
    if (tag == kValueEnd) {
      // An end item also has a type word. It must be taken here, or the next item would start one
      // word too early.
      std::int32_t second = 0;
      if (!readWord(&second)) break;
      if (out) {
        void *made = nullptr;
        switch (type) {
          // The file holds style before size, while the constructor takes size before style. Items
          // that did not occur keep 0, and a missing name becomes empty text. The new object
          // belongs to the caller.
          case ZO_SAVE_FONT: made = new NxFont(name ? name : "", ints[2], ints[1]); break;
          case ZO_SAVE_COLOR:
            made = new NxColor(static_cast<unsigned short>(raws[0]), static_cast<unsigned short>(raws[1]),
                               static_cast<unsigned short>(raws[2]));
            break;
          case ZO_SAVE_LINEATTR: made = new NxLineAttr(raws[1], static_cast<NXLINESTYLE>(raws[0])); break;
          default: made = new NxRectangle(ints[0], ints[1], raws[2], raws[3]); break;
        }
        *static_cast<void **>(out) = made;
      } else {
        impl->unmatch = true;
      }
      FreeString(&name);
      return 1;
    }
    bool known = false, raw = false;
    switch (type) {
      case ZO_SAVE_FONT: known = tag >= 1 && tag <= 3; break;
      case ZO_SAVE_COLOR: known = raw = tag >= 1 && tag <= 3; break;
      case ZO_SAVE_LINEATTR: known = raw = tag >= 1 && tag <= 2; break;
      default:
        known = tag >= 1 && tag <= 4;
        raw = tag >= 3;
        break;
    }
    if (!known) continue;
    if (raw) {
      unsigned char bytes[4] = {0, 0, 0, 0};
      ULONG got = 0;
      // Four bytes are the most accepted, and shorter items are widened with zeros: a colour part
      // of 34 12 gives got = 2 and the value 0x1234.
      if (!VekReadRaw(bytes, 4, &got)) break;
      raws[tag - 1] = static_cast<std::uint32_t>(getLE(bytes, got));
    } else if (type == ZO_SAVE_FONT && tag == 1) {
      // If the name occurs twice the last one counts, and the earlier string is freed first.
      FreeString(&name);
      if (!VekRead(&name, ZO_STRING)) break;
    } else {
      if (!VekRead(&ints[tag - 1], ZO_INT)) break;
    }
  }
  FreeString(&name);
  return fail(1, where);
}

// Reads the value after its type word. A null out means the item is not wanted: its bytes are
// still consumed so that the next tag is found, the result is freed, and unmatch records the loss.
// Pointers stored in out belong to the caller, and out is set only after a complete load.
char ZoSave::readValue(void *out, int type, const char *where) {
  switch (type) {
    case ZO_DICTIONARY: {
      auto *d = new ZoDictionary;
      if (!d->load(this)) {
        delete d;
        return fail(1, where);
      }
      if (out) *static_cast<ZoDictionary **>(out) = d;
      else delete d, impl->unmatch = true;
      return 1;
    }
    case ZO_BOOLEAN:
    case ZO_CHAR:
    case ZO_NUMBER:
    case ZO_LONG:
    case ZO_ULONG: {
      const unsigned n = ZoSaveSimpleSize(type);
      unsigned char bytes[8];
      if (!Read10(bytes, n)) return fail(1, where);
      if (!out) {
        impl->unmatch = true;
        return 1;
      }
      const std::uint64_t v = getLE(bytes, n);
      if (n == 1) *static_cast<char *>(out) = static_cast<char>(bytes[0]);
      else if (n == 4) {
        const std::uint32_t w = static_cast<std::uint32_t>(v);
        std::memcpy(out, &w, 4);
      } else {
        std::memcpy(out, &v, 8);
      }
      return 1;
    }
    // Kept apart from ZO_LONG because its width in the stream follows the integer width, while the
    // types above have a fixed size.
    case ZO_INT: {
      std::int32_t v = 0;
      if (!readWord(&v)) return fail(1, where);
      if (out) std::memcpy(out, &v, 4);
      else impl->unmatch = true;
      return 1;
    }
    case ZO_STRING:
    case ZO_SAVE_NAME: {
      char *s = nullptr;
      if (!load_string(&s, this)) return fail(1, where);
      if (out) *static_cast<char **>(out) = s;
      else FreeString(&s), impl->unmatch = true;
      return 1;
    }
    case ZO_OBJECT: {
      // An object cannot be passed over this way, so null is refused before anything is read.
      if (!out) return fail(0, where);
      char *name = nullptr;
      if (!load_string(&name, this)) return fail(1, where);
      ZoBasicObject *object = newDataObject(name);
      FreeString(&name);
      if (!object) return fail(1, where);
      if (!object->load(this)) {
        delete object;
        return fail(1, where);
      }
      *static_cast<ZoBasicObject **>(out) = object;
      return 1;
    }
    case ZO_SAVE_FONT:
    case ZO_SAVE_COLOR:
    case ZO_SAVE_LINEATTR:
    case ZO_SAVE_RECTANGLE: return readNested(out, type, where);
    case ZO_SAVE_SLOT: {
      auto *slot = new ZoSlot(nullptr, 0, nullptr, nullptr);
      const char ok = slot->Load(this);
      if (!ok || !out) {
        // Also frees the name and value that a load broken off halfway may have left in the slot.
        freeElement(ZO_SAVE_SLOT, slot);
        if (!ok) return fail(1, where);
        impl->unmatch = true;
        return 1;
      }
      *static_cast<ZoSlot **>(out) = slot;
      return 1;
    }
    default: return fail(1, where);
  }
}

// The tag must have been read already; the next word is the stored type and has to equal the one
// asked for. The one exception is a name, which may also have been stored as a plain string.
char ZoSave::VekRead(void *out, int type) {
  static const char *const where = "ZoSave::VekRead(2)";
  if (impl->save_mode == ZO_COMMON_READ) return commonRead(out, type) || fail(1, where);
  if (impl->save_mode != ZO_NATIVE_READ) return fail(1, where);
  std::int32_t stored = 0;
  if (!readWord(&stored)) return fail(1, where);
  if (stored != type && !(type == ZO_SAVE_NAME && stored == ZO_STRING)) return fail(1, where);
  if (type == 0) return 1;
  return readValue(out, type, where);
}

char ZoSave::VekReadRaw(void *out, ULONG capacity, ULONG *got) {
  static const char *const where = "ZoSave::VekRead(1)";
  if (got) *got = 0;
  if (impl->save_mode != ZO_NATIVE_READ) return fail(1, where);
  std::int32_t stored = 0;
  if (!readWord(&stored)) return fail(1, where);
  if (stored != kRaw) return fail(1, where);
  std::uint32_t n = 0;
  unsigned char bytes[4];
  if (!Read10(bytes, 4)) return fail(1, where);
  n = static_cast<std::uint32_t>(getLE(bytes, 4));
  // Both tests come before the copy: the first keeps the bytes inside the caller's area, the
  // second refuses a length the stream cannot supply. On failure got stays 0.
  if (n > capacity || n > RemainingBytes()) return fail(1, where);
  if (n && !Read10(out, n)) return fail(1, where);
  if (got) *got = n;
  return 1;
}

// Loads one field of known type and size, and tolerates a stored item that does not suit it: the
// item is consumed, the field keeps its value and unmatch is set. Only damaged data, an unknown
// type or a stored object makes it fail.
char ZoSave::VekReadField(void *out, int fieldType, ULONG size) {
  static const char *const where = "ZoSave::VekRead(1)";
  if (impl->save_mode != ZO_NATIVE_READ) return fail(impl->save_mode == ZO_COMMON_READ ? 3 : 1, where);
  if (!out) return fail(0, where);
  std::int32_t stored = 0;
  if (!readWord(&stored)) return fail(1, where);
  if (stored == kRaw) {
    unsigned char bytes[4];
    if (!Read10(bytes, 4)) return fail(1, where);
    std::uint32_t n = static_cast<std::uint32_t>(getLE(bytes, 4));
    if (n > RemainingBytes()) return fail(1, where);
    if (fieldType != ZO_STRING && n <= size) {
      // A shorter item fills the front of the field and the rest is zero: 34 12 into four bytes
      // gives 34 12 00 00. A longer one is skipped whole and not cut.
      std::memset(out, 0, size);
      return (n == 0 || Read10(out, n)) || fail(1, where);
    }
    impl->unmatch = true;
    return Skip10(n) || fail(1, where);
  }
  if (stored == 0) return 1;
  // Integers fit a field of four bytes and booleans or characters a field of one, but not a string
  // field. The types that merely break are known yet not stored in a field; readValue gets a null
  // out for them.
  bool fits = false;
  switch (stored) {
    case ZO_STRING:
    case ZO_SAVE_NAME: fits = fieldType == ZO_STRING; break;
    case ZO_INT:
    case ZO_LONG:
    case ZO_ULONG: fits = fieldType != ZO_STRING && size == 4; break;
    case ZO_BOOLEAN:
    case ZO_CHAR: fits = fieldType != ZO_STRING && size == 1; break;
    case ZO_NUMBER:
    case ZO_SAVE_FONT:
    case ZO_SAVE_COLOR:
    case ZO_SAVE_SLOT:
    case ZO_SAVE_LINEATTR:
    case ZO_SAVE_RECTANGLE:
    case ZO_DICTIONARY: break;
    default: return fail(1, where);
  }
  return readValue(fits ? out : nullptr, stored, where);
}

// Takes the type from the stream instead of checking it against a wish, so the caller must know
// from the tag what out has to point to. For raw items out needs room for the full stored length,
// as no capacity is passed.
char ZoSave::VekRead(void *out) {
  static const char *const where = "ZoSave::VekRead(1)";
  if (impl->save_mode == ZO_COMMON_READ && !out) {
    // An item passed over: its text is skipped whatever it holds.
    impl->unmatch = true;
    return commonSkipItem() || fail(1, where);
  }
  if (impl->save_mode != ZO_NATIVE_READ) return fail(impl->save_mode == ZO_COMMON_READ ? 3 : 1, where);
  std::int32_t stored = 0;
  if (!readWord(&stored)) return fail(1, where);
  switch (stored) {
    case kRaw: {
      unsigned char bytes[4];
      if (!Read10(bytes, 4)) return fail(1, where);
      std::uint32_t n = static_cast<std::uint32_t>(getLE(bytes, 4));
      if (n > RemainingBytes()) return fail(1, where);
      if (out) return (n == 0 || Read10(out, n)) || fail(1, where);
      // An unknown raw item is passed over.
      impl->unmatch = true;
      return Skip10(n) || fail(1, where);
    }
    case 0: return 1;  // a header-only item holds nothing
    case ZO_DICTIONARY: {
      if (!out) return 0;
      auto *d = new ZoDictionary;
      *static_cast<ZoDictionary **>(out) = d;
      return d->load(this);
    }
    case ZO_OBJECT: {
      // Here out must point to an existing object, which loads itself in place. The stored class
      // name is read only to get past it, whereas readValue creates a new object from that name.
      ZoBasicObject *object = out ? *static_cast<ZoBasicObject **>(out) : nullptr;
      if (!object) return fail(0, where);
      char *name = nullptr;
      if (!load_string(&name, this)) return fail(1, where);
      FreeString(&name);
      return object->load(this);
    }
    case ZO_BOOLEAN:
    case ZO_NUMBER:
    case ZO_STRING:
    case ZO_INT:
    case ZO_LONG:
    case ZO_ULONG:
    case ZO_CHAR:
    case ZO_SAVE_FONT:
    case ZO_SAVE_COLOR:
    case ZO_SAVE_SLOT:
    case ZO_SAVE_NAME:
    case ZO_SAVE_LINEATTR:
    case ZO_SAVE_RECTANGLE: return readValue(out, stored, where);
    default: return fail(1, where);
  }
}

// With gotCount the number of elements comes from the stream; without it count is what the caller
// expects. An array stored in out belongs to the caller: one of pointers for the object types,
// otherwise one of packed values. An empty array gives null.
char ZoSave::readArray(void *out, int type, unsigned int count, unsigned int *gotCount, const char *where) {
  if (impl->save_mode != ZO_NATIVE_READ) return fail(impl->save_mode == ZO_COMMON_READ ? 3 : 1, where);
  // The type word of the array header, read to move past it; its value is not compared.
  std::int32_t word = 0;
  if (!readWord(&word)) return fail(1, where);
  if (ZoSaveIsObjectArrayType(type)) {
    std::uint32_t stored = 0;
    if (!readWord(reinterpret_cast<std::int32_t *>(&stored), true)) return fail(1, where);
    if (gotCount) count = stored;
    else if (stored != count) return fail(1, where);
    // Every element takes at least its tag and type words.
    if (static_cast<std::uint64_t>(count) * 2 * integer_width_ > RemainingBytes()) return fail(1, where);
    void **elements = out && count ? new void *[count]() : nullptr;
    for (unsigned i = 0; i < count; ++i) {
      std::int32_t tag = 0;
      if (!readWord(&tag) || !VekRead(elements ? &elements[i] : nullptr, type)) {
        if (elements)
          for (unsigned j = 0; j < i; ++j) freeElement(type, elements[j]);
        delete[] elements;
        return fail(1, where);
      }
    }
    if (out) *static_cast<void ***>(out) = elements;
    else impl->unmatch = true;
    if (gotCount) *gotCount = count;
    return 1;
  }
  const unsigned size = ZoSaveSimpleSize(type);
  if (!size) return fail(1, where);
  unsigned char lengthBytes[4];
  if (!Read10(lengthBytes, 4)) return fail(1, where);
  const std::uint32_t n = static_cast<std::uint32_t>(getLE(lengthBytes, 4));
  // ZO_INT may be narrower in the stream than in memory: with a width of 2, a length of 6 gives
  // three elements, which take 12 bytes in the array.
  const unsigned stored = type == ZO_INT ? static_cast<unsigned>(integer_width_) : size;
  if (n > RemainingBytes()) return fail(1, where);
  if (gotCount) count = n / stored;
  else if (n > static_cast<std::uint64_t>(count) * stored) return fail(1, where);
  unsigned char *array = count ? new unsigned char[static_cast<std::size_t>(count) * size]() : nullptr;
  // 512 is a multiple of each possible stored size, so no element is split between two chunks.
  unsigned char chunk[512];
  std::uint32_t done = 0;
  unsigned element = 0;
  while (done < n) {
    const std::uint32_t piece = n - done < sizeof chunk ? n - done : sizeof chunk;
    // The chunk holds whole elements; a partial last one is dropped.
    const std::uint32_t whole = piece;
    if (!Read10(chunk, whole)) {
      delete[] array;
      return fail(1, where);
    }
    for (std::uint32_t at = 0; at + stored <= whole && element < count; at += stored, ++element) {
      std::uint64_t v = getLE(chunk + at, stored);
      // Two-byte integers are signed, so FE FF becomes -2 in the four-byte element and not 65534.
      if (stored == 2) v = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(v)));
      std::memcpy(array + static_cast<std::size_t>(element) * size, &v, size);
    }
    done += whole;
  }
  if (out) *static_cast<void **>(out) = array;
  else delete[] array, impl->unmatch = true;
  if (gotCount) *gotCount = count;
  return 1;
}

char ZoSave::VekRead(void *out, int type, unsigned int count) {
  if (impl->save_mode == ZO_COMMON_READ) return commonReadArray(out, type, count) || fail(1, "ZoSave::VekRead(3)");
  return readArray(out, type, count, nullptr, "ZoSave::VekRead(3)");
}

char ZoSave::VekRead(void *out, int type, unsigned int *count) {
  if (!count) return fail(0, "ZoSave::VekRead(3)");
  *count = 0;
  return readArray(out, type, 0, count, "ZoSave::VekRead(3)");
}

