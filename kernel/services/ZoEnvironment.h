#pragma once
// The kernel's settings for the life of the process: the installation
// directory, the directory lists, the snapshot to open, the user language,
// run-time mode and the switches. Command-line options win over the
// product's ini section, which wins over the defaults.
#include "platform/base/types.h"

class NxPath;
struct ZoEnvironmentImpl;

enum ZoLanguage : std::int32_t { ZO_JAPANESE = 0, ZO_ENGLISH = 1 };

class ZoEnvironment {
 public:
  ZoEnvironment();
  ~ZoEnvironment();
  ZoEnvironment(const ZoEnvironment &) = delete;
  ZoEnvironment &operator=(const ZoEnvironment &) = delete;

  char SetZoEnvironment(int argc, char **argv);
  void CheckLanguage();
  void SetRunTimeMode(char on);

  char *GetTool();
  char *GetSnapshot();
  char *GetZODIR();
  NxPath **GetZOSNAPSHOTPATH();
  NxPath **GetZOLOADPATH();
  NxPath **GetZOUSRTBXDIR();
  NxPath **GetZOMESSAGEPATH();
  NxPath **GetZOICONPATH();
  NxPath **GetZOVEKLIBPATH();
  NxPath **GetZOBITMAPPATH();
  NxPath **GetZOTIFFPATH();
  NxPath **GetZOMANPATH();
  NxPath **GetZOBLTINPATH();
  char *GetVersion();
  char IsRunTime();
  char IsNoBackup();
  char IsCheckCode();
  ZoLanguage GetLanguage();
  char GetSelectMode();
  char GetVersionSave(const char *version);

 private:
  void analyze_zo_option(int argc, char **argv);
  char set_default_environment();
  void load_zo_ini_file();
  char analyze_desktop_color(const char *text);

  ZoEnvironmentImpl *d;
};

// The loop setting of the propagation ("-noloopcheck").
char &ZoNoLoopCheck();
// The load-timing log ("-counttime") and the drive it is written to.
char &ZoCountLoadTime();
char &ZoCountLoadTimeDrive();
