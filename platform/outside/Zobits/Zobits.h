#pragma once
// The binary-blob library: the ZoBinary data class and movable memory blocks.
#include "platform/outside/Zobits/ZoBinary.h"
#include "platform/outside/Zobits/ZoGlobalMemory.h"
