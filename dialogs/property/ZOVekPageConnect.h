#pragma once
// The Connection Information page: how one vek is connected (to its
// parent's or an ancestor's slot, through line connections and its icon),
// with the propagation and auto-connect dialogs.
#include "dialogs/ZOConnectDialogs.h"
#include "dialogs/property/ZOVekPropertyPage.h"

#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;
class ZoSimpleVek;

class ZOVekPageConnect : public ZOVekPropertyPage {
 public:
  explicit ZOVekPageConnect(QWidget *parent = nullptr);
  void LoadPage(ZoSimpleVek *vek);
  void ApplyPage() override;
  const DWORD *GetHelpIDs() override;

  void OnControlFlow();
  void OnAutoConnect();

 protected:
  void DoDataExchange(ZODataExchange *dx) override;
  bool OnInitDialog() override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  void AddRow(UINT kind, ZoSimpleVek *labelled, const char *slot);
  void SetColumnWidths();

  ZoSimpleVek *vek_ = nullptr;
  std::string parentName_;
  BYTE flags_ = 0;
  BYTE flagsProtected_ = 0;
  std::string children_, self_, parent_;
  QTreeWidget *list_;
  QPushButton *flow_, *auto_;
  std::vector<std::string> kinds_, names_, slots_;
  int rows_ = 0;
  ZOAutoConnectInfo autoConnect_;
};
