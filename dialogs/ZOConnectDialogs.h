#pragma once
// The two dialogs of the Connection page: the auto-connect settings of a vek
// and the Control Update Propagation of its set, gimme and update messages.
#include "dialogs/ZOCommonDialogs.h"
#include "dialogs/ZODialog.h"

#include <string>

// The auto-connect settings the dialog edits.
struct ZOAutoConnectInfo {
  std::string vekName;
  std::string labelName;
  std::string slotName;
  int protect = 0;
};

class ZOAutoConnectDialog : public ZODialog {
 public:
  // The record must outlive the dialog window: the dialog writes its values
  // back into it when the window closes, whatever the result.
  ZOAutoConnectDialog(ZOAutoConnectInfo *settings, QWidget *parent);
  const DWORD *GetHelpIDs() override;

 protected:
  void DoDataExchange(ZODataExchange *dx) override;
  bool OnInitDialog() override;
  void OnDestroy() override;

 private:
  void ReadOnlyByProtect();
  int protect_;
  std::string vekName_, labelName_, slotName_;
  ZOAutoConnectInfo *settings_;
};

class ZOPropagationInfo : public ZODialog {
 public:
  ZOPropagationInfo(BYTE flags, BYTE locked, const std::string &childrenLabel, const std::string &selfLabel,
                    const std::string &parentLabel, QWidget *parent);
  const DWORD *GetHelpIDs() override;
  // The flags of the buttons' states.
  BYTE GetPropagationFlag() const;

 protected:
  void DoDataExchange(ZODataExchange *dx) override;
  bool OnInitDialog() override;

 private:
  void LoadButton(int index);
  // In the order 36024, 36022, 36023, 36025.
  int on_[4] = {};
  std::string children_, self_, parent_;
  BYTE flags_, locked_;
  int lockedButton_[4] = {};
  ZOImageButton *buttons_[4] = {};
};
