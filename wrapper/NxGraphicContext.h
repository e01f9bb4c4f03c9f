#pragma once
// The drawing state (draw mode, background mode, line attribute, colours,
// font, clip area) applied to a platform device for the time a drawable is
// drawn. All views share one context; nested drawing saves and restores it.
#include "platform/draw/dc.h"
#include "wrapper/NxObject.h"

class NxArea;
class NxColor;
class NxDrawableObject;
class NxFont;
class NxLineAttr;

// Draw modes: S is the pen (lines, outlines), the brush (fills) or the image,
// D the destination.
enum NXDRAWMODETYPE : int {
  NXDRAWMODE_BLACK = 0,          // black
  NXDRAWMODE_AND = 1,            // S AND D
  NXDRAWMODE_AND_NOTDEST = 2,    // S AND NOT D
  NXDRAWMODE_COPY = 3,           // S
  NXDRAWMODE_NOTSRC_AND = 4,     // NOT S AND D
  NXDRAWMODE_NOP = 5,            // D
  NXDRAWMODE_XOR = 6,            // S XOR D
  NXDRAWMODE_OR = 7,             // S OR D
  NXDRAWMODE_NAND = 8,           // NOT (S AND D)
  NXDRAWMODE_NOTXOR = 9,         // NOT (S XOR D)
  NXDRAWMODE_INVERT = 10,        // NOT D
  NXDRAWMODE_OR_NOTDEST = 11,    // S OR NOT D
  NXDRAWMODE_NOTCOPY = 12,       // NOT S
  NXDRAWMODE_NOTSRC_OR = 13,     // NOT S OR D
  NXDRAWMODE_NOR = 14,           // NOT (S OR D)
  NXDRAWMODE_WHITE = 15,         // white
};

enum NXBACKMODETYPE : int { NXBACKMODE_OPAQUE = 0, NXBACKMODE_TRANSPARENT = 1 };

// The fill raster operation of a draw mode (any other mode copies).
std::uint32_t ConvertDrawMode(NXDRAWMODETYPE mode);
// The pen raster combination of a draw mode.
int NxPenRasterMode(NXDRAWMODETYPE mode);

class NxGraphicContext : public NxGWrap {
 public:
  NxGraphicContext();
  ~NxGraphicContext() override;
  NxGraphicContext(const NxGraphicContext &) = delete;
  NxGraphicContext &operator=(const NxGraphicContext &) = delete;
  NxObject *Copy() override;

  char SetDrawMode(NXDRAWMODETYPE mode);
  char SetBackgroundMode(NXBACKMODETYPE mode);
  char SetLineAttr(NxLineAttr *attr);
  char SetForeground(NxColor *color);
  char SetBackground(NxColor *color);
  char SetFont(NxFont *font);
  char SetClipRegion(NxArea *area);

  NxColor *GetForeground() { return foreground_; }
  NxColor *GetBackground() { return background_; }
  NxFont *GetFont() { return font_; }
  NxLineAttr *GetLineAttr() { return lineAttr_; }
  NXDRAWMODETYPE GetDrawMode() const { return drawMode_; }
  NXBACKMODETYPE GetBackgroundMode() const { return backMode_; }
  NxArea *GetClipRegion() { return clipArea_; }
  HDC GetGCHandle() { return device_; }

 private:
  // Drawables, the drawing objects, canvases, images and the printing
  // subsystem drive a context directly.
  friend class NxDraw;
  friend class NxDrawableObject;
  friend class NxView;
  friend class NxBaseWindow;
  friend class NxCanvas;
  friend class NxImage;
  friend class NxFont;
  friend class ZoPrintView;
  friend class ZoPrintControl;
  friend class ZoPrintDraw;
  friend class ZoPSView;
  friend class ZoPSCanvas;
  friend struct NxTestAccess;
  friend HRGN NxGetClipRgn(HDC);

  struct State;

  char beginDraw(NxDrawableObject *drawable);
  void endDraw();
  void SetGCAttribute();
  void ResetGCAttribute();
  void SetDefaultRgn();
  void ResetDefaultRgn();
  void SetGCHandle(HDC device) { device_ = device; }
  void save_gc();
  void restore_gc();

  bool printPlacement() const { return printOriginX_ != 0 && printOriginY_ != 0; }
  void applyClipArea();
  void moveDeviceClip();
  HPEN ownPen(NxColor *color);
  HBRUSH ownBrush(NxColor *color);
  // Region objects let go of are kept for the next drawing.
  HRGN takeRegion();
  void dropRegion(HRGN r);
  HRGN copyOwnRegion(HRGN r);

  HDC device_ = nullptr;
  NxLineAttr *lineAttr_;
  HRGN workRegion_ = nullptr;
  NxColor *foreground_;
  NxColor *background_;
  NxFont *font_;
  NXDRAWMODETYPE drawMode_ = NXDRAWMODE_COPY;
  NXBACKMODETYPE backMode_ = NXBACKMODE_OPAQUE;
  NxDrawableObject *drawable_ = nullptr;
  std::int32_t deviceKind_ = 0;
  double printScaleX_ = 0;
  double printScaleY_ = 0;
  std::int32_t printOriginX_ = 0;
  std::int32_t printOriginY_ = 0;
  NxArea *clipArea_ = nullptr;
  State *saved_ = nullptr;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  HRGN currentRegion_ = nullptr;
  HFONT selectedFont_ = nullptr;
  HRGN defaultRegion_ = nullptr;
  HRGN spareRegions_[4] = {};
};
