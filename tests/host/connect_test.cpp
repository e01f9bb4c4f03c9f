// Pasting a vek onto another in the running desktop: the drop asks for the
// connection in the Connect dialog, answered here by clicking its controls,
// and the chosen connection carries values.
#include "dialogs/authoring/Zokasker.h"
#include "platform/help/help.h"
#include "tests/host/host_desk.h"
#include "tests/host/nomenu_desk.h"
#include "tests/support/mouse_drag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The slot functions take char *, so literals drop their const here; nothing may write through the
// result.
char *N(const char *s) { return const_cast<char *>(s); }

class GaugeModel : public ZoSimpleModel {
 public:
  double number = 0;
  // Reads v as the address of a double. The store comes before update_slot, so whatever reads the
  // slot from there on finds the new value.
  void set_number(void *v) {
    number = *static_cast<double *>(v);
    update_slot(N("number"));
  }
  void set_go(void *) {}

 protected:
  void init_slots() override {
    // The slot keeps the address of the member, so it is valid only as long as this model lives.
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&GaugeModel::set_number)));
    add_slot(new ZoSlot(N("go"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&GaugeModel::set_go)));
  }
};

class Gauge : public ZoSimpleVek {
 public:
  // The cast is unchecked: a Gauge may be given another model only if that is a GaugeModel too.
  double number() const { return static_cast<GaugeModel *>(get_model())->number; }

 protected:
  ZoSimpleModel *default_model() override { return new GaugeModel; }
};

enum : int { kAncestors = 1023, kSlots = 1025, kConnect = 1029, kNotConnect = 1026, kCancel = 1030 };

// A missing control is recorded as a failure, but the test runs on with null.
QWidget *control(QWidget *dialog, int id) {
  QWidget *w = zoasker::FindControl(dialog, id);
  EXPECT_NE(w, nullptr) << "control " << id;
  return w;
}

// The row counts from 0. The click goes to the viewport because visualItemRect is in its
// coordinates. A failed assertion leaves only this function, not the calling test.
void pick(QWidget *dialog, int id, int row) {
  auto *list = qobject_cast<QListWidget *>(control(dialog, id));
  ASSERT_TRUE(list && row < list->count());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

void click(QWidget *dialog, int id) {
  if (auto *b = qobject_cast<QAbstractButton *>(control(dialog, id))) QTest::mouseClick(b, Qt::LeftButton);
}

// The desktop with a vek "top", a vek "panel" on it, and a vek "dial" on the
// desk top whose output slot is its number.
struct Desktop : zotest::NoMenuDesk {
  Gauge *top = nullptr, *panel = nullptr, *dial = nullptr;

  void SetUp() override {
    NoMenuDesk::SetUp();
    // A fatal failure in the base SetUp returns only from that function; without this check the
    // veks would be made on a half-built desktop.
    if (HasFatalFailure()) return;
    top = make<Gauge>("top", 20, 20, 400, 300);
    panel = make<Gauge>("panel", 0, 0, 250, 200);
    // Pasted at (20, 20) on top, which is itself at (20, 20), the panel starts near (40, 40) on
    // the desk, so the drop at (100, 100) lands inside it.
    ASSERT_TRUE(panel->paste(top, 20, 20));
    dial = make<Gauge>("dial", 600, 400, 60, 40);
    ASSERT_TRUE(dial->set_output(N("number")));
  }

  // Drags the dial into the panel and answers the dialog that comes up.
  void dropDialOnPanel(std::function<void(QWidget *)> answer) {
    bool asked = false;
    // Queued before the drag, because the modal dialog holds up mouseDrag until it is answered.
    // The answer therefore has to close the dialog.
    QTimer::singleShot(0, [&] {
      QWidget *d = QApplication::activeModalWidget();
      ASSERT_NE(d, nullptr);
      asked = true;
      answer(d);
    });
    zotest::mouseDrag(widget, QPoint(610, 410), QPoint(100, 100));
    EXPECT_TRUE(asked);
  }
};

TEST_F(Desktop, ConnectingToTheChosenAncestorsSlotCarriesValues) {
  QString title;
  dropDialOnPanel([&](QWidget *d) {
    title = d->windowTitle();
    pick(d, kAncestors, 1);  // top
    pick(d, kSlots, 0);      // number(NUMBER)
    click(d, kConnect);
  });
  EXPECT_EQ(title, "Connect");
  // Parent and data link differ here: the dial sits on the panel but feeds top, so 42 reaches top
  // and the panel stays at 0.
  EXPECT_EQ(dial->get_parent(), panel);
  EXPECT_EQ(dial->get_datalink_parent(), top);
  EXPECT_STREQ(dial->get_slotname(), "number");

  double v = 42;
  dial->get_model()->set_value(N("number"), &v);
  EXPECT_EQ(top->number(), 42);
  EXPECT_EQ(panel->number(), 0);
}

TEST_F(Desktop, CancelMovesTheVekBackOntoTheDeskTop) {
  dropDialOnPanel([](QWidget *d) { click(d, kCancel); });
  // Unlike Not Connect, Cancel takes back the paste itself.
  EXPECT_EQ(dial->get_parent(), nullptr);
  EXPECT_EQ(dial->get_view()->GetSuperView(), host.Desk());
  EXPECT_STREQ(dial->get_slotname(), "NOTCONNECT");
}

TEST_F(Desktop, NotConnectKeepsThePasteWithoutConnection) {
  dropDialOnPanel([](QWidget *d) { click(d, kNotConnect); });
  EXPECT_EQ(dial->get_parent(), panel);
  EXPECT_EQ(dial->get_datalink_parent(), nullptr);
  EXPECT_STREQ(dial->get_slotname(), "NOTCONNECT");
  double v = 5;
  dial->get_model()->set_value(N("number"), &v);
  EXPECT_EQ(panel->number(), 0);
}

TEST_F(Desktop, ALoopClosingChoiceIsRefusedAndTheDialogStaysOpen) {
  // A vek of the dial's model already feeds the panel's number.
  Gauge *twin = make<Gauge>("twin", 700, 500, 40, 30);
  ZoSimpleModel *own = twin->get_model();
  // Sharing the dial's model makes the dial's link to the panel's number a duplicate of the
  // twin's. The replaced model is deleted by the test, once the twin no longer uses it.
  twin->set_model(dial->get_model());
  delete own;
  ASSERT_TRUE(twin->paste(panel, 150, 10));
  ASSERT_TRUE(twin->connect(panel, N("number")));

  QString refusal;
  bool stayed = false;
  dropDialOnPanel([&](QWidget *d) {
    pick(d, kSlots, 0);  // the panel's number
    // The refusal box blocks inside the click on Connect, so its answer is queued first.
    QTimer::singleShot(0, [&] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      refusal = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    click(d, kConnect);
    stayed = d->isVisible();
    // The refused dialog is still open and must be closed for the drag to return.
    click(d, kNotConnect);
  });
  EXPECT_EQ(refusal, "The same connection already exists.");
  EXPECT_TRUE(stayed);
  EXPECT_EQ(dial->get_parent(), panel);
  EXPECT_EQ(dial->get_datalink_parent(), nullptr);
}

TEST_F(Desktop, F1ShowsTheInstalledHelpOfTheFocusedControl) {
  std::string shown;
  dropDialOnPanel([&](QWidget *d) {
    control(d, kSlots)->setFocus();
    QTest::keyClick(control(d, kSlots), Qt::Key_F1);
    shown = pf::helpShowing();
    pf::helpClose();
    click(d, kNotConnect);
  });
  const std::string page = "help/Zokasker.html#1025";
  // Only the end is compared, as the installation's path comes before it. A shorter string would
  // make the unsigned subtraction wrap and substr throw.
  ASSERT_GE(shown.size(), page.size());
  EXPECT_EQ(shown.substr(shown.size() - page.size()), page);
}

}  // namespace

// Veks the installation ships, drawn from the palette inside a procedure vek:
// each with a slot its parent could feed asks for the connection.
struct DrawnInside : zotest::HostDesk {};

TEST_F(DrawnInside, AVekDrawnInsideAProcedureAsksForItsConnection) {
  ZoSimpleVek *procedure = fromPalette("ZoProcedureVek", QPoint(20, 20), QPoint(620, 460));
  ASSERT_NE(procedure, nullptr);
  ASSERT_STREQ(procedure->get_class_name(), "ZoProcedureVek");
  int y = 40;
  for (const char *cls : {"ZoTableVek", "ZoMChartVek"}) {
    SCOPED_TRACE(cls);
    QString title;
    QTimer poll;
    // Polls until the dialog appears while fromPalette is still running, then stops before the
    // click so that it answers only once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget *d = QApplication::activeModalWidget();
      if (!d) return;
      poll.stop();
      title = d->windowTitle();
      click(d, kNotConnect);
    });
    poll.start(20);
    ZoSimpleVek *made = fromPalette(cls, QPoint(40, y), QPoint(300, y + 150));
    poll.stop();
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->get_class_name(), cls);
    EXPECT_EQ(made->get_parent(), procedure);
    EXPECT_EQ(title, "Connect");
    // The rectangles span y 40 to 190 and 240 to 390, apart from each other and both inside the
    // procedure.
    y += 200;
  }
}
