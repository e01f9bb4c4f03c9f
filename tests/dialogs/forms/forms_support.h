#pragma once
// The dialog library's tests share the authoring dialogs' vek fixtures and
// the helpers that answer modal dialogs.
#include "dialogs/Zoforms.h"
#include "tests/dialogs/authoring/support.h"

namespace zoforms_test {
using namespace zoask;
}  // namespace zoforms_test
