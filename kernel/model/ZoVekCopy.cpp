// Copying a vek tree (deep and shared), the single copy every copy is made
// of, and grouping.
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoVekFile.h"
#include "wrapper/NxRectangle.h"

#include <vector>

namespace {
bool isClass(ZoSimpleVek *v, const char *name) { return CompareStringA(v->get_class_name(), name); }
// copyBuffer casts a vek that passes this test to ZoIconVek without a check of its own. A class
// name may therefore be added here only if its objects really derive from ZoIconVek.
bool standsForAVek(ZoSimpleVek *v) { return isClass(v, "ZoIconVek") || isClass(v, "ZoDynamicLoadVek"); }

// The vek is the top or lies below it, where an iconified vek lies where its
// icon lies.
bool insideTree(ZoSimpleVek *top, ZoSimpleVek *v, int depth = 0) {
  // Climbs the parents and, at each vek that has an icon, also tries the way up from that icon.
  // The depth bound stops the recursion after 16 nested icon steps, since an icon lying inside its
  // own vek would otherwise lead round for ever. A null v gives false.
  for (ZoSimpleVek *x = v; x; x = x->get_parent()) {
    if (x == top) return true;
    if (depth < 16 && x->get_icon() && insideTree(top, x->get_icon(), depth + 1)) return true;
  }
  return false;
}

// The vek the collected list is the copy of: the first, or the second when
// the first is an icon standing for it.
ZoSimpleVek *baseOf(ZoVekList *list, ZoSimpleVek *self) {
  // An empty list means that self is about to become the first entry, so it is its own base.
  if (!list->length()) return self;
  ZoSimpleVek *first = list->head();
  if (!standsForAVek(first)) return first;
  return list->length() >= 2 ? list->at(1) : self;
}

// The position of a vek in the result equals its copy_index, which lets copy_tree pair originals
// and copies by position.
std::vector<ZoSimpleVek *> inOrder(ZoVekList *list) {
  std::vector<ZoSimpleVek *> out;
  out.reserve(list->length());
  for (ZoVekNode *n = ZoVekListWalk::first(list); n; n = n->next) out.push_back(n->vek);
  return out;
}

// Bit 0x10 of the desk top's current mode: veks are being re-linked by a
// copy, so pastes and connects leave the tools and the values alone.
void setCopying(bool on) {
  if (ZoDeskTop *d = zodesk::get()) {
    if (on)
      d->CurrentMode() |= zodesk::kCopying;
    else
      d->CurrentMode() &= ~zodesk::kCopying;
  }
}

// Copies made before a failure go as root veks, as a failed read's do.
void dropCopies(const std::vector<ZoSimpleVek *> &made) {
  ZoVekList list;
  for (ZoSimpleVek *v : made) list.append(v);
  destroy_root_veks(&list);
}
}  // namespace

// Collects depth first: this vek, its children, then its icon or the vek it stands for. copy_index
// is the position in the list and also the mark for "already collected", which ends the circle
// between a vek and its icon. With A holding B and C, and B holding D, the indexes are A 0, B 1, D
// 2, C 3. A vek that is left out still returns 1.
char ZoSimpleVek::copyBuffer(ZoVekList *list) {
  if (!list || impl->copy_index != -1) return 1;
  ZoSimpleVek *base = baseOf(list, this);
  // A horizon copy reaching outside the tree has nothing to reach in the copy.
  if (impl->horizon_vek && !insideTree(base, impl->horizon_vek)) return 1;
  impl->copy_index = std::int32_t(list->length());
  list->append(this);
  impl->shared_model_index = -1;
  // Only a dependent collected earlier has an index here, so the first user of a model keeps -1
  // and later users point back to one before them. If veks 0 and 2 share a model, vek 2 gets 0.
  if (model && model->get_dependents()->length() > 1)
    for (ZoVekNode *n = ZoVekListWalk::first(model->get_dependents()); n; n = n->next)
      if (n->vek != this && n->vek->impl->copy_index != -1) {
        impl->shared_model_index = n->vek->impl->copy_index;
        break;
      }
  for (ZoVekNode *n = ZoVekListWalk::first(children); n; n = n->next) n->vek->copyBuffer(list);
  // Worked out again because the list has grown: when it starts with an icon, the base becomes the
  // second entry as soon as there is one.
  base = baseOf(list, this);
  // Holds back an icon or stood-for vek whose parent is in the tree but not collected yet. The
  // walk reaches it through that parent's children; taken now, it would get a lower index than its
  // parent.
  auto laterOrBelow = [&](ZoSimpleVek *v) {
    ZoSimpleVek *p = v->parent;
    return (p && p->impl->copy_index == -1 && insideTree(base, p)) || v->isAncestor(base);
  };
  if (ZoIconVek *icon = impl->icon)
    if (!laterOrBelow(icon)) icon->copyBuffer(list);
  if (standsForAVek(this))
    if (ZoSimpleVek *stood = static_cast<ZoIconVek *>(this)->get_vek(); stood && !laterOrBelow(stood))
      stood->copyBuffer(list);
  return 1;
}

// Turns the links to parent, icon and horizon vek into list positions, which reConnect resolves
// among the copies. The whole tree has to be collected first, so that links to later veks have an
// index too; a link to a vek outside the list becomes -1. Both hooks run on the copy, and the
// answer of the pre hook is not looked at.
ZoSimpleVek *ZoSimpleVek::single_copy() {
  ZoSimpleVek *n = basic_copy();
  if (!n) return nullptr;
  ZoSimpleVekImpl *to = n->impl;
  to->parent_index = parent ? parent->impl->copy_index : -1;
  to->icon_index = impl->icon ? static_cast<ZoSimpleVek *>(impl->icon)->impl->copy_index : -1;
  to->shared_model_index = impl->shared_model_index;
  impl->shared_model_index = -1;
  if (impl->own_name) n->set_own_name(impl->own_name);
  n->pre_userhooks(ZOOP_SINGLECOPY, nullptr);
  to->iconified = impl->iconified;
  to->group_depth = impl->group_depth;
  to->protection = impl->protection;
  to->protect_protection = impl->protect_protection;
  to->link_level = impl->link_level;
  to->output_index = impl->output_index;
  to->ratio_x = impl->ratio_x;
  to->ratio_y = impl->ratio_y;
  to->ratio_width = impl->ratio_width;
  to->ratio_height = impl->ratio_height;
  to->horizon_index = impl->horizon_vek ? impl->horizon_vek->impl->copy_index : -1;
  to->grab_x = impl->grab_x;
  to->grab_y = impl->grab_y;
  to->propagation_flags = impl->propagation_flags;
  to->protect_propagation = impl->protect_propagation;
  SetNewString(&to->slot_name, impl->slot_name);
  SetNewString(&to->memo, impl->memo);
  to->paste_mode = impl->paste_mode;
  if (view) {
    auto *copied = static_cast<ZoVekView *>(view->Copy());
    copied->SetVek(n);
    n->view = copied;
  }
  // The controller is not copied: the new vek gets the default one of its class.
  n->set_controller(n->default_controller());
  n->post_userhooks(ZOOP_SINGLECOPY, this);
  return n;
}

// Works in two passes chosen by the desk top's mode. Without the loading or copying bit it
// restores shared models, horizon veks and icons; with one of them it pastes the vek into its
// parent and connects it. The first pass must be complete for the whole list before the second,
// which clears the indexes.
char ZoSimpleVek::reConnect(ZoVekList *list) {
  auto at = [list](std::int32_t i) { return i >= 0 && unsigned(i) < list->length() ? list->at(i) : nullptr; };
  if (!(zodesk::currentMode() & (zodesk::kLoading | zodesk::kCopying))) {
    if (ZoSimpleVek *s = at(impl->shared_model_index); s && s->model && s->model != model) {
      // The model held so far is given up before the shared one is set, and is deleted if this vek
      // was its last dependent.
      if (ZoSimpleModel *own = model) {
        model = nullptr;
        own->get_dependents()->remove(this);
        if (!own->get_dependents()->length()) {
          own->release();
          delete own;
        }
      }
      set_model(s->model);
    }
    impl->horizon_vek = at(impl->horizon_index);
    if (auto *icon = dynamic_cast<ZoIconVek *>(at(impl->icon_index))) link_icon(this, icon);
    // The top of a copy has no parent in the list, so it cannot remain a member of the group its
    // original belonged to.
    if (impl->parent_index == -1) impl->group_depth = 0;
    return 1;
  }
  ZoSimpleVek *p = at(impl->parent_index);
  NxRectangle *r = view->GetRegion();
  if (p && p->view) {
    // paste takes a position relative to the parent: a region at 130,80 in a parent at 100,50 is
    // pasted at 30,30.
    NxRectangle *pr = p->view->GetRegion();
    if (!paste(p, r->X() - pr->X(), r->Y() - pr->Y())) p = nullptr;
  } else {
    p = nullptr;
  }
  // A copy its parent refused is kept on the desk top rather than lost.
  if (!p) paste(nullptr, r->X(), r->Y());
  // The indexes mean something only within this list; left in place, they would pick wrong veks
  // from another list in a later reConnect.
  impl->parent_index = impl->icon_index = impl->shared_model_index = impl->horizon_index = -1;
  if (!parent) {
    // A vek on the desk top is connected to nothing.
    impl->link_level = 0;
    set_slotname(const_cast<char *>(ZO_NOTCONNECT));
    return 1;
  }
  ZoSimpleVek *partner = find_datalink_parent();
  if (!partner) return 0;
  // connect gets a string of its own, which stays valid even if slot_name is replaced during the
  // call.
  char *slot = NewString(impl->slot_name);
  const char joined = connect(partner, slot);
  FreeString(&slot);
  return joined;
}

ZoSimpleVek *ZoSimpleVek::copy_tree(bool shared) {
  const ZOOPERATIONTYPE code = shared ? ZOOP_SHAREDCOPY : ZOOP_COPY;
  if (!view || !pre_userhooks(code, nullptr)) return nullptr;
  ZoVekList collected;
  copyBuffer(&collected);
  const std::vector<ZoSimpleVek *> from = inOrder(&collected);
  // Needed on each way out once veks are collected. With a stale copy_index, copyBuffer would take
  // the vek for collected and the next copy would lack it.
  auto resetIndexes = [&] {
    for (ZoSimpleVek *v : from) v->impl->copy_index = v->impl->shared_model_index = -1;
  };
  // Happens when this vek is a horizon copy whose horizon vek lies outside its own tree.
  if (from.empty()) return nullptr;
  std::vector<ZoSimpleVek *> made;
  made.reserve(from.size());
  auto fail = [&] {
    setCopying(false);
    dropCopies(made);
    resetIndexes();
    return nullptr;
  };
  setCopying(true);
  for (ZoSimpleVek *v : from) {
    ZoSimpleVek *n = v->single_copy();
    if (!n) return fail();
    made.push_back(n);
  }
  made.front()->hide();
  setCopying(false);
  ZoVekList copies;
  for (ZoSimpleVek *n : made) copies.append(n);
  for (std::size_t i = 0; i < from.size(); ++i) {
    ZoSimpleVek *v = from[i], *n = made[i];
    // Runs in list order, so a copy with a shared index finds the model of the earlier copy
    // already set. A shared copy shares the model of the top vek; veks below it with other models
    // still get copies of those.
    if (n->impl->shared_model_index == -1) {
      if (shared && v == this) {
        n->set_model(model);
      } else if (v->model) {
        ZoSimpleModel *m = v->model->copy();
        if (!m) return fail();
        n->set_model(m);
      }
    }
    n->reConnect(&copies);
  }
  setCopying(true);
  for (ZoSimpleVek *n : made) n->reConnect(&copies);
  for (ZoSimpleVek *n : made) n->post_userhooks(ZOOP_COPIED, nullptr);
  resetIndexes();
  ZoSimpleVek *first = made.front();
  post_userhooks(code, first);
  if (parent) parent->operation_notification(this, code);
  setCopying(false);
  if (shared) TOOLSChangedSharedcopy(this);
  return first;
}

ZoSimpleVek *ZoSimpleVek::copy() { return copy_tree(false); }
ZoSimpleVek *ZoSimpleVek::shared_copy() { return copy_tree(true); }

// Grouping.

namespace {
ZoSimpleVek *groupRoot(ZoSimpleVek *v) {
  while (v->get_groupDepth() && v->get_parent()) v = v->get_parent();
  return v;
}
}  // namespace

// Adds one level to the whole subtree except horizon copies. The ratio must be taken before the
// depth is raised, because set_child_ratio ignores a vek with a depth, and resize_children would
// then scale with old ratios.
void ZoSimpleVek::deepen_group() {
  for (ZoVekNode *n = ZoVekListWalk::first(children); n; n = n->next) {
    ZoSimpleVek *c = n->vek;
    if (c->impl->horizon_vek) continue;
    if (c->impl->selected) c->deselect();
    set_child_ratio(c);
    ++c->impl->group_depth;
    c->deepen_group();
  }
}

// Takes off one level, so a group inside the group survives. If C was grouped in B and then B in
// A, the depths are B 1 and C 2; ungrouping A leaves B 0 and C 1. A child of depth 0 is skipped
// with all below it.
void ZoSimpleVek::flatten_group() {
  for (ZoVekNode *n = ZoVekListWalk::first(children); n; n = n->next) {
    ZoSimpleVek *c = n->vek;
    if (c->impl->horizon_vek || !c->impl->group_depth) continue;
    --c->impl->group_depth;
    c->flatten_group();
  }
}

// Acts on the outermost vek of the group this one belongs to, whichever member was asked. Without
// children, or when the pre hook refuses, nothing changes.
void ZoSimpleVek::group() {
  ZoSimpleVek *root = groupRoot(this);
  if (!root->children->length() || !root->pre_userhooks(ZOOP_GROUP, nullptr)) return;
  root->deepen_group();
  TOOLSChangedGroup(root);
  root->post_userhooks(ZOOP_GROUP, nullptr);
  if (root->parent) root->parent->operation_notification(root, ZOOP_GROUP);
}

void ZoSimpleVek::ungroup() {
  ZoSimpleVek *root = groupRoot(this);
  if (!root->children->length() || !root->pre_userhooks(ZOOP_UNGROUP, nullptr)) return;
  root->flatten_group();
  TOOLSChangedGroup(root);
  root->post_userhooks(ZOOP_UNGROUP, nullptr);
  if (root->parent) root->parent->operation_notification(root, ZOOP_UNGROUP);
}
