// What the inspector's dialogs share: the dialog window with its help, the
// message boxes and the check that keeps a rectangle inside its parent.
#include "tools/inspector/ZoInspDialogs.h"

#include "dialogs/authoring/ZoAskerSupport.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekView.h"
#include "platform/help/help.h"
#include "platform/qt/qtstring.h"
#include "tools/inspector/InspectorResources.h"
#include "wrapper/NxRectangle.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QShowEvent>
#include <QWhatsThis>

#include <charconv>

namespace {

// The whole name must be a number: "1132" gives 1132, while an empty name, "1132a" or a value too
// large for int gives 0, which the callers treat as no id.
int idOf(const QWidget *w) {
  if (!w) return 0;
  const std::string name = w->objectName().toStdString();
  int id = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
  return ec == std::errc() && end == name.data() + name.size() && !name.empty() ? id : 0;
}

}  // namespace

bool ShowInspectorPopupHelp(int id) {
  const char *file = GetInspectorHelpPath();
  if (!file || id <= 0) return false;
  pf::helpShow(file, std::to_string(id).c_str());
  return true;
}

// A missing text shows no box and returns false, just like Cancel or No; a missing caption merely
// leaves the title empty.
bool InspectorMessage(QWidget *owner, unsigned id, InspBox kind) {
  std::string text, caption;
  if (!LoadInspectorString(text, id)) return false;
  LoadInspectorString(caption, 32742);
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  if (kind == InspBox::OkCancel) buttons = QMessageBox::Ok | QMessageBox::Cancel;
  if (kind == InspBox::YesNo) buttons = QMessageBox::Yes | QMessageBox::No;
  QMessageBox box(QMessageBox::Warning, pf::toQString(caption), pf::toQString(text), buttons, owner);
  box.setObjectName(QString::number(id));
  const int answer = zoasker::RunModal(&box, true);
  return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
}

ZoInspDialogWindow::ZoInspDialogWindow(QWidget *owner, const QString &title) : QDialog(owner) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  setWindowTitle(title);
}

QWidget *ZoInspDialogWindow::Control(int id) const { return findChild<QWidget *>(QString::number(id)); }

void ZoInspDialogWindow::EnableControl(int id, bool on) {
  if (QWidget *w = Control(id)) w->setEnabled(on);
}

int ZoInspDialogWindow::ControlAt(QPoint at) const {
  // Disabled controls still have their help: the deepest child at the point
  // counts whatever its state.
  for (QWidget *w = childAt(at); w && w != this; w = w->parentWidget())
    if (const int id = idOf(w)) return id;
  return 0;
}

bool ZoInspDialogWindow::event(QEvent *e) {
  // Accepting the query tells Qt that there is help at this point, whichever control lies there.
  if (e->type() == QEvent::QueryWhatsThis) {
    e->accept();
    return true;
  }
  if (e->type() == QEvent::WhatsThis) {
    auto *help = static_cast<QHelpEvent *>(e);
    // Goes through global coordinates because the event may have started at a child, whose local
    // position would be wrong for the dialog.
    const int id = ControlAt(mapFromGlobal(help->globalPos()));
    e->accept();
    // The help window shows the topic; the pointer leaves its help mode.
    QWhatsThis::leaveWhatsThisMode();
    if (id) ShowInspectorPopupHelp(id);
    return true;
  }
  return QDialog::event(e);
}

void ZoInspDialogWindow::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
    QWidget *f = focusWidget();
    int id = 0;
    // Stops at the first ancestor with an id. If there is none, id stays 0 and no help opens, but
    // F1 is still consumed.
    for (; f && f != this && !id; f = f->parentWidget()) id = idOf(f);
    ShowInspectorPopupHelp(id);
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void ZoInspDialogWindow::ShowHelpMenu(int id, QPoint global) {
  if (!id) return;
  // Set before the menu runs, since the action's handler reads it while exec is still open.
  menuControl_ = id;
  QMenu menu(this);
  menu.setObjectName("123");
  QAction *what = menu.addAction(InspectorText(std::string("menu123.32808")));
  connect(what, &QAction::triggered, this, [this] { ShowInspectorPopupHelp(menuControl_); });
  menu.exec(global);
}

void ZoInspDialogWindow::showEvent(QShowEvent *e) {
  // A disabled control sees no context menu of its own: its right-button
  // press is caught on its way, so that it still offers its help.
  for (QWidget *w : findChildren<QWidget *>()) {
    // The dialog may be shown more than once; removing first keeps a single registration per
    // child. Children added later are covered from the next show on.
    w->removeEventFilter(this);
    w->installEventFilter(this);
  }
  QDialog::showEvent(e);
}

bool ZoInspDialogWindow::eventFilter(QObject *o, QEvent *e) {
  if (e->type() == QEvent::MouseButtonPress && o->isWidgetType()) {
    auto *m = static_cast<QMouseEvent *>(e);
    if (m->button() == Qt::RightButton) {
      const QPoint global = m->globalPosition().toPoint();
      ShowHelpMenu(ControlAt(mapFromGlobal(global)), global);
      // The press ends here, so a right click doesn't also change the selection or focus of the
      // control beneath.
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void ZoInspDialogWindow::mousePressEvent(QMouseEvent *e) {
  if (e->button() == Qt::RightButton) {
    e->accept();
    ShowHelpMenu(ControlAt(e->position().toPoint()), e->globalPosition().toPoint());
    return;
  }
  QDialog::mousePressEvent(e);
}

void ZoInspDialogWindow::contextMenuEvent(QContextMenuEvent *e) {
  e->accept();
  // The mouse's menu comes from its press; the keyboard's is at the cursor,
  // for the control with the focus.
  if (e->reason() != QContextMenuEvent::Keyboard) return;
  int id = 0;
  for (QWidget *f = focusWidget(); f && f != this && !id; f = f->parentWidget()) id = idOf(f);
  ShowHelpMenu(id, QCursor::pos());
}

// On failure r keeps its old values; the vek, its view and the view's region must all exist.
bool VekRegion(ZoSimpleVek *vek, InspRect &r) {
  NxRectangle *g = vek && vek->get_view() ? vek->get_view()->GetRegion() : nullptr;
  if (!g) return false;
  r = {g->X(), g->Y(), static_cast<int>(g->Width()), static_cast<int>(g->Height())};
  return true;
}

// Returns true only when r was changed. If parent is the vek itself, bit 1024 of its protection
// must be set; otherwise either that bit or a given area starts the check.
bool ClampToArea(ZoSimpleVek *parent, ZoSimpleVek *vek, InspRect &r, const InspRect *area) {
  if (!vek) return false;
  const bool guarded = (vek->get_protection() & 1024) != 0;
  if (parent == vek ? !guarded : !guarded && !(area && parent != vek)) return false;
  InspRect a;
  // A different parent supplies the bounds by its own region, even when area is given. Area serves
  // as the bounds if parent is the vek itself or null; the vek's own region stands in only in the
  // former case.
  if (parent && parent != vek) {
    if (!VekRegion(parent, a)) return false;
  } else if (parent == vek) {
    if (area)
      a = *area;
    else if (!VekRegion(parent, a))
      return false;
  } else {
    if (!area) return false;
    a = *area;
  }
  if (a.x <= r.x && a.y <= r.y && a.x + a.w >= r.x + r.w && a.y + a.h >= r.y + r.h) return false;
  // Size comes before position: once r is no larger than the area, aligning one edge can't push
  // the opposite one out. In an area from 0 to 100, x 90 with width 30 moves to 70, and x -5 with
  // width 150 becomes 0 with width 100.
  if (r.w > a.w) r.w = a.w;
  if (r.h > a.h) r.h = a.h;
  if (r.x < a.x)
    r.x = a.x;
  else if (r.x + r.w > a.x + a.w)
    r.x = a.x + a.w - r.w;
  if (r.y < a.y)
    r.y = a.y;
  else if (r.y + r.h > a.y + a.h)
    r.y = a.y + a.h - r.h;
  return true;
}
