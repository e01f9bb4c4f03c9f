// The value editors and the Connection page's dialogs, answered by clicking:
// what they give back on OK and Cancel, line ends of the multi-line editor,
// and the propagation buttons' pairs of bits.
#include "tests/dialogs/forms/forms_support.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {
using namespace zoforms_test;

// Presses OK from inside a whenModal callback, so that the DoModal waiting in the test returns
// IDOK.
void ok(QWidget *d) { click(d, IDOK); }

TEST(ValueEditors, BooleanOpensOnItsValue) {
  for (int value : {0, 1}) {
    bool falseChecked = false;
    ZOChangeBoolean editor(value, nullptr);
    // The answer is queued before DoModal, because DoModal blocks until the dialog is closed.
    // Control states are read while the dialog is up and carried out in captured locals.
    whenModal([&](QWidget *d) {
      falseChecked = control<QRadioButton>(d, 36097)->isChecked();
      ok(d);
    });
    EXPECT_EQ(editor.DoModal(), IDOK);
    // Button 36097 is expected to be checked for value 1 and unchecked for 0; OK without a click
    // must then give the same value back.
    EXPECT_EQ(falseChecked, value == 1);
    EXPECT_EQ(editor.m_value, value);
  }
}

TEST(ValueEditors, NumberRangeEndsAreAccepted) {
  // Both ends lie just inside the range of a double (about 1.797e308), so strtod does not overflow
  // and the result can be compared exactly.
  for (const char *typed : {"-1.7e308", "1.7e308"}) {
    ZOChangeNumber editor(0, nullptr);
    whenModal([&](QWidget *d) {
      control<QLineEdit>(d, 36075)->setText(typed);
      ok(d);
    });
    EXPECT_EQ(editor.DoModal(), IDOK) << typed;
    EXPECT_EQ(editor.m_value, std::strtod(typed, nullptr));
  }
}

TEST(ValueEditors, MultilineTextComesBackWithBareLineFeeds) {
  struct Case {
    std::string in, shown, out;
  } cases[] = {{"a\nb", "a\nb", "a\nb"}, {"a\r\nb", "a\nb", "a\nb"}, {"a\rb", "a\nb", "a\rb"}};  // a lone CR shows as a break and is kept
  for (const Case &c : cases) {
    ZOChangeMultiString editor(c.in, nullptr);
    QString shown;
    whenModal([&](QWidget *d) {
      // toPlainText gives every line break as a line feed, so a kept CR cannot be seen here, only
      // in m_value after OK.
      shown = control<QPlainTextEdit>(d, 36074)->toPlainText();
      ok(d);
    });
    EXPECT_EQ(editor.DoModal(), IDOK);
    EXPECT_EQ(shown.toStdString(), c.shown) << c.in;
    EXPECT_EQ(editor.m_value, c.out) << c.in;
  }
}

TEST(ValueEditors, CancelInTheMultilineEditorLeavesTheStringEdit) {
  ZOChangeString editor("one", nullptr);
  QString after;
  whenModal([&](QWidget *d) {
    // The inner answer must be queued before button 36010 is clicked: the click opens the second
    // modal dialog and returns once that is closed, after which the line edit can be read.
    whenModal([](QWidget *multi) {
      control<QPlainTextEdit>(multi, 36074)->setPlainText("changed");
      click(multi, IDCANCEL);
    });
    click(d, 36010);
    after = control<QLineEdit>(d, 36076)->text();
    ok(d);
  });
  EXPECT_EQ(editor.DoModal(), IDOK);
  EXPECT_EQ(after, "one");
  EXPECT_EQ(editor.m_value, "one");
}

TEST(ConnectionDialogs, PropagationButtonsStandForPairsOfBits) {
  struct Case {
    // The flags and locked bits go into the dialog, the clicks are button ids pressed in order.
    // With 0x3f, the clicks on 36024 and 36025 together clear 0x25, the pair 0x24 and the bit
    // 0x01, which leaves 0x1a.
    BYTE flags, locked;
    std::vector<int> clicks;
    BYTE expected;
  } cases[] = {
      {0x3f, 0, {}, 0x3f},
      {0x24, 0, {}, 0x24},
      {0x04, 0, {}, 0x00},  // half a pair is off
      {0xff, 0, {}, 0x3f},  // 0x40 and 0x80 are not carried over
      {0x3f, 0, {36024, 36025}, 0x1a},
      {0x00, 0x01, {36025, 36022}, 0x02},  // the locked button does not turn
  };
  for (const Case &c : cases) {
    ZOPropagationInfo dialog(c.flags, c.locked, "kids", "me", "mum", nullptr);
    bool lockedEnabled = true;
    whenModal([&](QWidget *d) {
      lockedEnabled = control(d, 36025)->isEnabled();
      for (int id : c.clicks) click(d, id);
      ok(d);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Cast to int because a BYTE would be printed as a character.
    EXPECT_EQ(dialog.GetPropagationFlag(), c.expected) << int(c.flags);
    EXPECT_EQ(lockedEnabled, !(c.locked & 0x01));
  }
}

TEST(ConnectionDialogs, AutoConnectWritesItsCopyBackEvenOnCancel) {
  ZOAutoConnectInfo settings{"Meter", "dial", "value", 1};
  bool readOnly = false, writableAfterUntick = false;
  {
    // The dialog works on a pointer to settings, so settings must outlive it. The inner scope
    // destroys the dialog before settings is checked, so a write-back as late as the destructor is
    // seen as well.
    ZOAutoConnectDialog dialog(&settings, nullptr);
    whenModal([&](QWidget *d) {
      readOnly = control<QLineEdit>(d, 36067)->isReadOnly();
      auto *box = control<QAbstractButton>(d, 36027);
      // Clicks near the left edge, on the indicator; the centre, the default of mouseClick, can
      // fall beside the label of a wide check box.
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
      writableAfterUntick = !control<QLineEdit>(d, 36067)->isReadOnly();
      control<QLineEdit>(d, 36066)->setText("");
      click(d, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  EXPECT_TRUE(readOnly);
  EXPECT_TRUE(writableAfterUntick);
  // The untick reaches settings in spite of Cancel, taking protect from 1 to 0, while vekName is
  // still "Meter" although field 36066 was emptied.
  EXPECT_EQ(settings.protect, 0);
  EXPECT_EQ(settings.vekName, "Meter");
}

}  // namespace
