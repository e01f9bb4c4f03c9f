// The kernel's name input, the option submenus of the Help menu and their
// commands, the about boxes, the start-up picture, and manuals and samples.
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/services/NxInputDialog.h"
#include "kernel/services/NxToolBox.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoOptions.h"
#include "kernel/services/ZoSave.h"
#include "platform/help/help.h"
#include "platform/menu/menu.h"
#include "platform/qt/menuqt.h"
#include "platform/qt/windowwidget.h"
#include "tests/kernel/services/kernel_support.h"
#include "tests/support/desk_teardown.h"
#include "tests/support/desk_window.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxTimer.h"
#include "wrapper/NxViewList.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using zotest::FrameCalls;

// A kernel with a catalogue of the notices these services give.
struct ServiceFixture : zotest::KernelFixture {
  // The catalogue has to be on disk before InitMessage, or the notices compared by text below
  // would not be found. The modal counters are static and would otherwise carry over from the test
  // before.
  explicit ServiceFixture(const char *lang = "enu") : KernelFixture(lang) {
    std::filesystem::create_directories(home.path() + "/system/message");
    // A line holds the sender, the number and the text, so number 8 of "common" gives "no help
    // file". Tests compare against these exact texts.
    zotest::writeFile(home.path() + "/system/message/english.zorc",
                      "ZoInputDialog:2:no blanks\ncommon:8:no help file\ncommon:9:no tool box\n"
                      "manual:1:no manual\nmanual:2:no sample\nvekname:0:Vek\n");
    setUp({});
    Get_ErrMsg()->InitMessage();
    FrameCalls::modalLevel = FrameCalls::modalDeepest = 0;
  }
};

// Runs the action inside the next modal dialog, once it is up.
void whenModal(std::function<void(QWidget *)> action) {
  // Popup blocks its caller, so the action is queued first and runs from the dialog's own event
  // loop. The function is captured by value because whenModal has returned by then; locals that
  // the action holds by reference must live until Popup returns.
  QTimer::singleShot(0, [action] {
    QWidget *dialog = nullptr;
    // Up to 200 waits of 5 ms give the dialog about a second to appear.
    for (int i = 0; i < 200 && !dialog; ++i) {
      dialog = QApplication::activeModalWidget();
      if (!dialog) QTest::qWait(5);
    }
    // A failed assertion leaves this lambda but not the test that queued it.
    ASSERT_NE(dialog, nullptr);
    action(dialog);
  });
}

QPushButton *button(QWidget *dialog, const char *text) {
  // The whole label has to match, mnemonic sign included. A miss records a failure and gives null,
  // which the caller would pass on to the mouse click.
  for (QPushButton *b : dialog->findChildren<QPushButton *>())
    if (b->text() == text) return b;
  ADD_FAILURE() << "no button " << text;
  return nullptr;
}

void typeInto(QWidget *dialog, const QString &text) {
  auto *edit = dialog->findChild<QLineEdit *>();
  ASSERT_NE(edit, nullptr);
  // The old text is removed and the new text typed with key events, so the field's own length
  // limit applies, as it would not with a direct setText.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

// The setters refuse what is too long instead of cutting it: 64 characters of data pass and 65 do
// not, and a title of 128 is already too long. Null is refused by both.
TEST(NxInputDialog, LimitsOfTitleAndData) {
  ServiceFixture k;
  NxInputDialog input;
  std::string name64(64, 'n'), name65(65, 'n'), title128(128, 't');
  EXPECT_TRUE(input.SetData(name64.data()));
  EXPECT_FALSE(input.SetData(name65.data()));
  EXPECT_EQ(std::string(input.GetData()), name64);  // the old data stays
  EXPECT_FALSE(input.SetData(nullptr));
  EXPECT_FALSE(input.SetTitle(title128.data()));
  EXPECT_FALSE(input.SetTitle(nullptr));
}

TEST(NxInputDialog, TypedNamesAreTrimmedCutAndCheckedWithTheTimersStopped) {
  ServiceFixture k;
  NxInputDialog input;
  char title[] = "Name of the slot";
  char data[] = "old";
  input.SetTitle(title);
  input.SetData(data);
  // NxSetTimerStop sets the flag and returns the previous one. Starting from 0 makes the later
  // readings meaningful: 1 inside the dialog, 0 again after it.
  NxSetTimerStop(0);

  // Two words are refused and the dialog stays; then blanks around one word go.
  char stoppedInside = 0;
  int modalInside = 0;
  QString shownTitle, shownData;
  // The values are gathered here while Popup is still blocking, and compared once it has returned.
  whenModal([&](QWidget *d) {
    shownTitle = d->windowTitle();
    shownData = d->findChild<QLineEdit *>()->text();
    // Passing 1 reads the flag without changing it, as the dialog should already have set it to 1.
    stoppedInside = NxSetTimerStop(1);
    modalInside = FrameCalls::modalLevel;
    typeInto(d, "two words");
    QTest::mouseClick(button(d, "OK"), Qt::LeftButton);
    // The refused name leaves the same dialog active with its text selected, so the user's next
    // typing replaces it.
    EXPECT_EQ(QApplication::activeModalWidget(), d);
    EXPECT_EQ(k.notices.texts, std::vector<std::string>{"no blanks"});
    EXPECT_EQ(d->findChild<QLineEdit *>()->selectedText(), QString("two words"));
    typeInto(d, "   slotname  ");
    QTest::mouseClick(button(d, "OK"), Qt::LeftButton);
  });
  ASSERT_TRUE(input.Popup());
  EXPECT_EQ(shownTitle, QString("Name of the slot"));
  EXPECT_EQ(shownData, QString("old"));
  EXPECT_EQ(stoppedInside, 1);
  EXPECT_EQ(modalInside, 1);
  EXPECT_EQ(FrameCalls::modalLevel, 0);
  EXPECT_EQ(NxSetTimerStop(0), 0);  // given back
  EXPECT_STREQ(input.GetData(), "slotname");

  // The field takes 64 characters of a longer name.
  whenModal([](QWidget *d) {
    typeInto(d, QString(70, 'x'));
    QTest::mouseClick(button(d, "OK"), Qt::LeftButton);
  });
  ASSERT_TRUE(input.Popup());
  EXPECT_EQ(std::string(input.GetData()), std::string(64, 'x'));

  // Cancel keeps the data, whatever was typed.
  whenModal([](QWidget *d) {
    typeInto(d, "typed");
    QTest::mouseClick(button(d, "Cancel"), Qt::LeftButton);
  });
  // The data is still the 64 characters accepted by the previous Popup, which shows that the typed
  // text is not stored before OK.
  EXPECT_FALSE(input.Popup());
  EXPECT_EQ(std::string(input.GetData()), std::string(64, 'x'));
  // Escape is a cancel too.
  whenModal([](QWidget *d) { QTest::keyClick(d, Qt::Key_Escape); });
  EXPECT_FALSE(input.Popup());
}

// Popup must report failure, leave the name null and end with the modal level back at zero, so a
// caller has to test the result before using the name.
TEST(NxToolBox, WithoutTheHostsDialogThereIsNoChoice) {
  ServiceFixture k;
  NxPath directory(k.homeDir().c_str());
  NxToolBox choice(&directory);
  EXPECT_FALSE(choice.Popup());
  EXPECT_EQ(choice.GetToolBoxName(), nullptr);
  EXPECT_EQ(FrameCalls::modalLevel, 0);
}

// A desk top on a window whose menu bar is laid out as the frame's: the Help
// menu sixth, with help topics, the vek manual, a separator and about.
struct MenuFixture : ServiceFixture {
  ZoDeskTop *desk;
  HWND window;
  // The fixture owns the bar and destroys it itself, after the desk is closed.
  HMENU bar;
  explicit MenuFixture(const char *lang = "enu") : ServiceFixture(lang) {
    char title[] = "desk";
    desk = new ZoDeskTop(nullptr, title, 0);
    window = zotest::openDeskWindow("desk", 400, 300);
    bar = pf::createMenu();
    // Five placeholders put Help at index 5, where help() looks for it.
    for (int i = 0; i < 5; ++i) pf::appendSubMenu(bar, pf::createPopupMenu(), "menu");
    HMENU help = pf::createPopupMenu();
    pf::appendMenuItem(help, 57667, "&Help Topics");
    pf::appendMenuItem(help, 35333, "Vek &Manual...");
    pf::appendSeparator(help);
    pf::appendMenuItem(help, 57664, "&About Vekmosaicworks...");
    pf::appendSubMenu(bar, help, "&Help");
    pf::setWindowMenu(window, bar);
    env()->CheckLanguage();
  }
  // The option menus are released first, while the desk and its menu bar still exist; the bar goes
  // after the window that shows it.
  ~MenuFixture() {
    ZoReleaseOptions();
    zotest::closeDesk(desk);
    pf::destroyMenu(bar);
    pf::helpClose();
  }
  QMenu *help() { return pf::qmenuOf(pf::subMenuAt(bar, 5)); }
  // Separators become "|", so the order of the whole menu can be compared as one list.
  QStringList helpItems() {
    QStringList out;
    for (QAction *a : help()->actions()) out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
  }
  QMenu *submenu(const QString &title) {
    for (QAction *a : help()->actions())
      if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
  }
  // The message is sent, not posted, so the effects can be checked on the next line.
  void command(unsigned id) { pf::sendMessage(window, pf::msg::Command, id, 0); }
};

std::vector<unsigned> commands(QMenu *m) {
  std::vector<unsigned> ids;
  // The command number is kept in the action's data; an action without data would show up as 0.
  for (QAction *a : m->actions()) ids.push_back(a->data().toUInt());
  return ids;
}

// Help commands are numbered 4096 + 3 * option + kind, where kind 0 is contents, 1 is search and 2
// is about. Tool boxes are numbered 4224 + option. Bee is option 1, so it gets 4099 and 4100, and
// its tool box is 4225.
TEST(OptionMenus, OneSubmenuPerOptionWithHelpOrAboutAndItsCommandsRun) {
  MenuFixture f;
  const std::string helpFile = zotest::systemPath(f.home.file("bee.hlp"));
  zotest::writeFile(f.home.file("bee.html"), "<html><body><a name=\"index\">Bee</a></body></html>");
  // The setting lists option names separated by commas, and each name is the section holding that
  // option's own entries. Ay still takes index 0 although it gets no submenu, which is why Bee's
  // commands start at 4099.
  FrameCalls::ini["Vekmosaicworks/Options"] = "Ay,Bee";
  FrameCalls::ini["Ay/ETitle"] = "Ay product";  // neither help file nor about box
  FrameCalls::ini["Bee/HelpFile"] = helpFile;
  // The blank before "Help" in the menu comes from the end of this title.
  FrameCalls::ini["Bee/ETitle"] = "Bee product ";
  ZoBuildOptionMenus();
  EXPECT_EQ(ZoOptionCount(), 2);
  // No separator: option 0 has no submenu. The title and the suffix meet without a blank.
  EXPECT_EQ(f.helpItems(), QStringList({"&Help Topics", "Vek &Manual...", "|", "Bee product Help",
                                        "&About Vekmosaicworks..."}));
  QMenu *bee = f.submenu("Bee product Help");
  ASSERT_NE(bee, nullptr);
  EXPECT_EQ(commands(bee), (std::vector<unsigned>{4099, 4100}));
  EXPECT_EQ(bee->actions().at(0)->text(), QString("&Contents"));
  EXPECT_EQ(bee->actions().at(1)->text(), QString("&Search keyword..."));

  f.command(4099);
  // The setting names the .hlp file, but the help window shows the .html of the same name beside
  // it.
  EXPECT_EQ(pf::helpShowing(), f.home.file("bee.html"));
  EXPECT_TRUE(pf::helpIsOpen());
  f.command(4100);
  EXPECT_EQ(pf::helpShowing(), f.home.file("bee.html") + "#index");
  // A command past the table does nothing; option 0's help and tool box are told missing.
  f.notices.texts.clear();
  // With two options, 4102 is 4096 + 3 * 2 and 4226 is 4224 + 2, both the first number past the
  // last option.
  f.command(4102);
  f.command(4226);
  EXPECT_TRUE(f.notices.texts.empty());
  f.command(4096);
  f.command(4224);
  EXPECT_EQ(f.notices.texts, (std::vector<std::string>{"no help file", "no tool box"}));

  // Bee's tool box is a vek file in its directory; its command puts it on the desk top.
  std::filesystem::create_directories(f.home.file("beebox"));
  FrameCalls::ini["Bee/ToolBoxDir"] = zotest::systemPath(f.home.file("beebox"));
  auto *box = new ZoSimpleVek;
  NxRectangle area(10, 10, 80, 60);
  box->create(const_cast<char *>("Box"), &area, 1, NXBORDER_SOLID);
  std::string file = zotest::systemPath(f.home.file("beebox/toolbox.tbx"));
  ASSERT_TRUE(box->save(file.data(), 1, ZO_NATIVE_WRITE));
  box->destroy();
  // Counted after the saved vek is destroyed, so the difference of one comes from the loaded tool
  // box.
  const unsigned before = f.desk->GetSubViews()->Length();
  f.notices.texts.clear();
  f.command(4225);
  EXPECT_TRUE(f.notices.texts.empty());
  EXPECT_EQ(f.desk->GetSubViews()->Length(), before + 1);
}

// Twelve options with overlong titles and help file names are offered, and ten are kept. The table
// must stop there without disturbing the menu or the numbering.
TEST(OptionMenus, AnAboutBoxOptionGetsASeparatorAndTwelveOptionsStayInTheTable) {
  MenuFixture f;
  std::string list;
  const std::string longTitle(300, 'T');
  for (int i = 1; i <= 12; ++i) {
    const std::string name = "Opt" + std::to_string(i);
    list += (i > 1 ? "," : "") + name;
    FrameCalls::ini[name + "/HelpFile"] = std::string(600, 'h') + ".hlp";
    FrameCalls::ini[name + "/AboutBox"] = "NoSuchLibrary.dll";
    FrameCalls::ini[name + "/ETitle"] = longTitle;
  }
  FrameCalls::ini["Vekmosaicworks/Options"] = list;
  ZoBuildOptionMenus();
  EXPECT_EQ(ZoOptionCount(), 10);
  const QStringList items = f.helpItems();
  // Three items stand before the submenus; ten submenus, the added separator and the about item
  // follow, which makes 15 and puts the separator at index 13.
  ASSERT_EQ(items.size(), 3 + 10 + 1 + 1);
  EXPECT_EQ(items.at(13), QString("|"));  // after the submenus, before about
  for (int i = 3; i < 13; ++i) EXPECT_EQ(items.at(i), QString(83, 'T'));  // the title's room, suffix cut off
  QMenu *first = f.help()->actions().at(3)->menu();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(commands(first), (std::vector<unsigned>{4096, 4097, 4098}));
  EXPECT_EQ(first->actions().at(2)->text(), QString("&About..."));
  QMenu *tenth = f.help()->actions().at(12)->menu();
  // The tenth option has index 9, so its numbers start at 4096 + 27 = 4123.
  EXPECT_EQ(commands(tenth), (std::vector<unsigned>{4123, 4124, 4125}));
  int index = 0, kind = 0;
  // 4125 - 4096 is 29, which divides into option 9 and kind 2.
  EXPECT_NE(ZoOptionOfCommand(4125, &index, &kind), nullptr);
  EXPECT_EQ(index, 9);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(ZoOptionOfCommand(4126, &index, &kind), nullptr);  // option 11 is not in the table
  // Ten tool boxes take 4224 to 4233, so this number is one past them.
  EXPECT_EQ(ZoOptionOfCommand(4234, &index, &kind), nullptr);
  // An about box whose library is missing shows nothing, and the modal state is given back.
  f.command(4098);
  EXPECT_EQ(FrameCalls::modalLevel, 0);
  // A deepest level of 1 shows that the modal state was entered before the library was found
  // missing, so the failing path has to leave it again.
  EXPECT_EQ(FrameCalls::modalDeepest, 1);
}

TEST(OptionMenus, AJapaneseUserGetsTheJapaneseTitleAndSuffix) {
  MenuFixture f("jpn");
  FrameCalls::ini["Vekmosaicworks/Options"] = "Bee";
  FrameCalls::ini["Bee/HelpFile"] = "bee.hlp";
  FrameCalls::ini["Bee/ETitle"] = "Bee";
  FrameCalls::ini["Bee/JTitle"] = "\x83\x72\x81\x5b";  // katakana "bi-"
  ZoBuildOptionMenus();
  // The title's bytes arrive in the menu as Unicode. The title ends without a blank, so the one in
  // the middle belongs to the Japanese suffix, unlike the English one.
  EXPECT_EQ(f.helpItems().at(3), QString::fromUtf8("\u30d3\u30fc \u306e\uff8d\uff99\uff8c\uff9f"));
  EXPECT_EQ(f.submenu(f.helpItems().at(3))->actions().at(0)->text(), QString::fromUtf8("\u76ee\u6b21(&C)"));
}

TEST(OptionMenus, NothingInRunTimeModeOrWithoutTheSetting) {
  {
    // The inner scope closes the first desk before the second fixture makes its own. Four items
    // are the untouched menu: two entries, the separator and about.
    MenuFixture f;
    ZoBuildOptionMenus();
    EXPECT_EQ(ZoOptionCount(), 0);
    EXPECT_EQ(f.helpItems().size(), 4);
  }
  MenuFixture f;
  FrameCalls::ini["Vekmosaicworks/Options"] = "Bee";
  FrameCalls::ini["Bee/HelpFile"] = "bee.hlp";
  f.env()->SetRunTimeMode(1);
  ZoBuildOptionMenus();
  EXPECT_EQ(ZoOptionCount(), 0);
  EXPECT_EQ(f.helpItems().size(), 4);
  f.env()->SetRunTimeMode(0);
}

// The test library reports through an environment variable, which tells whether its about box ran.
// The cases differ in the library's name and in the directory taken as the installation.
TEST(AboutBox, TheDesktopsOwnAndOptionLibrariesFromTheInstallationOnly) {
  MenuFixture f;
  FrameCalls::aboutBoxes = 0;
  f.command(87);
  EXPECT_EQ(FrameCalls::aboutBoxes, 1);
  EXPECT_EQ(FrameCalls::modalDeepest, 1);
  EXPECT_EQ(FrameCalls::modalLevel, 0);

  const std::string plugins = zotest::systemPath(ZO_TEST_PLUGIN_DIR);
  FrameCalls::ini["Vekmosaicworks/Options"] = "Inside,Outside,Bare";
  FrameCalls::ini["Inside/AboutBox"] = "TestAbout.dll";
  FrameCalls::ini["Outside/AboutBox"] = plugins + "\\TestAbout.dll";
  FrameCalls::ini["Bare/AboutBox"] = "TestClock.dll";  // no about box export
  ZoBuildOptionMenus();
  ASSERT_EQ(ZoOptionCount(), 3);
  // Cleared first, so a value left in the environment is not taken for a shown box.
  unsetenv("ZO_TEST_ABOUT_SHOWN");
  // A library named by a full path outside the installation is never loaded.
  FrameCalls::installDirectory = f.homeDir();
  // Option 1 names the library by full path while the installation is the home directory, so the
  // path lies outside it.
  NxAboutBox(1);
  EXPECT_EQ(std::getenv("ZO_TEST_ABOUT_SHOWN"), nullptr);
  FrameCalls::installDirectory = plugins;
  // Option 2 names a library that lies inside the installation now, but has no about box to call.
  NxAboutBox(2);
  EXPECT_EQ(std::getenv("ZO_TEST_ABOUT_SHOWN"), nullptr);
  // Kind 2 of option 0: the bare file name is looked up in the installation directory, which now
  // holds the library.
  f.command(4096 + 2);
  EXPECT_NE(std::getenv("ZO_TEST_ABOUT_SHOWN"), nullptr);
  EXPECT_EQ(FrameCalls::modalLevel, 0);
  EXPECT_EQ(NxSetTimerStop(0), 0);
  unsetenv("ZO_TEST_ABOUT_SHOWN");
}

TEST(StartupPicture, ShowsTheBitmapWithItsTwoLinesCentredUntilItEnds) {
  ServiceFixture k;
  StartProfile();
  QWidget *picture = nullptr;
  // StartProfile hands back no window, so the picture is recognised by being visible and 320 by
  // 320 in size.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->size() == QSize(320, 320)) picture = w;
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->windowFlags() & Qt::WindowStaysOnTopHint);
  const QRect screen = picture->screen()->geometry();
  EXPECT_EQ(picture->geometry().center(), screen.center());
  // The event loop needs a moment to paint before the window is grabbed.
  QTest::qWait(20);
  const QImage shown = picture->grab().toImage();
  // The picture's light text lines over its dark band at (5, 250) and (5, 300).
  auto lightPixels = [&](int top) {
    int n = 0;
    for (int y = top; y < top + 16; ++y)
      for (int x = 5; x < 200; ++x)
        if (qGray(shown.pixel(x, y)) > 200) ++n;
    return n;
  };
  EXPECT_GT(lightPixels(250), 20);
  EXPECT_GT(lightPixels(300), 20);
  EXPECT_LT(qGray(shown.pixel(300, 20)), 100);  // the picture itself
  // The pointer turns null if the widget is deleted, so the check after EndProfile can accept a
  // deleted picture as well as a hidden one without touching freed memory.
  QPointer<QWidget> gone(picture);
  EndProfile();
  QTest::qWait(10);
  EXPECT_TRUE(gone.isNull() || !gone->isVisible());
  EndProfile();  // a second end finds nothing
}

class DocVek : public ZoSimpleVek {
 public:
  // The manual is looked up by this name: the table maps ZoTestDoc to DocLib, which becomes the
  // file name of the manual and the sample.
  const char *get_class_name() override { return "ZoTestDoc"; }
};

TEST(Manuals, FoundAlongTheManualPathOrInTheInstallation) {
  MenuFixture f;
  zotest::writeFile(f.home.file("nametab.lst"), "ZoTestDoc \"DocLib\" \"Doc\"\n");
  // The fixture has already set the kernel up without arguments; this second call adds the manual
  // path. The directory itself is made afterwards.
  ASSERT_TRUE(f.setUp({"-ZOMANPATH", zotest::systemPath(f.home.file("man"))}));
  std::filesystem::create_directories(f.home.file("man"));
  std::filesystem::create_directories(f.home.path() + "/system/manvek");

  auto *plain = new ZoSimpleVek;
  EXPECT_FALSE(OpenVekManual(plain));  // a class without a name-table line
  EXPECT_FALSE(OpenVekManual(nullptr));
  EXPECT_FALSE(OpenManual(nullptr));
  DocVek doc;
  EXPECT_FALSE(OpenVekManual(&doc));  // no file yet
  zotest::writeFile(f.home.path() + "/system/manvek/DocLib.hlp", "");
  zotest::writeFile(f.home.path() + "/system/manvek/DocLib.html", "<p>installed</p>");
  // The man directory exists but is still empty, so the search falls through to the installation.
  ASSERT_TRUE(OpenVekManual(&doc));
  EXPECT_EQ(pf::helpShowing(), f.home.path() + "/system/manvek/DocLib.html");
  zotest::writeFile(f.home.file("man/DocLib.hlp"), "");
  zotest::writeFile(f.home.file("man/DocLib.html"), "<p>on the path</p>");
  // Both places now hold a manual, and the one on the path must win.
  ASSERT_TRUE(OpenVekManual(&doc));
  EXPECT_EQ(pf::helpShowing(), f.home.file("man/DocLib.html"));

  // The sample is a vek file; loading it shows its veks on the desk top.
  EXPECT_FALSE(OpenVekSample(&doc));
  auto *sample = new ZoSimpleVek;
  NxRectangle area(10, 10, 80, 60);
  sample->create(const_cast<char *>("Sample"), &area, 1, NXBORDER_SOLID);
  std::string file = zotest::systemPath(f.home.file("man/DocLib.spl"));
  ASSERT_TRUE(sample->save(file.data(), 1, ZO_NATIVE_WRITE));
  sample->destroy();
  // Taken after the saved vek is destroyed, so the one added view is the loaded sample.
  const unsigned before = f.desk->GetSubViews()->Length();
  EXPECT_TRUE(OpenVekSample(&doc));
  EXPECT_EQ(f.desk->GetSubViews()->Length(), before + 1);
  // The vek menu's commands tell when there is none.
  f.notices.texts.clear();
  // The plain vek's class has no line in the name table, so command 86 finds no manual and 88 no
  // sample.
  plain->call_menu_action(86);
  plain->call_menu_action(88);
  EXPECT_EQ(f.notices.texts, (std::vector<std::string>{"no manual", "no sample"}));
  // This vek was never created on the desk, so it is deleted directly instead of through destroy.
  delete plain;
}

}  // namespace
