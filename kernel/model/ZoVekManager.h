#pragma once
// The desk top's managed veks (those with a file identity), its selection,
// its undo buffer and its dynamic-load veks.
class ZoSimpleVek;
class ZoVekList;
class UndoBuffer;

class ZoVekManager {
 public:
  ZoVekManager();
  ~ZoVekManager();
  ZoVekManager(const ZoVekManager &) = delete;
  ZoVekManager &operator=(const ZoVekManager &) = delete;

  ZoVekList *managedVeks() const { return managed_; }
  ZoVekList *getSelectionVeks() const { return selection_; }
  UndoBuffer *getUndoBuffer() const { return undo_; }
  char manageVek(ZoSimpleVek *vek);
  char unmanageVek(ZoSimpleVek *vek);
  char addSelection(ZoSimpleVek *vek);
  char removeSelection(ZoSimpleVek *vek);
  void removeAllSelection();

 private:
  friend class ZoSimpleVek;
  friend class ZoIconVek;
  friend class ZoDynamicLoadVek;
  ZoVekList *managedDLVeks(ZoVekList *out);
  char manageDLVek(ZoSimpleVek *vek);
  char unmanageDLVek(ZoSimpleVek *vek);

  ZoVekList *managed_;
  ZoVekList *selection_;
  UndoBuffer *undo_;
  ZoVekList *dynamicLoad_;
};
