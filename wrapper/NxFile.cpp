/*
 * Reads, writes, seeks, deletes, renames and copies through one object that stands for a named
 * disk file or a block of memory. Open chooses by mode: 0 to 5 use the platform file, 6 to 9 the
 * memory block, and later calls branch on that mode. Odd modes are text: reads fold line ends, and
 * writes to disk add line feeds. Failures are reported through NxReportError, with platform errors
 * from opening, deleting and renaming first mapped to the wrapper's own codes. Rename and
 * CopyFileA need the file closed, while Delete closes it itself.
 */
#include "wrapper/NxFile.h"

#include "platform/file/pathmap.h"
#include "wrapper/NxError.h"
#include "wrapper/NxPath.h"

#include <cstring>
#include <string>

namespace {

constexpr unsigned char endOfFile = 0x1A;
constexpr std::uint32_t copyChunk = 32768;

void report(unsigned code, NxObject *object, const char *name) { NxReportError(code, NXERRORLEVEL_3, object, name); }

bool isTextMode(int mode) { return mode == 1 || mode == 3 || mode == 5 || mode == 7 || mode == 9; }
bool isAppendMode(int mode) { return mode == 4 || mode == 5; }
bool isReadMode(int mode) { return mode == 0 || mode == 1 || mode == 6 || mode == 7; }

}  // namespace

// path and memStart are owned and freed by the destructor.
struct NxFile::Record {
  NxPath *path = nullptr;
  // Stays -1 until an Open succeeds. Close does not reset it, so for disk modes IsOpen has to ask
  // the platform file.
  int mode = -1;
  pf::File file;
  bool text = false;
  // The last error met by Open or Delete; a successful Open clears it.
  pf::FileError lastError = pf::FileError::None;
  // Set when a mode 1 open finds the bytes FF FE; Read then converts from UTF-16.
  bool wide = false;
  // Set by the buffer constructor and used by FileLength; the other methods go by mode instead.
  bool memory = false;
  char *memStart = nullptr;
  std::size_t memSize = 0;
  std::size_t memCapacity = 0;
  // memCursor never exceeds memSize, nor memSize memCapacity, so the subtraction in Read cannot
  // wrap.
  std::size_t memCursor = 0;
  std::string scratch;  // converted copies, kept between calls
};

// Keeps its own path made from the name, so the caller's path may go away. With a null path the
// object still exists, but Open and Delete fail for want of a name.
NxFile::NxFile(NxPath *path) : d_(new Record) {
  if (!path) {
    report(1, this, "NxFIle::NxFile");
    return;
  }
  if (const char *n = path->GetNamestring()) d_->path = new NxPath(n);
}

// The bytes are copied, so the caller keeps its buffer. The object still has to be opened in a
// mode from 6 to 9 before it can be read.
NxFile::NxFile(const char *buffer, std::uint32_t size) : d_(new Record) {
  d_->memory = true;
  d_->path = new NxPath;
  if (buffer && size) {
    d_->memStart = static_cast<char *>(NxNew(size));
    if (d_->memStart) {
      std::memcpy(d_->memStart, buffer, size);
      d_->memSize = d_->memCapacity = size;
    }
  }
}

NxFile::~NxFile() {
  if (d_->file.isOpen()) d_->file.close();
  delete d_->path;
  NxDelete(d_->memStart);
  delete d_;
}

const char *NxFile::name() const { return d_->path ? d_->path->GetNamestring() : nullptr; }

bool NxFile::inMemoryMode() const { return d_->mode >= 6 && d_->mode <= 9; }

// A path that is not found counts as 13018 when its drive is unavailable, and as an ordinary
// missing file, 13002, otherwise.
unsigned NxFile::OpenErrorCode(pf::FileError error, const char *name) {
  switch (error) {
    case pf::FileError::FileNotFound: return 13002;
    case pf::FileError::PathNotFound: return name && !pf::driveAvailable(name) ? 13018 : 13002;
    case pf::FileError::TooManyOpenFiles: return 13004;
    case pf::FileError::AccessDenied:
    case pf::FileError::InvalidAccess: return 13003;
    case pf::FileError::WriteProtect: return 13017;
    case pf::FileError::NotReady: return 13018;
    case pf::FileError::CannotMake:
    case pf::FileError::DiskFull: return 13019;
    default: return 13005;
  }
}

unsigned NxFile::DeleteErrorCode(pf::FileError error, const char *name) {
  // A directory is told apart before the error itself, which for a directory
  // is only "access denied".
  if (name && pf::isDirectory(name)) return 13007;
  switch (error) {
    case pf::FileError::FileNotFound: return 13002;
    case pf::FileError::PathNotFound: return name && !pf::driveAvailable(name) ? 13018 : 13002;
    case pf::FileError::AccessDenied:
    case pf::FileError::SharingViolation: return 13003;
    case pf::FileError::WriteProtect: return 13017;
    case pf::FileError::NotReady: return 13018;
    default: return 13008;
  }
}

// A missing name does not say which side is at fault, so the drives are checked first and the
// source afterwards.
unsigned NxFile::RenameErrorCode(pf::FileError error, const char *from, const char *to) {
  switch (error) {
    case pf::FileError::FileNotFound:
    case pf::FileError::PathNotFound:
      if ((from && !pf::driveAvailable(from)) || (to && !pf::driveAvailable(to))) return 13018;
      // A source that is there: what is missing lies on the target's side.
      return from && pf::pathExists(from) ? 13017 : 13002;
    case pf::FileError::AccessDenied: return 13003;
    case pf::FileError::WriteProtect: return 13017;
    case pf::FileError::NotReady: return 13018;
    default: return 13015;
  }
}

char NxFile::Open() { return Open(NXOPEN_READ); }

char NxFile::Open(NXOPENMODE mode) {
  const int m = static_cast<int>(mode);
  // Opening in memory just records the mode: contents and cursor stay as they were, and no name is
  // needed.
  if (m >= 6 && m <= 9) {
    d_->mode = m;
    d_->text = m == 7 || m == 9;
    return 1;
  }
  // A disk file that is already open is refused here, not reopened.
  if (m < 0 || m > 9 || !name() || d_->file.isOpen()) {
    report(13005, this, "NxFile::Open");
    return 0;
  }
  // Read stands for modes 0 and 1; the lines below replace it for 2 to 5.
  pf::FileAccess access = pf::FileAccess::Read;
  if (m == 2 || m == 3) access = pf::FileAccess::Create;
  if (m == 4) access = pf::FileAccess::Append;
  if (m == 5) access = pf::FileAccess::AppendReadWrite;
  const pf::FileError e = d_->file.open(name(), access);
  if (e != pf::FileError::None) {
    const unsigned code = OpenErrorCode(e, name());
    // An unavailable drive is stored as NotReady even if the platform called it a missing path, so
    // lastError agrees with the code reported.
    d_->lastError = code == 13018 ? pf::FileError::NotReady : e;
    report(code, this, "NxFile::Open");
    return 0;
  }
  d_->lastError = pf::FileError::None;
  d_->mode = m;
  d_->text = isTextMode(m);
  d_->wide = false;
  pf::FileError ignored;
  // Only text is read as UTF-16 after a byte-order mark: binary data that
  // happens to begin with FF FE is delivered as it is.
  if (m == 1) {
    // When the mark matches, the position stays behind it, so it is not delivered as text.
    // Otherwise the file is rewound, or its first two bytes would be lost.
    unsigned char mark[2] = {0, 0};
    if (d_->file.read(mark, 2, &ignored) == 2 && mark[0] == 0xFF && mark[1] == 0xFE)
      d_->wide = true;
    else
      d_->file.seek(0, 0, &ignored);
  }
  if (m == 4) d_->file.seek(0, 2, &ignored);
  // A closing 0x1A is overwritten so that new text does not land behind an end mark. A 10-byte
  // file ending in 0x1A is continued at offset 9, any other at offset 10. Finding out means
  // reading the last byte, which is why this mode asks for read access too.
  if (m == 5) {
    const std::int64_t size = d_->file.seek(0, 2, &ignored);
    if (size > 0) {
      unsigned char last = 0;
      d_->file.seek(size - 1, 0, &ignored);
      if (d_->file.read(&last, 1, &ignored) == 1 && last == endOfFile)
        d_->file.seek(size - 1, 0, &ignored);
      else
        d_->file.seek(0, 2, &ignored);
    }
  }
  return 1;
}

char NxFile::Close() {
  // Memory modes have nothing to close; the mode is kept, so the contents stay readable.
  if (inMemoryMode()) return 1;
  if (!d_->file.isOpen()) {
    report(13006, this, "NxFile::Close");
    return 0;
  }
  if (d_->file.close() != pf::FileError::None) {
    report(13006, this, "NxFile::Close");
    return 0;
  }
  return 1;
}

void NxFile::Discard() {
  if (!inMemoryMode()) d_->file.discard();
}

// Returns the bytes delivered; 0 stands both for the end and for a failure, which is reported as
// well.
std::uint32_t NxFile::Read(void *buffer, std::uint32_t count) {
  if (!buffer) {
    report(2, this, "NxFile::Read");
    return 0;
  }
  if (!IsOpen()) {
    report(13005, this, "NxFile::Read");
    return 0;
  }
  // Append modes refuse reading although mode 5 opens the platform file for both.
  if (isAppendMode(d_->mode)) {
    report(13001, this, "NxFile::Read");
    return 0;
  }
  char *out = static_cast<char *>(buffer);
  std::uint32_t delivered = 0;
  if (inMemoryMode()) {
    const std::size_t left = d_->memSize - d_->memCursor;
    delivered = static_cast<std::uint32_t>(count < left ? count : left);
    if (delivered) std::memcpy(out, d_->memStart + d_->memCursor, delivered);
    d_->memCursor += delivered;
  } else if (d_->wide) {
    // The two extra bytes leave room for the closing zero character written below, even when the
    // whole count is read.
    d_->scratch.assign(static_cast<std::size_t>(count) + 2, '\0');
    unsigned char *raw = reinterpret_cast<unsigned char *>(d_->scratch.data());
    pf::FileError e;
    std::int64_t n = d_->file.read(raw, count, &e);
    if (n < 0) {
      report(13012, this, "NxFile::Read");
      return 0;
    }
    if (n == 0) return 0;
    // Never split a character between two reads: an odd byte or the first
    // half of a surrogate pair is read again next time.
    std::int64_t back = n % 2;
    n -= back;
    if (n >= 2) {
      // UTF-16 here has its low byte first. With 7 bytes read, the odd one is put back and n is 6;
      // if bytes 4 and 5 hold the first half of a pair, n becomes 4 and the file moves back 3. The
      // n > 2 test keeps a lone half from being put back again and again without progress.
      const unsigned u = raw[n - 2] | (raw[n - 1] << 8);
      if (u >= 0xD800 && u <= 0xDBFF && n > 2) {
        n -= 2;
        back += 2;
      }
    }
    // Moves back relative to the current position, so the next read begins with the bytes held
    // over.
    if (back) d_->file.seek(-back, 1, &e);
    raw[n] = raw[n + 1] = 0;
    const std::string text = pf::utf16ToSystem(raw, static_cast<std::size_t>(n));
    delivered = static_cast<std::uint32_t>(text.size() < count ? text.size() : count);
    std::memcpy(out, text.data(), delivered);
    if (delivered < count) out[delivered] = 0;
  } else {
    pf::FileError e;
    const std::int64_t n = d_->file.read(out, count, &e);
    if (n < 0) {
      report(13012, this, "NxFile::Read");
      return 0;
    }
    delivered = static_cast<std::uint32_t>(n);
  }
  if (d_->text && delivered) {
    // Folds in place, which works because w never passes r. A carriage return before a line feed
    // is dropped and 0x1A becomes a zero: "a\r\nb" turns into "a\nb" plus a zero byte. The result
    // is still 4, the count before folding.
    std::uint32_t w = 0;
    for (std::uint32_t r = 0; r < delivered; ++r) {
      const char c = out[r];
      if (c == '\r' && r + 1 < delivered && out[r + 1] == '\n') continue;
      out[w++] = static_cast<unsigned char>(c) == endOfFile ? '\0' : c;
    }
    if (w < delivered) out[w] = '\0';
  }
  return delivered;
}

std::uint32_t NxFile::Write(const void *buffer, std::uint32_t count) {
  if (!buffer) {
    report(2, this, "NxFile::Write");
    return 0;
  }
  if (!IsOpen()) {
    report(13005, this, "NxFile::Write");
    return 0;
  }
  // Read modes refuse writing for disk and memory alike.
  if (isReadMode(d_->mode)) {
    report(13001, this, "NxFile::Write");
    return 0;
  }
  if (count == 0) return 0;
  if (inMemoryMode()) {
    // Memory writes go to the end of the contents, wherever the cursor is.
    const std::size_t need = d_->memSize + count;
    if (need > d_->memCapacity) {
      // Grown by doubling: the save stream writes many small pieces.
      std::size_t cap = d_->memCapacity ? d_->memCapacity : 256;
      while (cap < need) cap *= 2;
      // With 200 bytes held in 256 and 100 more to come, need is 300 and the capacity becomes 512.
      // Near the 32-bit limit doubling gives way to the exact size, and a need beyond it fails
      // with the old contents kept.
      if (cap > 0xFFFFFFFFu) cap = need;
      char *grown = need <= 0xFFFFFFFFu ? static_cast<char *>(NxNew(static_cast<unsigned>(cap))) : nullptr;
      if (!grown) {
        report(13013, this, "NxFile::Write");
        return 0;
      }
      if (d_->memSize) std::memcpy(grown, d_->memStart, d_->memSize);
      // Freed only after the copy; a pointer got earlier from GetMemoryFile is invalid from here
      // on.
      NxDelete(d_->memStart);
      d_->memStart = grown;
      d_->memCapacity = cap;
    }
    std::memcpy(d_->memStart + d_->memSize, buffer, count);
    d_->memSize = need;
    // Rewinds, so the next Read starts at the beginning of everything written.
    d_->memCursor = 0;
    return count;
  }
  switch (d_->lastError) {
    case pf::FileError::None: break;
    case pf::FileError::WriteProtect: report(13017, this, "NxFile::Write"); return 0;
    case pf::FileError::NotReady: report(13018, this, "NxFile::Write"); return 0;
    default: report(13013, this, "NxFile::Write"); return 0;
  }
  const char *bytes = static_cast<const char *>(buffer);
  std::size_t size = count;
  if (d_->text) {
    d_->scratch.clear();
    // Reserves for the worst case, in which every byte is a carriage return that gains a line
    // feed.
    d_->scratch.reserve(static_cast<std::size_t>(count) * 2);
    for (std::uint32_t i = 0; i < count; ++i) {
      d_->scratch += bytes[i];
      // A carriage return gains a line feed; a line feed already in the data passes through
      // unchanged.
      if (bytes[i] == '\r') d_->scratch += '\n';
    }
    bytes = d_->scratch.data();
    size = d_->scratch.size();
  }
  pf::FileError e;
  const std::int64_t n = d_->file.write(bytes, size, &e);
  // The size compared is the one after conversion, so in text mode the result includes the added
  // line feeds.
  if (static_cast<std::size_t>(n) == size || e == pf::FileError::None) return static_cast<std::uint32_t>(n);
  // Some failures do not name a full disk, so too little free space for the request is also taken
  // as one.
  const bool full = e == pf::FileError::DiskFull || d_->file.freeSpace() < count;
  report(full ? 13019 : 13013, this, "NxFile::Write");
  return 0;
}

char NxFile::Seek(std::int32_t offset, int origin) {
  if (!IsOpen()) {
    report(13005, this, "NxFile::Seek");
    return 0;
  }
  if (isAppendMode(d_->mode)) {
    report(13001, this, "NxFile::Seek");
    return 0;
  }
  if (inMemoryMode()) {
    // Origin 1 counts from the cursor, 2 from the end, and any other value from the start.
    const std::int64_t base = origin == 1 ? static_cast<std::int64_t>(d_->memCursor)
                              : origin == 2 ? static_cast<std::int64_t>(d_->memSize)
                                            : 0;
    const std::int64_t pos = base + offset;
    if (pos < 0 || pos > static_cast<std::int64_t>(d_->memSize)) {
      // An out-of-range seek fails but still moves the cursor to the nearer end: with 10 bytes,
      // cursor 4 and offset 8 from there, 12 is too far and the cursor lands on 10.
      d_->memCursor = pos < 0 ? 0 : d_->memSize;
      report(13010, this, "NxFile::Seek");
      return 0;
    }
    d_->memCursor = static_cast<std::size_t>(pos);
    return 1;
  }
  pf::FileError e;
  if (d_->file.seek(offset, origin, &e) < 0) {
    report(13010, this, "NxFile::Seek");
    return 0;
  }
  return 1;
}

char NxFile::IsOpen() { return inMemoryMode() || d_->file.isOpen(); }

char NxFile::IsExist() {
  const char *n = name();
  if (!n) return 0;
  // An open file counts as existing without asking the disk.
  return d_->file.isOpen() || pf::pathExists(n);
}

std::uint32_t NxFile::FileLength() {
  // For memory this is what is left after the cursor, not the whole size, so it shrinks as Read
  // advances.
  if (d_->memory) return d_->memStart ? static_cast<std::uint32_t>(d_->memSize - d_->memCursor) : 0;
  std::uint64_t size = 0;
  bool ok = false;
  if (d_->file.isOpen()) {
    pf::FileError e;
    // An open file is measured through its handle, a closed one by its name.
    const std::int64_t s = d_->file.size(&e);
    ok = s >= 0;
    size = ok ? static_cast<std::uint64_t>(s) : 0;
  } else if (name()) {
    ok = pf::fileSize(name(), &size) == pf::FileError::None;
  }
  if (!ok) {
    report(13016, this, "NxFile::FileLength");
    return 0;
  }
  // A size over 32 bits is given as the largest value that fits, instead of wrapping to a small
  // one.
  return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
}

NxPath *NxFile::GetNxPath() { return d_->path; }

// The block still belongs to the object; it stays valid until a write enlarges it or the object is
// destroyed.
char *NxFile::GetMemoryFile(std::uint32_t *size) {
  if (size) *size = static_cast<std::uint32_t>(d_->memSize);
  return d_->memStart;
}

char NxFile::Delete() {
  if (inMemoryMode()) return 1;
  if (!name()) {
    report(13008, this, "NxFile::Delete");
    return 0;
  }
  // Closed first, because an open file may refuse deletion; it stays closed even if the deletion
  // fails.
  if (d_->file.isOpen()) d_->file.close();
  const pf::FileError e = pf::removeFile(name());
  if (e == pf::FileError::None) return 1;
  const unsigned code = DeleteErrorCode(e, name());
  d_->lastError = code == 13018 ? pf::FileError::NotReady : e;
  report(code, this, "NxFile::Delete");
  return 0;
}

char NxFile::Rename(NxPath *path) {
  if (!path) {
    report(1, this, "NxFile::Rename");
    return 0;
  }
  const char *to = path->GetNamestring();
  if (!name() || !to) {
    report(13015, this, "NxFile::Rename");
    return 0;
  }
  if (d_->file.isOpen()) {
    report(13005, this, "NxFile::Rename");
    return 0;
  }
  const pf::FileError e = pf::renameFile(name(), to);
  // The stored path is not changed, so name() still gives the old name afterwards.
  if (e == pf::FileError::None) return 1;
  report(RenameErrorCode(e, name(), to), this, "NxFile::Rename");
  return 0;
}

char NxFile::CopyFileA(NxPath *path) {
  if (!path) {
    report(1, this, "NxFile::CopyFile");
    return 0;
  }
  const char *to = path->GetNamestring();
  if (!d_->path || !to) {
    report(13014, this, "NxFile::CopyFile");
    return 0;
  }
  if (!name()) {
    report(13015, this, "NxFile::CopyFile");
    return 0;
  }
  if (d_->file.isOpen()) {
    report(13005, this, "NxFile::CopyFile");
    return 0;
  }
  if (!pf::pathExists(name())) {
    report(13002, this, "NxFile::CopyFile");
    return 0;
  }
  // An existing target is never overwritten; it is reported as 13003.
  if (pf::pathExists(to)) {
    report(13003, this, "NxFile::CopyFile");
    return 0;
  }
  // Mode 0 delivers the bytes as they are, so a copy is always exact.
  NxFile *source = new NxFile(d_->path);
  NxFile *target = new NxFile(path);
  bool ok = source->Open(NXOPEN_READ);
  // Remembers whether this call created the target, since only then may it be deleted after a
  // failure.
  const bool made = ok && target->Open(NXOPEN_CREATE);
  ok = ok && made;
  if (ok) {
    char *chunk = static_cast<char *>(NxNew(copyChunk));
    ok = chunk != nullptr;
    std::uint32_t remaining = ok ? source->FileLength() : 0;
    while (ok && remaining > 0) {
      // A file of 70000 bytes is copied as 32768, 32768 and 4464.
      const std::uint32_t want = remaining < copyChunk ? remaining : copyChunk;
      const std::uint32_t n = source->NxFile::Read(chunk, want);
      // Nothing read while bytes are still due counts as failure, which also keeps the loop from
      // running forever.
      if (n == 0 || target->NxFile::Write(chunk, n) != n) ok = false;
      remaining -= n < remaining ? n : remaining;
    }
    NxDelete(chunk);
  }
  if (source->IsOpen()) source->Close();
  // A failing close can mean that written data did not reach the disk, so it spoils the copy.
  if (target->IsOpen() && !target->Close()) ok = false;
  // A failed copy leaves no half-written target behind.
  if (!ok && made && pf::pathExists(to)) target->Delete();
  delete source;
  delete target;
  return ok;
}
