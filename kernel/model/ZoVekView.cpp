/*
 * Joins one window view to one ZoSimpleVek: it paints the vek, passes input events to a
 * controller, and saves and restores the view's own settings. Button events first pick their
 * target with receiver(), while enter, leave, key and other events go straight to the vek's own
 * controller. Both storage formats pass through the Fields struct: GetFields gathers the state
 * that Save writes, and Load hands what it has read to SetFields. The vek pointer is borrowed and
 * may be null, in which case drawing and the event handlers just return.
 */
#include "kernel/model/ZoVekView.h"

#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoSave.h"
#include "kernel/model/ZoValue.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxMouse.h"
#include "wrapper/NxRectangle.h"

NxDraw *ZoVekView::drawing = nullptr;

ZoVekView::ZoVekView() : NxView(0, 0, 1, 1) {}

ZoVekView::ZoVekView(int x, int y, unsigned width, unsigned height, ZoSimpleVek *vek)
    : NxView(x, y, width, height), vek_(vek) {}

// The copy takes the look, the geometry and the shown flag but not the vek: vek_ stays null, so
// the copy draws nothing and ignores events until SetVek is called.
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

// A null vek is refused and the current one kept, so this call cannot detach a view. The view does
// not own the vek and does not delete it.
char ZoVekView::SetVek(ZoSimpleVek *vek) {
  if (!vek) return 0;
  vek_ = vek;
  return 1;
}

ZoDeskTop *ZoVekView::GetDeskTop() { return static_cast<ZoDeskTop *>(GetBaseWindow()); }

// The shared object is pointed at this view and its graphic context on each call. Finish drawing
// in one view before asking another for its drawing, since that call retargets the same object.
// Until the shared object exists, the base class supplies one.
NxDraw *ZoVekView::GetDraw() {
  if (!drawing) return NxView::GetDraw();
  drawing->SetGraphicObject(this, GetGraphicContext());
  return drawing;
}

void ZoVekView::LocalDraw() { UpdateDraw(); }

// The vek gets the view's graphic context before it displays itself. The handles come last, so
// that the picture does not paint over them.
char ZoVekView::Draw() {
  if (!vek_) return 1;
  vek_->set_Gproperties(GetGraphicContext());
  vek_->display();
  if (vek_->impl->selected) vek_->show_handle();
  return 1;
}

// Needs a non-null vek_, so callers test it first. With depths 2, 1 and 0 from the vek upwards,
// the loop passes the parent of depth 1 and stops at the one of depth 0. That one gets the event
// if it is selected or its controller is in an operation; otherwise, or if there is no such
// ancestor, the vek itself does.
ZoSimpleVek *ZoVekView::receiver() {
  if (!vek_->impl->group_depth) return vek_;
  ZoSimpleVek *a = vek_->parent;
  while (a && a->impl->group_depth) a = a->parent;
  if (a && (a->impl->selected || (a->controller && a->controller->get_operation() != ZO_OPE_NONE))) return a;
  return vek_;
}

// A handler may destroy its own vek, and the mouse grab must not stay behind with it. The flag is
// read after the handler has run, so destruction during an event may mark the vek but must not yet
// free it.
void ZoVekView::releaseGrabIfDestroyed(ZoSimpleVek *vek) {
  if (!vek->impl->destroyed) return;
  NxMouse mouse;
  mouse.ResetGrabView();
}

char ZoVekView::ButtonDown(NxEvent *e) {
  if (!vek_) return 1;
  // The target is kept for the whole call: the handler may change the selection or the operation,
  // and a second receiver() could then name a different vek.
  ZoSimpleVek *r = receiver();
  if (r->controller) r->controller->basic_button_press(e);
  releaseGrabIfDestroyed(r);
  return 1;
}

char ZoVekView::ButtonMotion(NxEvent *e) {
  if (!vek_) return 1;
  // The target is worked out afresh for each event, so motion or release can reach another vek
  // than the press did if the root's state changed in between.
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
  // Button 2 is reported as not handled, even before the vek is looked at; the other paths return
  // 1.
  if (e->GetButton() == 2) return 0;
  if (!vek_) return 1;
  ZoSimpleVek *r = receiver();
  // Sensitivity is tested on the receiver, which may be the group root and not this view's own
  // vek.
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

// The controller sees the event, but its answer does not reach the caller: the result is 0 in
// either case.
long ZoVekView::DefaultEventHandler(NxEvent *e) {
  if (vek_ && vek_->controller) vek_->controller->event_handler(e);
  return 0;
}

// The position is set on the view, and only when it differs; the size goes through the vek's
// resize. Without a vek the size is therefore left alone. A null rectangle counts as success.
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
  // With no background colour set, the channels keep the Fields default of 192. hasForeground also
  // stays 0, because the foreground belongs to the vek.
  if (NxColor *bg = GetBackground()) {
    unsigned short red = 0, green = 0, blue = 0;
    bg->GetRGB(&red, &green, &blue);
    f.red = red, f.green = green, f.blue = blue;
  }
  return f;
}

// Works on a copy, so the caller's values stay as they were read. The geometry in Fields is not
// applied here.
char ZoVekView::SetFields(const Fields &in) {
  Fields f = in;
  // An old writer's -1 stands for the default border, raised.
  if (f.borderWidth == -1) {
    f.borderWidth = 1;
    f.borderType = 1;
  }
  SetBorderWidth(f.borderWidth);
  // A type no release wrote is drawn solid, as the common format reads it.
  if (f.borderType < NXBORDER_SOLID || f.borderType > NXBORDER_SUNKEN) f.borderType = NXBORDER_SOLID;
  // The range check has to come before this cast to the enum.
  SetBorderType(static_cast<NXBORDERTYPE>(f.borderType));
  shown_ = f.shown;
  SetTransparentMode(f.transparent);
  NxColor background(f.red, f.green, f.blue);
  SetBackground(&background);
  // Without a vek the foreground is dropped and the call still succeeds.
  if (f.hasForeground && vek_) {
    NxColor foreground(f.fgRed, f.fgGreen, f.fgBlue);
    vek_->set_foreground(&foreground);
  }
  return 1;
}

namespace {
// Writes the low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
void putLE32(unsigned char *out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A nested colour record: tags 1 to 3 a channel each, end item -5.
char readColor(ZoSave *save, std::uint16_t *rgb) {
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    if (tag == -5) return save->ClassEndRead();
    if (tag >= 1 && tag <= 3) {
      // Tag 1 fills rgb[0] and tag 3 fills rgb[2]. A channel without a tag keeps the value the
      // caller put there, which is how omitted defaults come back.
      if (!save->VekReadField(&rgb[tag - 1], ZO_INT, sizeof rgb[0])) return 0;
    } else if (!save->VekRead(nullptr)) {
      return 0;
    }
  }
}

// The common format's text: geometry, border, shown flag, a constant 1, the
// background and the transparency, without separators.
char saveCommon(ZoSave *save, const ZoVekView::Fields &f) {
  // The order is the format, as nothing in the text names a field. The chain stops at the first
  // failed write.
  return write_common_hex(save, f.x, 4, 16, 1) && write_common_hex(save, f.y, 4, 16, 1) &&
         write_common_hex(save, f.width, 4, 32, 0) && write_common_hex(save, f.height, 4, 32, 0) &&
         write_common_hex(save, f.borderWidth, 2, 32, 0) && write_common_hex(save, f.borderType, 2, 32, 1) &&
         write_common_hex(save, f.shown ? 1 : 0, 1, 8, 0) && write_common_hex(save, 1, 1, 8, 0) &&
         write_common_hex(save, f.red, 2, 16, 1) && write_common_hex(save, f.green, 2, 16, 1) &&
         write_common_hex(save, f.blue, 2, 16, 1) && write_common_chars(save, f.transparent ? "ff" : "00");
}

// The rest of the text after the geometry, which the vek's reader has taken
// to make the view.
char loadCommon(ZoSave *save, ZoVekView::Fields *f) {
  // Reads in the order saveCommon writes, starting at the border width. v[3] takes the constant
  // and is not used further.
  std::int64_t v[7] = {};
  char last[2] = {0, 0};
  if (!read_common_hex(save, &v[0], 2, 32, 0) || !read_common_hex(save, &v[1], 2, 32, 1) ||
      !read_common_hex(save, &v[2], 1, 8, 0) || !read_common_hex(save, &v[3], 1, 8, 0) ||
      !read_common_hex(save, &v[4], 2, 16, 0) || !read_common_hex(save, &v[5], 2, 16, 0) ||
      !read_common_hex(save, &v[6], 2, 16, 0) || !read_common_char(save, &last[0]) || !read_common_char(save, &last[1]))
    return 0;
  f->borderWidth = static_cast<std::int32_t>(v[0]);
  // A border type that names no border is damage; the plain one stands in.
  f->borderType = v[1] >= NXBORDER_SOLID && v[1] <= NXBORDER_SUNKEN ? static_cast<std::int32_t>(v[1]) : 0;
  f->shown = v[2] ? 1 : 0;
  f->red = static_cast<std::uint16_t>(v[4]);
  f->green = static_cast<std::uint16_t>(v[5]);
  f->blue = static_cast<std::uint16_t>(v[6]);
  // Only "00" means opaque; any other pair of characters turns transparency on.
  f->transparent = last[0] == '0' && last[1] == '0' ? 0 : 1;
  return 1;
}
}  // namespace

char ZoVekView::Save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  // The fields are written as text in common mode and as tagged items in native mode. Any other
  // mode, or a null storage, fails before anything is written.
  if (save && save->GetSaveMode() == ZO_COMMON_WRITE) return saveCommon(save, GetFields());
  if (!save || save->GetSaveMode() != ZO_NATIVE_WRITE) return 0;
  const Fields f = GetFields();
  unsigned char geometry[16];
  putLE32(geometry, static_cast<std::uint32_t>(f.x));
  putLE32(geometry + 4, static_cast<std::uint32_t>(f.y));
  putLE32(geometry + 8, f.width);
  putLE32(geometry + 12, f.height);
  if (!save->VekWrite(geometry, 1, ULONG{16})) return 0;
  // From here on, a value equal to its Fields default is left out, because Load starts from the
  // same defaults. Changing a default in one place alters what existing records mean.
  if (f.borderWidth != 1) {
    std::int32_t width = f.borderWidth;
    if (!save->VekWrite(&width, 2, ZO_INT)) return 0;
  }
  if (f.borderType != 0) {
    unsigned char type[4];
    putLE32(type, static_cast<std::uint32_t>(f.borderType));
    if (!save->VekWrite(type, 9, ULONG{4})) return 0;
  }
  if (f.shown) {
    char shown = 1;
    if (!save->VekWrite(&shown, 3, ZO_BOOLEAN)) return 0;
  }
  // The colour record is opened even if all its channels are default. It has its own -5, so the
  // record ends with two of them when no transparency item comes between.
  if (!save->ClassTagWrite(6)) return 0;
  const std::uint16_t rgb[3] = {f.red, f.green, f.blue};
  // Each channel differing from 192 is written under tag i + 1. For 192, 0, 300 that gives tag 2
  // with bytes 00 00 and tag 3 with bytes 2C 01.
  for (int i = 0; i < 3; ++i)
    if (rgb[i] != 192) {
      const unsigned char channel[2] = {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i] >> 8)};
      if (!save->VekWrite(const_cast<unsigned char *>(channel), i + 1, ULONG{2})) return 0;
    }
  if (!save->ClassEndWrite(-5)) return 0;
  if (f.transparent) {
    char transparent = 1;
    if (!save->VekWrite(&transparent, 8, ZO_BOOLEAN)) return 0;
  }
  return save->ClassEndWrite(-5);
}

char ZoVekView::Load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  Fields f;
  // The geometry must already have been consumed here, since loadCommon begins at the border.
  if (save && save->GetSaveMode() == ZO_COMMON_READ) return loadCommon(save, &f) && SetFields(f);
  if (!save || save->GetSaveMode() != ZO_NATIVE_READ) return 0;
  if (save->GetVersionX()) {
    // The old layout: one fixed block, then -5.
    unsigned char block[16];
    std::int32_t end = 0;
    if (!save->Read10(block, sizeof block) || !save->Read10Int(&end, 0) || end != -5) return 0;
    // Joins n bytes from offset at, lowest first, by walking down from the last one: bytes C0 00
    // give 0 and then 192.
    auto le = [&](int at, int n) {
      std::uint32_t v = 0;
      for (int i = n - 1; i >= 0; --i) v = (v << 8) | block[at + i];
      return v;
    };
    f.borderWidth = static_cast<std::int32_t>(le(0, 4));
    f.borderType = static_cast<std::int32_t>(le(4, 4));
    f.shown = static_cast<char>(block[8]);
    f.transparent = static_cast<char>(block[9]);
    f.red = static_cast<std::uint16_t>(le(10, 2));
    f.green = static_cast<std::uint16_t>(le(12, 2));
    f.blue = static_cast<std::uint16_t>(le(14, 2));
    return SetFields(f);
  }
  // Fields read before a failure are applied all the same; the others keep
  // what the view has.
  enum : unsigned { kBorder = 1, kShown = 2, kType = 4, kTransparent = 8, kBack = 16, kFore = 32 };
  // One bit for each field read completely, so that failed() can tell read values from defaults.
  unsigned read = 0;
  // Starts from the view's present state and overlays only the marked fields. With no bit set the
  // view is not touched. The result is 0 either way.
  auto failed = [&] {
    Fields g = GetFields();
    if (read & kBorder) g.borderWidth = f.borderWidth;
    if (read & kShown) g.shown = f.shown;
    if (read & kType) g.borderType = f.borderType;
    if (read & kTransparent) g.transparent = f.transparent;
    if (read & kBack) g.red = f.red, g.green = f.green, g.blue = f.blue;
    if (read & kFore) g.hasForeground = 1, g.fgRed = f.fgRed, g.fgGreen = f.fgGreen, g.fgBlue = f.fgBlue;
    else g.hasForeground = 0;
    if (read) SetFields(g);
    return char(0);
  };
  // Tags may come in any order, and a repeated one overwrites the earlier value.
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return failed();
    char ok = 1;
    unsigned field = 0;
    switch (tag) {
      case -5:
        if (!save->ClassEndRead()) return failed();
        // After a complete record, fields that were absent take their defaults and do not keep the
        // view's former values.
        return SetFields(f);
      case 2: ok = save->VekReadField(&f.borderWidth, ZO_INT, 4), field = kBorder; break;
      case 3: ok = save->VekReadField(&f.shown, ZO_BOOLEAN, 1), field = kShown; break;
      case 9: ok = save->VekReadField(&f.borderType, ZO_INT, 4), field = kType; break;
      case 8: ok = save->VekReadField(&f.transparent, ZO_BOOLEAN, 1), field = kTransparent; break;
      case 6: {
        std::uint16_t rgb[3] = {192, 192, 192};
        ok = save->DtypeRead() && readColor(save, rgb);
        // These are assigned even if the colour broke off halfway, but the bit is then not set, so
        // failed() does not use them.
        f.red = rgb[0], f.green = rgb[1], f.blue = rgb[2];
        field = kBack;
        break;
      }
      case 7: {
        std::uint16_t rgb[3] = {192, 192, 192};
        ok = save->DtypeRead() && readColor(save, rgb);
        f.hasForeground = 1;
        f.fgRed = rgb[0], f.fgGreen = rgb[1], f.fgBlue = rgb[2];
        field = kFore;
        break;
      }
      // An unknown tag is read with no destination and sets no bit, so the loop can go on to the
      // next item.
      default: ok = save->VekRead(nullptr); break;
    }
    if (!ok) return failed();
    read |= field;
  }
}
