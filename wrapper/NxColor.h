/*
 * Keeps three 16-bit channels beside a COLORREF, so one colour can be handed out as channels
 * through the public methods or as the platform value through the private ones, which outside code
 * reaches only by being on the friend list.
 */
#pragma once
// A red, green, blue colour; the platform colour is built from the low byte
// of each channel.
#include "platform/draw/dc.h"
#include "wrapper/NxObject.h"

class NxColor : public NxGWrap {
 public:
  NxColor(unsigned short red, unsigned short green, unsigned short blue);
  ~NxColor() override;
  NxObject *Copy() override;
  char SetRGB(unsigned short red, unsigned short green, unsigned short blue);
  char GetRGB(unsigned short *red, unsigned short *green, unsigned short *blue);

 private:
  friend class NxGraphicContext;
  friend class NxDrawableObject;
  friend class NxDraw;
  friend class NxView;
  friend class NxBaseWindow;
  friend class NxCanvas;
  friend class NxImage;
  friend struct NxTestAccess;

  void SetColor(COLORREF value);
  COLORREF GetColor();
  void store(unsigned short red, unsigned short green, unsigned short blue, const char *name);

  unsigned short red_;
  unsigned short green_;
  unsigned short blue_;
  COLORREF value_;
};
