#pragma once
// The running product started from a copy of the build's installation whose
// name table also lists the test number entry: tables are made as a click
// on their palette button and a drag make them, and what they hold is read
// from their model. The copy's vek libraries are links to the built ones, so
// the class manager loads the very library this test reads the model through.
#include "desktop/Zobench.h"
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/qt/windowwidget.h"
#include "tests/host/start_support.h"
#include "tests/support/mouse_drag.h"
#include "veks/table/Tolvgrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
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
  // One installation for the process: a later start keeps the first one's.
  static inline std::unique_ptr<zotest::TempDir> place;
  static inline std::string home;

  static void SetUpTestSuite() {
    if (place) return;
    place = std::make_unique<zotest::TempDir>();
    home = place->file("zo-home");
    const QString from = QString::fromStdString(zotest::installation()), to = QString::fromStdString(home);
    zotest::copyTree(from, to, false);
    const QDir libs(from + "/system/veklib");
    for (const QString &name : libs.entryList(QDir::Files))
      QFile::link(libs.absoluteFilePath(name), to + "/system/veklib/" + name);
    // The table program's interpreters, which the table loads from the installation.
    for (const char *lib : {"libTolvroutrun.so", "libTolvbasrun.so"})
      QFile::link(from + "/" + lib, to + "/" + lib);
    QFile::copy(QString(ZO_TEST_PLUGIN_DIR "/libTestEntry.so"), to + "/system/veklib/libTestEntry.so");
    std::ofstream(home + "/nametab.lst", std::ios::app) << "ZoTestNumberEntry   \"TestEntry\" \"Number\"\r\n";
  }

  // Options a fixture adds to the command line.
  virtual std::vector<std::string> options() { return {}; }

  void SetUp() override {
    std::vector<std::string> words{"zo", "-ZODIR", home};
    for (const std::string &o : options()) words.push_back(o);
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
  // A click on the palette's "Table" button and a drag.
  ZoTableVek *table(QPoint from = {40, 40}, QPoint to = {760, 420}) {
    ZoToolBox *box = host.Frame()->GetToolBox(-1);
    EXPECT_NE(box, nullptr);
    if (!box) return nullptr;
    const std::vector<std::string> &tips = box->GetCurrentPage()->tips;
    const auto at = std::find(tips.begin(), tips.end(), "Table");
    EXPECT_NE(at, tips.end());
    if (at == tips.end()) return nullptr;
    auto *button = qobject_cast<QToolButton *>(box->widgetForAction(box->ButtonAt(int(at - tips.begin()))));
    EXPECT_NE(button, nullptr);
    if (!button) return nullptr;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    zotest::mouseDrag(widget, from, to);
    ZoSimpleVek *v = desk->FindVekByPoint(desk, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    EXPECT_NE(v, nullptr);
    return dynamic_cast<ZoTableVek *>(v);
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
  static std::string notice(int n, const char *arg = nullptr) {
    const char *text = arg ? GetZOMessage("ZoTableModel", n, arg) : GetZOMessage("ZoTableModel", n);
    return text ? text : "";
  }
  bool lastBoxIs(int n, const char *arg = nullptr) {
    if (boxes.texts.empty()) return false;
    const bool is = boxes.texts.back().toStdString().find(notice(n, arg)) != std::string::npos;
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
