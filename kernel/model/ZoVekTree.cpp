// The vek tree: paste, peel, restacking, showing and hiding, hiding as
// deleted, picking the vek under a point and dropping a dragged vek.
#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoVekDrag.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxViewList.h"

#include <cstdlib>
#include <unordered_set>
#include <vector>

namespace {
constexpr int kMaxTreeDepth = 36;

// Counts the levels below v, 0 for a vek without children. At the depth limit it returns a height
// far above kMaxTreeDepth, so a damaged or circular tree fails the paste check.
int subtreeHeight(ZoSimpleVek *v, int depth = 0) {
  if (depth >= kZoMaxTreeWalk) return kZoMaxTreeWalk;
  int h = 0;
  for (ZoVekNode *n = ZoVekListWalk::first(v->get_children()); n; n = n->next) {
    const int c = subtreeHeight(n->vek, depth + 1) + 1;
    if (c > h) h = c;
  }
  return h;
}

bool isIconLike(ZoSimpleVek *v) {
  return CompareStringA(v->get_class_name(), "ZoIconVek") || CompareStringA(v->get_class_name(), "ZoDynamicLoadVek");
}
}  // namespace

char ZoSimpleVek::check_paste_depth(ZoSimpleVek *vek) {
  if (!vek) return 0;
  int n = 0;
  for (ZoSimpleVek *v = this; v; v = v->parent) ++n;
  // n counts this vek and its ancestors, so the deepest level after a paste is n + height + 1.
  // With n = 35 a childless vek still fits as level 36; with n = 36 it is refused.
  return n + subtreeHeight(vek) < kMaxTreeDepth;
}

// Everything that can refuse is asked before the tree changes, and peel comes last because it
// takes the vek out of its old parent. A null newParent makes it a top-level vek.
char ZoSimpleVek::paste(ZoSimpleVek *newParent, int x, int y) {
  if (!view || newParent == this) return 0;
  if (newParent && !newParent->check_paste_depth(this)) return 0;
  if (newParent && !newParent->pastable(this)) return 0;
  if (!pre_userhooks(ZOOP_PASTE, newParent)) return 0;
  // Read only after the hook has run, so a parent changed by the hook is the one compared below.
  ZoSimpleVek *oldParent = parent;
  if (!peel() || (oldParent && parent)) return 0;
  parent = newParent;
  if (newParent) {
    // Appending puts the vek at the end of the children, which is the top of the stack for
    // vek_at_point.
    newParent->children->append(this);
    view->Append(newParent->view, x, y);
    newParent->set_child_ratio(this);
  } else if (NxBaseWindow *base = NxGWrap::GetBaseWindow()) {
    view->Append(base, x, y);
  }
  // A paste into the same parent only repositions the vek and puts it on top. The paste post hooks
  // and notifications are for a real change of parent, though the peel hooks have already run.
  if (newParent == oldParent) return 1;
  post_userhooks(ZOOP_PASTE, oldParent);
  if (newParent) newParent->operation_notification(this, ZOOP_PASTE);
  if (!(zodesk::currentMode() & (zodesk::kLoading | zodesk::kCopying))) TOOLSChangedPaste(this);
  return 1;
}

char ZoSimpleVek::peel() {
  if (!view) return 0;
  // A top-level vek counts as peeled already, which lets paste call this without a test.
  if (!parent) return 1;
  if (!IsVekDestroying() && !parent->peelable(this)) return 0;
  if (!pre_userhooks(ZOOP_PEEL, nullptr)) return 0;
  set_sensitive(1);
  // Links that lead out of the subtree are cut while the vek is still in its parent's children and
  // its parent pointer is set.
  for (ZoVekNode *n = ZoVekListWalk::first(children); n; n = n->next) n->vek->cut_connections(0);
  disconnect();
  parent->children->remove(this);
  post_userhooks(ZOOP_PEEL, nullptr);
  // The parent pointer stays set until the hooks and the notification have run, so they can still
  // see where the vek was, although the parent no longer lists it.
  ZoSimpleVek *old = parent;
  old->operation_notification(this, ZOOP_PEEL);
  parent = nullptr;
  return 1;
}

// The depth is 0 for the children of the peeled vek, 1 for their children, and so on. A link whose
// level is not above the depth is kept: at depth 1, level 1 stays and level 2 is cut.
void ZoSimpleVek::cut_connections(int depth) {
  // Descendants come first and regardless of this vek's own link, since a deeper vek may have a
  // link that crosses the cut when this one has none.
  if (depth < kZoMaxTreeWalk)
    for (ZoVekNode *n = ZoVekListWalk::first(children); n; n = n->next) n->vek->cut_connections(depth + 1);
  if (impl->link_level <= depth) return;
  // A vek whose connected ancestor is missing has no connection to cut; the
  // walk goes on, so that no other connection is left across the cut.
  ZoSimpleVek *partner = find_datalink_parent();
  impl->link_level = 0;
  // The model is told the slot name, so this has to come before the name is reset.
  if (partner && partner->model) partner->model->disconnect_vek(this, impl->slot_name);
  set_slotname(const_cast<char *>(ZO_NOTCONNECT));
}

ZoSimpleVek *ZoSimpleVek::get_root() {
  ZoSimpleVek *v = this;
  while (v->parent) v = v->parent;
  return v;
}

// Tells whether the given vek lies above this one. A vek is not its own ancestor.
char ZoSimpleVek::isAncestor(ZoSimpleVek *vek) {
  if (!vek) return 0;
  for (ZoSimpleVek *v = parent; v; v = v->parent)
    if (v == vek) return 1;
  return 0;
}

void ZoSimpleVek::raise() {
  if (!view || !pre_userhooks(ZOOP_RAISE, nullptr)) return;
  view->Raise();
  if (parent) {
    // Compared before the reordering, so that raising the topmost child is not reported as a
    // change.
    const bool moved = parent->children->tail() != this;
    parent->children->remove(this);
    parent->children->append(this);
    if (moved) TOOLSChangedRaise(this);
    // Raising goes on up to the root, so the whole branch comes to the front; a parent whose hook
    // refuses ends the climb. The post hooks therefore run from the outermost vek inwards.
    parent->raise();
  }
  post_userhooks(ZOOP_RAISE, nullptr);
}

void ZoSimpleVek::lower() {
  if (!view || !pre_userhooks(ZOOP_LOWER, nullptr)) return;
  view->Lower();
  // Unlike raise, this leaves the parent's own place alone. The head of the children is the bottom
  // of the stack.
  if (parent) {
    const bool moved = parent->children->head() != this;
    parent->children->remove(this);
    parent->children->cons(this);
    if (moved) TOOLSChangedLower(this);
  }
  post_userhooks(ZOOP_LOWER, nullptr);
}

void ZoSimpleVek::show() {
  if (!view || !pre_userhooks(ZOOP_SHOW, nullptr)) return;
  impl->iconified = 0;
  // Taken before the view changes, because only a real change from invisible to visible is
  // reported.
  const bool wasVisible = view->IsVisible();
  view->Shown() = 1;
  view->Show();
  if (!wasVisible) TOOLSChangedShow(this);
  post_userhooks(ZOOP_SHOW, nullptr);
  if (parent) parent->operation_notification(this, ZOOP_SHOW);
}

// Bypasses deselect, whose hook could refuse: a vek being hidden must not stay in the selection.
void ZoSimpleVek::unselect_quietly() {
  impl->selected = 0;
  if (ZoVekManager *m = zodesk::vekManager()) m->removeSelection(this);
}

void ZoSimpleVek::hide() {
  if (!view || !pre_userhooks(ZOOP_HIDE, nullptr)) return;
  unselect_quietly();
  const bool wasVisible = view->IsVisible();
  view->Shown() = 0;
  view->Hide();
  if (wasVisible) {
    // A vek hidden because it is marked deleted is reported as deleted, not as hidden.
    if (impl->delete_mark == ZO_DELETED)
      TOOLSChangedDelete(this);
    else
      TOOLSChangedHide(this);
  }
  children_userhooks(this, const_cast<char *>("post"), 0, ZOOP_HIDDENWITH);
  post_userhooks(ZOOP_HIDE, nullptr);
  if (parent) parent->operation_notification(this, ZOOP_HIDE);
}

// In the runtime, or with protection bit 0x1000 set, the vek is destroyed at once and nothing goes
// into the undo buffer. Otherwise it is only hidden and marked, so that the deletion can be
// undone.
void ZoSimpleVek::delete_hide() {
  if (zodesk::isRuntime()) {
    destroy();
    return;
  }
  if (!view) return;
  if (impl->protect_protection & 0x1000) {
    destroy();
    return;
  }
  if (!delete_hide_steps(true)) return;
  // The vek itself gets ZO_DELETED and everything below it ZO_DELETED_WITH, which keeps the root
  // of the deletion apart from the veks that merely went with it.
  impl->delete_mark = ZO_DELETED;
  if (ZoSimpleVek *stood = represented_vek(this)) {
    stood->set_delete_hide_flag(ZO_DELETED_WITH);
    TOOLSChangedDelete(stood);
  }
  for (ZoSimpleVek *child : ZoVekWalk(children)) child->set_delete_hide_flag(ZO_DELETED_WITH);
  if (UndoBuffer *u = zodesk::undoBuffer()) u->SetUndoBuffer(ZO_UNDO_DELETE, this);
}

// Returns 0 with nothing changed when the hook refuses. The delete mark is left to the caller.
char ZoSimpleVek::delete_hide_steps(bool withChildrenHooks) {
  if (!pre_userhooks(ZOOP_DELETE, nullptr)) return 0;
  unselect_quietly();
  const bool wasVisible = view->IsVisible();
  view->Shown() = 0;
  view->Hide();
  if (wasVisible) TOOLSChangedDelete(this);
  if (withChildrenHooks) {
    children_userhooks(this, const_cast<char *>("post"), 1, ZOOP_DELETEDWITH);
    if (ZoSimpleVek *stood = represented_vek(this))
      stood->children_userhooks(this, const_cast<char *>("post"), 1, ZOOP_DELETEDWITH);
  }
  post_userhooks(ZOOP_DELETE, nullptr);
  if (parent) parent->operation_notification(this, ZOOP_DELETE);
  return 1;
}

void ZoSimpleVek::redo_delete_hide() {
  if (!view) return;
  // The subtree's hooks ran when the vek was first deleted.
  delete_hide_steps(!impl->redo_hooks_run);
  impl->redo_hooks_run = 1;
}

// Makes the vek visible again but leaves the delete marks alone; reset_delete_hide_flag clears
// those.
void ZoSimpleVek::undo_show() {
  if (!view || !pre_userhooks(ZOOP_UNDODELETE, nullptr)) return;
  impl->iconified = 0;
  const bool wasVisible = view->IsVisible();
  view->Shown() = 1;
  view->Show();
  if (!wasVisible) TOOLSChangedShow(this);
  children_userhooks(this, const_cast<char *>("post"), 1, ZOOP_SHOWNWITH);
  post_userhooks(ZOOP_UNDODELETE, nullptr);
  if (parent) parent->operation_notification(this, ZOOP_UNDODELETE);
}

char ZoSimpleVek::set_delete_hide_flag(char mark) {
  impl->delete_mark = mark;
  if (ZoSimpleVek *stood = represented_vek(this)) {
    // The represented vek always goes along as ZO_DELETED_WITH, whatever mark came in. If it is
    // iconified, this call has already hidden its icon, so the vek itself needs no hiding.
    stood->set_delete_hide_flag(ZO_DELETED_WITH);
    if (!stood->impl->iconified) stood->hide();
  }
  if (impl->iconified && impl->icon) static_cast<ZoSimpleVek *>(impl->icon)->hide();
  // Hiding runs hooks, which may change the children.
  for (ZoSimpleVek *child : ZoVekWalk(children)) {
    child->set_delete_hide_flag(mark);
    if (child->impl->iconified && child->impl->icon) static_cast<ZoSimpleVek *>(child->impl->icon)->hide();
  }
  return 1;
}

char ZoSimpleVek::reset_delete_hide_flag() {
  impl->delete_mark = 0;
  if (ZoSimpleVek *stood = represented_vek(this)) {
    stood->reset_delete_hide_flag();
    if (!stood->impl->iconified) stood->show();
  }
  if (impl->iconified && impl->icon) static_cast<ZoSimpleVek *>(impl->icon)->show();
  // Showing runs hooks too, so the children are walked from a snapshot here as well.
  for (ZoSimpleVek *child : ZoVekWalk(children)) child->reset_delete_hide_flag();
  return 1;
}

// Parents are shown before their children. A vek without a parent is not shown here, but the walk
// still goes through its children.
void ZoSimpleVek::show_loaded_tree() {
  if (parent && view && view->Shown()) show();
  for (ZoSimpleVek *child : ZoVekWalk(children)) child->show_loaded_tree();
}

// Picking and dropping.

ZoSimpleVek *ZoSimpleVek::vek_at_point(int x, int y, ZoSimpleVek *excluded) {
  NxBaseWindow *base = NxGWrap::GetBaseWindow();
  if (!base) return nullptr;
  ZoVekView *excludedView = excluded ? excluded->view : nullptr;
  ZoSimpleVek *v = nullptr;
  NxViewList *tops = base->GetSubViews();
  // Finds the top-level vek first: the first visible view in the list that contains the point
  // wins, and views that belong to no vek are passed over.
  for (unsigned i = 0; i < tops->Length(); ++i) {
    NxView *sub = tops->ViewAt(i);
    if (sub == excludedView || !sub->IsVisible() || !sub->ContainsPoint(x, y)) continue;
    auto *vv = dynamic_cast<ZoVekView *>(sub);
    if (vv && vv->GetVek()) {
      v = vv->GetVek();
      break;
    }
  }
  while (v && v->children->length()) {
    // A point on the border, inside the view but outside its inset region, belongs to this vek
    // even if a child overlaps it.
    if (v->view->ContainsPoint(x, y) && !v->view->GetInsetRegion()->ContainsPoint(x, y)) return v;
    ZoSimpleVek *next = nullptr;
    // Searched from the last child because raise and paste put the topmost one there. The excluded
    // vek is skipped so that a dragged vek does not hide the target under it.
    for (ZoVekNode *n = ZoVekListWalk::last(v->children); n; n = n->previous) {
      ZoSimpleVek *c = n->vek;
      if (c == excluded || !c->view || !c->view->IsVisible() || !c->view->ContainsPoint(x, y)) continue;
      next = c;
      break;
    }
    if (!next) return v;
    v = next;
  }
  return v;
}

namespace {
// Whether the target is reached upwards from a vek, through parents and the
// parents of icons. Icons can lead in circles: each vek is looked at once.
bool reachableThroughIcons(ZoSimpleVek *from, ZoSimpleVek *target) {
  // The starting vek counts as reached. Null parents may be pushed, since they are dropped when
  // taken off the stack.
  std::vector<ZoSimpleVek *> pending{from};
  std::unordered_set<ZoSimpleVek *> seen;
  while (!pending.empty()) {
    ZoSimpleVek *v = pending.back();
    pending.pop_back();
    if (!v || !seen.insert(v).second) continue;
    if (v == target) return true;
    pending.push_back(v->get_parent());
    if (ZoSimpleVek *icon = v->get_icon()) pending.push_back(icon->get_parent());
  }
  return false;
}

}  // namespace

void ZoSimpleVek::drop_vek(int px, int py) {
  ZoSimpleVek *m = this;
  // A copy made by the menus stays hidden until this drop places it: then
  // it shows, with its children, wherever the drop leaves it.
  struct ShowPlaced {
    ZoSimpleVek *vek;
    // Copied at the start because the drop clears the flag before it ends. The destructor then
    // covers every return path.
    bool placing;
    static void reveal(ZoSimpleVek *v, int depth) {
      if (!v->view || depth >= kZoMaxTreeWalk) return;
      if (v->view->Shown() && !v->view->Visibled()) v->show();
      for (ZoVekNode *n = ZoVekListWalk::first(v->children); n; n = n->next) reveal(n->vek, depth + 1);
    }
    ~ShowPlaced() {
      if (placing) reveal(vek, 0);
    }
  } placed{m, ZoVekDrag::skip_next_undo()};
  ZoVekDrag::erase_outline(m);
  ZoVekDrag::release_context();
  ZoSimpleVek *t = vek_at_point(px, py, m);
  // A null target means the desk top. Protection bit 0x200 rules out a new parent, but not a drop
  // back into the present one.
  if (zodesk::pasteMode() == 0 || (t && t != m->parent && t->isProtected(0x200))) t = nullptr;
  if (t) {
    ZoSimpleVek *moved = represented_vek(m);
    if (!moved) moved = m;
    ZoSimpleVek *start = t->impl->icon ? static_cast<ZoSimpleVek *>(t->impl->icon) : t;
    // Refuses a drop into the vek's own subtree, also by way of icons, since the paste would close
    // the tree into a loop.
    if (reachableThroughIcons(start, moved)) {
      ZONotice(m, "ZoSimpleVek", 5);
      m->view->Redraw();
      return;
    }
  }
  NxRectangle *f = m->impl->feedback;
  NxRectangle *r = m->view->GetRegion();
  // The rectangle's corner is the pointer less the grab offset, in window coordinates: pointer
  // 120, 80 with grab 20, 10 gives 100, 70.
  f->SetRectangle(px - m->impl->grab_x, py - m->impl->grab_y, r->Width(), r->Height());
  const bool clipped = m->move_parent_clip(f);
  // A shift of at most 3 in both directions counts as a click: nothing moves and no undo is
  // recorded. A shift of 4 in either direction is a move.
  if (std::abs(f->X() - r->X()) <= 3 && std::abs(f->Y() - r->Y()) <= 3) {
    f->SetRectangle(-1000, 0, 0, 0);
    return;
  }
  // The undo entry is made before the vek moves. For a copy being placed, the flag is used up
  // instead and no move is recorded.
  if (ZoVekDrag::skip_next_undo()) {
    ZoVekDrag::skip_next_undo() = false;
  } else if (UndoBuffer *u = zodesk::undoBuffer()) {
    u->SetUndoBuffer(ZO_UNDO_MOVE, m);
  }
  auto relativeTo = [&](ZoSimpleVek *p, int &x, int &y) {
    x = f->X(), y = f->Y();
    // Turns window coordinates into those of the new parent: 100, 70 over a parent at 40, 30 gives
    // 60, 40. For the desk top they stay as they are.
    if (p && p->view) {
      x -= p->view->GetRegion()->X();
      y -= p->view->GetRegion()->Y();
    }
  };
  int x = 0, y = 0;
  // Staying with the same parent, which includes top level to top level, needs only a move: no
  // peel, no paste and no cut connections.
  if (clipped || t == m->parent) {
    relativeTo(m->parent, x, y);
    m->move(x, y, 0);
  } else {
    relativeTo(t, x, y);
    // paste would refuse these cases too. Testing them first keeps the user from being asked about
    // connections for a drop that cannot happen.
    if (m->parent && !m->parent->peelable(m)) {
      f->SetRectangle(-1000, 0, 0, 0);
      return;
    }
    if (t && !t->check_paste_depth(m)) {
      ZONotice(m, "common", 5);
      f->SetRectangle(-1000, 0, 0, 0);
      return;
    }
    bool crossing = false;
    {
      const char *slot = m->get_slotname();
      // Looks for links that the paste would cut: the vek's own, then those of its subtree,
      // starting at depth 0 as peel does.
      if (m->parent && slot && !CompareStringA(slot, ZO_NOTCONNECT)) crossing = true;
      for (ZoVekNode *n = ZoVekListWalk::first(m->children); n && !crossing; n = n->next)
        crossing = n->vek->connected_across(0);
    }
    if (crossing && zodesk::unconnectMsgMode() && !ZOConfirm(m, "ZoSimpleVek", 25)) {
      f->SetRectangle(-1000, 0, 0, 0);
      return;
    }
    m->paste(t, x, y);
  }
  f->SetRectangle(-1000, 0, 0, 0);
}

char ZoSimpleVek::connected_across(int depth) {
  if (depth >= kZoMaxTreeWalk) return 0;
  const char *slot = impl->slot_name;
  // The same level test as in cut_connections, but a link counts only if its partner can be found,
  // so the user is not asked about a connection that no longer exists.
  if (slot && !CompareStringA(slot, ZO_NOTCONNECT) && impl->link_level >= depth + 1 && find_datalink_parent())
    return 1;
  for (ZoVekNode *n = ZoVekListWalk::first(children); n; n = n->next)
    if (n->vek->connected_across(depth + 1)) return 1;
  return 0;
}
