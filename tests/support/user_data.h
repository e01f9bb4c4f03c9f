#pragma once
// What the product keeps for the user beside a test's installation copy.
//
// Every entry under a directory with its kind, inode, change time and bytes,
// to tell that nothing under it changed (root writes where permissions say
// no, so a read-only copy is checked by comparing, not by trusting).
#include "tests/support/test_util.h"

#include <QDir>
#include <QDirIterator>

#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>

namespace zotest {

inline std::map<std::string, std::string> treeSnapshot(const std::string &dir) {
  std::map<std::string, std::string> files;
  QDirIterator it(QString::fromStdString(dir), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const std::string path = it.next().toStdString();
    struct stat st {};
    ::lstat(path.c_str(), &st);
    std::string facts = std::to_string(st.st_mode) + ":" + std::to_string(st.st_ino) + ":" +
                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode)) facts += ":" + readText(path);
    files[path] = facts;
  }
  return files;
}

// The file the product reads for a path of the installation: the user's copy
// (in the user's data directory of the test) when there is one.
inline std::string storedFile(const std::string &home, const std::string &relative) {
  const char *data = std::getenv("ZO_USER_DATA");
  const std::string mine = std::string(data ? data : "") + "/" + relative;
  struct stat st {};
  return data && ::stat(mine.c_str(), &st) == 0 ? mine : home + "/" + relative;
}

}  // namespace zotest
