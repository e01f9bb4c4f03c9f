#pragma once
// Views: rectangles in base-window coordinates with a border, a background,
// a transparency switch and an ordered list of sub views, forming a tree
// under the base window. Painting honours opaque views in front and lets
// what lies under a transparent view show through.
#include "wrapper/NxDrawableObject.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxRectangle.h"

class NxArea;
class NxRectangle;
class NxViewList;

enum NXBORDERTYPE { NXBORDER_SOLID = 0, NXBORDER_RAISED = 1, NXBORDER_SUNKEN = 2 };
enum NXFOCUSMODE { NXFOCUS_DOTTED = 0, NXFOCUS_DOTTED_CLEAR = 1, NXFOCUS_FRAME = 2, NXFOCUS_NONE = 3 };

class NxView : public NxDrawableObject {
 public:
  NxView(int x, int y, unsigned width, unsigned height);
  ~NxView() override;
  NxObject *Copy() override;
  char Move(int x, int y) override;
  char Resize(unsigned width, unsigned height) override;
  NxRectangle *GetRegion() override;
  NxRectangle *GetInsetRegion() override;
  virtual char Clear(NxArea *area);
  virtual char Append(NxView *superView, int x, int y);
  virtual char Raise();
  virtual char Lower();
  virtual char SwapUp();
  virtual char SwapDown();
  virtual char Hide();
  virtual char Show();

 protected:
  virtual char DrawBorder();
  virtual char FillBackground();
  virtual char Draw();
  virtual char ButtonDown(NxEvent *e);
  virtual char ButtonMotion(NxEvent *e);
  virtual char ButtonUp(NxEvent *e);
  virtual char ButtonDblClick(NxEvent *e);
  virtual char MouseEnter(NxEvent *e);
  virtual char MouseLeave(NxEvent *e);
  virtual char KeyDown(NxEvent *e);
  virtual char KeyUp(NxEvent *e);
  virtual long DefaultEventHandler(NxEvent *e);

 private:
  virtual char Erase(NxRectangle *covered);
  virtual char WindowDraw(NxRectangle *rect);
  virtual HRGN GetClipRegion();
  virtual void FindUpperView(NxView *view);

 public:
  // The children from the front to the back (owned by the view).
  NxViewList *GetSubViews();
  NxView *GetSuperView() const { return super_; }
  char SetBorderType(NXBORDERTYPE type);
  NXBORDERTYPE GetBorderType() const { return borderType_; }
  int GetBorderWidth() const { return borderWidth_; }
  char SetBorderWidth(int width);
  char SetTransparentMode(char transparent);
  char GetTransparentMode() const { return transparent_; }
  char Redraw();
  char IsVisible();
  char &Visibled() { return shown_; }
  NxView *GetRootView();
  char DisplayFocus(NXFOCUSMODE mode);
  char CancelDisplayFocus();
  char SetDrawBaseWindow(NxBaseWindow *window);
  HDC GetDrawImage(NxRectangle *area, NxRectangle *visible, NxView *stop);

  // While set (base-window coordinates), every paint is limited to it.
  static HRGN drawRgn;

  // While one lives, views that show or go paint nothing; when the outermost
  // ends, the base window repaints the box of what they covered in one pass
  // and the pointer's view is looked up once. Showing or clearing many views
  // one after the other (a file's veks, the desk top) then costs one pass and
  // not one occlusion walk over the siblings for each view.
  class PaintBatch {
   public:
    PaintBatch();
    ~PaintBatch();
    PaintBatch(const PaintBatch &) = delete;
    PaintBatch &operator=(const PaintBatch &) = delete;
  };

 protected:
  void UpdateDraw();
  char SetPosition(int x, int y);
  NxView *FindView(int x, int y, NxView *excluded);
  void Clipping(NxView *view, NxRectangle *rect);
  void ReDrawSubViews(NxRectangle *rect, NxView *skip);

 private:
  friend class NxBaseWindow;
  friend class NxSensor;
  friend class NxMouse;
  friend class NxKeyboard;
  friend char NxSendEvent(NxView *, unsigned, void *);
  friend char NxSendEvent(NxView *, NxEvent *, void *);
  friend void NxSetFocusView(NxView *);
  friend char NxRequestFocusEvent(NxView *);
  friend char NxCancelFocusEvent(NxView *);
  friend char NxSetNoEraseFlag(NxView *, char);
  friend char NxGetNoEraseFlag(NxView *);
  friend LRESULT NxCallback(HWND, unsigned, WPARAM, LPARAM);
  friend struct NxViewPaint;
  friend struct NxViewPass;
  // The print jobs swap a vek's view for a print view and hang print views
  // under one another for the time a tree prints.
  friend class ZoPrintView;
  friend class ZoPrintControl;
  friend class ZoPSView;
  friend class ZoPSCanvas;

  struct Record {
    NxView *first = nullptr;     // the front child
    NxView *last = nullptr;      // the back child
    NxView *previous = nullptr;  // sibling toward the front
    NxView *next = nullptr;      // sibling toward the back
    char stale = 1;
    char noErase = 0;
    char focusEvent = 0;
    NXFOCUSMODE focusMode = NXFOCUS_NONE;
    NxBaseWindow *drawBase = nullptr;
  };

  void Peel();
  static void focusPointerView();
  void updatePosition(int dx, int dy);
  void primDraw();
  void ReDraw(NxRectangle *rect);
  void ReDraw(NxView *view, NxRectangle *rect);
  void TransViewClear(const pf::Rect &area);
  void RecoverTransView(const pf::Rect &area);
  void ReDrawTransViews(const pf::Rect &area);
  void GetOpaqueViewRegion(HRGN out, const pf::Rect &limit);
  bool ExcludeClipOpaqueViews(HRGN paint, const pf::Rect &visible, bool inFrontOnly);
  void redraw_not_clip_upper(const pf::Rect &area, NxView *skip);
  void redraw_sub_views(const pf::Rect &area, NxView *skip);
  void redraw_under_views(const pf::Rect &area);

  // Helpers of the painting code.
  static pf::Rect edges(NxRectangle *r) {
    return pf::Rect{r->x_, r->y_, std::int32_t(r->x_ + std::int64_t(r->Width())),
                    std::int32_t(r->y_ + std::int64_t(r->Height()))};
  }
  pf::Rect regionRect() { return edges(region_); }
  pf::Rect insetRect() { return edges(inset_); }
  bool visibleRect(pf::Rect *out);
  bool isTopLevel() const;
  bool isAncestorOf(const NxView *view) const;
  void paintInto(HRGN paint, bool contentsOnly);
  bool contentsClip();
  // Draws into the part of the inner area that shows now, outside a paint
  // (the keyboard's caret): the drawing lands in the window as it stands.
  void drawOver(void (*draw)(NxView *, void *), void *context);
  void drawFocusMark();
  void setInsetFromRegion();
  void markScrollRefresh() const;
  void unlink();
  void linkFront(NxView *superView);
  void linkAfter(NxView *before);
  void linkBefore(NxView *other);
  static void ReleaseCaptureImage();
  char &focusEventFlag();

  // Held in the view itself, as its rectangles are: a load makes a view
  // for every vek.
  Record recStorage_;
  Record *rec_;
  NxRectangle *region_;  // the drawable's region, read on every paint
  NxViewList *subViews_ = nullptr;
  char transparent_ = 0;
  char shown_ = 0;
  NxView *super_ = nullptr;
  int borderWidth_ = 0;
  NXBORDERTYPE borderType_ = NXBORDER_SOLID;
  NxRectangle insetStorage_;
  NxRectangle *inset_;
  HRGN clipRgn_ = nullptr;
  char clearing_ = 0;
  char drawn_ = 0;
};

char NxSetNoEraseFlag(NxView *view, char flag);
char NxGetNoEraseFlag(NxView *view);
HRGN NxGetClipRgn(HDC dc);
