#pragma once
// The desktop application frame.
#include "desktop/CommandEnable.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/DesktopSettings.h"
#include "desktop/DialogHelpers.h"
#include "desktop/PropertyLauncher.h"
#include "desktop/StatusBar.h"
#include "desktop/ToolsFacade.h"
