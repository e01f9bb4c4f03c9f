#pragma once
// A kernel with its common object and catalogue, English texts, and every
// notice caught by an observer instead of a box.
#include "kernel/model/ZoObserver.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoNotification.h"
#include "platform/base/text.h"
#include "tests/kernel/services/support.h"
#include "tests/support/desk_teardown.h"
#include "tests/support/test_util.h"
#include "wrapper/NxPath.h"

#include <fstream>
#include <string>
#include <vector>

namespace zotest {

struct NoticeCatcher : ZoObserver {
  std::vector<std::string> texts;
  void notify(ZoNotification *n) override { texts.push_back(static_cast<ZoErrorMessage *>(n)->get_message()); }
};

// A POSIX path as the system writes it.
inline std::string systemPath(std::string posix) {
  for (char &c : posix)
    if (c == '/') c = '\\';
  return posix;
}

inline void writeFile(const std::string &posixPath, const std::string &bytes) {
  std::ofstream(posixPath, std::ios::binary) << bytes;
}

struct KernelFixture {
  EnvScope language{"ZO_LANGUAGE", "enu"};
  TempDir home;
  NoticeCatcher notices;

  explicit KernelFixture(const char *lang = "enu") : language("ZO_LANGUAGE", lang) {
    pf::resetLanguage();
    FrameCalls::ini.clear();
    FrameCalls::installDirectory.clear();
    SetCommon(new ZoCommon);
    SetErrMsg(new ZOMessage);
    Get_ErrMsg()->attach(&notices);
  }
  ~KernelFixture() {
    zotest::closeKernel();
    FrameCalls::ini.clear();
    FrameCalls::installDirectory.clear();
    pf::resetLanguage();
  }
  ZoEnvironment *env() { return GetCommon()->GetEnv(); }
  std::string homeDir() const { return systemPath(home.path()) + "\\"; }
  // Runs the option analysis over the words, with -ZODIR of the fixture's home first.
  bool setUp(std::vector<std::string> words, bool withHome = true) {
    if (withHome) words.insert(words.begin(), {"-ZODIR", systemPath(home.path())});
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    return env()->SetZoEnvironment(static_cast<int>(argv.size()), argv.data());
  }
};

inline std::vector<std::string> names(NxPath **list) {
  std::vector<std::string> out;
  for (NxPath **p = list; p && *p; ++p) out.push_back((*p)->GetNamestring());
  return out;
}

}  // namespace zotest
