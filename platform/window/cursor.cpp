// Cursors over Qt's cursor shapes, and cursors built from two bit planes.
#include "platform/window/window_p.h"

#include <QBitmap>
#include <QImage>

#include <array>

namespace pf {

namespace {

struct StockEntry {
  unsigned id;
  Qt::CursorShape shape;
};
// The system's icon cursor has no Qt counterpart; the arrow stands in.
constexpr std::array<StockEntry, 14> kStock{{
    {idc::Arrow, Qt::ArrowCursor},
    {idc::IBeam, Qt::IBeamCursor},
    {idc::Wait, Qt::WaitCursor},
    {idc::Cross, Qt::CrossCursor},
    {idc::UpArrow, Qt::UpArrowCursor},
    {idc::Icon, Qt::ArrowCursor},
    {idc::SizeNWSE, Qt::SizeFDiagCursor},
    {idc::SizeNESW, Qt::SizeBDiagCursor},
    {idc::SizeWE, Qt::SizeHorCursor},
    {idc::SizeNS, Qt::SizeVerCursor},
    {idc::SizeAll, Qt::SizeAllCursor},
    {idc::No, Qt::ForbiddenCursor},
    {idc::Hand, Qt::PointingHandCursor},
    {idc::AppStarting, Qt::BusyCursor},
}};

std::array<Cursor *, kStock.size()> stockCursors{};

}  // namespace

Cursor *loadCursor(unsigned systemId) {
  for (std::size_t i = 0; i < kStock.size(); ++i) {
    if (kStock[i].id != systemId) continue;
    if (!stockCursors[i]) stockCursors[i] = new Cursor{QCursor(kStock[i].shape), true};  // for the process
    return stockCursors[i];
  }
  return nullptr;
}

Cursor *createCursor(int hotX, int hotY, int width, int height, const std::uint8_t *andPlane,
                     const std::uint8_t *xorPlane) {
  if (width <= 0 || height <= 0 || !andPlane || !xorPlane) return nullptr;
  // Qt's pair: a set mask bit is opaque, black where the bitmap bit is set;
  // a clear mask bit with a set bitmap bit inverts the screen.
  QImage bits(width, height, QImage::Format_Mono);
  QImage mask(width, height, QImage::Format_Mono);
  bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  const int stride = (width + 15) / 16 * 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int at = y * stride + x / 8;
      const int bit = 7 - x % 8;
      const bool a = (andPlane[at] >> bit) & 1;
      const bool o = (xorPlane[at] >> bit) & 1;
      bits.setPixel(x, y, a ? o : !o);
      mask.setPixel(x, y, !a);
    }
  }
  return new Cursor{QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), hotX, hotY), false};
}

Cursor *copyCursor(Cursor *c) {
  if (!c || c->stock) return c;
  return new Cursor{c->shape, false};
}

void destroyCursor(Cursor *c) {
  if (c && !c->stock) delete c;
}

bool isStockCursor(Cursor *c) { return c && c->stock; }

void setWindowCursor(Window *w, Cursor *c) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return;
  const QCursor &shape = c ? c->shape : QCursor(Qt::BlankCursor);
  // Setting the same cursor again is frequent (every motion while busy) and
  // would copy it each time.
  if (ww->testAttribute(Qt::WA_SetCursor) && ww->cursor() == shape) return;
  ww->setCursor(shape);
}

}  // namespace pf
