#pragma once
// What the save and load benchmarks share: the desktop started in-process as
// the host starts it, so that a save or a load calls the frame's progress bar
// and the tools' notifications a user's does; a composition of veks pasted as
// a user pastes them (a root, children of up to 100 grandchildren each), and
// the files' bytes for the plain baselines.
#include "desktop/Zobench.h"
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/file/pathmap.h"
#include "platform/registry/registry.h"
#include "platform/window/window.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"

#include <QTemporaryDir>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace saveload {

inline zohost::Host *&host() {
  static zohost::Host *h = nullptr;
  return h;
}

inline ZoDeskTop *desk() { return host() ? host()->Desk() : nullptr; }

// The desktop as the host starts it, with registry stores of its own; after
// QApplication. Ends the process when it does not start.
inline void openDesk() {
  std::setlocale(LC_NUMERIC, "C");
  static QTemporaryDir store;
  setenv("ZO_MACHINE_REGISTRY", (store.path() + "/machine.reg").toUtf8().constData(), 1);
  setenv("ZO_USER_REGISTRY", (store.path() + "/user.reg").toUtf8().constData(), 1);
  pf::registryReload();
  static zohost::Host h;
  static char program[] = "zo";
  static char *args[] = {program, nullptr};
  if (!h.Start(1, args)) std::exit(1);
  host() = &h;
}

// The desktop's message loop run to its end and the host released, as when
// the user leaves it; a benchmark's main does this before it returns.
inline void closeDesk() {
  if (!host()) return;
  const char notice = ZOSetExitNotify(0);
  QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
  host()->Run();
  ZOSetExitNotify(notice);
  host()->Release();
  host() = nullptr;
}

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

// Destroys the veks on the desk top but those given, and serves what that
// posted.
inline void freeDesk(const std::vector<ZoSimpleVek *> &keep) {
  if (NxViewList *views = desk()->GetSubViews())
    for (unsigned i = views->Length(); i-- > 0;)
      if (auto *v = dynamic_cast<ZoVekView *>(views->ViewAt(i))) {
        ZoSimpleVek *vek = v->GetVek();
        bool kept = !vek;
        for (ZoSimpleVek *k : keep) kept = kept || vek == k;
        if (!kept) vek->destroy();
      }
  for (int i = 0; i < 3; ++i) pf::processPendingMessages();
}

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
