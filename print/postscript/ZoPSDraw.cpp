/*
 * Turns drawing calls on a drawable into PostScript text, which it hands to the canvas piece by
 * piece. A typical figure asks origin() for the inset offset, lets PSInnerClipping() bring the
 * clip up to date, writes "gs" with its path, and leaves paint() to add the colour and the closing
 * "gr". Text goes through NumberingFont() and WriteTextData(), images and icons through
 * PSPrintImage(). The inner clip is a graphics state left open between figures, so
 * CloseInnerClip() must run before the caller writes the "gr" of an enclosing level.
 */
#include "print/postscript/ZoPSDraw.h"

#include "platform/base/text.h"
#include "platform/file/pathmap.h"
#include "platform/image/dib.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "print/postscript/ZoPSCanvas.h"
#include "print/postscript/ZoPSView.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxError.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxImage.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

struct RGB {
  unsigned short r = 0, g = 0, b = 0;
};
// A null colour leaves the zeros of RGB in place and so counts as black.
RGB rgbOf(NxColor *c) {
  RGB v;
  if (c) c->GetRGB(&v.r, &v.g, &v.b);
  return v;
}
// The weights add up to 1, so components of 0 to 255 give 0.0 to 1.0; pure red gives 0.3 * 255 /
// 255 = 0.30.
double greyOf(RGB c) { return (0.3 * c.r + 0.59 * c.g + 0.11 * c.b) / 255.0; }

// Indexed by the number from NumberingFont(): slot 0 stands for a refused font, then come groups
// of four, one entry per style 0 to 3. Names from 17 on are incomplete until DrawTextA adds "-H"
// or "-V".
const char *const kFontNames[25] = {nullptr,
                                    "/Times-Roman", "/Times-Bold", "/Times-Italic", "/Times-BoldItalic",
                                    "/Helvetica", "/Helvetica-Bold", "/Helvetica-Oblique", "/Helvetica-BoldOblique",
                                    "/Courier", "/Courier-Bold", "/Courier-Oblique", "/Courier-BoldOblique",
                                    "/Symbol", "/Symbol", "/Symbol", "/Symbol",
                                    "/Tms-Rmn-Normal", "/Tms-Rmn-Bold", "/Tms-Rmn-Normal", "/Tms-Rmn-Bold",
                                    "/Hvt-Gtc-Normal", "/Hvt-Gtc-Bold", "/Hvt-Gtc-Normal", "/Hvt-Gtc-Bold"};

}  // namespace

// The base gets no graphic context here, and null arguments are reported without stopping
// construction. That is why origin() tests canvas_, drawable_ and gc_ before a figure uses them.
ZoPSDraw::ZoPSDraw(NxDrawableObject *drawable, ZoPSCanvas *canvas) : NxDraw(drawable, nullptr), canvas_(canvas) {
  if (!drawable || !canvas) NxReportError(1, NXERRORLEVEL_3, this, "ZoPSDraw::ZoPSDraw");
}

ZoPSDraw::~ZoPSDraw() = default;

// Returns false so that a caller can report and leave in one statement; in the char methods this
// becomes 0.
bool ZoPSDraw::error(int code, const char *name) {
  NxReportError(code, NXERRORLEVEL_3, this, name);
  if (canvas_) canvas_->PSErrorSelect(ZoPSCanvas::kArgument, 0);
  return false;
}

// Gate and offset in one: on false *x and *y are left unset, so callers must return before using
// them. A drawable without an inset region counts as starting at 0, 0.
bool ZoPSDraw::origin(int *x, int *y) {
  if (!canvas_ || canvas_->get_error() || !drawable_ || !gc_) return false;
  NxRectangle *inner = drawable_->GetInsetRegion();
  *x = inner ? inner->X() : 0;
  *y = inner ? inner->Y() : 0;
  return true;
}

// The paint of a figure: grey levels in grey mode, black or white in black
// and white mode, the colour itself in colour mode.
std::string ZoPSDraw::grey() {
  const RGB c = rgbOf(gc_->GetForeground());
  // Without print settings the mode falls back to 1, black and white.
  const char mode = canvas_->GetPrintInf() ? canvas_->GetPrintInf()->get_color() : 1;
  if (mode == 3) return PSFormat(" %.2f %.2f %.2f sc", c.r / 255.0, c.g / 255.0, c.b / 255.0);
  // Pure white alone stays white: 254, 254, 254 is written as 0.00, black.
  if (mode == 1) return PSFormat(" %.2f sg", (c.r == 255 && c.g == 255 && c.b == 255) ? 1.0 : 0.0);
  return PSFormat(" %.2f sg", greyOf(c));
}

// Ends a figure whose caller has already written "gs" and a path, so both the fill and the stroke
// have to finish with the matching "gr".
bool ZoPSDraw::paint(PSDRAWMODE mode, int last) {
  if (last != 0) return error(2, "ZoPSDraw::PSDrawAttribute");
  std::string t;
  if (mode == kFill) {
    t = grey() + " FR gr\n";
  } else {
    const unsigned w = gc_->GetLineAttr()->GetWidth();
    // A line width of 0 strokes nothing, but the "gr" is still owed to the caller's "gs".
    if (w == 0) return canvas_->PSCheckWrite(" gr\n");
    static const char *const dashes[5] = {"", " [4 2] 0 sd", " [2 2] 0 sd", " [6 2 2 2] 0 sd", " [6 2 2 2 2 2] 0 sd"};
    // Styles outside 0 to 4 are drawn without dashes. Style 1, width 2 and black give " [4 2] 0 sd
    // 2 0.00 sg SR gr".
    const int style = int(gc_->GetLineAttr()->GetStyle());
    t = PSFormat("%s %d", dashes[style >= 0 && style <= 4 ? style : 0], int(w)) + grey() + " SR gr\n";
  }
  return canvas_->PSCheckWrite(t);
}

// Keeps one clip level open across figures and rewrites it when the rectangle changes, so a run of
// figures under the same clip shares a single "gs". A clip region that is null or not a rectangle
// closes the level.
bool ZoPSDraw::PSInnerClipping() {
  NxArea *area = gc_->GetClipRegion();
  auto *r = dynamic_cast<NxRectangle *>(area);
  if (!r) {
    if (innerClip_) {
      if (!canvas_->PSCheckWrite("gr\n\n")) return false;
      innerClip_ = 0;
      // The grestore took back a font chosen inside the clip.
      canvas_->ClearFontCache();
    }
    clip_[0] = clip_[1] = clip_[2] = clip_[3] = 0;
    return true;
  }
  const int c[4] = {r->X(), r->Y(), int(r->Width()), int(r->Height())};
  // The innerClip_ test matters: with no clip open clip_ holds zeros, and an empty rectangle at 0,
  // 0 would otherwise pass for already written.
  if (std::memcmp(c, clip_, sizeof c) == 0 && innerClip_) return true;
  std::memcpy(clip_, c, sizeof c);
  int ix = 0, iy = 0;
  origin(&ix, &iy);
  const int lw = int(gc_->GetLineAttr()->GetWidth());
  // A PostScript clip can only shrink within a graphics state, so the old level is closed before
  // the new rectangle is set.
  const char *format = innerClip_ ? "gr\ngs %d.0000 %d.0000 %.4lf %.4lf R CR\n" : "gs %d.0000 %d.0000 %.4lf %.4lf R CR\n";
  // The clip grows by the line width and moves out by half of it, rounded down, to leave room for
  // strokes on the edge. Clip 10, 20, 100, 50 with inset 5, 5 and line width 2 gives 102 by 52 at
  // 14, 24.
  if (!canvas_->PSCheckWrite(PSFormat(format, c[2] + lw, c[3] + lw, double(c[0] + ix) - lw / 2, double(c[1] + iy) - lw / 2)))
    return false;
  innerClip_ = 1;
  canvas_->ClearFontCache();
  return true;
}

// Resetting the flag makes the next figure open its clip afresh, even for the same rectangle.
void ZoPSDraw::CloseInnerClip() {
  if (innerClip_ && canvas_) {
    canvas_->PSCheckWrite("gr\n\n");
    canvas_->ClearFontCache();
  }
  innerClip_ = 0;
  clip_[0] = clip_[1] = clip_[2] = clip_[3] = 0;
}

char ZoPSDraw::DrawLine(int x1, int y1, int x2, int y2) {
  int ix, iy;
  if (!origin(&ix, &iy) || !PSInnerClipping()) return 0;
  if (!canvas_->PSCheckWrite(PSFormat("gs np %d %d mt %d %d rl", x1 + ix, y1 + iy, x2 - x1, y2 - y1))) return 0;
  return paint(kStroke, 0);
}

char ZoPSDraw::rectangle(int x, int y, unsigned width, unsigned height, PSDRAWMODE mode) {
  int ix, iy;
  if (!origin(&ix, &iy) || !PSInnerClipping()) return 0;
  const int lw = int(gc_->GetLineAttr()->GetWidth());
  // R takes the size before the corner, as in the other R calls here.
  if (!canvas_->PSCheckWrite(PSFormat("gs %d %d %d %d R", int(width) - lw, int(height) - lw, x + ix, y + iy))) return 0;
  return paint(mode, 0);
}

char ZoPSDraw::DrawRectangle(int x, int y, unsigned width, unsigned height) {
  return rectangle(x, y, width, height, kStroke);
}

char ZoPSDraw::FillRectangle(int x, int y, unsigned width, unsigned height) {
  return rectangle(x, y, width, height, kFill);
}

// The whole array is checked before anything is written, so a null point cannot leave a
// half-written path behind an open "gs".
char ZoPSDraw::polygon(NxPoint **points, int count, PSDRAWMODE mode, const char *name) {
  bool present = points && count > 0;
  for (int i = 0; present && i < count; ++i) present = points[i] != nullptr;
  if (!present) return error(1, name);
  int ix, iy;
  if (!origin(&ix, &iy) || !PSInnerClipping()) return 0;
  std::string t = PSFormat("gs np %d %d mt\n", points[0]->X() + ix, points[0]->Y() + iy);
  for (int i = 1; i < count; ++i) {
    // Steps are relative to the previous point, so the inset enters at the first point only: 0,0
    // then 10,0 then 10,5 gives "0 0 mt", "10 0 rl", "0 5 rl".
    t += PSFormat("%d %d rl\n", points[i]->X() - points[i - 1]->X(), points[i]->Y() - points[i - 1]->Y());
    // Long polygons go out in pieces of little more than 127 characters, so the string stays small
    // whatever the count.
    if (t.size() > 127) {
      if (!canvas_->PSCheckWrite(t)) return 0;
      t.clear();
    }
  }
  // Closing the path joins the last point to the first, so callers need not repeat the first one.
  t += "cl";
  if (!canvas_->PSCheckWrite(t)) return 0;
  return paint(mode, 0);
}

char ZoPSDraw::DrawPolygon(NxPoint **points, int count) {
  return polygon(points, count, kStroke, "ZoPSDraw::DrawPolygon");
}

char ZoPSDraw::FillPolygon(NxPoint **points, int count) {
  return polygon(points, count, kFill, "ZoPSDraw::FillPolygon");
}

char ZoPSDraw::ellipse(int x, int y, unsigned width, unsigned height, PSDRAWMODE mode, const char *name) {
  if (!width || !height) return error(4, name);
  int ix, iy;
  if (!origin(&ix, &iy) || !PSInnerClipping()) return 0;
  // Integer halves: a width of 21 at x 10 gives radius 10 and centre 20, before the inset is
  // added.
  const int rx = int(width / 2), ry = int(height / 2);
  if (!canvas_->PSCheckWrite(PSFormat("gs np %.4lf %.4lf %.4lf %.4lf 0 360 E", double(x + ix + rx), double(y + iy + ry),
                                      double(rx), double(ry))))
    return 0;
  return paint(mode, 0);
}

char ZoPSDraw::DrawEllipse(int x, int y, unsigned width, unsigned height) {
  return ellipse(x, y, width, height, kStroke, "ZoPSDraw::DrawEllipse");
}

char ZoPSDraw::FillEllipse(int x, int y, unsigned width, unsigned height) {
  return ellipse(x, y, width, height, kFill, "ZoPSDraw::FillEllipse");
}

// The second angle is the sweep from the first, as on the screen.
char ZoPSDraw::DrawArc(int x, int y, unsigned width, unsigned height, int start, int extent) {
  int ix, iy;
  if (!origin(&ix, &iy) || !PSInnerClipping()) return 0;
  const int rx = int(width / 2), ry = int(height / 2);
  // The arc operator takes an end angle, so start 30 and extent 60 are written as 30.00 and 90.00.
  if (!canvas_->PSCheckWrite(PSFormat("gs np %.4lf %.4lf %.4lf %.2f %.2f arc", double(x + ix + rx), double(y + iy + ry),
                                      double(rx), double(start), double(start + extent))))
    return 0;
  return paint(kStroke, 0);
}

char ZoPSDraw::FillArc(int x, int y, unsigned width, unsigned height, int start, int extent) {
  int ix, iy;
  if (!origin(&ix, &iy) || !PSInnerClipping()) return 0;
  const int rx = int(width / 2), ry = int(height / 2);
  const double cx = x + ix + rx, cy = y + iy + ry;
  // PostScript's arc draws a line from the current point to its own start, so moving to the centre
  // first and closing at the end makes a pie slice.
  if (!canvas_->PSCheckWrite(PSFormat("gs np %.4lf %.4lf mt\n", cx, cy) +
                             PSFormat("%.4lf %.4lf %.4lf %.2f %.2f arc cl", cx, cy, double(rx), double(start),
                                      double(start + extent))))
    return 0;
  return paint(kFill, 0);
}

char ZoPSDraw::DrawPoint(int x, int y) {
  int ix, iy;
  if (!origin(&ix, &iy)) return 0;
  const double g = greyOf(rgbOf(gc_->GetForeground()));
  // The point is an image of one 8-bit sample scaled to one unit. A grey of 0.30 gives 76.5, cut
  // to 76 and written as 4c.
  return canvas_->PSCheckWrite(PSFormat("gs\n%d %d translate 1 1 scale\n", x + ix, y + iy) +
                               PSFormat("1 1 8 [1 0 0 -1 0 1] { <%02x> } image\n", unsigned(g * 255)) + "gr\n");
}

// ---- text ---------------------------------------------------------------------

unsigned ZoPSDraw::NumberingFont(const char *face, int style) {
  // A font number is the first of a group of four plus the style: "Arial" with style 1 gives 5 + 1
  // = 6, /Helvetica-Bold. Groups start at 1 because 0 means refused.
  if (!face || style < 0 || style > 3) {
    error(2, "ZoPSDraw::NumberingFont");
    return 0;
  }
  auto is = [face](std::initializer_list<const char *> names) {
    for (const char *n : names)
      if (std::strcmp(face, n) == 0) return true;
    return false;
  };
  // Cleared ahead of the early returns, so a vertical face used before does not mark a Latin one.
  // DrawTextA reads vertical_ after this call to choose H or V.
  vertical_ = 0;
  // The Japanese faces, in Shift-JIS.
  static const std::string gothic = "\x95\x57\x8f\x80\x83\x53\x83\x56\x83\x62\x83\x4e", msGothic = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
  const std::string f = face;
  if (is({"Times Roman", "Times New Roman", "Tms Rmn", "MS Serif", "Roman"})) return 1 + unsigned(style);
  if (is({"Helvetica", "Arial", "MS Sans Serif", "Helv"})) return 5 + unsigned(style);
  if (is({"Courier", "Courier New"})) return 9 + unsigned(style);
  if (is({"Symbol"})) return 13 + unsigned(style);
  // A leading '@' selects vertical writing and is taken off before the name is compared. Unlisted
  // faces, the empty name among them, end in the group from 17.
  const bool at = !f.empty() && f[0] == '@';
  const std::string bare = at ? f.substr(1) : f;
  vertical_ = at ? 1 : 0;
  if (bare == gothic || bare == msGothic || bare == "Terminal") return 21 + unsigned(style);
  return 17 + unsigned(style);
}

// Writes the bytes as octal escapes, so parentheses and backslashes in the text need no special
// care. For fonts above 16 a change of character class is announced by byte 255 and the class
// number: with font 21 the bytes 0x41 0x83 0x53 give (\377\000\101\377\001\203\123).
bool ZoPSDraw::WriteTextData(const unsigned char *text, int length, unsigned font, std::string *out) {
  std::string t = "(";
  int written = 0;
  // No class is -1, so the first character announces its own.
  int cls = -1;
  auto put = [&](const std::string &s) {
    t += s;
    // PostScript drops a backslash and the line end after it inside a string, so breaking the line
    // every 64 pieces does not change the text.
    if (++written % 64 == 0) t += "\\\n";
  };
  for (int i = 0; i < length; ++i) {
    const unsigned b = text[i];
    if (b < 32 || b == 127) continue;
    const bool lead = (b >= 129 && b <= 159) || (b >= 224 && b <= 251);
    if (font > 16) {
      int c;
      if (lead)
        c = 1;
      else if (b >= 32 && b <= 126)
        c = 0;
      else if (b >= 160 && b <= 223)
        c = 2;
      else {
        // Reached by 128 and 252 to 255; *out is left as it was.
        error(2, "ZoPSDraw::WriteTextData");
        return false;
      }
      if (c != cls) {
        put(PSFormat("\\377\\%03o", unsigned(c)));
        cls = c;
      }
      put(PSFormat("\\%03o", b));
      // The second byte is consumed here and not classed on its own; a lead byte at the end of the
      // text goes out alone.
      if (lead && i + 1 < length) put(PSFormat("\\%03o", unsigned(text[++i])));
    } else {
      put(PSFormat("\\%03o", b));
    }
  }
  t += ")\n";
  *out = t;
  return true;
}

char ZoPSDraw::DrawTextA(int x, int y, const char *text) {
  if (!text) return error(2, "ZoPSDraw::DrawText");
  if (!*text) return 1;
  int ix, iy;
  if (!origin(&ix, &iy) || !PSInnerClipping()) return 0;
  NxFont *font = gc_->GetFont();
  const char *face = font ? font->GetFontName() : "";
  int size = font ? font->GetFontSize() : 0;
  // A negative size is scaled by 96/72, so -9 becomes 12; a size of 0 takes the font's height, or
  // 16 with no font.
  if (size <= 0) size = size < 0 ? std::abs(96 * size / 72) : (font ? font->GetHeight() : 16);
  const int style = font ? font->GetStyle() : 0;
  const unsigned number = NumberingFont(face, style);
  if (!number) return 0;
  std::string t;
  // The selection is skipped when the canvas accepts the font as current. It is written ahead of
  // the "gs" below, so the final "gr" leaves it in force for the next text.
  if (!canvas_->PSCheckFont(number, size, style)) {
    if (canvas_->get_error()) return 0;
    const char *hv = vertical_ ? "V" : "H";
    if (number >= 17 && number <= 24) {
      static const char *const defs[4][2] = {
          {"/Ryumin-Light.Katakana KD\n", "1 1 1 1 1 1 /Times-Roman /Ryumin-Light-SJ-%s /Hankaku-Katakana /Tms-Rmn-Normal-%s FG\n"},
          {"/GothicBBB-Medium.Katakana KD\n", "1 1 1 1 1 1 /Times-Bold /GothicBBB-Medium-SJ-%s /Hankaku-Katakana /Tms-Rmn-Bold-%s FG\n"},
          {"/GothicBBB-Medium.Katakana KD\n", "0.8 0.8 1 1 1 1 /Helvetica /GothicBBB-Medium-SJ-%s /Hankaku-Katakana /Hvt-Gtc-Normal-%s FG\n"},
          {"/GothicBBB-Medium.Katakana KD\n", "0.8 0.8 1.1 1.1 1.1 1.1 /Helvetica-Bold /GothicBBB-Medium-SJ-%s /Hankaku-Katakana /Hvt-Gtc-Bold-%s FG\n"}};
      // Bold styles fall on even numbers: 17 and 19 take row 0, 18 and 20 row 1, 21 and 23 row 2,
      // 22 and 24 row 3.
      const int k = number <= 20 ? ((number % 2) ? 0 : 1) : ((number % 2) ? 2 : 3);
      t += defs[k][0];
      t += PSFormat(defs[k][1], hv, hv);
    }
    t += "saveobj rt\n";
    std::string name = kFontNames[number];
    // The suffix must match the name given in the FG line, such as /Tms-Rmn-Bold-V for number 18
    // written vertically.
    if (number >= 17) name += std::string("-") + hv;
    // From 13 on the name table has no slanted faces, so italic styles slant through the font
    // matrix.
    const bool italic = number > 12 && (style == 2 || style == 3);
    t += PSFormat(italic ? "%s [%d 0 6.93 -%d 0 0] SF\n" : "%s [%d 0 0 -%d 0 0] SF\n", name.c_str(), size, size);
  }
  std::string data;
  if (!WriteTextData(reinterpret_cast<const unsigned char *>(text), int(std::strlen(text)), number, &data)) return 0;
  t += data;
  const char mode = canvas_->GetPrintInf() ? canvas_->GetPrintInf()->get_color() : 1;
  if (mode == 3) {
    const RGB c = rgbOf(gc_->GetForeground());
    // PostScript shows text from its baseline while y is the top, so the size is added: y 10 and
    // size 16 give 26.
    t += PSFormat("gs %.2f %.2f %.2f sc %d %d SH gr\n", c.r / 255.0, c.g / 255.0, c.b / 255.0, x + ix, y + iy + size);
  } else {
    const RGB c = rgbOf(gc_->GetForeground());
    const double g = mode == 1 ? ((c.r == 255 && c.g == 255 && c.b == 255) ? 1.0 : 0.0) : greyOf(c);
    t += PSFormat("gs %.2f sg %d %d SH gr\n", g, x + ix, y + iy + size);
  }
  return canvas_->PSCheckWrite(t);
}

// ---- images ---------------------------------------------------------------------

bool ZoPSDraw::PSPrintImage(int x, int y, int cx, int cy, unsigned dw, unsigned dh, int width, int height,
                            unsigned bits, const unsigned char *table, const unsigned char *data) {
  // The transparent parts of an icon take the background of the nearest
  // view that is not transparent.
  std::string maskPaint;
  if (iconMode_ && bits == 1) {
    RGB bg{255, 255, 255};
    for (auto *v = dynamic_cast<NxView *>(drawable_); v; v = v->GetSuperView())
      if (!v->GetTransparentMode()) {
        bg = rgbOf(v->GetBackground());
        break;
      }
    const char mode = canvas_->GetPrintInf() ? canvas_->GetPrintInf()->get_color() : 1;
    if (mode == 3)
      maskPaint = PSFormat("    %.2f %.2f %.2f sc\n", bg.r / 255.0, bg.g / 255.0, bg.b / 255.0);
    else
      maskPaint = PSFormat("    %.2f sg\n", mode == 1 ? 1.0 : greyOf(bg));
  }
  std::string t = PSFormat("gs %d %d %d %d R CR\n", width, height, x + cx, y + cy);
  // Rows are padded to whole 32-bit words: 10 samples of 4 bits make 40 bits and so take 8 bytes.
  const long row = long((dw * bits + 31) / 32) * 4;
  // The padding is counted too, so those 8 bytes hold 16 samples.
  const long samples = long(8 / bits) * row;
  double sx = width, sy = height;
  // The image is stretched to match, so a width of 10 becomes 16 and the clip written above cuts
  // the padding off.
  if (samples > long(dw) && dw) sx = width * double(samples) / dw;
  const bool mask = iconMode_ && bits == 1;
  if (mask) {
    t += PSFormat("  gs\n    %d %d translate\n", x, y);
    t += PSFormat("    %d %d scale\n", width, height);
    t += "    1 1 0 0 R CR\n";
    t += maskPaint;
    t += PSFormat("    %ld %d false\n", samples, int(dh));
    t += PSFormat("    [%ld 0 0 -%d 0 %d]\n", samples, int(dh), int(dh));
    t += "{<";
  } else {
    // This transfer function undoes the 255 - v applied to the samples below; the two have to
    // change together.
    t += "  gs\n    {1.0 exch sub} settransfer\n";
    t += PSFormat("    /picstr %ld string def\n", row);
    t += PSFormat("    %d %d translate\n", x, y);
    t += PSFormat("    %.4lf %.4lf scale\n", sx, sy);
    t += PSFormat("    %ld %d %d [%ld 0 0 -%d 0 %d]\n", samples, int(dh), int(bits), samples, int(dh), int(dh));
    // The samples are read from the file being executed, so the hex rows must follow this line
    // with nothing else in between.
    t += "    { currentfile picstr readhexstring pop } image";
  }
  // The rows as stored, bottom up: the image matrix turns them over.
  const long total = long(dh) * row;
  long n = 0;
  for (long r = 0; r < long(dh); ++r) {
    const unsigned char *p = data + r * row;
    for (long i = 0; i < row; ++i, ++n) {
      unsigned v = p[i];
      if (mask) {
        // Inverted, the 1 bits of the mask become 0, and those are the ones imagemask paints when
        // its polarity is false.
        v = 255 - v;
      } else {
        if (bits == 8) {
          v = table[v];
        } else if (bits == 4) {
          // Two samples share a byte and are looked up separately: 0x2F with table[2] = 3 and
          // table[15] = 15 gives 0x3F.
          v = (table[v >> 4] << 4) | table[v & 15];
        } else if (bits == 1) {
          unsigned o = 0;
          for (int k = 7; k >= 0; --k) o |= (table[(v >> k) & 1] & 1u) << k;
          v = o;
        }
        v = 255 - v;
      }
      if (n % 32 == 0) t += "\n";
      t += PSFormat(n + 1 == total ? (mask ? "%02x\n>} imagemask\n" : "%02x\n") : "%02x", v & 0xFF);
    }
    if (t.size() > 4096) {
      if (!canvas_->PSCheckWrite(t)) return false;
      t.clear();
    }
  }
  // One "gr" ends the image's own scale, the other the clip around it.
  t += "  gr\ngr\n\n";
  return canvas_->PSCheckWrite(t);
}

namespace {
// The grey table of a colour table: one value a colour, by the sample bits.
bool greyTable(NxColor **colors, unsigned bits, unsigned char *table) {
  if (bits < 1 || bits > 8) {
    ZONotice("ZoPSPrint", 6);
    return false;
  }
  const unsigned n = 1u << bits;
  for (unsigned i = 0; i < n; ++i) {
    // Colours missing from the table count as white.
    RGB c{255, 255, 255};
    if (colors && colors[i]) c = rgbOf(colors[i]);
    // L runs up to 255 here, unlike greyOf(). One bit turns any colour but black into 1; four bits
    // scale to 0 to 15, so 128 gives 7.
    const double L = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    if (bits == 1)
      table[i] = L != 0 ? 1 : 0;
    else if (bits == 4)
      table[i] = static_cast<unsigned char>(L / 255 * 15);
    else
      table[i] = static_cast<unsigned char>(L);
  }
  return true;
}
}  // namespace

char ZoPSDraw::DrawImage(NxImage *image, int x, int y, unsigned width, unsigned height, int sourceX, int sourceY) {
  if (!image) return error(1, "ZoPSDraw::DrawImage");
  int ix, iy;
  if (!origin(&ix, &iy)) return 0;
  const int X = x + ix, Y = y + iy;
  // The clip moves by the source offset while the image stays put: x 10, sourceX 5 and width 20
  // show 15 to 35. A zero width or height drops the clip and shows the whole image.
  if (width && height && !canvas_->PSCheckWrite(PSFormat("gs %d %d %d %d R CR\n", int(width), int(height), X + sourceX, Y + sourceY)))
    return 0;
  const char ok = DrawImage(image, x, y);
  // Written even when the image failed, to balance the "gs" above.
  if (width && height && !canvas_->PSCheckWrite("gr\n")) return 0;
  return ok;
}

char ZoPSDraw::DrawImage(NxImage *image, int x, int y) {
  if (!image) return error(1, "ZoPSDraw::DrawImage");
  int ix, iy;
  if (!origin(&ix, &iy)) return 0;
  unsigned dw = 0, dh = 0, bits = 0, w = 0, h = 0, d = 0;
  NxColor **colors = nullptr;
  unsigned char *data = nullptr;
  if (!image->getImagePrint(&dw, &dh, &bits, &colors, &data)) return error(2, "ZoPSDraw::DrawImage");
  NxColor **c2 = nullptr;
  unsigned char *p2 = nullptr;
  // The size on the page comes from this call and the samples from getImagePrint(), so the second
  // colour table and data are released at once.
  const bool sized = image->GetImage(&w, &h, &d, &c2, &p2);
  if (c2) {
    // The cap of 8 holds the loop to 256 entries for deeper images.
    for (int i = 0; i < (1 << std::min(d, 8u)); ++i) delete c2[i];
    delete[] c2;
  }
  if (p2) image->DeleteData(p2);
  auto freeColours = [&] {
    if (colors) {
      for (int i = 0; i < (1 << std::min(bits, 8u)); ++i) delete colors[i];
      delete[] colors;
    }
  };
  if (!sized || !w || !h) {
    freeColours();
    return error(4, "ZoPSDraw::DrawImage");
  }
  unsigned char table[256] = {};
  // Images of more than eight bits a sample print through their grey table
  // of a 24-bit colour: not written.
  if (!greyTable(colors, bits, table)) {
    freeColours();
    return 0;
  }
  freeColours();
  return PSPrintImage(x + ix, y + iy, 0, 0, dw, dh, int(w), int(h), bits, table, data) ? 1 : 0;
}

char ZoPSDraw::DrawIcon(NxPath *path, int x, int y) {
  if (!path) return error(1, "ZoPSDraw::DrawIcon");
  int ix, iy;
  if (!origin(&ix, &iy)) return 0;
  // The type is changed on a copy, so the caller's path keeps its own.
  auto *copy = static_cast<NxPath *>(path->Copy());
  copy->SetType("ico");
  const std::string file = pf::mapPath(copy->GetNamestring() ? copy->GetNamestring() : "");
  delete copy;
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Little-endian reads that yield 0 past the end, so a short or absent file fails the checks
  // instead of being read out of bounds.
  auto u16 = [&](std::size_t at) { return at + 1 < b.size() ? unsigned(b[at] | (b[at + 1] << 8)) : 0u; };
  auto u32 = [&](std::size_t at) { return at + 3 < b.size() ? (u16(at) | (u16(at + 2) << 16)) : 0u; };
  if (b.size() < 6 || u16(0) != 0 || u16(2) != 1) return error(1, "ZoPSDraw::DrawIcon");
  const unsigned count = u16(4);
  constexpr unsigned kIcon = 32;
  for (unsigned e = 0; e < count; ++e) {
    // A 6-byte header precedes entries of 16 bytes, so entry 1 starts at 22.
    const std::size_t at = 6 + 16 * std::size_t(e);
    if (at + 16 > b.size()) break;
    // A size byte of 0 stands for 256.
    const unsigned w = b[at] ? b[at] : 256, h = b[at + 1] ? b[at + 1] : 256, colours = b[at + 2];
    if (w != kIcon || h != kIcon) continue;
    const unsigned bits = colours == 2 ? 1 : colours == 8 ? 3 : colours == 16 ? 4 : 0;
    if (!bits || bits == 3) break;
    const std::size_t offset = u32(at + 12);
    // A 40-byte bitmap header, 4 bytes per colour, the colour rows, then the mask. With offset 22
    // and 16 colours the table starts at 62 and the rows at 126, with 512 bytes of colour and 128
    // of mask.
    const std::size_t table = offset + 40, colourBits = table + 4 * (std::size_t(1) << bits);
    const std::size_t colourSize = std::size_t(w) * h * bits / 8, maskSize = std::size_t(w) * h / 8;
    if (colourBits + colourSize + maskSize > b.size()) break;
    unsigned char grey[256] = {};
    for (unsigned i = 0; i < (1u << bits); ++i) {
      const std::size_t q = table + 4 * i;
      // Palette entries are stored blue, green, red.
      const double L = 0.3 * b[q + 2] + 0.59 * b[q + 1] + 0.11 * b[q];
      grey[i] = bits == 1 ? (L != 0 ? 1 : 0) : static_cast<unsigned char>(L / 255 * 15);
    }
    iconMode_ = 0;
    if (!PSPrintImage(x + ix, y + iy, 0, 0, w, h, int(w), int(h), bits, grey, b.data() + colourBits)) return 0;
    // The mask goes second, because it paints the background over the transparent parts of the
    // colour image.
    iconMode_ = 1;
    const bool ok = PSPrintImage(x + ix, y + iy, 0, 0, w, h, int(w), int(h), 1, grey, b.data() + colourBits + colourSize);
    // Left set, it would make a later 1-bit image print as a mask.
    iconMode_ = 0;
    return ok ? 1 : 0;
  }
  return error(1, "ZoPSDraw::DrawIcon");
}
