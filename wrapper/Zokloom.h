#pragma once
// The window-system wrapper.
#include "wrapper/NxObject.h"
#include "wrapper/NxError.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxMain.h"
#include "wrapper/NxView.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxSystem.h"
