// The OLE trace file: banner entries of the driver at level 1, every entry
// at level 2. The file is the user's own (mode 0600) in the user's state
// directory; an entry that cannot be written is dropped, never an error.
#include "script/ole/ZoOleStatement.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const kOleDriverLabel = "\r\nBASIC PROGRAMMING VEK OLE DRIVER : ";

namespace {

struct OleTrace {
  std::string path;
  int level = 1;
  bool enabled = true;
  int fd = -1;  // open for appending from the last truncation on
  std::string line;  // the entry being written, kept to save its allocation
};
OleTrace *trace = nullptr;

constexpr std::size_t kTextMax = 3996;

void closeFile() {
  if (trace && trace->fd >= 0) {
    ::close(trace->fd);
    trace->fd = -1;
  }
}

}  // namespace

bool trace_open(const char *path) {
  trace_close();
  trace = new OleTrace;
  trace->path = path && *path ? path : "ZVEK-OLE.TRC";
  return trace_create();
}

void trace_close() {
  closeFile();
  delete trace;
  trace = nullptr;
}

bool trace_create() {
  if (!trace) return false;
  closeFile();
  // Never through a link someone else placed there.
  const int fd = ::open(trace->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  trace->fd = fd;
  return true;
}

void trace_enable(bool on) {
  if (trace) trace->enabled = on;
}

int trace_level() { return trace ? trace->level : 0; }

bool trace_enabled() { return trace && trace->enabled; }

void trace_line(const char *label, const char *text) {
  if (!trace || !trace->enabled || !text || trace->fd < 0) return;
  if (trace->level == 1) {
    if (std::strcmp(label, kOleDriverLabel) != 0) return;
  } else if (trace->level != 2) {
    return;
  }
  // Text mode: each line feed is written as carriage return and line feed.
  std::string &out = trace->line;
  out.clear();
  const auto add = [&out](const char *s, std::size_t n) {
    for (const char *end = s + n; s < end;) {
      const auto *lf = static_cast<const char *>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
      if (!lf) {
        out.append(s, end);
        return;
      }
      out.append(s, lf);
      out += "\r\n";
      s = lf + 1;
    }
  };
  add(label, std::strlen(label));
  add(text, strnlen(text, kTextMax));
  const char *p = out.data();
  std::size_t left = out.size();
  while (left > 0) {
    const ssize_t n = ::write(trace->fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

std::string ole_trace_path() {
  std::string dir;
  if (const char *x = std::getenv("XDG_STATE_HOME"); x && *x == '/') {
    dir = x;
  } else if (const char *h = std::getenv("HOME"); h && *h) {
    dir = std::string(h) + "/.local/state";
  } else {
    return std::string();
  }
  dir += "/vekmosaicworks";
  // Each level made in turn, private where it is new.
  for (std::size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    ::mkdir(dir.substr(0, at).c_str(), 0700);
  }
  return dir + "/ZVEK-OLE.TRC";
}
