#pragma once
// State of the fakes in upward_fakes.cpp.
namespace zotest {
// How often the kernel's out-of-memory handler was reached.
extern int memoryErrorCalls;
}  // namespace zotest
