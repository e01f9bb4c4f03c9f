#pragma once
// Launchers of the dialog library's windows: the vek selector, the toolbox
// selections, the registries and the desktop properties. Each works on the
// files of the installation directory and rebuilds the toolbox a change
// affects. They also keep the toolbox selections the palette reads.
#include "desktop/PropertyLauncher.h"
#include "desktop/ToolboxData.h"

#include <string>

class CZOView;
class ZoVekList;

// The selections of the system (kind 1), user (2) and option (4) toolboxes.
ToolboxSelection &SysToolboxInfo();
ToolboxSelection &UserToolboxInfo();
ToolboxSelection &OptToolboxInfo();
// Reads the kind's section of a toolbox data file into the map.
void GetToolboxSelection(const std::string &file, int kind, ToolboxSelection *map);
// Rewrites the file with the sections "[system]", "[user]" and "[option]".
void SaveToolboxSelections(const std::string &file, ToolboxSelection &system, ToolboxSelection &user,
                           ToolboxSelection &option);

// 1 after OK, 0 after cancel.
int SelectToolbox(CZOView *view);
int SelectCompToolbox(CZOView *view);
int SetVekRegister(CZOView *view);
int SetCompVekRegister(CZOView *view);
int SetDataRegister(CZOView *view);
void DoModalDtpProperty(CZOView *view);
// The class (or, with the sample chosen, the library) of the vek picked by
// its nick name from the name table; null for none. Valid until the next call.
const char *DoModalSelectList(CZOView *view, const std::string &title, int = 0);
// 1 when the last selector choice was to make the vek, 0 for its sample.
int CheckLoadTarget();
