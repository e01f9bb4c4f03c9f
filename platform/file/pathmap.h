#pragma once
// System paths (multibyte text in the system code page, backslashes, an
// optional drive letter) and the POSIX paths (UTF-8) they stand for.
//
// A drive letter stands for the directory named by the environment variable
// ZO_DRIVE_<letter>, else for "/". Stored files name things without regard
// to case, so a component that does not exist as spelled is matched against
// its directory's entries without regard to case.
#include <string>
#include <string_view>

namespace pf {

// The POSIX path of a system path, each component that does not exist as
// spelled replaced by an existing entry of its directory that differs only in
// case. Components past the first one that matches nothing stay as spelled.
std::string mapPath(std::string_view systemPath);

// The same mapping without looking at the disk.
std::string mapPathLiteral(std::string_view systemPath);

// A POSIX path (UTF-8) as a system path: slashes become backslashes, and a
// path under a drive's root (ZO_DRIVE_<letter>) gets that drive letter.
std::string toSystemPath(std::string_view posixPath);

// The directory a drive letter stands for.
std::string driveRoot(char letter);

// False when the system path begins with a drive letter whose directory does
// not exist (the drive "is not ready").
bool driveAvailable(std::string_view systemPath);

}  // namespace pf
