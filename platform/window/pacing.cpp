#include "platform/window/pacing.h"

#include "platform/base/tick.h"
#include "platform/draw/dc_p.h"
#include "platform/window/window_p.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <utility>
#include <vector>

namespace pf {

namespace {

// Holds, for the length of a run, what must not be served inside it: the
// closes of windows, the posted messages and the ticks of the windows'
// timers (a lost tick of a repeating timer is the same as a late one).
class Holder : public QObject {
 public:
  bool closing = false;
  std::vector<QPointer<QWidget>> closes;
  std::vector<std::pair<QPointer<QObject>, QEvent *>> posted;

  bool eventFilter(QObject *receiver, QEvent *e) override {
    if (e->type() == QEvent::Close && receiver->isWidgetType()) {
      auto *w = static_cast<QWidget *>(receiver);
      if (!w->isWindow()) return false;
      closing = true;
      closes.emplace_back(w);
      e->ignore();
      return true;
    }
    if (QEvent *copy = copyPostedEvent(e)) {
      posted.emplace_back(receiver, copy);
      return true;
    }
    if (e->type() == QEvent::Timer && dynamic_cast<WindowWidget *>(receiver)) return true;
    return false;
  }
};

Holder *holder = nullptr;

}  // namespace

PacedDrawing::PacedDrawing() {
  if (holder || !qApp) return;
  outer_ = true;
  holder = new Holder;
  qApp->installEventFilter(holder);
  pacedDrawingRuns() = true;
}

PacedDrawing::~PacedDrawing() {
  if (!outer_) return;
  qApp->removeEventFilter(holder);
  pacedDrawingRuns() = false;
  Holder *h = std::exchange(holder, nullptr);
  for (auto &[receiver, event] : h->posted) {
    if (receiver)
      QCoreApplication::postEvent(receiver, event);
    else
      delete event;
  }
  // The repaints asked for during the run were shown without being served.
  for (QWidget *w : QApplication::allWidgets())
    if (auto *ww = dynamic_cast<WindowWidget *>(w); ww && !ww->invalid().isEmpty()) ww->update(ww->invalid().boundingRect());
  for (const QPointer<QWidget> &w : h->closes)
    if (w) QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
  delete h;
}

bool PacedDrawing::closing() const { return holder && holder->closing; }

void PacedDrawing::pause(DC *dc, int ms) {
  // Once a close is asked for, the rest runs at once and shows at its end.
  if (holder && holder->closing) return;
  showDrawn(dc);
  if (ms <= 0) return;
  if (!holder) {
    QThread::msleep(unsigned(ms));
    return;
  }
  const std::uint32_t start = tickCount();
  constexpr auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                         QEventLoop::X11ExcludeTimers;
  for (;;) {
    QCoreApplication::processEvents(flags);
    if (holder->closing) return;
    const std::uint32_t spent = tickCount() - start;
    if (spent >= std::uint32_t(ms)) return;
    QThread::msleep(std::min<std::uint32_t>(2, std::uint32_t(ms) - spent));
  }
}

void showDrawn(DC *dc) {
  if (!dc) return;
  DC::Impl &d = *dc->impl();
  WindowWidget *ww = d.window ? widgetOf(d.window) : nullptr;
  if (!ww || d.touched.isEmpty()) return;
  const QRect shown = std::exchange(d.touched, QRect());
  if (ww->painting || !ww->isVisible()) {
    ww->update(shown);
    return;
  }
  endSharedPainter();
  const bool held = std::exchange(pacedDrawingRuns(), true);
  ww->repaint(shown);
  pacedDrawingRuns() = held;
}

void showAgain(DC *dc, const Rect &r) {
  if (!dc || r.empty()) return;
  DC::Impl &d = *dc->impl();
  if (!d.target) return;
  const QRect dev = QRect(r.left - d.origin.x, r.top - d.origin.y, r.width(), r.height()) & d.target->rect();
  if (!dev.isEmpty()) d.touched |= dev;
}

}  // namespace pf
