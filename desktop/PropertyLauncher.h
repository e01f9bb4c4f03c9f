#pragma once
// The vek property window, which follows the desk top's selection.

// Refreshes the property window with the current selection when it is open.
void ChangeVekProperty();
