/*
 * Makes a Qt font fitted to a requested pixel height and answers measuring and listing from it.
 * createFont turns the face into a family through resolve, sizes the QFont, and has fillMetrics
 * store the result in the Font; getTextMetrics hands out that stored copy, and textExtent measures
 * with the same QFont. enumFontFamilies runs a short-lived font through createFont for a record,
 * so a listed font has the metrics a program gets when it creates one from that record.
 */
#include "platform/font/font_p.h"
#include "platform/qt/qtstring.h"

#include <QFontDatabase>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <optional>

namespace pf {

namespace {

// The system's usual faces and what stands in for them here.
struct Substitute {
  const char16_t *face;
  const char *family;
};
constexpr Substitute kSubstitutes[] = {
    {u"ＭＳ ゴシック", "Noto Sans CJK JP"},
    {u"ＭＳ Ｐゴシック", "Noto Sans CJK JP"},
    {u"ＭＳ 明朝", "Noto Sans CJK JP"},
    {u"ＭＳ Ｐ明朝", "Noto Sans CJK JP"},
    {u"ＭＳ ＵＩ ゴシック", "Noto Sans CJK JP"},
    {u"MS Gothic", "Noto Sans CJK JP"},
    {u"MS PGothic", "Noto Sans CJK JP"},
    {u"MS Mincho", "Noto Sans CJK JP"},
    {u"MS PMincho", "Noto Sans CJK JP"},
    {u"MS UI Gothic", "Noto Sans CJK JP"},
    {u"MS Sans Serif", "DejaVu Sans"},
    {u"MS Shell Dlg", "DejaVu Sans"},
    {u"System", "DejaVu Sans"},
    {u"Arial", "DejaVu Sans"},
    {u"Helvetica", "DejaVu Sans"},
    {u"Tahoma", "DejaVu Sans"},
    {u"Verdana", "DejaVu Sans"},
    {u"Times New Roman", "DejaVu Serif"},
    {u"MS Serif", "DejaVu Serif"},
    {u"Courier New", "DejaVu Sans Mono"},
    {u"Courier", "DejaVu Sans Mono"},
    {u"Fixedsys", "DejaVu Sans Mono"},
    {u"Terminal", "DejaVu Sans Mono"},
};

// Read from Qt once, on the first call, and kept until the program ends: a family added later is
// not found.
const QStringList &installedFamilies() {
  static const QStringList families = QFontDatabase::families();
  return families;
}

// Answers the name as the installation spells it, not as the caller did.
std::optional<QString> installed(const QString &name) {
  for (const QString &f : installedFamilies())
    if (f.compare(name, Qt::CaseInsensitive) == 0) return f;
  return std::nullopt;
}

// The installed family for a face, or nothing when the platform does not know it.
std::optional<QString> resolve(const QString &face) {
  if (face.isEmpty()) return std::nullopt;
  for (const Substitute &s : kSubstitutes)
    if (face.compare(QString::fromUtf16(s.face), Qt::CaseInsensitive) == 0)
      if (auto f = installed(QString::fromLatin1(s.family))) return f;
  return installed(face);
}

// Splits the cell so that ascent + descent equals height exactly, whatever Qt measured: in a cell
// of 16 an ascent of 13 leaves a descent of 3. With an em of 13 the internal leading is 16 - 13 =
// 3.
void fillMetrics(Font &f, const QFontMetrics &fm, int cell, int em) {
  TextMetrics &tm = f.tm;
  tm.ascent = std::min(fm.ascent(), cell);
  tm.descent = cell - tm.ascent;
  tm.height = cell;
  tm.internalLeading = std::max(0, cell - em);
  tm.externalLeading = std::max(0, fm.leading());
  tm.aveCharWidth = std::max(1, fm.averageCharWidth());
  tm.maxCharWidth = std::max(tm.aveCharWidth, fm.maxWidth());
  tm.weight = f.lf.weight ? f.lf.weight : 400;
  tm.italic = f.lf.italic ? 1 : 0;
  tm.underlined = f.lf.underline ? 1 : 0;
  tm.struckOut = f.lf.strikeOut ? 1 : 0;
  // Goes by the family in use, not by the charSet the caller asked for.
  tm.charSet = f.family.find("CJK") != std::string::npos ? 128 : 0;
}

constexpr int kListedHeights[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

}  // namespace

Font *createFont(const LogFont &lfIn) {
  auto *f = new Font;
  f->lf = lfIn;
  // The caller's field may be filled to its last byte; the zero stops strlen on the next line.
  f->lf.faceName[kFaceSize - 1] = 0;
  const QString face = toQString(std::string_view(f->lf.faceName, std::strlen(f->lf.faceName)));
  // A name that resolves to nothing is still passed to Qt, which picks its own fallback; the
  // default family is for an empty name.
  const QString family = resolve(face).value_or(face.isEmpty() ? QStringLiteral("DejaVu Sans") : face);
  f->family = family.toStdString();
  f->q = QFont(family);
  const int w = f->lf.weight;
  f->q.setWeight(QFont::Weight(w <= 0 ? 400 : std::min(w, 1000)));
  f->q.setItalic(f->lf.italic != 0);
  f->q.setUnderline(f->lf.underline != 0);
  f->q.setStrikeOut(f->lf.strikeOut != 0);
  f->q.setKerning(false);

  // A positive height is the cell (ascent + descent); fit the em size to it.
  const int cell = f->lf.height > 0 ? f->lf.height : (f->lf.height < 0 ? 0 : 16);
  // A height of -12 gives an em of 12 and a cell of 0, which skips the fitting below; a height of
  // 0 is treated as a cell of 16.
  int em = f->lf.height < 0 ? -f->lf.height : cell;
  f->q.setPixelSize(std::max(1, em));
  if (cell > 0) {
    QFontMetrics probe(f->q);
    const int got = probe.ascent() + probe.descent();
    // Scales the em by wanted over measured height: a cell of 16 that measures 19 at em 16 gives
    // 16 * 16 / 19 = 13.47, so 13.
    if (got > 0) em = std::max(1, int(std::lround(double(cell) * em / got)));
    f->q.setPixelSize(em);
    // Rounding and hinting can still leave the font taller than the cell; it shrinks a pixel at a
    // time, at most eight times and not below 1.
    for (int i = 0; i < 8 && em > 1; ++i) {
      QFontMetrics fm(f->q);
      if (fm.ascent() + fm.descent() <= cell) break;
      f->q.setPixelSize(--em);
    }
  }
  const QFontMetrics fm(f->q);
  fillMetrics(*f, fm, cell > 0 ? cell : fm.ascent() + fm.descent(), em);
  return f;
}

void deleteFont(Font *f) { delete f; }
const LogFont *logFontOf(const Font *f) { return f ? &f->lf : nullptr; }
const char *matchedFamily(const Font *f) { return f ? f->family.c_str() : ""; }

bool getTextMetrics(const Font *f, TextMetrics *tm) {
  if (!f || !tm) return false;
  *tm = f->tm;
  return true;
}

Size textExtent(const Font *f, const char *text, int len) {
  // An empty text keeps the cell height, so a blank line still takes up room.
  if (!f || !text || len <= 0) return Size{0, f ? f->tm.height : 0};
  const QFontMetrics fm(f->q);
  return Size{fm.horizontalAdvance(toQString(std::string_view(text, std::size_t(len)))), f->tm.height};
}

int enumFontFamilies(const char *faceIn, FontEnumProc proc, LPARAM data) {
  if (!proc) return 0;
  int last = 1;
  // The font dies as soon as proc returns, so proc must copy what it wants to keep from the two
  // pointers. strncpy leaves the last byte of the zeroed field alone, which ends the name.
  auto give = [&](const std::string &face, int height) {
    LogFont lf;
    std::strncpy(lf.faceName, face.c_str(), kFaceSize - 1);
    lf.height = height;
    lf.weight = 400;
    lf.charSet = kDefaultCharSet;
    Font *f = createFont(lf);
    last = proc(&f->lf, &f->tm, kTrueTypeFontType, data);
    deleteFont(f);
    return last != 0;
  };
  if (!faceIn || !*faceIn) {
    // One record per face: the system's usual faces that stand for an
    // installed family, then the installed families themselves.
    for (const Substitute &s : kSubstitutes) {
      if (!installed(QString::fromLatin1(s.family))) continue;
      const std::string mb = fromQString(QString::fromUtf16(s.face));
      // A name has to fit the field with its terminating zero, so 31 bytes is the longest listed;
      // one with a question mark is passed over.
      if (mb.find('?') != std::string::npos || mb.size() >= std::size_t(kFaceSize)) continue;
      if (!give(mb, 16)) return last;
    }
    for (const QString &fam : installedFamilies()) {
      const std::string mb = fromQString(fam);
      if (mb.find('?') != std::string::npos || mb.size() >= std::size_t(kFaceSize)) continue;
      if (!give(mb, 16)) return last;
    }
    return last;
  }
  std::string face(faceIn);
  if (face.size() >= std::size_t(kFaceSize)) face.resize(kFaceSize - 1);
  // An unknown face gives no record. A known one is listed under the caller's spelling, not the
  // family it was matched to.
  if (!resolve(toQString(face))) return last;
  // Scalable faces: the sizes a size list offers.
  for (int h : kListedHeights)
    if (!give(face, h)) break;
  return last;
}

}  // namespace pf
