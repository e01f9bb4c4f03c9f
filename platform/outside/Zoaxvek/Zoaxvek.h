#pragma once
// The ActiveX control vek library.
#include "platform/outside/Zoaxvek/ZoActiveXVek.h"
