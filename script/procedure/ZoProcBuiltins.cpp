/*
 * Gives scripts their numeric, text, environment and file functions, and keeps the files they
 * open. A builtin unpacks its argument block into locals; those that return text or use files also
 * cast self back to the Procedure they were registered for. Scripts know a file by number: open
 * takes a free id and adds the file to that instance's list, read and write look it up, and close
 * removes it. File failures come back as -1 or an empty text, while numeric range problems raise a
 * numbered warning.
 */
#include "script/procedure/ZoProcBuiltins.h"

#include "kernel/model/ZoValue.h"
#include "script/procedure/Procedure.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxSystem.h"

#include <cerrno>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ZO_SCRIPT_NS {

// --- the file list ---------------------------------------------------------

ProcFileNode *ProcFileList::find(int id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// The id must not be in the list yet. next_ stays above every id added since the last clear, and
// freed_ holds the unused ids below it: with next_ at 1, adding id 4 puts 1, 2 and 3 in freed_ and
// moves next_ to 5.
void ProcFileList::add(ProcFileNode *node) {
  node->previous = tail_;
  node->next = nullptr;
  (tail_ ? tail_->next : head_) = node;
  tail_ = node;
  byId_[node->id] = node;
  if (node->id >= next_) {
    for (int i = next_; i < node->id; ++i) freed_.insert(i);
    next_ = node->id + 1;
  } else {
    freed_.erase(node->id);
  }
}

// The list owns both node and file, so a pointer obtained from getiwfile is dead after this. An
// unknown id is ignored.
void ProcFileList::remove(int id) {
  ProcFileNode *n = find(id);
  if (!n) return;
  (n->previous ? n->previous->next : head_) = n->next;
  (n->next ? n->next->previous : tail_) = n->previous;
  byId_.erase(id);
  freed_.insert(id);
  if (n->file->IsOpen()) n->file->Close();
  delete n->file;
  delete n;
}

NxFile *ProcFileList::getiwfile(int id) const {
  ProcFileNode *n = find(id);
  return n ? n->file : nullptr;
}

int ProcFileList::getmode(int id) const {
  ProcFileNode *n = find(id);
  return n ? n->mode : 0;
}

// Only a test, storing nothing: 1 when the id is unused, 0 when it is taken.
int ProcFileList::setid(int id) const { return find(id) ? 0 : 1; }

int ProcFileList::freeid() const { return freed_.empty() ? next_ : *freed_.begin(); }

void ProcFileList::clear() {
  while (head_) remove(head_->id);
  // Each remove above put its id into freed_, so this has to follow the loop for numbering to
  // restart at 1.
  freed_.clear();
  next_ = 1;
}

// --- the builtins --------------------------------------------------------

namespace {

char *bufferText(Procedure *p, const char *text, std::size_t n) { return p->setTextBuffer(text, n); }

double trig(double (*f)(double), const char *name, Datum *b) {
  const double x = numberArg(b);
  errno = 0;
  const double r = f(x);
  // An infinite or NaN result counts as an error only for a finite argument; the errno test relies
  // on the reset before the call.
  if (errno == ERANGE || (!std::isfinite(r) && std::isfinite(x))) builtinWarning(83, name);
  return r;
}
double b_sin(void *, Datum *b) { return trig(std::sin, "sin", b); }
double b_cos(void *, Datum *b) { return trig(std::cos, "cos", b); }
double b_tan(void *, Datum *b) { return trig(std::tan, "tan", b); }

double b_log(void *, Datum *b) { return logarithm(std::log, "log", b); }
double b_log10(void *, Datum *b) { return logarithm(std::log10, "log10", b); }

double b_sqrt(void *, Datum *b) { return squareRoot("sqrt", b); }

double b_exp(void *, Datum *b) {
  const double x = numberArg(b);
  errno = 0;
  const double r = std::exp(x);
  if (errno == ERANGE && r != 0) builtinWarning(86, "exp");
  if (r > DBL_MAX) builtinWarning(86, "exp");
  // Underflow has its own number: exp(-1000) comes out as 0 and is reported here.
  if (r == 0) builtinWarning(87, "exp");
  return r;
}

double b_pow(void *, Datum *b) {
  double x = 0, y = 0;
  getArgs(b, {{IT_NUMBER, &x}, {IT_NUMBER, &y}});
  if (x == 0 && y == 0) builtinWarning(89, "pow");
  errno = 0;
  const double r = std::pow(x, y);
  // pow(10, 400) warns because finite operands gave infinity, even if errno was not set; pow(10,
  // -400) gives 0 and passes silently.
  if ((errno == ERANGE && r != 0) || (std::isinf(r) && std::isfinite(x) && std::isfinite(y))) builtinWarning(86, "pow");
  return r;
}

// Reads the longest leading number and ignores the rest. For " +.5e3x" the blank is skipped,
// "+.5e3" is collected, the plus is dropped because from_chars does not accept one, a zero goes
// before the point, and "0.5e3" yields 500.
double b_atof(void *, Datum *b) {
  char *s = nullptr;
  getArgs(b, {{IT_STRING, &s}});
  if (!s) return 0;
  // The leading decimal number, read in the C locale whatever the user's.
  const char *p = s;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  std::string digits;
  if (*p == '+' || *p == '-') digits += *p++;
  bool any = false, point = false;
  for (; (*p >= '0' && *p <= '9') || (*p == '.' && !point); ++p) {
    if (*p == '.') point = true; else any = true;
    digits += *p;
  }
  if (!any) return 0;
  if ((*p == 'e' || *p == 'E')) {
    std::string exponent(1, 'e');
    const char *q = p + 1;
    if (*q == '+' || *q == '-') exponent += *q++;
    // The exponent joins the number only if it has a digit, so "2e+" reads as 2.
    if (*q >= '0' && *q <= '9') {
      while (*q >= '0' && *q <= '9') exponent += *q++;
      digits += exponent;
    }
  }
  double v = 0;
  if (digits[0] == '+') digits.erase(0, 1);
  std::string text = digits;
  if (text[0] == '.' || (text[0] == '-' && text.size() > 1 && text[1] == '.')) text.insert(text[0] == '-' ? 1 : 0, "0");
  // On a value out of range from_chars leaves v untouched, so "1e999" returns 0.
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

double b_strlen(void *, Datum *b) {
  char *s = nullptr;
  getArgs(b, {{IT_STRING, &s}});
  return s ? static_cast<double>(std::strlen(s)) : 0;
}

char *b_ftoa(void *self, Datum *b) {
  double x = numberArg(b);
  char *text = PrintValue(&x, ZO_NUMBER);
  char *r = bufferText(static_cast<Procedure *>(self), text ? text : "", text ? std::strlen(text) : 0);
  // The array belongs to this function, and is freed only after setTextBuffer has had its bytes.
  delete[] text;
  return r;
}

char *b_getenv(void *self, Datum *b) {
  char *name = nullptr;
  getArgs(b, {{IT_STRING, &name}});
  const char *v = name ? std::getenv(name) : nullptr;
  // Consulted only when the process environment lacks the name; a variable set to empty does not
  // get here. A name found in neither place gives an empty text.
  if (!v && name) v = NxGetEnvironment("Vekmosaicworks", name);
  if (!v) v = "";
  return bufferText(static_cast<Procedure *>(self), v, std::strlen(v));
}

double b_open(void *self, Datum *b) {
  char *path = nullptr;
  double mode = 0;
  getArgs(b, {{IT_STRING, &path}, {IT_NUMBER, &mode}});
  if (!path) return -1;
  // The mode kept in the list decides later access: 1 refuses writing, 2 refuses reading, 3 allows
  // both.
  int listMode;
  NXOPENMODE openMode;
  if (mode == 0) {
    listMode = 1, openMode = NXOPEN_READ;
  } else if (mode == 257) {
    listMode = 2, openMode = NXOPEN_CREATE;
  } else if (mode == 2) {
    listMode = 3, openMode = NXOPEN_CREATE;
  } else {
    return -1;
  }
  NxPath p(path);
  auto *file = new NxFile(&p);
  if (!file->Open(openMode)) {
    delete file;
    return -1;
  }
  ProcFileList &files = static_cast<Procedure *>(self)->files();
  // The id is taken only after the open succeeded, so a failed open uses up no number.
  const int id = files.freeid();
  files.add(new ProcFileNode{nullptr, nullptr, file, id, listMode});
  return id;
}

char *b_read(void *self, Datum *b) {
  double id = 0, count = 0;
  getArgs(b, {{IT_NUMBER, &id}, {IT_NUMBER, &count}});
  auto *p = static_cast<Procedure *>(self);
  const int i = static_cast<int>(id);
  ProcFileList &files = p->files();
  NxFile *file = files.getiwfile(i);
  if (!file || files.getmode(i) == 2 || !file->IsOpen() || count < 0) return bufferText(p, "", 0);
  // More than the file holds cannot be read, so no more is allocated.
  const double length = static_cast<double>(file->FileLength());
  // For a file of 100 bytes a count of 1e9 becomes 100, and a count of 2.9 becomes 2.
  const auto n = static_cast<std::uint32_t>(std::trunc(count < length ? count : length));
  std::string bytes(n, '\0');
  const std::uint32_t got = n ? file->Read(bytes.data(), n) : 0;
  // The text gets the length actually read, since the limit above is the whole file's length and
  // not what remains from the current position.
  return bufferText(p, bytes.data(), got);
}

double b_write(void *self, Datum *b) {
  double id = 0, count = 0;
  char *text = nullptr;
  getArgs(b, {{IT_NUMBER, &id}, {IT_STRING, &text}, {IT_NUMBER, &count}});
  const int i = static_cast<int>(id);
  ProcFileList &files = static_cast<Procedure *>(self)->files();
  NxFile *file = files.getiwfile(i);
  // Written as a negated comparison so that a NaN count fails too, along with zero and negative
  // counts.
  if (!file || files.getmode(i) == 1 || !file->IsOpen() || !(count > 0)) return -1;
  const std::size_t len = text ? std::strlen(text) : 0;
  // Never more than the text holds: a count of 10 with "abc" writes 3 bytes. An empty text or a
  // count below 1 writes nothing and returns 0.
  const std::size_t n = count < static_cast<double>(len) ? static_cast<std::size_t>(count) : len;
  return n ? file->Write(text, static_cast<std::uint32_t>(n)) : 0;
}

double b_close(void *self, Datum *b) {
  const int i = static_cast<int>(numberArg(b));
  ProcFileList &files = static_cast<Procedure *>(self)->files();
  NxFile *file = files.getiwfile(i);
  if (!file || !file->IsOpen() || !file->Close()) return -1;
  // Reached only after a successful close; if closing fails, the file keeps its id and stays in
  // the list.
  files.remove(i);
  return 0;
}

}  // namespace

void registerStandardBuiltins(Procedure *p, Symtab **list) {
  constexpr int N = IT_NUMBER, S = IT_STRING;
  // The cast drops the signature, so each row must state it correctly: N stands for a double and S
  // for a char pointer, in the order the function unpacks them.
  const auto f = [](auto fn) { return reinterpret_cast<void *>(fn); };
  const BuiltinEntry table[] = {
      {"abs", f(builtinAbs), N, {N}},
      {"atof", f(b_atof), N, {S}},
      {"ceil", f(builtinCeil), N, {N}},
      {"close", f(b_close), N, {N}},
      {"cos", f(b_cos), N, {N}},
      {"exp", f(b_exp), N, {N}},
      {"floor", f(builtinFloor), N, {N}},
      {"ftoa", f(b_ftoa), S, {N}},
      {"getenv", f(b_getenv), S, {S}},
      {"log", f(b_log), N, {N}},
      {"log10", f(b_log10), N, {N}},
      {"open", f(b_open), N, {S, N}},
      {"read", f(b_read), S, {N, N}},
      {"sin", f(b_sin), N, {N}},
      {"sqrt", f(b_sqrt), N, {N}},
      {"strlen", f(b_strlen), N, {S}},
      {"tan", f(b_tan), N, {N}},
      {"write", f(b_write), N, {N, S, N}},
      {"pow", f(b_pow), N, {N, N}},
  };
  installBuiltins(list, p, table);
}

}  // namespace ZO_SCRIPT_NS
