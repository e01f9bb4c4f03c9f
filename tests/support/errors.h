/*
 * Execute reads the code and name from the shared error instance, not from its argument, and
 * appends them to three vectors that stay index-aligned.
 */
#pragma once
// Records the errors reported to the wrapper's error object while it lives.
#include "wrapper/NxError.h"

#include <string>
#include <utility>
#include <vector>

namespace zotest {

class Errors : public NxAction {
 public:
  Errors() { NxGetErrorInstance()->SetErrorHandle(this); }
  ~Errors() override { NxGetErrorInstance()->ResetErrorHandle(); }
  char Execute(void *) override {
    NxError *e = NxGetErrorInstance();
    const char *n = e->GetMessageName();
    codes.push_back(e->GetErrorCode());
    // A null name becomes an empty string, as std::string cannot be built from null.
    names.push_back(n ? n : "");
    seen.emplace_back(codes.back(), names.back());
    return 1;
  }
  unsigned last() const { return codes.empty() ? 0 : codes.back(); }

  std::vector<unsigned> codes;
  std::vector<std::string> names;
  std::vector<std::pair<unsigned, std::string>> seen;
};

}  // namespace zotest
