// What the authoring dialogs share: the string table, the help file and the
// popup help per control, the "What's This?" menu, and the window list.
#include "desktop/DesktopSettings.h"
#include "platform/help/help.h"
#include "platform/registry/registry.h"
#include "tests/dialogs/authoring/support.h"
#include "tests/support/test_util.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <fstream>

namespace {
using namespace zoask;

// The product's help directory setting, as the installation writes it.
struct HelpSetting {
  explicit HelpSetting(const std::string &directory) {
    pf::registryWriteString(pf::RegistryRoot::LocalMachine, key().c_str(), "SysHelpPath", directory);
  }
  ~HelpSetting() { pf::registryDeleteValue(pf::RegistryRoot::LocalMachine, key().c_str(), "SysHelpPath"); }
  static std::string key() { return std::string(kProductKey) + "INI\\Vekmosaicworks"; }
};

TEST(AskerSupport, StringTableInBothLanguages) {
  std::string text;
  EXPECT_TRUE(zoasker::LoadString(8, &text));
  EXPECT_EQ(text, "The same connection already exists.");
  EXPECT_FALSE(zoasker::LoadString(99, &text));
  {
    zotest::EnvScope scope("ZO_LANGUAGE", "jpn");
    pf::resetLanguage();
    ASSERT_TRUE(zoasker::LoadString(8, &text));
    EXPECT_EQ(pf::toUtf8(text), "同じ結合が既に存在します");
    ASSERT_TRUE(zoasker::LoadString(2, &text));
    EXPECT_EQ(text, "9");
  }
  pf::resetLanguage();
}

TEST(AskerSupport, HelpFileFollowsTheSetting) {
  EXPECT_EQ(zoasker::HelpFilePath(), "");
  EXPECT_FALSE(zoasker::PopupHelp(1025));
  {
    HelpSetting with("C:\\zo\\help\\");
    EXPECT_EQ(zoasker::HelpFilePath(), "C:\\zo\\help\\Zokasker.hlp");
  }
  HelpSetting without("C:\\zo\\help");
  EXPECT_EQ(zoasker::HelpFilePath(), "C:\\zo\\help\\Zokasker.hlp");
}

// Right-clicks a control of the Connect dialog and chooses "What's This?"
// when a menu comes up; the menu's entries, or none.
QStringList rightClick(int id) {
  Tree t;
  Vek *top = t.shown("top");
  Vek *v = t.shown("v", top);
  v->set_output(N("number"));
  ZoCommonDialogConnect c(v, 1);
  QStringList entries;
  whenModal([&](QWidget *d) {
    QWidget *target = control(d, id);
    // Beside the control's children, on its own frame.
    const QPoint at = target->mapTo(d, QPoint(3, target->height() / 2));
    QTimer::singleShot(50, [&] {
      if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        for (QAction *a : menu->actions()) entries << a->text();
        menu->actions().front()->trigger();
        menu->close();
      }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, d->mapToGlobal(at));
    QApplication::sendEvent(d, &event);
    click(d, 1030);
  });
  c.Popup(nullptr);
  return entries;
}

TEST(AskerSupport, WhatsThisShowsThePopupHelpOfTheControl) {
  zotest::TempDir dir;
  std::ofstream(dir.file("Zokasker.html")) << "<html><body><a name=\"1025\">Slot list</a></body></html>";
  std::string system = dir.path();
  for (char &ch : system)
    if (ch == '/') ch = '\\';
  HelpSetting setting(system);

  EXPECT_EQ(rightClick(1025), QStringList({"&What's This?"}));
  EXPECT_EQ(pf::helpShowing(), dir.file("Zokasker.html") + "#1025");
  pf::helpClose();
  // Group boxes have neither help nor a menu.
  EXPECT_TRUE(rightClick(1021).isEmpty());
  EXPECT_FALSE(pf::helpIsOpen());
}

// Tool windows as the inspector and the connection editor libraries list
// them to the tools facade.
std::vector<QWidget *> inspectors, editors;

}  // namespace

extern "C" {
int inspectorGetInspectorCount() { return static_cast<int>(inspectors.size()); }
QWidget *inspectorGetInspector(int i) {
  return i >= 0 && i < static_cast<int>(inspectors.size()) ? inspectors[static_cast<std::size_t>(i)] : nullptr;
}
int connectorGetConnectorCount() { return static_cast<int>(editors.size()); }
QWidget *connectorGetConnector(int i) {
  return i >= 0 && i < static_cast<int>(editors.size()) ? editors[static_cast<std::size_t>(i)] : nullptr;
}
}

namespace {

TEST(WindowList, ListsTheToolsPreselectsTheCallerAndActivatesTheChoice) {
  QWidget a, b, e;
  a.setWindowTitle("Inspector 1");
  b.setWindowTitle("Inspector 2");
  e.setWindowTitle("Connection Editor");
  for (QWidget *w : {&a, &b, &e}) w->show();
  inspectors = {&a, &b};
  editors = {&e};
  QStringList listed;
  int preselected = -1;
  whenModal([&](QWidget *d) {
    listed = items(d, 1131);
    preselected = control<QListWidget>(d, 1131)->currentRow();
    pick(d, 1131, 0);
    click(d, 1132);
  });
  EXPECT_EQ(DlgNewWindow(&e), 1);
  EXPECT_EQ(listed, QStringList({"Inspector 1", "Inspector 2", "Connection Editor"}));
  EXPECT_EQ(preselected, 2);
  EXPECT_TRUE(zotest::waitUntil([&] { return QApplication::activeWindow() == &a; }));
  inspectors.clear();
  editors.clear();
}

TEST(WindowList, WithoutToolsOkDoesNothingAndCancelAnswersZero) {
  bool openAfterOk = false;
  whenModal([&](QWidget *d) {
    click(d, 1132);
    openAfterOk = d->isVisible();
    click(d, 1133);
  });
  EXPECT_EQ(DlgNewWindow(nullptr), 0);
  EXPECT_TRUE(openAfterOk);
}

}  // namespace
