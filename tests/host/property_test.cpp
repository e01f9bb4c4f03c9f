// The vek property window in the running desktop: opened on the selection
// by the vek menu's command, driven with real input, following the
// selection, and Apply inside the veks' operation hooks.
#include "tests/host/property_support.h"
#include "wrapper/NxTimer.h"

namespace {
using namespace zopage;

struct PropertyWindow : PropertyDesk {};

TEST_F(PropertyWindow, LabelChangedOnItsPageIsAppliedInsideTheHooks) {
  openOnLeft();
  EXPECT_EQ(window()->windowTitle(), "left Properties   [ Desktop ]");
  EXPECT_EQ(tabTexts(), QStringList({"Label", "Memo", "View", "Prevent", "Slot", "Connection Information"}));

  clickTab("Memo");
  clickTab("Label");
  auto *label = control<QLineEdit>(36084);
  ASSERT_TRUE(label->isVisible());
  EXPECT_EQ(label->text(), "left");
  EXPECT_FALSE(control(ZOVekPropertySheet::ID_APPLY_NOW)->isEnabled());
  label->selectAll();
  QTest::keyClicks(label, "gauge");
  EXPECT_TRUE(control(ZOVekPropertySheet::ID_APPLY_NOW)->isEnabled());
  EXPECT_STREQ(left->get_own_name(), "left");  // nothing before Apply

  apply();
  EXPECT_STREQ(left->get_own_name(), "gauge");
  EXPECT_EQ(left->pre, 1);
  EXPECT_EQ(left->post, 1);
  EXPECT_EQ(top->notified, 1);
  EXPECT_EQ(window()->windowTitle(), "gauge Properties   [ Desktop ]");
  EXPECT_FALSE(control(ZOVekPropertySheet::ID_APPLY_NOW)->isEnabled());
  EXPECT_EQ(ReturnPropertyVek(), left);
}

// The page as the user sees it: after Apply it paints the label the vek now
// holds, pixel for pixel as it painted what was typed.
TEST_F(PropertyWindow, TheLabelPagePaintsTheAppliedLabel) {
  openOnLeft();
  clickTab("Label");
  auto *label = control<QLineEdit>(36084);
  auto look = [&] {
    tabs()->tabBar()->setFocus();  // no text cursor in the picture
    QApplication::processEvents();
    return label->grab().toImage();
  };
  const QImage loaded = look();
  label->setFocus();
  label->selectAll();
  QTest::keyClicks(label, "gauge");
  const QImage typed = look();
  EXPECT_NE(typed, loaded);
  apply();
  ASSERT_STREQ(left->get_own_name(), "gauge");
  EXPECT_EQ(look(), typed);
  left->set_own_name(N("left"));
  ChangeVekProperty();
  EXPECT_EQ(look(), loaded);
}

TEST_F(PropertyWindow, ARefusingHookCancelsTheWholeApply) {
  openOnLeft();
  left->refuse = true;
  auto *label = control<QLineEdit>(36084);
  label->selectAll();
  QTest::keyClicks(label, "other");
  apply();
  EXPECT_STREQ(left->get_own_name(), "left");
  EXPECT_EQ(left->post, 0);
  EXPECT_EQ(label->text(), "other");  // the edit is kept
  EXPECT_TRUE(control(ZOVekPropertySheet::ID_APPLY_NOW)->isEnabled());
}

TEST_F(PropertyWindow, TheWindowFollowsTheSelectionAndKeepsItsPage) {
  openOnLeft();
  clickTab("Prevent");
  clickAt(QPoint(260, 60));  // "right", selected alone
  ASSERT_TRUE(right->isSelected());
  EXPECT_FALSE(left->isSelected());
  EXPECT_EQ(window()->windowTitle(), "right Properties   [ Desktop ]");
  EXPECT_EQ(tabs()->tabText(tabs()->currentIndex()), "Prevent");
  clickTab("Label");
  EXPECT_EQ(control<QLineEdit>(36084)->text(), "right");

  // Nothing selected: the placeholder; the page comes back with the next vek.
  // The desk top's refresh after it cleared the selection.
  right->deselect();
  ChangeVekProperty();
  EXPECT_EQ(window()->windowTitle(), "Properties   [ Desktop ]");
  EXPECT_FALSE(tabs()->isVisible());
  EXPECT_TRUE(sheet()->Placeholder()->isVisible());
  EXPECT_EQ(sheet()->Placeholder()->Text(), "No vek is selected");  // the template's own text
  clickAt(QPoint(60, 60));
  EXPECT_TRUE(tabs()->isVisible());
  EXPECT_EQ(tabs()->tabText(tabs()->currentIndex()), "Label");
  EXPECT_EQ(control<QLineEdit>(36084)->text(), "left");

  // Closed by its close box, it stays closed while the selection changes.
  window()->close();
  EXPECT_FALSE(window()->isVisible());
  EXPECT_FALSE(CheckVekProperty());
  clickAt(QPoint(260, 60));
  EXPECT_FALSE(window()->isVisible());
  VekPropertySheet();
  EXPECT_TRUE(window()->isVisible());
  EXPECT_EQ(window()->windowTitle(), "right Properties   [ Desktop ]");
}

TEST_F(PropertyWindow, LockedPropertiesAreShownDisabled) {
  left->set_protection(0, 0x100000);  // label locked
  left->protect_protection(4 | 64);   // copy and changing view locked
  openOnLeft();
  auto *label = control<QLineEdit>(36084);
  EXPECT_TRUE(label->isReadOnly());
  QTest::keyClicks(label, "x");
  EXPECT_EQ(label->text(), "left");
  EXPECT_FALSE(control(ZOVekPropertySheet::ID_APPLY_NOW)->isEnabled());
  clickTab("Prevent");
  EXPECT_FALSE(control(36029)->isEnabled());
  EXPECT_FALSE(control(36038)->isEnabled());
  EXPECT_TRUE(control(36032)->isEnabled());

  // A vek locked as a whole shows the placeholder with its reason.
  right->set_protection(0, 1024);
  clickAt(QPoint(260, 60));
  EXPECT_TRUE(sheet()->Placeholder()->isVisible());
  EXPECT_EQ(sheet()->Placeholder()->Text(), "You cannot change the properties of the selected vek.");
  EXPECT_EQ(window()->windowTitle(), "Properties   [ Desktop ]");
  EXPECT_EQ(ReturnPropertyVek(), right);
}

TEST_F(PropertyWindow, APreventedMoveAppliedOnThePreventPageStopsTheVek) {
  openOnLeft();
  clickTab("Prevent");
  tick(36032);  // Move
  ASSERT_TRUE(control<QCheckBox>(36032)->isChecked());
  apply();
  EXPECT_TRUE(left->isProtected(1));
  NxPoint before = left->get_position();
  QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(60, 60));
  for (int i = 1; i <= 4; ++i) QTest::mouseMove(widget, QPoint(60 + 20 * i, 60 + 10 * i));
  QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(140, 100));
  pf::processPendingMessages();
  EXPECT_EQ(left->get_position().X(), before.X());
  EXPECT_EQ(left->get_position().Y(), before.Y());

  // Ticking "Changing View" takes the View page away.
  tick(36038);
  apply();
  EXPECT_EQ(tabTexts(), QStringList({"Label", "Memo", "Prevent", "Slot", "Connection Information"}));
  tick(36038);
  apply();
  EXPECT_TRUE(tabTexts().contains("View"));
}

// Counts the ticks of a running timer.
struct Ticks : NxAction {
  int count = 0;
  char Execute(void *) override {
    ++count;
    return 1;
  }
};

TEST_F(PropertyWindow, EveryModalDialogStopsTheTimersWhileOpen) {
  Ticks ticks;
  NxTimer timer(1);
  timer.SetTimerAction(&ticks);
  ASSERT_EQ(timer.Start(), 1);
  ASSERT_TRUE(zotest::waitUntil([&] { return ticks.count > 0; }));

  struct Dialog {
    const char *name;
    std::function<int()> run;
  };
  ZODialog plain(3615, widget);
  ZOColorDialog colour(pf::rgb(10, 20, 30), 0, widget);
  LOGFONT record{};
  record.lfHeight = 12;
  ZOFontDialog font(&record, 0, nullptr, widget);
  const Dialog dialogs[] = {{"dialog", [&] { return plain.DoModal(); }},
                            {"colour", [&] { return colour.DoModal(); }},
                            {"font", [&] { return font.DoModal(); }}};
  for (const Dialog &d : dialogs) {
    int during = -1, at = 0, modalInside = 0;
    QTimer::singleShot(0, [&] {
      at = ticks.count;
      // Long enough for tens of ticks of a running 1 ms timer.
      QTest::qWait(40);
      during = ticks.count - at;
      modalInside = SetModalOpen(1);
      SetModalOpen(0);
      QApplication::activeModalWidget()->close();
    });
    const int modalBefore = SetModalOpen(1);
    SetModalOpen(0);
    EXPECT_EQ(d.run(), IDCANCEL) << d.name;
    EXPECT_EQ(during, 0) << d.name;
    EXPECT_EQ(modalInside, modalBefore + 1) << d.name;
    const int after = ticks.count;
    EXPECT_TRUE(zotest::waitUntil([&] { return ticks.count > after; })) << d.name;
    EXPECT_EQ(SetModalOpen(1), modalBefore) << d.name;
    SetModalOpen(0);
  }

  // Opened while the timers were stopped, a dialog leaves them stopped.
  NxSetTimerStop(1);
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  colour.DoModal();
  EXPECT_EQ(NxSetTimerStop(0), 1);
}

}  // namespace
