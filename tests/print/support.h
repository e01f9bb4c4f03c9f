#pragma once
// Veks that draw through their view's drawing object, as the system's veks
// do, for the printing tests; and a catcher of the notices.
#include "kernel/model/ZoObserver.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoNotification.h"
#include "platform/qt/windowwidget.h"
#include "tests/support/desk_teardown.h"
#include "tests/support/desk_window.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxImage.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"

#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace zoprint {

struct NoticeCatcher : ZoObserver {
  std::vector<std::string> texts;
  void notify(ZoNotification *n) override { texts.push_back(static_cast<ZoErrorMessage *>(n)->get_message()); }
};

inline int displays = 0;
inline std::function<void()> onDisplay;

// A vek that draws through its view's drawing object, as the system's veks do.
class FigureVek : public ZoSimpleVek {
 public:
  enum Kind { Text, Shape, Picture, Plain, Lines, Japanese, Icon, BrokenPolygon, ClippedText, QuarterPie };
  explicit FigureVek(Kind k) : kind(k) {}
  NxPath *iconPath = nullptr;
  const char *get_class_name() override { return "FigureVek"; }

 protected:
  char display() override {
    ZoSimpleVek::display();
    if (ZoDeskTop *d = dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow()); d && (d->print_mode() || d->get_pscanvas())) {
      ++displays;
      if (onDisplay) onDisplay();
    }
    NxDraw *draw = get_view()->GetDraw();
    NxGraphicContext *gc = get_view()->GetGraphicContext();
    switch (kind) {
      case Text: {
        NxColor black(0, 0, 0);
        gc->SetForeground(&black);
        NxFont font("", 24, 0);
        gc->SetFont(&font);
        draw->DrawTextA(6, 6, "HHHH");
        break;
      }
      case Shape: {
        NxColor red(220, 0, 0);
        gc->SetForeground(&red);
        draw->FillRectangle(10, 10, 60, 40);
        NxColor blue(0, 0, 200);
        gc->SetForeground(&blue);
        draw->FillEllipse(10, 60, 60, 30);
        break;
      }
      case Picture: {
        // Four coloured quadrants, 16 pixels each way.
        std::vector<NxColor *> colours(256);
        for (NxColor *&c : colours) c = new NxColor(0, 0, 0);
        colours[1]->SetRGB(0, 160, 0);
        colours[2]->SetRGB(255, 255, 0);
        colours[3]->SetRGB(0, 0, 255);
        unsigned char pixels[32 * 32];
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 32; ++x) pixels[y * 32 + x] = static_cast<unsigned char>((y < 16 ? 0 : 2) + (x < 16 ? 0 : 1));
        NxImage image;
        image.SetImage(32, 32, 8, colours.data(), pixels);
        for (NxColor *c : colours) delete c;
        draw->DrawImage(&image, 4, 4);
        break;
      }
      case Lines: {
        NxColor green(0, 150, 0);
        gc->SetForeground(&green);
        NxLineAttr thick(3, NXLINESTYLE_SOLID);
        gc->SetLineAttr(&thick);
        draw->DrawLine(5, 10, 80, 10);
        draw->DrawLine(5, 20, 80, 50);
        NxLineAttr thin(1, NXLINESTYLE_SOLID);
        gc->SetLineAttr(&thin);
        break;
      }
      case Japanese: {
        NxColor black(0, 0, 0);
        gc->SetForeground(&black);
        // "MS Gothic" and two kanji with a Latin letter, in Shift-JIS.
        NxFont font("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", 24, 0);
        gc->SetFont(&font);
        draw->DrawTextA(6, 6, "\x93\xfa\x96\x7b" "A");
        break;
      }
      case Icon:
        draw->DrawIcon(iconPath, 4, 4);
        break;
      case BrokenPolygon: {
        // A point list with a hole in it, then a figure that must still be drawn.
        NxPoint a(10, 10), c(40, 40);
        NxPoint *points[] = {&a, nullptr, &c};
        draw->FillPolygon(points, 3);
        draw->FillRectangle(10, 10, 20, 20);
        break;
      }
      case ClippedText: {
        // Text inside a clip of its own, then text after the clip is gone.
        NxColor black(0, 0, 0);
        gc->SetForeground(&black);
        NxFont font("", 24, 0);
        gc->SetFont(&font);
        NxRectangle clip(0, 0, 150, 30);
        gc->SetClipRegion(&clip);
        draw->DrawTextA(6, 2, "HHHH");
        gc->SetClipRegion(nullptr);
        draw->DrawTextA(6, 40, "HHHH");
        break;
      }
      case QuarterPie: {
        // Starting at 90 degrees and sweeping 90: the upper left quarter.
        NxColor red(220, 0, 0);
        gc->SetForeground(&red);
        draw->FillArc(10, 10, 60, 60, 90, 90);
        break;
      }
      case Plain: break;
    }
    return 1;
  }

 private:
  Kind kind;
};

inline FigureVek *makeVek(FigureVek::Kind kind, int x, int y, unsigned w, unsigned h, unsigned border, NXBORDERTYPE type,
                     NxColor background) {
  auto *v = new FigureVek(kind);
  NxRectangle area(x, y, w, h);
  v->create(nullptr, &area, border, type);
  v->set_background(&background);
  v->get_view()->Shown() = 1;
  v->get_view()->Show();
  return v;
}

// A desk top in its window with the notices caught, and its files in a
// temporary folder: what every printing test prints from.
struct PrintDesk {
  QTemporaryDir dir;
  NoticeCatcher notices;
  ZoDeskTop *desk;
  HWND window;

  PrintDesk() {
    SetCommon(new ZoCommon);
    SetErrMsg(new ZOMessage);
    Get_ErrMsg()->attach(&notices);
    char title[] = "desk";
    desk = new ZoDeskTop(nullptr, title, 0);
    window = zotest::openDeskWindow("desk", 640, 480);
    displays = 0;
    onDisplay = nullptr;
  }
  ~PrintDesk() {
    onDisplay = nullptr;
    zotest::closeDesk(desk);
    zotest::closeKernel();
  }
  PrintDesk(const PrintDesk &) = delete;
  PrintDesk &operator=(const PrintDesk &) = delete;

  QImage screen() {
    pf::updateWindow(window);
    pf::processPendingMessages();
    return *pf::backingImage(window);
  }
};

// The dark pixels of the image inside the rectangle: ink of glyphs and lines.
inline int darkPixels(const QImage &img, QRect r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.rect().contains(x, y) && qGray(img.pixel(x, y)) < 100) ++n;
  return n;
}

}  // namespace zoprint
