/*
 * Prints one view as PostScript: clips for the views around it, then its background, its border
 * and its contents. PSPrintDraw() runs that sequence and Draw() has the vek display itself.
 * GetDraw() supplies the ZoPSDraw held by the canvas, which is shared between views, so an inner
 * clip it opened must be closed before the view's own graphics states end. Empty sizes are
 * reported and also passed to the canvas as an argument error.
 */
#include "print/postscript/ZoPSView.h"

#include "kernel/model/ZoSimpleVek.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxError.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxRectangle.h"

#include <algorithm>

ZoPSView::ZoPSView(int x, int y, unsigned width, unsigned height, ZoSimpleVek *vek, ZoPSCanvas *canvas)
    : ZoVekView(x, y, width, height, vek), canvas_(canvas) {
  if (!width || !height) {
    NxReportError(4, NXERRORLEVEL_3, this, "ZoPSView::ZoPSView");
  } else if (!vek || !canvas) {
    NxReportError(1, NXERRORLEVEL_3, this, "ZoPSView::ZoPSView");
  }
  // Makes the first text of this view select its font again instead of relying on one chosen
  // before.
  if (canvas_) canvas_->ClearFontCache();
}

ZoPSView::~ZoPSView() = default;

// The drawing is bound to this view and its graphic context on each call, since it may last have
// served another view. Callers get null when there is no canvas or the binding fails.
NxDraw *ZoPSView::GetDraw() {
  if (!canvas_) return nullptr;
  ZoPSDraw *d = canvas_->GetDrawing() ? canvas_->GetDrawing() : canvas_->CreateDrawing(this);
  if (!d) return nullptr;
  if (!d->SetGraphicObject(this, GetGraphicContext())) {
    canvas_->PSErrorSelect(ZoPSCanvas::kArgument, 0);
    return nullptr;
  }
  return d;
}

// Writes no "gs" of its own: the clip narrows the state the caller opened and ends with the
// caller's "gr".
bool ZoPSView::clip(int x, int y, long long w, long long h) {
  if (w <= 0 || h <= 0) {
    NxReportError(4, NXERRORLEVEL_3, this, "ZoPSView::PSClipping");
    canvas_->PSErrorSelect(ZoPSCanvas::kArgument, 0);
    return false;
  }
  return canvas_->PSCheckWrite(PSFormat("%d %d %d %d R CR\n", int(w), int(h), x, y));
}

char ZoPSView::PSPrintDraw(NxRectangle *rect) {
  if (!canvas_ || canvas_->get_error()) return 0;
  if (!rect || !rect->Width() || !rect->Height()) {
    NxReportError(4, NXERRORLEVEL_3, this, "ZoPSView::PSPrintDraw");
    canvas_->PSErrorSelect(ZoPSCanvas::kArgument, 0);
    return 0;
  }
  if (!canvas_->PSCheckWrite("gs\n")) return 0;
  NxBaseWindow *base = GetBaseWindow();
  // Successive clips intersect, so what remains visible lies inside the insets of all these views;
  // the base window itself is left out.
  for (NxView *a = canvas_->GetClipSuperView(); a && a != base; a = a->GetSuperView()) {
    NxRectangle *I = a->GetInsetRegion();
    const long long rl = rect->X(), rt = rect->Y(), rr = rl + rect->Width(), rb = rt + rect->Height();
    const long long il = I->X(), it = I->Y(), ir = il + I->Width(), ib = it + I->Height();
    const long long l = std::max(rl, il), t = std::max(rt, it), r = std::min(rr, ir), b = std::min(rb, ib);
    // With rect 0, 0, 100, 100 and an inset of 200 by 50 at 10, 10, the overlap is written: 90 by
    // 50 at 10, 10. Otherwise the whole inset is.
    const bool containsOrigin = il >= rl && il < rr && it >= rt && it < rb;
    const bool ok = (containsOrigin && r > l && b > t) ? clip(int(l), int(t), r - l, b - t)
                                                        : clip(int(il), int(it), ir - il, ib - it);
    if (!ok) return 0;
  }
  // Later paint covers earlier paint, so the background comes before the border and both before
  // the contents.
  if (!FillBackground() || !DrawBorder()) return 0;
  ZoSimpleVek *vek = GetVek();
  if (!vek || !vek->get_real_view()) return canvas_->PSCheckWrite("gr\n\n");
  // A second level holds the contents' clip, hence the two "gr" at the end.
  if (!canvas_->PSCheckWrite("gs\n")) return 0;
  NxRectangle *I = GetInsetRegion();
  if (!clip(I->X(), I->Y(), I->Width(), I->Height())) return 0;
  Draw();
  return canvas_->PSCheckWrite("gr\ngr\n\n");
}

char ZoPSView::FillBackground() {
  if (GetTransparentMode()) return 1;
  NxRectangle *r = GetRegion();
  const int b = GetBorderWidth();
  // The fill stays inside the border: 100 by 60 with a border of 2 gives 96 by 56, moved in by 2.
  const int w = int(r->Width()) - 2 * b, h = int(r->Height()) - 2 * b;
  if (w <= 0 || h <= 0) {
    NxReportError(4, NXERRORLEVEL_3, this, "ZoPSView::PSFillRectangle");
    canvas_->PSErrorSelect(ZoPSCanvas::kArgument, 0);
    return 0;
  }
  unsigned short red = 255, green = 255, blue = 255;
  if (NxColor *c = GetBackground()) c->GetRGB(&red, &green, &blue);
  const char mode = canvas_->GetPrintInf() ? canvas_->GetPrintInf()->get_color() : 1;
  std::string t = PSFormat("gs %d %d %d %d R", w, h, r->X() + b, r->Y() + b);
  // Every colour mode paints: colour as itself, black and white as white.
  if (mode == 3)
    t += PSFormat(" %.2f %.2f %.2f sc FR gr\n", red / 255.0, green / 255.0, blue / 255.0);
  else if (mode == 1)
    t += " 1.00 sg FR gr\n";
  else
    t += PSFormat(" %.2f sg FR gr\n", (0.3 * red + 0.59 * green + 0.11 * blue) / 255.0);
  return canvas_->PSCheckWrite(t);
}

char ZoPSView::DrawBorder() {
  NxRectangle *r = GetRegion();
  const int b = GetBorderWidth();
  double x = r->X(), y = r->Y(), w = r->Width(), h = r->Height();
  // A stroke is centred on its path, so the path runs along the middle of the border: width 100
  // and border 4 start 2 in and run 96.
  if (b > 0) {
    x += b / 2;
    y += b / 2;
    w -= b;
    h -= b;
  }
  if (!r->Width() || !r->Height()) {
    NxReportError(4, NXERRORLEVEL_3, this, "ZoPSView::get_ps_insetRegion");
    canvas_->PSErrorSelect(ZoPSCanvas::kArgument, 0);
    return 0;
  }
  if (w < 1 || h < 1) {
    NxReportError(4, NXERRORLEVEL_3, this, "ZoPSView::PSDrawBorder");
    canvas_->PSErrorSelect(ZoPSCanvas::kArgument, 0);
    return 0;
  }
  if (b == 0) return 1;
  const int type = GetBorderType();
  if (type == 0)
    return canvas_->PSCheckWrite(PSFormat("gs %.4lf %.4lf %.4lf %.4lf R %d 0.00 sg SR gr\n", w, h, x, y, b));
  // The other types are built from four filled trapezoids, in the order top, right, bottom, left,
  // whose slanted ends meet at the corners. For width 100 and border 2 the top runs 100 right,
  // steps in by 2 and returns 96.
  const double x1 = r->X(), y1 = r->Y(), x2 = x1 + r->Width(), y2 = y1 + r->Height();
  // Type 2 swaps light and dark: its top and left are dark, its bottom and right light.
  const bool sunken = type == 2;
  std::string t;
  t += PSFormat("gs np %.4lf %.4lf mt\n", x1, y1) + PSFormat("%.4lf 0.0000 rl\n", x2 - x1) +
       PSFormat("-%d.0000 %d.0000 rl\n", b, b) + PSFormat("-%.4lf 0.0000 rl cl\n", x2 - x1 - 2 * b) +
       (sunken ? "0.05 sg FR gr\n" : "0.95 sg FR gr\n");
  t += PSFormat("gs np %.4lf %.4lf mt\n", x2, y1) + PSFormat("0.0000 %.4lf rl\n", y2 - y1) +
       PSFormat("-%d.0000 -%d.0000 rl\n", b, b) + PSFormat("0.0000 -%.4lf rl cl\n", y2 - y1 - 2 * b) +
       (sunken ? "0.90 sg FR gr\n" : "0.10 sg FR gr\n");
  t += PSFormat("gs np %.4lf %.4lf mt\n", x2, y2) + PSFormat("-%.4lf 0.0000 rl\n", x2 - x1) +
       PSFormat("%d.0000 -%d.0000 rl\n", b, b) + PSFormat("%.4lf 0.0000 rl cl\n", x2 - x1 - 2 * b) +
       (sunken ? "0.95 sg FR gr\n" : "0.05 sg FR gr\n");
  t += PSFormat("gs np %.4lf %.4lf mt\n", x1, y2) + PSFormat("0.0000 -%.4lf rl\n", y2 - y1) +
       PSFormat("%d.0000 %d.0000 rl\n", b, b) + PSFormat("0.0000 %.4lf rl cl\n", y2 - y1 - 2 * b) +
       (sunken ? "0.10 sg FR gr\n" : "0.90 sg FR gr\n");
  return canvas_->PSCheckWrite(t);
}

char ZoPSView::Draw() {
  ZoSimpleVek *vek = GetVek();
  NxGraphicContext *gc = GetGraphicContext();
  if (!vek || !gc) return 0;
  if (!gc->beginDraw(this)) return 0;
  vek->set_Gproperties(gc);
  vek->display();
  // Must come after display() and before PSPrintDraw() writes its closing "gr", which would
  // otherwise end the inner clip instead of the view's level.
  if (ZoPSDraw *d = canvas_->GetDrawing()) d->CloseInnerClip();
  gc->endDraw();
  return 1;
}
