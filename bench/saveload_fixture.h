#pragma once
// What the save and load benchmarks share: a desk top without the frame, a
// composition of veks pasted as a user pastes them (a root, children of up to
// 100 grandchildren each), and the files' bytes for the plain baselines.
#include "fuzz/fuzz_desk.h"
#include "kernel/Zokheart.h"
#include "kernel/model/ZoObserver.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoMain.h"
#include "platform/file/pathmap.h"
#include "platform/window/window.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"

#include <cstdio>
#include <string>
#include <vector>

namespace saveload {

// The kernel's globals and a desk top on a base window; after QApplication.
using fuzzdesk::desk;
using fuzzdesk::openDesk;

inline ZoSimpleVek *vekAt(unsigned w, unsigned h, const char *name) {
  auto *v = new ZoSimpleVek;
  NxRectangle area(0, 0, w, h);
  v->create(const_cast<char *>(name), &area, 1, NXBORDER_SOLID);
  return v;
}

// n veks: the root, then children each taking up to 100 grandchildren; the
// children are named, the grandchildren take the default name.
inline ZoSimpleVek *composition(int n) {
  ZoSimpleVek *root = vekAt(2000, 2000, "Root");
  int made = 1;
  for (int c = 0; made < n; ++c) {
    const std::string name = "Child " + std::to_string(c);
    ZoSimpleVek *child = vekAt(200, 200, name.c_str());
    child->paste(root, (c % 10) * 200, (c / 10 % 10) * 200);
    ++made;
    for (int g = 0; g < 100 && made < n; ++g, ++made) vekAt(15, 15, nullptr)->paste(child, (g % 10) * 20, (g / 10) * 20);
  }
  return root;
}

// Destroys the veks on the desk top but those given.
inline void freeDesk(const std::vector<ZoSimpleVek *> &keep) { fuzzdesk::clearDesk(keep); }

inline std::vector<char> fileBytes(const std::string &name) {
  std::vector<char> out;
  if (std::FILE *f = std::fopen(name.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    out.resize(static_cast<std::size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
    std::fclose(f);
  }
  return out;
}

inline void writeBytes(const std::string &name, const std::vector<char> &bytes) {
  std::FILE *f = std::fopen(name.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline std::size_t readBytes(const std::string &name, std::vector<char> &into) {
  std::FILE *f = std::fopen(name.c_str(), "rb");
  if (!f) return 0;
  const std::size_t got = std::fread(into.data(), 1, into.size(), f);
  std::fclose(f);
  return got;
}

}  // namespace saveload
