// A table longer than a page printed by its "print" slot, to PDF and as
// PostScript: the rendered pages each show the header rows and then the next
// data rows, and the screen is as it was.
#include "tests/veks/table/table_desk.h"

#include "kernel/model/ZoDictionary.h"
#include "platform/outside/Zokpress/Zokpress.h"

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
      colour->setCurrentIndex(2);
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

}  // namespace
