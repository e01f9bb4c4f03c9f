/*
 * Keeps a set of vek lists and an undo buffer, creating them together and freeing them together.
 * The lists hold plain pointers, so adding or removing a vek here never creates or destroys it.
 * The dynamic-load calls choose a list from the vek's own fields, and managedDLVeks gathers the
 * matching veks from both lists.
 */
#include "kernel/model/ZoVekManager.h"

#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"

#include <vector>

ZoVekManager::ZoVekManager()
    : managed_(new ZoVekList), selection_(new ZoVekList), undo_(new UndoBuffer), dynamicLoad_(new ZoVekList) {}

ZoVekManager::~ZoVekManager() {
  delete managed_;
  delete selection_;
  delete dynamicLoad_;
  undo_->Reset();
  delete undo_;
}

char ZoVekManager::manageVek(ZoSimpleVek *vek) { return managed_->append(vek); }
char ZoVekManager::unmanageVek(ZoSimpleVek *vek) { return managed_->remove(vek); }
char ZoVekManager::addSelection(ZoSimpleVek *vek) { return selection_->append(vek); }
char ZoVekManager::removeSelection(ZoSimpleVek *vek) { return selection_->remove(vek); }

void ZoVekManager::removeAllSelection() {
  // Each vek takes itself out of the selection when deselected. One that
  // refuses (its hook says no, or it has no view) stays selected, and the
  // others are still deselected: asking the same vek again would never end.
  std::vector<ZoSimpleVek *> selected;
  for (ZoVekNode *n = ZoVekListWalk::first(selection_); n; n = n->next) selected.push_back(n->vek);
  // A vek that an earlier deselect has already taken out is skipped. The index test compares
  // pointers only.
  for (ZoSimpleVek *vek : selected)
    if (selection_->index(vek) >= 0) vek->deselect();
}

ZoVekList *ZoVekManager::managedDLVeks(ZoVekList *out) {
  if (!out) return out;
  // Entries are added after whatever the caller's list already holds. A vek with both a file
  // identity and a relation sits in managed_, hence the filter here.
  for (ZoVekNode *n = ZoVekListWalk::first(managed_); n; n = n->next)
    if (n->vek->impl->relation_group || n->vek->impl->relation_index >= 0) out->append(n->vek);
  for (ZoVekNode *n = ZoVekListWalk::first(dynamicLoad_); n; n = n->next) out->append(n->vek);
  return out;
}

char ZoVekManager::manageDLVek(ZoSimpleVek *vek) {
  if (!vek) return 0;
  if (vek->impl->file_identify) return managed_->append(vek);
  if (vek->impl->relation_group || vek->impl->relation_index >= 0) return dynamicLoad_->append(vek);
  return 0;
}

char ZoVekManager::unmanageDLVek(ZoSimpleVek *vek) {
  if (!vek) return 0;
  // Same tests in the same order as manageDLVek: if these fields change in between, the vek is
  // looked for in the wrong list and 0 comes back.
  if (vek->impl->file_identify) return managed_->remove(vek);
  if (vek->impl->relation_group || vek->impl->relation_index >= 0) return dynamicLoad_->remove(vek);
  return 0;
}
