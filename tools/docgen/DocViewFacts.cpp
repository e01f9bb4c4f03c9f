// The view facts the attribute lines show, read for a vek or for its icon.
#include "kernel/Zokheart.h"
#include "tools/docgen/ZoDocData.h"
#include "platform/font/font.h"
#include "wrapper/NxFont.h"

namespace {

// The weight of the font's metrics in hundreds, and 10 more for italic.
int fontStyleOf(NxFont *f) {
  if (!f) return 0;
  pf::TextMetrics tm;
  if (HFONT handle = NxGetFont(f); handle && pf::getTextMetrics(handle, &tm) && tm.weight > 0)
    return tm.weight / 100 + (tm.italic ? 10 : 0);
  // A font not made on the platform yet has the weight its style asks for:
  // 400 for the default, 700 for bold.
  const int s = f->GetStyle();
  return ((s & 1) ? 7 : 4) + ((s & 2) ? 10 : 0);
}

int fontSizeOf(NxFont *f) {
  if (!f) return 0;
  const double s = f->GetFontSize(), d = 96;
  return static_cast<int>(s >= 0 ? s * 72 / d + 0.5 : 0.5 - s * 72 / d);
}

const char *shapeOf(int type) {
  switch (type) {
    case 0: return "FLAT";
    case 1: return "CONVEX";
    case 2: return "CONCAVE";
    default: return nullptr;
  }
}

}  // namespace

int ZoDocData::Font_Style(int n) {
  ZoSimpleVek *v = VekADD(n);
  return v ? fontStyleOf(v->get_font()) : -1;
}

ZoSimpleVek *ZoDocData::Icon_Target(ZoSimpleVek *vek) {
  return DocIsIcon(vek) ? static_cast<ZoIconVek *>(vek)->get_vek() : nullptr;
}

bool ZoDocData::View_Facts(int n, int mode, DocViewFacts *f) {
  *f = DocViewFacts();
  if (mode == 0) {
    if (!VekADD(n)) return false;
    f->x = Position_X(n), f->y = Position_Y(n), f->w = Size_W(n), f->h = Size_H(n);
    f->borderWidth = Border_Width(n), f->shadow = Shadow(n);
    f->fore[0] = Fore_r(n), f->fore[1] = Fore_g(n), f->fore[2] = Fore_b(n);
    f->back[0] = Back_r(n), f->back[1] = Back_g(n), f->back[2] = Back_b(n);
    f->transparent = Transparent(n);
    f->fontName = Font_Name(n), f->fontStyle = Font_Style(n), f->fontSize = Font_Size(n);
    return true;
  }
  ZoSimpleVek *v = VekADD(n);
  ZoSimpleVek *icon = v ? v->get_icon() : nullptr;
  if (!icon) return false;
  if (ZoVekView *view = icon->get_view()) {
    if (NxRectangle *r = view->GetRegion()) {
      f->x = r->X(), f->y = r->Y();
      f->w = static_cast<int>(r->Width()), f->h = static_cast<int>(r->Height());
    }
    f->borderWidth = view->GetBorderWidth();
    f->shadow = shapeOf(static_cast<int>(view->GetBorderType()));
    f->transparent = view->GetTransparentMode();
  }
  for (int i = 0; i < 3; ++i) f->fore[i] = Channel(icon, true, i), f->back[i] = Channel(icon, false, i);
  NxFont *font = icon->get_font();
  f->fontName = font && font->GetFontName() ? font->GetFontName() : "";
  f->fontStyle = fontStyleOf(font), f->fontSize = fontSizeOf(font);
  return true;
}
