// Keyboard, mouse, cursors, caret and input method, driven by real Qt input
// on the base window's platform window.
#include "tests/wrapper/event_support.h"
#include "tests/support/errors.h"

#include "platform/base/text.h"
#include "platform/qt/windowwidget.h"
#include "tests/support/language.h"

#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using zotest::DeskFixture;
using zotest::RecordingView;

namespace {

using zotest::Errors;

using zotest::Language;

// Builds one scene for the tests: a desk in the base window holding two recording views that do
// not overlap, one of them with the focus. A test sends Qt events to the window's widget or calls
// the mouse and keyboard wrappers, then checks what the views recorded, which pixels are drawn or
// what state the wrappers report.
class Input : public ::testing::Test {
 protected:
  // Declared before the views, so it is constructed first and destroyed last; the views appended
  // to its desk go before it does.
  DeskFixture fx;
  RecordingView view{100, 100, 200, 100};
  RecordingView other{400, 300, 50, 50};
  pf::WindowWidget *widget = nullptr;
  NxKeyboard keyboard;
  NxMouse mouse;

  // The widget is looked up first because the tests send their input through it. Pending messages
  // are drained last, so what showing and focusing the views queued is dealt with before a test
  // body starts.
  void SetUp() override {
    widget = pf::widgetOf(fx.window);
    view.Append(fx.desk, 100, 100);
    view.Show();
    other.Append(fx.desk, 400, 300);
    other.Show();
    NxSetFocusView(&view);
    pf::processPendingMessages();
  }
  // Undoes state that lives outside the fixture's own objects. Several tests leave the
  // cancel-event flag at 0 and return early on a failed ASSERT, so the flag, the grabs, the caret
  // and the busy mark are put back here rather than in each test.
  void TearDown() override {
    keyboard.ResetGrabView();
    mouse.ResetGrabView();
    pf::destroyCaret();
    IsCancelEvent() = 1;
    NxBusyMark() = 0;
  }
  // Renders the widget anew and reads one pixel in widget coordinates, so it shows what the user
  // would see; tests that need the stored picture read pf::backingImage instead.
  QRgb shown(int x, int y) { return widget->grab().toImage().pixel(x, y); }
  // Keeps just the press handlers, in order of arrival. Moves, releases and other handlers a click
  // may also cause therefore do not disturb the comparisons.
  std::vector<std::string> pressesOf(const RecordingView &v) {
    std::vector<std::string> h;
    for (const auto &s : v.seen)
      if (s.handler == "ButtonDown" || s.handler == "KeyDown") h.push_back(s.handler);
    return h;
  }
};

// Runs first: nothing has set a cursor yet.
TEST_F(Input, CurrentCursorStartsAsTheDefaultAndIsAlwaysACopy) {
  NxCursor *arrow = GetMouseDefaultCursor();
  ASSERT_EQ(mouse.GetCursor(), arrow);
  EXPECT_EQ(arrow->GetStockNumber(), 1);

  NxCursor cross(2), beam(3);
  ASSERT_EQ(mouse.SetCursor(&cross), 1);
  // The mouse holds its own object, not the caller's pointer, so equality is judged by stock
  // number from here on.
  EXPECT_NE(mouse.GetCursor(), &cross);
  EXPECT_EQ(mouse.GetCursor()->GetStockNumber(), 2);
  EXPECT_EQ(widget->cursor().shape(), Qt::CrossCursor);
  ASSERT_EQ(mouse.SetCursor(&beam), 1);
  EXPECT_EQ(mouse.GetCursor()->GetStockNumber(), 3);
  EXPECT_EQ(widget->cursor().shape(), Qt::IBeamCursor);
  // Handing back the mouse's own copy is safe.
  ASSERT_EQ(mouse.SetCursor(const_cast<NxCursor *>(mouse.GetCursor())), 1);
  EXPECT_EQ(mouse.GetCursor()->GetStockNumber(), 3);
  // The default survives being replaced and can be set again.
  ASSERT_EQ(mouse.SetCursor(arrow), 1);
  EXPECT_EQ(arrow->GetStockNumber(), 1);
  EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
}

// The stock cursors are the desktop library's; this executable's stand-in
// gives four of them.
TEST_F(Input, StockCursorNumbersShowTheCursorsTheDesktopGives) {
  const struct {
    int number;
    Qt::CursorShape shape;
  } cases[] = {{1, Qt::ArrowCursor}, {2, Qt::CrossCursor}, {3, Qt::IBeamCursor}, {15, Qt::WaitCursor}};
  // Number 15 is the wait cursor. With the flag at 0, setting it changes the shape without
  // starting to drop input.
  IsCancelEvent() = 0;
  for (const auto &c : cases) {
    NxCursor cursor(c.number);
    NxCursor *copy = static_cast<NxCursor *>(cursor.Copy());
    ASSERT_EQ(mouse.SetCursor(copy), 1);
    delete copy;  // a copy of a stock cursor shares its handle: the mouse's stays usable
    // By now the caller's copy is deleted, so the restored shape has to come from what the mouse
    // itself kept.
    NxRestoreMouseCursor();
    EXPECT_EQ(widget->cursor().shape(), c.shape) << c.number;
  }
  Errors errors;
  // The recorder must exist before this constructor runs, since the error is raised there. The
  // object can still be handed to SetCursor afterwards.
  NxCursor none(17);
  ASSERT_EQ(errors.seen.size(), 1u);
  EXPECT_EQ(errors.seen[0], (std::pair<unsigned, std::string>{3, "NxCursor::NxCursor"}));
  mouse.SetCursor(&none);
  EXPECT_EQ(widget->cursor().shape(), Qt::BlankCursor);  // no cursor shown
}

TEST_F(Input, WaitCursorDropsInputUntilReplacedAndWhatCameBefore) {
  // Installs the filter that this test exercises; it has to be in place before the wait cursor is
  // set.
  pf::setMessageFilter(CheckEventMask);
  NxCursor wait(15), arrow(1);
  const QPoint onView(150, 120);

  ASSERT_EQ(mouse.SetCursor(&wait), 1);
  EXPECT_EQ(IsWaitCursor(), 1);
  EXPECT_EQ(widget->cursor().shape(), Qt::WaitCursor);
  view.clear();
  QTest::mouseClick(widget, Qt::LeftButton, {}, onView);
  QTest::keyClick(widget, Qt::Key_F2);
  QTest::qWait(5);
  EXPECT_TRUE(pressesOf(view).empty());
  // Input that arrived during the wait but is served after it.
  pf::postMessage(fx.window, pf::msg::LButtonDown, pf::mk::LButton, pf::makeLParam(150, 120));
  // The pauses here and before the next click separate the events in time: the posted press falls
  // clearly before the cursor change, and the later click clearly after it.
  QTest::qWait(2);

  ASSERT_EQ(mouse.SetCursor(&arrow), 1);
  EXPECT_EQ(IsWaitCursor(), 0);
  pf::processPendingMessages();
  EXPECT_TRUE(pressesOf(view).empty());

  QTest::qWait(2);
  QTest::mouseClick(widget, Qt::LeftButton, {}, onView);
  // Exactly one press is expected: the dropped clicks and the posted one must not turn up late
  // beside the new click.
  EXPECT_EQ(pressesOf(view), std::vector<std::string>{"ButtonDown"});

  // With the cancel-event flag cleared the wait cursor does not arm the filter.
  IsCancelEvent() = 0;
  mouse.SetCursor(&wait);
  EXPECT_EQ(IsWaitCursor(), 0);
  view.clear();
  QTest::qWait(2);
  QTest::mouseClick(widget, Qt::LeftButton, {}, onView);
  EXPECT_EQ(pressesOf(view), std::vector<std::string>{"ButtonDown"});
  mouse.SetCursor(&arrow);
}

TEST_F(Input, KeyState) {
  // Each row gives the expected answer in three states. Key 0 asks for any key at all. A plain
  // character depends on Shift, so 'A' is down only with Shift+A, though 'a' is down in both
  // cases; 256 plus a key code ignores Shift, so 256 + 'A' is down in both.
  const struct {
    unsigned key;
    bool withA, withShiftA, withControl;
  } cases[] = {
      {0, true, true, true},        {'a', true, true, false},   {'A', false, true, false},
      {'b', false, false, false},   {200, false, false, false}, {256 + 'A', true, true, false},
      {256 + 0x11, false, false, true}, {256 + 0x10, false, true, false}, {0x7F, false, false, false},
  };
  // The pick argument selects the column to compare, so the whole table, including the keys that
  // must read as up, is checked in each state.
  auto check = [&](auto pick, const char *what) {
    for (const auto &c : cases) EXPECT_EQ(keyboard.IsKeyPressed(c.key) != 0, pick(c)) << what << " key " << c.key;
  };
  EXPECT_EQ(keyboard.IsKeyPressed(0), 0);
  QTest::keyPress(widget, Qt::Key_A);
  check([](const auto &c) { return c.withA; }, "A");
  QTest::keyRelease(widget, Qt::Key_A);
  // Shift is given just as a modifier, with no key press of its own, yet the row for 256 + 0x10
  // expects it to read as down.
  QTest::keyPress(widget, Qt::Key_A, Qt::ShiftModifier);
  check([](const auto &c) { return c.withShiftA; }, "Shift+A");
  QTest::keyRelease(widget, Qt::Key_A, Qt::ShiftModifier);
  QTest::keyPress(widget, Qt::Key_Control);
  check([](const auto &c) { return c.withControl; }, "Control");
  QTest::keyRelease(widget, Qt::Key_Control);
  // 273 is 256 + 0x11, the Control row of the table, now up again.
  EXPECT_EQ(keyboard.IsKeyPressed(273), 0);
  EXPECT_EQ(keyboard.IsKeyPressed(0), 0);
}

TEST_F(Input, ButtonStateAndPointerPosition) {
  QTest::mousePress(widget, Qt::RightButton, {}, QPoint(150, 120));
  // Indexed by button number: 0 stands for any button and 2 is the right one, so those two read 1
  // while the others stay 0.
  const char expected[] = {1, 0, 1, 0, 0};
  for (int b = 0; b <= 4; ++b) EXPECT_EQ(mouse.IsButtonPressed(b), expected[b]) << b;
  QTest::mouseRelease(widget, Qt::RightButton, {}, QPoint(150, 120));
  EXPECT_EQ(mouse.IsButtonPressed(0), 0);

  // Desk positions include the scroll offset: window point (150, 120) becomes 150 + 8 = 158 and
  // 120 + 16 = 136.
  fx.desk->SetScrollPosition(8, 16);
  QTest::mouseMove(widget, QPoint(150, 120));
  NxPoint p = mouse.GetMouseCursorXY(fx.desk);
  EXPECT_EQ(p.X(), 158);
  EXPECT_EQ(p.Y(), 136);
  view.SetBorderWidth(3);
  // The desk position minus the inset origin gives 158 - 103 = 55 and 136 - 103 = 33.
  p = mouse.GetMouseCursorXY(&view);  // less the inset origin (103, 103)
  EXPECT_EQ(p.X(), 55);
  EXPECT_EQ(p.Y(), 33);

  ASSERT_EQ(mouse.SetMouseCursorXY(&view, 20, 30), 1);
  p = mouse.GetMouseCursorXY(&view);
  EXPECT_EQ(p.X(), 20);
  EXPECT_EQ(p.Y(), 30);
  // Setting the pointer runs the conversion backwards: inset origin plus view position minus
  // scroll, so x is 103 + 20 - 8 = 115 in the window.
  EXPECT_EQ(pf::screenToClient(fx.window, pf::cursorPos()).x, 103 + 20 - 8);
  fx.desk->SetScrollPosition(0, 0);
}

TEST_F(Input, GrabViewsTakeTheInput) {
  // With no grab in place, a reset returns 0; after a successful SetGrabView it returns 1.
  EXPECT_EQ(keyboard.ResetGrabView(), 0);
  EXPECT_EQ(mouse.ResetGrabView(), 0);
  ASSERT_EQ(keyboard.SetGrabView(&other), 1);
  EXPECT_EQ(keyboard.GetGrabView(), &other);
  view.clear();
  // The focus is still on the first view, so the key reaches the other one purely because of the
  // grab.
  QTest::keyClick(widget, Qt::Key_F2);
  EXPECT_TRUE(pressesOf(view).empty());
  EXPECT_EQ(pressesOf(other), std::vector<std::string>{"KeyDown"});
  EXPECT_EQ(keyboard.ResetGrabView(), 1);
  EXPECT_EQ(keyboard.GetGrabView(), nullptr);

  ASSERT_EQ(mouse.SetGrabView(&other), 1);
  EXPECT_EQ(pf::captureWindow(), fx.window);
  // The key press from the keyboard grab is still recorded here and would otherwise be counted
  // with the click.
  other.clear();
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(150, 120));  // over the other view
  EXPECT_EQ(pressesOf(other), std::vector<std::string>{"ButtonDown"});
  EXPECT_EQ(mouse.ResetGrabView(), 1);
  EXPECT_EQ(pf::captureWindow(), nullptr);
  EXPECT_EQ(mouse.GetGrabView(), nullptr);

  // These two take and release the window's capture without naming a grab view.
  NxSetCapture();
  EXPECT_EQ(pf::captureWindow(), fx.window);
  NxReleaseCapture();
  EXPECT_EQ(pf::captureWindow(), nullptr);
}

TEST_F(Input, NullArgumentsAreReported) {
  // Each refused call must record exactly one error, in call order, because the whole list is
  // compared at the end. The position query has no failure code to return and yields (0, 0)
  // instead.
  Errors errors;
  EXPECT_EQ(keyboard.SetGrabView(nullptr), 0);
  EXPECT_EQ(keyboard.SetKeyboardCaretXY(nullptr, 1, 1), 0);
  EXPECT_EQ(keyboard.ClearKeyboardCaret(nullptr, 1, 1), 0);
  EXPECT_EQ(mouse.SetGrabView(nullptr), 0);
  NxPoint p = mouse.GetMouseCursorXY(nullptr);
  EXPECT_EQ(p.X(), 0);
  EXPECT_EQ(p.Y(), 0);
  EXPECT_EQ(mouse.SetMouseCursorXY(nullptr, 1, 1), 0);
  EXPECT_EQ(mouse.SetCursor(nullptr), 0);
  const std::vector<std::pair<unsigned, std::string>> expected = {
      {1, "NxKeyboard::SetGrabView"},  {1, "NxKeyboard::SetKeyboardCaretXY"}, {1, "NxKeyboard::ClearKeyboardCaret"},
      {1, "NxMouse::SetGrabView"},     {1, "NxMouse::GetMouseCursorXY"},      {1, "NxMouse::SetMouseCursorXY"},
      {1, "NxMouse::SetCursor"},
  };
  EXPECT_EQ(errors.seen, expected);
}

TEST_F(Input, CaretShapesAreDrawnOverTheViewAndCleared) {
  // Points in on must turn black and points in off must keep the background. For type 1 at height
  // 5, offsets 0 and 3 are drawn, but 4, the stroke's end point, is not.
  struct Case {
    int type;
    std::vector<QPoint> on, off;  // relative to the caret point, height 5
  };
  // Each stroke is a line of the view's drawing object: its end point is left out.
  const Case cases[] = {
      {0, {{0, -4}, {0, -2}, {0, -1}}, {{0, 1}, {1, 0}, {0, 0}}},
      {1, {{0, 0}, {3, 0}}, {{5, 0}, {0, 1}, {4, 0}}},
      {2, {{0, 0}, {3, 0}}, {{5, 0}, {0, -1}}},
      {3, {{0, 0}, {0, 3}}, {{0, -1}, {0, 5}}},
      {4, {{0, 0}, {-3, 3}, {3, 3}, {2, 2}}, {{0, 4}, {0, -1}}},
      {5, {{-1, -1}, {-3, -3}, {-3, 3}, {-2, 2}}, {{1, 0}, {-4, 0}}},
  };
  const QPoint at(100 + 40, 100 + 30);  // inner point (40, 30) of the view
  pf::updateWindow(fx.window);
  // Taken 20 pixels to the right of the caret point, beyond the reach of shapes of height 5.
  const QRgb background = shown(at.x() + 20, at.y());
  for (const Case &c : cases) {
    ASSERT_EQ(keyboard.SetCaret(c.type, 5), 1);
    ASSERT_EQ(keyboard.SetKeyboardCaretXY(&view, 40, 30), 1);
    for (QPoint d : c.on) EXPECT_EQ(shown(at.x() + d.x(), at.y() + d.y()), qRgb(0, 0, 0)) << c.type << " " << d.x() << "," << d.y();
    for (QPoint d : c.off) EXPECT_EQ(shown(at.x() + d.x(), at.y() + d.y()), background) << c.type << " " << d.x() << "," << d.y();
    EXPECT_EQ(pf::backingImage(fx.window)->pixel(at + c.on[0]), qRgb(0, 0, 0)) << "drawn into the image";
    // Clearing must bring the background back, which also leaves a clean surface for the next
    // shape.
    ASSERT_EQ(keyboard.ClearKeyboardCaret(&view, 40, 30), 1);
    for (QPoint d : c.on) EXPECT_EQ(shown(at.x() + d.x(), at.y() + d.y()), background) << c.type << " cleared";
  }
}

TEST_F(Input, CaretIsDrawnLikeAnyDrawingOfTheView) {
  // A view in front of the caret's place keeps its pixels; the context's
  // draw mode does not change the caret and is given back.
  RecordingView front(130, 120, 40, 20);
  NxColor green(0, 255, 0);
  front.SetBackground(&green);
  front.Append(fx.desk, 130, 120);
  front.Show();
  pf::updateWindow(fx.window);
  NxGraphicContext *gc = view.GetGraphicContext();
  // Set before the caret is drawn, so that the black pixels below show the caret ignoring this
  // mode, and the check after drawing shows it was restored.
  gc->SetDrawMode(NXDRAWMODE_XOR);
  ASSERT_EQ(keyboard.SetCaret(1, 60), 1);  // a line from x 120 to 179 at y 130
  ASSERT_EQ(keyboard.SetKeyboardCaretXY(&view, 20, 30), 1);
  EXPECT_EQ(gc->GetDrawMode(), NXDRAWMODE_XOR);
  gc->SetDrawMode(NXDRAWMODE_COPY);
  const QImage &image = *pf::backingImage(fx.window);
  EXPECT_EQ(image.pixel(125, 130), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(150, 130), qRgb(0, 255, 0)) << "the view in front";
  EXPECT_EQ(image.pixel(175, 130), qRgb(0, 0, 0));
  ASSERT_EQ(keyboard.ClearKeyboardCaret(&view, 20, 30), 1);
  // Sampled ten pixels below the line and left of the front view, where neither has drawn.
  const QRgb background = image.pixel(125, 140);
  EXPECT_EQ(image.pixel(125, 130), background);
  EXPECT_EQ(image.pixel(150, 130), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(175, 130), background);
  front.Hide();
}

TEST_F(Input, FocusGoesOnlyToAShownViewInTheBaseWindowsTree) {
  RecordingView detached(10, 10, 50, 50);
  // Marked as shown so that the missing parent is the one reason left for refusing it.
  detached.Visibled() = 1;  // shown, but on no parent
  RecordingView inner(5, 5, 20, 20);
  inner.Append(&other, 5, 5);
  inner.Show();
  // The inner view itself stays shown; a hidden ancestor is enough to refuse it. Once this parent
  // is shown again, the same view is accepted.
  other.Hide();  // its parent is hidden
  for (NxView *refused : {static_cast<NxView *>(&detached), static_cast<NxView *>(&inner)}) {
    NxSetFocusView(refused);
    EXPECT_EQ(NxGetFocusView(), &view);
  }
  view.clear();
  QTest::keyClick(widget, Qt::Key_Q);
  ASSERT_FALSE(view.seen.empty());
  EXPECT_EQ(view.seen[0].ch, 'q');  // the keys still reach the focus view
  EXPECT_TRUE(detached.seen.empty());
  other.Show();
  NxSetFocusView(&inner);
  EXPECT_EQ(NxGetFocusView(), &inner);
  // The inner view is a local about to be destroyed, so the focus is moved off it first.
  NxSetFocusView(&view);
}

TEST_F(Input, CaretSettingsAndRefusals) {
  ASSERT_EQ(keyboard.SetCaret(3, 7), 1);
  // Valid types run from 0 to 5. A refused call changes nothing, so type 3 and height 7 are still
  // in force below.
  EXPECT_EQ(keyboard.SetCaret(6, 10), 0);
  EXPECT_EQ(keyboard.SetCaret(-1, 10), 0);
  EXPECT_EQ(keyboard.GetCaret(), 3);
  EXPECT_EQ(keyboard.GetCaretHeight(), 7u);
  NxKeyboard copy(keyboard);
  EXPECT_EQ(copy.GetCaret(), 3);
  EXPECT_EQ(copy.GetCaretHeight(), 7u);

  // The inset region's right edge counts as inside; one past it does not.
  view.SetBorderWidth(2);  // inset 196 x 96
  pf::updateWindow(fx.window);
  const QImage &image = *pf::backingImage(fx.window);
  // A deep copy to compare with, while image refers to the live backing picture and shows later
  // drawing.
  const QImage before = image.copy();
  EXPECT_EQ(keyboard.SetKeyboardCaretXY(&view, 195, 10), 1);
  EXPECT_EQ(image.pixel(102 + 195, 102 + 10), qRgb(0, 0, 0));
  EXPECT_EQ(keyboard.ClearKeyboardCaret(&view, 195, 10), 1);
  EXPECT_EQ(image, before);
  EXPECT_EQ(keyboard.SetKeyboardCaretXY(&view, 196, 10), 1);  // accepted; it lies outside the clip
  EXPECT_EQ(keyboard.ClearKeyboardCaret(&view, 196, 10), 1);
  // The limits are the inset size itself: x may be at most 196 and y at most 96, so 197 and 97 are
  // refused without touching the picture.
  EXPECT_EQ(keyboard.SetKeyboardCaretXY(&view, 197, 10), 0);
  EXPECT_EQ(keyboard.SetKeyboardCaretXY(&view, 10, 97), 0);
  EXPECT_EQ(image, before);
  EXPECT_EQ(keyboard.ClearKeyboardCaret(&view, 197, 10), 0);

  // Height 0 draws nothing but is accepted.
  keyboard.SetCaret(0, 0);
  EXPECT_EQ(keyboard.SetKeyboardCaretXY(&view, 10, 10), 1);
  EXPECT_EQ(image, before);
  // With height 0 the position is not refused, although (500, 500) is far outside the view; at
  // height 7, (197, 10) was.
  EXPECT_EQ(keyboard.ClearKeyboardCaret(&view, 500, 500), 1);
}

TEST_F(Input, CaretColourFollowsTheBackground) {
  // The rows pin the switch between 39 and 40: a background of 39 in each channel still gets a
  // white caret, while a single channel at 40 is enough for black.
  const struct {
    unsigned short r, g, b;
    QRgb caret;
  } cases[] = {{30, 30, 30, qRgb(255, 255, 255)}, {39, 39, 39, qRgb(255, 255, 255)}, {40, 0, 0, qRgb(0, 0, 0)},
               {255, 255, 255, qRgb(0, 0, 0)}};
  keyboard.SetCaret(3, 6);
  for (const auto &c : cases) {
    NxColor colour(c.r, c.g, c.b);
    view.SetBackground(&colour);
    ASSERT_EQ(keyboard.SetKeyboardCaretXY(&view, 20, 20), 1);
    // Type 3 runs downwards from its point, here (120, 120) in the window, so two pixels below it
    // is on the stroke.
    EXPECT_EQ(shown(120, 122), c.caret) << c.r << "," << c.g << "," << c.b;
    keyboard.ClearKeyboardCaret(&view, 20, 20);
  }
}

TEST_F(Input, InputMethodSwitch) {
  // NxAutoIME returns 0 on success and 1 on refusal. Mode 2 is refused here and again under the
  // Japanese setting, so that refusal does not depend on the language.
  EXPECT_EQ(NxAutoIME(static_cast<ZOIMEMODE>(2)), 1u);
  EXPECT_EQ(NxAutoIME(ZOIME_OPEN), 1u);  // not a Japanese system
  EXPECT_EQ(NxGetIMEStatus(), 0);

  Language japanese("jpn");
  EXPECT_EQ(NxAutoIME(static_cast<ZOIMEMODE>(2)), 1u);
  // Closing first gives a known starting state, so the open call that follows visibly changes both
  // the reported status and what Qt is told.
  ASSERT_EQ(NxAutoIME(ZOIME_CLOSE), 0u);
  EXPECT_EQ(NxGetIMEStatus(), 0);
  EXPECT_FALSE(widget->inputMethodQuery(Qt::ImEnabled).toBool());
  ASSERT_EQ(NxAutoIME(ZOIME_OPEN), 0u);
  EXPECT_EQ(NxGetIMEStatus(), 1);
  EXPECT_TRUE(widget->inputMethodQuery(Qt::ImEnabled).toBool());

  NxGWrap::SetBaseWindowHandle(nullptr);
  EXPECT_EQ(NxAutoIME(ZOIME_OPEN), 1u);  // no input context
  EXPECT_EQ(NxGetIMEStatus(), 0);
  // Put back before the fixture is torn down, since the rest of the code works on this window.
  NxGWrap::SetBaseWindowHandle(fx.window);
}

TEST_F(Input, JapaneseInputArrivesAsShiftJisCharacters) {
  Language japanese("jpn");
  view.clear();
  // Carries only preedit text and no commit string, so no key may reach the view yet.
  QInputMethodEvent composing(QString::fromUtf8("\xE3\x81\xAB"), {});  // still composing
  QCoreApplication::sendEvent(widget, &composing);
  EXPECT_TRUE(view.seen.empty());
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC"));  // two kanji
  QCoreApplication::sendEvent(widget, &commit);
  // Each kanji arrives as two KeyDown events, lead byte first: 0x93 0xFA, then 0x96 0x7B. The code
  // is the same for all four, so the character alone tells them apart.
  std::vector<unsigned> bytes;
  for (const auto &s : view.seen) {
    ASSERT_EQ(s.handler, "KeyDown");
    EXPECT_EQ(s.code, 32639u);
    // Where char is signed, 0x93 is negative and would widen to a huge unsigned value without this
    // cast.
    bytes.push_back(static_cast<unsigned char>(s.ch));
  }
  EXPECT_EQ(bytes, (std::vector<unsigned>{0x93, 0xFA, 0x96, 0x7B}));
}

TEST_F(Input, CompositionWindowFollowsTheCaret) {
  Language japanese("jpn");
  // Gives the base window the real keyboard focus, which is confirmed before the input-method
  // position is examined.
  pf::setFocus(fx.window);
  pf::processPendingMessages();
  ASSERT_EQ(pf::focusWindow(), fx.window);
  NxFont *font = fx.desk->GetGraphicContext()->GetFont();
  const int line = font ? font->GetFontSize() : 0;
  fx.desk->SetScrollPosition(0, 8);
  keyboard.SetCaret(0, 0);  // placed even when nothing is drawn
  ASSERT_EQ(keyboard.SetKeyboardCaretXY(&view, 10, 40), 1);
  const QRect r = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  // The x is 100 + 10. The y is 100 + 40, raised by one font height so that the text sits above
  // the caret point, less the scroll of 8; a font size of 16 would give 116.
  EXPECT_EQ(r.topLeft(), QPoint(110, 140 - line - 8));
  if (font) {
    const QFont f = widget->inputMethodQuery(Qt::ImFont).value<QFont>();
    EXPECT_EQ(f.pixelSize(), line);
  }
  ASSERT_EQ(keyboard.ClearKeyboardCaret(&view, 10, 40), 1);
  // Clearing the caret also withdraws the position given to the input method, leaving a null
  // rectangle.
  EXPECT_TRUE(widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().isNull());
  fx.desk->SetScrollPosition(0, 0);
}

}  // namespace
