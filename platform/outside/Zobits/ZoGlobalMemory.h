#pragma once
// Movable memory blocks: allocated by size, locked to reach their bytes,
// unlocked and freed. A failed allocation answers null and never ends the
// program: the caller refuses what needed the block.
#include <cstddef>
#include <cstdint>

struct ZoGlobalBlock;
using ZoGlobalHandle = ZoGlobalBlock *;

// A block of size bytes (at least one), zero-filled; null when it cannot be had.
ZoGlobalHandle globalMemAlloc(std::size_t size);
// The block's bytes while it is locked; null for no block.
void *globalMemLock(ZoGlobalHandle block);
char globalMemUnlock(ZoGlobalHandle block);
std::size_t globalMemSize(ZoGlobalHandle block);
// Frees the block (null is ignored).
void globalMemFree(ZoGlobalHandle block);
