/*
 * Runs a Windows-style window system on Qt widgets: Qt events arrive at a WindowWidget, become
 * Message records and go through dispatch to the window's procedure. Sent messages are served at
 * once inside the caller, posted ones travel through Qt's event queue. Handles are plain pointers,
 * looked up in the set of live windows before they are followed. The message being served, the
 * filter, the capture and the key tables are shared without locks, so the code belongs to the GUI
 * thread. Procedures draw into a backing image, which paintEvent copies to the screen.
 */
#include "platform/window/window.h"
#include "platform/window/userstop.h"

#include "platform/base/tick.h"
#include "platform/draw/dc_p.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"
#include "platform/window/window_p.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimerEvent>
#include <QUrl>

#include <algorithm>
#include <array>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pf {

namespace {

// Both types are registered at run time so that they clash with no other event type. Their values
// are therefore not constants and cannot be case labels.
const QEvent::Type kPostedType = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kQuitType = static_cast<QEvent::Type>(QEvent::registerEventType());

struct PostedEvent : QEvent {
  explicit PostedEvent(const Message &m) : QEvent(kPostedType), message(m) {}
  Message message;
};

struct QuitEvent : QEvent {
  explicit QuitEvent(int c) : QEvent(kQuitType), code(c) {}
  int code;
};

// Receives messages posted without a window, and the quit request.
class AppPoster : public QObject {
 public:
  bool event(QEvent *e) override;
};

// A handle is in this set from newHandle until it is freed, also while it is being destroyed.
// Testing membership compares addresses only, so even a stale pointer can be asked about.
std::unordered_set<Window *> &liveWindows() {
  static std::unordered_set<Window *> set;
  return set;
}

AppPoster *poster() {
  static AppPoster *p = nullptr;
  if (!p) p = new AppPoster;  // lives as long as the process
  return p;
}

// Replaced for the length of each dispatch and then restored, so nested messages do not disturb
// the outer one's time and position.
Message current;  // the message being served
int runningLoops = 0;
// Returning 0 swallows the message; any other result lets it go on.
MessageFilter filter = nullptr;
Window *captured = nullptr;
// In screen coordinates, updated by mouse events and setCursorPos; record copies it into each new
// message.
Point lastCursor;
// Both tables are indexed by virtual key: held down now, and switched on as Caps Lock is.
std::array<std::uint8_t, 256> keyDown{};
std::array<std::uint8_t, 256> keyToggled{};

LRESULT dispatch(Message &m, bool filtered) {
  if (!m.window && m.message != msg::Quit) return 0;
  if (filtered && filter && filter(&m) == 0) return 0;
  // Tested after the filter has run, since the filter may have destroyed the window.
  if (m.window && (!liveWindows().count(m.window) || !m.window->proc)) return 0;
  // The procedure may send further messages, which overwrite current; the copy brings back the
  // outer message when they are done.
  const Message saved = current;
  current = m;
  LRESULT r = m.window->proc(m.window, m.message, m.wParam, m.lParam);
  current = saved;
  showHeldDrawing();
  return r;
}

Message record(Window *w, unsigned message, WPARAM wp, LPARAM lp) {
  Message m;
  m.window = w;
  m.message = message;
  m.wParam = wp;
  m.lParam = lp;
  m.time = tickCount();
  m.pt = lastCursor;
  return m;
}

// Input is stamped with the time it happened, not the time it is served, so
// that input queued while the system was busy can be told apart. The window
// system's clock is mapped onto ours by the smallest delay seen. The
// offscreen platform has no devices: its synthesized events carry no real
// time and are stamped when served.
std::uint32_t inputTime(const QInputEvent *e) {
  static const bool synthetic = QGuiApplication::platformName() == QLatin1String("offscreen");
  static bool known = false;
  static std::uint32_t offset = 0;
  const std::uint32_t now = tickCount();
  const auto stamp = static_cast<std::uint32_t>(e->timestamp());
  // A stamp of zero means that the event carries no time.
  if (synthetic || stamp == 0) return now;
  const std::uint32_t delay = now - stamp;
  // The difference is read as signed so that the comparison survives the wrap of the 32-bit
  // clocks. An event stamped 400 and served at 1000 sets the offset to 600. One stamped 450 and
  // served at 1100 has a delay of 650, keeps the offset and is dated 1050, 50 ms before it was
  // served.
  if (!known || static_cast<std::int32_t>(delay - offset) < 0) {
    offset = delay;
    known = true;
  }
  return stamp + offset;
}

bool AppPoster::event(QEvent *e) {
  if (e->type() == kQuitType) {
    // Only a running message loop ends; outside one the request is dropped,
    // or the next modal loop would end at once.
    if (runningLoops > 0) QCoreApplication::exit(static_cast<QuitEvent *>(e)->code);
    return true;
  }
  if (e->type() == kPostedType) {
    // Served from a copy, because the filter is given a pointer to the message and may change it.
    Message m = static_cast<PostedEvent *>(e)->message;
    dispatch(m, true);
    return true;
  }
  return QObject::event(e);
}

// Describes what is held at the moment of the event: the left button with Control gives 0x0001 |
// 0x0008 = 0x0009.
WPARAM mouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WPARAM f = 0;
  if (buttons & Qt::LeftButton) f |= mk::LButton;
  if (buttons & Qt::RightButton) f |= mk::RButton;
  if (buttons & Qt::MiddleButton) f |= mk::MButton;
  if (mods & Qt::ShiftModifier) f |= mk::Shift;
  if (mods & Qt::ControlModifier) f |= mk::Control;
  return f;
}

// Takes the modifiers from the input event itself, as a modifier pressed or released while another
// program had the focus gives no key event here.
void syncModifiers(Qt::KeyboardModifiers mods) {
  keyDown[vk::Shift] = (mods & Qt::ShiftModifier) ? 1 : 0;
  keyDown[vk::Control] = (mods & Qt::ControlModifier) ? 1 : 0;
  keyDown[vk::Menu] = (mods & Qt::AltModifier) ? 1 : 0;
}

// Other buttons give 0, at which mouseMessage sends nothing.
unsigned buttonMessage(Qt::MouseButton b, unsigned left, unsigned right, unsigned middle) {
  switch (b) {
    case Qt::LeftButton: return left;
    case Qt::RightButton: return right;
    case Qt::MiddleButton: return middle;
    default: return 0;
  }
}

unsigned buttonKey(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return vk::LButton;
    case Qt::RightButton: return vk::RButton;
    case Qt::MiddleButton: return vk::MButton;
    default: return 0;
  }
}

// Sends Paint only when some area is invalid. Called from paintEvent when Qt repaints and from
// updateWindow when the program wants it at once.
void servePaint(Window *w) {
  WindowWidget *ww = w->widget;
  if (!ww || ww->invalid().isEmpty()) return;
  Message m = record(w, msg::Paint, 0, 0);
  dispatch(m, true);
  // A procedure that did not paint leaves the region valid all the same, as
  // the default procedure would.
  ww->invalid() = QRegion();
}

}  // namespace

LRESULT dispatchMessage(Message &m, bool filtered) { return dispatch(m, filtered); }

// While this is true paintEvent sends no Paint and only copies the backing image, so a paced
// drawing can show its steps without the window drawing over them.
bool &pacedDrawingRuns() {
  static bool runs = false;
  return runs;
}

// Qt deletes an event once it is delivered, so a filter that holds one back needs a copy, which
// the caller then owns. Null means that the event is of neither posted kind.
QEvent *copyPostedEvent(const QEvent *e) {
  if (e->type() == kPostedType) return new PostedEvent(static_cast<const PostedEvent *>(e)->message);
  if (e->type() == kQuitType) return new QuitEvent(static_cast<const QuitEvent *>(e)->code);
  return nullptr;
}
Message newMessage(Window *w, unsigned message, WPARAM wp, LPARAM lp) { return record(w, message, wp, lp); }

// ---- the widget -------------------------------------------------------------

WindowWidget::WindowWidget(Window *handle, QWidget *parent) : QWidget(parent), handle_(handle) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent covers every pixel it is asked for from the backing image, so Qt need not clear the
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAcceptDrops(true);
  // The input method is there for every window, as the user's own switch
  // turns it on and off; the system closes it with setImeOpen.
  setAttribute(Qt::WA_InputMethodEnabled);
  // From here on the widget owns the handle, and its destructor frees it.
  if (handle_) handle_->widget = this;
}

// Also covers a widget deleted by its Qt parent without destroyWindow; no Destroy message is sent
// from here. The painter on the backing image ends before the image goes, and the handle leaves
// the live set before it is freed, so later lookups find nothing.
WindowWidget::~WindowWidget() {
  endSharedPainterOn(&backing_);
  if (handle_) {
    if (captured == handle_) captured = nullptr;
    forgetCaret(handle_);
    liveWindows().erase(handle_);
    delete handle_;
    handle_ = nullptr;
  }
}

bool WindowWidget::event(QEvent *e) {
  if (e->type() == kPostedType) {
    Message m = static_cast<PostedEvent *>(e)->message;
    dispatch(m, true);
    return true;
  }
  if (e->type() == QEvent::Show) {
    // A window that appears is painted whole.
    invalid_ = QRegion(rect());
  }
  return QWidget::event(e);
}

void WindowWidget::paintEvent(QPaintEvent *e) {
  // The procedure draws into the backing image first, so the copy below already has the new
  // pixels. The caret is painted over the copy and never enters the image.
  if (handle_ && !pacedDrawingRuns()) servePaint(handle_);
  QPainter p(this);
  p.drawImage(e->rect(), backing_, e->rect());
  paintCaret(this, p);
}

void WindowWidget::resizeEvent(QResizeEvent *) {
  const QSize s = size();
  if (backing_.size() != s && s.width() > 0 && s.height() > 0) {
    // The image grows but never shrinks, so pixels outside a reduced window come back when it is
    // enlarged. Going from 400x150 to 300x200 gives an image of 400x200, with the old contents at
    // the top left and white elsewhere.
    QImage next(s.expandedTo(backing_.size()), QImage::Format_RGB32);
    next.fill(Qt::white);
    if (!backing_.isNull()) {
      QPainter p(&next);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, backing_);
    }
    // A painter still open on the old image must end before that image is replaced.
    endSharedPainterOn(&backing_);
    backing_ = next;
  }
  invalid_ = QRegion(rect());
  placeScrollBars(this);
  if (handle_) {
    Message m = record(handle_, msg::Size, 0, makeLParam(s.width(), s.height()));
    dispatch(m, false);
  }
}

void WindowWidget::moveEvent(QMoveEvent *) {
  if (handle_) {
    Message m = record(handle_, msg::Move, 0, makeLParam(x(), y()));
    dispatch(m, false);
  }
}

static void mouseMessage(WindowWidget *w, QMouseEvent *e, unsigned message) {
  if (!message) return;
  const QPoint local = e->position().toPoint();
  const QPoint global = w->mapToGlobal(local);
  // Set before record is called, because record copies the cursor position into the message.
  lastCursor = Point{global.x(), global.y()};
  syncModifiers(e->modifiers());
  Message m = record(w->handle(), message, mouseKeyFlags(e->buttons(), e->modifiers()),
                     makeLParam(local.x(), local.y()));
  m.time = inputTime(e);
  dispatch(m, true);
}

void WindowWidget::mousePressEvent(QMouseEvent *e) {
  // The table changes before the message goes out, so a procedure that asks keyState finds the
  // button already down.
  if (unsigned k = buttonKey(e->button())) keyDown[k] = 1;
  mouseMessage(this, e, buttonMessage(e->button(), msg::LButtonDown, msg::RButtonDown, msg::MButtonDown));
}

void WindowWidget::mouseReleaseEvent(QMouseEvent *e) {
  if (unsigned k = buttonKey(e->button())) keyDown[k] = 0;
  mouseMessage(this, e, buttonMessage(e->button(), msg::LButtonUp, msg::RButtonUp, msg::MButtonUp));
}

void WindowWidget::mouseDoubleClickEvent(QMouseEvent *e) {
  // Qt delivers a double click in place of the second press, so the button is marked down here
  // too.
  if (unsigned k = buttonKey(e->button())) keyDown[k] = 1;
  mouseMessage(this, e, buttonMessage(e->button(), msg::LButtonDblClk, msg::RButtonDblClk, msg::MButtonDblClk));
}

void WindowWidget::mouseMoveEvent(QMouseEvent *e) { mouseMessage(this, e, msg::MouseMove); }

// One key press can give two kinds of message: first the key itself, if it has a virtual key, then
// one character message for each byte of its text. Held Alt turns both into their Sys forms.
void WindowWidget::keyPressEvent(QKeyEvent *e) {
  if (!handle_) return;
  syncModifiers(e->modifiers());
  const unsigned key = virtualKeyFromQt(e->key(), e->modifiers());
  const bool alt = e->modifiers() & Qt::AltModifier;
  if (key) {
    // Auto-repeat must not flip Caps Lock back and forth while the key is held.
    if (key == vk::Capital && !e->isAutoRepeat()) keyToggled[key] ^= 1;
    const bool wasDown = keyDown[key];
    keyDown[key] = 1;
    // The low word is the repeat count, bits 16 to 23 the scan code, and bit 30 tells that the key
    // was down before. Scan code 0x1E gives 0x001E0001 at first and 0x401E0001 while held.
    LPARAM lp = 1 | (static_cast<LPARAM>(e->nativeScanCode() & 0xFF) << 16);
    if (wasDown || e->isAutoRepeat()) lp |= (LPARAM(1) << 30);
    Message m = record(handle_, alt ? msg::SysKeyDown : msg::KeyDown, key, lp);
    m.time = inputTime(e);
    dispatch(m, true);
    // The procedure may have destroyed the window on the key message; its characters are then not
    // sent.
    if (!handle_ || handle_->destroying) return;
  }
  const std::string text = fromQString(e->text());
  for (unsigned char c : text) {
    if (c == 0x7F && key == vk::Delete) continue;  // the delete key gives no character
    Message m = record(handle_, alt ? msg::SysChar : msg::Char, c, 1);
    m.time = inputTime(e);
    dispatch(m, true);
    if (!handle_ || handle_->destroying) return;
  }
}

void WindowWidget::keyReleaseEvent(QKeyEvent *e) {
  // While a key is held Qt reports repeated releases too, though the key is still down.
  if (!handle_ || e->isAutoRepeat()) return;
  const unsigned key = virtualKeyFromQt(e->key(), e->modifiers());
  if (!key) return;
  keyDown[key] = 0;
  syncModifiers(e->modifiers());
  // The event's modifiers can still include the very key being released, so its entry is cleared
  // again after the sync.
  if (key == vk::Shift) keyDown[vk::Shift] = 0;
  if (key == vk::Control) keyDown[vk::Control] = 0;
  if (key == vk::Menu) keyDown[vk::Menu] = 0;
  // Letting go of Alt itself counts as a Sys key even when the modifiers no longer show it.
  const bool alt = (e->modifiers() & Qt::AltModifier) || key == vk::Menu;
  Message m = record(handle_, alt ? msg::SysKeyUp : msg::KeyUp, key,
                     1 | (LPARAM(1) << 30) | (LPARAM(1) << 31));
  m.time = inputTime(e);
  dispatch(m, true);
}

void WindowWidget::focusInEvent(QFocusEvent *) {
  if (!handle_) return;
  Message m = record(handle_, msg::SetFocus, 0, 0);
  dispatch(m, true);
}

void WindowWidget::focusOutEvent(QFocusEvent *) {
  if (!handle_) return;
  Message m = record(handle_, msg::KillFocus, 0, 0);
  dispatch(m, true);
}

void WindowWidget::closeEvent(QCloseEvent *e) {
  // Qt would otherwise hide the window by itself. Whether it closes is up to the procedure;
  // defWindowProc answers Close by destroying it.
  e->ignore();
  if (!handle_) return;
  Message m = record(handle_, msg::Close, 0, 0);
  dispatch(m, true);
}

void WindowWidget::timerEvent(QTimerEvent *e) {
  if (!handle_) return;
  for (const auto &[id, timer] : handle_->timers) {
    if (timer.qtId != e->timerId()) continue;
    // The procedure may kill or reset the timer: nothing of the entry is
    // used after the call.
    Message m = record(handle_, msg::Timer, id, reinterpret_cast<LPARAM>(timer.proc));
    // Without a callback the tick goes to the window procedure. With one, the filter is asked here
    // and the callback is called directly, so current is not set for it.
    if (!timer.proc) {
      dispatch(m, true);
    } else if (!filter || filter(&m) != 0) {
      timer.proc(handle_, msg::Timer, m.wParam, m.time);
    }
    return;
  }
  QWidget::timerEvent(e);
}

void WindowWidget::dragEnterEvent(QDragEnterEvent *e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void WindowWidget::dropEvent(QDropEvent *e) {
  if (!handle_) return;
  DropRecord drop;
  for (const QUrl &url : e->mimeData()->urls())
    if (url.isLocalFile()) drop.files.push_back(fromQString(url.toLocalFile()));
  // A drop that holds no local file is not accepted and sends nothing.
  if (drop.files.empty()) return;
  const QPoint p = e->position().toPoint();
  drop.point = Point{p.x(), p.y()};
  e->acceptProposedAction();
  // The message carries the address of a local record, valid only until dispatch returns: the
  // procedure must copy what it wants to keep.
  Message m = record(handle_, msg::DropFiles, reinterpret_cast<WPARAM>(&drop), 0);
  dispatch(m, true);
}

// ---- handles --------------------------------------------------------------

Window *newHandle() {
  auto *w = new Window;
  liveWindows().insert(w);
  return w;
}

// The widget brings its own handle; only the procedure is put in place.
Window *adoptWidget(WindowWidget *widget, WindowProc proc) {
  if (!widget || !widget->handle()) return nullptr;
  widget->handle()->proc = proc;
  return widget->handle();
}

// The set is asked before the pointer is followed, so null and freed handles both give null.
WindowWidget *widgetOf(Window *w) { return (w && liveWindows().count(w)) ? w->widget : nullptr; }

// Climbs from any widget, such as a scroll bar, to the nearest one that has a handle.
Window *windowOf(QWidget *widget) {
  for (QWidget *p = widget; p; p = p->parentWidget())
    if (auto *ww = dynamic_cast<WindowWidget *>(p)) return ww->handle();
  return nullptr;
}

QImage *backingImage(Window *w) {
  WindowWidget *ww = widgetOf(w);
  return ww ? &ww->backing() : nullptr;
}

Window *createWindow(const WindowSpec &spec) {
  if (!qApp) return nullptr;
  Window *w = newHandle();
  w->proc = spec.proc;
  w->style = spec.style;
  QWidget *parent = widgetOf(spec.parent);
  auto *widget = new WindowWidget(w, (spec.style & ws::Child) ? parent : nullptr);
  if (!(spec.style & ws::Child) && parent) {
    // An owned window stands on its own on the screen but remains a Qt child of its owner, so it
    // is destroyed along with it.
    widget->setParent(parent, Qt::Window);
  }
  if (spec.style & ws::Popup) widget->setWindowFlag(Qt::FramelessWindowHint);
  widget->setWindowTitle(toQString(spec.title));
  // A width or height of zero or less takes the default.
  const int width = spec.width > 0 ? spec.width : 800;
  const int height = spec.height > 0 ? spec.height : 600;
  widget->setGeometry(spec.x, spec.y, width, height);
  // Create goes out before the window is shown, so the procedure can set up its state before the
  // first Paint.
  Message m = record(w, msg::Create, 0, 0);
  dispatch(m, false);
  if (liveWindows().count(w) && (spec.style & ws::Visible)) widget->show();
  return liveWindows().count(w) ? w : nullptr;
}

void destroyWindow(Window *w) {
  if (!w || !liveWindows().count(w) || w->destroying) return;
  // Set before anything else: it stops a second call from inside the Destroy message, and makes
  // isWindow false so that sendMessage no longer reaches the window.
  w->destroying = true;
  WindowWidget *widget = w->widget;
  if (widget) {
    // Children go before their parent's own Destroy. Their widgets are only scheduled for
    // deletion, so the list being walked does not shrink.
    for (QObject *child : widget->children())
      if (auto *cw = dynamic_cast<WindowWidget *>(child)) destroyWindow(cw->handle());
  }
  Message m = record(w, msg::Destroy, 0, 0);
  dispatch(m, false);
  for (const auto &[id, timer] : w->timers)
    if (widget) widget->killTimer(timer.qtId);
  forgetCaret(w);
  w->timers.clear();
  // Without a procedure dispatch drops whatever still arrives before the widget is deleted.
  w->proc = nullptr;
  if (captured == w) captured = nullptr;
  if (widget) {
    widget->hide();
    // The call may come from inside one of the widget's own event handlers, so deletion waits for
    // the event loop. The widget's destructor then frees the handle.
    widget->deleteLater();
  } else {
    liveWindows().erase(w);
    delete w;
  }
}

// False as soon as destruction starts, whereas widgetOf still finds the widget, so a procedure can
// read its geometry during Destroy.
bool isWindow(Window *w) { return w && liveWindows().count(w) && !w->destroying; }

void setWindowProc(Window *w, WindowProc proc) {
  if (isWindow(w)) w->proc = proc;
}

WindowProc windowProc(Window *w) { return isWindow(w) ? w->proc : nullptr; }

LRESULT defWindowProc(Window *w, unsigned message, WPARAM, LPARAM) {
  switch (message) {
    case msg::Close:
      destroyWindow(w);
      return 0;
    case msg::Paint:
      // Paint counts as served though nothing was drawn; the backing image keeps its pixels.
      if (WindowWidget *ww = widgetOf(w)) ww->invalid() = QRegion();
      return 0;
    default:
      return 0;
  }
}

LRESULT sendMessage(Window *w, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (!isWindow(w)) return 0;
  Message m = record(w, message, wParam, lParam);
  // A message sent while another is served takes over that one's time. Sent at tick 5300 from
  // inside a message stamped 5000, it carries 5000.
  m.time = current.time ? current.time : m.time;
  return dispatch(m, false);
}

// The time and cursor position are those of posting, not of serving. Unlike a sent message, a
// posted one passes the filter. False means that nothing was queued.
bool postMessage(Window *w, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (!qApp) return false;
  Message m = record(w, message, wParam, lParam);
  if (!w) {
    QCoreApplication::postEvent(poster(), new PostedEvent(m));
    return true;
  }
  WindowWidget *ww = widgetOf(w);
  if (!ww) return false;
  QCoreApplication::postEvent(ww, new PostedEvent(m));
  return true;
}

void postQuitMessage(int code) {
  // The request is queued behind the messages posted before it, so those are served first.
  if (qApp) QCoreApplication::postEvent(poster(), new QuitEvent(code));
}

int runMessageLoop() {
  if (!qApp) return 0;
  // The count tells AppPoster that a loop is there to be ended by a quit request.
  ++runningLoops;
  const int code = QCoreApplication::exec();
  --runningLoops;
  return code;
}

// Serves what is waiting and returns without blocking for more.
void processPendingMessages() {
  if (!qApp) return;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {
// Watches the events served by userStopRequested.
class StopWatch : public QObject {
 public:
  bool stop = false;
  std::vector<std::pair<QPointer<QObject>, Message>> held;

  bool eventFilter(QObject *to, QEvent *e) override {
    switch (e->type()) {
      case QEvent::KeyPress: {
        const auto *k = static_cast<QKeyEvent *>(e);
        const bool control = k->modifiers() & Qt::ControlModifier;
        // Ctrl+Break can be reported as either Pause or Cancel. The press is dropped below whether
        // or not it is a stop key.
        if (k->key() == Qt::Key_Escape || (control && (k->key() == Qt::Key_Pause || k->key() == Qt::Key_Cancel)))
          stop = true;
        return true;
      }
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Close:
      case QEvent::Quit: return true;
      // Only the windows' timers are held back; other objects keep theirs.
      case QEvent::Timer: return dynamic_cast<WindowWidget *>(to) != nullptr;
      default:
        if (e->type() == kPostedType) {
          // The message is copied because Qt deletes the event, and the guarded pointer turns null
          // if the receiver dies before it is posted again.
          held.emplace_back(to, static_cast<PostedEvent *>(e)->message);
          return true;
        }
        return false;
    }
  }
};
}  // namespace

bool userStopRequested() {
  if (!qApp) return false;
  static StopWatch *watch = new StopWatch;
  static bool serving = false;
  // A repaint served below may run a procedure that asks again; the inner question is answered
  // with false and serves nothing.
  if (serving) return false;
  serving = true;
  // Each call reports only the stop keys seen during that call.
  watch->stop = false;
  qApp->installEventFilter(watch);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(watch);
  serving = false;
  // The posted messages held back go back on the queue in their order.
  for (auto &[to, m] : watch->held)
    if (to) QCoreApplication::postEvent(to, new PostedEvent(m));
  watch->held.clear();
  return watch->stop;
}

// A null receiver means the queues of all objects. Quit requests have a type of their own and
// stay.
void removeQueuedMessages() {
  if (!qApp) return;
  // Posted messages and queued input go; invalid regions stay, so every
  // pending repaint still happens.
  QCoreApplication::removePostedEvents(nullptr, kPostedType);
  for (const QEvent::Type input : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                   QEvent::MouseMove, QEvent::KeyPress, QEvent::KeyRelease, QEvent::Wheel})
    QCoreApplication::removePostedEvents(nullptr, input);
}

std::uint32_t messageTime() { return current.time; }
Point messagePos() { return current.pt; }

void setMessageFilter(MessageFilter f) { filter = f; }
MessageFilter messageFilter() { return filter; }

void waitForMessages() {
  if (!qApp) return;
  QCoreApplication::sendPostedEvents();
  // Sleeps until something arrives, so a caller may wait in a loop without keeping the processor
  // busy.
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

Rect clientRect(Window *w) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return {};
  // The scroll bars are the window's own edges, outside its client area.
  return Rect{0, 0, ww->width() - (isScrollBarShown(w, sb::Vert) ? kScrollBarExtent : 0),
              ww->height() - (isScrollBarShown(w, sb::Horz) ? kScrollBarExtent : 0)};
}

Rect windowRect(Window *w) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return {};
  const QRect g = ww->frameGeometry();
  // A top-level window's frame is already in screen coordinates, a child's is relative to its
  // parent and is mapped. A child at (10, 20) in a parent whose origin is at (100, 200) gives
  // (110, 220).
  QPoint tl = ww->isWindow() ? g.topLeft() : ww->mapToGlobal(QPoint(0, 0));
  return Rect{tl.x(), tl.y(), tl.x() + g.width(), tl.y() + g.height()};
}

void moveWindow(Window *w, int x, int y, int width, int height) {
  // A size below 1 becomes 1, so the widget never ends up without an area.
  if (WindowWidget *ww = widgetOf(w)) ww->setGeometry(x, y, std::max(width, 1), std::max(height, 1));
}

Point screenToClient(Window *w, Point p) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return p;
  const QPoint q = ww->mapFromGlobal(QPoint(p.x, p.y));
  return Point{q.x(), q.y()};
}

Point clientToScreen(Window *w, Point p) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return p;
  const QPoint q = ww->mapToGlobal(QPoint(p.x, p.y));
  return Point{q.x(), q.y()};
}

Window *parentWindow(Window *w) {
  WindowWidget *ww = widgetOf(w);
  if (!ww || !ww->parentWidget()) return nullptr;
  return windowOf(ww->parentWidget());
}

// Owners count as parents too, so a dialog's top level window is that of its owner.
Window *topLevelWindow(Window *w) {
  Window *top = w;
  while (Window *p = parentWindow(top)) top = p;
  return top;
}

Point screenSize() {
  QScreen *s = QGuiApplication::primaryScreen();
  if (!s) return Point{1024, 768};
  return Point{s->geometry().width(), s->geometry().height()};
}

void showWindow(Window *w, int command) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return;
  switch (command) {
    case sw::Hide: ww->hide(); break;
    case sw::ShowMinimized: ww->showMinimized(); break;
    case sw::ShowMaximized: ww->showMaximized(); break;
    case sw::Restore: ww->showNormal(); break;
    default: ww->show(); break;
  }
}

void setWindowTopMost(Window *w, bool on) {
  WindowWidget *ww = widgetOf(w);
  // Only a window of its own can stay on top; a child is left alone.
  if (!ww || !ww->isWindow()) return;
  const bool shown = ww->isVisible();
  ww->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  // Changing a window's flags hides it.
  if (shown) ww->show();
}

bool isWindowTopMost(Window *w) {
  WindowWidget *ww = widgetOf(w);
  return ww && (ww->windowFlags() & Qt::WindowStaysOnTopHint);
}

bool isWindowVisible(Window *w) {
  WindowWidget *ww = widgetOf(w);
  return ww && ww->isVisible();
}

void setWindowText(Window *w, const char *text) {
  if (WindowWidget *ww = widgetOf(w)) ww->setWindowTitle(toQString(text));
}

std::string windowText(Window *w) {
  WindowWidget *ww = widgetOf(w);
  return ww ? fromQString(ww->windowTitle()) : std::string();
}

void enableWindow(Window *w, bool enable) {
  if (WindowWidget *ww = widgetOf(w)) ww->setEnabled(enable);
}

bool isWindowEnabled(Window *w) {
  WindowWidget *ww = widgetOf(w);
  return ww && ww->isEnabled();
}

void setFocus(Window *w) {
  if (WindowWidget *ww = widgetOf(w)) {
    // Activation comes first, as the keyboard reaches a widget only inside the active window.
    ww->activateWindow();
    ww->setFocus(Qt::OtherFocusReason);
  }
}

Window *focusWindow() {
  QWidget *f = QApplication::focusWidget();
  return f ? windowOf(f) : nullptr;
}

void setCapture(Window *w) {
  if (!isWindow(w)) return;
  captured = w;
  // Mouse events then come to this widget even when the pointer is outside it.
  w->widget->grabMouse();
}

void releaseCapture() {
  if (captured && captured->widget) captured->widget->releaseMouse();
  captured = nullptr;
}

Window *captureWindow() { return captured; }

std::int16_t keyState(unsigned virtualKey) {
  if (virtualKey > 255) return 0;
  std::uint16_t s = 0;
  // The top bit makes the result negative, so a key that is down tests as less than 0. Down and
  // toggled is 0x8001, or -32767.
  if (keyDown[virtualKey]) s |= 0x8000u;
  if (keyToggled[virtualKey]) s |= 0x0001u;
  return static_cast<std::int16_t>(s);
}

void setKeyDown(unsigned virtualKey, bool down) {
  if (virtualKey <= 255) keyDown[virtualKey] = down ? 1 : 0;
}

Point cursorPos() { return lastCursor; }

void setCursorPos(Point p) {
  // Stored at once, so cursorPos agrees before any mouse event arrives.
  lastCursor = p;
  if (qApp) QCursor::setPos(p.x, p.y);
}

bool setTimer(Window *w, unsigned id, unsigned milliseconds, TimerProc proc) {
  WindowWidget *ww = widgetOf(w);
  if (!ww || w->destroying) return false;
  // Setting an id again replaces its timer instead of adding a second one.
  if (auto it = w->timers.find(id); it != w->timers.end()) {
    ww->killTimer(it->second.qtId);
    w->timers.erase(it);
  }
  // An interval of 0 becomes 1 ms, and the upper bound keeps the value within an int.
  const unsigned ms = std::clamp(milliseconds, 1u, 0x7FFFFFFFu);
  // Short intervals would be stretched by a coarse timer.
  const int qtId = ww->startTimer(static_cast<int>(ms), ms < 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
  if (qtId == 0) return false;
  w->timers[id] = Window::Timer{qtId, proc};
  return true;
}

bool killTimer(Window *w, unsigned id) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return false;
  auto it = w->timers.find(id);
  if (it == w->timers.end()) return false;
  ww->killTimer(it->second.qtId);
  w->timers.erase(it);
  return true;
}

void invalidateRect(Window *w, const Rect *r, bool erase) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return;
  const QRect area = r ? QRect(r->left, r->top, r->width(), r->height()) : ww->rect();
  if (area.isEmpty()) return;
  // Areas add up until they are painted or validated, and several calls may be served by one
  // Paint. The erase wish likewise stays set once a call has asked for it.
  ww->invalid() += area;
  ww->eraseWanted = ww->eraseWanted || erase;
  ww->update(area);
}

// An update already scheduled still comes, but with nothing invalid paintEvent only copies the
// backing image.
void validateRect(Window *w, const Rect *r) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return;
  if (!r)
    ww->invalid() = QRegion();
  else
    ww->invalid() -= QRect(r->left, r->top, r->width(), r->height());
}

void updateWindow(Window *w) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return;
  // Read first, because servePaint empties the region. Paint runs before this function returns,
  // while the copy to the screen is only scheduled.
  const QRect shown = ww->invalid().boundingRect();
  servePaint(w);
  if (!shown.isEmpty()) ww->update(shown);
}

Rect invalidBounds(Window *w) {
  WindowWidget *ww = widgetOf(w);
  if (!ww) return {};
  const QRect b = ww->invalid().boundingRect();
  // Right and bottom lie just past the area, so they come from the width and height; QRect's own
  // right() is one less.
  return Rect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

}  // namespace pf
