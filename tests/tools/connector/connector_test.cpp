// The connection editor in the running desktop: editors opened from the
// Tools menu on compositions made here, their tables checked against the
// connections, and connections changed from the editor's menus and dialogs
// with real input, the composition then carrying values the new way.
#include "tests/host/host_desk.h"

#include "dialogs/authoring/Zokasker.h"
#include "kernel/Zokheart.h"
#include "tools/connector/Zokwire.h"
#include "desktop/DesktopSettings.h"
#include "platform/file/pathmap.h"
#include "platform/base/text.h"
#include "platform/help/help.h"
#include "platform/registry/registry.h"

#include <QPointer>
#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QWindow>

#include <functional>

QT_BEGIN_NAMESPACE
// Readable failures.
inline void PrintTo(const QString &s, std::ostream *out) { *out << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

char *N(const char *s) { return const_cast<char *>(s); }

class GaugeModel : public ZoSimpleModel {
 public:
  double number = 0, other = 0;
  void set_number(void *v) {
    number = *static_cast<double *>(v);
    update_slot(N("number"));
  }
  void set_other(void *v) {
    other = *static_cast<double *>(v);
    update_slot(N("other"));
  }
  void set_go(void *) {}

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&GaugeModel::set_number)));
    add_slot(new ZoSlot(N("other"), ZO_NUMBER, &other, static_cast<ZoSlotAction>(&GaugeModel::set_other)));
    add_slot(new ZoSlot(N("go"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&GaugeModel::set_go)));
  }
};

class Gauge : public ZoSimpleVek {
 public:
  double number() const { return static_cast<GaugeModel *>(get_model())->number; }

 protected:
  ZoSimpleModel *default_model() override { return new GaugeModel; }
};

enum : UINT { kEditMenu = 1, kRelationMenu = 3, kToolsMenu = 4 };
enum : UINT { kSelectAll = 35304, kDelete = 35308, kDisconnectVek = 35355, kConnectionEditor = 35361 };

QString label(const char *name, ZoSimpleVek *v) {
  return QString::fromStdString(FormatLabelText(name, v->GetCreateVekID()));
}

// A modal dialog or box, answered when it shows; the answer runs inside the
// dialog's own loop.
class Answer {
 public:
  explicit Answer(std::function<void(QWidget *)> answer) : answer_(std::move(answer)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      QWidget *d = QApplication::activeModalWidget();
      // Compared through a guarded pointer: the next dialog may be made at
      // the address of the last one, just destroyed.
      if (!d || d == last_.data()) return;
      last_ = d;
      ++asked;
      answer_(d);
    });
    poll_.start(20);
  }
  int asked = 0;

 private:
  std::function<void(QWidget *)> answer_;
  QTimer poll_;
  QPointer<QWidget> last_;
};

// Clicks a control of a window at its centre (or the point), through the window.
void click(QWidget *control, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1)) {
  QWidget *top = control->window();
  if (at == QPoint(-1, -1)) at = control->rect().center();
  QTest::mouseClick(top->windowHandle(), button, {}, control->mapTo(top, at));
  pf::processPendingMessages();
}

QWidget *control(QWidget *dialog, int id) {
  QWidget *w = zoasker::FindControl(dialog, id);
  EXPECT_NE(w, nullptr) << "control " << id;
  return w;
}

QString text(QWidget *dialog, int id) {
  auto *field = qobject_cast<QLineEdit *>(control(dialog, id));
  return field ? field->text() : QString();
}

void pickRow(QWidget *dialog, int id, int row) {
  auto *list = qobject_cast<QListWidget *>(control(dialog, id));
  ASSERT_TRUE(list && row < list->count());
  click(list->viewport(), Qt::LeftButton, list->visualItemRect(list->item(row)).center());
}

struct Editors : zotest::HostDesk {
  Gauge *top = nullptr, *panel = nullptr;
  std::vector<Gauge *> kids;

  template <class V = Gauge>
  V *made(const char *name, int x, int y, unsigned w, unsigned h) {
    auto *v = new V;
    NxRectangle area(x, y, w, h);
    EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
    v->set_own_name(N(name));
    v->show();
    EXPECT_TRUE(v->set_output(N("number")));
    return v;
  }

  // "top" holds "panel", connected to its number; five children on the
  // panel are connected to the panel's number.
  void composition() {
    top = made("top", 20, 20, 640, 440);
    panel = made("panel", 0, 0, 560, 360);
    ASSERT_TRUE(panel->paste(top, 20, 20));
    ASSERT_TRUE(panel->connect(top, N("number")));
    static const char *names[] = {"c1", "c2", "c3", "c4", "c5"};
    for (int i = 0; i < 5; ++i) {
      Gauge *c = made(names[i], 700, 500, 60, 30);
      ASSERT_TRUE(c->paste(panel, 20 + 80 * i, 60));
      ASSERT_TRUE(c->connect(panel, N("number")));
      kids.push_back(c);
    }
    pf::processPendingMessages();
  }

  // The menu of a bar opened with a click on its title.
  static QMenu *open(QMainWindow *window, int position) {
    QMenuBar *bar = window->menuBar();
    QAction *title = bar->actions().at(position);
    click(bar, Qt::LeftButton, bar->actionGeometry(title).center());
    QMenu *menu = title->menu();
    EXPECT_TRUE(zotest::waitUntil([menu] { return menu->isVisible(); }));
    return menu;
  }
  static QAction *item(QMenu *menu, UINT id) {
    for (QAction *a : menu->actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  }
  // Chooses an item with a click.
  static void choose(QMainWindow *window, int position, UINT id) {
    QMenu *menu = open(window, position);
    QAction *a = item(menu, id);
    ASSERT_NE(a, nullptr) << id;
    ASSERT_TRUE(a->isEnabled()) << id;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    pf::processPendingMessages();
  }

  // Selects the vek alone with a click on its frame.
  void select(ZoSimpleVek *vek) {
    QPoint at;
    for (ZoSimpleVek *v = vek; v; v = v->get_parent()) at += QPoint(v->get_position().X(), v->get_position().Y());
    for (int dx = 0; dx < 3 && !vek->isSelected(); ++dx) {
      QTest::qWait(QApplication::doubleClickInterval() + 20);
      QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(at.x() + dx, at.y() + 10));
    }
    ASSERT_TRUE(vek->isSelected());
  }

  // Tools > Connection Editor on the vek; the editor that shows it.
  CConnFrame *openOn(ZoSimpleVek *vek) {
    select(vek);
    frame->activateWindow();
    choose(frame, kToolsMenu, kConnectionEditor);
    CConnFrame *editor = FindEditor(vek);
    EXPECT_NE(editor, nullptr);
    if (editor) EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
    return editor;
  }

  static QString field(CConnFrame *f, int id) {
    auto *e = qobject_cast<QLineEdit *>(f->GetView()->Control(id));
    return e && e->isVisible() ? e->text() : QString();
  }
  static QString title(CConnFrame *f, int id) {
    auto *g = qobject_cast<QGroupBox *>(f->GetView()->Control(id));
    return g ? g->title() : QString();
  }
  static bool shown(CConnFrame *f, int id) { return f->GetView()->Control(id)->isVisible(); }
  static QStringList slotItems(CConnFrame *f) {
    auto *list = qobject_cast<QListWidget *>(f->GetView()->Control(1105));
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
  }
  // The From entries' label fields as they show.
  static QStringList fromLabels(CConnFrame *f) {
    QStringList out;
    for (int id : {1114, 1116, 1119})
      if (shown(f, id)) out << field(f, id);
    return out;
  }
  // A click on an entry's frame gives it the focus.
  static void focusEntry(CConnFrame *f, int frameId) {
    f->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    click(f->GetView()->Control(frameId), Qt::LeftButton, QPoint(3, 3));
  }
};

TEST_F(Editors, TheEditorShowsTheConnectionsOfItsVekAndPagesThem) {
  composition();
  CConnFrame *f = openOn(panel);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(connectorGetConnectorCount(), 1);
  EXPECT_EQ(f->windowTitle(), "panel - Connection Editor");
  EXPECT_EQ(field(f, 1103), label("panel", panel));
  EXPECT_TRUE(field(f, 1103).contains(QRegularExpression("^panel\\[\\d{10}\\]$")));
  EXPECT_EQ(field(f, 1104), "number(NUMBER)");
  EXPECT_EQ(slotItems(f), QStringList({"05 number(NUMBER)", "00 other(NUMBER)", "00 go(COMMAND)"}));

  // To: the one parent slot.
  EXPECT_EQ(title(f, 1086), "To(01)");
  EXPECT_EQ(field(f, 1091), label("top", top));
  EXPECT_EQ(field(f, 1092), "number(NUMBER)");
  EXPECT_FALSE(shown(f, 1097));
  EXPECT_FALSE(shown(f, 1101));
  EXPECT_FALSE(shown(f, 1106));

  // From: five children in the slot's order (the latest connected first),
  // three at a time, paged by the bar.
  EXPECT_EQ(title(f, 1088), "From(05)");
  EXPECT_EQ(fromLabels(f), QStringList({label("c5", kids[4]), label("c4", kids[3]), label("c3", kids[2])}));
  EXPECT_EQ(field(f, 1124), "number(NUMBER)");
  auto *bar = qobject_cast<QScrollBar *>(f->GetView()->Control(1121));
  ASSERT_TRUE(bar->isVisible());
  // A page down from the top stops at the last page.
  click(bar, Qt::LeftButton, QPoint(bar->width() / 2, bar->height() - 30));
  EXPECT_EQ(bar->value(), 2);
  EXPECT_EQ(fromLabels(f), QStringList({label("c3", kids[2]), label("c2", kids[1]), label("c1", kids[0])}));

  // The first entry takes the focus, then View > Connect From hides the
  // pasted children: the count follows, the focus goes back to the label.
  focusEntry(f, 1123);
  EXPECT_EQ(f->GetView()->FocusEntry(), CConnView::Entry::From0);
  EXPECT_EQ(f->GetView()->GetFocusVek(), kids[2]);
  choose(f, 1, 50009);
  EXPECT_EQ(title(f, 1088), "From(00)");
  EXPECT_TRUE(shown(f, 1088));
  EXPECT_TRUE(fromLabels(f).isEmpty());
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(f->GetView()->FocusEntry(), CConnView::Entry::Current);
  EXPECT_EQ(slotItems(f).at(0), "05 number(NUMBER)");
  choose(f, 1, 50009);
  EXPECT_EQ(title(f, 1088), "From(05)");

  // Opening the panel's editor again restores the one there is.
  f->showMinimized();
  pf::processPendingMessages();
  openOn(panel);
  EXPECT_EQ(connectorGetConnectorCount(), 1);
  EXPECT_FALSE(f->isMinimized());
}

TEST_F(Editors, DisconnectOutputConnectAndControlFlowChangeTheComposition) {
  composition();
  // The first From entry shows the child connected last.
  Gauge *c1 = kids[4];
  CConnFrame *f = openOn(panel);
  ASSERT_NE(f, nullptr);

  // Disconnect the first child from the panel.
  focusEntry(f, 1123);
  QString kind, from, to, slot;
  {
    Answer answer([&](QWidget *d) {
      kind = text(d, 1129);
      from = text(d, 1131);
      to = text(d, 1133);
      slot = text(d, 1134);
      click(control(d, 1150));
    });
    choose(f, 0, 50002);
    EXPECT_EQ(answer.asked, 1);
  }
  EXPECT_EQ(kind, "Pasting connect");
  EXPECT_EQ(from, "c5");
  EXPECT_EQ(to, "panel");
  EXPECT_EQ(slot, "number(NUMBER)");
  EXPECT_STREQ(c1->get_slotname(), "NOTCONNECT");
  EXPECT_EQ(title(f, 1088), "From(04)");
  EXPECT_EQ(slotItems(f).at(0), "04 number(NUMBER)");

  // The child's own editor: its output slot becomes "other".
  CConnFrame *g = openOn(c1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(connectorGetConnectorCount(), 2);
  EXPECT_FALSE(shown(g, 1086));
  {
    Answer answer([&](QWidget *d) {
      pickRow(d, 1128, 1);
      click(control(d, 1148));
    });
    choose(g, 0, 50003);
    EXPECT_EQ(answer.asked, 1);
  }
  ASSERT_NE(c1->get_output(), nullptr);
  EXPECT_STREQ(c1->get_output()->get_name(), "other");
  EXPECT_EQ(field(g, 1104), "other(NUMBER)");

  // Connect it to the panel's number again through the Connect dialog.
  {
    Answer answer([&](QWidget *d) {
      pickRow(d, 1023, 0);  // panel
      pickRow(d, 1025, 0);  // number
      click(control(d, 1029));
    });
    choose(g, 0, 50001);
    EXPECT_EQ(answer.asked, 1);
  }
  EXPECT_EQ(c1->get_datalink_parent(), panel);
  EXPECT_STREQ(c1->get_slotname(), "number");
  // Both editors follow the kernel's notice.
  EXPECT_EQ(title(g, 1086), "To(01)");
  EXPECT_EQ(field(g, 1091), label("panel", panel));
  EXPECT_EQ(title(f, 1088), "From(05)");
  double v = 7;
  c1->get_model()->set_value(N("other"), &v);
  EXPECT_EQ(panel->number(), 7);

  // Control Flow on the To entry: the child stops sending to its parent.
  focusEntry(g, 1089);
  EXPECT_EQ(g->GetView()->FocusEntry(), CConnView::Entry::To0);
  {
    Answer answer([&](QWidget *d) {
      click(control(d, 1054));
      click(control(d, 1031));
    });
    choose(g, 0, 50004);
    EXPECT_EQ(answer.asked, 1);
  }
  EXPECT_EQ(c1->get_propagation_control() & 0x01, 0);
  v = 9;
  c1->get_model()->set_value(N("other"), &v);
  EXPECT_EQ(panel->number(), 7);
}

TEST_F(Editors, ADesktopChangeRefreshesEveryOpenEditor) {
  composition();
  CConnFrame *onPanel = openOn(panel), *onC2 = openOn(kids[1]), *onC3 = openOn(kids[2]);
  ASSERT_TRUE(onPanel && onC2 && onC3);
  EXPECT_EQ(title(onC2, 1086), "To(01)");

  // Relation > Disconnect on the desktop.
  select(kids[1]);
  frame->activateWindow();
  choose(frame, kRelationMenu, kDisconnectVek);
  EXPECT_STREQ(kids[1]->get_slotname(), "NOTCONNECT");
  EXPECT_EQ(title(onPanel, 1088), "From(04)");
  EXPECT_FALSE(shown(onC2, 1086));
  EXPECT_EQ(title(onC3, 1086), "To(01)");

  // Edit > Delete: the deleted vek's editor closes, the others lose it.
  select(kids[2]);
  frame->activateWindow();
  QPointer<CConnFrame> gone(onC3);
  choose(frame, kEditMenu, kDelete);
  EXPECT_EQ(connectorGetConnectorCount(), 2);
  EXPECT_EQ(FindEditor(kids[2]), nullptr);
  EXPECT_TRUE(zotest::waitUntil([&] { return gone.isNull(); }));
  EXPECT_EQ(title(onPanel, 1088), "From(03)");
  EXPECT_EQ(fromLabels(onPanel), QStringList({label("c5", kids[4]), label("c4", kids[3]), label("c1", kids[0])}));
}

TEST_F(Editors, TheEleventhEditorIsRefusedAndTheWindowMenuListsNine) {
  std::vector<Gauge *> veks;
  for (int i = 0; i < 11; ++i) {
    const std::string name = "v" + std::to_string(i);
    veks.push_back(made(name.c_str(), 20 + (i % 6) * 110, 20 + (i / 6) * 120, 100, 100));
  }
  pf::processPendingMessages();
  frame->activateWindow();
  choose(frame, kEditMenu, kSelectAll);
  QString refusal;
  {
    Answer answer([&](QWidget *d) {
      auto *box = qobject_cast<QMessageBox *>(d);
      ASSERT_NE(box, nullptr);
      refusal = box->text() + "|" + box->windowTitle();
      box->button(QMessageBox::Ok)->click();
    });
    choose(frame, kToolsMenu, kConnectionEditor);
    EXPECT_EQ(answer.asked, 1);
  }
  EXPECT_EQ(refusal, "Cannot open the Connection Editor|Connection Editor");
  EXPECT_EQ(connectorGetConnectorCount(), 10);
  EXPECT_EQ(TOOLSGetToolCount(), 10);

  // The newest editor's Window menu: nine tools, then Other Windows.
  auto *newest = static_cast<CConnFrame *>(connectorGetConnector(0));
  newest->activateWindow();
  QMenu *menu = open(newest, 3);
  QStringList tools;
  for (QAction *a : menu->actions()) {
    const int id = a->data().toInt();
    if ((id >= 55001 && id <= 55009) || id == 50029) tools << a->text() + (a->isChecked() ? "*" : "");
  }
  menu->hide();
  ASSERT_EQ(tools.size(), 10);
  EXPECT_EQ(tools.at(0), "&1 " + newest->windowTitle() + "*");
  EXPECT_TRUE(tools.at(8).startsWith("&9 "));
  EXPECT_EQ(tools.at(9), "&Other Windows...");

  // One of the ten opens again without a refusal: Enter in an editor's
  // current group opens (activates) the editor of its own vek.
  auto *middle = static_cast<CConnFrame *>(connectorGetConnector(4));
  ZoSimpleVek *opened = middle->GetDocument()->GetVek();
  newest->activateWindow();
  middle->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(middle));
  EXPECT_EQ(middle->GetView()->FocusEntry(), CConnView::Entry::Current);
  Answer none([](QWidget *d) { d->close(); });
  QTest::keyClick(middle->windowHandle(), Qt::Key_Return);
  pf::processPendingMessages();
  EXPECT_EQ(none.asked, 0);
  EXPECT_EQ(connectorGetConnectorCount(), 10);
  EXPECT_EQ(QApplication::activeWindow(), FindEditor(opened));
}

TEST_F(Editors, TheWindowMenuDoublesAmpersands) {
  Gauge *v = made("R&D", 40, 40, 100, 100);
  CConnFrame *f = openOn(v);
  ASSERT_NE(f, nullptr);
  QMenu *menu = open(f, 3);
  QAction *first = item(menu, 55001);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(), "&1 R&&D - Connection Editor");
  EXPECT_TRUE(first->isChecked());
  menu->hide();

  // Larger than the form both ways snaps back; taller but narrower stays.
  const QSize natural = f->CalcNaturalRect();
  f->resize(natural + QSize(10, 10));
  pf::processPendingMessages();
  EXPECT_EQ(f->size(), natural);
  f->resize(natural.width() - 20, natural.height() + 10);
  pf::processPendingMessages();
  EXPECT_EQ(f->size(), QSize(natural.width() - 20, natural.height() + 10));
}

TEST_F(Editors, AConnectionAboveTheParentIsDisconnectedAsMore) {
  composition();
  Gauge *far = made("far", 700, 500, 40, 20);
  ASSERT_TRUE(far->paste(panel, 200, 200));
  ASSERT_TRUE(far->connect(top, N("number")));
  CConnFrame *f = openOn(far);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(field(f, 1091), label("top", top));
  focusEntry(f, 1089);
  QString kind;
  {
    Answer answer([&](QWidget *d) {
      kind = text(d, 1129);
      click(control(d, 1150));
    });
    choose(f, 0, 50002);
    EXPECT_EQ(answer.asked, 1);
  }
  EXPECT_EQ(kind, "More");
  EXPECT_STREQ(far->get_slotname(), "NOTCONNECT");
  EXPECT_FALSE(shown(f, 1086));
}

// The tables themselves, against the connections of the kernel.
TEST_F(Editors, TablesGatherSharedCopiesAndTheChildrenOfEachCopy) {
  composition();
  CConnFrame *f = openOn(panel);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(shown(f, 1106));
  // A shared copy of the panel on the desk top, with a child of its own
  // connected to the shared model's number.
  ZoSimpleVek *copy = panel->shared_copy();
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->paste(nullptr, 10, 10));
  copy->show();
  Gauge *extra = made("extra", 700, 500, 40, 20);
  ASSERT_TRUE(extra->paste(copy, 5, 5));
  ASSERT_TRUE(extra->connect(copy, N("number")));

  CConnDoc onPanel(panel), onCopy(copy);
  ASSERT_EQ(onPanel.GetSharedCount(), 1);
  EXPECT_EQ(onPanel.GetShared(0)->shownVek, copy);
  EXPECT_EQ(onPanel.GetShared(0)->kind, kConnShared);
  EXPECT_EQ(onCopy.GetShared(0)->shownVek, panel);
  // The panel's number slot lists its five children, not the copy's one.
  CConnSlotTable *number = onPanel.GetSlot(0);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(CConnDoc::GetFromCount(number), 5);
  EXPECT_EQ(CConnDoc::FindFrom(number, extra), nullptr);
  EXPECT_EQ(CConnDoc::GetFromCount(onCopy.GetSlot(0)), 1);
  EXPECT_EQ(CConnDoc::GetFrom(onCopy.GetSlot(0), 0)->shownVek, extra);
  EXPECT_EQ(CConnDoc::GetFrom(number, 5), nullptr);
  EXPECT_EQ(CConnDoc::GetFrom(number, -1), nullptr);
  EXPECT_EQ(onPanel.GetToKind(0), kConnPasting);
  EXPECT_EQ(onPanel.GetToKind(1), -1);

  // Removing a vek's records leaves the others in order.
  EXPECT_EQ(CConnDoc::GetFrom(number, 1)->shownVek, kids[3]);
  onPanel.RemoveFromLinks(number, kids[3]);
  EXPECT_EQ(CConnDoc::GetFromCount(number), 4);
  EXPECT_EQ(CConnDoc::GetFrom(number, 1)->shownVek, kids[2]);

  // The open editor on the panel took the copy in; Shared Copy off counts none.
  EXPECT_EQ(title(f, 1106), "SharedCopy(01)");
  EXPECT_EQ(field(f, 1108), label("panel", copy));
  choose(f, 1, 50012);
  EXPECT_EQ(title(f, 1106), "SharedCopy(00)");
  EXPECT_TRUE(shown(f, 1106));
  EXPECT_FALSE(shown(f, 1108));
}

TEST_F(Editors, ChangeCurrentMovesTheEditorOrOpensAnother) {
  composition();
  Gauge *c5 = kids[4];
  CConnFrame *f = openOn(panel);
  ASSERT_NE(f, nullptr);

  // Same Window: the editor now shows the child.
  focusEntry(f, 1123);
  bool offered = false;
  {
    Answer answer([&](QWidget *d) {
      auto *fresh = qobject_cast<QAbstractButton *>(control(d, 1083));
      offered = fresh && fresh->isChecked() && fresh->isEnabled() && !control(d, 1085)->isEnabled();
      EXPECT_EQ(text(d, 1082), "c5");
      click(control(d, 1084));
      click(control(d, 1152));
    });
    choose(f, 1, 50005);
    EXPECT_EQ(answer.asked, 1);
  }
  EXPECT_TRUE(offered);
  EXPECT_EQ(connectorGetConnectorCount(), 1);
  EXPECT_EQ(FindEditor(c5), f);
  EXPECT_EQ(FindEditor(panel), nullptr);
  EXPECT_EQ(f->windowTitle(), "c5 - Connection Editor");
  EXPECT_EQ(field(f, 1103), label("c5", c5));
  EXPECT_EQ(field(f, 1091), label("panel", panel));

  // New Window on the parent opens a second editor.
  focusEntry(f, 1089);
  {
    Answer answer([&](QWidget *d) { click(control(d, 1152)); });
    choose(f, 1, 50005);
    EXPECT_EQ(answer.asked, 1);
  }
  CConnFrame *g = FindEditor(panel);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(connectorGetConnectorCount(), 2);

  // From the parent's editor the child has an editor: only Activate.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(g));
  focusEntry(g, 1123);
  EXPECT_EQ(g->GetView()->GetFocusVek(), c5);
  bool onlyActivate = false;
  {
    Answer answer([&](QWidget *d) {
      auto *activate = qobject_cast<QAbstractButton *>(control(d, 1085));
      onlyActivate = activate && activate->isChecked() && activate->isEnabled() &&
                     !control(d, 1083)->isEnabled() && !control(d, 1084)->isEnabled();
      click(control(d, 1152));
    });
    choose(g, 1, 50005);
    EXPECT_EQ(answer.asked, 1);
  }
  EXPECT_TRUE(onlyActivate);
  EXPECT_EQ(connectorGetConnectorCount(), 2);
  EXPECT_EQ(QApplication::activeWindow(), f);
}

TEST_F(Editors, TheEntryMenuAndTheKeysActOnTheFocusedVek) {
  composition();
  Gauge *c5 = kids[4];
  CConnFrame *f = openOn(panel);
  ASSERT_NE(f, nullptr);
  ASSERT_FALSE(c5->isSelected());

  // A right click on a From entry's label: its menu, and Select reflects
  // the choice on the desktop.
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  QStringList items;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(zotest::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *pick = nullptr;
    for (QAction *a : menu->actions()) {
      items << (a->isSeparator() ? QStringLiteral("|") : a->text());
      if (a->data().toInt() == 50030) pick = a;
    }
    ASSERT_NE(pick, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(pick).center());
  });
  click(f->GetView()->Control(1114), Qt::RightButton);
  pf::processPendingMessages();
  EXPECT_EQ(items, QStringList({"&Select", "D&eselect", "|", "&Connect...", "&Disconnect...", "|", "&Output Slot...",
                                "|", "Co&ntrol Flow...", "|", "Change C&urrent...", "|", "&Inspector", "|", "&Help",
                                "|", "Vek P&roperties\tAlt+Enter"}));
  EXPECT_TRUE(c5->isSelected());

  // Space shows the focused child in this editor; Enter on the To entry
  // then opens the panel's editor anew.
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  EXPECT_EQ(f->GetView()->GetFocusVek(), c5);
  QTest::keyClick(f->windowHandle(), Qt::Key_Space);
  pf::processPendingMessages();
  EXPECT_EQ(FindEditor(c5), f);
  EXPECT_EQ(f->windowTitle(), "c5 - Connection Editor");
  focusEntry(f, 1089);
  QTest::keyClick(f->windowHandle(), Qt::Key_Return);
  pf::processPendingMessages();
  EXPECT_EQ(connectorGetConnectorCount(), 2);
  EXPECT_NE(FindEditor(panel), nullptr);
}

// The product's help directory, with a page for each help file.
struct HelpSetting {
  zotest::TempDir dir;
  HelpSetting() {
    zotest::writeText(dir.file("Zokwire.html"), "<html><body>editor</body></html>");
    zotest::writeText(dir.file("zohelp.html"), "<html><body>system</body></html>");
    pf::registryWriteString(pf::RegistryRoot::LocalMachine, key().c_str(), "SysHelpPath",
                            pf::toSystemPath(dir.path()));
  }
  ~HelpSetting() {
    pf::registryDeleteValue(pf::RegistryRoot::LocalMachine, key().c_str(), "SysHelpPath");
    pf::helpClose();
  }
  static std::string key() { return std::string(kProductKey) + "INI\\Vekmosaicworks"; }
};

TEST_F(Editors, HelpTopicsAndHelpForWhatTheUserClicks) {
  HelpSetting help;
  Gauge *v = made("solo", 40, 40, 100, 100);
  CConnFrame *f = openOn(v);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  // F1: the system help's contents.
  QTest::keyClick(f->windowHandle(), Qt::Key_F1);
  pf::processPendingMessages();
  EXPECT_EQ(pf::helpShowing(), help.dir.file("zohelp.html") + "#index");
  // Help mode from the toolbar, then a click on the label field: its help.
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  QToolBar *bar = f->findChild<CConnToolBar *>();
  ASSERT_NE(bar, nullptr);
  click(bar->widgetForAction(f->Action(57669)));
  EXPECT_TRUE(f->InHelpMode());
  click(f->GetView()->Control(1103));
  EXPECT_FALSE(f->InHelpMode());
  EXPECT_EQ(pf::helpShowing(), help.dir.file("Zokwire.html") + "#1103");
  // Help mode, then a menu command: the command's help.
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  click(bar->widgetForAction(f->Action(57669)));
  choose(f, 1, 50012);
  EXPECT_EQ(pf::helpShowing(), help.dir.file("Zokwire.html") + "#" + std::to_string(50012 + 0x10000));
  EXPECT_EQ(f->Flag(CConnFrame::kSharedCopy), 1);
}

TEST(ConnectionTexts, LabelsAndSlots) {
  EXPECT_EQ(FormatLabelText("dial", 7), "dial[0000000007]");
  EXPECT_EQ(FormatLabelText(nullptr, 12), "[0000000012]");
  EXPECT_EQ(FormatSlotText("number", ZO_NUMBER, nullptr), "number(NUMBER)");
  EXPECT_EQ(FormatSlotText(nullptr, 0, nullptr), "(NONE)");
  EXPECT_FALSE(IsIconicVek(nullptr));
  // The string table in both languages.
  EXPECT_EQ(zokwire::Text(62114), "More");
  {
    zotest::EnvScope scope("ZO_LANGUAGE", "jpn");
    pf::resetLanguage();
    EXPECT_EQ(zokwire::Text(62114), QString::fromUtf8("親へ"));
    EXPECT_EQ(zokwire::Text(62116), "9");
  }
  pf::resetLanguage();
}

}  // namespace
