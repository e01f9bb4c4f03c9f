// The Option page in the running desktop, driven with real input: how an
// icon is shown (its class icon, its caption or a picture chosen in the file
// dialog) seen in the desk window's pixels, the refusal of a picture that is
// not set or cannot be used, and a change of load timing that turns the icon
// into a dynamic-load vek with the display chosen with it.
#include "tests/host/property_support.h"

#include "kernel/model/ZoIconVek.h"
#include "platform/file/pathmap.h"
#include "tests/support/window_input.h"

#include <QFileDialog>
#include <QRadioButton>

namespace {
using namespace zopage;

struct OptionPage : PropertyDesk {
  ZoIconVek *icon = nullptr;
  QStringList boxes;  // the texts of the message boxes answered

  // "left" iconified; its icon selected and its properties opened.
  void openOnIcon() {
    left->iconify();
    icon = left->get_icon();
    ASSERT_NE(icon, nullptr);
    pf::processPendingMessages();
    icon->select(1);
    VekPropertySheet();
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(tabTexts().contains("Option"));
    clickTab("Option");
  }
  void pickRadio(int id) {
    auto *radio = control<QRadioButton>(id);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
  }
  // Every message box that comes up while `run` runs gets OK.
  void answeringBoxes(const std::function<void()> &run) {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        boxes << box->text();
        box->button(QMessageBox::Ok)->click();
      }
    });
    timer.start(20);
    run();
  }
  QImage iconPixels() {
    pf::processPendingMessages();
    NxRectangle *r = icon->get_view()->GetRegion();
    return widget->backing().copy(r->X(), r->Y(), int(r->Width()), int(r->Height()));
  }
  // The picture of red.bmp fills the icon around the selection's handles.
  bool showsRed() {
    const QImage shown = iconPixels();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) red += (shown.pixel(x, y) & 0xffffff) == 0xdc141eu;
    return red > shown.width() * shown.height() / 2;
  }
  // Browse, and the file dialog answered with the file.
  void browseFor(const QString &posixPath) {
    whenModal([posixPath](QWidget *d) {
      auto *dialog = qobject_cast<QFileDialog *>(d);
      ASSERT_NE(dialog, nullptr);
      dialog->selectFile(posixPath);
      QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    QTest::mouseClick(control<QPushButton>(36015), Qt::LeftButton);
  }
};

TEST_F(OptionPage, TheCaptionChosenAndAppliedIsWhatTheIconShows) {
  openOnIcon();
  EXPECT_TRUE(control<QRadioButton>(36104)->isChecked());
  EXPECT_FALSE(control(36015)->isEnabled());
  EXPECT_TRUE(control(36052)->isEnabled());
  EXPECT_EQ(control<QComboBox>(36052)->currentIndex(), 0);
  const QImage shown = iconPixels();
  pickRadio(36103);
  EXPECT_EQ(icon->get_display_mode(), 0);  // nothing before Apply
  apply();
  EXPECT_EQ(icon->get_display_mode(), 1);
  EXPECT_TRUE(zotest::waitUntil([&] { return iconPixels() != shown; }));
  pickRadio(36104);
  apply();
  EXPECT_EQ(icon->get_display_mode(), 0);
  EXPECT_TRUE(zotest::waitUntil([&] { return iconPixels() == shown; }));
}

TEST_F(OptionPage, ImageWithoutAPictureIsRefusedAndThePreviousDisplayComesBack) {
  openOnIcon();
  pickRadio(36103);
  pickRadio(36105);  // no picture: this alone does not enable Apply
  EXPECT_TRUE(control(36015)->isEnabled());
  answeringBoxes([&] { apply(); });
  EXPECT_EQ(boxes, QStringList({"The icon image data has not been set. The current display will not be updated."}));
  EXPECT_TRUE(control<QRadioButton>(36104)->isChecked());
  EXPECT_FALSE(control(36015)->isEnabled());
  EXPECT_EQ(icon->get_display_mode(), 0);
}

TEST_F(OptionPage, APictureChosenInTheFileDialogIsDrawnAndOneThatCannotBeUsedIsNot) {
  zotest::TempDir dir;
  QImage red(32, 32, QImage::Format_RGB32);
  red.fill(QColor(220, 20, 30));
  const QString picture = dir.dir.filePath("red.bmp"), broken = dir.dir.filePath("broken.bmp");
  ASSERT_TRUE(red.save(picture, "BMP"));
  QFile junk(broken);
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
  junk.close();

  openOnIcon();
  pickRadio(36105);
  browseFor(broken);
  answeringBoxes([&] { apply(); });
  EXPECT_FALSE(boxes.isEmpty());  // the kernel says why
  EXPECT_EQ(icon->get_display_mode(), 0);

  pickRadio(36105);
  browseFor(picture);
  apply();
  EXPECT_EQ(icon->get_display_mode(), 2);
  EXPECT_EQ(std::string(icon->get_picture_name()), pf::toSystemPath(picture.toStdString()));
  EXPECT_TRUE(zotest::waitUntil([&] { return showsRed(); }));
}

// The icon's Choose Picture command shows the file chosen in its dialog.
TEST_F(OptionPage, ChoosePictureShowsTheFileChosenInTheDialog) {
  zotest::TempDir dir;
  QImage red(32, 32, QImage::Format_RGB32);
  red.fill(QColor(220, 20, 30));
  const QString picture = dir.dir.filePath("red.bmp");
  ASSERT_TRUE(red.save(picture, "BMP"));
  left->iconify();
  icon = left->get_icon();
  ASSERT_NE(icon, nullptr);
  pf::processPendingMessages();
  whenModal([picture](QWidget *d) {
    auto *dialog = qobject_cast<QFileDialog *>(d);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(picture);
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
  });
  icon->menu_action(57);
  EXPECT_EQ(icon->get_display_mode(), 2);
  ASSERT_NE(icon->get_picture_name(), nullptr);
  EXPECT_EQ(std::string(icon->get_picture_name()), pf::toSystemPath(picture.toStdString()));
  EXPECT_TRUE(zotest::waitUntil([&] { return showsRed(); }));
}

TEST_F(OptionPage, ALoadTimingChangeTurnsTheIconAndTheDisplayGoesToItsSuccessor) {
  openOnIcon();
  auto *timing = control<QComboBox>(36052);
  timing->setFocus();
  QTest::keyClick(timing, Qt::Key_Down);  // "When Icon opend"
  pickRadio(36103);
  apply();
  pf::processPendingMessages();
  ZoIconVek *now = left->get_icon();
  ASSERT_NE(now, nullptr);
  EXPECT_STREQ(now->get_class_name(), "ZoDynamicLoadVek");
  EXPECT_EQ(now->get_display_mode(), 1);
}

// The window keeps the icon that took the old one's place: a second Apply,
// and a slot change elsewhere, reach the live icon, never the destroyed one.
TEST_F(OptionPage, AfterALoadTimingChangeTheWindowHoldsTheNewIcon) {
  openOnIcon();
  auto *timing = control<QComboBox>(36052);
  timing->setFocus();
  QTest::keyClick(window()->windowHandle(), Qt::Key_Down);  // "When Icon opend"
  zotest::clickInWindow(control(ZOVekPropertySheet::ID_APPLY_NOW));
  ZoIconVek *now = left->get_icon();
  ASSERT_NE(now, nullptr);
  ASSERT_STREQ(now->get_class_name(), "ZoDynamicLoadVek");
  ASSERT_EQ(window()->Veks().length(), 1u);
  EXPECT_EQ(window()->Veks().at(0), now);

  auto *caption = control<QRadioButton>(36103);
  zotest::clickInWindow(caption, QPoint(8, caption->height() / 2));
  zotest::clickInWindow(control(ZOVekPropertySheet::ID_APPLY_NOW));
  EXPECT_EQ(now->get_display_mode(), 1);
  double value = 7;
  right->values()->set_number(&value);
  pf::processPendingMessages();
  EXPECT_EQ(window()->Veks().at(0), left->get_icon());
}

}  // namespace
