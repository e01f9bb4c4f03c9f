#pragma once
// Device printing of vek views: the job, the printer drawing and the printer
// view of a vek.
#include "print/device/ZoPrintControl.h"
#include "print/device/ZoPrintDraw.h"
#include "print/device/ZoPrintView.h"
