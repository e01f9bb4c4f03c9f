#pragma once
// The Slot page: the slots of one vek's model with their types, values and
// break flags; values, the output slot and breaks are edited on the page
// and written on Apply.
#include "dialogs/property/ZOVekPropertyPage.h"

#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;
class ZoSimpleVek;
class ZoBasicObject;
class ZoDictionary;

class ZOVekPageSlot : public ZOVekPropertyPage {
 public:
  explicit ZOVekPageSlot(QWidget *parent = nullptr);
  ~ZOVekPageSlot() override;
  void LoadPage(ZoSimpleVek *vek);
  void ApplyPage() override;
  const DWORD *GetHelpIDs() override;

  void OnChangeValue();
  void OnOutputSlot();
  void OnBreakPoint();

 protected:
  bool OnInitDialog() override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  void DeleteCopies();
  void UpdateButtons();
  std::vector<int> SelectedRows() const;
  void ShowOutputMark(int row, bool on);
  void SetColumnWidths();

  ZoSimpleVek *vek_ = nullptr;
  QTreeWidget *list_;
  QPushButton *change_, *output_, *break_;
  std::string outputName_;
  int loadedOutput_ = -1;
  int currentOutput_ = -1;
  std::vector<std::string> names_, types_, values_, breaks_;
  // A copy of a dictionary or object value per row, owned; null otherwise.
  std::vector<void *> copies_;
  int rows_ = 0;
  std::string valueMarks_, breakMarks_, copyKinds_;
  int outputChanged_ = 0;
};
