/*
 * Copies, replaces, frees and compares zero-terminated strings. Copies come from NewString and are
 * released with FreeString, which also nulls the caller's pointer, so a second call does no harm.
 */
#include "kernel/model/ZoString.h"

#include "platform/base/text.h"

#include <cstring>

char *NewString(const char *s) {
  if (!s) return nullptr;
  const std::size_t n = std::strlen(s) + 1;
  char *copy = new char[n];
  std::memcpy(copy, s, n);
  return copy;
}

void FreeString(char **s) {
  if (!s) return;
  delete[] *s;
  *s = nullptr;
}

void SetNewString(char **target, const char *s) {
  if (!target) return;
  // Copy first: s may be the very string being replaced.
  char *copy = NewString(s);
  FreeString(target);
  *target = copy;
}

char CompareStringA(const char *a, const char *b) { return a && b && std::strcmp(a, b) == 0; }

namespace {
inline unsigned char lowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
}  // namespace

char CompareStringNS(const char *a, const char *b) {
  if (!a || !b) return 0;
  for (;;) {
    const unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca && pf::isLeadByte(ca)) {
      // A trail byte may look like a letter; double-byte characters match exactly.
      if (ca != cb || a[1] != b[1]) return 0;
      // A lead byte right before the terminating zero ends both texts; stepping two bytes on would
      // pass the end.
      if (!a[1]) return 1;
      a += 2;
      b += 2;
      continue;
    }
    if (lowerAscii(ca) != lowerAscii(cb)) return 0;
    if (!ca) return 1;
    ++a;
    ++b;
  }
}

// Matches what save_string writes: four length bytes, the text and its zero. "abc" takes 8 bytes,
// a null string 4.
unsigned saved_string_length(const char *s) { return s ? static_cast<unsigned>(std::strlen(s)) + 5 : 4; }
