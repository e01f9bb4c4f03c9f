#include "desktop/PropertyLauncher.h"

// The property window opens from the frame's commands; until one is open
// there is nothing to refresh.
void ChangeVekProperty() {}
