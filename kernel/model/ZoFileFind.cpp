/*
 * Finds files by name for the kernel: along() joins the leaf to each directory in list order and
 * returns the first path that exists() confirms, or an empty string. The other functions only cut
 * or build strings.
 */
#include "kernel/model/ZoFileFind.h"

#include "wrapper/NxFile.h"

namespace zofind {

bool exists(const std::string &systemPath) {
  if (systemPath.empty()) return false;
  NxPath path(systemPath.c_str());
  if (!path.GetNamestring()) return false;
  NxFile file(&path);
  return file.IsExist();
}

std::string join(const char *directory, const std::string &leaf) {
  std::string out = directory ? directory : "";
  // An empty directory adds no separator, so the leaf comes back alone; "c:\pics" and "a.bmp" give
  // "c:\pics\a.bmp".
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
  return out + leaf;
}

std::string along(NxPath **directories, const std::string &leaf) {
  for (NxPath **d = directories; d && *d; ++d) {
    const char *dir = (*d)->GetNamestring();
    if (!dir) continue;
    std::string candidate = join(dir, leaf);
    if (exists(candidate)) return candidate;
  }
  return {};
}

std::string leafOf(const char *name) {
  if (!name) return {};
  const std::string text = name;
  const auto cut = text.find_last_of("\\/");
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

std::string runtimeVariant(const std::string &leaf) {
  const auto dot = leaf.find_last_of('.');
  // A trailing dot has no letter after it to replace.
  if (dot == std::string::npos || dot + 1 >= leaf.size()) return leaf;
  std::string out = leaf;
  out[dot + 1] = 'x';
  return out;
}

}  // namespace zofind
