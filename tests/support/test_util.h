#pragma once
// Small helpers shared by the tests.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace zotest {
// A temporary folder removed with the object.
struct TempDir {
  QTemporaryDir dir;
  std::string path() const { return dir.path().toStdString(); }
  std::string file(const std::string &name) const { return path() + "/" + name; }
};

// A file's bytes (empty when it cannot be read), and a file made of the text.
inline std::string readText(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
inline void writeText(const std::string &file, const std::string &text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Sets an environment variable for the scope and restores it.
class EnvScope {
 public:
  EnvScope(const char *name, const char *value) : name_(name) {
    if (const char *old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvScope() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  EnvScope(const EnvScope &) = delete;
  EnvScope &operator=(const EnvScope &) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Registry stores of the test's own in a temporary folder, machine.reg and
// user.reg, and the user's data: one fresh machine for every start of the
// host in a test.
struct OwnRegistry {
  TempDir dir;
  EnvScope machine{"ZO_MACHINE_REGISTRY", dir.file("machine.reg").c_str()};
  EnvScope user{"ZO_USER_REGISTRY", dir.file("user.reg").c_str()};
  EnvScope userData{"ZO_USER_DATA", dir.file("userdata").c_str()};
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
