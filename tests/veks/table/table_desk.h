#pragma once
// The running product started from the build's installation, whose shipped
// name table lists the table vek: tables are made as a palette click and a
// drag make them, and what they hold is read from their model.
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/qt/windowwidget.h"
#include "tests/host/start_support.h"
#include "tests/support/mouse_drag.h"
#include "veks/table/Tolvgrid.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zotest {

inline char *N(const char *s) { return const_cast<char *>(s); }

struct TableDesk : ::testing::Test {
  zotest::FreshStore store;
  zotest::BoxWatch boxes;
  zohost::Host host;
  ZoDeskTop *desk = nullptr;
  QWidget *widget = nullptr;

  void SetUp() override {
    std::vector<std::string> words{"zo"};
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    ASSERT_TRUE(host.Start(static_cast<int>(argv.size()), argv.data()));
    desk = host.Desk();
    widget = pf::widgetOf(host.View());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    desk->PasteMode() = 2;  // paste without asking for the connection
  }
  void TearDown() override {
    SetCreateVekName(nullptr);
    OpMode() = -1;
    const char notice = ZOSetExitNotify(0);
    QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
    host.Run();
    ZOSetExitNotify(notice);
    host.Release();
  }

  // Arms the class as its palette button does and drags its rectangle.
  ZoSimpleVek *create(const char *cls, QPoint from, QPoint to) {
    SetCreateVekName(N(cls));
    OpMode() = 0;
    zotest::mouseDrag(widget, from, to);
    ZoSimpleVek *v = desk->FindVekByPoint(desk, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    EXPECT_NE(v, nullptr) << cls;
    if (v) {
      EXPECT_STREQ(v->get_class_name(), cls);
    }
    return v;
  }
  ZoTableVek *table(QPoint from = {40, 40}, QPoint to = {760, 420}) {
    return dynamic_cast<ZoTableVek *>(create("ZoTableVek", from, to));
  }
  static ZoTableModel *model(ZoSimpleVek *v) { return dynamic_cast<ZoTableModel *>(v->get_model()); }

  // Where the vek lies on the desktop window.
  static QPoint root(ZoSimpleVek *vek) {
    QPoint at;
    for (ZoSimpleVek *v = vek; v; v = v->get_parent()) at += QPoint(v->get_position().X(), v->get_position().Y());
    return at;
  }
  // Dark pixels in a rectangle of the vek's view.
  int inked(ZoSimpleVek *vek, QRect inView) {
    pf::processPendingMessages();
    const QImage &image = pf::widgetOf(host.View())->backing();
    const QRect r = inView.translated(root(vek));
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(image.pixel(x, y)) < 100) ++n;
    return n;
  }

  // The catalogue text of a table notice, and whether the last box showed it.
  static std::string notice(int n, const char *section = "ZoTableModel") {
    const char *text = GetZOMessage(section, n);
    return text ? text : "";
  }
  bool lastBoxIs(int n, const char *section = "ZoTableModel") {
    if (boxes.texts.empty()) return false;
    const bool is = boxes.texts.back().toStdString().find(notice(n, section)) != std::string::npos;
    boxes.texts.clear();
    return is;
  }

  static bool set(ZoSimpleVek *v, const char *slot, double value) {
    return v->get_model()->set_value(N(slot), &value);
  }
  static bool set(ZoSimpleVek *v, const char *slot, bool value) {
    char b = value ? 1 : 0;
    return v->get_model()->set_value(N(slot), &b);
  }
  static bool set(ZoSimpleVek *v, const char *slot, const char *value) {
    char *s = N(value);
    return v->get_model()->set_value(N(slot), &s);
  }
  static bool command(ZoSimpleVek *v, const char *slot) { return v->get_model()->set_value(N(slot), nullptr); }
};

}  // namespace zotest
