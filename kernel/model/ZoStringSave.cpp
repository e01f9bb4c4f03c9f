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
  // The length comes from the file: the buffer grows only with bytes that
  // were actually read, so a damaged length fails at the end of the file
  // instead of asking for gigabytes.
  const std::uint32_t n = static_cast<std::uint32_t>(length);
  constexpr std::uint32_t kStep = 4096;
  std::uint32_t have = 0, capacity = n < kStep ? n : kStep;
  char *buffer = new char[capacity];
  while (have < n) {
    if (have == capacity) {
      const std::uint32_t grown = capacity > n - capacity ? n : capacity * 2;
      char *bigger = new char[grown];
      std::memcpy(bigger, buffer, have);
      delete[] buffer;
      buffer = bigger;
      capacity = grown;
    }
    const std::uint32_t piece = capacity - have;
    if (!save->Read10(buffer + have, piece)) {
      delete[] buffer;
      return 0;
    }
    have += piece;
  }
  // The text is terminated whatever the file held in its last byte.
  buffer[n - 1] = 0;
  *target = buffer;
  return 1;
}
