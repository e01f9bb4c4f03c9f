/*
 * Sends points, sizes and operation prompts to the frame's status bar, and does nothing when the
 * view or its frame is missing. SetPointFirst stores the point from which SetPointSecond measures,
 * so it has to run first in each drag.
 */
#include "desktop/StatusBar.h"

#include "desktop/CZOMainFrame.h"
#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ZoBenchResource.h"

#include <QPoint>

#include <algorithm>

namespace {

QPoint firstPoint;

CZOMainFrame *frame() { return TheZOView() ? TheZOView()->Frame() : nullptr; }

// The string the status bar shows while the operation is under way.
UINT operationPrompt(OperateModeType mode) {
  switch (static_cast<int>(mode)) {
    case 3:
    case 8:
    case 15: return 35134;
    case 4:
    case 7: return 35135;
    case 11:
    case 16: return 35106;
    case 12: return 35107;
    case 99: return 35133;
    default: return 57345;
  }
}

}  // namespace

void SetPointFirst(int x, int y, char clearSecond) {
  CZOMainFrame *f = frame();
  if (!f) return;
  firstPoint = QPoint(x, y);
  f->SetPanelPoint(1, x, y);
  if (clearSecond) f->SetPanel(2, nullptr);
}

void SetPointSecond(int x, int y) {
  CZOMainFrame *f = frame();
  if (!f) return;
  // From a first point 100,50 the point 130,55 shows 30 and 10; a drag to the left or upwards also
  // shows 10.
  f->SetPanelPoint(2, std::max(x - firstPoint.x(), 10), std::max(y - firstPoint.y(), 10));
}

void SetStatusPoint(int x, int y) { SetPointFirst(x, y, 1); }

// Leaves firstPoint alone: a later SetPointSecond still measures from the last SetPointFirst.
void SetStatusSize(int x, int y, int width, int height) {
  CZOMainFrame *f = frame();
  if (!f) return;
  f->SetPanelPoint(1, x, y);
  f->SetPanelPoint(2, width, height);
}

char SetVekOperationMessage(OperateModeType mode) {
  CZOMainFrame *f = frame();
  return f ? static_cast<char>(f->SetStatusBarText(GetResourceString(operationPrompt(mode)))) : 0;
}
