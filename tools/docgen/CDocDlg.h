#pragma once
// The document generator's window: a modeless dialog with the output and
// settings-file names and their recent lists, the pages of settings on a
// tab bar, the progress of a generation and its Abort button.
#include <QDialog>

#include <string>

class ZoDocEnv;
class ZoVekList;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabBar;

// Page 1: which veks and which styles.
class CPage1 : public QWidget {
 public:
  explicit CPage1(QWidget *parent);
  QCheckBox *list, *detail, *other;
  QComboBox *otherFormat;
  QRadioButton *selected, *all;
  void Load(ZoDocEnv *env);
  int Store(ZoDocEnv *env);
};
// Page 2: which information of each vek.
class CPage2 : public QWidget {
 public:
  explicit CPage2(QWidget *parent);
  QCheckBox *vekInfo, *slotInfo, *connectionInfo, *iconInfo, *label, *file, *memo;
  void Load(ZoDocEnv *env);
  int Store(ZoDocEnv *env);
};
// Page 3: the options.
class CPage3 : public QWidget {
 public:
  explicit CPage3(QWidget *parent);
  QCheckBox *afterCommand, *fileHeader, *pageBreak;
  QLineEdit *fileHeaderText;
  void Load(ZoDocEnv *env);
  int Store(ZoDocEnv *env);
};
// Page 4 holds the V3.0 format's settings; it is never shown.
class CPage4 : public QWidget {
 public:
  explicit CPage4(QWidget *parent);
  void Load(ZoDocEnv *) {}
  int Store(ZoDocEnv *) { return 1; }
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

  void SetProgressTotal(int n);
  void SetProgressPosition(int n);
  void SetProgressText(const char *text);
  int IsStopRequested() const { return stop_; }

  int DialogToSettings();
  int SettingsToDialog();
  void RebuildTabs();
  void SelectNextTab();
  void SelectPreviousTab();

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
  QTabBar *Tabs() const { return tabs_; }

 protected:
  void reject() override { OnCancel(); }
  void accept() override { OnOK(); }
  void closeEvent(QCloseEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void buildControls();
  void showPage(int tab);
  bool hideCurrentPage();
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
  QWidget *current_ = nullptr;
  int previousTab_ = 0;
  int progressPosition_ = 0, progressTotal_ = 0;
  int stop_ = 1;
  int settingsSaved_ = 0;
  bool modalHeld_ = false;
  bool closing_ = false;
  std::vector<QWidget *> disabledForRun_;
};
