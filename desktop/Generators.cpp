/*
 * Turns a single selected vek into an ActiveX control or an executable by running an external
 * generator on its saved file. Both converters go through convert, which checks the selection,
 * asks the user, saves the vek and then starts the program from the installation directory.
 * CZOProcess starts the child and polls it without blocking. The process objects here are local,
 * so a generator still running when its object goes is put on a shared list, which the next Start
 * clears of finished programs.
 */
#include "desktop/Generators.h"

#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ZoBenchResource.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/dialog/dialog.h"
#include "platform/file/pathmap.h"
#include "platform/outside/Zokledger/CRegistryKey.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

extern char **environ;

namespace {

// Programs given up by their objects while still running, waited for later
// so that none stays behind as a zombie.
std::vector<pid_t> &abandoned() {
  static std::vector<pid_t> list;
  return list;
}

void reapAbandoned() {
  auto &list = abandoned();
  for (std::size_t i = 0; i < list.size();) {
    int status = 0;
    // Zero means still running. A finished child, or one that can no longer be waited for, leaves
    // the list; the index then stays, because the next entry has moved into its place.
    if (::waitpid(list[i], &status, WNOHANG) == 0) {
      ++i;
      continue;
    }
    list.erase(list.begin() + static_cast<long>(i));
  }
}

int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Follows the shell's convention: a program ended by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

CZOProcess::CZOProcess(std::string application, std::vector<std::string> arguments)
    : application_(std::move(application)), arguments_(std::move(arguments)) {}

CZOProcess::~CZOProcess() {
  // The child is not stopped. IsRunning also collects one that has just ended, so only a live
  // process goes on the list.
  if (IsRunning()) abandoned().push_back(process_);
}

void CZOProcess::SetDirectory(std::string directory) { directory_ = std::move(directory); }

bool CZOProcess::AddEnvironment(const std::string &variable) {
  const std::size_t equals = variable.find('=');
  if (equals == 0 || equals == std::string::npos || variable.find('\0') != std::string::npos) return false;
  // The block holds strings ending in a zero, with one more zero at its end. Adding "B=2" to
  // "A=1\0\0" removes that last zero and gives "A=1\0B=2\0\0". Names already present are not
  // looked for.
  if (!environment_.empty()) environment_.pop_back();
  environment_.insert(environment_.end(), variable.begin(), variable.end());
  environment_.push_back('\0');
  environment_.push_back('\0');
  return true;
}

int CZOProcess::Start() {
  reapAbandoned();
  // The test also collects an ended child, so the same object can be started again once its
  // program has finished.
  if (IsRunning()) {
    lastError_ = kStillRunning;
    return 0;
  }
  if (arguments_.empty() || (arguments_.front().empty() && application_.empty())) {
    lastError_ = kNoCommand;
    return 0;
  }
  std::vector<char *> argv;
  // The pointers lead into arguments_ and environment_, so neither may change before the spawn
  // call returns.
  for (std::string &a : arguments_) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char *> envp;
  // The bound stops at the closing zero: for "A=1\0B=2\0\0", 9 bytes long, i takes 0 and 4 and
  // ends at 8.
  for (std::size_t i = 0; i + 1 < environment_.size(); i += std::strlen(&environment_[i]) + 1)
    envp.push_back(&environment_[i]);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The directory changes in the child only; this process keeps its own.
  if (!directory_.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory_.c_str());
  pid_t pid = 0;
  // Added variables replace the inherited environment as a whole. Without any, the child gets this
  // process's environment.
  char **env = environment_.empty() ? environ : envp.data();
  const int rc = application_.empty() ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env)
                                      : posix_spawn(&pid, application_.c_str(), &actions, nullptr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // The spawn functions return the error number instead of setting errno.
    lastError_ = rc;
    process_ = 0;
    return 0;
  }
  lastError_ = 0;
  process_ = pid;
  exitCode_ = -1;
  return 1;
}

bool CZOProcess::IsRunning() { return process_ && GetExitCode() == kStillActive; }

int CZOProcess::GetExitCode() {
  if (!process_) return exitCode_;
  int status = 0;
  // A child's status can be collected only once, so process_ is cleared with it and later calls
  // answer from exitCode_. If waiting fails, the code stays at the -1 set by Start.
  const pid_t done = ::waitpid(process_, &status, WNOHANG);
  if (done == 0) return kStillActive;
  if (done < 0) {
    lastError_ = errno;
    process_ = 0;
    return exitCode_;
  }
  exitCode_ = exitCodeOf(status);
  process_ = 0;
  return exitCode_;
}

// ---- the generators -----------------------------------------------------------

namespace {

std::string installationDirectory() {
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  const char *dir = env ? env->GetZODIR() : nullptr;
  return dir ? dir : "";
}

// The directory with the separator the system adds to a directory name.
std::string withSeparator(std::string dir) {
  // "C:\ZO" becomes "C:\ZO\", "C:" stays as it is, and an empty directory becomes ".\..\".
  if (dir.empty()) dir = ".\\..\\";
  if (dir.back() != '\\' && dir.back() != ':') dir += '\\';
  return dir;
}

// Path entries of a ';'-separated system list as POSIX directories.
std::string posixList(const std::string &systemList) {
  std::string out;
  std::size_t from = 0;
  while (from <= systemList.size()) {
    std::size_t to = systemList.find(';', from);
    if (to == std::string::npos) to = systemList.size();
    // Empty entries are dropped, since in a POSIX search path an empty entry means the current
    // directory.
    if (to > from) {
      if (!out.empty()) out += ':';
      out += pf::mapPath(systemList.substr(from, to - from));
    }
    from = to + 1;
  }
  return out;
}

// What a program with a window needs to reach the user's display.
void addDisplayVariables(CZOProcess &process) {
  for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"})
    if (const char *value = std::getenv(name)) process.AddEnvironment(std::string(name) + "=" + value);
}

bool startActiveXGenerator(const std::string &vekFile) {
  const std::string program = pf::mapPath(GeneratorProgramPath("Zoaxforge.exe"));
  CZOProcess process(program, {program, pf::mapPath(vekFile)});
  // The generator runs in the installation's own program directory and, through the variables
  // added below, with a small environment instead of the inherited one.
  process.SetDirectory(pf::mapPath(withSeparator(installationDirectory()) + "Vkit\\Bin"));
  // Only the program search path, as the generator's registration gives it,
  // after the system's own program directories.
  std::string registered;
  CRegistryKey key(1);
  if (key.Open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Zoaxforge.exe") == 0) {
    key.Read("Path", registered);
    key.Close();
  }
  std::string path = "PATH=/usr/bin:/bin";
  if (const std::string extra = posixList(registered); !extra.empty()) path += ":" + extra;
  process.AddEnvironment(path);
  addDisplayVariables(process);
  return process.Start() != 0;
}

bool startExecutableGenerator(const std::string &vekFile) {
  const std::string program = pf::mapPath(GeneratorProgramPath("Zoexeforge.exe"));
  // No directory or variables are set, so this generator inherits both from the desktop.
  CZOProcess process(program, {program, pf::mapPath(vekFile)});
  return process.Start() != 0;
}

char convert(ZoVekList *selection, bool activeX) {
  CZOView *view = TheZOView();
  // The check guarantees exactly one vek that is not null, which the at(0) below relies on.
  if (!EnableEXEConvertMenu(selection) || !view) return 0;
  ZoSimpleVek *vek = selection->at(0);
  const char *saved = vek->get_load_path();
  const UINT question = activeX ? (saved ? 35128 : 35127) : (saved ? 35116 : 35115);
  const std::string text = GetResourceString(question), caption = GetResourceString(35118);
  SetModalOpen(1);
  const int answer = pf::messageBox(view->Window(), text.c_str(), caption.c_str(), pf::mb::OkCancel);
  SetModalOpen(0);
  if (answer != pf::answer::Ok) return 0;
  if (!view->FileSaveVekAs(vek)) return 0;
  // Read again because the save may have given the vek a new path; the earlier value only chose
  // the question.
  const char *file = vek->get_load_path();
  if (!file || !*file) return 0;
  const std::string path(file);
  // 1 means that the generator was started, not that it finished or succeeded.
  return (activeX ? startActiveXGenerator(path) : startExecutableGenerator(path)) ? 1 : 0;
}

}  // namespace

std::string GeneratorProgramPath(const char *program) {
  // A null program gives the directory itself, ending in a backslash.
  return withSeparator(installationDirectory()) + "VKIT\\BIN\\" + (program ? program : "");
}

bool GeneratorPresent(const char *program) {
  // Tests only that the file exists, not that it can be run.
  return ::access(pf::mapPath(GeneratorProgramPath(program)).c_str(), F_OK) == 0;
}

bool EnableEXEConvertMenu(ZoVekList *selection) {
  return selection && selection->length() == 1 && selection->at(0) && !selection->at(0)->isProtected(0x20);
}

bool EnableOCXConvertMenu(ZoVekList *selection) { return EnableEXEConvertMenu(selection); }

char ZoOCXConverter(ZoVekList *selection) { return convert(selection, true); }
char ZoEXEConverter(ZoVekList *selection) { return convert(selection, false); }
