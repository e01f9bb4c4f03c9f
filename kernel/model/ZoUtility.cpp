/*
 * Walks vek trees along parents, children, icons and represented veks, adding what it meets to the
 * caller's list. As icons can lead back into a tree already visited, the collecting walks and the
 * path search stop at veks already listed. The path search also uses the list as its stack, taking
 * veks off again when a branch fails.
 */
#include "kernel/model/ZoUtility.h"

#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"

#include <unordered_set>

ZoSimpleVek *represented_vek(ZoSimpleVek *vek) {
  if (!vek) return nullptr;
  if (!stands_for_class(vek->get_class_name())) return nullptr;
  // The cast rests on the class name test above, so both names it accepts must belong to classes
  // derived from ZoIconVek.
  return static_cast<ZoIconVek *>(vek)->get_vek();
}

namespace {
// The veks already listed are kept in a set beside the list, so a large
// subtree is collected in time linear in its size.
void collectInto(ZoSimpleVek *vek, ZoVekList *list, std::unordered_set<ZoSimpleVek *> &listed) {
  // A vek met a second time ends its branch here, which also ends cycles through icons and
  // represented veks.
  if (!vek || !listed.insert(vek).second) return;
  list->append(vek);
  for (ZoVekNode *n = ZoVekListWalk::first(vek->get_children()); n; n = n->next) collectInto(n->vek, list, listed);
  collectInto(vek->get_icon(), list, listed);
  collectInto(represented_vek(vek), list, listed);
}
}  // namespace

void collect_subtree(ZoSimpleVek *vek, ZoVekList *list) {
  if (!vek || !list) return;
  std::unordered_set<ZoSimpleVek *> listed;
  // Veks the caller already listed count as visited: they are not added again, and the walk does
  // not go below them.
  for (ZoVekNode *n = ZoVekListWalk::first(list); n; n = n->next) listed.insert(n->vek);
  collectInto(vek, list, listed);
}

void collect_ancestors(ZoSimpleVek *vek, ZoVekList *list) {
  if (!vek || !list || list->index(vek) >= 0) return;
  list->append(vek);
  collect_ancestors(vek->get_parent(), list);
  collect_ancestors(vek->get_icon(), list);
}

namespace {
ZoSimpleVek *rootOf(ZoSimpleVek *vek) {
  while (vek->get_parent()) vek = vek->get_parent();
  return vek;
}

bool findPath(ZoSimpleVek *from, ZoSimpleVek *to, ZoVekList *list) {
  // A vek already on the path is not entered again (icons can lead back).
  if (!from || list->index(from) >= 0) return false;
  list->append(from);
  if (from == to) return true;

  ZoSimpleVek *appended = nullptr;  // the last ancestor this call appended
  for (ZoSimpleVek *a = from->get_parent(); a; a = a->get_parent()) {
    // An ancestor already on the list is passed over, and the walk goes on above it.
    if (list->index(a) >= 0) continue;
    list->append(a);
    appended = a;
    if (a == to) return true;
  }
  // Take the ancestors out again: they were appended after from, in order.
  while (appended && list->at(static_cast<int>(list->length()) - 1) != from) list->remove(list->at(static_cast<int>(list->length()) - 1));

  if (to != rootOf(from)) {
    ZoSimpleVek *icon = from->get_icon();
    if (icon && icon->get_parent() && list->index(icon) < 0) {
      list->append(icon);
      if (findPath(icon->get_parent(), to, list)) return true;
      // Undoes the icon's entry, so that a failed branch leaves the list as it found it.
      list->remove(icon);
    }
    if (findPath(from->get_parent(), to, list)) return true;
  }
  list->remove(from);
  return false;
}

// A vek counts as its own ancestor, as the walk starts at the vek itself.
bool isAncestor(ZoSimpleVek *vek, ZoSimpleVek *ancestor) {
  for (ZoSimpleVek *v = vek; v; v = v->get_parent())
    if (v == ancestor) return true;
  return false;
}
}  // namespace

ZoVekList *find_vek_path(ZoSimpleVek *from, ZoSimpleVek *to, ZoVekList *list) {
  if (!list) return nullptr;
  return findPath(from, to, list) ? list : nullptr;
}

// Tries the plain parent chain, then the place where the vek's icon lies, then the same from its
// parent, so an icon at each level above is considered too.
char is_ancestor_via_icons(ZoSimpleVek *vek, ZoSimpleVek *ancestor) {
  if (!vek || !ancestor) return 0;
  if (isAncestor(vek, ancestor)) return 1;
  if (ancestor == rootOf(vek)) return 0;
  ZoSimpleVek *icon = vek->get_icon();
  if (icon && icon->get_parent() && is_ancestor_via_icons(icon->get_parent(), ancestor)) return 1;
  return vek->get_parent() && is_ancestor_via_icons(vek->get_parent(), ancestor);
}
