/*
 * Answers key-state questions, passes the keyboard grab on to the base window, and draws or erases
 * a text caret while the input method's composition window moves with it. SetCaret only stores
 * shape and height; SetKeyboardCaretXY draws them, and ClearKeyboardCaret works out the covered
 * rectangle again from the same two fields. A caret must therefore be cleared at the point where
 * it was drawn, and before its shape or height is changed. The last placement and font of the
 * composition window are shared by every NxKeyboard object.
 */
#include "wrapper/NxKeyboard.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxError.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxRectangle.h"

#include "platform/base/text.h"
#include "platform/window/window.h"

#include <string>

namespace {

// The composition window's last placement, kept for the process so that an
// unchanged placement is not given to the input method again.
struct Composition {
  int style = pf::cfs::Default;
  pf::Point point;
  // The font last given to it.
  std::string face;
  std::int32_t height = 0;
  // Matches neither 0 nor 1, so the first upright or bold font is sent to the input method
  // whatever its height.
  int fontStyle = -1;
} composition;

bool keyDown(unsigned key) { return (pf::keyState(key) & 0x8000) != 0; }

// mode pf::cfs::Point follows the caret at (px, py), base-window coordinates;
// pf::cfs::Default returns the window to the platform's place.
void placeCompositionWindow(int mode, int px, int py) {
  if (!pf::isJapanese()) return;
  if (mode == pf::cfs::Default && composition.style == pf::cfs::Default) return;
  HWND w = NxGWrap::GetBaseWindowHandle();
  // Leaving here does not touch the remembered placement, so a later call with the focus back
  // still sends its position.
  if (!w || pf::focusWindow() != w || !pf::hasInputContext(w)) return;
  pf::Point at;
  if (mode == pf::cfs::Point) {
    NxBaseWindow *base = NxGWrap::GetBaseWindow();
    NxGraphicContext *gc = base ? base->GetGraphicContext() : nullptr;
    NxFont *font = gc ? gc->GetFont() : nullptr;
    std::int32_t lineHeight = 0;
    if (font) {
      lineHeight = font->GetFontSize();
      const int style = font->GetStyle();
      const char *face = font->GetFontName() ? font->GetFontName() : "";
      // Italic faces leave the composition font as it was.
      if ((style == 0 || style == 1) &&
          (style != composition.fontStyle || lineHeight != composition.height || composition.face != face)) {
        composition.face = face;
        composition.height = lineHeight;
        composition.fontStyle = style;
        pf::setCompositionFont(w, face, lineHeight, style == 1 ? 700 : 400);
      }
    }
    // The composition stands one line above the caret's point.
    int sx, sy;
    NxBaseScroll(&sx, &sy);
    // Turns base-window coordinates into scrolled ones and goes up by the font size. A caret at
    // (50, 100) with scroll (0, 20) and font size 16 gives (50, 64). Without a font the height is
    // 0 and only the scroll counts.
    at = pf::Point{px - sx, py - (lineHeight + sy)};
    // Stands after the font step, so a changed font still reaches the input method when the point
    // is the same. After a return to the default place the same point is sent again.
    if (composition.style == pf::cfs::Point && at.x == composition.point.x && at.y == composition.point.y) return;
  }
  composition.style = mode;
  composition.point = at;
  pf::setCompositionWindow(w, mode, at);
}


}  // namespace

NxKeyboard::NxKeyboard() = default;
NxKeyboard::NxKeyboard(const NxKeyboard &other)
    : NxSensor(other), caretType_(other.caretType_), caretHeight_(other.caretHeight_) {}
NxKeyboard::~NxKeyboard() = default;

char NxKeyboard::IsKeyPressed(unsigned key) {
  if (key == 0) {
    // Tries the key codes 0 to 0x91 and stops at the first one that is down.
    for (unsigned k = 0; k < 0x92; ++k)
      if (keyDown(k)) return 1;
    return 0;
  }
  if (key < 128) {
    const std::int16_t typed = pf::keyForChar(static_cast<char>(key));
    if (typed == -1) return 0;
    // The key that types the character, with the shift keys it needs.
    const unsigned shifts = (static_cast<std::uint16_t>(typed) >> 8) & 0xFF;
    // Only the shift keys that the character needs are tested; others held down as well do not
    // matter. A typed value of 0x0141 asks for Shift together with key 0x41.
    if ((shifts & 1) && !keyDown(pf::vk::Shift)) return 0;
    if ((shifts & 2) && !keyDown(pf::vk::Control)) return 0;
    if ((shifts & 4) && !keyDown(pf::vk::Menu)) return 0;
    return keyDown(static_cast<unsigned>(typed) & 0xFF);
  }
  // 128 to 255 name neither a character nor a key code here and count as not pressed. Key codes
  // start at 256, so 321 asks for key 0x41.
  if (key < 256) return 0;
  return keyDown(key - 256);
}

char NxKeyboard::SetGrabView(NxView *view) {
  if (!view) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxKeyboard::SetGrabView");
    return 0;
  }
  NxBaseWindow *base = GetBaseWindow();
  if (!base) return 0;
  // The view is stored in the base window and not in this object, so all keyboards with that base
  // window see the same grab.
  base->KeyboardGrabView() = view;
  return 1;
}

char NxKeyboard::ResetGrabView() {
  NxBaseWindow *base = GetBaseWindow();
  if (!base || !base->KeyboardGrabView()) return 0;
  base->KeyboardGrabView() = nullptr;
  return 1;
}

const NxView *NxKeyboard::GetGrabView() {
  NxBaseWindow *base = GetBaseWindow();
  return base ? base->KeyboardGrabView() : nullptr;
}

char NxKeyboard::SetCaret(NXCARETTYPE type, unsigned height) {
  // A refused type leaves both shape and height as they were. Height 0 is accepted: nothing is
  // drawn then, but the composition window still follows the caret.
  if (type < 0 || type > 5) return 0;
  caretType_ = type;
  caretHeight_ = height;
  return 1;
}

char NxKeyboard::SetKeyboardCaretXY(NxView *view, int x, int y) {
  if (!view) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxKeyboard::SetKeyboardCaretXY");
    return 0;
  }
  NxRectangle *inset = view->GetInsetRegion();
  const int px = inset->X() + x, py = inset->Y() + y;
  // The test uses base-window coordinates, while the drawing below uses the view's own x and y. A
  // point outside the inner area moves and draws nothing.
  if (!inset->ContainsPoint(px, py)) return 0;
  placeCompositionWindow(pf::cfs::Point, px, py);
  if (caretHeight_ == 0) return 1;
  // Drawn into the window with the view's drawing object, in copy mode and a
  // thin solid line, so the views in front and the clip hold as for any
  // drawing; the context's own settings come back afterwards.
  NxGraphicContext *gc = view->GetGraphicContext();
  const NXDRAWMODETYPE savedMode = gc->GetDrawMode();
  // Colour and line are copied into local objects because the context is given others below;
  // restore must run on each way out from here.
  NxColor savedForeground(*gc->GetForeground());
  NxLineAttr savedLine(gc->GetLineAttr()->GetWidth(), gc->GetLineAttr()->GetStyle());
  auto restore = [&] {
    gc->SetDrawMode(savedMode);
    gc->SetForeground(&savedForeground);
    gc->SetLineAttr(&savedLine);
  };
  gc->SetDrawMode(NXDRAWMODE_COPY);
  // White on a dark background, black otherwise.
  unsigned short r = 255, g = 255, b = 255;
  if (NxColor *background = view->GetBackground()) background->GetRGB(&r, &g, &b);
  // All three parts must be at most 39: (39, 39, 39) gets a white caret, (40, 0, 0) a black one. A
  // view without a background keeps 255 for each and so gets black.
  const bool dark = r <= 39 && g <= 39 && b <= 39;
  NxColor ink(dark ? 255 : 0, dark ? 255 : 0, dark ? 255 : 0);
  gc->SetForeground(&ink);
  NxLineAttr thin(1, NXLINESTYLE_SOLID);
  gc->SetLineAttr(&thin);
  if (caretType_ < 0 || caretType_ > 5) {
    NxReportError(2, NXERRORLEVEL_3, this, "NxKeyboard::SetKeyboardCaretXY");
    restore();
    return 0;
  }
  // The callback captures nothing, so the figure reaches it through the context pointer. The shape
  // lives in this call's frame and must not be used after it.
  struct Shape {
    int type, x, y, e;
  } shape{caretType_, x, y, static_cast<int>(caretHeight_) - 1};
  view->drawOver(
      [](NxView *v, void *context) {
        const Shape &c = *static_cast<Shape *>(context);
        NxDraw *draw = v->GetDraw();
        switch (c.type) {
          case 0: draw->DrawLine(c.x, c.y - c.e, c.x, c.y); break;
          case 1:
          case 2: draw->DrawLine(c.x, c.y, c.x + c.e, c.y); break;
          case 3: draw->DrawLine(c.x, c.y, c.x, c.y + c.e); break;
          case 4:
            draw->DrawLine(c.x, c.y, c.x - c.e, c.y + c.e);
            draw->DrawLine(c.x, c.y, c.x + c.e, c.y + c.e);
            break;
          default:
            draw->DrawLine(c.x, c.y, c.x - c.e, c.y - c.e);
            draw->DrawLine(c.x, c.y, c.x - c.e, c.y + c.e);
            break;
        }
      },
      &shape);
  restore();
  return 1;
}

char NxKeyboard::ClearKeyboardCaret(NxView *view, int x, int y) {
  if (!view) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxKeyboard::ClearKeyboardCaret");
    return 0;
  }
  // Done before the height and area tests, so the composition window goes back even when there is
  // no caret to erase.
  placeCompositionWindow(pf::cfs::Default, 0, 0);
  if (caretHeight_ == 0) return 1;
  NxRectangle *inset = view->GetInsetRegion();
  if (!inset->ContainsPoint(inset->X() + x, inset->Y() + y)) return 0;
  if (caretType_ < 0 || caretType_ > 5) return 1;
  // The rectangle that covers the shape is repainted from the views under it.
  const int s = static_cast<int>(caretHeight_), e = s - 1;
  // These starting values already fit types 1 and 2. For type 4 with height 5 at (20, 10), e is 4:
  // left becomes 16 and width 9, which covers columns 16 to 24 and rows 10 to 14, the reach of
  // both wedge lines.
  int left = x, top = y, width = s, height = 1;
  switch (caretType_) {
    case 0: top = y - e, width = 1, height = s; break;
    case 3: width = 1, height = s; break;
    case 4: left = x - e, width = 2 * s - 1, height = s; break;
    case 5: left = x - e, top = y - e, width = s, height = 2 * s - 1; break;
    default: break;
  }
  // Given in the view's inner coordinates, as the lines were drawn, without the inset's offset.
  NxRectangle covered(left, top, static_cast<unsigned>(width), static_cast<unsigned>(height));
  view->Clear(&covered);
  return 1;
}

unsigned NxAutoIME(ZOIMEMODE mode) {
  if (mode != ZOIME_OPEN && mode != ZOIME_CLOSE) return 1;
  if (!pf::isJapanese()) return 1;
  HWND w = NxGWrap::GetBaseWindowHandle();
  if (!pf::hasInputContext(w)) return 1;
  return pf::setImeOpen(w, mode == ZOIME_OPEN) ? 0 : 1;
}

// 0 stands for a closed input method as well as for none being available; callers cannot tell the
// two apart.
std::int32_t NxGetIMEStatus() {
  if (!pf::isJapanese()) return 0;
  HWND w = NxGWrap::GetBaseWindowHandle();
  if (!pf::hasInputContext(w)) return 0;
  return pf::isImeOpen(w) ? 1 : 0;
}
