#pragma once
// The Connect dialog as the kernel and the tools use it: the user picks an
// ancestor of the vek and one of its slots, or chooses not to connect.
#include "platform/base/types.h"

class ZoSimpleVek;
class ZoSlot;

class ZoCommonDialogConnect {
 public:
  // A true canNotConnect offers the Not Connect button.
  ZoCommonDialogConnect(ZoSimpleVek *from, char canNotConnect);
  explicit ZoCommonDialogConnect(char canNotConnect);
  virtual ~ZoCommonDialogConnect();
  ZoCommonDialogConnect(const ZoCommonDialogConnect &) = delete;
  ZoCommonDialogConnect &operator=(const ZoCommonDialogConnect &) = delete;

  // True only when the user confirmed a partner vek and one of its slots;
  // false for Cancel and for Not Connect, and at once without a vek.
  char Popup(HWND parent);
  ZoSimpleVek *GetConnectToVek();
  ZoSlot *GetConnectToSlot();
  char GetPropagationFlag();
  char GetIsNotConnect();

 protected:
  ZoSimpleVek *from_;
  char canNotConnect_;
  ZoSimpleVek *toVek_ = nullptr;
  ZoSlot *toSlot_ = nullptr;
  char propagationFlag_ = 0x3f;
  char isNotConnect_ = 0;
};

// Nothing to do: called first at tool start-up so that the library is loaded.
void ZoInitCommonDialog();
