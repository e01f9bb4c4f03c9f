// The flow's screens and conditions defined in their dialogs, opened with a
// double click on the flow as a user opens them; then the flow runs by what
// was defined. Refusals, help topics and the records' strings along the way.
#include "tests/veks/flow/flow_dialogs.h"

#include "desktop/ToolsFacade.h"
#include "kernel/model/ZoString.h"
#include "platform/file/pathmap.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QRadioButton>

namespace zotest {
namespace {

constexpr QRgb kRed = qRgb(230, 30, 30), kGreen = qRgb(30, 200, 60), kBlue = qRgb(40, 60, 220);

struct FlowDialogs : FlowDesk {
  std::string fileA, fileB, fileC;
  ZoSimpleVek *A = nullptr, *B = nullptr, *C = nullptr, *AB = nullptr, *BC = nullptr;

  void SetUp() override {
    FlowDesk::SetUp();
    boxes.stop();
  }

  // A vek file of a named vek made on the desktop; a named child of the
  // class on it when given.
  std::string namedFile(const char *file, const char *cls, const char *own, QPoint from, QPoint to, QRgb colour,
                        const char *childClass = nullptr, const char *childName = nullptr) {
    ZoSimpleVek *v = create(cls, from, to);
    EXPECT_NE(v, nullptr);
    if (!v) return {};
    v->set_own_name(N(own));
    NxColor c(qRed(colour), qGreen(colour), qBlue(colour));
    v->set_background(&c);
    if (childClass) {
      ZoSimpleVek *child = create(childClass, from + QPoint(110, 10), to - QPoint(4, 10));
      EXPECT_TRUE(child && child->get_parent() == v);
      if (child) child->set_own_name(N(childName));
    }
    const std::string path = files.file(file);
    std::string system = pf::toSystemPath(path);
    EXPECT_TRUE(v->save(system.data(), 1, ZO_NATIVE_WRITE));
    v->destroy();
    pf::processPendingMessages();
    return path;
  }

  // A: a number entry "entry" with a screen vek "note" on it (a dictionary
  // and two text slots); B and C: number entries "count" and "total".
  void build() {
    fileA = namedFile("first.vek", "ZoTestNumberEntry", "entry", QPoint(520, 40), QPoint(680, 90), kRed,
                      "ZoScreenDefVek", "note");
    fileB = namedFile("second.vek", "ZoTestNumberEntry", "count", QPoint(520, 140), QPoint(680, 190), kGreen);
    fileC = namedFile("third.vek", "ZoTestNumberEntry", "total", QPoint(520, 240), QPoint(680, 290), kBlue);
    makeFlow();
    drop(fileA, QPoint(80, 80));
    drop(fileB, QPoint(240, 80));
    drop(fileC, QPoint(240, 230));
    ASSERT_EQ(screens().size(), 3u);
    A = screens()[0];
    B = screens()[1];
    C = screens()[2];
    mouseDrag(widget, middle(A), middle(B));
    mouseDrag(widget, middle(B), middle(C));
    ASSERT_EQ(conditions().size(), 2u);
    AB = conditions()[0];
    BC = conditions()[1];
  }

  void doubleClick(ZoSimpleVek *v) {
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QPoint at;
    QWindow *w = topWindowAt(widget, middle(v), &at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    pf::processPendingMessages();
  }
  // Back on the desktop after a dialog, the window manager makes the
  // clicked window the active one.
  void startAt(ZoSimpleVek *screen) {
    widget->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget->window()));
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier, middle(screen));
    pf::processPendingMessages();
    ASSERT_TRUE(screen->isSelected());
    command("setStartScreen");
    QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier, middle(screen));
    pf::processPendingMessages();
  }
  ZoScreenDefModel *screenModel(ZoSimpleVek *v) { return static_cast<ZoScreenDefModel *>(v->get_model()); }
  ZoScreenConModel *conModel(ZoSimpleVek *v) { return static_cast<ZoScreenConModel *>(v->get_model()); }
  int colour(QRgb c, QRect r) { return count(shot(), r, near(c)); }

  // A step that answers the message box with OK after checking its text.
  static Modals::Step box(const QString &want, std::vector<QString> *seen = nullptr) {
    return [want, seen](QWidget *w) {
      auto *m = qobject_cast<QMessageBox *>(w);
      ASSERT_NE(m, nullptr) << w->windowTitle().toStdString();
      EXPECT_EQ(m->text(), want);
      if (seen) seen->push_back(m->text());
      clickInWindow(m->button(QMessageBox::Ok) ? m->button(QMessageBox::Ok) : m->escapeButton());
    };
  }
  static Modals::Step answer(const QString &want, QMessageBox::StandardButton b) {
    return [want, b](QWidget *w) {
      auto *m = qobject_cast<QMessageBox *>(w);
      ASSERT_NE(m, nullptr) << w->windowTitle().toStdString();
      EXPECT_EQ(m->text(), want);
      EXPECT_EQ(m->windowTitle(), "Confirmation of the Screen Definition");
      clickInWindow(m->button(b));
    };
  }
};

const QString kPositionRange = "Set a number between -16383 and 16383.";
const QString kSizeRange = "Set a number between 1 and  8192.";

// ------------------------------------------------------------------ the sheet

TEST_F(FlowDialogs, TheScreenSheetDefinesWhereTheScreenShowsAndWhatBecomesOfIt) {
  FlowHelp help;
  build();
  Modals m;
  m << [&](QWidget *d) {
    EXPECT_EQ(d->windowTitle(), "Screen Definition Properties");
    EXPECT_EQ(textOf(d, 4210), "first");
    EXPECT_EQ(textOf(d, 4211), QString::fromStdString(pf::toSystemPath(fileA)));
    help.expectTopics(d, 4200, {4335, 4210, 4336, 4211, 4212});
    // F1 asks for the control that has the focus.
    click(d, 4210);
    key(d, Qt::Key_F1);
    EXPECT_EQ(pf::helpShowing(), help.topic(4200, 4210));
    pf::helpClose();
    settle(d);
    clickTab(d, "Display Properties");
    // The vek's own geometry, shown and not editable.
    EXPECT_TRUE(ctl<QRadioButton>(d, 4213)->isChecked());
    EXPECT_EQ(textOf(d, 4216), "520");
    EXPECT_FALSE(enabled(d, 4216));
    help.expectTopics(d, 4201, {4305, 4213, 4214, 4215, 4306, 4216, 4221, 4217, 4222, 4220, 4307, 4218, 4223, 4219, 4224});
    click(d, 4214);
    EXPECT_TRUE(enabled(d, 4216));
    EXPECT_FALSE(enabled(d, 4218));
    click(d, 4215);
    EXPECT_TRUE(enabled(d, 4219));
    retype(d, 4216, "-");
    EXPECT_EQ(textOf(d, 4216), "-");
    retype(d, 4216, "300");
    retype(d, 4217, "250");
    EXPECT_EQ(textOf(d, 4218), "160");
    retype(d, 4218, "0");  // refused
    EXPECT_EQ(textOf(d, 4218), "160");
  };
  m.box(box(kSizeRange));
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4218), "160");
    keys(d, "120");
    retype(d, 4219, "40");
    retype(d, 4216, "16384");  // refused at its last digit
  };
  m.box(box(kPositionRange));
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4216), "1638");
    retype(d, 4216, "300");
    clickTab(d, "After The Transition");
    EXPECT_FALSE(enabled(d, 4226));
    help.expectTopics(d, 4202, {4308, 4225, 4309, 4226, 4231, 4227, 4232, 4230, 4310, 4228, 4233, 4229, 4234});
    choose(d, 4225, 2);  // Iconize
    EXPECT_TRUE(enabled(d, 4226));
    choose(d, 4225, 3);  // Hide
    EXPECT_FALSE(enabled(d, 4226));
    clickTab(d, "Vek Associated With The Screen");
    retype(d, 4210, "Entry screen");
    click(d, 1);
  };
  doubleClick(A);
  ASSERT_TRUE(m.steps.empty());
  ZoScreenDefModel *a = screenModel(A);
  EXPECT_STREQ(a->label, "Entry screen");
  EXPECT_EQ(a->display_mode, 2);
  EXPECT_EQ(a->operation, 3);
  EXPECT_EQ(a->display_rect.x, 300);
  EXPECT_EQ(a->display_rect.y, 250);
  EXPECT_EQ(a->display_rect.width, 120);
  EXPECT_EQ(a->display_rect.height, 40);
  EXPECT_EQ(a->vek_rect.x, 520);
  // The flow knows the new name.
  ZoScrStatEntry *e = states()->find_entry(A, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(*static_cast<char **>(e->values->at("name")->get_value()), "Entry screen");

  // Run: A shows where and how large it was defined, and is hidden after
  // the transition its condition makes.
  ZoScreenConModel *ab = conModel(AB);
  ab->rec.always = 1;
  startAt(A);
  command("restart");
  ASSERT_TRUE(waitFor([&] { return shown(A) != nullptr; }));
  ZoSimpleVek *shownA = shown(A);
  EXPECT_EQ(place(shownA), QRect(300, 250, 120, 40));
  EXPECT_GT(colour(kRed, QRect(305, 255, 110, 30)), 1500);
  ASSERT_TRUE(waitFor([&] { return shown(B) != nullptr; }));
  EXPECT_EQ(colour(kRed, QRect(305, 255, 110, 30)), 0);
  EXPECT_GT(colour(kGreen, QRect(525, 145, 150, 40)), 2000);
}

// Browsing for a vek file asks before it overwrites a definition, and a
// file that is no vek file is refused by the kernel's reader.
TEST_F(FlowDialogs, BrowsingLoadsAVekFileOnlyAsAComposition) {
  build();
  // A screen without a file, made by dragging a rectangle.
  mouseDrag(widget, QPoint(340, 60), QPoint(400, 110));
  ASSERT_EQ(screens().size(), 4u);
  ZoSimpleVek *D = screens()[3];
  const std::string script = files.file("run.vek");
  const std::string marker = files.file("ran");
  writeText(script, "#!/bin/sh\ntouch " + marker + "\n");
  QFile::setPermissions(QString::fromStdString(script), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  auto browse = [](const std::string &file) {
    return [file](QWidget *w) {
      auto *f = qobject_cast<QFileDialog *>(w);
      ASSERT_NE(f, nullptr) << w->windowTitle().toStdString();
      EXPECT_EQ(f->windowTitle(), "Open Vek");
      QLineEdit *name = f->findChild<QLineEdit *>();
      ASSERT_NE(name, nullptr);
      clickInWindow(name);
      key(f, Qt::Key_A, Qt::ControlModifier);
      keys(f, QString::fromStdString(file));
      // The name as typed: a click closes the completer's list first.
      if (QApplication::activePopupWidget()) clickInWindow(name);
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
      EXPECT_EQ(name->text(), QString::fromStdString(file));
      key(f, Qt::Key_Return);
    };
  };
  Modals m;
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4210), "");
    click(d, 4212);
  };
  m.file(browse(fileB));
  m.box(answer("Do you wish to overwrite existing screen definition?", QMessageBox::Yes));
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4210), "second");
    EXPECT_EQ(textOf(d, 4211), QString::fromStdString(pf::toSystemPath(fileB)));
    clickTab(d, "Display Properties");
    EXPECT_EQ(textOf(d, 4216), "520");
    EXPECT_EQ(textOf(d, 4217), "140");
    clickTab(d, "Vek Associated With The Screen");
    click(d, 4212);
  };
  m.file(browse(fileC));
  m.box(answer("You are adding a  vek, but the vek already exists on the Screen Transition Vek. Do you wish to "
              "overwrite the existing screen definition?",
              QMessageBox::No));
  m << [&](QWidget *d) {
    // No: the new file, the old label and geometry.
    EXPECT_EQ(textOf(d, 4210), "second");
    EXPECT_EQ(textOf(d, 4211), QString::fromStdString(pf::toSystemPath(fileC)));
    clickTab(d, "Display Properties");
    EXPECT_EQ(textOf(d, 4217), "140");
    clickTab(d, "Vek Associated With The Screen");
    click(d, 4212);
  };
  m.file(browse(script));
  std::vector<QString> refused;
  m.box([&](QWidget *w) {
    auto *b = qobject_cast<QMessageBox *>(w);
    ASSERT_NE(b, nullptr);
    refused.push_back(b->text());
    clickInWindow(b->escapeButton());
  });
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4211), QString::fromStdString(pf::toSystemPath(fileC)));
    click(d, 1);
  };
  const std::size_t before = desk->GetSubViews() ? desk->GetSubViews()->Length() : 0;
  doubleClick(D);
  ASSERT_TRUE(m.steps.empty());
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(marker)));
  EXPECT_STREQ(screenModel(D)->file, pf::toSystemPath(fileC).c_str());
  EXPECT_STREQ(screenModel(D)->label, "second");
  EXPECT_EQ(screenModel(D)->vek_rect.y, 140);
  // The sheet read the geometry; nothing it loaded stays on the desk top.
  pf::processPendingMessages();
  EXPECT_EQ(desk->GetSubViews() ? desk->GetSubViews()->Length() : 0, before);
}

TEST_F(FlowDialogs, CancelWritesNothingBackAndTheRecordCopyReportsWhatChanged) {
  build();
  Modals m;
  m << [&](QWidget *d) {
    retype(d, 4210, "other");
    click(d, 2);
  };
  doubleClick(A);
  EXPECT_STREQ(screenModel(A)->label, "first");

  // The copy between records, as the flow-definition library uses it.
  struct Case {
    const char *fromLabel, *toLabel, *fromFile, *toFile;
    int dx;
    int bits;
  } cases[] = {
      {nullptr, nullptr, "f", "f", 0, 0x100},  // both labels null: an empty label
      {"a", "a", "f", "f", 0, 0},
      {"a", "a", "f", "f", 5, 0x1000},
      {"a", "b", "f", "g", 0, 0x110},
  };
  for (const Case &c : cases) {
    ScreenInformation from, to;
    from.label = c.fromLabel ? NewString(c.fromLabel) : nullptr;
    to.label = c.toLabel ? NewString(c.toLabel) : nullptr;
    from.file = NewString(c.fromFile);
    to.file = NewString(c.toFile);
    from.display_rect.x = c.dx;
    EXPECT_EQ(SetScreenInformation(&from, &to), c.bits);
    ASSERT_NE(to.label, nullptr);
    EXPECT_STREQ(to.label, c.fromLabel ? c.fromLabel : "");
    EXPECT_EQ(to.display_rect.x, c.dx);
    FreeScreenInformation(&from);
    FreeScreenInformation(&to);
  }
}

}  // namespace
}  // namespace zotest

namespace zotest {
namespace {

// The tree's item of the label, selected with a click on it; its vek's
// item is opened first when it is folded.
void pick(QWidget *d, const QString &label) {
  auto *tree = ctl<QTreeWidget>(d, 4278);
  ASSERT_NE(tree, nullptr);
  const QList<QTreeWidgetItem *> found = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1) << label.toStdString();
  QTreeWidgetItem *item = found.front();
  if (QTreeWidgetItem *parent = item->parent(); parent && !parent->isExpanded()) {
    tree->scrollToItem(parent);
    QApplication::processEvents();
    clickInWindow(tree->viewport(), tree->visualItemRect(parent).center());
    key(d, Qt::Key_Right);
  }
  tree->scrollToItem(item);
  QApplication::processEvents();
  ASSERT_FALSE(tree->visualItemRect(item).isEmpty());
  clickInWindow(tree->viewport(), tree->visualItemRect(item).center());
  EXPECT_EQ(tree->currentItem(), item);
}
QString current(QWidget *d) {
  auto *tree = ctl<QTreeWidget>(d, 4278);
  return tree && tree->currentItem() ? tree->currentItem()->text(0) : QString();
}

const QString kSelectFromList = "Please select a slot from the list.";
const QString kIncompatible = "You selected a slot of incompatible type.";
const QString kInvalid = "Invalid transition condition.";

TEST_F(FlowDialogs, TheConditionDialogsDefineATestOnASlotAndTheFlowMovesOnByIt) {
  FlowHelp help;
  build();
  startAt(A);
  Modals m;
  m << [&](QWidget *d) {
    EXPECT_EQ(d->windowTitle(), "Transition Condition");
    EXPECT_EQ(textOf(d, 4240), "first");
    EXPECT_EQ(textOf(d, 4241), "second");
    EXPECT_TRUE(ctl<QRadioButton>(d, 4243)->isChecked());
    EXPECT_FALSE(enabled(d, 4258));
    help.expectTopics(d, 4203, {1,    2,    4312, 4240, 4313, 4241, 4295, 4243, 4245, 4246, 4249, 4315, 4293, 4316,
                                4294, 4257, 4317, 4258, 4259, 4260, 4247, 4255, 4322, 4248, 4256, 4323, 4296, 4311,
                                4318, 4242, 4319, 4250, 4253, 4320, 4251, 4321, 4252, 4254, 4297, 4298});
    click(d, 1);
  };
  m.box(box(kSelectFromList));
  m << [&](QWidget *d) {
    click(d, 4246);
    EXPECT_TRUE(enabled(d, 4247));
    retype(d, 4247, "0");
    retype(d, 4248, "0");
    click(d, 1);
  };
  m.box(box("Please set 1 second or longer."));
  m << [&](QWidget *d) {
    click(d, 4245);
    EXPECT_TRUE(enabled(d, 4258));
    EXPECT_FALSE(enabled(d, 4247));
    click(d, 1);
  };
  m.box(box(kSelectFromList));
  m << [&](QWidget *d) { click(d, 4257); };
  m << [&](QWidget *d) {
    EXPECT_EQ(d->windowTitle(), "Slot Selection");
    EXPECT_EQ(textOf(d, 4279), QString::fromStdString(pf::toSystemPath(fileA)));
    help.expectTopics(d, 4205, {4278, 1, 2, 4280, 4314, 4279});
    pick(d, "entry");
    click(d, 1);
  };
  m.box(box("Please select a slot."));
  m << [&](QWidget *d) { click(d, 4280); };
  m << [&](QWidget *d) {
    EXPECT_EQ(d->windowTitle(), "Find");
    help.expectTopics(d, 4206, {4289, 4290, 4288, 4285, 4286, 4287});
    EXPECT_FALSE(enabled(d, 4287));
    EXPECT_TRUE(ctl<QRadioButton>(d, 4286)->isChecked());
    retype(d, 4289, "zz");
    EXPECT_TRUE(enabled(d, 4287));
    click(d, 4287);
  };
  m.box(box("\"zz\" was not found."));
  m << [&](QWidget *d) { key(d, Qt::Key_F3); };  // the same search again
  m.box(box("\"zz\" was not found."));
  m << [&](QWidget *d) { click(d, 4280); };
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4289), "zz");
    retype(d, 4289, "VAL");
    click(d, 4287);
  };
  m << [&](QWidget *d) {
    // Partial and without regard to case.
    EXPECT_EQ(current(d), "value[NUMBER]");
    click(d, 1);
  };
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4293), "entry");
    EXPECT_EQ(textOf(d, 4294), "value");
    EXPECT_EQ(textOf(d, 4258), "value");
    retype(d, 4258, "");
    click(d, 1);
  };
  m.box(box("Please specify an alias slot for testing in the program."));
  m << [&](QWidget *d) {
    retype(d, 4258, "go");
    click(d, 4254);
  };
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4279), QString::fromStdString(pf::toSystemPath(fileB)));
    pick(d, "value[NUMBER]");
    click(d, 1);
  };
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4251), "count");
    EXPECT_EQ(textOf(d, 4252), "value");
    click(d, 4253);  // must fit the NUMBER slot on the other side
  };
  m << [&](QWidget *d) {
    pick(d, "label[STRING]");
    click(d, 1);
  };
  m.box(box(kIncompatible));
  m << [&](QWidget *d) {
    pick(d, "value[NUMBER]");
    click(d, 1);
  };
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4242), "entry");
    EXPECT_EQ(textOf(d, 4250), "value");
    click(d, 4243);
    EXPECT_TRUE(enabled(d, 4249));
    click(d, 4249);
  };
  m << [&](QWidget *d) {
    EXPECT_EQ(d->windowTitle(), "Transition Condition Detail");
    EXPECT_FALSE(enabled(d, 4267));
    help.expectTopics(d, 4204, {4299, 4324, 4261, 4325, 4262, 4326, 4263, 4266, 4300, 4264, 4265, 4301,
                                4303, 4327, 4267, 4328, 4271, 4272, 4329, 4268, 4330, 4273, 4274, 4302,
                                4304, 4331, 4269, 4332, 4275, 4276, 4333, 4270, 4334, 4277, 1,    2});
    click(d, 1);
  };
  m.box(box(kSelectFromList));
  m << [&](QWidget *d) { click(d, 4266); };
  m << [&](QWidget *d) {
    // Only slots a condition can test.
    pick(d, "data[DICTIONARY]");
    click(d, 1);
  };
  m.box(box(kIncompatible));
  m << [&](QWidget *d) {
    pick(d, "value[NUMBER]");
    click(d, 1);
  };
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4261), "entry");
    EXPECT_EQ(textOf(d, 4262), "value");
    EXPECT_EQ(textOf(d, 4263), "NUMBER");
    EXPECT_EQ(ctl<QComboBox>(d, 4267)->count(), 6);
    EXPECT_TRUE(enabled(d, 4271));
    EXPECT_FALSE(enabled(d, 4273));
    // Numbers only: -1.5 goes in; a minus after a digit, a second point and
    // a point at the start do not.
    click(d, 4271);
    keys(d, "-1.5");
    EXPECT_EQ(textOf(d, 4271), "-1.5");
    keys(d, "-.x");
    EXPECT_EQ(textOf(d, 4271), "-1.5");
    for (int i = 0; i < 4; ++i) key(d, Qt::Key_Backspace);
    keys(d, ".");
    EXPECT_EQ(textOf(d, 4271), "");
    keys(d, "7");
    click(d, 4272);
    EXPECT_TRUE(enabled(d, 4273));
    EXPECT_FALSE(enabled(d, 4276));
    click(d, 1);  // the second row is empty
  };
  m.box(box(kInvalid));
  m << [&](QWidget *d) {
    click(d, 4272);
    EXPECT_FALSE(enabled(d, 4273));
    choose(d, 4267, 4);  // >=
    click(d, 1);
  };
  m << [&](QWidget *d) {
    EXPECT_EQ(d->windowTitle(), "Transition Condition");
    click(d, 1);
  };
  doubleClick(AB);
  ASSERT_TRUE(m.steps.empty());
  const ConditionControl &r = conModel(AB)->rec;
  EXPECT_EQ(r.kind, 0);
  EXPECT_STREQ(r.test_vek, "entry");
  EXPECT_STREQ(r.test_slot, "value");
  EXPECT_EQ(r.test_type, 3);
  EXPECT_EQ(r.test_number, 0);
  EXPECT_EQ(r.terms[0].op, 8);
  EXPECT_STREQ(r.terms[0].item, "7");
  EXPECT_EQ(r.terms[1].and_prev, 0);
  EXPECT_STREQ(r.alias, "go");
  EXPECT_STREQ(r.prog_slot, "value");
  EXPECT_STREQ(r.prev_vek, "entry");
  EXPECT_STREQ(r.next_vek, "count");
  EXPECT_EQ(r.next_type, 3);
  EXPECT_EQ(r.prev_label, nullptr);  // the screens' texts stay the flow's

  // The second condition waits one second.
  m << [&](QWidget *d) {
    click(d, 4246);
    retype(d, 4247, "0");
    retype(d, 4248, "1");
    click(d, 1);
  };
  doubleClick(BC);
  ASSERT_TRUE(m.steps.empty());
  EXPECT_EQ(conModel(BC)->rec.kind, 2);
  EXPECT_EQ(conModel(BC)->rec.seconds, 1);

  // Run: 5 keeps A, 9 moves on to B, and a second later C follows.
  command("restart");
  ASSERT_TRUE(waitFor([&] { return shown(A) != nullptr; }));
  type(shown(A), "5");
  EXPECT_FALSE(waitFor([&] { return shown(B) != nullptr; }, 400));
  type(shown(A), "9");
  ASSERT_TRUE(waitFor([&] { return shown(B) != nullptr; }));
  EXPECT_GT(colour(kGreen, QRect(525, 145, 150, 40)), 2000);
  // The value typed on A is carried to B's entry.
  EXPECT_TRUE(waitFor([&] { return shown(B) && number(shown(B), "value") == 9; }));
  EXPECT_FALSE(waitFor([&] { return shown(C) != nullptr; }, 500));
  ASSERT_TRUE(waitFor([&] { return shown(C) != nullptr; }, 4000));
  EXPECT_GT(colour(kBlue, QRect(525, 245, 150, 40)), 2000);
}

TEST_F(FlowDialogs, AProgramConditionMovesOnWhenItsSlotIsSet) {
  build();
  startAt(A);
  // A slot test on a number without its first item is no condition.
  ConditionControl half;
  half.test_vek = NewString("entry");
  half.test_slot = NewString("value");
  half.test_type = 3;
  conModel(AB)->take(half);
  FreeConditionControl(&half);
  Modals m;
  m << [&](QWidget *d) { click(d, 1); };
  m.box(box(kInvalid));
  m << [&](QWidget *d) {
    click(d, 4245);
    click(d, 4260);  // C
    click(d, 4257);
  };
  m << [&](QWidget *d) {
    pick(d, "value[NUMBER]");
    click(d, 1);
  };
  m << [&](QWidget *d) {
    EXPECT_TRUE(ctl<QRadioButton>(d, 4245)->isChecked());
    click(d, 1);
  };
  doubleClick(AB);
  ASSERT_TRUE(m.steps.empty());
  const ConditionControl &r = conModel(AB)->rec;
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.language, 1);
  EXPECT_STREQ(r.alias, "value");
  command("restart");
  ASSERT_TRUE(waitFor([&] { return shown(A) != nullptr; }));
  EXPECT_FALSE(waitFor([&] { return shown(B) != nullptr; }, 400));
  type(shown(A), "1");
  ASSERT_TRUE(waitFor([&] { return shown(B) != nullptr; }));
}

// Cancel in either dialog gives the record back as it was, strings and all.
TEST_F(FlowDialogs, CancelGivesTheConditionBackAsItWas) {
  build();
  ZoScreenConModel *ab = conModel(AB);
  ConditionControl before;
  before.kind = 0;
  before.test_vek = NewString("entry");
  before.test_slot = NewString("value");
  before.test_type = 3;
  before.test_class = NewString("kept");
  before.terms[0].op = 5;
  before.terms[0].item = NewString("3");
  before.alias = NewString("a");
  before.seconds = 5;
  ab->take(before);
  FreeConditionControl(&before);
  Modals m;
  m << [&](QWidget *d) {
    click(d, 4246);
    retype(d, 4248, "30");
    click(d, 4243);
    click(d, 4249);
  };
  m << [&](QWidget *d) {
    EXPECT_EQ(ctl<QComboBox>(d, 4267)->currentIndex(), 1);  // <
    EXPECT_EQ(textOf(d, 4271), "3");
    click(d, 4266);
  };
  m << [&](QWidget *d) {
    pick(d, "label[STRING]");
    click(d, 1);
  };
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4263), "STRING");
    EXPECT_EQ(textOf(d, 4271), "");
    click(d, 2);
  };
  m << [&](QWidget *d) { click(d, 2); };
  doubleClick(AB);
  ASSERT_TRUE(m.steps.empty());
  const ConditionControl &r = ab->rec;
  EXPECT_EQ(r.kind, 0);
  EXPECT_STREQ(r.test_slot, "value");
  EXPECT_STREQ(r.test_class, "kept");
  EXPECT_EQ(r.test_type, 3);
  EXPECT_EQ(r.terms[0].op, 5);
  EXPECT_STREQ(r.terms[0].item, "3");
  EXPECT_STREQ(r.alias, "a");
  EXPECT_EQ(r.seconds, 5);
}

// The library asks the flow-definition library, which it found along the
// vek library path, whether a screen is gone; the screen-flow library has
// no answer about the flow's situation.
TEST_F(FlowDialogs, TheLibraryAsksTheSiblingLibrariesAboutAScreen) {
  build();
  startAt(A);
  command("restart");
  ASSERT_TRUE(waitFor([&] { return shown(A) != nullptr; }));
  EXPECT_EQ(IsDestroyScreen(A), 0);
  EXPECT_EQ(IsDestroyScreen(nullptr), 0);
  EXPECT_EQ(GetFlowSituation(A), 0);
  SetModifiedDefinition(A);
  const ZoCourseBindings &b = CourseBindings();
  EXPECT_NE(b.desktop, nullptr);
  EXPECT_NE(b.course, nullptr);
  EXPECT_NE(b.flux, nullptr);
  shown(A)->destroy();
  pf::processPendingMessages();
  EXPECT_EQ(IsDestroyScreen(A), 1);
}

// An open inspector rests while a box of the condition dialogs is open and
// while the whole screen sheet is.
TEST_F(FlowDialogs, TheToolsRestWhileABoxOfTheConditionDialogsOrTheSheetIsOpen) {
  build();
  ASSERT_TRUE(TOOLSOpenInspector(host.View(), flow));
  auto *inspector = qobject_cast<QMainWindow *>(TOOLSGetTool(0));
  ASSERT_NE(inspector, nullptr);
  auto active = [inspector] { return inspector->menuBar()->isEnabled(); };
  EXPECT_TRUE(active());
  bool inBox = true, inSheet = true;
  Modals m;
  m << [&](QWidget *d) {
    EXPECT_TRUE(active());
    click(d, 1);
  };
  m.box([&](QWidget *w) {
    inBox = active();
    Modals::close(w);
  });
  m << [&](QWidget *d) {
    EXPECT_TRUE(active());
    click(d, 2);
  };
  doubleClick(AB);
  EXPECT_FALSE(inBox);
  m << [&](QWidget *d) {
    inSheet = active();
    click(d, 2);
  };
  doubleClick(A);
  EXPECT_FALSE(inSheet);
  EXPECT_TRUE(active());
}

// A vek file named in a slot or by the user is read as a composition only;
// the resolved path is copied only into room enough for it.
TEST_F(FlowDialogs, LoadVekRefusesWhatItCannotLoadAndBoundsThePathItGives) {
  build();
  std::vector<QString> seen;
  Modals m;
  m.box([&](QWidget *w) {
    seen.push_back(qobject_cast<QMessageBox *>(w)->text());
    Modals::close(w);
  });
  m.box([&](QWidget *w) {
    seen.push_back(qobject_cast<QMessageBox *>(w)->text());
    Modals::close(w);
  });
  m.box([&](QWidget *w) {
    seen.push_back(qobject_cast<QMessageBox *>(w)->text());
    Modals::close(w);
  });
  char path[300];
  EXPECT_EQ(LoadVek("", path), nullptr);
  const std::string missing = pf::toSystemPath(files.file("missing.vek"));
  EXPECT_EQ(LoadVek(missing.c_str(), path), nullptr);
  const std::string a = pf::toSystemPath(fileA);
  char small[8] = "unused";
  EXPECT_EQ(LoadVek(a.c_str(), small, sizeof small), nullptr);
  EXPECT_STREQ(small, "unused");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[1].contains("missing.vek"));
  EXPECT_TRUE(seen[2].contains("first.vek"));
  ZoSimpleVek *root = LoadVek(a.c_str(), path);
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(path, a.c_str());
  EXPECT_STREQ(root->get_own_name(), "entry");
  root->destroy();
  pf::processPendingMessages();
}

}  // namespace
}  // namespace zotest
