/*
 * Builds the editor's form and keeps it in step with the document: a column of parents, the
 * current vek with its slot list, one shared copy at a time, and a column of children of the
 * selected slot. Focus events, slot selection and scrolling lead to Refresh, which rewrites the
 * controls from the table through the frame's switches. focused_ remembers the last control that
 * had the focus and so decides which vek commands act on. refreshing_ blocks events the view
 * causes itself, and fresh_ marks the time before the first fill.
 */
#include "tools/connector/ConnView.h"

#include "platform/qt/qtstring.h"
#include "tools/connector/ConnFrame.h"
#include "tools/connector/ConnResources.h"
#include "tools/connector/ConnTable.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMouseEvent>

namespace {

// Dialog units of the form's font to pixels.
QRect dlu(int x, int y, int w, int h) {
  // Integer arithmetic rounds down: the form's 318 by 140 units become 477 by 227 pixels, since
  // 140 * 13 / 8 is 227.5.
  return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

template <class W>
W *place(W *w, int id, QRect r) {
  zoasker::SetControlId(w, id);
  w->setGeometry(r);
  return w;
}

CConnView *viewOf(QWidget *w) {
  // The search starts at the parent and climbs, so it also works for a control nested deeper than
  // one level. Outside a view it gives null, and the event handlers then skip their report.
  for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto *v = dynamic_cast<CConnView *>(p)) return v;
  return nullptr;
}

void setText(QLineEdit *field, const std::string &text) {
  const QString q = pf::toQString(text.c_str());
  // Unchanged text is not written again, which keeps the user's selection and cursor through the
  // frequent refreshes. After a change the cursor goes to the start, so a long text shows its
  // beginning.
  if (field->text() != q) {
    field->setText(q);
    field->setCursorPosition(0);
  }
}

bool passes(const CConnLinkTable *r, const int flags[3]) {
  // The three flags stand in the order of the link kinds: pasting, line, iconic. A line has kind 2
  // and so reads flags[1]. A shared link, kind 4, never passes; the shared group has a switch of
  // its own.
  return r->kind >= 1 && r->kind <= 3 && flags[r->kind - 1] != 0;
}

}  // namespace

// Controls.

CConnEdit::CConnEdit(QWidget *parent) : QLineEdit(parent) {
  setReadOnly(true);
  setFrame(false);
  setFocusPolicy(Qt::StrongFocus);
}

void CConnEdit::focusInEvent(QFocusEvent *e) {
  QLineEdit::focusInEvent(e);
  // A nonzero context marks a field that belongs to an entry; other fields leave the view's focus
  // record alone.
  if (context)
    if (CConnView *v = viewOf(this)) v->FieldFocused(this, true);
}

void CConnEdit::focusOutEvent(QFocusEvent *e) {
  QLineEdit::focusOutEvent(e);
  if (context)
    if (CConnView *v = viewOf(this)) v->FieldFocused(this, false);
}

void CConnEdit::contextMenuEvent(QContextMenuEvent *e) {
  if (context != 1) return QLineEdit::contextMenuEvent(e);
  // The focus moves first because the menu's commands work on the focused entry, which must be the
  // one under the mouse. A menu opened from the keyboard has no mouse position and passes (-1, -1)
  // instead.
  setFocus(Qt::MouseFocusReason);
  if (CConnView *v = viewOf(this))
    v->ShowContextMenu(e->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : e->globalPos());
}

void CConnListBox::focusInEvent(QFocusEvent *e) {
  ZODLGListBox::focusInEvent(e);
  if (CConnView *v = viewOf(this)) v->FieldFocused(this, true);
}

void CConnListBox::focusOutEvent(QFocusEvent *e) {
  ZODLGListBox::focusOutEvent(e);
  if (CConnView *v = viewOf(this)) v->FieldFocused(this, false);
}

void CConnListBox::mousePressEvent(QMouseEvent *e) {
  // A right click takes the focus before the base class handles the press, so a menu that follows
  // finds the current vek's entry focused.
  if (e->button() == Qt::RightButton) setFocus(Qt::MouseFocusReason);
  ZODLGListBox::mousePressEvent(e);
}

CConnScrollBar::CConnScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent) {
  setFocusPolicy(Qt::ClickFocus);
  setRange(0, 0);
}

void CConnScrollBar::SetRange(int max) {
  // The range is the highest first position, not the number of links; 0 means there is nothing to
  // scroll, and CheckFocus relies on that.
  if (max < 0) max = 0;
  if (minimum() != 0 || maximum() != max) setRange(0, max);
  setPageStep(page > 0 ? page : 1);
}

void CConnScrollBar::focusInEvent(QFocusEvent *e) {
  QScrollBar::focusInEvent(e);
  // A bar is recorded like a field, but it belongs to no entry: while it has the focus,
  // GetFocusVek returns null.
  if (CConnView *v = viewOf(this)) {
    v->SetFocusControl(this);
    v->CheckFocus();
  }
}

void CConnScrollBar::focusOutEvent(QFocusEvent *e) {
  QScrollBar::focusOutEvent(e);
  if (CConnView *v = viewOf(this)) {
    v->SetFocusControl(nullptr);
    v->CheckFocus();
  }
}

// The view.

QSize CConnView::FormSize() { return dlu(0, 0, 318, 140).size(); }

CConnView::CConnView(CConnFrame *frame, CConnDoc *doc) : QWidget(frame), frame_(frame), doc_(doc) {
  setFixedSize(FormSize());
  auto group = [this](int id, QRect r) {
    auto *g = place(new QGroupBox(zokwire::Text("view." + std::to_string(id)), this), id, r);
    return g;
  };
  auto entry = [this](const int ids[4], int x, int y) {
    EntryControls e;
    // The frame is created before the icon and fields, so they lie on top of it and receive their
    // own clicks. The four controls start hidden, and ShowEntry and HideEntry switch them together
    // from then on.
    e.frame = place(new CConnStatic(this), ids[0], dlu(x, y, 86, 32));
    e.frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    e.icon = place(new CConnStatic(this), ids[1], dlu(x + 3, y + 6, 18, 20));
    e.label = place(new CConnEdit(this), ids[2], dlu(x + 24, y + 4, 58, 12));
    e.slot = place(new CConnEdit(this), ids[3], dlu(x + 24, y + 17, 58, 12));
    e.label->context = e.slot->context = 1;
    for (QWidget *w : {static_cast<QWidget *>(e.frame), static_cast<QWidget *>(e.icon),
                       static_cast<QWidget *>(e.label), static_cast<QWidget *>(e.slot)})
      w->hide();
    return e;
  };
  auto column = [&](Column &c, int groupId, int x, const int ids[3][4], int barId) {
    c.group = group(groupId, dlu(x, 4, 100, 132));
    c.group->hide();
    // The three entries are 38 units apart, at y 14, 52 and 90; each is 32 high, which leaves a
    // gap of 6.
    for (int i = 0; i < 3; ++i) c.entries[i] = entry(ids[i], x + 4, 14 + 38 * i);
    c.bar = place(new CConnScrollBar(this), barId, dlu(x + 91, 14, 8, 108));
    c.bar->hide();
    connect(c.bar, &QScrollBar::valueChanged, this, [this] { BarMoved(); });
  };
  static const int toIds[3][4] = {{1089, 1090, 1091, 1092}, {1093, 1095, 1097, 1098}, {1094, 1096, 1099, 1100}};
  static const int fromIds[3][4] = {{1123, 1113, 1114, 1124}, {1111, 1115, 1116, 1117}, {1112, 1118, 1119, 1120}};
  column(to_, 1086, 5, toIds, 1101);

  currentGroup_ = group(1087, dlu(109, 4, 100, 76));
  currentIcon_ = place(new CConnStatic(this), 1102, dlu(113, 14, 18, 20));
  currentLabel_ = place(new CConnEdit(this), 1103, dlu(133, 14, 72, 12));
  currentOutput_ = place(new CConnEdit(this), 1104, dlu(133, 27, 72, 12));
  currentLabel_->context = currentOutput_->context = 1;
  slotList_ = place(new CConnListBox(this), 1105, dlu(113, 42, 92, 34));
  connect(slotList_, &QListWidget::currentRowChanged, this, [this](int row) { SlotChanged(row); });

  sharedGroup_ = group(1106, dlu(109, 84, 100, 52));
  sharedGroup_->hide();
  static const int sharedIds[4] = {1122, 1107, 1108, 1109};
  shared_ = entry(sharedIds, 113, 96);
  sharedBar_ = place(new CConnScrollBar(this), 1110, dlu(200, 96, 8, 32));
  sharedBar_->hide();
  connect(sharedBar_, &QScrollBar::valueChanged, this, [this] { BarMoved(); });

  column(from_, 1088, 213, fromIds, 1121);
  // The icons are drawn by the library; loading them cannot fail.
}

CConnView::~CConnView() = default;

QWidget *CConnView::Control(int id) const { return zoasker::FindControl(const_cast<CConnView *>(this), id); }

void CConnView::OnInitialUpdate() {
  // The pages come before the first Refresh because SetRange copies them into the bars. The
  // columns show three links at once, the shared group one.
  to_.bar->page = from_.bar->page = 3;
  sharedBar_->page = 1;
  Refresh();
  currentLabel_->setFocus(Qt::OtherFocusReason);
  // In a window that is not active Qt delivers no focus event yet, so the label is recorded by
  // hand and the commands have a vek from the start.
  if (!focused_) focused_ = currentLabel_;
}

// Entries.

CConnView::Entry CConnView::FocusEntry() const {
  QWidget *c = focused_;
  if (!c) return Entry::None;
  if (c == currentLabel_ || c == currentOutput_ || c == slotList_) return Entry::Current;
  for (int i = 0; i < 3; ++i) {
    // The cast adds i to the first entry of a column, so From0 to From2 and To0 to To2 must each
    // stay consecutive in the enum.
    if (c == from_.entries[i].label || c == from_.entries[i].slot) return Entry(int(Entry::From0) + i);
    if (c == to_.entries[i].label || c == to_.entries[i].slot) return Entry(int(Entry::To0) + i);
  }
  if (c == shared_.label || c == shared_.slot) return Entry::Shared;
  return Entry::None;
}

bool CConnView::IsScrollBarFocused() const {
  return focused_ && (focused_ == to_.bar || focused_ == from_.bar || focused_ == sharedBar_);
}

CConnLinkTable *CConnView::FilteredLink(CConnLinkTable *r, const int flags[3], int position) const {
  // The position counts passing links only, since n++ is reached after passes succeeds. With kinds
  // 1, 2, 1 and lines switched off, position 1 gives the third record.
  for (int n = 0; r; r = r->next)
    if (passes(r, flags) && n++ == position) return r;
  return nullptr;
}

CConnLinkTable *CConnView::GetFromLink(int i) const {
  const int row = slotList_->currentRow();
  if (row < 0 || !doc_) return nullptr;
  CConnSlotTable *slot = doc_->GetSlot(row);
  if (!slot) return nullptr;
  const int flags[3] = {frame_->Flag(CConnFrame::kConnectFrom), frame_->Flag(CConnFrame::kLineFrom),
                        frame_->Flag(CConnFrame::kIconFrom)};
  // The bar's value is the first visible position, so value 2 and entry 1 give the fourth passing
  // link. RefreshColumn counts the same way; if the two differed, a command would act on another
  // vek than the one displayed.
  return FilteredLink(slot->fromLinks, flags, from_.bar->value() + i);
}

CConnLinkTable *CConnView::GetToLink(int i) const {
  if (!doc_ || !doc_->GetTable()) return nullptr;
  const int flags[3] = {frame_->Flag(CConnFrame::kConnectTo), frame_->Flag(CConnFrame::kLineTo),
                        frame_->Flag(CConnFrame::kIconTo)};
  return FilteredLink(doc_->GetTable()->toLinks, flags, to_.bar->value() + i);
}

CConnLinkTable *CConnView::GetSharedLink() const {
  if (!doc_ || !frame_->Flag(CConnFrame::kSharedCopy)) return nullptr;
  return doc_->GetShared(sharedBar_->value());
}

ZoSimpleVek *CConnView::GetFocusVek() const {
  const Entry e = FocusEntry();
  CConnLinkTable *link = nullptr;
  switch (e) {
    case Entry::None: return nullptr;
    case Entry::Current: return doc_ ? doc_->GetVek() : nullptr;
    case Entry::From0: case Entry::From1: case Entry::From2: link = GetFromLink(int(e) - int(Entry::From0)); break;
    case Entry::To0: case Entry::To1: case Entry::To2: link = GetToLink(int(e) - int(Entry::To0)); break;
    case Entry::Shared: link = GetSharedLink(); break;
  }
  // Commands get the shown vek, so on a line entry they reach the vek at its other end and not the
  // line vek itself.
  return link ? link->shownVek : nullptr;
}

// Focus.

void CConnView::SetFocusControl(QWidget *control) {
  // Losing the focus clears the flag but keeps focused_, so the entry stays chosen while a menu or
  // another window has the focus.
  if (!control) {
    focusFlag_ = 0;
    return;
  }
  // Hiding a focused field makes Qt hand the focus to a neighbour. Such a move during a refresh is
  // ignored, so focused_ still names the emptied entry and CheckFocus can find it.
  if (refreshing_) return;
  focused_ = control;
  focusFlag_ = 1;
  RefreshIfReady();
}

void CConnView::FieldFocused(QWidget *control, bool in) {
  SetFocusControl(in ? control : nullptr);
  CheckFocus();
}

int CConnView::CheckFocus() {
  // The focus has to leave an entry that no longer has a link and a bar with nothing to scroll.
  // The current group exists at all times and is never left this way.
  bool move = false;
  const Entry e = FocusEntry();
  switch (e) {
    case Entry::From0: case Entry::From1: case Entry::From2:
      move = GetFromLink(int(e) - int(Entry::From0)) == nullptr;
      break;
    case Entry::To0: case Entry::To1: case Entry::To2: move = GetToLink(int(e) - int(Entry::To0)) == nullptr; break;
    case Entry::Shared: move = GetSharedLink() == nullptr; break;
    default:
      if (IsScrollBarFocused()) {
        auto *bar = static_cast<QScrollBar *>(focused_);
        move = bar->minimum() == 0 && bar->maximum() == 0;
      }
  }
  if (!move) return 0;
  // The label field takes the focus; the view notes it at once, whether or
  // not the window is active now.
  focused_ = currentLabel_;
  // The guard keeps the label's focus event from starting a refresh in the middle of the move. The
  // Refresh below calls CheckFocus again, but focused_ is the label by then, so it returns 0 and
  // the recursion ends.
  ++refreshing_;
  currentLabel_->setFocus(Qt::OtherFocusReason);
  --refreshing_;
  if (!refreshing_ && !fresh_) Refresh();
  return 1;
}

// Refresh.

void CConnView::RefreshIfReady() {
  if (!fresh_) Refresh();
}

void CConnView::SetIcon(CConnStatic *icon, int plain, int focused, bool isFocused) {
  // Without a focused variant the plain icon is used. The id last shown is kept as a property on
  // the control, so the pixmap is set only when it changes.
  const int id = isFocused && !zokwire::LoadIcon(focused).isNull() ? focused : plain;
  const QVariant shown = icon->property("iconId");
  if (shown.isValid() && shown.toInt() == id) return;
  icon->setProperty("iconId", id);
  icon->setPixmap(zokwire::LoadIcon(id).pixmap(18, 20));
}

void CConnView::ShowEntry(EntryControls &e, const CConnLinkTable *link, bool focused, bool writeSlot) {
  static const int plain[4] = {zokwire::kIconPasting, zokwire::kIconLine, zokwire::kIconIconic, zokwire::kIconShared};
  static const int lit[4] = {zokwire::kIconPastingFocus, zokwire::kIconLineFocus, zokwire::kIconIconicFocus,
                             zokwire::kIconSharedFocus};
  // The tables follow the link kinds, not the icon ids: kind 2 is the line and kind 3 the iconic
  // one. A kind out of range falls back to the pasting icon.
  const int k = link->kind >= 1 && link->kind <= 4 ? link->kind - 1 : 0;
  SetIcon(e.icon, plain[k], lit[k], focused);
  setText(e.label, FormatLabelText(link->label(), link->id));
  if (writeSlot) setText(e.slot, FormatSlotText(link->slotName(), link->slotType, link->slotValue));
  // isHidden tells whether the control itself was hidden, even while its window is not on screen
  // yet; isVisible would be false for all of them then. The frame speaks for the four controls.
  if (e.frame->isHidden()) {
    for (QWidget *w : {static_cast<QWidget *>(e.frame), static_cast<QWidget *>(e.icon),
                       static_cast<QWidget *>(e.label), static_cast<QWidget *>(e.slot)}) {
      w->setAttribute(Qt::WA_ShowWithoutActivating);
      w->show();
    }
  }
}

void CConnView::HideEntry(EntryControls &e) {
  if (e.label->isHidden()) return;
  for (QWidget *w : {static_cast<QWidget *>(e.frame), static_cast<QWidget *>(e.icon),
                     static_cast<QWidget *>(e.label), static_cast<QWidget *>(e.slot)})
    w->hide();
}

void CConnView::RefreshCurrent() {
  SetIcon(currentIcon_, zokwire::kIconCurrent, zokwire::kIconCurrentFocus, FocusEntry() == Entry::Current);
  setText(currentLabel_, FormatLabelText(doc_->GetName(), doc_->GetId()));
  if (const char *out = doc_->GetOutputName(); out && *out)
    setText(currentOutput_, FormatSlotText(out, doc_->GetOutputType(), doc_->GetOutputValue()));
}

void CConnView::RefreshSlotList() {
  std::vector<QString> expected;
  const CConnTable *t = doc_->GetTable();
  // The number before a slot counts all its links, whatever the switches filter out, so it can be
  // larger than the one in the column's title.
  for (const CConnSlotTable *s = t ? t->slotRecords : nullptr; s; s = s->next)
    expected.push_back(zokwire::Numbered(62113, CConnDoc::GetFromCount(s)) +
                       pf::toQString(FormatSlotText(s->name(), s->type, s->value).c_str()));
  const int n = static_cast<int>(expected.size());
  bool same = slotList_->count() == n;
  for (int i = 0; same && i < n; ++i) same = slotList_->item(i)->text() == expected[static_cast<std::size_t>(i)];
  // The list is refilled only when a text or the count differs, which spares its scroll position.
  // clear() drops the current row, so the remembered slot is selected again afterwards, or the
  // first one if its index is now out of range.
  if (same) return;
  slotList_->clear();
  for (const QString &item : expected) slotList_->addItem(item);
  zokwire::SetListExtent(slotList_);
  if (selectedSlot_ < 0 || selectedSlot_ >= n) selectedSlot_ = 0;
  if (slotList_->currentRow() != selectedSlot_) slotList_->SetCurSel(selectedSlot_);
}

void CConnView::RefreshColumn(Column &c, CConnLinkTable *links, const int flags[3], int titleId, Entry first,
                              bool hasAny) {
  // Visibility follows the unfiltered links: a column whose links are all switched off stays on
  // screen with a count of 0.
  c.group->setVisible(hasAny);
  // Only the links the flags let through, in order.
  std::vector<const CConnLinkTable *> shown;
  for (const CConnLinkTable *r = links; r; r = r->next)
    if (passes(r, flags)) shown.push_back(r);
  const int n = static_cast<int>(shown.size());
  const QString title = zokwire::Numbered(titleId, n);
  if (c.group->title() != title) c.group->setTitle(title);
  if (n > 3) {
    // Five links give the range 0 to 2, and at 2 the entries show links 2, 3 and 4. If one link
    // then goes, the range shrinks to 0 to 1 and Qt pulls the value down to 1, so the column stays
    // full. The value is therefore read after the range is set.
    c.bar->SetRange(n - 3);
    c.bar->show();
  } else {
    c.bar->SetRange(0);
    c.bar->hide();
  }
  if (fresh_) c.bar->setValue(0);
  const int p = c.bar->value();
  const Entry focus = FocusEntry();
  for (int i = 0; i < 3; ++i) {
    if (n > p + i)
      ShowEntry(c.entries[i], shown[static_cast<std::size_t>(p + i)], focus == Entry(int(first) + i), true);
    else
      HideEntry(c.entries[i]);
  }
}

void CConnView::RefreshShared() {
  const CConnTable *t = doc_->GetTable();
  const CConnLinkTable *list = t ? t->sharedLinks : nullptr;
  sharedGroup_->setVisible(list != nullptr);
  // Switching the shared copies off makes the count 0, which hides the entry and the bar below,
  // though the group stays as long as there are copies.
  const int c = frame_->Flag(CConnFrame::kSharedCopy) ? doc_->GetSharedCount() : 0;
  if (c > 1) {
    sharedBar_->SetRange(c - 1);
    sharedBar_->show();
  } else {
    sharedBar_->SetRange(0);
    sharedBar_->hide();
  }
  if (fresh_) sharedBar_->setValue(0);
  const QString title = zokwire::Numbered(62111, c);
  if (sharedGroup_->title() != title) sharedGroup_->setTitle(title);
  const int p = sharedBar_->value();
  // The range ends at c - 1, so p is below c whenever there is a copy and GetShared finds a
  // record.
  if (c > p) {
    const CConnLinkTable *r = doc_->GetShared(p);
    ShowEntry(shared_, r, FocusEntry() == Entry::Shared, false);
    if (r->slotName() && *r->slotName())
      setText(shared_.slot, FormatSlotText(r->slotName(), r->slotType, r->slotValue));
  } else {
    HideEntry(shared_);
  }
}

void CConnView::Refresh() {
  if (!doc_) return;
  // Filling the list and moving the bars emit signals that lead back here; the counter makes
  // SlotChanged and BarMoved ignore them. It is a counter because CheckFocus and SlotChanged raise
  // it too.
  ++refreshing_;
  RefreshCurrent();
  RefreshSlotList();
  const CConnTable *t = doc_->GetTable();
  bool anyFrom = false;
  for (const CConnSlotTable *s = t ? t->slotRecords : nullptr; s && !anyFrom; s = s->next) anyFrom = s->fromLinks;
  // The row is read after RefreshSlotList, which may have selected another slot, so the child
  // column matches the selection now in force.
  const int row = slotList_->currentRow();
  CConnSlotTable *slot = row >= 0 ? doc_->GetSlot(row) : nullptr;
  const int fromFlags[3] = {frame_->Flag(CConnFrame::kConnectFrom), frame_->Flag(CConnFrame::kLineFrom),
                            frame_->Flag(CConnFrame::kIconFrom)};
  const int toFlags[3] = {frame_->Flag(CConnFrame::kConnectTo), frame_->Flag(CConnFrame::kLineTo),
                          frame_->Flag(CConnFrame::kIconTo)};
  RefreshColumn(from_, slot ? slot->fromLinks : nullptr, fromFlags, 62112, Entry::From0, anyFrom);
  RefreshColumn(to_, t ? t->toLinks : nullptr, toFlags, 62110, Entry::To0, t && t->toLinks);
  RefreshShared();
  --refreshing_;
  // The focus is checked once the columns are filled and the counter is lowered, so that
  // CheckFocus may run its own Refresh.
  const bool moved = CheckFocus() != 0;
  if (moved) {
    // The focus went back to the current group: its icon shows it.
    SetIcon(currentIcon_, zokwire::kIconCurrent, zokwire::kIconCurrentFocus, true);
  }
  // The property window follows only while a control of the view has the focus; a refresh caused
  // by a change elsewhere leaves it alone.
  if (focusFlag_) frame_->SetPropertyVek(GetFocusVek(), 0);
  fresh_ = 0;
  frame_->UpdateCommands();
}

void CConnView::SlotChanged(int row) {
  // Row -1 comes from an emptied list and says nothing about the user's choice. The same row again
  // needs no work.
  if (refreshing_ || row < 0 || row == selectedSlot_) return;
  selectedSlot_ = row;
  ++refreshing_;
  // Another slot has other links, so its column starts at the top. The counter is raised to keep
  // BarMoved from refreshing once more before the call below.
  from_.bar->setValue(0);
  --refreshing_;
  Refresh();
}

void CConnView::BarMoved() {
  if (refreshing_) return;
  Refresh();
}

// Input.

void CConnView::mousePressEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
    const QPoint at = e->position().toPoint();
    struct Target {
      QWidget *area;
      QWidget *field;
      Entry entry;
    };
    const Target targets[] = {
        {from_.entries[0].frame, from_.entries[0].label, Entry::From0},
        {from_.entries[1].frame, from_.entries[1].label, Entry::From1},
        {from_.entries[2].frame, from_.entries[2].label, Entry::From2},
        {to_.entries[0].frame, to_.entries[0].label, Entry::To0},
        {to_.entries[1].frame, to_.entries[1].label, Entry::To1},
        {to_.entries[2].frame, to_.entries[2].label, Entry::To2},
        {shared_.frame, shared_.label, Entry::Shared},
        {currentGroup_, currentLabel_, Entry::Current},
    };
    for (const Target &t : targets) {
      // The frames are children of the view, so their geometry is in the same coordinates as the
      // click. A hidden entry keeps its geometry: a click on its empty place ends the search
      // without moving the focus.
      if (!t.area->geometry().contains(at)) continue;
      // An entry that already has the focus is left alone, so a click on its frame does not move
      // the focus from the slot field to the label.
      if (t.area->isVisible() && FocusEntry() != t.entry) t.field->setFocus(Qt::MouseFocusReason);
      break;
    }
  }
  QWidget::mousePressEvent(e);
}

void CConnView::contextMenuEvent(QContextMenuEvent *e) {
  ShowContextMenu(e->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : e->globalPos());
}

void CConnView::ShowContextMenu(QPoint global) { frame_->TrackEntryMenu(this, global); }

int CConnView::ToolHit(QPoint at) const {
  QWidget *w = childAt(at);
  // A spot without a control id gives -1, since 0 is what a control without an id reports.
  const int id = zoasker::ControlId(w);
  return id ? id : -1;
}
