// The desktop's commands: the menu bar, the context menus and the toolbar.
#include "desktop/CZODoc.h"
#include "desktop/CZOMainFrame.h"
#include "desktop/CZOView.h"
#include "desktop/CommandEnable.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/Generators.h"
#include "desktop/ToolsFacade.h"
#include "desktop/ZoBenchResource.h"
#include "desktop/ZoLaunchers.h"
#include "desktop/ZoToolBar.h"
#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoOptions.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZOMessage.h"
#include "platform/dialog/dialog.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "platform/file/pathmap.h"
#include "platform/qt/menuqt.h"
#include "platform/qt/qtstring.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxTimer.h"

#include <QMenu>
#include <QMenuBar>

#include <map>

namespace {

// One table entry: the command code that PreCommandMessage and CommandCode work with, and whether
// OnCommand lets go of the left button before it runs the command.
struct Command {
  int code;
  bool release;
};

// Menu and toolbar ids and their command codes.
const std::map<UINT, Command> &commands() {
  // Two ids may share a code, so the table cannot be read backwards: 57634 and 35345 both carry
  // 33, 35316 and 35352 both carry 34. OnCommand therefore switches on the id, and a new id needs
  // an entry here as well as a case there, or it is dropped at the lookup.
  static const std::map<UINT, Command> table = {
      {35324, {111, true}}, {35325, {112, true}}, {35328, {26, true}},  {35329, {114, true}},
      {35312, {20, true}},  {35326, {21, true}},  {35330, {24, true}},  {35331, {25, true}},
      {57606, {28, false}}, {35327, {27, true}},  {35320, {115, false}}, {35322, {116, false}},
      {57643, {31, true}},  {57644, {32, true}},  {57634, {33, true}},  {35316, {34, true}},
      {35308, {35, false}}, {35304, {36, false}}, {35309, {47, false}}, {35319, {48, false}},
      {35318, {63, false}}, {35306, {64, false}}, {35307, {61, false}}, {35313, {62, false}},
      {35305, {46, false}}, {35314, {89, false}}, {35377, {141, false}}, {35371, {142, false}},
      {59392, {74, false}}, {59393, {75, false}}, {35354, {41, false}}, {35355, {42, false}},
      {35356, {43, false}}, {35358, {44, false}}, {35368, {161, false}}, {35366, {78, false}},
      {35361, {79, false}}, {35364, {80, false}}, {35369, {76, false}}, {35370, {166, false}},
      {35360, {167, false}}, {35367, {168, false}}, {35359, {169, false}}, {35362, {170, false}},
      {35363, {171, false}}, {35333, {181, true}}, {35310, {91, false}}, {35315, {92, false}},
      {35345, {33, false}}, {35352, {34, false}}, {35346, {86, false}}, {35349, {88, false}},
  };
  return table;
}

bool hasVisibleVeks(const CZOView *view) { return view->GetVekCount() > 0; }

// Null stands both for a missing list and for an empty one, so callers need a single test.
ZoSimpleVek *firstSelected(const CZOView *view) {
  ZoVekList *list = view->GetSelectedVekList();
  return list && list->length() ? list->at(0) : nullptr;
}

}  // namespace

int CZOView::CommandCode(UINT id) {
  auto it = commands().find(id);
  return it == commands().end() ? -1 : it->second.code;
}

// Takes a command code, not a menu id. The two switches are independent: code 31 passes only the
// first, 25 only the second and 33 both, so a new code has to be considered for each.
void CZOView::PreCommandMessage(UINT code) {
  switch (code) {
    case 20: case 21: case 24: case 26: case 27: case 29: case 31: case 32: case 33: case 34: case 35:
    case 36: case 78: case 79: case 80: case 89: case 111: case 112: case 161:
      if (CZOMainFrame *f = Frame()) f->OnTBXCancel();
      break;
    default: break;
  }
  // After these a delete can no longer be undone.
  switch (code) {
    case 24: case 25: case 26: case 27: case 29: case 33: case 34: case 41: case 43: case 46: case 80: case 99:
    case 111: case 112: case 114: case 115: case 116: case 161:
      if (ZoDeskTop *d = TheDeskTop())
        if (ZoVekManager *m = d->get_vekmanager())
          if (UndoBuffer *u = m->getUndoBuffer()) u->RealDeleteVek();
      break;
    default: break;
  }
}

// Runs one command by its id. An unknown id returns before anything is touched; for a known one
// the preparation and the button release have already happened when a missing desk top ends the
// call.
void CZOView::OnCommand(UINT id) {
  auto it = commands().find(id);
  if (it == commands().end()) return;
  const int code = it->second.code;
  PreCommandMessage(static_cast<UINT>(code));
  if (it->second.release) ReleaseLeftButton();
  ZoDeskTop *d = TheDeskTop();
  if (!d) return;
  switch (id) {
    case 35324:  // new desktop
      // A zero from SaveOnDesktop leaves the desktop as it is. Otherwise the order counts: clear,
      // set up anew, paint, and only then fit the scroll bars to the new content.
      if (SaveOnDesktop()) {
        d->ClearOnDeskTop();
        DesktopInitialize();
        pf::updateWindow(Window());
        SetScroll();
      }
      return;
    case 35325:  // open desktop
      // The desktop is cleared only once a file has been chosen: a cancelled
      // dialog leaves the user's desktop as it was.
      if (SaveOnDesktop() && FileOpenDesktop() == 0) DesktopInitialize();
      // Of FileOpenDesktop's answers only 0 leaves an emptied desktop to set up; 1 has filled it
      // and -1 has not touched it. The scroll bars are refitted in each case.
      SetScroll();
      return;
    case 35328:
      if (!snapshotFile_.empty()) d->snapshot(snapshotFile_.data());
      else FileSaveDesktopAs();
      return;
    case 35329: FileSaveDesktopAs(); return;
    case 35326: FileOpenVek(); SetScroll(); return;
    case 35330:
      if (ZoSimpleVek *first = firstSelected(this)) {
        if (!GetFileName().empty()) FileSaveVek(first);
        else FileSaveVekAs(first);
      }
      return;
    case 35331:
      if (ZoSimpleVek *first = firstSelected(this)) FileSaveVekAs(first);
      return;
    case 35320: ZoOCXConverter(GetSelectedVekList()); return;
    case 35322: ZoEXEConverter(GetSelectedVekList()); return;
    case 57606:
      if (ZoPrintInf *info = ZoDeskTop::get_printinfo()) {
        NxPageSetWindow window(info);
        window.Open(nullptr);
      }
      return;
    case 35327: d->pulldown_menu_action(27); return;
    case 57643: d->pulldown_menu_action(31); SetScroll(); return;
    case 57644: d->pulldown_menu_action(32); SetScroll(); return;
    // Set ahead of the action, so that code running inside the call already finds the mark.
    case 57634: pendingOperation_ = 1; d->pulldown_menu_action(33); return;
    case 35316: pendingOperation_ = 1; d->pulldown_menu_action(34); return;
    case 35308: d->pulldown_menu_action(35); SetScroll(); return;
    case 35304: d->pulldown_menu_action(36); return;
    case 35309: d->pulldown_menu_action(47); return;
    case 35319: d->pulldown_menu_action(48); return;
    case 35318: {
      // Raises each vek still in the list when reached, the first selected first.
      ZoVekList *list = GetSelectedVekList();
      if (!list) return;
      // The pointers are copied first because raising a vek may change the selection list under a
      // loop that indexes it. The index test then skips a vek that has left the list before its
      // pointer is used.
      std::vector<ZoSimpleVek *> veks;
      for (unsigned i = 0; i < list->length(); ++i) veks.push_back(list->at(static_cast<int>(i)));
      for (ZoSimpleVek *vek : veks)
        if (list->index(vek) >= 0) vek->raise();
      return;
    }
    case 35306: d->pulldown_menu_action(64); return;
    case 35307:
      if (ZoSimpleVek *first = firstSelected(this)) {
        // The hooks go out before action 61, while the vek is still as it was; the pointer is not
        // used again after the action.
        UserHooksToPasted(first, 1);
        d->pulldown_menu_action(61);
        ChangeVekProperty();
        SetScroll();
      }
      return;
    case 35313: d->pulldown_menu_action(62); ChangeVekProperty(); SetScroll(); return;
    case 35305: {
      ZoSimpleVek *first = firstSelected(this);
      // The type goes by the class name's beginning: only a real icon stands
      // for another vek.
      if (first && GetType() == kIcon)
        if (auto *icon = dynamic_cast<ZoIconVek *>(first)) first = icon->get_vek();
      // Catches an empty selection and also an icon that has no vek behind it.
      if (!first) return;
      // An anchor stands for a file: a vek never saved is saved first.
      if (!first->get_load_path() && !FileSaveVekAs(first)) {
        // Without a completed save the vek goes back to having no file: its identity is dropped
        // and its load path is null, so the next attempt asks for a name again.
        ResetVekID(first);
        first->set_load_path(nullptr);
        return;
      }
      // Sent to the vek itself and not through the desk top, because for an icon the vek meant
      // here is the one behind it, not the selected one.
      first->menu_action(46);
      return;
    }
    case 35314: VekPropertySheet(); return;
    // An answer of 0 or below counts as closed, so the box is opened. The -1 passed in is a
    // toolbox kind, not an error value.
    case 35377: SetToolBox(-1, IsToolBox(-1) > 0 ? 0 : 1); return;
    case 35371: SetToolBox(8, IsToolBox(8) > 0 ? 0 : 1); return;
    case 59392: SetToolBar(!IsToolBar()); return;
    case 59393: SetStatusBar(!IsStatusBar()); return;
    case 35354: d->pulldown_menu_action(41); return;
    case 35355: d->pulldown_menu_action(42); return;
    case 35356:
      // The message is sent, not posted, so it has been dealt with in full before action 43
      // starts.
      pf::sendMessage(Window(), pf::msg::Command, 2, 0);
      d->pulldown_menu_action(43);
      return;
    case 35358: d->pulldown_menu_action(44); return;
    case 35368: SwitchOperationalMode(); return;
    case 35366:
      // When the command comes from a context menu, ContextPopupMenu is still waiting for it to
      // return. The flag tells it to leave the vek selected and to skip its refresh of the
      // property window.
      KeepSelection() = 1;
      // With veks on the desktop but none selected, the inspector is opened directly without a
      // vek; a selection or an empty desktop goes through action 78.
      if (hasVisibleVeks(this) && GetSelectedVekCount() == 0) TOOLSOpenInspector(Window(), nullptr);
      else d->pulldown_menu_action(78);
      return;
    case 35361: KeepSelection() = 1; d->pulldown_menu_action(79); return;
    case 35364:
      if (hasVisibleVeks(this) && GetSelectedVekCount() == 0) TOOLSOpenDocumentor(Window(), nullptr);
      else d->pulldown_menu_action(80);
      return;
    case 35369: {
      std::string library = VekLoaderFileSelect();
      if (!library.empty()) d->CreateVekLoader(library.data());
      return;
    }
    case 35370: SelectToolbox(this); return;
    case 35360: SelectCompToolbox(this); return;
    case 35367: SetVekRegister(this); return;
    case 35359: SetCompVekRegister(this); return;
    case 35362: SetDataRegister(this); return;
    case 35363: DoModalDtpProperty(this); ChangeVekProperty(); return;
    case 35333: {
      const std::string title = GetResourceString(35140);
      if (const char *name = DoModalSelectList(this, title.c_str())) {
        std::string manual(name);
        if (!OpenManual(manual.data())) ZONotice("manual", 1);
      }
      return;
    }
    case 35312: {
      const std::string title = GetResourceString(35141);
      const char *name = DoModalSelectList(this, title.c_str());
      if (name) {
        // The selector answers the class to make, or the library whose sample was chosen.
        std::string chosen(name);
        // CheckLoadTarget tells the selector's two kinds of answer apart: nonzero takes the text
        // as a class to make, 0 as a library whose sample is opened. Each failure has its own
        // notice.
        if (CheckLoadTarget()) {
          if (!CreateVek(chosen.data())) ZONotice("NxFile", 25, chosen.c_str());
        } else if (!OpenSample(chosen.data())) {
          ZONotice("manual", 2);
        }
      }
      SetScroll();
      return;
    }
    case 35310:
    case 35315:
    case 35345:
    case 35352:
      if (ZoSimpleVek *first = firstSelected(this)) {
        // The vek is fetched before it is deselected, since afterwards the list need not hold it
        // any more. The code from the table is what it receives, 91 for id 35310 for example.
        first->deselect();
        pendingOperation_ = 1;
        first->menu_action(code);
      }
      return;
    case 35346: d->pulldown_menu_action(86); return;
    case 35349: d->pulldown_menu_action(88); SetScroll(); return;
    default: return;
  }
}

int CZOView::VekPropertySheet() {
  ZoVekList *list = GetSelectedVekList();
  if (!list) return 0;
  KeepSelection() = 1;
  return SetVekProperty(list, nullptr, 1);
}

// Switches the menu bar's entries from the third on, except the one at index 4. With seven
// entries, 2, 3, 5 and 6 change while 0, 1 and 4 keep their state; a bar with fewer than three is
// left alone.
void CZOView::SetRunTimeMenu(int on) {
  CZOMainFrame *f = Frame();
  if (!f) return;
  QList<QAction *> items = f->menuBar()->actions();
  if (items.size() < 3) return;
  for (int i = 2; i < items.size(); ++i)
    if (i != 4) items[i]->setEnabled(!on);
}

// Toggles between design and run time. The flag on the desk top changes first, so that the tools,
// toolboxes and menus handled afterwards already see the new mode; the veks and the environment
// are told last.
void CZOView::SwitchOperationalMode() {
  ZoDeskTop *d = TheDeskTop();
  CZOMainFrame *f = Frame();
  if (!d) return;
  if (d->IsRuntime()) {
    d->IsRuntime() = 0;
    for (int kind : {-1, 8}) {
      ZoToolBox *box = f ? f->GetToolBox(kind) : nullptr;
      // The lowest bit of the box's info remembers that entering run time closed it. Only such a
      // box is shown again, and the decrement then clears just that bit, 5 becoming 4; a box the
      // user had closed stays closed.
      if (box && (box->ToolBoxInfo() & 1)) {
        SetToolBox(kind, 1);
        --box->ToolBoxInfo();
      }
    }
    SetRunTimeMenu(0);
    if (f) f->setWindowTitle(pf::toQString(d->GetTitle() ? d->GetTitle() : ""));
    AppNeedExitNotify() = 0;
  } else {
    d->IsRuntime() = 1;
    TOOLSAllClose();
    EndVekProperty();
    for (int kind : {-1, 8}) {
      ZoToolBox *box = f ? f->GetToolBox(kind) : nullptr;
      if (box && IsToolBox(kind)) {
        SetToolBox(kind, 0);
        ++box->ToolBoxInfo();
      }
    }
    SetRunTimeMenu(1);
    const char *title = d->RuntimeTitle();
    if (f) f->setWindowTitle(pf::toQString(title && *title ? std::string(title) : GetResourceString(35163)));
    AppNeedExitNotify() = 1;
  }
  // Read back after the switch: 1 on entering run time, 0 on leaving it. Each vek gets the address
  // of this local, so the value is theirs only during the call.
  char flag = d->IsRuntime();
  ZoVekList *all = new ZoVekList;
  d->GetAllVekList(&all, nullptr);
  for (unsigned i = 0; i < all->length(); ++i) all->at(static_cast<int>(i))->post_userhooks(ZOOPERATIONTYPE(32), &flag);
  delete all;
  if (ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr) env->SetRunTimeMode(flag);
}

// Shows the menu, waits for the choice and sends it as a command to the view's window. The send
// returns only when the command is finished, so ContextPopupMenu can clean up behind it.
void CZOView::trackContextMenu(pf::Menu *menu, QPoint client) {
  // The items take their states as the menu and each of its sub menus opens;
  // without a menu bar no enabling runs.
  CZOMainFrame *frame = Frame();
  std::vector<QMetaObject::Connection> links;
  if (frame && frame->HasMenu()) {
    std::vector<QMenu *> menus{pf::qmenuOf(menu)};
    // Walked by index because sub menus are appended during the loop, which would invalidate
    // iterators. In this way menus nested at any depth are reached.
    for (std::size_t i = 0; i < menus.size(); ++i)
      for (QAction *a : menus[i]->actions())
        if (a->menu()) menus.push_back(a->menu());
    for (QMenu *m : menus)
      links.push_back(QObject::connect(m, &QMenu::aboutToShow, m, [this, frame, m] {
        MenuPopupEnabling(frame, m);
        UpdateMenuItems(m);
      }));
  }
  const QPoint screen = mapToGlobal(client - QPoint(1, 1));
  bool ok = false;
  const unsigned chosen = pf::trackPopupMenu(menu, pf::Point{screen.x(), screen.y()}, Window(), nullptr, &ok);
  // The links hold this call's frame pointer and the menus outlive the call, so they are cut here;
  // otherwise each opening would add another set of handlers.
  for (auto &l : links) QObject::disconnect(l);
  if (frame) frame->repaint();
  TOOLSUpdateWindow();
  if (chosen) pf::sendMessage(Window(), pf::msg::Command, chosen, 0);
}

void CZOView::ContextPopupMenu(QPoint point) {
  ZoDeskTop *d = TheDeskTop();
  if (!d) return;
  unsigned sx = 0, sy = 0;
  d->GetScrollPosition(&sx, &sy);
  // Adding the scroll position turns the client point into a desktop one: (30, 40) scrolled by
  // (100, 0) looks at (130, 40). A point with a coordinate of 0 or less finds no vek and gets the
  // desktop's menu.
  ZoSimpleVek *vek = point.x() > 0 && point.y() > 0 ? GetVekFromPoint(point.x() + int(sx), point.y() + int(sy)) : nullptr;
  if (!vek) {
    ContextPopupKind() = 0;
    d->CurrentMode() |= 0x40;
    trackContextMenu(desktopMenu_, point);
    d->CurrentMode() &= ~0x40;
    ContextPopupKind() = -1;
    return;
  }
  // A member of a group gives way to the vek at the group's top, whose depth is 0. If the chain of
  // parents breaks off earlier, no menu is shown.
  while (vek->get_groupDepth() != 0) {
    if (!vek->get_parent()) return;
    vek = vek->get_parent();
  }
  const int type = GetType(vek);
  // This return must stay ahead of the mode bit 0x40 and the popup kind, which are undone only at
  // the end of the method.
  if (type == kOle || vek->isProtected(0x100)) return;
  pf::Menu *menu = type == kOrdinary ? vekMenu_ : iconMenu_;
  const int kind = type == kOrdinary ? 1 : 2;
  if (d->RaiseMode()) vek->raise();
  vek->select(1);
  d->CurrentMode() |= 0x40;
  ContextPopupKind() = kind;
  bool shown = false;
  // An ordinary vek may show a menu of its own; the view's menu is used only when it did not.
  if (type == kOrdinary) shown = vek->popup_vek_menu(point.x() + int(sx) - 1, point.y() + int(sy) - 1);
  if (!shown && menu) trackContextMenu(menu, point);
  d->CurrentMode() &= ~0x40;
  ContextPopupKind() = -1;
  ZoVekList *selection = GetSelectedVekList();
  // The command may have removed the vek, so the pointer is looked up in the selection before it
  // is used. The flag is then consumed, so that it does not carry over to the next menu.
  if (selection && selection->index(vek) >= 0 && KeepSelection() == 0) vek->deselect();
  if (KeepSelection() == 1) KeepSelection() = 0;
  else ChangeVekProperty();
}
