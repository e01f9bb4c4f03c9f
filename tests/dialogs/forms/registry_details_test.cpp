// The checks of the vek details and data-type dialogs, typed and answered
// as a user does: each refusal's message and the dialog left open, and the
// edits that close at once without touching the library.
#include "dialogs/registry/ZODataTypes.h"
#include "dialogs/registry/ZORegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Types the texts into the controls, presses OK and records the messages;
// the dialog is cancelled when OK left it open.
QStringList answer(ZODialog &dialog, const std::vector<std::pair<int, QString>> &texts, int *result) {
  QStringList shown;
  // DoModal blocks, so the answering is done by two timers that fire in its event loop: this one
  // closes message boxes, the other works the dialog. Both are locals and stop when the function
  // returns.
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [&] {
    // The cast gives null while the dialog itself is on top, which leaves that to the second
    // timer.
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box) return;
    // The missing library path of a bare test process is no concern here.
    if (!box->text().startsWith("Could not find the VEKLIB")) shown << box->text();
    box->button(QMessageBox::Ok)->click();
  });
  boxes.start(5);
  // Typed once the dialog is up and no box is over it.
  bool typed = false;
  QTimer act;
  QObject::connect(&act, &QTimer::timeout, [&] {
    // Ticks are skipped while a message box covers the dialog, so it is neither typed into nor
    // rejected before its messages are answered.
    if (!dialog.isVisible() || QApplication::activeModalWidget() != &dialog) return;
    // A second turn means that OK was pressed and the dialog stayed open. Rejecting it makes
    // DoModal return IDCANCEL, which is how the cases tell a refusal from an accepted OK.
    if (typed) {
      dialog.reject();
      return;
    }
    // Set before the click, which may run a message box's event loop before it returns.
    typed = true;
    for (const auto &[id, text] : texts) {
      auto *e = qobject_cast<QLineEdit *>(GetDlgItem(&dialog, id));
      // A failed ASSERT leaves only this lambda. As typed is already set, the next tick rejects
      // the dialog and the test ends instead of hanging.
      ASSERT_NE(e, nullptr) << id;
      e->setText(text);
    }
    QTest::mouseClick(qobject_cast<QPushButton *>(GetDlgItem(&dialog, IDOK)), Qt::LeftButton);
  });
  act.start(10);
  *result = dialog.DoModal();
  return shown;
}

TEST(VekDetails, Checks) {
  ZOItemList items = {ZOTreeItem(1, "[system]", "Standard", "", ""),
                      ZOTreeItem(0, "", "ZoInkeyVek", "Text Entry", "Zokheart"),
                      ZOTreeItem(0, "", "ZoClock", "Clock", "ClockLib")};
  struct Case {
    // The nick, cls and dll texts are typed over whatever the dialog shows. An empty message means
    // that no box may come up.
    const char *what;
    int isNew;
    const char *nick, *cls, *dll;
    int result;
    const char *message;
  } cases[] = {
      {"a field empty", 1, "Meter", "", "x.dll", IDCANCEL, "Please fill in ALL the fields."},
      {"a blank in the class", 1, "Meter", "Zo Meter", "x.dll", IDCANCEL, "Spaces are not allowed in a Vek Name."},
      {"a class in use, any case", 1, "Meter", "zoclock", "x.dll", IDCANCEL, "This Vek Name has already been used."},
      {"a toolbox's name as class", 1, "Meter", "standard", "x.dll", IDCANCEL, "This Vek Name has already been used."},
      {"a nick name in use", 1, "text entry", "ZoMeter", "x.dll", IDCANCEL, "This Nick Name has already been used."},
      {"an edit of the nick name's case", 0, "CLOCK", "ZoClock", "ClockLib", IDCANCEL,
       "This Nick Name has already been used."},
      {"an edit without the library touched", 0, "Ticker", "ZoClock", "ClockLib", IDOK, ""},
      {"a semicolon in the nick name", 1, "Me;ter", "ZoMeter", "x.dll", IDCANCEL,
       "A name must not hold a semicolon (;) or a double quote (\")."},
      {"a double quote in the nick name", 0, "Tick\"er", "ZoClock", "ClockLib", IDCANCEL,
       "A name must not hold a semicolon (;) or a double quote (\")."},
      {"a missing library", 1, "Meter", "ZoMeter", "/nowhere/x.dll", IDCANCEL,
       "The entered file does not exist.\nPlease enter an existing file."},
  };
  for (const Case &c : cases) {
    ZONewEditVek dialog(&items, c.isNew, 0, nullptr);
    // An edit starts from the values of the registered ZoClock entry. The "Ticker" case retypes
    // its class and library unchanged and passes, although the same class typed for a new vek is
    // refused.
    if (!c.isNew) {
      dialog.m_strNickName = "Clock";
      dialog.m_strVekName = "ZoClock";
      dialog.m_strDLLPath = "ClockLib";
    }
    int result = 0;
    const QStringList shown = answer(dialog, {{36095, c.nick}, {36096, c.cls}, {36061, c.dll}}, &result);
    EXPECT_EQ(result, c.result) << c.what;
    // The whole list is compared, so a refusal must show exactly one message: a check that went on
    // after the first failure and reported another would fail here.
    EXPECT_EQ(shown, *c.message ? QStringList{c.message} : QStringList{}) << c.what;
  }
}

TEST(NewDataType, Checks) {
  ZODataTypeList types = {DataType("TestPoint", "TestMeter")};
  struct Case {
    // Mode 1 enters a new type, mode 0 edits one. Outer blanks do not count: "  " is refused as
    // empty, while " My Point " is refused for the blank inside it.
    const char *what;
    int mode;
    const char *cls, *dll;
    int result;
    const char *message;
  } cases[] = {
      {"a field empty", 1, "  ", "x.dll", IDCANCEL, "Please fill in ALL the fields!"},
      {"a blank inside the class", 1, " My Point ", "x.dll", IDCANCEL, "No spaces are allowed in the Class Name!"},
      {"a class in use, any case", 1, "testpoint", "x.dll", IDCANCEL, "This class name has already been used!"},
      {"a missing file", 1, "Other", "/nowhere/x.dll", IDCANCEL, "The entered filename does not exist!"},
      {"an edit keeping its library, even gone", 0, "TestPoint", "TestMeter", IDOK, ""},
  };
  for (const Case &c : cases) {
    CNewDataType dialog(&types, c.mode, nullptr);
    // The edit is filled with the one registered type and the same texts are typed again, so
    // neither the name in use nor the absent library may stop it.
    if (!c.mode) {
      dialog.m_strClassName = "TestPoint";
      dialog.m_strDllFileName = "TestMeter";
    }
    int result = 0;
    const QStringList shown = answer(dialog, {{36077, c.cls}, {36079, c.dll}}, &result);
    EXPECT_EQ(result, c.result) << c.what;
    // Without a message the expected list is empty, not a list holding one empty string, so even a
    // box without text would fail the case.
    EXPECT_EQ(shown, *c.message ? QStringList{c.message} : QStringList{}) << c.what;
  }
}

}  // namespace
