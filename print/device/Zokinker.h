#pragma once
// Device printing of vek views.
#include "print/device/ZoPrintView.h"
