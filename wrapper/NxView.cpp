#include "wrapper/NxView.h"
#include "wrapper/NxBaseWindow.h"

#include <algorithm>

NxView::NxView(int x, int y, unsigned width, unsigned height)
    : x_(x), y_(y), w_(static_cast<int>(width)), h_(static_cast<int>(height)) {}

NxView::~NxView() {
  for (NxView *v : subs_) v->super_ = nullptr;
  if (super_) {
    auto &s = super_->subs_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
  }
  if (NxBaseWindow *b = GetBaseWindow(); b && b != this) b->ResetView(this);
}

char NxView::Append(NxView *superView, int x, int y) {
  if (!superView || superView == this) return 0;
  if (super_) {
    auto &s = super_->subs_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
  }
  super_ = superView;
  superView->subs_.insert(superView->subs_.begin(), this);
  x_ = x;
  y_ = y;
  return 1;
}

char NxView::Show() {
  shown_ = 1;
  return 1;
}

char NxView::Hide() {
  shown_ = 0;
  return 1;
}

char NxView::ContainsPoint(int x, int y) const { return x >= x_ && y >= y_ && x < x_ + w_ && y < y_ + h_; }

char NxView::IsVisibleToBase() const {
  for (const NxView *v = this; v; v = v->super_) {
    if (v == GetBaseWindow()) return 1;
    if (!v->shown_) return 0;
  }
  return 0;
}

NxView *NxView::FindView(int x, int y, NxView *excluded) {
  NxView *current = this;
  for (;;) {
    const bool onBorder = current->ContainsPoint(x, y) &&
                          !(x >= current->InsetX() && y >= current->InsetY() &&
                            x < current->x_ + current->w_ - current->border_ &&
                            y < current->y_ + current->h_ - current->border_);
    if (onBorder) break;
    NxView *next = nullptr;
    for (NxView *v : current->subs_) {
      if (v != excluded && v->IsVisibleToBase() && v->ContainsPoint(x, y)) {
        next = v;
        break;
      }
    }
    if (!next) break;
    current = next;
  }
  return current == excluded ? nullptr : current;
}

char NxView::ButtonDown(NxEvent *) { return 1; }
char NxView::ButtonMotion(NxEvent *) { return 1; }
char NxView::ButtonUp(NxEvent *) { return 1; }
char NxView::ButtonDblClick(NxEvent *) { return 1; }
char NxView::MouseEnter(NxEvent *) { return 1; }
char NxView::MouseLeave(NxEvent *) { return 1; }
char NxView::KeyDown(NxEvent *) { return 1; }
char NxView::KeyUp(NxEvent *) { return 1; }
long NxView::DefaultEventHandler(NxEvent *) { return 0; }
