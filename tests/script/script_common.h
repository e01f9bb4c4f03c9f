#pragma once
// What the script tests of both languages share, in the engine variant of
// the test executable: the kernel catalogue with the installed English
// messages, the command line the process is set up with, a process whose
// installation directory is another, and a run's result against a case.
#include "kernel/model/ZoObserver.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoNotification.h"
#include "platform/base/text.h"
#include "script/engine/ZoMachine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zotest {

// A POSIX path as the system writes it.
inline std::string systemPath(std::string posix) {
  for (char &c : posix)
    if (c == '/') c = '\\';
  return posix;
}
// A POSIX directory as the system writes it, with its closing separator.
inline std::string systemDir(const std::string &posix) {
  std::string dir = systemPath(posix);
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir;
}

// The installation directory the tests run with.
inline std::string installedHome() { return std::getenv("ZO_HOME_DIR") ? std::getenv("ZO_HOME_DIR") : "."; }

// Sets the process's environment from the words of a command line.
inline void setCommandLine(std::vector<std::string> words) {
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  GetCommon()->GetEnv()->SetZoEnvironment(static_cast<int>(argv.size()), argv.data());
}

// For the scope, a process whose installation directory is the given one.
class InstallationAt {
 public:
  explicit InstallationAt(const std::string &home) : installed_(GetCommon()) {
    SetCommon(new ZoCommon);
    setCommandLine({"-ZODIR", systemDir(home)});
  }
  ~InstallationAt() {
    delete GetCommon();
    SetCommon(installed_);
  }
  InstallationAt(const InstallationAt &) = delete;
  InstallationAt &operator=(const InstallationAt &) = delete;

 private:
  ZoCommon *installed_;
};

// Shown notices are not boxes in tests; the last run error number tells.
class CatalogueEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("ZO_LANGUAGE", "enu", 1);
    pf::resetLanguage();
    SetCommon(new ZoCommon);
    setCommandLine({"-ZODIR", systemDir(installedHome())});
    SetErrMsg(new ZOMessage);
    Get_ErrMsg()->InitMessage();
    Get_ErrMsg()->attach(&silent);
  }
  void TearDown() override {
    delete Get_ErrMsg();
    SetErrMsg(nullptr);
    delete GetCommon();
    SetCommon(nullptr);
  }
  struct Silent : ZoObserver {
    std::vector<std::string> texts;
    void notify(ZoNotification *n) override { texts.push_back(static_cast<ZoErrorMessage *>(n)->get_message()); }
  } silent;
};

using ZO_SCRIPT_NS::Datum;

inline double number(const Datum *d) { return *static_cast<const double *>(d->value); }
inline std::string text(const Datum *d) { return std::string(*static_cast<char *const *>(d->value), *d->length); }

// A run's result against a case: the run error when one is expected, else
// a String, a Number, or a Boolean or Char result.
inline void expectRunResult(const Datum *r, double expected, const char *expectedText, int runError) {
  using namespace ZO_SCRIPT_NS;
  if (runError) {
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(lastRunError(), runError);
    return;
  }
  ASSERT_NE(r, nullptr) << "run error " << lastRunError();
  if (expectedText) {
    ASSERT_EQ(r->type, IT_STRING);
    EXPECT_EQ(text(r), expectedText);
  } else if (r->type == IT_NUMBER) {
    EXPECT_DOUBLE_EQ(number(r), expected);
  } else {
    EXPECT_EQ(static_cast<signed char>(*static_cast<unsigned char *>(r->value)), expected);
  }
}

}  // namespace zotest
