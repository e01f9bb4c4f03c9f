// The inspector's dialogs driven with real input from an inspector on the
// desktop: Customize, Insert/Replace, Geometry, Search with its result
// frame, Delete, and the help every dialog gives.
#include "tests/tools/inspector/inspector_desk.h"

#include "desktop/DesktopSettings.h"
#include "platform/file/pathmap.h"
#include "platform/help/help.h"
#include "platform/qt/qtstring.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QWhatsThis>

#include <deque>

namespace {

using zotest::N;
using zotest::waitUntil;

// A model with a boolean and a string slot besides its number.
class FlagModel : public ZoSimpleModel {
 public:
  // The slots keep the addresses of these fields, and the tests set the fields directly. The slots
  // have no action, so no code of this model runs when one is set.
  double number = 0;
  char flag = 0;
  // Owned by the model and freed with delete[], so a text stored here must come from new[]. Null
  // means no text.
  char *text = nullptr;
  ~FlagModel() override { delete[] text; }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, nullptr));
    add_slot(new ZoSlot(N("flag"), ZO_BOOLEAN, &flag, nullptr));
    add_slot(new ZoSlot(N("text"), ZO_STRING, &text, nullptr));
  }
};
class FlagVek : public ZoSimpleVek {
 protected:
  ZoSimpleModel *default_model() override { return new FlagModel; }
};

// The dialogs name each control by its decimal id, so control 1084 is found as "1084". Gives null
// when the dialog has no such control.
QWidget *ctl(QWidget *d, int id) { return d->findChild<QWidget *>(QString::number(id)); }

// The modal windows as they come, each answered by the next step.
struct Modals {
  using Step = std::function<void(QWidget *)>;
  QTimer poll;
  std::deque<Step> steps;
  // The window that took the latest step. It gets no further step while it stays on top, but once
  // a message box has come and gone it differs from this again and takes the following one. That
  // is why the step lists alternate dialog, box, dialog.
  QWidget *last = nullptr;
  explicit Modals(std::initializer_list<Step> s) : steps(s) {
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [this] {
      QWidget *d = QApplication::activeModalWidget();
      if (!d || !d->isVisible() || d == last || steps.empty()) return;
      last = d;
      Step step = steps.front();
      steps.pop_front();
      QPointer<QWidget> w(d);
      // The step runs after the poll's callback has returned, so the poll can fire again while the
      // step is still inside a click that opened a message box. The guarded pointer drops the step
      // if the window is destroyed first.
      QTimer::singleShot(0, [step, w] {
        if (w) step(w);
      });
    });
    poll.start();
  }
  // True as soon as the last step has been handed out, which can be before that step has finished.
  bool done() const { return steps.empty(); }
};

// Finds an item by the start of its text, for items such as Undo whose full text is not known
// beforehand. Gives the first match, or null if there is none. Each menu of that title must have
// its submenu attached.
QAction *menuItem(QMainWindow *w, const QString &menu, const QString &prefix) {
  for (QAction *top : w->menuBar()->actions())
    if (top->text() == menu)
      for (QAction *a : top->menu()->actions())
        if (a->text().startsWith(prefix)) return a;
  return nullptr;
}

struct Dialogs : zotest::InspectorDesk {
  zotest::NumberVek *alpha = nullptr, *beta = nullptr, *gamma = nullptr;
  CMainFrame *f = nullptr;
  void SetUp() override {
    InspectorDesk::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so the failure is checked here
    // before veks are made on a host that did not start.
    if (HasFatalFailure()) return;
    // alpha (20,20 300x200) holds beta (30,30 100x50); gamma (400,300 60x40).
    alpha = make("alpha", 20, 20, 300, 200);
    beta = make("beta", 10, 10, 100, 50, alpha);
    // Besides lying inside alpha, beta takes its data from alpha's number slot. The two relations
    // are separate, and the delete tests check both.
    ASSERT_TRUE(beta->connect(alpha, N("number")));
    gamma = make("gamma", 400, 300, 60, 40);
  }
  CMainFrame *open() {
    f = openFromToolsMenu();
    if (f) activate(f);
    return f;
  }
  // Gives -1 for a vek without a row, which the tests also use to see that a vek has gone from the
  // inspector.
  int rowOf(CMainFrame *frame, ZoSimpleVek *v) {
    ZoInspNode *n = frame->View()->FindRowVek(v);
    return n ? n->row : -1;
  }
  // The rows of the veks chosen in this order (the first alone, the others
  // added with Ctrl).
  void choose(CMainFrame *frame, std::initializer_list<ZoSimpleVek *> veks) {
    bool first = true;
    for (ZoSimpleVek *v : veks) {
      clickRow(frame, rowOf(frame, v), first ? Qt::KeyboardModifiers() : Qt::ControlModifier);
      first = false;
    }
  }
  static void press(QWidget *d, int id) {
    QWidget *w = ctl(d, id);
    ASSERT_NE(w, nullptr) << id;
    // A radio button or check box reacts only on its indicator and text, and the widget may be
    // wider than these. It is clicked 6 pixels from its left edge, other controls in the middle.
    const QPoint at = qobject_cast<QAbstractButton *>(w) && !qobject_cast<QPushButton *>(w)
                          ? QPoint(6, w->height() / 2)
                          : w->rect().center();
    click(w, at);
  }
  static void type(QWidget *d, int id, const QString &text) {
    QWidget *w = ctl(d, id);
    ASSERT_NE(w, nullptr) << id;
    // The click gives the field the focus. The keys after it go to the window, which passes them
    // to the focused control, and Ctrl+A with Backspace removes the old text before the new one is
    // typed.
    click(w, QPoint(4, w->height() / 2));
    QTest::keyClick(d->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(d->windowHandle(), Qt::Key_Backspace);
    for (QChar c : text) QTest::keyClick(d->windowHandle(), c.toLatin1());
  }
  // The id must name a line edit of this dialog, as the cast is not checked. The same holds for
  // the buttons read by checked().
  static QString text(QWidget *d, int id) { return static_cast<QLineEdit *>(ctl(d, id))->text(); }
  static bool enabled(QWidget *d, int id) { return ctl(d, id)->isEnabled(); }
  static bool checked(QWidget *d, int id) { return static_cast<QAbstractButton *>(ctl(d, id))->isChecked(); }
  // A box answered with its button, its text kept.
  static Modals::Step box(QStringList *texts, QMessageBox::StandardButton b = QMessageBox::Ok) {
    // Every box answered this way must also carry the inspector's title and the warning icon. The
    // list is filled while the command runs, so it must outlive the Modals that holds the step.
    return [texts, b](QWidget *w) {
      auto *m = qobject_cast<QMessageBox *>(w);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->windowTitle(), "Inspector");
      EXPECT_EQ(m->icon(), QMessageBox::Warning);
      texts->append(m->text());
      click(m->button(b), m->button(b)->rect().center());
    };
  }
  // The position is that on the desk, not within the parent: beta, pasted at 10,10 into alpha at
  // 20,20, reads 30,30.
  static InspRect region(ZoSimpleVek *v) {
    InspRect r;
    VekRegion(v, r);
    return r;
  }
  static std::vector<int> geometry(ZoSimpleVek *v) {
    const InspRect r = region(v);
    return {r.x, r.y, r.w, r.h};
  }
  // Runs the menu command while the steps answer its windows.
  void run(CMainFrame *frame, const QString &menu, const QString &item, Modals &m) {
    pickMenu(frame, menu, {item});
    // Both conditions are needed. The last step counts as done once it is handed out, while its
    // dialog may still be open; and no modal window is open in the moment before the first one
    // comes. A dialog that stays open after the last step therefore fails the test.
    EXPECT_TRUE(waitUntil([&] { return m.done() && !QApplication::activeModalWidget(); }));
    pf::processPendingMessages();
  }
};

// ------------------------------------------------------------ Customize

TEST_F(Dialogs, CustomizeChoosesAndOrdersTheColumnsAndTheChoiceSurvivesARestart) {
  ASSERT_NE(open(), nullptr);
  // Made 30 pixels wider than it was, so that a column which kept its width can be told from one
  // that was set up afresh.
  const int positionWidth = f->View()->header()->sectionSize(1) + 30;
  f->View()->header()->resizeSection(1, positionWidth);
  auto item = [](QWidget *d, int list, int row) {
    auto *l = static_cast<QListWidget *>(ctl(d, list));
    return std::pair{static_cast<QWidget *>(l->viewport()), l->visualItemRect(l->item(row)).center()};
  };
  auto pick = [&](QWidget *d, int list, int row) {
    auto [vp, at] = item(d, list, row);
    click(vp, at);
  };
  Modals m{[&](QWidget *d) {
    EXPECT_EQ(d->windowTitle(), "Customize");
    // No row is picked in either list yet, so the buttons that act on a picked row are disabled.
    // Clear (1139) and Reset (1140) need no row.
    for (int id : {1137, 1138, 1142, 1141}) EXPECT_FALSE(enabled(d, id)) << id;
    EXPECT_TRUE(enabled(d, 1139) && enabled(d, 1140));
    pick(d, 1133, 0);  // Label: fixed in place
    EXPECT_FALSE(enabled(d, 1138) || enabled(d, 1142) || enabled(d, 1141));
    pick(d, 1133, 1);  // Position: cannot go above Label
    EXPECT_TRUE(enabled(d, 1138) && enabled(d, 1141));
    EXPECT_FALSE(enabled(d, 1142));
    pick(d, 1132, 2);  // Size is shown already
    EXPECT_FALSE(enabled(d, 1137));
    pick(d, 1132, 9);  // Vek ID
    EXPECT_TRUE(enabled(d, 1137));
    press(d, 1137);
    EXPECT_FALSE(enabled(d, 1137));
    // The shown list is now Label, Position, Size, Output Slot, Output Value, Vek ID. Taking out
    // row 3 moves Vek ID from row 5 to row 4.
    auto [vp, at] = item(d, 1133, 3);  // Output Slot, double-clicked away
    QTest::mouseDClick(d->windowHandle(), Qt::LeftButton, {}, vp->mapTo(d, at));
    pick(d, 1133, 4);  // Vek ID, now last
    EXPECT_FALSE(enabled(d, 1141));
    // Moves Vek ID up one place, before Output Value, which gives the order checked below. Button
    // 1143 then accepts the dialog.
    press(d, 1142);
    press(d, 1143);
  }};
  run(f, "&Tools", "C&ustomize...", m);
  EXPECT_EQ(headers(f), QStringList({"Label", "Position", "Size", "Vek ID", "Output Value"}));
  // A column that stays keeps its width; the new one gets the default.
  EXPECT_EQ(f->View()->header()->sectionSize(1), positionWidth);
  // The column shows the id with at least ten digits, so an id of 7 would read 0000000007.
  const QString id = QString::asprintf("%.10u", static_cast<unsigned>(gamma->GetCreateVekID()));
  EXPECT_EQ(rows(f)[rowOf(f, gamma)].section('|', 3, 3), id);

  // The veks made by SetUp and the old frame belong to the run that ends here, so nothing below
  // uses them. A new alpha is made, and open() sets f again.
  stop();
  start();
  make("alpha", 20, 20, 300, 200);
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(headers(f), QStringList({"Label", "Position", "Size", "Vek ID", "Output Value"}));
  EXPECT_EQ(f->View()->header()->sectionSize(1), positionWidth);

  // Clear leaves the label alone; Reset gives the five default columns.
  for (auto [button, columns] : {std::pair{1139, QStringList({"Label"})},
                                 std::pair{1140, QStringList({"Label", "Position", "Size", "Output Slot",
                                                              "Output Value"})}}) {
    // The button's number is copied into the step under a name of its own, because a structured
    // binding cannot be captured directly in every language version.
    Modals again{[b = button](QWidget *d) {
      press(d, b);
      press(d, 1143);
    }};
    run(f, "&Tools", "C&ustomize...", again);
    EXPECT_EQ(headers(f), columns);
  }
  // Cancel changes nothing.
  Modals cancel{[](QWidget *d) {
    press(d, 1139);
    press(d, 1144);
  }};
  run(f, "&Tools", "C&ustomize...", cancel);
  // Still the five columns that Reset gave, although Clear was pressed in the dialog before it was
  // cancelled.
  EXPECT_EQ(headers(f).size(), 5);
}

// ------------------------------------------------------------ help

// The product's help directory with the inspector's page.
struct HelpSetting {
  zotest::TempDir dir;
  HelpSetting() {
    zotest::writeText(dir.file("zoklens.html"), "<html><body>inspector</body></html>");
    pf::registryWriteString(pf::RegistryRoot::LocalMachine, key().c_str(), "SysHelpPath",
                            pf::toSystemPath(dir.path()));
    // Called after the registry value has changed, here and in the destructor, so that the
    // inspector's help paths are worked out from the new setting.
    ResetInspectorHelpPaths();
  }
  ~HelpSetting() {
    pf::registryDeleteValue(pf::RegistryRoot::LocalMachine, key().c_str(), "SysHelpPath");
    ResetInspectorHelpPaths();
    // The body of the destructor runs before the members are destroyed, so the help is closed
    // while its directory still exists.
    pf::helpClose();
  }
  // The form in which the shown help is compared: the page's path, then # and the control's id, as
  // in zoklens.html#1081.
  std::string topic(int id) const { return dir.file("zoklens.html") + "#" + std::to_string(id); }
  static std::string key() { return std::string(kProductKey) + "INI\\Vekmosaicworks"; }
};

// Three ways to a topic are tried: the context menu of a disabled control, F1 on the focused
// control, and What's This mode followed by a click.
TEST_F(Dialogs, F1WhatsThisAndTheHelpButtonShowTheTopicOfTheControl) {
  HelpSetting help;
  ASSERT_NE(open(), nullptr);
  std::string f1, whatsThis, button;
  bool parentOptions = false;
  // Gamma dropped on alpha, which lies on the desk top: no parent options.
  Modals m{[&](QWidget *d) {
             EXPECT_EQ(d->windowTitle(), "Insert/Replace");
             parentOptions = enabled(d, 1082) || enabled(d, 1089);
             EXPECT_TRUE(checked(d, 1081) && checked(d, 1090));
             press(d, 1071);  // Insert(Child): the parent options come back
             EXPECT_TRUE(enabled(d, 1082) && checked(d, 1082) && !enabled(d, 1081));
             // A right click on the disabled radio still offers its help.
             QWidget *r = ctl(d, 1081);
             QTest::mouseClick(d->windowHandle(), Qt::RightButton, {}, r->mapTo(d, QPoint(6, r->height() / 2)));
           },
           [](QWidget *) {}};
  // The context menu is a popup, not a modal window.
  QTimer menu;
  menu.setInterval(10);
  QObject::connect(&menu, &QTimer::timeout, [&] {
    auto *p = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // Keys sent to a popup before its window is exposed could be lost, so the poll goes on until
    // it is.
    if (!p || p->actions().isEmpty() || !p->isVisible() || !p->windowHandle() || !p->windowHandle()->isExposed()) return;
    menu.stop();
    QAction *a = p->actions().first();
    EXPECT_EQ(a->text(), "&What's This?");
    // Down moves to the first item of the menu and Return triggers it.
    QTest::keyClick(p->windowHandle(), Qt::Key_Down);
    QTest::keyClick(p->windowHandle(), Qt::Key_Return);
    // The topic is read one turn of the event loop later, when the Return key has been dealt with.
    // The Insert/Replace dialog is still open then, and 1129 closes it so that the drop can
    // finish.
    QTimer::singleShot(0, [&] {
      whatsThis = pf::helpShowing();
      QWidget *d = QApplication::activeModalWidget();
      press(d, 1129);
    });
  });
  menu.start();
  const int from = rowOf(f, gamma), to = rowOf(f, alpha);
  QWindow *w = f->windowHandle();
  QWidget *vp = f->View()->viewport();
  // Row points are relative to the view's viewport, while the mouse events go to the frame's
  // window.
  auto at = [&](int row) { return vp->mapTo(f, rowPoint(f, row)); };
  QTest::mousePress(w, Qt::LeftButton, {}, at(from));
  // The way is covered in five equal parts, the last ending on the target row. A drag starts only
  // after the pointer has moved some distance with the button held, so a press and a release alone
  // would not make one.
  for (int i = 1; i <= 5; ++i) QTest::mouseMove(w, at(from) + (at(to) - at(from)) * i / 5);
  QTest::mouseRelease(w, Qt::LeftButton, {}, at(to));
  pf::processPendingMessages();
  EXPECT_FALSE(parentOptions);
  EXPECT_EQ(whatsThis, help.topic(1081));
  // Button 1129 cancelled the dialog, so the drop has left gamma on the desk top.
  EXPECT_EQ(gamma->get_parent(), nullptr);

  // F1 on "Relative" of the Geometry dialog; the caption's help button, then
  // a click on a field.
  choose(f, {gamma});
  Modals g{[&](QWidget *d) {
    click(ctl(d, 1016), QPoint(6, ctl(d, 1016)->height() / 2));
    QTest::keyClick(d->windowHandle(), Qt::Key_F1);
    f1 = pf::helpShowing();
    EXPECT_TRUE(d->windowFlags() & Qt::WindowContextHelpButtonHint);
    // In this mode the click that follows asks for the field's help instead of acting on the
    // field.
    QWhatsThis::enterWhatsThisMode();
    click(ctl(d, 1012), QPoint(4, 4));
    button = pf::helpShowing();
    press(d, 1127);
  }};
  run(f, "&Edit", "&Geometry...", g);
  EXPECT_EQ(f1, help.topic(1016));
  EXPECT_EQ(button, help.topic(1012));
  // The installation's own page has these topics.
  const std::string shipped = zotest::readText(std::string(getenv("ZO_HOME_DIR")) + "/help/zoklens.html");
  for (int id : {1016, 1012, 1081}) EXPECT_NE(shipped.find("name=\"" + std::to_string(id) + "\""), std::string::npos) << id;
}

// ------------------------------------------------------------ Insert/Replace

TEST_F(Dialogs, InsertAsChildTakesTypedGeometryAfterRefusingNumbersOutOfRange) {
  ASSERT_NE(open(), nullptr);
  // The order of the choice decides the roles: gamma, chosen first, is the "From" vek and beta the
  // "To" vek.
  choose(f, {gamma, beta});
  QStringList boxes;
  Modals m{[&](QWidget *d) {
             EXPECT_EQ(text(d, 1075), "gamma");
             EXPECT_EQ(text(d, 1076), "beta");
             EXPECT_EQ(static_cast<QGroupBox *>(ctl(d, 1077))->title(), "Insert under/over the 'To' Vek");
             press(d, 1071);
             // Child options go; the parent's position and size are To's.
             EXPECT_FALSE(enabled(d, 1081) || enabled(d, 1090));
             EXPECT_EQ(text(d, 1084) + "," + text(d, 1086) + "," + text(d, 1092) + "," + text(d, 1094), "30,30,100,50");
             EXPECT_FALSE(enabled(d, 1084));
             // These two switch the position and the size from the "To" vek's values to typed
             // ones, which opens the fields for input.
             press(d, 1083);
             press(d, 1091);
             EXPECT_TRUE(enabled(d, 1084) && enabled(d, 1094));
             // One more than the highest position allowed, 16383.
             type(d, 1084, "16384");
             press(d, 1124);
           },
           box(&boxes),
           [&](QWidget *d) {
             // After a refusal the dialog stays open and puts the focus on the field that was
             // refused.
             EXPECT_EQ(d->focusWidget(), ctl(d, 1084));
             // The lowest position allowed. It passes, so the box that follows is about the width
             // of 0.
             type(d, 1084, "-16383");
             type(d, 1092, "0");
             press(d, 1124);
           },
           box(&boxes),
           [&](QWidget *d) {
             type(d, 1092, "-5");
             press(d, 1124);
           },
           box(&boxes),
           [&](QWidget *d) {
             // One more than the largest size allowed, 8192.
             type(d, 1092, "8193");
             press(d, 1124);
           },
           box(&boxes),
           [&](QWidget *d) {
             type(d, 1084, "40");
             type(d, 1086, "35");
             type(d, 1092, "50");
             // The spin steps the height with the arrow keys.
             type(d, 1094, "19");
             // The height field has the focus from the typing just before, so the key steps it
             // from 19 to 20.
             QTest::keyClick(d->windowHandle(), Qt::Key_Up);
             EXPECT_EQ(text(d, 1094), "20");
             press(d, 1124);
           }};
  run(f, "&Edit", "&Insert/Replace...", m);
  const QString position = "Position specified is out of range. Please enter an integer between -16383 and 16383.";
  const QString size = "Size specified is out of range. Please enter an integer between 1 and 8192.";
  EXPECT_EQ(boxes, QStringList({position, size, size, size}));
  EXPECT_EQ(gamma->get_parent(), beta);
  // The typed position is a desk position even for a child: 40,35 lies 10,5 inside beta, which is
  // at 30,30.
  EXPECT_EQ(geometry(gamma), std::vector<int>({40, 35, 50, 20}));
  // The desktop's own row is left out. Each level of nesting indents a label by three more spaces.
  EXPECT_EQ(labels(f).mid(1), QStringList({"  -alpha", "     -beta", "        -gamma"}));
}

TEST_F(Dialogs, InsertionsKeepProtectedVeksInsideTheirAreasAndRefuseLoops) {
  ASSERT_NE(open(), nullptr);
  QStringList boxes;
  // A loop: alpha as a child of its own child.
  choose(f, {alpha, beta});
  // No step follows the box, so run() also expects the dialog to be closed once the loop has been
  // refused.
  Modals loop{[&](QWidget *d) {
                press(d, 1071);
                press(d, 1124);
              },
              box(&boxes)};
  run(f, "&Edit", "&Insert/Replace...", loop);
  EXPECT_EQ(boxes, QStringList({"This paste will create a loop."}));
  EXPECT_EQ(beta->get_parent(), alpha);
  EXPECT_EQ(alpha->get_parent(), nullptr);

  // Gamma must stay inside its parent: into beta (30,30 100x50) at (120,60)
  // it is pulled back in; Cancel first keeps the dialog open.
  boxes.clear();
  gamma->set_protection(1024);
  choose(f, {gamma, beta});
  // Protection 1024 does not refuse the insertion outright. The box warns about it, Cancel returns
  // to the dialog with its entries kept, and pressing 1124 again brings the same box, this time
  // answered with OK.
  Modals clamp{[&](QWidget *d) {
                 press(d, 1071);
                 press(d, 1083);
                 press(d, 1091);
                 type(d, 1084, "120");
                 type(d, 1086, "60");
                 type(d, 1092, "60");
                 type(d, 1094, "40");
                 press(d, 1124);
               },
               box(&boxes, QMessageBox::Cancel),
               [&](QWidget *d) {
                 EXPECT_TRUE(d->isVisible());
                 press(d, 1124);
               },
               box(&boxes)};
  run(f, "&Edit", "&Insert/Replace...", clamp);
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_TRUE(boxes[0].startsWith("The \"From\" vek cannot be moved out of the area"));
  EXPECT_EQ(gamma->get_parent(), beta);
  // Beta covers 30 to 130 across and 30 to 80 down. A vek of 60x40 at 120,60 would end at 180,100,
  // so it is pulled back to 130 - 60 = 70 and 80 - 40 = 40.
  EXPECT_EQ(geometry(gamma), std::vector<int>({70, 40, 60, 40}));

  // Beta must stay inside its parent and does not fit in the 20x20 parent
  // made for it: the new parent takes beta's own rectangle.
  boxes.clear();
  beta->set_protection(1024);
  zotest::NumberVek *delta = make("delta", 500, 10, 40, 40);
  // Delta was made while the inspector was open, so the pending messages run before choose() looks
  // for its row.
  pf::processPendingMessages();
  choose(f, {delta, beta});
  // Nothing is pressed to choose the kind of insertion: the dialog starts with insertion as a
  // parent, and only the size is typed.
  Modals parent{[&](QWidget *d) {
                  press(d, 1091);
                  type(d, 1092, "20");
                  type(d, 1094, "20");
                  press(d, 1124);
                },
                box(&boxes)};
  run(f, "&Edit", "&Insert/Replace...", parent);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith("The \"To\" vek cannot be moved out"));
  // The new parent takes beta's place in the tree, so alpha now holds delta and delta holds beta.
  EXPECT_EQ(delta->get_parent(), alpha);
  EXPECT_EQ(beta->get_parent(), delta);
  EXPECT_EQ(geometry(delta), std::vector<int>({30, 30, 100, 50}));
}

// ------------------------------------------------------------ Geometry

TEST_F(Dialogs, GeometryOfOneVekAbsoluteAndRelativeWithReflect) {
  ASSERT_NE(open(), nullptr);
  choose(f, {beta});
  QStringList boxes;
  Modals m{[&](QWidget *d) {
             EXPECT_EQ(d->windowTitle(), "Geometry");
             // These boxes choose which values to give to several veks. With one vek there is
             // nothing to choose.
             for (int id : {1018, 1019, 1020, 1021}) EXPECT_FALSE(enabled(d, id));
             EXPECT_EQ(text(d, 1010) + "," + text(d, 1011), "30,30");
             press(d, 1016);  // relative to alpha at (20,20)
             // Only the display changes: 30 - 20 = 10 both ways. Back on absolute it reads 30,30
             // again, and beta has not moved.
             EXPECT_EQ(text(d, 1010) + "," + text(d, 1011), "10,10");
             press(d, 1015);
             EXPECT_EQ(text(d, 1010) + "," + text(d, 1011), "30,30");
             type(d, 1010, "16384");
             press(d, 1016);  // refused: the choice stays
           },
           box(&boxes),
           [&](QWidget *d) {
             EXPECT_TRUE(checked(d, 1015));
             EXPECT_EQ(d->focusWidget(), ctl(d, 1010));
             type(d, 1010, "30");
             type(d, 1012, "0");
             press(d, 1126);
           },
           box(&boxes),
           [&](QWidget *d) {
             type(d, 1012, "120");
             press(d, 1016);
             type(d, 1010, "15");
             press(d, 1014);  // Reflect: applied, the dialog stays
             // Relative 15 from alpha's left edge at 20 makes 35 on the desk. The vertical
             // position was not edited and stays at 30.
             EXPECT_EQ(geometry(beta), std::vector<int>({35, 30, 120, 50}));
             EXPECT_EQ(text(d, 1010), "15");
             type(d, 1011, "5");
             // The typed 5 would have put beta at 25 down. The check after run() still finds 30,
             // so only what was entered after Reflect is dropped.
             press(d, 1127);  // Cancel keeps what Reflect did
           }};
  run(f, "&Edit", "&Geometry...", m);
  EXPECT_EQ(boxes.size(), 2);
  EXPECT_EQ(geometry(beta), std::vector<int>({35, 30, 120, 50}));
  EXPECT_TRUE(rows(f)[rowOf(f, beta)].contains("(   35,   30)|(  120,   50)"));

  // A vek that cannot move shows no position to change and keeps it.
  gamma->set_protection(1);
  choose(f, {gamma});
  Modals fixed{[&](QWidget *d) {
    EXPECT_FALSE(enabled(d, 1010) || enabled(d, 1011) || enabled(d, 1001));
    type(d, 1012, "70");
    press(d, 1126);
  }};
  run(f, "&Edit", "&Geometry...", fixed);
  EXPECT_EQ(geometry(gamma), std::vector<int>({400, 300, 70, 40}));
  // The change is the desktop's to undo.
  QAction *undo = menuItem(frame, "&Edit", "&Undo");
  ASSERT_NE(undo, nullptr);
  // pickMenu compares whole texts, so it is given the full text of the item found by its prefix.
  pickMenu(frame, "&Edit", {undo->text()});
  EXPECT_EQ(geometry(gamma), std::vector<int>({400, 300, 60, 40}));
  EXPECT_TRUE(rows(f)[rowOf(f, gamma)].contains("(   60,   40)"));
}

// With several veks chosen each value has its own check box, and only the ticked ones are applied.
// Button 1018 stands for the width and 1019 for the horizontal position.
TEST_F(Dialogs, GeometryArrangesSeveralVeksParentFirstAndAsksForProtectedOnes) {
  ASSERT_NE(open(), nullptr);
  QStringList boxes;
  // Only the width is given to both; heights and places stay.
  gamma->set_protection(1);
  choose(f, {beta, gamma});
  Modals width{[&](QWidget *d) {
                 for (int id : {1010, 1011, 1012, 1013}) EXPECT_FALSE(enabled(d, id));
                 press(d, 1018);
                 EXPECT_TRUE(checked(d, 1018) && enabled(d, 1012) && !enabled(d, 1013));
                 type(d, 1012, "77");
                 press(d, 1126);
               },
               box(&boxes, QMessageBox::No),
               [&](QWidget *d) { press(d, 1126); },
               box(&boxes, QMessageBox::Yes)};
  // No leads back to the dialog with the width still entered, so the second press of 1126 asks the
  // same question again, and Yes applies it.
  run(f, "&Edit", "&Geometry...", width);
  EXPECT_EQ(boxes, QStringList({"Some veks cannot change position.\n\nDo you wish to continue?",
                                "Some veks cannot change position.\n\nDo you wish to continue?"}));
  EXPECT_EQ(geometry(beta), std::vector<int>({30, 30, 77, 50}));
  // Gamma cannot move, but it still takes the new width, since the protection covers its position
  // only.
  EXPECT_EQ(geometry(gamma), std::vector<int>({400, 300, 77, 40}));

  // Beta chosen before its parent: the parent still moves first, so beta
  // ends where it was told to be.
  choose(f, {beta, alpha});
  Modals x{[&](QWidget *d) {
    press(d, 1019);
    type(d, 1010, "50");
    press(d, 1126);
  }};
  run(f, "&Edit", "&Geometry...", x);
  EXPECT_EQ(region(alpha).x, 50);
  // Moving alpha from 20 to 50 carries beta from 30 to 60, and beta is then set to 50. In the
  // order of the choice beta would go to 50 first and be carried on to 80.
  EXPECT_EQ(region(beta).x, 50);

  // Kept inside its parent: a size beyond alpha is refused.
  boxes.clear();
  beta->set_protection(1024);
  choose(f, {beta});
  Modals out{[&](QWidget *d) {
               type(d, 1012, "400");
               press(d, 1126);
             },
             box(&boxes)};
  run(f, "&Edit", "&Geometry...", out);
  EXPECT_EQ(boxes, QStringList({"Vek cannot move out of parent vek."}));
  // Alpha is only 300 wide, so the 400 is dropped and beta keeps the width of 77 from the first
  // part.
  EXPECT_EQ(region(beta).w, 77);
}

// ------------------------------------------------------------ Search

TEST_F(Dialogs, SearchShowsTheMatchesInASearchResultFrame) {
  auto *flagged = new FlagVek;
  NxRectangle area(10, 120, 50, 30);
  ASSERT_TRUE(flagged->create(nullptr, &area, 1, NXBORDER_SOLID));
  flagged->set_own_name(N("flagged"));
  flagged->show();
  ASSERT_TRUE(flagged->paste(alpha, 10, 120));
  // The model is the one made by FlagVek's default_model, so the cast holds. The fields are filled
  // before the inspector opens.
  auto *fm = static_cast<FlagModel *>(flagged->get_model());
  fm->flag = 1;
  fm->number = 1;
  alpha->set_vek_memo(N("first line\nsecond line"));
  ASSERT_NE(open(), nullptr);

  struct Case {
    const char *what;
    std::function<void(QWidget *)> fill;
    QStringList found;  // labels in the result frame; empty: "Vek not found."
  };
  const QString gammaId = QString::number(gamma->GetCreateVekID()) + "xyz";
  // Fills one slot condition. Each has four controls in a row from 1044 + 4n: check box, name,
  // type and value. Condition 0 has its value in 1047 and condition 1 in 1051, which some cases
  // below type into directly. An empty name or value leaves its field untouched.
  auto slot = [](QWidget *d, int n, const char *name, const char *type, const char *value) {
    const int base = 1044 + 4 * n;
    press(d, base);
    if (*name) Dialogs::type(d, base + 1, name);
    auto *combo = static_cast<QComboBox *>(ctl(d, base + 2));
    click(combo, combo->rect().center());
    auto *view = combo->view();
    EXPECT_TRUE(waitUntil([&] { return view->isVisible(); }));
    const QModelIndex item = view->model()->index(combo->findText(type), 0);
    // The list of a combo box opens in a window of its own, so the click goes there and not to the
    // dialog.
    QTest::mouseClick(view->window()->windowHandle(), Qt::LeftButton, {},
                      view->viewport()->mapTo(view->window(), view->visualRect(item).center()));
    if (*value) Dialogs::type(d, base + 3, value);
  };
  // The cases depend on their order, because the dialog keeps its conditions from one search to
  // the next. Each case switches off what an earlier one switched on: the vek id case presses 1040
  // to drop the label condition before it ticks 1058. A case that only types reuses the condition
  // already ticked.
  const std::vector<Case> cases = {
      {"label", [](QWidget *d) { press(d, 1040), type(d, 1041, "a"); },
       {"alpha", "alpha\\beta", "alpha\\flagged", "gamma"}},
      {"label, other case", [](QWidget *d) { type(d, 1041, "A"); }, {}},
      {"vek id with letters after it", [&](QWidget *d) { press(d, 1040), press(d, 1058), type(d, 1059, gammaId); },
       {"gamma"}},
      {"memo across lines", [](QWidget *d) {
         press(d, 1058), press(d, 1042);
         click(ctl(d, 1043), QPoint(4, 4));
         for (char c : std::string("line")) QTest::keyClick(d->windowHandle(), c);
         // Return is part of the searched text here, so "line", a line break and "sec" are matched
         // across the two lines of alpha's memo.
         QTest::keyClick(d->windowHandle(), Qt::Key_Return);
         for (char c : std::string("sec")) QTest::keyClick(d->windowHandle(), c);
       }, {"alpha"}},
      {"number 1.0", [&](QWidget *d) { press(d, 1042), slot(d, 0, "num", "Number", "1.0"); }, {"alpha\\flagged"}},
      {"number off in the 7th place", [](QWidget *d) { type(d, 1047, "1.0000001"); }, {}},
      {"boolean TRUE", [&](QWidget *d) { press(d, 1044), slot(d, 1, "", "Boolean", "TRUE"); }, {}},
      {"boolean true", [](QWidget *d) { type(d, 1051, "true"); }, {"alpha\\flagged"}},
  };
  for (const Case &c : cases) {
    QStringList boxes;
    // The second step is used only when nothing is found.
    Modals m{[&](QWidget *d) {
               c.fill(d);
               press(d, 1125);
             },
             box(&boxes)};
    pickMenu(f, "&Edit", {"&Search..."});
    // A search with matches opens no box and leaves that step over, so the steps need to be used
    // up only for the cases without matches.
    EXPECT_TRUE(waitUntil([&] { return !QApplication::activeModalWidget() && (m.done() || !c.found.isEmpty()); }))
        << c.what;
    pf::processPendingMessages();
    CMainFrame *sf = f->View()->m_pSearchFrame;
    if (c.found.isEmpty()) {
      EXPECT_EQ(boxes, QStringList({"Vek not found."})) << c.what;
      // A search without matches leaves no result frame, not even the one from an earlier case.
      EXPECT_EQ(sf, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(sf, nullptr) << c.what;
    EXPECT_EQ(sf->windowTitle(), "Desktop - Inspector [Search]");
    EXPECT_EQ(labels(sf), c.found) << c.what;
    EXPECT_EQ(f->MessagePane()->text(), QString::number(c.found.size()) + " veks has been found") << c.what;
    // The inspector is made active again after the result frame came up, ready for the menu of the
    // following case.
    activate(f);
  }
}

TEST_F(Dialogs, SearchRefusesEmptyConditionsAndTheResultFrameDeletesAndResizes) {
  ASSERT_NE(open(), nullptr);
  QStringList boxes;
  Modals empty{[&](QWidget *d) { press(d, 1125); },
               box(&boxes),
               [&](QWidget *d) {
                 // Ticks the first slot condition. It is still ticked when the dialog is used
                 // again, so the last step presses 1044 once more to clear it.
                 press(d, 1044);
                 type(d, 1047, "3");  // a value without slot name or type
                 press(d, 1125);
               },
               box(&boxes),
               [&](QWidget *d) {
                 press(d, 1044);
                 press(d, 1040);
                 // Only gamma has a double m in its name, so the result frame gets a single row.
                 type(d, 1041, "mm");
                 press(d, 1125);
               }};
  run(f, "&Edit", "&Search...", empty);
  const QString none = "No condition specified for search. Please enter valid search conditions.";
  EXPECT_EQ(boxes, QStringList({none, none}));
  CMainFrame *sf = f->View()->m_pSearchFrame;
  ASSERT_NE(sf, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(sf));
  EXPECT_EQ(labels(sf), QStringList({"gamma"}));
  // Its rows follow the changes of their veks.
  double five = 5;
  // The value must be a double, as the model's set_number reads it through a double pointer.
  gamma->get_model()->set_value(N("number"), &five);
  gamma->set_own_name(N("gammas"));
  pf::processPendingMessages();
  EXPECT_EQ(labels(sf), QStringList({"gammas"}));
  EXPECT_TRUE(rows(sf)[0].contains("|number|5|"));
  // A search-result frame offers Geometry and Delete, not the others.
  QStringList items;
  for (QAction *a : sf->menuBar()->actions()[0]->menu()->actions())
    if (!a->isSeparator()) items << a->text();
  EXPECT_EQ(items, QStringList({"S&elect", "Deselec&t", "&Geometry...", "&Delete...", "Vek P&roperties"}));

  clickRow(sf, 0);
  Modals g{[&](QWidget *d) {
    type(d, 1013, "44");
    press(d, 1126);
  }};
  run(sf, "&Edit", "&Geometry...", g);
  EXPECT_EQ(geometry(gamma), std::vector<int>({400, 300, 60, 44}));
  EXPECT_TRUE(rows(sf)[0].contains("(   60,   44)"));

  // Deleting its only vek closes the result frame.
  QPointer<CMainFrame> gone(sf);
  clickRow(sf, 0);
  Modals del{[&](QWidget *d) { press(d, 1122); }};
  run(sf, "&Edit", "&Delete...", del);
  EXPECT_TRUE(waitUntil([&] { return gone.isNull(); }));
  // The inspector drops its own pointer to the result frame as well, and gamma's row has left its
  // list.
  EXPECT_EQ(f->View()->m_pSearchFrame, nullptr);
  EXPECT_EQ(rowOf(f, gamma), -1);
}

// ------------------------------------------------------------ Delete

TEST_F(Dialogs, DeleteOffersLowerVeksFirstAndIsUndoneWithItsChildren) {
  ASSERT_NE(open(), nullptr);
  choose(f, {alpha, beta});
  QStringList shown;
  bool singleState = false;
  // One step handles both veks, because the same dialog goes on to the following entry after each
  // delete. Beta comes first although alpha was chosen first.
  Modals m{[&](QWidget *d) {
    EXPECT_EQ(d->windowTitle(), "Delete");
    shown << text(d, 1000);
    EXPECT_FALSE(enabled(d, 1063));  // beta has no children to keep
    EXPECT_TRUE(enabled(d, 1060) && enabled(d, 1062));
    press(d, 1122);
    shown << text(d, 1000);
    EXPECT_TRUE(checked(d, 1063));
    // Alpha is the last entry, so neither DeleteAll (1060) nor Next (1062) has anything left to
    // act on.
    singleState = !enabled(d, 1060) && !enabled(d, 1062);
    press(d, 1122);
  }};
  run(f, "&Edit", "&Delete...", m);
  EXPECT_EQ(shown, QStringList({"beta", "alpha"}));
  EXPECT_TRUE(singleState);
  EXPECT_EQ(labels(f), QStringList({"Desktop", "  -gamma"}));
  // The desktop's Undo brings alpha back, with beta inside.
  QAction *undo = menuItem(frame, "&Edit", "&Undo");
  ASSERT_NE(undo, nullptr);
  pickMenu(frame, "&Edit", {undo->text()});
  pf::processPendingMessages();
  EXPECT_TRUE(waitUntil([&] { return labels(f).size() == 3; }));
  // A deleted vek is hidden and not destroyed, which is why Undo can bring it back and the test
  // can still ask it.
  EXPECT_EQ(alpha->isDeleteHide(), 0);
}

TEST_F(Dialogs, DeleteWithoutChildrenLeavesThemInPlaceAndConnected) {
  // beta holds three veks: c1 connected to alpha, c2 to beta, c3 to none.
  zotest::NumberVek *c1 = make("c1", 5, 5, 20, 20, beta), *c2 = make("c2", 30, 5, 20, 20, beta),
                    *c3 = make("c3", 60, 5, 20, 20, beta);
  // Pasting did not connect c1 to its parent beta: its link goes past beta to alpha, on a slot
  // other than the default one. Deleting beta must leave that link as it is.
  ASSERT_TRUE(c1->connect(alpha, N("other")));
  ASSERT_TRUE(c2->connect(beta, N("number")));
  // Desk positions, taken before the delete. c1 lies 5,5 inside beta and must lie 15,15 inside
  // alpha afterwards to keep the same place.
  const std::vector<int> g1 = geometry(c1), g3 = geometry(c3);
  ASSERT_NE(open(), nullptr);
  choose(f, {beta});
  Modals m{[&](QWidget *d) {
    EXPECT_TRUE(enabled(d, 1063));
    EXPECT_FALSE(enabled(d, 1060) || enabled(d, 1062));
    // Clears the box that takes the children along. It starts ticked for a vek with children.
    press(d, 1063);
    press(d, 1122);
  }};
  run(f, "&Edit", "&Delete...", m);
  for (ZoSimpleVek *c : {c1, c2, c3}) EXPECT_EQ(c->get_parent(), alpha);
  EXPECT_EQ(geometry(c1), g1);
  EXPECT_EQ(geometry(c3), g3);
  EXPECT_EQ(c1->get_datalink_parent(), alpha);
  EXPECT_STREQ(c1->get_slotname(), "other");
  // Takes the four rows after the desktop's, which leaves out gamma.
  EXPECT_EQ(labels(f).mid(1, 4), QStringList({"  -alpha", "     -c1", "     -c2", "     -c3"}));
}

TEST_F(Dialogs, DeleteRefusesProtectedVeksAndAsksBeforeDeletingAll) {
  zotest::NumberVek *delta = make("delta", 500, 10, 40, 40);
  // With this protection a vek cannot be deleted.
  gamma->set_protection(16);
  ASSERT_NE(open(), nullptr);
  QStringList boxes;
  // Next skips an entry; Cancel then deletes nothing.
  choose(f, {gamma, delta, beta});
  // The box comes before the dialog, so it is the first step. Gamma is then left out, and the
  // dialog starts with delta.
  Modals next{box(&boxes), [&](QWidget *d) {
                EXPECT_EQ(text(d, 1000), "delta");
                // Next passes over delta without deleting it. Beta is then the last entry, so
                // DeleteAll and Next are disabled.
                press(d, 1062);
                EXPECT_EQ(text(d, 1000), "beta");
                EXPECT_FALSE(enabled(d, 1060) || enabled(d, 1062));
                press(d, 1123);
              }};
  run(f, "&Edit", "&Delete...", next);
  EXPECT_EQ(boxes, QStringList({"Some veks cannot be deleted."}));
  EXPECT_GE(rowOf(f, beta), 0);
  EXPECT_GE(rowOf(f, delta), 0);

  // DeleteAll asks; Cancel goes back, OK deletes every entry.
  boxes.clear();
  choose(f, {delta, beta});
  // Cancel in the question returns to the dialog with nothing deleted, so 1060 is pressed twice
  // and the question is put twice.
  Modals all{[&](QWidget *d) { press(d, 1060); },
             box(&boxes, QMessageBox::Cancel),
             [&](QWidget *d) {
               EXPECT_TRUE(d->isVisible());
               press(d, 1060);
             },
             box(&boxes)};
  run(f, "&Edit", "&Delete...", all);
  EXPECT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[0], "All the selected veks will be deleted.\n\nDo you wish to delete all veks?");
  // Gamma was not among the chosen veks and stays, and alpha stays without its child.
  EXPECT_EQ(labels(f), QStringList({"Desktop", "  -alpha", "  -gamma"}));
}

TEST_F(Dialogs, DeletingTheInspectedVekClosesTheDialogFirst) {
  // Alpha is selected on the desk when the inspector opens, so the inspector shows alpha instead
  // of the whole desktop. The title checked below confirms it.
  alpha->select(1);
  ASSERT_NE(open(), nullptr);
  alpha->deselect();
  ASSERT_EQ(f->windowTitle(), "alpha - Inspector");
  choose(f, {alpha});
  bool open = false;
  Modals m{[&](QWidget *d) {
    press(d, 1122);
    // Read right after the click returns, so it tells whether the dialog had closed by the time
    // the delete was done.
    open = d->isVisible();
  }};
  // Taken before the command, because f may point to a destroyed frame afterwards. Only this
  // guarded pointer is asked from then on.
  QPointer<CMainFrame> frameLeft(f);
  run(f, "&Edit", "&Delete...", m);
  EXPECT_FALSE(open);
  EXPECT_TRUE(alpha->isDeleteHide());
  // The inspector of a deleted vek closes.
  EXPECT_TRUE(waitUntil([&] { return frameLeft.isNull(); }));
  EXPECT_EQ(inspectorGetInspectorCount(), 0);
}

}  // namespace
