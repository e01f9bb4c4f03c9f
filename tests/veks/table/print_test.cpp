// A table longer than a page printed by its "print" slot, to PDF and as
// PostScript: the rendered pages each show the header rows and then the next
// data rows, and the screen is as it was.
#include "tests/veks/table/table_desk.h"

#include "kernel/model/ZoDictionary.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "wrapper/NxColor.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QProcess>

#include <functional>
#include <string>

namespace {

using zotest::N;
using zotest::TableDesk;

// Fills the print settings window as it is shown, ahead of the box watch.
struct PrintAnswer : QObject {
  int type = 1;
  int colour = 2;  // Colour; 1 Grey, 0 Black and white
  QString file;
  bool shown = false;
  bool eventFilter(QObject *o, QEvent *e) override {
    auto *d = qobject_cast<QDialog *>(o);
    if (e->type() == QEvent::Show && d && d->objectName() == "PrintSetWindow" && !shown) {
      shown = true;
      auto *types = d->findChild<QComboBox *>("type");
      types->setCurrentIndex(types->findData(type));
      auto *printer = d->findChild<QComboBox *>("printer");
      printer->setCurrentIndex(printer->findData(QStringLiteral("PDF")));
      auto *colour = d->findChild<QComboBox *>("color");
      colour->setCurrentIndex(this->colour);
      d->findChild<QLineEdit *>("file")->setText(file);
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    }
    return false;
  }
};

// The rendered pages, in order.
std::vector<QImage> pages(const std::string &file, bool postscript, const std::string &prefix) {
  QProcess p;
  const QString out = QString::fromStdString(prefix);
  if (postscript)
    p.start("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r96",
                   "-sOutputFile=" + out + "-%d.png", QString::fromStdString(file)});
  else
    p.start("pdftoppm", {"-r", "96", "-png", QString::fromStdString(file), out});
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  std::vector<QImage> images;
  const QFileInfo info(out);
  QStringList names = QDir(info.absolutePath()).entryList({info.fileName() + "-*.png"}, QDir::Files, QDir::Name);
  std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
    return a.section('-', -1).section('.', 0, 0).toInt() < b.section('-', -1).section('.', 0, 0).toInt();
  });
  for (const QString &n : names) images.push_back(QImage(info.absolutePath() + "/" + n).convertToFormat(QImage::Format_RGB32));
  return images;
}

// Where the vek's picture lies on a page: the box of what is not paper.
QRect printed(const QImage &page) {
  QRect box;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 250) box |= QRect(x, y, 1, 1);
  return box;
}

// Text pixels in a rectangle of the vek (720 pixels wide), as placed on the page.
int inkIn(const QImage &page, QRect inVek) {
  const QRect box = printed(page);
  const double s = box.width() / 720.0;
  const QRect r(box.left() + int(inVek.left() * s), box.top() + int(inVek.top() * s), int(inVek.width() * s),
                int(inVek.height() * s));
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (x < page.width() && y < page.height() && qGray(page.pixel(x, y)) < 150) ++n;
  return n;
}

TEST_F(TableDesk, ALongTablePrintsPageByPageWithItsHeaderRows) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "data_rows", 25.0));
  ASSERT_TRUE(set(v, "data_cols", 3.0));
  for (int r = 0; r < 25; ++r) {
    // Row r's first cell holds r + 1 crosses: the pages show different rows.
    std::string text(std::size_t(r % 9 + 1), 'X');
    m->set_cell(r, 0, text.data(), ZO_STRING);
  }
  m->set_col_title(0, 0, "HEADING");
  m->changed(0);
  pf::processPendingMessages();
  const double firstRow = m->base_row;
  const unsigned width = m->table_rect->Width();
  ZoPrintInf *info = ZoDeskTop::get_printinfo();
  info->set_margin(0, 0, 0, 0, 0);
  for (bool postscript : {false, true}) {
    SCOPED_TRACE(postscript ? "PostScript" : "PDF");
    const std::string file = place->file(postscript ? "table.ps" : "table.pdf");
    QFile::remove(QString::fromStdString(file));
    PrintAnswer answer;
    answer.type = postscript ? 2 : 1;
    answer.file = QString::fromStdString(file);
    qApp->installEventFilter(&answer);
    ASSERT_TRUE(command(v, "print"));
    qApp->removeEventFilter(&answer);
    ASSERT_TRUE(answer.shown);
    pf::processPendingMessages();
    const std::vector<QImage> images = pages(file, postscript, place->file(postscript ? "ps" : "pdf"));
    ASSERT_EQ(images.size(), 3u);
    // Each page shows the vek's area: the title row (the "HEADING" cell) on
    // every page, the first data cell's crosses changing.
    const QRect heading(1 + 207 + 3, 1 + 37 + 3, 94, 24), firstData(1 + 207 + 3, 1 + 67 + 3, 94, 24);
    const int headingInk = inkIn(images[0], heading);
    EXPECT_GT(headingInk, 20);
    for (const QImage &page : images) EXPECT_NEAR(inkIn(page, heading), headingInk, headingInk / 10 + 2);
    // Rows 1, 11 and 21 begin the pages: 1, 2 and 3 crosses.
    const int one = inkIn(images[0], firstData), two = inkIn(images[1], firstData), three = inkIn(images[2], firstData);
    EXPECT_GT(one, 5);
    EXPECT_GT(two, one + 3);
    EXPECT_GT(three, two + 3);
    // The screen shows what it showed.
    EXPECT_EQ(m->base_row, firstRow);
    EXPECT_EQ(m->table_rect->Width(), width);
  }
  // The print core tells of the written PostScript file; nothing else is said.
  std::erase_if(boxes.texts, [](const QString &t) { return t.contains("PostScript file has been written"); });
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front().toStdString();
}

// A page printed to a device (PDF) in grey prints every text in the grey of
// the vek's text colour, and in colour each in its own; the column cut off
// by the page's right edge is left out of every page; a merged row title
// that goes on to the next page is closed by a line at the page's bottom.
TEST_F(TableDesk, PrintedPagesFollowTheColourModeAndThePageEdges) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "data_rows", 25.0));
  ASSERT_TRUE(set(v, "data_cols", 8.0));
  NxColor blue(0, 0, 255);
  v->set_foreground(&blue);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 8; ++c) m->set_cell(r, c, N("XXXXXXX"), ZO_STRING);
  m->da_attri->set_color(1, 0, m->palette->palette_index("Red"));
  // Row titles 9 to 12 merged: page 1 ends after data row 10.
  m->set_row_title(8, 0, "BLOCK");
  m->add_nofix(8, 0, 4, 1, 3);
  m->changed(0);
  pf::processPendingMessages();
  ZoDeskTop::get_printinfo()->set_margin(0, 0, 0, 0, 0);
  // The pixels of a rectangle of the vek (720 pixels wide, inside its
  // one-pixel border) on a page.
  auto pixels = [](const QImage &page, QRect inVek) {
    const QRect box = printed(page);
    const double s = box.width() / 720.0;
    std::vector<QRgb> out;
    for (int y = int((inVek.top() + 1) * s); y <= int((inVek.bottom() + 1) * s); ++y)
      for (int x = int((inVek.left() + 1) * s); x <= int((inVek.right() + 1) * s); ++x)
        if (box.left() + x < page.width() && box.top() + y < page.height()) out.push_back(page.pixel(box.left() + x, box.top() + y));
    return out;
  };
  auto darkest = [&](const QImage &page, QRect inVek) {
    int g = 255;
    for (QRgb p : pixels(page, inVek)) g = std::min(g, qGray(p));
    return g;
  };
  auto count = [&](const QImage &page, QRect inVek, auto test) {
    int n = 0;
    for (QRgb p : pixels(page, inVek)) n += test(p) ? 1 : 0;
    return n;
  };
  auto red = [](QRgb p) { return qRed(p) - qGreen(p) > 80; };
  auto blueish = [](QRgb p) { return qBlue(p) - qRed(p) > 80; };
  auto dark = [](QRgb p) { return qGray(p) < 160; };
  const QRect redCell(207 + 3, 97 + 3, 94, 24), plainCell(307 + 3, 97 + 3, 94, 24);
  for (int colour : {1, 2}) {
    SCOPED_TRACE(colour == 1 ? "grey" : "colour");
    const std::string file = place->file(colour == 1 ? "grey.pdf" : "colour.pdf");
    PrintAnswer answer;
    answer.colour = colour;
    answer.file = QString::fromStdString(file);
    qApp->installEventFilter(&answer);
    ASSERT_TRUE(command(v, "print"));
    qApp->removeEventFilter(&answer);
    ASSERT_TRUE(answer.shown);
    const std::vector<QImage> images = pages(file, false, place->file(colour == 1 ? "grey" : "colour"));
    ASSERT_EQ(images.size(), 3u);
    const QImage &page = images[0];
    if (colour == 1) {
      EXPECT_EQ(count(page, redCell, red), 0);
      EXPECT_EQ(count(page, plainCell, blueish), 0);
      EXPECT_NEAR(darkest(page, redCell), darkest(page, plainCell), 12);  // one tone for every text
    } else {
      EXPECT_GT(count(page, redCell, red), 5);
      EXPECT_GT(count(page, plainCell, blueish), 5);
    }
    // Data column 6 begins at 707 and is cut by the page edge at 718: not
    // printed, neither its lines nor its text.
    EXPECT_EQ(count(page, QRect(709, 70, 7, 290), dark), 0);
    EXPECT_GT(count(page, QRect(609, 70, 90, 290), dark), 100);
    // The title block of rows 9 to 12: its text on page 1, no line inside
    // it, a closing line along the page's bottom (y 367) under it.
    EXPECT_GT(count(page, QRect(110, 310, 94, 54), dark), 10);
    EXPECT_EQ(count(page, QRect(110, 335, 20, 4), dark), 0);  // left of the text
    EXPECT_GT(count(page, QRect(115, 365, 84, 4), dark), 40);
  }
  std::erase_if(boxes.texts, [](const QString &t) { return t.contains("PostScript file has been written"); });
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
