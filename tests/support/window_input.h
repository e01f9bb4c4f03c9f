#pragma once
// Mouse input given to the top-level window at a point, as the window system
// gives it: Qt finds the widget under the point and honours mouse grabs, so a
// grab left on the wrong widget shows here as it does to a user.
#include "platform/window/window.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace zotest {

// The point `local` of `widget` in its top-level window's coordinates; the
// window made native and shown first so that it has a QWindow.
inline QWindow *topWindowAt(QWidget *widget, QPoint local, QPoint *at) {
  QWidget *top = widget->window();
  top->show();
  top->winId();
  *at = widget->mapTo(top, local);
  return top->windowHandle();
}

inline QPoint middleOf(QWidget *widget) { return widget->rect().center(); }

inline void clickInWindow(QWidget *widget, QPoint local, Qt::KeyboardModifiers mods = {}) {
  QPoint at;
  QWindow *w = topWindowAt(widget, local, &at);
  QTest::mouseClick(w, Qt::LeftButton, mods, at);
  pf::processPendingMessages();
}
inline void clickInWindow(QWidget *widget) { clickInWindow(widget, middleOf(widget)); }

// Press, move in steps and release button 1, all through the top-level window.
inline void dragInWindow(QWidget *widget, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers mods = {}) {
  QPoint a, b;
  QWindow *w = topWindowAt(widget, from, &a);
  topWindowAt(widget, to, &b);
  QTest::mousePress(w, button, mods, a);
  for (int i = 1; i <= 6; ++i) {
    QTest::mouseMove(w, a + (b - a) * i / 6);
    QApplication::processEvents();
  }
  QTest::mouseRelease(w, button, mods, b);
  pf::processPendingMessages();
}

}  // namespace zotest
