#pragma once
// A scroll bar drawn as a view along the right (vertical) or bottom
// (horizontal) edge of its parent view's inner area. Presses, motions and
// releases are handed to it by whoever owns the parent; the action runs
// after every change of the position the user makes.
#include "wrapper/NxView.h"

class NxAction;
class NxEvent;

class ZOScrollBar : public NxView {
 public:
  // orientation 1 vertical, 2 horizontal; flag 1 appends the bar to the parent.
  ZOScrollBar(NxView *parent, int orientation, int flag);
  ~ZOScrollBar() override;

  void SetAction(NxAction *action) { action_ = action; }
  // Places the bar along its edge of the parent at the default thickness.
  char FitToParent();
  char Resize(unsigned width, unsigned height) override;
  NxRectangle *GetRectangle();
  int GetPosition() const { return position_; }
  char SetPosition(int position);
  void SetRange(int minimum, int maximum);
  void SetVisibleAmount(int amount);
  // kind 1 the line step, 2 the page step.
  void SetStep(int kind, int step);
  void Refresh();
  char Press(NxEvent *e);
  char Motion(NxEvent *e);
  char Release(NxEvent *e);

  int Orientation() const { return orientation_; }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  int VisibleAmount() const { return visible_; }

 protected:
  char Draw() override;
  char ButtonDown(NxEvent *e) override;
  char ButtonMotion(NxEvent *e) override;
  char ButtonUp(NxEvent *e) override;

 private:
  int length() const;
  int along(NxEvent *e);
  int highest() const;
  void thumb(int *start, int *size);
  void change(int position);

  NxView *parent_;
  int orientation_;
  NxAction *action_ = nullptr;
  int minimum_ = 0, maximum_ = 0, visible_ = 1, line_ = 10, page_ = 10;
  int position_ = 0;
  int dragOffset_ = -1;
  bool tracking_ = false;
};
