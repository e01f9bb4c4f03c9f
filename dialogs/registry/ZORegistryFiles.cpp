/*
 * Replaces a group of files as one step, with helpers that read and write a whole file. Stage has
 * new content written to a second file beside the target and records the pair; Commit then renames
 * the recorded files over their targets in staging order, undoing its work when one fails.
 * Whatever is still recorded when the set is destroyed has its temporary file deleted, so a set
 * dropped without Commit leaves the targets as they were.
 */
#include "dialogs/registry/ZORegistryFiles.h"

#include "platform/file/file.h"
#include "platform/file/pathmap.h"

#include <cstdio>
#include <strings.h>
#include <unistd.h>

namespace {

constexpr const char *kStagedSuffix = ".zonew";
constexpr const char *kKeptSuffix = ".zoold";

// Splits at the last backslash or slash, so "usr\reg/a.tab" gives "usr\reg" and the name "a.tab";
// without a separator the result is empty and the whole path is the name.
std::string directoryOf(const std::string &systemPath, std::string *name) {
  const std::size_t slash = systemPath.find_last_of("\\/");
  if (slash == std::string::npos) {
    if (name) *name = systemPath;
    return {};
  }
  if (name) *name = systemPath.substr(slash + 1);
  return systemPath.substr(0, slash);
}

}  // namespace

bool ZOWriteWholeFile(const std::string &systemPath, const std::string &text) {
  pf::File out;
  if (out.open(systemPath, pf::FileAccess::Create) != pf::FileError::None) return false;
  pf::FileError err = pf::FileError::None;
  const std::int64_t written = out.write(text.data(), text.size(), &err);
  // Closed before any result is judged, so that a failed write releases the file too and a failed
  // close counts as a failed write.
  const bool closed = out.close() == pf::FileError::None;
  return closed && err == pf::FileError::None && written == static_cast<std::int64_t>(text.size());
}

bool ZOReadWholeFile(const std::string &systemPath, std::string *text) { return pf::readWholeFile(systemPath, text); }

void ZORemoveOtherSpellings(const std::string &systemPath) {
  std::string name;
  const std::string dir = directoryOf(systemPath, &name);
  const std::string exact = pf::mapPath(systemPath);
  std::vector<pf::DirectoryEntry> entries;
  if (pf::listDirectory(dir.empty() ? std::string(".") : dir, &entries) != pf::FileError::None) return;
  for (const pf::DirectoryEntry &e : entries) {
    if (e.directory || ::strcasecmp(e.name.c_str(), name.c_str()) != 0) continue;
    const std::string other = dir + "\\" + e.name;
    // An entry that maps to the same path as the argument is the file itself and has to stay.
    if (pf::mapPath(other) != exact) pf::removeFile(other);
  }
}

ZOFileSet::~ZOFileSet() {
  for (const Staged &s : staged_) pf::removeFile(s.temporary);
}

bool ZOFileSet::Stage(const std::string &target, const std::function<bool(const std::string &)> &writer) {
  const std::string temporary = target + kStagedSuffix;
  if (!writer(temporary)) {
    pf::removeFile(temporary);
    failed_ = target;
    return false;
  }
  staged_.push_back({target, temporary});
  return true;
}

bool ZOFileSet::StageText(const std::string &target, const std::string &text) {
  return Stage(target, [&](const std::string &path) { return ZOWriteWholeFile(path, text); });
}

bool ZOFileSet::Commit(std::string *failed) {
  // Renames within one directory, each of which replaces its file whole. The
  // content a rename replaces is kept under a second name (a link, or a copy)
  // until every file is in place, so that a failure part-way puts the earlier
  // ones back.
  struct Replaced {
    std::string target, kept;  // kept empty: there was no file before
  };
  std::vector<Replaced> replaced;
  auto drop = [](const std::string &path) { pf::removeFile(path); };
  auto keep = [](const std::string &target, const std::string &kept) {
    return pf::linkOrCopyFile(target, kept) == pf::FileError::None;
  };
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    const Staged &s = staged_[i];
    std::string kept = s.target + kKeptSuffix;
    // A leftover of that name goes first, so that what is kept is the present content.
    drop(kept);
    bool ok = true;
    if (!pf::pathExists(s.target)) kept.clear();
    else ok = keep(s.target, kept);
    ok = ok && pf::replaceFile(s.temporary, s.target) == pf::FileError::None;
    if (!ok) {
      if (!kept.empty()) drop(kept);
      // With A, B and C staged and B failing, i is 1: A is put back from its kept copy, or removed
      // if it was new, while B and C stay staged for the destructor.
      for (auto r = replaced.rbegin(); r != replaced.rend(); ++r) {
        if (r->kept.empty()) drop(r->target);
        else pf::replaceFile(r->kept, r->target);
      }
      if (failed) *failed = s.target;
      // The staged files not renamed are removed with the set.
      staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
      return false;
    }
    replaced.push_back({s.target, kept});
  }
  for (const Replaced &r : replaced)
    if (!r.kept.empty()) drop(r.kept);
  staged_.clear();
  return true;
}
