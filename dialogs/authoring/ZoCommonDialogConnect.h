#pragma once
// The Connect dialog as the kernel and the tools use it: the user picks an
// ancestor of the vek and one of its slots, or chooses not to connect. The
// dialog connects nothing itself; the caller does, with what it reads back.
#include "platform/base/types.h"

class ZoSimpleVek;
class ZoSlot;

class ZoCommonDialogConnect {
 public:
  // A true canNotConnect offers the Not Connect button.
  ZoCommonDialogConnect(ZoSimpleVek *from, char canNotConnect);
  explicit ZoCommonDialogConnect(char canNotConnect);
  virtual ~ZoCommonDialogConnect();
  ZoCommonDialogConnect(const ZoCommonDialogConnect &) = default;
  ZoCommonDialogConnect &operator=(const ZoCommonDialogConnect &) = default;

  // Takes the vek's output slot, propagation flags and current connection.
  void SetConnectFromVek(ZoSimpleVek *vek);
  void SetConnectFromSlot(ZoSlot *slot) { fromSlot_ = slot; }
  void SetConnectToVek(ZoSimpleVek *vek) { toVek_ = vek; }
  void SetConnectToSlot(ZoSlot *slot) { toSlot_ = slot; }
  void SetPropagationFlag(char flags) { propagationFlag_ = flags; }
  void SetProtectPropagation(char flags) { protectPropagation_ = flags; }
  void SetIsNotConnect(char on) { isNotConnect_ = on; }
  ZoSimpleVek *GetConnectFromVek() { return from_; }
  ZoSlot *GetConnectFromSlot() { return fromSlot_; }
  ZoSimpleVek *GetConnectToVek() { return toVek_; }
  ZoSlot *GetConnectToSlot() { return toSlot_; }
  char GetPropagationFlag() { return propagationFlag_; }
  char GetProtectPropagation() { return protectPropagation_; }
  char GetIsNotConnect() { return isNotConnect_; }
  char GetCanNotConnect() { return canNotConnect_; }

  // True only when the user confirmed a partner vek and one of its slots;
  // false for Cancel and for Not Connect, and at once without a vek.
  char Popup(HWND parent);

 protected:
  HWND parent_ = nullptr;
  ZoSimpleVek *from_ = nullptr;
  ZoSlot *fromSlot_ = nullptr;
  ZoSimpleVek *toVek_ = nullptr;
  ZoSlot *toSlot_ = nullptr;
  char propagationFlag_ = 0;
  char protectPropagation_ = 0;
  char isNotConnect_ = 0;
  char canNotConnect_ = 0;
};

// Nothing to do: called first at tool start-up so that the library is loaded.
void ZoInitCommonDialog();
