#pragma once
// The property sheet inside the vek property window: the seven pages in
// their fixed order, the page set of the selection's kind, loading, and
// Apply inside the veks' operation hooks.
#include "dialogs/property/ZOVekPageConnect.h"
#include "dialogs/property/ZOVekPageIcon.h"
#include "dialogs/property/ZOVekPageLabel.h"
#include "dialogs/property/ZOVekPageProtect.h"
#include "dialogs/property/ZOVekPageSlot.h"
#include "dialogs/property/ZOVekPageView.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;
class ZOVekProperty;
class ZoVekList;

// Shown instead of the pages when there is nothing to edit.
class ZOVekPageNothing : public QWidget {
 public:
  explicit ZOVekPageNothing(QWidget *parent = nullptr);
  void SetLocked(int locked);
  QString Text() const;

 private:
  int locked_ = FALSE;
  QLabel *text_;
};

class ZOVekPropertySheet : public QWidget {
 public:
  enum { ID_APPLY_NOW = 12321 };
  ZOVekPropertySheet(QWidget *parent, ZoVekList *veks);
  ~ZOVekPropertySheet() override;

  void SetPropertyMode(UINT mode, ZoVekList *veks);
  void LoadPages();
  int IsPageBusy() const;
  // Page 1 to 7 of the table made active and remembered.
  void SelectPage(UINT page);
  void OnApplyNow();
  const DWORD *GetHelpIDs();

  // A page's modified state changed: the Apply button follows.
  void PageChanged();
  // The pages now in the sheet, in tab order.
  std::vector<ZOVekPropertyPage *> ShownPages() const;
  ZOVekPropertyPage *ActivePage() const;
  UINT CurrentMode() const { return mode_; }
  bool PagesShown() const { return pagesShown_ != 0; }
  ZOVekPageNothing *Placeholder() { return &nothing_; }

 protected:
  bool event(QEvent *e) override;

 private:
  bool InSheet(ZOVekPropertyPage *page) const;
  void LoadPage(ZOVekPropertyPage *page);
  ZOVekProperty *Frame() const;

  // Owned by the sheet's layout; the members are pointers into it.
  QTabWidget *tabs_;
  QPushButton *apply_;
  ZOVekPageNothing nothing_;
  ZOVekPageLabel label_;
  ZOVekPageMemo memo_;
  ZOVekPageView view_;
  ZOVekPageProtect protect_;
  ZOVekPageSlot slot_;
  ZOVekPageConnect connect_;
  ZOVekPageIcon icon_;
  ZOVekPropertyPage *table_[7];
  // None at first (-1), so the first mode given always builds its set.
  UINT mode_ = UINT(-1);
  ZOVekPropertyPage *saved_;
  int pagesShown_ = TRUE;
  ZoVekList *list_ = nullptr;
};
