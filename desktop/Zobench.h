#pragma once
// The desktop application frame.
#include "desktop/DesktopGlobals.h"
#include "desktop/DesktopSettings.h"
#include "desktop/ToolsFacade.h"
