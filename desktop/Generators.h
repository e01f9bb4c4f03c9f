#pragma once
// The generators: programs shipped beside the system that turn one saved vek
// into a stand-alone product. The desktop saves the vek, starts the program
// with the vek file and does not wait for it.
#include <sys/types.h>

#include <string>
#include <vector>

class ZoVekList;

// A child program started with an argument vector: no shell and no command
// line to be split again, so a file name with blanks or quotes reaches the
// program as one argument. One object per start.
class CZOProcess {
 public:
  // Errors of Start besides the system's error codes.
  static constexpr int kStillRunning = -10, kNoCommand = -11;
  // The exit code while the program runs, as the system reports it.
  static constexpr int kStillActive = 259;

  // The program's path (a POSIX path; empty: the first argument, searched
  // along PATH) and its arguments, the first one the program's own name.
  CZOProcess(std::string application, std::vector<std::string> arguments);
  ~CZOProcess();
  CZOProcess(const CZOProcess &) = delete;
  CZOProcess &operator=(const CZOProcess &) = delete;

  // The program's working directory (a POSIX path); empty: the caller's.
  void SetDirectory(std::string directory);
  // Appends NAME=value to the program's own environment, which replaces the
  // caller's once one string is given; false for a string without a name.
  bool AddEnvironment(const std::string &variable);
  // Non-zero when the program was started.
  int Start();
  bool IsRunning();
  int GetExitCode();
  int GetLastError() const { return lastError_; }

 private:
  std::string application_;
  std::vector<std::string> arguments_;
  std::string directory_;
  // Strings ended by 0, the block by one more 0; empty: the caller's.
  std::vector<char> environment_;
  pid_t process_ = 0;
  int exitCode_ = -1;
  int lastError_ = 0;
};

// The generator program's path as the system names it: the installation
// directory, "VKIT\BIN\" and the program's file name ("Zoaxforge.exe").
std::string GeneratorProgramPath(const char *program);
// True when the generator's program file exists.
bool GeneratorPresent(const char *program);

// Exactly one selected vek whose protection allows saving.
bool EnableEXEConvertMenu(ZoVekList *selection);
bool EnableOCXConvertMenu(ZoVekList *selection);

// Save the selected vek, then start the ActiveX-control or the executable
// generator on its file; true when the program was started.
extern "C" char ZoOCXConverter(ZoVekList *selection);
extern "C" char ZoEXEConverter(ZoVekList *selection);
