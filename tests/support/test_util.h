#pragma once
// Small helpers shared by the tests.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <string>

namespace zotest {
// A temporary folder removed with the object.
struct TempDir {
  QTemporaryDir dir;
  std::string path() const { return dir.path().toStdString(); }
  std::string file(const std::string &name) const { return path() + "/" + name; }
};

// Serves events until the condition holds or the time is up; machines under
// load deliver timers late, so positive checks wait rather than sleep.
template <typename Condition>
bool waitUntil(Condition condition, int milliseconds = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > milliseconds) return false;
    QTest::qWait(5);
  }
  return true;
}
}  // namespace zotest
