// Message boxes and template dialogs answered by input, with the timers
// stopped and the desktop told while they are open.
#include "platform/dialog/dialogtemplate.h"
#include "tests/wrapper/image_support.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxPopupDialog.h"
#include "wrapper/NxTimer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <set>

// The desktop's modal nesting, as the boxes report it.
std::vector<int> modalCalls;
// Stands outside the unnamed namespace so that the boxes can link to it. It notes 1 for opening
// and 0 for closing, in the order they come.
int SetModalOpen(char open) {
  modalCalls.push_back(open);
  return open;
}

namespace {

// What was true while the box was open. The modal list is a copy, because closing the box adds
// another entry to modalCalls.
struct Seen {
  std::set<QMessageBox::StandardButton> buttons;
  char timersStopped = 0;
  std::vector<int> modal;
};

// Clicks the button of the open box once it is shown, noting what it showed.
void answerWith(QMessageBox::StandardButton button, Seen *seen) {
  // Windows of earlier tests go away first: their going would close the box.
  zotest::settle();
  // Message blocks until the box is answered, so the click is queued first and runs in the box's
  // own event loop.
  QTimer::singleShot(0, [button, seen] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    for (QAbstractButton *b : box->buttons()) seen->buttons.insert(box->standardButton(b));
    // The call returns the former state, so setting 1 reads the state and leaves timers that are
    // already stopped as they are.
    seen->timersStopped = NxSetTimerStop(1);
    seen->modal = modalCalls;
    QTest::mouseClick(box->button(button), Qt::LeftButton);
  });
}

TEST(NxMessage, ButtonsAndAnswers) {
  using B = QMessageBox::StandardButton;
  // The buttons value is a sum of flags and the answer is a single one: 1 Yes, 2 No, 4 Cancel, 8
  // OK, 16 Retry. The sets shown do not follow the flags one to one: 1 alone brings No as well, 8
  // + 2 shows OK with Cancel, 16 brings Cancel, and 0 falls back to OK.
  struct Case {
    int buttons;
    std::set<B> shown;
    B click;
    int answer;
  } cases[] = {
      {1 + 4, {B::Yes, B::No, B::Cancel}, B::Cancel, 4},
      {1, {B::Yes, B::No}, B::No, 2},
      {1 + 2, {B::Yes, B::No}, B::Yes, 1},
      {8 + 2, {B::Ok, B::Cancel}, B::Ok, 8},
      {8, {B::Ok}, B::Ok, 8},
      {16, {B::Retry, B::Cancel}, B::Retry, 16},
      {16, {B::Retry, B::Cancel}, B::Cancel, 4},
      {0, {B::Ok}, B::Ok, 8},
  };
  NxSetTimerStop(0);
  NxMessage box;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.buttons);
    modalCalls.clear();
    Seen seen;
    answerWith(c.click, &seen);
    EXPECT_EQ(box.Message("Save changes?", "Desk", c.buttons, 0), c.answer);
    EXPECT_EQ(seen.buttons, c.shown);
    EXPECT_EQ(seen.timersStopped, 1);
    // While the box is open only the opening has been told; the closing 0 follows before Message
    // returns.
    EXPECT_EQ(seen.modal, std::vector<int>{1});
    EXPECT_EQ(modalCalls, (std::vector<int>{1, 0}));
    EXPECT_EQ(NxSetTimerStop(0), 0);  // put back as it was
  }
}

TEST(NxMessage, ConfirmNoticeAndNullTexts) {
  NxMessage box;
  Seen seen;
  answerWith(QMessageBox::Yes, &seen);
  EXPECT_TRUE(box.Confirm("Really?", "Desk"));
  answerWith(QMessageBox::No, &seen);
  EXPECT_FALSE(box.Confirm("Really?", "Desk"));
  // A stopped timer state is kept stopped.
  NxSetTimerStop(1);
  // A fresh record, since the buttons of both Confirm boxes have gathered in the other one.
  Seen notice;
  answerWith(QMessageBox::Ok, &notice);
  box.Notice("Done.", "Desk");
  EXPECT_EQ(notice.buttons, std::set<QMessageBox::StandardButton>{QMessageBox::Ok});
  // Gives 1 because Notice put back the stopped state it found, and the same call starts the
  // timers again for later tests.
  EXPECT_EQ(NxSetTimerStop(0), 1);

  zotest::ErrorLog log;
  // No click is queued, so a null text has to be refused before any box opens; an open box would
  // wait without end.
  EXPECT_EQ(box.Message(nullptr, "Desk", 8, 0), 0);
  EXPECT_EQ(log.last(), 2u);
  EXPECT_EQ(log.reports.back().name, "NxMessege::Message");
  EXPECT_FALSE(box.Confirm("x", nullptr));
  EXPECT_EQ(log.reports.back().name, "NxMessege::Confirm");
}

// Handles nothing. It is there because a dialog without a procedure does not open, as the end of
// the next test shows.
std::intptr_t noProcedure(HWND, unsigned, WPARAM, LPARAM) { return 0; }

// Builds a dialog with OK and Cancel and ignores the procedure. Accepting and rejecting end the
// dialog's loop, and Popup turns them into true and false. The dialog owns its buttons and layout.
QDialog *makeDialog(QWidget *owner, pf::DialogProc) {
  auto *d = new QDialog(owner);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  (new QVBoxLayout(d))->addWidget(buttons);
  return d;
}

void pressInDialog(QDialogButtonBox::StandardButton which, char *timers) {
  // Windows of earlier tests go away first: their going would close the box.
  zotest::settle();
  // Queued before Popup for the same reason as in answerWith. The button box is found by searching
  // the children, so the dialog must contain one.
  QTimer::singleShot(0, [which, timers] {
    QWidget *d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    *timers = NxSetTimerStop(1);
    QTest::mouseClick(d->findChild<QDialogButtonBox *>()->button(which), Qt::LeftButton);
  });
}

TEST(NxPopupDialog, NamedTemplatesRunModally) {
  pf::registerDialogTemplate("TESTDIALOG", makeDialog);
  NxSetTimerStop(0);
  NxPopupDialog dialog;
  EXPECT_FALSE(dialog.Popup(0, 0));  // no template yet
  // Registered in capitals and asked for in mixed case: template names are matched without regard
  // to case.
  ASSERT_TRUE(dialog.CreatePopup("TestDialog", noProcedure, nullptr));
  char timers = 0;
  modalCalls.clear();
  pressInDialog(QDialogButtonBox::Ok, &timers);
  EXPECT_TRUE(dialog.Popup(0, 0));
  EXPECT_EQ(timers, 1);
  EXPECT_EQ(modalCalls, (std::vector<int>{1, 0}));
  pressInDialog(QDialogButtonBox::Cancel, &timers);
  EXPECT_FALSE(dialog.Popup(0, 0));
  EXPECT_EQ(NxSetTimerStop(0), 0);

  NxPopupDialog unknown;
  unknown.CreatePopup("NOSUCHDIALOG", noProcedure, nullptr);
  // Nothing is queued to close a dialog here, so Popup must fail without opening one. The same
  // holds for the missing procedure below.
  EXPECT_FALSE(unknown.Popup(0, 0));
  NxPopupDialog noProc;
  noProc.CreatePopup("TESTDIALOG", nullptr, nullptr);
  EXPECT_FALSE(noProc.Popup(0, 0));
  // Replaces the maker with null so that the name does not stay bound to it after this test.
  pf::registerDialogTemplate("TESTDIALOG", nullptr);
}

}  // namespace
