// Feeds arbitrary bytes to the document generator's settings reader as a
// ".zodenv" file. What it accepts is written back and read again: a file the
// generator wrote must load, and its second writing must give the same bytes.
// Links: Zokscribe
#include "platform/file/pathmap.h"
#include "tools/docgen/ZoDocEnv.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// The target's three files, removed at exit (the names are never freed, so
// they outlive the removal).
const std::string &scratch(int i) {
  static const auto *names = [] {
    const std::string stem = "/tmp/zo-fuzz-" + std::to_string(getpid());
    auto *n = new std::array<std::string, 3>{stem + "-a.zodenv", stem + "-b.zodenv", stem + "-c.zodenv"};
    std::atexit([] {
      for (int k = 0; k < 3; ++k) std::remove(scratch(k).c_str());
    });
    return n;
  }();
  return (*names)[i];
}

std::string bytesOf(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string &input = scratch(0), &first = scratch(1), &second = scratch(2);
  if (FILE *f = std::fopen(input.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  ZoDocEnv env;
  if (!env.Read(pf::toSystemPath(input).c_str())) return 0;
  if (!env.Write(pf::toSystemPath(first).c_str())) std::abort();
  ZoDocEnv again;
  if (!again.Read(pf::toSystemPath(first).c_str())) std::abort();
  if (!again.Write(pf::toSystemPath(second).c_str())) std::abort();
  if (bytesOf(first) != bytesOf(second)) std::abort();
  return 0;
}
