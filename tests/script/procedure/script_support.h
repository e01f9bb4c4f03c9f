#pragma once
// A kernel catalogue with the installed English messages, and scripts
// compiled and run through the interpreter class.
#include "script/procedure/Procedure.h"
#include "tests/script/script_common.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zotest {

using namespace zoproc;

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

}  // namespace zotest
