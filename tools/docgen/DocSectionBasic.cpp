// The basic, attribute and icon sections of the detail forms.
#include "kernel/Zokheart.h"
#include "tools/docgen/DocSectionText.h"
#include "tools/docgen/ZoDocData.h"
#include "tools/docgen/ZoDocEnv.h"
#include "tools/docgen/ZoDocForm.h"
#include "tools/docgen/ZoDocOutput.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char *orEmpty(const char *s) { return s ? s : ""; }

std::string format(const char *pattern, ...) __attribute__((format(printf, 1, 2)));
// A first pass into the 512-byte buffer also yields the full length n; up to 511 bytes are copied
// from there, a longer text is printed again at its exact size. A failed conversion gives an empty
// string.
std::string format(const char *pattern, ...) {
  char small[512];
  va_list a, b;
  va_start(a, pattern);
  // The first vsnprintf uses up a, so the second pass needs its own copy, and each return path has
  // to end b.
  va_copy(b, a);
  const int n = std::vsnprintf(small, sizeof small, pattern, a);
  va_end(a);
  std::string out;
  if (n < 0) {
    va_end(b);
    return out;
  }
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(n));
  } else {
    out.resize(static_cast<std::size_t>(n));
    std::vsnprintf(out.data(), out.size() + 1, pattern, b);
  }
  va_end(b);
  return out;
}

// The pointer stays usable after the call because DocSectionText hands out strings from a static
// cache, not temporaries.
const char *T(DocText t) { return DocSectionText(t).c_str(); }

// "[%010lu]", made by hand for the label line of every vek.
void appendId(std::string &s, unsigned long id) {
  char digits[24];
  char *end = std::to_chars(digits, digits + sizeof digits, id).ptr;
  const std::size_t n = static_cast<std::size_t>(end - digits);
  s += '[';
  // Pads to ten digits, so 42 becomes [0000000042]; a longer id is written whole.
  if (n < 10) s.append(10 - n, '0');
  s.append(digits, end);
  s += ']';
}
// The padded form gives "no " the width of "yes", so that whatever follows on the same line keeps
// its column.
const char *yesNo(char v, bool padded) { return v ? "yes" : padded ? "no " : "no"; }

}  // namespace

// A vek known to info_ has a positive VekID, which leads to its real id; for one without, the
// creation id held by the vek itself is used. vek must not be null.
unsigned long ZoDocForm::CurrentId(ZoSimpleVek *vek) {
  const int k = info_->VekID(vek);
  return k > 0 ? info_->VekRealID(k) : vek->GetCreateVekID();
}

// Builds name(class)[id], leaving out the class when it is null or equals the name. Name A, class
// B and id 7 give A(B)[0000000007] in the current layout and A(B)[0007] in the older one, where a
// negative VekID is shown as [0000].
std::string ZoDocForm::VekReference(ZoSimpleVek *vek) {
  const char *own = orEmpty(vek->get_own_name());
  const char *cls = vek->get_vek_name();
  std::string s = own;
  if (cls && std::strcmp(cls, own) != 0) s += format("(%s)", cls);
  if (current()) s += format("[%010lu]", CurrentId(vek));
  else s += format("[%04d]", std::max(0, info_->VekID(vek)));
  return s;
}

// 157 stands for "done, carry on", also when an item is switched off; anything else is an error
// code, and the r == 157 chain stops at the first one and returns it. The current layout puts
// grouping and shared copies on one line and the icon and display state on another, while the
// older one gives each its own line.
int ZoDocForm::WriteBasicInfo(int n) {
  if (!env_->GetVekInfo() && !env_->GetInformationAll()) return 157;
  if (current()) {
    static constexpr int items[] = {kBasicLabel, kBasicFile, kBasicMemo, kBasicGroup, kBasicSharedcopy,
                                    kBasicIconAndDisplay, kBasicIcon, kBasicDisplay, kAttrGeometry,
                                    kAttrPosition, kAttrSize, kAttrFrame, kAttrColor, kAttrFont, kAttrProtect};
    bool any = false;
    for (int i : items) any = any || on(i);
    if (!any) return 157;
  }
  // WriteLabelItem builds its text in the same line_, so the title has to be emitted before that
  // call.
  std::string &title = line_;
  title = DocLabelText(DocLabel::BasicTitle);
  if (mode_ >= 4100) {
    char digits[16];
    char *end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    const std::size_t k = static_cast<std::size_t>(end - digits);
    if (n >= 0 && k < 4) title.append(4 - k, '0');
    title.append(digits, end);
  }
  if (EmitLine(title, 0)) return status_;
  int r = WriteLabelItem(n);
  if (r == 157) r = WriteFileItem(n);
  if (r == 157) r = WriteMemoItem(n);
  if (current()) {
    if (r == 157) r = WriteGroupItem(n);
    if (r == 157) r = WriteIconDisplayItem(n);
  } else {
    if (r == 157) r = WriteGroupedItem(n);
    if (r == 157) r = WriteSharedCopyItem(n);
    if (r == 157) r = WriteIconifiedItem(n);
    if (r == 157) r = WriteDisplayItem(n);
  }
  return r;
}

// Puts together name, class if different, and number: the real id in the current layout, n itself
// in the older one. If vek n is an icon with a target, that target's reference follows in
// parentheses.
int ZoDocForm::WriteLabelItem(int n) {
  if (!on(kBasicLabel)) return 157;
  const std::string_view name = info_->Vek_Name_Text(n), cls = info_->Instance_Name_Text(n);
  std::string &line = line_;
  line = DocLabelText(DocLabel::LabelItem);
  line += name;
  if (cls != name) {
    line += '(';
    line += cls;
    line += ')';
  }
  if (current()) appendId(line, info_->VekRealID(n));
  else line += format("[%04d]", n);
  ZoSimpleVek *target = info_->Is_Icon(n) ? ZoDocData::Icon_Target(info_->VekADD(n)) : nullptr;
  if (target) line += "(" + VekReference(target) + ")";
  return EmitLine(line, 0) ? status_ : 157;
}

int ZoDocForm::WriteFileItem(int n) {
  if (!on(kBasicFile)) return 157;
  return EmitLine(DocLabelText(DocLabel::FileItem) + orEmpty(info_->File(n)), 0) ? status_ : 157;
}

namespace {
// Only text after the first line feed makes a string multi-line: "a\n" is not, "a\nb" is. s must
// not be null, so callers test the memo first.
bool multiLine(const char *s) {
  const char *lf = std::strchr(s, '\n');
  return lf && lf[1];
}
}  // namespace

// The current layout writes the memo whole through WriteText; the older one cleans it, then either
// wraps it or cuts it to a single line.
int ZoDocForm::WriteMemoItem(int n) {
  if (!on(kBasicMemo)) return 157;
  const char *label = DocLabelText(DocLabel::MemoItem).c_str();
  const char *memo = info_->Memo(n);
  if (current()) {
    const std::size_t len = memo ? std::strlen(memo) : 0;
    const bool endsLf = len && memo[len - 1] == '\n';
    // A second argument of 1 leaves the output line open for the next piece, 0 ends it.
    bool ok = WriteText(label, 1);
    if (ok && !memo) {
      ok = WriteText("", 0);
    } else if (ok && multiLine(memo)) {
      // The quotes stand on lines of their own around a multi-line memo. A memo ending in a line
      // feed has already ended its last line, so a further empty WriteText would add a blank one.
      ok = WriteText("\"", 0) && WriteText(memo, 1) && (endsLf || WriteText("", 0)) && WriteText("\"", 0);
    } else if (ok) {
      ok = WriteText(memo, 1) && (endsLf || WriteText("", 0));
    }
    return ok ? 157 : status_;
  }
  const std::string text = memo ? CleanText(memo, 0) : std::string();
  const std::size_t lf = text.find('\n');
  const std::string labelled = label + text;
  // Wrapping needs the limit switched on with a number above 1, and a memo that has text after its
  // first line feed or does not fit width_ together with its label.
  if (!text.empty() && env_->GetLimitStringLength() && env_->GetLimitStringLengthNumber() > 1 &&
      ((lf != std::string::npos && lf + 1 < text.size()) || labelled.size() > width_)) {
    if (EmitLine(std::string(label) + "\"", 1) || EmitWrappedText(text.c_str())) return status_;
    return 157;
  }
  std::string line = labelled;
  if (!text.empty()) {
    // Probes ten bytes past width_ before the cut below drops the tail: a result from width_
    // upward that still lies before the end of the text means that something gets lost and the
    // dots are needed.
    const bool tooLong = FindBreak(line.c_str(), width_ + 10, 0) >= width_ &&
                         FindBreak(line.c_str(), width_ + 10, 0) < line.size();
    line = CleanText(line.substr(0, FindBreak(line.c_str(), width_, 0)).c_str(), 0);
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.resize(line.size() - 2);
    else if (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.size() >= width_ || tooLong) {
      // Leaves room for the three dots: with a width_ of 80 the text is cut at 77.
      line.resize(FindBreak(line.c_str(), width_ - 3, 0));
      line += "...";
    }
  }
  return EmitLine(line, 0) ? status_ : 157;
}

int ZoDocForm::WriteGroupItem(int n) {
  std::string line;
  if (on(kBasicGroup)) line = T(DocText::GroupedItem) + std::string(yesNo(info_->Grouped(n), true));
  if (on(kBasicSharedcopy)) {
    const int copies = info_->Shared_Copy_Size(n);
    if (copies == -1) return status_ = 119;
    if (!line.empty()) line += "            ";
    line += T(DocText::SharedCopyItem) + format("%d", copies);
  }
  if (line.empty()) return 157;
  return EmitLine(line, 0) ? status_ : 157;
}

int ZoDocForm::WriteIconDisplayItem(int n) {
  if (!on(kBasicIcon)) return 157;
  // The std::string around yesNo makes the first + a string append, as two char pointers cannot be
  // added.
  const std::string line = T(DocText::MinimizationItem) + std::string(yesNo(info_->Iconified(n), true)) +
                           T(DocText::DisplayItem) + yesNo(info_->Visible(n), true);
  return EmitLine(line, 0) ? status_ : 157;
}

int ZoDocForm::WriteGroupedItem(int n) {
  if (!on(kBasicGroup)) return 157;
  return EmitLine(T(DocText::GroupedItem) + std::string(yesNo(info_->Grouped(n), false)), 0) ? status_ : 157;
}

int ZoDocForm::WriteSharedCopyItem(int n) {
  if (!on(kBasicSharedcopy)) return 157;
  const int copies = info_->Shared_Copy_Size(n);
  if (copies == -1) return status_ = 119;
  return EmitLine(T(DocText::SharedCopyItem) + format("%d", copies), 0) ? status_ : 157;
}

int ZoDocForm::WriteIconifiedItem(int n) {
  if (!on(kBasicIcon)) return 157;
  return EmitLine(T(DocText::MinimizationItem) + std::string(yesNo(info_->Iconified(n), false)), 0) ? status_
                                                                                                    : 157;
}

int ZoDocForm::WriteDisplayItem(int n) {
  if (!on(kBasicDisplay)) return 157;
  return EmitLine(T(DocText::DisplayItem) + std::string(yesNo(info_->Visible(n), false)), 0) ? status_ : 157;
}

// force bypasses only the kAttr switch; the item methods still test their own options. Position
// and size share one line in the current layout, which has no title here, and take two lines under
// a title in the older one.
int ZoDocForm::WriteAttributeInfo(int n, int force) {
  if (!force && !on(kAttr)) return 157;
  int r = 157;
  if (current()) {
    static constexpr int items[] = {kAttrGeometry, kAttrPosition, kAttrSize, kAttrFrame,
                                    kAttrColor,    kAttrFont,     kAttrProtect};
    bool any = false;
    for (int i : items) any = any || on(i);
    if (!any) return 157;
    r = WriteGeometryItem(n, 0);
  } else {
    if (EmitLine(T(DocText::AttrTitle), 0)) return status_;
    r = WritePositionItem(n, 0);
    if (r == 157) r = WriteSizeItem(n, 0);
  }
  if (r == 157) r = WriteBorderItem(n, 0);
  if (r == 157) r = WriteColorItem(n, 0);
  if (r == 157) r = WriteFontItem(n, 0);
  if (r == 157) r = WriteProtectItem(n, 0);
  return r;
}

// mode is 0 for the vek itself and 1 for its icon, here and in the item methods below. It picks
// the option tested, the facts read and any error code, the icon's being 14 higher (123 and 137).
// A width or height of -1 marks a failed query, while x and y are printed unchecked.
int ZoDocForm::WriteGeometryItem(int n, int mode) {
  if (!on(mode ? kIconPosition : kAttrPosition)) return 157;
  DocViewFacts f;
  info_->View_Facts(n, mode, &f);
  if (f.w == -1 || f.h == -1) return status_ = mode ? 137 : 123;
  return EmitLine(format("%s%s(%d,%d)%s(%d,%d)", T(DocText::GeometryItem), T(DocText::Position), f.x, f.y,
                         T(DocText::Size), f.w, f.h),
                  0)
             ? status_
             : 157;
}

namespace {
// The sign is forced and each plus then blanked, so that positive and negative numbers line up: 5
// and -12 give (     5,   -12). The swap runs over label too, so a plus in it would also turn
// blank.
std::string pairLine(const char *label, int a, int b) {
  std::string s = format("%s(%+6d,%+6d)", label, a, b);
  for (char &c : s)
    if (c == '+') c = ' ';
  return s;
}
}  // namespace

int ZoDocForm::WritePositionItem(int n, int mode) {
  if (!on(mode ? kIconPosition : kAttrPosition)) return 157;
  DocViewFacts f;
  info_->View_Facts(n, mode, &f);
  return EmitLine(pairLine(T(DocText::Position), f.x, f.y), 0) ? status_ : 157;
}

int ZoDocForm::WriteSizeItem(int n, int mode) {
  if (!on(mode ? kIconSize : kAttrSize)) return 157;
  DocViewFacts f;
  info_->View_Facts(n, mode, &f);
  if (f.w == -1 || f.h == -1) return status_ = mode ? 137 : 123;
  return EmitLine(pairLine(T(DocText::Size), f.w, f.h), 0) ? status_ : 157;
}

// The width is checked before the shape and so decides the code if both are unusable. A null
// shadow or an unlisted word leaves shape null, giving 125 or 139.
int ZoDocForm::WriteBorderItem(int n, int mode) {
  if (!on(mode ? kIconFrame : kAttrFrame)) return 157;
  DocViewFacts f;
  info_->View_Facts(n, mode, &f);
  if (f.borderWidth == -1) return status_ = mode ? 138 : 124;
  static const struct {
    const char *word;
    DocText label;
  } shapes[] = {{"FLAT", DocText::ShapeFlat}, {"CONCAVE", DocText::ShapeConcave}, {"CONVEX", DocText::ShapeConvex}};
  const char *shape = nullptr;
  for (const auto &s : shapes)
    if (f.shadow && std::strcmp(f.shadow, s.word) == 0) shape = T(s.label);
  if (!shape) return status_ = mode ? 139 : 125;
  return EmitLine(format("%s%s(%d)%s(%s)", T(DocText::BorderItem), T(DocText::BorderWidth), f.borderWidth,
                         T(DocText::BorderStyle), shape),
                  0)
             ? status_
             : 157;
}

int ZoDocForm::WriteColorItem(int n, int mode) {
  if (!on(mode ? kIconColor : kAttrColor)) return 157;
  DocViewFacts f;
  info_->View_Facts(n, mode, &f);
  for (int c : f.fore)
    if (c == -1) return status_ = mode ? 140 : 126;
  for (int c : f.back)
    if (c == -1) return status_ = mode ? 141 : 127;
  return EmitLine(format("%s%s(%3d,%3d,%3d)%s(%3d,%3d,%3d)%s(%s)", T(DocText::ColorItem), T(DocText::Foreground),
                         f.fore[0], f.fore[1], f.fore[2], T(DocText::Background), f.back[0], f.back[1], f.back[2],
                         T(DocText::Transparent), yesNo(f.transparent, false)),
                  0)
             ? status_
             : 157;
}

int ZoDocForm::WriteFontItem(int n, int mode) {
  if (!on(mode ? kIconFont : kAttrFont)) return 157;
  DocViewFacts f;
  info_->View_Facts(n, mode, &f);
  // A null name is a failed query; an empty one means there is no font to show and ends the item
  // without error, before style and size are looked at.
  if (!f.fontName) return status_ = mode ? 143 : 129;
  if (!*f.fontName) return 157;
  if (f.fontStyle < 0 || f.fontStyle >= 20) return status_ = mode ? 144 : 130;
  if (f.fontSize == -1) return status_ = mode ? 145 : 131;
  return EmitLine(format("%s%s(%s)%s(%s)%s(%4d)", T(DocText::FontItem), T(DocText::FontName), f.fontName,
                         T(DocText::FontStyle), DocFontStyleName(f.fontStyle).c_str(), T(DocText::FontSize),
                         f.fontSize),
                  0)
             ? status_
             : 157;
}

// The index in slots fixes where an operation is printed, the bit what is asked of info_. The
// current layout prints all eleven in index order.
int ZoDocForm::WriteProtectItem(int n, int mode) {
  if (!on(mode ? kIconProtect : kAttrProtect)) return 157;
  // Slots 0 paste .. 10 connect: their protection bit and label.
  static const struct {
    int bit;
    DocText label;
  } slots[11] = {{512, DocText::Prevent0}, {8, DocText::Prevent1},   {64, DocText::Prevent2},
                 {1, DocText::Prevent3},   {32, DocText::Prevent4},  {256, DocText::Prevent5},
                 {2, DocText::Prevent6},   {16, DocText::Prevent7},  {1024, DocText::Prevent8},
                 {4, DocText::Prevent9},   {128, DocText::Prevent10}};
  auto mark = [&](int s) {
    const char set = mode ? info_->Icon_Protected(n, slots[s].bit) : info_->Protected(n, slots[s].bit);
    return T(set ? DocText::MarkSet : DocText::MarkClear);
  };
  auto label = [&](int s) { return T(slots[s].label); };
  if (EmitLine(T(DocText::PreventItem), 0)) return status_;
  // Both are printf patterns from the text table, where the compiler cannot check them: three
  // takes six strings and two takes four, mark before label each time.
  const char *three = T(DocText::ProtectThree), *two = T(DocText::ProtectTwo);
  if (current()) {
    for (int s = 0; s < 9; s += 3)
      if (EmitLine(format(three, mark(s), label(s), mark(s + 1), label(s + 1), mark(s + 2), label(s + 2)), 0))
        return status_;
    if (EmitLine(format(two, mark(9), label(9), mark(10), label(10)), 0)) return status_;
    return 157;
  }
  // Order of the older layout: {0, 4} puts slots 0 and 4 side by side. Slot 8 does not appear.
  static constexpr int pairs[5][2] = {{0, 4}, {3, 7}, {6, 2}, {9, 10}, {1, 5}};
  for (const auto &p : pairs)
    if (EmitLine(format(two, mark(p[0]), label(p[0]), mark(p[1]), label(p[1])), 0)) return status_;
  return 157;
}

// Covers the icon of vek n as the basic and attribute sections cover the vek, handing mode 1 to
// the shared item methods. A vek without an icon gets no title either.
int ZoDocForm::WriteIconInfo(int n) {
  if (!on(kIcon) || !info_->Have_Icon(n)) return 157;
  if (current()) {
    static constexpr int items[] = {kIconLabel, kIconFile,  kIconMemo,  kIconGeometry, kIconPosition,
                                    kIconSize,  kIconFrame, kIconColor, kIconFont,     kIconProtect};
    bool any = false;
    for (int i : items) any = any || on(i);
    if (!any) return 157;
  }
  if (EmitLine(T(DocText::IconTitle), 0)) return status_;
  int r = WriteIconLabelItem(n);
  if (r == 157) r = WriteIconFileItem(n);
  if (r == 157) r = WriteIconMemoItem(n);
  if (current()) {
    if (r == 157) r = WriteGeometryItem(n, 1);
  } else {
    if (r == 157) r = WritePositionItem(n, 1);
    if (r == 157) r = WriteSizeItem(n, 1);
  }
  if (r == 157) r = WriteBorderItem(n, 1);
  if (r == 157) r = WriteColorItem(n, 1);
  if (r == 157) r = WriteFontItem(n, 1);
  if (r == 157) r = WriteProtectItem(n, 1);
  return r;
}

int ZoDocForm::WriteIconLabelItem(int n) {
  if (!on(kIconLabel)) return 157;
  const char *text = info_->Icon_Label(n);
  if (!text) return status_ = 133;
  ZoSimpleVek *v = info_->VekADD(n);
  ZoSimpleVek *icon = v ? v->get_icon() : nullptr;
  std::string line = T(DocText::IconLabelItem) + std::string(text);
  if (icon) line += "(" + VekReference(icon) + ")";
  return EmitLine(line, 0) ? status_ : 157;
}

int ZoDocForm::WriteIconFileItem(int n) {
  if (!on(kIconFile)) return 157;
  return EmitLine(T(DocText::IconFileItem) + std::string(orEmpty(info_->Icon_Bitmap_File(n))), 0) ? status_ : 157;
}

// Quotes and line ends in the current layout follow WriteMemoItem; the older layout emits the memo
// as one line, without cleaning or cutting it here.
int ZoDocForm::WriteIconMemoItem(int n) {
  if (!on(kIconMemo)) return 157;
  const char *label = T(DocText::IconMemoItem);
  const char *memo = info_->Icon_Memo(n);
  if (!current()) return EmitLine(label + std::string(orEmpty(memo)), 0) ? status_ : 157;
  const std::size_t len = memo ? std::strlen(memo) : 0;
  const bool endsLf = len && memo[len - 1] == '\n';
  bool ok = WriteText(label, 1);
  if (ok && !memo) ok = WriteText("", 0);
  else if (ok && multiLine(memo))
    ok = WriteText("\"", 0) && WriteText(memo, 1) && (endsLf || WriteText("", 0)) && WriteText("\"", 0);
  else if (ok)
    ok = WriteText(memo, 1) && (endsLf || WriteText("", 0));
  return ok ? 157 : status_;
}
