#pragma once
// The transition-effect veks: the base vek and its effect overlay.
#include "veks/media/effects/ZoVEBaseVek.h"
#include "veks/media/effects/ZoVEViewVek.h"
