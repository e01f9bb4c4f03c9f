// The Connect dialog answered by clicking its controls: the lists it shows,
// what Connect, Not Connect and Cancel give back, the loop refusal, and the
// propagation dialog behind "Control flow...".
#include "tests/dialogs/authoring/support.h"
#include "tests/support/test_util.h"

namespace {
using namespace zoask;

// Drives ZoCommonDialogConnect while it is modal. A test hands whenModal a callback before it
// calls Popup, and the callback finds controls by these ids, clicks them and must end by closing
// the dialog so that Popup can return. What the callback sees is copied into locals and checked
// afterwards, together with the dialog object's getters. The fixture's veks form a chain, dial
// inside panel inside top, and dial is the one being connected.
enum : int {
  kOwnName = 1019,
  kOutput = 1020,
  kAncestors = 1023,
  kSlots = 1025,
  kConnect = 1029,
  kNotConnect = 1026,
  kCancel = 1030,
  kControlFlow = 1027,
};

struct ConnectDialog : ::testing::Test {
  // The tree has to stay the first member: the initialisers below use it in order of declaration,
  // and panel needs top just as dial needs panel.
  Tree t;
  Vek *top = t.shown("top");
  Vek *panel = t.shown("panel", top);
  Vek *v = t.shown("dial", panel);
  void SetUp() override { ASSERT_TRUE(v->set_output(N("number"))); }
};

TEST_F(ConnectDialog, ListsAncestorsAndFittingSlotsAndConnectsTheChoice) {
  ZoCommonDialogConnect c(v, 1);
  QStringList ancestors, parentSlots, topSlots;
  QString own, output;
  bool connectAtFirst = true, connectAfterPick = false;
  whenModal([&](QWidget *d) {
    own = control<QLineEdit>(d, kOwnName)->text();
    output = control<QLineEdit>(d, kOutput)->text();
    ancestors = items(d, kAncestors);
    parentSlots = items(d, kSlots);
    // An ancestor is selected from the start but no slot is, and Connect stays disabled until both
    // are chosen.
    connectAtFirst = enabled(d, kConnect);
    // Ancestors run from the nearest outwards, so row 1 is top. Picking it fills the slot list
    // anew, which is why the slot is picked afterwards.
    pick(d, kAncestors, 1);
    topSlots = items(d, kSlots);
    pick(d, kSlots, 0);
    connectAfterPick = enabled(d, kConnect);
    click(d, kConnect);
  });
  EXPECT_TRUE(c.Popup(nullptr));
  EXPECT_EQ(own, "dial");
  EXPECT_EQ(output, "number(NUMBER)");
  EXPECT_EQ(ancestors, QStringList({"panel", "top"}));
  // A number output fits number and command slots only, in slot order.
  EXPECT_EQ(parentSlots, QStringList({"number(NUMBER)", "go(COMMAND)"}));
  EXPECT_EQ(topSlots, parentSlots);
  EXPECT_FALSE(connectAtFirst);
  EXPECT_TRUE(connectAfterPick);
  EXPECT_EQ(c.GetConnectToVek(), top);
  EXPECT_EQ(c.GetConnectToSlot(), top->get_model()->get_slot(N("number")));
  EXPECT_FALSE(c.GetIsNotConnect());
  // The dialog connects nothing itself.
  EXPECT_EQ(v->get_datalink_parent(), nullptr);
}

TEST_F(ConnectDialog, ShowsTheCurrentConnectionAndAcceptsItAgain) {
  ASSERT_TRUE(v->connect(top, N("go")));
  ZoCommonDialogConnect c(v, 1);
  int ancestorRow = -1, slotRow = -1;
  whenModal([&](QWidget *d) {
    ancestorRow = control<QListWidget>(d, kAncestors)->currentRow();
    slotRow = control<QListWidget>(d, kSlots)->currentRow();
    // The same connection is not checked for a loop.
    QTest::keyClick(control(d, kSlots), Qt::Key_Return);
  });
  EXPECT_TRUE(c.Popup(nullptr));
  EXPECT_EQ(ancestorRow, 1);
  // The rows follow from the lists: top is second in panel, top, and go is second in number, go.
  EXPECT_EQ(slotRow, 1);
  EXPECT_EQ(c.GetConnectToVek(), top);
}

// How each way out of the dialog answers.
TEST_F(ConnectDialog, NotConnectCancelAndEscape) {
  struct Case {
    const char *name;
    // Passed as the constructor's second argument; 0 disables the Not Connect button, as the last
    // case shows.
    char offer;
    std::function<void(QWidget *)> leave;
    char notConnect;
    bool notConnectEnabled;
  };
  const Case cases[] = {
      {"not connect", 1, [](QWidget *d) { click(d, kNotConnect); }, 1, true},
      {"cancel", 1, [](QWidget *d) { click(d, kCancel); }, 0, true},
      {"escape", 1, [](QWidget *d) { QTest::keyClick(d, Qt::Key_Escape); }, 0, true},
      {"close box", 0, [](QWidget *d) { d->close(); }, 0, false},
  };
  for (const Case &k : cases) {
    ZoCommonDialogConnect c(v, k.offer);
    // The flag starts as the opposite of the expected answer, 0 where 1 is expected and 1 where 0
    // is, so a dialog that left it alone would fail.
    c.SetIsNotConnect(k.notConnect ? 0 : 1);  // the dialog sets it either way
    bool offered = false;
    whenModal([&](QWidget *d) {
      offered = enabled(d, kNotConnect);
      // A slot is chosen first, so the null vek checked below proves that leaving this way
      // discards the choice.
      pick(d, kSlots, 0);
      k.leave(d);
    });
    // Popup answers false for Not Connect as well as for cancelling; a caller can tell them apart
    // only by GetIsNotConnect.
    EXPECT_FALSE(c.Popup(nullptr)) << k.name;
    EXPECT_EQ(c.GetIsNotConnect(), k.notConnect) << k.name;
    EXPECT_EQ(offered, k.notConnectEnabled) << k.name;
    EXPECT_EQ(c.GetConnectToVek(), nullptr) << k.name;
  }
}

TEST_F(ConnectDialog, RefusesAChoiceThatClosesALoopAndStaysOpen) {
  // A vek of the same model already feeds the panel's number slot.
  Vek *sibling = t.twin(v, panel);
  ASSERT_TRUE(sibling->connect(panel, N("number")));
  ZoCommonDialogConnect c(v, 1);
  BoxCatcher box;
  bool stillOpen = false;
  whenModal([&](QWidget *d) {
    // Row 0 under panel is its number slot, the very one the sibling feeds.
    pick(d, kSlots, 0);
    // The message box comes up inside the click, so the catcher must be armed before it.
    box.arm();
    click(d, kConnect);
    stillOpen = d->isVisible();
    click(d, kCancel);
  });
  EXPECT_FALSE(c.Popup(nullptr));
  EXPECT_EQ(box.text, "The same connection already exists.");
  EXPECT_EQ(box.caption, "Vekmosaicworks");
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(c.GetConnectToVek(), nullptr);
}

TEST_F(ConnectDialog, ProtectedAncestorOffersNoSlots) {
  // The protection works per ancestor: it disables the slot list and Connect while panel is
  // selected, and moving to top enables the list again.
  ASSERT_TRUE(panel->set_protection(128));
  ZoCommonDialogConnect c(v, 1);
  bool slotsAtPanel = true, connectAtPanel = true, slotsAtTop = false;
  whenModal([&](QWidget *d) {
    slotsAtPanel = enabled(d, kSlots);
    connectAtPanel = enabled(d, kConnect);
    pick(d, kAncestors, 1);
    slotsAtTop = enabled(d, kSlots);
    click(d, kCancel);
  });
  EXPECT_FALSE(c.Popup(nullptr));
  EXPECT_FALSE(slotsAtPanel);
  EXPECT_FALSE(connectAtPanel);
  EXPECT_TRUE(slotsAtTop);
}

TEST_F(ConnectDialog, ObjectOutputListsOnlyObjectsThatAcceptIt) {
  ASSERT_TRUE(v->set_output(N("shape")));
  ZoCommonDialogConnect c(v, 1);
  QStringList fitting;
  QString output;
  whenModal([&](QWidget *d) {
    fitting = items(d, kSlots);
    output = control<QLineEdit>(d, kOutput)->text();
    click(d, kCancel);
  });
  c.Popup(nullptr);
  EXPECT_EQ(output, "shape(SHAPE)");
  // The command slot go is listed for a shape just as it was for a number, while the number slot
  // drops out because its type differs.
  EXPECT_EQ(fitting, QStringList({"go(COMMAND)", "shape(SHAPE)"}));
}

TEST(ConnectDialogEdges, DeskTopVekWithoutOutputOrAncestors) {
  Tree t;
  Vek *alone = t.shown("alone");
  // The output is set, so the empty lists come from the missing ancestors alone. Not Connect
  // remains usable even then.
  ASSERT_TRUE(alone->set_output(N("number")));
  ZoCommonDialogConnect lone(alone, 1);
  QStringList ancestors, fitting;
  bool connect = true;
  whenModal([&](QWidget *d) {
    ancestors = items(d, kAncestors);
    fitting = items(d, kSlots);
    connect = enabled(d, kConnect);
    click(d, kNotConnect);
  });
  EXPECT_FALSE(lone.Popup(nullptr));
  EXPECT_TRUE(ancestors.isEmpty());
  EXPECT_TRUE(fitting.isEmpty());
  EXPECT_FALSE(connect);
  EXPECT_TRUE(lone.GetIsNotConnect());

  // Without a vek there is no dialog at all.
  ZoCommonDialogConnect none(1);
  // No callback is waiting here, so a dialog that did open would have nobody to close it.
  EXPECT_FALSE(none.Popup(nullptr));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ConnectDialog, ControlFlowEditsTheFlagsThatThePopupGivesBack) {
  v->set_propagation_control(0x3f);
  ZoCommonDialogConnect c(v, 1);
  QString top, bottom;
  whenModal([&](QWidget *d) {
    // The inner callback is registered before the click on Control flow, because that click opens
    // the second modal dialog and comes back only once it is closed.
    whenModal([&](QWidget *p) {
      top = control<QLabel>(p, 1126)->text();
      bottom = control<QLabel>(p, 1125)->text();
      click(p, 1054);  // the vek's set to its parent: off
      click(p, 1031);
    });
    click(d, kControlFlow);
    // The flags chosen stay even when the dialog is cancelled.
    click(d, kCancel);
  });
  EXPECT_FALSE(c.Popup(nullptr));
  EXPECT_EQ(top, "MySelf");
  EXPECT_EQ(bottom, "My Parent Vek");
  // Switching the arrow off clears the lowest bit, 0x3f to 0x3e. The cast keeps a flag byte with
  // its top bit set from turning negative in the comparison.
  EXPECT_EQ(static_cast<unsigned char>(c.GetPropagationFlag()), 0x3eu);
  // The vek still has its old flags: the dialog only hands the new ones back, and storing them is
  // left to the caller.
  EXPECT_EQ(static_cast<unsigned char>(v->get_propagation_control()), 0x3fu);
}

TEST_F(ConnectDialog, JapaneseCaptions) {
  zotest::EnvScope language("ZO_LANGUAGE", "jpn");
  // The reset follows the change of ZO_LANGUAGE and precedes Popup, so that the captions are taken
  // in the new language.
  pf::resetLanguage();
  ZoCommonDialogConnect c(v, 1);
  QString title, connect, notConnect;
  whenModal([&](QWidget *d) {
    title = d->windowTitle();
    connect = control<QAbstractButton>(d, kConnect)->text();
    notConnect = control<QAbstractButton>(d, kNotConnect)->text();
    click(d, kCancel);
  });
  c.Popup(nullptr);
  EXPECT_EQ(title, QString::fromUtf8("結合"));
  EXPECT_EQ(connect, QString::fromUtf8("結合する(&C)"));
  EXPECT_EQ(notConnect, QString::fromUtf8("結合しない(&N)"));
  // Reset again so that Japanese does not carry over into later tests.
  pf::resetLanguage();
}

}  // namespace
