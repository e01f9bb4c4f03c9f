#pragma once
// A copy of the installation's own files (not the program and its libraries)
// in a folder, for a start from an installation that a test may change.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace zotest {
inline void copyTree(const QString &from, const QString &to) {
  QDir().mkpath(to);
  const QDir source(from);
  for (const QString &name : source.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString path = from + "/" + name;
    if (QFileInfo(path).isDir())
      copyTree(path, to + "/" + name);
    else if (!name.endsWith(".so") && name != "zo")
      QFile::copy(path, to + "/" + name);
  }
}
}  // namespace zotest
