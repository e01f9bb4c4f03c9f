/*
 * Couples a bitmap, held by an NxImage, with a graphic context that stays open on it and an NxDraw
 * working through that context. Both constructors create these three helpers before anything can
 * fail, so a canvas whose bitmap could not be made still has them and can be destroyed normally.
 * The bitmap has to be stored in the image before beginOwnDrawing, since GetDevice builds its
 * device from it. Copying out goes through the image, which draws itself onto the target.
 */
#include "wrapper/NxCanvas.h"

#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxError.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxImage.h"
#include "wrapper/NxRectangle.h"

NxCanvas::NxCanvas(int x, int y, unsigned width, unsigned height) : NxDrawableObject(x, y, width, height) {
  c_.gc = new NxGraphicContext;
  c_.image = new NxImage;
  c_.draw = new NxDraw(this, c_.gc);
  if (width == 0 || height == 0) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxCanvas::NxCanvas");
    return;
  }
  HBITMAP bitmap = pf::createBitmap(int(width), int(height), pf::screenDepth());
  if (!bitmap) {
    NxReportError(3, NXERRORLEVEL_3, this, "NxCanvas::NxCanvas");
    return;
  }
  // A new bitmap has no defined content, so it starts out white.
  pf::fillBitmap(bitmap, pf::rgb(255, 255, 255));
  c_.image->d_.bitmap = bitmap;
  c_.image->d_.width = width;
  c_.image->d_.height = height;
  beginOwnDrawing();
}

// Opens the context on this canvas and clips it to the canvas region. The context owns its current
// region, so the previous one is deleted before being replaced. If beginDraw fails, the regions
// are left alone.
void NxCanvas::beginOwnDrawing() {
  if (!c_.gc->beginDraw(this)) return;
  NxRectangle *r = GetRegion();
  HRGN clip = pf::createRectRgn(r->X(), r->Y(), r->X() + int(r->Width()), r->Y() + int(r->Height()));
  if (c_.gc->currentRegion_) pf::deleteRgn(c_.gc->currentRegion_);
  c_.gc->currentRegion_ = clip;
  c_.gc->device_->selectClipRgn(clip);
  c_.gc->SetDefaultRgn();
}

NxCanvas::NxCanvas(const NxCanvas &other)
    : NxDrawableObject(const_cast<NxCanvas &>(other).GetRegion()->X(), const_cast<NxCanvas &>(other).GetRegion()->Y(),
                       const_cast<NxCanvas &>(other).GetRegion()->Width(),
                       const_cast<NxCanvas &>(other).GetRegion()->Height()) {
  auto &source = const_cast<NxCanvas &>(other);
  SetBackground(source.GetBackground());
  // Copying the context, rather than making a new one, carries the source's drawing settings over.
  c_.gc = static_cast<NxGraphicContext *>(source.c_.gc->Copy());
  c_.image = new NxImage;
  c_.draw = new NxDraw(this, c_.gc);
  const unsigned w = source.c_.image->d_.width, h = source.c_.image->d_.height;
  // A source without a bitmap yields a copy without one, and no error is reported.
  if (!source.c_.image->d_.bitmap || w == 0 || h == 0) return;
  HBITMAP bitmap = pf::createBitmap(int(w), int(h), pf::screenDepth());
  if (!bitmap) {
    NxReportError(3, NXERRORLEVEL_3, this, "NxCanvas::NxCanvas");
    return;
  }
  c_.image->d_.bitmap = bitmap;
  c_.image->d_.width = w;
  c_.image->d_.height = h;
  beginOwnDrawing();
  // The source draws onto the new canvas, so this canvas must already be open for drawing. The
  // full area is covered, which is why no white fill is needed.
  source.Draw(this, 0, 0, w, h, 0, 0);
}

NxCanvas::~NxCanvas() {
  // The handle is null if drawing never began. Otherwise drawing ends before the bitmap's image is
  // deleted, and NxDraw goes before the context it points to.
  if (c_.gc->GetGCHandle()) {
    c_.gc->ResetDefaultRgn();
    c_.gc->endDraw();
  }
  delete c_.image;
  delete c_.draw;
  delete c_.gc;
}

NxObject *NxCanvas::Copy() {
  return new NxCanvas(*this);
}

NxGraphicContext *NxCanvas::GetGraphicContext() { return c_.gc; }
NxDraw *NxCanvas::GetDraw() { return c_.draw; }

HDC NxCanvas::GetDevice(int *kind) {
  if (kind) *kind = 2;
  return pf::createBitmapDC(c_.image->d_.bitmap);
}

char NxCanvas::Draw(NxDrawableObject *drawable, int x, int y) {
  c_.image->draw(drawable, x, y);
  return 1;
}

char NxCanvas::Draw(NxDrawableObject *drawable, int x, int y, unsigned width, unsigned height, int sourceX,
                    int sourceY) {
  if (!drawable) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxCanvas::Draw");
    return 0;
  }
  // Limits the copied size to the bitmap: asking for 500 columns of a 200-wide canvas copies 200.
  // The offsets are passed on unchanged.
  if (width > c_.image->d_.width) width = c_.image->d_.width;
  if (height > c_.image->d_.height) height = c_.image->d_.height;
  return c_.image->draw(drawable, x, y, width, height, sourceX, sourceY);
}

char NxCanvas::Resize(unsigned width, unsigned height) {
  if (width == 0 || height == 0 || !c_.image->d_.bitmap) {
    NxReportError(4, NXERRORLEVEL_3, this, "NxCanvas::Resize");
    return 0;
  }
  // The image is resized first, and the drawable's own size follows only on success, so a failure
  // leaves both at the old size.
  if (!c_.image->Resize(width, height)) {
    NxReportError(3, NXERRORLEVEL_3, this, "NxCanvas::Resize");
    return 0;
  }
  NxDrawableObject::Resize(width, height);
  return 1;
}
