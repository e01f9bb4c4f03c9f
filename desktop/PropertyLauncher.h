#pragma once
// The vek property window, which follows the desk top's selection.
class ZoVekList;

// Refreshes the property window with the current selection when it is open.
void ChangeVekProperty();
// Shows the veks in the property window when forced or when it is shown;
// 1, or 0 when nothing was shown.
int SetVekProperty(ZoVekList *veks, const char *title, int force);
// Opens the property window for the current selection (forced): the vek
// menu's Properties command.
void VekPropertySheet();
// Closes the window for good, as the desktop does when it closes.
void EndVekProperty();
