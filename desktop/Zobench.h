#pragma once
// The desktop application frame.
#include "desktop/DesktopSettings.h"
