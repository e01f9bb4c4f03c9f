// The flow's screens and conditions defined in their dialogs, opened with a
// double click on the flow as a user opens them; then the flow runs by what
// was defined. Refusals, help topics and the records' strings along the way.
#include "tests/veks/flow/flow_dialogs.h"

#include "kernel/model/ZoString.h"
#include "platform/file/pathmap.h"

#include <QCheckBox>
#include <QFileDialog>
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
  void startAt(ZoSimpleVek *screen) {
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
  m << box(kSizeRange);
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4218), "160");
    keys(d, "120");
    retype(d, 4219, "40");
    retype(d, 4216, "16384");  // refused at its last digit
  };
  m << box(kPositionRange);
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
      key(f, Qt::Key_Return);
    };
  };
  Modals m;
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4210), "");
    click(d, 4212);
  };
  m << browse(fileB);
  m << answer("Do you wish to overwrite existing screen definition?", QMessageBox::Yes);
  m << [&](QWidget *d) {
    EXPECT_EQ(textOf(d, 4210), "second");
    EXPECT_EQ(textOf(d, 4211), QString::fromStdString(pf::toSystemPath(fileB)));
    clickTab(d, "Display Properties");
    EXPECT_EQ(textOf(d, 4216), "520");
    EXPECT_EQ(textOf(d, 4217), "140");
    clickTab(d, "Vek Associated With The Screen");
    click(d, 4212);
  };
  m << browse(fileC);
  m << answer("You are adding a  vek, but the vek already exists on the Screen Transition Vek. Do you wish to "
              "overwrite the existing screen definition?",
              QMessageBox::No);
  m << [&](QWidget *d) {
    // No: the new file, the old label and geometry.
    EXPECT_EQ(textOf(d, 4210), "second");
    EXPECT_EQ(textOf(d, 4211), QString::fromStdString(pf::toSystemPath(fileC)));
    clickTab(d, "Display Properties");
    EXPECT_EQ(textOf(d, 4217), "140");
    clickTab(d, "Vek Associated With The Screen");
    click(d, 4212);
  };
  m << browse(script);
  std::vector<QString> refused;
  m << [&](QWidget *w) {
    auto *b = qobject_cast<QMessageBox *>(w);
    ASSERT_NE(b, nullptr);
    refused.push_back(b->text());
    clickInWindow(b->escapeButton());
  };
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
