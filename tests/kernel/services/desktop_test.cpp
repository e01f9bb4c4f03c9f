#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleVek.h"
#include "tests/support/desk_teardown.h"
#include "tests/support/desk_window.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/kernel/services/kernel_support.h"
#include "wrapper/NxRectangle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using zotest::FrameCalls;

int freed = 0;

class CountedVek : public ZoSimpleVek {
 public:
  ~CountedVek() override { ++freed; }
};

// A kernel and a desk top on a shown platform window.
struct DeskFixture : zotest::KernelFixture {
  ZoDeskTop *desk;
  HWND window;

  explicit DeskFixture(char runtime = 0) {
    char title[] = "desk";
    desk = new ZoDeskTop(nullptr, title, runtime);
    window = zotest::openDeskWindow("desk", 400, 300);
    FrameCalls::exitCalls = 0;
    freed = 0;
  }
  ~DeskFixture() {
    zotest::closeDesk(desk);
  }
};

TEST(ZoDeskTop, MadeWithItsModesManagersAndPrintSettings) {
  DeskFixture f;
  EXPECT_EQ(NxGWrap::GetBaseWindow(), f.desk);
  EXPECT_EQ(f.desk->PasteMode(), 1);
  EXPECT_EQ(f.desk->ScrollMode(), 0);
  EXPECT_EQ(f.desk->InputMode(), 1);  // English system
  EXPECT_EQ(f.desk->UnconnectMsgMode(), 1);
  EXPECT_EQ(f.desk->RaiseMode(), 1);
  EXPECT_EQ(f.desk->CurrentMode(), 0);
  ASSERT_NE(f.desk->get_vekmanager(), nullptr);
  ASSERT_NE(f.desk->get_classmanager(), nullptr);
  ASSERT_NE(ZoDeskTop::get_printinfo(), nullptr);
  EXPECT_EQ(ZoDeskTop::get_printinfo()->get_type(), 1);
  EXPECT_EQ(f.desk->get_printlist(), nullptr);
  f.desk->DestroyView();
  EXPECT_EQ(ZoDeskTop::get_printinfo(), nullptr);
  EXPECT_FALSE(pf::isWindow(f.window));
}

TEST(ZoDeskTop, DeletedVeksAreFreedOnlyFromTheMessageLoop) {
  DeskFixture f;
  for (int i = 0; i < 3; ++i) {
    auto *vek = new CountedVek;
    vek->destroy();
  }
  EXPECT_EQ(freed, 0);  // destroy only hides and queues

  // While a destroy runs, the posted command leaves the buffer alone.
  IsVekDestroying() = 1;
  pf::processPendingMessages();
  IsVekDestroying() = 0;
  EXPECT_EQ(freed, 0);

  NxSendSystemEvent(NXSYSEVENT_DELETE);
  ASSERT_TRUE(zotest::waitUntil([] { return freed == 3; }));
  EXPECT_EQ(FrameCalls::progressSteps, 3);
  EXPECT_EQ(FrameCalls::progressStepped, 3);
  EXPECT_EQ(FrameCalls::progressShown, 0);
  EXPECT_EQ(IsVekDeletingFlag(), 0);
}

TEST(ZoDeskTop, QuitRequestGoesToTheFrameAndQuittingAsks) {
  {
    DeskFixture f;
    NxSendSystemEvent(NXSYSEVENT_QUIT);
    ASSERT_TRUE(zotest::waitUntil([] { return FrameCalls::exitCalls == 1; }));
    EXPECT_EQ(FrameCalls::exitAsked, 1);
  }
  {
    DeskFixture f;
    f.env()->SetRunTimeMode(1);
    EXPECT_EQ(f.desk->QuitDesktop(1), 1);  // no question in run-time mode
    EXPECT_FALSE(pf::isWindow(f.window));
  }
  for (auto button : {QMessageBox::Cancel, QMessageBox::No}) {
    DeskFixture f;
    Get_ErrMsg()->detach(&f.notices);
    QTimer::singleShot(0, [button] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      QTest::mouseClick(box->button(button), Qt::LeftButton);
    });
    const int result = f.desk->QuitDesktop(1);
    EXPECT_EQ(result, button == QMessageBox::No ? 1 : 0);
    EXPECT_EQ(pf::isWindow(f.window), button == QMessageBox::Cancel);
  }
}

TEST(ZoDeskTop, PrintWithoutAnyVekAndSelectAllOnAnEmptyDesk) {
  DeskFixture f;
  pf::sendMessage(f.window, pf::msg::Command, 27, 0);
  EXPECT_EQ(f.notices.texts, std::vector<std::string>{""});  // "ZoPrint" 2, no file loaded
  pf::sendMessage(f.window, pf::msg::Command, 36, 0);
  pf::sendMessage(f.window, pf::msg::Command, 33, 0);
  EXPECT_EQ(f.desk->get_vekmanager()->getSelectionVeks()->length(), 0u);
}

// The question of the memory-error handler allocates; when that fails too,
// the handler is reached again and must end the process rather than ask
// again without end.
struct FailingAgain : ZoObserver {
  void notify(ZoNotification *) override { ZOMemoryErrorHandle_(0); }
};

TEST(ZOMemoryErrorHandle, ASecondFailureWhileTheFirstIsServedEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        DeskFixture f;
        FailingAgain again;
        Get_ErrMsg()->detach(&f.notices);
        Get_ErrMsg()->attach(&again);
        ZOMemoryErrorHandle_(0);
      },
      testing::KilledBySignal(SIGABRT), "");
}

}  // namespace

// The tools' doors, answered here instead of by the desktop library: the
// veks each was asked to open, the inspector failing from the second on.
namespace {
std::vector<ZoSimpleVek *> inspected, connected;
}  // namespace

extern "C" int TOOLSOpenInspector(HWND, ZoSimpleVek *vek) {
  inspected.push_back(vek);
  return inspected.size() < 2;
}
extern "C" int TOOLSOpenConnector(HWND, ZoSimpleVek *vek) {
  connected.push_back(vek);
  return 1;
}

namespace {

// A vek made on the desk top and selected.
template <class V>
V *selectedVek(int x) {
  auto *v = new V;
  NxRectangle area(x, 10, 30, 30);
  v->create(nullptr, &area, 1, NXBORDER_SOLID);
  v->show();
  v->select(0);
  return v;
}

class BareIcon : public ZoIconVek {};
class Anchor : public ZoIconVek {
 public:
  const char *get_class_name() override { return "ZoAnchorVek"; }
};

TEST(ZoDeskTop, DeleteAndToolCommandsOverTheSelection) {
  DeskFixture f;
  ZoSimpleVek *plain = selectedVek<ZoSimpleVek>(10);
  ZoSimpleVek *guarded = selectedVek<ZoSimpleVek>(50);
  guarded->protect_protection() = 0;
  ASSERT_TRUE(guarded->set_protection(16));
  ZoSimpleVek *icon = selectedVek<BareIcon>(90);
  ZoSimpleVek *anchor = selectedVek<Anchor>(130);
  ASSERT_EQ(f.desk->get_vekmanager()->getSelectionVeks()->length(), 4u);

  // The tools: the inspector for each selected vek until one fails; the
  // connection editor for each that is no icon or anchor.
  inspected.clear();
  connected.clear();
  pf::sendMessage(f.window, pf::msg::Command, 78, 0);
  EXPECT_EQ(inspected.size(), 2u);
  pf::sendMessage(f.window, pf::msg::Command, 79, 0);
  EXPECT_EQ(connected, (std::vector<ZoSimpleVek *>{plain, guarded}));
  // Undo and redo with nothing recorded change nothing.
  pf::sendMessage(f.window, pf::msg::Command, 31, 0);
  pf::sendMessage(f.window, pf::msg::Command, 32, 0);

  // Delete: the guarded vek and the bare icon stay; the anchor goes.
  pf::sendMessage(f.window, pf::msg::Command, 35, 0);
  EXPECT_FALSE(plain->get_view()->IsVisible());
  EXPECT_TRUE(guarded->get_view()->IsVisible());
  EXPECT_TRUE(icon->get_view()->IsVisible());
  EXPECT_FALSE(anchor->get_view()->IsVisible());
  for (ZoSimpleVek *v : {plain, guarded, icon, anchor}) v->destroy();
  pf::processPendingMessages();
}

}  // namespace
