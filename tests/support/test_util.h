#pragma once
// Small helpers shared by the tests.
#include <QTemporaryDir>
#include <string>

namespace zotest {
// A temporary folder removed with the object.
struct TempDir {
  QTemporaryDir dir;
  std::string path() const { return dir.path().toStdString(); }
  std::string file(const std::string &name) const { return path() + "/" + name; }
};
}  // namespace zotest
