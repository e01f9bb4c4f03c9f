/*
 * Tests the way from a platform message to a view's handler, and the splitting of the command
 * line. Most tests send messages through the window procedure of a shared fixture and compare the
 * views' logs with what should have arrived. Others call the mask check or the send functions
 * directly. Input enabling, the event mask, the busy mark and the option flag are global, so tests
 * that change them have to put them back or set them first.
 */
#include "tests/wrapper/event_support.h"

#include "platform/base/tick.h"
#include "platform/qt/windowwidget.h"
#include "tests/support/test_util.h"
#include "wrapper/NxColor.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

using zotest::DeskFixture;
using zotest::RecordingView;

namespace {

// Owns what GetUserOptions allocates: each word and the array itself are released separately. With
// argc at -1, an object that was never filled yields no words.
struct Split {
  int argc = -1;
  char **argv = nullptr;
  std::vector<std::string> words() const {
    std::vector<std::string> w;
    for (int i = 0; i < argc; ++i) w.emplace_back(argv[i]);
    return w;
  }
  ~Split() {
    for (int i = 0; i < argc; ++i) NxDelete(argv[i]);
    NxDelete(argv);
  }
};

TEST(GetUserOptions, SplitsWordsAndStripsSwitches) {
  struct Case {
    const char *line;
    std::vector<std::string> words;
    int flag;
  };
  // Switches are matched without regard to case and removed from the words; when both appear, the
  // later one decides the flag. Quotes are stripped from a closed, non-empty word, but an empty
  // pair stays, and an unclosed quote keeps its mark and takes the rest of the line.
  const Case cases[] = {
      {"zo -nomenu file.vek", {"zo", "file.vek"}, 1},
      {"zo -NOTITLE -NOMENU", {"zo"}, 1},
      {"zo -NOMENU -notitle", {"zo"}, 2},
      {"zo \"\"", {"zo", "\"\""}, 0},
      {"zo \"my file.vek\" x", {"zo", "my file.vek", "x"}, 0},
      {"zo \"unterminated word", {"zo", "\"unterminated word"}, 0},
      {"zo   spaced    out ", {"zo", "spaced", "out"}, 0},
      {"zo \"", {"zo", "\""}, 0},
      {"", {}, 0},
  };
  for (const Case &c : cases) {
    // The splitter takes a writable buffer, so it gets a copy of the literal.
    std::string buffer = c.line;
    Split s;
    // A value no row expects, so that a flag of 0 shows it was really reset.
    NxWrapperOption() = 7;
    NxMain::GetUserOptions(&s.argc, &s.argv, buffer.data());
    EXPECT_EQ(s.words(), c.words) << c.line;
    EXPECT_EQ(NxWrapperOption(), c.flag) << c.line;
  }
}

TEST(GetUserOptions, NullLineResetsFlagOnly) {
  int argc = 5;
  // Any recognisable non-null address will do; it is compared and never followed.
  char **argv = reinterpret_cast<char **>(&argc);
  NxWrapperOption() = 2;
  NxMain::GetUserOptions(&argc, &argv, nullptr);
  EXPECT_EQ(argc, 5);
  EXPECT_EQ(argv, reinterpret_cast<char **>(&argc));
  EXPECT_EQ(NxWrapperOption(), 0);
}

class EventEntry : public ::testing::Test {
 protected:
  DeskFixture fx;
  // Declared after the fixture, so the view is destroyed before the desk it was appended to.
  RecordingView view{100, 100, 200, 100};
  void SetUp() override {
    view.Append(fx.desk, 100, 100);
    view.Show();
    NxRequestFocusEvent(&view);
  }
  // Runs after a failed test too, so disabled input or a mask does not carry over to the next one.
  void TearDown() override {
    NxEnableInputEvent(1);
    NxMain::SetEventMask(0);
  }
};

TEST_F(EventEntry, HeldBackKeysArriveWithTheirCharacter) {
  NxSetFocusView(&view);
  view.clear();
  // A key that will produce a character is held until that character arrives, and the two reach
  // the view as one event.
  fx.send(pf::msg::KeyDown, 'A', 1);
  EXPECT_TRUE(view.seen.empty());
  fx.send(pf::msg::Char, 'a', 1);
  ASSERT_EQ(view.seen.size(), 1u);
  EXPECT_EQ(view.seen[0].type, NXEVENT_KEYDOWN);
  // A plain character: the text-entry vek reads 0x7F7F as "a character".
  EXPECT_EQ(view.seen[0].code, 32639u);
  EXPECT_EQ(view.seen[0].ch, 'a');

  view.clear();
  fx.send(pf::msg::KeyDown, pf::vk::Return, 1);
  fx.send(pf::msg::Char, 13, 1);
  ASSERT_EQ(view.seen.size(), 1u);
  // Return has a character but still gets a key code: 256 + 13 = 269, not the 0x7F7F of plain
  // characters.
  EXPECT_EQ(view.seen[0].code, 256u + 13);

  view.clear();
  // A function key has no character to wait for, so it is delivered at once.
  fx.send(pf::msg::KeyDown, pf::vk::F1, 1);
  ASSERT_EQ(view.seen.size(), 1u);
  EXPECT_EQ(view.seen[0].code, 256u + 112);
  EXPECT_EQ(view.seen[0].ch, 0);
}

TEST_F(EventEntry, KeysWithoutVisibleFocusViewAreDropped) {
  NxSetFocusView(&view);
  view.Hide();
  view.clear();
  // A function key is not held back, so an empty log means that it was dropped and is not merely
  // waiting.
  fx.send(pf::msg::KeyDown, pf::vk::F1 + 1, 1);
  EXPECT_TRUE(view.seen.empty());
}

TEST_F(EventEntry, DisabledInputSwallowsClicksCommandsAndClose) {
  NxEnableInputEvent(0);
  view.clear();
  fx.send(pf::msg::LButtonDown, pf::mk::LButton, pf::makeLParam(150, 150));
  fx.send(pf::msg::Command, 5, 0);
  fx.send(pf::msg::Close, 0, 0);
  EXPECT_TRUE(view.seen.empty());
  EXPECT_TRUE(fx.desk->commands.empty());
  EXPECT_TRUE(pf::isWindow(fx.window));
  // Paint is still served.
  pf::invalidateRect(fx.window, nullptr, false);
  pf::updateWindow(fx.window);
  EXPECT_TRUE(pf::invalidBounds(fx.window).empty());
  NxEnableInputEvent(1);
  fx.send(pf::msg::Command, 5, 0);
  // Exactly one 5: the command sent while input was disabled was discarded, not queued for later.
  EXPECT_EQ(fx.desk->commands, std::vector<unsigned>{5});
}

TEST_F(EventEntry, PopupCommandIdentifiersNeverReachTheDefaultHandler) {
  fx.send(pf::msg::Command, 0x7003, 0);
  fx.send(pf::msg::Command, 0x6FFF, 0);
  // 0x7003 is taken as a popup command and stops before the desk; 0x6FFF is passed on.
  EXPECT_EQ(fx.desk->commands, std::vector<unsigned>{0x6FFF});
}

TEST_F(EventEntry, ClickRoutesToTheViewUnderThePointer) {
  view.clear();
  // The view covers 100 to 299 across and 100 to 199 down, so the point lies inside it. The root
  // coordinates must come out unchanged.
  fx.send(pf::msg::LButtonDown, pf::mk::LButton, pf::makeLParam(150, 120));
  fx.send(pf::msg::LButtonUp, 0, pf::makeLParam(150, 120));
  const auto h = view.handlers();
  // Focus moves on a click (focus mode 1 in English) before the press.
  ASSERT_GE(h.size(), 2u);
  EXPECT_EQ(view.seen.front().handler, "Default");
  // Masking with both focus bits checks that focus-in is set and focus-out is not.
  EXPECT_EQ(view.seen.front().type & (NXEVENT_FOCUSIN | NXEVENT_FOCUSOUT), unsigned(NXEVENT_FOCUSIN));
  bool down = false, up = false;
  for (const auto &s : view.seen) {
    if (s.handler == "ButtonDown") {
      down = true;
      EXPECT_EQ(s.type, NXEVENT_BUTTONDOWN);
      EXPECT_EQ(s.rootX, 150);
      EXPECT_EQ(s.rootY, 120);
    }
    if (s.handler == "ButtonUp") up = true;
  }
  EXPECT_TRUE(down);
  EXPECT_TRUE(up);
}

TEST_F(EventEntry, ResetButtonEventTurnsThePressIntoARelease) {
  view.resetOnDown = true;
  fx.send(pf::msg::LButtonDown, pf::mk::LButton, pf::makeLParam(150, 120));
  // Cleared right away, so a later press would be recorded without another reset.
  view.resetOnDown = false;
  std::vector<std::string> buttons;
  for (const auto &s : view.seen)
    if (s.handler.rfind("Button", 0) == 0) buttons.push_back(s.handler);
  ASSERT_EQ(buttons, (std::vector<std::string>{"ButtonDown", "ButtonUp"}));
  EXPECT_EQ(view.seen.back().message, pf::msg::LButtonUp);
  view.clear();
  // The move still claims that the button is held, but the reset has ended the press, so no motion
  // event may follow.
  fx.send(pf::msg::MouseMove, pf::mk::LButton, pf::makeLParam(160, 120));
  for (const auto &s : view.seen) EXPECT_NE(s.handler, "ButtonMotion");
}

TEST_F(EventEntry, DroppedFilesEndThePointerStateFirst) {
  // Brings the pointer into the view first, so that there is a pointer state for the drop to end.
  fx.send(pf::msg::MouseMove, 0, pf::makeLParam(150, 120));
  view.clear();
  pf::DropRecord drop;
  drop.files = {"a.vek"};
  // The record lives on the stack and travels as an address. That works because a sent message is
  // handled before send returns; a posted one would outlive it.
  fx.send(pf::msg::DropFiles, reinterpret_cast<WPARAM>(&drop), 0);
  ASSERT_FALSE(view.seen.empty());
  EXPECT_EQ(view.seen[0].handler, "MouseLeave");
  ASSERT_FALSE(fx.desk->defaultMessages.empty());
  EXPECT_EQ(fx.desk->defaultMessages.back(), pf::msg::DropFiles);
}

TEST(EventMask, RefusesReservedBitsAndDropsUntilLifted) {
  // A refused mask leaves the old one in force.
  EXPECT_EQ(NxMain::SetEventMask(0x100), 0);
  EXPECT_EQ(NxMain::GetEventMask(), 0u);
  EXPECT_EQ(NxMain::SetEventMask(0x10000), 1);
  EXPECT_EQ(NxMain::GetEventMask(), 0x10000u);

  ASSERT_EQ(NxMain::SetEventMask(0x01), 1);
  MSG press{};
  press.message = pf::msg::LButtonDown;
  press.time = pf::tickCount();
  MSG motion = press;
  motion.message = pf::msg::MouseMove;
  MSG middle = press;
  middle.message = pf::msg::MButtonDown;
  // Mask 0x01 stops the left press alone; motion and the middle button pass.
  EXPECT_EQ(CheckEventMask(&press), 0);
  EXPECT_EQ(CheckEventMask(&motion), 1);
  EXPECT_EQ(CheckEventMask(&middle), 1);

  // Taken before the mask is lifted, so one tick less is certainly a time at which it still held.
  // Messages are judged by their own stamp, not by the moment they are checked.
  const std::uint32_t before = pf::tickCount();
  ASSERT_EQ(NxMain::SetEventMask(0), 1);
  press.time = before - 1;
  EXPECT_EQ(CheckEventMask(&press), 0);  // stamped while the mask held
  press.time = pf::tickCount() + 10;
  EXPECT_EQ(CheckEventMask(&press), 1);

  MSG command{};
  command.message = pf::msg::Command;
  command.wParam = 2;
  command.time = 1;
  // The highest possible mark makes any ordinary message count as too old.
  NxBusyMark() = 0xFFFFFFFFu;
  EXPECT_EQ(CheckEventMask(&command), 1);  // the late deletion always passes
  EXPECT_EQ(CheckEventMask(&press), 0);    // everything else waits for the busy mark
  NxBusyMark() = 0;
}

TEST_F(EventEntry, SendEventChoosesOneHandler) {
  view.clear();
  int data = 0;
  // 0x03 goes to the press handler alone and arrives as 0x43, with the 0x40 bit added.
  EXPECT_EQ(NxSendEvent(&view, 0x03u, &data), 1);
  ASSERT_EQ(view.seen.size(), 1u);
  EXPECT_EQ(view.seen[0].handler, "ButtonDown");
  EXPECT_EQ(view.seen[0].type, 0x43u);
  view.clear();
  // Two bits are set, yet just the double-click handler runs.
  NxSendEvent(&view, 0x0Cu, &data);
  ASSERT_EQ(view.seen.size(), 1u);
  EXPECT_EQ(view.seen[0].handler, "ButtonDblClick");
  view.clear();
  NxSendEvent(&view, 0x80010000u, &data);
  ASSERT_EQ(view.seen.size(), 1u);
  EXPECT_EQ(view.seen[0].handler, "Default");
  EXPECT_EQ(NxSendEvent(nullptr, 0x01u, &data), 0);
  // The cast selects the overload that takes an event.
  EXPECT_EQ(NxSendEvent(&view, static_cast<NxEvent *>(nullptr), nullptr), 0);
}

TEST_F(EventEntry, EventsWithoutAPointReportMinusOne) {
  view.clear();
  NxSendEvent(&view, 0u, nullptr);  // a zeroed record stands for any message without a point
  ASSERT_EQ(view.seen.size(), 1u);
  // -1 cannot be mistaken for a click at the window's origin.
  EXPECT_EQ(view.seen[0].rootX, -1);
  EXPECT_EQ(view.seen[0].rootY, -1);
}

TEST_F(EventEntry, SystemEventsPostQuitAndDeletion) {
  NxSendSystemEvent(NXSYSEVENT_DELETE);
  // System events are posted, so nothing arrives until the queue is processed. The deletion comes
  // as command 2.
  pf::processPendingMessages();
  EXPECT_EQ(fx.desk->commands, std::vector<unsigned>{2});
  NxSendSystemEvent(NXSYSEVENT_QUIT);
  pf::processPendingMessages();
  EXPECT_FALSE(pf::isWindow(fx.window));  // the close reached the default procedure
}

TEST_F(EventEntry, ClearEventsDropsPostedMessagesAndKeepsTheRepaint) {
  // Empties the queue first, so ClearEvents meets only what this test causes.
  pf::processPendingMessages();
  NxColor red(255, 0, 0);
  ASSERT_EQ(fx.desk->SetBackground(&red), 1);  // invalidates the whole window
  NxSendSystemEvent(NXSYSEVENT_DELETE);
  fx.desk->commands.clear();
  EXPECT_EQ(NxMain::ClearEvents(), 1);
  QImage *shown = pf::backingImage(fx.window);
  ASSERT_NE(shown, nullptr);
  // The point lies outside the view, so it shows the desk's own background. Waiting for red also
  // gives a deletion that had wrongly survived a chance to arrive before the log is checked.
  EXPECT_TRUE(zotest::waitUntil([&] { return shown->pixel(320, 240) == qRgb(255, 0, 0); }));
  EXPECT_TRUE(fx.desk->commands.empty());
}

}  // namespace
