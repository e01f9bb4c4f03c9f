#pragma once
// The Insert Object and Paste Special dialogs as the desktop runs them:
// modally under the desktop's rules, without help, and the insert dialog
// without the product's own classes.
#include "platform/objects/oledialogs.h"

class CZOOleInsertDialog : public pf::OleInsertDialog {
 public:
  explicit CZOOleInsertDialog(unsigned flags, QWidget *parent = nullptr) : pf::OleInsertDialog(flags, parent) {}
  // A dropped file's name preselected; none leaves the field as it is.
  void SetFileName(const char *name) {
    if (name && *name) pf::OleInsertDialog::SetFileName(name);
  }
  int DoModal() override;
  // The registered classes the dialog must not list: the product's own
  // (readable name beginning "Vekmosaicworks") and controls.
  static std::vector<pf::CLSID> BuildExclusionList();
};

class CZOOlePasteSpecialDialog : public pf::OlePasteSpecialDialog {
 public:
  CZOOlePasteSpecialDialog(unsigned flags, const QMimeData *data, QWidget *parent = nullptr)
      : pf::OlePasteSpecialDialog(flags, data, parent) {}
  int DoModal() override;
};
