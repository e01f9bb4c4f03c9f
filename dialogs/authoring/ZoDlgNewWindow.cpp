/*
 * Lists the titles of the open tool windows and brings the one the user picks to the front. The
 * constructor fills the list and, row for row, tools_ with the tool indexes; OK and a double click
 * go through Choose, which turns the current row into an index and ends the dialog with 1.
 * DlgNewWindow runs the dialog modally and activates that tool.
 */
#include "dialogs/authoring/ZoDlgNewWindow.h"

#include "desktop/ToolsFacade.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace zoasker;

ZoDlgNewWindow::ZoDlgNewWindow(QWidget *caller) : ZoAskerDialog(caller, "dlg122"), caller_(caller) {
  // The list and the buttons answer help requests; there is no context menu.
  SetContextMenu(false);
  list_ = new ZODLGListBox(this);
  SetControlId(list_, 1131);
  auto *ok = new ZODLGButton(Text("dlg.ok"), this);
  SetControlId(ok, 1132);
  ok->setDefault(true);
  auto *cancel = new ZODLGButton(Text("dlg.cancel"), this);
  SetControlId(cancel, 1133);
  cancel->setAutoDefault(false);
  auto *buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto *all = new QHBoxLayout(this);
  all->addWidget(list_, 1);
  all->addLayout(buttons);
  resize(320, 200);

  int selected = -1;
  const int count = TOOLSGetToolCount();
  for (int i = 0; i < count; ++i) {
    QWidget *tool = TOOLSGetTool(i);
    if (!tool) continue;
    list_->addItem(tool->windowTitle());
    // Skipped tools make rows and tool indexes differ: if tool 1 of 0 to 2 is null, row 1 stands
    // for tool 2.
    tools_.push_back(i);
    if (tool == caller_) selected = list_->count() - 1;
  }
  SetListWidth(list_);
  // A caller that is not in the list leaves the first row selected; an empty list keeps -1, and
  // Choose then does nothing.
  if (selected < 0 && list_->count() > 0) selected = 0;
  list_->SetCurSel(selected);
  list_->ScrollCurrentToTop();
  list_->setFocus();

  connect(ok, &QPushButton::clicked, this, [this] { Choose(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Choose(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void ZoDlgNewWindow::Choose() {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(tools_.size())) return;
  index_ = tools_[static_cast<std::size_t>(row)];
  done(1);
}

int DlgNewWindow(QWidget *caller) {
  ZoDlgNewWindow dialog(caller);
  if (RunModal(&dialog, false) != 1 || dialog.GetIndex() < 0) return 0;
  TOOLSActivateTool(dialog.GetIndex());
  return 1;
}
