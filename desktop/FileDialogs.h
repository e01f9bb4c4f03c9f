#pragma once
// The desktop's file dialogs: the plain open or save dialog that keeps the
// desktop modal and the timers stopped while it is open, and the save-as
// dialog that checks the typed name and keeps its extension in step with the
// chosen file type. Filters are the system's "text|pattern|...||" lists;
// names come and go as system paths.
#include "platform/base/types.h"

#include <QFileDialog>
#include <QStringList>

#include <string>
#include <vector>

class NxPath;
class QLineEdit;

class CSaveOpenDialog : public QFileDialog {
 public:
  // Flags as the system's file dialogs take them.
  static constexpr DWORD kHideReadOnly = 0x4, kOverwritePrompt = 0x2, kNoChangeDir = 0x8,
                         kPathMustExist = 0x800, kFileMustExist = 0x1000;

  CSaveOpenDialog(int open, const char *defExt, const char *fileName, DWORD flags, const char *filter,
                  QWidget *parent);

  // Runs the dialog with the timers stopped; QDialog::Accepted on OK.
  int DoModal();
  void SetTitle(const std::string &title);
  void SetInitialDir(const std::string &systemDirectory);
  // 1-based, in the order of the filter's pairs.
  void SetFilterIndex(int index);
  int GetFilterIndex() const;
  // The chosen file's full name and its extension, as system text.
  virtual std::string GetPathName() const;
  std::string GetFileExt() const;
  // The text of the file-name field, as typed.
  std::string GetFileName() const;
  void SetFileNameText(const std::string &text);
  QLineEdit *FileNameField() const;

 protected:
  void showEvent(QShowEvent *e) override;
  void done(int result) override;

  QStringList filters_;
  bool shown_ = false;
  bool modal_ = false;
};

class CSaveDialog : public CSaveOpenDialog {
 public:
  CSaveDialog(const char *defExt, const char *fileName, const char *filter, QWidget *parent);

  // 0 accepts the name; anything else keeps the dialog open.
  int OnFileNameOK();
  void OnTypeChange();
  std::string GetPathName() const override { return path_; }
  const std::vector<std::string> &Extensions() const { return extensions_; }

  void accept() override;

 private:
  std::string chosenExtension() const;

  std::vector<std::string> extensions_;
  std::string path_;
};

// The first directory of a search-path list without its trailing backslash
// (a drive root keeps it); the installation directory when that entry is empty.
std::string MakeDirectoryList(NxPath **paths);
