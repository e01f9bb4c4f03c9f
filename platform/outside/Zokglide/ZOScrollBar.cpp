/*
 * Draws a scroll bar as a child view and turns mouse positions into a value between the minimum
 * and the highest position. Mouse events reaching the bar go to the parent, whose owner hands them
 * back through Press, Motion and Release in that order. Those calls end in change(), which clamps
 * the value and runs the action only if it differs; positions set from code do not run it. Drawing
 * and hit testing share thumb(), so they agree on where the knob is.
 */
#include "platform/outside/Zokglide/ZOScrollBar.h"

#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystem.h"

#include <algorithm>

// Any orientation other than 2 becomes vertical. The 1 by 1 size is a placeholder until
// FitToParent gives the real one.
ZOScrollBar::ZOScrollBar(NxView *parent, int orientation, int flag)
    : NxView(0, 0, 1, 1), parent_(parent), orientation_(orientation == 2 ? 2 : 1) {
  NxColor face(224, 224, 224);
  SetBackground(&face);
  SetBorderWidth(0);
  if (flag && parent_) {
    Append(parent_, 0, 0);
    FitToParent();
    Show();
  }
}

ZOScrollBar::~ZOScrollBar() {
  if (GetSuperView()) Append(nullptr, 0, 0);
}

char ZOScrollBar::FitToParent() {
  if (!parent_) return 0;
  NxRectangle *r = parent_->GetRegion(), *inset = parent_->GetInsetRegion();
  // Positions are taken relative to the parent's region. With an inner area starting 2 in and 200
  // wide, a bar 17 wide goes to x = 2 + 200 - 17 = 185.
  const int dx = inset->X() - r->X(), dy = inset->Y() - r->Y();
  // A bar already in place is left alone: moving it repaints what lies under it.
  NxRectangle *mine = GetRegion();
  const int x0 = mine->X() - r->X(), y0 = mine->Y() - r->Y();
  if (orientation_ == 1) {
    const int w = NxGetSystemSize(NXSSIZE_VSCROLLWIDTH), x = dx + int(inset->Width()) - w;
    if (x != x0 || dy != y0) Move(x, dy);
    return Resize(unsigned(w), inset->Height());
  }
  const int h = NxGetSystemSize(NXSSIZE_HSCROLLHEIGHT), y = dy + int(inset->Height()) - h;
  if (dx != x0 || y != y0) Move(dx, y);
  return Resize(inset->Width(), unsigned(h));
}

char ZOScrollBar::Resize(unsigned width, unsigned height) {
  if (width == 0 || height == 0) return 0;
  NxRectangle *mine = GetRegion();
  if (mine->Width() == width && mine->Height() == height) return 1;
  return NxView::Resize(width, height);
}

NxRectangle *ZOScrollBar::GetRectangle() { return GetRegion(); }

// The last position at which the visible part still fits: a range of 0 to 99 with 10 visible gives
// 90. If more is visible than the range holds, this is the minimum.
int ZOScrollBar::highest() const { return std::max(minimum_, maximum_ - std::max(visible_, 1) + 1); }

char ZOScrollBar::SetPosition(int position) {
  // A position out of range is refused rather than clamped, and the old one stays.
  if (position < minimum_ || position > std::max(highest(), minimum_)) return 0;
  position_ = position;
  Refresh();
  return 1;
}

// A maximum below the minimum is raised to it, and the position is pulled into the new range. The
// bar is not redrawn here; Refresh does that.
void ZOScrollBar::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = std::max(minimum, maximum);
  position_ = std::clamp(position_, minimum_, highest());
}

void ZOScrollBar::SetVisibleAmount(int amount) {
  visible_ = std::max(1, amount);
  position_ = std::clamp(position_, minimum_, highest());
}

void ZOScrollBar::SetStep(int kind, int step) {
  if (kind == 2) page_ = std::max(1, step);
  else line_ = std::max(1, step);
}

void ZOScrollBar::Refresh() {
  if (IsVisible()) Redraw();
}

int ZOScrollBar::length() const {
  NxRectangle *r = const_cast<ZOScrollBar *>(this)->GetRegion();
  return int(orientation_ == 1 ? r->Height() : r->Width());
}

// Works out the knob's place in pixels. With a range of 0 to 99, 10 visible and a length of 200,
// the size is 200 * 10 / 100 = 20, leaving room 180 for travel 90, so position 45 starts at 90.
// The knob is at least 8 pixels when there is something to scroll, and fills the bar when
// everything fits. The products are taken in long long so that large ranges do not overflow.
void ZOScrollBar::thumb(int *start, int *size) {
  const int span = maximum_ - minimum_ + 1, n = length();
  if (span <= visible_ || n <= 0) {
    *start = 0;
    *size = n;
    return;
  }
  *size = std::max(8, int(static_cast<long long>(n) * visible_ / span));
  const int room = n - *size, travel = highest() - minimum_;
  *start = travel > 0 ? int(static_cast<long long>(room) * (position_ - minimum_) / travel) : 0;
}

char ZOScrollBar::Draw() {
  NxDraw *draw = GetDraw();
  NxGraphicContext *gc = GetGraphicContext();
  if (!draw || !gc) return 1;
  // A copy of the foreground is kept so that the context can be given its colour back after
  // drawing.
  NxColor *old = gc->GetForeground() ? static_cast<NxColor *>(gc->GetForeground()->Copy()) : nullptr;
  NxRectangle *r = GetInsetRegion();
  int start = 0, size = 0;
  thumb(&start, &size);
  NxColor edge(128, 128, 128), knob(160, 160, 160);
  gc->SetForeground(&edge);
  draw->DrawRectangle(0, 0, r->Width(), r->Height());
  gc->SetForeground(&knob);
  // The sizes are unsigned, so a bar 4 pixels or less across is tested first; subtracting 4 would
  // wrap to a huge number.
  if (orientation_ == 1) draw->FillRectangle(2, start + 1, r->Width() > 4 ? r->Width() - 4 : 1, unsigned(std::max(1, size - 2)));
  else draw->FillRectangle(start + 1, 2, unsigned(std::max(1, size - 2)), r->Height() > 4 ? r->Height() - 4 : 1);
  if (old) {
    gc->SetForeground(old);
    delete old;
  }
  return 1;
}

int ZOScrollBar::along(NxEvent *e) {
  NxRectangle *r = GetRegion();
  return orientation_ == 1 ? e->GetRootY() - r->Y() : e->GetRootX() - r->X();
}

void ZOScrollBar::change(int position) {
  position = std::clamp(position, minimum_, highest());
  if (position == position_) return;
  position_ = position;
  Refresh();
  if (action_) action_->Execute(this);
}

// A press on the knob remembers where it was gripped; a press beside it moves one page and sets
// dragOffset_ to -1, so later motions are taken but move nothing. With the knob at 90 to 109, a
// press at 95 stores 5, while one at 150 pages forward.
char ZOScrollBar::Press(NxEvent *e) {
  if (!e || !IsVisible()) return 0;
  NxRectangle *r = GetRegion();
  if (!r->ContainsPoint(e->GetRootX(), e->GetRootY())) return 0;
  int start = 0, size = 0;
  thumb(&start, &size);
  const int at = along(e);
  tracking_ = true;
  if (at >= start && at < start + size) {
    dragOffset_ = at - start;
  } else {
    dragOffset_ = -1;
    change(at < start ? position_ - page_ : position_ + page_);
  }
  return 1;
}

char ZOScrollBar::Motion(NxEvent *e) {
  if (!tracking_ || !e) return 0;
  if (dragOffset_ < 0) return 1;
  int start = 0, size = 0;
  thumb(&start, &size);
  const int room = length() - size, travel = highest() - minimum_;
  // The reverse of thumb(): with room 180 and travel 90, a pointer at 115 gripped at 5 gives 110 *
  // 90 / 180 = 55. A pointer past either end is clamped in change().
  if (room > 0 && travel > 0)
    change(minimum_ + int(static_cast<long long>(along(e) - dragOffset_) * travel / room));
  return 1;
}

char ZOScrollBar::Release(NxEvent *e) {
  if (!tracking_) return 0;
  // The last pointer position is applied while tracking_ is still set, because Motion ignores
  // events without it.
  Motion(e);
  tracking_ = false;
  dragOffset_ = -1;
  return 1;
}

// The bar's owner decides what a press means: the events go on to the parent.
char ZOScrollBar::ButtonDown(NxEvent *e) { return parent_ ? NxSendEvent(parent_, e, nullptr) : 0; }
char ZOScrollBar::ButtonMotion(NxEvent *e) { return parent_ ? NxSendEvent(parent_, e, nullptr) : 0; }
char ZOScrollBar::ButtonUp(NxEvent *e) { return parent_ ? NxSendEvent(parent_, e, nullptr) : 0; }
