#pragma once
// The scroll-bar library.
#include "platform/outside/Zokglide/ZOScrollBar.h"
