#include "desktop/SnapshotNumbers.h"

#include "desktop/DesktopGlobals.h"
#include "desktop/DesktopSettings.h"
#include "platform/outside/Zokledger/CRegistryKey.h"
#include "platform/qt/qtstring.h"
#include "platform/registry/registry.h"

#include <QApplication>
#include <QWidget>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kNumbers = 254;
std::string table(kNumbers, '0');
std::string claims(kNumbers, '0');

std::string tableKey() { return std::string(kProductKey) + "SnpAllocTable\\"; }

// Instances that share a user store share its table. Beside the store lie a
// lock file that makes reading, changing and writing the table one step for
// all of them,
// and one file per running instance, locked for as long as it runs, so that
// an instance can tell whether others run whatever windows it can see.
std::string storeFile() { return pf::registryFile(pf::RegistryRoot::CurrentUser); }
std::string instancePrefix() {
  const std::string store = storeFile();
  const std::size_t slash = store.rfind('/');
  return (slash == std::string::npos ? store : store.substr(slash + 1)) + ".instance.";
}
std::string storeDirectory() {
  const std::string store = storeFile();
  const std::size_t slash = store.rfind('/');
  return slash == std::string::npos ? std::string(".") : store.substr(0, slash);
}

int instanceFd = -1;
// Set while the table lock is held: only then may files be cleared away.
bool tableLocked = false;
std::string instancePath;

class TableLock {
 public:
  TableLock() {
    const std::string dir = storeDirectory();
    ::mkdir(dir.c_str(), 0700);
    fd_ = ::open((storeFile() + ".snplock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    tableLocked = true;
  }
  ~TableLock() {
    tableLocked = false;
    if (fd_ >= 0) ::close(fd_);
  }
  TableLock(const TableLock &) = delete;
  TableLock &operator=(const TableLock &) = delete;

 private:
  int fd_ = -1;
};

// The numbers an instance file lists ('1' at each claimed one): those of an
// instance that ended without giving them back are free again.
void freeNumbersOf(int fd) {
  char listed[kNumbers];
  const ssize_t n = ::pread(fd, listed, kNumbers, 0);
  for (ssize_t i = 0; i < n; ++i)
    if (listed[i] == '1') table[static_cast<std::size_t>(i)] = '0';
}

// True when an instance file other than this process's is held by a running
// instance; the files of instances that ended without clearing up go, and
// so do the numbers they list.
bool otherInstanceRuns() {
  const std::string dir = storeDirectory(), prefix = instancePrefix();
  const std::string own = prefix + std::to_string(::getpid());
  DIR *d = ::opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent *e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0 || name == own) continue;
    const std::string path = dir + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      found = true;
    } else if (tableLocked) {
      freeNumbersOf(fd);
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(d);
  return found;
}

void registerInstance() {
  if (instanceFd >= 0) return;
  instancePath = storeDirectory() + "/" + instancePrefix() + std::to_string(::getpid());
  instanceFd = ::open(instancePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (instanceFd >= 0 && ::flock(instanceFd, LOCK_EX | LOCK_NB) != 0) {
    ::close(instanceFd);
    instanceFd = -1;
  }
}

void unregisterInstance() {
  if (instanceFd < 0) return;
  ::unlink(instancePath.c_str());
  ::close(instanceFd);
  instanceFd = -1;
}

// Reads the stored table over the one in memory; false when the key does not open.
bool readTable(CRegistryKey &key, bool emptyIsFree) {
  if (key.Open(HKEY_CURRENT_USER, tableKey().c_str()) != 0) return false;
  std::string value;
  key.Read("SnpFile", value);
  key.Close();
  if (value.size() > kNumbers) value.resize(kNumbers);
  if (value.empty()) {
    if (emptyIsFree) table.assign(kNumbers, '0');
    return true;
  }
  // A short value leaves the numbers past its end as they were.
  table.replace(0, value.size(), value);
  return true;
}

void writeTable(CRegistryKey &key) {
  if (key.Open(HKEY_CURRENT_USER, tableKey().c_str()) != 0) return;
  key.Write("SnpFile", table.c_str());
  key.Close();
}

int claim(bool first) {
  TableLock lock;
  CRegistryKey key(0);
  if (first) claims.assign(kNumbers, '0');
  readTable(key, first);
  otherInstanceRuns();
  if (first) {
    if (!IsStartingZO(GetDeskTopResourceHandle())) table.assign(kNumbers, '0');
    registerInstance();
  }
  std::size_t n = table.find('0');
  if (n == std::string::npos) n = 0;
  table[n] = '1';
  claims[n] = '1';
  writeTable(key);
  // The instance file lists this instance's numbers, for whoever finds it
  // ended without giving them back.
  if (instanceFd >= 0) (void)!::pwrite(instanceFd, claims.data(), kNumbers, 0);
  return static_cast<int>(n);
}

}  // namespace

// Another instance shows its main window here, or holds its instance file.
bool IsStartingZO(HINSTANCE) {
  const char *name = DefaultTitleName();
  if (name && *name && qApp) {
    const QString title = pf::toQString(name);
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->isWindow() && w->windowTitle().left(64).contains(title)) ++count;
    if (count > 1) return true;
  }
  return otherInstanceRuns();
}

int InitSnpAllocTable() { return claim(true); }
int AssignSnpNumber() { return claim(false); }

void ReleaseSnpAllocTable() {
  TableLock lock;
  CRegistryKey key(0);
  if (readTable(key, false)) {
    for (std::size_t i = 0; i < kNumbers; ++i)
      if (claims[i] == '1') table[i] = '0';
    writeTable(key);
  }
  claims.assign(kNumbers, '0');
  unregisterInstance();
}
