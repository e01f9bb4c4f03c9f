#pragma once
// A picture held as device-independent data (header with colour table, and
// pixel rows) with a palette and a device bitmap made from them for drawing.
// Loaded from and saved to BMP files, filled from plain arrays, stretched,
// and drawn by NxDraw::DrawImage with the graphic context's draw mode.
#include "platform/draw/image.h"
#include "wrapper/NxGraphicContext.h"

#include <vector>

class NxColor;
class NxDrawableObject;
class NxPath;

class NxImage : public NxObject {
 public:
  NxImage();
  ~NxImage() override;
  NxObject *Copy() override;

  char LoadImageA(NxPath *path);
  char SaveImage(NxPath *path);
  char SetImage(unsigned width, unsigned height, unsigned depth, NxColor **colors, unsigned char *pixels);
  // The colour array (new colours in a new array) and the pixels belong to
  // the caller: delete the colours and the array, free the pixels with DeleteData.
  char GetImage(unsigned *width, unsigned *height, unsigned *depth, NxColor ***colors, unsigned char **pixels);
  void DeleteData(unsigned char *pixels);
  char Resize(unsigned width, unsigned height);

 protected:
  NxImage(const NxImage &other);
  virtual char draw(NxDrawableObject *drawable, int x, int y, unsigned width, unsigned height, int sourceX,
                    int sourceY);
  virtual char draw(NxDrawableObject *drawable, int x, int y);
  // For printing: the stored data itself (kept by the image) and new colours.
  char getImagePrint(unsigned *width, unsigned *height, unsigned *depth, NxColor ***colors, unsigned char **pixels);

 private:
  friend class NxDraw;
  friend class NxCanvas;
  friend class NxCursor;
  friend bool NxCursorPlane(NxImage *, int, std::vector<std::uint8_t> *);
  friend class ZoPrintDraw;
  friend class ZoPrintView;
  friend class ZoPSView;
  friend class ZoPSCanvas;
  friend class ZoPSDraw;
  friend struct NxImageTestAccess;
  NxImage &operator=(const NxImage &) = delete;

  struct Record {
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    unsigned dataWidth = 0;
    unsigned dataHeight = 0;
    unsigned depth = 0;
    pf::BitmapInfoHeader *header = nullptr;  // followed by its colour table
    unsigned char *pixels = nullptr;
    // A picture set from pixel rows keeps, in place of a copy of them, its
    // bitmap at the data's size (shared with the shown one until that is
    // resized or drawn into); the rows are read back from it when asked for.
    HBITMAP source = nullptr;
  };
  // The pixel rows of the data (read back from the source the first time),
  // or null.
  unsigned char *dataPixels();
  char makeBitmap();
  char blit(NxDrawableObject *drawable, int x, int y, unsigned width, unsigned height, int sx, int sy, char whole);
  void clear();

  Record d_;
};

// While 1, Resize changes nothing and succeeds; returns the previous value.
char NxImageSetPrint(char flag);

// Device-independent copy of a device bitmap (depth 0: the bitmap's own,
// raised to 24 above 8). The header (NxNew) and the pixels (NxNew, image size
// + 4 bytes) go to the caller; free them with deleteImageInfo/deleteImageData.
char bitmap_from_image(HBITMAP bitmap, std::uint32_t compression, int depth, HPALETTE palette,
                       pf::BitmapInfoHeader **header, unsigned char **pixels);
// Flag 1 copies source width x height straight to (x, y); flag 0 stretches
// the source rectangle into width x height.
char draw_bitmap(HDC dest, HBITMAP bitmap, int x, int y, int width, int height, int sourceX, int sourceY,
                 int sourceWidth, int sourceHeight, std::uint32_t rop, char flag, HPALETTE palette);
// The same through a device-independent copy, for printer devices.
char print_bitmap(HDC dest, HBITMAP bitmap, int x, int y, int width, int height, int sourceX, int sourceY,
                  int sourceWidth, int sourceHeight, std::uint32_t rop, char flag, HPALETTE palette);
std::uint32_t get_raster_operation(NXDRAWMODETYPE mode);
int color_num(int depth);
COLORREF getBackColor(pf::BitmapInfoHeader *header, int index);
void deleteImageData(unsigned char *pixels);
void deleteImageInfo(pf::BitmapInfoHeader *header);
