#pragma once
// The window-system side of a vek: a view that draws its vek and gives the
// events the base window delivers to the vek's controller (or, for a grouped
// vek, to the controller of its group root).
#include "wrapper/NxView.h"

class ZoSimpleVek;
class ZoDeskTop;
class NxDraw;
class NxStorage;
class NxColor;

class ZoVekView : public NxView {
 public:
  ZoVekView();
  ZoVekView(int x, int y, unsigned width, unsigned height, ZoSimpleVek *vek);
  ZoVekView(const ZoVekView &other);
  ZoVekView &operator=(const ZoVekView &) = delete;
  ~ZoVekView() override;

 protected:
  NxObject *Copy() override;

 public:
  NxDraw *GetDraw() override;

 protected:
  char Draw() override;
  char ButtonDown(NxEvent *e) override;
  char ButtonMotion(NxEvent *e) override;
  char ButtonUp(NxEvent *e) override;
  char ButtonDblClick(NxEvent *e) override;
  char MouseEnter(NxEvent *e) override;
  char MouseLeave(NxEvent *e) override;
  char KeyDown(NxEvent *e) override;
  char KeyUp(NxEvent *e) override;
  long DefaultEventHandler(NxEvent *e) override;

 public:
  ZoSimpleVek *GetVek() const { return vek_; }
  char SetVek(ZoSimpleVek *vek);
  ZoDeskTop *GetDeskTop();
  char ChangeGeometry(NxRectangle *rect);
  // The vek is meant to be visible.
  char &Shown() { return shown_; }

  // The drawing object shared by every vek view; made by the kernel's
  // start-up and freed by its release.
  static NxDraw *drawing;

  // Saved fields of the view, in the vek's record. The values that a reader
  // gives back to the view and the vek.
  struct Fields {
    std::int32_t x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
    std::int32_t borderWidth = 1;
    std::int32_t borderType = 0;
    char shown = 0;
    char transparent = 0;
    std::uint16_t red = 192, green = 192, blue = 192;
    char hasForeground = 0;
    std::uint16_t fgRed = 0, fgGreen = 0, fgBlue = 0;
  };
  Fields GetFields();
  // Applies what a reader read: border, transparency and background to the
  // view, a foreground colour to the vek.
  char SetFields(const Fields &fields);

 private:
  friend class ZoSimpleVek;
  friend class ZoSave;
  friend struct ZoVekFileAccess;
  void LocalDraw();
  char Save(NxStorage *storage);
  char Load(NxStorage *storage);
  // The vek that receives the view's button events.
  ZoSimpleVek *receiver();
  void releaseGrabIfDestroyed(ZoSimpleVek *vek);

  char shown_ = 0;
  ZoSimpleVek *vek_ = nullptr;
};
