#pragma once
// A kernel catalogue with the installed English messages, and scripts
// compiled and run through the interpreter class.
#include "kernel/model/ZoObserver.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoNotification.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/base/text.h"
#include "script/procedure/Procedure.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zotest {

using namespace zoproc;

// Shown notices are not boxes in tests; the last run error number tells.
class CatalogueEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("ZO_LANGUAGE", "enu", 1);
    pf::resetLanguage();
    SetCommon(new ZoCommon);
    std::string home = std::getenv("ZO_HOME_DIR") ? std::getenv("ZO_HOME_DIR") : ".";
    for (char &c : home)
      if (c == '/') c = '\\';
    std::vector<std::string> words{"-ZODIR", home};
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    GetCommon()->GetEnv()->SetZoEnvironment(static_cast<int>(argv.size()), argv.data());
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

struct Script {
  Procedure p;
  char *errors = nullptr;
  int cells = -1;
  explicit Script(const std::string &source) {
    p._init();
    cells = p._parse(source.c_str(), &errors);
  }
  ~Script() { delete[] errors; }
  bool ok() const { return cells >= 0; }
  std::string errorText() const { return errors ? errors : ""; }
  std::vector<int> numbers() { return p.errorNumbers(); }
  // Runs with Number arguments.
  Datum *run(const char *name, std::vector<double> args = {}) {
    std::vector<Datum> cells;
    for (double &a : args) cells.push_back(Datum{IT_NUMBER, DF_REFERENCE, 0, 0, &a, nullptr});
    resetLastError();
    return p._run(name, static_cast<int>(cells.size()), cells.data());
  }
};

inline double number(const Datum *d) { return *static_cast<const double *>(d->value); }
inline std::string text(const Datum *d) { return std::string(*static_cast<char *const *>(d->value), *d->length); }

}  // namespace zotest
