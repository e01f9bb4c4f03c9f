#pragma once
// The last few undoable operations of one desktop.
//
// Only its life with the vek manager and the calls the vek makes are here so
// far; recording, undo and redo come with the undo buffer's own work.
class ZoSimpleVek;
struct UndoRecord;

enum UndoType : int { ZO_UNDO_MOVE = 1, ZO_UNDO_RESIZE = 2, ZO_UNDO_DELETE = 3, ZO_UNDO_ICONIFY = 6 };

class UndoBuffer {
 public:
  UndoBuffer();
  ~UndoBuffer();
  UndoBuffer(const UndoBuffer &) = delete;
  UndoBuffer &operator=(const UndoBuffer &) = delete;

  void Reset();
  // Records an operation on the vek (nothing is kept yet).
  void SetUndoBuffer(UndoType type, ZoSimpleVek *vek);
  // Takes a destroyed vek out of every record.
  void DeleteVek(ZoSimpleVek *vek);

 private:
  void Init();

  UndoRecord *records[5];
  int undone;
  int count;
  char undoMode;
};
