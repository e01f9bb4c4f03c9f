#include "wrapper/NxObject.h"
#include "wrapper/NxError.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if ZO_HEAP_MIMALLOC
#include <mimalloc.h>
#endif

namespace {
// Built before any other wrapper object and destroyed after the last one.
NxError &errorObject() {
  static NxError *e = new NxError;
  return *e;
}
}  // namespace

NxError *NxObject::errorInstance = &errorObject();

NxObject::~NxObject() = default;
NxObject *NxObject::Copy() { return nullptr; }
NxError *NxObject::GetErrorInstance() { return errorInstance; }
NxError *NxGetErrorInstance() { return NxObject::GetErrorInstance(); }

NxBaseWindow *NxGWrap::baseWindow = nullptr;
HWND NxGWrap::hBaseWindow = nullptr;
HINSTANCE NxGWrap::hBaseInstance = nullptr;

NxBaseWindow *NxGWrap::GetBaseWindow() { return baseWindow; }
HWND NxGWrap::GetBaseWindowHandle() { return hBaseWindow; }
HINSTANCE NxGWrap::GetApplicationHandle() { return hBaseInstance; }
void NxGWrap::SetBaseWindow(NxBaseWindow *window) { baseWindow = window; }
void NxGWrap::SetBaseWindowHandle(HWND window) { hBaseWindow = window; }
void NxGWrap::SetApplicationHandle(HINSTANCE instance) { hBaseInstance = instance; }

NxPoint::NxPoint() : x_(0), y_(0) {}
NxPoint::NxPoint(std::int32_t x, std::int32_t y) : x_(x), y_(y) {}
NxPoint::NxPoint(const NxPoint &other) = default;
NxPoint::~NxPoint() = default;
NxPoint &NxPoint::operator=(const NxPoint &other) = default;

NxAction::NxAction() : NxAction(nullptr, nullptr) {}
NxAction::NxAction(void *receiver, void *userData) : receiver_(receiver), userData_(userData), spare_(nullptr) {}
NxAction::NxAction(const NxAction &other) = default;
NxAction &NxAction::operator=(const NxAction &other) = default;
NxAction::~NxAction() = default;
NxObject *NxAction::Copy() { return NxObject::Copy(); }

namespace {
// Every failing allocation of the process ends here: the new-handler (the
// kernel's memory-error handler from NxMainInit on) is called once.
void allocationFailed() {
  if (std::new_handler handler = std::get_new_handler()) handler();
}

#if ZO_HEAP_MIMALLOC
// Where no sanitizer watches the heap, the process's objects come from a heap
// built for many small blocks: a load makes several for every vek, and frees
// them one by one.
void *heapAllocate(std::size_t size) { return mi_malloc(size); }
void heapFree(void *p) { mi_free(p); }
#else
void *heapAllocate(std::size_t size) { return std::malloc(size); }
void heapFree(void *p) { std::free(p); }
#endif
}  // namespace

void *NxNew(unsigned size) {
  if (void *p = heapAllocate(size ? size : 1)) return p;
  allocationFailed();
  return nullptr;
}

void NxDelete(void *p) { heapFree(p); }

char *NxCopyText(const char *text) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  char *copy = static_cast<char *>(NxNew(static_cast<unsigned>(n)));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

namespace pf {
struct Instance {};
}  // namespace pf

HINSTANCE GetWrapperResourceHandle() {
  static pf::Instance wrapperModule;
  return &wrapperModule;
}

// One heap for the process.
namespace {
// The heap's sizes are 32 bits: a larger request fails like any other. The
// operators call this rather than one another, since another definition of
// an operator (a sanitizer's) may stand in front of this library's.
void *allocate(std::size_t size) noexcept {
  if (size <= 0xFFFFFFFFu) return NxNew(static_cast<unsigned>(size));
  allocationFailed();
  return nullptr;
}
void *allocateOrThrow(std::size_t size) {
  if (void *p = allocate(size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void *operator new(std::size_t size) { return allocateOrThrow(size); }
void *operator new[](std::size_t size) { return allocateOrThrow(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
void operator delete(void *p) noexcept { NxDelete(p); }
void operator delete[](void *p) noexcept { NxDelete(p); }
void operator delete(void *p, std::size_t) noexcept { NxDelete(p); }
void operator delete[](void *p, std::size_t) noexcept { NxDelete(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { NxDelete(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { NxDelete(p); }
