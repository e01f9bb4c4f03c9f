/*
 * Keeps two trees of keys and typed values, one for the machine and one for the user, each backed
 * by an escaped text file. Lookups go through findKey to store(), which loads the file on first
 * use and again once its stamp differs. A change takes a ChangeLock, finds the key, edits the tree
 * and calls save(), which replaces the whole file and notes the new stamp. Key pointers lead into
 * these shared trees and die when a store is reloaded. Unreadable stores and damaged lines are
 * kept aside, their names gathered for registryTakeSetAside.
 */
#include "platform/registry/registry.h"

#include "platform/base/text.h"
#include "platform/file/file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

namespace pf {
namespace {

constexpr std::size_t maxKeyName = 255;
// Keys nest at most this deep below a root; a deeper key is not made, and a
// store holding one cannot be read.
constexpr std::size_t maxKeyDepth = 512;
const char *const header = "; vekmosaicworks registry 1";

// Names are compared in this form: the system text is turned into Unicode and case-folded, so
// "Device" and "DEVICE" meet in the same map entry. The original spelling is stored separately.
std::string fold(std::string_view name) {
  const QByteArray b = QString::fromUtf8(QByteArray::fromStdString(toUtf8(name))).toCaseFolded().toUtf8();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// The folded name is kept beside the written one so that eraseValue can renew the index without
// folding again.
struct Value {
  std::string name;
  std::string folded;
  RegistryValue value;
};

// where must hold exactly one index for each element of values, so both are changed together in
// putValue and eraseValue.
struct Key {
  std::string name;
  std::map<std::string, std::unique_ptr<Key>> subkeys;  // by folded name
  std::vector<Value> values;                           // in the order written
  std::unordered_map<std::string, std::size_t> where;  // folded name to index

  // The pointer goes into the vector, so it holds until a value is added or erased.
  Value *findValue(const std::string &folded) {
    auto it = where.find(folded);
    return it == where.end() ? nullptr : &values[it->second];
  }
  // A value that exists keeps its place and its first spelling; just its data is replaced.
  void putValue(std::string name, std::string folded, RegistryValue v) {
    if (Value *old = findValue(folded)) {
      old->value = std::move(v);
      return;
    }
    where.emplace(folded, values.size());
    values.push_back({std::move(name), std::move(folded), std::move(v)});
  }
  bool eraseValue(const std::string &folded) {
    auto it = where.find(folded);
    if (it == where.end()) return false;
    const std::size_t at = it->second;
    where.erase(it);
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
    // Values behind the erased one move down by one. Erasing index 1 of four turns indices 2 and 3
    // into 1 and 2, and where must follow.
    for (std::size_t i = at; i < values.size(); ++i) where[values[i].folded] = i;
    return true;
  }
};

// What tells whether another process has replaced a store file since this
// one read or wrote it: saving renames a new file over it.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  // The times help tell apart two files that happen to have the same inode number and size, as can
  // happen when an inode is reused.
  std::int64_t seconds = 0, nanoseconds = 0;
  bool operator==(const FileStamp &) const = default;
};

// A file that cannot be examined gives the default stamp, so a missing file equals a missing file
// and causes no reload.
FileStamp stampOf(const std::string &file) {
  FileStamp st;
  struct stat info;
  if (::stat(file.c_str(), &info) != 0) return st;
  st.exists = true;
  st.device = info.st_dev;
  st.inode = info.st_ino;
  st.size = info.st_size;
  st.seconds = info.st_mtim.tv_sec;
  st.nanoseconds = info.st_mtim.tv_nsec;
  return st;
}

struct Store {
  bool loaded = false;
  std::string file;
  FileStamp stamp;
  Key root;
  // A change the last save could not write: the store differs from its file.
  bool unsaved = false;
};

// Index 0 is the machine store, index 1 the user store; store() and ChangeLock both rely on this.
Store stores[2];

const char *rootName(RegistryRoot r) {
  return r == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Key path components: single-byte backslashes separate (a trail byte may be one).
bool splitKey(std::string_view path, std::vector<std::string> *parts) {
  parts->clear();
  std::string cur;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // A lead byte takes the next byte with it unexamined, so a trail byte with the value of a
    // backslash does not split the name.
    if (isLeadByte(c) && i + 1 < path.size()) {
      cur += path[i];
      cur += path[++i];
    } else if (c == '\\') {
      // Empty parts are skipped, so leading, trailing and doubled backslashes do no harm: "\A\\B"
      // gives "A" and "B".
      if (!cur.empty()) parts->push_back(std::move(cur));
      cur.clear();
    } else {
      cur += path[i];
    }
  }
  if (!cur.empty()) parts->push_back(std::move(cur));
  for (const std::string &p : *parts)
    if (p.size() > maxKeyName) return false;
  return true;
}

// The characters that carry the file's syntax are left out here, which lets the parser look for
// quotes and brackets without meeting any inside a name or text.
bool plainByte(unsigned char c) { return c >= 0x20 && c <= 0x7E && c != '%' && c != '"' && c != '[' && c != ']'; }

// Everything else becomes "%" and two hex digits: "50%" is written "50%25". In key names a
// backslash is escaped as well, since a bare one separates keys; in value names and texts it stays
// as it is.
void escapeTo(std::string &out, std::string_view s, bool escapeBackslash) {
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if (plainByte(c) && !(escapeBackslash && c == '\\')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool unescape(std::string_view s, std::string *out) {
  out->clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      *out += s[i];
      continue;
    }
    // Both digits must lie inside the text: "%41" passes with i = 0 and size 3, while "%4" fails.
    if (i + 2 >= s.size()) return false;
    const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// A non-empty environment variable replaces the whole file path, not just the directory.
std::string storeFile(RegistryRoot root) {
  const char *var = root == RegistryRoot::LocalMachine ? "ZO_MACHINE_REGISTRY" : "ZO_USER_REGISTRY";
  if (const char *v = std::getenv(var); v && *v) return v;
  return userConfigDir() + "/" + (root == RegistryRoot::LocalMachine ? "machine.reg" : "user.reg");
}

// Subkeys are held by pointer, so the address returned stays valid while siblings are added. An
// existing key keeps the spelling it was created with.
Key *child(Key *k, const std::string &name, bool create) {
  const std::string f = fold(name);
  auto it = k->subkeys.find(f);
  if (it != k->subkeys.end()) return it->second.get();
  if (!create) return nullptr;
  auto nk = std::make_unique<Key>();
  nk->name = name;
  Key *raw = nk.get();
  k->subkeys.emplace(f, std::move(nk));
  return raw;
}

// False when the line is no value that can be read.
bool parseValueLine(Key *key, std::string_view line) {
  // "<name>"=<type>:<data>
  if (line.size() < 2 || line[0] != '"') return false;
  // The next quote ends the name for certain, because quotes inside names are written escaped.
  const std::size_t q = line.find('"', 1);
  if (q == std::string_view::npos || q + 1 >= line.size() || line[q + 1] != '=') return false;
  std::string name;
  if (!unescape(line.substr(1, q - 1), &name)) return false;
  std::string_view rest = line.substr(q + 2);
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view type = rest.substr(0, colon);
  const std::string_view data = rest.substr(colon + 1);
  RegistryValue v;
  if (type == "string") {
    if (data.size() < 2 || data.front() != '"' || data.back() != '"') return false;
    v.type = RegistryType::String;
    if (!unescape(data.substr(1, data.size() - 2), &v.bytes)) return false;
  } else if (type == "number") {
    v.type = RegistryType::Number;
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; larger ten-digit
    // numbers are refused below.
    if (data.empty() || data.size() > 10) return false;
    std::uint64_t n = 0;
    for (char c : data) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n > 0xFFFFFFFFu) return false;
    v.number = static_cast<std::uint32_t>(n);
  } else if (type == "binary") {
    v.type = RegistryType::Binary;
    if (data.size() % 2) return false;
    for (std::size_t i = 0; i < data.size(); i += 2) {
      const int hi = hexDigit(data[i]), lo = hexDigit(data[i + 1]);
      if (hi < 0 || lo < 0) return false;
      v.bytes += static_cast<char>(hi * 16 + lo);
    }
  } else {
    return false;
  }
  std::string f = fold(name);
  // When a name is repeated under one key, the later line supplies the data.
  key->putValue(std::move(name), std::move(f), std::move(v));
  return true;
}

// False when the text is not a store that can be read (a key nested deeper
// than keys may be); counts the lines it could not take, which the next
// save would lose.
bool parse(Store &s, RegistryRoot root, const QByteArray &text, std::size_t *dropped) {
  Key *current = nullptr;
  std::string_view all(text.constData(), static_cast<std::size_t>(text.size()));
  while (!all.empty()) {
    std::size_t nl = all.find('\n');
    std::string_view line = all.substr(0, nl);
    all = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Cleared before the header is checked, so values below a bad header count as dropped
      // instead of landing in the key before it.
      current = nullptr;
      if (line.back() != ']') {
        ++*dropped;
        continue;
      }
      std::string_view path = line.substr(1, line.size() - 2);
      // Separators are literal; a backslash inside a name is escaped.
      std::vector<std::string> parts;
      std::size_t pos = 0;
      bool ok = true;
      // The test includes pos equal to the size, so a path ending in a backslash yields an empty
      // last part and is rejected.
      while (pos <= path.size()) {
        // parts includes the root name, so up to 513 entries pass: the root and maxKeyDepth keys
        // below it, the same limit findKey applies.
        if (parts.size() > maxKeyDepth) return false;
        std::size_t bs = path.find('\\', pos);
        if (bs == std::string_view::npos) bs = path.size();
        std::string part;
        if (!unescape(path.substr(pos, bs - pos), &part) || part.empty()) ok = false;
        parts.push_back(std::move(part));
        pos = bs + 1;
      }
      if (!ok || parts.empty() || parts[0] != rootName(root)) {
        ++*dropped;
        continue;
      }
      Key *k = &s.root;
      // Missing keys on the way are created, so a header need not follow those of its parents.
      for (std::size_t i = 1; i < parts.size(); ++i) k = child(k, parts[i], true);
      current = k;
      continue;
    }
    if (!current || !parseValueLine(current, line)) ++*dropped;
  }
  return true;
}

std::vector<RegistrySetAside> setAsideNames;

// Keeps an unreadable store under the first free name "<store>.unreadable",
// "<store>.unreadable.2", ..., so that a fresh one can be used; the user is
// told by whoever asks for the names.
void setAside(const std::string &file) {
  for (int n = 1; n < 100; ++n) {
    const std::string aside = file + ".unreadable" + (n > 1 ? "." + std::to_string(n) : std::string());
    // RENAME_NOREPLACE makes the call fail with EEXIST instead of overwriting an earlier file, so
    // testing and taking the name are one step. Any other error ends the attempt and the store
    // stays where it is.
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      setAsideNames.push_back({file, aside});
      return;
    }
    if (errno != EEXIST) return;
  }
}

// Keeps a copy of a store some of whose lines could not be read under the
// same names, before a save drops those lines; the store itself stays in use.
void keepCopy(const std::string &file, const QByteArray &text) {
  for (int n = 1; n < 100; ++n) {
    const std::string aside = file + ".unreadable" + (n > 1 ? "." + std::to_string(n) : std::string());
    // O_EXCL claims a free name in one step, and mode 0600 keeps the copy private to the user.
    const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    const char *p = text.constData();
    std::size_t left = static_cast<std::size_t>(text.size());
    bool ok = true;
    while (left > 0 && ok) {
      const ssize_t wrote = ::write(fd, p, left);
      if (wrote < 0 && errno == EINTR) continue;
      // A write may take fewer bytes than asked, so the loop goes on with the rest; zero bytes
      // count as failure, or it could spin forever.
      ok = wrote > 0;
      if (ok) p += wrote, left -= static_cast<std::size_t>(wrote);
    }
    // close comes first in the expression so that it runs even after a failed write, and its own
    // error counts too.
    ok = ::close(fd) == 0 && ok;
    if (ok) setAsideNames.push_back({file, aside, true});
    else ::unlink(aside.c_str());
    return;
  }
}

// Several running instances share the stores: a store is read again when
// another process has replaced its file, so that no change of theirs is
// overwritten from an old copy.
Store &store(RegistryRoot root) {
  Store &s = stores[root == RegistryRoot::LocalMachine ? 0 : 1];
  // The path is fixed at the first load; a changed environment variable takes effect after
  // registryReload.
  if (!s.loaded) s.file = storeFile(root);
  // The stamp is taken before the file is read. If another process replaces the file in between,
  // the stored stamp is the older one and the next call reads again.
  const FileStamp now = stampOf(s.file);
  if (!s.loaded || now != s.stamp) {
    // Set even when the file cannot be opened, which leaves an empty tree to start from.
    s.loaded = true;
    s.stamp = now;
    s.root = Key();
    QFile f(QString::fromStdString(s.file));
    if (f.open(QIODevice::ReadOnly)) {
      const QByteArray text = f.readAll();
      f.close();
      std::size_t dropped = 0;
      if (!parse(s, root, text, &dropped)) {
        s.root = Key();
        setAside(s.file);
        // The file has just been moved away, so its stamp is taken again; the old one would cause
        // another reload at the next call.
        s.stamp = stampOf(s.file);
      } else if (dropped) {
        keepCopy(s.file, text);
      }
    }
  }
  return s;
}

// Held while a change is read, made and saved, so that the changes of two
// processes to one store follow one another. The lock is the store's
// directory itself, which outlives every renamed store file and leaves
// nothing behind.
class ChangeLock {
 public:
  // The path is worked out without calling store(), because the store has to be read after the
  // lock is held. Two of these must not be held at once on the same directory: flock treats
  // separately opened descriptors as rivals even within one process, so the second would wait
  // forever.
  explicit ChangeLock(RegistryRoot root) {
    const Store &s = stores[root == RegistryRoot::LocalMachine ? 0 : 1];
    const QString dir = QFileInfo(QString::fromStdString(s.loaded ? s.file : storeFile(root))).absolutePath();
    QDir().mkpath(dir);
    fd_ = ::open(dir.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~ChangeLock() {
    // Closing the descriptor gives up the lock.
    if (fd_ >= 0) ::close(fd_);
  }
  ChangeLock(const ChangeLock &) = delete;
  ChangeLock &operator=(const ChangeLock &) = delete;

 private:
  int fd_ = -1;
};

// Writes a key and its subkeys; the path grows and shrinks in one string, so
// the work is linear in what is written.
void writeKey(std::string &out, const Key &k, std::string &path) {
  out += '[';
  out += path;
  out += "]\n";
  static const char hex[] = "0123456789ABCDEF";
  // Values come before the subkeys because the parser assigns a value line to the latest header
  // above it.
  for (const Value &v : k.values) {
    out += '"';
    escapeTo(out, v.name, false);
    out += "\"=";
    switch (v.value.type) {
      case RegistryType::String:
        out += "string:\"";
        escapeTo(out, v.value.bytes, false);
        out += '"';
        break;
      case RegistryType::Number:
        out += "number:" + std::to_string(v.value.number);
        break;
      case RegistryType::Binary:
        out += "binary:";
        for (unsigned char c : v.value.bytes) {
          out += hex[c >> 4];
          out += hex[c & 15];
        }
        break;
    }
    out += '\n';
  }
  // Each subkey adds its escaped name to path and the resize takes it off again. The recursion
  // goes no deeper than maxKeyDepth, since parse and findKey refuse deeper keys.
  for (const auto &[f, sub] : k.subkeys) {
    const std::size_t at = path.size();
    path += '\\';
    escapeTo(path, sub->name, true);
    writeKey(out, *sub, path);
    path.resize(at);
  }
}

// Call it with the ChangeLock held. store() compares stamps once more, and a file replaced since
// the edit would be read in again and the edit lost.
bool save(RegistryRoot root) {
  Store &s = store(root);
  std::string out = header;
  out += '\n';
  std::string path = rootName(root);
  writeKey(out, s.root, path);
  const QString file = QString::fromStdString(s.file);
  QDir().mkpath(QFileInfo(file).absolutePath());
  if (writeFileReplacing(s.file, out) != FileError::None) {
    // The change stays in memory, and the flag tells registryWriteStrings that matching values may
    // still be absent from the file.
    s.unsaved = true;
    return false;
  }
  // Without the new stamp the next call would take our own file for another process's work and
  // reload it.
  s.stamp = stampOf(s.file);
  s.unsaved = false;
  return true;
}

// An empty path gives the root key. With create set, all missing keys along the path are made in
// memory, and saving is left to the caller.
Key *findKey(RegistryRoot root, std::string_view path, bool create) {
  std::vector<std::string> parts;
  if (!splitKey(path, &parts)) return nullptr;
  if (parts.size() > maxKeyDepth) return nullptr;
  Key *k = &store(root).root;
  for (const std::string &p : parts) {
    k = child(k, p, create);
    if (!k) return nullptr;
  }
  return k;
}

}  // namespace

bool registryOpenKey(RegistryRoot root, std::string_view key) { return findKey(root, key, false) != nullptr; }

bool registryCreateKey(RegistryRoot root, std::string_view key) {
  ChangeLock lock(root);
  // A key that is already there costs no write.
  if (findKey(root, key, false)) return true;
  if (!findKey(root, key, true)) return false;
  return save(root);
}

bool registryDeleteKey(RegistryRoot root, std::string_view key) {
  ChangeLock lock(root);
  std::vector<std::string> parts;
  // An empty path would mean the root itself, which cannot be deleted.
  if (!splitKey(key, &parts) || parts.empty()) return false;
  Key *parent = &store(root).root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    parent = child(parent, parts[i], false);
    if (!parent) return false;
  }
  auto it = parent->subkeys.find(fold(parts.back()));
  // A key with subkeys is refused; its values do not matter and vanish with it.
  if (it == parent->subkeys.end() || !it->second->subkeys.empty()) return false;
  parent->subkeys.erase(it);
  return save(root);
}

// Reading takes no lock: a store file is replaced by a rename, so a reader gets either the old
// file or the new one whole.
bool registryReadValue(RegistryRoot root, std::string_view key, std::string_view name, RegistryValue *value) {
  Key *k = findKey(root, key, false);
  if (!k) return false;
  const Value *v = k->findValue(fold(name));
  if (!v) return false;
  if (value) *value = v->value;
  return true;
}

bool registryWriteValue(RegistryRoot root, std::string_view key, std::string_view name, const RegistryValue &value) {
  ChangeLock lock(root);
  Key *k = findKey(root, key, true);
  if (!k) return false;
  const std::string f = fold(name);
  RegistryValue v = value;
  // Stray bytes in a number are dropped so that memory holds the same as what is written to the
  // file.
  if (v.type == RegistryType::Number) v.bytes.clear();
  k->putValue(std::string(name), f, std::move(v));
  return save(root);
}

bool registryWriteString(RegistryRoot root, std::string_view key, std::string_view name, std::string_view text) {
  RegistryValue v;
  v.type = RegistryType::String;
  v.bytes = std::string(text);
  return registryWriteValue(root, key, name, v);
}

bool registryWriteStrings(RegistryRoot root, std::string_view key,
                          const std::vector<std::pair<std::string, std::string>> &values) {
  if (values.empty()) return true;
  ChangeLock lock(root);
  // After a failed save, memory is ahead of the file, so values that compare equal still have to
  // be written.
  const bool unsaved = store(root).unsaved;
  // Asked before the key is created, since creating a key needs a save even when no value changes.
  const bool existed = findKey(root, key, false) != nullptr;
  Key *k = findKey(root, key, true);
  if (!k) return false;
  // Values that are already stored as given cost no save: the store is
  // written durably, and a window writes its lists at every close.
  bool changed = !existed || unsaved;
  for (const auto &[name, text] : values) {
    const std::string f = fold(name);
    const Value *old = k->findValue(f);
    // The type must match too: a binary value with the same bytes is rewritten as a string.
    if (old && old->value.type == RegistryType::String && old->value.bytes == text) continue;
    changed = true;
    RegistryValue v;
    v.type = RegistryType::String;
    v.bytes = text;
    k->putValue(name, f, std::move(v));
  }
  return !changed || save(root);
}

bool registryWriteNumber(RegistryRoot root, std::string_view key, std::string_view name, std::uint32_t number) {
  RegistryValue v;
  v.type = RegistryType::Number;
  v.number = number;
  return registryWriteValue(root, key, name, v);
}

bool registryWriteBinary(RegistryRoot root, std::string_view key, std::string_view name, const void *data,
                         std::size_t size) {
  RegistryValue v;
  v.type = RegistryType::Binary;
  // With size 0 the data pointer is not touched, so it may be null.
  if (size) v.bytes.assign(static_cast<const char *>(data), size);
  return registryWriteValue(root, key, name, v);
}

bool registryDeleteValue(RegistryRoot root, std::string_view key, std::string_view name) {
  ChangeLock lock(root);
  Key *k = findKey(root, key, false);
  if (!k) return false;
  const std::string f = fold(name);
  if (!k->eraseValue(f)) return false;
  return save(root);
}

// The names come in the order of their folded forms, spelled as they were created. An unknown key
// gives an empty list, the same as a key without subkeys.
std::vector<std::string> registrySubkeys(RegistryRoot root, std::string_view key) {
  std::vector<std::string> out;
  if (Key *k = findKey(root, key, false))
    for (const auto &[f, sub] : k->subkeys) out.push_back(sub->name);
  return out;
}

// The names come in the order the values were first written; overwriting a value does not move it.
std::vector<std::string> registryValueNames(RegistryRoot root, std::string_view key) {
  std::vector<std::string> out;
  if (Key *k = findKey(root, key, false))
    for (const Value &v : k->values) out.push_back(v.name);
  return out;
}

// Empty variables count as unset. With HOME=/home/u and no XDG_CONFIG_HOME the result is
// /home/u/.config/vekmosaicworks; without either it lies below the current directory.
std::string userConfigDir() {
  std::string base;
  if (const char *x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    base = x;
  } else {
    const char *home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return base + "/vekmosaicworks";
}

std::string registryFile(RegistryRoot root) { return storeFile(root); }

// The swap leaves the shared list empty, so each name is handed out once.
std::vector<RegistrySetAside> registryTakeSetAside() {
  std::vector<RegistrySetAside> names;
  names.swap(setAsideNames);
  return names;
}

void registryCleanUp() {
  for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser})
    removeStaleTemporariesAt(storeFile(root));
}

// Forgets both trees, so the next use of a store works out its path again and reads the file.
void registryReload() {
  for (Store &s : stores) {
    s.loaded = false;
    s.stamp = FileStamp();
    s.root = Key();
  }
}

}  // namespace pf
