#include "kernel/model/ZoString.h"
#include "kernel/services/ZoSave.h"

#include <cstring>

char save_string(const char *s, ZoSave *save) {
  if (!save) return 0;
  const std::uint32_t n = s ? static_cast<std::uint32_t>(std::strlen(s)) + 1 : 0;
  const unsigned char length[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                   static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
  if (!save->Write10(length, 4)) return 0;
  return n == 0 || save->Write10(s, n);
}

char load_string(char **target, ZoSave *save) {
  if (!target) return 0;
  *target = nullptr;
  if (!save) return 0;
  std::int32_t length = 0;
  if (!save->Read10Int(&length, 0) || length < 0) return 0;
  if (length == 0) return 1;
  // The length comes from the file: it may not promise more bytes than the
  // stream still holds, so a damaged length fails before anything is allocated.
  const std::uint32_t n = static_cast<std::uint32_t>(length);
  if (n > save->RemainingBytes()) return 0;
  char *buffer = new char[n];
  if (!save->Read10(buffer, n)) {
    delete[] buffer;
    return 0;
  }
  // The text is terminated whatever the file held in its last byte.
  buffer[n - 1] = 0;
  *target = buffer;
  return 1;
}
