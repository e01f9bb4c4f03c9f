// The desk top's rubber band, driven with real mouse input on the desk's
// window: a vek of the armed plug-in class is loaded through the name table,
// created in the rectangle, pasted on the vek under it and drawn there.
#include "kernel/model/ZoOperation.h"
#include "tests/support/desk_teardown.h"
#include "tests/support/desk_window.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/qt/windowwidget.h"
#include "platform/window/window.h"
#include "tests/kernel/model/support.h"
#include "tests/kernel/propagation/support.h"
#include "tests/kernel/services/kernel_support.h"
#include "tests/support/mouse_drag.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

QPoint pressedAt, releasedAt;
bool buttonDown = false;

}  // namespace

// The desktop view's drag detector, which the desk top asks at the end of a
// rubber band.
char IsDrag() {
  if (buttonDown) return 0;
  const QPoint d = releasedAt - pressedAt;
  return std::abs(d.x()) > 3 || std::abs(d.y()) > 3;
}

namespace {

constexpr COLORREF kGreen = pf::rgb(0, 200, 0);
constexpr COLORREF kBlue = pf::rgb(0, 0, 220);

// Plays the desktop view's part: a press in an operation mode that draws a
// rubber band starts it, motion draws it, the release ends it.
struct ViewShell : QObject {
  ZoDeskTop *desk;
  bool drawing = false;
  explicit ViewShell(ZoDeskTop *d) : desk(d) {}
  bool eventFilter(QObject *, QEvent *e) override {
    auto *m = dynamic_cast<QMouseEvent *>(e);
    if (!m) return false;
    const QPoint p = m->position().toPoint();
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        if (OpMode() != 0 && OpMode() != 1 && OpMode() != 20) return false;
        pressedAt = p;
        buttonDown = true;
        drawing = true;
        desk->StartDrawRect(p.x(), p.y());
        return true;
      case QEvent::MouseMove:
        if (!drawing) return false;
        desk->DrawRect(p.x(), p.y());
        return true;
      case QEvent::MouseButtonRelease:
        if (!drawing) return false;
        releasedAt = p;
        buttonDown = false;
        drawing = false;
        desk->EndDrawRect();
        OpMode() = -1;
        return true;
      default:
        return false;
    }
  }
};

class Parent : public ZoSimpleVek {
 public:
  zotest::TestModel *testModel() { return static_cast<zotest::TestModel *>(get_model()); }

 protected:
  ZoSimpleModel *default_model() override { return new zotest::TestModel; }
};

struct DeskOps : zotest::KernelFixture {
  ZoDeskTop *desk = nullptr;
  HWND window = nullptr;
  pf::WindowWidget *widget = nullptr;
  ViewShell *shell = nullptr;

  explicit DeskOps(const std::string &nametab) {
    zotest::writeFile(home.file("nametab.lst"), nametab);
    std::filesystem::create_directories(home.file("system/message"));
    zotest::writeFile(home.file("system/message/english.zorc"),
                      "NxFile:25:The vek class $arg1 cannot be created.\n"
                      "common:5:The vek cannot be pasted here: the composite would be nested too deeply.\n");
    EXPECT_TRUE(setUp({"-ZOVEKLIBPATH", zotest::systemPath(ZO_TEST_PLUGIN_DIR)}));
    Get_ErrMsg()->InitMessage();
    char title[] = "desk";
    desk = new ZoDeskTop(nullptr, title, 0);
    window = zotest::openDeskWindow("desk", 400, 300);
    widget = pf::widgetOf(NxGWrap::GetBaseWindowHandle());
    shell = new ViewShell(desk);
    widget->installEventFilter(shell);
    desk->AllRedraw();
  }
  ~DeskOps() {
    widget->removeEventFilter(shell);
    delete shell;
    SetCreateVekName(nullptr);
    OpMode() = -1;
    zotest::closeDesk(desk);
  }

  Parent *parent(int x, int y, unsigned w, unsigned h) {
    auto *v = new Parent;
    NxRectangle area(x, y, w, h);
    EXPECT_EQ(v->create(nullptr, &area, 1, NXBORDER_SOLID), 1);
    NxColor c(pf::red(kBlue), pf::green(kBlue), pf::blue(kBlue));
    v->set_background(&c);
    v->show();
    pf::processPendingMessages();
    return v;
  }

  void drag(QPoint from, QPoint to) { zotest::mouseDrag(widget, from, to); }

  void arm(const char *name) {
    SetCreateVekName(const_cast<char *>(name));
    OpMode() = 0;
  }

  COLORREF at(int x, int y) {
    const QRgb c = pf::backingImage(window)->pixel(x, y);
    return pf::rgb(unsigned(qRed(c)), unsigned(qGreen(c)), unsigned(qBlue(c)));
  }

  int topLevel() {
    NxViewList *views = desk->GetSubViews();
    return views ? static_cast<int>(views->Length()) : 0;
  }
};

constexpr const char *kTable = "; test classes\nZoTestMeter         \"TestMeter\"  \"Meter\"\n";

TEST(DeskTopOperations, RubberBandCreatesThePluginVekOnTheVekUnderIt) {
  DeskOps d(kTable);
  d.desk->PasteMode() = 2;  // paste without connecting
  Parent *p = d.parent(40, 40, 240, 180);
  d.arm("ZoTestMeter");
  d.drag(QPoint(160, 140), QPoint(80, 80));  // right to left, bottom to top

  ASSERT_EQ(p->get_children()->length(), 1u);
  ZoSimpleVek *meter = p->get_children()->at(0);
  EXPECT_STREQ(meter->get_class_name(), "ZoTestMeter");
  EXPECT_STREQ(meter->get_slotname(), "NOTCONNECT");
  NxRectangle *r = meter->get_view()->GetRegion();
  EXPECT_EQ(r->X(), 80);
  EXPECT_EQ(r->Y(), 80);
  EXPECT_EQ(r->Width(), 80u);
  EXPECT_EQ(r->Height(), 60u);
  EXPECT_EQ(OpMode(), -1);
  pf::processPendingMessages();
  EXPECT_EQ(d.at(120, 110), kGreen);  // the new vek where the rectangle was
  EXPECT_EQ(d.at(60, 60), kBlue);     // its parent around it
  EXPECT_EQ(d.at(300, 250), d.at(390, 290));  // the rubber band left no trace

  // Connected to its parent, a value set on the new vek flows up.
  meter->set_slotname(const_cast<char *>("number"));
  p->testModel()->connect_vek(meter, const_cast<char *>("number"));
  double level = 3.5;
  meter->set_output_value(&level);
  EXPECT_EQ(p->testModel()->number, 3.5);
  p->destroy();
}

// With the paste-and-connect mode the connection is asked for at once (the
// connect dialog of this executable is answered by the script of the
// connection tests); a cancel puts the new vek back onto the desk top.
TEST(DeskTopOperations, RubberBandCreateAsksForTheConnection) {
  DeskOps d(kTable);
  Parent *p = d.parent(40, 40, 240, 180);
  d.arm("ZoTestMeter");
  zoprop::dialog() = zoprop::DialogScript{};
  d.drag(QPoint(160, 140), QPoint(80, 80));
  EXPECT_EQ(zoprop::dialog().calls, 1);
  EXPECT_EQ(p->get_children()->length(), 0u);
  EXPECT_EQ(d.topLevel(), 2);
}

TEST(DeskTopOperations, ClickWithoutDragCreatesNothingAndASmallDragGivesTenByTen) {
  DeskOps d(kTable);
  d.arm("ZoTestMeter");
  d.drag(QPoint(200, 200), QPoint(200, 200));
  EXPECT_EQ(d.topLevel(), 0);

  d.arm("ZoTestMeter");
  d.drag(QPoint(200, 200), QPoint(196, 204));
  ASSERT_EQ(d.topLevel(), 1);
  ZoSimpleVek *small = d.desk->FindVekByPoint(d.desk, 200, 205);
  ASSERT_NE(small, nullptr);
  NxRectangle *r = small->get_view()->GetRegion();
  EXPECT_EQ(r->X(), 196);
  EXPECT_EQ(r->Y(), 200);
  EXPECT_EQ(r->Width(), 10u);
  EXPECT_EQ(r->Height(), 10u);

  // Clearing destroys every top-level vek.
  d.desk->ClearOnDeskTop();
  pf::processPendingMessages();
  EXPECT_EQ(d.desk->FindVekByPoint(d.desk, 200, 205), nullptr);
}

// Each failure shows the notice, and the desk stays as it was.
TEST(DeskTopOperations, ClassesThatCannotBeMadeGiveTheNoticeAndChangeNothing) {
  struct Case {
    const char *name;
    const char *line;
  } cases[] = {
      {"ZoGhost", "ZoGhost \"NoSuchLibrary\"\n"},  // the library is not there
      {"ZoNoFactory", "ZoNoFactory \"TestClock\"\n"},  // no factory for the class
      {"ZoUnknown", ""},  // the table does not know it
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    DeskOps d(std::string(kTable) + k.line);
    Get_ErrMsg()->detach(&d.notices);
    Parent *p = d.parent(40, 40, 240, 180);
    std::string shown;
    QTimer::singleShot(0, [&shown] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      shown = box->text().toStdString();
      QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
    });
    d.arm(k.name);
    d.drag(QPoint(80, 80), QPoint(160, 140));
    EXPECT_EQ(shown, std::string("The vek class ") + k.name + " cannot be created.");
    EXPECT_EQ(p->get_children()->length(), 0u);
    EXPECT_EQ(d.topLevel(), 1);
    EXPECT_EQ(d.at(120, 110), kBlue);
    p->destroy();
  }
}

TEST(DeskTopOperations, PasteModeZeroLeavesTheNewVekOnTheDesk) {
  DeskOps d(kTable);
  Parent *p = d.parent(40, 40, 240, 180);
  d.desk->PasteMode() = 0;
  d.arm("ZoTestMeter");
  d.drag(QPoint(80, 80), QPoint(160, 140));
  EXPECT_EQ(p->get_children()->length(), 0u);
  EXPECT_EQ(d.topLevel(), 2);
  p->destroy();
}

TEST(DeskTopOperations, AreaStartedOnAVekSelectsOnlyInsideIt) {
  DeskOps d(kTable);
  Parent *outer = d.parent(20, 20, 200, 200);
  Parent *loose = d.parent(300, 30, 40, 40);
  ZoSimpleVek *inner = CreateVek(const_cast<char *>("ZoTestMeter"));
  ASSERT_NE(inner, nullptr);
  inner->paste(outer, 30, 30);
  OpMode() = 1;
  d.drag(QPoint(25, 25), QPoint(390, 290));
  EXPECT_TRUE(inner->isSelected());
  EXPECT_FALSE(loose->isSelected());
  EXPECT_FALSE(outer->isSelected());

  // Two selected veks of different parents may not be moved together.
  loose->select(0);
  EXPECT_FALSE(d.desk->IsVeksOperate(11, 0));
  outer->destroy();
  loose->destroy();
}

}  // namespace
