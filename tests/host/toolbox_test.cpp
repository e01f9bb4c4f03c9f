// The vek palette of the running host: built from the installation
// directory's name table and toolbox files, a press arms the creation of its
// class and a rectangle dragged on the desktop makes the vek.
#include "host/host.h"

#include "desktop/BitmapUtilities.h"
#include "desktop/VekDictionary.h"
#include "desktop/ZoToolBar.h"
#include "desktop/Zobench.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/qt/qtbitmap.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "tests/support/mouse_drag.h"
#include "tests/support/test_util.h"
#include "wrapper/NxRectangle.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QWindow>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct Palette : ::testing::Test, zotest::OwnRegistry {
  zohost::Host host;
  CZOMainFrame *frame = nullptr;
  QWidget *desk = nullptr;

  void SetUp() override {
    pf::registryReload();
    start();
  }
  void start() {
    static char program[] = "zo";
    static char *argv[] = {program};
    ASSERT_TRUE(host.Start(1, argv));
    frame = host.Frame();
    desk = pf::widgetOf(host.View());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  }
  void stop() {
    QTimer::singleShot(0, [] { OnFileAppExit(0); });
    host.Run();
    host.Release();
  }
  void TearDown() override {
    stop();
    pf::registryReload();
  }

  ZoToolBox *palette() const { return frame->GetToolBox(-1); }
  // The rows the palette's buttons lie in, and whether every one lies
  // inside the palette.
  int rows(bool *inside = nullptr) const {
    std::set<int> tops;
    if (inside) *inside = true;
    for (QAction *a : palette()->actions()) {
      QWidget *b = palette()->widgetForAction(a);
      if (!b) continue;
      const QRect r = palette()->actionGeometry(a);
      tops.insert(r.top());
      if (inside && (!b->isVisible() || !palette()->rect().contains(r))) *inside = false;
    }
    return int(tops.size());
  }
  QToolButton *button(int position) const {
    return qobject_cast<QToolButton *>(palette()->widgetForAction(palette()->ButtonAt(position)));
  }
};

// The buttons of the normal toolbox are the named entries of the shipped
// name table's selected toolboxes, in table order, with their nick names.
TEST_F(Palette, PagesAndButtonsFollowTheShippedNameTable) {
  CVekDictAll table;
  ASSERT_EQ(table.ReadNameTable(GetEnvString("ZODIR") + "nametab.lst"), 1);
  ToolboxSelection selected;
  GetDATInfo(GetEnvString("ZODIR") + "system\\toolbox\\toolbox.dat", "[system]", selected);
  std::vector<std::string> classes, tips;
  for (std::size_t i = 0; i < table.FirstNames().size(); ++i) {
    int kind = 0;
    const std::string toolbox = GetPagename(table[table.FirstNames()[i]], &kind);
    if (kind == 1 && selected.count(toolbox) && selected[toolbox] != "UNCHECKED") {
      classes.push_back(table.FirstNames()[i]);
      tips.push_back(table.ThirdNames()[i]);
    }
  }
  ASSERT_FALSE(classes.empty());
  EXPECT_NE(std::find(classes.begin(), classes.end(), "ZoInkeyVek"), classes.end());

  ZoToolBox *box = palette();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  // Without a stored place it floats at the desktop's top, on the screen.
  EXPECT_TRUE(zotest::waitUntil([&] { return box->pos().y() == frame->GetView()->mapToGlobal(QPoint(0, 0)).y(); }));
  EXPECT_TRUE(box->screen()->geometry().contains(box->frameGeometry()));
  ASSERT_EQ(box->GetAllPageNum(), 1);
  EXPECT_EQ(box->PageButtonCount(), 0);  // one page: no page-turning buttons
  tagToolPage *page = box->GetCurrentPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->name, "Toolbox");
  EXPECT_EQ(page->classNames, classes);
  EXPECT_EQ(page->tips, tips);
  // The vek buttons and a trailing separator.
  ASSERT_EQ(box->actions().size(), qsizetype(classes.size() + 1));
  for (std::size_t i = 0; i < classes.size(); ++i) {
    QAction *a = box->ButtonAt(int(i));
    EXPECT_EQ(ZoToolBar::CommandId(a), ZoToolBox::kVekButton);
    EXPECT_EQ(a->toolTip().toStdString(), tips[i]);
    EXPECT_EQ(a->statusTip().toStdString(), "Inserts a " + tips[i] + " vek.");
    EXPECT_EQ(button(int(i))->size(), QSize(16 + 7, 16 + 7));
  }
  EXPECT_TRUE(box->ButtonAt(int(classes.size()))->isSeparator());
  // The default width of 115 holds four buttons to a row: every button shows
  // in the rows that need, each row a button higher than one.
  bool inside = false;
  EXPECT_EQ(rows(&inside), 3);
  EXPECT_TRUE(inside);
  EXPECT_LE(box->width(), 115);
  EXPECT_EQ(box->height(), 16 + 16 + 2 * (16 + 7));

  // The text-entry button shows the text-entry icon: its black frame and
  // white field, on light grey where the icon is transparent.
  const QImage picture = button(0)->icon().pixmap(16, 16).toImage();
  EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(192, 192, 192));
  EXPECT_EQ(QColor(picture.pixel(0, 2)), QColor(0, 0, 0));
  EXPECT_EQ(QColor(picture.pixel(2, 4)), QColor(255, 255, 255));
  EXPECT_EQ(QColor(picture.pixel(12, 6)), QColor(0, 0, 255));  // the text cursor

  // No composite vek is shipped: the composite toolbox has no page.
  EXPECT_EQ(frame->GetToolBox(8), nullptr);
}

// A click on the text-entry button and a rectangle dragged on the desktop
// make a text-entry vek there; the button is released afterwards.
TEST_F(Palette, PressAndDragCreatesTheVekOfTheButton) {
  ZoToolBox *box = palette();
  ASSERT_NE(box, nullptr);
  QToolButton *entry = button(0);
  ASSERT_NE(entry, nullptr);
  QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
  EXPECT_TRUE(entry->isChecked());
  EXPECT_EQ(OpMode(), 0);
  ASSERT_NE(GetCreateVekName(), nullptr);
  EXPECT_STREQ(GetCreateVekName(), "ZoInkeyVek");

  zotest::mouseDrag(desk, QPoint(60, 50), QPoint(220, 80));
  ZoSimpleVek *vek = host.Desk()->FindVekByPoint(host.Desk(), 100, 60);
  ASSERT_NE(vek, nullptr);
  EXPECT_STREQ(vek->get_class_name(), "ZoInkeyVek");
  NxRectangle *r = vek->get_view()->GetRegion();
  EXPECT_EQ(r->X(), 60);
  EXPECT_EQ(r->Y(), 50);
  EXPECT_EQ(r->Width(), 160u);
  EXPECT_EQ(r->Height(), 30u);
  EXPECT_FALSE(entry->isChecked());
  EXPECT_EQ(OpMode(), -1);

  // In the view: the vek's raised border differs from the desktop beside it,
  // and its inside is drawn in one colour.
  ASSERT_TRUE(zotest::waitUntil([&] {
    const QImage shown = desk->grab().toImage();
    return shown.pixel(60, 65) != shown.pixel(300, 200) && shown.pixel(219, 65) != shown.pixel(300, 200);
  }));
  const QImage shown = desk->grab().toImage();
  EXPECT_EQ(shown.pixel(140, 65), shown.pixel(200, 70));
}

// A click on the floating palette makes it the active window, as on a real
// X server: the button it armed stays armed and the drag creates its vek.
// Another window taking the focus releases the button.
TEST_F(Palette, TheArmedButtonOutlivesThePaletteTakingTheFocus) {
  ZoToolBox *box = palette();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isWindow());
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  QToolButton *entry = button(0);
  QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
  // The offscreen platform keeps a tool window from taking the focus: the
  // application is told, as the X server tells it.
  QApplication::setActiveWindow(box);
  ASSERT_EQ(QApplication::activeWindow(), box);
  EXPECT_TRUE(entry->isChecked());
  EXPECT_EQ(OpMode(), 0);
  QApplication::setActiveWindow(frame);
  zotest::mouseDrag(desk, QPoint(60, 50), QPoint(220, 80));
  ZoSimpleVek *vek = host.Desk()->FindVekByPoint(host.Desk(), 100, 60);
  ASSERT_NE(vek, nullptr);
  EXPECT_STREQ(vek->get_class_name(), "ZoInkeyVek");

  QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
  ASSERT_EQ(OpMode(), 0);
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  ASSERT_EQ(QApplication::activeWindow(), &other);
  EXPECT_EQ(OpMode(), -1);
  EXPECT_FALSE(entry->isChecked());
}

// The palette takes the width stored for it (at least 115) and lays its
// buttons out in rows of that width, all of them on the screen.
TEST_F(Palette, TheStoredWidthSetsTheRows) {
  const char *key = "Software\\Korvalt\\Vekmosaicworks\\4.1\\WindowPos\\";
  const struct {
    int width, rows;
  } cases[] = {{60, 3}, {300, 1}, {200, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.width);
    stop();
    ASSERT_TRUE(pf::registryCreateKey(pf::RegistryRoot::CurrentUser, key));
    const std::string record = "0,1,0,0,0,0,300,200," + std::to_string(300 + c.width) + ",260";
    ASSERT_TRUE(pf::registryWriteString(pf::RegistryRoot::CurrentUser, key, "ToolBox", record));
    start();
    ZoToolBox *box = palette();
    ASSERT_NE(box, nullptr);
    bool inside = false;
    EXPECT_EQ(rows(&inside), c.rows);
    EXPECT_TRUE(inside);
    EXPECT_LE(box->width(), std::max(c.width, 115));
    EXPECT_TRUE(box->screen()->geometry().contains(box->frameGeometry()));
  }
}

// Without a stored place the palette floats at the desktop's top right: the
// top left, where the desk top puts the anchors and loaders it makes, stays
// in view.
TEST_F(Palette, WithoutAStoredPlaceThePaletteLeavesTheTopLeftFree) {
  ZoToolBox *box = palette();
  ASSERT_NE(box, nullptr);
  pf::processPendingMessages();
  const QRect made(desk->mapToGlobal(QPoint(10, 10)), QSize(100, 100));
  EXPECT_FALSE(box->frameGeometry().intersects(made));
  // At the view's right edge, or the screen's when the view reaches beyond.
  const QPoint topRight = desk->mapToGlobal(QPoint(desk->width(), 0));
  EXPECT_EQ(box->frameGeometry().right() + 1, std::min(topRight.x(), box->screen()->geometry().right() + 1));
  EXPECT_EQ(box->frameGeometry().top(), topRight.y());
}

// A floating palette is moved by a drag on it away from its buttons, through
// its own window; a press there arms nothing.
TEST_F(Palette, AFloatingPaletteIsMovedByADragOnIt) {
  ZoToolBox *box = palette();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isWindow());
  const QPoint before = box->pos();
  // Beside the last row's last button: the palette's own, no button.
  const QPoint grip(box->width() - 12, box->height() - 10);
  ASSERT_EQ(qobject_cast<QToolButton *>(box->childAt(grip)), nullptr);
  QWindow *w = box->windowHandle();
  ASSERT_NE(w, nullptr);
  // The pointer goes its way on the screen while the window moves under it.
  const QPoint from = box->mapToGlobal(grip);
  QTest::mousePress(w, Qt::LeftButton, {}, grip);
  for (int i = 1; i <= 4; ++i) {
    QTest::mouseMove(w, box->mapFromGlobal(from + QPoint(10 * i, 8 * i)));
    QApplication::processEvents();
  }
  QTest::mouseRelease(w, Qt::LeftButton, {}, box->mapFromGlobal(from + QPoint(40, 32)));
  pf::processPendingMessages();
  EXPECT_EQ(box->pos(), before + QPoint(40, 32));
  EXPECT_EQ(OpMode(), -1);
}

// A floating toolbar, stored so by an earlier run, moves the same way.
TEST_F(Palette, AFloatingToolbarIsMovedByADragOnIt) {
  stop();
  const char *key = "Software\\Korvalt\\Vekmosaicworks\\4.1\\WindowPos\\";
  ASSERT_TRUE(pf::registryCreateKey(pf::RegistryRoot::CurrentUser, key));
  ASSERT_TRUE(pf::registryWriteString(pf::RegistryRoot::CurrentUser, key, "ToolBar", "0,0,0,0,0,0,200,300,700,330"));
  start();
  ZoToolBar *bar = frame->GetToolBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isWindow());
  const QPoint before = bar->pos();
  const QPoint grip(2, bar->height() / 2);
  ASSERT_EQ(qobject_cast<QToolButton *>(bar->childAt(grip)), nullptr);
  QWindow *w = bar->windowHandle();
  ASSERT_NE(w, nullptr);
  const QPoint from = bar->mapToGlobal(grip);
  QTest::mousePress(w, Qt::LeftButton, {}, grip);
  for (int i = 1; i <= 4; ++i) {
    QTest::mouseMove(w, bar->mapFromGlobal(from + QPoint(-5 * i, 6 * i)));
    QApplication::processEvents();
  }
  QTest::mouseRelease(w, Qt::LeftButton, {}, bar->mapFromGlobal(from + QPoint(-20, 24)));
  pf::processPendingMessages();
  EXPECT_EQ(bar->pos(), before + QPoint(-20, 24));
}

// Pressing a pressed button again releases it and arms nothing; hiding the
// palette with a button down releases it too.
TEST_F(Palette, SecondPressAndHidingRelease) {
  ZoToolBox *box = palette();
  ASSERT_NE(box, nullptr);
  QToolButton *entry = button(0);
  QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
  ASSERT_EQ(OpMode(), 0);
  QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
  EXPECT_FALSE(entry->isChecked());
  EXPECT_EQ(OpMode(), -1);
  EXPECT_STREQ(GetCreateVekName(), "ZoInkeyVek");  // left as it was

  QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
  ASSERT_TRUE(entry->isChecked());
  box->hide();
  EXPECT_FALSE(entry->isChecked());
  EXPECT_EQ(OpMode(), -1);
  // A click on the desktop then creates nothing.
  zotest::mouseDrag(desk, QPoint(60, 50), QPoint(220, 80));
  EXPECT_EQ(host.Desk()->FindVekByPoint(host.Desk(), 100, 60), nullptr);
}

// The configured picture size: 17 to 64 taken, anything else 16.
TEST_F(Palette, ToolBoxSizeSetsPicturesButtonsAndBar) {
  const struct {
    const char *value;
    int size;
  } cases[] = {{"12", 16}, {"17", 17}, {"32", 32}, {"64", 64}, {"65", 16}, {"big", 16}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    const char *section = "Software\\Korvalt\\Vekmosaicworks\\4.1\\INI\\Vekmosaicworks";
    ASSERT_TRUE(pf::registryCreateKey(pf::RegistryRoot::LocalMachine, section));
    ASSERT_TRUE(pf::registryWriteString(pf::RegistryRoot::LocalMachine, section, "ToolBoxSize", c.value));
    ASSERT_EQ(frame->ReplaceToolBox(-1), 1);
    ZoToolBox *box = palette();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ImageSize(), c.size);
    EXPECT_EQ(button(0)->size(), QSize(c.size + 7, c.size + 7));
    EXPECT_EQ(box->height(), c.size + 16 + (rows() - 1) * (c.size + 7));
    // 32 and more take the icon's 32-pixel picture: its frame is two pixels wide.
    const QImage picture = pf::bitmapImage(box->GetCurrentPage()->strip);
    ASSERT_EQ(picture.height(), c.size);
    if (c.size == 32) EXPECT_EQ(QColor(picture.pixel(0, 5)), QColor(0, 0, 0));
  }
}

// A palette of three pages: the page-turning buttons, their prompts, the
// wrap-around and the removal of pages.
TEST_F(Palette, PagesTurnWrapAndGo) {
  HBITMAP cell = CreateBitmapFromICOFile(GetEnvString("ZODIR") + "usr\\icon\\Zokheart.ico", 16);
  ASSERT_NE(cell, nullptr);
  ZoToolBox box(frame);
  box.SetToolBoxOption(frame, "Paged", 16, 1);
  EXPECT_EQ(box.CreatePage("none", nullptr, nullptr, nullptr, 0), 6);
  const std::vector<std::string> one = {"ZoInkeyVek"}, tips = {"Text Entry"};
  HBITMAP two = AddBitmap(cell, cell, 0);
  const std::vector<std::string> twoClasses = {"A", "B"}, twoTips = {"First", "Second"};
  ASSERT_EQ(box.CreatePage("Alpha", cell, &one, &tips, 1), 1);
  ASSERT_EQ(box.CreatePage("Beta", two, &twoClasses, &twoTips, 2), 1);
  ASSERT_EQ(box.CreatePage("Gamma", cell, &one, &tips, 1), 1);
  pf::deleteBitmap(two);
  pf::deleteBitmap(cell);

  EXPECT_EQ(box.GetPage(0)->name, "Gamma");
  EXPECT_EQ(box.GetPage(4)->name, "Alpha");
  ASSERT_NE(box.SetCurrentPage(0), nullptr);
  EXPECT_EQ(box.GetCurrentPageNumber(), 1);
  EXPECT_EQ(box.PageButtonCount(), 3);
  // Previous, next, a separator, the vek button, a separator.
  ASSERT_EQ(box.actions().size(), 5);
  EXPECT_EQ(ZoToolBar::CommandId(box.ButtonAt(0)), ZoToolBox::kBeforeButton);
  EXPECT_EQ(ZoToolBar::CommandId(box.ButtonAt(1)), ZoToolBox::kNextButton);
  EXPECT_TRUE(box.ButtonAt(2)->isSeparator());
  EXPECT_EQ(ZoToolBar::CommandId(box.ButtonAt(3)), ZoToolBox::kVekButton);
  EXPECT_TRUE(box.ButtonAt(4)->isSeparator());
  std::string text;
  ASSERT_TRUE(box.GetTBXMessageString(1, text));
  EXPECT_EQ(text, "Inserts a Gamma vek.");  // the page before the first is the last
  ASSERT_TRUE(box.GetTBXMessageString(2, text));
  EXPECT_EQ(text, "Inserts a Beta vek.");
  EXPECT_FALSE(box.GetTBXMessageString(5, text));
  EXPECT_EQ(box.ButtonAt(0)->toolTip(), QStringLiteral("Previous page"));

  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  auto click = [&](int position) {
    auto *b = qobject_cast<QToolButton *>(box.widgetForAction(box.ButtonAt(position)));
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  };
  click(1);
  EXPECT_EQ(box.GetCurrentPageNumber(), 2);
  EXPECT_EQ(box.actions().size(), 6);
  click(1);
  click(1);
  EXPECT_EQ(box.GetCurrentPageNumber(), 1);  // next on the last page shows the first
  click(0);
  EXPECT_EQ(box.GetCurrentPageNumber(), 3);
  EXPECT_EQ(OpMode(), -1);
  EXPECT_EQ(box.SetCurrentPage(9)->name, "Gamma");

  // Removing a page before the current one renumbers it; removing the
  // current one shows the next under its number.
  EXPECT_EQ(box.RemovePage(0), 7);
  EXPECT_EQ(box.RemovePage(4), 7);
  box.SetCurrentPage(2);
  EXPECT_EQ(box.RemovePage(1), 1);
  EXPECT_EQ(box.GetCurrentPageNumber(), 1);
  EXPECT_EQ(box.GetCurrentPage()->name, "Beta");
  EXPECT_EQ(box.RemovePage(1), 1);
  EXPECT_EQ(box.GetCurrentPage()->name, "Gamma");
  EXPECT_EQ(box.RemoveToolBox(), 1);
  EXPECT_EQ(box.GetAllPageNum(), 0);
  EXPECT_EQ(box.SetCurrentPage(1), nullptr);
}

// A tool tip keeps at most 79 bytes and never splits a double-byte character.
TEST_F(Palette, LongTipsAreCutTo79Bytes) {
  HBITMAP cell = CreateBitmapFromICOFile(GetEnvString("ZODIR") + "usr\\icon\\Zokheart.ico", 16);
  ASSERT_NE(cell, nullptr);
  ZoToolBox box(frame);
  box.SetToolBoxOption(frame, "Tips", 16, 1);
  const std::string latin(100, 'x');
  const std::vector<std::string> classes = {"ZoInkeyVek"}, tips = {latin};
  ASSERT_EQ(box.CreatePage("Tips", cell, &classes, &tips, 1), 1);
  pf::deleteBitmap(cell);
  ASSERT_NE(box.SetCurrentPage(1), nullptr);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const QPoint at = box.actionGeometry(box.ButtonAt(0)).center();
  EXPECT_EQ(box.ToolHitTest(at), 1);
  EXPECT_EQ(frame->GetTargetTBX(), &box);
  EXPECT_EQ(box.ToolTipText(), std::string(79, 'x'));
  EXPECT_EQ(box.GetItemClassName(at), "ZoInkeyVek");
  EXPECT_EQ(box.ToolHitTest(QPoint(-5, -5)), -1);
  EXPECT_EQ(box.ToolTipText(), "");
  frame->SetTargetTBX(nullptr);
}

// The command toolbar: a picture and a tool tip on every button.
// The pointer over a palette or toolbar button shows its prompt in the
// frame's message pane; off the button the idle message comes back.
TEST_F(Palette, ButtonPromptsShowInTheStatusBar) {
  auto message = [&] {
    std::string text;
    frame->GetStatusBarText(text);
    return text;
  };
  // From a place away from every button, wherever the pointer was.
  QTest::mouseMove(frame->GetView(), QPoint(400, 300));
  EXPECT_TRUE(zotest::waitUntil([&] { return !message().empty(); }));
  const std::string idle = message();
  QToolButton *entry = button(0);
  ASSERT_NE(entry, nullptr);
  QTest::mouseMove(entry, entry->rect().center());
  EXPECT_TRUE(zotest::waitUntil([&] { return message() == "Inserts a Text Entry vek."; })) << message();
  QTest::mouseMove(frame->GetView(), QPoint(400, 300));
  EXPECT_TRUE(zotest::waitUntil([&] { return message() == idle; })) << message();

  QAction *remove = frame->GetToolBar()->Button(35308);
  QWidget *w = frame->GetToolBar()->widgetForAction(remove);
  QTest::mouseMove(w, w->rect().center());
  EXPECT_TRUE(zotest::waitUntil([&] { return message() == "Delete"; })) << message();
}

TEST_F(Palette, ToolbarButtonsShowTheirPicturesAndTips) {
  ZoToolBar *bar = frame->GetToolBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
  int buttons = 0;
  for (QAction *a : bar->actions()) {
    if (a->isSeparator()) continue;
    ++buttons;
    EXPECT_FALSE(a->icon().isNull()) << a->toolTip().toStdString();
    EXPECT_FALSE(a->toolTip().isEmpty());
  }
  EXPECT_EQ(buttons, 13);
  QAction *remove = bar->Button(35308);
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->toolTip(), QStringLiteral("Delete"));
  const QImage cross = remove->icon().pixmap(16, 16).toImage();
  EXPECT_EQ(QColor(cross.pixel(2, 2)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(cross.pixel(7, 2)), QColor(192, 192, 192));
}

}  // namespace
