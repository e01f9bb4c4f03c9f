#pragma once
#include <cstdint>

namespace pf {
// Milliseconds since an arbitrary start, monotonic, wrapping at 2^32.
std::uint32_t tickCount();
}  // namespace pf
