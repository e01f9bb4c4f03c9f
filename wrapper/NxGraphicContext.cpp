/*
 * Keeps drawing attributes and a clip, and puts them on a device while a drawing is open.
 * beginDraw takes a device from the drawable or, when one is already open, stacks the present
 * state and goes on with the same device; endDraw unstacks that state or, at the outermost level,
 * gives the device up and resets the attributes. Setters store their value and pass it on only
 * while a device is open. For clipping, workRegion_ holds the clip area as placed, currentRegion_
 * the clip in force and defaultRegion_ the one that clearing goes back to.
 */
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxDrawableObject.h"
#include "wrapper/NxError.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxRectangle.h"

#include <cmath>
#include <utility>

namespace {

// Indexed by draw mode, as is kPenRop: entry n of both must serve the same mode n, so they change
// together.
constexpr std::uint32_t kFillRop[16] = {
    0x00000042u, 0x00a000c9u, 0x00500325u, 0x00f00021u, 0x000a0329u, 0x00aa0029u, 0x005a0049u, 0x00fa0089u,
    0x005f00e9u, 0x00a50065u, 0x00550009u, 0x00f50225u, 0x000f0001u, 0x00af0229u, 0x000500a9u, 0x00ff0062u,
};

constexpr int kPenRop[16] = {
    pf::r2::Black,      pf::r2::MaskPen,     pf::r2::MaskPenNot, pf::r2::CopyPen,     pf::r2::MaskNotPen, pf::r2::Nop,
    pf::r2::XorPen,     pf::r2::MergePen,    pf::r2::NotMaskPen, pf::r2::NotXorPen,   pf::r2::Not,        pf::r2::MergePenNot,
    pf::r2::NotCopyPen, pf::r2::MergeNotPen, pf::r2::NotMergePen, pf::r2::White,
};

// Adds a half and truncates toward zero: 2.5 gives 3, 2.4 gives 2, but -1.7 gives -1.
int roundHalf(double v) { return int(std::trunc(v + 0.5)); }

HRGN copyRegion(HRGN r) { return r ? pf::createRgnCopy(r) : nullptr; }

}  // namespace

std::uint32_t ConvertDrawMode(NXDRAWMODETYPE mode) {
  return (mode >= 0 && mode <= 15) ? kFillRop[mode] : kFillRop[NXDRAWMODE_COPY];
}

int NxPenRasterMode(NXDRAWMODETYPE mode) { return (mode >= 0 && mode <= 15) ? kPenRop[mode] : pf::r2::CopyPen; }

// A saved state of nested drawing.
struct NxGraphicContext::State {
  // The device is not stored, because nested drawings share it. The attributes, clip area and
  // regions are copies the state owns; it has no destructor, so whoever unstacks it must free them
  // or take them over.
  NxLineAttr *line;
  NxColor *foreground;
  NxColor *background;
  NxFont *font;
  NXDRAWMODETYPE drawMode;
  NXBACKMODETYPE backMode;
  // Neither copied nor freed; it must outlive the nested drawing, since restore_gc calls it.
  NxDrawableObject *drawable;
  std::int32_t kind;
  double scaleX, scaleY;
  std::int32_t originX, originY;
  NxArea *clipArea;
  HRGN defaultRegion;
  HRGN currentRegion;
  State *next;
};

NxGraphicContext::NxGraphicContext()
    : lineAttr_(new NxLineAttr(1, NXLINESTYLE_SOLID)),
      foreground_(new NxColor(0, 0, 0)),
      background_(new NxColor(255, 255, 255)),
      font_(new NxFont("", 0, 0)) {}

NxGraphicContext::~NxGraphicContext() {
  // Open drawings are ended first, nested ones before the outermost, so the device drops the pen,
  // brush and font before they are freed below.
  if (drawable_) {
    while (saved_) endDraw();
    endDraw();
  }
  while (saved_) {
    State *s = saved_;
    saved_ = s->next;
    delete s->line;
    delete s->foreground;
    delete s->background;
    delete s->font;
    delete s->clipArea;
    if (s->defaultRegion) pf::deleteRgn(s->defaultRegion);
    if (s->currentRegion) pf::deleteRgn(s->currentRegion);
    delete s;
  }
  delete lineAttr_;
  delete foreground_;
  delete background_;
  delete font_;
  delete clipArea_;
  pf::deletePen(pen_);
  pf::deleteBrush(brush_);
  for (HRGN r : {workRegion_, currentRegion_, defaultRegion_})
    if (r) pf::deleteRgn(r);
  for (HRGN r : spareRegions_)
    if (r) pf::deleteRgn(r);
}

// The copy gets attributes, placement and regions but no device, pen, brush or saved states, and
// it shares the drawable pointer.
NxObject *NxGraphicContext::Copy() {
  auto *c = new NxGraphicContext;
  *c->lineAttr_ = *lineAttr_;
  *c->foreground_ = *foreground_;
  *c->background_ = *background_;
  delete c->font_;
  c->font_ = new NxFont(font_->GetFontName(), font_->GetFontSize(), font_->style_);
  c->drawMode_ = drawMode_;
  c->backMode_ = backMode_;
  c->deviceKind_ = deviceKind_;
  c->drawable_ = drawable_;
  c->printScaleX_ = printScaleX_;
  c->printScaleY_ = printScaleY_;
  // The copy places a print where its original does.
  c->printOriginX_ = printOriginX_;
  c->printOriginY_ = printOriginY_;
  c->currentRegion_ = copyRegion(currentRegion_);
  c->defaultRegion_ = copyRegion(defaultRegion_);
  c->clipArea_ = clipArea_ ? static_cast<NxArea *>(clipArea_->Copy()) : nullptr;
  return c;
}

// The context keeps one pen and one brush of its own from one drawing to the
// next and gives them the new attributes in place: a repaint then allocates
// none per view. They are selected into no other device once a drawing ends.
HPEN NxGraphicContext::ownPen(NxColor *color) {
  // Style 0 is the solid pen drawn inside the frame of the figure.
  const int style = lineAttr_->GetStyle() == NXLINESTYLE_SOLID ? pf::ps::InsideFrame : int(lineAttr_->GetStyle());
  if (!pen_) pen_ = pf::createPen(style, int(lineAttr_->GetWidth()), color->GetColor());
  else *pen_ = pf::Pen{style, int(lineAttr_->GetWidth()), color->GetColor(), false};
  return pen_;
}

// One brush serves both colours, whichever was asked for last: SetGCAttribute gives it the
// background, SetForeground the foreground.
HBRUSH NxGraphicContext::ownBrush(NxColor *color) {
  if (!brush_) brush_ = pf::createSolidBrush(color->GetColor());
  else *brush_ = pf::Brush{false, color->GetColor(), false};
  return brush_;
}

// A spare comes back with its old shape, so the caller must overwrite it before use.
HRGN NxGraphicContext::takeRegion() {
  for (HRGN &r : spareRegions_)
    if (r) return std::exchange(r, nullptr);
  return pf::createRectRgn(0, 0, 0, 0);
}

// The region may be handed out again by the next takeRegion, so the caller must clear or replace
// its own pointer. With no free slot it is deleted.
void NxGraphicContext::dropRegion(HRGN r) {
  if (!r) return;
  for (HRGN &spare : spareRegions_)
    if (!spare) {
      spare = r;
      return;
    }
  pf::deleteRgn(r);
}

HRGN NxGraphicContext::copyOwnRegion(HRGN r) {
  if (!r) return nullptr;
  HRGN c = takeRegion();
  pf::combineRgn(c, r, nullptr, pf::rgn::Copy);
  return c;
}

char NxGraphicContext::SetDrawMode(NXDRAWMODETYPE mode) {
  drawMode_ = mode;
  if (device_) device_->setROP2(NxPenRasterMode(mode));
  return 1;
}

char NxGraphicContext::SetBackgroundMode(NXBACKMODETYPE mode) {
  if (mode != NXBACKMODE_OPAQUE && mode != NXBACKMODE_TRANSPARENT) return 0;
  backMode_ = mode;
  if (device_) device_->setBkMode(mode == NXBACKMODE_OPAQUE ? pf::bk::Opaque : pf::bk::Transparent);
  return 1;
}

char NxGraphicContext::SetLineAttr(NxLineAttr *attr) {
  if (!attr) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxGraphicContext::SetLineAttr");
    return 0;
  }
  lineAttr_->SetLineAttr(attr->GetWidth(), attr->GetStyle());
  if (device_) device_->selectPen(ownPen(foreground_));
  return 1;
}

char NxGraphicContext::SetForeground(NxColor *color) {
  if (!color) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxGraphicContext::SetForeground");
    return 0;
  }
  *foreground_ = *color;
  if (device_) {
    device_->selectPen(ownPen(foreground_));
    device_->selectBrush(ownBrush(foreground_));
    device_->setTextColor(foreground_->GetColor());
  }
  return 1;
}

char NxGraphicContext::SetBackground(NxColor *color) {
  if (!color) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxGraphicContext::SetBackground");
    return 0;
  }
  *background_ = *color;
  if (device_) device_->setBkColor(background_->GetColor());
  return 1;
}

char NxGraphicContext::SetFont(NxFont *font) {
  if (!font) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxGraphicContext::SetFont");
    return 0;
  }
  // The new font is made and selected before the old one goes. That keeps a freed font off the
  // device, lets font be font_ itself, and for an equal key takes the cache count from 1 to 2 and
  // back, so the platform font is not remade.
  auto *next = new NxFont(font->GetFontName(), font->GetFontSize(), font->style_);
  if (device_) {
    selectedFont_ = next->GetHFont();
    device_->selectFont(selectedFont_);
  }
  delete font_;
  font_ = next;
  return 1;
}

// ---- clip --------------------------------------------------------------------

namespace {
// The device's present clip (its whole surface when it has none), in
// logical coordinates.
void deviceClipInto(HDC device, HRGN out) {
  if (!device->getClipRgn(out)) {
    const pf::Rect b = device->clipBounds();
    pf::setRectRgn(out, b.left, b.top, b.right, b.bottom);
  }
  pf::offsetRgn(out, device->origin().x, device->origin().y);
}
}  // namespace

// Regions are kept in logical coordinates but the device clips in its own, so this shift follows
// the selecting of a region. With a scroll of 0,100 a region at y 100 to 150 clips y 0 to 50, the
// reverse of the offset deviceClipInto adds.
void NxGraphicContext::moveDeviceClip() {
  if (!device_ || printPlacement()) return;
  int sx = 0, sy = 0;
  NxBaseScroll(&sx, &sy);
  device_->offsetClipRgn(-sx, -sy);
}

// Narrows currentRegion_ by the clip area and selects it. Since each call intersects, a second
// area cannot widen the first; SetClipRegion(nullptr) goes back to the default. Without a drawable
// the area is just stored.
void NxGraphicContext::applyClipArea() {
  NxArea *area = clipArea_;
  if (!area || !drawable_) return;
  NxRectangle *inner = drawable_->GetInsetRegion();
  const int ix = inner ? inner->X() : 0, iy = inner ? inner->Y() : 0;
  auto *rect = dynamic_cast<NxRectangle *>(area);
  const double w = rect ? double(rect->Width()) : 0.0, h = rect ? double(rect->Height()) : 0.0;
  const int ax = area->X(), ay = area->Y();
  if (!workRegion_) workRegion_ = pf::createRectRgn(0, 0, 0, 0);
  if (area->region_) {
    // The region lies in the same coordinates as the area's rectangle, so it
    // moves with the inner origin just as a plain rectangle does.
    pf::combineRgn(workRegion_, area->region_, nullptr, pf::rgn::Copy);
    // Shifts from the area's own corner to its scaled one: x 10, scale 4 and print origin 100 give
    // 100 + 40 - 10 = 130, so the corner lands on 140.
    if (printPlacement())
      pf::offsetRgn(workRegion_, printOriginX_ + roundHalf(ax * printScaleX_) - ax,
                    printOriginY_ + roundHalf(ay * printScaleY_) - ay);
    else
      pf::offsetRgn(workRegion_, ix, iy);
  } else if (printPlacement()) {
    const int left = printOriginX_ + roundHalf(ax * printScaleX_);
    const int top = printOriginY_ + roundHalf(ay * printScaleY_);
    // The far edge is summed before truncating and gets 1 more, so a partly covered last unit
    // stays inside: x 10, width 5, scale 1.5 and origin 0 give left 15 and right trunc(23.5) = 23.
    const int right = printOriginX_ + int(std::trunc(w * printScaleX_ + ax * printScaleX_ + 1));
    const int bottom = printOriginY_ + int(std::trunc(h * printScaleY_ + ay * printScaleY_ + 1));
    pf::setRectRgn(workRegion_, left, top, right, bottom);
  } else {
    const int left = ix + ax, top = iy + ay;
    pf::setRectRgn(workRegion_, left, top, left + int(w), top + int(h));
  }
  if (device_) {
    if (!currentRegion_) {
      currentRegion_ = pf::createRectRgn(0, 0, 0, 0);
      deviceClipInto(device_, currentRegion_);
    }
    pf::combineRgn(currentRegion_, currentRegion_, workRegion_, pf::rgn::And);
    device_->selectClipRgn(currentRegion_);
    moveDeviceClip();
  }
}

char NxGraphicContext::SetClipRegion(NxArea *area) {
  if (!area) {
    if (device_) {
      // Must come first, because deviceClipInto below reads the clip back from the device and
      // would otherwise still find the old area's.
      device_->selectClipRgn(defaultRegion_);
      if (!currentRegion_) currentRegion_ = pf::createRectRgn(0, 0, 0, 0);
      if (defaultRegion_)
        pf::combineRgn(currentRegion_, defaultRegion_, nullptr, pf::rgn::Copy);
      else
        deviceClipInto(device_, currentRegion_);
      moveDeviceClip();
    }
    if (workRegion_) pf::deleteRgn(workRegion_);
    workRegion_ = nullptr;
    delete clipArea_;
    clipArea_ = nullptr;
    return 1;
  }
  // Copied before the old one is deleted, so passing clipArea_ itself works; the caller keeps its
  // area.
  NxArea *copy = static_cast<NxArea *>(area->Copy());
  delete clipArea_;
  clipArea_ = copy;
  applyClipArea();
  return 1;
}

void NxGraphicContext::SetDefaultRgn() {
  dropRegion(defaultRegion_);
  defaultRegion_ = copyOwnRegion(currentRegion_);
  applyClipArea();
}

void NxGraphicContext::ResetDefaultRgn() {
  // Done while defaultRegion_ is still set, so the clip in force returns to that region; only a
  // later clearing falls back to the device's whole surface.
  SetClipRegion(nullptr);
  dropRegion(defaultRegion_);
  defaultRegion_ = nullptr;
}

// ---- drawing -----------------------------------------------------------------

char NxGraphicContext::beginDraw(NxDrawableObject *drawable) {
  if (!drawable) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxGraphicContext::beginDraw");
    return 0;
  }
  if (!device_) {
    int kind = 0;
    HDC device = drawable->GetDevice(&kind);
    if (!device) {
      NxReportError(3, NXERRORLEVEL_3, this, "NxGraphicContext::beginDraw");
      return 0;
    }
    device_ = device;
    deviceKind_ = kind;
    int sx = 0, sy = 0;
    // Only kinds 0 and 3 draw in scrolled coordinates; the others get the origin 0,0.
    if (kind == 0 || kind == 3) NxBaseScroll(&sx, &sy);
    device_->setOrigin(pf::Point{sx, sy});
  } else if (deviceKind_ != 2) {
    // Must come before drawable_ changes, as the saved state has to name the outer drawable. Kind
    // 2 is not stacked: beginning again just switches the drawable and reapplies the attributes.
    save_gc();
  }
  if (!font_) font_ = new NxFont("", 0, 0);
  drawable_ = drawable;
  SetGCAttribute();
  return 1;
}

void NxGraphicContext::SetGCAttribute() {
  if (!device_) return;
  if (!currentRegion_) {
    currentRegion_ = takeRegion();
    deviceClipInto(device_, currentRegion_);
  }
  device_->selectPen(ownPen(foreground_));
  device_->selectBrush(ownBrush(background_));
  device_->setTextColor(foreground_->GetColor());
  selectedFont_ = font_->GetHFont();
  device_->selectFont(selectedFont_);
  device_->setBkMode(backMode_ == NXBACKMODE_OPAQUE ? pf::bk::Opaque : pf::bk::Transparent);
  device_->setROP2(NxPenRasterMode(drawMode_));
}

// Leaves the font and defaultRegion_ alone, so both carry over to the next drawing.
void NxGraphicContext::ResetGCAttribute() {
  if (device_) {
    device_->selectPen(pf::stock::whitePen());
    device_->selectBrush(pf::stock::whiteBrush());
  }
  dropRegion(currentRegion_);
  currentRegion_ = nullptr;
  delete clipArea_;
  clipArea_ = nullptr;
  foreground_->SetColor(pf::rgb(0, 0, 0));
  background_->SetColor(pf::rgb(255, 255, 255));
  lineAttr_->SetLineAttr(1, NXLINESTYLE_SOLID);
  backMode_ = NXBACKMODE_OPAQUE;
  drawMode_ = NXDRAWMODE_COPY;
}

void NxGraphicContext::endDraw() {
  if (!saved_ && device_) {
    // A kept capture device must not go on naming this context's pen,
    // brush and font once they are freed.
    device_->selectPen(pf::stock::blackPen());
    device_->selectBrush(pf::stock::whiteBrush());
    device_->selectFont(nullptr);
    device_->selectClipRgn(nullptr);
    // Kind 0 goes back to the base window, kind 3 stays alive for further use, and the rest are
    // deleted.
    switch (deviceKind_) {
      case 0: pf::releaseDC(GetBaseWindowHandle(), device_); break;
      case 3: break;
      default: pf::deleteDC(device_); break;
    }
    device_ = nullptr;
    drawable_ = nullptr;
    selectedFont_ = nullptr;
  }
  if (deviceKind_ != 2 && saved_)
    restore_gc();
  else
    ResetGCAttribute();
}

// The nested drawing goes on with the present attributes and clip; copies are stored, so its
// changes leave the outer values intact.
void NxGraphicContext::save_gc() {
  auto *s = new State;
  s->line = new NxLineAttr(*lineAttr_);
  s->foreground = static_cast<NxColor *>(foreground_->Copy());
  s->background = static_cast<NxColor *>(background_->Copy());
  s->font = new NxFont(font_->GetFontName(), font_->GetFontSize(), font_->style_);
  s->drawMode = drawMode_;
  s->backMode = backMode_;
  s->drawable = drawable_;
  s->kind = deviceKind_;
  s->scaleX = printScaleX_;
  s->scaleY = printScaleY_;
  s->originX = printOriginX_;
  s->originY = printOriginY_;
  s->clipArea = clipArea_ ? static_cast<NxArea *>(clipArea_->Copy()) : nullptr;
  s->defaultRegion = copyRegion(defaultRegion_);
  s->currentRegion = copyRegion(currentRegion_);
  s->next = saved_;
  saved_ = s;
}

void NxGraphicContext::restore_gc() {
  State *s = saved_;
  if (!s) return;
  saved_ = s->next;
  drawable_ = s->drawable;
  // The setters also pass each value to the device, which swapping pointers would not. They copy,
  // so the state's line, colours and font are freed at the end, while its regions and clip area
  // are taken over.
  SetLineAttr(s->line);
  SetForeground(s->foreground);
  SetBackground(s->background);
  SetFont(s->font);
  SetDrawMode(s->drawMode);
  SetBackgroundMode(s->backMode);
  deviceKind_ = s->kind;
  printScaleX_ = s->scaleX;
  printScaleY_ = s->scaleY;
  printOriginX_ = s->originX;
  printOriginY_ = s->originY;
  if (currentRegion_) pf::deleteRgn(currentRegion_);
  currentRegion_ = s->currentRegion;
  if (device_) {
    device_->selectClipRgn(currentRegion_);
    moveDeviceClip();
  }
  if (defaultRegion_) pf::deleteRgn(defaultRegion_);
  defaultRegion_ = s->defaultRegion;
  delete clipArea_;
  clipArea_ = s->clipArea;
  if (drawable_) drawable_->GetDraw();
  delete s->line;
  delete s->foreground;
  delete s->background;
  delete s->font;
  delete s;
}
