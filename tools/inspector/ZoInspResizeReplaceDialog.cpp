// Geometry: position and size of the chosen veks, in desktop coordinates or
// relative to the parent, for one vek or arranged over several.
#include "desktop/DesktopGlobals.h"
#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "tools/inspector/CInspectrView.h"
#include "tools/inspector/CMainFrame.h"
#include "tools/inspector/InspectorResources.h"
#include "tools/inspector/ZoInspDialogs.h"
#include "tools/inspector/ZoInspFields.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <vector>

namespace {

QString T(const char *key) { return InspectorText(std::string(key)); }
QLineEdit *field(ZoInspDialogWindow *d, int id) { return qobject_cast<QLineEdit *>(d->Control(id)); }

// Field, label and spin of each value.
constexpr int kX[3] = {1010, 1105, 1001}, kY[3] = {1011, 1106, 1002};
constexpr int kW[3] = {1012, 1107, 1003}, kH[3] = {1013, 1108, 1004};

// Protection bit 2 fixes the size and bit 1 the place; a grouped vek has both fixed.
bool sizeFixed(ZoSimpleVek *v) { return (v->get_protection() & 2) || v->get_groupDepth() > 0; }
bool placeFixed(ZoSimpleVek *v) { return (v->get_protection() & 1) || v->get_groupDepth() > 0; }

}  // namespace

ZoInspResizeReplaceDialog::~ZoInspResizeReplaceDialog() = default;

CInspectrView *ZoInspResizeReplaceDialog::Tree() const {
  CInspectrView *v = owner_->View();
  // A search frame is answered with the view of its source frame, so that Apply can climb the
  // parents of the tree's nodes.
  if (v && v->m_bSearch && v->m_pSourceFrame) return v->m_pSourceFrame->View();
  return v;
}

void ZoInspResizeReplaceDialog::ParentOrigin(ZoSimpleVek *vek, int &px, int &py) const {
  // The origin stays 0,0 without a parent or its region, and relative values then equal desktop
  // ones.
  px = py = 0;
  InspRect p;
  if (vek && vek->get_parent() && VekRegion(vek->get_parent(), p)) px = p.x, py = p.y;
}

void ZoInspResizeReplaceDialog::EnableValues(ZoInspDialogWindow *d) {
  auto set = [&](const int (&ids)[3], bool on) {
    for (int id : ids) d->EnableControl(id, on);
  };
  // Only first_ decides here, as the fields show its values; the other veks are judged by Confirm
  // and again in ApplyOne.
  const bool wh = !sizeFixed(first_), xy = !placeFixed(first_);
  set(kW, wh && arrangeW_);
  set(kH, wh && arrangeH_);
  set(kX, xy && arrangeX_);
  set(kY, xy && arrangeY_);
}

bool ZoInspResizeReplaceDialog::Validate(ZoInspDialogWindow *d) {
  auto refuse = [&](int id, unsigned message) {
    InspectorMessage(d, message, InspBox::Ok);
    field(d, id)->setFocus();
    field(d, id)->selectAll();
    return false;
  };
  // Read into locals and stored only after the last check, so refused input leaves the old x_, y_,
  // w_ and h_ in place. Fields that are disabled are checked too.
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
  if (!zoinsp::ReadSigned(field(d, kX[0]), x)) return refuse(kX[0], 32652);
  if (!zoinsp::ReadSigned(field(d, kY[0]), y)) return refuse(kY[0], 32652);
  if (!zoinsp::ReadUnsigned(field(d, kH[0]), h)) return refuse(kH[0], 32654);
  if (!zoinsp::ReadUnsigned(field(d, kW[0]), w)) return refuse(kW[0], 32654);
  // The limits include their ends and hold for relative values as well: -16383 passes, -16384 is
  // refused and the field selected.
  if (x < -16383 || x > 16383) return refuse(kX[0], 32652);
  if (y < -16383 || y > 16383) return refuse(kY[0], 32652);
  if (w < 1 || w > 8192) return refuse(kW[0], 32654);
  if (h < 1 || h > 8192) return refuse(kH[0], 32654);
  x_ = x, y_ = y, w_ = w, h_ = h;
  return true;
}

bool ZoInspResizeReplaceDialog::Confirm(ZoInspDialogWindow *d) {
  unsigned id = 0;
  // One vek that cannot move and another that cannot be sized get the same question as a vek that
  // can do neither. Without a restriction nothing is asked and the answer is yes.
  if (cannotEither_ || (cannotMove_ && cannotSize_))
    id = 32658;
  else if (cannotMove_)
    id = 32660;
  else if (cannotSize_)
    id = 32661;
  return !id || InspectorMessage(d, id, InspBox::YesNo);
}

void ZoInspResizeReplaceDialog::WriteFields(ZoInspDialogWindow *d) {
  field(d, kX[0])->setText(QString::number(x_));
  field(d, kY[0])->setText(QString::number(y_));
  field(d, kW[0])->setText(QString::number(w_));
  field(d, kH[0])->setText(QString::number(h_));
}

void ZoInspResizeReplaceDialog::ApplyOne(ZoSimpleVek *v, QWidget *messageOwner) {
  InspRect g;
  if (!VekRegion(v, g)) return;
  int px = 0, py = 0;
  ParentOrigin(v, px, py);
  InspRect r;
  // r is kept in desktop coordinates: a relative 20 in a parent at 100 gives 120, and rx turns
  // that back to 20 for move. A value that is not arranged keeps the present one from g.
  r.x = arrangeX_ ? (absolute_ ? x_ : x_ + px) : g.x;
  r.y = arrangeY_ ? (absolute_ ? y_ : y_ + py) : g.y;
  r.w = arrangeW_ ? static_cast<int>(w_) : g.w;
  r.h = arrangeH_ ? static_cast<int>(h_) : g.h;
  const int rx = r.x - px, ry = r.y - py;
  UndoBuffer *undo = zodesk::undoBuffer();
  // A fixed size or unchanged numbers skip the resize with its checks, and no resize is noted for
  // undo.
  const bool resize = !sizeFixed(v) && (arrangeW_ || arrangeH_) && (r.w != g.w || r.h != g.h);
  if (resize) {
    if (undo) undo->SetUndoBuffer(ZO_UNDO_RESIZE, v);
    // The check gets a copy, so r keeps the wanted values. A true result refuses the whole vek:
    // resize and move are done only at the end, after both checks.
    InspRect t = r;
    if (ClampToArea(v->get_parent(), v, t, nullptr)) {
      InspectorMessage(messageOwner, 32662, InspBox::Ok);
      return;
    }
    // Children kept inside this vek must still fit in its new area.
    bool any = false;
    InspRect box;
    if (ZoVekList *kids = v->get_children())
      for (unsigned i = 0; i < kids->length(); ++i) {
        ZoSimpleVek *c = kids->at(static_cast<int>(i));
        InspRect cr;
        // Only ungrouped children with protection bit 1024 and a region count towards the box.
        if (!c || !(c->get_protection() & 1024) || c->get_groupDepth() != 0 || !VekRegion(c, cr)) continue;
        if (!any) {
          box = cr;
          any = true;
          continue;
        }
        // The far edges are taken before x and y change. Children from 10 to 30 and from 25 to 55
        // give x = 10 and a width of 45.
        const int right = std::max(box.x + box.w, cr.x + cr.w), bottom = std::max(box.y + box.h, cr.y + cr.h);
        box.x = std::min(box.x, cr.x), box.y = std::min(box.y, cr.y);
        box.w = right - box.x, box.h = bottom - box.y;
      }
    // The new area is passed along because v itself still has the old one.
    if (any && ClampToArea(v, v, box, &r)) {
      InspectorMessage(messageOwner, 32662, InspBox::Ok);
      return;
    }
  }
  const bool move = !placeFixed(v) && (arrangeX_ || arrangeY_) && (rx != g.x - px || ry != g.y - py);
  if (move) {
    if (undo) undo->SetUndoBuffer(ZO_UNDO_MOVE, v);
    InspRect t = r;
    if (ClampToArea(v->get_parent(), v, t, nullptr)) {
      InspectorMessage(messageOwner, 32662, InspBox::Ok);
      return;
    }
  }
  if (resize) v->resize(static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
  if (move) v->move(rx, ry, 0);
  if (resize || move) SetScrollFromInspect();
}

void ZoInspResizeReplaceDialog::Apply(QWidget *messageOwner) {
  CInspectrView *tree = Tree();
  if (!tree) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<ZoSimpleVek *> work;
  // Only vek pointers are kept; each is looked up in the tree before use, so one that has left it
  // is dropped untouched.
  for (ZoInspNode *n = list_.first; n; n = n->next) work.push_back(n->vek);
  while (!work.empty()) {
    ZoSimpleVek *v = work.front();
    ZoInspNode *n = tree->NodeOf(v);
    if (!n || !n->Plain()) {
      work.erase(work.begin());
      continue;
    }
    // A chosen ancestor goes first: its children move with it.
    ZoSimpleVek *handle = v;
    for (ZoInspNode *p = n->parent; p; p = p->parent)
      if (p->vek && std::find(work.begin(), work.end(), p->vek) != work.end()) handle = p->vek;
    work.erase(std::find(work.begin(), work.end(), handle));
    ZoInspNode *h = tree->NodeOf(handle);
    if (h && h->Plain()) ApplyOne(handle, messageOwner);
  }
  QApplication::restoreOverrideCursor();
}

bool ZoInspResizeReplaceDialog::Reflect(ZoInspDialogWindow *d) {
  // Refused input or a no keeps the dialog open; false is given only when the tree holds none of
  // the chosen veks any more.
  if (!Validate(d) || !Confirm(d)) return true;
  reflect_ = 1;
  Apply(d);
  reflect_ = 0;
  CInspectrView *tree = Tree();
  bool anyLeft = false;
  for (ZoInspNode *n = list_.first; n && tree; n = n->next)
    if (tree->NodeOf(n->vek)) anyLeft = true;
  if (!anyLeft) return false;
  InspRect g;
  // The fields are filled again from the vek, in the kind of coordinates now chosen, since
  // ApplyOne may have refused the values.
  if (tree->NodeOf(first_) && VekRegion(first_, g)) {
    int px = 0, py = 0;
    if (!absolute_) ParentOrigin(first_, px, py);
    x_ = g.x - px, y_ = g.y - py;
    w_ = static_cast<unsigned>(g.w), h_ = static_cast<unsigned>(g.h);
    WriteFields(d);
  }
  return true;
}

void ZoInspResizeReplaceDialog::Run(ZoInspNodeList *chosen) {
  CInspectrView *tree = Tree();
  if (!chosen || !tree) return;
  cannotSize_ = cannotMove_ = cannotEither_ = 0;
  list_.Clear();
  first_ = nullptr;
  for (ZoInspNode *c = chosen->first; c; c = c->next) {
    ZoInspNode *n = c->desktop ? nullptr : tree->NodeOf(c->vek);
    // A vek chosen twice is kept once, and rows that are stale, the desktop or gone are left out.
    if (!n || !n->Plain() || list_.Member(n->vek)) continue;
    list_.Append(n->Copy());
  }
  if (!list_.first) return;
  first_ = list_.first->vek;
  // The first vek is left out because EnableValues disables its fixed fields instead of asking.
  for (ZoInspNode *n = list_.first->next; n; n = n->next) {
    const unsigned p = n->vek->get_protection();
    if (p & 1) cannotMove_ = 1;
    if (p & 2) cannotSize_ = 1;
    if ((p & 3) == 3 || n->vek->get_groupDepth() > 0) cannotEither_ = 1;
  }
  InspRect g;
  VekRegion(first_, g);
  x_ = g.x, y_ = g.y, w_ = static_cast<unsigned>(g.w), h_ = static_cast<unsigned>(g.h);
  absolute_ = 1;
  several_ = list_.first->next != nullptr;
  // A single vek has all four values arranged and the boxes locked; for several, nothing is
  // applied until a box is checked.
  arrangeW_ = arrangeH_ = arrangeX_ = arrangeY_ = several_ ? 0 : 1;

  ZoInspDialogWindow d(owner_, T("dlg202"));
  d.setObjectName("ZoInspResizeReplaceDialog");
  auto *all = new QVBoxLayout(&d);
  auto *top = new QHBoxLayout;
  auto *position = new QGroupBox(T("dlg202.1008"), &d);
  position->setObjectName("1008");
  auto *size = new QGroupBox(T("dlg202.1007"), &d);
  size->setObjectName("1007");
  auto *posCol = new QVBoxLayout(position);
  auto *sizeCol = new QVBoxLayout(size);
  zoinsp::AddNumberRow(posCol, zoinsp::MakeNumberRow(position, T("dlg202.1105"), kX[1], kX[0], kX[2], -16383, 16383));
  zoinsp::AddNumberRow(posCol, zoinsp::MakeNumberRow(position, T("dlg202.1106"), kY[1], kY[0], kY[2], -16383, 16383));
  zoinsp::AddNumberRow(sizeCol, zoinsp::MakeNumberRow(size, T("dlg202.1107"), kW[1], kW[0], kW[2], 1, 8192));
  zoinsp::AddNumberRow(sizeCol, zoinsp::MakeNumberRow(size, T("dlg202.1108"), kH[1], kH[0], kH[2], 1, 8192));
  top->addWidget(position);
  top->addWidget(size);
  all->addLayout(top);

  auto *lower = new QHBoxLayout;
  auto *arrange = new QGroupBox(T("dlg202.1099"), &d);
  arrange->setObjectName("1099");
  auto *arrangeRow = new QHBoxLayout(arrange);
  struct Box {
    int id;
    int *flag;
    const int *controls;
  };
  const Box boxes[] = {{1019, &arrangeX_, kX}, {1020, &arrangeY_, kY}, {1018, &arrangeW_, kW}, {1021, &arrangeH_, kH}};
  for (const Box &b : boxes) {
    auto *c = new QCheckBox(T(("dlg202." + std::to_string(b.id)).c_str()), arrange);
    c->setObjectName(QString::number(b.id));
    c->setChecked(*b.flag);
    c->setEnabled(several_);
    arrangeRow->addWidget(c);
    int *flag = b.flag;
    QObject::connect(c, &QCheckBox::clicked, &d, [this, &d, c, flag](bool on) {
      if (!Validate(&d)) {
        // The click has already turned the box, so it is turned back; setChecked does not send
        // clicked, and this handler is not entered again.
        c->setChecked(!on);
        return;
      }
      *flag = on ? 1 : 0;
      EnableValues(&d);
    });
  }
  auto *coords = new QGroupBox(T("dlg202.1101"), &d);
  coords->setObjectName("1101");
  auto *coordRow = new QHBoxLayout(coords);
  auto *abs = new QRadioButton(T("dlg202.1015"), coords);
  auto *rel = new QRadioButton(T("dlg202.1016"), coords);
  abs->setObjectName("1015");
  rel->setObjectName("1016");
  abs->setChecked(true);
  coordRow->addWidget(abs);
  coordRow->addWidget(rel);
  for (QRadioButton *r : {abs, rel})
    QObject::connect(r, &QRadioButton::clicked, &d, [this, &d, abs, rel, r] {
      const int want = r == abs ? 1 : 0;
      // Validate also takes the typed numbers into x_ and y_, which the shift below needs.
      if (!Validate(&d)) {
        (absolute_ ? abs : rel)->setChecked(true);
        return;
      }
      // With the parent at 100, a desktop 130 becomes a relative 30 and back again. A click on the
      // button already chosen shifts nothing.
      if (want != absolute_) {
        int px = 0, py = 0;
        ParentOrigin(first_, px, py);
        const int sign = want ? 1 : -1;
        x_ += sign * px, y_ += sign * py;
        WriteFields(&d);
      }
      absolute_ = want;
    });
  lower->addWidget(arrange);
  lower->addWidget(coords);
  all->addLayout(lower);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *ok = new QPushButton(T("dlg.ok"), &d);
  ok->setObjectName("1126");
  ok->setDefault(true);
  auto *reflect = new QPushButton(T("dlg202.1014"), &d);
  reflect->setObjectName("1014");
  auto *cancel = new QPushButton(T("dlg.cancel"), &d);
  cancel->setObjectName("1127");
  buttons->addWidget(ok);
  buttons->addWidget(reflect);
  buttons->addWidget(cancel);
  all->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, &d, [this, &d] {
    if (Validate(&d) && Confirm(&d)) d.accept();
  });
  QObject::connect(reflect, &QPushButton::clicked, &d, [this, &d] {
    // 3 is not QDialog::Accepted, so Run does not apply the values once more.
    if (!Reflect(&d)) d.done(3);
  });
  QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
  WriteFields(&d);
  EnableValues(&d);
  // owner_ takes the messages here, because the dialog is closed by now.
  if (RunInspectorModal(&d) == QDialog::Accepted) Apply(owner_);
}
