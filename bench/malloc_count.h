#pragma once
// Heap allocations counted through malloc itself, which operator new and Qt's
// containers both end in; a benchmark turns the counter on only around the
// work it times. Include it in one file of a benchmark executable: it defines
// the process's malloc.
#include <cstddef>
#include <cstdlib>

extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void *__libc_memalign(std::size_t, std::size_t);
}

namespace malloccount {
inline bool counting = false;
inline long allocations = 0;
inline void *counted(void *p) {
  if (counting) ++allocations;
  return p;
}
}  // namespace malloccount

extern "C" {
void *malloc(std::size_t n) { return malloccount::counted(__libc_malloc(n)); }
void *calloc(std::size_t n, std::size_t size) { return malloccount::counted(__libc_calloc(n, size)); }
void *realloc(void *p, std::size_t n) { return malloccount::counted(__libc_realloc(p, n)); }
void *memalign(std::size_t align, std::size_t n) { return malloccount::counted(__libc_memalign(align, n)); }
void *aligned_alloc(std::size_t align, std::size_t n) { return malloccount::counted(__libc_memalign(align, n)); }
int posix_memalign(void **out, std::size_t align, std::size_t n) {
  void *p = __libc_memalign(align, n);
  if (!p) return 12;  // ENOMEM
  *out = malloccount::counted(p);
  return 0;
}
}
