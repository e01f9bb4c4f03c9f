#pragma once
// The OLE vek library's public header.
#include "platform/outside/Zokembed/ZoOleVek.h"
