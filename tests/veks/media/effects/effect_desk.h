#pragma once
// The running product for the transition-effect veks' tests: started from
// the installation with a load path of the test's own, veks made from the
// toolbox as a user drags them, vek files of two known pictures, and the
// frames the screen shows while an effect runs.
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/file/pathmap.h"
#include "platform/qt/windowwidget.h"
#include "tests/host/start_support.h"
#include "tests/support/mouse_drag.h"
#include "veks/media/effects/Tolvvista.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zotest {

inline char *N(const char *s) { return const_cast<char *>(s); }

// Every new picture the desktop window shows in an area while it lives: a
// paint that shows what was shown before is no new frame.
class FrameRecorder : public QObject {
 public:
  FrameRecorder(QWidget *w, QRect area) : widget_(w), area_(area), last_(backing().copy(area)) {
    w->installEventFilter(this);
  }
  ~FrameRecorder() override { widget_->removeEventFilter(this); }
  std::vector<QImage> frames;
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() != QEvent::Paint) return false;
    QImage f = backing().copy(area_);
    if (f != last_) frames.push_back(last_ = f);
    return false;
  }

 private:
  QImage &backing() { return static_cast<pf::WindowWidget *>(widget_)->backing(); }
  QWidget *widget_;
  QRect area_;
  QImage last_;
};

struct EffectDesk : ::testing::Test {
  zotest::FreshStore store;
  zotest::BoxWatch boxes;
  zotest::TempDir files;
  std::string first = files.file("first"), second = files.file("second");
  zohost::Host host;
  ZoDeskTop *desk = nullptr;
  QWidget *widget = nullptr;

  void SetUp() override {
    QDir().mkpath(QString::fromStdString(first));
    QDir().mkpath(QString::fromStdString(second));
    std::vector<std::string> words{"zo", "-ZODIR", installation(), "-ZOLOADPATH",
                                   pf::toSystemPath(first) + "\\;" + pf::toSystemPath(second) + "\\"};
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
    SetCreateVekName(nullptr);
    ZoSimpleVek *v = desk->FindVekByPoint(desk, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    EXPECT_NE(v, nullptr) << cls;
    if (v) {
      EXPECT_STREQ(v->get_class_name(), cls);
    }
    return v;
  }

  // A plain vek of one colour with coloured children, no borders: the picture
  // of a saved file.
  static ZoSimpleVek *plain(int w, int h, QColor c) {
    auto *v = new ZoSimpleVek;
    NxRectangle area(0, 0, unsigned(w), unsigned(h));
    v->create(nullptr, &area, 0, NXBORDER_SOLID);
    NxColor colour(unsigned(c.red()), unsigned(c.green()), unsigned(c.blue()));
    v->set_background(&colour);
    return v;
  }
  // Two halves side by side (left and right) or one above the other.
  std::string picture(const std::string &name, int w, int h, bool sideBySide, QColor a, QColor b,
                      const std::string &dir = {}) {
    ZoSimpleVek *root = plain(w, h, a);
    ZoSimpleVek *half = sideBySide ? plain(w - w / 2, h, b) : plain(w, h - h / 2, b);
    root->paste(nullptr, 600, 400);
    half->paste(root, sideBySide ? w / 2 : 0, sideBySide ? 0 : h / 2);
    std::string file = (dir.empty() ? files.path() : dir) + "/" + name;
    std::string sys = pf::toSystemPath(file);
    EXPECT_TRUE(root->save(sys.data(), 1, ZO_NATIVE_WRITE));
    root->destroy();
    pf::processPendingMessages();
    return sys;
  }

  static ZoVEBaseModel *model(ZoSimpleVek *v) { return static_cast<ZoVEBaseModel *>(v->get_model()); }
  static void set(ZoSimpleVek *v, const char *slot, double value) { v->get_model()->set_value(N(slot), &value); }
  static void set(ZoSimpleVek *v, const char *slot, const std::string &text) {
    char *t = const_cast<char *>(text.c_str());
    v->get_model()->set_value(N(slot), &t);
  }
  static void command(ZoSimpleVek *v, const char *slot) { v->get_model()->set_value(N(slot), nullptr); }

  // The vek's inner area on the window.
  static QRect inner(ZoSimpleVek *v) {
    NxRectangle *r = v->get_view()->GetInsetRegion();
    return QRect(r->X(), r->Y(), int(r->Width()), int(r->Height()));
  }
  // The vek's whole area, its border with it: where its effects draw.
  static QRect whole(ZoSimpleVek *v) {
    NxRectangle *r = v->get_view()->GetRegion();
    return QRect(r->X(), r->Y(), int(r->Width()), int(r->Height()));
  }
  QImage shown(QRect area) const { return pf::widgetOf(host.View())->backing().copy(area); }

  // Plays the file with the effect and speed; the frames the screen showed.
  std::vector<QImage> play(ZoSimpleVek *base, const std::string &file, int type, double speed = 1) {
    set(base, "effectType", double(type));
    set(base, "effectSpeed", speed);
    set(base, "loadFile", file);
    FrameRecorder rec(widget, whole(base));
    command(base, "redisplay");
    return rec.frames;
  }
};

}  // namespace zotest
