#pragma once
// Files and directories named by system paths (see pathmap.h), with the
// errors the system distinguishes. A file opened to be created anew is
// written to a temporary file beside it and replaces the old one when closed,
// so that an interrupted write never leaves a half-written file behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// Platform errors, numbered as the system numbers them.
enum class FileError : std::uint32_t {
  None = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  InvalidAccess = 12,
  WriteProtect = 19,
  NotReady = 21,
  General = 31,
  SharingViolation = 32,
  FileExists = 80,
  CannotMake = 82,
  DiskFull = 112,
  InvalidName = 123,
  DirNotEmpty = 145,
  AlreadyExists = 183,
};

// The platform error an errno value stands for.
FileError fileErrorFromErrno(int err);

enum class FileAccess {
  Read,             // existing file, reading
  Create,           // new content, reading and writing; replaces the file at close
  Append,           // existing or new file, writing in place
  AppendReadWrite,  // the same, reading allowed
};

class File {
 public:
  File() = default;
  ~File();  // closes, like close()
  File(const File &) = delete;
  File &operator=(const File &) = delete;

  FileError open(std::string_view systemPath, FileAccess access);
  bool isOpen() const { return fd_ >= 0; }
  // Closes; a file opened with Create then replaces its target, unless a
  // write to it failed (the write's error is answered).
  FileError close();
  // Closes a file opened with Create without replacing its target: what was
  // written goes (a file written in place stays as it is).
  void discard();
  // -1 on failure, with the error in *err.
  std::int64_t read(void *buffer, std::size_t count, FileError *err);
  // Writes all bytes unless an error stops it; the count written.
  std::int64_t write(const void *buffer, std::size_t count, FileError *err);
  // origin 0 start, 1 current, 2 end; the new position or -1.
  std::int64_t seek(std::int64_t offset, int origin, FileError *err);
  std::int64_t size(FileError *err) const;
  // Free bytes on the file's file system.
  std::uint64_t freeSpace() const;

 private:
  int fd_ = -1;
  std::string target_;  // POSIX path of the file
  std::string temp_;    // the temporary written in place of target_, or empty
  FileError writeFailed_ = FileError::None;
};

// Existence of a file or directory.
bool pathExists(std::string_view systemPath);
bool isDirectory(std::string_view systemPath);
FileError fileSize(std::string_view systemPath, std::uint64_t *size);
FileError removeFile(std::string_view systemPath);
// Renames; the target must not exist (AlreadyExists), unless it names the
// source itself with other case.
FileError renameFile(std::string_view from, std::string_view to);
// Gives `to` the content `from` has now, replacing `to`: a second name of the
// same file where the file system allows one, else a copy (made under a
// temporary name, so `to` is never half written). The new name is made
// durable in its directory unless the caller syncs that directory later.
enum class DirectorySync { Now, Later };
FileError linkOrCopyFile(std::string_view from, std::string_view to, DirectorySync sync = DirectorySync::Now);
// Renames over `to` in one step: at every moment `to` names either its old
// file or `from`'s.
FileError replaceFile(std::string_view from, std::string_view to);
// Removes the temporaries that a process no longer running left beside the
// file when it was stopped while replacing it.
void removeStaleTemporaries(std::string_view systemPath);
// The same for a file named by its POSIX path (the platform's own stores).
void removeStaleTemporariesAt(const std::string &posixPath);
// Replaces the file at a POSIX path with the bytes in one step, durably:
// written and synced under a temporary name, then renamed over it. A path
// under the installation is written in the user's data (see pathmap.h).
FileError writeFileReplacing(const std::string &posixPath, std::string_view bytes);
// Reads the whole file at a system path (the user's copy first, see
// pathmap.h) into out; false when it cannot be read or is longer than limit.
bool readWholeFile(std::string_view systemPath, std::string *out, std::size_t limit = SIZE_MAX);
// Free bytes on the file system holding the path (or its nearest existing
// parent); UINT64_MAX when unknown.
std::uint64_t freeSpace(std::string_view systemPath);

FileError makeDirectory(std::string_view systemPath);
FileError removeDirectory(std::string_view systemPath);
// The current directory as a system path; false when it cannot be had.
bool currentDirectory(std::string *systemPath);
FileError setCurrentDirectory(std::string_view systemPath);

struct DirectoryEntry {
  std::string name;  // system text
  bool directory;
};
// The entries of a directory other than "." and "..", sorted without regard
// to case. Names that cannot be written in the system code page are left out.
FileError listDirectory(std::string_view systemPath, std::vector<DirectoryEntry> *entries);

// UTF-16 little-endian text (up to its first zero character) in the system
// code page.
std::string utf16ToSystem(const unsigned char *bytes, std::size_t count);

}  // namespace pf
