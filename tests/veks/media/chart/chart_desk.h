#pragma once
// A desktop of the running product with a chart vek made from the toolbox
// on a procedure vek whose Dictionary slot feeds it through a connection;
// helpers that read the chart's settings and the pixels it drew.
#include "tests/host/script_desktop.h"
#include "veks/media/chart/Tolvchart.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoVekView.h"
#include "wrapper/NxRectangle.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace zotest {

using Rows = std::vector<std::vector<double>>;

inline ZoDictionary *dictionaryOf(const Rows &rows) {
  auto *d = new ZoDictionary;
  char key[32];
  for (std::size_t r = 0; r < rows.size(); ++r) {
    ZoDictionary row;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      std::snprintf(key, sizeof key, "k%zu", i);
      row.atPut(key, rows[r][i]);
    }
    std::snprintf(key, sizeof key, "r%zu", r);
    d->atPut(key, &row);
  }
  return d;
}

struct ChartDesk : ScriptDesktop {
  ZoSimpleVek *source = nullptr;
  ZoSimpleVek *vek = nullptr;

  // The procedure vek holds the data in a slot without an action: a value
  // written into it is stored and broadcast to the connected chart.
  void makeChart(bool connected = true, QPoint from = QPoint(60, 60), QPoint to = QPoint(460, 360)) {
    source = create("ZoProcedureVek", QPoint(20, 20), QPoint(700, 500));
    ASSERT_NE(source, nullptr);
    char *program = N("slot Dictionary data;\n");
    ASSERT_TRUE(source->get_model()->set_value(N("program"), &program));
    vek = create("ZoMChartVek", from, to);
    ASSERT_NE(vek, nullptr);
    ASSERT_EQ(vek->get_parent(), source);
    if (connected) {
      ASSERT_TRUE(vek->connect(source, N("data")));
    }
  }
  // A chart on the desk top itself, its data set into its own slot.
  void makeStandalone() {
    vek = create("ZoMChartVek", QPoint(20, 20), QPoint(420, 320));
    ASSERT_NE(vek, nullptr);
    ASSERT_EQ(vek->get_parent(), nullptr);
  }
  ZoMChartModel *model() const { return static_cast<ZoMChartModel *>(vek->get_model()); }
  ZoMChartVek *chart() const { return static_cast<ZoMChartVek *>(vek); }

  // Sends the rows through the connection (straight in, for a chart on its own).
  void feed(const Rows &rows) {
    ZoDictionary *d = dictionaryOf(rows);
    if (source) source->get_model()->set_value(N("data"), &d);
    else vek->get_model()->set_value(N("Dictionary"), &d);
    delete d;
    pf::processPendingMessages();
  }
  void setNumber(const char *slot, double v) {
    vek->get_model()->set_value(N(slot), &v);
    pf::processPendingMessages();
  }
  void setBoolean(const char *slot, char v) {
    vek->get_model()->set_value(N(slot), &v);
    pf::processPendingMessages();
  }
  double number(const char *slot) const { return *static_cast<double *>(vek->get_model()->get_value(N(slot))); }
  char boolean(const char *slot) const { return *static_cast<char *>(vek->get_model()->get_value(N(slot))); }

  // The desktop window's picture.
  QImage shot() {
    pf::processPendingMessages();
    return pf::widgetOf(host.View())->backing().copy();
  }
  // Where a point of the chart's y-up inner coordinates lies on the window.
  QPoint inner() const {
    const QPoint at = root(vek);
    NxRectangle *inset = vek->get_view()->GetInsetRegion();
    NxRectangle *region = vek->get_view()->GetRegion();
    return at + QPoint(inset->X() - region->X(), inset->Y() - region->Y());
  }
  QPoint on(double x, double y) const { return inner() + QPoint(int(std::floor(x)), int(std::floor(-y))); }
  QRgb pixel(const QImage &img, double x, double y) const { return img.pixel(on(x, y)); }
  int innerWidth() const { return int(vek->get_view()->GetInsetRegion()->Width()); }
  int innerHeight() const { return int(vek->get_view()->GetInsetRegion()->Height()); }
};

}  // namespace zotest
