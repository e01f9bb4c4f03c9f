#include "dialogs/authoring/ZoCommonDialogConnect.h"

// The dialog itself comes with the authoring dialogs; until then the facade
// answers as a dialog the user cancelled.

ZoCommonDialogConnect::ZoCommonDialogConnect(ZoSimpleVek *from, char canNotConnect)
    : from_(from), canNotConnect_(canNotConnect) {}

ZoCommonDialogConnect::ZoCommonDialogConnect(char canNotConnect) : from_(nullptr), canNotConnect_(canNotConnect) {}

ZoCommonDialogConnect::~ZoCommonDialogConnect() = default;

char ZoCommonDialogConnect::Popup(HWND) {
  isNotConnect_ = 0;
  return 0;
}

ZoSimpleVek *ZoCommonDialogConnect::GetConnectToVek() { return toVek_; }
ZoSlot *ZoCommonDialogConnect::GetConnectToSlot() { return toSlot_; }
char ZoCommonDialogConnect::GetPropagationFlag() { return propagationFlag_; }
char ZoCommonDialogConnect::GetIsNotConnect() { return isNotConnect_; }

void ZoInitCommonDialog() {}
