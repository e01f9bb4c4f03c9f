#pragma once
// The files one registry OK replaces, replaced together: each new content is
// written whole beside its file first, and only when every one of them was
// written are they renamed into place. A failed write changes no file, and a
// rename that fails puts back the files replaced before it.
#include <functional>
#include <string>
#include <vector>

class ZOFileSet {
 public:
  ZOFileSet() = default;
  ZOFileSet(const ZOFileSet &) = delete;
  ZOFileSet &operator=(const ZOFileSet &) = delete;
  // Removes what was staged and not committed.
  ~ZOFileSet();

  // Writes the new content of the file (a system path) through the writer,
  // which is given the path to write; false when it failed.
  bool Stage(const std::string &target, const std::function<bool(const std::string &)> &writer);
  bool StageText(const std::string &target, const std::string &text);
  // The staged contents in place of their files; the file that could not be
  // replaced in *failed.
  bool Commit(std::string *failed);
  // The file whose staging failed last.
  const std::string &Failed() const { return failed_; }

 private:
  struct Staged {
    std::string target, temporary;
  };
  std::vector<Staged> staged_;
  std::string failed_;
};

// Writes the text as the file's whole content (temporary and rename).
bool ZOWriteWholeFile(const std::string &systemPath, const std::string &text);
// The file's bytes; false when it cannot be read.
bool ZOReadWholeFile(const std::string &systemPath, std::string *text);
// Removes the other spellings (by case) of the file's name in its directory,
// so that a reader that looks for the name without regard to case finds
// only this one.
void ZORemoveOtherSpellings(const std::string &systemPath);
