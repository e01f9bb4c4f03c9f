/*
 * Keeps up to five records of desktop operations, newest first, and plays them backwards and
 * forwards. The first undone slots hold operations already undone and waiting for Redo; the slots
 * from records[undone] up to count can still be undone. SetUndoBuffer drops the undone ones before
 * it adds a record. For moves and resizes, apply swaps the place stored in a node with the vek's
 * present one, so the same record serves the next call in the other direction. Nodes hold plain
 * pointers, so a vek that goes away has to be taken out through DeleteVek.
 */
#include "kernel/model/UndoBuffer.h"

#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoVekView.h"
#include "wrapper/NxRectangle.h"

#include <vector>

struct UndoNode {
  ZoSimpleVek *vek = nullptr;
  ZoSimpleVek *parent = nullptr;
  NxRectangle *rect = nullptr;
  char *slot_name = nullptr;
  std::int16_t link_level = 0;
  UndoNode *next = nullptr;

  ~UndoNode() {
    delete rect;
    FreeString(&slot_name);
  }
};

struct UndoRecord {
  UndoType type;
  UndoNode *nodes = nullptr;
  int count = 0;

  explicit UndoRecord(UndoType t) : type(t) {}
  ~UndoRecord() {
    while (nodes) {
      UndoNode *next = nodes->next;
      delete nodes;
      nodes = next;
    }
  }
  void push(UndoNode *node) {
    node->next = nodes;
    nodes = node;
    ++count;
  }
};

namespace {
// Where the vek is now: its parent, its position relative to it with its
// size, its slot name and link level.
struct Place {
  ZoSimpleVek *parent;
  NxRectangle *rect;
  char *slot_name;
  std::int16_t link_level;
};

// Allocates the rectangle and the name; they belong to the caller until take hands them to a node.
// The vek needs a view. link_level is left 0, so callers fill it in from impl.
Place placeOf(ZoSimpleVek *vek) {
  NxPoint p = vek->get_position();
  NxRectangle *r = vek->get_view()->GetRegion();
  return {vek->get_parent(), new NxRectangle(p.X(), p.Y(), r->Width(), r->Height()), NewString(vek->get_slotname()),
          0};
}

// Frees the node's old rectangle and name, so they must have been used before this call.
void take(UndoNode *node, const Place &place) {
  node->parent = place.parent;
  delete node->rect;
  node->rect = place.rect;
  FreeString(&node->slot_name);
  node->slot_name = place.slot_name;
  node->link_level = place.link_level;
}

// The node's rectangle on the desk top.
void absoluteOf(const UndoNode *node, NxRectangle &r) {
  r.SetRectangle(node->rect->X(), node->rect->Y(), node->rect->Width(), node->rect->Height());
  // The stored position is relative to the parent: (20, 30) under a parent whose region starts at
  // (100, 50) gives (120, 80). Without a parent it is already a desk top position.
  if (node->parent && node->parent->get_view()) {
    NxRectangle *p = node->parent->get_view()->GetRegion();
    r.X() += p->X();
    r.Y() += p->Y();
  }
}

bool standsForAVek(ZoSimpleVek *v) { return represented_vek(v) != nullptr; }

// A plain vek moves while it shows; an icon while its vek is iconified.
bool skipped(ZoSimpleVek *v) {
  if (!v || !v->get_view() || v->get_groupDepth()) return true;
  if (ZoSimpleVek *stood = represented_vek(v)) return !stood->isIconified();
  return v->isIconified();
}
}  // namespace

UndoBuffer::UndoBuffer() { Init(); }
UndoBuffer::~UndoBuffer() { Reset(); }

// Overwrites the pointers without deleting the records, so it fits only the constructor or a
// buffer Reset has just emptied. It also switches recording back on.
void UndoBuffer::Init() {
  for (UndoRecord *&r : records) r = nullptr;
  undone = 0;
  count = 0;
  undoMode = 1;
}

void UndoBuffer::Reset() {
  for (UndoRecord *&r : records) {
    delete r;
    r = nullptr;
  }
  Init();
}

void UndoBuffer::setUndoMode(char mode) { undoMode = mode; }

void UndoBuffer::ResetRedo() {
  for (int i = 0; i < undone; ++i) {
    delete records[i];
    records[i] = nullptr;
  }
  // With count 4 and undone 2, records 2 and 3 move to 0 and 1 and count becomes 2. With undone 0
  // each slot is copied onto itself, and clearing it would lose the record.
  for (int i = undone; i < 5; ++i) {
    records[i - undone] = records[i];
    if (undone) records[i] = nullptr;
  }
  count -= undone;
  undone = 0;
}

void UndoBuffer::SetUndoBuffer(UndoType type, ZoSimpleVek *vek) {
  if (!undoMode || !vek) return;
  if ((type == ZO_UNDO_MOVE || type == ZO_UNDO_RESIZE) && !vek->get_view()) return;
  if (undone) ResetRedo();
  ZoSimpleVek *doomed = nullptr;
  if (count == 5) {
    UndoRecord *oldest = records[4];
    if (oldest->type == ZO_UNDO_DELETE && oldest->nodes) doomed = oldest->nodes->vek;
    delete oldest;
    records[4] = nullptr;
  } else {
    ++count;
  }
  auto *record = new UndoRecord(type);
  auto *node = new UndoNode;
  node->vek = vek;
  if (type == ZO_UNDO_MOVE || type == ZO_UNDO_RESIZE) {
    Place p = placeOf(vek);
    p.link_level = vek->impl->link_level;
    take(node, p);
  }
  record->push(node);
  for (int i = 4; i > 0; --i) records[i] = records[i - 1];
  records[0] = record;
  // A delete record pushed out of the full buffer can no longer be undone, so its hidden vek is
  // destroyed. This waits until the new record is in place, so that a DeleteVek call made
  // meanwhile finds a consistent buffer.
  if (doomed) {
    ChangeCursor(15);
    doomed->reset_delete_hide_flag();
    doomed->destroy();
    ResetCursor();
  }
}

bool UndoBuffer::UndoP() const { return count > 0 && undone < count; }
bool UndoBuffer::RedoP() const { return count >= 1 && undone >= 1; }

void UndoBuffer::Undo() {
  if (!UndoP()) return;
  apply(records[undone], true);
  ++undone;
}

void UndoBuffer::Redo() {
  if (!RedoP()) return;
  // Stepping back first selects the record the last Undo applied: with undone 1 that is
  // records[0].
  --undone;
  apply(records[undone], false);
}

void UndoBuffer::apply(UndoRecord *record, bool undo) {
  if (!record) return;
  switch (record->type) {
    case ZO_UNDO_MOVE:
      for (UndoNode *n = record->nodes; n; n = n->next) {
        ZoSimpleVek *v = n->vek;
        // A skipped node keeps its stored place, though Undo and Redo still step past the record.
        if (skipped(v) || v->isProtected(1) || (n->parent && n->parent->isProtected(512))) continue;
        Place saved = placeOf(v);
        saved.link_level = v->impl->link_level;
        // With the parent unchanged a move is enough. Otherwise the vek is pasted into the stored
        // parent and, unless that parent's protection forbids it, gets its link level and slot
        // connection back.
        if (n->parent == v->get_parent()) {
          v->move(n->rect->X(), n->rect->Y(), 0);
        } else if (v->paste(n->parent, n->rect->X(), n->rect->Y()) && n->parent && !n->parent->isProtected(128)) {
          v->impl->link_level = n->link_level;
          if (ZoSimpleVek *partner = v->find_datalink_parent(); partner && n->slot_name)
            v->connect(partner, n->slot_name);
        }
        NxRectangle *r = v->get_view()->GetRegion();
        if ((r->Width() != n->rect->Width() || r->Height() != n->rect->Height()) && !v->isProtected(2)) {
          NxRectangle to(0, 0, 0, 0);
          absoluteOf(n, to);
          v->get_view()->ChangeGeometry(&to);
        }
        take(n, saved);
      }
      break;
    case ZO_UNDO_RESIZE:
      for (UndoNode *n = record->nodes; n; n = n->next) {
        ZoSimpleVek *v = n->vek;
        if (skipped(v) || v->isProtected(2)) continue;
        Place saved = placeOf(v);
        saved.link_level = v->impl->link_level;
        ZoVekView *view = v->get_view();
        const bool shown = view->Shown();
        view->Hide();
        NxRectangle to(0, 0, 0, 0);
        absoluteOf(n, to);
        view->ChangeGeometry(&to);
        if (shown) view->Show();
        take(n, saved);
      }
      break;
    case ZO_UNDO_DELETE:
      if (undo) {
        for (UndoNode *n = record->nodes; n; n = n->next) {
          if (!n->vek) continue;
          n->vek->reset_delete_hide_flag();
          n->vek->undo_show();
        }
      } else if (ZoSimpleVek *v = record->nodes ? record->nodes->vek : nullptr) {
        // Redo hides the vek again instead of destroying it, so a further Undo can still bring it
        // back.
        v->set_delete_hide_flag(ZO_DELETED_WITH);
        v->impl->delete_mark = ZO_DELETED;
        v->redo_delete_hide();
      }
      ChangeVekProperty();
      break;
    case ZO_UNDO_ICONIFY:
      for (UndoNode *n = record->nodes; n; n = n->next) {
        ZoSimpleVek *v = n->vek;
        if (!v) continue;
        const char mode = undoMode;
        // Keeps SetUndoBuffer from recording while the vek is opened or iconified; a new record
        // would drop the undone ones and shift the array in the middle of this step.
        undoMode = 0;
        // The node changes over to the vek after opening and to the icon after iconifying, so the
        // next call toggles it the other way.
        if (ZoSimpleVek *stood = represented_vek(v)) {
          if (stood->isIconified() && static_cast<ZoIconVek *>(v)->open_vek()) n->vek = stood;
        } else if (!v->isIconified() && !v->get_groupDepth()) {
          v->iconify();
          if (v->isIconified() && v->get_icon()) n->vek = v->get_icon();
        }
        undoMode = mode;
      }
      break;
  }
}

void UndoBuffer::deleteVek(ZoSimpleVek *vek) {
  int kept = 0;
  // Slots are tested against the undone count from the start, because undone shrinks in the loop
  // while i still counts old slots. With count 3 and undone 1, losing record 0 leaves count 2 and
  // undone 0.
  const int wasUndone = undone;
  for (int i = 0; i < count; ++i) {
    UndoRecord *r = records[i];
    UndoNode **link = &r->nodes;
    while (UndoNode *n = *link) {
      if (n->parent == vek) {
        // The position becomes one on the desk top.
        if (vek->get_view()) {
          NxRectangle *origin = vek->get_view()->GetRegion();
          n->rect->X() += origin->X();
          n->rect->Y() += origin->Y();
        }
        n->parent = nullptr;
      }
      if (n->vek == vek) {
        *link = n->next;
        delete n;
        --r->count;
        continue;
      }
      link = &n->next;
    }
    if (!r->nodes) {
      delete r;
      if (i < wasUndone) --undone;
      continue;
    }
    records[kept++] = r;
  }
  for (int i = kept; i < 5; ++i) records[i] = nullptr;
  count = kept;
}

void UndoBuffer::DeleteVek(ZoSimpleVek *vek) {
  if (!vek) return;
  ZoSimpleVek *with = standsForAVek(vek) ? represented_vek(vek) : vek->get_icon();
  deleteVek(vek);
  if (with) deleteVek(with);
}

void UndoBuffer::RealDeleteVek() {
  if (!count) return;
  // Undone deletes are dropped first: their veks are showing again and must not be destroyed with
  // the hidden ones.
  ResetRedo();
  std::vector<ZoSimpleVek *> kept;
  for (int i = 0; i < count; ++i)
    if (records[i]->type == ZO_UNDO_DELETE)
      for (UndoNode *n = records[i]->nodes; n; n = n->next)
        if (n->vek) kept.push_back(n->vek);
  // Compares pointers only, so it can be asked about a vek already destroyed along with another.
  auto stillKept = [this](ZoSimpleVek *v) {
    for (int i = 0; i < count; ++i)
      if (records[i]->type == ZO_UNDO_DELETE)
        for (UndoNode *n = records[i]->nodes; n; n = n->next)
          if (n->vek == v) return true;
    return false;
  };
  if (kept.empty()) return;
  ChangeCursor(15);
  for (ZoSimpleVek *v : kept) {
    // Destroying a vek destroys its deleted descendants with it.
    if (!stillKept(v)) continue;
    v->reset_delete_hide_flag();
    v->destroy();
    // A vek that is not destroyed must not stay behind a record.
    if (stillKept(v)) deleteVek(v);
  }
  ResetCursor();
}
