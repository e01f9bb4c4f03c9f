// The command-enable table: one entry per command code, from which every
// menu item, context-menu item and toolbar button of the desktop takes its
// state, recomputed from the selection and the desk top before menus open.
#include "desktop/CommandEnable.h"

#include "desktop/CZOMainFrame.h"
#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ZoToolBar.h"
#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstring>

namespace {

constexpr int kEntries = 200;
// The two halves are not strictly separate: DefaultMainEnable also writes entries below 100, such
// as 20, 31 and 74, which DefaultVekEnable clears. When both are needed, the vek half must be
// computed first.
int table[kEntries];
char vekMenuBytes[100];
// Raised by MenuPopupEnabling only around the menu bar's recomputation; it decides whether
// DefaultVekEnable lets the selected vek adjust its own entries.
char deskTopCall = 0;

// The first six bits follow the menu bar's positions, as MenuPopupEnabling passes 1u << i: the
// second menu, i = 1, gives 0x02, kEdit. kVekMenu lies beyond them and is reached through the
// context-menu masks.
constexpr UINT kFile = 0x01, kEdit = 0x02, kView = 0x04, kRelation = 0x08, kTools = 0x10, kHelp = 0x20,
               kVekMenu = 0x40;

// The vek an icon or dynamic-load vek stands for (a dynamic-load vek is an
// icon whose vek may not be loaded yet).
ZoSimpleVek *representedVek(ZoSimpleVek *vek) {
  // Null has two meanings, which callers must allow for: the vek is no icon, or the icon has no
  // vek at the moment.
  auto *icon = dynamic_cast<ZoIconVek *>(vek);
  return icon ? icon->get_vek() : nullptr;
}

// The search starts with the given vek itself, not with its parent.
bool ancestorHasOutput(ZoSimpleVek *vek) {
  for (ZoSimpleVek *v = vek; v; v = v->get_parent())
    if (v->get_output()) return true;
  return false;
}

}  // namespace

int CZOView::IsEnable(UINT code) const { return code < kEntries ? table[code] : 0; }

// Returns 1 only for a real change; an unknown code and an unchanged value both give 0.
int CZOView::Enable(UINT code, int value) {
  if (code >= kEntries || table[code] == value) return 0;
  table[code] = value;
  return 1;
}

// Clears the vek half whatever the mask, then turns on the entries of the requested groups, so
// entries outside the mask end up 0. The result is the shared table itself, not a copy, and the
// next recomputation overwrites it.
int *CZOView::DefaultVekEnable(UINT mask) {
  for (int i = 0; i < 100; ++i) table[i] = 0;
  const int N = GetVekCount();
  if (N == 0) return table;
  ZoDeskTop *d = TheDeskTop();
  const bool R = d && d->IsRuntime();
  const int S = GetSelectedVekCount();
  ZoVekList *list = GetSelectedVekList();
  // F is the first selected vek and stands for the whole selection. Tests that dereference it
  // first require S == 1, so the count and the list must agree. With nothing selected T and P are
  // 0, and because a set bit in P forbids a command, entries such as 27 and 89 are then not held
  // back by it.
  ZoSimpleVek *F = list && list->length() ? list->at(0) : nullptr;
  const int T = F ? GetType(F) : 0;
  const std::uint32_t P = F ? F->get_protection2() : 0;
  ZoSimpleVek *G = (T == kDynamicLoad || T == kIcon) && F ? representedVek(F) : nullptr;
  auto prot = [this](long bits) { return IsSelectedVekProtected(bits) != 0; };
  auto typeIn = [this](std::initializer_list<VekType> types) {
    for (VekType t : types)
      if (IfTypeInSelectedList(t)) return true;
    return false;
  };
  // Can only turn an entry on; a false condition relies on the clearing above to leave 0.
  auto set = [](int code, bool on) {
    if (on) table[code] = 1;
  };

  if (mask & kFile) {
    bool save = false;
    if (S == 1 && !R) {
      // For an icon both the icon and the vek it stands for must permit saving. If that vek is not
      // loaded, G is null and saving stays off.
      if (T == kDynamicLoad || T == kIcon) save = G && !G->isProtected(0x20) && !prot(0x20);
      else save = !prot(0x20);
    }
    set(24, save);
    set(25, save);
    set(27, !(P & 0x1));
  }
  if (mask & kEdit) {
    // Unlike saving, a missing G does not forbid here: only a represented vek that is present and
    // protected makes this false.
    const bool g4 = !((T == kDynamicLoad || T == kIcon) && G && G->isProtected(0x4));
    set(33, S == 1 && !R && !prot(0x4) && g4);
    set(34, S == 1 && !R && (T == kOrdinary || T == kOle) && !cmpvek(F, "ZoTableVek") && !prot(0x8));
    set(61, S >= 1 && !R && !(P & 0x80) && typeIn({kOrdinary, kOle}));
    set(62, S >= 1 && !R && !(P & 0x100) && typeIn({kDynamicLoad, kIcon, kAnchor, kSysAnchor}));
    // Matters only for a single selection. With two or more veks selected, entry 35 is on outside
    // runtime without a protection test.
    const bool g10 = !((T == kDynamicLoad || T == kIcon) && G && G->isProtected(0x10));
    set(35, !R && (S > 1 || (S == 1 && !prot(0x10) && g10)));
    set(63, !R && S >= 1 && (S != 1 || !(P & 0x20)));
    set(64, !R && S >= 1 && (S != 1 || !(P & 0x40)));
    // One child without a horizon vek is enough, so the loop stops at the first; a vek whose
    // children all have one leaves entry 47 off.
    bool group = false;
    if (S == 1 && !R && !(P & 0x8) && F->get_children()) {
      ZoVekList *children = F->get_children();
      for (unsigned i = 0; i < children->length() && !group; ++i)
        if (!children->at(static_cast<int>(i))->get_horizon_vek()) group = true;
    }
    set(47, group);
    set(48, S == 1 && !R && !(P & 0x10) && IsGrouped());
    const bool anchor = S == 1 && !R && !(P & 0x200) && (T == kOrdinary || T == kOle || T == kIcon);
    set(46, anchor);
    set(49, anchor);
    set(89, !R && !(P & 0x400));
  }
  if (mask & kRelation) {
    if (S == 1 && !R) {
      const bool visible = F->get_view() && F->get_view()->IsVisible();
      // The model is looked for in the vek an icon stands for, while parent, slot and visibility
      // are taken from F itself. A dynamic-load vek gets no target, which keeps entry 41 off.
      ZoSimpleVek *target = T == kIcon ? G : (T == kOrdinary || T == kOle ? F : nullptr);
      ZoSimpleVek *parent = F->get_parent();
      set(41, !(P & 0x800) && visible && target && parent && !parent->isProtected(0x80) && target->get_model() &&
                  target->get_model()->get_slotsize() > 0 && ancestorHasOutput(parent));
      set(42, !(P & 0x1000) && visible && parent && F->get_slotname() && F->get_datalink_parent());
      set(43, !(P & 0x2000) && (T == kOrdinary || T == kOle) && N > 1 && F->get_output());
      // Needs at least one dependent of F's model that has F as its horizon vek and is not
      // delete-hidden. The dependents list may be null, which counts as none.
      bool release = false;
      if (!(P & 0x4000) && F->get_model()) {
        ZoVekList *users = F->get_model()->get_dependents();
        for (unsigned i = 0; users && i < users->length() && !release; ++i) {
          ZoSimpleVek *u = users->at(static_cast<int>(i));
          if (u->get_horizon_vek() == F && !u->isDeleteHide()) release = true;
        }
      }
      set(44, release);
    }
  }
  // The 0x20000 bit counts only when one vek is selected: with S = 2 entry 78 is on outside
  // runtime even if the first vek has the bit.
  if (mask & kTools) {
    set(78, !R && (S != 1 || !(P & 0x20000)));
    set(79, !R && S >= 1 && typeIn({kOrdinary, kOle}) && !(S == 1 && (P & 0x20000)));
    set(80, !R && !(S == 1 && (P & 0x20000)));
  }
  if (mask & kVekMenu) {
    set(91, S == 1 && !R && !prot(0x1));
    set(92, S == 1 && !R && !prot(0x2));
    set(86, S == 1 && !R && !(P & 0x40000));
    set(88, S == 1 && !R && !(P & 0x40000));
  }
  // A vek class may enable or disable its own entries while a menu of the
  // menu bar opens.
  if (deskTopCall && S == 1 && F->get_menu()) F->set_menu_state();
  return table;
}

// Clears only 100 to 199. The entries it owns below 100 are assigned in both directions when their
// group is in the mask and otherwise keep their value, so a later DefaultVekEnable would wipe
// them.
int *CZOView::DefaultMainEnable(UINT mask) {
  for (int i = 100; i < kEntries; ++i) table[i] = 0;
  ZoDeskTop *d = TheDeskTop();
  const bool R = d && d->IsRuntime();
  const int N = GetVekCount();
  ZoVekList *list = GetSelectedVekList();
  ZoSimpleVek *F = list && list->length() ? list->at(0) : nullptr;
  const std::uint32_t P = F ? F->get_protection2() : 0;
  if (mask & kFile) {
    for (int code : {111, 112, 20, 21, 28}) table[code] = !R;
    table[26] = table[114] = !R && N > 0;
    // The generators want exactly one selected vek that may be saved.
    const bool convertible = list && list->length() == 1 && !F->isProtected(0x20);
    table[115] = !R && !(P & 0x2) && convertible;
    table[116] = !R && !(P & 0x4) && convertible;
    // On in runtime as well, unlike the other entries of this group.
    table[29] = 1;
  }
  if (mask & kEdit) {
    table[31] = CanUndo();
    table[32] = CanRedo();
    table[36] = N > 0 && !R;
  }
  if (mask & kView) {
    // These four hold whether a bar is shown, not whether the command is allowed; CommandState
    // reads them as check marks.
    if (!R) {
      table[141] = IsToolBox(-1);
      table[142] = IsToolBox(8);
      table[74] = IsToolBar();
      table[75] = IsStatusBar();
    }
  }
  if (mask & kTools) {
    table[161] = R ? 1 : 0;
    for (int code : {76, 166, 167, 168, 169, 170, 171}) table[code] = !R;
  }
  if (mask & kHelp) {
    for (int code : {181, 182, 87}) table[code] = !R;
  }
  return table;
}

namespace {
// Either link may be absent, the desk top or its vek manager; the callers then report that nothing
// can be undone or redone.
UndoBuffer *undoBuffer() {
  ZoDeskTop *d = TheDeskTop();
  ZoVekManager *m = d ? d->get_vekmanager() : nullptr;
  return m ? m->getUndoBuffer() : nullptr;
}
}  // namespace

int CZOView::CanUndo() const {
  UndoBuffer *u = undoBuffer();
  return u && u->UndoP() ? 1 : 0;
}
int CZOView::CanRedo() const {
  UndoBuffer *u = undoBuffer();
  return u && u->RedoP() ? 1 : 0;
}

// Starts from enabled, so a command that no rule covers stays usable. Entries that carry a check
// mark are left enabled whatever their value.
void CZOView::CommandState(UINT id, bool *enabled, bool *checked, bool *checkable) const {
  *checked = false;
  *checkable = false;
  *enabled = true;
  if ((id >= 4096 && id <= 4125) || (id >= 4224 && id <= 4233)) {
    // The first range runs in threes, of which two are handled: 4096 and 4097 are disabled in
    // runtime, 4098 stays enabled. In the second range only 4224 is handled.
    const bool handled = id == 4224 || (id <= 4125 && ((id - 4096) % 3 == 0 || (id - 4096) % 3 == 1));
    ZoDeskTop *d = TheDeskTop();
    if (handled) *enabled = !(d && d->IsRuntime());
    return;
  }
  // A negative code means the id has no table entry; testing it first also keeps it from turning
  // into a huge unsigned index.
  const int code = CommandCode(id);
  if (code < 0 || id == 35346 || id == 35349) return;  // no update handler: always enabled
  switch (code) {
    case 141:
    case 142:
    case 74:
    case 75:
      *checkable = true;
      *checked = IsEnable(static_cast<UINT>(code)) != 0;
      return;
    case 161:
      *checkable = true;
      *checked = IsEnable(161) != 0;
      return;
    default: *enabled = IsEnable(static_cast<UINT>(code)) != 0;
  }
}

void CZOView::UpdateMenuItems(QMenu *menu) {
  if (!menu) return;
  for (QAction *a : menu->actions()) {
    // Entries that open a submenu are skipped; its items are updated only when this is called for
    // that submenu.
    if (a->isSeparator() || a->menu()) continue;
    const UINT id = a->data().toUInt();
    bool enabled = true, checked = false, checkable = false;
    CommandState(id, &enabled, &checked, &checkable);
    a->setEnabled(enabled);
    if (checkable) {
      a->setCheckable(true);
      a->setChecked(checked);
    }
    // The toolbar button follows the menu item's check mark, so both show the same state after a
    // menu refresh.
    if (id == 35368) SetToolBarButton(35368, checked);
  }
}

// Tries the menu bar first and falls back to the context menu's kind only if no position matched.
// An unknown kind leaves the table as it was.
void MenuPopupEnabling(CZOMainFrame *frame, QMenu *popup) {
  CZOView *view = TheZOView();
  if (!view || !frame) return;
  // Lowered again before the context-menu branch, so a context menu never runs the vek's
  // set_menu_state from here.
  deskTopCall = 1;
  bool matched = false;
  const QList<QAction *> bar = frame->menuBar()->actions();
  for (int i = 0; i < 6; ++i) {
    if (i < bar.size() && bar[i]->menu() == popup) {
      view->DefaultVekEnable(1u << i);
      view->DefaultMainEnable(1u << i);
      matched = true;
    }
  }
  deskTopCall = 0;
  if (matched) return;
  // The masks combine groups: 0x12 is kEdit with kTools, 0x42 is kVekMenu with kEdit. Kind 2
  // computes the vek half first because that step clears entries the main half then fills, such as
  // 31 and 32.
  switch (CZOView::ContextPopupKind()) {
    case 0: view->DefaultMainEnable(0x12); break;
    case 1: view->DefaultVekEnable(~0u); break;
    case 2:
      view->DefaultVekEnable(0x42);
      view->DefaultMainEnable(0x02);
      break;
    default: break;
  }
}

char IsEnableMenu(UINT code) { return code < kEntries ? static_cast<char>(table[code]) : 0; }

char EnableMenu(UINT code, char value) {
  if (code >= kEntries || table[code] == value) return 0;
  table[code] = value;
  return 1;
}

// Without a view nothing is recomputed and the table is copied as it stands. The returned buffer
// is shared and overwritten by the next call.
char *DefaultVekEnableMenu() {
  if (CZOView *view = TheZOView()) view->DefaultVekEnable(~0u);
  for (int i = 0; i < 100; ++i) vekMenuBytes[i] = static_cast<char>(table[i]);
  return vekMenuBytes;
}

// Does not recompute, so the bytes are all 0 until DefaultVekEnableMenu has first run.
char *GetDefaultVekEnableMenu() { return vekMenuBytes; }

char &IsDeskTopCall() { return deskTopCall; }
