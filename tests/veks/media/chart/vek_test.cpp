// The chart vek in use: data typed into an entry reach it through a
// procedure vek and it redraws; its legend is moved and resized and its
// values dragged with the mouse; it is copied, saved and loaded in both
// formats and printed, each time with the same picture.
#include "tests/host/script_vek_desktop.h"
#include "tests/veks/media/chart/chart_desk.h"

#include "desktop/DialogHelpers.h"
#include "desktop/PropertyLauncher.h"
#include "desktop/Zobench.h"
#include "dialogs/Zoforms.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/file/pathmap.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "platform/registry/registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>

#include <cmath>

namespace {

using zotest::N;
using zotest::Rows;

constexpr double kW = 398, kH = 298, kPw = kW - 140, kPh = kH - 60;

int distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

struct ChartVek : zotest::ChartDesk {
  // The chart's inner picture on the window.
  QImage picture(ZoSimpleVek *which) {
    ZoSimpleVek *keep = vek;
    vek = which;
    const QRect r(inner(), QSize(innerWidth(), innerHeight()));
    vek = keep;
    return shot().copy(r);
  }
  QPoint window(double x, double y) const { return on(x, y); }
  GuidanceBox *box() const { return chart()->guidance(); }
};

TEST_F(ChartVek, DataTypedIntoAnEntryReachTheChartThroughAProcedureVek) {
  makeChart();
  char *program = N(
      "slot Dictionary data; slot Number n;\n"
      "action n() { Dictionary r, d; put(r, \"a\", n); put(r, \"b\", 2 * n); put(d, \"r\", r); data = d; }\n");
  ASSERT_TRUE(source->get_model()->set_value(N("program"), &program));
  setNumber("ChartType", 1);
  ZoSimpleVek *entry = create("ZoTestNumberEntry", QPoint(480, 60), QPoint(660, 92));
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->connect(source, N("n")));
  type(entry, "4");
  EXPECT_EQ(number("GridMax"), 10);
  ASSERT_EQ(model()->series_count(), 1u);
  // One blue bar per point, of 4 and 8 on a scale of 10.
  const QImage img = shot();
  const double s = kPh / 10, oy = -(kPh + 30), N = kPw / 2;
  for (int j = 0; j < 2; ++j) {
    const QRgb bar = pixel(img, 70 + N * j + N / 2, oy + (j + 1) * 4 * s / 2);
    EXPECT_EQ(bar, qRgb(0, 0, 255)) << j;
    EXPECT_GT(distance(pixel(img, 70 + N * j + N / 2, oy + (j + 1) * 4 * s + 4), qRgb(0, 0, 255)), 100) << j;
  }
  // Half the values on half the scale: the same plot, other labels.
  const QRect plot(on(71, -30), on(70 + kPw, oy));
  type(entry, "2");
  EXPECT_EQ(number("GridMax"), 5);
  EXPECT_EQ(shot().copy(plot), img.copy(plot));
  type(entry, "3");
  EXPECT_NE(shot().copy(plot), img.copy(plot));
}

// The legend follows the mouse: moved by a drag, resized by a drag with Ctrl
// within its limits, stopped at the view's edges; Shift moves the vek.
TEST_F(ChartVek, LegendIsMovedAndResizedWithTheMouse) {
  makeChart();
  feed({{2, 4, 6}, {8, 6, 2}});
  const QPoint press = window(0.85 * kW, -0.3 * kH);
  zotest::mouseDrag(widget, press, press + QPoint(-100, 60));
  EXPECT_EQ(chart()->drag_mode(), 0);
  EXPECT_NEAR(box()->X, (0.8 * kW - 100) / kW, 1e-9);
  EXPECT_NEAR(box()->Y, (0.2 * kH + 60) / kH, 1e-9);
  EXPECT_NEAR(box()->W, 0.1, 1e-9);
  EXPECT_NEAR(box()->H, 0.2, 1e-9);
  // Drawn there: the first swatch (a line, for a line chart) in blue.
  QImage img = shot();
  const double left = 0.8 * kW - 100, top = -(0.2 * kH + 60);
  EXPECT_EQ(pixel(img, left + 0.05 * kW, top - 0.1 * kH / 2), qRgb(0, 0, 255));
  EXPECT_NE(pixel(img, 0.85 * kW, -0.2 * kH - 0.1 * kH / 2), qRgb(0, 0, 255));

  // Ctrl resizes from the top left corner, at least 20 wide and 30 high.
  const QPoint inside = window(left + 10, top - 10);
  zotest::mouseDrag(widget, inside, window(left + 5, top - 5), Qt::ControlModifier);
  EXPECT_NEAR(box()->W * kW, 20, 1e-9);
  EXPECT_NEAR(box()->H * kH, 30, 1e-9);
  EXPECT_NEAR(box()->X * kW, left, 1e-9);
  // ... and no further than the view's right and bottom edges.
  zotest::mouseDrag(widget, window(left + 10, top - 10), window(kW + 40, -kH - 40), Qt::ControlModifier);
  EXPECT_NEAR(box()->X * kW + box()->W * kW, kW, 1e-9);
  EXPECT_NEAR(-box()->Y * kH - box()->H * kH, -kH, 1e-9);

  // Against the left edge the box stops moving sideways but still moves down.
  setBoolean("GuidanceOnOff", 1);
  zotest::mouseDrag(widget, window(left + 30, top - 30), window(left + 30 - 40, top - 30 - 10), Qt::ControlModifier);
  const double x0 = box()->X * kW, y0 = box()->Y * kH;
  zotest::mouseDrag(widget, window(x0 + 5, -y0 - 5), window(x0 + 5 - x0 - 50, -y0 - 5 - 30));
  EXPECT_GT(box()->X * kW, 0);
  EXPECT_LT(box()->X * kW, x0);
  EXPECT_NEAR(box()->Y * kH, y0 + 30, 1);

  // With Shift the press is the vek's own: it moves.
  const int before = vek->get_position().X();
  const QPoint mid = window(kW / 2, -kH / 2);
  zotest::mouseDrag(widget, mid, mid + QPoint(30, 0), Qt::ShiftModifier);
  EXPECT_EQ(vek->get_position().X(), before + 30);
}

// A value dragged up on a line chart raises the scale during the drag; the
// connected source hears of the new data only at the release. Stacked bars
// take no value drags.
TEST_F(ChartVek, ValuesAreDraggedOnLineCharts) {
  makeChart();
  feed({{2, 4, 6}, {8, 6, 2}});
  ZoDictionary *fed = *static_cast<ZoDictionary **>(source->get_model()->get_value(N("data")));
  auto sourceValue = [&] {
    ZoDictionary *d = *static_cast<ZoDictionary **>(source->get_model()->get_value(N("data")));
    ZoDictionary *row = *static_cast<ZoDictionary **>(d->at(0u)->get_value());
    return *static_cast<double *>(row->at(1u)->get_value());
  };
  ASSERT_EQ(sourceValue(), 4);
  const double s = kPh / 10, oy = -(kPh + 30), x = 70 + kPw / 3 * 1.5;
  const QPoint point = window(x, oy + 4 * s);
  QTest::mousePress(widget, Qt::LeftButton, {}, point);
  EXPECT_EQ(chart()->drag_mode(), 1);
  const QPoint high = window(x, oy + 12 * s);
  QMouseEvent move(QEvent::MouseMove, high, widget->mapToGlobal(high), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(widget, &move);
  pf::processPendingMessages();
  EXPECT_NEAR(model()->value_at(0, 1), 12, 0.1);
  EXPECT_EQ(number("GridMax"), 20);
  EXPECT_EQ(sourceValue(), 4);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, high);
  pf::processPendingMessages();
  EXPECT_EQ(chart()->drag_mode(), 0);
  EXPECT_NEAR(sourceValue(), 12, 0.1);
  (void)fed;

  setNumber("ChartType", 2);
  const QImage before = shot();
  zotest::mouseDrag(widget, window(70 + kPw / 3 * 0.5, oy + 1 * kPh / 20), window(70 + kPw / 3 * 0.5, oy + 100));
  EXPECT_EQ(shot(), before);
}

TEST_F(ChartVek, CopiesAndSavedChartsShowTheSamePicture) {
  makeStandalone();
  feed({{2, 4, 6}, {8, 6, 2}});
  setNumber("ChartType", 1);
  setNumber("BarType", 3);
  setBoolean("GraphDirection", 0);
  model()->GraphWidthRate = 0.8;
  model()->GraphHeightRate = 0.9;
  const QPoint press = window(0.85 * kW, -0.3 * kH);
  zotest::mouseDrag(widget, press, press + QPoint(-200, 100));
  vek->redisplay();
  const QImage original = picture(vek);
  const double X = box()->X, Y = box()->Y;

  ZoSimpleVek *copy = vek->copy();
  ASSERT_NE(copy, nullptr);
  copy->move(560, 20, 0);
  copy->show();
  copy->redisplay();
  EXPECT_EQ(picture(copy), original);
  copy->destroy();
  pf::processPendingMessages();

  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    SCOPED_TRACE(mode);
    std::string file = pf::toSystemPath(place->file(mode == ZO_NATIVE_WRITE ? "chart.vek" : "chart.pcf"));
    ASSERT_TRUE(vek->save(file.data(), 1, mode));
    ZoSimpleVek *back = ::load(file.data(), 0);
    ASSERT_NE(back, nullptr);
    ASSERT_STREQ(back->get_class_name(), "ZoMChartVek");
    auto *m = static_cast<ZoMChartModel *>(back->get_model());
    EXPECT_EQ(m->GraphWidthRate, 0.8);
    EXPECT_EQ(m->GraphHeightRate, 0.9);
    EXPECT_EQ(m->BarType, 3);
    EXPECT_EQ(m->GraphDirection, 0);
    EXPECT_EQ(m->series_count(), 2u);
    EXPECT_EQ(m->value_at(1, 0), 8);
    EXPECT_EQ(static_cast<ZoMChartVek *>(back)->guidance()->X, X);
    EXPECT_EQ(static_cast<ZoMChartVek *>(back)->guidance()->Y, Y);
    back->move(560, 20, 0);
    back->show();
    back->redisplay();
    EXPECT_EQ(picture(back), original);
    back->destroy();
    pf::processPendingMessages();
  }
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ChartVek, PrintsTheScreenPictureToPdf) {
  makeChart();
  feed({{2, 4, 6}, {8, 6, 2}, {5, 5, 5}});
  setNumber("ChartType", 1);
  setNumber("BarType", 5);
  setNumber("GridType", 3);
  vek->select(1);
  ZoPrintInf *info = ZoDeskTop::get_printinfo();
  info->set_color(3);
  info->set_margin(0, 0, 0, 0, 0);
  const QImage screen = picture(vek);
  const std::string pdf = place->file("chart.pdf");
  QFile::remove(QString::fromStdString(pdf));

  bool shown = false;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(zotest::waitUntil([] {
      QWidget *w = QApplication::activeModalWidget();
      return w && w->objectName() == QLatin1String("PrintSetWindow");
    }));
    QWidget *d = QApplication::activeModalWidget();
    shown = true;
    auto *printer = d->findChild<QComboBox *>(QStringLiteral("printer"));
    auto *file = d->findChild<QLineEdit *>(QStringLiteral("file"));
    ASSERT_TRUE(printer && file);
    printer->setCurrentIndex(printer->findData(QStringLiteral("PDF")));
    file->setText(QString::fromStdString(pdf));
    QTest::mouseClick(static_cast<QWidget *>(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)), Qt::LeftButton);
  });
  QMenuBar *bar = host.Frame()->menuBar();
  QAction *title = bar->actions().at(0);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
  ASSERT_TRUE(zotest::waitUntil([&] { return title->menu()->isVisible(); }));
  for (QAction *a : title->menu()->actions())
    if (a->text().section('\t', 0, 0) == QLatin1String("&Print..."))
      QTest::mouseClick(title->menu(), Qt::LeftButton, {}, title->menu()->actionGeometry(a).center());
  ASSERT_TRUE(zotest::waitUntil([&] { return shown && QFile(QString::fromStdString(pdf)).size() > 4; }, 20000));
  pf::processPendingMessages();

  QProcess p;
  const QString prefix = QString::fromStdString(place->file("page"));
  p.start(QStringLiteral("pdftoppm"), {"-r", "96", "-png", "-singlefile", QString::fromStdString(pdf), prefix});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QImage page = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(page.isNull());
  // The page shows the chart from its top left corner (its border first).
  const QPoint offset(1, 1);
  int same = 0, all = 0;
  for (int y = 2; y < screen.height() - 2; y += 2)
    for (int x = 2; x < screen.width() - 2; x += 2) {
      ++all;
      if (distance(screen.pixel(x, y), page.pixel(QPoint(x, y) + offset)) < 90) ++same;
    }
  EXPECT_GT(double(same) / all, 0.95);
  // Each bar's face in its series colour where the screen has it.
  const double s = kPh / 10, N = kPw / 3, b = 0.8 * N / 3;
  for (int i = 0; i < 3; ++i) {
    const QPoint at(int(70 + (N - 3 * b) / 2 + b * i + b / 2), int(kPh + 30 - 1.5 * s));
    EXPECT_LT(distance(page.pixel(at + offset), screen.pixel(at)), 40) << i;
    EXPECT_NE(screen.pixel(at), qRgb(192, 192, 192)) << i;
  }
}

// The chart cannot be made transparent: its property window offers no such
// choice.
TEST_F(ChartVek, PropertyWindowLeavesTheViewOpaque) {
  makeStandalone();
  QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier, window(kW / 2, -kH / 2));
  pf::processPendingMessages();
  ASSERT_TRUE(vek->isSelected());
  VekPropertySheet();
  ZOVekProperty *properties = ZOVekProperty::pZOVekProp;
  ASSERT_NE(properties, nullptr);
  auto *transparent = qobject_cast<QCheckBox *>(GetDlgItem(properties, 36043));
  ASSERT_NE(transparent, nullptr);
  EXPECT_FALSE(transparent->isEnabled());
  EXPECT_FALSE(vek->get_view()->GetTransparentMode());
  properties->close();
  pf::processPendingMessages();
}

TEST_F(ChartVek, LibraryEntryPoints) {
  void *lib = nullptr;
  zotest::ScriptVekDesktop::expectEntryPoints("TOLVCHART.DLL", "ZoMChartVek", 3, &lib);
  ASSERT_NE(lib, nullptr);
  pf::freeLibrary(lib);
}

}  // namespace
