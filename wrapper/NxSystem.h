#pragma once
// The wrapper's services to its surroundings: configuration values, the
// start-up picture, online help, system metrics and colours, the system's
// language, double-byte text helpers, word lists, file search, byte order.
#include "wrapper/NxObject.h"

class NxColor;
class NxPath;

// The desktop library's reader of configuration values and its registered
// installation directory (bound when the libraries are loaded).
const char *GetINIOption(const char *section, const char *key);
const char *GetZODirectory();

const char *NxGetEnvironment(const char *section, const char *key);
// Whether off-screen capture is on; the view tree sets it.
char &NxVisualEffectFlag();

// Loads a library that a setting names, only from inside the installation
// directory (a bare name lies in it): settings must not run other code. The
// platform handle, or null.
void *NxLoadInstalledLibrary(const char *name);
void NxStartProfile();
void NxEndProfile();

void NxPopupOnlineHelp(char *file, char *key);
void NxCloseOnlineHelp();

enum NXSSIZETYPE { NXSSIZE_VSCROLLWIDTH = 0, NXSSIZE_HSCROLLHEIGHT = 1, NXSSIZE_HTHUMBWIDTH = 2, NXSSIZE_VTHUMBHEIGHT = 3, NXSSIZE_SCREENWIDTH = 4 };
enum NXSCOLORTYPE {
  NXSCOLOR_BTNFACE = 0,
  NXSCOLOR_BTNSHADOW = 1,
  NXSCOLOR_SCROLLBAR = 2,
  NXSCOLOR_WINDOWFRAME = 3,
  NXSCOLOR_BTNHIGHLIGHT = 4,
  NXSCOLOR_BLACK = 5,
  NXSCOLOR_LIGHTGRAY = 6,
  NXSCOLOR_GRAY = 7,
  NXSCOLOR_WHITE = 8,
};
int NxGetSystemFontSize();
int NxGetSystemSize(NXSSIZETYPE kind);
NxColor *NxGetSystemColor(NXSCOLORTYPE kind);

char IsWindowsLangJapan();
char IsWindowsOSNT();

char NxIsMbyteLead(char *p);
char NxIsMbyteTrail(char *p);
int NxIsMbyteType(const unsigned char *text, unsigned index);
char *NxMbyteStrchr(const unsigned char *text, unsigned short ch);
char NxIsExistSpace(const unsigned char *text);
char *isExistChar(char *text, int ch);
char NxDelSpaceFrontBack(char *text);

void NxGetOptionList(int *count, char ***list, char *text, char *delimiters);

NxPath *NxMakeSearchName(NxPath *name, NxPath **directories);
NxPath *search_in_directories(const char *text, NxPath **directories);
char file_exists(const char *text);

enum BYTEORDER { BYTEORDER_NONE = 0, BYTEORDER_SWAP = 1 };
char NxFixByteOrder(void *data, unsigned size, BYTEORDER order);
