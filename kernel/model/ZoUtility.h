#pragma once
// Walks over vek trees that collect veks into a caller's list (skipping veks
// already in it), and the ancestry test that counts an iconified vek as lying
// where its icon lies.
class ZoSimpleVek;
class ZoVekList;

// The vek, its children (recursively), its icon, and what an icon or a
// dynamic-load vek stands for.
void collect_subtree(ZoSimpleVek *vek, ZoVekList *list);
// The vek, its parent and its icon, recursively: every vek its placement depends on.
void collect_ancestors(ZoSimpleVek *vek, ZoVekList *list);
// The chain from one vek to another through parents and icon placements;
// null when there is none (the list is then as it was).
ZoVekList *find_vek_path(ZoSimpleVek *from, ZoSimpleVek *to, ZoVekList *list);
char is_ancestor_via_icons(ZoSimpleVek *vek, ZoSimpleVek *ancestor);

// The vek that an icon vek or a dynamic-load vek stands for (class names
// compared exactly; anchors count as plain veks); null for any other vek.
ZoSimpleVek *represented_vek(ZoSimpleVek *vek);
// Whether veks of that class name stand for another vek (icon and
// dynamic-load veks). Asked on every step of a propagation, and most class
// names differ from both at their third letter.
inline bool stands_for_class(const char *name) {
  if (!name || !name[0] || !name[1]) return false;
  const char *rest = nullptr;
  if (name[2] == 'I') rest = "ZoIconVek";
  else if (name[2] == 'D') rest = "ZoDynamicLoadVek";
  else return false;
  for (; *name == *rest; ++name, ++rest)
    if (!*name) return true;
  return false;
}
