#pragma once
// The frame's control bars: the command toolbar and the vek palette.
#include "platform/base/types.h"

#include <QToolBar>

#include <string>

class CZOMainFrame;

// The command toolbar. Its buttons carry the frame's command ids; each
// refresh of their states first recomputes the command-enable table.
class ZoToolBar : public QToolBar {
 public:
  explicit ZoToolBar(QWidget *parent);
  // Builds the buttons of toolbar resource 3504 or 3506.
  bool LoadToolBar(UINT resource);
  // The command id of a button's action; 0 for none.
  static UINT CommandId(const QAction *action);
  QAction *Button(UINT id) const;
  // The framework's idle-time refresh of the button states.
  void OnUpdateCmdUI();
  // Shows a button pressed or released.
  void PressButton(UINT id, bool pressed);
};

// The vek palette, a floating bar of vek buttons in pages. Its pages come
// from the name table and the toolbox selections; until those are read a
// toolbox has no page and stays hidden.
class ZoToolBox : public QToolBar {
 public:
  ZoToolBox(int kind, QWidget *parent);
  int Kind() const { return kind_; }
  // Builds the pages; 0 when none can be built.
  virtual int SetToolBox(int kind, int width);
  virtual void RemoveToolBox();
  virtual LRESULT OnTBXSelect(WPARAM item);
  // The tool prompt for a command id; false when the toolbox has none.
  virtual bool GetTBXMessageString(UINT id, std::string &text);
  virtual void OnTBXCancel();
  int PageCount() const { return pages_; }
  // Bit 0: hidden by the switch to operational mode, to be shown again.
  int &ToolBoxInfo() { return info_; }

 private:
  int kind_;
  int pages_ = 0;
  int info_ = 0;
};
