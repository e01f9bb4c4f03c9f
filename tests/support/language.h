#pragma once
// Switches the system language for the scope; English again after it.
#include "platform/base/text.h"

#include <cstdlib>

namespace zotest {

struct Language {
  explicit Language(const char *code) {
    setenv("ZO_LANGUAGE", code, 1);
    pf::resetLanguage();
  }
  ~Language() {
    setenv("ZO_LANGUAGE", "enu", 1);
    pf::resetLanguage();
  }
  Language(const Language &) = delete;
  Language &operator=(const Language &) = delete;
};

}  // namespace zotest
