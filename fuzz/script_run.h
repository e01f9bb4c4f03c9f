#pragma once
// What the script targets need to run what they compile. A random program
// can name any file, and the fuzzer runs as the developer, so the process is
// confined with Landlock before the first input: it may read the system's
// directories and the build tree, and write only in its scratch directory
// (the working directory of every run, emptied before each input), the
// corpus directories it was given and the directory of its artifacts. On a
// kernel without Landlock the programs are only compiled, and the target says so.
//
// A run is bounded in time by the engine's own stop check: past the
// deadline, a timer posts the stop key the check looks for (Escape), so the
// run ends with its run error. Boxes a run opens (BASIC's MsgBox) are
// answered at once. Memory is bounded by the engine's own bounds on texts
// and dictionaries.
#include "fuzz/desktop_fakes.h"
#include "kernel/model/ZoDictionary.h"
#include "script/engine/ZoMachine.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzzrun {

// The longest a run goes on before it is stopped.
inline constexpr auto kRunTime = std::chrono::milliseconds(100);

[[noreturn]] inline void refuse(const char *why) {
  std::fprintf(stderr, "script fuzz target: %s; programs are not run without the confinement\n", why);
  std::_Exit(1);
}

inline std::string scratch() {
  static const std::string dir = [] {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) refuse("the program's own path is unknown");
    exe[n] = 0;
    const std::filesystem::path self(exe);
    return (self.parent_path() / ("scratch_" + self.filename().string())).string();
  }();
  return dir;
}

// Empties the scratch directory (every run starts in a fresh one).
inline void emptyScratch() {
  std::error_code ignored;
  for (const auto &entry : std::filesystem::directory_iterator(scratch(), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

inline void addRule(int ruleset, const std::string &path, __u64 rights) {
  const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return;  // a directory this system does not have
  landlock_path_beneath_attr rule{};
  rule.allowed_access = rights;
  rule.parent_fd = fd;
  // A file takes only the rights a file can have.
  if (!std::filesystem::is_directory(path))
    rule.allowed_access &= LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE;
  const long r = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
  ::close(fd);
  if (r != 0) refuse("a Landlock rule was refused");
}

// Confines the process as described above; argv is libFuzzer's, given
// -artifact_prefix (a directory beside the program) when it names none, so
// that its working directory is never opened to the runs.
// Whether the programs may run: only once the process is confined.
inline bool &confined() {
  static bool yes = false;
  return yes;
}

inline void confine(int *argcp, char ***argvp) {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) {
    // Compiling needs no confinement; running does, so it is left out and said.
    std::fprintf(stderr, "script fuzz target: the kernel has no Landlock; programs are compiled and not run\n");
    return;
  }
  const __u64 read = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
  __u64 all = read | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
              LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
              LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
              LANDLOCK_ACCESS_FS_MAKE_SYM;
  // Truncating needs the file opened for writing, which the rules decide.
  if (abi >= 2) all |= LANDLOCK_ACCESS_FS_REFER;
  std::error_code ignored;
  std::filesystem::create_directories(scratch(), ignored);
  emptyScratch();
  landlock_ruleset_attr attr{};
  attr.handled_access_fs = all;
  const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
  if (ruleset < 0) refuse("no Landlock rule set could be made");
  // Read: the system (libraries, Qt's plugins and fonts, /proc for the
  // sanitizers) and the build tree the program lies in. Not /dev, so a run
  // never waits on a terminal; the two devices the process needs are named.
  for (const char *dir : {"/usr", "/lib", "/lib64", "/etc", "/proc", "/sys", "/var/cache/fontconfig", "/dev/urandom"})
    addRule(ruleset, dir, read);
  addRule(ruleset, "/dev/null", read | LANDLOCK_ACCESS_FS_WRITE_FILE);
  const std::filesystem::path tree = std::filesystem::path(scratch()).parent_path();
  addRule(ruleset, tree.string(), read);
  // The sanitizers' suppression files, read at exit.
  for (const char *variable : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const std::string options = std::getenv(variable) ? std::getenv(variable) : "";
    const std::size_t at = options.find("suppressions=");
    if (at != std::string::npos) addRule(ruleset, options.substr(at + 13, options.find(':', at) - at - 13), read);
  }
  addRule(ruleset, scratch(), all);
  // libFuzzer's corpus directories and inputs (its arguments that are not
  // options) and where it writes its artifacts.
  bool named = false;
  for (int i = 1; i < *argcp; ++i) named = named || std::strncmp((*argvp)[i], "-artifact_prefix=", 17) == 0;
  if (!named) {
    const std::string dir = (tree / "artifacts").string();
    std::filesystem::create_directories(dir, ignored);
    auto **args = new char *[*argcp + 2];
    std::copy(*argvp, *argvp + *argcp, args);
    args[*argcp] = strdup(("-artifact_prefix=" + dir + "/").c_str());
    args[*argcp + 1] = nullptr;
    ++*argcp;
    *argvp = args;
  }
  const int argc = *argcp;
  char **argv = *argvp;
  std::string artifacts;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-artifact_prefix=", 0) == 0)
      artifacts = std::filesystem::path(a.substr(17)).parent_path().string();
    else if (a[0] != '-')
      addRule(ruleset, a, std::filesystem::is_directory(a) ? all : read);
  }
  addRule(ruleset, artifacts.empty() ? "." : artifacts, all);
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) refuse("no_new_privs could not be set");
  if (syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) refuse("Landlock could not confine the process");
  confined() = true;
  ::close(ruleset);
  // A run starts in the scratch directory, so relative names land there.
  if (chdir(scratch().c_str()) != 0) refuse("the scratch directory cannot be entered");
}

// Answers boxes a run opens and, once the run has gone on past its
// deadline, posts the stop key to the engine's check.
class Watch : public QObject {
 public:
  Watch() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  }
  void begin() {
    began_ = std::chrono::steady_clock::now();
    timer_.start();
  }
  void end() { timer_.stop(); }

 private:
  void tick() {
    if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) box->reject();
    if (std::chrono::steady_clock::now() - began_ > kRunTime)
      QCoreApplication::postEvent(qApp, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  }
  QTimer timer_;
  std::chrono::steady_clock::time_point began_;
};

// Confines the process and starts Qt under the offscreen platform, once.
inline Watch &start(int *argc, char ***argv) {
  confine(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int qtArgc = 1;
  static char name[] = "fuzz";
  static char *qtArgv[] = {name, nullptr};
  new QApplication(qtArgc, qtArgv);
  static Watch *watch = new Watch;
  return *watch;
}

// Argument cells for a function's parameters, one value of each type.
struct Arguments {
  double number = 3;
  unsigned char byte = 1;
  char text[4] = "ab";
  char *string = text;
  ZoDictionary table;
  ZoDictionary *dictionary = &table;
  ZoBasicObject *object = nullptr;
  std::vector<ZO_SCRIPT_NS::Datum> cells;

  explicit Arguments(const ZO_SCRIPT_NS::Symtab *function) {
    using namespace ZO_SCRIPT_NS;
    for (const SymLocal *l = function->locals; l; l = l->next) {
      if (l->token != TK_PARAM) continue;
      void *value = nullptr;
      switch (l->type) {
        case IT_NUMBER: value = &number; break;
        case IT_CHAR:
        case IT_BOOLEAN: value = &byte; break;
        case IT_STRING: value = &string; break;
        case IT_DICTIONARY: value = &dictionary; break;
        default: value = &object; break;
      }
      Datum d{};
      d.type = l->type;
      d.flag = DF_REFERENCE;
      d.value = value;
      cells.push_back(d);
    }
  }
};

// Runs every function of the compiled symbols once, each with its own
// arguments, through run(name, argc, args); the scratch directory is emptied
// before.
template <class Run>
void runAll(Watch &watch, ZO_SCRIPT_NS::Symtab *symbols, Run run) {
  using namespace ZO_SCRIPT_NS;
  if (!confined()) return;
  emptyScratch();
  std::vector<Symtab *> functions;
  for (Symtab *f = firstFunction(symbols); f; f = firstFunction(f->next))
    if (f->position != 0) functions.push_back(f);
  for (Symtab *f : functions) {
    Arguments args(f);
    watch.begin();
    run(f->name, static_cast<int>(args.cells.size()), args.cells.data());
    watch.end();
  }
  // What a run left queued (a stop key posted past its end) goes.
  QCoreApplication::removePostedEvents(nullptr, QEvent::KeyPress);
}

}  // namespace fuzzrun
