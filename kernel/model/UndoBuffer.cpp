#include "kernel/model/UndoBuffer.h"

UndoBuffer::UndoBuffer() { Init(); }
UndoBuffer::~UndoBuffer() { Reset(); }

void UndoBuffer::Init() {
  for (UndoRecord *&r : records) r = nullptr;
  undone = 0;
  count = 0;
  undoMode = 1;
}

void UndoBuffer::Reset() {
  // No record can be made yet, so there is none to free.
  Init();
}

void UndoBuffer::SetUndoBuffer(UndoType, ZoSimpleVek *) {}
void UndoBuffer::DeleteVek(ZoSimpleVek *) {}
