#pragma once
// Heap allocations counted through malloc itself, which Qt's containers end
// in, and through mimalloc's mi_malloc, which NxNew and operator new end in
// where the build has that heap; a benchmark turns the counter on only around
// the work it times. Include it in one file of a benchmark executable: it
// defines the process's malloc.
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

#if ZO_HEAP_MIMALLOC
#include <dlfcn.h>
#endif

extern "C" {
#if ZO_HEAP_MIMALLOC
// The process's objects come from mimalloc, which the wrapper's NxNew calls
// by name (wrapper/NxObject.cpp): its allocations are counted here too, and
// passed on to the library the wrapper loaded.
void *mi_malloc(std::size_t n) noexcept {
  using Allocate = void *(*)(std::size_t);
  static const auto heap = reinterpret_cast<Allocate>(dlsym(RTLD_NEXT, "mi_malloc"));
  return malloccount::counted(heap(n));
}
#endif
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
