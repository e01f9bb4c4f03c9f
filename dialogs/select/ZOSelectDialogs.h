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

// The vek selector: the nick names of the name table; the load target is 0
// for making the vek, 1 for its sample.
class ZOLoadManual : public ZODialog {
 public:
  ZOLoadManual(const std::string &nameTableFile, const std::string &title, QWidget *parent);
  int ClassNameFromNickName(const std::string &nick, std::string &out) const;
  int DllNameFromNickName(const std::string &nick, std::string &out) const;
  // The nick name chosen, empty for none.
  std::string SelectedNickName() const;
  QListWidget *List() const { return list_; }
  void accept() override;

  int m_nLoadTarget = 0;

 private:
  ZOStringMap classes_, libraries_;
  QListWidget *list_ = nullptr;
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
  void OnOK();

 private:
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
