#pragma once
// The view of a vek while it prints on a printer: maps the vek's desktop
// geometry to printer dots, clips to the paper and to its ancestors' inner
// regions, draws border and background on the printer and lets the vek's
// display draw through the printer drawing object.
#include "kernel/model/ZoVekView.h"
#include "print/device/ZoPrintControl.h"
#include "print/device/ZoPrintDraw.h"

class ZoDriverPrintInf;
class ZoPrintInf;
class ZoPrintList;
class ZoSimpleVek;

class ZoPrintView : public ZoVekView {
 public:
  ZoPrintView(int x, int y, unsigned width, unsigned height, ZoSimpleVek *vek, ZoPrintInf *info, ZoPrintList *list,
              ZoPrintControl *control);
  ~ZoPrintView() override;
  ZoPrintView(const ZoPrintView &) = delete;
  ZoPrintView &operator=(const ZoPrintView &) = delete;

  NxRectangle *GetInsetRegion() override;
  NxDraw *GetDraw() override;

  // The rectangle in printer dots (the result rectangle, owned by the view).
  NxRectangle *Point_Transfer(NxRectangle *r);
  void getBorderRect(int *x, int *y, unsigned *width, unsigned *height);
  char setBorderType(int type);
  int getBorderType() const;

  ZoPrintInf *GetPrintInf() const;
  ZoPrintList *GetPrintList() const;
  ZoPrintControl *GetPrintControl() const;
  char &ClippedOut();

 protected:
  char DrawBorder() override;
  char FillBackground() override;
  char Draw() override;

 private:
  friend class ZoPrintControl;
  char WindowDraw(NxRectangle *rect) override;
  HRGN GetClipRegion() override;

  struct Record;
  // The device rectangle of a desktop rectangle, without the border rule.
  void map(NxRectangle *r, int *x, int *y, int *w, int *h);
  bool PrintRgnRect(HRGN work, int x, int y, int w, int h);
  bool Paper_Clipping(NxRectangle *rect);
  bool chain(HRGN work);
  bool View_Clipping(ZoPrintView *view, NxRectangle *rect);

  Record *rec_;
};
