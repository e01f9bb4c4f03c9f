#pragma once
// The desktop view: a thin shell whose window is the wrapper's base window.
// Every message its handlers do not take goes to the wrapper's window
// procedure; in front of that it runs the desktop's own mouse modes
// (dragging a new vek's rectangle, selecting an area, moving or copying by
// outlines), the context menus and the commands of the desktop.
#include "platform/base/types.h"
#include "platform/menu/menu.h"
#include "platform/qt/windowwidget.h"

#include <QPoint>
#include <QRect>

#include <string>
#include <vector>

class CZODoc;
class CZOMainFrame;
class CZoMfcCntrItem;
class QMimeData;
struct ZOOLE_INFORMATION;
enum ZOOLEOPERATETYPE : int;
class ZoDeskTop;
class ZoSimpleVek;
class ZoVekList;
class NxView;
namespace pf {
struct DropRecord;
struct VARIANT;
}
class CZOOcxItem;

struct tagOPENFILENAME_INFO;

class CZOView : public pf::WindowWidget {
 public:
  // Vek types, as GetType answers them.
  enum VekType { kOrdinary = 0, kOle = 1, kDynamicLoad = 2, kIcon = 3, kAnchor = 4, kSysAnchor = 5 };

  CZOView(CZODoc *document, QWidget *parent);
  ~CZOView() override;

  // The view's platform window (the wrapper's base window).
  HWND Window() const { return handle(); }
  CZODoc *GetDocument() const { return document_; }
  CZOMainFrame *Frame() const;

  // Creation and the window procedure: the message map in front of the
  // wrapper's procedure.
  int OnCreate();
  void OnInitialUpdate();
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam);
  LRESULT DefWindowProc(unsigned message, WPARAM wParam, LPARAM lParam);

  // Mouse modes.
  void OnLButtonDown(UINT flags, QPoint p);
  void OnMouseMove(UINT flags, QPoint p);
  void OnLButtonUp(UINT flags, QPoint p);
  void OnLButtonDblClk(UINT flags, QPoint p);
  void OnRButtonDown(UINT flags, QPoint p);
  void OnPaint();

  // Commands.
  void OnCommand(UINT id);
  // The command code of a menu or toolbar id; -1 for an id without one.
  static int CommandCode(UINT id);
  void PreCommandMessage(UINT code);
  void ContextPopupMenu(QPoint point);
  int VekPropertySheet();
  void SetRunTimeMenu(int on);
  void SwitchOperationalMode();
  void RememberLeftButtonDown(const QPoint &p);
  void ReleaseLeftButton();
  void InvalidateLeftButton();
  // Applies the command-enable table to a menu's items (the update handlers).
  void UpdateMenuItems(class QMenu *menu);
  // The enabled and checked state the update handler gives a command id.
  void CommandState(UINT id, bool *enabled, bool *checked, bool *checkable) const;

  // Counts and selection.
  int GetVekCount() const;
  ZoVekList *GetSelectedVekList() const;
  int GetSelectedVekCount() const;
  int IsSelectedVekProtected(long bits) const;
  int IfTypeInSelectedList(VekType t) const;
  static int GetType(ZoSimpleVek *vek);
  int GetType() const;

  // ActiveX controls (CZOViewOcx.cpp): the operations of CallOcxControl,
  // the ambient properties the view answers, whether a widget belongs to one
  // of the controls, and the controls' identifiers (0 for a deleted one).
  int OcxControl(int op, void *record);
  int OnAmbientProperty(CZOOcxItem *item, int dispid, pf::VARIANT *value) const;
  int ContainOcxItem(QWidget *window) const;
  std::vector<unsigned> &OcxControlIds() { return ocxIds_; }
  // Drops the vek's file identity (and its place in the vek manager); 0 for
  // a null vek.
  int ResetVekID(ZoSimpleVek *vek);
  // The kernel's file selection on its record: 1 after OK, the chosen path
  // in the record and kept as the last chosen one; 0 on cancel.
  int FileSelectAs(tagOPENFILENAME_INFO *&record);
  int IsGrouped() const;
  int DeselectVek();
  int CanUndo() const;
  int CanRedo() const;
  ZoSimpleVek *GetVekFromPoint(int x, int y) const;
  std::string GetFileName() const;
  // The first selected vek's load path; 0 without a selection.
  int SetFileName(const std::string &name);
  // Whether another vek than the first selected one, and not its horizon
  // copy, uses its model.
  int IsSharedCopy() const;
  // The first selected vek's colours as 0x00BBGGRR (0 without a selection
  // or a colour) and its view's transparent mode.
  std::uint32_t GetForeground() const;
  std::uint32_t GetBackground() const;
  int Transparent() const;
  int SetForeground(const std::uint32_t &colour);
  int SetBackground(const std::uint32_t &colour, int transparent);
  // Classes in use: whether a vek of the class lies anywhere under the desk
  // top, hidden or not; the plug-in classes of the class manager that none
  // uses (-1 without a manager); and their unloading.
  int IsClassUsed(const std::string &className) const;
  int GetUnusedClassNameArray(std::vector<std::string> &out) const;
  void UnloadClass(const std::vector<std::string> &names);
  int GetPastedVeksCount(ZoSimpleVek *vek) const;
  ZoSimpleVek *GetPastedVek(int n, ZoSimpleVek *vek) const;
  void UserHooksToPasted(ZoSimpleVek *vek, int hooks);

  // Bars and toolboxes.
  int IsToolBar() const;
  void SetToolBar(int show);
  void SetToolBarButton(UINT id, int pressed);
  int IsStatusBar() const;
  void SetStatusBar(int show);
  int IsToolBox(int kind) const;
  void SetToolBox(int kind, int show);
  int SetStatusBarText(UINT id);

  // Window.
  int GetDesktopPlacement(QRect *out) const;
  void SetDesktopPlacement(int showCmd, const QRect &rect);
  void ShowDesktop();
  void SetDesktopTitle();

  // Scroll bars.
  int GetScrollMode() const;
  void SetScrollMode(int mode);
  int SetScroll(int mode, int automatic);
  int VekOutClient(int client) const;
  int SetScroll();
  void BothScroll(UINT code, UINT pos, int which);

  // Modal dialogs and input mode.
  int SetModalOpen(int open);
  int ModalCount() const { return modalCount_; }
  int GetInputMode() const;
  int SetInputMode(int mode);

  // The icon vek's display state (0 class icon, 1 caption, 2 picture), its
  // picture file and its menu commands, for the property window's Option
  // page. A vek that is no icon has state 0 and no picture.
  int GetIconState(ZoSimpleVek *icon) const;
  void SetIconState(ZoSimpleVek *icon, int state);
  const char *GetIconPictureName(ZoSimpleVek *icon) const;
  // FALSE when the picture cannot be loaded.
  int SetIconPictureName(ZoSimpleVek *icon, const std::string &file);
  int IconMenuAction(ZoSimpleVek *icon, int action);

  // Drag detector.
  static void StartDrag(QPoint p);
  static void EndDrag(QPoint p);
  static int IsDrag();

  // Command enabling: the table of 200 entries.
  int IsEnable(UINT code) const;
  int Enable(UINT code, int value);
  int *DefaultVekEnable(UINT mask);
  int *DefaultMainEnable(UINT mask);

  // Snapshot names and titles.
  int DesktopInitialize();
  int FileSaveDesktopAs();
  // Asks for a snapshot and replaces the desktop with it: 1 opened, 0 the
  // desktop was cleared but the file not read, -1 nothing chosen.
  int FileOpenDesktop();
  int SaveOnDesktop();
  void MakeDesktopTitle(const std::string &name);
  std::string &SnapshotFileName() { return snapshotFile_; }
  // Takes the kernel's name of the snapshot last loaded as the view's.
  std::string GetRealSnapName();

  // Vek files: the chosen system path, empty when cancelled; 1 when done.
  std::string VekFileSelect();
  std::string VekLoaderFileSelect();
  int FileOpenVek();
  int FileSaveVek(ZoSimpleVek *vek);
  int FileSaveVekAs(ZoSimpleVek *vek);

  // Files dropped on the view (the drop message's record).
  void OnDropFiles(pf::DropRecord *drop);

  // OLE objects of the desktop's OLE veks: the controller the veks call, the
  // selected client item, the deferred text request (private message
  // 0x7FEE), the object files' names, and data dragged onto the view.
  static constexpr unsigned kOleUpdateData = 0x7FEE;
  int OLEController(ZOOLEOPERATETYPE op, ZOOLE_INFORMATION &info);
  int IsSelected(const CZoMfcCntrItem *item) const;
  LRESULT OnOLEUpdateData(WPARAM wParam, LPARAM lParam);
  // A client item being destroyed is forgotten as the selected one.
  void ForgetItem(CZoMfcCntrItem *item);
  std::string GetZOOLE2PathName(const std::string &name) const;
  std::string GetNewOLEFileName(std::int32_t &n) const;
  std::string FormOLEFileName(std::int32_t n) const;
  int OnDragOver(const QMimeData *data, unsigned keyState, QPoint point);
  void AnswerDragOver(QDragMoveEvent *e);
  int OnDrop(const QMimeData *data, unsigned dropEffect, QPoint point);

  // The context menus' kind while one is tracked (-1 none).
  static int &ContextPopupKind();
  static int &KeepSelection();
  pf::Menu *ContextMenu(UINT resource) const;

 protected:
  bool event(QEvent *e) override;
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dragMoveEvent(QDragMoveEvent *e) override;
  void dropEvent(QDropEvent *e) override;

 private:
  friend struct CZOViewOle;
  ZoDeskTop *desk() const;
  void endDrawing(int mode);
  void trackContextMenu(pf::Menu *menu, QPoint client);

  CZODoc *document_;
  std::string vekFilter_ = "*.vek";
  std::string snapFilter_ = "*.snp";
  std::string libraryFilter_ = "*.dll";
  std::uint32_t desktopColour_ = 0xC0C0C0;
  int modalCount_ = 0;
  std::string snapshotFile_;
  std::vector<unsigned> ocxIds_;
  int pendingOperation_ = 0;
  int backToOrigin_ = 0;
  pf::Menu *vekMenu_ = nullptr;
  pf::Menu *iconMenu_ = nullptr;
  pf::Menu *desktopMenu_ = nullptr;
  int pendingLeft_ = 0;
  QPoint pendingPoint_;
  CZoMfcCntrItem *selectedItem_ = nullptr;
};

// The procedure of the view's window: finds the view and runs its map.
LRESULT CZOViewProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);
