#include "kernel/services/ZoSave.h"

namespace {
int objectNesting = 0;
}  // namespace

int &ZoSaveObjectNesting() { return objectNesting; }

ZoSave::ZoSave(NxPath *path, ZOSAVEMODE mode) : NxFile(path), mode_(mode), memory_(false) { objectNesting = 0; }

ZoSave::ZoSave(char *data, ULONG length, ZOSAVEMODE mode)
    : NxFile(data, length), mode_(mode), memory_(true) {
  objectNesting = 0;
}

ZoSave::~ZoSave() = default;

char ZoSave::Open() {
  static const NXOPENMODE disk[] = {NXOPEN_CREATE, NXOPEN_READ, NXOPEN_CREATE, NXOPEN_READ};
  static const NXOPENMODE inMemory[] = {NXOPEN_MEMORY_WRITE, NXOPEN_MEMORY_READ, NXOPEN_MEMORY_WRITE_TEXT,
                                        NXOPEN_MEMORY_READ_TEXT};
  if (mode_ < ZO_NATIVE_WRITE || mode_ > ZO_COMMON_READ) return 0;
  return NxFile::Open(memory_ ? inMemory[mode_] : disk[mode_]);
}

char ZoSave::Open(NXOPENMODE) { return Open(); }
char ZoSave::Close() { return NxFile::Close(); }
std::uint32_t ZoSave::Read(void *, std::uint32_t) { return 0; }
std::uint32_t ZoSave::Write(const void *, std::uint32_t) { return 0; }

ZOSAVEMODE ZoSave::GetSaveMode() { return mode_; }
char ZoSave::Remain() { return 0; }

char ZoSave::Write10(const void *bytes, ULONG n) {
  if (n == 0) return 1;
  return bytes && NxFile::Write(bytes, n) == n;
}

char ZoSave::Read10(void *out, ULONG n) {
  if (!out) return 0;
  if (n == 0) return 1;
  return NxFile::Read(out, n) == n;
}

char ZoSave::Read10Int(void *out, char) {
  // Files of the earlier 16-bit releases (2-byte words) come with the
  // stream's reading of file versions; every file written now has 4.
  unsigned char bytes[4];
  if (!out || !Read10(bytes, 4)) return 0;
  const std::uint32_t v = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
  *static_cast<std::uint32_t *>(out) = v;
  return 1;
}
