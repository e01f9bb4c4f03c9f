// Pop-up menus tracked and chosen by synthesized input, with the help texts
// that reach the status bar; menu bars built from tables.
#include "tests/wrapper/image_support.h"
#include "wrapper/NxMain.h"
#include "wrapper/NxPopupMenu.h"
#include "wrapper/NxPulldownMenu.h"
#include "platform/qt/windowwidget.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The desktop frame's status bar, as the menus see it.
std::vector<std::string> statusTexts;
// Stands outside the unnamed namespace so that the menu code can link to it. A null text is noted
// as an empty one, since a string cannot be built from null.
char SetStatusBarText(const char *text) {
  statusTexts.push_back(text ? text : "");
  return 1;
}

namespace {

// Counts its runs and keeps the argument of the latest one, which lets a test see which menu ran
// the action.
class CountingAction : public NxAction {
 public:
  char Execute(void *argument) override {
    ++runs;
    argument_ = argument;
    return 1;
  }
  int runs = 0;
  void *argument_ = nullptr;
};

// Runs the step on the open pop-up menu once the menu is tracked.
void whenOpen(std::function<void(QMenu *)> step) {
  // Windows of earlier tests go away first: their going would close the box.
  zotest::settle();
  // Popup does not return until the menu closes, so the step has to be queued beforehand and runs
  // from within the menu's own event loop. If no menu is open, the assertion leaves the lambda and
  // the step is skipped.
  QTimer::singleShot(0, [step] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    step(menu);
  });
}

// Builds the list that ends in null, as the menus take it. The pointers lead into the strings of
// the storage, so the storage must outlive the list and must not be resized meanwhile.
std::vector<char *> texts(std::vector<std::string> &storage) {
  std::vector<char *> items;
  for (std::string &s : storage) items.push_back(s.data());
  items.push_back(nullptr);
  return items;
}

TEST(NxPopupMenu, KeysWalkTheItemsShowHelpAndChooseAnItem) {
  // Text after the line break is the help text and does not show in the item; an empty text makes
  // a separator.
  std::vector<std::string> storage = {"Open\r\nOpens a file", "", "Close"};
  std::vector<char *> items = texts(storage);
  NxPopupMenu menu(items.data(), "File");
  auto *open = new CountingAction, *close = new CountingAction;
  ASSERT_TRUE(menu.AttachMenuAction(open, 0));
  // Item numbers follow the list given and count its separators, so Close is 2. The title and the
  // line below it are not counted, though they make Close the fifth action of the QMenu.
  ASSERT_TRUE(menu.AttachMenuAction(close, 2));
  statusTexts.clear();
  std::vector<QString> shown;
  // Capturing by reference works because the step runs inside Popup, while these locals still
  // exist.
  whenOpen([&](QMenu *m) {
    for (QAction *a : m->actions()) shown.push_back(a->isSeparator() ? QString("-") : a->text());
    QTest::keyClick(m, Qt::Key_Down);  // the title
    QTest::keyClick(m, Qt::Key_Down);  // Open
    QTest::keyClick(m, Qt::Key_Down);  // Close
    QTest::keyClick(m, Qt::Key_Return);
  });
  ASSERT_TRUE(menu.Popup(10, 10));
  EXPECT_EQ(shown, (std::vector<QString>{"File", "-", "Open", "-", "Close"}));
  EXPECT_EQ(open->runs, 0);
  EXPECT_EQ(close->runs, 1);
  // The action is handed the menu it was chosen from.
  EXPECT_EQ(close->argument_, &menu);
  ASSERT_GE(statusTexts.size(), 3u);
  // The title sends no text, Open sends its help, Close has none and sends a blank, and closing
  // the menu brings back the standing text.
  EXPECT_EQ(statusTexts[0], "Opens a file");
  EXPECT_EQ(statusTexts[1], " ");
  EXPECT_EQ(statusTexts.back(), "For Help, press F1");
  EXPECT_FALSE(NxPopupMenuShown());
}

TEST(NxPopupMenu, ClickInASubMenuRunsItsActionAndSurvivesItsParent) {
  std::vector<std::string> outer = {"Edit", "Quit"}, inner = {"Cut\nRemoves the selection", "Copy"};
  std::vector<char *> outerItems = texts(outer), innerItems = texts(inner);
  auto *parent = new NxPopupMenu(outerItems.data(), nullptr);
  NxPopupMenu sub(innerItems.data(), nullptr);
  auto *copy = new CountingAction;
  ASSERT_TRUE(sub.AttachMenuAction(copy, 1));
  ASSERT_TRUE(parent->SetSubMenu(&sub, 0));
  zotest::ErrorLog log;
  // Item 0 already has a sub-menu, so the second attempt is refused with code 2 and the first
  // stays.
  EXPECT_FALSE(parent->SetSubMenu(&sub, 0));
  EXPECT_EQ(log.last(), 2u);

  whenOpen([](QMenu *m) {
    QAction *edit = m->actions().at(0);
    ASSERT_NE(edit->menu(), nullptr);
    // The sub-menu is opened by hand at the right edge of its item, and the pointer is moved onto
    // Copy before the click so that it is the current item.
    m->setActiveAction(edit);
    edit->menu()->popup(m->mapToGlobal(m->actionGeometry(edit).topRight()));
    QMenu *inner = edit->menu();
    QAction *item = inner->actions().at(1);
    QTest::mouseMove(inner, inner->actionGeometry(item).center());
    QTest::mouseClick(inner, Qt::LeftButton, {}, inner->actionGeometry(item).center());
  });
  ASSERT_TRUE(parent->Popup(5, 5));
  EXPECT_EQ(copy->runs, 1);
  // The argument is the sub-menu that holds the item, not the parent that was popped up.
  EXPECT_EQ(copy->argument_, &sub);

  // The sub-menu is a local of this test, so deleting the parent must let go of it without
  // destroying it. The second popup shows that its items and action are still there.
  delete parent;
  whenOpen([](QMenu *m) {
    EXPECT_EQ(m->actions().size(), 2);
    // There is no title here, so the first key lands on Cut and the second on Copy.
    QTest::keyClick(m, Qt::Key_Down);
    QTest::keyClick(m, Qt::Key_Down);
    QTest::keyClick(m, Qt::Key_Return);
  });
  ASSERT_TRUE(sub.Popup(5, 5));
  EXPECT_EQ(copy->runs, 2);
}

TEST(NxPopupMenu, StatesLimitsAndRefusals) {
  std::vector<std::string> many;
  for (int i = 0; i < 40; ++i) many.push_back("item " + std::to_string(i));
  std::vector<char *> items = texts(many);
  NxPopupMenu menu(items.data(), nullptr);
  // 40 items are offered and 32 kept, so the valid numbers run from 0 to 31 and 32 below is the
  // first to be refused.
  EXPECT_EQ(menu.MenuSize(), 32);

  zotest::ErrorLog log;
  ASSERT_TRUE(menu.DisableMenuItem(1));
  ASSERT_TRUE(menu.CheckMenuItem(2));
  EXPECT_FALSE(menu.IsEnableMenuItem(1));
  EXPECT_TRUE(menu.IsEnableMenuItem(0));
  EXPECT_TRUE(menu.IsCheckedMenuItem(2));
  EXPECT_FALSE(menu.CheckMenuItem(32));
  EXPECT_EQ(log.last(), 2u);
  EXPECT_EQ(log.reports.back().name, "NxPopupMenu::CheckMenuItem");

  auto *first = new CountingAction;
  ASSERT_TRUE(menu.AttachMenuAction(first, 3));
  CountingAction second;
  // An item holds one action at a time. The refused one is a local, and the first stays attached
  // until it is detached and handed back.
  EXPECT_FALSE(menu.AttachMenuAction(&second, 3));
  EXPECT_EQ(log.last(), 2u);
  EXPECT_EQ(menu.DetachMenuAction(3), first);
  delete first;

  // A second menu cannot open while one is tracked; the disabled item shows greyed.
  std::vector<std::string> other = {"x"};
  std::vector<char *> otherItems = texts(other);
  NxPopupMenu second_menu(otherItems.data(), nullptr);
  // Starts at 1 so that the 0 checked later must come from the nested call.
  char nested = 1;
  unsigned nestedCode = 0;
  bool greyed = false;
  whenOpen([&](QMenu *m) {
    greyed = !m->actions().at(1)->isEnabled();
    nested = second_menu.Popup(1, 1);
    // Taken at once, because last() gives the latest report and later calls may add others.
    nestedCode = log.last();
    QTest::keyClick(m, Qt::Key_Escape);
  });
  // Popup succeeds even when Escape closes the menu with nothing chosen.
  ASSERT_TRUE(menu.Popup(0, 0));
  EXPECT_TRUE(greyed);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(nestedCode, 33001u);
  EXPECT_FALSE(menu.Popup(-1, 0));
  EXPECT_EQ(log.last(), 2u);
}

TEST(NxPulldownMenu, TableBuildsTheBaseWindowsMenuBar) {
  pf::WindowSpec spec;
  spec.title = "desk";
  HWND window = pf::createWindow(spec);
  // The base window is shared by the whole process, so the former one is kept and put back before
  // this window is destroyed.
  HWND previous = NxGWrap::GetBaseWindowHandle();
  NxGWrap::SetBaseWindowHandle(window);
  {
    // Entry 32765 starts a pull-down and 32766 ends it; a null text with 0 is a separator. File
    // therefore holds Open, a separator and Exit, and Help stands beside it on the bar, which
    // gives two actions on the bar and three in File.
    menuTag table[] = {{"&File", 32765}, {"&Open", 100}, {nullptr, 0}, {"E&xit", 101}, {nullptr, 32766}, {"&Help", 102}};
    NxPulldownMenu bar;
    ASSERT_TRUE(bar.CreateMenu(table, 6));
    auto *qbar = pf::widgetOf(window)->findChild<QMenuBar *>();
    ASSERT_NE(qbar, nullptr);
    ASSERT_EQ(qbar->actions().size(), 2);
    QMenu *file = qbar->actions().at(0)->menu();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->actions().size(), 3);
    EXPECT_TRUE(file->actions().at(1)->isSeparator());
    // Items are addressed by the number from the table, not by position. Here 0x8 checks the item,
    // and 0x1 below greys it.
    EXPECT_EQ(bar.SetMenuState(101, 0x8, 0), 0u);
    EXPECT_TRUE(file->actions().at(2)->isChecked());
    EXPECT_EQ(bar.EnableMenu(100, 0x1, 0), 0u);
    EXPECT_FALSE(file->actions().at(0)->isEnabled());
    // Masked because the state may carry other bits besides the greyed one.
    EXPECT_EQ(bar.GetMenuState(100, 0) & 0x1, 0x1u);
  }
  NxGWrap::SetBaseWindowHandle(previous);
  pf::destroyWindow(window);
}

}  // namespace
