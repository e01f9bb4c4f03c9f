#include "desktop/DesktopSettings.h"

#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"

#include "platform/registry/registry.h"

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
  pf::RegistryValue value;
  if (!pf::registryReadValue(pf::RegistryRoot::LocalMachine, path, key, &value)) return nullptr;
  if (value.type == pf::RegistryType::Number)
    iniBuffer = std::to_string(value.number);
  else
    iniBuffer.assign(value.bytes.c_str());  // a string value ends at its first zero byte
  if (iniBuffer.empty()) return nullptr;
  ReplaceZODir(iniBuffer);
  ReplaceZOUsrDir(iniBuffer);
  return iniBuffer.c_str();
}

const char *GetZODirectory() {
  if (zoDirectory.empty()) {
    pf::RegistryValue value;
    if (pf::registryReadValue(pf::RegistryRoot::LocalMachine, kAppPathsKey, "Path", &value) &&
        value.type == pf::RegistryType::String) {
      std::string path(value.bytes.c_str());
      zoDirectory = path.substr(0, path.find(';'));
    }
  }
  return zoDirectory.c_str();
}

const char *GetZOUsrDirectory() {
  if (zoUsrDirectory.empty()) {
    const std::string path = std::string(kProductKey) + "INI\\Vekmosaicworks";
    pf::RegistryValue value;
    if (pf::registryReadValue(pf::RegistryRoot::LocalMachine, path, "ZOUSRDIR", &value)) {
      std::string dir(value.bytes.c_str());
      ReplaceZODir(dir);
      zoUsrDirectory = dir;
    }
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
