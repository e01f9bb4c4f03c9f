// The detail sections of the generator's documents: a composition made here
// (slots of every value type, paste and line connections, a shared copy, an
// icon) written by the detail form and compared with the expected text.
#include "tests/host/host_desk.h"

#include "dialogs/authoring/ZoAskerSupport.h"
#include "kernel/Zokheart.h"
#include "platform/file/pathmap.h"
#include "tests/support/test_util.h"
#include "tools/docgen/CDocDlg.h"
#include "tools/docgen/ZoDocData.h"
#include "tools/docgen/ZoDocEnv.h"
#include "tools/docgen/ZoDocForm.h"
#include "tools/docgen/ZoDocOutput.h"
#include "tools/docgen/Zokscribe.h"
#include "wrapper/NxFont.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdio>
#include <memory>
#include <map>

namespace {

// The kernel calls used here take char *, so a literal has to lose its const. Nothing may write
// through the result, because changing a string literal is undefined behaviour.
char *N(const char *s) { return const_cast<char *>(s); }

// A model with one slot for each kind of value the slot section must print. The slots hold the
// addresses of these fields, so a test may set a value through its slot or write the field
// directly; the report shows either.
class PanelModel : public ZoSimpleModel {
 public:
  double number = 0;
  char *text = nullptr;
  char flag = 1;
  ZoDictionary *table = nullptr;
  // The expected texts show nothing after "count(INT) = " although this holds 5, so the slot pins
  // down how an INT slot is listed, not its value.
  int count = 5;
  // The model owns both pointers: text must come from new[] and table from new. A test that
  // assigns table hands the dictionary over and must not delete it. Null is fine for both, as
  // delete ignores it.
  ~PanelModel() override {
    delete[] text;
    delete table;
  }
  // A slot action receives the address of the value: a double here, a char * variable in set_text,
  // a single char in set_flag. The new value is stored before update_slot is called, so whatever
  // reads the slot from there finds it in place.
  void set_number(void *v) {
    number = *static_cast<double *>(v);
    update_slot(N("number"));
  }
  void set_text(void *v) {
    // The destructor frees text with delete[], so the field must hold an array of its own and not
    // the caller's pointer, which in these tests is a string literal.
    SetNewString(&text, *static_cast<char **>(v));
    update_slot(N("text"));
  }
  void set_flag(void *v) { flag = *static_cast<char *>(v); }
  // Empty on purpose of the command slot: it needs an action to point to, but the documents list
  // the command without running it for a result.
  void go(void *) {}

 protected:
  // The slot section lists the slots in the order they are added here, so moving a line changes
  // the expected texts. number comes first and is the starred output slot of a panel on which
  // set_output was not called.
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&PanelModel::set_number)));
    add_slot(new ZoSlot(N("text"), ZO_STRING, &text, static_cast<ZoSlotAction>(&PanelModel::set_text)));
    add_slot(new ZoSlot(N("flag"), ZO_BOOLEAN, &flag, static_cast<ZoSlotAction>(&PanelModel::set_flag)));
    add_slot(new ZoSlot(N("table"), ZO_DICTIONARY, &table, nullptr));
    // A command has no storage, hence the null address; it is listed without " = ".
    add_slot(new ZoSlot(N("go"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&PanelModel::go)));
    add_slot(new ZoSlot(N("count"), ZO_INT, &count, nullptr));
  }
};

// Leaves the class name alone, which is why the expected texts call these veks "Vek". get_font
// lends a pointer that the panel keeps owning, and gives null until a test fills font.
class Panel : public ZoSimpleVek {
 public:
  std::unique_ptr<NxFont> font;
  NxFont *get_font() override { return font.get(); }

 protected:
  ZoSimpleModel *default_model() override { return new PanelModel; }
};

// Holds the settings that both document helpers run with. env keeps what a test has set from one
// call to the next, while googletest builds a new fixture, and so a new env, for each test.
struct Sections : zotest::HostDesk {
  zotest::TempDir out;
  ZoDocEnv env;
  // The mode is a global, so it is taken when the fixture is built, before the test body, and put
  // back in TearDown. Without that, a layout chosen in one test would carry over into the next.
  int savedMode = g_docCompatMode;
  void TearDown() override {
    g_docCompatMode = savedMode;
    HostDesk::TearDown();
  }

  // With a parent, x and y are relative to it, while the report gives desk positions: meter at
  // (10,20) on board at (20,30) is printed as Position(30,50).
  Panel *made(const char *name, int x, int y, ZoSimpleVek *parent) {
    auto *v = new Panel;
    NxRectangle area(x, y, 100, 50);
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
    v->set_own_name(N(name));
    v->show();
    if (parent) {
      EXPECT_TRUE(v->paste(parent, x, y));
    }
    return v;
  }
  // The cast is unchecked, so pass only veks whose model is a PanelModel.
  static PanelModel *model(ZoSimpleVek *v) { return static_cast<PanelModel *>(v->get_model()); }

  // The detail document of the veks, in the current layout.
  std::string detail(std::initializer_list<ZoSimpleVek *> veks, int options = 0, bool statistics = false) {
    // Declared before owner, so it is destroyed after the dialog that was given its address. The
    // order of the veks is the order of their blocks in the document.
    ZoVekList list;
    for (ZoSimpleVek *v : veks) list.append(v);
    const std::string path = out.file("detail.txt");
    // Removing the file first means that the text read back was written by this run and not left
    // by an earlier call.
    std::remove(path.c_str());
    // The detail form and the statistics form exclude each other: statistics false sets them to 1
    // and 0, true to 0 and 1. Of options, just bit 0 counts, for the child information.
    env.SetTypeOfDetail(statistics ? 0 : 1), env.SetTypeOfList(0), env.SetInformationChild(options & 1);
    env.SetTypeOfOtherStyle(statistics ? 1 : 0);
    // The generator's own window runs it, with these settings.
    CDocDlg owner(frame);
    owner.SetSettings(&env);
    owner.SetVekList(&list);
    EXPECT_TRUE(owner.Create());
    qobject_cast<QComboBox *>(zoasker::FindControl(&owner, 1145))->setEditText(QString::fromStdString(pf::toSystemPath(path)));
    // The file is read straight after this call, so the whole document has to be written before
    // OnOK returns.
    owner.OnOK();
    std::string text = zotest::readText(path), lf;
    // Dropping CR lets the expected texts be plain raw strings with LF line ends.
    for (char c : text)
      if (c != '\r') lf += c;
    return lf;
  }

  // The same in the V3.0 layout (settings of the older format, one column
  // of the given width), run by the generation driver.
  std::string detailV30(std::initializer_list<ZoSimpleVek *> veks, int width = 100) {
    ZoVekList list;
    for (ZoSimpleVek *v : veks) list.append(v);
    const std::string path = out.file("v30.txt");
    std::remove(path.c_str());
    // The version is emptied here in the settings and once more in the window's own field after
    // Create, so that both agree when OnOK runs.
    env.SetVersion("");
    env.SetTypeOfDetail(1), env.SetTypeOfList(0), env.SetOneColumn(1), env.SetTwoColumns(0);
    env.SetLineLength(width), env.SetPageLength(40);
    env.SetFilename(pf::toSystemPath(path).c_str());
    CDocDlg owner(frame);
    owner.SetSettings(&env);
    owner.SetVekList(&list);
    EXPECT_TRUE(owner.Create());
    // Settings read from an older file leave the version empty.
    qobject_cast<QLineEdit *>(zoasker::FindControl(&owner, 1076))->setText(QString());
    qobject_cast<QComboBox *>(zoasker::FindControl(&owner, 1145))->setEditText(QString::fromStdString(pf::toSystemPath(path)));
    owner.OnOK();
    std::string text = zotest::readText(path), lf;
    for (char c : text)
      if (c != '\r') lf += c;
    return lf;
  }

  // {name} in the pattern becomes the vek's creation id in ten digits.
  static std::string ids(std::string text, const std::map<std::string, ZoSimpleVek *> &veks) {
    for (const auto &[name, v] : veks) {
      // Ten digits hold the largest 32-bit unsigned value, 4294967295, and leave room for the
      // closing null; an id of 42 becomes 0000000042.
      char id[16];
      std::snprintf(id, sizeof id, "%010u", static_cast<unsigned>(v->GetCreateVekID()));
      const std::string key = "{" + name + "}";
      // The search restarts at the beginning after each replacement. It ends because the digits
      // put in contain no braces, so each pass removes one key.
      for (std::size_t p; (p = text.find(key)) != std::string::npos;) text.replace(p, key.size(), id);
    }
    return text;
  }
  // Turns items on and leaves the others as they are; an item that is on by default must be
  // cleared with SetItem(i, 0).
  void items(std::initializer_list<int> on) {
    for (int i : on) env.SetItem(i, 1);
  }
};

TEST_F(Sections, EverySectionOfAConnectedVek) {
  Panel *board = made("board", 20, 30, nullptr);
  Panel *meter = made("meter", 10, 20, board);
  // connect names the slot at the other end only; meter's own end is its output slot. Choosing
  // text here also moves the star in the report from number to text.
  ASSERT_TRUE(meter->set_output(N("text")));
  ASSERT_TRUE(meter->connect(board, N("text")));
  char *two = N("first\nsecond");
  meter->get_model()->set_value(N("text"), &two);
  // Written straight into the field, so neither set_number nor update_slot runs.
  model(meter)->number = 2.5;
  ZoDictionary *inner = new ZoDictionary;
  inner->atPut(N("x"), 1.0);
  model(meter)->table = new ZoDictionary;
  model(meter)->table->atPut(N("name"), N("a\nb"));
  model(meter)->table->atPut(N("sub"), inner);
  // inner is deleted before the document is made, yet its ("x",1) is expected in the text, so the
  // table must hold a copy of its own.
  delete inner;
  meter->set_vek_memo(N("one\ntwo"));
  // The expected text stars Paste and Move for this mask.
  meter->set_protection(1 | 512);
  // With all four low bits set, the four "Unable" boxes of the control flow stay empty.
  meter->set_propagation_control(0x0f);
  env.SetItem(kAttr, 1), env.SetItem(kSlot, 1), env.SetItem(kConnect, 1);
  // The window's page sets the hidden items from their visible masters.
  items({kBasicFile, kBasicMemo, kBasicGroup, kBasicSharedcopy, kBasicIconAndDisplay, kAttrGeometry, kAttrFrame,
         kAttrColor, kAttrProtect, kSlotName, kSlotType, kSlotValue, kSlotDictionary, kMySlot, kConnectVek,
         kConnectType, kConnectSlot, kConnectPropagation});
  env.SetSlotLNumber(3);
  const std::string text = detail({meter});
  EXPECT_EQ(text, ids(R"([Vek Information]0001
  Label       :meter(Vek)[{meter}]
  File        :
  Memo        :"
one
two
"
  Grouped     :no               Shared Copy :0
  Minimization:no               Display     :yes
  Geometry    :Position(30,50)  Size(100,50)
  Border      :Width(1)  Style(FLAT)
  Color       :Foreground(  0,  0,  0)  Background(192,192,192)  Transparent(no)
  Prevent     :
              (*)Paste          ( )Shared Copy    ( )Changing View
              (*)Move           ( )Save           ( )Popup Menu 
              ( )Resize         ( )Delete         ( )Moving Outside
              ( )Copy           ( )Connect
[Slot Information]
  number(NUMBER) = 2.5
 *text(STRING) = "
first
second
"
  flag(BOOLEAN) = true
  table(DICTIONARY) = 
    ("name","a
b")
    ("sub",Dictionary)
    {
        ("x",1)
    }
  go(COMMAND)
  count(INT) = 
[Connect Information]
  Connect to:
    (PASTING) text <> board(Vek)[{board}] text
  Control flow:
      To  (( )Unable Receive, ( )Unable Send)
      From(( )Unable Receive, ( )Unable Send)
)",
                      {{"meter", meter}, {"board", board}}));
}

// meter is the one vek in the list and is numbered 0001; board and the icon are not in the list
// and print as 0000.
TEST_F(Sections, TheV30LayoutOfEverySection) {
  Panel *board = made("board", 20, 30, nullptr);
  Panel *meter = made("meter", 10, 20, board);
  ASSERT_TRUE(meter->set_output(N("text")));
  ASSERT_TRUE(meter->connect(board, N("text")));
  char *two = N("first\nsecond\nthird");
  meter->get_model()->set_value(N("text"), &two);
  model(meter)->number = -2.5;
  model(meter)->table = new ZoDictionary;
  model(meter)->table->atPut(N("name"), N("a"));
  meter->set_vek_memo(N("a memo far longer than the line is wide, written whole on one line, and longer still than that"));
  // 1024 adds no star in this layout, whose list has no "Moving Outside" entry: Paste and Move are
  // marked, as with 1 | 512.
  meter->set_protection(1 | 512 | 1024);
  // A bold italic font: its style is read from the font's metrics.
  meter->font = std::make_unique<NxFont>("Arial", 16, 3);
  // Creates the icon that the icon section describes, and turns the report to Minimization yes and
  // Display no.
  meter->iconify();
  ASSERT_NE(meter->get_icon(), nullptr);
  env.SetVekInfo(1), env.SetItem(kAttr, 1), env.SetItem(kSlot, 1), env.SetItem(kConnect, 1), env.SetItem(kIcon, 1);
  items({kBasicFile, kBasicMemo, kBasicGroup, kBasicSharedcopy, kBasicIcon, kBasicDisplay, kAttrPosition, kAttrSize,
         kAttrFrame, kAttrColor, kAttrFont, kAttrProtect, kSlotName, kSlotType, kSlotValue, kSlotDictionary, kMySlot,
         kConnectVek, kConnectType, kConnectSlot, kConnectPropagation, kIconLabel, kIconPosition, kIconProtect});
  // The limit of two cuts the string after its second line, so "third" is missing from the
  // expected text.
  env.SetLimitStringLength(1), env.SetLimitStringLengthNumber(2);
  // Numbers instead of creation ids; one item a line; the memo and the
  // string wrapped to two lines; the block ends with the separator.
  EXPECT_EQ(detailV30({meter}), R"([Vek Information]
  Label       :meter(Vek)[0001]
  File        :
  Memo        :"
a memo far longer than the line is wide, written whole on one line, and longer still than that
"
  Grouped     :no
  Shared Copy :0
  Minimization:yes
              Display     :no
[Attribute Information]
Position(    30,    50)
  Size(   100,    50)
  Border      :Width(1)  Style(FLAT)
  Color       :Foreground(  0,  0,  0)  Background(192,192,192)  Transparent(no)
  Font        :Name(Arial)  Style(Bold italic)  Size(  12)
  Prevent     :
              (*)Paste          ( )Save       
              (*)Move           ( )Delete     
              ( )Resize         ( )Changing View
              ( )Copy           ( )Connect
              ( )Shared Copy    ( )Popup Menu 
[Slot Information]
  number(NUMBER) = -2.5
 *text(STRING) = "
first
second
"
  flag(BOOLEAN) = true
  table(DICTIONARY) = 
    ("name","a")
  go(COMMAND)
  count(INT) = 
[Connect Information]
  Connect to:
    (PASTING) text <> board(Vek)[0000] text
  Control flow:
      To  (( )Unable Receive, ( )Unable Send)
      From(( )Unable Receive, ( )Unable Send)
[Icon Infomartion]
  Label       :Vek(Vek[0000])
Position(    30,    50)
  Prevent     :
              (*)Paste          ( )Save       
              ( )Move           ( )Delete     
              ( )Resize         ( )Changing View
              ( )Copy           (*)Connect
              (*)Shared Copy    ( )Popup Menu 
----------------------------------------------------------------------------------------------------

)");
}

TEST_F(Sections, LinesSharedCopiesAndIcons) {
  Panel *board = made("board", 20, 30, nullptr);
  Panel *note = made("note", 300, 40, nullptr);
  ASSERT_TRUE(note->set_output(N("text")));
  // A line from note to board's text slot, through note's copy on board.
  ZoSimpleVek *line = note->create_horizon_vek();
  ASSERT_NE(line, nullptr);
  // The report names the veks at the ends and not this line vek: board shows a connection from
  // note, and note one to board.
  ASSERT_TRUE(line->paste(board, 0, 0));
  ASSERT_TRUE(line->connect(board, N("text")));
  // Only this copy is listed under "Shared copy:"; the line vek made above is not.
  ZoSimpleVek *copy = note->shared_copy();
  ASSERT_NE(copy, nullptr);
  copy->set_own_name(N("twin"));
  // lamp has no connections, so its connect section is a bare heading. It is the one vek here with
  // an icon, and the only one to get an icon block.
  Panel *lamp = made("lamp", 500, 40, nullptr);
  lamp->iconify();
  ASSERT_NE(lamp->get_icon(), nullptr);
  env.SetItem(kConnect, 1);
  items({kConnectVek, kConnectType, kConnectSlot, kMySlot, kIconLabel, kIconProtect});
  // The other tests get the label without asking for it. Clearing it, with no other basic item
  // turned on, leaves out the whole [Vek Information] block.
  env.SetItem(kBasicLabel, 0);
  EXPECT_EQ(detail({board, note, lamp}), ids(R"([Connect Information]
  Connect from:
    (LINE) text    note(Vek)[{note}] text
-----------------------------------------------------------------------------

[Connect Information]
  Connect to:
    (LINE) text    board(Vek)[{board}] text
  Shared copy:
    twin(Vek)[{twin}]
-----------------------------------------------------------------------------

[Connect Information]
[Icon Infomartion]
  Label       :Vek(Vek[{icon}])
  Prevent     :
              (*)Paste          (*)Shared Copy    ( )Changing View
              ( )Move           ( )Save           ( )Popup Menu 
              ( )Resize         ( )Delete         ( )Moving Outside
              ( )Copy           (*)Connect
)",
                                             {{"board", board}, {"note", note}, {"twin", copy}, {"icon", lamp->get_icon()}}));
}

// kSlotType stays off, so no type follows the slot names. Values never set are covered too: text
// prints as empty and table as NULL DICTIONARY.
TEST_F(Sections, SlotsWithoutTypesAndALongMemo) {
  Panel *board = made("board", 20, 30, nullptr);
  board->set_vek_memo(N("a memo far longer than the line is wide, written whole on one line"));
  env.SetItem(kAttr, 1), env.SetItem(kSlot, 1);
  items({kBasicMemo, kAttrGeometry, kSlotName, kSlotValue});
  // The output slot is marked; a string and a dictionary without values, a
  // command without " = ".
  EXPECT_EQ(detail({board}), ids(R"([Vek Information]0001
  Label       :board(Vek)[{board}]
  Memo        :a memo far longer than the line is wide, written whole on one line
  Geometry    :Position(20,30)  Size(100,50)
[Slot Information]
 *number = 0
  text = 
  flag = true
  table = NULL DICTIONARY
  go
  count = 
)",
                                 {{"board", board}}));
}

TEST_F(Sections, StatisticsCountVeksAndConnectionsOnce) {
  Panel *board = made("board", 20, 30, nullptr);
  Panel *meter = made("meter", 10, 20, board);
  ASSERT_TRUE(meter->set_output(N("text")));
  ASSERT_TRUE(meter->connect(board, N("text")));
  // note is connected to nothing, so it raises the vek total to 3 and leaves the connection count
  // at 1.
  Panel *note = made("note", 300, 40, nullptr);
  // The paste connection is seen from both veks and counted once; no shared
  // copies, no shared-copy block.
  EXPECT_EQ(detail({board, meter, note}, 0, true), R"([Statistics]
  Vek(Total3):
                 3:Vek

  Connection:
                 1:PASTING
)");
}

}  // namespace
