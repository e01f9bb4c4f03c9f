/*
 * Builds and runs the window around an inspector view, either a full inspector of a vek or of the
 * desktop, or a smaller search-result window that borrows another frame's tree. Menus, tool bar,
 * keys and context menu all end in OnCommand, which filters a numeric command id and then acts
 * through the view, its dialogs or the tools' shared functions. CommandEnabled holds the rules for
 * each id and serves both the drawing of the menus and the check before a command runs. A frame is
 * made with one of the two Create methods, which must run once before it is used, and it deletes
 * itself when closed. A search-result frame depends on its owner, so the two keep pointers to each
 * other that the destructor unhooks. Positions of new inspector frames come from a small cascade
 * state shared by them all.
 */
#include "tools/inspector/CMainFrame.h"

#include "desktop/PropertyLauncher.h"
#include "desktop/ToolsFacade.h"
#include "dialogs/authoring/ZoDlgNewWindow.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "platform/help/help.h"
#include "platform/outside/Zokledger/CRegistryKey.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"
#include "tools/inspector/CInspectrView.h"
#include "tools/inspector/InspectorResources.h"
#include "tools/inspector/ZoInspDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstring>

bool DragTarget(const ZoInspNode *node);

namespace {

const char *const kSettingsKey = "Software\\Korvalt\\Vekmosaicworks\\4.1\\InspEnv\\";
// Sizing border and caption button of a frame, as the cascade steps them.
constexpr int kFrame = 4, kSize = 18;

// The modifiers must match exactly once AcceleratorOf has reduced the pressed ones to Shift, Ctrl
// and Alt, so a chord needs its own entry: Ctrl+Shift+A finds nothing although Ctrl+A is listed.
struct Accelerator {
  int key;
  Qt::KeyboardModifiers mods;
  int id;
};

// Qt reports the main Return key and the keypad's Enter as different keys, so commands on that key
// are listed twice. Entries with 32789 run no command: Accelerate only swallows the key, which
// keeps Escape, Ctrl+C and the like from reaching other handlers.
const Accelerator kAccelerators[] = {
    {Qt::Key_A, Qt::ControlModifier, 32830},      {Qt::Key_Delete, Qt::NoModifier, 32700},
    {Qt::Key_Return, Qt::AltModifier, 32701},     {Qt::Key_Enter, Qt::AltModifier, 32701},
    {Qt::Key_F12, Qt::ControlModifier, 32720},    {Qt::Key_F1, Qt::NoModifier, 57670},
    {Qt::Key_F1, Qt::ShiftModifier, 57669},       {Qt::Key_Return, Qt::NoModifier, 32782},
    {Qt::Key_Enter, Qt::NoModifier, 32782},       {Qt::Key_Down, Qt::NoModifier, 32780},
    {Qt::Key_Down, Qt::ShiftModifier, 32792},     {Qt::Key_Down, Qt::ControlModifier, 32800},
    {Qt::Key_Up, Qt::NoModifier, 32781},          {Qt::Key_Up, Qt::ShiftModifier, 32793},
    {Qt::Key_Up, Qt::ControlModifier, 32801},     {Qt::Key_Home, Qt::NoModifier, 32787},
    {Qt::Key_Home, Qt::ShiftModifier, 32796},     {Qt::Key_Home, Qt::ControlModifier, 32802},
    {Qt::Key_End, Qt::NoModifier, 32788},         {Qt::Key_End, Qt::ShiftModifier, 32797},
    {Qt::Key_End, Qt::ControlModifier, 32803},    {Qt::Key_PageDown, Qt::NoModifier, 32790},
    {Qt::Key_PageDown, Qt::ShiftModifier, 32798}, {Qt::Key_PageDown, Qt::ControlModifier, 32804},
    {Qt::Key_PageUp, Qt::NoModifier, 32791},      {Qt::Key_PageUp, Qt::ShiftModifier, 32799},
    {Qt::Key_PageUp, Qt::ControlModifier, 32805}, {Qt::Key_Left, Qt::NoModifier, 32783},
    {Qt::Key_Left, Qt::ShiftModifier, 32794},     {Qt::Key_Left, Qt::ControlModifier, 32777},
    {Qt::Key_Right, Qt::NoModifier, 32784},       {Qt::Key_Right, Qt::ShiftModifier, 32795},
    {Qt::Key_Right, Qt::ControlModifier, 32778},  {Qt::Key_Space, Qt::NoModifier, 32785},
    {Qt::Key_Space, Qt::ShiftModifier, 32806},    {Qt::Key_Space, Qt::ControlModifier, 32786},
    {Qt::Key_Escape, Qt::NoModifier, 32789},      {Qt::Key_F6, Qt::NoModifier, 32789},
    {Qt::Key_F6, Qt::ShiftModifier, 32789},       {Qt::Key_C, Qt::ControlModifier, 32789},
    {Qt::Key_H, Qt::ControlModifier, 32789},      {Qt::Key_N, Qt::ControlModifier, 32789},
    {Qt::Key_O, Qt::ControlModifier, 32789},      {Qt::Key_P, Qt::ControlModifier, 32789},
    {Qt::Key_S, Qt::ControlModifier, 32789},      {Qt::Key_V, Qt::ControlModifier, 32789},
    {Qt::Key_X, Qt::ControlModifier, 32789},      {Qt::Key_Z, Qt::ControlModifier, 32789},
    {Qt::Key_Insert, Qt::ControlModifier, 32789}, {Qt::Key_Insert, Qt::ShiftModifier, 32789},
    {Qt::Key_Backspace, Qt::AltModifier, 32789},
};

// Veks of these classes are left out of command 32715, both when it is enabled and when it runs. A
// vek without a class name counts as not excluded.
bool excludedClass(ZoSimpleVek *vek) {
  const char *c = vek->get_class_name();
  return c && (!std::strcmp(c, "ZoIconVek") || !std::strcmp(c, "ZoAnchorVek") || !std::strcmp(c, "ZoSysAnchorVek") ||
               !std::strcmp(c, "ZoDynamicLoadVek"));
}

// The status prompt and the tooltip of a command's string.
QString prompt(int id) { return InspectorText(static_cast<unsigned>(id)).section('\n', 0, 0); }
// A command's string holds the prompt, a line break and the tip. From "Removes the rows\nRemove"
// the prompt is "Removes the rows" and the tip is "Remove"; a string without a break serves as
// both.
QString tip(int id) {
  const QString t = InspectorText(static_cast<unsigned>(id));
  return t.contains('\n') ? t.section('\n', 1) : t;
}

// Gives null for a null handle and for a window that has no widget here, so the caller must test
// the result.
QWidget *topWidget(HWND window) {
  pf::WindowWidget *w = window ? pf::widgetOf(pf::topLevelWindow(window)) : nullptr;
  return w ? w->window() : nullptr;
}

}  // namespace

// The frame is destroyed once a close is accepted, so it has to be created with new, and nobody
// may use a pointer to it after closing it.
CMainFrame::CMainFrame() : QMainWindow(nullptr) { setAttribute(Qt::WA_DeleteOnClose); }

// The two kinds of frame unhook differently. A search-result frame clears its owner's pointer, but
// only if that pointer still names this frame. An owner deletes its search-result frame itself
// instead of leaving that to Qt's clean-up of children, which would come too late for the shared
// tree. Both links are cut first, so that the nested destructor finds no owner and does not reach
// back into this half-destroyed frame.
CMainFrame::~CMainFrame() {
  if (m_bSearchResult) {
    CInspectrView *source = m_pOwnerFrame ? m_pOwnerFrame->View() : nullptr;
    if (source && source->m_pSearchFrame == this) source->m_pSearchFrame = nullptr;
  } else if (m_pView && m_pView->m_pSearchFrame) {
    // The search-result frame goes first, while this view's tree it shares
    // still stands.
    CMainFrame *search = m_pView->m_pSearchFrame;
    m_pView->m_pSearchFrame = nullptr;
    search->m_pOwnerFrame = nullptr;
    if (search->m_pView) search->m_pView->m_pSourceFrame = nullptr;
    delete search;
  }
  delete doc_;
}

// Returns null for an id that this kind of frame never made. OnCommand relies on that to refuse
// commands a search-result frame does not offer.
QAction *CMainFrame::Action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

// The action belongs to the frame and is entered in actions_, which is how UpdateCommandUI finds
// it to enable or disable it. Every trigger goes through OnCommand, so menu, tool bar and keyboard
// follow the same checks.
QAction *CMainFrame::MakeAction(int id, const char *menuKey) {
  auto *a = new QAction(InspectorText(std::string(menuKey)), this);
  a->setStatusTip(prompt(id));
  a->setToolTip(tip(id));
  // The tool bars show text only, and Qt takes a tool button's text from the icon text. Without
  // this the button would show the longer menu text.
  a->setIconText(tip(id));
  QObject::connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
  actions_[id] = a;
  return a;
}

// m_bSearchResult must be set before this call, because it decides which set of bars is built. The
// actions are made before the menus, since Action returns null for an id that has not been made
// yet.
void CMainFrame::CreateBars() {
  if (m_bSearchResult) {
    CreateSearchBars();
    return;
  }
  const int ids[] = {32705, 32707, 32702, 32779, 32700, 32704, 32701, 32813, 32814, 32815, 32715,
                     32716, 32722, 32721, 32812, 32811, 32817, 32816, 32730};
  for (int id : ids) MakeAction(id, ("menu2." + std::to_string(id)).c_str());
  // The check marks of these two are not kept by the actions: UpdateCommandUI sets them again from
  // the view's m_bAutoUpdate and m_bNestedLabel.
  Action(32721)->setCheckable(true);
  Action(32812)->setCheckable(true);
  QAction *help = MakeHelpAction();

  QMenuBar *bar = menuBar();
  QMenu *edit = bar->addMenu(InspectorText(std::string("menu2.edit")));
  for (int id : {32705, 32707}) edit->addAction(Action(id));
  edit->addSeparator();
  for (int id : {32702, 32779}) edit->addAction(Action(id));
  edit->addSeparator();
  edit->addAction(Action(32700));
  edit->addSeparator();
  edit->addAction(Action(32704));
  edit->addSeparator();
  edit->addAction(Action(32701));
  QMenu *tools = bar->addMenu(InspectorText(std::string("menu2.tools")));
  QMenu *insp = tools->addMenu(InspectorText(std::string("menu2.inspector")));
  for (int id : {32813, 32814, 32815}) insp->addAction(Action(id));
  tools->addAction(Action(32715));
  tools->addAction(Action(32716));
  tools->addSeparator();
  QMenu *option = tools->addMenu(InspectorText(std::string("menu2.option")));
  option->addAction(Action(32722));
  option->addAction(Action(32721));
  option->addSeparator();
  option->addAction(Action(32812));
  tools->addSeparator();
  tools->addAction(Action(32811));
  windowMenu_ = bar->addMenu(InspectorText(std::string("menu2.window")));
  windowMenu_->addAction(Action(32817));
  windowMenu_->addSeparator();
  windowMenu_->addAction(Action(32816));
  windowMenu_->addSeparator();
  QMenu *helpMenu = bar->addMenu(InspectorText(std::string("menu2.help")));
  helpMenu->addAction(Action(32730));
  // Whether a command is allowed depends on the selection and on the state of the veks, so it is
  // worked out afresh each time a menu opens.
  for (QMenu *m : {edit, tools, insp, option, windowMenu_, helpMenu})
    QObject::connect(m, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
  // The list of open tools changes while the frame lives, so these entries are rebuilt at each
  // opening.
  QObject::connect(windowMenu_, &QMenu::aboutToShow, this, [this] { FillWindowMenu(); });

  toolBar_ = addToolBar(InspectorText(57344));
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (int id : {32705, 32707, 32702, 32779, 32704, 32701}) toolBar_->addAction(Action(id));
  toolBar_->addSeparator();
  for (int id : {32722, 32721}) toolBar_->addAction(Action(id));
  toolBar_->addSeparator();
  toolBar_->addAction(Action(32811));
  toolBar_->addSeparator();
  for (int id : {32715, 32716}) toolBar_->addAction(Action(id));
  toolBar_->addSeparator();
  toolBar_->addAction(help);

  message_ = new QLabel(InspectorText(57345));
  counter_ = new QLabel(QStringLiteral("0/0"));
  counter_->setAlignment(Qt::AlignCenter);
  // Room for eight of the font's widest characters, enough for a text such as "1234/567" without
  // the status bar shifting as the numbers grow.
  counter_->setMinimumWidth(counter_->fontMetrics().maxWidth() * 8);
  statusBar()->addWidget(message_, 1);
  statusBar()->addPermanentWidget(counter_);
}

// The tool bar's "?" button, which switches context help on and off.
QAction *CMainFrame::MakeHelpAction() {
  // A click flips the button's own check mark, but the state that counts is helpMode_, which
  // Shift+F1 changes as well. UpdateCommandUI copies it back to the button after the command.
  auto *help = new QAction(QStringLiteral("?"), this);
  help->setCheckable(true);
  help->setToolTip(InspectorText(57346));
  QObject::connect(help, &QAction::triggered, this, [this] { OnCommand(57669); });
  actions_[57669] = help;
  return help;
}

// Makes only the commands that suit a list of found nodes. An id left out here, such as 32704 or
// 32721, has no action, so Action gives null for it and OnCommand turns it down. windowMenu_ is
// not set either, and FillWindowMenu must not be called on such a frame.
void CMainFrame::CreateSearchBars() {
  for (int id : {32705, 32707, 32702, 32700, 32701, 32813, 32814, 32815, 32715, 32716, 32730})
    MakeAction(id, ("menu2." + std::to_string(id)).c_str());
  QAction *help = MakeHelpAction();
  QMenuBar *bar = menuBar();
  QMenu *edit = bar->addMenu(InspectorText(std::string("menu2.edit")));
  for (int id : {32705, 32707}) edit->addAction(Action(id));
  edit->addSeparator();
  edit->addAction(Action(32702));
  edit->addSeparator();
  edit->addAction(Action(32700));
  edit->addSeparator();
  edit->addAction(Action(32701));
  QMenu *tools = bar->addMenu(InspectorText(std::string("menu2.tools")));
  QMenu *insp = tools->addMenu(InspectorText(std::string("menu2.inspector")));
  for (int id : {32813, 32814, 32815}) insp->addAction(Action(id));
  tools->addAction(Action(32715));
  tools->addAction(Action(32716));
  QMenu *helpMenu = bar->addMenu(InspectorText(std::string("menu2.help")));
  helpMenu->addAction(Action(32730));
  for (QMenu *m : {edit, tools, insp, helpMenu})
    QObject::connect(m, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
  toolBar_ = addToolBar(InspectorText(57344));
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (int id : {32705, 32707, 32702, 32701}) toolBar_->addAction(Action(id));
  toolBar_->addSeparator();
  for (int id : {32715, 32716}) toolBar_->addAction(Action(id));
  toolBar_->addSeparator();
  toolBar_->addAction(help);
  message_ = new QLabel(InspectorText(57345));
  counter_ = new QLabel(QStringLiteral("0/0"));
  counter_->setAlignment(Qt::AlignCenter);
  counter_->setMinimumWidth(counter_->fontMetrics().maxWidth() * 8);
  statusBar()->addWidget(message_, 1);
  statusBar()->addPermanentWidget(counter_);
}

// Returns 0 without touching the found list if the owner has no view or tree or if there is no
// list. On success the new view takes the list over as m_pFound, and ReplaceSearchResults deletes
// it when a newer one arrives.
int CMainFrame::CreateSearchFrame(CMainFrame *owner, ZoInspNodeList *found) {
  CInspectrView *ov = owner ? owner->View() : nullptr;
  if (!ov || !ov->m_pRoot || !found) return 0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Cursor {
    ~Cursor() { QApplication::restoreOverrideCursor(); }
  } cursor;
  // Set before CreateBars, which reads it to choose the reduced menus, and read again by the
  // destructor to pick the right way of unhooking.
  m_bSearchResult = 1;
  m_pOwnerFrame = owner;
  m_hIcon = owner->m_hIcon;
  std::string name, title;
  if (ov->m_pRoot->vek) {
    name = ov->m_pRoot->vek->get_own_name() ? ov->m_pRoot->vek->get_own_name() : "";
    CutMultibyteString(name, 61);
  } else {
    LoadInspectorString(name, 6);
  }
  LoadInspectorString(title, 32755);
  doc_ = new CInspectrDoc(nullptr);
  // As a child window of the owner the frame stays above it. Changing the parent hides a widget in
  // Qt, so show comes at the very end.
  setParent(owner, Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(pf::toQString(name + " - " + title));
  setWindowIcon(m_hIcon);
  CreateBars();
  m_pView = new CInspectrView(this);
  setCentralWidget(m_pView);
  CInspectrView *v = m_pView;
  v->m_pFrame = this;
  // This frame is not entered in the list of inspector frames, and the flag keeps closeEvent from
  // trying to take it out.
  v->m_bUnlisted = 1;
  v->m_nColumns = ov->m_nColumns;
  // The widths are read from the owner's header, so the result list opens with the columns as the
  // user sees them now, including any just dragged to a new size.
  for (int i = 0; i < ov->m_nColumns; ++i) {
    v->m_nColumnKind[i] = ov->m_nColumnKind[i];
    v->m_nColumnWidth[i] = ov->header()->sectionSize(i);
  }
  v->m_bNestedLabel = 1;
  v->m_bSearch = 1;
  v->m_bAutoUpdate = ov->m_bAutoUpdate;
  v->m_pSearchFrame = nullptr;
  LoadInspectorString(v->m_strTitle, 32755);
  // Only the dialogs for removing and for geometry exist here. The other dialog pointers stay
  // null, which is why OnCommand tests them before use.
  v->m_pRemoveDialog = new ZoInspRemoveDialog(this);
  v->m_pGeometryDialog = new ZoInspResizeReplaceDialog(this);
  v->m_pSelected = new ZoInspNodeList;
  v->m_pSavedSelection = new ZoInspNodeList;
  v->m_pSelectedVeks = new ZoVekList;
  v->m_pFound = found;
  v->m_pCurrent = found->first;
  // The anchor and the top node are separate copies, while m_pCurrent points straight into the
  // found list and has to be set again whenever that list is replaced.
  v->m_pAnchor = found->first ? found->first->Copy() : nullptr;
  v->m_pSourceFrame = owner;
  v->m_pRoot = ov->m_pRoot;
  v->m_pTopCopy = found->first ? found->first->Copy() : nullptr;
  v->m_hDesktop = ov->m_hDesktop;
  v->SetColumns(false);
  v->ShowFoundNodes(found, 0);
  v->MeasureRowHeight();
  v->m_nNodes = v->RowCount();
  v->WriteCounter();
  v->m_nListMode = ov->m_nListMode;
  v->m_nCurrentRow = 0;
  v->MoveFocus(found->first);
  // Over the owner, its status bar left visible below.
  const QRect o = owner->frameGeometry();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // With an owner at (100, 50), 800 by 600 and a status bar of 20, this gives x = 122, y = 72, a
  // width of 778 and a height of 600 - 22 - 24 = 554. The new window ends at 626, which is 24
  // above the owner's lower edge at 650. Neither side goes below 100.
  const int x = o.left() + kFrame + kSize, y = o.top() + kFrame + kSize;
  // If the stepped corner falls outside the primary screen, the frame takes that screen's upper
  // half at full width instead.
  if (x >= screen.right() || y >= screen.bottom()) {
    setGeometry(0, 0, screen.width(), screen.height() / 2);
  } else {
    const int bar = owner->statusBar() ? owner->statusBar()->height() : 0;
    setGeometry(x, y, std::max(100, o.width() - (kFrame + kSize)),
                std::max(100, o.height() - (kFrame + kSize) - (kFrame + bar)));
  }
  show();
  activateWindow();
  v->setFocus();
  return 1;
}

// Takes over the found list in every case: without a view it is deleted at once, so the caller
// must not use or free it afterwards.
void CMainFrame::ReplaceSearchResults(CMainFrame *, ZoInspNodeList *found) {
  CInspectrView *v = m_pView;
  if (!v || !found) {
    delete found;
    return;
  }
  // The selection is cleared while the old list still stands. Current node, anchor and rows are
  // then moved to the new list before the view is repainted.
  v->DeselectAll();
  delete v->m_pFound;
  v->m_pFound = found;
  delete v->m_pSelected;
  v->m_pSelected = new ZoInspNodeList;
  v->m_pCurrent = found->first;
  v->SetAnchor(found->first);
  v->ShowFoundNodes(found, 0);
  v->MeasureRowHeight();
  v->m_nCurrentRow = 0;
  v->MoveFocus(found->first);
  v->m_nNodes = v->RowCount();
  v->WriteCounter();
  v->viewport()->repaint();
}

// A null vek opens the inspector on the desktop. When it returns 0, no view exists and the frame
// has not been listed; CommandEnabled and OnCommand both cope with the missing view.
int CMainFrame::CreateInspector(HWND desktop, ZoSimpleVek *vek) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the cursor on every way out, including the early returns below. Qt stacks override
  // cursors, so a missed restore would leave the wait cursor on for the whole application.
  struct Cursor {
    ~Cursor() { QApplication::restoreOverrideCursor(); }
  } cursor;
  std::string name, title;
  if (vek) {
    name = vek->get_own_name() ? vek->get_own_name() : "";
    CutMultibyteString(name, 67);
  } else {
    LoadInspectorString(name, 6);
  }
  LoadInspectorString(title, 32742);
  doc_ = new CInspectrDoc(vek);
  QWidget *parent = topWidget(desktop);
  if (!parent) return 0;
  m_hIcon = LoadInspectorIcon(2);
  if (m_hIcon.isNull()) return 0;
  setParent(parent, Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(pf::toQString(name + " - " + title));
  setWindowIcon(m_hIcon);
  CreateBars();
  m_pView = new CInspectrView(this);
  setCentralWidget(m_pView);
  CInspectrView *v = m_pView;
  v->m_pFrame = this;
  v->m_bAutoUpdate = 1;
  v->m_pSearchFrame = nullptr;
  v->m_pSearchDialog = new ZoInspSearchDialog(this);
  v->m_pRemoveDialog = new ZoInspRemoveDialog(this);
  v->m_pGeometryDialog = new ZoInspResizeReplaceDialog(this);
  v->m_pDragDialog = new ZoInspDragDialog(this);
  v->m_pConstDialog = new ZoInspConstDialog(this);
  v->m_pSelected = new ZoInspNodeList;
  v->m_pSavedSelection = new ZoInspNodeList;
  v->m_pSelectedVeks = new ZoVekList;
  v->ReadColumnSettings();
  v->m_pRoot = vek ? v->BuildVekNode(vek, nullptr) : v->BuildDesktopNode(nullptr, nullptr);
  if (!v->m_pRoot) v->m_nNodes = 0;
  v->ShowTree(v->m_pRoot, 0);
  v->MeasureRowHeight();
  v->WriteCounter();
  v->m_pCurrent = v->m_pRoot;
  v->m_pTopCopy = v->m_pRoot ? v->m_pRoot->Copy() : nullptr;
  v->m_hDesktop = desktop;
  v->m_nCurrentRow = 0;
  v->MoveFocus(v->m_pRoot);
  LoadInspectorString(v->m_strTitle, 32742);
  // Matches m_bAutoUpdate, which was set to 1 above.
  Action(32721)->setChecked(true);
  const QSize screen = QGuiApplication::primaryScreen()->size();
  // Labels that need 400 pixels give a width of 400 + 8 + 24 = 432, and never more than the
  // screen's width.
  const int w = std::min(screen.width(), v->LabelColumnsWidth() + 2 * kFrame + 24);
  PlaceInspectorFrame(this, w, screen.height() / 2, false);
  // Listed last, so that a frame found through the list has its tree, rows and position complete.
  AddInspectorFrame(this);
  return 1;
}

// Switches the parts off and on instead of the frame, which itself stays enabled. Parts not yet
// created are skipped.
void CMainFrame::EnableInput(bool on) {
  for (QWidget *w : {static_cast<QWidget *>(menuBar()), static_cast<QWidget *>(toolBar_),
                     static_cast<QWidget *>(m_pView), static_cast<QWidget *>(statusBar())})
    if (w) w->setEnabled(on);
}

void CMainFrame::SetCounterText(long a, long b) {
  if (counter_) counter_->setText(QString::number(a) + "/" + QString::number(b));
}

void CMainFrame::SetMessageText(const std::string &text) {
  if (message_) message_->setText(pf::toQString(text));
}

// ---------------------------------------------------------------- commands

bool CMainFrame::CommandEnabled(int id) const {
  // Before the view exists nothing is enabled.
  CInspectrView *v = m_pView;
  if (!v) return false;
  // The selected tree nodes. With no selection each "any" rule below is false.
  const std::vector<ZoInspNode *> rows = v->SelectedInRowOrder();
  auto any = [&](auto rule) { return std::any_of(rows.begin(), rows.end(), rule); };
  // Tested first in the rules, so that the calls on n->vek are made only for nodes that pass it.
  auto plain = [](ZoInspNode *n) { return n->Plain(); };
  // Most rules ask for just one suitable node among the selected ones. OnCommand therefore repeats
  // the same conditions for each node and passes over those that fail, and a change to a rule has
  // to be made in both places.
  switch (id) {
    case 32700:
      return any([&](ZoInspNode *n) {
        return plain(n) && n->vek->get_groupDepth() <= 0 && !(n->vek->get_protection() & 16);
      });
    case 32701: return v->m_pSelectedVeks != nullptr;
    case 32702: return any([](ZoInspNode *n) { return !n->stale && !n->desktop; });
    case 32704: return v->m_pRoot != nullptr;
    case 32705:
      return any([&](ZoInspNode *n) { return plain(n) && n->vek->get_groupDepth() <= 0 && !n->vek->isSelected(); });
    case 32707:
      return any([&](ZoInspNode *n) { return plain(n) && n->vek->get_groupDepth() <= 0 && n->vek->isSelected(); });
    case 32715:
      return any([&](ZoInspNode *n) { return plain(n) && !n->vek->isProtected2(0x20000) && !excludedClass(n->vek); });
    case 32716:
      // Also allowed with no vek selected, if the top row is the desktop; OnCommand then opens the
      // documentor with no list at all.
      return any([&](ZoInspNode *n) { return plain(n) && !n->vek->isProtected2(0x20000); }) ||
             (v->RowCount() > 0 && v->RowNode(0)->desktop && v->GetSelectedVekCount() == 0);
    case 32722: return v->m_bAutoUpdate != 1;
    case 32779: return rows.size() == 2 && DragTarget(rows[0]) && DragTarget(rows[1]);
    case 32813:
      return any([&](ZoInspNode *n) { return plain(n) && !n->vek->isProtected2(0x20000); });
    // The command opens the parent of the top row's vek, so it is the parent whose protection
    // counts. OnCommand uses row 0 and its parent without testing them again and relies on this
    // rule.
    case 32814: {
      ZoInspNode *top = v->RowNode(0);
      return v->m_pRoot && top && top->Plain() && top->vek->get_parent() &&
             !top->vek->get_parent()->isProtected2(0x20000);
    }
    default: return true;
  }
}

void CMainFrame::UpdateCommandUI() {
  // The tool list in the window menu and the private entries of the context menu are not in
  // actions_ and keep their own state.
  for (auto &[id, a] : actions_) a->setEnabled(CommandEnabled(id));
  // A search-result frame has neither of these two actions, and Action would return null.
  if (m_pView && !m_bSearchResult) {
    Action(32721)->setChecked(m_pView->m_bAutoUpdate == 1);
    Action(32812)->setChecked(m_pView->m_bNestedLabel != 0);
  }
  if (QAction *help = Action(57669)) help->setChecked(helpMode_);
}

void CMainFrame::ShowHelpTopic(const char *file, unsigned topic) {
  if (file) pf::helpShow(file, std::to_string(topic).c_str());
}

void CMainFrame::Update() {
  CInspectrView *v = m_pView;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  v->Rebuild();
  QApplication::restoreOverrideCursor();
}

// The two veks are handed over in the order of the selection list, which need not be the row order
// that CommandEnabled looks at. The list's entries are traced back to the tree's own nodes, the
// desktop entry to the root. Anything but exactly two entries that both qualify ends the method.
void CMainFrame::InsertOrReplace() {
  CInspectrView *v = m_pView;
  if (!v->m_pSelected || !v->m_pRoot || !v->m_pDragDialog) return;
  ZoSimpleVek *veks[2] = {nullptr, nullptr};
  int walked = 0, qualifying = 0;
  for (ZoInspNode *c = v->m_pSelected->first; c; c = c->next) {
    ++walked;
    ZoInspNode *n = c->desktop ? v->m_pRoot : v->NodeOf(c->vek);
    if (DragTarget(n) && qualifying < 2) veks[qualifying++] = n->vek;
  }
  if (walked != 2 || qualifying != 2) return;
  // Copied before the dialog runs, so that the selection can be put back as it was if Run returns
  // 0.
  ZoInspNodeList scratch;
  v->CopySelection(&scratch);
  if (!v->m_pDragDialog->Run(veks[0], veks[1])) v->SelectNodes(&scratch);
}

void CMainFrame::OnCommand(int id) {
  CInspectrView *v = m_pView;
  if (!v) return;
  // In help mode the next command shows its help topic instead of running, and the mode ends. This
  // comes before the check for enabled commands, so a disabled one can be looked up too. Command
  // 32700 gives topic 65536 + 32700 = 98236. The ids left out belong to help itself and must still
  // work, or the mode could not be switched off.
  if (helpMode_ && id != 57669 && id != 57670 && id != 57671) {
    ShowHelpTopic(GetInspectorHelpPath(), 0x10000u + static_cast<unsigned>(id));
    helpMode_ = false;
    UpdateCommandUI();
    return;
  }
  // The nine ids stand for positions 0 to 8 in the tool list, as FillWindowMenu hands them out:
  // 32820 activates tool 2.
  if (id >= 32818 && id <= 32826) {
    TOOLSActivateTool(id - 32818);
    return;
  }
  // Id 32779 lies inside the keyboard range but is the insert-or-replace command, so it has to go
  // on to the switch below.
  if ((id >= 32777 && id <= 32806 && id != 32779) || id == 32830) {
    v->OnKeyCommand(id);
    return;
  }
  // Needed although disabled menu entries cannot be clicked, because Accelerate calls this method
  // directly and never looks at an action's state.
  if (!CommandEnabled(id)) return;
  // A search-result frame has only its own menu's commands.
  if (m_bSearchResult && !Action(id) && id != 57670) return;
  switch (id) {
    case 32700:
      if (v->m_pRemoveDialog) v->m_pRemoveDialog->Run(v->m_pSelected, this);
      break;
    case 32701: SetVekProperty(v->m_pSelectedVeks, v->m_strTitle.c_str(), 1); break;
    case 32702:
      if (v->m_pSelected && v->m_pSelected->first && v->m_pGeometryDialog) v->m_pGeometryDialog->Run(v->m_pSelected);
      break;
    case 32704:
      if (v->m_pSearchDialog && v->m_pRoot) v->m_pSearchDialog->Run(this);
      break;
    case 32705:
      // The loop runs over a vector made beforehand, so a selection that changes in answer to
      // select does not disturb it. The same holds for deselect below.
      for (ZoInspNode *n : v->SelectedInRowOrder())
        if (n->Plain() && n->vek->get_groupDepth() <= 0 && !n->vek->isSelected()) n->vek->select(0);
      break;
    case 32707:
      for (ZoInspNode *n : v->SelectedInRowOrder())
        if (n->Plain() && n->vek->get_groupDepth() <= 0 && n->vek->isSelected()) n->vek->deselect();
      break;
    case 32715:
      if (!v->m_pSelected || !v->m_pRoot) break;
      for (ZoInspNode *n : v->SelectedInRowOrder()) {
        if (!n->Plain() || n->vek->isProtected2(0x20000) || excludedClass(n->vek)) continue;
        // The first vek for which this fails ends the whole run; the remaining ones are not tried.
        if (!TOOLSOpenConnector(v->m_hDesktop, n->vek)) break;
      }
      break;
    case 32716: {
      ZoVekList list;
      for (ZoInspNode *n : v->SelectedInRowOrder())
        if (n->Plain() && !n->vek->isProtected2(0x20000)) list.append(n->vek);
      // A null list stands for the desktop. If veks are selected but none qualifies, nothing is
      // opened.
      if (list.length() == 0 && v->RowCount() > 0 && v->RowNode(0)->desktop && v->GetSelectedVekCount() == 0)
        TOOLSOpenDocumentor(v->m_hDesktop, nullptr);
      else if (list.length() > 0)
        TOOLSOpenDocumentor(v->m_hDesktop, &list);
      break;
    }
    case 32721:
      if (v->m_bAutoUpdate) {
        v->m_bAutoUpdate = 0;
      } else {
        // While updating was off, the tree may have fallen behind the veks, so it is rebuilt as
        // soon as updating is switched on.
        v->m_bAutoUpdate = 1;
        Update();
      }
      break;
    case 32722: Update(); break;
    case 32730:
    case 57670: ShowHelpTopic(GetGeneralHelpPath(), 0); break;
    case 32779: InsertOrReplace(); break;
    case 32807: ShowHelpTopic(GetInspectorHelpPath(), 1130); break;
    case 32811:
      if (v->m_pConstDialog) v->m_pConstDialog->Run();
      break;
    case 32812:
      v->m_bNestedLabel = !v->m_bNestedLabel;
      Update();
      break;
    case 32813: {
      if (!v->m_pSelected || !v->m_pRoot) break;
      // The veks are gathered before the first inspector opens, so no node of this tree is read
      // after that.
      std::vector<ZoSimpleVek *> veks;
      for (ZoInspNode *n : v->SelectedInRowOrder())
        if (n->Plain() && !n->vek->isProtected2(0x20000)) veks.push_back(n->vek);
      for (ZoSimpleVek *vek : veks) TOOLSOpenInspector(v->m_hDesktop, vek);
      break;
    }
    case 32814:
      TOOLSOpenInspector(v->m_hDesktop, v->RowNode(0)->vek->get_parent());
      break;
    case 32815: TOOLSOpenInspector(v->m_hDesktop, nullptr); break;
    case 32816: {
      // Closing a tool can change the tool list, so the pointers are collected first. Each close
      // waits for the event loop, because this frame may be among the tools and is still needed
      // for the rest of this command. With the tool as the timer's context, a close is dropped if
      // the tool is gone by then.
      std::vector<QWidget *> tools;
      for (int i = 0; i < TOOLSGetToolCount(); ++i)
        if (QWidget *t = TOOLSGetTool(i)) tools.push_back(t);
      for (QWidget *t : tools) QTimer::singleShot(0, t, [t] { t->close(); });
      break;
    }
    case 32817:
      if (QWidget *p = parentWidget()) {
        QWidget *top = p->window();
        if (top->isMinimized()) top->showNormal();
        top->activateWindow();
        top->raise();
      }
      break;
    case 32827: DlgNewWindow(this); break;
    case 57669:
      helpMode_ = !helpMode_;
      SetMessageText(pf::fromQString(InspectorText(helpMode_ ? 57346 : 57345)));
      break;
    default: break;
  }
  UpdateCommandUI();
}

void CMainFrame::FillWindowMenu() {
  // Removes the entries of the last opening, known by their data. The fixed entries carry no data,
  // read as 0, and stay. The loop runs over a copy of the action list, so removing from the menu
  // is harmless to it.
  for (QAction *a : windowMenu_->actions()) {
    const int id = a->data().toInt();
    if (id >= 32818 && id <= 32827) {
      windowMenu_->removeAction(a);
      a->deleteLater();
    }
  }
  const int count = TOOLSGetToolCount();
  // At most nine tools get an entry. With twelve open, positions 0 to 8 are shown, and the extra
  // entry below leads to a dialog. Position 2 takes its prefix from string 213 and gets id 32820,
  // which OnCommand turns back into 2.
  for (int i = 0; i < count && i <= 8; ++i) {
    QWidget *tool = TOOLSGetTool(i);
    if (!tool) continue;
    std::string escaped;
    // Qt reads a single "&" in an action's text as the mark of a shortcut letter, so those in
    // window titles have to be escaped.
    EscapeAmpersands(pf::fromQString(tool->windowTitle()), escaped);
    auto *a = new QAction(InspectorText(static_cast<unsigned>(211 + i)) + pf::toQString(escaped), windowMenu_);
    a->setData(32818 + i);
    a->setCheckable(true);
    a->setChecked(tool == this);
    const int id = 32818 + i;
    QObject::connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    windowMenu_->addAction(a);
  }
  if (count > 9) {
    auto *a = new QAction(InspectorText(220u), windowMenu_);
    a->setData(32827);
    a->setStatusTip(prompt(32827));
    QObject::connect(a, &QAction::triggered, this, [this] { OnCommand(32827); });
    windowMenu_->addAction(a);
  }
}

// The menu is new on each call and is a child of the frame, so it lives as long as the frame
// unless the caller deletes it earlier. The command states are refreshed first, as the selection
// may have changed since the last menu.
QMenu *CMainFrame::ContextMenu() {
  UpdateCommandUI();
  auto *menu = new QMenu(this);
  if (m_bSearchResult) {
    for (int id : {32705, 32707, 32702, 32700}) menu->addAction(Action(id));
    QMenu *insp = menu->addMenu(InspectorText(std::string("menu123.inspector")));
    for (int id : {32813, 32814, 32815}) insp->addAction(Action(id));
    for (int id : {32715, 32716, 32701}) menu->addAction(Action(id));
    return menu;
  }
  for (int id : {32705, 32707, 32702, 32779, 32700, 32704}) menu->addAction(Action(id));
  QMenu *insp = menu->addMenu(InspectorText(std::string("menu123.inspector")));
  for (int id : {32813, 32814, 32815}) insp->addAction(Action(id));
  menu->addAction(Action(32715));
  // This entry has its own text and so its own action, outside actions_. UpdateCommandUI does not
  // reach it, and its state is set by hand here.
  QAction *doc = menu->addAction(InspectorText(std::string("menu123.32716")));
  doc->setEnabled(CommandEnabled(32716));
  QObject::connect(doc, &QAction::triggered, this, [this] { OnCommand(32716); });
  QAction *help = menu->addAction(InspectorText(std::string("menu123.32807")));
  QObject::connect(help, &QAction::triggered, this, [this] { OnCommand(32807); });
  menu->addAction(Action(32701));
  return menu;
}

// Returns 0 if no entry fits, which is free for this use because no command has that id.
int CMainFrame::AcceleratorOf(int key, Qt::KeyboardModifiers mods) {
  mods &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
  for (const Accelerator &a : kAccelerators)
    if (a.key == key && a.mods == mods) return a.id;
  return 0;
}

bool CMainFrame::HasAccelerator(QKeyEvent *e) const {
  return AcceleratorOf(e->key(), e->modifiers() & ~Qt::KeypadModifier) != 0;
}

// True means the key is used up, even if OnCommand then finds the command disabled and does
// nothing.
bool CMainFrame::Accelerate(QKeyEvent *e) {
  const int id = AcceleratorOf(e->key(), e->modifiers() & ~Qt::KeypadModifier);
  if (!id) return false;
  if (id == 32789 || id == 32720 || id == 57671) return true;
  OnCommand(id);
  return true;
}

void CMainFrame::keyPressEvent(QKeyEvent *e) {
  if (Accelerate(e)) return;
  QMainWindow::keyPressEvent(e);
}

// ---------------------------------------------------------------- window

void CMainFrame::SaveColumnSettings() {
  // A search-result frame only borrowed its columns, so closing it must not overwrite the stored
  // ones. If the key cannot be opened, the settings are dropped without a message.
  if (m_bSearchResult || !m_pView) return;
  CRegistryKey key(0);
  if (key.Open(HKEY_CURRENT_USER, kSettingsKey) != 0) return;
  std::string text;
  m_pView->BuildColumnSettings(text);
  key.Write("InspArg", text.c_str());
  key.Close();
}

// The columns are saved while the view still exists, and a drag in progress is ended. m_bUnlisted
// is set before the removal, so a second close event does not take the frame out of the list
// again. Accepting the event leads to the frame's deletion.
void CMainFrame::closeEvent(QCloseEvent *e) {
  if (helpMode_) helpMode_ = false;
  SaveColumnSettings();
  if (m_pView) {
    m_pView->CancelDrag();
    if (!m_pView->m_bUnlisted) {
      m_pView->m_bUnlisted = 1;
      RemoveInspectorFrame(this);
    }
  }
  e->accept();
}

void CMainFrame::changeEvent(QEvent *e) {
  QMainWindow::changeEvent(e);
  // The view may still be missing, since activation events can arrive while the frame is being set
  // up.
  if (e->type() != QEvent::ActivationChange || !m_pView) return;
  if (isActiveWindow()) {
    m_pView->m_bActive = 1;
    // Several inspectors can be open, so the one that becomes active brings the property window in
    // line with its own selection.
    m_pView->SyncVekProperty(0, nullptr);
  } else {
    m_pView->m_bActive = 0;
    helpMode_ = false;
  }
}

// ---------------------------------------------------------------- placement

namespace {
// Shared by all inspector frames: the position of the last one placed, and a count whose value 0
// means that the next one starts in the corner of the work area.
int cascadeCount = 0;
QPoint cascadeLast;
}  // namespace

void ResetInspectorCascade() {
  cascadeCount = 0;
  cascadeLast = {};
}

// Each frame is set 22 pixels right of and below the last one and pushed back if it would cross
// the right or bottom edge. In a work area of 1920 by 1040, frames of 432 by 540 start at (0, 0),
// (22, 22) and so on; from y = 500 only x still grows, until it reaches 1488.
void PlaceInspectorFrame(CMainFrame *frame, int w, int h, bool repaint) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  int x = work.left(), y = work.top();
  if (cascadeCount > 0) {
    x = cascadeLast.x() + kFrame + kSize;
    y = cascadeLast.y() + kFrame + kSize;
  }
  // Computed from the width and height because QRect::right and QRect::bottom give one pixel less
  // for historical reasons.
  const int right = work.left() + work.width(), bottom = work.top() + work.height();
  if (x + w > right) x = right - w;
  if (y + h > bottom) y = bottom - h;
  // Once a frame sits in the lower right corner no further step is possible, so the count goes
  // back to 0 and the next frame begins at the upper left.
  if (x == right - w && y == bottom - h)
    cascadeCount = 0;
  else
    ++cascadeCount;
  cascadeLast = {x, y};
  frame->setGeometry(x, y, w, h);
  if (repaint) frame->repaint();
}
