/*
 * Gives the monotonic clock in milliseconds, computed in 64 bits and then cut to 32.
 */
#include "platform/base/tick.h"

#include <time.h>

namespace pf {
std::uint32_t tickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}
}  // namespace pf
