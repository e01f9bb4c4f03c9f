/*
 * Gives a window its scroll bars as QScrollBar children of its widget, looked up by object name
 * instead of being kept in the handle. What the user does to a bar is sent to the window procedure
 * as a scroll message, and the bar moves only when the window answers with setScrollPos.
 */
#include "platform/qt/windowwidget.h"

#include <QScrollBar>

namespace pf {
namespace {

const char *barName(int bar) { return bar == sb::Horz ? "pf-hscroll" : "pf-vscroll"; }

}  // namespace

// The bars sit over the right and bottom edges of the window.
void placeScrollBars(WindowWidget *ww) {
  // Only direct children are searched: a child window may have bars of the same names.
  auto *h = ww->findChild<QScrollBar *>(barName(sb::Horz), Qt::FindDirectChildrenOnly);
  auto *v = ww->findChild<QScrollBar *>(barName(sb::Vert), Qt::FindDirectChildrenOnly);
  const int extent = kScrollBarExtent;
  const bool hs = h && h->isVisible(), vs = v && v->isVisible();
  // With both bars visible each stops one extent short, which leaves the corner free.
  if (h) h->setGeometry(0, ww->height() - extent, ww->width() - (vs ? extent : 0), extent);
  if (v) v->setGeometry(ww->width() - extent, 0, extent, ww->height() - (hs ? extent : 0));
}

namespace {

QScrollBar *bar(Window *w, int which, bool create) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return nullptr;
  auto *b = ww->findChild<QScrollBar *>(barName(which), Qt::FindDirectChildrenOnly);
  if (b || !create) return b;
  b = new QScrollBar(which == sb::Horz ? Qt::Horizontal : Qt::Vertical, ww);
  b->setObjectName(barName(which));
  b->hide();
  const unsigned message = which == sb::Horz ? msg::HScroll : msg::VScroll;
  // The bar is the connection's context, so the handler goes with it; sendMessage checks that w is
  // still alive.
  QObject::connect(b, &QScrollBar::actionTriggered, b, [w, b, message](int action) {
    unsigned code = sb::EndScroll;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = sb::LineDown; break;
      case QAbstractSlider::SliderSingleStepSub: code = sb::LineUp; break;
      case QAbstractSlider::SliderPageStepAdd: code = sb::PageDown; break;
      case QAbstractSlider::SliderPageStepSub: code = sb::PageUp; break;
      case QAbstractSlider::SliderToMinimum: code = sb::Top; break;
      case QAbstractSlider::SliderToMaximum: code = sb::Bottom; break;
      case QAbstractSlider::SliderMove: code = sb::ThumbTrack; break;
      default: return;
    }
    // Read before the reset below, as the message carries the requested position in its upper 16
    // bits: dragging to 300 gives 0x012C0005.
    const int pos = b->sliderPosition();
    // The window decides the position itself.
    b->setSliderPosition(b->value());
    sendMessage(w, message, (static_cast<WPARAM>(pos & 0xFFFF) << 16) | code, 0);
  });
  QObject::connect(b, &QScrollBar::sliderReleased, b, [w, b, message]() {
    sendMessage(w, message, (static_cast<WPARAM>(b->sliderPosition() & 0xFFFF) << 16) | sb::ThumbPosition, 0);
  });
  return b;
}

}  // namespace

void setScrollRange(Window *w, int which, int minimum, int maximum, bool) {
  for (int one : {sb::Horz, sb::Vert}) {
    if (which != one && which != sb::Both) continue;
    if (QScrollBar *b = bar(w, one, true)) {
      b->setRange(minimum, maximum);
      // A sixteenth of the range, at least 1: 0 to 160 pages by 10, 0 to 10 by 1.
      b->setPageStep(std::max(1, (maximum - minimum) / 16));
      b->setVisible(maximum > minimum);
    }
  }
  if (WindowWidget *ww = widgetOf(w)) placeScrollBars(ww);
}

void setScrollPos(Window *w, int which, int position, bool) {
  if (QScrollBar *b = bar(w, which, false)) {
    // Keeps the window's own change from being signalled as a change of value.
    const QSignalBlocker block(b);
    b->setValue(position);
  }
}

int scrollPos(Window *w, int which) {
  QScrollBar *b = bar(w, which, false);
  return b ? b->value() : 0;
}

void showScrollBar(Window *w, int which, bool show) {
  for (int one : {sb::Horz, sb::Vert}) {
    if (which != one && which != sb::Both) continue;
    // Hiding creates no bar; showing does.
    if (QScrollBar *b = bar(w, one, show)) b->setVisible(show);
  }
  if (WindowWidget *ww = widgetOf(w)) placeScrollBars(ww);
}

bool isScrollBarShown(Window *w, int which) {
  QScrollBar *b = bar(w, which, false);
  // Asks for the bar's own state, which holds even while the window itself is not on the screen.
  return b && !b->isHidden();
}

}  // namespace pf
