#pragma once
// "Other Windows": the open tool windows (inspectors and connection editors),
// from which the user picks one to bring to the front.
#include "dialogs/authoring/ZoAskerSupport.h"

class ZoDlgNewWindow : public zoasker::ZoAskerDialog {
 public:
  explicit ZoDlgNewWindow(QWidget *caller);
  // The tool index chosen with OK, -1 before.
  int GetIndex() const { return index_; }

 private:
  void Choose();

  QWidget *caller_;
  int index_ = -1;
  zoasker::ZODLGListBox *list_;
  // The tool index of each list item (tools that are no windows are left out).
  std::vector<int> tools_;
};

// Runs the dialog over the caller's window and activates the chosen tool;
// 1 when one was chosen, else 0.
int DlgNewWindow(QWidget *caller);
