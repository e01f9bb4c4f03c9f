/*
 * Sends raw window messages to a desktop window and checks which views react, in what order and
 * with what coordinates. The coloured views log the handlers that run in their seen list, which
 * tests clear just before the step they measure. Focus, grabs, the pressed view and the scroll
 * position carry over from one message to the next, so the order of the sends is part of each
 * test. The scrolling and painting tests also read pixels back from the window.
 */
#include "tests/wrapper/view_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zotest;

namespace {

class Routing : public ::testing::Test {
 protected:
  // Declared before the views, so the desktop exists before them and is destroyed after them.
  DeskFixture fx;
  ColorView back{0, 0, 300, 300, kRed};
  ColorView front{0, 0, 100, 100, kBlue};
  ColorView inner{0, 0, 20, 20, kBlack};
  void SetUp() override {
    // Parents come before children, and back before front so that front lies on top. On the
    // desktop front covers 50 to 150, and inner, at 10,10 within front, covers 60 to 80.
    for (auto [v, on, x, y] : {std::tuple<NxView *, NxView *, int, int>{&back, fx.desk, 0, 0},
                               {&front, fx.desk, 50, 50},
                               {&inner, &front, 10, 10}}) {
      v->Append(on, x, y);
      v->Show();
    }
    for (ColorView *v : {&back, &front, &inner}) v->clear();
  }
  // Clicks at a point and names the view that got the press. Names are joined, so a press
  // delivered to two views gives a string like "backfront" and fails the comparison. The release
  // ends the press before the next call.
  std::string pressed(int x, int y) {
    for (ColorView *v : {&back, &front, &inner}) v->clear();
    fx.send(pf::msg::LButtonDown, pf::mk::LButton, pf::makeLParam(x, y));
    fx.send(pf::msg::LButtonUp, 0, pf::makeLParam(x, y));
    std::string who;
    for (auto [v, name] : {std::pair<ColorView *, const char *>{&back, "back"}, {&front, "front"}, {&inner, "inner"}})
      for (const Seen &s : v->seen)
        if (s.handler == "ButtonDown") who += name;
    return who.empty() ? "desk" : who;
  }
};

TEST_F(Routing, PressesGoToTheTopmostViewUnderThePointer) {
  struct Case {
    int x, y;
    const char *who;
  };
  // The far edge still belongs to a view: inner ends at 60 + 20 = 80, so 80 hits it and 81 falls
  // to front.
  for (const Case &c : {Case{10, 10, "back"}, Case{55, 55, "front"}, Case{65, 65, "inner"}, Case{80, 80, "inner"}, Case{81, 81, "front"},
                        Case{149, 149, "front"}, Case{299, 299, "back"}, Case{400, 400, "desk"}})
    EXPECT_EQ(pressed(c.x, c.y), c.who) << c.x << "," << c.y;
  // A bordered view is hit on its border, not through it.
  front.SetBorderWidth(12);
  // 61 is 11 pixels into front, within its border of 12, although inner's rectangle starts at 60.
  // 63 is past the border, so inner gets it.
  EXPECT_EQ(pressed(61, 61), "front");
  EXPECT_EQ(pressed(63, 63), "inner");
  // Hidden views are passed over.
  front.Hide();
  // Hiding front takes its child inner out as well, so the press reaches back.
  EXPECT_EQ(pressed(65, 65), "back");
}

TEST_F(Routing, MotionEntersAndLeavesAndDragsStayWithThePressedView) {
  fx.send(pf::msg::MouseMove, 0, pf::makeLParam(10, 10));
  fx.send(pf::msg::MouseMove, 0, pf::makeLParam(55, 55));
  // Exact lists: moving without a button logs the crossings and no motion event.
  EXPECT_EQ(back.handlers(), (std::vector<std::string>{"MouseEnter", "MouseLeave"}));
  EXPECT_EQ(front.handlers(), std::vector<std::string>{"MouseEnter"});
  front.clear();
  fx.send(pf::msg::MouseMove, 0, pf::makeLParam(56, 56));  // same view: nothing new
  EXPECT_TRUE(front.seen.empty());

  fx.send(pf::msg::LButtonDown, pf::mk::LButton, pf::makeLParam(55, 55));
  front.clear();
  back.clear();
  // The point is over back, but front was pressed and keeps receiving the motion; back hears
  // nothing yet.
  fx.send(pf::msg::MouseMove, pf::mk::LButton, pf::makeLParam(20, 20));  // dragged out over back
  ASSERT_EQ(front.handlers(), std::vector<std::string>{"ButtonMotion"});
  EXPECT_TRUE(back.seen.empty());
  fx.send(pf::msg::LButtonUp, 0, pf::makeLParam(20, 20));
  // The crossing held off during the drag is delivered on release.
  EXPECT_EQ(front.seen.back().handler, "MouseLeave");
  EXPECT_EQ(back.seen.back().handler, "MouseEnter");
}

TEST(RoutingGrab, TheGrabTakesEveryPointerEventAndTheKeyGrabEveryKey) {
  DeskFixture fx;
  ColorView a(0, 0, 100, 100, kRed), b(0, 0, 100, 100, kBlue);
  a.Append(fx.desk, 0, 0);
  a.Show();
  b.Append(fx.desk, 200, 0);
  b.Show();
  NxRequestFocusEvent(&a);
  fx.desk->SetMouseGrab(&b);
  a.clear();
  // All these points lie over a, while b starts at x 200, so just the grab can bring the events to
  // b.
  fx.send(pf::msg::LButtonDown, pf::mk::LButton, pf::makeLParam(10, 10));
  fx.send(pf::msg::MouseMove, pf::mk::LButton, pf::makeLParam(12, 12));
  fx.send(pf::msg::LButtonUp, 0, pf::makeLParam(12, 12));
  fx.send(pf::msg::LButtonDblClk, pf::mk::LButton, pf::makeLParam(12, 12));
  EXPECT_TRUE(a.seen.empty());
  EXPECT_EQ(b.handlers(), (std::vector<std::string>{"ButtonDown", "ButtonMotion", "ButtonUp", "ButtonDblClick"}));
  // Grabs are given back before b goes out of scope, so the desktop does not keep a pointer to it.
  fx.desk->SetMouseGrab(nullptr);

  // Keys: the focus view, unless a keyboard grab takes them.
  NxSetFocusView(&a);
  a.clear();
  b.clear();
  fx.send(pf::msg::KeyDown, pf::vk::F1, 1);
  EXPECT_EQ(a.handlers(), std::vector<std::string>{"KeyDown"});
  fx.desk->SetKeyboardGrab(&b);
  fx.send(pf::msg::KeyUp, pf::vk::F1, 1);
  EXPECT_EQ(b.handlers(), std::vector<std::string>{"KeyUp"});
  // a was not cleared, so its list still holds the earlier KeyDown and no KeyUp.
  EXPECT_EQ(a.handlers(), std::vector<std::string>{"KeyDown"});
  fx.desk->SetKeyboardGrab(nullptr);
}

TEST_F(Routing, FocusMovesOnAClickWithFocusEventsBeforeThePress) {
  NxRequestFocusEvent(&back);
  NxRequestFocusEvent(&front);
  NxSetFocusView(&back);
  // Cleared after the focus is set, so that seen[0] is the event caused by the click.
  back.clear();
  fx.send(pf::msg::LButtonDown, pf::mk::LButton, pf::makeLParam(55, 55));
  ASSERT_FALSE(back.seen.empty());
  // Within the mask 0x180, the view losing the focus sees 0x100 and the one gaining it 0x80. The
  // gain arrives before ButtonDown, so a press handler already runs with the focus.
  EXPECT_EQ(back.seen[0].type & 0x180u, 0x100u);
  ASSERT_GE(front.seen.size(), 2u);
  EXPECT_EQ(front.seen[0].handler, "Default");
  EXPECT_EQ(front.seen[0].type & 0x180u, 0x80u);
  EXPECT_EQ(front.seen[1].handler, "ButtonDown");
  EXPECT_EQ(NxGetFocusView(), &front);
  fx.send(pf::msg::LButtonUp, 0, pf::makeLParam(55, 55));
}

TEST_F(Routing, DoubleClickGoesToTheViewOfTheLastRelease) {
  fx.send(pf::msg::LButtonDown, pf::mk::LButton, pf::makeLParam(55, 55));
  fx.send(pf::msg::LButtonUp, 0, pf::makeLParam(55, 55));
  front.Move(200, 200);  // the first click moved it away from the pointer
  front.clear();
  // The pointer is now over back, since front starts at 200, but the double click still belongs to
  // front, which took the last release.
  fx.send(pf::msg::LButtonDblClk, pf::mk::LButton, pf::makeLParam(55, 55));
  EXPECT_EQ(front.handlers(), std::vector<std::string>{"ButtonDblClick"});
}

TEST_F(Routing, DeletedViewsAreForgotten) {
  auto *doomed = new ColorView(0, 0, 50, 50, kBlue);
  doomed->Append(fx.desk, 400, 300);
  doomed->Show();
  fx.send(pf::msg::LButtonDown, pf::mk::LButton, pf::makeLParam(410, 310));
  NxSetFocusView(doomed);
  NxRequestDefaultEvent(doomed);
  // Deleted while it is pressed, has the focus and has asked for default events. Its destruction
  // must clear all of these, or the messages below would use a dangling pointer; the focus falls
  // back to the desktop.
  delete doomed;
  EXPECT_EQ(NxGetFocusView(), fx.desk);
  fx.send(pf::msg::MouseMove, pf::mk::LButton, pf::makeLParam(412, 312));
  fx.send(pf::msg::LButtonUp, 0, pf::makeLParam(412, 312));
  fx.send(pf::msg::Command, 9, 0);
  fx.send(pf::msg::KeyDown, pf::vk::F1, 1);
  SUCCEED();  // nothing reached the freed view
}

// ---- scrolling -------------------------------------------------------------

class Scrolling : public ::testing::Test {
 protected:
  DeskFixture fx;
  void SetUp() override {
    fx.desk->SetScrollMode(NXSCROLL_BOTH);
    // 803 is no multiple of 8, which makes the rounding of page steps visible.
    fx.send(pf::msg::Size, 0, pf::makeLParam(803, 480));
  }
  unsigned x() {
    unsigned sx = 0;
    fx.desk->GetScrollPosition(&sx, nullptr);
    return sx;
  }
  unsigned y() {
    unsigned sy = 0;
    fx.desk->GetScrollPosition(nullptr, &sy);
    return sy;
  }
  // The message carries the thumb position in the high 16 bits and the scroll code in the low
  // ones.
  void h(unsigned code, int thumb = 0) { fx.send(pf::msg::HScroll, (WPARAM(thumb & 0xFFFF) << 16) | code, 0); }
  void v(unsigned code, int thumb = 0) { fx.send(pf::msg::VScroll, (WPARAM(thumb & 0xFFFF) << 16) | code, 0); }
};

TEST_F(Scrolling, StepsOfTheScrollMessages) {
  EXPECT_EQ(fx.desk->GetRegion()->Width(), 803u);
  EXPECT_EQ(fx.desk->GetInsetRegion()->Height(), 480u);
  struct Case {
    bool horizontal;
    unsigned code;
    int thumb;
    unsigned want;
  };
  // The rows run in order, each from the position the last one left. Thumb 1013 from 800 is a move
  // of 213, cut to 208, giving 1008; 1003 is then a move of -5, cut to 0. PageLeft takes 800 off
  // 1008, leaving 208, and the next one would go below zero.
  const Case cases[] = {
      {true, pf::sb::PageRight, 0, 800},     // 803 truncated to a multiple of 8
      {true, pf::sb::LineRight, 0, 808},
      {true, pf::sb::LineLeft, 0, 800},
      {true, pf::sb::ThumbTrack, 5000, 800},  // tracking does not move the view
      {true, pf::sb::ThumbPosition, 1013, 1008},
      {true, pf::sb::ThumbPosition, 1003, 1008},  // -5 truncates toward zero
      {true, pf::sb::PageLeft, 0, 208},
      {true, pf::sb::PageLeft, 0, 0},        // clamped at 0
      {true, pf::sb::Right, 0, 0},           // top and bottom are vertical only
      {false, pf::sb::Bottom, 0, 16384},
      {false, pf::sb::LineDown, 0, 16384},   // stops at the maximum
      {false, pf::sb::PageUp, 0, 16384 - 480},
      {false, pf::sb::Top, 0, 0},
  };
  for (const Case &c : cases) {
    c.horizontal ? h(c.code, c.thumb) : v(c.code, c.thumb);
    EXPECT_EQ(c.horizontal ? x() : y(), c.want) << c.code << " " << c.thumb;
  }
  // 25 pages of 800 would reach 20000, so the position stops at the maximum, and the scroll bar
  // must show the same value.
  for (int i = 0; i < 25; ++i) h(pf::sb::PageRight);
  EXPECT_EQ(x(), 16384u);
  EXPECT_EQ(pf::scrollPos(fx.window, pf::sb::Horz), 16384);
}

TEST_F(Scrolling, EventsCarryTheScrollPositionAndThePixelsMove) {
  ColorView far(0, 0, 50, 50, kRed);
  far.Append(fx.desk, 900, 100);
  far.Show();
  // far starts at x 900, beyond the 803 pixels in view.
  EXPECT_EQ(pixel(fx.window, 110, 110), kWhite);
  h(pf::sb::PageRight);
  pf::updateWindow(fx.window);
  EXPECT_EQ(pixel(fx.window, 110, 110), kRed);  // desktop x 910 at client x 110
  EXPECT_EQ(pixel(fx.window, 90, 110), kWhite);
  far.clear();
  fx.send(pf::msg::LButtonDown, pf::mk::LButton, pf::makeLParam(110, 110));
  ASSERT_FALSE(far.seen.empty());
  // Events report desktop coordinates: client x 110 plus the scrolled 800. The vertical position
  // is 0, so y is unchanged.
  EXPECT_EQ(far.seen.back().rootX, 910);
  EXPECT_EQ(far.seen.back().rootY, 110);
  fx.send(pf::msg::LButtonUp, 0, pf::makeLParam(110, 110));
  // Views drawn while scrolled land where the scrolled window shows them.
  far.Move(850, 100);
  // x 850 shows at client 50 to 100. No updateWindow comes first, so Move itself has to paint the
  // new place and restore the old one.
  EXPECT_EQ(pixel(fx.window, 60, 110), kRed);
  EXPECT_EQ(pixel(fx.window, 110, 110), kWhite);
}

TEST_F(Scrolling, ModesShowTheirBars) {
  // SetUp turned both bars on, so this also checks that the horizontal one is taken away.
  fx.desk->SetScrollMode(NXSCROLL_VERTICAL);
  EXPECT_TRUE(pf::isScrollBarShown(fx.window, pf::sb::Vert));
  EXPECT_FALSE(pf::isScrollBarShown(fx.window, pf::sb::Horz));
  fx.desk->SetScrollMode(NXSCROLL_NONE);
  EXPECT_FALSE(pf::isScrollBarShown(fx.window, pf::sb::Vert));
  EXPECT_FALSE(pf::isScrollBarShown(fx.window, pf::sb::Horz));
}

TEST(BaseWindow, PaintsTheInvalidPartAndRefusesBadArguments) {
  DeskFixture fx;
  ColorView v(0, 0, 100, 100, kRed);
  v.Append(fx.desk, 10, 10);
  // Setting the flag directly means the red pixel below can come just from the window's own paint.
  v.Visibled() = 1;  // shown without painting
  pf::invalidateRect(fx.window, nullptr, false);
  pf::updateWindow(fx.window);
  EXPECT_EQ(pixel(fx.window, 50, 50), kRed);
  EXPECT_EQ(pixel(fx.window, 200, 200), kWhite);
  // The background it reports is the one it paints.
  ASSERT_NE(fx.desk->GetBackground(), nullptr);
  unsigned short r = 0, g = 0, b = 0;
  fx.desk->GetBackground()->GetRGB(&r, &g, &b);
  EXPECT_EQ(pf::rgb(r, g, b), kWhite);
  NxColor green(0, 128, 0);
  EXPECT_EQ(fx.desk->SetBackground(&green), 1);
  // Nothing is invalidated here by hand: SetBackground itself must mark the window for repainting.
  pf::updateWindow(fx.window);
  EXPECT_EQ(pixel(fx.window, 200, 200), pf::rgb(0, 128, 0));
  ErrorCatcher caught;
  EXPECT_EQ(fx.desk->SetBackground(nullptr), 0);
  EXPECT_EQ(caught.code, 2u);
  EXPECT_EQ(caught.name, "NxBaseWindow::SetBackground");
  // A zero width is refused and reported, like the null colour above.
  EXPECT_EQ(fx.desk->Resize(0, 10), 0);
  EXPECT_EQ(caught.name, "NxBaseWindow::Resize");
  EXPECT_EQ(fx.desk->Copy(), nullptr);
}

}  // namespace
