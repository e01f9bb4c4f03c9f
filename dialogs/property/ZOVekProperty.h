#pragma once
// The vek property window: the one tool window in which the user sees and
// changes the properties of the selected veks. It follows the selection,
// writes its caption for the kind of selection and hides when closed.
#include "dialogs/property/ZOVekPropertySheet.h"
#include "kernel/model/ZoVekList.h"

#include <QWidget>

#include <string>

class ZoSimpleVek;

class ZOVekProperty : public QWidget {
 public:
  ZOVekProperty();
  explicit ZOVekProperty(ZoVekList *veks);
  ~ZOVekProperty() override;

  static ZOVekProperty *pZOVekProp;

  int Create(QWidget *parent);
  void ShowPages(ZoVekList *veks, const char *title);
  void ChangeCaption(UINT mode);
  void ActivatePage(UINT page);

  // The property mode of a list: 0 none, 1 icon, 2 anchor, 3 one vek,
  // 4 several veks, 5 the first vek is locked.
  static UINT PropertyMode(ZoVekList *veks);

  ZOVekPropertySheet *Sheet() const { return sheet_; }
  int IsShown() const { return shown_; }
  int IsCreated() const { return created_; }
  int IsDesktopTitle() const { return desktopTitle_; }
  ZoVekList &Veks() { return veks_; }

 protected:
  int OnCreate();
  void closeEvent(QCloseEvent *e) override;

 private:
  ZOVekPropertySheet *sheet_ = nullptr;
  int shown_ = FALSE;
  int desktopTitle_ = FALSE;
  std::string title_;
  ZoVekList veks_;
  ZoVekList *current_ = nullptr;
  int created_ = 0;
};

// The window's exports, which the desktop frame calls.
int CheckVekProperty();
int ShowVekProperty(ZoVekList *veks, const char *title);
void CloseVekProperty();
ZoSimpleVek *ReturnPropertyVek();
