#pragma once
// Writing and reading native save streams in memory.
#include "kernel/Zokheart.h"
#include "platform/file/pathmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace zotest {

// A file name as the system spells it.
inline std::string sysName(const std::string &posix) { return pf::toSystemPath(posix); }

inline std::string streamBytes(ZoSave &out) {
  std::uint32_t size = 0;
  const char *bytes = out.GetMemoryFile(&size);
  return std::string(bytes ? bytes : "", size);
}

inline std::string writtenBy(const std::function<bool(ZoSave &)> &write) {
  ZoSave out(nullptr, 0, ZO_NATIVE_WRITE);
  EXPECT_TRUE(out.Open());
  EXPECT_TRUE(write(out));
  EXPECT_TRUE(out.Close());
  return streamBytes(out);
}

struct ReadStream {
  explicit ReadStream(const std::string &bytes)
      : in(const_cast<char *>(bytes.data()), static_cast<ULONG>(bytes.size()), ZO_NATIVE_READ) {
    EXPECT_TRUE(in.Open());
  }
  ZoSave in;
};

inline std::string le32(std::uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}
inline std::string le16(std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string str32(const std::string &s) { return le32(static_cast<std::uint32_t>(s.size() + 1)) + s + '\0'; }

// Sets the integer width for the length of a test.
struct WidthScope {
  explicit WidthScope(int width) { ZoSave::SetIntegerWidth(width); }
  ~WidthScope() { ZoSave::SetIntegerWidth(4); }
};

}  // namespace zotest
