#include "desktop/DesktopSettings.h"

#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"

#include "platform/outside/Zokledger/CRegistryKey.h"

#include <cstring>

namespace {

std::string iniBuffer;
std::string zoDirectory;
std::string zoUsrDirectory;

// A directory without its trailing backslash; a drive root ("C:\") keeps it.
std::string withoutTrailingBackslash(std::string d) {
  const bool driveRoot = d.size() == 3 && d[1] == ':' && d[2] == '\\';
  if (!driveRoot && !d.empty() && d.back() == '\\') d.pop_back();
  return d;
}

void replaceAll(std::string &s, const char *placeholder, const std::string &with) {
  const std::size_t n = std::strlen(placeholder);
  for (std::size_t at = s.find(placeholder); at != std::string::npos; at = s.find(placeholder, at + with.size()))
    s.replace(at, n, with);
}

}  // namespace

const char *GetINIOption(const char *section, const char *key) {
  if (!section || !key) return nullptr;
  const std::string path = std::string(kProductKey) + "INI\\" + section;
  CRegistryKey reg(1);
  if (reg.Open(HKEY_LOCAL_MACHINE, path.c_str()) != 0) return nullptr;
  iniBuffer.clear();
  reg.Read(key, iniBuffer);
  reg.Close();
  if (iniBuffer.empty()) return nullptr;
  ReplaceZODir(iniBuffer);
  ReplaceZOUsrDir(iniBuffer);
  return iniBuffer.c_str();
}

// Read from the store on every call: the host learns a moved installation
// there at start, after an earlier start in the process may have asked.
const char *GetZODirectory() {
  zoDirectory.clear();
  CRegistryKey reg(1);
  if (reg.Open(HKEY_LOCAL_MACHINE, kAppPathsKey) == 0) {
    std::string path;
    reg.Read("Path", path);
    reg.Close();
    zoDirectory = path.substr(0, path.find(';'));
  }
  return zoDirectory.c_str();
}

const char *GetZOUsrDirectory() {
  zoUsrDirectory.clear();
  const std::string path = std::string(kProductKey) + "INI\\Vekmosaicworks";
  CRegistryKey reg(1);
  if (reg.Open(HKEY_LOCAL_MACHINE, path.c_str()) == 0) {
    std::string dir;
    reg.Read("ZOUSRDIR", dir);
    reg.Close();
    ReplaceZODir(dir);
    zoUsrDirectory = dir;
  }
  return zoUsrDirectory.c_str();
}

void ReplaceZODir(std::string &s) {
  if (s.find("$(ZODIR)") == std::string::npos) return;
  // The kernel's install directory once it knows one (it may come from -ZODIR).
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  const char *dir = env && env->GetZODIR() && *env->GetZODIR() ? env->GetZODIR() : GetZODirectory();
  replaceAll(s, "$(ZODIR)", withoutTrailingBackslash(dir));
}

void ReplaceZOUsrDir(std::string &s) {
  if (s.find("$(ZOUSRDIR)") == std::string::npos) return;
  std::string dir = GetZOUsrDirectory();
  dir = dir.empty() ? withoutTrailingBackslash(GetZODirectory()) + "\\usr" : withoutTrailingBackslash(dir);
  replaceAll(s, "$(ZOUSRDIR)", dir);
}
