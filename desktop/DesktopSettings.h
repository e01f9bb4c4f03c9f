#pragma once
// Settings and directories of the desktop library: every configuration value
// of the system is read here, from the ini sections kept in the registry.
#include <string>

// The product's registry key; ini sections lie under its "INI\" key.
inline constexpr const char *kProductKey = "Software\\Korvalt\\Vekmosaicworks\\4.1\\";
// The host program's registration, whose "Path" value is the install directory.
inline constexpr const char *kAppPathsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZO.EXE";

// One static buffer, overwritten by the next call; null for a missing or
// empty value.
const char *GetINIOption(const char *section, const char *key);
const char *GetZODirectory();
const char *GetZOUsrDirectory();
void ReplaceZODir(std::string &s);
void ReplaceZOUsrDir(std::string &s);

