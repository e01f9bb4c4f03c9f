#pragma once
// The Qt side of a platform window. Libraries built on Qt widgets reach the
// widget and the backing image of a window through these.
#include "platform/window/window.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

namespace pf {

class WindowWidget : public QWidget {
 public:
  WindowWidget(Window *handle, QWidget *parent);
  ~WindowWidget() override;

  Window *handle() const { return handle_; }
  QImage &backing() { return backing_; }
  QRegion &invalid() { return invalid_; }
  bool eraseWanted = false;
  // Between beginPaint and endPaint: what is drawn shows with the paint.
  int painting = 0;

 protected:
  bool event(QEvent *e) override;
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void moveEvent(QMoveEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void timerEvent(QTimerEvent *e) override;
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dropEvent(QDropEvent *e) override;
  void inputMethodEvent(QInputMethodEvent *e) override;

 public:
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  Window *handle_;
  QImage backing_;
  QRegion invalid_;
};

WindowWidget *widgetOf(Window *w);
Window *windowOf(QWidget *widget);  // the nearest platform window at or above the widget
QImage *backingImage(Window *w);
// Wraps an existing widget class's window: makes a platform window whose widget
// is created by the caller (the desktop view derives from WindowWidget).
Window *adoptWidget(WindowWidget *widget, WindowProc proc);
Window *newHandle();

// The scroll bars lie along the right and bottom edges; a shown bar takes
// its width off the window's client area.
constexpr int kScrollBarExtent = 16;
void placeScrollBars(WindowWidget *widget);

// Virtual-key code of a Qt key.
unsigned virtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers);

}  // namespace pf
