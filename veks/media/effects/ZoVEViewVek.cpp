// The effect overlay: its model, its capture of the new picture, the
// display dispatch to the effect routines, and what the routines share (the
// step pause, the even split, the step ratios, the random list).
#include "veks/media/effects/ZoVEViewVek.h"

#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "platform/draw/image.h"
#include "platform/window/pacing.h"
#include "script/engine/ZoVekLibrary.h"
#include "veks/media/effects/ZoVEBaseVek.h"
#include "veks/media/effects/ZoVEFields.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxRectangle.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// Slot names, tag names and the table name are string literals, yet the calls that take them want
// a plain char pointer. The cast only drops the const, so nothing may write through the result.
char *N(const char *s) { return const_cast<char *>(s); }
char *const kModelTable = N("ZoVEViewModel");

}  // namespace

// ---- the model --------------------------------------------------------------

ZoVEViewModel::~ZoVEViewModel() = default;

// The zeros for draw_type and draw_speed lie outside what their setters accept, so they stand for
// "not set yet". display still copes with a type of 0.
char ZoVEViewModel::initialize() {
  draw_x = draw_y = draw_width = draw_height = draw_type = draw_speed = 0;
  is_clear = 0;
  return ZoSimpleModel::initialize();
}

// Each slot ties a name to the field's address and its setter. The names must match the strings
// the setters pass to update_slot. The two commands carry no value, hence their null pointers.
void ZoVEViewModel::init_slots() {
  add_slot(new ZoSlot(N("draw_x"), ZO_NUMBER, &draw_x, static_cast<ZoSlotAction>(&ZoVEViewModel::set_draw_x)));
  add_slot(new ZoSlot(N("draw_y"), ZO_NUMBER, &draw_y, static_cast<ZoSlotAction>(&ZoVEViewModel::set_draw_y)));
  add_slot(new ZoSlot(N("draw_width"), ZO_NUMBER, &draw_width, static_cast<ZoSlotAction>(&ZoVEViewModel::set_draw_width)));
  add_slot(new ZoSlot(N("draw_height"), ZO_NUMBER, &draw_height,
                      static_cast<ZoSlotAction>(&ZoVEViewModel::set_draw_height)));
  add_slot(new ZoSlot(N("draw_type"), ZO_NUMBER, &draw_type, static_cast<ZoSlotAction>(&ZoVEViewModel::set_draw_type)));
  add_slot(new ZoSlot(N("draw_speed"), ZO_NUMBER, &draw_speed, static_cast<ZoSlotAction>(&ZoVEViewModel::set_draw_speed)));
  add_slot(new ZoSlot(N("make_image"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&ZoVEViewModel::make_image)));
  add_slot(new ZoSlot(N("copy_image"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&ZoVEViewModel::copy_image)));
  add_slot(new ZoSlot(N("is_clear"), ZO_BOOLEAN, &is_clear, static_cast<ZoSlotAction>(&ZoVEViewModel::set_is_clear)));
}

// The field name is also turned into the slot name, so renaming a field here means renaming its
// slot in init_slots. A null value leaves the field alone and broadcasts nothing.
#define ZO_VE_STORE(field)                         \
  void ZoVEViewModel::set_##field(void *v) {       \
    if (!v) return;                                \
    field = *static_cast<double *>(v);             \
    update_slot(N(#field));                        \
  }
ZO_VE_STORE(draw_x)
ZO_VE_STORE(draw_y)
ZO_VE_STORE(draw_width)
ZO_VE_STORE(draw_height)
#undef ZO_VE_STORE

// Out of range: nothing at all, not even the broadcast.
void ZoVEViewModel::set_draw_type(void *v) {
  if (!v) return;
  const double t = *static_cast<double *>(v);
  // Fractions inside the range are stored as they are and cut off later: 12.7 is kept, and display
  // runs effect 12.
  if (t < 1 || t > 86) return;
  draw_type = t;
  update_slot(N("draw_type"));
}

void ZoVEViewModel::set_draw_speed(void *v) {
  if (!v) return;
  const double s = *static_cast<double *>(v);
  // The accepted 1 to 10 ends up as milliseconds per step in effect_pause, so a higher number
  // makes a slower effect.
  if (s < 1 || s > 10) return;
  draw_speed = s;
  update_slot(N("draw_speed"));
}

// The numbers passed to changed are the ones update_view tests: 1 captures the picture, 2 draws
// it. The capture has to come first, because drawing reads the image and rectangle it leaves
// behind.
void ZoVEViewModel::make_image(void *) { changed(1); }
void ZoVEViewModel::copy_image(void *) { changed(2); }

void ZoVEViewModel::set_is_clear(void *v) {
  if (!v) return;
  is_clear = *static_cast<char *>(v);
  update_slot(N("is_clear"));
}

// Fields are assigned directly, not through the setters, so an unset type of 0 carries over and
// nothing is broadcast.
ZoSimpleModel *ZoVEViewModel::copy() {
  auto *m = new ZoVEViewModel;
  m->draw_x = draw_x, m->draw_y = draw_y, m->draw_width = draw_width, m->draw_height = draw_height;
  m->draw_type = draw_type, m->draw_speed = draw_speed, m->is_clear = is_clear;
  return m;
}

namespace {
// In the order they are saved.
void viewFields(ZoVEViewModel *m, ZoVEField (&f)[7]) {
  // The ids do not follow the saving order, and each must agree with the id tag_entry gives the
  // same field: draw_speed is written second but is 2007. The entries point into the model itself,
  // so the table is valid only while the model lives.
  f[0] = {2001, ZO_NUMBER, &m->draw_type};
  f[1] = {2007, ZO_NUMBER, &m->draw_speed};
  f[2] = {2002, ZO_NUMBER, &m->draw_x};
  f[3] = {2003, ZO_NUMBER, &m->draw_y};
  f[4] = {2004, ZO_NUMBER, &m->draw_width};
  f[5] = {2005, ZO_NUMBER, &m->draw_height};
  f[6] = {2006, ZO_BOOLEAN, &m->is_clear};
}
}  // namespace

char ZoVEViewModel::local_save(NxStorage *storage) {
  ZoVEField f[7];
  viewFields(this, f);
  return ZoVEWriteFields(static_cast<ZoSave *>(storage), kModelTable, f, 7);
}

char ZoVEViewModel::local_load(NxStorage *storage) {
  ZoVEField f[7];
  // Loading builds the same table as local_save, which keeps the ids, types and order of both
  // sides in step.
  viewFields(this, f);
  return ZoVEReadFields(this, static_cast<ZoSave *>(storage), kModelTable, f, 7);
}

// ---- the random list --------------------------------------------------------

void ZoVERandomList::reset() { reset(static_cast<std::uint32_t>(std::time(nullptr))); }

// Old nodes go first, then the generator restarts, so the same seed followed by the same adds
// gives the same draws. The version without a seed uses the time in whole seconds, so two resets
// within one second share a seed.
void ZoVERandomList::reset(std::uint32_t seed) {
  free_nodes();
  generator_.seed(seed);
}

bool ZoVERandomList::add(int a, int b, int c, int d, int e, int f) {
  // The nothrow form turns a failed allocation into a null, and the list stays unchanged when
  // false is returned.
  auto *n = new (std::nothrow) Node{{a, b, c, d, e, f}, nullptr, tail_};
  if (!n) return false;
  if (tail_)
    tail_->next = n;
  else
    head_ = n;
  tail_ = n;
  ++count_;
  return true;
}

ZoVERandomList::Node *ZoVERandomList::take_random() {
  // An empty list gives null, which also keeps the modulo below from dividing by zero.
  if (!count_) return nullptr;
  // With 5 nodes and a generated 13, k is 3 and the walk stops at the fourth node.
  unsigned k = static_cast<unsigned>(generator_() % count_);
  Node *n = head_;
  while (k--) n = n->next;
  (n->previous ? n->previous->next : head_) = n->next;
  (n->next ? n->next->previous : tail_) = n->previous;
  --count_;
  // The node is now out of reach of free_nodes, so the caller must delete it.
  n->next = n->previous = nullptr;
  return n;
}

void ZoVERandomList::free_nodes() {
  for (Node *n = head_; n;) {
    // The link has to be read before the node is deleted.
    Node *next = n->next;
    delete n;
    n = next;
  }
  head_ = tail_ = nullptr;
  count_ = 0;
}

// ---- the vek ----------------------------------------------------------------

ZoVEViewVek::ZoVEViewVek() : captured_rect(new NxRectangle(0, 0, 0, 0)) {}

ZoVEViewVek::~ZoVEViewVek() { delete captured_rect; }

const char *ZoVEViewVek::get_class_name() { return "ZoVEViewVek"; }
const char *ZoVEViewVek::get_vek_name() { return "VeViewVek"; }

ZoSimpleVek *ZoVEViewVek::basic_copy() { return new ZoVEViewVek; }
// A copy of an overlay is a new, empty overlay: what it captured belongs to
// the original's one effect.
ZoSimpleVek *ZoVEViewVek::single_copy() { return ZoSimpleVek::single_copy(); }

char ZoVEViewVek::initialize() {
  if (!ZoSimpleVek::initialize()) return 0;
  draw_request = 0;
  image = nullptr;
  return 1;
}

ZoSimpleModel *ZoVEViewVek::default_model() { return new ZoVEViewModel; }
char ZoVEViewVek::release() { return 1; }

char ZoVEViewVek::tag_entry(ZoTagList *tags) {
  if (!ZoSimpleVek::tag_entry(tags)) return 0;
  static const char *const names[] = {"draw_type", "draw_x", "draw_y", "draw_width", "draw_height", "is_clear", "draw_speed"};
  // The id comes from the position in names, so that order is fixed: is_clear at index 5 becomes
  // 2006, as in viewFields.
  for (int k = 0; k < 7; ++k)
    if (!tags->entry(2001 + k, N(names[k]), kModelTable)) return 0;
  return 1;
}

// Gives null when there is no model or it is of another type, so callers test the result.
ZoVEViewModel *ZoVEViewVek::vmodel() const { return dynamic_cast<ZoVEViewModel *>(get_model()); }

int ZoVEViewVek::speed() const {
  ZoVEViewModel *m = vmodel();
  return m ? static_cast<int>(m->draw_speed) : 0;
}

float ZoVEViewVek::speedf() const {
  ZoVEViewModel *m = vmodel();
  return m ? static_cast<float>(m->draw_speed) : 0.0f;
}

void ZoVEViewVek::update_view(int n) {
  ZoVekView *v = get_view();
  if (!v) return;
  if (n == 1) {
    NxView *super = v->GetSuperView();
    // captured_rect is handed over along with the request, and display later takes its area from
    // it. Without a superview the image becomes null.
    image = super ? super->GetDrawImage(v->GetInsetRegion(), captured_rect, v) : nullptr;
  } else if (n == 2) {
    // The flag is up only during this redisplay, so a repaint for any other reason makes display
    // return without painting. This relies on redisplay reaching display before it returns.
    draw_request = 1;
    redisplay();
    draw_request = 0;
  }
}

char ZoVEViewVek::display() {
  ZoVekView *v = get_view();
  if (!v || !draw_request) return 1;
  NxRectangle *inset = v->GetInsetRegion();
  // The view's inset is moved onto the captured rectangle, so the effect draws exactly where the
  // picture was taken.
  inset->SetRectangle(captured_rect->X(), captured_rect->Y(), captured_rect->Width(), captured_rect->Height());
  NxGraphicContext *gc = v->GetGraphicContext();
  gc->SetForeground(v->GetBackground());
  HDC S = gc->GetGCHandle();
  ZoVEViewModel *m = vmodel();
  if (!S || !m) return 1;
  // X and Y locate the area on the target, while the last two values locate it in the captured
  // image. The copy helpers add their offsets to both.
  const Area a{inset->X(), inset->Y(), static_cast<int>(inset->Width()), static_cast<int>(inset->Height()), S,
               captured_rect->X(), captured_rect->Y()};
  if (a.W <= 0 || a.H <= 0) return 1;
  pf::PacedDrawing pacing;
  // pacing lives on this stack frame, so the pointer must be cleared again before display returns.
  pacing_ = &pacing;
  screen_ = S;
  // Clearing happens before the effect starts, so a copy_of_old taken by the effect then holds the
  // background colour, not the earlier picture.
  if (m->is_clear == 1) {
    unsigned short r = 0, g = 0, b = 0;
    v->GetBackground()->GetRGB(&r, &g, &b);
    S->fillRect(pf::Rect{a.X, a.Y, a.X + a.W, a.Y + a.H}, pf::rgb(r, g, b));
  }
  const int t = static_cast<int>(m->draw_type);
  // Type 1 and the unset 0 go to copy_all; 2 to 86 have their own routines.
  if (t < 2 || t > 86)
    copy_all(a);
  else
    run_effect(t, a);
  pf::showDrawn(S);
  pacing_ = nullptr;
  screen_ = nullptr;
  return 1;
}

void ZoVEViewVek::effect_pause(int arg) {
  // An arg of 50 or more is dropped, not capped: at speed 3, an arg of 20 waits 23 ms but an arg
  // of 60 waits only 3.
  const int ms = std::max(0, speed()) + (arg < 50 ? arg : 0);
  if (pacing_) {
    pacing_->pause(screen_, ms);
  } else if (ms > 0) {
    QThread::msleep(unsigned(ms));
  }
}

// bounds needs room for n + 1 entries, and part i runs from bounds[i] to bounds[i + 1]. The first
// r parts are one longer: length 10 in 4 parts gives 0, 3, 6, 8, 10. When n exceeds length, the
// last parts are empty.
void ZoVEViewVek::split_steps(int length, int n, int *bounds) {
  if (n <= 0) {
    bounds[0] = length;
    return;
  }
  const int q = length / n, r = length % n;
  for (int i = 0; i < n; ++i) bounds[i] = i * q + std::min(i, r);
  bounds[n] = length;
}

void ZoVEViewVek::set_step_ratios(NxRectangle *area, int base) {
  const int w = static_cast<int>(area->Width()), h = static_cast<int>(area->Height());
  // If either side is shorter than base, the shorter side becomes the divisor, so neither ratio
  // drops below 1 for a non-empty area. With base 20, 200 by 100 gives 10 and 5, and 200 by 10
  // gives 20 and 1.
  int d = (w >= base && h >= base) ? base : std::min(w, h);
  // Prevents a division by zero for an empty area.
  if (d <= 0) d = 1;
  ratio_x = static_cast<float>(w) / static_cast<float>(d);
  ratio_y = static_cast<float>(h) / static_cast<float>(d);
}

// x and y count from the area's corner and apply to target and image alike, so each piece lands in
// its final place. Empty pieces, such as those from split_steps, are skipped.
void ZoVEViewVek::copy_new(const Area &a, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  pf::bitBlt(a.S, a.X + x, a.Y + y, w, h, image, a.cx + x, a.cy + y, pf::rop::SrcCopy);
}

// Separate source offsets let a piece of the new picture appear away from its final place, as when
// it slides in.
void ZoVEViewVek::copy_new_from(const Area &a, int x, int y, int w, int h, int sx, int sy) {
  if (w <= 0 || h <= 0) return;
  pf::bitBlt(a.S, a.X + x, a.Y + y, w, h, image, a.cx + sx, a.cy + sy, pf::rop::SrcCopy);
}

void ZoVEViewVek::copy_old(const Area &a, HDC old, int x, int y, int w, int h, int sx, int sy) {
  if (w <= 0 || h <= 0 || !old) return;
  // sx and sy are used without the area's origin, because copy_of_old puts the area's corner at 0,
  // 0.
  pf::bitBlt(a.S, a.X + x, a.Y + y, w, h, old, sx, sy, pf::rop::SrcCopy);
}

// Must be called before the effect's first drawing, since it copies whatever the target shows now.
// The result is null if the memory DC could not be made, and copy_old then draws nothing.
HDC ZoVEViewVek::copy_of_old(const Area &a) {
  HDC old = pf::createMemoryDC(a.W, a.H);
  if (old) pf::bitBlt(old, 0, 0, a.W, a.H, a.S, a.X, a.Y, pf::rop::SrcCopy);
  return old;
}

void ZoVEViewVek::show_step() {
  // Goes through the pacing with no added wait; outside display there is no pacing and nothing
  // happens.
  if (pacing_) pacing_->pause(screen_, 0);
}

void ZoVEViewVek::show_again(const Area &a) {
  if (!pacing_) return;
  pf::showAgain(screen_, pf::Rect{a.X, a.Y, a.X + a.W, a.Y + a.H});
  pacing_->pause(screen_, 0);
}

void ZoVEViewVek::paint_rop(const Area &a, int x, int y, int w, int h, std::uint32_t rop) {
  if (w <= 0 || h <= 0) return;
  // No source is passed, so rop must be a code that works without one, such as a pattern fill or
  // an invert.
  pf::bitBlt(a.S, a.X + x, a.Y + y, w, h, static_cast<HDC>(nullptr), 0, 0, rop);
}

// ---- the library's entry points ---------------------------------------------

ZO_VEK_LIBRARY_ENTRY_POINTS()
ZO_VEK_CLASS_EXPORTS(ZoVEBaseVek)
ZO_VEK_CLASS_EXPORTS(ZoVEViewVek)
