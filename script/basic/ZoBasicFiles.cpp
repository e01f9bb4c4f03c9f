// The file statements. A script names its files by numbers 1 to 255 of its
// instance's own table; a number is never a descriptor of the process, so a script can
// reach only the files it opened itself, never the standard streams or a
// descriptor the host holds.
#include "script/basic/ZoBasicDefs.h"

#include "kernel/services/ZOMessage.h"
#include "platform/file/pathmap.h"
#include "script/engine/ZoCells.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ZO_SCRIPT_NS {

namespace {

int *tableOf() { return basicfiles::current()->fds; }

inline std::uint32_t *cells() { return engine.program->cells; }

int numberOperand(const Datum *d) {
  double x;
  if (!numberOf(d, x)) raiseRunError(38);
  x = std::trunc(x);
  if (!(x >= basicfiles::kFirst && x <= basicfiles::kLast)) return -1;
  return static_cast<int>(x);
}

void appendNumber(std::string &out, double v) {
  char buf[320];
  std::snprintf(buf, sizeof buf, "%-.3f", v);
  out += buf;
}

bool writeAll(int fd, const std::string &s) {
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The value of an item of Write and Print; false for a type they refuse.
bool itemText(const Datum *d, std::string &out, bool quoted) {
  double x;
  const char *s;
  std::uint32_t n;
  switch (d->type) {
    case IT_NUMBER:
    case IT_REALLIT: numberOf(d, x), appendNumber(out, x); return true;
    case IT_INTLIT: numberOf(d, x), appendNumber(out, std::trunc(x)); return true;
    case IT_BOOLEAN: appendNumber(out, *static_cast<const unsigned char *>(d->value) ? 1 : 0); return true;
    case IT_STRLIT:
    case IT_STRING:
      stringOf(d, s, n);
      if (!quoted) {
        out.append(s, n);
        return true;
      }
      // Quotes inside are doubled, so that Input reads the same text back.
      out += '"';
      for (std::uint32_t i = 0; i < n; ++i) {
        if (s[i] == '"') out += '"';
        out += s[i];
      }
      out += '"';
      return true;
    default: return false;
  }
}

void openFile(std::uint32_t op) {
  need(2);
  Datum *name = engine.sp - 2, *number = engine.sp - 1;
  const int n = numberOperand(number);
  const char *s;
  std::uint32_t len;
  if (!stringOf(name, s, len)) raiseRunError(38);
  const std::string path = pf::mapPath(std::string(s, len));
  freeTemp(name);
  engine.sp -= 2;
  if (n < 0) raiseRunError(95);
  int flags = O_RDONLY;
  if (op == opb_open_rw) flags = O_RDWR | O_CREAT;
  // Output replaces what the file held, so no stale bytes stay behind.
  if (op == opb_open_write) flags = O_WRONLY | O_CREAT | O_TRUNC;
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) raiseRunError(93);
  int *table = tableOf();
  if (table[n]) ::close(table[n] - 1);
  table[n] = fd + 1;
}

void closeFile() {
  need(1);
  const int n = numberOperand(engine.sp - 1);
  popAndFree();
  int *table = tableOf();
  if (n < 0 || !table[n]) raiseRunError(94);
  const int fd = table[n] - 1;
  table[n] = 0;
  if (::close(fd) != 0) raiseRunError(94);
}

void freeFile(std::uint32_t op) {
  need(1);
  Datum *target = engine.sp - 1;
  double dummy;
  if (!numberOf(target, dummy)) raiseRunError(38);
  const double v = basicfiles::freeNumber();
  if (target->type == IT_CHAR || target->type == IT_BOOLEAN)
    *static_cast<unsigned char *>(target->value) = low8(v);
  else
    *static_cast<double *>(target->value) = v;
  if (op == opb_freefile_slot) {
    Symtab *owner = engine.program->refs[cells()[engine.pc]];
    ++engine.pc;
    if (engine.notifier && owner) engine.notifier->slotChanged(owner->owner, target->slot);
  }
}

void writeRecord(std::uint32_t op) {
  const int count = static_cast<int>(cells()[engine.pc]);
  need(count);
  Datum *first = engine.sp - count;
  const int n = count > 0 ? numberOperand(first) : -1;
  std::string record;
  std::size_t zone = 0;
  for (int i = 1; i < count; ++i) {
    const Datum *d = first + i;
    if (op == opb_write_file) {
      if (i > 1) record += ',';
      if (d->type == IT_STRLIT || d->type == IT_STRING || d->type == IT_NUMBER || d->type == IT_REALLIT ||
          d->type == IT_INTLIT || d->type == IT_BOOLEAN) {
        itemText(d, record, true);
        continue;
      }
      raiseRunError(38);
    }
    if (d->zone == 0 && record.size() % 14 != 0) record.append(14 - record.size() % 14, ' ');
    if (!itemText(d, record, false)) raiseRunError(38);
    zone = record.size() % 14;
  }
  (void)zone;
  record += '\n';
  dropTo(first);
  ++engine.pc;
  if (!writeAll(basicfiles::descriptor(n), record)) ZONotice(ZO_SCRIPT_SECTION, 30);
}

bool isSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; }

// The next token from at; a quoted token ends at its closing quote, two
// quotes inside standing for one. Gives 1 for a token, 0 when none is left,
// and -1 when the token may go on past the end of buf while the file has
// more (more is read and the search made again).
int nextToken(const std::string &buf, bool whole, std::size_t &at, std::string &token) {
  while (at < buf.size() && isSeparator(buf[at])) ++at;
  if (at >= buf.size()) return whole ? 0 : -1;
  token.clear();
  if (buf[at] == '"') {
    ++at;
    while (at < buf.size()) {
      if (buf[at] == '"') {
        if (at + 1 >= buf.size() && !whole) return -1;
        if (at + 1 < buf.size() && buf[at + 1] == '"') {
          token += '"';
          at += 2;
          continue;
        }
        ++at;
        return 1;
      }
      token += buf[at++];
    }
    return whole ? 1 : -1;
  }
  while (at < buf.size() && !isSeparator(buf[at])) token += buf[at++];
  return at < buf.size() || whole ? 1 : -1;
}

void storeToken(Datum *target, const std::string &token) {
  const char *b = token.data(), *e = b + token.size();
  switch (target->type) {
    // Literals and named constants are never targets: their storage is shared.
    case IT_NUMBER: {
      double v = 0;
      std::from_chars(b, e, v);
      *static_cast<double *>(target->value) = v;
      break;
    }
    case IT_BOOLEAN: {
      long long v = 0;
      std::from_chars(b, e, v);
      *static_cast<unsigned char *>(target->value) = static_cast<unsigned char>(v & 0xff);
      break;
    }
    case IT_STRING: {
      char **cell = static_cast<char **>(target->value);
      char *copy = copyChars(token.data(), static_cast<std::uint32_t>(token.size()));
      detachCharReferences(*cell, target->length ? *target->length : 0);
      delete[] *cell;
      *cell = copy;
      if (target->length) *target->length = static_cast<std::uint32_t>(token.size());
      break;
    }
    default: raiseRunError(38);
  }
}

void inputRecord() {
  const int count = static_cast<int>(cells()[engine.pc]);
  need(count);
  Datum *first = engine.sp - count;
  const int fd = basicfiles::descriptor(count > 0 ? numberOperand(first) : -1);
  struct stat st {};
  const off_t start = fd >= 0 ? ::lseek(fd, 0, SEEK_CUR) : -1;
  const std::uint32_t operands = static_cast<std::uint32_t>(count > 0 ? count : 1);
  if (fd < 0 || start < 0 || ::fstat(fd, &st) != 0) {
    ZONotice(ZO_SCRIPT_SECTION, 30);
    dropTo(first);
    engine.pc += operands;
    return;
  }
  // Only what the targets need is read: a piece, and a larger one whenever
  // the last token may go on past it.
  const std::size_t targets = count > 1 ? static_cast<std::size_t>(count - 1) : 0;
  std::string buf;
  std::vector<std::string> tokens;
  std::size_t at = 0, piece = 512;
  bool whole = start >= st.st_size;
  for (;;) {
    tokens.clear();
    at = 0;
    int got = 1;
    std::string token;
    while (tokens.size() < targets && (got = nextToken(buf, whole, at, token)) == 1) tokens.push_back(token);
    if (got != -1 || whole) break;
    const std::size_t had = buf.size();
    buf.resize(had + piece);
    std::size_t filled = had;
    while (filled < buf.size()) {
      const ssize_t r = ::read(fd, buf.data() + filled, buf.size() - filled);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        ::lseek(fd, start, SEEK_SET);
        ZONotice(ZO_SCRIPT_SECTION, 30);
        dropTo(first);
        engine.pc += operands;
        return;
      }
      if (r == 0) {
        whole = true;
        break;
      }
      filled += static_cast<std::size_t>(r);
    }
    buf.resize(filled);
    if (piece < (std::size_t{1} << 24)) piece *= 2;
  }
  const std::uint32_t owners = engine.pc + 1;  // one operand cell per target
  for (int i = 1; i < count; ++i) {
    if (static_cast<std::size_t>(i) > tokens.size()) {
      ::lseek(fd, start, SEEK_SET);
      raiseRunError(96);
    }
    Datum *target = first + i;
    storeToken(target, tokens[static_cast<std::size_t>(i - 1)]);
    const std::uint32_t owner = cells()[owners + i - 1];
    if (owner != kNoOwner && engine.notifier)
      if (Symtab *s = engine.program->refs[owner]) engine.notifier->slotChanged(s->owner, target->slot);
  }
  // Past the last token and one separator (which may lie past the end).
  ::lseek(fd, start + static_cast<off_t>(at) + 1, SEEK_SET);
  dropTo(first);
  engine.pc += static_cast<std::uint32_t>(count > 0 ? count : 1);
}

}  // namespace

namespace basicfiles {

FileTable::~FileTable() { closeAll(this); }

FileTable *&current() {
  static FileTable outside;
  static FileTable *table = &outside;
  return table;
}

int descriptor(int number) {
  if (number < kFirst || number > kLast) return -1;
  return current()->fds[number] - 1;
}

int freeNumber() {
  const int *table = current()->fds;
  for (int n = kFirst; n <= kLast; ++n)
    if (!table[n]) return n;
  return -1;
}

void closeAll(FileTable *t) {
  for (int n = kFirst; n <= kLast; ++n)
    if (t->fds[n]) {
      ::close(t->fds[n] - 1);
      t->fds[n] = 0;
    }
}

}  // namespace basicfiles

void basicFileInstruction(std::uint32_t op) {
  switch (op) {
    case opb_open_read:
    case opb_open_rw:
    case opb_open_write: openFile(op); break;
    case opb_close: closeFile(); break;
    case opb_freefile:
    case opb_freefile_slot: freeFile(op); break;
    case opb_write_file:
    case opb_print_file: writeRecord(op); break;
    case opb_input_file: inputRecord(); break;
    default: raiseRunError(19);
  }
}

}  // namespace ZO_SCRIPT_NS
