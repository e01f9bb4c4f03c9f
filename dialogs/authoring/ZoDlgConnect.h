#pragma once
// The modal Connect dialog behind ZoCommonDialogConnect::Popup: the from vek,
// its ancestors nearest first, and the slots of the chosen ancestor that fit
// the vek's output slot.
#include "dialogs/authoring/ZoAskerSupport.h"

#include <vector>

class ZoCommonDialogConnect;
class ZoSimpleVek;
class ZoSlot;

class ZoDlgConnect : public zoasker::ZoAskerDialog {
 public:
  ZoDlgConnect(ZoCommonDialogConnect *facade, QWidget *owner);
  void reject() override;

 private:
  void Initialize();
  void FillAncestors();
  void FillSlots();
  void AncestorChanged();
  void UpdateStates();
  void Connect();
  void ControlFlow();
  // Item i of the ancestor list: the ancestor i steps above the parent.
  ZoSimpleVek *Ancestor(int index) const;

  ZoCommonDialogConnect *connect_;
  int ancestorIndex_ = -1;
  int slotIndex_ = -1;
  std::vector<ZoSlot *> listed_;
  zoasker::ZODLGEdit *ownName_;
  zoasker::ZODLGEdit *output_;
  zoasker::ZODLGStatic *ancestorLabel_;
  zoasker::ZODLGListBox *ancestors_;
  zoasker::ZODLGStatic *slotLabel_;
  zoasker::ZODLGListBox *slots_;
  zoasker::ZODLGButton *connectButton_;
  zoasker::ZODLGButton *notConnectButton_;
  zoasker::ZODLGButton *cancelButton_;
  zoasker::ZODLGButton *controlFlow_;
};
