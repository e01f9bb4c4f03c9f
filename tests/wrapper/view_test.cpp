#include "tests/wrapper/view_support.h"

#include "wrapper/NxSystem.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zotest;

namespace {

pf::Rect rectOf(NxRectangle *r) {
  pf::Rect out;
  r->GetRect(&out);
  return out;
}

TEST(NxViewList, OrderCursorAndCountAsEmptiness) {
  NxView a(0, 0, 1, 1), b(0, 0, 1, 1), c(0, 0, 1, 1);
  NxViewList list;
  ErrorCatcher caught;
  EXPECT_EQ(list.IsEmpty(), 0);  // the count read as a boolean
  ASSERT_EQ(list.Append(&b), 1);
  list.Append(&c);
  list.Cons(&a);
  EXPECT_EQ(list.IsEmpty(), 1);
  EXPECT_EQ(list.ViewAt(0), &a);
  EXPECT_EQ(list.ViewAt(3), nullptr);
  EXPECT_EQ(list.IndexOf(&c), 2);
  EXPECT_EQ(list.Append(nullptr), 0);
  EXPECT_EQ(caught.code, 2u);
  EXPECT_EQ(caught.name, "NxViewList::Append");

  // Removing the node under the cursor keeps the walk going.
  list.SetTop();
  EXPECT_EQ(list.NextView(), &a);
  list.RemoveView(&b);
  EXPECT_EQ(list.NextView(), &c);
  EXPECT_EQ(list.NextView(), nullptr);
  list.SetEnd();
  EXPECT_EQ(list.BeforeView(), &c);
  EXPECT_EQ(list.BeforeView(), &a);

  std::unique_ptr<NxViewList> copy(static_cast<NxViewList *>(list.Copy()));
  EXPECT_EQ(copy->Length(), 2u);
  EXPECT_EQ(copy->ViewAt(1), &c);
  EXPECT_EQ(list.RemoveView(&b), 1);  // absent: still true
}

// Walks by index in any order, with edits between them, answer the view at
// that index (the list remembers where it answered last).
TEST(NxViewList, ViewAtAfterWalksAndEdits) {
  std::vector<std::unique_ptr<NxView>> views;
  NxViewList list;
  std::vector<NxView *> expect;
  for (int i = 0; i < 9; ++i) {
    views.push_back(std::make_unique<NxView>(0, 0, 1, 1));
    list.Append(views.back().get());
    expect.push_back(views.back().get());
  }
  auto check = [&] {
    for (unsigned i : {0u, 5u, 6u, 2u, 8u, 7u, 1u, 4u, 3u}) {
      if (i < expect.size()) EXPECT_EQ(list.ViewAt(i), expect[i]) << i;
      else EXPECT_EQ(list.ViewAt(i), nullptr) << i;
    }
    EXPECT_EQ(list.ViewAt(unsigned(expect.size())), nullptr);
  };
  check();
  list.ViewAt(5);
  list.RemoveView(expect[3]);
  expect.erase(expect.begin() + 3);
  check();
  list.ViewAt(4);
  list.Cons(expect.back());
  expect.insert(expect.begin(), expect.back());
  check();
  list.ViewAt(2);
  list.Clear();
  expect.clear();
  check();
}

TEST(NxView, GeometryAndItsRefusals) {
  ErrorCatcher caught;
  NxView parent(100, 100, 200, 200), child(0, 0, 30, 30);
  ASSERT_EQ(child.Append(&parent, 10, 20), 1);
  EXPECT_EQ(child.GetRegion()->X(), 110);
  EXPECT_EQ(child.GetRegion()->Y(), 120);
  EXPECT_EQ(parent.GetSubViews()->ViewAt(0), &child);
  EXPECT_EQ(parent.Append(&child, 0, 0), 0);  // into its own descendant
  EXPECT_EQ(caught.name, "NxView::Append");

  NxView thin(0, 0, 0, 5);
  EXPECT_EQ(thin.GetRegion()->Width(), 1u);
  EXPECT_EQ(caught.name, "NxView::NxView");
  EXPECT_EQ(caught.code, 2u);

  NxView v(0, 0, 50, 100);
  EXPECT_EQ(v.SetBorderWidth(30), 0);
  EXPECT_EQ(caught.name, "NxView::SetBorderWidth");
  EXPECT_EQ(v.SetBorderWidth(25), 1);
  EXPECT_EQ(v.GetInsetRegion()->Width(), 0u);
  EXPECT_EQ(v.GetInsetRegion()->X(), 25);

  struct Case {
    int border;
    unsigned w, h, wantW, wantH;
  };
  for (const Case &c : {Case{3, 1, 1, 7, 7}, Case{0, 40000, 10, 32767, 10}, Case{2, 20, 30, 20, 30}}) {
    NxView r(0, 0, 50, 50);
    r.SetBorderWidth(c.border);
    ASSERT_EQ(r.Resize(c.w, c.h), 1);
    EXPECT_EQ(r.GetRegion()->Width(), c.wantW) << c.w;
    EXPECT_EQ(r.GetRegion()->Height(), c.wantH) << c.h;
    EXPECT_EQ(r.GetInsetRegion()->Width(), c.wantW - 2 * c.border);
  }
  EXPECT_EQ(v.Resize(0, 5), 0);
  EXPECT_EQ(caught.name, "NxView::Resize");

  // A moved parent carries its children along.
  child.Move(5, 5);
  EXPECT_EQ(child.GetRegion()->X(), 105);
  parent.Move(0, 0);
  EXPECT_EQ(child.GetRegion()->X(), 5);
  EXPECT_EQ(child.GetInsetRegion()->Y(), 5);
}

TEST(NxView, ZOrderAndDeletion) {
  NxView parent(0, 0, 100, 100), a(0, 0, 10, 10), b(0, 0, 10, 10), c(0, 0, 10, 10);
  for (NxView *v : {&a, &b, &c}) v->Append(&parent, 0, 0);  // each goes to the front: c b a
  auto order = [&] {
    std::vector<NxView *> o;
    NxViewList *l = parent.GetSubViews();
    for (unsigned i = 0; i < l->Length(); ++i) o.push_back(l->ViewAt(i));
    return o;
  };
  EXPECT_EQ(order(), (std::vector<NxView *>{&c, &b, &a}));
  a.Raise();
  EXPECT_EQ(order(), (std::vector<NxView *>{&a, &c, &b}));
  a.Lower();
  EXPECT_EQ(order(), (std::vector<NxView *>{&c, &b, &a}));
  a.SwapUp();
  EXPECT_EQ(order(), (std::vector<NxView *>{&c, &a, &b}));
  a.SwapUp();
  EXPECT_EQ(order(), (std::vector<NxView *>{&a, &c, &b}));
  c.SwapDown();
  EXPECT_EQ(order(), (std::vector<NxView *>{&a, &b, &c}));
  a.SwapUp();  // already in front
  EXPECT_EQ(order(), (std::vector<NxView *>{&a, &b, &c}));

  auto *doomed = new NxView(0, 0, 50, 50);
  NxView orphan(0, 0, 5, 5);
  orphan.Append(doomed, 1, 1);
  doomed->Append(&parent, 0, 0);
  delete doomed;
  EXPECT_EQ(orphan.GetSuperView(), nullptr);
  EXPECT_EQ(order(), (std::vector<NxView *>{&a, &b, &c}));
  EXPECT_EQ(NxSetNoEraseFlag(&orphan, 1), 0);  // opaque
  orphan.SetTransparentMode(1);
  EXPECT_EQ(NxSetNoEraseFlag(&orphan, 1), 1);
  orphan.SetBorderWidth(1);
  EXPECT_EQ(NxSetNoEraseFlag(&orphan, 1), 0);  // bordered
}

// Views on a real window; pixels are read from the window's backing image.
class Painting : public ::testing::Test {
 protected:
  DeskFixture fx;
  void SetUp() override { fx.desk->AllRedraw(); }
  COLORREF at(int x, int y) { return pixel(fx.window, x, y); }
  void put(NxView *v, NxView *on, int x, int y) {
    v->Append(on, x, y);
    v->Show();
  }
};

TEST_F(Painting, ShowPaintsBorderAndBackgroundAtOnce) {
  ColorView v(0, 0, 100, 60, kRed);
  v.SetBorderWidth(2);
  put(&v, fx.desk, 20, 30);
  EXPECT_EQ(at(20, 30), kBlack);   // border
  EXPECT_EQ(at(21, 89), kBlack);
  EXPECT_EQ(at(60, 60), kRed);     // inset
  EXPECT_EQ(at(19, 30), kWhite);   // outside
  EXPECT_EQ(at(120, 60), kWhite);  // the right edge lies outside
  EXPECT_GE(v.draws, 1);
  v.Hide();
  EXPECT_EQ(at(60, 60), kWhite);
}

TEST_F(Painting, RaisedAndSunkenBorders) {
  ColorView v(0, 0, 40, 40, kRed);
  v.SetBorderWidth(4);
  v.SetBorderType(NXBORDER_RAISED);
  put(&v, fx.desk, 10, 10);
  EXPECT_EQ(at(20, 11), kWhite);  // top band lit
  EXPECT_EQ(at(20, 48), kBlack);  // bottom band shaded
  EXPECT_EQ(at(11, 48), kWhite);  // lower-left joint: lit above the diagonal
  EXPECT_EQ(at(13, 49), kBlack);  // and shaded below it
  v.SetBorderType(NXBORDER_SUNKEN);
  v.Redraw();
  EXPECT_EQ(at(20, 11), kBlack);
  EXPECT_EQ(at(20, 48), kWhite);
}

TEST_F(Painting, OccludedViewDoesNotPaintOverTheViewAbove) {
  ColorView back(0, 0, 200, 200, kRed), front(0, 0, 100, 100, kBlue), cover(0, 0, 300, 300, kBlue);
  put(&back, fx.desk, 50, 50);
  put(&front, fx.desk, 100, 100);
  back.clear();
  back.Redraw();
  EXPECT_EQ(at(150, 150), kBlue);
  EXPECT_EQ(at(60, 60), kRed);

  // Covered whole by one opaque view in front: not painted, yet drawn.
  put(&cover, fx.desk, 0, 0);
  back.draws = 0;
  back.Redraw();
  EXPECT_EQ(back.draws, 0);
  EXPECT_EQ(at(60, 60), kBlue);
  cover.Hide();  // erasing the cover repaints what it hid
  EXPECT_EQ(at(60, 60), kRed);
  EXPECT_EQ(at(150, 150), kBlue);
  EXPECT_EQ(at(270, 270), kWhite);
}

TEST_F(Painting, TransparentViewShowsWhatIsUnderIt) {
  ColorView back(0, 0, 200, 200, kRed);
  ColorView glass(0, 0, 100, 100, kBlue);
  glass.SetTransparentMode(1);
  glass.mark = true;
  put(&back, fx.desk, 50, 50);
  put(&glass, fx.desk, 100, 100);
  EXPECT_EQ(at(150, 150), kRed);             // the background does not paint
  EXPECT_EQ(at(105, 105), glass.markColor);  // its contents do
  // Repainting what lies under it brings its contents back on top.
  back.Redraw();
  EXPECT_EQ(at(105, 105), glass.markColor);
  EXPECT_EQ(at(150, 150), kRed);
  // Clearing it shows what is under it and keeps its opaque children.
  ColorView child(0, 0, 20, 20, kBlue);
  put(&child, &glass, 50, 50);
  glass.Clear(nullptr);
  EXPECT_EQ(at(105, 105), kRed);
  EXPECT_EQ(at(160, 160), kBlue);
  // A view under glass moves; glass keeps its contents in front of it.
  glass.Redraw();
  ColorView under(0, 0, 30, 30, kBlack);
  put(&under, fx.desk, 0, 0);
  under.SwapDown();  // behind the glass, in front of the red view
  under.Move(95, 95);
  EXPECT_EQ(at(98, 98), kBlack);
  EXPECT_EQ(at(105, 105), glass.markColor);
}

// A view that notes whether it was drawn for an off-screen capture.
class CaptureWatcher : public ColorView {
 public:
  using ColorView::ColorView;
  bool drawnForCapture = false;

 protected:
  char Draw() override {
    if (NxGetEnvironment("SpecialFunction", "VisualEffect")) drawnForCapture = true;
    return ColorView::Draw();
  }
};

TEST_F(Painting, CaptureUnderAViewPaintsItsSiblingsAndSaysSoWhileItRuns) {
  ColorView back(0, 0, 200, 200, kRed);
  put(&back, fx.desk, 50, 50);
  ColorView glass(0, 0, 100, 100, kBlue);
  glass.SetTransparentMode(1);
  put(&glass, &back, 20, 20);  // at (70, 70)
  CaptureWatcher front(0, 0, 20, 20, kBlack);
  put(&front, &back, 40, 40);  // in front of the glass, at (90, 90)
  front.drawnForCapture = false;
  NxRectangle visible(0, 0, 0, 0);
  HDC captured = glass.GetDrawImage(nullptr, &visible, nullptr);
  ASSERT_NE(captured, nullptr);
  EXPECT_EQ(captured->pixel(75, 75), kRed);
  EXPECT_EQ(captured->pixel(95, 95), kBlack);  // the sibling after the glass is painted too
  EXPECT_TRUE(front.drawnForCapture);
  EXPECT_EQ(NxGetEnvironment("SpecialFunction", "VisualEffect"), nullptr);
}

TEST_F(Painting, MovedViewLeavesNoTrace) {
  ColorView parent(0, 0, 300, 300, kBlue), v(0, 0, 50, 50, kRed);
  put(&parent, fx.desk, 10, 10);
  put(&v, &parent, 10, 10);
  EXPECT_EQ(at(30, 30), kRed);
  v.Move(100, 100);  // relative to the parent
  EXPECT_EQ(at(30, 30), kBlue);
  EXPECT_EQ(at(130, 130), kRed);
  v.Move(120, 110);  // overlapping its old place
  EXPECT_EQ(at(112, 112), kBlue);
  EXPECT_EQ(at(135, 125), kRed);
  v.Resize(10, 10);
  EXPECT_EQ(at(145, 135), kBlue);
  EXPECT_EQ(at(131, 121), kRed);
  parent.Move(300, 100);
  EXPECT_EQ(at(30, 30), kWhite);
  EXPECT_EQ(at(425, 215), kRed);
}

// Views shown and hidden in a paint batch, as a file's veks show, leave the
// picture that showing them one by one leaves, once the batch ends.
TEST_F(Painting, ABatchOfShowsAndHidesEndsInTheSamePicture) {
  ColorView gone(0, 0, 60, 60, kBlue), back(0, 0, 200, 200, kRed), front(0, 0, 100, 100, kBlue);
  ColorView glass(0, 0, 40, 40, kBlue), inner(0, 0, 20, 20, kBlue);
  glass.SetTransparentMode(1);
  glass.mark = true;
  put(&gone, fx.desk, 300, 300);
  EXPECT_EQ(at(320, 320), kBlue);
  {
    NxView::PaintBatch batch;
    put(&back, fx.desk, 50, 50);
    put(&inner, &back, 10, 10);
    put(&front, fx.desk, 100, 100);
    put(&glass, fx.desk, 120, 120);
    gone.Hide();
    {
      NxView::PaintBatch nested;  // only the outermost batch paints
      front.Move(110, 110);
    }
  }
  EXPECT_EQ(at(320, 320), kWhite);           // the hidden view is gone
  EXPECT_EQ(at(70, 70), kBlue);              // the child above its parent
  EXPECT_EQ(at(90, 90), kRed);               // the parent
  EXPECT_EQ(at(150, 150), kBlue);            // the view in front over the one behind
  EXPECT_EQ(at(105, 105), kRed);             // where the moved view was
  EXPECT_EQ(at(125, 125), glass.markColor);  // the transparent view's contents on top
  EXPECT_EQ(at(155, 155), kBlue);            // and no background of its own
  EXPECT_EQ(at(260, 60), kWhite);
}

TEST_F(Painting, RaiseAndLowerRepaintTheOverlap) {
  ColorView a(0, 0, 100, 100, kRed), b(0, 0, 100, 100, kBlue);
  put(&a, fx.desk, 0, 0);
  put(&b, fx.desk, 50, 50);
  EXPECT_EQ(at(75, 75), kBlue);
  a.Raise();
  EXPECT_EQ(at(75, 75), kRed);
  a.Lower();
  EXPECT_EQ(at(75, 75), kBlue);
  a.SwapUp();
  EXPECT_EQ(at(75, 75), kRed);
  a.SwapDown();
  EXPECT_EQ(at(75, 75), kBlue);
}

TEST_F(Painting, RubberBandsDrawnTwiceLeaveNoTrace) {
  ColorView v(0, 0, 200, 200, kRed);
  put(&v, fx.desk, 20, 20);
  const QImage before = backing(fx.window);
  for (NXDRAWMODETYPE mode : {NXDRAWMODE_XOR, NXDRAWMODE_INVERT}) {
    auto *gc = new NxGraphicContext;
    gc->SetDrawMode(mode);
    NxColor white(255, 255, 255);
    gc->SetForeground(&white);
    NxDraw band(&v, gc);
    band.DrawRectangle(10, 10, 100, 60);
    EXPECT_NE(at(30, 30), kRed) << mode;  // on the window at once
    band.DrawRectangle(10, 10, 100, 60);
    delete gc;
    EXPECT_EQ(backing(fx.window), before) << mode;
  }
}

TEST_F(Painting, FocusMarkAndItsRemoval) {
  ColorView v(0, 0, 60, 60, kRed);
  put(&v, fx.desk, 10, 10);
  v.DisplayFocus(NXFOCUS_FRAME);
  EXPECT_EQ(at(12, 30), pf::rgb(128, 128, 128));
  v.CancelDisplayFocus();
  EXPECT_EQ(at(12, 30), kRed);
  EXPECT_EQ(v.DisplayFocus(static_cast<NXFOCUSMODE>(-1)), 0);
}

TEST_F(Painting, HidingTheFocusHolderGivesTheFocusToTheDesk) {
  ColorView parent(0, 0, 100, 100, kRed), child(0, 0, 10, 10, kBlue);
  put(&parent, fx.desk, 0, 0);
  put(&child, &parent, 5, 5);
  NxSetFocusView(&child);
  parent.Hide();
  EXPECT_EQ(NxGetFocusView(), fx.desk);
}

// One context and one painter draw every view of a repaint: a view that
// takes a colour of its own leaves the next one the context's black pen and
// white brush, and each view's figures keep to its own clip.
class DefaultsView : public ColorView {
 public:
  using ColorView::ColorView;

 protected:
  char Draw() override {
    GetDraw()->FillRectangle(0, 0, 10, 10);
    GetDraw()->DrawRectangle(12, 0, 10, 10);
    GetDraw()->DrawLine(0, 30, 400, 30);  // far beyond the view
    return 1;
  }
};

TEST_F(Painting, EachViewOfARepaintStartsFromTheContextsDefaults) {
  ColorView first(0, 0, 40, 40, kRed);
  first.mark = true;  // draws in green
  DefaultsView second(0, 0, 40, 40, kBlue), third(0, 0, 40, 40, kBlue);
  put(&first, fx.desk, 10, 10);
  put(&second, fx.desk, 100, 10);
  put(&third, fx.desk, 200, 10);
  pf::backingImage(fx.window)->fill(Qt::gray);
  // A paint of the window, as the system asks for one: back to front,
  // first, second, third.
  pf::invalidateRect(fx.window, nullptr, false);
  pf::updateWindow(fx.window);
  EXPECT_EQ(at(12, 12), pf::rgb(0, 160, 0));
  for (int left : {100, 200}) {
    EXPECT_EQ(at(left + 5, 15), kWhite) << left;   // filled with the background
    EXPECT_EQ(at(left + 12, 10), kBlack) << left;  // outlined with the foreground
    EXPECT_EQ(at(left + 16, 14), kBlue) << left;   // inside the outline
    EXPECT_EQ(at(left + 30, 40), kBlack) << left;  // the line inside the view
    EXPECT_EQ(at(left + 50, 40), kWhite) << left;  // and not on the desk beside it
  }
}

// More opaque views in front than the work buffer holds: every one of them
// still keeps the view behind from painting over it.
TEST_F(Painting, OcclusionBeyondTheWorkBufferCapacity) {
  ColorView back(0, 0, 400, 400, kRed);
  put(&back, fx.desk, 0, 0);
  const int side = 91;  // 8281 views of 2 x 2 pixels, 3 apart
  ASSERT_GT(side * side, int(NxWorkBuffer::kCapacity));
  std::vector<std::unique_ptr<ColorView>> dots;
  dots.reserve(side * side);
  for (int i = 0; i < side * side; ++i) {
    dots.emplace_back(new ColorView(0, 0, 2, 2, kBlue));
    dots.back()->Append(fx.desk, 10 + (i % side) * 3, 10 + (i / side) * 3);
    dots.back()->Visibled() = 1;
  }
  pf::backingImage(fx.window)->fill(Qt::white);  // the dots were never painted
  back.Redraw();
  EXPECT_EQ(at(10, 10), kWhite);
  EXPECT_EQ(at(11, 11), kWhite);
  EXPECT_EQ(at(12, 12), kRed);
  const int last = 10 + (side - 1) * 3;
  EXPECT_EQ(at(last, last), kWhite);
  EXPECT_EQ(at(last + 1, last + 1), kWhite);
  EXPECT_EQ(at(last + 2, last), kRed);
  for (auto &d : dots) d->Visibled() = 0;  // nothing to erase on the way out
}

}  // namespace
