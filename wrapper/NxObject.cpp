#include "wrapper/NxObject.h"
#include "wrapper/NxError.h"

#include <cstdlib>
#include <new>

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

void *NxNew(unsigned size) {
  void *p = std::malloc(size ? size : 1);
  if (!p) {
    if (ZOMemoryErrorHandle_) ZOMemoryErrorHandle_(0);
    return nullptr;
  }
  return p;
}

void NxDelete(void *p) { std::free(p); }

namespace pf {
struct Instance {};
}  // namespace pf

HINSTANCE GetWrapperResourceHandle() {
  static pf::Instance wrapperModule;
  return &wrapperModule;
}

// One heap for the process.
void *operator new(std::size_t size) {
  if (size > 0xFFFFFFFFu) throw std::bad_alloc();
  if (void *p = NxNew(static_cast<unsigned>(size))) return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  return size > 0xFFFFFFFFu ? nullptr : NxNew(static_cast<unsigned>(size));
}
void *operator new[](std::size_t size, const std::nothrow_t &t) noexcept { return operator new(size, t); }
void operator delete(void *p) noexcept { NxDelete(p); }
void operator delete[](void *p) noexcept { NxDelete(p); }
void operator delete(void *p, std::size_t) noexcept { NxDelete(p); }
void operator delete[](void *p, std::size_t) noexcept { NxDelete(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { NxDelete(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { NxDelete(p); }
