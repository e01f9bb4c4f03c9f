#pragma once
// Anything that can be drawn on: a region in base-window coordinates and a
// background colour. Holds the drawing statics every view shares: the graphic
// context, the drawing-primitive object and the work buffer of rectangles.
#include "platform/draw/dc.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxRectangle.h"

class NxDraw;
class NxGraphicContext;

// Rectangles collected while a view is painted (four 32-bit integers each).
// Fixed room: Add refuses a rectangle once the buffer is full.
class NxWorkBuffer {
 public:
  static constexpr unsigned kCapacity = 8000;
  NxWorkBuffer() = default;
  NxWorkBuffer(const NxWorkBuffer &) = delete;
  NxWorkBuffer &operator=(const NxWorkBuffer &) = delete;

  unsigned Capacity() const { return kCapacity; }
  unsigned Count() const { return count_; }
  char IsFull() const { return count_ >= kCapacity; }
  char Add(const pf::Rect &r) {
    if (count_ >= kCapacity) return 0;
    rects_[count_++] = r;
    return 1;
  }
  const pf::Rect &At(unsigned i) const { return rects_[i]; }
  pf::Rect *Data() { return rects_; }
  void SetCount(unsigned n) { count_ = n < kCapacity ? n : kCapacity; }
  void Clear() { count_ = 0; }

 private:
  pf::Rect rects_[kCapacity];
  unsigned count_ = 0;
};

class NxDrawableObject : public NxGWrap {
 public:
  ~NxDrawableObject() override;
  NxDrawableObject(const NxDrawableObject &) = delete;
  NxDrawableObject &operator=(const NxDrawableObject &) = delete;
  NxObject *Copy() override;
  virtual NxGraphicContext *GetGraphicContext();
  virtual NxColor *GetBackground();
  virtual char Move(int x, int y);
  virtual char Resize(unsigned width, unsigned height);
  virtual char SetBackground(NxColor *color);
  virtual NxRectangle *GetRegion();
  virtual NxRectangle *GetInsetRegion();
  virtual NxDraw *GetDraw();

 private:
  // While off-screen capture is on: kind 3 and the capture device; else
  // kind 0 and a device context of the base window's platform window.
  virtual HDC GetDevice(int *kind);

 public:
  char ContainsPoint(int x, int y);

  // The work buffer (null between NxWinVariableDefine(0) and the next (1)).
  static NxWorkBuffer *GetWorkBuffer() { return workBuffer_; }
  // Off-screen capture: while a device is set every drawable draws into it.
  static void SetCaptureDevice(HDC device) { captureDevice_ = device; }
  static HDC GetCaptureDevice() { return captureDevice_; }

 protected:
  NxDrawableObject(int x, int y, unsigned width, unsigned height);

  static NxGraphicContext *gc_;
  static NxDraw *draw_;

 private:
  friend class NxGraphicContext;
  friend class NxFont;
  friend class NxDraw;
  friend void NxWinVariableDefine(char create);
  char SetGraphicContext(NxGraphicContext *gc);

  static NxWorkBuffer *workBuffer_;
  static HDC captureDevice_;

  // Held in the object itself: a view is made for every vek loaded, and two
  // allocations of their own per view were most of what making one cost.
  NxColor backgroundStorage_;
  NxRectangle regionStorage_;
  NxColor *background_;
  NxRectangle *region_;
};

// With true makes a new shared graphic context and work buffer (freeing the
// ones held before); with false deletes both and clears the statics.
void NxWinVariableDefine(char create);
