/*
 * Runs the desk top window from construction to teardown and routes its window messages and menu
 * commands to the veks on it. A command first reaches DefaultEventHandler, which deals with late
 * deletion and option commands itself and passes the other menu commands to pulldown_menu_action,
 * where they mostly act on a copy of the selection. Veks awaiting late deletion stay in
 * deleteBuffer_ until purgeDeleteBuffer empties it. Quitting goes through QuitDesktop, which may
 * ask and save first, and then DestroyView; a null deleteBuffer_ marks a desk top that is already
 * taken apart.
 */
#include "kernel/services/ZoDeskTop.h"

#include "desktop/DesktopGlobals.h"
#include "kernel/services/ZoOptions.h"
#include "desktop/ToolsFacade.h"
#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxMouse.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"
#include "wrapper/NxSystem.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Only borrows the four print objects: freePrintHolder deletes the holder and the shared settings,
// never what these pointers name.
struct ZoPrintHolder {
  char mode = 0;
  ZoPrintList *list = nullptr;
  ZoPrintControl *control = nullptr;
  ZoPSCanvas *canvas = nullptr;
  ZoDriverPrintInf *driver = nullptr;
  char spare = 0;
};

namespace {

// Shared by the whole program. While it is set, a further late deletion command is turned away, so
// a message handled during a purge cannot start a second one.
char deletingFlag = 0;
// Kept outside the holder because get_printinfo is static and must answer without a desk top at
// hand.
ZoPrintInf *printSettings = nullptr;

// Windows' question whether the session may end.
constexpr unsigned kQueryEndSession = 0x0011;
// Commands from this number up are the wrapper's popup-menu items.
constexpr WPARAM kPopupMenuCommands = 0x7000;
constexpr WPARAM kLateDeletion = 2;

ZoPrintHolder *makePrintHolder() {
  auto *holder = new ZoPrintHolder;
  printSettings = new ZoPrintInf(nullptr);
  return holder;
}

// The pointer is nulled as well as deleted, so get_printinfo gives null afterwards and not a freed
// object.
void freePrintHolder(ZoPrintHolder *holder) {
  delete printSettings;
  printSettings = nullptr;
  delete holder;
}

// The help file of commands 81 and 82, or an empty text when no help
// directory is set or the name would not fit the system's 1,024 characters.
std::string systemHelpFile() {
  const char *dir = NxGetEnvironment("Vekmosaicworks", "SysHelpPath");
  if (!dir) return {};
  std::string file = std::string(dir) + "\\zohelp.hlp";
  // The closing null needs a place too, so 1,023 characters is the longest name that passes.
  if (file.size() >= 1024) return {};
  return file;
}

// The top-level veks of the desk top, from the front to the back.
std::vector<ZoSimpleVek *> topLevelVeks(NxView *desk) {
  std::vector<ZoSimpleVek *> veks;
  NxViewList *views = desk->GetSubViews();
  if (!views) return veks;
  // SetTop and NextView move a position kept in the list, so the walk uses a copy and leaves the
  // view's own list undisturbed.
  NxViewList copy(*views);
  copy.SetTop();
  while (NxView *v = copy.NextView())
    if (auto *vv = dynamic_cast<ZoVekView *>(v))
      if (ZoSimpleVek *vek = vv->GetVek()) veks.push_back(vek);
  return veks;
}

// Copies pointers only, and gives an empty vector for a null list. Where an action may remove
// veks, the caller must check the live list before touching a copied pointer.
std::vector<ZoSimpleVek *> copyOf(ZoVekList *list) {
  std::vector<ZoSimpleVek *> veks;
  if (list)
    for (unsigned i = 0; i < list->length(); ++i) veks.push_back(list->at(static_cast<int>(i)));
  return veks;
}

bool viewShown(ZoSimpleVek *vek) { return vek->get_view() && vek->get_view()->IsVisible(); }

}  // namespace

char &IsVekDeletingFlag() { return deletingFlag; }

ZoDeskTop::ZoDeskTop(void *parentWindow, char *title, char runtime)
    : NxBaseWindow(parentWindow, title),
      print_(makePrintHolder()),
      inputMode_(IsWindowsLangJapan() ? 0 : 1),
      runtime_(runtime),
      classManager_(new ZoClassManager),
      vekManager_(new ZoVekManager),
      deleteBuffer_(new ZoVekList),
      structureBuffer_(new ZoVekList) {
  // Registered only after the managers and buffers exist, because other code reaches them through
  // the base window.
  NxGWrap::SetBaseWindow(this);
  zodesk::made(this);
}

// The desk top is taken apart by DestroyView; this frees what is left when
// the view was never destroyed.
ZoDeskTop::~ZoDeskTop() {
  zodesk::gone(this);
  // After DestroyView this pointer is null, so no purge runs and the deletes below have nothing to
  // free.
  if (deleteBuffer_) purgeDeleteBuffer(false);
  FreeString(&runtimeTitle_);
  FreeString(&GetSnapFileName());
  delete deleteBuffer_;
  delete structureBuffer_;
  delete vekManager_;
  delete classManager_;
  if (print_) freePrintHolder(print_);
  // Another window may have become the base window meanwhile; its registration is left alone.
  if (NxGWrap::GetBaseWindow() == this) NxGWrap::SetBaseWindow(nullptr);
}

// Returns a reference into the holder, so it may be used only until DestroyView frees that holder.
// The getters below give null from then on.
char &ZoDeskTop::print_mode() { return print_->mode; }
ZoPrintInf *ZoDeskTop::get_printinfo() { return printSettings; }
ZoPrintList *ZoDeskTop::get_printlist() { return print_ ? print_->list : nullptr; }
ZoPSCanvas *ZoDeskTop::get_pscanvas() { return print_ ? print_->canvas : nullptr; }
ZoPrintControl *ZoDeskTop::get_printctrl() { return print_ ? print_->control : nullptr; }
ZoDriverPrintInf *ZoDeskTop::get_drvprtinf() { return print_ ? print_->driver : nullptr; }

char ZoDeskTop::set_printlist(ZoPrintList *list) {
  print_->list = list;
  return 1;
}
char ZoDeskTop::set_pscanvas(ZoPSCanvas *canvas) {
  print_->canvas = canvas;
  return 1;
}
char ZoDeskTop::set_printctrl(ZoPrintControl *control) {
  print_->control = control;
  return 1;
}
char ZoDeskTop::set_drvprtinf(ZoDriverPrintInf *settings) {
  print_->driver = settings;
  return 1;
}

char ZoDeskTop::SetStatusBarMessage(char *text) { return SetStatusBarText(text); }

// Appends a parent before its children: for A with children B and C, where B holds D, the order is
// A, B, D, C. The caller supplies the list, and a null root starts from every top-level vek.
void ZoDeskTop::GetAllVekList(ZoVekList **list, ZoSimpleVek *root) {
  if (!list || !*list) return;
  if (!root) {
    for (ZoSimpleVek *vek : topLevelVeks(this)) GetAllVekList(list, vek);
    return;
  }
  (*list)->append(root);
  // May be null: the copy is then empty, and the index test in the loop is never reached.
  ZoVekList *children = root->get_children();
  // A copy: a vek may leave its list while the walk runs.
  for (ZoSimpleVek *child : copyOf(children))
    if (children->index(child) >= 0) GetAllVekList(list, child);
}

void ZoDeskTop::AllSelectVek(ZoSimpleVek *vek) {
  if (!vek) {
    for (ZoSimpleVek *top : topLevelVeks(this))
      if (viewShown(top)) AllSelectVek(top);
    return;
  }
  // A vek inside a group is not selected itself, yet its children are still visited. A hidden vek
  // ends the walk for its whole subtree.
  if (viewShown(vek) && vek->get_groupDepth() == 0) vek->select(0);
  for (ZoSimpleVek *child : copyOf(vek->get_children()))
    if (viewShown(child)) AllSelectVek(child);
}

// A press on the desk top drops the selection and sets mode 1, which EndDrawRect later reads to
// run the area selection.
char ZoDeskTop::ButtonDown(NxEvent *) {
  vekManager_->removeAllSelection();
  OpMode() = 1;  // area selection
  return 1;
}

char ZoDeskTop::ButtonUp(NxEvent *) { return 1; }

void ZoDeskTop::purgeDeleteBuffer(bool progress) {
  // Taken once for the progress total; veks queued while the purge runs are still deleted but not
  // counted in it.
  const unsigned waiting = deleteBuffer_->length();
  if (progress) ShowProgress(1, GetZOMessage("ZoSimpleVek", 23), static_cast<int>(waiting));
  while (deleteBuffer_->length()) {
    ZoSimpleVek *vek = deleteBuffer_->at(0);
    // Leaves the buffer before it is killed, so code run by kill_vek no longer finds it there and
    // the loop always moves on.
    deleteBuffer_->remove(vek);
    vek->kill_vek();
    delete vek;
    if (progress) StepProgress();
  }
  if (progress) ShowProgress(0, nullptr, 0);
}

long ZoDeskTop::DefaultEventHandler(NxEvent *e) {
  MSG *m = NxGetBasicEvent(e);
  if (!m) return NxBaseWindow::DefaultEventHandler(e);
  switch (m->message) {
    case kQueryEndSession:
      // Windows takes 0 as a refusal, so a cancelled question or a failed snapshot keeps the
      // session open.
      return QuitDesktop(1) == 1 ? 1 : 0;
    case pf::msg::Paint:
      return 0;
    case pf::msg::Close:
      if (IsEmergencyFlag()) {
        OnFileAppExit(0);
        // The close may have taken the window already.
        return pf::isWindow(m->window) ? NxBaseWindow::DefaultEventHandler(e) : 0;
      }
      // The base handler is not called, so this message alone does not close the window; that is
      // left to OnFileAppExit.
      OnFileAppExit(1);
      return 0;
    case pf::msg::Command: {
      const WPARAM command = m->wParam;
      if (command >= kPopupMenuCommands) return 0;
      if (command == kLateDeletion) {
        // A refused run loses nothing: the veks stay in the buffer for a later command or for
        // DestroyView.
        if (IsVekDestroying() || IsVekDeletingFlag() || !deleteBuffer_->length()) return 0;
        IsVekDeletingFlag() = 1;
        purgeDeleteBuffer(true);
        IsVekDeletingFlag() = 0;
        ResetCursorEx();
        return 0;
      }
      if (HWND w = NxGWrap::GetBaseWindowHandle()) pf::updateWindow(w);
      int index = 0, kind = 0;
      // Options are looked up before the menu, so a number known to both goes to the option. The
      // lookup also fills the index and the kind that the switch uses.
      if (const char *option = ZoOptionOfCommand(static_cast<unsigned>(command), &index, &kind)) {
        switch (kind) {
          case -1: load_option_toolbox(option); break;
          case 0: open_help_window(option, nullptr); break;
          case 1: open_help_window(option, ""); break;
          default: NxAboutBox(index); break;
        }
        return 0;
      }
      pulldown_menu_action(static_cast<int>(command));
      return 0;
    }
    default:
      return NxBaseWindow::DefaultEventHandler(e);
  }
}

void ZoDeskTop::pulldown_menu_action(int command) {
  ZoVekList *selection = vekManager_ ? vekManager_->getSelectionVeks() : nullptr;
  const std::vector<ZoSimpleVek *> selected = copyOf(selection);
  // Set only when exactly one vek is selected; with none or several, commands 33, 34 and 41 to 49
  // do nothing.
  ZoSimpleVek *single = selected.size() == 1 ? selected.front() : nullptr;
  // Each selected vek that is still selected when its turn comes.
  auto eachSelected = [&](auto action) {
    // An action may remove a later vek from the selection. The list is searched by pointer first,
    // so a vek that has left it is not touched by the second test.
    for (ZoSimpleVek *vek : selected)
      if (selection->index(vek) >= 0 && vek->isSelected()) action(vek);
  };
  switch (command) {
    case 27: {
      // Takes the first selected vek, else the front top-level vek; the notice appears only on an
      // empty desk top.
      ZoSimpleVek *vek = selected.empty() ? nullptr : selected.front();
      if (!vek) {
        const std::vector<ZoSimpleVek *> top = topLevelVeks(this);
        vek = top.empty() ? nullptr : top.front();
      }
      if (vek)
        vek->call_menu_action(27);
      else
        ZONotice("ZoPrint", 2);
      return;
    }
    case 31:
      if (UndoBuffer *u = vekManager_ ? vekManager_->getUndoBuffer() : nullptr) u->Undo();
      return;
    case 32:
      if (UndoBuffer *u = vekManager_ ? vekManager_->getUndoBuffer() : nullptr) u->Redo();
      return;
    case 33:
    case 34:
      if (!single) return;
      if (ZoVekView *view = single->get_view(); view && GetCommon()) {
        NxRectangle *r = view->GetRegion();
        // The pointer is put at the middle of the view before the action starts: a view of 200 by
        // 80 gives 100, 40.
        if (r) GetCommon()->GetMouse()->SetMouseCursorXY(view, int(r->Width() / 2), int(r->Height() / 2));
      }
      single->call_menu_action(command);
      return;
    case 35:
      eachSelected([](ZoSimpleVek *vek) {
        const char *kind = vek->get_class_name();
        bool skip;
        // Anchor veks are passed on without looking at protection bit 16, which guards the other
        // kinds.
        if (CompareStringA(kind, "ZoAnchorVek") || CompareStringA(kind, "ZoSysAnchorVek")) {
          skip = false;
        } else if (CompareStringA(kind, "ZoIconVek") || CompareStringA(kind, "ZoDynamicLoadVek")) {
          // Guarded by the vek it stands for; a bare icon vek is never deleted here.
          ZoSimpleVek *stood = represented_vek(vek);
          skip = stood ? stood->isProtected(16) != 0 : CompareStringA(kind, "ZoIconVek") != 0;
        } else {
          skip = vek->isProtected(16) != 0;
        }
        if (!skip) vek->call_menu_action(35);
      });
      ChangeVekProperty();
      return;
    case 36:
      AllSelectVek(nullptr);
      ChangeVekProperty();
      return;
    case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 48: case 49:
      if (single) single->call_menu_action(command);
      return;
    case 61: case 62: case 64: case 86: case 88:
      eachSelected([command](ZoSimpleVek *vek) { vek->call_menu_action(command); });
      return;
    case 78:
      for (ZoSimpleVek *vek : selected)
        if (!TOOLSOpenInspector(NxGWrap::GetBaseWindowHandle(), vek)) break;
      return;
    case 79:
      for (ZoSimpleVek *vek : selected) {
        const char *kind = vek->get_class_name();
        if (CompareStringA(kind, "ZoIconVek") || CompareStringA(kind, "ZoDynamicLoadVek") ||
            CompareStringA(kind, "ZoAnchorVek") || CompareStringA(kind, "ZoSysAnchorVek"))
          continue;
        if (!TOOLSOpenConnector(NxGWrap::GetBaseWindowHandle(), vek)) break;
      }
      return;
    case 80:
      if (!selected.empty()) selected.front()->call_menu_action(80);
      return;

    case 81:
    case 82: {
      std::string file = systemHelpFile();
      if (file.empty()) return;
      char empty[1] = {0};
      // Command 81 passes a null keyword and 82 an empty one. The local array exists because the
      // call takes a writable pointer.
      NxPopupOnlineHelp(file.data(), command == 82 ? empty : nullptr);
      return;
    }
    case 85:
      NxPopupOnlineHelp(nullptr, nullptr);
      return;
    case 87:
      NxAboutBox(-1);
      return;
    default:
      return;
  }
}

int ZoDeskTop::QuitDesktop(char ask) {
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  const bool runtime = env && env->IsRunTime();
  // A runtime environment is never asked and so goes straight to the teardown, as does a call with
  // ask 0.
  if (ask && !runtime) {
    // Copied: the title's lookup replaces the catalogue's current message.
    const char *found = GetZOMessage("ZoDeskTop", 1);
    const std::string text = found ? found : "";
    found = GetZOMessage("ZoDeskTop", 2);
    const std::string title = found ? found : "";
    NxMessage box;
    constexpr int kYesNoCancel = 1 | 2 | 4;
    constexpr unsigned kQuestionIcon = 32;
    const int answer = box.Message(text.c_str(), title.c_str(), kYesNoCancel, kQuestionIcon);
    if (answer == 1) {
      // A snapshot that fails stops the quitting with everything still in place, so no work is
      // lost.
      if (!snapshot()) return 0;
    } else if (answer != 2) {
      return 0;
    }
  }
  DestroyView();
  return 1;
}

void ZoDeskTop::DestroyView() {
  // Makes a second call harmless, since the buffer is nulled below.
  if (!deleteBuffer_) return;
  ChangeCursor(15);
  Hide();
  // Runs before the purge, so veks that destroy() puts into the delete buffer go in the same
  // teardown.
  for (ZoSimpleVek *vek : topLevelVeks(this))
    if (vek->impl && !vek->impl->destroyed) vek->destroy();
  IsVekDeletingFlag() = 1;
  purgeDeleteBuffer(false);
  IsVekDeletingFlag() = 0;
  ResetCursorEx();
  // Destroying a window sends it messages at once, and the handlers use the buffers and managers,
  // so these are freed only afterwards.
  if (HWND w = NxGWrap::GetBaseWindowHandle(); w && pf::isWindow(w)) pf::destroyWindow(w);
  FreeString(&runtimeTitle_);
  FreeString(&GetSnapFileName());
  delete deleteBuffer_;
  deleteBuffer_ = nullptr;
  delete structureBuffer_;
  structureBuffer_ = nullptr;
  delete vekManager_;
  vekManager_ = nullptr;
  delete classManager_;
  classManager_ = nullptr;
  freePrintHolder(print_);
  print_ = nullptr;
}



