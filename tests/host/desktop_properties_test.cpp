// The Desktop Properties dialog opened from the desktop's context menu,
// answered by real input: what reaches the desk top after OK, and nothing
// after Cancel.
#include "tests/host/host_desk.h"

#include "dialogs/ZODtpProperty.h"
#include "kernel/services/ZoDeskTop.h"
#include "wrapper/NxColor.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <functional>
#include <string>

namespace {

// Works the modal dialog from inside the menu call that opened it, then compares the desk object
// and a painted desktop pixel with what was chosen. open() stays in contextMenu() while its timer
// finds the dialog and runs the test's answer, so the desk is checked after open() returns.
// Controls are looked up by numeric id and cast to the wanted widget class, which gives null for a
// widget of another class.
template <class T>
T *control(QWidget *dialog, int id) {
  return qobject_cast<T *>(GetDlgItem(dialog, id));
}

struct DesktopProperties : zotest::HostDesk {
  // Opens the dialog from the desktop's menu and hands it to the answer,
  // which ends it.
  void open(std::function<void(ZODtpProperty *)> answer) {
    bool shown = false;
    // Polled, not waited for: the dialog opens from inside the menu's run.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto *d = dynamic_cast<ZODtpProperty *>(QApplication::activeModalWidget());
      if (!d) return;
      // Stopped before the answer runs: the answer spins event loops of its own, and a later tick
      // could find the dialog active again and answer it twice.
      poll.stop();
      shown = true;
      answer(d);
    });
    poll.start(20);
    contextMenu(QPoint(600, 400), "P&roperties...");
    // Without this, a dialog that never appeared would skip the checks inside the answer
    // unnoticed.
    EXPECT_TRUE(shown);
  }

  // "&Color..." and a colour chosen in the colour dialog with its OK.
  static void chooseColour(ZODtpProperty *d, QColor colour) {
    // Queued before the click below, which does not return until the colour dialog closes; the
    // queued step runs in that dialog's loop.
    QTimer::singleShot(0, [colour] {
      ASSERT_TRUE(zotest::waitUntil([] { return qobject_cast<QColorDialog *>(QApplication::activeModalWidget()); }));
      auto *c = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
      c->setCurrentColor(colour);
      QPushButton *ok = c->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
      QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(d, 36011), Qt::LeftButton);
  }

  // Pending painting is flushed first, or the image could still hold the old colour. The point
  // must be bare desktop.
  QRgb deskPixel() {
    pf::updateWindow(host.View());
    pf::processPendingMessages();
    return pf::backingImage(host.View())->pixel(500, 300);
  }
};

TEST_F(DesktopProperties, OkWritesTheChoicesToTheDeskTop) {
  ZoDeskTop *desk = host.Desk();
  const int scroll = desk->ScrollMode();
  open([](ZODtpProperty *d) {
    QComboBox *paste = control<QComboBox>(d, 36048);
    QStringList items;
    for (int i = 0; i < paste->count(); ++i) items << paste->itemText(i);
    EXPECT_EQ(items, QStringList({"no Paste", "Paste+Connect", "Paste", "Paste+Connect(Auto)"}));
    paste->setFocus();
    // End picks the last of the four items, index 3, which is the paste mode expected after OK.
    QTest::keyClick(paste, Qt::Key_End);
    QComboBox *input = control<QComboBox>(d, 36047);
    input->setFocus();
    QTest::keyClick(input, Qt::Key_End);
    chooseColour(d, QColor(0, 128, 255));
    // The sample: a sunken frame around the chosen colour.
    QWidget *sample = GetDlgItem(d, 36116);
    const QImage face = sample->grab().toImage();
    const int w = face.width(), h = face.height();
    EXPECT_EQ(face.pixel(w / 2, h / 2), qRgb(0, 128, 255));
    EXPECT_EQ(face.pixel(3, 3), qRgb(128, 128, 128));
    EXPECT_EQ(face.pixel(4, 4), qRgb(0, 0, 0));
    // The last column is w - 1, so w - 4 mirrors x = 3 and w - 5 mirrors x = 4: two rings, dark at
    // the top left and light at the bottom right.
    EXPECT_EQ(face.pixel(w - 4, h - 4), qRgb(255, 255, 255));
    EXPECT_EQ(face.pixel(w - 5, h - 5), qRgb(192, 192, 192));
    QLineEdit *title = control<QLineEdit>(d, 36080);
    title->clear();
    QTest::keyClicks(title, "Shop");
    QTest::mouseClick(GetDlgItem(d, IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(desk->PasteMode(), 3);
  EXPECT_EQ(desk->InputMode(), 1);
  EXPECT_EQ(desk->ScrollMode(), scroll);
  EXPECT_STREQ(desk->RuntimeTitle(), "Shop");
  EXPECT_EQ(deskPixel(), qRgb(0, 128, 255));
}

TEST_F(DesktopProperties, CancelKeepsEverythingAndLongTitlesAreRefused) {
  ZoDeskTop *desk = host.Desk();
  const QRgb before = deskPixel();
  const int paste = desk->PasteMode();
  open([](ZODtpProperty *d) {
    chooseColour(d, QColor(200, 0, 0));
    // Shows the dialog did take the new colour, so the unchanged desktop below is due to Cancel.
    EXPECT_EQ(d->Colour(), pf::rgb(200, 0, 0));
    QTest::mouseClick(GetDlgItem(d, IDCANCEL), Qt::LeftButton);
  });
  EXPECT_EQ(deskPixel(), before);
  EXPECT_EQ(desk->PasteMode(), paste);

  // 65 characters keep the dialog open with the notice; 64 are taken.
  open([](ZODtpProperty *d) {
    QLineEdit *title = control<QLineEdit>(d, 36080);
    title->setText(QString(65, 'x'));
    QString notice;
    // Capturing the local notice by reference works because the OK click returns only once the box
    // has closed.
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(zotest::waitUntil([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      notice = box->text();
      box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
    });
    QTest::mouseClick(GetDlgItem(d, IDOK), Qt::LeftButton);
    EXPECT_EQ(notice, "The title string of the runtime system must not exceed 64 characters. Please input again.");
    // The same dialog must still be open, as the second OK below is what ends it.
    EXPECT_TRUE(d->isVisible());
    title->setText(QString(64, 'y'));
    QTest::mouseClick(GetDlgItem(d, IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(std::string(desk->RuntimeTitle()), std::string(64, 'y'));
}

}  // namespace
