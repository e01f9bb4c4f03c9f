#pragma once
// The frame's control bars: the command toolbar and the vek palette.
#include "platform/base/types.h"
#include "platform/image/bitmap.h"

#include <QToolBar>

#include <string>
#include <vector>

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

 protected:
  bool event(QEvent *e) override;

 private:
  QPoint grab_{-1, -1};  // the pointer's place on the bar while it is moved
};

// One page of the vek palette.
struct tagToolPage {
  std::string name;
  int count = 0;
  HBITMAP strip = nullptr;               // one cell per vek button, owned
  std::vector<std::string> classNames;   // what a press hands over as the create-vek name
  std::vector<std::string> tips;
  std::vector<unsigned> states;          // 4: enabled
};

// The vek palette, a floating bar of vek buttons in pages. A press arms the
// creation of the button's class (the composite toolbox: the loading of its
// vek file); the user then drags the new vek's rectangle on the desktop.
class ZoToolBox : public QToolBar {
 public:
  // Command ids of its buttons.
  static constexpr UINT kVekButton = 32738, kBeforeButton = 32739, kNextButton = 32740, kTemporary = 32736;

  explicit ZoToolBox(QWidget *parent = nullptr);
  ~ZoToolBox() override;

  // Builds the pages of the kind (-1 the normal toolbox, 8 the composite
  // one, 1, 2, 4 a page per toolbox); 1 when the first page is shown.
  virtual int SetToolBox(CZOMainFrame *frame, int kind);
  virtual int RemoveToolBox();
  virtual LRESULT OnTBXSelect(UINT id, CZOMainFrame *frame);
  // The status prompt of the tool whose hit-test answer was n; false for none.
  virtual bool GetTBXMessageString(UINT n, std::string &text);
  virtual LRESULT OnTBXCancel(UINT = 0, LPARAM = 0);

  void SetToolBoxOption(CZOMainFrame *frame, const std::string &title, int imageSize, int checkMode);
  int CommonToolBox();
  int CompoundToolBox();
  int PageToolBox(int kind);
  int AddToolBoxImage(HBITMAP *strip, const std::string &name);
  // The button picture of an icon name, image size square; null when
  // neither it nor the default icon can be read.
  HBITMAP ToolBoxPicture(const std::string &name);
  int CreatePage(const std::string &name, HBITMAP strip, const std::vector<std::string> *classNames,
                 const std::vector<std::string> *tips, int count);
  int RemovePage(int n);
  tagToolPage *GetPage(int n) const;
  tagToolPage *GetCurrentPage() const;
  int GetAllPageNum() const { return static_cast<int>(pages_.size()); }
  int GetCurrentPageNumber() const { return current_; }
  tagToolPage *SetCurrentPage(int n);
  tagToolPage *NextPage();
  tagToolPage *BeforePage();
  // Hit test in the palette's coordinates; the armed button becomes the
  // position found, -1 for none.
  int SearchButton(QPoint point, QRect *rect = nullptr, UINT *id = nullptr);
  // The tool under the point for tips and prompts: the armed button + 1, -1 for none.
  int ToolHitTest(QPoint point);
  // The tip of the tool of the last hit test, at most 79 bytes.
  std::string ToolTipText() const;
  std::string GetClassNameA() const;
  std::string GetItemClassName(QPoint point);
  bool IsButtonPress();
  void TryTogleButton();
  void OtherTBXCancel();
  int &ToolBoxInfo() { return info_; }
  int ArmedButton() const { return armed_; }
  int ImageSize() const { return imageSize_; }
  int PageButtonCount() const { return pageButtons_; }
  int ButtonOperationMode() const { return buttonOpMode_; }
  const std::string &Title() const { return title_; }
  // The toolbar button at a position (separators included), null beyond.
  QAction *ButtonAt(int position) const;
  // The buttons' actions in their positions, the button of one and its
  // rectangle in the palette: the buttons lie on a panel of their own, in
  // rows, not on the bar.
  QList<QAction *> actions() const;
  QWidget *widgetForAction(QAction *action) const;
  QRect actionGeometry(QAction *action) const;
  // Lays the buttons out in rows for the palette's width (0: one row).
  void LayoutForWidth(int width);
  // Number of pages; the frame keeps a palette without pages hidden.
  int PageCount() const { return GetAllPageNum(); }
  int AddButton(int page, int position, HBITMAP picture, const std::string &className, const std::string &tip);
  int ChangeButton(int page, int position, HBITMAP picture, const std::string &className, const std::string &tip);
  int RemoveButton(int page, int position);

 protected:
  bool event(QEvent *e) override;
  void hideEvent(QHideEvent *e) override;

 private:
  void buttonDown();
  void clearButtons();
  int barMargin() const;
  void buttonUp(QAction *action);
  bool isVekPosition(int position) const;

  int current_ = 0;
  int pageButtons_ = 0;
  int armed_ = -1;
  int imageSize_ = 24;
  int checkMode_ = 1;
  std::string title_ = "TOOLBOX";
  std::vector<tagToolPage *> pages_;
  CZOMainFrame *frame_ = nullptr;
  int info_ = 0;
  int buttonOpMode_ = 0;
  QWidget *panel_;
  QPoint grab_{-1, -1};
  std::vector<QAction *> buttons_;
  int layoutWidth_ = 0;
};
