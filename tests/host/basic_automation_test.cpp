// A BASIC vek in the running product drives automation objects: typing into
// an entry connected to its slot runs its action, which shows a desktop
// notification through the session bus (a private bus, with the test
// service standing in for the notification daemon).
#include "tests/host/script_vek_desktop.h"
#include "tests/platform/automation/automation_support.h"

#include <gtest/gtest.h>

namespace {

using zotest::N;

struct NotifyingDesktop : zotest::ScriptVekDesktop {
  static void SetUpTestSuite() {
    ScriptVekDesktop::SetUpTestSuite();
    bus_.start();
  }
  static void TearDownTestSuite() { bus_.stop(); }
  static zotest::PrivateBus bus_;
};

zotest::PrivateBus NotifyingDesktop::bus_;

TEST_F(NotifyingDesktop, AnActionShowsANotification) {
  zotest::TestHome::get().setUserClasses(
      "[ZoTest.Bus]\nBus=session\nService=org.vekmosaicworks.ZoTest\nPath=/zotest/Thing\n"
      "Interface=org.vekmosaicworks.ZoTest.Thing\nTimeout=5000\n"
      // As the installation registers it; the desktop of the test has a home of its own.
      "[Desktop.Notifications]\nBus=session\nService=org.freedesktop.Notifications\n"
      "Path=/org/freedesktop/Notifications\nInterface=org.freedesktop.Notifications\n");
  ZoSimpleVek *vek = create("ZoBasicLanguageVek", QPoint(40, 40), QPoint(440, 300));
  ASSERT_NE(vek, nullptr);
  char *program = N("slot Number x\nslot Number y\nDim n As Object\n"
                    "action x()\nSet n = CreateObject(\"Desktop.Notifications\")\n"
                    "n.Notify \"Zo\", 0, \"\", \"Count\", \"Body\", , , 5000\ny = x + 1\nEnd action\n");
  ASSERT_TRUE(vek->get_model()->set_value(N("program"), &program));
  ASSERT_EQ(number(vek, "errno"), 0) << *static_cast<char **>(vek->get_model()->get_value(N("errmsg")));
  ZoSimpleVek *in = create("ZoTestNumberEntry", QPoint(60, 60), QPoint(260, 92));
  ASSERT_TRUE(in && in->connect(vek, N("x")));
  // The test service runs (and so answers for the notification daemon).
  pf::OleInitialize(nullptr);
  pf::IDispatch *d = nullptr;
  ASSERT_EQ(zotest::create(u"ZoTest.Bus", &d), pf::S_OK);
  boxes.texts.clear();
  type(in, "3");
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front().toStdString();
  EXPECT_EQ(number(vek, "y"), 4);
  // What the daemon was shown.
  zotest::Var seen;
  ASSERT_EQ(zotest::get(d, u"LastNotification", &seen), pf::S_OK);
  EXPECT_EQ(zotest::utf8(seen.text()), "Zo|0||Count|Body|0|0|5000");
  d->Release();
  pf::OleUninitialize();
}

}  // namespace
