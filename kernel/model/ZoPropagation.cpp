#include "kernel/model/ZoPropagation.h"

namespace {
std::uint32_t runningChain = 0;
std::uint32_t lastChain = 0;

std::uint32_t newChain() {
  if (++lastChain == 0) ++lastChain;
  return lastChain;
}
}  // namespace

ZoChainScope::ZoChainScope() : owner_(runningChain == 0) {
  if (owner_) runningChain = newChain();
}

ZoChainScope::~ZoChainScope() {
  if (owner_) runningChain = 0;
}

std::uint32_t ZoChainScope::stamp() {
  if (runningChain == 0) runningChain = newChain();
  return runningChain;
}

void zoDiscardChain() { runningChain = 0; }
