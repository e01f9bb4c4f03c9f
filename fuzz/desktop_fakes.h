#pragma once
// The desktop library's calls that the kernel makes while it loads and saves,
// for an executable that does not load that library: they do nothing.
#include "tests/support/frame_fakes.h"
#include "tests/support/tools_fakes.h"

extern "C" {
void TOOLSChangedLine(ZoSimpleVek *) {}
void TOOLSChangedOutput(ZoSimpleVek *) {}
}
