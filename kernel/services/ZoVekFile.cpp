/*
 * Tells which of two formats a saved file has by looking at its first 28 bytes, and derives the
 * file type used at run time. The check opens and closes the file itself, with the wrapper's
 * errors diverted for as long as it works, and shows its own notices if asked. It also sets the
 * integer width of the save stream, so it has to run before a native file is read.
 */
#include "kernel/services/ZoVekFile.h"

#include "kernel/model/ZoString.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoSave.h"
#include "wrapper/NxError.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxPath.h"

#include <cstring>

namespace {
// The configured message text wins; the built-in text serves when the message is absent or empty.
const char *commonMagic() {
  const char *text = GetZOMessage("common", 6);
  return text && *text ? text : "Vekmosaicworks CommonFormatab";
}

const char *nameOf(NxPath *path) { return path->GetNamestring() ? path->GetNamestring() : ""; }

char notice(char report, int n, const char *arg = nullptr) {
  if (report) {
    if (arg) ZONotice("NxFile", n, arg);
    else ZONotice("NxFile", n);
  }
  return 0;
}

// Keeps the wrapper's reports of the check from reaching the caller's handler.
struct QuietErrors {
  QuietErrors() { NxGetErrorInstance()->SetErrorHandle(&action); }
  ~QuietErrors() { NxGetErrorInstance()->ResetErrorHandle(); }
  ZoSaveErrorAction action;
};
}  // namespace

// The failure value 255 is returned as a char, which is -1 where char is signed, so callers should
// compare with 1 and 2 rather than with 255.
char check_save_file_mode(NxPath *path, char report) {
  if (!path) return static_cast<char>(255);
  NxFile file(path);
  QuietErrors quiet;
  if (!file.IsExist()) {
    notice(report, 4, nameOf(path));
    return 0;
  }
  if (!file.Open(NXOPEN_READ)) {
    notice(report, 4, nameOf(path));
    return static_cast<char>(255);
  }
  // The width is shared by the streams, so it is put back to 4 first; otherwise a 2 left by an
  // earlier file would still apply.
  ZoSave::SetIntegerWidth(4);
  const char *magic = commonMagic();
  const std::size_t magicLength = std::strlen(magic);
  // One leading byte plus the 27 compared bytes of the common format's mark.
  unsigned char head[28];
  char result = static_cast<char>(255);
  if (file.FileLength() < magicLength || file.FileLength() < sizeof head ||
      file.Read(head, sizeof head) != sizeof head) {
    notice(report, 23, nameOf(path));
  } else if (magicLength >= 27 && std::memcmp(head + 1, magic, 27) == 0) {
    result = 2;
  } else {
    // The low two bytes of the length are the same for a 2-byte and a 4-byte integer: 09 00 gives
    // 9 either way. With a 2-byte length the version starts at head[2], so the V of "V10 L11S" is
    // at 2 and its L at 6.
    const unsigned length = head[0] | (head[1] << 8);
    if (length != 8 && length != 9) {
      notice(report, 30, nameOf(path));
    } else {
      // Files of the 16-bit releases put a 2-byte length before the version.
      if (head[2] == 'V' && head[6] == 'L') ZoSave::SetIntegerWidth(2);
      result = 1;
    }
  }
  // A failed close overrides a format already recognised.
  if (!file.Close()) {
    notice(report, 9, nameOf(path));
    return static_cast<char>(255);
  }
  return result;
}

char *runtime_file_type(const char *type) {
  if (!type) return nullptr;
  char *copy = NewString(type);
  // An empty type stays empty, since writing here would overwrite its terminator.
  if (*copy) copy[0] = 'x';
  return copy;
}
