#pragma once
// An off-screen drawable: a bitmap that is drawn into with the ordinary
// primitives and then copied onto views or printer pages.
#include "platform/image/bitmap.h"
#include "wrapper/NxDrawableObject.h"

class NxImage;

class NxCanvas : public NxDrawableObject {
 public:
  NxCanvas(int x = 0, int y = 0, unsigned width = 1, unsigned height = 1);
  ~NxCanvas() override;
  NxObject *Copy() override;
  NxGraphicContext *GetGraphicContext() override;
  char Resize(unsigned width, unsigned height) override;
  NxDraw *GetDraw() override;

  virtual char Draw(NxDrawableObject *drawable, int x, int y, unsigned width, unsigned height, int sourceX,
                    int sourceY);
  virtual char Draw(NxDrawableObject *drawable, int x, int y);

 protected:
  NxCanvas(const NxCanvas &other);

 private:
  NxCanvas &operator=(const NxCanvas &) = delete;
  friend struct NxImageTestAccess;
  // Kind 2: a new memory device with the canvas bitmap selected into it.
  HDC GetDevice(int *kind) override;
  void beginOwnDrawing();

  struct Record {
    NxImage *image = nullptr;
    NxGraphicContext *gc = nullptr;
    NxDraw *draw = nullptr;
  };
  Record c_;
};
