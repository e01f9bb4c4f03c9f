/*
 * Parses name tables line by line and hands each line to a virtual method chosen by its form:
 * comment, page heading or entry. A handler that answers 0 ends the reading. The line also stays
 * in one shared buffer, from which the classes that can write a table copy what they do not
 * interpret, so two reads must not overlap. Writing puts out the kept lines and then the entries,
 * with a heading wherever the page changes.
 */
#include "desktop/VekDictionary.h"

#include "platform/file/file.h"
#include "platform/file/pathmap.h"

#include <cstdio>
#include <cstring>

namespace {

// Overwritten by each line read; a handler that needs the raw text must copy it before it returns.
// NameTableLine gives out this same memory.
char lineBuffer[kNameTableLine];

// Unlike isspace, this takes a char of either sign and does not depend on the locale.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The line's text without its line end.
std::string withoutLineEnd(const char *line) {
  std::size_t n = std::strlen(line);
  if (n && line[n - 1] == '\n') --n;
  if (n && line[n - 1] == '\r') --n;
  return std::string(line, n);
}

// The text between the next pair of double quotes from *p on; empty when a
// quote is missing. *p moves past the closing quote.
std::string quoted(const char *&p) {
  // A missing quote uses up the rest of the line, so the next call finds nothing either and also
  // answers empty.
  const char *open = std::strchr(p, '"');
  if (!open) {
    p += std::strlen(p);
    return {};
  }
  const char *close = std::strchr(open + 1, '"');
  if (!close) {
    p += std::strlen(p);
    return {};
  }
  p = close + 1;
  return std::string(open + 1, close);
}

constexpr const char *kNewline = "\r\n";

// Pads the fields into columns: a first field of 5 characters gets 15 blanks, so the quote stands
// at column 21, and one of 19 or more gets a single blank. That one blank is needed, because the
// reader ends the first field at a blank. An empty third field is left out with its quotes.
void appendEntry(std::string &out, const std::string &first, const std::string &second, const std::string &third) {
  out += first;
  out.append(first.size() < 19 ? 20 - first.size() : 1, ' ');
  out += '"';
  out += second;
  out += '"';
  if (!third.empty()) {
    out.append(second.size() < 9 ? 10 - second.size() : 1, ' ');
    out += '"';
    out += third;
    out += '"';
  }
  out += kNewline;
}

// Composite vek pages do not count here; callers that want them test for kPageCompVek as well.
bool toolboxKind(int kind) { return kind == kPageSystem || kind == kPageUser || kind == kPageOption; }

}  // namespace

char *NameTableLine() { return lineBuffer; }

// "[user]Tools" gives kPageUser and "Tools". An unknown tag gives kind 0 but still the text behind
// it; without a ']' the text is empty too. Tags must match exactly, case included, and kind may be
// null.
std::string GetPagename(const std::string &text, int *kind) {
  int k = 0;
  const std::size_t close = text.find(']');
  if (close == std::string::npos) {
    if (kind) *kind = 0;
    return {};
  }
  const std::string head = text.substr(0, close + 1);
  if (head == "[system]") k = kPageSystem;
  else if (head == "[option]") k = kPageOption;
  else if (head == "[user]") k = kPageUser;
  else if (head == "[compvek]") k = kPageCompVek;
  if (kind) *kind = k;
  return text.substr(close + 1);
}

// ---- reading ------------------------------------------------------------------------

int CVekDict::ReadNameTable(const std::string &file) {
  // 0 when the file does not open or a handler refuses a line; whatever was stored before that
  // line stays.
  std::FILE *f = std::fopen(pf::mapPath(file).c_str(), "r");
  if (!f) return 0;
  int answer = 1;
  // 1023 bytes with the terminating zero: a longer line is read as several.
  while (std::fgets(lineBuffer, static_cast<int>(kNameTableLine - 1), f)) {
    // CR LF read as LF, so that kept lines and page texts carry no CR.
    std::size_t n = std::strlen(lineBuffer);
    if (n >= 2 && lineBuffer[n - 2] == '\r' && lineBuffer[n - 1] == '\n') {
      lineBuffer[n - 2] = '\n';
      lineBuffer[n - 1] = 0;
    }
    const char *p = lineBuffer;
    while (*p && blank(*p)) ++p;
    int ok;
    if (!*p) {
      ok = SetComment();
    } else if (*p == ';') {
      int semicolons = 0;
      while (*p == ';') ++p, ++semicolons;
      // One or two semicolons make a comment, three or more a heading: ";;;[user]Tools;" names the
      // page "[user]Tools".
      if (semicolons < 3) {
        ok = SetComment();
      } else {
        while (*p && blank(*p)) ++p;
        const char *end = std::strchr(p, ';');
        // Without its closing ';' the text runs to the line end, which
        // is not part of it (a rewrite would otherwise split the heading).
        std::string page = end ? std::string(p, end) : withoutLineEnd(p);
        ok = page.empty() ? SetComment() : SetPagename(page);
      }
    } else {
      const char *start = p;
      while (*p && !blank(*p)) ++p;
      const std::string first(start, p);
      // Each call goes on where the one before stopped, so the order matters: Abc "x" "y" gives
      // Abc, x and y.
      const std::string second = quoted(p);
      const std::string third = quoted(p);
      ok = SetElement(first, second, third);
    }
    if (!ok) {
      answer = 0;
      break;
    }
  }
  std::fclose(f);
  return answer;
}

int CVekDict::SetComment() { return 1; }

int CVekDict::SetPagename(const std::string &) { return 1; }

// Maps the third field to the first, a later duplicate replacing the earlier one. A line without a
// third field is accepted but not stored; one without a first or second field ends the reading.
int CVekDict::SetElement(const std::string &first, const std::string &second, const std::string &third) {
  if (first.empty() || second.empty()) return 0;
  if (!third.empty()) (*this)[third] = first;
  return 1;
}

// As in the base class, but the value under the third field is the second.
int CVekDictDll::SetElement(const std::string &first, const std::string &second, const std::string &third) {
  if (first.empty() || second.empty()) return 0;
  if (!third.empty()) (*this)[third] = second;
  return 1;
}

// Stores the page text without its tag. Headings of other kinds are passed over and do not stop
// the reading.
int CVekDictPage::SetPagename(const std::string &page) {
  int kind = 0;
  const std::string name = GetPagename(page, &kind);
  switch (kind) {
    case kPageSystem: system_.push_back(name); break;
    case kPageUser: user_.push_back(name); break;
    case kPageOption: option_.push_back(name); break;
    case kPageCompVek: composite_.push_back(name); break;
    default: return 1;
  }
  kinds_ |= kind;
  return 1;
}

// Any other kind gets the user list. The answer is the member itself, so changes to it change this
// object.
std::vector<std::string> &CVekDictPage::GetPageList(int kind) {
  switch (kind) {
    case kPageSystem: return system_;
    case kPageOption: return option_;
    case kPageCompVek: return composite_;
    default: return user_;
  }
}

// Copies the raw line with its leading blanks. minimum counts the line end as well, and empty
// lines are dropped in any case.
void CVekDictAll::keepLine(std::vector<std::string> &to, std::size_t minimum) {
  if (std::strlen(lineBuffer) < minimum) return;
  std::string line = withoutLineEnd(lineBuffer);
  if (!line.empty()) to.push_back(std::move(line));
}

int CVekDictAll::SetComment() {
  keepLine(extra_);
  return 1;
}

int CVekDictAll::SetPagename(const std::string &page) {
  page_ = page;
  GetPagename(page, &kind_);
  // A toolbox heading is not kept as a line, because writeBody makes it again from the page stored
  // with each entry.
  if (!toolboxKind(kind_)) keepLine(extra_);
  return 1;
}

int CVekDictAll::SetElement(const std::string &first, const std::string &second, const std::string &third) {
  // Outside the toolbox pages the fields are not checked; the raw line is kept whatever its form.
  if (!toolboxKind(kind_)) {
    keepLine(extra_);
    return 1;
  }
  if (first.empty() || second.empty()) return 0;
  if (third.empty()) {
    keepLine(extra_);
    return 1;
  }
  (*this)[first] = page_;
  // The four lists grow together, one item per entry, so an index means the same entry in each.
  // Duplicates stay in the lists, while the map holds just the last page for a first field.
  first_.push_back(first);
  second_.push_back(second);
  third_.push_back(third);
  // The first field is stored along with the page so that writeBody can tell whether this index
  // still belongs to the entry that was read.
  pages_.push_back(first + '\n' + page_);
  return 1;
}

// On 0 the three strings are left as they were.
int CVekDictAll::GetDataAt(int i, std::string &first, std::string &second, std::string &third) const {
  if (i < 0 || static_cast<std::size_t>(i) >= first_.size()) return 0;
  const auto at = static_cast<std::size_t>(i);
  first = first_[at];
  second = at < second_.size() ? second_[at] : std::string();
  third = at < third_.size() ? third_[at] : std::string();
  return 1;
}

// ---- writing ------------------------------------------------------------------------

void CVekDictAll::writeBody(std::string &out) const {
  for (const std::string &line : extra_) {
    out += line;
    out += kNewline;
  }
  std::string previous, recorded;
  for (std::size_t i = 0; i < first_.size(); ++i) {
    const std::string &first = first_[i];
    // The page the entry was read under, while the lists are as read;
    // else the page the map gives its first field.
    const std::string *page = nullptr;
    // For "Abc" the record "Abc", line feed, "[user]Tools" matches over 4 characters, and the rest
    // is the page. A changed or shifted list fails the match and falls back to the map.
    if (i < pages_.size() && pages_[i].compare(0, first.size() + 1, first + '\n') == 0) {
      recorded = pages_[i].substr(first.size() + 1);
      page = &recorded;
    } else if (auto it = find(first); it != end()) {
      page = &it->second;
    }
    // Entries on pages A, A, B, A get the headings A, B, A. An entry without a page gets none and
    // so falls under the heading before it.
    if (page && *page != previous) {
      out += ";;;";
      out += *page;
      out += ';';
      out += kNewline;
      previous = *page;
    }
    appendEntry(out, first, i < second_.size() ? second_[i] : std::string(),
                i < third_.size() ? third_[i] : std::string());
  }
}

bool CVekDictAll::writeFile(const std::string &file, const std::string &text) {
  pf::File out;
  if (out.open(file, pf::FileAccess::Create) != pf::FileError::None) return false;
  pf::FileError err = pf::FileError::None;
  out.write(text.data(), text.size(), &err);
  // A failed write leaves the old file in place.
  return out.close() == pf::FileError::None && err == pf::FileError::None;
}

int CVekDictAll::WriteNameTable(const std::string &file) {
  // The whole text is built before the file is opened for writing.
  std::string text;
  writeBody(text);
  return writeFile(file, text) ? 1 : 0;
}

// ---- composite veks -----------------------------------------------------------------

int CCompVekDict::SetPagename(const std::string &page) {
  page_ = page;
  GetPagename(page, &kind_);
  if (kind_ != kPageCompVek) keepLine(extra_);
  return 1;
}

// The first field is ignored because it ends at a blank, while a name here may hold blanks: Big
// Box; "x" "y" is stored under "Big Box;".
int CCompVekDict::SetElement(const std::string &, const std::string &second, const std::string &third) {
  if (kind_ != kPageCompVek) {
    keepLine(extra_);
    return 1;
  }
  // The name runs from the line's start to its first ';', which it keeps,
  // so that a rewritten line still ends its name there.
  const std::string line = withoutLineEnd(lineBuffer);
  const std::size_t semicolon = line.find(';');
  const std::string name = semicolon == std::string::npos ? line : line.substr(0, semicolon + 1);
  if (name.empty() && second.empty()) return 0;
  if (third.empty()) {
    keepLine(extra_);
    return 1;
  }
  (*this)[name] = page_;
  first_.push_back(name);
  second_.push_back(second);
  third_.push_back(third);
  pages_.push_back(name + '\n' + page_);
  return 1;
}

// ---- data types ---------------------------------------------------------------------

int CDataDict::SetPagename(const std::string &page) {
  page_ = page;
  // This heading has no bracketed tag, so GetPagename would answer kind 0 for it; it has to be
  // compared first.
  if (page == "DATATYPES") {
    kind_ = kPageDataTypes;
    return 1;
  }
  GetPagename(page, &kind_);
  // Toolbox and composite headings go to noData_ together with their complete entries, which keeps
  // those in file order; other lines go to extra_.
  if (toolboxKind(kind_) || kind_ == kPageCompVek) keepLine(noData_, 2);
  else keepLine(extra_);
  return 1;
}

int CDataDict::SetElement(const std::string &first, const std::string &second, const std::string &third) {
  if (kind_ == kPageDataTypes) {
    if (first.empty() || second.empty()) return 0;
    (*this)[first] = page_;
    // third_ gets nothing, so these entries are written with two fields and GetDataAt answers an
    // empty third.
    first_.push_back(first);
    second_.push_back(second);
    pages_.push_back(first + '\n' + page_);
    return 1;
  }
  if ((toolboxKind(kind_) || kind_ == kPageCompVek) && !third.empty()) keepLine(noData_, 2);
  else keepLine(extra_);
  return 1;
}

int CDataDict::WriteNameTable(const std::string &file) {
  std::string text;
  writeBody(text);
  // The kept pages come last, behind the data types, and bring their own headings along.
  for (const std::string &line : noData_) {
    text += line;
    text += kNewline;
  }
  return writeFile(file, text) ? 1 : 0;
}

// ---- the kernel's lookup ----------------------------------------------------------------

namespace {

// Lists the first two fields of each entry on any page; headings and comments fall to the base
// class, which accepts and ignores them.
class LibraryEntries : public CVekDict {
 public:
  explicit LibraryEntries(std::vector<std::pair<std::string, std::string>> *out) : out_(out) {}
  // Every line is read on: an entry without its library is not listed.
  int SetElement(const std::string &first, const std::string &second, const std::string &) override {
    if (!first.empty() && !second.empty()) out_->emplace_back(first, second);
    return 1;
  }

 private:
  // Not owned: the caller's vector must outlive the reader.
  std::vector<std::pair<std::string, std::string>> *out_;
};

}  // namespace

// Appends without clearing the vector. As no handler of this reader refuses a line, 0 means a null
// vector or a file that did not open.
int ReadNameTableLibraries(const std::string &file, std::vector<std::pair<std::string, std::string>> *entries) {
  if (!entries) return 0;
  LibraryEntries reader(entries);
  return reader.ReadNameTable(file);
}
