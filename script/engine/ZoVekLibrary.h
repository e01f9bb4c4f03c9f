#pragma once
// The entry points every vek plug-in library carries, written once: the
// library's start routine keeping its module handle, DLLSetMemoryErrorHandle
// routing allocation failures to the kernel, and the factory exports of each
// vek class. A library expands ZO_VEK_LIBRARY_ENTRY_POINTS() once and
// ZO_VEK_CLASS_EXPORTS(<Class>) for each class it offers, in one source file.
#include "kernel/services/ZoMain.h"
#include "platform/base/types.h"

#include <dlfcn.h>

#include <new>

namespace zoveklib {

// What the start routine keeps: reason 1 (process attach) takes the module
// handle; every other reason is accepted without action.
inline HINSTANCE &moduleHandle() {
  static HINSTANCE handle = nullptr;
  return handle;
}
inline int libraryStart(HINSTANCE module, unsigned long reason, void *) {
  if (reason == 1) moduleHandle() = module;
  return 1;
}

// The handler that the kernel's memory-error handler replaced; it is
// installed once, later calls change nothing.
inline std::new_handler &rememberedHandler() {
  static std::new_handler handler = nullptr;
  return handler;
}
inline bool &handlerInstalled() {
  static bool installed = false;
  return installed;
}
inline void kernelMemoryError() { ZOMemoryErrorHandle_(0); }

}  // namespace zoveklib

// The module handle is the library's own load address, taken when the
// loader attaches the library.
#define ZO_VEK_LIBRARY_ENTRY_POINTS()                                                        \
  namespace {                                                                                \
  __attribute__((constructor)) void zoVekLibraryAttach() {                                   \
    Dl_info info{};                                                                          \
    dladdr(reinterpret_cast<void *>(&zoVekLibraryAttach), &info);                            \
    zoveklib::libraryStart(static_cast<HINSTANCE>(info.dli_fbase), 1, nullptr);              \
  }                                                                                          \
  }                                                                                          \
  extern "C" void DLLSetMemoryErrorHandle() {                                                \
    if (zoveklib::handlerInstalled()) return;                                                \
    zoveklib::handlerInstalled() = true;                                                     \
    zoveklib::rememberedHandler() = std::set_new_handler(&zoveklib::kernelMemoryError);      \
  }

#define ZO_VEK_CLASS_EXPORTS(Class)                                                          \
  extern "C" void *Class##_CREATE_VEK() {                                                    \
    DLLSetMemoryErrorHandle();                                                               \
    return new (std::nothrow) Class;                                                         \
  }                                                                                          \
  extern "C" HINSTANCE Class##_GET_APPLICATION_HANDLE() { return zoveklib::moduleHandle(); }
