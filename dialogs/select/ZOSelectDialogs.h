#pragma once
// The dialogs through which the desktop's Tools commands choose veks and
// toolboxes and edit the registries of the name tables.
#include "dialogs/ZODialog.h"

#include <map>
#include <string>
#include <vector>

class QButtonGroup;
class QListWidget;
class QTabWidget;

using ZOStringMap = std::map<std::string, std::string>;

// The vek chooser: the nick names of the name table; the load target is 0
// for making the vek, 1 for its sample. Titled with string 36297 it chooses
// a vek's manual and has no target to choose.
class ZOLoadManual : public ZODialog {
 public:
  ZOLoadManual(const std::string &nameTableFile, const std::string &title, QWidget *parent);
  // The look-ups answer for the selected nick name whatever nick is given.
  int ClassNameFromNickName(const std::string &nick, std::string &out);
  int DllNameFromNickName(const std::string &nick, std::string &out);
  // 1 when the manual (or the sample) of the selected vek is on the manual
  // path; else tells so (but not for a vek without library) and gives 0.
  int CheckLoadFile();
  void FillListBox();
  // The nick name chosen, empty for none.
  std::string SelectedNickName() const;
  QListWidget *List() const { return list_; }
  bool IsManualUse() const;
  void accept() override;
  const DWORD *GetHelpIDs() override;

  int m_nLoadTarget = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ZODataExchange *dx) override;

 private:
  void OnDblclkVeklist();

  ZOStringMap classes_, libraries_;
  bool classesRead_ = false;
  std::string selected_, nameTable_, title_;
  QListWidget *list_ = nullptr;
  QWidget *group_ = nullptr;
  QButtonGroup *target_ = nullptr;
};

// One page of the toolbox selection sheet: the toolboxes of one page kind,
// checked as the selection says. OK stores every listed toolbox as
// "CHECKED" or "UNCHECKED".
class ZOSelectToolboxPage : public QWidget {
 public:
  ZOSelectToolboxPage(const std::string &nameTableFile, int pageKind, const std::string &title,
                      const std::string &label, ZOStringMap *selection);
  const std::string &Title() const { return title_; }
  int PageKind() const { return kind_; }
  QListWidget *List() const { return list_; }
  // The page's choice into its selection; a page never shown keeps its
  // selection as it was read.
  void OnOK();

 protected:
  void showEvent(QShowEvent *e) override;

 private:
  bool opened_ = false;
  int kind_;
  std::string title_;
  ZOStringMap *selection_;
  QListWidget *list_ = nullptr;
};

class ZOSelectToolboxes : public ZODialog {
 public:
  ZOSelectToolboxes(const char *caption, QWidget *parent, UINT firstPage);
  // The sheet takes the page.
  void AddPage(ZOSelectToolboxPage *page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  ZOSelectToolboxPage *GetPage(int i) const { return pages_.at(static_cast<std::size_t>(i)); }
  int DoModal() override;
  void accept() override;

 private:
  QTabWidget *tabs_ = nullptr;
  UINT first_;
  std::vector<ZOSelectToolboxPage *> pages_;
};
