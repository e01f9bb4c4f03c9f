#include "desktop/SnapshotNumbers.h"

#include "desktop/DesktopGlobals.h"
#include "desktop/DesktopSettings.h"
#include "platform/outside/Zokledger/CRegistryKey.h"
#include "platform/qt/qtstring.h"

#include <QApplication>
#include <QWidget>

#include <cstring>
#include <string>

namespace {

constexpr std::size_t kNumbers = 254;
std::string table(kNumbers, '0');
std::string claims(kNumbers, '0');

std::string tableKey() { return std::string(kProductKey) + "SnpAllocTable\\"; }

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
  CRegistryKey key(0);
  if (first) claims.assign(kNumbers, '0');
  readTable(key, first);
  if (first && !IsStartingZO(GetDeskTopResourceHandle())) table.assign(kNumbers, '0');
  std::size_t n = table.find('0');
  if (n == std::string::npos) n = 0;
  table[n] = '1';
  claims[n] = '1';
  writeTable(key);
  return static_cast<int>(n);
}

}  // namespace

// The product's windows are counted by their titles. Only this process's
// windows can be seen, so another instance is known only through its own
// windows' titles when they are shown here.
bool IsStartingZO(HINSTANCE) {
  const char *name = DefaultTitleName();
  if (!name || !*name || !qApp) return false;
  const QString title = pf::toQString(name);
  int count = 0;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isWindow() && w->windowTitle().left(64).contains(title)) ++count;
  return count > 1;
}

int InitSnpAllocTable() { return claim(true); }
int AssignSnpNumber() { return claim(false); }

void ReleaseSnpAllocTable() {
  CRegistryKey key(0);
  if (!readTable(key, false)) return;
  for (std::size_t i = 0; i < kNumbers; ++i)
    if (claims[i] == '1') table[i] = '0';
  claims.assign(kNumbers, '0');
  writeTable(key);
}
