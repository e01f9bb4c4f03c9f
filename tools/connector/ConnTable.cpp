/*
 * Takes a snapshot of one vek's connections as linked lists of records that copy names and ids but
 * only point to veks and slot values. BuildTable creates the table and fills the slot, parent and
 * shared-copy lists; each list can also be rebuilt alone, and the Remove calls drop the records of
 * one vek. A list is owned through its head and a record's destructor deletes its successors, so a
 * record must be unlinked before it is deleted. The lookups walk these lists and return null, 0 or
 * -1 when nothing matches.
 */
#include "tools/connector/ConnTable.h"

#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"

#include <cstdio>
#include <cstring>

void CConnString::Set(const char *s) {
  // Null and empty text stay distinct: after Set(nullptr) Get returns null, after Set("") it
  // returns an empty string.
  null_ = s == nullptr;
  text_ = s ? s : "";
}

namespace {

// Deletes a list from its head without recursing through the successors.
template <class Record>
void deleteList(Record *head) {
  // Clearing next before the delete leaves the record's destructor nothing to follow, so this loop
  // does the walking and stack use does not grow with the length of the list.
  while (head) {
    Record *next = head->next;
    head->next = nullptr;
    delete head;
    head = next;
  }
}

template <class Record>
int countList(const Record *r) {
  int n = 0;
  for (; r; r = r->next) ++n;
  return n;
}

template <class Record>
Record *atList(Record *r, int index) {
  // Indexes start at 0. With three records, index 2 gives the last one, while index 3 walks off
  // the end and gives null.
  if (index < 0) return nullptr;
  for (; r && index > 0; r = r->next) --index;
  return r;
}

// Appends at the tail of a list whose tail the caller keeps.
template <class Record>
void append(Record **head, Record **tail, Record *r) {
  // The tail has to start as null together with an empty head; a null tail is what makes the first
  // record become the head.
  if (*tail)
    (*tail)->next = r;
  else
    *head = r;
  *tail = r;
}

// A link names two veks: the shown one, whose label the user reads, and the origin, whose own
// connection made the link. With originToo either of them matches.
CConnLinkTable *findLink(CConnLinkTable *r, ZoSimpleVek *vek, bool originToo) {
  for (; r; r = r->next)
    if (r->shownVek == vek || (originToo && r->originVek == vek)) return r;
  return nullptr;
}

// Unlinks and deletes every record that concerns the vek.
void removeLinks(CConnLinkTable **head, ZoSimpleVek *vek, bool originToo) {
  // place points at the pointer that leads to the current record, so the head needs no special
  // case. Removing B from A, B, C sets A's next to C and keeps place there, so C is tested next.
  // B's own next is cleared first, or its destructor would delete C as well.
  CConnLinkTable **place = head;
  while (*place) {
    CConnLinkTable *r = *place;
    if (r->shownVek == vek || (originToo && r->originVek == vek)) {
      *place = r->next;
      r->next = nullptr;
      delete r;
    } else {
      place = &r->next;
    }
  }
}

// Label and id come from the shown vek, never from the origin. A null slot leaves the slot name
// null, whereas a slot without a name gives an empty one.
CConnLinkTable *newLink(ZoSimpleVek *shown, ZoSimpleVek *origin, int kind, ZoSlot *slot) {
  auto *r = new CConnLinkTable;
  r->shownVek = shown;
  r->originVek = origin;
  r->kind = kind;
  r->SetLabel(shown->get_own_name());
  r->id = shown->GetCreateVekID();
  r->SetSlot(slot);
  return r;
}

bool hidden(ZoSimpleVek *v) { return !v || v->isDeleteHide(); }

}  // namespace

CConnLinkTable::~CConnLinkTable() { deleteList(next); }

void CConnLinkTable::SetSlot(ZoSlot *slot) {
  if (!slot) return;
  slotName_.Set(slot->get_name() ? slot->get_name() : "");
  slotType = slot->get_type();
  slotValue = slot->get_value();
}

// next stays null in the copy, so it can outlive the list it came from; the caller owns it.
CConnLinkTable *CConnLinkTable::CloneLink() const {
  auto *r = new CConnLinkTable;
  r->shownVek = shownVek;
  r->originVek = originVek;
  r->kind = kind;
  r->label_ = label_;
  r->id = id;
  r->slotName_ = slotName_;
  r->slotType = slotType;
  r->slotValue = slotValue;
  return r;
}

CConnSlotTable::~CConnSlotTable() {
  deleteList(fromLinks);
  deleteList(next);
}

CConnTable::~CConnTable() {
  deleteList(slotRecords);
  deleteList(toLinks);
  deleteList(sharedLinks);
}

void CConnTable::SetOutputSlot(ZoSlot *slot) {
  if (!slot) return;
  outputName_.Set(slot->get_name() ? slot->get_name() : "");
  outputType = slot->get_type();
  outputValue = slot->get_value();
}

// Building.

CConnTable *CConnDoc::BuildTable(ZoSimpleVek *vek) {
  if (hidden(vek)) return nullptr;
  delete table_;
  // The new table and its vek have to be in place before the builders run, since they write into
  // table_ and two of them read the vek from it.
  table_ = new CConnTable;
  table_->vek = vek;
  table_->SetName(vek->get_own_name());
  table_->id = vek->GetCreateVekID();
  table_->SetOutputSlot(vek->get_output());
  BuildSlotTable(vek);
  BuildToTable();
  BuildSharedTable();
  return table_;
}

void CConnDoc::BuildSlotTable(ZoSimpleVek *vek) {
  if (!table_ || !vek) return;
  deleteList(table_->slotRecords);
  table_->slotRecords = nullptr;
  ZoSimpleModel *model = vek->get_model();
  if (!model) return;
  CConnSlotTable *tail = nullptr;
  const unsigned n = model->get_slotsize();
  for (unsigned i = 0; i < n; ++i) {
    ZoSlot *slot = model->get_slot_at(i);
    if (!slot) continue;
    auto *record = new CConnSlotTable;
    record->name_.Set(slot->get_name() ? slot->get_name() : "");
    record->type = slot->get_type();
    record->value = slot->get_value();
    // The record goes in before the children are looked at, so a slot without children still has
    // one. Record indexes count the non-null slots of the model.
    append(&table_->slotRecords, &tail, record);
    ZoVekList *children = vek->get_datalink_children(slot->get_name());
    if (!children) continue;
    CConnLinkTable *linkTail = nullptr;
    const unsigned count = children->length();
    for (unsigned k = 0; k < count; ++k) {
      ZoSimpleVek *c = children->at(static_cast<int>(k));
      // The slot's list holds the children of the shared copies too.
      if (!c || c->get_datalink_parent() != vek || c->isDeleteHide()) continue;
      int kind;
      ZoSimpleVek *shown;
      // A child without a real view stands for a line, and the vek at its other end is shown. An
      // iconic child shows the vek it represents, and a remaining child shows itself. In these
      // three cases the child stays the link's origin.
      if (!c->get_real_view()) {
        kind = kConnLine;
        shown = c->get_horizon_vek();
      } else if (IsIconicVek(c)) {
        kind = kConnIconic;
        shown = static_cast<ZoIconVek *>(c)->get_vek();
      } else {
        kind = kConnPasting;
        shown = c;
      }
      if (hidden(shown)) continue;
      append(&record->fromLinks, &linkTail, newLink(shown, c, kind, shown->get_output()));
    }
  }
}

void CConnDoc::BuildToTable() {
  ZoSimpleVek *vek = GetVek();
  if (!vek || !vek->get_model()) return;
  deleteList(table_->toLinks);
  table_->toLinks = nullptr;
  CConnLinkTable *tail = nullptr;
  // Here the roles turn round: the parent p is shown, x is the origin, and the slot is the one of
  // p's model that x is connected to. A hidden parent, or a slot name the model does not know,
  // adds no link.
  auto add = [&](ZoSimpleVek *x) {
    ZoSimpleVek *p = x->get_datalink_parent();
    if (hidden(p) || !p->get_model()) return;
    ZoSlot *slot = p->get_model()->get_slot(x->get_slotname());
    if (!slot) return;
    const int kind = !x->get_real_view() ? kConnLine : IsIconicVek(x) ? kConnIconic : kConnPasting;
    append(&table_->toLinks, &tail, newLink(p, x, kind, slot));
  };
  // The order of the list is fixed here: the vek's own parent first, then the parents of its line
  // veks, then that of its icon. Positions passed to GetTo depend on it.
  if (!hidden(vek->get_datalink_parent())) add(vek);
  if (ZoVekList *users = vek->get_model()->get_dependents()) {
    const unsigned n = users->length();
    for (unsigned i = 0; i < n; ++i) {
      ZoSimpleVek *d = users->at(static_cast<int>(i));
      // Dependents of the model include other veks too; a line counts when it has no real view and
      // its horizon vek is this one.
      if (d && d != vek && !d->get_real_view() && d->get_horizon_vek() == vek) add(d);
    }
  }
  if (ZoSimpleVek *icon = vek->get_icon(); icon && icon->get_datalink_parent()) add(icon);
}

void CConnDoc::BuildSharedTable() {
  if (!table_) return;
  deleteList(table_->sharedLinks);
  table_->sharedLinks = nullptr;
  ZoSimpleVek *vek = table_->vek;
  if (!vek || !vek->get_model()) return;
  ZoVekList *users = vek->get_model()->get_dependents();
  if (!users) return;
  CConnLinkTable *tail = nullptr;
  const unsigned n = users->length();
  for (unsigned i = 0; i < n; ++i) {
    ZoSimpleVek *d = users->at(static_cast<int>(i));
    // Dependents with a real view of their own are the shared copies; those without one are left
    // to BuildToTable.
    if (!d || d == vek || !d->get_real_view() || d->isDeleteHide()) continue;
    append(&table_->sharedLinks, &tail, newLink(d, d, kConnShared, d->get_output()));
  }
}

void CConnDoc::RemoveToLinks(ZoSimpleVek *vek) {
  if (table_) removeLinks(&table_->toLinks, vek, true);
}

void CConnDoc::RemoveFromLinks(CConnSlotTable *slot, ZoSimpleVek *vek) {
  if (slot) removeLinks(&slot->fromLinks, vek, true);
}

void CConnDoc::RemoveSharedLinks(ZoSimpleVek *vek) {
  // Shared links are built with the same vek as shown and origin, so testing the shown one is
  // enough.
  if (table_) removeLinks(&table_->sharedLinks, vek, false);
}

// Queries.

int CConnDoc::GetSlotCount() const { return table_ ? countList(table_->slotRecords) : 0; }
int CConnDoc::GetToCount() const { return table_ ? countList(table_->toLinks) : 0; }
int CConnDoc::GetSharedCount() const { return table_ ? countList(table_->sharedLinks) : 0; }
int CConnDoc::GetFromCount(const CConnSlotTable *slot) { return slot ? countList(slot->fromLinks) : 0; }
CConnSlotTable *CConnDoc::GetSlot(int index) const { return table_ ? atList(table_->slotRecords, index) : nullptr; }
CConnLinkTable *CConnDoc::GetTo(int index) const { return table_ ? atList(table_->toLinks, index) : nullptr; }
CConnLinkTable *CConnDoc::GetShared(int index) const {
  return table_ ? atList(table_->sharedLinks, index) : nullptr;
}
CConnLinkTable *CConnDoc::GetFrom(const CConnSlotTable *slot, int index) {
  return slot ? atList(slot->fromLinks, index) : nullptr;
}
const char *CConnDoc::GetSlotName(int index) const {
  CConnSlotTable *s = GetSlot(index);
  return s ? s->name() : nullptr;
}
int CConnDoc::GetSlotType(int index) const {
  CConnSlotTable *s = GetSlot(index);
  return s ? s->type : 0;
}
void *CConnDoc::GetSlotValue(int index) const {
  CConnSlotTable *s = GetSlot(index);
  return s ? s->value : nullptr;
}
int CConnDoc::GetToKind(int index) const {
  CConnLinkTable *r = GetTo(index);
  // Link kinds start at 1, so -1 cannot be mistaken for one.
  return r ? r->kind : -1;
}
const char *CConnDoc::GetToLabel(int index) const {
  CConnLinkTable *r = GetTo(index);
  return r ? r->label() : nullptr;
}
ULONG CConnDoc::GetToId(int index) const {
  CConnLinkTable *r = GetTo(index);
  return r ? r->id : 0;
}
CConnLinkTable *CConnDoc::FindTo(ZoSimpleVek *vek) const {
  return table_ ? findLink(table_->toLinks, vek, true) : nullptr;
}
CConnLinkTable *CConnDoc::FindShared(ZoSimpleVek *vek) const {
  return table_ ? findLink(table_->sharedLinks, vek, true) : nullptr;
}
CConnLinkTable *CConnDoc::FindFrom(const CConnSlotTable *slot, ZoSimpleVek *vek) {
  return slot ? findLink(slot->fromLinks, vek, true) : nullptr;
}

// Texts.

bool IsIconicVek(ZoSimpleVek *vek) {
  if (!vek) return false;
  const char *kind = vek->get_class_name();
  return kind && (std::strcmp(kind, "ZoIconVek") == 0 || std::strcmp(kind, "ZoDynamicLoadVek") == 0);
}

std::string FormatSlotText(const char *name, int type, void *value) {
  // A type without a word leaves the brackets empty, as in "name()".
  const char *word = TypeName(type, value);
  std::string text(name ? name : "");
  text += '(';
  if (word) text += word;
  text += ')';
  return text;
}

std::string FormatLabelText(const char *label, ULONG id) {
  char digits[24];
  // The precision pads to at least ten digits, so 7 becomes 0000000007. Longer ids are not cut: 24
  // bytes hold the 20 digits of the largest 64-bit value and the terminator.
  std::snprintf(digits, sizeof digits, "%.10lu", static_cast<unsigned long>(id));
  std::string text(label ? label : "");
  text += '[';
  text += digits;
  text += ']';
  return text;
}
