/*
 * Gives drawables their region and background, and holds the statics they share: one context, one
 * drawing object, one work buffer and an optional capture device. GetDraw binds the shared drawing
 * object to the asking drawable, so a pointer obtained earlier through another drawable now draws
 * on this one. NxWinVariableDefine replaces or clears the shared context and buffer.
 */
#include "wrapper/NxDrawableObject.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxError.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxRectangle.h"

#include <memory>

namespace {
// Built when the library is loaded, unbound; destroyed when it is unloaded.
std::unique_ptr<NxDraw> &sharedDraw() {
  // A function-local static is built on first use, so it is there even when other static
  // initialisers ask for it early.
  static std::unique_ptr<NxDraw> d(new NxDraw(nullptr, nullptr));
  return d;
}
}  // namespace

NxGraphicContext *NxDrawableObject::gc_ = nullptr;
NxDraw *NxDrawableObject::draw_ = sharedDraw().get();
NxWorkBuffer *NxDrawableObject::workBuffer_ = nullptr;
HDC NxDrawableObject::captureDevice_ = nullptr;

// The pointers aim at members of the same object, so there is nothing to free, and a plain copy
// would point into its source.
NxDrawableObject::NxDrawableObject(int x, int y, unsigned width, unsigned height)
    : backgroundStorage_(255, 255, 255),
      regionStorage_(x, y, width, height),
      background_(&backgroundStorage_),
      region_(&regionStorage_) {}

NxDrawableObject::~NxDrawableObject() = default;

NxObject *NxDrawableObject::Copy() { return nullptr; }

NxGraphicContext *NxDrawableObject::GetGraphicContext() {
  if (!gc_) gc_ = new NxGraphicContext;
  return gc_;
}

NxColor *NxDrawableObject::GetBackground() { return background_; }

char NxDrawableObject::Move(int x, int y) {
  // The accessors return references, so these assignments change the region in place.
  region_->X() = x;
  region_->Y() = y;
  return 1;
}

char NxDrawableObject::Resize(unsigned width, unsigned height) {
  region_->Width() = width;
  region_->Height() = height;
  return 1;
}

char NxDrawableObject::SetBackground(NxColor *color) {
  if (!color) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxDrawableObject::SetBackground");
    return 0;
  }
  *background_ = *color;
  return 1;
}

NxRectangle *NxDrawableObject::GetRegion() { return region_; }
// The same rectangle as the region here; being virtual, it can be narrowed by a derived class.
NxRectangle *NxDrawableObject::GetInsetRegion() { return region_; }

NxDraw *NxDrawableObject::GetDraw() {
  // draw_ can still be null if this runs before the static above has been initialised.
  if (!draw_) draw_ = sharedDraw().get();
  draw_->SetGraphicObject(this, GetGraphicContext());
  return draw_;
}

HDC NxDrawableObject::GetDevice(int *kind) {
  if (captureDevice_) {
    if (kind) *kind = 3;
    return captureDevice_;
  }
  if (kind) *kind = 0;
  HWND w = GetBaseWindowHandle();
  return w ? pf::getDC(w) : nullptr;
}

char NxDrawableObject::ContainsPoint(int x, int y) { return region_->ContainsPoint(x, y); }

// The context is static, so this changes it for all drawables; the previous one is not deleted.
char NxDrawableObject::SetGraphicContext(NxGraphicContext *gc) {
  gc_ = gc;
  return 1;
}

void NxWinVariableDefine(char create) {
  // Nothing else owns the previous context and buffer, and a deleted one
  // must not stay reachable through the statics.
  delete NxDrawableObject::gc_;
  delete NxDrawableObject::workBuffer_;
  NxDrawableObject::gc_ = nullptr;
  NxDrawableObject::workBuffer_ = nullptr;
  if (create) {
    NxDrawableObject::gc_ = new NxGraphicContext;
    NxDrawableObject::workBuffer_ = new NxWorkBuffer;
  }
  // The shared drawing object may still hold the deleted context, so it is unbound until the next
  // GetDraw.
  if (NxDraw *d = NxDrawableObject::draw_) {
    d->drawable_ = nullptr;
    d->gc_ = nullptr;
  }
}
