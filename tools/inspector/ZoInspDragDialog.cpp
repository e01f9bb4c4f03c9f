// Insert/Replace: From goes between To and its parent or its children, or a
// copy of From takes To's place.
#include "dialogs/authoring/toolhelp/ZoToolHelp.h"
#include "desktop/DesktopGlobals.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleVek.h"
#include "platform/qt/qtstring.h"
#include "tools/inspector/CInspectrView.h"
#include "tools/inspector/CMainFrame.h"
#include "tools/inspector/InspectorResources.h"
#include "tools/inspector/ZoInspDialogs.h"
#include "tools/inspector/ZoInspFields.h"
#include "wrapper/NxTimer.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>

namespace {

using zoinsp::NumberRow;

QString T(const char *key) { return InspectorText(std::string(key)); }

QString ownName(ZoSimpleVek *v) { return pf::toQString(v && v->get_own_name() ? v->get_own_name() : ""); }

// An icon or dynamic-load vek stands for the vek it shows.
ZoSimpleVek *standsFor(ZoSimpleVek *v) {
  // Only one level is unwrapped, and the result can be null, which is why the callers test it
  // after the call.
  const char *c = v ? v->get_class_name() : nullptr;
  if (c && (!std::strcmp(c, "ZoIconVek") || !std::strcmp(c, "ZoDynamicLoadVek")))
    return static_cast<ZoIconVek *>(v)->get_vek();
  return v;
}

bool aboveByIcon(ZoSimpleVek *a, ZoSimpleVek *b, int depth);

// Whether a lies above b: b's parent, its parent's ancestors, or through the
// icon b is shown by. Depth-bounded, since icon chains may form rings.
bool above(ZoSimpleVek *a, ZoSimpleVek *b, int depth = 0) {
  // The climb starts at b's parent, so an ordinary vek does not lie above itself unless an icon
  // chain leads back to it.
  a = standsFor(a);
  if (!a || !b || depth > 4096) return false;
  ZoSimpleVek *p = b->get_parent();
  if (p == a) return true;
  if (p && above(a, p, depth + 1)) return true;
  return aboveByIcon(a, b, depth + 1);
}

// Continues the climb from the icon that shows b: if b is the root of its own tree but its icon
// sits inside a, a still lies above b. A b without an icon ends the search here, because above has
// by then already gone through b's parents and their icons.
bool aboveByIcon(ZoSimpleVek *a, ZoSimpleVek *b, int depth) {
  a = standsFor(a);
  if (!a || !b || depth > 4096) return false;
  auto *icon = static_cast<ZoSimpleVek *>(b->get_icon());
  if (!icon) return false;
  if (icon->get_parent() == a) return true;
  if (icon->get_parent() && above(a, icon->get_parent(), depth + 1)) return true;
  return b->get_parent() && aboveByIcon(a, b->get_parent(), depth + 1);
}

// The controls by ID.
constexpr int kModeIds[3] = {1070, 1071, 1072};
// The index is the Pos value, so this order must follow the enum: kParentPos is 1 and selects
// 1082. The size table follows Size in the same way.
constexpr int kPosIds[4] = {1080, 1082, 1081, 1083};   // not move, parent, child, move to
constexpr int kSizeIds[4] = {1088, 1089, 1090, 1091};  // not resize, parent, child, resize to

// Gives null for an unknown ID or another widget class. Callers use the result untested, so Init
// must have created a control for each ID in the tables above.
QRadioButton *radio(ZoInspDialogWindow *d, int id) { return qobject_cast<QRadioButton *>(d->Control(id)); }
QLineEdit *field(ZoInspDialogWindow *d, int id) { return qobject_cast<QLineEdit *>(d->Control(id)); }

}  // namespace

// Just after a click two buttons of a group can be checked, and the highest index wins. With 1
// checked and 0 clicked this yields 1, so the click handlers must set their own member after this
// call, not before.
void ZoInspDragDialog::TakeButtons(ZoInspDialogWindow *d) {
  for (int i = 0; i < 3; ++i)
    if (radio(d, kModeIds[i])->isChecked()) mode_ = i;
  for (int i = 0; i < 4; ++i) {
    if (radio(d, kPosIds[i])->isChecked()) pos_ = i;
    if (radio(d, kSizeIds[i])->isChecked()) size_ = i;
  }
}

// Does the work of an exclusive button group by unchecking the others. setChecked does not emit
// clicked, so the handlers are not entered again.
void ZoInspDragDialog::ShowButtons(ZoInspDialogWindow *d) {
  for (int i = 0; i < 3; ++i) radio(d, kModeIds[i])->setChecked(mode_ == i);
  for (int i = 0; i < 4; ++i) {
    radio(d, kPosIds[i])->setChecked(pos_ == i);
    radio(d, kSizeIds[i])->setChecked(size_ == i);
  }
}

// The number fields are open only for the "move to" and "resize to" choices, and never for a
// replace, which takes no rectangle.
void ZoInspDragDialog::EnableNumbers(ZoInspDialogWindow *d) {
  const bool xy = pos_ == kMoveTo && mode_ != 2, wh = size_ == kResizeTo && mode_ != 2;
  for (int id : {1115, 1084, 1085, 1116, 1086, 1087}) d->EnableControl(id, xy);
  for (int id : {1117, 1092, 1093, 1118, 1094, 1095}) d->EnableControl(id, wh);
}

void ZoInspDragDialog::OnMode(ZoInspDialogWindow *d, int mode) {
  TakeButtons(d);
  mode_ = mode;
  static_cast<QGroupBox *>(d->Control(1077))->setTitle(InspectorText(mode == 2 ? 5u : 4u));
  const bool groups = mode != 2;
  // Enables the whole set first and shuts out the impossible choices afterwards, so going from
  // child to parent mode opens 1081 and 1090 again.
  for (int id : {1120, 1121, 1080, 1081, 1082, 1083, 1088, 1089, 1090, 1091}) d->EnableControl(id, groups);
  // A To without a parent has no parent rectangle to copy, so those choices give way to To's own.
  if (mode == 0 && !to_->get_parent()) {
    d->EnableControl(1082, false);
    d->EnableControl(1089, false);
    if (pos_ == kParentPos) pos_ = kChildPos;
    if (size_ == kParentSize) size_ = kChildSize;
  }
  // As a child, From gets To as its parent, so the parent choice already means To's rectangle and
  // the child choice has nothing to refer to.
  if (mode == 1) {
    d->EnableControl(1081, false);
    d->EnableControl(1090, false);
    if (pos_ == kChildPos) pos_ = kParentPos;
    if (size_ == kChildSize) size_ = kParentSize;
  }
  // Must follow the fallbacks above, or the checked buttons would differ from pos_ and size_.
  ShowButtons(d);
  EnableNumbers(d);
  if (mode != 2) Compute(d, false);
}

void ZoInspDragDialog::OnPosition(ZoInspDialogWindow *d, int pos) {
  TakeButtons(d);
  pos_ = pos;
  ShowButtons(d);
  EnableNumbers(d);
  Compute(d, false);
}

void ZoInspDragDialog::OnSize(ZoInspDialogWindow *d, int size) {
  TakeButtons(d);
  size_ = size;
  ShowButtons(d);
  EnableNumbers(d);
  Compute(d, false);
}

// Starts from From's own rectangle and overrides position and size independently. Inserting as
// parent with To's parent at 100,50 sized 300 by 200 and From sized 20 by 10, "parent position"
// with "not resize" gives 100,50 sized 20 by 10.
bool ZoInspDragDialog::Compute(ZoInspDialogWindow *d, bool check) {
  InspRect from, to, parent{0, 0, 1, 1};
  VekRegion(from_, from);
  VekRegion(to_, to);
  ZoSimpleVek *toParent = to_->get_parent();
  const bool hasParent = toParent && VekRegion(toParent, parent);
  // A To without a usable parent region is treated as lying in a 1 by 1 area at the origin.
  if (!hasParent) parent = {0, 0, 1, 1};
  InspRect r = from;
  const bool asParent = mode_ == 0;
  switch (pos_) {
    case kParentPos:
      r.x = asParent ? parent.x : to.x;
      r.y = asParent ? parent.y : to.y;
      break;
    case kChildPos:
      r.x = to.x, r.y = to.y;
      break;
    case kMoveTo:
      // What the user typed stays; a field that is no number shows the
      // last value again.
      r.x = x_, r.y = y_;
      // ReadSigned leaves its output alone on failure, so with x_ at 40 the text "4a" still yields
      // 40.
      zoinsp::ReadSigned(field(d, 1084), r.x);
      zoinsp::ReadSigned(field(d, 1086), r.y);
      break;
    default: break;
  }
  switch (size_) {
    case kParentSize:
      r.w = asParent ? parent.w : to.w;
      r.h = asParent ? parent.h : to.h;
      break;
    case kChildSize:
      r.w = to.w, r.h = to.h;
      break;
    case kResizeTo:
      {
        unsigned w = w_, h = h_;
        zoinsp::ReadUnsigned(field(d, 1092), w);
        zoinsp::ReadUnsigned(field(d, 1094), h);
        r.w = static_cast<int>(w), r.h = static_cast<int>(h);
      }
      break;
    default: break;
  }
  asParent_ = asParent ? 1 : 0;
  // Commits the rectangle that Run later passes to insert. A refusal below returns before this is
  // called, so x_, y_, w_ and h_ keep their former values.
  auto keep = [&](const InspRect &g) {
    x_ = g.x, y_ = g.y, w_ = static_cast<unsigned>(g.w), h_ = static_cast<unsigned>(g.h);
  };
  if (!check) {
    keep(r);
    field(d, 1084)->setText(QString::number(r.x));
    field(d, 1086)->setText(QString::number(r.y));
    field(d, 1092)->setText(QString::number(r.w));
    field(d, 1094)->setText(QString::number(r.h));
    return true;
  }
  if (asParent) {
    // As a parent, From must enclose To, so To is tested against r; the copy leaves to unclamped.
    // On OK, From takes exactly To's rectangle, and the test against To's parent is skipped.
    InspRect toRect = to;
    if (ClampToArea(to_, to_, toRect, &r)) {
      if (!InspectorMessage(d, 32664, InspBox::OkCancel)) return false;
      keep(to);
      return true;
    }
    // r is already clamped when the question appears, so OK keeps the clamped rectangle and Cancel
    // drops it.
    if (ClampToArea(toParent, from_, r, nullptr)) {
      if (!InspectorMessage(d, 32663, InspBox::OkCancel)) return false;
    }
    keep(r);
    return true;
  }
  if (ClampToArea(to_, from_, r, nullptr)) {
    if (!InspectorMessage(d, 32665, InspBox::OkCancel)) return false;
  }
  keep(r);
  return true;
}

// Typed text is checked here because the spin controls limit only their own steps. Readability
// comes before range for both fields of a pair: with x at 20000 and y at "abc", the message
// concerns y. A replace skips the checks and closes at once.
bool ZoInspDragDialog::OnOk(ZoInspDialogWindow *d) {
  TakeButtons(d);
  if (mode_ != 2) {
    int x = 0, y = 0;
    unsigned w = 0, h = 0;
    // Returns false every time, so a check can report, select the offending text and keep the
    // dialog open in one statement.
    auto refuse = [&](int id, unsigned message) {
      InspectorMessage(d, message, InspBox::Ok);
      field(d, id)->setFocus();
      field(d, id)->selectAll();
      return false;
    };
    if (pos_ == kMoveTo) {
      if (!zoinsp::ReadSigned(field(d, 1084), x)) return refuse(1084, 32652);
      if (!zoinsp::ReadSigned(field(d, 1086), y)) return refuse(1086, 32652);
    }
    if (size_ == kResizeTo) {
      if (!zoinsp::ReadUnsigned(field(d, 1092), w)) return refuse(1092, 32654);
      if (!zoinsp::ReadUnsigned(field(d, 1094), h)) return refuse(1094, 32654);
    }
    if (pos_ == kMoveTo) {
      if (x < -16383 || x > 16383) return refuse(1084, 32652);
      if (y < -16383 || y > 16383) return refuse(1086, 32652);
    }
    if (size_ == kResizeTo) {
      if (w < 1 || w > 8192) return refuse(1092, 32654);
      if (h < 1 || h > 8192) return refuse(1094, 32654);
    }
    if (!Compute(d, true)) return false;
  }
  d->accept();
  return true;
}

// Needs from_, to_ and the reset flags to be set already. The handlers capture this and d, so they
// work only while both exist.
void ZoInspDragDialog::Init(ZoInspDialogWindow *d) {
  auto *all = new QVBoxLayout(d);
  auto *modes = new QGroupBox(T("dlg102.1119"), d);
  modes->setObjectName("1119");
  auto *modeRow = new QHBoxLayout(modes);
  for (int i = 0; i < 3; ++i) {
    auto *r = new QRadioButton(T(("dlg102." + std::to_string(kModeIds[i])).c_str()), modes);
    r->setObjectName(QString::number(kModeIds[i]));
    // Without auto-exclusion a click can also clear a checked button; the handler then restores it
    // through ShowButtons.
    r->setAutoExclusive(false);
    modeRow->addWidget(r);
    QObject::connect(r, &QRadioButton::clicked, d, [this, d, i] { OnMode(d, i); });
  }
  all->addWidget(modes);

  auto *names = new QGroupBox(InspectorText(4u), d);
  names->setObjectName("1077");
  auto *nameRows = new QVBoxLayout(names);
  for (auto [labelId, fieldId, key, vek] :
       {std::tuple{1113, 1075, "dlg102.1113", from_}, std::tuple{1114, 1076, "dlg102.1114", to_}}) {
    auto *line = new QHBoxLayout;
    auto *label = new QLabel(T(key), names);
    label->setObjectName(QString::number(labelId));
    auto *name = new QLineEdit(ownName(vek), names);
    name->setObjectName(QString::number(fieldId));
    name->setReadOnly(true);
    line->addWidget(label);
    line->addWidget(name, 1);
    nameRows->addLayout(line);
  }
  all->addWidget(names);

  auto *groups = new QHBoxLayout;
  auto *position = new QGroupBox(T("dlg102.1120"), d);
  position->setObjectName("1120");
  auto *size = new QGroupBox(T("dlg102.1121"), d);
  size->setObjectName("1121");
  auto *posCol = new QVBoxLayout(position);
  auto *sizeCol = new QVBoxLayout(size);
  // The order of the template: parent, child, not, to.
  for (int i : {1, 2, 0, 3}) {
    // Only the layout order differs; i is still the enum value that the handlers receive.
    auto *p = new QRadioButton(T(("dlg102." + std::to_string(kPosIds[i])).c_str()), position);
    p->setObjectName(QString::number(kPosIds[i]));
    p->setAutoExclusive(false);
    posCol->addWidget(p);
    QObject::connect(p, &QRadioButton::clicked, d, [this, d, i] { OnPosition(d, i); });
    auto *s = new QRadioButton(T(("dlg102." + std::to_string(kSizeIds[i])).c_str()), size);
    s->setObjectName(QString::number(kSizeIds[i]));
    s->setAutoExclusive(false);
    sizeCol->addWidget(s);
    QObject::connect(s, &QRadioButton::clicked, d, [this, d, i] { OnSize(d, i); });
  }
  zoinsp::AddNumberRow(posCol, zoinsp::MakeNumberRow(position, T("dlg102.1115"), 1115, 1084, 1085, -16383, 16383));
  zoinsp::AddNumberRow(posCol, zoinsp::MakeNumberRow(position, T("dlg102.1116"), 1116, 1086, 1087, -16383, 16383));
  zoinsp::AddNumberRow(sizeCol, zoinsp::MakeNumberRow(size, T("dlg102.1117"), 1117, 1092, 1093, 1, 8192));
  zoinsp::AddNumberRow(sizeCol, zoinsp::MakeNumberRow(size, T("dlg102.1118"), 1118, 1094, 1095, 1, 8192));
  groups->addWidget(position);
  groups->addWidget(size);
  all->addLayout(groups);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *ok = new QPushButton(T("dlg.ok"), d);
  ok->setObjectName("1124");
  ok->setDefault(true);
  auto *cancel = new QPushButton(T("dlg.cancel"), d);
  cancel->setObjectName("1129");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  all->addLayout(buttons);
  // OK goes through OnOk rather than straight to accept, so failed checks leave the window open.
  QObject::connect(ok, &QPushButton::clicked, d, [this, d] { OnOk(d); });
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);

  // The state of the reset flags, as the mode button would set it.
  ShowButtons(d);
  EnableNumbers(d);
  // Run starts in parent mode with the parent choices, which a To without a parent cannot have,
  // and OnMode has not run yet to correct that.
  if (mode_ == 0 && !to_->get_parent()) {
    d->EnableControl(1082, false);
    d->EnableControl(1089, false);
    if (pos_ == kParentPos) pos_ = kChildPos;
    if (size_ == kParentSize) size_ = kChildSize;
    ShowButtons(d);
  }
  // Fills the number fields and the x_ to h_ members before the window opens, giving later reads a
  // value to fall back on.
  Compute(d, false);
}

bool ZoInspDragDialog::Run(ZoSimpleVek *from, ZoSimpleVek *to) {
  // The object outlives its windows, so the choices of the last run are cleared first, even if
  // this run returns early.
  mode_ = 0;
  pos_ = kParentPos;
  size_ = kParentSize;
  asParent_ = 1;
  topReplaced_ = 0;
  if (owner_->IsSearchResult() || !from || !to) return false;
  from_ = from;
  to_ = to;
  CInspectrView *view = owner_->View();
  ZoSimpleVek *top = view && view->m_pRoot ? view->m_pRoot->vek : nullptr;

  // The previous timer state is kept and put back by close. Each return below calls close exactly
  // once, and before the model is changed, so replace and insert run outside the bracket.
  const char stopped = NxSetTimerStop(1);
  SetModalOpen(1);
  auto close = [&] {
    SetModalOpen(0);
    NxSetTimerStop(stopped);
  };
  int result = 0;
  {
    // The inner block destroys the window before any vek is replaced or inserted.
    ZoInspDialogWindow d(owner_, T("dlg102"));
    d.setObjectName("ZoInspDragDialog");
    Init(&d);
    result = d.exec();
  }
  if (result != QDialog::Accepted) {
    close();
    return false;
  }
  if (mode_ == 2) {
    close();
    ZoToolHelp::replace(to, from, nullptr, 0);
    if (to == top) {
      topReplaced_ = 1;
      return true;
    }
    return false;
  }
  // The direction depends on the mode. If From is To's grandparent, making it To's child would
  // close a ring and is refused, while making it To's parent passes this test.
  const bool loop = mode_ == 1 ? above(from, to) : above(to, from);
  if (loop) {
    InspectorMessage(owner_, 32667, InspBox::Ok);
    close();
    return false;
  }
  close();
  // These members were last written by the checking Compute call in OnOk, so they include any
  // clamping the user agreed to.
  ZoToolHelp::insert(to, from, static_cast<char>(asParent_), x_, y_, w_, h_);
  return false;
}
