/*
 * Runs the main window around a connection form: it builds the menus and toolbar, decides which
 * commands are available and carries them out. Each command in BuildMenus becomes one QAction kept
 * in actions_ under its number, so menu bar, toolbar and context menu share it and its trigger
 * ends in Run. Run deals with help mode first, then display toggles, then checks IsAvailable
 * before dispatching on the vek of the view's focused entry. BuildMenus must come before
 * BuildToolBar, which looks its actions up. Help mode changes application-wide state, so closing,
 * deactivating and destroying the frame all end it.
 */
#include "tools/connector/ConnFrame.h"

#include "desktop/PropertyLauncher.h"
#include "desktop/ToolsFacade.h"
#include "dialogs/authoring/ZoDlgNewWindow.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "platform/base/text.h"
#include "platform/qt/qtstring.h"
#include "tools/connector/ConnDialogs.h"
#include "tools/connector/ConnEditors.h"
#include "tools/connector/ConnResources.h"
#include "tools/connector/ConnTable.h"
#include "tools/connector/ConnView.h"
#include "wrapper/NxObject.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

namespace {

// These numbers are also keys into the text resources and, with 0x10000 added, popup help ids, so
// changing one changes which texts are found. kOpenFocused and kShowFocused get no QAction; they
// come from the key handling in eventFilter.
enum : int {
  kSelect = 50030, kDeselect = 50031, kConnect = 50001, kDisconnect = 50002, kOutput = 50003,
  kControlFlow = 50004, kProperties = 50024, kChangeCurrent = 50005, kShowConnectTo = 50006,
  kShowLineTo = 50007, kShowIconTo = 50008, kShowConnectFrom = 50009, kShowLineFrom = 50010,
  kShowIconFrom = 50011, kShowShared = 50012, kInspector = 50013, kDesktop = 50026, kAllClose = 50028,
  kHelpTopics = 57670, kContextHelp = 57669, kHelpNothing = 57671, kHelp = 50050, kOpenFocused = 32796,
  kShowFocused = 32797,
};

// The display switch of a toggle command.
int flagOf(int id) {
  // The result indexes flags_, and -1 marks a command that is not a toggle. Callers must test for
  // -1 before indexing.
  switch (id) {
    case kShowConnectTo: return CConnFrame::kConnectTo;
    case kShowLineTo: return CConnFrame::kLineTo;
    case kShowIconTo: return CConnFrame::kIconTo;
    case kShowConnectFrom: return CConnFrame::kConnectFrom;
    case kShowLineFrom: return CConnFrame::kLineFrom;
    case kShowIconFrom: return CConnFrame::kIconFrom;
    case kShowShared: return CConnFrame::kSharedCopy;
    default: return -1;
  }
}

// A toolbar button's picture: a short mark for its command.
QIcon buttonIcon(const char *mark, bool box) {
  // The outline marks checkable commands. A 15 by 15 rectangle fills the 16-pixel picture, because
  // the pen draws one pixel beyond the given width and height.
  QPixmap pixmap(16, 16);
  pixmap.fill(QColor(192, 192, 192));
  QPainter p(&pixmap);
  if (box) p.drawRect(0, 0, 15, 15);
  QFont f = p.font();
  f.setPixelSize(8);
  p.setFont(f);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(mark));
  return QIcon(pixmap);
}

bool visibleView(ZoSimpleVek *v) { return v && v->get_view() && v->get_view()->IsVisible(); }

// The vek list handed to the property window; kept for the library's life.
ZoVekList &propertyList() {
  // Allocated once and never deleted, so its address stays valid for the property window whatever
  // the order of static destruction.
  static auto *list = new ZoVekList;
  return *list;
}

}  // namespace

CConnFrame::CConnFrame(QWidget *owner, std::unique_ptr<CConnDoc> doc)
    : QMainWindow(owner, Qt::Window), doc_(std::move(doc)) {
  // Closing deletes the frame, so nobody should keep a pointer to it past the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  setWindowIcon(zokwire::LoadIcon(zokwire::kIconFrame));
  setWindowTitle(zokwire::Text(61209));
  BuildMenus();
  BuildToolBar();
  // resizeEvent ignores sizes while state_ is 0, that is, until the menus and toolbar exist to be
  // measured.
  state_ = 1;
  statusBar_ = new CConnStatusBar(this);
  setStatusBar(statusBar_);
  const QString idle = zokwire::Text(57345);
  statusBar_->showMessage(idle);
  // QStatusBar reports an empty message when a status tip is cleared, and the idle text is then
  // put back. Showing it emits the signal again, but with text, so the handler does not loop.
  connect(statusBar_, &QStatusBar::messageChanged, statusBar_, [this, idle](const QString &m) {
    if (m.isEmpty()) statusBar_->showMessage(idle);
  });
  // The form scrolls when the frame is made smaller than it.
  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  view_ = new CConnView(this, doc_.get());
  scroll->setWidget(view_);
  setCentralWidget(scroll);
  // Enter and Space on the form's fields open or show the focused vek.
  for (QWidget *w : view_->findChildren<QWidget *>())
    if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
}

// Help mode must end here too, or the override cursor would outlast the frame. RemoveEditor is
// repeated because a frame can be destroyed without a close event. The view is deleted by hand
// because doc_, a member, would otherwise go before the child widgets, which Qt deletes in the
// base class destructor.
CConnFrame::~CConnFrame() {
  if (helpMode_) SetHelpMode(false);
  RemoveEditor(this);
  // The controls go before the document they read.
  delete view_;
  view_ = nullptr;
}

// Gives null for a number that has no action, such as kOpenFocused.
QAction *CConnFrame::Action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

// The prompt text holds the status tip and, after a line break, the tooltip: "Opens it\nOpen"
// gives "Opens it" and "Open". Without a break the whole text is the status tip and Qt's default
// tooltip stays. With no menuKey the menu text is looked up under "m" plus the number, so 50001
// reads "m50001".
QAction *CConnFrame::MakeAction(int id, const char *menuKey) {
  const QString prompt = zokwire::Text(id);
  const qsizetype cut = prompt.indexOf('\n');
  auto *a = new QAction(zokwire::Text(menuKey ? std::string(menuKey) : "m" + std::to_string(id)), this);
  a->setData(id);
  a->setStatusTip(cut < 0 ? prompt : prompt.left(cut));
  if (cut >= 0) a->setToolTip(prompt.mid(cut + 1));
  if (flagOf(id) >= 0 || id == kContextHelp) {
    a->setCheckable(true);
    // kContextHelp has no display switch, so it is picked out before flags_ is indexed; flagOf
    // would give -1 for it.
    a->setChecked(id == kContextHelp ? false : flags_[flagOf(id)] != 0);
  }
  connect(a, &QAction::triggered, this, [this, id] { Run(id); });
  actions_[id] = a;
  return a;
}

void CConnFrame::BuildMenus() {
  for (int id : {kSelect, kDeselect, kConnect, kDisconnect, kOutput, kControlFlow, kProperties, kChangeCurrent,
                 kShowConnectTo, kShowLineTo, kShowIconTo, kShowConnectFrom, kShowLineFrom, kShowIconFrom,
                 kShowShared, kInspector, kDesktop, kAllClose, kHelpTopics, kHelp})
    MakeAction(id);
  MakeAction(kContextHelp, "57669");
  // This command's label is the part of its prompt after the line break, the same words as its
  // tooltip.
  Action(kContextHelp)->setText(zokwire::Text(kContextHelp).section('\n', 1));
  // The accelerators of the frame.
  Action(kHelpTopics)->setShortcut(QKeySequence(Qt::Key_F1));
  Action(kContextHelp)->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
  Action(kProperties)->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
  for (QAction *a : {Action(kHelpTopics), Action(kContextHelp), Action(kProperties)}) {
    // Shortcuts work only for actions attached to a widget. kContextHelp is in no menu, so adding
    // it to the frame makes its key work wherever the focus is in this window.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }

  QMenuBar *bar = menuBar();
  QMenu *edit = bar->addMenu(zokwire::Text("m.edit"));
  edit->addAction(Action(kSelect));
  edit->addAction(Action(kDeselect));
  edit->addSeparator();
  edit->addAction(Action(kConnect));
  edit->addAction(Action(kDisconnect));
  edit->addSeparator();
  edit->addAction(Action(kOutput));
  edit->addSeparator();
  edit->addAction(Action(kControlFlow));
  edit->addSeparator();
  edit->addAction(Action(kProperties));
  QMenu *viewMenu = bar->addMenu(zokwire::Text("m.view"));
  viewMenu->addAction(Action(kChangeCurrent));
  viewMenu->addSeparator();
  for (int id : {kShowConnectTo, kShowLineTo, kShowIconTo}) viewMenu->addAction(Action(id));
  viewMenu->addSeparator();
  for (int id : {kShowConnectFrom, kShowLineFrom, kShowIconFrom}) viewMenu->addAction(Action(id));
  viewMenu->addSeparator();
  viewMenu->addAction(Action(kShowShared));
  QMenu *tools = bar->addMenu(zokwire::Text("m.tools"));
  tools->addAction(Action(kInspector));
  windowMenu_ = bar->addMenu(zokwire::Text("m.window"));
  windowMenu_->addAction(Action(kDesktop));
  windowMenu_->addSeparator();
  windowMenu_->addAction(Action(kAllClose));
  windowMenu_->addSeparator();
  QMenu *help = bar->addMenu(zokwire::Text("m.help"));
  help->addAction(Action(kHelpTopics));
  for (QMenu *m : {edit, viewMenu, tools, windowMenu_, help})
    connect(m, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
  // Connected after UpdateCommands, so the fixed entries are brought up to date first. The tool
  // entries are then appended below the last separator.
  connect(windowMenu_, &QMenu::aboutToShow, this, [this] { FillWindowMenu(); });
}

void CConnFrame::BuildToolBar() {
  toolBar_ = new CConnToolBar(this);
  toolBar_->setObjectName(QString::number(0xE800));
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(16, 16));
  addToolBar(Qt::TopToolBarArea, toolBar_);
  struct Button {
    int id;
    const char *mark;
  };
  // An id of 0 ends each row, and the loop below relies on it. A row therefore holds at most nine
  // buttons; a tenth would leave no end mark and the loop would run into the next row.
  const Button groups[][10] = {
      {{kSelect, "S"}, {kDeselect, "D"}, {kConnect, "C"}, {kDisconnect, "X"}, {kOutput, "O"},
       {kControlFlow, "F"}, {kProperties, "P"}, {0, nullptr}},
      {{kChangeCurrent, "U"}, {kShowConnectTo, "CT"}, {kShowLineTo, "LT"}, {kShowIconTo, "IT"},
       {kShowConnectFrom, "CF"}, {kShowLineFrom, "LF"}, {kShowIconFrom, "IF"}, {kShowShared, "SC"}, {0, nullptr}},
      {{kInspector, "In"}, {0, nullptr}},
      {{kContextHelp, "?"}, {0, nullptr}},
  };
  bool first = true;
  for (const auto &group : groups) {
    if (!first) toolBar_->addSeparator();
    first = false;
    for (const Button *b = group; b->id; ++b) {
      QAction *a = Action(b->id);
      a->setIcon(buttonIcon(b->mark, a->isCheckable()));
      toolBar_->addAction(a);
    }
  }
}

// Titles, size, property window.

void CConnFrame::SetVekTitle(const char *name) {
  // A null name leaves the present title as it is.
  if (!name) return;
  setWindowTitle(pf::toQString(name) + QStringLiteral(" - ") + zokwire::Text(61209));
}

// Adds the bars' size hints to the fixed form size, so the result does not depend on the current
// layout. Without a view the width falls back to 400 and only the bars count for the height.
QSize CConnFrame::CalcNaturalRect() const {
  const QSize form = view_ ? CConnView::FormSize() : QSize(400, 0);
  const int bars = menuBar()->sizeHint().height() + (toolBar_ ? toolBar_->sizeHint().height() : 0) +
                   (statusBar_ ? statusBar_->sizeHint().height() : 0);
  return QSize(form.width(), form.height() + bars);
}

void CConnFrame::resizeEvent(QResizeEvent *e) {
  QMainWindow::resizeEvent(e);
  if (state_ == 0) return;
  // Larger than the form both ways snaps back to the form.
  const QSize natural = CalcNaturalRect();
  // With a natural size of 600 by 400, a frame of 700 by 500 snaps to 600 by 400, while 700 by 300
  // is left alone and scrolls. resize() brings another resize event; the test against natural
  // stops it there.
  if (width() >= natural.width() && height() >= natural.height() && size() != natural) resize(natural);
}

// Refills the one shared list, so an earlier frame's vek is replaced. A null vek hands over an
// empty list. The Properties command passes force as 1, activation of the window passes 0.
void CConnFrame::SetPropertyVek(ZoSimpleVek *vek, int force) {
  ZoVekList &list = propertyList();
  list.clear();
  if (vek) list.append(vek);
  const std::string title = pf::fromQString(zokwire::Text(61209));
  SetVekProperty(&list, title.c_str(), force);
}

// Commands.

bool CConnFrame::IsAvailable(int id) const {
  // Without a view nothing is available, not even the commands that the default case allows.
  if (!view_) return false;
  using E = CConnView::Entry;
  ZoSimpleVek *v = view_->GetFocusVek();
  const E entry = view_->FocusEntry();
  const bool isTo = entry == E::To0 || entry == E::To1 || entry == E::To2;
  const bool isFrom = entry == E::From0 || entry == E::From1 || entry == E::From2;
  switch (id) {
    case kSelect:
      return visibleView(v) && v->get_groupDepth() == 0 && !v->isSelected();
    case kDeselect:
      return visibleView(v) && v->get_groupDepth() == 0 && v->isSelected();
    case kConnect:
      return v && v->get_output() && v->get_parent() && !v->isProtected2(0x800);
    case kDisconnect: {
      if (!v) return false;
      if (isTo) {
        // The link's index is the distance from To0, so To1 gives 1. This and the From case below
        // need the three enumerators of each group to stay consecutive and in order.
        CConnLinkTable *link = view_->GetToLink(int(entry) - int(E::To0));
        if (!link || !link->originVek) return false;
        // For a line the protection of the document's current vek decides, with mask 0x4000. For
        // other kinds it is the origin vek's own, with mask 0x1000. On the From side the shown vek
        // is asked in both cases.
        if (link->kind == kConnLine) {
          ZoSimpleVek *current = doc_->GetVek();
          return current && !current->isProtected2(0x4000);
        }
        return !link->originVek->isProtected2(0x1000);
      }
      if (isFrom) {
        CConnLinkTable *link = view_->GetFromLink(int(entry) - int(E::From0));
        if (!link || !link->shownVek) return false;
        return !link->shownVek->isProtected2(link->kind == kConnLine ? 0x4000 : 0x1000);
      }
      return false;
    }
    case kOutput:
      return v && !v->isProtected2(0x8000) && v->get_model() && v->get_model()->get_slotsize() >= 1;
    case kControlFlow:
      if (isTo) {
        CConnLinkTable *link = view_->GetToLink(int(entry) - int(E::To0));
        return link && link->originVek && !link->originVek->isProtected2(0x20000000);
      }
      return isFrom && v && !v->isProtected2(0x20000000);
    case kChangeCurrent:
      return v && entry != E::Current;
    case kInspector:
      return visibleView(v);
    default:
      return true;
  }
}

// Brings enabled states and check marks back in line with the frame. Qt flips a checkable action
// before Run sees the click, so flags_ and helpMode_, not the action, are what counts. setChecked
// does not emit triggered, so this cannot start a command.
void CConnFrame::UpdateCommands() {
  for (auto &[id, a] : actions_) {
    a->setEnabled(IsAvailable(id));
    const int f = flagOf(id);
    if (f >= 0 && a->isChecked() != (flags_[f] != 0)) a->setChecked(flags_[f] != 0);
  }
  if (QAction *help = Action(kContextHelp); help && help->isChecked() != helpMode_) help->setChecked(helpMode_);
}

// Takes a command by number and reports whether it was accepted. Numbers in the tool range bypass
// Run and IsAvailable: kFirstTool + 2 activates tool 2.
bool CConnFrame::OnCommand(int id) {
  if (id >= kFirstTool && id <= kLastTool) {
    TOOLSActivateTool(id - kFirstTool);
    return true;
  }
  if (!IsAvailable(id)) return false;
  Run(id);
  return true;
}

// Flips the switch first and then matches the action to it, which also covers calls that did not
// come from a click on the action.
void CConnFrame::Toggle(int id) {
  const int f = flagOf(id);
  if (!view_ || f < 0) return;
  flags_[f] = !flags_[f];
  if (QAction *a = Action(id); a->isChecked() != (flags_[f] != 0)) a->setChecked(flags_[f] != 0);
  view_->RefreshIfReady();
}

void CConnFrame::Run(int id) {
  // In help mode a command is explained instead of carried out: 50001 asks for help id 115537. The
  // commands excepted here keep their normal effect.
  if (helpMode_ && id != kContextHelp && id != kHelpTopics && id != kHelpNothing) {
    SetHelpMode(false);
    zokwire::ShowPopupHelp(id + 0x10000);
    return;
  }
  if (flagOf(id) >= 0) return Toggle(id);
  // Checked again because an action's enabled state may date from the last UpdateCommands, and the
  // focus may have moved since. The select cases below rely on this check for a non-null v.
  if (!IsAvailable(id)) {
    UpdateCommands();
    return;
  }
  ZoSimpleVek *v = view_ ? view_->GetFocusVek() : nullptr;
  switch (id) {
    case kSelect: v->select(0); break;
    case kDeselect: v->deselect(); break;
    case kConnect: RunConnect(this); break;
    case kDisconnect: RunReleaseDialog(this); break;
    case kOutput: RunOutputDialog(this); break;
    case kControlFlow: RunControlFlow(this); break;
    case kProperties: SetPropertyVek(v, 1); break;
    case kChangeCurrent: RunTargetDialog(this); break;
    case kInspector: TOOLSOpenInspector(NxGWrap::GetBaseWindowHandle(), v); break;
    case kDesktop:
      if (QWidget *top = parentWidget() ? parentWidget()->window() : nullptr) {
        if (top->isMinimized()) top->showNormal();
        top->activateWindow();
        top->raise();
      }
      break;
    // The windows are gathered first, since closing one may change the tool list. The closes are
    // queued because this frame can be in the list and must not close in the middle of Run; the
    // QPointer skips any window already gone.
    case kAllClose: {
      std::vector<QPointer<QWidget>> tools;
      for (int i = 0, n = TOOLSGetToolCount(); i < n; ++i)
        if (QWidget *w = TOOLSGetTool(i)) tools.emplace_back(w);
      for (const QPointer<QWidget> &w : tools)
        if (w) QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
      break;
    }
    case kOtherWindows: DlgNewWindow(this); break;
    case kHelpTopics: zokwire::ShowHelpTopics(); break;
    case kContextHelp: SetHelpMode(!helpMode_); break;
    case kHelp: {
      QWidget *focus = QApplication::focusWidget();
      const int control = zoasker::ControlId(focus);
      if (view_ && focus && control != 0) zokwire::ShowPopupHelp(control);
      break;
    }
    case kOpenFocused: OpenInNewWindow(this, v); break;
    case kShowFocused: ShowInSameWindow(this, v); break;
    default: break;
  }
  // A command may have closed this editor, and its vek may then no longer be there to ask.
  if (view_ && !closed_) UpdateCommands();
}

// The Window menu.

void CConnFrame::FillWindowMenu() {
  // actions() returns a copy, so entries can be removed during the loop. Fixed entries and
  // separators carry other data or none and stay.
  for (QAction *a : windowMenu_->actions()) {
    const int id = a->data().toInt();
    if ((id >= kFirstTool && id <= kLastTool) || id == kOtherWindows) {
      windowMenu_->removeAction(a);
      a->deleteLater();
    }
  }
  const int count = TOOLSGetToolCount();
  // Lists at most nine tools. Each entry keeps the tool's own index, so a null tool leaves a gap
  // in the numbers and does not shift the later ones.
  for (int i = 0; i < 9 && i < count; ++i) {
    QWidget *tool = TOOLSGetTool(i);
    if (!tool) continue;
    // "&" in a title is doubled so that it underlines nothing.
    const std::string title = pf::fromQString(tool->windowTitle());
    std::string doubled;
    for (std::size_t k = 0; k < title.size(); ++k) {
      const auto c = static_cast<unsigned char>(title[k]);
      // A two-byte character is copied whole, so its second byte is never tested as "&". A lead
      // byte at the very end has no partner and is copied alone. "A&B" becomes "A&&B".
      if (pf::isLeadByte(c) && k + 1 < title.size()) {
        doubled += title.substr(k, 2);
        ++k;
        continue;
      }
      if (c == '&') doubled += '&';
      doubled += static_cast<char>(c);
    }
    auto *a = new QAction(zokwire::Text(52001 + i) + pf::toQString(doubled.c_str()), windowMenu_);
    a->setData(kFirstTool + i);
    a->setStatusTip(zokwire::Text(55001));
    a->setCheckable(true);
    a->setChecked(tool == this);
    const int id = kFirstTool + i;
    // OnCommand sends tool numbers straight to activation without passing Run, so help mode has to
    // be handled here.
    connect(a, &QAction::triggered, this, [this, id] {
      if (helpMode_) {
        SetHelpMode(false);
        zokwire::ShowPopupHelp(id + 0x10000);
        return;
      }
      OnCommand(id);
    });
    windowMenu_->addAction(a);
  }
  if (count > 9) {
    auto *a = new QAction(zokwire::Text(61218), windowMenu_);
    a->setData(kOtherWindows);
    a->setStatusTip(zokwire::Text(kOtherWindows));
    connect(a, &QAction::triggered, this, [this] { Run(kOtherWindows); });
    windowMenu_->addAction(a);
  }
}

// Context menus.

void CConnFrame::TrackEntryMenu(QWidget *, QPoint global) {
  if (!view_) return;
  using E = CConnView::Entry;
  const E entry = view_->FocusEntry();
  if (entry == E::None) return;
  const bool shared = entry == E::Shared, current = entry == E::Current;
  // The popup is not among the menus wired to UpdateCommands, so the shared actions are refreshed
  // here before it opens.
  UpdateCommands();
  // The menu lives only for this call. The actions belong to the frame and outlast it.
  QMenu menu(this);
  auto add = [&](int id) { menu.addAction(Action(id)); };
  add(kSelect);
  add(kDeselect);
  menu.addSeparator();
  add(kConnect);
  if (!shared && !current) add(kDisconnect);
  menu.addSeparator();
  add(kOutput);
  menu.addSeparator();
  if (!shared && !current) {
    add(kControlFlow);
    menu.addSeparator();
  }
  if (!current) {
    add(kChangeCurrent);
    menu.addSeparator();
  }
  add(kInspector);
  menu.addSeparator();
  add(kHelp);
  menu.addSeparator();
  add(kProperties);
  // (-1, -1) stands for no position given; the menu then opens just inside the view's top left
  // corner.
  if (global == QPoint(-1, -1)) global = view_->mapToGlobal(QPoint(4, 4));
  menu.exec(global);
}

// Enabling, activation, closing.

void CConnFrame::EnableFrame(bool on) {
  // Switches the contents off one by one; the window itself stays enabled.
  enabled_ = on;
  for (QWidget *w : {static_cast<QWidget *>(menuBar()), static_cast<QWidget *>(toolBar_),
                     static_cast<QWidget *>(view_), static_cast<QWidget *>(statusBar_)})
    if (w) w->setEnabled(on);
}

void CConnFrame::changeEvent(QEvent *e) {
  QMainWindow::changeEvent(e);
  // A closed editor's vek may be gone already.
  if (e->type() != QEvent::ActivationChange || !view_ || closed_) return;
  // Becoming active restores focus to the form's last control and points the property window at
  // this editor's vek. Becoming inactive ends help mode, so its cursor does not follow the user
  // into another window.
  if (isActiveWindow()) {
    if (QWidget *f = view_->FocusedControl()) f->setFocus(Qt::ActiveWindowFocusReason);
    SetPropertyVek(view_->GetFocusVek(), 0);
  } else if (helpMode_) {
    SetHelpMode(false);
  }
}

void CConnFrame::closeEvent(QCloseEvent *e) {
  if (helpMode_) SetHelpMode(false);
  // Deletion comes after the close, so the frame still receives events for a while. closed_ keeps
  // those from touching the vek, and RemoveEditor stops FindEditor from returning this frame.
  closed_ = true;
  RemoveEditor(this);
  e->accept();
}

// Help mode: the next click names what it wants help for.

void CConnFrame::SetHelpMode(bool on) {
  // Leaving early when nothing changes keeps the calls paired: Qt stacks override cursors, so a
  // second set without a restore would leave the help cursor behind.
  if (helpMode_ == on) return;
  helpMode_ = on;
  if (on) {
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
  }
  if (QAction *a = Action(kContextHelp)) a->setChecked(on);
}

// A toolbar button gives its command number plus 0x10000, so 50002 becomes 115538. A point in the
// view gives whatever ToolHit finds there. 0 means there is no help for the spot.
int CConnFrame::HelpIdAt(QWidget *w, QPoint global) const {
  if (auto *button = qobject_cast<QToolButton *>(w)) {
    if (QAction *a = button->defaultAction()) return a->data().toInt() + 0x10000;
    return 0;
  }
  if (view_ && (w == view_ || view_->isAncestorOf(w))) {
    const int hit = view_->ToolHit(view_->mapFromGlobal(global));
    return hit < 0 ? 0 : hit;
  }
  return 0;
}

// Serves two installations: on the application while help mode is on, and on the form's focusable
// controls throughout. The window test keeps clicks in other windows out of help mode.
bool CConnFrame::eventFilter(QObject *o, QEvent *e) {
  auto *w = qobject_cast<QWidget *>(o);
  if (helpMode_ && w && w->window() == this) {
    // The menu bar opens its menus: a command chosen there names the help.
    if (e->type() == QEvent::MouseButtonPress && !qobject_cast<QMenuBar *>(w)) {
      auto *m = static_cast<QMouseEvent *>(e);
      // The help button's click is passed on with the mode still on, because its action inverts
      // helpMode_. Ending the mode first would make that action switch it on again.
      const int id = HelpIdAt(w, m->globalPosition().toPoint());
      // Help mode ends with the click; the tool button of help mode itself
      // only turns it off.
      if (id == kContextHelp + 0x10000) return false;
      // The mode ends before the popup appears, so the cursor is normal again. The click is
      // swallowed even when there is no help for the spot, so it does not also operate the
      // control.
      SetHelpMode(false);
      if (id != 0 && id != 0x1e145) zokwire::ShowPopupHelp(id);
      return true;
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
      SetHelpMode(false);
      return true;
    }
  }
  if ((e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) && w && view_ &&
      view_->isAncestorOf(w)) {
    // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress instead of trying it as a
    // shortcut. Only the KeyPress runs the command, so one stroke acts once. Requiring no
    // modifiers leaves Alt+Return to Properties.
    auto *k = static_cast<QKeyEvent *>(e);
    const bool enter = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier;
    const bool space = k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier;
    if (enter || space) {
      if (e->type() == QEvent::KeyPress) Run(enter ? kOpenFocused : kShowFocused);
      e->accept();
      return true;
    }
  }
  return QMainWindow::eventFilter(o, e);
}
