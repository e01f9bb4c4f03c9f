// The property pages in the running desktop, driven with real input: the
// view page's border and colour seen in the desk window's pixels, slot values
// edited in their editors reaching the connected parent, the output slot,
// and the editors refusing invalid input with their messages.
#include "tests/host/property_support.h"

#include "desktop/CZOView.h"

#include <QColorDialog>
#include <QLabel>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QTreeWidget>

namespace {
using namespace zopage;

// Adds input helpers to the three-vek desk. A click that opens a modal dialog returns only once
// that dialog is closed, so whatever answers the dialog must be queued before the click.
struct PropertyPages : PropertyDesk {
  // The colour dialog that comes up next gets the colour and OK.
  void answerColour(QColor colour) {
    // A zero timer set here fires in the dialog's own event loop. Called after the opening click,
    // it would come too late, as that click would still be waiting for an answer.
    QTimer::singleShot(0, [colour] {
      auto *d = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      d->setCurrentColor(colour);
      auto *buttons = d->findChild<QDialogButtonBox *>();
      QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
  }
  // Picks an item of a combo box by keyboard, as a user does.
  void choose(int id, int index) {
    auto *combo = control<QComboBox>(id);
    // Each key press moves the choice by one item. The index must exist in the box: past the last
    // item Key_Down changes nothing and the loop would not end.
    combo->setFocus();
    while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index) QTest::keyClick(combo, Qt::Key_Up);
  }
  QRgb pixel(QPoint at) {
    // Pending messages are handled first so that queued painting has reached the backing image.
    // The mask drops the alpha byte, which lets results be compared with plain 0xRRGGBB values.
    pf::processPendingMessages();
    return widget->backing().pixel(at) & 0xffffff;
  }
  // Selects the row of the slot list by clicking it.
  void pickRow(int row) {
    // Rows follow the order in which the model adds its slots: for a Plate 0 is number, 1 flag, 2
    // text and 3 go. The click goes to the viewport because visualItemRect gives viewport
    // coordinates.
    auto *list = control<QTreeWidget>(36089);
    QTreeWidgetItem *item = list->topLevelItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  }
  // Column 2 is the value as the page shows it, which can be ahead of the model until Apply.
  QString rowValue(int row) { return control<QTreeWidget>(36089)->topLevelItem(row)->text(2); }
};

TEST_F(PropertyPages, BorderAndBackgroundAppliedShowInThePixels) {
  openOnLeft();
  clickTab("View");
  // "left" spans 40..159 by 40..119 on the desk window.
  const QRgb inside = pixel(QPoint(100, 80));
  choose(36053, 1);  // Flat
  choose(36054, 4);  // x 4
  // Queued before the click on the colour button, which blocks until the dialog has been answered.
  answerColour(QColor(200, 30, 40));
  QTest::mouseClick(control<QPushButton>(36019), Qt::LeftButton);
  // The test never ticks these boxes itself: picking a border ticks 36040 and accepting a colour
  // ticks 36039.
  EXPECT_TRUE(control<QCheckBox>(36040)->isChecked());
  EXPECT_TRUE(control<QCheckBox>(36039)->isChecked());
  EXPECT_EQ(pixel(QPoint(100, 80)), inside);  // nothing before Apply
  apply();
  // Both start values differ from the expected ones, so a get_border that filled in nothing would
  // fail the checks below.
  unsigned width = 0;
  NXBORDERTYPE type = NXBORDER_RAISED;
  left->get_border(&width, &type);
  EXPECT_EQ(width, 4u);
  EXPECT_EQ(type, NXBORDER_SOLID);
  // 200, 30, 40 is c8, 1e, 28 in hex. The repaint may come after Apply returns, so the pixel is
  // read repeatedly until it changes.
  EXPECT_TRUE(zotest::waitUntil([&] { return pixel(QPoint(100, 80)) == 0xc81e28u; }));
  // The left edge is at x 40, so a 4-pixel frame covers 40 to 43: x 41 is on it, and x 52 is past
  // it on the background.
  EXPECT_EQ(pixel(QPoint(41, 80)), 0x000000u);  // inside the 4-pixel black frame
  EXPECT_EQ(pixel(QPoint(52, 80)), 0xc81e28u);
  // "right" starts at 20 + 200 = 220 and is 120 wide, so x 300 lies inside it.
  EXPECT_NE(pixel(QPoint(300, 80)), 0xc81e28u);  // "right" kept its colour
}

TEST_F(PropertyPages, UntickedTargetsAndACancelledColourChangeNothing) {
  openOnLeft();
  clickTab("View");
  choose(36054, 3);
  // Choosing a width has ticked the box by itself. With the tick removed, Apply must leave the
  // border alone although the combo box still shows the new width.
  tick(36040);  // the user unticks "Line" again
  // One timer serves both clicks below. It has to be still pending at the second: if the
  // Foreground click opened a dialog, the timer would be spent there and nothing would close the
  // Background one.
  QTimer::singleShot(0, [] {
    auto *d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    d->close();
  });
  QTest::mouseClick(control<QPushButton>(36021), Qt::LeftButton);  // Foreground: the vek has none
  QTest::mouseClick(control<QPushButton>(36019), Qt::LeftButton);  // Background, cancelled
  EXPECT_FALSE(control<QCheckBox>(36039)->isChecked());
  apply();
  // 9 is neither the old width 1 nor the chosen 3, so an untouched variable cannot pass for
  // either.
  unsigned width = 9;
  left->get_border(&width, nullptr);
  EXPECT_EQ(width, 1u);
}

TEST_F(PropertyPages, SlotValuesEditedInTheirEditorsReachTheParent) {
  // Links left's output slot, set to "number" in SetUp, to the same slot of the parent. The check
  // on top's number after Apply depends on it.
  ASSERT_TRUE(left->connect(top, N("number")));
  openOnLeft();
  clickTab("Slot");
  auto *list = control<QTreeWidget>(36089);
  ASSERT_EQ(list->topLevelItemCount(), 4);
  EXPECT_EQ(list->topLevelItem(0)->text(1), "NUMBER");
  EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());  // the output mark
  EXPECT_TRUE(list->topLevelItem(1)->icon(0).isNull());
  // The edit button is enabled only once a row is picked, as the check after pickRow shows.
  EXPECT_FALSE(control(36017)->isEnabled());

  // Number: typed in its editor.
  pickRow(0);
  EXPECT_TRUE(control(36017)->isEnabled());
  whenModal([](QWidget *d) {
    auto *edit = qobject_cast<QLineEdit *>(GetDlgItem(d, 36075));
    // Selecting everything first makes the typed text replace the old value instead of being added
    // to it.
    edit->selectAll();
    QTest::keyClicks(edit, "2.5");
    QTest::mouseClick(qobject_cast<QPushButton *>(GetDlgItem(d, IDOK)), Qt::LeftButton);
  });
  QTest::mouseClick(control<QPushButton>(36017), Qt::LeftButton);
  EXPECT_EQ(rowValue(0), "2.5");

  // Boolean: its "false" button.
  pickRow(1);
  whenModal([](QWidget *d) {
    // The model's flag starts as 1, so the "true" button is the one checked on opening.
    EXPECT_TRUE(qobject_cast<QRadioButton *>(GetDlgItem(d, 36098))->isChecked());
    // Clicked near its corner, on the round mark, because the centre of a wide radio button may
    // lie outside the area that reacts.
    QTest::mouseClick(qobject_cast<QRadioButton *>(GetDlgItem(d, 36097)), Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(qobject_cast<QPushButton *>(GetDlgItem(d, IDOK)), Qt::LeftButton);
  });
  QTest::mouseClick(control<QPushButton>(36017), Qt::LeftButton);
  EXPECT_EQ(rowValue(1), "false");

  // String: shown quoted, stored without the pair.
  pickRow(2);
  whenModal([](QWidget *d) {
    auto *edit = qobject_cast<QLineEdit *>(GetDlgItem(d, 36076));
    EXPECT_EQ(edit->text(), "abc");
    edit->selectAll();
    QTest::keyClicks(edit, "say \"hi\"");
    QTest::mouseClick(qobject_cast<QPushButton *>(GetDlgItem(d, IDOK)), Qt::LeftButton);
  });
  QTest::mouseClick(control<QPushButton>(36017), Qt::LeftButton);
  // The list puts one pair of quotes around the text and does not escape those inside, so say "hi"
  // is shown as "say "hi"".
  EXPECT_EQ(rowValue(2), "\"say \"hi\"\"");
  // All three rows already show new values here, while the model still holds its initial 0.
  EXPECT_EQ(left->values()->number, 0);  // nothing before Apply

  apply();
  EXPECT_EQ(left->values()->number, 2.5);
  // Apply reaches set_number, whose update_slot call is what sends the value on to the connected
  // parent.
  EXPECT_EQ(top->values()->number, 2.5);  // through the connection
  EXPECT_EQ(left->values()->flag, 0);
  EXPECT_STREQ(left->values()->text, "say \"hi\"");
  EXPECT_EQ(rowValue(0), "2.5");
}

TEST_F(PropertyPages, TheOutputSlotAndBreaksChosenOnThePage) {
  openOnLeft();
  clickTab("Slot");
  // Each button acts on the row picked just before it: 36018 makes "text" the output, then 36016
  // sets a break on "flag".
  pickRow(2);
  QTest::mouseClick(control<QPushButton>(36018), Qt::LeftButton);
  pickRow(1);
  QTest::mouseClick(control<QPushButton>(36016), Qt::LeftButton);
  EXPECT_EQ(control<QTreeWidget>(36089)->topLevelItem(1)->text(3), "ON");
  apply();
  ASSERT_NE(left->get_output(), nullptr);
  EXPECT_STREQ(left->get_output()->get_name(), "text");
  EXPECT_TRUE(left->get_model()->get_slot(N("flag"))->get_slot_break());
  // The output mark has moved from row 0 to row 2; a vek has a single output in this list.
  EXPECT_FALSE(control<QTreeWidget>(36089)->topLevelItem(2)->icon(0).isNull());
  EXPECT_TRUE(control<QTreeWidget>(36089)->topLevelItem(0)->icon(0).isNull());

  // The parent now receives the new output slot.
  ASSERT_TRUE(left->connect(top, N("text")));
  // set_value takes the address of the value. For a string slot that is a char **, which set_text
  // dereferences.
  char *value = N("sent");
  left->get_model()->set_value(N("text"), &value);
  EXPECT_STREQ(top->values()->text, "sent");
}

// A deleted vek kept for undo would come back linked to a slot that is no
// longer the output: an output change empties the undo buffer first.
TEST_F(PropertyPages, AnOutputChangeEndsTheUndoOfADelete) {
  clickAt(QPoint(280, 80));  // inside "right"
  ASSERT_TRUE(right->isSelected());
  TheDeskTop()->pulldown_menu_action(35);  // Delete
  // The test gives up its pointer, since after Delete the vek is no longer the test's to use.
  right = nullptr;
  // Makes sure there is something to undo, without which the final check for 0 would prove
  // nothing.
  ASSERT_EQ(TheZOView()->CanUndo(), 1);
  openOnLeft();
  clickTab("Slot");
  pickRow(2);
  QTest::mouseClick(control<QPushButton>(36018), Qt::LeftButton);
  apply();
  ASSERT_NE(left->get_output(), nullptr);
  EXPECT_STREQ(left->get_output()->get_name(), "text");
  EXPECT_EQ(TheZOView()->CanUndo(), 0);
}

// A vek whose one slot holds a dictionary with a nested one.
class LedgerModel : public ZoSimpleModel {
 public:
  // Owned by the model and deleted with it. The slot is given the address of this pointer, so the
  // member must stay in place as long as the slot is used.
  ZoDictionary *table = new ZoDictionary;
  LedgerModel() {
    ZoDictionary inner;
    inner.atPut(N("deep"), N("x"));
    table->atPut(N("name"), N("abc"));
    table->atPut(N("inner"), &inner);
  }
  ~LedgerModel() override { delete table; }
  void set_table(void *v) {
    // The argument is the address of a dictionary pointer. The contents go in through set_dict and
    // table itself keeps pointing to the same object.
    table->set_dict(*static_cast<ZoDictionary **>(v));
    update_slot(N("table"));
  }
  std::string deep() {
    // For a dictionary entry get_value yields the address of a pointer, hence the cast and
    // dereference at both levels. Both keys must be present, as the results of at are not checked.
    ZoDictionary *inner = *static_cast<ZoDictionary **>(table->at("inner")->get_value());
    return *static_cast<char **>(inner->at("deep")->get_value());
  }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("table"), ZO_DICTIONARY, &table, static_cast<ZoSlotAction>(&LedgerModel::set_table)));
  }
};

class Ledger : public ZoSimpleVek {
 protected:
  ZoSimpleModel *default_model() override { return new LedgerModel; }
};

TEST_F(PropertyPages, ANestedDictionaryEntryEditedInItsEditorIsInTheSlotAfterApply) {
  auto *ledger = new Ledger;
  NxRectangle area(0, 0, 120, 80);
  ASSERT_TRUE(ledger->create(nullptr, &area, 1, NXBORDER_SOLID));
  ledger->show();
  // top starts at 20, 20, so the ledger covers 40..159 by 170..249 on the desk window. That is
  // below "left" and "right", which end at y 119, and the click at 60, 200 hits only the ledger.
  ASSERT_TRUE(ledger->paste(top, 20, 150));
  auto *model = static_cast<LedgerModel *>(ledger->get_model());
  clickAt(QPoint(60, 200));  // inside the ledger
  ASSERT_TRUE(ledger->isSelected());
  VekPropertySheet();
  ASSERT_NE(window(), nullptr);
  clickTab("Slot");
  EXPECT_EQ(rowValue(0), "Unprintable");
  pickRow(0);
  whenModal([](QWidget *d) {
    auto *tree = qobject_cast<QTreeWidget *>(GetDlgItem(d, 36136));
    // The root stands for the slot and its children are the entries in the order they were put in:
    // 0 is "name", 1 is "inner".
    QTreeWidgetItem *inner = tree->topLevelItem(0)->child(1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "table");
    // Must come before the click: an item under a collapsed parent has no visible rectangle to aim
    // at.
    inner->setExpanded(true);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(inner->child(0)).center());
    auto *edit = qobject_cast<QLineEdit *>(GetDlgItem(d, 36072));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "typed");
    QTest::mouseClick(qobject_cast<QPushButton *>(GetDlgItem(d, 36009)), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QPushButton *>(GetDlgItem(d, IDOK)), Qt::LeftButton);
  });
  QTest::mouseClick(control<QPushButton>(36017), Qt::LeftButton);
  EXPECT_EQ(model->deep(), "x");  // nothing before Apply
  apply();
  EXPECT_EQ(model->deep(), "typed");
}

TEST_F(PropertyPages, InvalidNumbersAreRefusedWithTheirMessages) {
  openOnLeft();
  clickTab("Slot");
  pickRow(0);
  // 1.8e308 is just above the largest double, about 1.797e308, so it tests the range; "twelve"
  // tests text that is no number at all.
  struct Case {
    const char *typed, *message;
  } cases[] = {{"1.8e308", "The value of NUMBER type data must be between -1.7e308 and 1.7e308. Please input again."},
               {"twelve", "Please enter a number."}};
  for (const Case &c : cases) {
    QString shown;
    bool stayed = false;
    // Capturing by reference works because the click that opens the editor returns only after the
    // editor is closed, while the loop's variables still exist.
    whenModal([&](QWidget *d) {
      auto *edit = qobject_cast<QLineEdit *>(GetDlgItem(d, 36075));
      edit->selectAll();
      QTest::keyClicks(edit, c.typed);
      // A second timer, set before OK is clicked, answers the message box that the click brings up
      // over the editor.
      QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
      });
      QTest::mouseClick(qobject_cast<QPushButton *>(GetDlgItem(d, IDOK)), Qt::LeftButton);
      // Read after the message box has gone: a refused value must leave the editor open, and
      // Cancel then closes it without a change.
      stayed = d->isVisible();
      QTest::mouseClick(qobject_cast<QPushButton *>(GetDlgItem(d, IDCANCEL)), Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(36017), Qt::LeftButton);
    EXPECT_EQ(shown, c.message) << c.typed;
    EXPECT_TRUE(stayed) << c.typed;
    EXPECT_EQ(rowValue(0), "0") << c.typed;
  }
  EXPECT_FALSE(control(ZOVekPropertySheet::ID_APPLY_NOW)->isEnabled());
}

}  // namespace

namespace {
using namespace zopage;

// Adds nothing to the desk; it gives the connection tests a suite name of their own.
struct ConnectionPage : PropertyDesk {};

TEST_F(ConnectionPage, PropagationSwitchedOffInItsDialogStopsTheValue) {
  ASSERT_TRUE(left->connect(top, N("number")));
  openOnLeft();
  clickTab("Connection Information");
  auto *list = control<QTreeWidget>(36088);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "Pasting");
  EXPECT_EQ(list->topLevelItem(0)->text(1), "top");
  EXPECT_EQ(list->topLevelItem(0)->text(2), "number");
  EXPECT_EQ(control<QLineEdit>(36081)->text(), "top");

  QStringList labels;
  whenModal([&](QWidget *d) {
    for (int id : {36132, 36131, 36130}) labels << qobject_cast<QLabel *>(GetDlgItem(d, id))->text();
    QTest::mouseClick(qobject_cast<QAbstractButton *>(GetDlgItem(d, 36025)), Qt::LeftButton);  // set to parent
    QTest::mouseClick(qobject_cast<QAbstractButton *>(GetDlgItem(d, IDOK)), Qt::LeftButton);
  });
  QTest::mouseClick(control<QPushButton>(36014), Qt::LeftButton);
  EXPECT_EQ(labels, QStringList({"My Vek Children", "MySelf", "My Parent Vek"}));
  EXPECT_EQ(static_cast<unsigned char>(left->get_propagation_control()), 0x3fu);  // before Apply
  apply();
  // 0x3f is 111111 in binary and 0x3e is 111110, so switching off "set to parent" clears the
  // lowest bit and leaves the other five.
  EXPECT_EQ(static_cast<unsigned char>(left->get_propagation_control()), 0x3eu);
  double v = 7;
  left->get_model()->set_value(N("number"), &v);
  // left takes the 7 itself, while top stays at 0 although the two are still connected.
  EXPECT_EQ(left->values()->number, 7);
  EXPECT_EQ(top->values()->number, 0);
}

TEST_F(ConnectionPage, AutoConnectSettingsAndTheirProtection) {
  openOnLeft();
  clickTab("Connection Information");
  EXPECT_EQ(control<QTreeWidget>(36088)->topLevelItemCount(), 0);  // pasted but not connected
  bool readOnlyAfterTick = false;
  whenModal([&](QWidget *d) {
    // The names are typed before the protect box is ticked, because the tick makes the name field
    // read-only at once.
    auto *vekName = qobject_cast<QLineEdit *>(GetDlgItem(d, 36067));
    QTest::keyClicks(vekName, "Meter");
    QTest::keyClicks(qobject_cast<QLineEdit *>(GetDlgItem(d, 36068)), "value");
    auto *protect = qobject_cast<QCheckBox *>(GetDlgItem(d, 36027));
    QTest::mouseClick(protect, Qt::LeftButton, {}, QPoint(8, protect->height() / 2));
    // Noted while the dialog is still up. The flag starts as false, so the check after the click
    // also fails if this answer never ran.
    readOnlyAfterTick = vekName->isReadOnly();
    QTest::mouseClick(qobject_cast<QAbstractButton *>(GetDlgItem(d, IDOK)), Qt::LeftButton);
  });
  QTest::mouseClick(control<QPushButton>(36013), Qt::LeftButton);
  EXPECT_TRUE(readOnlyAfterTick);
  apply();
  EXPECT_STREQ(left->get_autoconnect_vek_name(), "Meter");
  EXPECT_EQ(left->get_autoconnect_own_name(), nullptr);  // empty is written as absent
  EXPECT_STREQ(left->get_autoconnect_slotname(), "value");
  EXPECT_TRUE(left->get_protect_autoconnect());
}

}  // namespace
