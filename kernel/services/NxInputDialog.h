#pragma once
// The kernel's one-line name input ("INPUTNAME"): a name without blanks, at
// most 64 characters, asked for modally with the timers stopped.

struct NxInputDialogImpl;

class NxInputDialog {
 public:
  NxInputDialog();
  virtual ~NxInputDialog();
  NxInputDialog(const NxInputDialog &) = delete;
  NxInputDialog &operator=(const NxInputDialog &) = delete;

  // False for null or more than 127 characters.
  char SetTitle(char *title);
  // False for null or more than 64 characters; the old data stays.
  char SetData(char *data);
  // True on OK with a name: it becomes the data. False on cancel.
  char Popup();
  char *GetData();

  // The dialog procedure's side of the record.
  NxInputDialogImpl *Impl() { return impl; }

 private:
  NxInputDialogImpl *impl;
};
