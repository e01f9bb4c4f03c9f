// Device printing through the whole path: the print core's run makes the job,
// the job prints the veks page by page on the PDF printer, and the pages are
// rendered back with pdftoppm and compared with the same veks on the screen.
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/model/ZoObserver.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoNotification.h"
#include "platform/file/pathmap.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "platform/print/printer.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "print/device/Zokinker.h"
#include "tests/print/support.h"
#include "tests/support/desk_window.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxImage.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zoprint;

struct PrintFixture : PrintDesk {
  std::string pdf;

  PrintFixture() {
    pdf = dir.filePath("out.pdf").toStdString();
    pf::registryWriteString(pf::RegistryRoot::CurrentUser, "Profile\\windows", "device",
                            "PDF,PDF," + pf::toSystemPath(pdf));
    ZoPrintInf *info = ZoDeskTop::get_printinfo();
    info->set_color(3);
    info->set_margin(0, 0, 0, 0, 0);
  }
  ~PrintFixture() { pf::registryDeleteValue(pf::RegistryRoot::CurrentUser, "Profile\\windows", "device"); }

  // The printed pages at 96 dots an inch: one pixel a desktop pixel.
  std::vector<QImage> pages() {
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                         QString::fromStdString(pdf), dir.filePath(QStringLiteral("page"))});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::vector<QImage> out;
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString &f : files) out.push_back(QImage(dir.filePath(f)).convertToFormat(QImage::Format_RGB32));
    return out;
  }

  char print(ZoSimpleVek *user = nullptr, ZoPrintExec **exec = nullptr) {
    ZoPrintList list(user);
    ZoPrintExec run(ZoDeskTop::get_printinfo(), &list);
    const char ok = run.print_execute();
    lastPages = run.page_count();
    (void)exec;
    return ok;
  }
  int lastPages = 0;
};

int distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The share of sample points inside the rectangle (2 pixels in from its
// edges) where the page shows the colour the screen shows.
double agreement(const QImage &screen, const QImage &page, QRect r, QPoint pageOffset) {
  int same = 0, all = 0;
  for (int y = r.top() + 2; y <= r.bottom() - 2; y += 2)
    for (int x = r.left() + 2; x <= r.right() - 2; x += 2) {
      const QPoint q = QPoint(x, y) - pageOffset;
      if (!page.rect().contains(q)) continue;
      ++all;
      if (distance(screen.pixel(x, y), page.pixel(q)) < 90) ++same;
    }
  return all ? double(same) / all : 0;
}

// Bounds of the pixels close to the colour.
QRect findColour(const QImage &img, QRgb c) {
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (distance(img.pixel(x, y), c) < 60) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

TEST(DevicePrint, CompositionPrintsAsOnScreen) {
  PrintFixture f;
  ZoSimpleVek *text = makeVek(FigureVek::Text, 40, 30, 160, 50, 2, NXBORDER_SOLID, NxColor(255, 255, 255));
  ZoSimpleVek *shape = makeVek(FigureVek::Shape, 240, 30, 100, 110, 3, NXBORDER_RAISED, NxColor(230, 230, 230));
  ZoSimpleVek *picture = makeVek(FigureVek::Picture, 40, 120, 60, 60, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  // A child partly outside its parent prints only the part inside.
  ZoSimpleVek *child = makeVek(FigureVek::Plain, 0, 0, 80, 40, 0, NXBORDER_SOLID, NxColor(0, 160, 160));
  child->paste(picture, 30, 30);
  child->get_view()->Show();
  const QImage screen = f.screen();

  ASSERT_TRUE(f.print());
  EXPECT_EQ(f.lastPages, 1);
  const std::vector<QImage> pages = f.pages();
  ASSERT_EQ(pages.size(), 1u);
  const QImage &page = pages[0];
  // A4 at 96 dots an inch.
  EXPECT_NEAR(page.width(), 794, 2);
  EXPECT_NEAR(page.height(), 1123, 2);

  // The page shows the desktop from the top left of the printed veks.
  const QPoint offset(40, 30);
  for (ZoSimpleVek *v : {text, shape, picture}) {
    NxRectangle *r = v->get_view()->GetRegion();
    const QRect box(r->X(), r->Y(), int(r->Width()), int(r->Height()));
    EXPECT_GT(agreement(screen, page, box, offset), 0.85) << "vek at " << r->X() << "," << r->Y();
  }
  // Each vek where it should be: the red rectangle of the shape at (250, 40)
  // plus the shape's border, 60 x 40.
  const QRect red = findColour(page, qRgb(220, 0, 0));
  EXPECT_NEAR(red.left(), 240 + 3 + 10 - 40, 2);
  EXPECT_NEAR(red.top(), 30 + 3 + 10 - 30, 2);
  EXPECT_NEAR(red.width(), 60, 2);
  EXPECT_NEAR(red.height(), 40, 2);
  // The text is drawn as glyphs in its box.
  EXPECT_GT(darkPixels(page, QRect(42 - 40, 32 - 30, 150, 40)), 100);
  // The child is clipped to the picture's inner region: nothing of its
  // colour beyond the picture's right edge.
  const QRect teal = findColour(page, qRgb(0, 160, 160));
  EXPECT_FALSE(teal.isEmpty());
  EXPECT_LE(teal.right(), 40 + 60 - 40);
  // The screen views are back in place.
  EXPECT_EQ(child->get_parent(), picture);
  EXPECT_EQ(child->get_view()->GetSuperView(), picture->get_view());
  EXPECT_TRUE(f.notices.texts.empty());
}

// Runs a poppler tool over the printed file: its standard output.
std::string popplerOutput(const QString &tool, QStringList args) {
  QProcess p;
  p.start(tool, args);
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput().toStdString();
}

// Text, figures and lines reach the PDF as text and drawing; only the picture
// is a picture, at its own size, not the page.
TEST(DevicePrint, PdfHoldsTextAndDrawingNotAPagePicture) {
  PrintFixture f;
  makeVek(FigureVek::Text, 40, 30, 160, 50, 2, NXBORDER_SOLID, NxColor(255, 255, 255));
  makeVek(FigureVek::Shape, 240, 30, 100, 110, 3, NXBORDER_RAISED, NxColor(230, 230, 230));
  makeVek(FigureVek::Lines, 240, 170, 100, 60, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  makeVek(FigureVek::Picture, 40, 120, 60, 60, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  ASSERT_TRUE(f.print());
  const QString pdf = QString::fromStdString(f.pdf);
  EXPECT_NE(popplerOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).find("HHHH"), std::string::npos);
  // "page num type width height ...", after two heading lines.
  std::istringstream list(popplerOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}));
  std::string line;
  std::getline(list, line);
  std::getline(list, line);
  int images = 0;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    int page = 0, num = 0, width = 0, height = 0;
    std::string type;
    if (!(fields >> page >> num >> type >> width >> height)) continue;
    ++images;
    EXPECT_LT(width, 400) << line;
    EXPECT_LT(height, 400) << line;
  }
  EXPECT_GE(images, 1);
  // And the page still looks as the screen: the red rectangle in its place.
  const std::vector<QImage> pages = f.pages();
  ASSERT_EQ(pages.size(), 1u);
  const QRect red = findColour(pages[0], qRgb(220, 0, 0));
  EXPECT_NEAR(red.left(), 240 + 3 + 10 - 40, 2);
  EXPECT_NEAR(red.width(), 60, 2);
}

// An arc whose start angle equals its sweep prints as the screen draws it.
TEST(DevicePrint, ArcWhoseStartEqualsItsSweepPrints) {
  PrintFixture f;
  makeVek(FigureVek::QuarterPie, 40, 30, 100, 100, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  const QRect onScreen = findColour(f.screen(), qRgb(220, 0, 0));
  ASSERT_GT(onScreen.width(), 20);
  ASSERT_TRUE(f.print());
  const std::vector<QImage> pages = f.pages();
  ASSERT_EQ(pages.size(), 1u);
  const QRect printed = findColour(pages[0], qRgb(220, 0, 0));
  ASSERT_FALSE(printed.isEmpty());
  EXPECT_NEAR(printed.left(), onScreen.left() - 40, 2);
  EXPECT_NEAR(printed.top(), onScreen.top() - 30, 2);
  EXPECT_NEAR(printed.width(), onScreen.width(), 2);
  EXPECT_NEAR(printed.height(), onScreen.height(), 2);
}

TEST(DevicePrint, BlackAndWhitePrintsColoursBlack) {
  PrintFixture f;
  ZoDeskTop::get_printinfo()->set_color(1);
  makeVek(FigureVek::Shape, 20, 20, 100, 110, 3, NXBORDER_RAISED, NxColor(230, 230, 230));
  ASSERT_TRUE(f.print());
  const std::vector<QImage> pages = f.pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(findColour(pages[0], qRgb(220, 0, 0)).isEmpty());
  // The red rectangle prints black; the grey background prints white.
  EXPECT_LT(qGray(pages[0].pixel(3 + 10 + 30, 3 + 10 + 20)), 60);
  EXPECT_GT(qGray(pages[0].pixel(3 + 80, 3 + 5)), 230);
}

TEST(DevicePrint, TallDeskPrintsOnePagePerPageHeight) {
  PrintFixture f;
  makeVek(FigureVek::Shape, 20, 20, 100, 110, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  makeVek(FigureVek::Shape, 20, 1300, 100, 110, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  ASSERT_TRUE(f.print());
  EXPECT_EQ(f.lastPages, 2);
  const std::vector<QImage> pages = f.pages();
  ASSERT_EQ(pages.size(), 2u);
  // The second vek lies on page 2, 1280 - 1122 pixels from its top.
  const QRect red = findColour(pages[1], qRgb(220, 0, 0));
  EXPECT_NEAR(red.top(), 1300 - 20 - 1122 + 1 + 10, 3);
}

TEST(DevicePrint, CancelDuringPageTwoEndsTheJob) {
  PrintFixture f;
  for (int i = 0; i < 3; ++i) makeVek(FigureVek::Shape, 20, 20 + 1122 * i, 100, 110, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  ZoPrintList list(nullptr);
  // The user presses the cancel window's button while page 2 prints.
  int page = 0;
  onDisplay = [&] {
    if (++page != 2) return;
    ASSERT_NE(ZoPrintControl::GetCancelWindow(), nullptr);
    QPushButton *button = nullptr;
    for (QWidget *w : QApplication::allWidgets())
      if (auto *b = qobject_cast<QPushButton *>(w); b && b->isVisible() && b->objectName() == QLatin1String("button2")) button = b;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  };
  EXPECT_FALSE(f.print());
  EXPECT_EQ(f.lastPages, 1);
  EXPECT_EQ(ZoPrintControl::GetStatus(), ZoPrintControl::kCancelled);
  EXPECT_EQ(ZoPrintControl::GetCancelState(), 2);
  EXPECT_EQ(ZoPrintControl::GetCancelWindow(), nullptr);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(f.pdf)));  // the document was aborted
  EXPECT_TRUE(f.notices.texts.empty());
  EXPECT_TRUE(pf::isWindowEnabled(f.window));
}

TEST(DevicePrint, CustomPaperWithoutSizeTakesTheDevicePage) {
  PrintFixture f;
  ZoPrintInf *info = ZoDeskTop::get_printinfo();
  info->set_paper(6, 1);
  EXPECT_FALSE(info->set_custom_paper(0, 0));
  makeVek(FigureVek::Shape, 20, 20, 100, 110, 0, NXBORDER_SOLID, NxColor(255, 255, 255));
  ASSERT_TRUE(f.print());
  const std::vector<QImage> pages = f.pages();
  ASSERT_EQ(pages.size(), 1u);
  const QRect red = findColour(pages[0], qRgb(220, 0, 0));
  EXPECT_NEAR(red.left(), 10, 2);
  EXPECT_NEAR(red.width(), 60, 2);
}

TEST(DevicePrint, NothingToPrintOrNoPrinter) {
  PrintFixture f;
  // Nothing on the desk: the run prints nothing and says why.
  EXPECT_FALSE(f.print());
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(f.pdf)));
  // An empty default printer entry and no driver: no printer to print on.
  makeVek(FigureVek::Plain, 20, 20, 50, 50, 1, NXBORDER_SOLID, NxColor(255, 255, 255));
  pf::registryWriteString(pf::RegistryRoot::CurrentUser, "Profile\\windows", "device", "");
  f.notices.texts.clear();
  EXPECT_FALSE(f.print());
  EXPECT_EQ(f.notices.texts.size(), 1u);
}

TEST(PrintSettings, DefaultsStringsAndDriver) {
  std::string longName(300, 'a');
  ZoPrintInf info(longName.data());
  char paper = 0, orientation = 0;
  info.get_paper(&paper, &orientation);
  EXPECT_EQ(info.get_type(), 1);
  EXPECT_EQ(paper, 2);
  EXPECT_EQ(orientation, 1);
  EXPECT_EQ(info.get_color(), 1);
  EXPECT_EQ(info.get_number_of_copy(), 1u);
  // Device printing has no print string; PostScript keeps the cut one.
  EXPECT_EQ(info.get_print_string(), nullptr);
  info.set_type(2);
  EXPECT_EQ(std::string(info.get_print_string()).size(), 259u);
  EXPECT_TRUE(info.set_print_string(longName.data()));
  EXPECT_EQ(std::string(info.get_print_string()), longName);
  EXPECT_FALSE(info.set_print_string(nullptr));
  // The driver belongs to device printing only.
  char device[] = "PDF", driver[] = "PDF", port[] = "C:\\out.pdf";
  ZoPrint_Driver d{device, driver, port, nullptr, 0};
  EXPECT_FALSE(info.set_print_driver(&d));
  EXPECT_EQ(info.get_string(), nullptr);
  info.set_type(1);
  ASSERT_TRUE(info.set_print_driver(&d));
  ZoPrint_Driver back;
  ASSERT_TRUE(info.get_print_driver(&back));
  EXPECT_STREQ(back.device, "PDF");
  EXPECT_STREQ(back.driver, "PDF");
  EXPECT_STREQ(back.port, "C:\\out.pdf");
  pf::DevMode mode;
  ASSERT_TRUE(pf::devModeFromBytes(back.devmode, back.devmode_size, &mode));
  EXPECT_EQ(mode.paperSize, pf::paper::A4);
  ZoFreePrintDriver(&back);
  // An unknown printer does not answer.
  char unknown[] = "no such printer", cups[] = "CUPS";
  ZoPrint_Driver u{unknown, cups, unknown, nullptr, 0};
  EXPECT_FALSE(info.set_print_driver(&u));
}
