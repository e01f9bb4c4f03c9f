// Search: the veks of the inspector's tree that meet conditions on label,
// vek name, ID, memo and slots, shown in the frame's search-result frame.
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoValue.h"
#include "platform/qt/qtstring.h"
#include "tools/inspector/CInspectrView.h"
#include "tools/inspector/CMainFrame.h"
#include "tools/inspector/InspectorResources.h"
#include "tools/inspector/ZoInspDialogs.h"
#include "wrapper/NxTimer.h"
#include "desktop/DesktopGlobals.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

namespace {

QString T(const char *key) { return InspectorText(std::string(key)); }

// The empty last entry stands for no type, and slotFits then goes by the slot name alone. The
// other words must stay equal to those compared in slotFits, because the chosen text itself is
// kept in the condition.
const char *const kTypes[] = {"Number", "String", "Boolean", "Dictionary", "Command", ""};

// Case-sensitive substring test on bytes. A null text counts as empty, and an empty needle is
// found in every text, so a slot condition without a name accepts any slot name.
bool contains(const char *hay, const std::string &needle) {
  return std::string(hay ? hay : "").find(needle) != std::string::npos;
}

std::string crlf(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Multibyte text of a field, with the multi-line field's CR LF.
std::string fieldText(const QString &t) { return pf::fromQString(t); }

// One slot has to meet name, type and value together; the walk stops at the first that does. A vek
// without a model has no slots and so fails.
bool slotFits(ZoSimpleModel *m, const ZoInspSearchDialog::SlotCondition &c) {
  const unsigned n = m ? m->get_slotsize() : 0;
  int code = -1;
  if (c.type == "Number") code = ZO_NUMBER;
  if (c.type == "String") code = ZO_STRING;
  if (c.type == "Boolean") code = ZO_BOOLEAN;
  if (c.type == "Dictionary") code = ZO_DICTIONARY;
  if (c.type == "Command") code = ZO_COMMAND;
  for (unsigned i = 0; i < n; ++i) {
    ZoSlot *s = m->get_slot_at(i);
    if (!s || !contains(s->get_name(), c.name)) continue;
    // Without a type there is no telling how to read the value, so the value text is not looked
    // at.
    if (c.type.empty()) return true;
    if (s->get_type() != code) continue;
    if (c.value.empty() || code == ZO_DICTIONARY || code == ZO_COMMAND) return true;
    // The type test must come before this, since it decides whether the pointer is read as a
    // double, a char pointer or a char. Numbers compare exactly after atof: "12.50" meets 12.5,
    // and text that is no number reads as 0.
    void *v = s->get_value();
    if (!v) continue;
    if (code == ZO_NUMBER && std::atof(c.value.c_str()) == *static_cast<double *>(v)) return true;
    if (code == ZO_STRING && *static_cast<char **>(v) && contains(*static_cast<char **>(v), c.value)) return true;
    if (code == ZO_BOOLEAN && c.value == (*static_cast<char *>(v) ? "true" : "false")) return true;
  }
  return false;
}

}  // namespace

// Conditions are joined by AND, and one that is unticked or empty is passed over. The desktop's
// own node, stale nodes and nodes without a vek are turned away before the vek is read.
bool ZoInspSearchDialog::Matches(const ZoInspNode *node) const {
  if (!node || node->desktop || node->stale || !node->vek) return false;
  ZoSimpleVek *v = node->vek;
  if (labelOn && !label.empty() && !contains(v->get_own_name(), label)) return false;
  if (nameOn && !vekName.empty() && !contains(v->get_vek_name(), vekName)) return false;
  // The ID is compared whole, so "12" does not find 120. atol stops at the first non-digit, which
  // makes "12x" count as 12.
  if (idOn && !vekId.empty() && v->GetCreateVekID() != static_cast<ULONG>(std::atol(vekId.c_str()))) return false;
  if (memoOn && !memo.empty()) {
    const char *m = v->get_vek_memo();
    // Take stores the memo with CR LF, so the vek's memo is brought to the same line ends;
    // otherwise a text of several lines could not be found.
    if (!m || crlf(m).find(memo) == std::string::npos) return false;
  }
  for (const SlotCondition &c : slotConds) {
    if (!c.on || (c.name.empty() && c.type.empty() && c.value.empty())) continue;
    if (!slotFits(v->get_model(), c)) return false;
  }
  return true;
}

// A search needs at least one ticked condition with content. A ticked slot row with a value but
// neither name nor type makes it invalid, even when the label condition is filled in.
bool ZoInspSearchDialog::Valid() const {
  bool any = (labelOn && !label.empty()) || (nameOn && !vekName.empty()) || (idOn && !vekId.empty()) ||
             (memoOn && !memo.empty());
  for (const SlotCondition &c : slotConds) {
    if (!c.on) continue;
    if (!c.name.empty() || !c.type.empty() || !c.value.empty()) any = true;
    if (!c.value.empty() && c.name.empty() && c.type.empty()) return false;
  }
  return any;
}

// Reads the controls into the members that Valid, Matches and the next opening of the dialog use.
// The numbers have to agree with the object names given in Run, and each with its widget class,
// because the casts are unchecked.
void ZoInspSearchDialog::Take(ZoInspDialogWindow *d) {
  auto on = [d](int id) { return static_cast<QCheckBox *>(d->Control(id))->isChecked() ? 1 : 0; };
  auto text = [d](int id) { return fieldText(static_cast<QLineEdit *>(d->Control(id))->text()); };
  labelOn = on(1040), label = text(1041);
  nameOn = on(1056), vekName = text(1057);
  idOn = on(1058), vekId = text(1059);
  memoOn = on(1042);
  memo = crlf(fieldText(static_cast<QPlainTextEdit *>(d->Control(1043))->toPlainText()));
  for (int i = 0; i < 3; ++i) {
    // Four numbers in a row belong to each slot row: for i = 2 the box is 1052, the name 1053, the
    // type 1054 and the value 1055.
    const int base = 1044 + 4 * i;
    slotConds[i].on = on(base);
    slotConds[i].name = text(base + 1);
    slotConds[i].type = pf::fromQString(static_cast<QComboBox *>(d->Control(base + 2))->currentText());
    slotConds[i].value = text(base + 3);
  }
}

// Goes through the tree parent first and visits the children whether or not the parent matched. A
// vek already in the list is not added again. The list gets a copy with its own row and selection
// state, so the source tree stays as it was.
void ZoInspSearchDialog::Collect(ZoInspNode *node, ZoInspNodeList &found) const {
  if (!node) return;
  if (Matches(node) && !found.Member(node->vek)) {
    ZoInspNode *copy = node->Copy();
    copy->label = node->label;
    copy->shown = 1;
    copy->selected = 0;
    copy->row = -1;
    found.Append(copy);
  }
  if (node->children)
    for (ZoInspNode *c = node->children->first; c; c = c->next) Collect(c, found);
}

void ZoInspSearchDialog::Run(CMainFrame *frame) {
  CInspectrView *view = frame ? frame->View() : nullptr;
  if (!view || !view->m_pRoot) return;
  // The earlier timer state is kept for close to put back. Each way out after this point has to
  // run close, or the timers stay stopped and the modal flag set.
  const char stopped = NxSetTimerStop(1);
  SetModalOpen(1);
  auto close = [&] {
    SetModalOpen(0);
    NxSetTimerStop(stopped);
  };
  int result = 0;
  {
    ZoInspDialogWindow d(owner_, T("dlg204"));
    d.setObjectName("ZoInspSearchDialog");
    auto *all = new QVBoxLayout(&d);
    auto group = [&](int id, const char *key) {
      auto *g = new QGroupBox(T(key), &d);
      g->setObjectName(QString::number(id));
      all->addWidget(g);
      return g;
    };
    auto check = [&](QWidget *parent, int id, int on) {
      auto *c = new QCheckBox(QStringLiteral(":"), parent);
      c->setObjectName(QString::number(id));
      c->setChecked(on);
      return c;
    };
    auto line = [&](QWidget *parent, int id, const std::string &text) {
      auto *e = new QLineEdit(pf::toQString(text), parent);
      e->setObjectName(QString::number(id));
      return e;
    };
    struct Simple {
      int group, box, field;
      const char *key;
      int on;
      const std::string *text;
    };
    for (const Simple &s : {Simple{1096, 1040, 1041, "dlg204.1096", labelOn, &label},
                            Simple{1100, 1056, 1057, "dlg204.1100", nameOn, &vekName},
                            Simple{1102, 1058, 1059, "dlg204.1102", idOn, &vekId}}) {
      QGroupBox *g = group(s.group, s.key);
      auto *row = new QHBoxLayout(g);
      QCheckBox *c = check(g, s.box, s.on);
      QLineEdit *e = line(g, s.field, *s.text);
      row->addWidget(c);
      row->addWidget(e, 1);
      e->setEnabled(s.on);
      QObject::connect(c, &QCheckBox::toggled, e, &QWidget::setEnabled);
    }
    {
      QGroupBox *g = group(1097, "dlg204.1097");
      auto *row = new QHBoxLayout(g);
      QCheckBox *c = check(g, 1042, memoOn);
      std::string shown;
      for (char ch : memo)
        if (ch != '\r') shown += ch;
      auto *e = new QPlainTextEdit(pf::toQString(shown), g);
      e->setObjectName("1043");
      e->setTabChangesFocus(true);
      e->setFixedHeight(e->fontMetrics().height() * 3 + 12);
      row->addWidget(c);
      row->addWidget(e, 1);
      e->setEnabled(memoOn);
      QObject::connect(c, &QCheckBox::toggled, e, &QWidget::setEnabled);
    }
    {
      QGroupBox *g = group(1098, "dlg204.1098");
      auto *grid = new QGridLayout(g);
      grid->addWidget(new QLabel(T("dlg204.head1"), g), 0, 1);
      grid->addWidget(new QLabel(T("dlg204.head2"), g), 0, 2);
      grid->addWidget(new QLabel(T("dlg204.head3"), g), 0, 3);
      for (int i = 0; i < 3; ++i) {
        const int base = 1044 + 4 * i;
        const SlotCondition &s = slotConds[i];
        QCheckBox *c = check(g, base, s.on);
        QLineEdit *name = line(g, base + 1, s.name);
        auto *type = new QComboBox(g);
        type->setObjectName(QString::number(base + 2));
        for (const char *t : kTypes) type->addItem(QString::fromLatin1(t));
        // An empty stored type finds the empty entry; without this line the box would start on
        // Number, its first item.
        type->setCurrentIndex(type->findText(pf::toQString(s.type), Qt::MatchExactly));
        QLineEdit *value = line(g, base + 3, s.value);
        grid->addWidget(c, i + 1, 0);
        grid->addWidget(name, i + 1, 1);
        grid->addWidget(type, i + 1, 2);
        grid->addWidget(value, i + 1, 3);
        for (QWidget *w : {static_cast<QWidget *>(name), static_cast<QWidget *>(type), static_cast<QWidget *>(value)}) {
          w->setEnabled(s.on);
          QObject::connect(c, &QCheckBox::toggled, w, &QWidget::setEnabled);
        }
      }
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *search = new QPushButton(T("dlg204.1125"), &d);
    search->setObjectName("1125");
    search->setDefault(true);
    auto *cancel = new QPushButton(T("dlg.cancel"), &d);
    cancel->setObjectName("1128");
    buttons->addWidget(search);
    buttons->addWidget(cancel);
    all->addLayout(buttons);
    // Entries are taken before they are checked, so a refused search keeps what was typed, and the
    // dialog stays open because accept is not reached.
    QObject::connect(search, &QPushButton::clicked, &d, [this, &d] {
      Take(&d);
      if (!Valid()) {
        InspectorMessage(&d, 32655, InspBox::Ok);
        return;
      }
      d.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &d, [this, &d] {
      Take(&d);
      d.reject();
    });
    result = d.exec();
  }
  if (result != QDialog::Accepted) {
    close();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto *found = new ZoInspNodeList;
  Collect(view->m_pRoot, *found);
  // Read now, since the list may be gone by the time the message is written.
  const unsigned count = found->Count();
  if (count > 0) {
    close();
    if (!view->m_pSearchFrame) {
      auto *sf = new CMainFrame;
      view->m_pSearchFrame = sf;
      if (!sf->CreateSearchFrame(frame, found)) {
        view->m_pSearchFrame = nullptr;
        delete sf;
        delete found;
      }
    } else {
      view->m_pSearchFrame->ReplaceSearchResults(frame, found);
    }
    std::string suffix;
    LoadInspectorString(suffix, 32740);
    frame->SetMessageText(std::to_string(count) + suffix);
    QApplication::restoreOverrideCursor();
    return;
  }
  delete found;
  QApplication::restoreOverrideCursor();
  InspectorMessage(frame, 32656, InspBox::Ok);
  // Both links between the frames are cut first, then the old result frame closes from the event
  // loop. With sf as context the call is dropped if the frame is destroyed before.
  if (CMainFrame *sf = view->m_pSearchFrame) {
    view->m_pSearchFrame = nullptr;
    if (sf->View()) sf->View()->m_pSourceFrame = nullptr;
    QTimer::singleShot(0, sf, [sf] { sf->close(); });
  }
  close();
}
