/*
 * Runs the desktop window: it turns mouse presses into drawing, moving, selecting or context menus
 * and hands other messages to the wrapper through NxCallback. Messages enter at CZOViewProc, pass
 * through WindowProc and reach handlers that work on the desk top returned by desk(). A press, its
 * moves and its release share OpMode() and the file-wide drawing flag, so the release has to end
 * what the press began. Releases, size changes and some scrolls finish in SetScroll, which chooses
 * the scroll bars. Other methods read or change the selection, bars, frame and titles, and mostly
 * answer zero or do nothing without them.
 */
#include "desktop/CZOView.h"

#include "desktop/CZODoc.h"
#include "desktop/CZOMainFrame.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/SnapshotNumbers.h"
#include "desktop/ToolsFacade.h"
#include "desktop/ZoBenchResource.h"
#include "desktop/ZoToolBar.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/model/ZoSimpleModel.h"
#include "platform/base/text.h"
#include "platform/qt/qtstring.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxView.h"
#include "wrapper/NxViewList.h"

#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"

#include <QApplication>
#include <QPointer>
#include <QEvent>
#include <QStatusBar>

namespace {

// Posted by OnPaint and handled in WindowProc; it puts off the choice of scroll bars until the
// left button is up.
constexpr unsigned kScrollToZero = 0x7FFD;
constexpr unsigned kLateDelete = 2;

// Process-wide state of the mouse modes and the context menus.
bool drawing = false;
bool contextMenuUp = false;
int popupKind = -1;
int keepSelection = 0;
// The drag detector.

bool isWrapperMenuCommand(UINT id) { return (id >= 4096 && id <= 4125) || (id >= 4224 && id <= 4233); }

}  // namespace

int &CZOView::ContextPopupKind() { return popupKind; }
int &CZOView::KeepSelection() { return keepSelection; }

// If the handle leads to no CZOView, the message still goes to the wrapper instead of being
// dropped.
LRESULT CZOViewProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam) {
  auto *view = dynamic_cast<CZOView *>(pf::widgetOf(window));
  if (!view) return NxCallback(window, message, wParam, lParam);
  return view->WindowProc(message, wParam, lParam);
}

// The window procedure is attached first, so messages caused by the later steps already arrive at
// WindowProc. The three menus belong to the view until its destructor destroys them.
CZOView::CZOView(CZODoc *document, QWidget *parent) : pf::WindowWidget(pf::newHandle(), parent), document_(document) {
  pf::adoptWidget(this, CZOViewProc);
  setObjectName(QStringLiteral("view"));
  vekMenu_ = zobench::LoadMenu(zobench::kVekMenuResource);
  iconMenu_ = zobench::LoadMenu(zobench::kIconMenuResource);
  desktopMenu_ = zobench::LoadMenu(zobench::kDesktopMenuResource);
  TheZOView() = this;
}

CZOView::~CZOView() {
  // The global pointer is cleared only if it still names this view, so destroying an old view does
  // not unhook a newer one.
  if (TheZOView() == this) TheZOView() = nullptr;
  for (pf::Menu *m : {vekMenu_, iconMenu_, desktopMenu_}) pf::destroyMenu(m);
}

// Gives null while the top-level window is not a CZOMainFrame, for instance when the view stands
// alone. The callers here test for that.
CZOMainFrame *CZOView::Frame() const { return dynamic_cast<CZOMainFrame *>(window()); }

ZoDeskTop *CZOView::desk() const { return TheDeskTop(); }

// The returned menu stays owned by the view and must not be destroyed by the caller; an unknown
// resource gives null.
pf::Menu *CZOView::ContextMenu(UINT resource) const {
  pf::Menu *m = resource == zobench::kVekMenuResource    ? vekMenu_
                : resource == zobench::kIconMenuResource ? iconMenu_
                : resource == zobench::kDesktopMenuResource ? desktopMenu_
                                                            : nullptr;
  return m;
}

namespace {
// The desk top takes the new desktop's grey as its background.
void paintNewDesktop(ZoDeskTop *d) {
  if (!d) return;
  NxColor grey(192, 192, 192);
  d->SetBackground(&grey);
}
}  // namespace

// ---- creation and the message map ----------------------------------------------

int CZOView::OnCreate() {
  NxCallback(Window(), pf::msg::Create, 0, 0);
  return 0;
}

void CZOView::OnInitialUpdate() {
  // The first desktop is a new desktop, in the grey of every later one; a
  // colour on the command line or a snapshot's own comes after.
  desktopColour_ = 0xC0C0C0;
  paintNewDesktop(desk());
}

bool CZOView::event(QEvent *e) {
  // The desk top's title is the frame's.
  if (e->type() == QEvent::WindowTitleChange) {
    if (CZOMainFrame *f = Frame()) f->setWindowTitle(windowTitle());
  }
  return pf::WindowWidget::event(e);
}

LRESULT CZOView::DefWindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  return NxCallback(Window(), message, wParam, lParam);
}

// Handlers that consume a message return 0 here, while anything unlisted falls through to the
// wrapper. The point is unpacked for every message but has meaning only for the mouse cases.
LRESULT CZOView::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  const QPoint p(pf::xFromLParam(lParam), pf::yFromLParam(lParam));
  const UINT flags = static_cast<UINT>(wParam);
  switch (message) {
    case pf::msg::LButtonDown: OnLButtonDown(flags, p); return 0;
    case pf::msg::MouseMove: OnMouseMove(flags, p); return 0;
    case pf::msg::LButtonUp: OnLButtonUp(flags, p); return 0;
    case pf::msg::LButtonDblClk: OnLButtonDblClk(flags, p); return 0;
    case pf::msg::RButtonDown: OnRButtonDown(flags, p); return 0;
    case pf::msg::RButtonUp:
    case pf::msg::RButtonDblClk: return 0;  // the right button never reaches the wrapper
    case pf::msg::Paint: OnPaint(); return 0;
    case pf::msg::DropFiles: OnDropFiles(reinterpret_cast<pf::DropRecord *>(wParam)); return 0;
    case kOleUpdateData: return OnOLEUpdateData(wParam, lParam);
    case pf::msg::Command: {
      const UINT id = pf::loWord(wParam);
      // Three kinds of command stay with the wrapper: the late delete, ids in its own menu ranges,
      // and ids to which CommandCode gives a negative code. Id 4100, for example, goes to the
      // wrapper at once, while 4126 lies outside both ranges and reaches OnCommand if CommandCode
      // knows it.
      if (id == kLateDelete || isWrapperMenuCommand(id) || CommandCode(id) < 0) return DefWindowProc(message, wParam, lParam);
      OnCommand(id);
      return 0;
    }
    // Changing the bars while the button is held would alter them under the user's hand, so this
    // waits for the release. Messages are dispatched meanwhile, since otherwise the window would
    // stand still; other handlers can therefore run inside this loop.
    case kScrollToZero:
      while (pf::keyState(pf::vk::LButton) & 0x8000) pf::processPendingMessages();
      SetScroll();
      return 0;
    case pf::msg::HScroll:
    case pf::msg::VScroll:
      BothScroll(pf::loWord(wParam), pf::hiWord(wParam), message == pf::msg::HScroll ? 1 : 0);
      return 0;
    case pf::msg::Size: {
      // The wrapper takes in the new size first, so that SetScroll measures the veks against the
      // resulting window. Size messages may come without a desk top, hence the test.
      const LRESULT r = DefWindowProc(message, wParam, lParam);
      if (desk()) SetScroll();
      return r;
    }
    default: return DefWindowProc(message, wParam, lParam);
  }
}

void CZOView::OnPaint() {
  NxCallback(Window(), pf::msg::Paint, 0, 0);
  // The flag is cleared before posting, so one scroll back to the origin leads to one message.
  // Posting instead of calling SetScroll lets the painting finish before the bars change.
  if (backToOrigin_) {
    backToOrigin_ = 0;
    pf::postMessage(Window(), kScrollToZero, 0, 0);
  }
}

// ---- mouse modes -------------------------------------------------------------------

void CZOView::endDrawing(int mode) {
  ZoDeskTop *d = desk();
  if (!d) return;
  CZOMainFrame *f = Frame();
  switch (mode) {
    case 0:
      if (f && f->GetToolBox(-1)) f->GetToolBox(-1)->OnTBXCancel();
      d->EndDrawRect();
      break;
    case 1: d->EndDrawRect(); break;
    case 11:
    case 12: d->EndMoveDrawRects(); break;
    case 20:
      if (f && f->GetToolBox(8)) f->GetToolBox(8)->OnTBXCancel();
      d->EndDrawRect();
      break;
    default: break;
  }
}

// Modes 0 and 20 start a rectangle without telling the wrapper. In any other mode the wrapper sees
// the press first and OpMode() is read afterwards, because its handling may have changed the mode
// to 1, 11 or 12. The mouse is captured only when a drawing has begun, so that the release arrives
// even outside the window.
void CZOView::OnLButtonDown(UINT flags, QPoint p) {
  ZoDeskTop *d = desk();
  StartDrag(p);
  if (drawing) {
    // The release of an earlier press was lost: its drawing ends first.
    SetStatusBarText(57345);
    endDrawing(OpMode());
    OpMode() = -1;
    drawing = false;
    ResetCursorEx();
    pf::releaseCapture();
    SetScroll();
  }
  if (OpMode() == 0 || OpMode() == 20) {
    if (d) d->StartDrawRect(p.x(), p.y());
    drawing = true;
    SetStatusBarText(35114);
  } else {
    // Recorded before the wrapper runs, so that code called from inside the callback can already
    // use ReleaseLeftButton.
    RememberLeftButtonDown(p);
    pendingOperation_ = 0;
    NxCallback(Window(), pf::msg::LButtonDown, flags, pf::makeLParam(p.x(), p.y()));
    // The callback may have closed the window, in which case neither drawing nor capture may go
    // on.
    if (!d || !pf::isWindow(Window())) return;
    switch (OpMode()) {
      case 1:
        d->StartDrawRect(p.x(), p.y());
        SetStatusBarText(35100);
        ChangeCursor(2);
        drawing = true;
        break;
      case 11:
      case 12: {
        const int mode = OpMode();
        if (d->IsVeksOperate(mode, 0)) {
          d->StartMoveDrawRects(p.x(), p.y());
          SetStatusBarText(mode == 11 ? 35134 : 35133);
          ChangeCursor(5);
        } else {
          // The selection refuses the move or size, so the mode becomes 10. The drawing flag is
          // set all the same: moves are then swallowed without effect, and the release still
          // resets the cursor, the mode and the capture.
          OpMode() = 10;
          SetStatusBarText(mode == 11 ? 35104 : 35103);
          ChangeCursor(16);
        }
        drawing = true;
        break;
      }
      default: return;
    }
  }
  pf::setCapture(Window());
}

void CZOView::OnMouseMove(UINT flags, QPoint p) {
  ZoDeskTop *d = desk();
  // During a drawing the wrapper gets no moves, not even in mode 10, where nothing is drawn.
  if (drawing && d) {
    const int mode = OpMode();
    if (mode == 0 || mode == 1 || mode == 20) d->DrawRect(p.x(), p.y());
    else if (mode == 11 || mode == 12) d->MoveDrawRects(p.x(), p.y());
    return;
  }
  if (OpMode() == 0 || OpMode() == 20) {
    // The drawing calls take window coordinates, but SetPointFirst gets desktop coordinates with
    // the scroll offset added: a pointer at x 30 with an offset of 100 is passed as 130.
    unsigned sx = 0, sy = 0;
    if (d) d->GetScrollPosition(&sx, &sy);
    SetPointFirst(p.x() + int(sx), p.y() + int(sy), 1);
    SetStatusBarText(35151);
    ChangeCursor(2);
    return;
  }
  NxCallback(Window(), pf::msg::MouseMove, flags, pf::makeLParam(p.x(), p.y()));
}

void CZOView::OnLButtonUp(UINT flags, QPoint p) {
  // The detector must hear of the release before IsDrag is asked further down.
  EndDrag(p);
  ZoDeskTop *d = desk();
  if (drawing) {
    pf::releaseCapture();
    SetStatusBarText(57345);
    // Kept in a local because ending the drawing can cancel a toolbox button, and the tests below
    // need the mode the drawing had.
    const int mode = OpMode();
    // As an unfinished drawing ends at a press: the armed toolbox button
    // is released as well.
    endDrawing(mode);
    drawing = false;
    ResetCursorEx();
    if (mode == 10 || mode == 11 || mode == 12) {
      // A press and release without a drag counts as a click, so the vek under the pointer is
      // selected. This path never calls NxCallback, so CaseSelect is given a release message built
      // by hand.
      if (!IsDrag() && d) {
        unsigned sx = 0, sy = 0;
        d->GetScrollPosition(&sx, &sy);
        pf::Message m;
        m.window = Window();
        m.message = pf::msg::LButtonUp;
        m.wParam = flags;
        CaseSelect(GetVekFromPoint(p.x() + int(sx), p.y() + int(sy)), &m);
        ChangeVekProperty();
      }
    }
    // A mode serves for one drawing; the next press starts without one unless it is armed again.
    OpMode() = -1;
    SetScroll();
    return;
  }
  // Cleared before the wrapper runs, so that ReleaseLeftButton cannot send a second release for
  // the same press.
  InvalidateLeftButton();
  NxCallback(Window(), pf::msg::LButtonUp, flags, pf::makeLParam(p.x(), p.y()));
  if (pf::isWindow(Window())) SetScroll();
}

void CZOView::OnLButtonDblClk(UINT flags, QPoint p) {
  ZoDeskTop *d = desk();
  if (!d) return;
  unsigned sx = 0, sy = 0;
  d->GetScrollPosition(&sx, &sy);
  // A double click on empty ground is dropped; the wrapper sees only those that hit a vek.
  if (GetVekFromPoint(p.x() + int(sx), p.y() + int(sy)))
    NxCallback(Window(), pf::msg::LButtonDblClk, flags, pf::makeLParam(p.x(), p.y()));
}

// Nothing happens in runtime mode, during a pending operation or while another button is held.
// With a tool armed in mode 0 or 20, the right button cancels the tool instead of opening a menu.
void CZOView::OnRButtonDown(UINT flags, QPoint p) {
  ZoDeskTop *d = desk();
  if (!d || d->IsRuntime() == 1 || pendingOperation_) return;
  if (flags & (pf::mk::LButton | pf::mk::MButton)) return;
  if (OpMode() == 0 || OpMode() == 20) {
    if (CZOMainFrame *f = Frame()) f->OnTBXCancel();
    return;
  }
  contextMenuUp = true;
  ContextPopupMenu(p);
  contextMenuUp = false;
}

// ---- counts and selection ---------------------------------------------------------

namespace {
// Counts the view itself and, recursively, its visible sub views. A hidden view is left out with
// its whole branch: two visible sub views and a hidden one give 3, whatever the hidden one
// contains.
int subViewCount(NxView *view) {
  int n = 1;
  NxViewList *subs = view->GetSubViews();
  if (!subs) return n;
  for (unsigned i = 0; i < subs->Length(); ++i)
    if (NxView *v = subs->ViewAt(i); v && v->IsVisible()) n += subViewCount(v);
  return n;
}

ZoSimpleVek *vekOf(NxView *view) {
  auto *vv = dynamic_cast<ZoVekView *>(view);
  return vv ? vv->GetVek() : nullptr;
}
}  // namespace

// Counts visible views at all depths without asking whether each belongs to a vek.
int CZOView::GetVekCount() const {
  ZoDeskTop *d = desk();
  NxViewList *views = d ? d->GetSubViews() : nullptr;
  if (!views) return 0;
  int n = 0;
  for (unsigned i = 0; i < views->Length(); ++i)
    if (NxView *v = views->ViewAt(i); v && v->IsVisible()) n += subViewCount(v);
  return n;
}

// Null without a desk top or a vek manager; callers treat that like an empty list. Methods that
// work on a single vek take the one at index 0.
ZoVekList *CZOView::GetSelectedVekList() const {
  ZoDeskTop *d = desk();
  ZoVekManager *m = d ? d->get_vekmanager() : nullptr;
  return m ? m->getSelectionVeks() : nullptr;
}

int CZOView::GetSelectedVekCount() const {
  ZoVekList *list = GetSelectedVekList();
  return list ? static_cast<int>(list->length()) : 0;
}

// Answers only for a selection of exactly one vek; with two or more the result is 0 even if all
// are protected.
int CZOView::IsSelectedVekProtected(long bits) const {
  ZoVekList *list = GetSelectedVekList();
  if (!list || list->length() != 1) return 0;
  return list->at(0)->isProtected(static_cast<std::int32_t>(bits)) ? 1 : 0;
}

int CZOView::IfTypeInSelectedList(VekType t) const {
  ZoVekList *list = GetSelectedVekList();
  if (!list) return 0;
  for (unsigned i = 0; i < list->length(); ++i)
    if (GetType(list->at(static_cast<int>(i))) == t) return 1;
  return 0;
}

// The names are tried in this order and the first match decides; a vek that matches none is
// ordinary.
int CZOView::GetType(ZoSimpleVek *vek) {
  if (cmpvek(vek, "ZoIconVek")) return kIcon;
  if (cmpvek(vek, "ZoAnchorVek")) return kAnchor;
  if (cmpvek(vek, "ZoSysAnchorVek")) return kSysAnchor;
  if (cmpvek(vek, "ZoDynamicLoadVek")) return kDynamicLoad;
  if (cmpvek(vek, "ZoOleVek")) return kOle;
  return kOrdinary;
}

int CZOView::GetType() const {
  ZoVekList *list = GetSelectedVekList();
  return list && list->length() ? GetType(list->at(0)) : 0;
}

// Returns 1 for any vek, also when there was no identity to drop; 0 means only that no vek was
// given.
int CZOView::ResetVekID(ZoSimpleVek *vek) {
  if (!vek) return 0;
  if (vek->file_identity()) vek->drop_file_identity();
  return 1;
}

// Looks at the direct children of the first selected vek, not at its own group depth.
int CZOView::IsGrouped() const {
  ZoVekList *list = GetSelectedVekList();
  if (!list || !list->length()) return 0;
  ZoVekList *children = list->at(0)->get_children();
  if (!children) return 0;
  for (unsigned i = 0; i < children->length(); ++i)
    if (children->at(static_cast<int>(i))->get_groupDepth() > 0) return 1;
  return 0;
}

int CZOView::DeselectVek() {
  ZoVekList *list = GetSelectedVekList();
  if (!list || !list->length()) return 0;
  list->at(0)->deselect();
  return 1;
}

// Expects desktop coordinates, so callers add the scroll offset to the window point first. At each
// level the first visible view that contains the point is taken, and the search goes down until no
// sub view contains it. The result is null if that innermost view is not a vek's view, even when a
// view around it is.
ZoSimpleVek *CZOView::GetVekFromPoint(int x, int y) const {
  ZoDeskTop *d = desk();
  NxViewList *views = d ? d->GetSubViews() : nullptr;
  if (!views) return nullptr;
  NxView *found = nullptr;
  for (unsigned i = 0; i < views->Length() && !found; ++i)
    if (NxView *v = views->ViewAt(i); v && v->IsVisible() && v->ContainsPoint(x, y)) found = v;
  if (!found) return nullptr;
  for (;;) {
    NxViewList *subs = found->GetSubViews();
    NxView *next = nullptr;
    for (unsigned i = 0; subs && i < subs->Length() && !next; ++i)
      if (NxView *v = subs->ViewAt(i); v && v->IsVisible() && v->ContainsPoint(x, y)) next = v;
    if (!next) break;
    found = next;
  }
  return vekOf(found);
}

std::string CZOView::GetFileName() const {
  ZoVekList *list = GetSelectedVekList();
  if (!list || !list->length()) return {};
  const char *path = list->at(0)->get_load_path();
  return path ? path : "";
}

namespace {
ZoSimpleVek *firstSelectedVek(const CZOView *view) {
  ZoVekList *list = view->GetSelectedVekList();
  return list && list->length() ? list->at(0) : nullptr;
}

// Only the low byte of each component is kept. A missing colour or a failed GetRGB gives 0, which
// cannot be told from black.
std::uint32_t colourValue(NxColor *c) {
  unsigned short r = 0, g = 0, b = 0;
  if (!c || !c->GetRGB(&r, &g, &b)) return 0;
  return pf::rgb(r & 0xFFu, g & 0xFFu, b & 0xFFu);
}

// Red sits in the lowest byte: 0x102030 becomes red 0x30, green 0x20 and blue 0x10. This is the
// reverse of colourValue.
NxColor colourOf(std::uint32_t c) {
  return NxColor(static_cast<unsigned short>(c & 0xFF), static_cast<unsigned short>((c >> 8) & 0xFF),
                 static_cast<unsigned short>((c >> 16) & 0xFF));
}

// Searches below the view but does not test the view itself, which is why IsClassUsed checks each
// top view first. Hidden views are included, because their class is in use all the same.
bool classInSubViews(NxView *view, const std::string &name) {
  NxViewList *views = view ? view->GetSubViews() : nullptr;
  for (unsigned i = 0; views && i < views->Length(); ++i) {
    NxView *v = views->ViewAt(i);
    auto *vv = dynamic_cast<ZoVekView *>(v);
    if (vv && vv->GetVek() && name == vv->GetVek()->get_class_name()) return true;
    if (classInSubViews(v, name)) return true;
  }
  return false;
}
}  // namespace

int CZOView::SetFileName(const std::string &name) {
  ZoSimpleVek *vek = firstSelectedVek(this);
  if (!vek) return 0;
  // set_load_path is handed a writable buffer, so it gets a copy and the caller's string stays
  // untouched.
  std::string copy = name;
  vek->set_load_path(copy.data());
  return 1;
}

// A copy is shared when another vek depends on the same model. The vek itself and any dependent
// whose horizon vek it is do not count as others.
int CZOView::IsSharedCopy() const {
  ZoSimpleVek *vek = firstSelectedVek(this);
  ZoSimpleModel *model = vek ? vek->get_model() : nullptr;
  ZoVekList *users = model ? model->get_dependents() : nullptr;
  for (unsigned i = 0; users && i < users->length(); ++i) {
    ZoSimpleVek *other = users->at(static_cast<int>(i));
    if (other != vek && other->get_horizon_vek() != vek) return 1;
  }
  return 0;
}

std::uint32_t CZOView::GetForeground() const {
  ZoSimpleVek *vek = firstSelectedVek(this);
  return vek ? colourValue(vek->get_foreground()) : 0;
}

std::uint32_t CZOView::GetBackground() const {
  ZoSimpleVek *vek = firstSelectedVek(this);
  return vek ? colourValue(vek->get_background()) : 0;
}

int CZOView::Transparent() const {
  ZoSimpleVek *vek = firstSelectedVek(this);
  return vek && vek->get_view() ? vek->get_view()->GetTransparentMode() : 0;
}

int CZOView::SetForeground(const std::uint32_t &colour) {
  ZoSimpleVek *vek = firstSelectedVek(this);
  if (!vek) return 0;
  NxColor c = colourOf(colour);
  vek->set_foreground(&c);
  return 1;
}

int CZOView::SetBackground(const std::uint32_t &colour, int transparent) {
  ZoSimpleVek *vek = firstSelectedVek(this);
  if (!vek) return 0;
  // Transparency is held by the view and is skipped when the vek has none; the colour is set in
  // either case.
  if (vek->get_view()) vek->get_view()->SetTransparentMode(static_cast<char>(transparent));
  NxColor c = colourOf(colour);
  vek->set_background(&c);
  return 1;
}

int CZOView::IsClassUsed(const std::string &className) const {
  ZoDeskTop *d = desk();
  NxViewList *views = d ? d->GetSubViews() : nullptr;
  for (unsigned i = 0; views && i < views->Length(); ++i) {
    NxView *v = views->ViewAt(i);
    auto *vv = dynamic_cast<ZoVekView *>(v);
    if (vv && vv->GetVek() && className == vv->GetVek()->get_class_name()) return 1;
    if (classInSubViews(v, className)) return 1;
  }
  return 0;
}

// Appends to the list without clearing it and returns its whole size, so names already in it are
// counted too. Without a class manager the result is -1, which sets failure apart from finding
// nothing.
int CZOView::GetUnusedClassNameArray(std::vector<std::string> &out) const {
  ZoDeskTop *d = desk();
  ZoClassManager *m = d ? d->get_classmanager() : nullptr;
  if (!m) return -1;
  for (int i = 0; i < m->GetClassCount(); ++i) {
    ZoClass *cls = m->GetClass(i);
    const char *own = cls ? cls->GetClassNameA() : nullptr;
    if (!own) continue;
    // The kernel's own classes come from no library of their own: there is
    // nothing to unload.
    if (auto *vekClass = dynamic_cast<ZoVekClass *>(cls); vekClass && vekClass->GetBuiltinType() != 0) continue;
    const std::string name = own;
    if (pf::equalNoCase(name, "ZoAnchorVek") || pf::equalNoCase(name, "ZoSimpleVek") ||
        pf::equalNoCase(name, "ZoSysAnchorVek"))
      continue;
    const char *library = m->GetLibraryName(own);
    if (!library || !*library || IsClassUsed(name)) continue;
    out.push_back(name);
  }
  return static_cast<int>(out.size());
}

// Deletes without asking IsClassUsed again, so the names must still be unused when this is called,
// as GetUnusedClassNameArray reports them.
void CZOView::UnloadClass(const std::vector<std::string> &names) {
  ZoDeskTop *d = desk();
  ZoClassManager *m = d ? d->get_classmanager() : nullptr;
  if (!m) return;
  for (const std::string &name : names) m->DeleteClass(name.c_str());
}

// ---- bars and toolboxes ---------------------------------------------------------------

int CZOView::IsToolBar() const {
  CZOMainFrame *f = Frame();
  // isHidden tells whether the bar itself was hidden, so the answer stays 1 while the frame is not
  // yet shown.
  return f && f->GetToolBar() && !f->GetToolBar()->isHidden() ? 1 : 0;
}

void CZOView::SetToolBar(int show) {
  CZOMainFrame *f = Frame();
  if (!f || !f->GetToolBar()) return;
  ZoToolBar *bar = f->GetToolBar();
  // Only a floating bar has a screen position of its own to correct; a docked one is placed by the
  // frame. The move comes before showing, so the bar does not appear at the old place.
  if (show && bar->isWindow()) {
    QRect r = bar->frameGeometry();
    ResetWindowRect(r);
    bar->move(r.topLeft());
  }
  bar->setVisible(show != 0);
}

void CZOView::SetToolBarButton(UINT id, int pressed) {
  CZOMainFrame *f = Frame();
  if (f && f->GetToolBar()) f->GetToolBar()->PressButton(id, pressed != 0);
}

int CZOView::IsStatusBar() const {
  CZOMainFrame *f = Frame();
  return f && f->GetStatusBar() && !f->GetStatusBar()->isHidden() ? 1 : 0;
}

void CZOView::SetStatusBar(int show) {
  CZOMainFrame *f = Frame();
  if (f && f->GetStatusBar()) f->GetStatusBar()->setVisible(show != 0);
}

int CZOView::IsToolBox(int kind) const {
  CZOMainFrame *f = Frame();
  ZoToolBox *box = f ? f->GetToolBox(kind) : nullptr;
  // Unlike the bars, a toolbox must really be on view: isVisible is also false while a parent is
  // hidden.
  return box && box->isVisible() ? 1 : 0;
}

void CZOView::SetToolBox(int kind, int show) {
  CZOMainFrame *f = Frame();
  ZoToolBox *box = f ? f->GetToolBox(kind) : nullptr;
  if (!box) return;
  if (show && box->isWindow()) {
    QRect r = box->frameGeometry();
    ResetWindowRect(r);
    box->move(r.topLeft());
  }
  box->setVisible(show != 0);
}

int CZOView::SetStatusBarText(UINT id) {
  CZOMainFrame *f = Frame();
  return f ? f->SetStatusBarText(GetResourceString(id)) : 0;
}

// ---- window -----------------------------------------------------------------------------

int CZOView::GetDesktopPlacement(QRect *out) const {
  CZOMainFrame *f = Frame();
  if (!f || !out) return -1;
  QRect r = (f->isMaximized() || f->isMinimized()) ? f->normalGeometry() : f->geometry();
  if (r.left() < 0) r.moveLeft(0);
  if (r.top() < 0) r.moveTop(0);
  *out = r;
  if (f->isMinimized()) return pf::sw::ShowMinimized;
  if (f->isMaximized()) return pf::sw::ShowMaximized;
  return pf::sw::ShowNormal;
}

namespace {
// Outlives SetDesktopPlacement, so that a frame still hidden at that time can be shown in the
// wanted state by a later ShowDesktop.
int requestedShow = pf::sw::ShowNormal;
}

void CZOView::SetDesktopPlacement(int showCmd, const QRect &rect) {
  CZOMainFrame *f = Frame();
  if (!f) return;
  // An invalid rectangle leaves the frame where it is, but the show command is still taken over.
  if (rect.isValid()) f->setGeometry(rect);
  requestedShow = showCmd;
  if (f->isVisible()) ShowDesktop();
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  if (env && env->GetSnapshot() && *env->GetSnapshot()) snapshotFile_ = env->GetSnapshot();
}

void CZOView::ShowDesktop() {
  CZOMainFrame *f = Frame();
  if (!f) return;
  switch (requestedShow) {
    case pf::sw::ShowMinimized: f->showMinimized(); break;
    case pf::sw::ShowMaximized: f->showMaximized(); break;
    case pf::sw::Hide: f->hide(); break;
    default: f->showNormal(); break;
  }
  f->repaint();
}

void CZOView::SetDesktopTitle() {
  ZoDeskTop *d = desk();
  CZOMainFrame *f = Frame();
  if (d && f && d->GetTitle()) f->setWindowTitle(pf::toQString(d->GetTitle()));
}

// ---- modal dialogs and input mode -------------------------------------------------------

namespace {
// Keeps input from the frame and the desktop while a modal dialog is open,
// without disabling the dialogs the frame owns.
class FrameInputBlocker : public QObject {
 public:
  // Returning true stops the event before its widget sees it. Only widgets whose top-level window
  // is the frame are blocked, so a dialog keeps its input although the frame owns it. Painting,
  // timers and other event types pass.
  bool eventFilter(QObject *o, QEvent *e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu: {
        auto *w = qobject_cast<QWidget *>(o);
        CZOMainFrame *frame = TheMainFrame();
        return w && frame && w->window() == frame;
      }
      default: return false;
    }
  }
};
FrameInputBlocker *blocker = nullptr;
// A guarded pointer turns null if the widget is deleted while the dialog is open, so the focus is
// not returned to a dead widget.
QPointer<QWidget> modalFocus;
}  // namespace

// The count is not clamped: a close too many leaves it below zero, and the
// next open then changes nothing.
int CZOView::SetModalOpen(int open) {
  if (open) {
    // Only the outermost dialog blocks the input and saves the focus. Two nested opens return 1
    // and 2; the first close returns 1 and changes nothing, and the second returns 0 and restores
    // tools and focus.
    if (modalCount_ == 0) {
      TOOLSDeactivate();
      if (!blocker) blocker = new FrameInputBlocker;
      qApp->installEventFilter(blocker);
      modalFocus = QApplication::focusWidget();
    }
    return ++modalCount_;
  }
  if (modalCount_-- == 1) {
    if (blocker) qApp->removeEventFilter(blocker);
    TOOLSActivate();
    if (modalFocus) modalFocus->setFocus();
    modalFocus = nullptr;
  }
  return modalCount_;
}

int CZOView::GetInputMode() const { return desk() ? desk()->InputMode() : 0; }

int CZOView::SetInputMode(int mode) {
  if (desk()) desk()->InputMode() = mode;
  return 1;
}

// ---- drag detector --------------------------------------------------------------------

void CZOView::StartDrag(QPoint p) { ::StartDrag(p.x(), p.y()); }

void CZOView::EndDrag(QPoint p) { ::EndDrag(p.x(), p.y()); }

int CZOView::IsDrag() { return ::IsDrag(); }

// ---- scroll bars ------------------------------------------------------------------------

int CZOView::GetScrollMode() const { return desk() ? desk()->ScrollMode() : 2; }

void CZOView::SetScrollMode(int mode) {
  if (desk() && desk()->ScrollMode() != mode) desk()->ScrollMode() = mode;
}

// Stores the mode for later calls of the other SetScroll and applies it at once. The second
// argument matters only in mode 0, where it names the bars to start with. An unknown mode is
// stored too, but the result is 0.
int CZOView::SetScroll(int mode, int automatic) {
  ZoDeskTop *d = desk();
  if (!d) return 0;
  d->ScrollMode() = mode;
  switch (mode) {
    case 1: d->SetScrollMode(NXSCROLL_BOTH); return 1;
    case 2: d->SetScrollMode(NXSCROLL_NONE); return 1;
    case 0: d->SetScrollMode(static_cast<NXSCROLLBARMODE>(automatic)); return 1;
    default: return 0;
  }
}

// Tells where visible veks stick out: 0 nowhere, 1 to the right, 2 at the bottom, 3 both. In an
// area 800 wide, a vek at x 700 with width 150 ends at 850 and gives 1; if this or another vek
// also passes the lower edge, the result is 3 and the search stops.
int CZOView::VekOutClient(int client) const {
  ZoDeskTop *d = desk();
  NxViewList *views = d ? d->GetSubViews() : nullptr;
  if (!views) return 0;
  // The client area is what the scroll bars leave of the window.
  const pf::Rect area = client ? pf::clientRect(Window()) : pf::Rect{0, 0, width(), height()};
  const int w = area.width(), h = area.height();
  int answer = 0;
  for (unsigned i = 0; i < views->Length(); ++i) {
    NxView *v = views->ViewAt(i);
    if (!v || !v->IsVisible()) continue;
    NxRectangle *r = v->GetRegion();
    if (!r) continue;
    if (r->X() + static_cast<int>(r->Width()) > w) {
      if (answer == 2) return 3;
      answer = 1;
    }
    if (r->Y() + static_cast<int>(r->Height()) > h) {
      if (answer == 1) return 3;
      answer = 2;
    }
  }
  return answer;
}

// Modes 1 and 2 are fixed. In mode 0 the bars follow from the scroll offset and the veks that
// stick out: a direction that is scrolled keeps its bar, since without it the user could not get
// back.
int CZOView::SetScroll() {
  ZoDeskTop *d = desk();
  if (!d) return 0;
  switch (d->ScrollMode()) {
    case 1: d->SetScrollMode(NXSCROLL_BOTH); return 1;
    case 2: d->SetScrollMode(NXSCROLL_NONE); return 1;
    case 0: break;
    default: return 0;
  }
  unsigned sx = 0, sy = 0;
  d->GetScrollPosition(&sx, &sy);
  // Measured twice because the bars themselves take room. When nothing is scrolled and the veks
  // fit the full window, the bars can go, even if the veks stick out of the smaller client area.
  const int c = VekOutClient(1), w = VekOutClient(0);
  if (sx && sy) {
    d->SetScrollMode(NXSCROLL_BOTH);
  } else if (!sx && !sy && w == 0) {
    if (d->GetScrollMode() != NXSCROLL_NONE) d->SetScrollMode(NXSCROLL_NONE);
  } else if (c == 3 || (sx && c == 2) || (sy && c == 1)) {
    d->SetScrollMode(NXSCROLL_BOTH);
  } else if (!sx && c != 1) {
    if (!sy && c != 2) {
      d->SetScrollMode(NXSCROLL_NONE);
    } else {
      d->SetScrollMode(NXSCROLL_VERTICAL);
      // A new vertical bar narrows the client area, so a vek that fitted before may now stick out
      // to the right. Measuring again finds this and adds the second bar.
      if (VekOutClient(1) == 3) d->SetScrollMode(NXSCROLL_BOTH);
    }
  } else {
    d->SetScrollMode(NXSCROLL_HORIZONTAL);
    // The same check the other way round: the horizontal bar costs height and can make the
    // vertical one necessary.
    if ((!sy && VekOutClient(1) == 3) || sy) d->SetScrollMode(NXSCROLL_BOTH);
  }
  return 1;
}

// Lets the wrapper scroll and compares the offsets before and after, since a bar may become
// needless on reaching zero or necessary on leaving it.
void CZOView::BothScroll(UINT code, UINT pos, int which) {
  ZoDeskTop *d = desk();
  if (!d) return;
  unsigned x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  d->GetScrollPosition(&x0, &y0);
  // The code goes into the low word and the position into the high word, as WindowProc had
  // unpacked them.
  DefWindowProc(which ? pf::msg::HScroll : pf::msg::VScroll, (pos << 16) | code, 0);
  d->GetScrollPosition(&x1, &y1);
  const bool backToZero = which ? (x1 == 0 && x0 != 0) : (y1 == 0 && y0 != 0);
  // For these codes the button may still be down on the bar, so the choice is only noted; the next
  // OnPaint posts the message that carries it out.
  if (backToZero && (code == 0 || code == 2 || code == 4 || code == 6)) backToOrigin_ = 1;
  if (code == 8 && backToZero && d->ScrollMode() == 0) SetScroll();
  // Leaving the origin can call for a bar at once; the fixed modes need no new choice.
  if (((x0 == 0 && x1 != 0) || (y0 == 0 && y1 != 0)) && d->ScrollMode() == 0) SetScroll();
}

// ---- pending left button -------------------------------------------------------------

void CZOView::RememberLeftButtonDown(const QPoint &p) {
  pendingLeft_ = 1;
  pendingPoint_ = p;
}

// Supplies the release for a remembered press, at the point of that press. It is sent, not posted,
// so it has been handled on return; without a drawing, OnLButtonUp clears the flag.
void CZOView::ReleaseLeftButton() {
  if (pendingLeft_)
    pf::sendMessage(Window(), pf::msg::LButtonUp, 0, pf::makeLParam(pendingPoint_.x(), pendingPoint_.y()));
}

void CZOView::InvalidateLeftButton() { pendingLeft_ = 0; }

// ---- snapshot names and titles --------------------------------------------------------

int CZOView::DesktopInitialize() {
  modalCount_ = 0;
  pendingOperation_ = 0;
  backToOrigin_ = 0;
  snapshotFile_.clear();
  desktopColour_ = 0xC0C0C0;
  paintNewDesktop(desk());
  SetRuntimeTitle(nullptr);
  const int number = AssignSnpNumber();
  MakeDesktopTitle(std::string(DefaultDocumentName() ? DefaultDocumentName() : "") + std::to_string(number));
  return 1;
}

// Reduces a path to its base name: "C:\work\plan.SNP" gives "plan", while "plan.txt" keeps its
// ending because only .snp is removed, in either case. The document gets the base name, the desk
// top the name with the program title, and the frame then copies the desk top's.
void CZOView::MakeDesktopTitle(const std::string &name) {
  // A trail byte may equal the backslash: the name is scanned by characters.
  const std::size_t slash = pf::lastByteOf(name, '\\');
  std::string base = name.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = pf::lastByteOf(base, '.');
  if (dot != std::string::npos && pf::equalNoCase(std::string_view(base).substr(dot), ".snp")) base.resize(dot);
  if (document_) document_->SetTitle(base);
  const std::string title = base + " - " + (DefaultTitleName() ? DefaultTitleName() : "");
  if (ZoDeskTop *d = desk()) d->SetTitle(title.c_str());
  SetDesktopTitle();
}

// ---- pasted veks ------------------------------------------------------------------------

namespace {
// An iconified child does not count itself; its icon stands for it. An icon counts only while the
// vek it shows is iconified, so the pair is counted once.
bool countsAsPasted(ZoSimpleVek *child) {
  if (!child->get_real_view() || child->isIconified()) return false;
  if (CZOView::GetType(child) == CZOView::kIcon) {
    auto *icon = dynamic_cast<ZoIconVek *>(child);
    ZoSimpleVek *shown = icon ? icon->get_vek() : nullptr;
    return shown && shown->isIconified();
  }
  return true;
}
}  // namespace

int CZOView::GetPastedVeksCount(ZoSimpleVek *vek) const {
  ZoVekList *children = vek ? vek->get_children() : nullptr;
  int n = 0;
  for (unsigned i = 0; children && i < children->length(); ++i)
    if (countsAsPasted(children->at(static_cast<int>(i)))) ++n;
  return n;
}

// Counts from 1, using the same test as GetPastedVeksCount, so 1 up to that count are valid. A
// value of 0 or beyond the count gives null.
ZoSimpleVek *CZOView::GetPastedVek(int n, ZoSimpleVek *vek) const {
  ZoVekList *children = vek ? vek->get_children() : nullptr;
  for (unsigned i = 0; children && i < children->length(); ++i) {
    ZoSimpleVek *child = children->at(static_cast<int>(i));
    if (countsAsPasted(child) && --n == 0) return child;
  }
  return nullptr;
}

void CZOView::UserHooksToPasted(ZoSimpleVek *vek, int hooks) {
  const int count = GetPastedVeksCount(vek);
  for (int n = 1; n <= count; ++n) {
    // Looked up anew in each round, because the hooks may change the children; if the list has
    // become shorter, the loop ends.
    ZoSimpleVek *child = GetPastedVek(n, vek);
    if (!child) break;
    if (hooks) {
      // A refusing pre hook ends the loop: this child gets no post hook, and its descendants and
      // later siblings are skipped. The level above carries on with its next child.
      if (!child->pre_userhooks(ZOOP_ICONIFY, nullptr)) break;
      child->post_userhooks(ZOOP_ICONIFY, nullptr);
    }
    UserHooksToPasted(child, hooks);
  }
}

// The icon vek's state for the Option page.

int CZOView::GetIconState(ZoSimpleVek *icon) const {
  // A vek that is not an icon gives 0, and SetIconState ignores it.
  auto *i = dynamic_cast<ZoIconVek *>(icon);
  return i ? i->get_display_mode() : 0;
}

void CZOView::SetIconState(ZoSimpleVek *icon, int state) {
  if (auto *i = dynamic_cast<ZoIconVek *>(icon)) i->set_display_mode(state);
}

const char *CZOView::GetIconPictureName(ZoSimpleVek *icon) const {
  auto *i = dynamic_cast<ZoIconVek *>(icon);
  return i ? i->get_picture_name() : nullptr;
}

int CZOView::SetIconPictureName(ZoSimpleVek *icon, const std::string &file) {
  auto *i = dynamic_cast<ZoIconVek *>(icon);
  // Returns 1 only if the vek is an icon and set_image reports success.
  return i && i->set_image(file.c_str()) ? 1 : 0;
}

int CZOView::IconMenuAction(ZoSimpleVek *icon, int action) { return icon ? icon->menu_action(action) : 0; }
