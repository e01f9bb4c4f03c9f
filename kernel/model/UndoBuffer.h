#pragma once
// The last few undoable operations of one desktop.
//
// Only its life with the vek manager is here so far; recording, undo and
// redo come with the undo buffer's own work.
struct UndoRecord;

class UndoBuffer {
 public:
  UndoBuffer();
  ~UndoBuffer();
  UndoBuffer(const UndoBuffer &) = delete;
  UndoBuffer &operator=(const UndoBuffer &) = delete;

  void Reset();

 private:
  void Init();

  UndoRecord *records[5];
  int undone;
  int count;
  char undoMode;
};
