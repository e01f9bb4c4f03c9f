/*
 * Opens, reads, writes, renames, lists and removes files, mapping system paths to POSIX paths and
 * errno values to FileError. Where possible, new content goes to a temporary beside the target, is
 * flushed and then renamed over it, so a failed write leaves the old file. File spreads this over
 * open, write and close; writeFileReplacing does it in one call. Reading maps with mapPath and
 * writing with mapPathForWrite, which can name different files: the installation's files are not
 * changed, and a change goes to the user's copy or is refused.
 */
#include "platform/file/file.h"

#include "platform/base/text.h"
#include "platform/file/pathmap.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <set>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pf {
namespace {

// "/a/b/" gives "/a", "/a" gives "/", and a bare "a" gives ".". The root is its own parent, which
// ends the upward walk in freeSpace.
std::string parentOf(const std::string &posix) {
  std::string p = posix;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

// "/a/b/" gives "b"; the root gives an empty name.
std::string baseOf(const std::string &posix) {
  std::string p = posix;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool posixIsDir(const std::string &posix) {
  struct stat st;
  return ::stat(posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT means "file not found" only when the directory is there.
FileError errorFor(int err, const std::string &posix) {
  FileError e = fileErrorFromErrno(err);
  // With no directory /x, a missing /x/y.txt becomes PathNotFound; with /x there it stays
  // FileNotFound.
  if (e == FileError::FileNotFound && !posixIsDir(parentOf(posix))) e = FileError::PathNotFound;
  return e;
}

// Creates a new file beside the target, so that the later rename stays on one file system. Returns
// the descriptor and sets *temp, or returns -1 with errno set and *temp untouched.
int openTemporary(const std::string &target, std::string *temp, mode_t mode) {
  // Shared by the whole process, so successive temporaries of one target get different names.
  static unsigned counter = 0;
  const std::string dir = parentOf(target);
  const std::string base = baseOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.%lx.tmp", static_cast<long>(::getpid()), ++counter,
                  static_cast<unsigned long>(std::time(nullptr)) ^ (attempt * 2654435761u));
    std::string name = dir + "/." + base + suffix;
    // O_EXCL makes creation fail on a name already taken, so an existing file is never opened here
    // by mistake.
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      *temp = name;
      return fd;
    }
    // Only a taken name is worth another try; other errors, such as a missing directory, would
    // come back each time.
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// The temporaries of a target are ".<base>.<pid>.<n>.<x>.tmp" beside it;
// those of processes gone are removed.
void removeStaleTemporariesOf(const std::string &target) {
  const std::string dir = parentOf(target);
  const std::string prefix = "." + baseOf(target) + ".";
  DIR *d = ::opendir(dir.c_str());
  if (!d) return;
  const long self = static_cast<long>(::getpid());
  while (const dirent *e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    // The length test leaves at least one character between the prefix and ".tmp", so the cuts
    // below stay in range.
    if (name.size() <= prefix.size() + 4 || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - 4) != ".tmp")
      continue;
    const std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    // <pid>.<n>.<x>: two dots after the pid, nothing but digits in it.
    const std::size_t dot = rest.find('.');
    // The dot count keeps other targets' files out: for target "a", the name ".a.txt.123.4.5f.tmp"
    // leaves "txt.123.4.5f", which has three dots and is skipped.
    if (dot == 0 || dot == std::string_view::npos || std::count(rest.begin(), rest.end(), '.') != 2) continue;
    long pid = 0;
    // Nine digits at most keep the number within pid_t.
    bool digits = dot <= 9;
    for (std::size_t i = 0; digits && i < dot; ++i) {
      digits = rest[i] >= '0' && rest[i] <= '9';
      pid = pid * 10 + (rest[i] - '0');
    }
    // This process's own temporaries may still be open for writing, so they stay.
    if (!digits || pid <= 0 || pid == self) continue;
    // Signal 0 sends nothing and only tests for the process. ESRCH alone proves it gone; EPERM
    // means that it runs under another user.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(d), std::string(name).c_str(), 0);
  }
  ::closedir(d);
}

// Makes what was written durable in its directory's entry too.
void syncDirectoryOf(const std::string &posix) {
  // Best effort: the content is already in place by now, so a failure here is not reported.
  const int fd = ::open(parentOf(posix).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// True when a POSIX path names a file of the installation itself, which the
// program never changes.
bool installationFile(const std::string &posix) {
  std::string rel;
  return underInstallation(posix, &rel);
}

// Copies a file's bytes to a new file (no second name: the installation's
// files are never shared with the user's).
FileError copyBytes(const std::string &src, const std::string &dst, std::string *temp) {
  // On success the flushed and closed copy waits under *temp for the caller to rename it to dst;
  // on a failure while copying it is removed.
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errorFor(errno, src);
  struct stat st;
  const int out = ::fstat(in, &st) == 0 ? openTemporary(dst, temp, st.st_mode & 07777) : -1;
  if (out < 0) {
    // close() may overwrite errno, so it is saved first.
    const int e = errno;
    ::close(in);
    return errorFor(e, dst);
  }
  char buffer[65536];
  FileError result = FileError::None;
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = fileErrorFromErrno(errno);
    // Zero is the end of the file and a negative count an error already stored in result.
    if (n <= 0) break;
    // write() may take fewer bytes than asked, so the rest is offered again until the buffer is
    // used up.
    for (ssize_t done = 0; done < n && result == FileError::None;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) result = fileErrorFromErrno(errno);
      else done += w;
    }
    if (result != FileError::None) break;
  }
  ::close(in);
  // Data is flushed before the caller renames, so that the final name does not come to stand for
  // content not yet on disk.
  if (result == FileError::None && ::fdatasync(out) != 0) result = fileErrorFromErrno(errno);
  // close() can report a late write error; an earlier error takes precedence.
  if (::close(out) != 0 && result == FileError::None) result = fileErrorFromErrno(errno);
  if (result != FileError::None) ::unlink(temp->c_str());
  return result;
}

}  // namespace

// Codes not listed become General. ENOENT is always FileNotFound here; errorFor refines it when
// the path is known.
FileError fileErrorFromErrno(int err) {
  switch (err) {
    case 0: return FileError::None;
    case ENOENT: return FileError::FileNotFound;
    case ENOTDIR: return FileError::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return FileError::AccessDenied;
    case EMFILE:
    case ENFILE: return FileError::TooManyOpenFiles;
    case EROFS: return FileError::WriteProtect;
    case ENOSPC:
    case EDQUOT: return FileError::DiskFull;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return FileError::NotReady;
    case EBUSY:
    case ETXTBSY: return FileError::SharingViolation;
    case EEXIST: return FileError::FileExists;
    case ENOTEMPTY: return FileError::DirNotEmpty;
    case ENAMETOOLONG:
    case EINVAL: return FileError::InvalidName;
    case EBADF: return FileError::InvalidHandle;
    default: return FileError::General;
  }
}

// Destruction commits a file opened with Create just as close() does, but its error is lost. Call
// close() to learn the result, or discard() to drop the new content.
File::~File() { close(); }

// Opens one file per object at a time: a second open without close() or discard() gives
// InvalidAccess. Append modes may first copy the installation's file; Create sets up a temporary
// that close() puts in place.
FileError File::open(std::string_view systemPath, FileAccess access) {
  if (fd_ >= 0) return FileError::InvalidAccess;
  const std::string path = access == FileAccess::Read ? mapPath(systemPath) : mapPathForWrite(systemPath);
  if (path.empty()) return FileError::PathNotFound;
  int fd = -1;
  temp_.clear();
  if (access == FileAccess::Append || access == FileAccess::AppendReadWrite) {
    // Appending to an installation's file appends to the user's copy of it.
    struct stat st;
    const std::string shown = mapPath(systemPath);
    // The copy is made only while the user has none, so that later appends keep what was added
    // before.
    if (shown != path && ::stat(path.c_str(), &st) != 0 && ::stat(shown.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      std::string temp;
      if (const FileError e = copyBytes(shown, path, &temp); e != FileError::None) return e;
      if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return errorFor(e, path);
      }
    }
  }
  switch (access) {
    case FileAccess::Read:
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      // POSIX lets a directory be opened read-only, so it has to be refused separately.
      if (fd >= 0 && posixIsDir(path)) {
        ::close(fd);
        return FileError::AccessDenied;
      }
      break;
    case FileAccess::Append:
    case FileAccess::AppendReadWrite:
      fd = ::open(path.c_str(), (access == FileAccess::Append ? O_WRONLY : O_RDWR) | O_CREAT | O_CLOEXEC, 0666);
      break;
    case FileAccess::Create: {
      std::string target = path;
      struct stat st;
      // lstat looks at the name itself, so that a link can be told from the file it leads to.
      bool have = ::lstat(target.c_str(), &st) == 0;
      if (have && S_ISLNK(st.st_mode)) {
        // Replace what the link points at, not the link.
        char real[PATH_MAX];
        if (::realpath(target.c_str(), real)) {
          target = real;
          have = ::stat(target.c_str(), &st) == 0;
        } else {
          have = false;
        }
      }
      if (have && S_ISDIR(st.st_mode)) return FileError::AccessDenied;
      removeStaleTemporariesOf(target);
      if (have && S_ISREG(st.st_mode)) {
        // Renaming over a file needs write permission on the directory only, so a read-only target
        // has to be refused here.
        if (::access(target.c_str(), W_OK) != 0) return errorFor(errno, target);
        fd = openTemporary(target, &temp_, st.st_mode & 07777);
        // The umask trims the mode given to open(), so it is set again. Owner and group are
        // carried over where the system permits; a failure does not stop the save.
        if (fd >= 0) {
          (void)::fchmod(fd, st.st_mode & 07777);
          (void)!::fchown(fd, st.st_uid, st.st_gid);
        }
      } else if (!have) {
        fd = openTemporary(target, &temp_, 0666);
      }
      // A device, or a directory where no temporary can be made: in place.
      if (fd < 0) {
        // An empty temp_ tells close() that there is nothing to rename: the target is truncated
        // here and written directly.
        temp_.clear();
        fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      }
      if (fd >= 0) {
        fd_ = fd;
        target_ = target;
        return FileError::None;
      }
      return errorFor(errno, target);
    }
  }
  if (fd < 0) return errorFor(errno, path);
  fd_ = fd;
  target_ = path;
  return FileError::None;
}

// Commits or drops what was written. The first error wins, in the order write, flush, close,
// rename, and any of them removes the temporary and leaves the target as it was. A file without a
// temporary is only closed.
FileError File::close() {
  if (fd_ < 0) return FileError::InvalidHandle;
  FileError result = FileError::None;
  // A write that failed leaves the old file as it was.
  if (!temp_.empty() && writeFailed_ != FileError::None) result = writeFailed_;
  // Cleared so that an old failure does not spoil the next file opened with this object.
  writeFailed_ = FileError::None;
  if (!temp_.empty() && result == FileError::None && ::fdatasync(fd_) != 0) result = fileErrorFromErrno(errno);
  if (::close(fd_) != 0 && result == FileError::None) result = fileErrorFromErrno(errno);
  // The descriptor counts as gone even when closing reported an error; closing it again could hit
  // a number reused elsewhere.
  fd_ = -1;
  if (!temp_.empty()) {
    // The rename replaces the target in one step, so a reader sees either the old content or the
    // new.
    if (result == FileError::None && ::rename(temp_.c_str(), target_.c_str()) != 0)
      result = fileErrorFromErrno(errno);
    if (result != FileError::None) ::unlink(temp_.c_str());
    else syncDirectoryOf(target_);
    temp_.clear();
  }
  return result;
}

// Gives up new content: a target opened with Create through a temporary keeps its old bytes. Bytes
// appended or written in place stay.
void File::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  writeFailed_ = FileError::None;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

// Reads until count bytes or the end of the file, so a short result means the end: 8192 at a time
// from 10000 bytes gives 8192, 1808, then 0. An error gives -1, even after some bytes have
// arrived.
std::int64_t File::read(void *buffer, std::size_t count, FileError *err) {
  std::size_t done = 0;
  char *p = static_cast<char *>(buffer);
  while (done < count) {
    const ssize_t n = ::read(fd_, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = fileErrorFromErrno(errno);
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  *err = FileError::None;
  return static_cast<std::int64_t>(done);
}

// Returns the bytes written, also after a failure, so a caller has to look at *err or compare the
// result with count.
std::int64_t File::write(const void *buffer, std::size_t count, FileError *err) {
  std::size_t done = 0;
  const char *p = static_cast<const char *>(buffer);
  *err = FileError::None;
  while (done < count) {
    const ssize_t n = ::write(fd_, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = fileErrorFromErrno(errno);
      // Remembered for close(), which then keeps the old file even if the caller ignored the
      // error.
      writeFailed_ = *err;
      break;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t File::seek(std::int64_t offset, int origin, FileError *err) {
  // Origin 1 is the current position and 2 the end; any other value counts from the start.
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  const off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (r < 0) {
    *err = fileErrorFromErrno(errno);
    return -1;
  }
  *err = FileError::None;
  return static_cast<std::int64_t>(r);
}

std::int64_t File::size(FileError *err) const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    *err = fileErrorFromErrno(errno);
    return -1;
  }
  *err = FileError::None;
  return static_cast<std::int64_t>(st.st_size);
}

std::uint64_t File::freeSpace() const {
  struct statvfs vs;
  // Failure reports the largest value, so a check for enough room passes and a real shortage shows
  // up at the write.
  if (::fstatvfs(fd_, &vs) != 0) return UINT64_MAX;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
  // bytes give 4096000.
  return static_cast<std::uint64_t>(vs.f_bavail) * vs.f_frsize;
}

bool pathExists(std::string_view systemPath) {
  if (systemPath.empty()) return false;
  struct stat st;
  // stat follows links, so a link that leads nowhere does not exist for the caller.
  return ::stat(mapPath(systemPath).c_str(), &st) == 0;
}

bool isDirectory(std::string_view systemPath) {
  if (systemPath.empty()) return false;
  return posixIsDir(mapPath(systemPath));
}

// *size is set on success only.
FileError fileSize(std::string_view systemPath, std::uint64_t *size) {
  const std::string path = mapPath(systemPath);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errorFor(errno, path);
  *size = static_cast<std::uint64_t>(st.st_size);
  return FileError::None;
}

FileError removeFile(std::string_view systemPath) {
  const std::string path = mapPath(systemPath);
  if (installationFile(path)) {
    struct stat st;
    // An existing installation file is refused; a missing one reports the usual not-found error.
    return ::lstat(path.c_str(), &st) == 0 ? FileError::AccessDenied : errorFor(errno, path);
  }
  if (::unlink(path.c_str()) != 0) return errorFor(errno, path);
  return FileError::None;
}

// Never replaces another file: an existing target gives AlreadyExists, whether it is the user's or
// the installation's. replaceFile is the call that overwrites.
FileError renameFile(std::string_view from, std::string_view to) {
  const std::string src = mapPath(from);
  std::string dst = mapPathForWrite(to);
  struct stat s, d;
  if (::lstat(src.c_str(), &s) != 0) return errorFor(errno, src);
  if (installationFile(src)) return FileError::AccessDenied;
  // The new name may be free in the user's place yet taken in the installation, where the moved
  // file would hide the other.
  if (const std::string shown = mapPath(to); shown != dst && ::lstat(shown.c_str(), &d) == 0)
    return FileError::AlreadyExists;
  if (::lstat(dst.c_str(), &d) == 0) {
    // Equal device and inode numbers mean that both names lead to one file, as when only the case
    // changes: "readme.txt" to "README.TXT".
    if (s.st_dev != d.st_dev || s.st_ino != d.st_ino) return FileError::AlreadyExists;
    // The same file named with other case: take the spelling asked for.
    dst = parentOf(dst) + "/" + baseOf(mapPathLiteral(to));
    if (::rename(src.c_str(), dst.c_str()) != 0) return errorFor(errno, dst);
    return FileError::None;
  }
  // The flag also refuses a file that another process created after the check above.
  if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return FileError::None;
  if (errno == EINVAL || errno == ENOSYS) {
    // File systems without the no-replace flag: link and unlink do not replace either.
    if (::link(src.c_str(), dst.c_str()) == 0) {
      ::unlink(src.c_str());
      return FileError::None;
    }
  }
  // errno comes from renameat2 or, after the fallback, from link; both report a taken name as
  // EEXIST.
  if (errno == EEXIST) return FileError::AlreadyExists;
  return errorFor(errno, dst);
}

// Gives `to` the content of `from`, as a second name for the same file where that is possible and
// as a copy otherwise. An existing `to` is replaced.
FileError linkOrCopyFile(std::string_view from, std::string_view to, DirectorySync sync) {
  const std::string src = mapPath(from);
  const std::string dst = mapPathForWrite(to);
  if (src.empty() || dst.empty()) return FileError::PathNotFound;
  // The link goes under a temporary name first, so that it replaces `to`.
  std::string temp;
  // link() refuses an existing name, so the temporary is created to find a free one, then closed
  // and removed before the link takes its place.
  const int tfd = openTemporary(dst, &temp, 0666);
  if (tfd < 0) return errorFor(errno, dst);
  ::close(tfd);
  ::unlink(temp.c_str());
  // An installation's file is copied: a second name would let the next
  // installation change the user's file.
  if (installationFile(src) || ::link(src.c_str(), temp.c_str()) != 0) {
    struct stat st;
    // A missing source makes link() fail too; it is reported against src before a copy is tried.
    if (::stat(src.c_str(), &st) != 0) return errorFor(errno, src);
    // No second names on this file system: a copy.
    if (const FileError e = copyBytes(src, dst, &temp); e != FileError::None) return e;
  }
  if (::rename(temp.c_str(), dst.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    return errorFor(e, dst);
  }
  // A caller handling many files can leave this out; until the directory is synced, the new entry
  // may not survive a crash.
  if (sync == DirectorySync::Now) syncDirectoryOf(dst);
  return FileError::None;
}

// Moves `from` over `to`, replacing what is there. Both must lie on one file system: rename does
// not copy across, and that error comes back as General.
FileError replaceFile(std::string_view from, std::string_view to) {
  const std::string src = mapPath(from);
  const std::string dst = mapPathForWrite(to);
  if (src.empty() || dst.empty()) return FileError::PathNotFound;
  if (installationFile(src)) return FileError::AccessDenied;
  if (::rename(src.c_str(), dst.c_str()) != 0) return errorFor(errno, dst);
  syncDirectoryOf(dst);
  return FileError::None;
}

void removeStaleTemporaries(std::string_view systemPath) {
  const std::string path = mapPathForWrite(systemPath);
  if (!path.empty()) removeStaleTemporariesOf(path);
}

void removeStaleTemporariesAt(const std::string &posixPath) { removeStaleTemporariesOf(posixPath); }

// True only when the whole file was read. On false, *out may hold the part read before the limit
// or an error stopped it.
bool readWholeFile(std::string_view systemPath, std::string *out, std::size_t limit) {
  out->clear();
  File in;
  if (in.open(systemPath, FileAccess::Read) != FileError::None) return false;
  char chunk[8192];
  FileError err = FileError::None;
  std::int64_t n;
  bool ok = true;
  while ((n = in.read(chunk, sizeof chunk, &err)) > 0) {
    // A file of exactly limit bytes passes: with a limit of 10000, chunks of 8192 and 1808 are
    // both taken.
    if (out->size() + static_cast<std::size_t>(n) > limit) {
      ok = false;
      break;
    }
    out->append(chunk, static_cast<std::size_t>(n));
  }
  in.close();
  return ok && n == 0 && err == FileError::None;
}

// Takes a POSIX path, unlike most calls here, and writes all bytes or leaves the old file in
// place.
FileError writeFileReplacing(const std::string &target, std::string_view bytes) {
  // A file of the installation is written as the user's copy of it.
  std::string posixPath = target, rel;
  if (underInstallation(target, &rel) && !rel.empty()) posixPath = mapPathForWrite(toSystemPath(target));
  removeStaleTemporariesOf(posixPath);
  struct stat st;
  // The new file asks for the permission bits of the one it replaces.
  const mode_t mode = ::stat(posixPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0666;
  std::string temp;
  const int fd = openTemporary(posixPath, &temp, mode);
  if (fd < 0) return errorFor(errno, posixPath);
  FileError result = FileError::None;
  for (std::size_t done = 0; done < bytes.size() && result == FileError::None;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = fileErrorFromErrno(errno);
    else done += static_cast<std::size_t>(n);
  }
  if (result == FileError::None && ::fdatasync(fd) != 0) result = fileErrorFromErrno(errno);
  if (::close(fd) != 0 && result == FileError::None) result = fileErrorFromErrno(errno);
  if (result == FileError::None && ::rename(temp.c_str(), posixPath.c_str()) != 0) result = fileErrorFromErrno(errno);
  if (result != FileError::None) {
    ::unlink(temp.c_str());
    return result;
  }
  syncDirectoryOf(posixPath);
  return FileError::None;
}

// A path need not exist yet: the walk goes up to the nearest parent that answers, for example from
// /a/b/new to /a/b. UINT64_MAX means that none did.
std::uint64_t freeSpace(std::string_view systemPath) {
  std::string p = mapPath(systemPath);
  if (p.empty()) p = ".";
  for (int i = 0; i < 256; ++i) {
    struct statvfs vs;
    if (::statvfs(p.c_str(), &vs) == 0) return static_cast<std::uint64_t>(vs.f_bavail) * vs.f_frsize;
    const std::string up = parentOf(p);
    // "/" and "." are their own parents, so nothing is left to try.
    if (up == p) break;
    p = up;
  }
  return UINT64_MAX;
}

FileError makeDirectory(std::string_view systemPath) {
  // A directory the installation already has counts as existing, though the user's place may have
  // none of that name.
  if (installationFile(mapPath(systemPath)) && isDirectory(systemPath)) return FileError::FileExists;
  const std::string path = mapPathForWrite(systemPath);
  if (::mkdir(path.c_str(), 0777) != 0) return errorFor(errno, path);
  return FileError::None;
}

FileError removeDirectory(std::string_view systemPath) {
  std::string path = mapPath(systemPath);
  std::string rel;
  if (underInstallation(path, &rel)) {
    // Only the user's part of it can go, and only when the installation has none.
    if (posixIsDir(path)) return FileError::AccessDenied;
    path = userDataPath(rel);
  }
  // rmdir removes empty directories only; one with entries gives DirNotEmpty or, where the system
  // answers EEXIST, FileExists.
  if (::rmdir(path.c_str()) != 0) return errorFor(errno, path);
  return FileError::None;
}

bool currentDirectory(std::string *systemPath) {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return false;
  *systemPath = toSystemPath(buf);
  return true;
}

// The current directory belongs to the whole process, so relative POSIX paths in all threads
// resolve from the new place.
FileError setCurrentDirectory(std::string_view systemPath) {
  const std::string path = mapPath(systemPath);
  if (::chdir(path.c_str()) != 0) return errorFor(errno, path);
  return FileError::None;
}

FileError listDirectory(std::string_view systemPath, std::vector<DirectoryEntry> *entries) {
  entries->clear();
  std::string path = mapPath(systemPath);
  if (path.empty()) path = ".";
  // An installation's directory lists the user's entries too, one entry for
  // a name both have.
  std::vector<std::string> dirs;
  std::string rel;
  if (underInstallation(path, &rel)) {
    // The user's directory goes first in the list, so that its entry wins over the installation's
    // of the same name.
    const std::string user = userDataPath(rel);
    if (posixIsDir(user)) dirs.push_back(user);
  }
  dirs.push_back(path);
  std::vector<std::pair<QString, DirectoryEntry>> found;
  std::set<QString> userNames;
  bool opened = false;
  int openError = 0;
  for (const std::string &dirPath : dirs) {
    DIR *d = ::opendir(dirPath.c_str());
    if (!d) {
      openError = errno;
      continue;
    }
    opened = true;
    // Zero while the user's directory is read, so its names are collected; in the second directory
    // a non-zero value makes those names be skipped. If the user's directory gave nothing, there
    // is nothing to skip.
    const std::size_t before = found.size();
    while (dirent *e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      std::string mb = fromUtf8(n);
      // A name that does not survive the trip to the multibyte text and back is left out, since a
      // caller could not name that file again.
      if (toUtf8(mb) != n) continue;
      QString q = QString::fromUtf8(n.data(), static_cast<qsizetype>(n.size()));
      if (dirs.size() > 1) {
        // Case folding makes "Data.txt" and "DATA.TXT" one entry.
        const QString folded = q.toCaseFolded();
        if (before && userNames.count(folded)) continue;
        if (!before) userNames.insert(folded);
      }
      struct stat st;
      const std::string full = dirPath + "/" + n;
      bool dir = false;
      // stat follows links, so a link to a directory lists as one. An entry that cannot be
      // examined is still listed, as a file.
      if (::stat(full.c_str(), &st) == 0) dir = S_ISDIR(st.st_mode);
      found.push_back({std::move(q), {std::move(mb), dir}});
    }
    ::closedir(d);
  }
  // One readable directory is enough; an error is returned only when none could be opened.
  if (!opened) return errorFor(openError, path);
  std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
    const int c = QString::compare(a.first, b.first, Qt::CaseInsensitive);
    // Names equal but for case are ordered by their exact characters, so "A.txt" comes before
    // "a.txt" and the order does not depend on readdir.
    return c != 0 ? c < 0 : a.first < b.first;
  });
  entries->reserve(found.size());
  for (auto &f : found) entries->push_back(std::move(f.second));
  return FileError::None;
}

// Decodes little-endian 16-bit units up to the first zero unit or the end: 41 00 42 00 00 00 gives
// "AB".
std::string utf16ToSystem(const unsigned char *bytes, std::size_t count) {
  std::u16string units;
  units.reserve(count / 2);
  // The bound needs a full pair, so an odd last byte is ignored.
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    const char16_t u = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (u == 0) break;
    units.push_back(u);
  }
  const QString s = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
  const QByteArray u8 = s.toUtf8();
  return fromUtf8(std::string_view(u8.constData(), static_cast<std::size_t>(u8.size())));
}

}  // namespace pf
