#pragma once
// Press, move in steps and release button 1 on a widget, as a user drags.
#include "platform/window/window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace zotest {

inline void mouseDrag(QWidget *widget, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
  QTest::mousePress(widget, Qt::LeftButton, mods, from);
  for (int i = 1; i <= 4; ++i) {
    const QPoint p = from + (to - from) * i / 4;
    QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, mods);
    QApplication::sendEvent(widget, &move);
  }
  QTest::mouseRelease(widget, Qt::LeftButton, mods, to);
  pf::processPendingMessages();
}

}  // namespace zotest
