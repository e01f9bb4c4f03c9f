#pragma once
// The Qt side of a platform menu, for the libraries built on Qt widgets.
#include "platform/menu/menu.h"

class QMenu;

namespace pf {
// The menu's Qt menu; null for a menu that does not exist.
QMenu *qmenuOf(Menu *m);
}  // namespace pf
