#pragma once
// Views that paint a solid colour, and the pixels of a window's backing image.
#include "platform/qt/windowwidget.h"
#include "tests/wrapper/event_support.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"

#include <QImage>
#include <string>

namespace zotest {

// A view with a background colour that counts its paints and may draw a
// small mark of its own (its contents) at the top left of its inset region.
class ColorView : public RecordingView {
 public:
  ColorView(int x, int y, unsigned w, unsigned h, COLORREF color) : RecordingView(x, y, w, h) {
    NxColor c(pf::red(color), pf::green(color), pf::blue(color));
    SetBackground(&c);
  }
  int draws = 0;
  bool mark = false;
  COLORREF markColor = pf::rgb(0, 160, 0);

 protected:
  char Draw() override {
    ++draws;
    if (mark) {
      NxColor c(pf::red(markColor), pf::green(markColor), pf::blue(markColor));
      GetGraphicContext()->SetForeground(&c);
      GetDraw()->FillRectangle(0, 0, 10, 10);
    }
    return 1;
  }
};

// Catches what the wrapper reports while it lives.
class ErrorCatcher : public NxAction {
 public:
  ErrorCatcher() { NxGetErrorInstance()->SetErrorHandle(this); }
  ~ErrorCatcher() override { NxGetErrorInstance()->ResetErrorHandle(); }
  unsigned code = 0;
  std::string name;
  char Execute(void *) override {
    code = NxGetErrorInstance()->GetErrorCode();
    const char *n = NxGetErrorInstance()->GetMessageName();
    name = n ? n : "";
    return 1;
  }
};

inline QImage backing(HWND w) {
  QImage *img = pf::backingImage(w);
  return img ? *img : QImage();
}

inline COLORREF pixel(HWND w, int x, int y) {
  QImage *img = pf::backingImage(w);
  if (!img || !img->rect().contains(x, y)) return 0xFFFFFFFFu;
  const QRgb c = img->pixel(x, y);
  return pf::rgb(unsigned(qRed(c)), unsigned(qGreen(c)), unsigned(qBlue(c)));
}

inline constexpr COLORREF kRed = pf::rgb(220, 0, 0);
inline constexpr COLORREF kBlue = pf::rgb(0, 0, 220);
inline constexpr COLORREF kWhite = pf::rgb(255, 255, 255);
inline constexpr COLORREF kBlack = pf::rgb(0, 0, 0);

}  // namespace zotest
