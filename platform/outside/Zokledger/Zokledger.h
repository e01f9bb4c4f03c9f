#pragma once
// The outside registry key library.
#include "platform/outside/Zokledger/CRegistryKey.h"
