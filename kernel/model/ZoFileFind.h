#pragma once
// Kernel-internal: finding a file by name along the environment's search
// paths, as the icon, anchor and dynamic-load veks look for theirs.
#include "wrapper/NxPath.h"

#include <string>

class NxPath;

namespace zofind {
// True when the file of the system path exists.
bool exists(const std::string &systemPath);
// The directory joined with the leaf, one backslash between them.
std::string join(const char *directory, const std::string &leaf);
// The first directory of the null-terminated list that holds the leaf; the
// full system path found, or empty.
std::string along(NxPath **directories, const std::string &leaf);
// The name's last component: the name as a path's base and type, or what
// follows its last backslash or slash when it does not parse as a path.
std::string leafOf(const char *name);
// The name with its type's first letter replaced by 'x' ("vek" gives "xek");
// the name unchanged when it has no type.
std::string runtimeVariant(const std::string &leaf);
}  // namespace zofind
