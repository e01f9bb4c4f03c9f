#pragma once
#include "desktop/PropertyLauncher.h"

// Launchers of the dialog library's windows: the registers, the toolbox
// selectors, the desktop properties and the vek selection list. The dialogs themselves come with the dialog library; until
// it is there, no window opens, nothing changes and each answers 0 (null).
class CZOView;
class ZoVekList;

int SelectToolbox(CZOView *view);
int SelectCompToolbox(CZOView *view);
int SetVekRegister(CZOView *view);
int SetCompVekRegister(CZOView *view);
int SetDataRegister(CZOView *view);
void DoModalDtpProperty(CZOView *view);
// A vek chosen by its nick name from the name table; null for none.
const char *DoModalSelectList(CZOView *view, const char *title);
