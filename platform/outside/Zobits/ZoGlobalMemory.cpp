#include "platform/outside/Zobits/ZoGlobalMemory.h"

#include <cstdlib>

struct ZoGlobalBlock {
  std::size_t size = 0;
  int locks = 0;
  unsigned char *bytes = nullptr;
};

// Plain C allocation: an exhausted heap gives null here instead of running
// the kernel's memory-error handler, which would end the program.
ZoGlobalHandle globalMemAlloc(std::size_t size) {
  auto *block = static_cast<ZoGlobalBlock *>(std::calloc(1, sizeof(ZoGlobalBlock)));
  if (!block) return nullptr;
  block->bytes = static_cast<unsigned char *>(std::calloc(size ? size : 1, 1));
  if (!block->bytes) {
    std::free(block);
    return nullptr;
  }
  block->size = size;
  return block;
}

void *globalMemLock(ZoGlobalHandle block) {
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes;
}

char globalMemUnlock(ZoGlobalHandle block) {
  if (!block || block->locks == 0) return 0;
  --block->locks;
  return 1;
}

std::size_t globalMemSize(ZoGlobalHandle block) { return block ? block->size : 0; }

void globalMemFree(ZoGlobalHandle block) {
  if (!block) return;
  std::free(block->bytes);
  std::free(block);
}
