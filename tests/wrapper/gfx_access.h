#pragma once
// Shared helpers of the drawing tests: an error recorder and a window-backed
// drawable, plus white-box access to the drawing classes.
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxDrawableObject.h"
#include "wrapper/NxError.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxGraphicContext.h"

#include <string>
#include <vector>

struct NxTestAccess {
  static COLORREF value(NxColor *c) { return c->GetColor(); }
  static HFONT font(NxFont *f) { return f->GetHFont(); }
  static char begin(NxGraphicContext *gc, NxDrawableObject *d) { return gc->beginDraw(d); }
  static void end(NxGraphicContext *gc) { gc->endDraw(); }
  static HRGN currentRegion(NxGraphicContext *gc) { return gc->currentRegion_; }
  static void setPrintScale(NxGraphicContext *gc, double sx, double sy) {
    gc->printScaleX_ = sx;
    gc->printScaleY_ = sy;
  }
};

namespace zogfx {

// Records every reported error while it lives.
class ErrorRecorder : public NxAction {
 public:
  struct Seen {
    unsigned code, level;
    NxObject *object;
    std::string name;
  };
  ErrorRecorder() { NxGetErrorInstance()->SetErrorHandle(this); }
  ~ErrorRecorder() override { NxGetErrorInstance()->ResetErrorHandle(); }
  char Execute(void *argument) override {
    NxError *e = NxGetErrorInstance();
    seen.push_back({e->GetErrorCode(), unsigned(e->GetErrorLevel()), static_cast<NxObject *>(argument),
                    e->GetMessageName() ? e->GetMessageName() : ""});
    return 1;
  }
  std::vector<Seen> seen;
};

}  // namespace zogfx
