// The caret, painted over the window's image by the widget.
#include "platform/window/window_p.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace pf {

namespace {

// One caret serves the whole process, and a null owner means there is none. Lines are offsets from
// pos, so a move changes pos alone.
struct Caret {
  Window *owner = nullptr;
  std::array<CaretLine, 2> lines{};
  int count = 0;
  QColor colour;
  Point pos;
  bool shown = false;
} caret;

// QRect takes both corners as inclusive, so a line from (0,0) to (0,15) gives a box 1 wide and 16
// high. Min and max keep the box valid whichever way a line runs.
QRect caretBounds() {
  QRect r;
  for (int i = 0; i < caret.count; ++i) {
    const CaretLine &l = caret.lines[i];
    r |= QRect(QPoint(std::min(l.from.x, l.to.x), std::min(l.from.y, l.to.y)),
               QPoint(std::max(l.from.x, l.to.x), std::max(l.from.y, l.to.y)));
  }
  return r.translated(caret.pos.x, caret.pos.y);
}

// Repaints where the caret stands, so that it appears or goes.
void refresh() {
  if (!caret.owner || !caret.owner->widget) return;
  caret.owner->widget->update(caretBounds());
}

}  // namespace

// Arguments are checked before the old caret goes, so a refused call leaves it in place. The new
// one starts hidden at (0,0) until showCaret.
bool createCaret(Window *w, const CaretLine *lines, int count, std::uint32_t colour) {
  if (!isWindow(w) || !widgetOf(w) || count < 0 || count > 2 || (count && !lines)) return false;
  destroyCaret();
  caret.owner = w;
  caret.count = count;
  std::copy(lines, lines + count, caret.lines.begin());
  // Red sits in the low byte: 0x0000FF is pure red.
  caret.colour = QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  caret.pos = Point{};
  caret.shown = false;
  return true;
}

bool destroyCaret() {
  if (!caret.owner) return false;
  // The repaint is requested before the reset, which clears the owner and lines it is computed
  // from.
  if (caret.shown) refresh();
  caret = Caret{};
  return true;
}

bool setCaretPos(Point client) {
  if (!caret.owner) return false;
  // Both the old place and the new are repainted, or the old image would stay.
  if (caret.shown) refresh();
  caret.pos = client;
  if (caret.shown) refresh();
  return true;
}

Point caretPos() { return caret.pos; }

bool showCaret(Window *w) {
  if (!caret.owner || (w && w != caret.owner)) return false;
  caret.shown = true;
  refresh();
  return true;
}

bool hideCaret(Window *w) {
  if (!caret.owner || (w && w != caret.owner)) return false;
  if (caret.shown) refresh();
  caret.shown = false;
  return true;
}

Window *caretWindow() { return caret.owner; }
bool isCaretShown() { return caret.owner && caret.shown; }

void paintCaret(WindowWidget *widget, QPainter &painter) {
  if (!caret.shown || !caret.owner || caret.owner->widget != widget) return;
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(caret.colour, 0));  // cosmetic: exactly one pixel wide
  for (int i = 0; i < caret.count; ++i) {
    const CaretLine &l = caret.lines[i];
    painter.drawLine(caret.pos.x + l.from.x, caret.pos.y + l.from.y, caret.pos.x + l.to.x, caret.pos.y + l.to.y);
  }
}

void forgetCaret(Window *w) {
  if (caret.owner == w) caret = Caret{};
}

}  // namespace pf
