#include "kernel/model/ZoVekView.h"

#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/services/ZoDeskTop.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxMouse.h"
#include "wrapper/NxRectangle.h"

NxDraw *ZoVekView::drawing = nullptr;

ZoVekView::ZoVekView() : NxView(0, 0, 1, 1) {}

ZoVekView::ZoVekView(int x, int y, unsigned width, unsigned height, ZoSimpleVek *vek)
    : NxView(x, y, width, height), vek_(vek) {}

ZoVekView::ZoVekView(const ZoVekView &other) : NxView(0, 0, 1, 1), shown_(other.shown_) {
  NxRectangle *r = const_cast<ZoVekView &>(other).GetRegion();
  NxView::Resize(r->Width(), r->Height());
  SetPosition(r->X(), r->Y());
  NxView::Resize(r->Width(), r->Height());
  SetBorderWidth(other.GetBorderWidth());
  SetBorderType(other.GetBorderType());
  SetTransparentMode(other.GetTransparentMode());
  if (NxColor *bg = const_cast<ZoVekView &>(other).GetBackground()) SetBackground(bg);
}

ZoVekView::~ZoVekView() = default;

NxObject *ZoVekView::Copy() { return new ZoVekView(*this); }

char ZoVekView::SetVek(ZoSimpleVek *vek) {
  if (!vek) return 0;
  vek_ = vek;
  return 1;
}

ZoDeskTop *ZoVekView::GetDeskTop() { return static_cast<ZoDeskTop *>(GetBaseWindow()); }

NxDraw *ZoVekView::GetDraw() {
  if (!drawing) return NxView::GetDraw();
  drawing->SetGraphicObject(this, GetGraphicContext());
  return drawing;
}

void ZoVekView::LocalDraw() { UpdateDraw(); }

char ZoVekView::Draw() {
  if (!vek_) return 1;
  vek_->set_Gproperties(GetGraphicContext());
  vek_->display();
  if (vek_->impl->selected) vek_->show_handle();
  return 1;
}

ZoSimpleVek *ZoVekView::receiver() {
  if (!vek_->impl->group_depth) return vek_;
  ZoSimpleVek *a = vek_->parent;
  while (a && a->impl->group_depth) a = a->parent;
  if (a && (a->impl->selected || (a->controller && a->controller->get_operation() != ZO_OPE_NONE))) return a;
  return vek_;
}

void ZoVekView::releaseGrabIfDestroyed(ZoSimpleVek *vek) {
  if (!vek->impl->destroyed) return;
  NxMouse mouse;
  mouse.ResetGrabView();
}

char ZoVekView::ButtonDown(NxEvent *e) {
  if (!vek_) return 1;
  ZoSimpleVek *r = receiver();
  if (r->controller) r->controller->basic_button_press(e);
  releaseGrabIfDestroyed(r);
  return 1;
}

char ZoVekView::ButtonMotion(NxEvent *e) {
  if (!vek_) return 1;
  ZoSimpleVek *r = receiver();
  if (r->controller) r->controller->basic_button_motion(e);
  releaseGrabIfDestroyed(r);
  return 1;
}

char ZoVekView::ButtonUp(NxEvent *e) {
  if (!vek_) return 1;
  ZoSimpleVek *r = receiver();
  if (r->controller) r->controller->basic_button_release(e);
  releaseGrabIfDestroyed(r);
  return 1;
}

char ZoVekView::ButtonDblClick(NxEvent *e) {
  if (e->GetButton() == 2) return 0;
  if (!vek_) return 1;
  ZoSimpleVek *r = receiver();
  if (r->impl->sensitive && r->controller) r->controller->dbl_click(e);
  releaseGrabIfDestroyed(r);
  return 1;
}

char ZoVekView::MouseEnter(NxEvent *e) {
  if (vek_ && vek_->controller) vek_->controller->enter_notify(e);
  return 1;
}

char ZoVekView::MouseLeave(NxEvent *e) {
  if (vek_ && vek_->controller) vek_->controller->leave_notify(e);
  return 1;
}

char ZoVekView::KeyDown(NxEvent *e) {
  if (vek_ && vek_->controller) vek_->controller->basic_key_press(e);
  return 1;
}

char ZoVekView::KeyUp(NxEvent *e) {
  if (vek_ && vek_->controller) vek_->controller->basic_key_release(e);
  return 1;
}

long ZoVekView::DefaultEventHandler(NxEvent *e) {
  if (vek_ && vek_->controller) vek_->controller->event_handler(e);
  return 0;
}

char ZoVekView::ChangeGeometry(NxRectangle *rect) {
  if (!rect) return 1;
  NxRectangle *r = GetRegion();
  if (rect->X() != r->X() || rect->Y() != r->Y()) SetPosition(rect->X(), rect->Y());
  if (vek_) vek_->resize(rect->Width(), rect->Height());
  return 1;
}

ZoVekView::Fields ZoVekView::GetFields() {
  Fields f;
  NxRectangle *r = GetRegion();
  f.x = r->X();
  f.y = r->Y();
  f.width = r->Width();
  f.height = r->Height();
  f.borderWidth = GetBorderWidth();
  f.borderType = GetBorderType();
  f.shown = shown_;
  f.transparent = GetTransparentMode();
  if (NxColor *bg = GetBackground()) {
    unsigned short red = 0, green = 0, blue = 0;
    bg->GetRGB(&red, &green, &blue);
    f.red = red, f.green = green, f.blue = blue;
  }
  return f;
}

char ZoVekView::SetFields(const Fields &in) {
  Fields f = in;
  // An old writer's -1 stands for the default border, raised.
  if (f.borderWidth == -1) {
    f.borderWidth = 1;
    f.borderType = 1;
  }
  SetBorderWidth(f.borderWidth);
  SetBorderType(static_cast<NXBORDERTYPE>(f.borderType));
  shown_ = f.shown;
  SetTransparentMode(f.transparent);
  NxColor background(f.red, f.green, f.blue);
  SetBackground(&background);
  if (f.hasForeground && vek_) {
    NxColor foreground(f.fgRed, f.fgGreen, f.fgBlue);
    vek_->set_foreground(&foreground);
  }
  return 1;
}

// Writing and reading the fields through the save stream come with the
// vek's record writer and readers.
char ZoVekView::Save(NxStorage *) { return 0; }
char ZoVekView::Load(NxStorage *) { return 0; }
