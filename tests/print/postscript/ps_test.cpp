// PostScript printing through the whole path: the print core's run writes
// the file, Ghostscript runs it and renders it, and the picture is compared
// with the same veks on the screen.
#include "kernel/services/ZoMain.h"
#include "platform/base/text.h"
#include "platform/file/pathmap.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "platform/qt/windowwidget.h"
#include "print/postscript/Zokglyph.h"
#include "tests/print/support.h"
#include "tests/support/desk_window.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace zoprint;

std::vector<std::uint8_t> iconFile() {
  std::vector<std::uint8_t> b;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  };
  put(0, 2), put(1, 2), put(1, 2);
  b.insert(b.end(), {32, 32, 16, 0});
  put(1, 2), put(4, 2), put(40 + 64 + 512 + 128, 4), put(22, 4);
  put(40, 4), put(32, 4), put(64, 4), put(1, 2), put(4, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  for (int i = 0; i < 16; ++i) put(i == 1 ? 0x000000FFu : 0u, 4);  // colour 1 blue
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) b.push_back(0x11);
  for (int y = 0; y < 32; ++y) put(0xFFFF0000u, 4);  // the left half shows
  return b;
}

struct PSFixture : PrintDesk {
  std::string ps, icon;

  PSFixture() {
    ps = dir.filePath("out.ps").toStdString();
    ZoPrintInf *info = ZoDeskTop::get_printinfo();
    info->set_type(2);
    info->set_color(2);
    info->set_margin(0, 0, 0, 0, 0);
    const std::string sys = pf::toSystemPath(ps);
    info->set_print_string(const_cast<char *>(sys.c_str()));
    icon = dir.filePath("mark.ico").toStdString();
    const auto bytes = iconFile();
    std::ofstream(icon, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  }

  char print() {
    ZoPrintList list(nullptr);
    ZoPrintExec run(ZoDeskTop::get_printinfo(), &list);
    return run.print_execute();
  }

  std::string text() {
    std::ifstream in(ps, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs Ghostscript over the file: its messages, and the first page at the
  // resolution given when a picture is asked for.
  // With pages given, every page is rendered, in order.
  std::string ghostscript(int dpi, QImage *picture, std::vector<QImage> *pages = nullptr) {
    QProcess p;
    const QString png = dir.filePath(pages ? QStringLiteral("page%d.png") : QStringLiteral("page.png"));
    if (pages) picture = &pages->emplace_back();
    QStringList args{QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                     QStringLiteral("-dSAFER"), QStringLiteral("-dDEVICEWIDTHPOINTS=612"),
                     QStringLiteral("-dDEVICEHEIGHTPOINTS=836"), QStringLiteral("-dFIXEDMEDIA")};
    if (picture)
      args << QStringLiteral("-sDEVICE=png16m") << QStringLiteral("-r%1").arg(dpi)
           << QStringLiteral("-sOutputFile=") + png;
    else
      args << QStringLiteral("-sDEVICE=nullpage");
    // A printer of Japanese text holds the Shift-JIS composite fonts the
    // file names; Ghostscript knows their encodings under the RKSJ names.
    const QString fonts = dir.filePath(QStringLiteral("sjfonts.ps"));
    {
      std::ofstream out(fonts.toStdString(), std::ios::binary);
      out << "/SJ-H /RKSJ-H /CMap findresource /CMap defineresource pop\n"
             "/SJ-V /RKSJ-V /CMap findresource /CMap defineresource pop\n";
    }
    args << fonts << QString::fromStdString(ps);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("gs"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    const std::string out = p.readAll().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << out;
    if (pages) {
      pages->clear();
      for (int n = 1; QFile::exists(dir.filePath(QStringLiteral("page%1.png").arg(n))); ++n)
        pages->push_back(QImage(dir.filePath(QStringLiteral("page%1.png").arg(n))).convertToFormat(QImage::Format_RGB32));
    } else if (picture) {
      *picture = QImage(png).convertToFormat(QImage::Format_RGB32);
    }
    return out;
  }
};

// Desktop pixels of the one-page print of an A4 page whose box is the whole
// paper, at the picture's resolution: the page shows 0.85 of the box.
struct PageMap {
  double dpi, dx, dy;
  double sx = 0.85 * 612 / 793, sy = 0.85 * 836 / 1122;
  QPoint at(double px, double py) const {
    return QPoint(int((45.9 + (px - dx) * sx) * dpi / 72), int((62.7 + (py - dy) * sy) * dpi / 72));
  }
};

// The share of sample points inside the vek where the picture shows the
// grey level the screen shows.
double agreement(const QImage &screen, const QImage &page, QRect r, const PageMap &m) {
  int same = 0, all = 0;
  for (int y = r.top() + 3; y <= r.bottom() - 3; y += 2)
    for (int x = r.left() + 3; x <= r.right() - 3; x += 2) {
      const QPoint q = m.at(x + 0.5, y + 0.5);
      if (!page.rect().contains(q)) continue;
      ++all;
      if (std::abs(qGray(screen.pixel(x, y)) - qGray(page.pixel(q))) < 40) ++same;
    }
  return all ? double(same) / all : 0;
}

// The share of the screen's ink inside the vek that the picture inks too,
// a pixel either way: the same glyphs, not just any marks.
double inkAgreement(const QImage &screen, const QImage &page, QRect r, const PageMap &m) {
  int same = 0, all = 0;
  for (int y = r.top() + 3; y <= r.bottom() - 3; ++y)
    for (int x = r.left() + 3; x <= r.right() - 3; ++x) {
      if (qGray(screen.pixel(x, y)) >= 100) continue;
      ++all;
      const QPoint q = m.at(x + 0.5, y + 0.5);
      bool ink = false;
      for (int dy = -2; dy <= 2 && !ink; ++dy)
        for (int dx = -2; dx <= 2 && !ink; ++dx) {
          const QPoint p(q.x() + dx, q.y() + dy);
          ink = page.rect().contains(p) && qGray(page.pixel(p)) < 128;
        }
      if (ink) ++same;
    }
  return all ? double(same) / all : 0;
}

std::vector<std::string> lines(const std::string &s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

TEST(PostScriptPrint, CompositionRunsInGhostscriptAndLooksAsOnScreen) {
  PSFixture f;
  FigureVek *text = makeVek(FigureVek::Text, 40, 30, 160, 50, 2, NXBORDER_SOLID, NxColor(255, 255, 255));
  FigureVek *shape = makeVek(FigureVek::Shape, 240, 30, 100, 110, 3, NXBORDER_SOLID, NxColor(230, 230, 230));
  FigureVek *picture = makeVek(FigureVek::Picture, 40, 120, 60, 60, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  FigureVek *lineVek = makeVek(FigureVek::Lines, 240, 170, 100, 60, 1, NXBORDER_RAISED, NxColor(255, 255, 255));
  makeVek(FigureVek::Japanese, 40, 200, 160, 50, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  const std::string iconSys = pf::toSystemPath(f.icon);
  NxPath iconPath(iconSys.c_str());
  FigureVek *icon = makeVek(FigureVek::Icon, 380, 30, 50, 50, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  icon->iconPath = &iconPath;
  const QImage screen = f.screen();

  ASSERT_TRUE(f.print());
  const std::string ps = f.text();
  const std::vector<std::string> l = lines(ps);
  ASSERT_GT(l.size(), 140u);
  EXPECT_EQ(l[0], "%!PS-Adobe-1.0");
  EXPECT_EQ(l[1], "%%Title: " + pf::toSystemPath(f.ps));
  EXPECT_EQ(l[2], "%%Creator: Vekmosaicworks");
  EXPECT_EQ(l[3], "%%BoundingBox: (atend)");
  EXPECT_EQ(l[4].rfind("%%CreationDate: (", 0), 0u);
  EXPECT_EQ(l[5], "%%Pages: (atend)");
  EXPECT_EQ(l[6], "%%EndComments");
  EXPECT_EQ(l[9], "%%BeginProlog");
  EXPECT_EQ(l[24], "/#copies 1 def");
  EXPECT_EQ(l[132], "%%EndProlog");
  EXPECT_EQ(l[134], "%%Page: 1");
  EXPECT_NE(ps.find("%%Trailer\n\n%%BoundingBox: 45.9000 62.7000 566.1000 773.3000\n\n%%Pages: 1"), std::string::npos);
  // Latin text as octal escapes; Japanese text in the composite font, with
  // the class escape for double-byte characters first.
  EXPECT_NE(ps.find("(\\110\\110\\110\\110)\n"), std::string::npos);
  EXPECT_NE(ps.find("/GothicBBB-Medium.Katakana KD\n"), std::string::npos);
  EXPECT_NE(ps.find("(\\377\\001\\223\\372\\226\\173\\377\\000\\101)\n"), std::string::npos);
  EXPECT_NE(ps.find("imagemask"), std::string::npos);

  QImage page;
  const std::string out = f.ghostscript(144, &page);
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  ASSERT_FALSE(page.isNull());
  const PageMap m{144, 40, 30};
  for (FigureVek *v : {text, shape, picture, lineVek}) {
    NxRectangle *r = v->get_view()->GetRegion();
    EXPECT_GT(agreement(screen, page, QRect(r->X(), r->Y(), int(r->Width()), int(r->Height())), m), 0.85)
        << "vek at " << r->X() << "," << r->Y();
  }
  // The red rectangle of the shape, 60 x 40 desktop pixels at (253, 43).
  const QPoint a = m.at(253 + 30, 43 + 20);
  EXPECT_LT(qGray(page.pixel(a)), 120);
  // The Japanese text shows as ink in its box; the icon's left half takes
  // the icon's colour and its right half the background.
  const QPoint j0 = m.at(42, 202), j1 = m.at(198, 248);
  EXPECT_GT(darkPixels(page, QRect(j0, j1)), 50);
  EXPECT_LT(qGray(page.pixel(m.at(381 + 4 + 8, 31 + 4 + 16))), 200);
  EXPECT_GT(qGray(page.pixel(m.at(381 + 4 + 24, 31 + 4 + 16))), 200);
  EXPECT_TRUE(f.notices.texts.size() <= 1u);  // the completion notice
}

TEST(PostScriptPrint, JapaneseTextPrintsAsTheGlyphsOnScreen) {
  // Text is Shift-JIS only where the system language is Japanese.
  struct Japanese {
    Japanese() { setenv("ZO_LANGUAGE", "jpn", 1), pf::resetLanguage(); }
    ~Japanese() { unsetenv("ZO_LANGUAGE"), pf::resetLanguage(); }
  } language;
  PSFixture f;
  makeVek(FigureVek::Japanese, 40, 30, 160, 50, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  const QImage screen = f.screen();
  ASSERT_TRUE(f.print());
  QImage page;
  const std::string out = f.ghostscript(144, &page);
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  ASSERT_FALSE(page.isNull());
  // Substitute glyphs of a Latin font share about a fifth of the ink.
  EXPECT_GT(inkAgreement(screen, page, QRect(40, 30, 160, 50), PageMap{144, 40, 30}), 0.6);
}

TEST(PostScriptPrint, LandscapeRotatesEveryPageAndTwoPagesCount) {
  PSFixture f;
  ZoDeskTop::get_printinfo()->set_paper(2, 2);
  makeVek(FigureVek::Shape, 20, 20, 100, 110, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  makeVek(FigureVek::Shape, 1200, 20, 100, 110, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  ASSERT_TRUE(f.print());
  const std::string ps = f.text();
  EXPECT_NE(ps.find("%%Page: 1\n\n90 rotate\n["), std::string::npos);
  EXPECT_NE(ps.find("%%Page: 2\n\n90 rotate\n["), std::string::npos);
  EXPECT_NE(ps.find("%%Pages: 2"), std::string::npos);
  f.ghostscript(0, nullptr);
}

// Three pages side by side, each with a vek at its own height: every page
// shows its own vek and none of the others.
TEST(PostScriptPrint, EachPageOfAThreePagePrintShowsItsOwnVeks) {
  PSFixture f;
  // A4 without margins: a page shows 793 x 1122 desktop pixels.
  const int pageW = 793, left = 20, top = 20;
  const int heights[3] = {top, top + 300, top + 600};
  for (int i = 0; i < 3; ++i) makeVek(FigureVek::Shape, left + i * pageW, heights[i], 100, 110, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  ASSERT_TRUE(f.print());
  EXPECT_NE(f.text().find("%%Pages: 3"), std::string::npos);
  std::vector<QImage> pages;
  const std::string out = f.ghostscript(72, nullptr, &pages);
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  ASSERT_EQ(pages.size(), 3u);
  for (int page = 0; page < 3; ++page) {
    const PageMap m{72, double(left + page * pageW), double(top)};
    for (int vek = 0; vek < 3; ++vek) {
      // The middle of the red rectangle of a vek on this page's own part.
      const QPoint at = m.at(left + page * pageW + 1 + 10 + 30, heights[vek] + 1 + 10 + 20);
      if (vek == page)
        EXPECT_LT(qGray(pages[page].pixel(at)), 120) << "page " << page + 1 << " lacks its vek";
      else
        EXPECT_GT(qGray(pages[page].pixel(at)), 200) << "page " << page + 1 << " shows the vek of page " << vek + 1;
    }
    // Nor does the next page's vek show in this page's margin.
    if (page < 2) {
      const QPoint next = m.at(left + (page + 1) * pageW + 1 + 10 + 30, heights[page + 1] + 1 + 10 + 20);
      ASSERT_TRUE(pages[page].rect().contains(next));
      EXPECT_GT(qGray(pages[page].pixel(next)), 200) << "page " << page + 1 << " shows its neighbour in its margin";
    }
  }
}

// A font chosen inside a clip goes with the clip's grestore: the text after
// it chooses its font again and shows, in this vek and the next.
TEST(PostScriptPrint, TextAfterAnInnerClipKeepsItsFont) {
  PSFixture f;
  makeVek(FigureVek::ClippedText, 40, 30, 160, 80, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  makeVek(FigureVek::Text, 40, 130, 160, 50, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  ASSERT_TRUE(f.print());
  QImage page;
  const std::string out = f.ghostscript(144, &page);
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  ASSERT_FALSE(page.isNull());
  const PageMap m{144, 40, 30};
  EXPECT_GT(darkPixels(page, QRect(m.at(42, 32), m.at(190, 60))), 50) << "the clipped text";
  EXPECT_GT(darkPixels(page, QRect(m.at(42, 72), m.at(190, 105))), 50) << "the text after the clip";
  EXPECT_GT(darkPixels(page, QRect(m.at(42, 132), m.at(190, 175))), 50) << "the next vek's text";
}

// A print over an earlier file leaves that file whole until the new one is
// complete, as every file the system writes.
TEST(PostScriptPrint, EarlierFileStaysWholeWhileThePrintRuns) {
  PSFixture f;
  std::ofstream(f.ps, std::ios::binary) << "earlier";
  makeVek(FigureVek::Text, 40, 30, 160, 50, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  std::string during = "(not printed)";
  onDisplay = [&] { during = f.text(); };
  ASSERT_TRUE(f.print());
  EXPECT_EQ(during, "earlier");
  EXPECT_EQ(f.text().rfind("%!PS-Adobe-1.0\n", 0), 0u);
}

TEST(PostScriptPrint, DecimalCommaLocaleStillWritesPoints) {
  PSFixture f;
  // A locale with a decimal comma, made for the test.
  QTemporaryDir locales;
  QProcess def;
  def.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                          QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("de_DE.UTF-8"))});
  def.waitForFinished(60000);
  setenv("LOCPATH", locales.path().toUtf8().constData(), 1);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    unsetenv("LOCPATH");
    GTEST_SKIP() << "no locale with a decimal comma could be made";
  }
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  EXPECT_STREQ(probe, "0,5");
  makeVek(FigureVek::Shape, 20, 20, 100, 110, 2, NXBORDER_RAISED, NxColor(200, 200, 200));
  makeVek(FigureVek::Lines, 20, 150, 100, 60, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  const char ok = f.print();
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  ASSERT_TRUE(ok);
  const std::string ps = f.text();
  EXPECT_EQ(ps.find("0,"), std::string::npos);
  const std::string out = f.ghostscript(0, nullptr);
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
}

TEST(PostScriptPrint, RaisedBorderTrapezoidAndRefusedPrinterType) {
  PSFixture f;
  makeVek(FigureVek::Plain, 10, 10, 100, 50, 4, NXBORDER_RAISED, NxColor(255, 255, 255));
  ASSERT_TRUE(f.print());
  EXPECT_NE(f.text().find("gs np 10.0000 10.0000 mt\n100.0000 0.0000 rl\n-4.0000 4.0000 rl\n-92.0000 0.0000 rl cl\n"
                          "0.95 sg FR gr\n"),
            std::string::npos);
  // PostScript to a printer is refused: no file.
  QFile::remove(QString::fromStdString(f.ps));
  ZoDeskTop::get_printinfo()->set_type(3);
  EXPECT_FALSE(f.print());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(f.ps)));
}

namespace {

// A figure whose point list has a hole fails the job as a missing list does,
// and the vek's drawing after it is refused, not run on a freed object.
TEST(PostScriptPrint, PolygonWithAMissingPointFailsTheJob) {
  PSFixture f;
  makeVek(FigureVek::BrokenPolygon, 10, 10, 100, 50, 0, NXBORDER_SOLID, NxColor(255, 255, 255));
  EXPECT_FALSE(f.print());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(f.ps)));
}

}  // namespace
