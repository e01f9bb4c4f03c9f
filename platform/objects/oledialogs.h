#pragma once
// The standard Insert Object and Paste Special dialogs of the container.
#include "platform/objects/clientitem.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QMimeData;
class QPushButton;
class QRadioButton;

namespace pf {

class OleInsertDialog : public QDialog {
 public:
  // Flags, valued as the system's: 1 shows a Help button, 4 preselects
  // creating from a file, 0x10 ticks Link, 0x08 ticks Display As Icon.
  enum : unsigned { kShowHelp = 1, kSelectCreateFromFile = 4, kDisplayAsIcon = 8, kCheckLink = 0x10 };
  enum class Selection { CreateNew = 1, CreateFromFile = 2, LinkToFile = 3 };

  explicit OleInsertDialog(unsigned flags, QWidget *parent = nullptr);

  unsigned &Flags() { return flags_; }
  // Classes not to list; set before the dialog runs.
  std::vector<CLSID> &ExcludedClasses() { return excluded_; }
  // The file name field, a system path.
  void SetFileName(const std::string &name) { fileName_ = name; }
  // 1 OK, 2 Cancel.
  virtual int DoModal();

  Selection GetSelectionType() const { return selection_; }
  const InsertableClass &GetChosenClass() const { return chosen_; }
  std::string GetPathName() const { return fileName_; }
  bool DisplayAsIcon() const { return icon_; }

 private:
  void build();
  void choose();

  unsigned flags_;
  std::vector<CLSID> excluded_;
  std::string fileName_;
  std::vector<InsertableClass> listed_;
  InsertableClass chosen_;
  Selection selection_ = Selection::CreateNew;
  bool icon_ = false;
  QRadioButton *newButton_ = nullptr;
  QRadioButton *fileButton_ = nullptr;
  QListWidget *classList_ = nullptr;
  QLineEdit *fileEdit_ = nullptr;
  QPushButton *browse_ = nullptr;
  QCheckBox *link_ = nullptr;
  QCheckBox *iconBox_ = nullptr;
  QPushButton *ok_ = nullptr;
};

class OlePasteSpecialDialog : public QDialog {
 public:
  // Flags: 1 shows a Help button, 2 preselects Paste, 4 Paste Link.
  enum : unsigned { kShowHelp = 1, kSelectPaste = 2, kSelectPasteLink = 4 };

  // data: a drop's data, or null for the clipboard's.
  OlePasteSpecialDialog(unsigned flags, const QMimeData *data, QWidget *parent = nullptr);

  unsigned &Flags() { return flags_; }
  // Lists the formats of the data offered, linking allowed where the data
  // carries a link source.
  void AddStandardFormats(bool enableLink = true) { linkAllowed_ = enableLink; }
  virtual int DoModal();

  PasteFormat::Source GetSource() const { return chosen_.source; }
  bool IsLink() const { return link_; }
  bool DisplayAsIcon() const { return icon_; }
  // The data the choice was made on (the clipboard's when none was given).
  const QMimeData *Data() const;

 private:
  void build();

  unsigned flags_;
  const QMimeData *data_;
  bool linkAllowed_ = false;
  std::vector<PasteFormat> formats_;
  std::vector<std::size_t> shown_;  // the list's rows as indexes of formats_
  PasteFormat chosen_{PasteFormat::Source::Object, QString(), false};
  bool link_ = false;
  bool icon_ = false;
};

}  // namespace pf
