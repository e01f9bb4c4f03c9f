/*
 * Runs the view search, giving null when the hit is no ZoVekView.
 */
#include "tools/inspector/ZoInspSzPlView.h"

ZoInspSzPlView::~ZoInspSzPlView() = default;

ZoVekView *ZoInspSzPlView::FindViewRedef(unsigned x, unsigned y) {
  return dynamic_cast<ZoVekView *>(FindView(static_cast<int>(x), static_cast<int>(y), this));
}
