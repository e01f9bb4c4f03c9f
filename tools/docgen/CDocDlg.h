#pragma once
// The document generator's window: a modeless dialog with the output and
// settings-file names and their recent lists, the pages of settings on a
// tab bar, the progress of a generation and its Abort button.
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <string>
#include <unordered_map>
#include <vector>

class ZoDocEnv;
class ZoVekList;
class QCheckBox;
class QGridLayout;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabBar;

class CDocDlg;

// What the pages share: their controls found by id, and the owning dialog.
class CDocPage : public QWidget {
 public:
  CDocPage(CDocDlg *owner, QWidget *parent, int templateId);
  QWidget *Control(int id) const;
  QCheckBox *Check(int id) const;
  bool IsChecked(int id) const;
  void SetCheck(int id, bool on);
  void Enable(int id, bool on);
  // The page's first control, which takes the focus when the page shows.
  virtual QWidget *FirstControl() const = 0;

 protected:
  QCheckBox *addCheck(int id, const char *text, QGridLayout *grid, int row, int column, int span = 1);
  QRadioButton *addRadio(int id, const char *text, QGridLayout *grid, int row, int column, int span = 1);
  QLineEdit *addEdit(int id, QGridLayout *grid, int row, int column, int span = 1);
  QString text(int id, const char *fallback) const;
  CDocDlg *owner_;
  int template_;

 private:
  // The controls found so far by id: a page reads its sixty controls at
  // every OK, each by a search through all of them.
  mutable std::unordered_map<int, QPointer<QWidget>> found_;
};

// Page 1, "Main": the styles and the veks.
class CPage1 : public CDocPage {
 public:
  CPage1(CDocDlg *owner, QWidget *parent);
  QCheckBox *list, *detail, *other;
  QComboBox *otherFormat;
  QRadioButton *selected, *all;
  void OnInitDialog();
  void Load(ZoDocEnv *env);
  int Store(ZoDocEnv *env);
  QWidget *FirstControl() const override;
  void RelationRule();

 private:
  void otherClicked();
  void allVeksRule();
  void selectedVeksRule();
};

// Page 2, "Select Data": the items written for each vek.
class CPage2 : public CDocPage {
 public:
  CPage2(CDocDlg *owner, QWidget *parent);
  void OnInitDialog();
  void Load(ZoDocEnv *env);
  int Store(ZoDocEnv *env);
  // The page's values with their range check (the line number 1 to 9999);
  // false after the prompt, with the focus on the number.
  bool TakeValues();
  QWidget *FirstControl() const override;
  void AllSelect();
  void Clear();

 private:
  void vekRule();
  void slotRule();
  void valueRule();
  void connectionRule();
  void iconRule();
  void masters(int master);
  int lines_ = 1;
};

// Page 3, "Options".
class CPage3 : public CDocPage {
 public:
  CPage3(CDocDlg *owner, QWidget *parent);
  void OnInitDialog();
  void Load(ZoDocEnv *env);
  int Store(ZoDocEnv *env);
  QWidget *FirstControl() const override;
  // The header patterns offered when the list drops down, and the bare
  // pattern left when it closes.
  void DropDown();
  void CloseUp();

 private:
  void headerRule();
  void applicationRule();
  bool hadText_ = false, dropped_ = false;
};

// Page 4 holds the V3.0 format's page layout; no tab shows it.
class CPage4 : public CDocPage {
 public:
  CPage4(CDocDlg *owner, QWidget *parent);
  void OnInitDialog();
  void Load(ZoDocEnv *env);
  // 0 after message 90 or 92 for a page or line length out of range.
  int Store(ZoDocEnv *env);
  QWidget *FirstControl() const override;

 private:
  void compatibilityRule();
  void headerFooterRule();
  void dateRule();
};

class CDocDlg : public QDialog {
 public:
  explicit CDocDlg(QWidget *parent);
  ~CDocDlg() override;

  void SetSettings(ZoDocEnv *env) { env_ = env; }
  void SetVekList(ZoVekList *veks) { veks_ = veks; }
  // Builds and shows the window; false when it cannot be made.
  bool Create();
  bool ModalHeld() const { return modalHeld_; }

  // During a run the progress is kept and shown by ShowProgress, which the
  // run calls when it serves the window's messages; outside a run at once.
  void SetProgressTotal(int n);
  void SetProgressPosition(int n);
  void SetProgressText(const char *text);
  void ShowProgress();
  // The run's state of the controls, taken once a run serves the window.
  void ShowRunState();
  int IsStopRequested() const { return stop_; }

  int DialogToSettings();
  int SettingsToDialog();
  void RebuildTabs();
  void SelectNextTab();
  void SelectPreviousTab();
  // Takes the shown page's values; false (the page stays) when it refuses.
  bool HideCurrentPage();
  void ShowSelectedPage();
  // The page controls a run disables, and their return afterwards.
  void DisablePageControls();
  void RestorePageControls();
  // Pop-up help of a control id; false when there is no help file.
  bool PopupHelp(int id);

  void OnOK();
  void OnCancel();
  void OnAbort();
  void OnClearAll();
  void OnReadSettings();
  void OnSaveSettings();
  void OnBrowseOutput();
  void OnBrowseSettings();
  void OnHelpButton();

  CPage1 *Page1() const { return page1_; }
  CPage2 *Page2() const { return page2_; }
  CPage3 *Page3() const { return page3_; }
  CPage4 *Page4() const { return page4_; }
  CDocPage *CurrentPage() const { return current_; }
  QTabBar *Tabs() const { return tabs_; }

 protected:
  void reject() override { OnCancel(); }
  void accept() override { OnOK(); }
  void closeEvent(QCloseEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  bool event(QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;

 private:
  void buildControls();
  CDocPage *pageOfTab(int tab) const;
  int controlAt(const QPoint &global) const;
  void whatsThis();
  void putOnTop(QComboBox *combo, QLineEdit *mirror, const QString &name);
  void writeLists(bool outputs);
  void setRunning(bool running);
  void finish();
  std::string outputText() const;
  std::string settingsText() const;

  ZoDocEnv *env_ = nullptr;
  ZoVekList *veks_ = nullptr;
  QComboBox *output_ = nullptr, *settings_ = nullptr;
  QLineEdit *outputMirror_ = nullptr, *settingsMirror_ = nullptr, *version_ = nullptr, *status_ = nullptr,
            *position_ = nullptr, *total_ = nullptr;
  QProgressBar *bar_ = nullptr;
  QPushButton *ok_ = nullptr, *cancel_ = nullptr, *help_ = nullptr, *browseOutput_ = nullptr,
              *browseSettings_ = nullptr, *read_ = nullptr, *save_ = nullptr, *clearAll_ = nullptr,
              *abort_ = nullptr;
  QTabBar *tabs_ = nullptr;
  QWidget *pageArea_ = nullptr;
  CPage1 *page1_ = nullptr;
  CPage2 *page2_ = nullptr;
  CPage3 *page3_ = nullptr;
  CPage4 *page4_ = nullptr;
  CDocPage *current_ = nullptr;
  bool tabChangeAllowed_ = true;
  int previousTab_ = 0;
  // The help file of the generator, empty without a help folder.
  std::string helpPath_;
  // The last right-click: its screen point.
  QPoint menuPoint_;
  int progressPosition_ = 0, progressTotal_ = 0;
  // What the progress fields show, and whether they are behind the run.
  int shownPosition_ = -1, shownTotal_ = -1;
  std::string progressText_;
  bool progressTextDue_ = false;
  bool deferProgress_ = false;
  bool runStatePending_ = false, runStateShown_ = false;
  void clearProgress();
  int stop_ = 1;
  int settingsSaved_ = 0;
  bool modalHeld_ = false;
  bool closing_ = false;
  // One flag per control of the run's list: disabled by the run.
  std::vector<char> runFlags_;
};
