// The process's one heap: every failing allocation reaches the new-handler
// that NxMainInit installs, once.
#include "tests/wrapper/upward_fakes.h"
#include "wrapper/NxMain.h"
#include "wrapper/NxObject.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <new>

namespace {

TEST(Memory, FailingAllocationsOfTheGlobalOperatorsReachTheKernelHandlerOnce) {
  // The wrapper's own operators: a sanitizer's runtime may stand in front of
  // them for calls made from this executable.
  void *library = dlopen("libZokloom.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  auto *plain = reinterpret_cast<void *(*)(std::size_t)>(dlsym(library, "_Znwm"));
  auto *array = reinterpret_cast<void *(*)(std::size_t)>(dlsym(library, "_Znam"));
  auto *nothrow = reinterpret_cast<void *(*)(std::size_t, const std::nothrow_t &)>(
      dlsym(library, "_ZnwmRKSt9nothrow_t"));
  auto *release = reinterpret_cast<void (*)(void *)>(dlsym(library, "_ZdlPv"));
  ASSERT_TRUE(plain && array && nothrow && release);

  const std::new_handler before = std::get_new_handler();
  NxMainInit();
  const int calls = zotest::memoryErrorCalls;
  const std::size_t beyondTheHeap = std::size_t(1) << 33;  // the heap's sizes are 32 bits
  EXPECT_THROW(plain(beyondTheHeap), std::bad_alloc);
  EXPECT_EQ(zotest::memoryErrorCalls, calls + 1);
  EXPECT_THROW(array(beyondTheHeap), std::bad_alloc);
  EXPECT_EQ(zotest::memoryErrorCalls, calls + 2);
  EXPECT_EQ(nothrow(beyondTheHeap, std::nothrow), nullptr);
  EXPECT_EQ(zotest::memoryErrorCalls, calls + 3);

  // An allocation that succeeds calls nothing.
  void *small = plain(16);
  EXPECT_NE(small, nullptr);
  release(small);
  EXPECT_EQ(zotest::memoryErrorCalls, calls + 3);

  std::set_new_handler(before);
  EXPECT_EQ(nothrow(beyondTheHeap, std::nothrow), nullptr);
  EXPECT_EQ(zotest::memoryErrorCalls, calls + 3);  // no handler: just null
  dlclose(library);
}

}  // namespace
