#pragma once
// The window-system wrapper.
#include "wrapper/NxObject.h"
#include "wrapper/NxError.h"
