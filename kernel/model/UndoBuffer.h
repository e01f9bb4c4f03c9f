#pragma once
// The last five undoable operations of one desktop: moves (with a change of
// parent and connection), resizes, deletes and iconifying or opening. A
// deleted vek stays hidden in its tree while its record is held, and is
// destroyed for real when the record leaves the buffer or is purged.
class ZoSimpleVek;
struct UndoRecord;

enum UndoType : int { ZO_UNDO_MOVE = 1, ZO_UNDO_RESIZE = 2, ZO_UNDO_DELETE = 3, ZO_UNDO_ICONIFY = 6 };

class UndoBuffer {
 public:
  UndoBuffer();
  ~UndoBuffer();
  UndoBuffer(const UndoBuffer &) = delete;
  UndoBuffer &operator=(const UndoBuffer &) = delete;

  // Drops every record; the veks of delete records are not destroyed.
  void Reset();
  void setUndoMode(char mode);
  // Records an operation about to be or just performed on the vek.
  void SetUndoBuffer(UndoType type, ZoSimpleVek *vek);
  void Undo();
  void Redo();
  bool UndoP() const;
  bool RedoP() const;
  // Takes a destroyed vek (and its icon, or what an icon stands for) out of
  // every record.
  void DeleteVek(ZoSimpleVek *vek);
  // Destroys the veks kept hidden by delete records.
  void RealDeleteVek();

 private:
  void Init();
  void ResetRedo();
  void deleteVek(ZoSimpleVek *vek);
  void apply(UndoRecord *record, bool undo);

  UndoRecord *records[5];
  int undone;
  int count;
  char undoMode;
};
