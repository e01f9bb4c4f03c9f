#pragma once
// A desktop of the running product for the script veks' tests: started as
// scripts/run starts it from a copy of the installation whose name table
// also lists the test number entry, with helpers that make veks from the
// toolbox, type into entries and read what they show.
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/qt/windowwidget.h"
#include "tests/host/start_support.h"
#include "tests/support/mouse_drag.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zotest {

inline char *N(const char *s) { return const_cast<char *>(s); }

struct ScriptDesktop : ::testing::Test {
  zotest::FreshStore store;
  zotest::BoxWatch boxes;
  // One copy of the installation for the process, shared by every suite: a
  // later start in the same process keeps the installation directory of the
  // first.
  static inline std::unique_ptr<zotest::TempDir> owner;
  static inline zotest::TempDir *place = nullptr;
  static inline std::string home;
  zohost::Host host;
  ZoDeskTop *desk = nullptr;
  QWidget *widget = nullptr;

  // The installation as built, with the number entry added to its name table.
  static void SetUpTestSuite() {
    if (place) return;
    owner = std::make_unique<zotest::TempDir>();
    place = owner.get();
    home = place->file("zo-home");
    zotest::copyTree(QString::fromStdString(zotest::installation()), QString::fromStdString(home), true);
    // The test class ends the vek section; the test data type ends the data
    // types the installation ships.
    std::string table = zotest::readText(home + "/nametab.lst");
    const std::size_t types = table.find(";;;DATATYPES;");
    table.insert(types == std::string::npos ? table.size() : types, "ZoTestNumberEntry   \"TestEntry\" \"Number\"\r\n");
    if (types == std::string::npos) table += ";;;DATATYPES;\r\n";
    table += "TestPoint           \"TestMeter\"\r\n";
    std::ofstream(home + "/nametab.lst", std::ios::binary | std::ios::trunc) << table;
    for (const char *lib : {"libTestEntry.so", "libTestMeter.so"})
      QFile::copy(QString(ZO_TEST_PLUGIN_DIR "/") + lib, QString::fromStdString(home + "/system/veklib/") + lib);
  }

  void SetUp() override {
    ASSERT_TRUE(QFile::exists(QString::fromStdString(home + "/system/veklib/libTestEntry.so")));
    std::vector<std::string> words{"zo", "-ZODIR", home};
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

  // Arms the class as the toolbox does and drags its rectangle.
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

  // Selects the entry with a click on its frame, erases its text with Backspace and
  // types the text and Enter.
  void type(ZoSimpleVek *entry, const char *text) {
    const QPoint at = root(entry);
    // The frame is the view's outermost pixel.
    // Each click waits out the double-click time, as a user's would: two
    // quick clicks are one double click, which opens the entry's editor.
    for (int dx = 0; dx < 3 && !entry->isSelected(); ++dx) {
      QTest::qWait(QApplication::doubleClickInterval() + 20);
      QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(at.x() + dx, at.y() + 10));
    }
    ASSERT_TRUE(entry->isSelected());
    for (std::size_t n = std::strlen(ScriptDesktop::text(entry)); n > 0; --n) QTest::keyClick(widget, Qt::Key_Backspace);
    QTest::keyClicks(widget, text);
    QTest::keyClick(widget, Qt::Key_Return);
    pf::processPendingMessages();
  }

  // Where the vek lies on the desktop window.
  static QPoint root(ZoSimpleVek *vek) {
    QPoint at;
    for (ZoSimpleVek *v = vek; v; v = v->get_parent()) at += QPoint(v->get_position().X(), v->get_position().Y());
    return at;
  }

  // Dark pixels drawn inside the vek's view.
  int inked(ZoSimpleVek *vek) {
    const QImage &image = pf::widgetOf(host.View())->backing();
    const QPoint at = root(vek);
    int n = 0;
    for (int y = at.y() + 3; y < at.y() + 27; ++y)
      for (int x = at.x() + 3; x < at.x() + 100; ++x)
        if (qGray(image.pixel(x, y)) < 100) ++n;
    return n;
  }

  static const char *text(ZoSimpleVek *entry) { return static_cast<ZoInkeyVek *>(entry)->get_string(); }
  static double number(ZoSimpleVek *vek, const char *slot) {
    void *v = vek->get_model()->get_value(N(slot));
    return v ? *static_cast<double *>(v) : -1;
  }
};

}  // namespace zotest
