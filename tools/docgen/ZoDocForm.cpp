/*
 * Lays out the text of a document: a base form with the shared tools, a list form with one row for
 * a vek, and detail forms in one or two columns. A constructor settles width, page length, date,
 * header and footer. WriteVek then makes the lines; in the older modes they wait in pending_,
 * Flush moves them to output_, and EndBlock writes them out page by page, while in mode 4100 they
 * go straight to the output. Success is 157 in status_; another code stops the work and tells why.
 */
#include "tools/docgen/ZoDocForm.h"

#include "platform/base/text.h"
#include "platform/qt/qtstring.h"
#include "tools/docgen/ZoDocData.h"
#include "tools/docgen/ZoDocEnv.h"
#include "tools/docgen/ZoDocOutput.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

bool lead(unsigned char c) { return pf::isLeadByte(c); }

// Counts bytes as columns. A text already at or past the column stays as it is, so nothing is cut
// here.
void padTo(std::string &s, std::size_t column) {
  if (s.size() < column) s.append(column - s.size(), ' ');
}

// "(%+6d,%+6d)" with every "+" a space: each number right-aligned in six
// characters, a minus sign only for negatives. Made by hand: it is written
// twice for every vek of a list.
void appendPair(std::string &s, int a, int b) {
  // Each field is at most 11 characters: the pair fits in one buffer.
  char out[32];
  char *o = out;
  // The count n includes the blank that stands in the sign's place. 12 gives three fill blanks,
  // the sign blank and "12"; -5 gives four blanks and "-5". Both are six characters, so a usual
  // pair is 15 characters long.
  auto field = [&o](int v) {
    char digits[16];
    char *end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    const std::size_t n = static_cast<std::size_t>(end - digits) + (v >= 0 ? 1 : 0);
    for (std::size_t k = n; k < 6; ++k) *o++ = ' ';
    if (v >= 0) *o++ = ' ';
    for (const char *d = digits; d < end; ++d) *o++ = *d;
  };
  *o++ = '(';
  field(a);
  *o++ = ',';
  field(b);
  *o++ = ')';
  s.append(out, static_cast<std::size_t>(o - out));
}

// Text of the current language, made once per language in the system code page.
struct LabelRow {
  // A null japaneseV30 means that the older modes use the japanese text too.
  const char *english, *japanese, *japaneseV30;
};
// The rows stand in the numeric order of DocLabel, which DocLabelText uses as the index.
constexpr LabelRow kLabels[] = {
    {"..", "■", nullptr},
    {" Label  ", "ラベル名", nullptr},
    {"    Position          Size         Output Slot(Type)      Output Value",
     "     位置            サイズ        主スロット(型)             値",
     "       位置            大きさ        主スロット(型)             値"},
    {"[Vek Information]", "【基本情報】", nullptr},
    {"  Label       :", "  ラベル名      ：", nullptr},
    {"  File        :", "  保存ファイル名：", nullptr},
    {"  Memo        :", "  メモ          ：", nullptr},
};
constexpr int kLabelCount = static_cast<int>(sizeof kLabels / sizeof kLabels[0]);

const char *const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

const std::string &unknownDate() {
  static const std::string s = pf::fromQString(QString::fromUtf8("????年??月??日"));
  return s;
}
// Converts each of the four characters once; an empty cache entry means not converted yet. A text
// outside the four gives the unknown date.
const std::string &japaneseText(const char *utf8) {
  static std::string cache[4];
  static const char *keys[4] = {"年", "月", "日", "元"};
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(keys[i], utf8) == 0) {
      if (cache[i].empty()) cache[i] = pf::fromQString(QString::fromUtf8(utf8));
      return cache[i];
    }
  return unknownDate();
}

}  // namespace

const std::string &DocLabelText(DocLabel label) {
  // [language][version][label]
  static std::string cache[2][2][kLabelCount];
  // All labels of one language and mode group are converted together at first use. The strings are
  // not changed afterwards, so the returned references stay good.
  static bool made[2][2] = {};
  const int j = g_docJapanese ? 1 : 0, v = g_docCompatMode < 3100 ? 1 : 0;
  if (!made[j][v]) {
    for (int i = 0; i < kLabelCount; ++i) {
      const char *t = !j ? kLabels[i].english : v && kLabels[i].japaneseV30 ? kLabels[i].japaneseV30 : kLabels[i].japanese;
      cache[j][v][i] = pf::fromQString(QString::fromUtf8(t));
    }
    made[j][v] = true;
  }
  return cache[j][v][static_cast<int>(label)];
}

// ---- the base ----------------------------------------------------------------

ZoDocForm::ZoDocForm(ZoDocOutput *out, ZoDocData *info, ZoDocEnv *env, int continued)
    : mode_(g_docCompatMode), japanese_(g_docJapanese), out_(out), info_(info), env_(env) {
  // Each item is one bit of the 64-bit items_, so the enum may not grow past 64 items.
  static_assert(kDocItemCount <= 64);
  for (int i = 0; i < kDocItemCount; ++i)
    if (env->GetInformationAll() || env->GetItem(i)) items_ |= std::uint64_t(1) << i;
  // From 4100 on there are no pages: width and line counts are set so high that they do not limit
  // anything, and header and footer are not built.
  if (mode_ >= 4100) {
    pagePlace_ = 0;
    width_ = linesPerPage_ = bodyLines_ = static_cast<unsigned>(INT_MAX);
    if (japanese_) eraFirstYear_ = env->GetNen(), eraName_ = env->GetNengo();
    // A continued document does not get the file header text again. The text is a date pattern, so
    // its backslash codes are filled in.
    if (env->GetFileHeader() && !continued) {
      const std::time_t t = std::time(nullptr);
      struct tm now;
      const bool clock = localtime_r(&t, &now) != nullptr;
      date_ = clock ? DateText(2, env->GetFileHeaderString(), &now) : unknownDate();
      if (!date_.empty() && (!WriteText(date_.c_str(), 0) || !WriteText("", 0))) status_ = 107;
      date_.clear();
    }
    return;
  }
  // Place of the page number: 0 none, 1 header, 2 footer. The footer wins when both are on, and
  // without either the number is dropped.
  pagePlace_ = !env->GetPage() ? 0 : env->GetFooter() ? 2 : env->GetHeader() ? 1 : 0;
  width_ = out->Columns();
  linesPerPage_ = out->LinesPerPage();
  // Leaves room for ten blanks between the columns: 150 becomes 70, and 70 + 10 + 70 is 150 again.
  if (env->GetTypeOfDetail() && env->GetTwoColumns() && width_ >= 150) width_ = width_ / 2 - 5;
  if (linesPerPage_ < 40) {
    status_ = 108;
    return;
  }
  if (env->GetDate()) {
    eraFirstYear_ = env->GetNen(), eraName_ = env->GetNengo();
    const int kind = env->GetDateKind0() ? 0 : env->GetDateKind1() ? 1 : env->GetDateKind2() ? 2 : 0;
    // The pattern itself must fit before it is filled in; the finished text is tested once more
    // below, since codes can make it longer.
    if (kind == 2 && std::strlen(env->GetFreeFormat()) > width_) {
      status_ = 168;
      return;
    }
    const std::time_t t = std::time(nullptr);
    struct tm now;
    date_ = localtime_r(&t, &now) ? DateText(kind, env->GetFreeFormat(), &now) : unknownDate();
    if (date_.size() > width_) {
      status_ = 168;
      return;
    }
  }
  // Both flags must be set before BuildHeader runs, because it leaves the date to the footer when
  // there is one.
  header_ = env->GetHeader() != 0, footer_ = env->GetFooter() != 0;
  if (header_) headerText_ = env->GetHeaderStr();
  if (footer_) footerText_ = env->GetFooterStr();
  if (header_ && BuildHeader() != 157) return;
  if (footer_ && BuildFooter() != 157) return;
  // The footer takes a blank line and its text, so the body ends two lines earlier and the footer
  // starts at bodyLines_ + 1.
  bodyLines_ = footer_ ? linesPerPage_ - 2 : linesPerPage_;
}

std::string ZoDocForm::DateText(int kind, const char *pattern, const struct tm *now) const {
  if (!now) return unknownDate();
  const int year = now->tm_year + 1900, month = now->tm_mon + 1, day = now->tm_mday;
  char buf[64];
  // Gives the era name and year, or false before 1989. With a set first year of 2019, 2024 is year
  // 6; earlier years fall back to the built-in era, where 1990 is year 2.
  auto era = [&](std::string *name, int *eraYear) {
    if (year < 1989) return false;
    if (year >= eraFirstYear_ && !eraName_.empty()) {
      *name = eraName_, *eraYear = year - eraFirstYear_ + 1;
    } else {
      static const std::string heisei = pf::fromQString(QString::fromUtf8("平成"));
      *name = heisei, *eraYear = year - 1988;
    }
    return true;
  };
  switch (kind) {
    case 0:
      std::snprintf(buf, sizeof buf, "%d/%02d/%02d", year, month, day);
      return buf;
    case 1: {
      std::string name;
      int eraYear = 0;
      if (!era(&name, &eraYear)) return unknownDate();
      // At most 20 bytes of era name, never half a double-byte character.
      if (name.size() > 20) name.resize(FindBreak(name.c_str(), 20, 0));
      std::string s = name;
      // The first year of an era is written with its own character instead of the number 1.
      if (eraYear == 1) s += japaneseText("元");
      else s += std::to_string(eraYear);
      s += japaneseText("年") + std::to_string(month) + japaneseText("月") + std::to_string(day) + japaneseText("日");
      return s;
    }
    case 2: {
      if (!pattern || !*pattern) return {};
      const std::size_t length = std::strlen(pattern);
      // The longest code result is "September", nine characters for the two of its code, so from
      // 4100 on the limit leaves room for the whole pattern.
      const std::size_t limit = 2 * (mode_ >= 4100 ? 9 * length + 1 : width_);
      std::string s;
      for (const char *p = pattern; *p; ++p) {
        // Double-byte characters are copied whole before the backslash test, since their second
        // byte can have the value of a backslash.
        if (lead(static_cast<unsigned char>(*p)) && p[1]) {
          // Here the text so far is returned when the limit is reached, while a single-byte piece
          // that reaches it gives the unknown date.
          if (s.size() + 2 >= limit) return s;
          s += p[0], s += p[1];
          ++p;
          continue;
        }
        std::string piece;
        // A backslash at the very end has no code after it and is copied as it stands.
        if (*p == '\\' && p[1]) {
          const char code = p[1];
          std::string name;
          int eraYear = 0;
          switch (code) {
            case 'Y': piece = std::to_string(year); break;
            case 'M': std::snprintf(buf, sizeof buf, "%02d", month), piece = buf; break;
            case 'O': piece = kMonths[month - 1]; break;
            case 'D': std::snprintf(buf, sizeof buf, "%02d", day), piece = buf; break;
            case 'H': std::snprintf(buf, sizeof buf, "%02d", now->tm_hour), piece = buf; break;
            case 'm': std::snprintf(buf, sizeof buf, "%02d", now->tm_min), piece = buf; break;
            case 'S': std::snprintf(buf, sizeof buf, "%02d", now->tm_sec), piece = buf; break;
            case 'y':
              // Without an era year the code itself stays in the text, as unknown codes do.
              if (japanese_ && era(&name, &eraYear)) {
                std::snprintf(buf, sizeof buf, "%02d", eraYear), piece = buf;
              } else {
                piece = "\\y";
              }
              break;
            case '\\': piece = "\\"; break;
            default: piece = std::string("\\") + code; break;
          }
          ++p;
        } else {
          piece = *p;
        }
        if (s.size() + piece.size() >= limit) return unknownDate();
        s += piece;
      }
      return s;
    }
    default: return unknownDate();
  }
}

// Date at the left, text in the middle, page number in the last four columns. Returns 157 when the
// parts fit; 112 means that the text alone is too wide, 173 that the parts together are.
int ZoDocForm::BuildHeader() {
  const std::size_t W = width_;
  const std::size_t d = footer_ ? 0 : date_.size(), t = headerText_.size(), p = pagePlace_ == 1 ? 4 : 0;
  if (d == 0 && t == 0 && p == 0) return status_;
  if (d + t + p > W) return status_ = d == 0 && p == 0 ? 112 : 173;
  std::string line = footer_ ? std::string() : date_;
  // The text is centred if neither neighbour reaches into its half. With width 100, a date of 10,
  // a text of 20 and the number, it starts at column 40.
  if (d + t / 2 <= W / 2 && (t + 1) / 2 + p <= (W + 1) / 2) {
    padTo(line, W / 2 - t / 2);
  } else if (W - (d + t + p) >= 2) {
    line.append(std::min((W - (d + t + p)) / 2, W - line.size()), ' ');
  }
  line += headerText_;
  if (p == 4) {
    padTo(line, W - 4);
    // The number is not in the pattern yet; PageLine inserts it here, which brings the line to the
    // full width.
    headerMarker_ = line.size();
  }
  headerPattern_ = line;
  hasHeader_ = true;
  return status_;
}

// Date at the left, page number in the middle, text flush right. The number takes 8 columns with
// its dashes; 113 and 174 are the codes for too wide.
int ZoDocForm::BuildFooter() {
  const std::size_t W = width_;
  const std::size_t d = date_.size(), p = pagePlace_ == 2 ? 8 : 0, t = footerText_.size();
  if (d == 0 && t == 0 && p == 0) return status_;
  if (d + p + t > W) return status_ = d == 0 && p == 0 ? 113 : 174;
  std::string line = date_;
  if (p == 8) {
    if (d + p / 2 <= W / 2 && (p + 1) / 2 + t <= (W + 1) / 2) padTo(line, W / 2 - 4);
    else if (W - (d + p + t) >= 2) line.append((W - (d + p + t)) / 2, ' ');
    footerMarker_ = line.size();
  }
  if (t) {
    // The marker takes 8 columns when it is filled in.
    const std::size_t shown = line.size() + (p == 8 ? 8 : 0);
    // The test above keeps W - t from falling below zero. With width 100, a date of 10 and a text
    // of 20, the marker is at 46, shown is 54, and 26 blanks bring the text to column 80.
    if (shown < W - t) line.append(W - t - shown, ' ');
    line += footerText_;
  }
  footerPattern_ = line;
  hasFooter_ = true;
  return status_;
}

std::string ZoDocForm::PageLine(const std::string &pattern, std::size_t marker, unsigned page) const {
  if (marker == std::string::npos) return pattern;
  char number[24];
  // The footer's form is chosen by the address of the pattern, so callers must pass the member
  // itself; a copy of the footer pattern would get the header's form.
  std::snprintf(number, sizeof number, &pattern == &footerPattern_ ? "- %04u -" : "%04u", page);
  return pattern.substr(0, marker) + number + pattern.substr(marker);
}

// Does nothing unless the output stands on the first line of a page and there is something to
// show. It uses two lines, the header and a blank one.
int ZoDocForm::WritePageHeader() {
  if (!hasHeader_ || out_->LineOnPage() != 1) return status_;
  std::string line;
  if (kind_ == 2) {
    // One sheet carries two numbered pages: sheet 3 shows 5 at the left and 6 at the right. The
    // right one is left blank when that column holds no text.
    const unsigned p = out_->Page();
    line = PageLine(headerPattern_, headerMarker_, 2 * p - 1);
    std::string right = rightColumn_ ? PageLine(headerPattern_, headerMarker_, 2 * p) : std::string();
    std::string both = line;
    padTo(both, width_);
    line = both + "          " + right;
  } else {
    line = PageLine(headerPattern_, headerMarker_, out_->Page());
  }
  if (!WriteText(line.c_str(), 0) || !WriteText("", 0)) status_ = 107;
  return status_;
}

// Acts when the output stands exactly on the line after the body, so it can be called after any
// line without harm. The same two-page numbering as in the header applies.
int ZoDocForm::WritePageFooter() {
  if (!hasFooter_ || out_->LineOnPage() != bodyLines_ + 1) return status_;
  std::string line;
  if (kind_ == 2) {
    const unsigned p = out_->Page();
    std::string left = PageLine(footerPattern_, footerMarker_, 2 * p - 1);
    std::string right = rightColumn_ ? PageLine(footerPattern_, footerMarker_, 2 * p) : std::string();
    padTo(left, width_);
    line = left + "          " + right;
  } else {
    line = PageLine(footerPattern_, footerMarker_, out_->Page());
  }
  if (!WriteText("", 0) || !WriteText(line.c_str(), 0)) status_ = 107;
  return status_;
}

bool ZoDocForm::WriteText(const char *text, int mode) {
  if (out_->Write(text, mode)) return true;
  status_ = 107;
  return false;
}

bool ZoDocForm::WriteText(const std::string &text, int mode) {
  if (out_->Write(std::string_view(text), mode)) return true;
  status_ = 107;
  return false;
}

// Writes a text line by line, up to the line count of the settings; of limit, just the value 9999
// (no limit) matters. Returns 0 on success, not 157.
int ZoDocForm::WriteTextLines(const char *text, int limit) {
  if (!text || !*text) return 0;
  const int setting = env_->GetLimitStringLengthNumber();
  const bool unlimited = setting == 9999 || limit == 9999;
  int lines = 0;
  std::string line;
  for (const char *p = text; *p;) {
    const char *e = p;
    while (*e && *e != '\r' && *e != '\n') ++e;
    if (!unlimited && lines >= setting) break;
    line.assign(p, static_cast<std::size_t>(e - p));
    if (!WriteText(line.c_str(), 0)) return status_;
    ++lines;
    // Both orders of carriage return and line feed count as one line end. A line end that closes
    // the text adds no empty line, while one in the middle of a pair of line ends does.
    if ((e[0] == '\r' && e[1] == '\n') || (e[0] == '\n' && e[1] == '\r')) e += 2;
    else if (*e) ++e;
    p = e;
  }
  return 0;
}

// From 3100 on the line is written at once and uncut. Before that it is cleaned and queued, and
// kind tells Flush how to cut it. Success is 0 here, not 157.
int ZoDocForm::EmitLine(const std::string &line, int kind) {
  if (mode_ >= 3100) {
    if (!WriteText(line, 0)) return status_;
    return 0;
  }
  DocQueuedLine q;
  q.kind = kind;
  q.text = CleanText(line.c_str(), 0);
  while (!q.text.empty() && q.text.back() == '\n') q.text.pop_back();
  pending_.push_back(std::move(q));
  return 0;
}

int ZoDocForm::EmitWrappedText(const char *text) {
  if (mode_ >= 3100) return WriteTextLines(text, env_->GetLimitStringLengthNumber());
  const int limit = env_->GetLimitStringLengthNumber();
  int count = 0;
  for (const char *p = text ? text : ""; *p;) {
    // Takes the text in chunks that end after a line end or at 999 columns or more, so that tabs
    // and control bytes are replaced before the chunk is cut to the real width.
    const std::size_t n = FindBreak(p, std::max(999u, width_), 1);
    if (!n) break;
    std::string line = CleanText(std::string(p, n).c_str(), 0);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    p += n;
    for (const char *q = line.c_str(); *q;) {
      const std::size_t k = FindBreak(q, width_, 1);
      // Zero means that not even one character fits; without this exit the loop would not move on.
      if (!k) break;
      EmitLine(std::string(q, k), 1);
      q += k;
      // Counts the finished lines over all chunks, so a long line uses up several of them. The
      // jump leaves both loops.
      if (limit != 9999 && ++count >= limit) goto done;
    }
  }
done:
  // The closing quote gets its own line even after a cut text or an empty one.
  return EmitLine("\"", 1);
}

// Pieces after the first are indented by two blanks; callers must have cut them two columns
// shorter.
int ZoDocForm::QueueLinePiece(const char *text, std::size_t length, bool first) {
  DocQueuedLine q;
  if (!first) q.text = "  ";
  q.text.append(text, length);
  while (!q.text.empty() && q.text.back() == '\n') q.text.pop_back();
  output_.push_back(std::move(q));
  return 157;
}

// Returns how many bytes of text fit in the columns, without splitting a double-byte character in
// the Japanese code page. With stop 1 it ends just behind the first line end; otherwise a line end
// counts as one column.
std::size_t ZoDocForm::FindBreak(const char *text, unsigned columns, int stop) {
  if (!columns || !text) return 0;
  const bool japanese = pf::isJapanese();
  std::size_t i = 0;
  unsigned column = 0;
  while (text[i] && column < columns) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (japanese && pf::isJapaneseLeadByte(c) && text[i + 1]) {
      // A double-byte character needs two free columns: with 22 columns and 21 used, the text ends
      // before it.
      if (column + 1 >= columns) break;
      column += 2, i += 2;
      continue;
    }
    if (c == '\t') {
      // Tab stops are four columns apart, so a tab at column 5 leads to 8. The tab is taken whole
      // even if that passes the limit.
      column = (column / 4 + 1) * 4;
      ++i;
      continue;
    }
    if (stop == 1 && (c == '\r' || c == '\n')) {
      i += c == '\r' && text[i + 1] == '\n' ? 2 : 1;
      break;
    }
    ++column, ++i;
  }
  return i;
}

std::string ZoDocForm::CleanText(const char *text, int mode) {
  std::string out;
  if (!text) return out;
  const std::size_t n = std::strlen(text);
  out.reserve(n + 11);
  CleanTextInto(out, text, n, mode);
  return out;
}

// Appends to out; tab stops count from the start of this text, not from what out already holds.
// Reading ends at length or at a zero byte, whichever comes first.
void ZoDocForm::CleanTextInto(std::string &out, const char *text, std::size_t length, int mode) {
  if (!text) return;
  const bool japanese = pf::isJapanese();
  unsigned column = 0;
  const char *end = text + length;
  for (const char *p = text; p < end && *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // Looks ahead no further than length, so a character cut in half at the end is not joined with
    // a byte beyond it.
    const char next = p + 1 < end ? p[1] : 0;
    if (japanese && pf::isJapaneseLeadByte(c) && next) {
      out += p[0], out += p[1];
      ++p, column += 2;
      continue;
    }
    if (c == '\t') {
      const unsigned stop = (column / 4 + 1) * 4;
      out.append(stop - column, ' ');
      column = stop;
      continue;
    }
    if (c == '\r' || c == '\n') {
      const bool pair = c == '\r' && next == '\n';
      // Mode 1 puts the continuation mark in place of a line end, which keeps the text on one row;
      // mode 0 keeps a line feed. A carriage return with a line feed counts once.
      if (mode == 1) {
        out += DocLabelText(DocLabel::Continuation);
        column = 0;
      } else {
        out += '\n';
        column = 0;
      }
      if (pair) ++p;
      continue;
    }
    if (c >= 0x20 && c != 0x7f) {
      out += static_cast<char>(c);
      ++column;
    } else {
      // Remaining control bytes and 0x7f become one visible column each, so the column count stays
      // right.
      out += static_cast<char>(0xA5);
      ++column;
    }
  }
}

int ZoDocForm::WritePageLine(const std::string &line, bool noTitle) {
  if (footer_ && out_->LineOnPage() == bodyLines_ + 1 && WritePageFooter() != 157) return status_;
  if (out_->LineOnPage() == 1) {
    if (header_ && WritePageHeader() != 157) return status_;
    if (!noTitle && !pageHeading_.empty() && !WriteText(pageHeading_.c_str(), 0)) return status_;
  }
  WriteText(line.c_str(), 0);
  return status_;
}

// Writes blank lines until the page is complete or the footer is due. The test follows the write,
// so one line goes out even at the top of a page.
int ZoDocForm::FillPage(bool noTitle) {
  do {
    if (WritePageLine("", noTitle) != 157) return status_;
  } while (out_->LineOnPage() != 1 && out_->LineOnPage() != bodyLines_ + 1);
  return status_;
}

int ZoDocForm::WriteVek(int n) {
  // The sections of one vek, each after the previous one went well.
  if (status_ != 157) return status_;
  // The section methods must return 157 to go on, unlike EmitLine, whose success is 0. The first
  // other code skips the later sections and stays in status_, which stops later veks as well.
  int r = WriteBasicInfo(n);
  if (r == 157) r = WriteAttributeInfo(n, 0);
  if (r == 157) r = current() ? WriteSlotInfo(n) : WriteSlotInfoV30(n);
  if (r == 157) r = WriteConnectInfo(n);
  if (r == 157) r = WriteIconInfo(n);
  status_ = r;
  return status_;
}

// Cuts the queued lines to the width. Lines of kind 2 and lines that fit pass unchanged, and kind
// 1 also obeys the line limit.
int ZoDocForm::Flush() {
  while (!pending_.empty()) {
    DocQueuedLine q = std::move(pending_.front());
    pending_.pop_front();
    if (q.kind == 2 || q.text.size() <= width_) {
      output_.push_back(std::move(q));
      continue;
    }
    const bool limited = q.kind == 1 && env_->GetLimitStringLength() && env_->GetLimitStringLengthNumber() != 9999;
    const int limit = env_->GetLimitStringLengthNumber();
    int pieces = 0;
    for (const char *p = q.text.c_str(); *p;) {
      // Later pieces lose two columns to the indent of QueueLinePiece: with width 70, 200
      // single-byte characters become pieces of 70, 68 and 62.
      const std::size_t k = FindBreak(p, pieces == 0 ? width_ : width_ - 2, 0);
      if (!k) break;
      if (!limited || pieces < limit) QueueLinePiece(p, k, pieces == 0);
      ++pieces;
      p += k;
    }
  }
  return status_;
}

int ZoDocForm::EndBlock(int) { return status_; }

// ---- the list form -----------------------------------------------------------

ZoDocFormList::ZoDocFormList(ZoDocOutput *out, ZoDocData *info, ZoDocEnv *env) : ZoDocForm(out, info, env, 0) {
  std::strcpy(tag_, "FMLIST");
  kind_ = 0;
  if (status_ != 157) return;
  // Replaces the unlimited width of this mode; the layout itself waits for WriteVek, because it
  // depends on the nesting depth.
  if (mode_ >= 4100) width_ = 104;
  if (width_ < 100) {
    status_ = 109;
    return;
  }
  if (mode_ < 4100) BuildLayout(width_);
}

void ZoDocFormList::BuildLayout(unsigned width) {
  // The other columns take 78: 33 for position and size with their blanks, 22 for the slot, 1
  // blank and 22 for the value. A width of 104 leaves 26 for the label.
  labelWidth_ = width - 78;
  const std::string &caption = DocLabelText(DocLabel::ListLabelHeading);
  std::string heading;
  const std::size_t L = labelWidth_;
  if (caption.size() < L) heading.append((L - caption.size()) / 2, ' ');
  heading += caption;
  padTo(heading, L);
  heading += DocLabelText(DocLabel::ListColumnHeading);
  pageHeading_ = heading;
}

// Writes one row. In mode 4100 a vek of level 1 starts a new block with its own heading, set off
// from the block before by a form feed or a rule.
int ZoDocFormList::WriteVek(int n) {
  const int level = info_->Paste_Level(n);
  if (level == -1) return status_ = 115;
  if (mode_ >= 4100 && level == 1) {
    if (headingWritten_) {
      static const std::string rule(77, '-');
      if (env_->GetChangePageAllVek() || env_->GetChangePage()) {
        if (!WriteText("\f", 1)) return status_;
      } else if (!WriteText(rule, 0) || !WriteText("", 0)) {
        return status_;
      }
    }
    // Beyond ten levels the row grows by two columns a level to make up for the indent: a depth of
    // 12 gives 128, so the label gets 50.
    const unsigned width = deepest_ <= 10 ? 104 : 104 + 2 * static_cast<unsigned>(deepest_);
    if (width != layoutWidth_ || pageHeading_.empty()) BuildLayout(width), layoutWidth_ = width;
    if (!WriteText(pageHeading_, 0)) return status_;
    headingWritten_ = true;
  }
  std::string &row = line_;
  // Two blanks for each level below the first; the indent counts towards the label width when the
  // name is cut.
  row.assign(static_cast<std::size_t>(level - 1) * 2, ' ');
  row += info_->Vek_Name_Text(n);
  row.resize(FindBreak(row.c_str(), labelWidth_, 0));
  pos_.clear(), size_.clear();
  appendPair(pos_, info_->Position_X(n), info_->Position_Y(n));
  const int w = info_->Size_W(n), h = info_->Size_H(n);
  if (w == -1 || h == -1) return status_ = 123;
  appendPair(size_, w, h);
  slot_.clear(), value_.clear();
  // Without an output slot both fields stay blank. With one, a missing type or value ends the form
  // with its own code.
  if (const char *name = info_->Output_Slot_Name(n)) {
    const char *type = info_->Output_Slot_Type(n);
    if (!type) return status_ = 147;
    slot_ += name;
    slot_ += '(';
    slot_ += type;
    slot_ += ')';
    slot_.resize(FindBreak(slot_.c_str(), 22, 0));
    const char *v = info_->Output_Slot_Value(n);
    if (!v) return status_ = 149;
    const std::size_t cut = FindBreak(v, 22, 0);
    // An opening quote is set apart so that tab stops count from the character after it; cut
    // includes the quote, hence cut - 1.
    if (cut && v[0] == '"') {
      value_ += '"';
      CleanTextInto(value_, v + 1, cut - 1, 1);
    } else {
      CleanTextInto(value_, v, cut, 1);
    }
    // Cleaning can lengthen the text, as a line end becomes a two-byte mark and a tab several
    // blanks, so it is cut a second time.
    if (value_.size() >= 22) value_.resize(FindBreak(value_.c_str(), 22, 0));
  }
  padTo(row, labelWidth_);
  // " %15s %15s ".
  for (const std::string *p : {&pos_, &size_}) {
    row += ' ';
    // A pair longer than 15 characters is not cut; it pushes the rest of its row to the right.
    if (p->size() < 15) row.append(15 - p->size(), ' ');
    row += *p;
  }
  row += ' ';
  row += slot_;
  padTo(row, labelWidth_ + 33 + 22);
  row += " ";
  row += value_;
  padTo(row, labelWidth_ + 33 + 22 + 1 + 22);
  if (mode_ >= 4100) {
    WriteText(row, 0);
    return status_;
  }
  DocQueuedLine q;
  q.text = row;
  pending_.push_back(std::move(q));
  return status_;
}

// The rows were already fitted to the layout in WriteVek, so they move on without being cut or
// indented.
int ZoDocFormList::Flush() {
  while (!pending_.empty()) {
    output_.push_back(std::move(pending_.front()));
    pending_.pop_front();
  }
  return status_;
}

int ZoDocFormList::EndBlock(int last) {
  // Must be noted before the loop below empties the queue.
  const bool wrote = !output_.empty();
  while (!output_.empty()) {
    if (WritePageLine(output_.front().text, false) != 157) return status_;
    output_.pop_front();
  }
  if (mode_ >= 4100) return status_;
  if (last && !footer_) return status_;
  // A call with no rows waiting closes a page already begun: blank lines fill the body so that the
  // footer falls in its place.
  if (!wrote && out_->LineOnPage() != 1)
    while (out_->LineOnPage() != 1 && out_->LineOnPage() <= bodyLines_)
      if (WritePageLine("", false) != 157) return status_;
  return WritePageFooter();
}

// ---- the detail form, one column ---------------------------------------------

ZoDocFormStep1::ZoDocFormStep1(ZoDocOutput *out, ZoDocData *info, ZoDocEnv *env, int continued)
    : ZoDocForm(out, info, env, continued) {
  std::strcpy(tag_, "FMSTEP1");
  kind_ = 1;
  if (status_ != 157) return;
  if (width_ < 70) {
    status_ = 110;
    return;
  }
  // In the paged modes a rule divides the veks unless each has its own page. From 4100 on a form
  // feed takes over that part when a page break is asked for.
  if (mode_ < 4100) {
    hasSeparator_ = !env->GetChangePageAllVek();
    if (hasSeparator_) separator_.assign(width_, '-');
  } else {
    hasSeparator_ = true;
    separator_ = env->GetChangePageAllVek() || env->GetChangePage() ? "\f" : std::string(77, '-');
  }
}

int ZoDocFormStep1::EndBlock(int last) {
  while (!output_.empty()) {
    if (WritePageLine(output_.front().text, true) != 157) return status_;
    output_.pop_front();
  }
  if (mode_ >= 4100) return status_;
  const bool perVek = env_->GetChangePageAllVek() != 0;
  // Between veks on the same page a rule and a blank line are enough. With a page per vek, or at
  // the end with a footer, the page is filled up first, since the footer is written at its fixed
  // line alone.
  if (!last && !perVek) {
    if (WritePageLine(separator_, true) != 157 || WritePageLine("", true) != 157) return status_;
  } else if ((!last && perVek) || (last && (footer_ || perVek))) {
    if (FillPage(true) != 157) return status_;
    WritePageFooter();
  }
  return status_;
}

// ---- the detail form, two columns --------------------------------------------

ZoDocFormStep2::ZoDocFormStep2(ZoDocOutput *out, ZoDocData *info, ZoDocEnv *env) : ZoDocForm(out, info, env, 0) {
  std::strcpy(tag_, "FMSTEP2");
  kind_ = 2;
  if (status_ != 157) return;
  if (width_ < 70) {
    status_ = 111;
    return;
  }
  hasSeparator_ = !env->GetChangePageAllVek();
  if (hasSeparator_) separator_.assign(width_, '-');
}

std::string ZoDocFormStep2::twoColumns(const std::string &left, const std::string &right) const {
  std::string line = left;
  padTo(line, width_);
  line += "          ";
  line += right;
  return line;
}

int ZoDocFormStep2::writeColumnPage(std::size_t c) {
  const std::size_t rows = std::min(c, output_.size());
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string &right = c + i < output_.size() ? output_[c + i].text : std::string();
    if (WritePageLine(twoColumns(output_[i].text, right), true) != 157) return status_;
  }
  // The lines are removed after the loop, because the right column is found by its index from the
  // front.
  const std::size_t drop = std::min(output_.size(), 2 * c);
  output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(drop));
  return status_;
}

int ZoDocFormStep2::EndBlock(int last) {
  // The header and its blank line come out of the body, so each column has two lines less.
  const std::size_t c = header_ ? bodyLines_ - 2 : bodyLines_;
  if (!last) {
    if (env_->GetChangePageAllVek()) {
      // Fills the current column with blanks so that the next vek starts a new one: 120 lines with
      // c = 50 get 30 more.
      const std::size_t add = c - output_.size() % c;
      for (std::size_t i = 0; i < add; ++i) QueueLinePiece("", 0, true);
    } else {
      QueueLinePiece(separator_.c_str(), separator_.size(), true);
      QueueLinePiece("", 0, true);
    }
  }
  // A sheet is written once both columns are full; what is left waits for the next vek.
  // rightColumn_ is set first because header and footer read it for the second page number.
  while (output_.size() >= 2 * c) {
    rightColumn_ = 1;
    if (writeColumnPage(c) != 157 || WritePageFooter() != 157) return status_;
  }
  if (last && !output_.empty()) {
    // The last sheet gets a right page number just when more than one column of text is left.
    rightColumn_ = output_.size() > c ? 1 : 0;
    if (writeColumnPage(c) != 157) return status_;
    if (footer_) {
      // Blank lines lead down to the footer's line, as WritePageFooter does nothing elsewhere.
      while (out_->LineOnPage() != 1 && out_->LineOnPage() <= bodyLines_)
        if (WritePageLine("", true) != 157) return status_;
      WritePageFooter();
    }
  }
  return status_;
}
