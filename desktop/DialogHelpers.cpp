/*
 * Places a dialog over its owner, compares the start of a vek's class name, and tells whether a
 * vek lies wholly inside its parent. The functions share no state, and null arguments give a fixed
 * answer or no action.
 */
#include "desktop/DialogHelpers.h"

#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstring>

void AdjustTheDialogPosition(QWidget *dialog, QWidget *owner) {
  if (!dialog || !owner) return;
  const QRect o = owner->frameGeometry();
  const QRect d = dialog->frameGeometry();
  int x = o.x() + o.width() / 2 - d.width() / 2;
  int y = o.y() + o.height() / 2 - d.height() / 2;
  QScreen *screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    // On a screen 1000 wide, a dialog 300 wide at x = 800 moves to 700, and one at -20 moves to 0.
    const QSize s = screen->geometry().size();
    if (x < 1) x = 0;
    if (x + d.width() > s.width()) x = s.width() - d.width();
    if (y <= 0) y = 0;
    if (y + d.height() > s.height()) y = s.height() - d.height();
  }
  dialog->move(x, y);
}

int cmpvek(ZoSimpleVek *vek, const char *name) {
  if (!vek || !name) return 0;
  const char *cls = vek->get_class_name();
  return cls && std::strncmp(cls, name, std::strlen(name)) == 0 ? 1 : 0;
}

int IsParentWrap(ZoSimpleVek *vek) {
  if (!vek || !vek->get_parent()) return 1;
  NxView *own = vek->get_view();
  NxView *outer = vek->get_parent()->get_view();
  if (!own || !outer) return 1;
  NxRectangle *a = own->GetRegion();
  NxRectangle *b = outer->GetRegion();
  if (!a || !b) return 1;
  const QRect inner(a->X(), a->Y(), int(a->Width()), int(a->Height()));
  const QRect around(b->X(), b->Y(), int(b->Width()), int(b->Height()));
  // The intersection keeps the inner size only when nothing sticks out: an inner width of 50 that
  // overlaps by 40 gives 0.
  const QRect both = inner & around;
  return both.width() == inner.width() && both.height() == inner.height() ? 1 : 0;
}
