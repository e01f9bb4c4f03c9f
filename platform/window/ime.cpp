// The input method of a window, through Qt's input-method support.
#include "platform/qt/qtstring.h"
#include "platform/window/window_p.h"

#include <QFont>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>

namespace pf {

namespace {
// Qt's input method queries the object that has focus, so an update on behalf of another widget
// would concern the wrong one.
void tellInputMethod(WindowWidget *ww, Qt::InputMethodQueries what) {
  if (ww->hasFocus()) QGuiApplication::inputMethod()->update(what);
}
}  // namespace

bool hasInputContext(Window *w) { return isWindow(w) && widgetOf(w); }

bool setImeOpen(Window *w, bool open) {
  WindowWidget *ww = hasInputContext(w) ? widgetOf(w) : nullptr;
  if (!ww) return false;
  if (ww->testAttribute(Qt::WA_InputMethodEnabled) == open) return true;
  // A composition under way is abandoned, as closing the input method does.
  if (!open && ww->hasFocus()) QGuiApplication::inputMethod()->reset();
  // The attribute changes before the update, because inputMethodQuery answers ImEnabled from it.
  ww->setAttribute(Qt::WA_InputMethodEnabled, open);
  tellInputMethod(ww, Qt::ImEnabled);
  return true;
}

bool isImeOpen(Window *w) {
  WindowWidget *ww = hasInputContext(w) ? widgetOf(w) : nullptr;
  return ww && ww->testAttribute(Qt::WA_InputMethodEnabled);
}

bool setCompositionWindow(Window *w, int style, Point p) {
  WindowWidget *ww = hasInputContext(w) ? widgetOf(w) : nullptr;
  // A style other than these two is refused, with the stored style and point unchanged.
  if (!ww || (style != cfs::Default && style != cfs::Point)) return false;
  w->compositionStyle = style;
  w->compositionPoint = style == cfs::Point ? p : Point{};
  tellInputMethod(ww, Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
  return true;
}

// The values are only stored here; inputMethodQuery builds the font from them when asked. With a
// height of zero or less it ignores face and weight too and answers with the widget's own font.
bool setCompositionFont(Window *w, const char *face, int height, int weight) {
  WindowWidget *ww = hasInputContext(w) ? widgetOf(w) : nullptr;
  if (!ww) return false;
  w->compositionFace = toQString(face);
  w->compositionHeight = height;
  w->compositionWeight = weight;
  tellInputMethod(ww, Qt::ImFont | Qt::ImCursorRectangle);
  return true;
}

void WindowWidget::inputMethodEvent(QInputMethodEvent *e) {
  // The composition itself is the input method's to show; only committed
  // text reaches the procedure, as characters in the system code page.
  if (!handle_ || e->commitString().isEmpty()) {
    e->accept();
    return;
  }
  const std::string text = fromQString(e->commitString());
  // One Char message goes out per byte, so a two-byte character arrives as two. Unsigned char
  // keeps a byte such as 0x82 at 130, where a signed one would widen to -126.
  for (unsigned char c : text) {
    Message m = newMessage(handle_, msg::Char, c, 1);
    dispatchMessage(m, true);
    // The procedure may destroy the window while handling a byte; the rest of the text then has no
    // receiver.
    if (!handle_ || handle_->destroying) return;
  }
  e->accept();
}

QVariant WindowWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (!handle_) return QWidget::inputMethodQuery(query);
  switch (query) {
    case Qt::ImEnabled:
      return testAttribute(Qt::WA_InputMethodEnabled);
    case Qt::ImFont:
      if (handle_->compositionHeight > 0) {
        QFont f(handle_->compositionFace);
        f.setPixelSize(handle_->compositionHeight);
        // Weights fold to two: 700 and up is bold, 600 is normal.
        f.setWeight(handle_->compositionWeight >= 700 ? QFont::Bold : QFont::Normal);
        return f;
      }
      return font();
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
      // The composition window's top-left stands at the point, a line high.
      if (handle_->compositionStyle == cfs::Point) {
        const int h = handle_->compositionHeight > 0 ? handle_->compositionHeight : fontMetrics().height();
        // Point (10,20) with height 16 gives a rectangle at (10,20), 1 wide and 16 high.
        return QRect(handle_->compositionPoint.x, handle_->compositionPoint.y, 1, h);
      }
      return QRect();
    default:
      return QWidget::inputMethodQuery(query);
  }
}

}  // namespace pf
