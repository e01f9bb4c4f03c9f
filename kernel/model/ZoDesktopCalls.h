#pragma once
// What the kernel calls in the desktop library. The library is loaded with
// the kernel and binds these at run time.
#include "platform/base/types.h"
#include "kernel/model/ZoSimpleController.h"

class ZoSimpleModel;
class ZoSimpleVek;

// The tools facade.
#include "desktop/ToolsFacade.h"

// The command-enable table shared by the vek menus and the desktop's menus,
// the frame's status services and its property window.
#include "desktop/CommandEnable.h"
#include "desktop/PropertyLauncher.h"
#include "desktop/StatusBar.h"
