#pragma once
// Options: products installed beside the desktop, listed by the setting
// "Options", each with a submenu of the Help menu for its help file and
// about box, and a tool box. Also the about boxes, the start-up picture and
// the manuals and samples of vek classes.
class ZoSimpleVek;

// At most this many options are taken from the setting; more are ignored.
inline constexpr int kZoOptionLimit = 10;

// Builds the option table and the submenus (ZOInitialize; nothing in
// run-time mode); frees the table (ZORelease).
void ZoBuildOptionMenus();
void ZoReleaseOptions();
int ZoOptionCount();
// The option a menu command belongs to, with its index and kind (0 help
// contents, 1 keyword search, 2 about box, -1 tool box); null for none.
const char *ZoOptionOfCommand(unsigned command, int *index, int *kind);

// The desktop's own about box for an index below 0, else the option's.
void NxAboutBox(int index);

extern "C" {
// The start-up picture, for the wrapper's "ProfFile" library.
int StartProfile();
int EndProfile();
}

// Manuals "<name>.hlp" and samples "<name>.spl" along the manual path, else
// in "system\manvek" of the installation directory.
char OpenManual(char *name);
char OpenVekManual(ZoSimpleVek *vek);
ZoSimpleVek *OpenSample(char *name);
char OpenVekSample(ZoSimpleVek *vek);
