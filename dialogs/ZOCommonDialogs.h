#pragma once
// The system's font and colour dialogs inside the library's modal bracket,
// an owner-drawn image button and a check list box with context help.
#include "dialogs/ZODialog.h"
#include "dialogs/authoring/ZoAskerSupport.h"
#include "platform/draw/dc.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QFontDialog>
#include <QImage>
#include <QListWidget>

// The font record the font dialog opens on and gives back: the height in
// pixels (character height), the weight (700 bold), italic and the face.
struct LOGFONT {
  LONG lfHeight = 0;
  LONG lfWeight = 0;
  BYTE lfItalic = 0;
  char lfFaceName[32] = {};
};

// One of Qt's own dialogs (font or colour) run as the library runs its
// dialogs: inside the modal bracket from its first showing to its hiding,
// and taking the help requests, which are not the library's.
template <class QtDialog>
class ZOSystemDialog : public QtDialog {
 public:
  using QtDialog::QtDialog;
  virtual int DoModal();

 protected:
  virtual bool OnInitDialog();
  bool event(QEvent *e) override;
  void showEvent(QShowEvent *e) override;
  void hideEvent(QHideEvent *e) override;

 private:
  ZOModalState modal_;
};

extern template class ZOSystemDialog<QFontDialog>;
extern template class ZOSystemDialog<QColorDialog>;

class ZOFontDialog : public ZOSystemDialog<QFontDialog> {
 public:
  // The record may be null (the dialog's own default); flags and the printer
  // context are kept for the callers' sake and choose nothing here.
  ZOFontDialog(LOGFONT *initialFont, DWORD flags = 0, void *printerDC = nullptr, QWidget *parent = nullptr);
  ~ZOFontDialog() override;
  // The chosen font after IDOK.
  void GetCurrentFont(LOGFONT *font) const;
  std::string GetFaceName() const;
  int GetWeight() const;
  BOOL IsItalic() const;
};

class ZOColorDialog : public ZOSystemDialog<QColorDialog> {
 public:
  ZOColorDialog(pf::COLORREF initialColour = 0, DWORD flags = 0, QWidget *parent = nullptr);
  ~ZOColorDialog() override;
  // The chosen colour after IDOK.
  pf::COLORREF GetColor() const;
};

// A button whose face is one of four pictures stretched over it: the
// selected one while pressed, the focused one while it has the focus, the
// disabled one while disabled, else the normal one; a missing picture gives
// way to the next in that order.
// The arrow button of the authoring dialogs, with the library's help.
class ZOImageButton : public zoasker::ZOImageButton {
 public:
  using zoasker::ZOImageButton::ZOImageButton;
  static const DWORD *GetHelpIDs();

 protected:
  bool event(QEvent *e) override;
};

// A list of items with check boxes.
class ZOCheckListBox : public QListWidget {
 public:
  explicit ZOCheckListBox(QWidget *parent = nullptr);
  int AddString(const QString &text);
  void SetCheck(int index, int check);
  int GetCheck(int index) const;
  static const DWORD *GetHelpIDs();

 protected:
  bool event(QEvent *e) override;
};
