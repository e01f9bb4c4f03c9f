#pragma once
// System paths (multibyte text in the system code page, backslashes, an
// optional drive letter) and the POSIX paths (UTF-8) they stand for.
//
// A drive letter stands for the directory named by the environment variable
// ZO_DRIVE_<letter>, else for "/". Stored files name things without regard
// to case, so a component that does not exist as spelled is matched against
// its directory's entries without regard to case.
//
// The installation directory is read-only to the program. Once the host has
// named it (setInstallationDirectory), every path under it also stands for the
// same relative path under the user's data directory: a file there is read in
// front of the installation's own, and every write under the installation
// goes there instead. Directories are listed as the union of both.
#include <string>
#include <string_view>

namespace pf {

// The POSIX path of a system path, each component that does not exist as
// spelled replaced by an existing entry of its directory that differs only in
// case. Components past the first one that matches nothing stay as spelled.
std::string mapPath(std::string_view systemPath);

// The POSIX path a write to the system path goes to: under the installation,
// the user's data directory, its missing parent directories made.
std::string mapPathForWrite(std::string_view systemPath);

// The same mapping without looking at the disk (and without the user's data).
std::string mapPathLiteral(std::string_view systemPath);

// A POSIX path (UTF-8) as a system path: slashes become backslashes, and a
// path under a drive's root (ZO_DRIVE_<letter>) gets that drive letter.
std::string toSystemPath(std::string_view posixPath);

// A path as a user typed or pasted it into a field (system text): in POSIX
// form ("/tmp/out/a.vek", "~/a.vek") it becomes a system path; a path in the
// system's own form, or a plain name, stays as it is.
std::string typedPath(std::string_view text);

// The directory a drive letter stands for.
std::string driveRoot(char letter);

// False when the system path begins with a drive letter whose directory does
// not exist (the drive "is not ready").
bool driveAvailable(std::string_view systemPath);

// The POSIX directory a file dialog shows for a system directory: under the
// installation, the user's own counterpart once the user has kept files there
// (what the user saved is what the user looks for), else the directory itself.
std::string browseDirectory(std::string_view systemPath);

// The user's data directory: $ZO_USER_DATA, else
// $XDG_DATA_HOME/vekmosaicworks (default ~/.local/share/vekmosaicworks).
std::string userDataDirectory();

// Names the installation directory (a system path; empty for none), read in
// the user's data directory's shadow from now on.
void setInstallationDirectory(std::string_view systemPath);

// Where a POSIX path lies under the installation directory: true with the
// relative path ("" for the directory itself) when it does.
bool underInstallation(const std::string &posixPath, std::string *relative);

// The POSIX path under the user's data directory that stands for a relative
// path of the installation, components matched without regard to case.
std::string userDataPath(const std::string &relative);

}  // namespace pf
