#pragma once
// Inside the window layer: the window record and what its parts share.
#include "platform/qt/windowwidget.h"

#include <QCursor>
#include <QString>

#include <map>

class QPainter;

namespace pf {

struct Cursor {
  QCursor shape;
  bool stock = false;
};

struct Window {
  WindowWidget *widget = nullptr;
  WindowProc proc = nullptr;
  std::uint32_t style = 0;
  struct Timer {
    int qtId = 0;
    TimerProc proc = nullptr;
  };
  std::map<unsigned, Timer> timers;  // system id -> Qt timer
  bool destroying = false;
  // The composition window of the input method.
  int compositionStyle = cfs::Default;
  Point compositionPoint;
  QString compositionFace;
  int compositionHeight = 0;
  int compositionWeight = 0;
};

// Serves one message to its window (through the filter when asked).
LRESULT dispatchMessage(Message &m, bool filtered);
// A message record stamped now, at the last pointer position.
Message newMessage(Window *w, unsigned message, WPARAM wp, LPARAM lp);

// While a paced drawing runs (pacing.h), a paint shows the backing image
// and serves no pending repaint.
bool &pacedDrawingRuns();
// A copy of a posted message or quit request, to be posted again later;
// null for any other event.
QEvent *copyPostedEvent(const QEvent *e);

void paintCaret(WindowWidget *widget, QPainter &painter);
void forgetCaret(Window *w);  // the window goes away

}  // namespace pf
