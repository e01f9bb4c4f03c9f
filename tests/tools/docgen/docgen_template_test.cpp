// The other style: templates from the format folder run by the generator
// over a composition made here, to text, RTF and HTML documents; the
// template's error lines; hostile templates.
#include "tests/host/host_desk.h"

#include "kernel/Zokheart.h"
#include "platform/file/pathmap.h"
#include "platform/qt/qtstring.h"
#include "tests/support/language.h"
#include "tests/support/test_util.h"
#include "tools/docgen/CDocDlg.h"
#include "tools/docgen/DocTemplate.h"
#include "tools/docgen/ZoDocEnv.h"
#include "tools/docgen/Zokscribe.h"
#include "dialogs/authoring/ZoAskerSupport.h"

#include <QComboBox>
#include <QMessageBox>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Drives document templates through the generator's own window and compares what lands on disk. A
// test hands template text to run, which stores it in the format folder; generate then opens a
// CDocDlg on the fixture's settings and vek list, fills in the output path, calls OnOK and reads
// the document back. The fixture's env, list and four-vek composition are shared by those steps,
// so a test steers a run by changing env first. The format folder comes from a registry value that
// has to be set before the window is created.
char *N(const char *s) { return const_cast<char *>(s); }

// Carries one slot of each of six types, so a single vek exercises every branch of the slot
// variables. Each slot except "go" points straight at a field of this object.
class PanelModel : public ZoSimpleModel {
 public:
  double number = 0;
  char *text = nullptr;
  char flag = 1;
  // Owned by the model and freed in the destructor, so whatever is assigned here must come from
  // new. It stays null on every vek but "board", which is how the slot value test gets NULL
  // DICTIONARY for "meter".
  ZoDictionary *table = nullptr;
  int count = 5;
  ~PanelModel() override {
    delete[] text;
    delete table;
  }
  void set_number(void *v) {
    number = *static_cast<double *>(v);
    update_slot(N("number"));
  }
  // The argument is the address of a char pointer, not the pointer itself; callers therefore pass
  // &two rather than two.
  void set_text(void *v) {
    SetNewString(&text, *static_cast<char **>(v));
    update_slot(N("text"));
  }

 protected:
  // The order of these calls is the order in which %lSlot% lists the slots, and the expected
  // strings depend on it. Slots without an action are set through their fields.
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&PanelModel::set_number)));
    add_slot(new ZoSlot(N("text"), ZO_STRING, &text, static_cast<ZoSlotAction>(&PanelModel::set_text)));
    add_slot(new ZoSlot(N("flag"), ZO_BOOLEAN, &flag, nullptr));
    add_slot(new ZoSlot(N("table"), ZO_DICTIONARY, &table, nullptr));
    add_slot(new ZoSlot(N("go"), ZO_COMMAND, nullptr, nullptr));
    add_slot(new ZoSlot(N("count"), ZO_INT, &count, nullptr));
  }
};

class Panel : public ZoSimpleVek {
 protected:
  ZoSimpleModel *default_model() override { return new PanelModel; }
};

struct Templates : zotest::HostDesk {
  zotest::TempDir out;
  ZoDocEnv env;
  ZoVekList list;
  Panel *board = nullptr, *meter = nullptr, *dial = nullptr, *note = nullptr;
  // The output kind is a global, so its value is kept before the test and put back in TearDown;
  // otherwise it could carry over into later tests.
  int savedKind = g_docOutputKind;

  void SetUp() override {
    HostDesk::SetUp();
    // "board" holds "meter" (connected to its text slot) and "dial"; "note"
    // stands alone. Collected: board 1, meter 2, dial 3, note 4.
    board = made("board", 20, 30, nullptr);
    meter = made("meter", 10, 20, board);
    ASSERT_TRUE(meter->set_output(N("text")));
    ASSERT_TRUE(meter->connect(board, N("text")));
    // The line feed inside the value is what the multi-line, HTML and RTF expectations rest on.
    char *two = N("first\nsecond");
    meter->get_model()->set_value(N("text"), &two);
    dial = made("dial <&>", 60, 20, board);
    // The name holds the characters HTML must escape, and the memo mixes a CR LF with a bare LF.
    // Both count as one line break: text output gives three lines, HTML gives a<br>b<br>c.
    dial->set_vek_memo(N("a\r\nb\nc"));
    // The empty name is deliberate: %sVekLabelTitle% then yields "Vek", while string comparisons
    // see an empty label.
    note = made("", 300, 40, nullptr);
    auto *table = new ZoDictionary;
    table->atPut(N("a"), 5);
    table->atPut(N("b"), N("x\"y"));
    table->atPut(N("c"), 2.5);
    // The "table" slot has no action, so the dictionary is put into the field directly, and the
    // model owns it from here on.
    static_cast<PanelModel *>(board->get_model())->table = table;
    // Only the two top-level veks are listed. "meter" and "dial" enter the document because
    // SetInformationChild(1) adds descendants; without it the numbering 1 to 4 would not hold.
    list.append(board);
    list.append(note);
    env.SetVersion("V4.0");
    // With list and detail off and the other style on, the document holds the template's output
    // alone, which lets the tests compare whole files.
    env.SetTypeOfList(0), env.SetTypeOfDetail(0), env.SetTypeOfOtherStyle(1);
    env.SetOtherStyle("mine");
    env.SetInformationChild(1);
    // Every item starts selected, so no variable is silently left out; a test that wants one
    // missing switches it off itself.
    for (int i = 0; i < kDocItemCount; ++i) env.SetItem(i, 1);
    folder(out.file("formats"));
  }
  void TearDown() override {
    g_docOutputKind = savedKind;
    HostDesk::TearDown();
  }

  // The vek is created without a parent and pasted afterwards at the same x and y, so for a child
  // these are offsets within the parent. That is why %iXPositionRel% gives 10 for "meter" and 60
  // for "dial".
  Panel *made(const char *name, int x, int y, ZoSimpleVek *parent) {
    auto *v = new Panel;
    NxRectangle area(x, y, 100, 50);
    EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
    v->set_own_name(N(name));
    v->show();
    if (parent) {
      EXPECT_TRUE(v->paste(parent, x, y));
    }
    return v;
  }

  // An empty dir stored here is treated by the generator as no folder setting at all, which
  // LoadingFailures uses by writing the empty value itself.
  static void folder(const std::string &dir) {
    pf::registryWriteString(pf::RegistryRoot::LocalMachine, "Software\\Korvalt\\Vekmosaicworks\\4.1\\INI\\Vekmosaicworks",
                            "DocFormatPath", pf::toSystemPath(dir));
  }
  void writeTemplate(const std::string &name, const std::string &text) {
    std::filesystem::create_directories(out.file("formats"));
    // Binary mode keeps CR LF pairs and zero bytes exactly as the case gives them. The temporary
    // stream closes at the end of the statement, so the file is complete before the generator
    // reads it.
    std::ofstream(out.file("formats/" + name + ".fdf"), std::ios::binary) << text;
  }

  // The document the generator's window writes with the template, its CRs
  // dropped; the text of the box the run ended with goes to *box (empty
  // when the run succeeded).
  std::string run(const std::string &text, const char *ext = ".txt", std::string *box = nullptr) {
    // The text goes to mine.fdf whatever style env names, so a test can select an absent template
    // through env and still call run. The extension decides the output kind: .txt, .htm or .rtf.
    writeTemplate("mine", text);
    return generate(std::string("doc") + ext, box);
  }
  // Returns the document's text with LF line ends. Passing no box means that a message box is a
  // test failure; passing one hands its text to the caller, empty if none appeared.
  std::string generate(const std::string &name, std::string *box = nullptr) {
    const std::string doc = out.file(name);
    // A document left by an earlier run under the same name must not pass for this one's result.
    std::remove(doc.c_str());
    CDocDlg owner(frame);
    owner.SetSettings(&env);
    owner.SetVekList(&list);
    EXPECT_TRUE(owner.Create());
    // The page's template list is built from the format folder by the
    // window's own code; the style stands there as the user picked it.
    QComboBox *styles = owner.Page1()->otherFormat;
    // The style is appended and picked by position even when no such file exists, so bad names
    // reach the loader instead of being filtered by the list.
    styles->addItem(pf::toQString(env.GetOtherStyle()));
    styles->setCurrentIndex(styles->count() - 1);
    qobject_cast<QComboBox *>(zoasker::FindControl(&owner, 1145))->setEditText(QString::fromStdString(pf::toSystemPath(doc)));
    QString said;
    QTimer answer;
    // A message box blocks OnOK in its own event loop. This timer still fires in that loop, notes
    // the text and closes the box; without it the test would hang. If several boxes appear, the
    // last text is kept.
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        said = m->text();
        m->close();
      }
    });
    // Must run before OnOK, which returns only after the run and any box are finished.
    answer.start(20);
    owner.OnOK();
    answer.stop();
    if (box) *box = said.toStdString();
    else EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    std::string lf;
    for (char c : zotest::readText(doc))
      if (c != '\r') lf += c;
    return lf;
  }
};

const std::string kSyntax = "Syntax error is found in Format File.";
const std::string kNotFound = "Format File is not found.";
const std::string kNoFolder = "Registry information for Format File is not found.";

// A template is run once for each of the four veks, so text outside a section appears four times:
// "v%%;" gives "v%;v%;v%;v%;". %Header% and %Footer% blocks run once. The number in brackets cuts
// the formatted text: "[%8s]" of "board" is "[   board]", and [5] leaves "[   b".
TEST_F(Templates, EveryConstructOverTheComposition) {
  struct Case {
    // In a choice list a value that matches nothing takes the last choice. With
    // "a"(2):"b":"c"(9,10) the ids 1 to 4 give c, a, b, c: 2 is named, 3 follows it as the next
    // value, and 1 and 4 fall through to "c".
    const char *name, *text, *expected;
  } cases[] = {
      {"empty", "", ""},
      {"comments and blanks", "# a comment\n\n \t\f\v\r\n#\"x\";\n", ""},
      {"top-level text, percents halved", "\"v%%;\"", "v%;v%;v%;v%;"},
      {"two texts need no separator", "\"a\"\"b\";;", "abababab"},
      {"integer", "%iId%{\"%d,\";};", "1,2,3,4,"},
      {"sections", "%Header%{\"head\\n\";};%iId%{\"%d \";};%Footer%{\"\\nend\\n\";};", "head\n1 2 3 4 \nend\n"},
      {"strings, widths and column limits",
       "%Header%{%sVekLabel%{\"[%-8s]\" \"[%8s]\"[5] \"<%s>\"[3];};};", "[board   ][   b<bo"},
      {"integer forms", "%Header%{%iWidth%{\"%d|\" \"%5d|\" \"%-5d|\" \"%05d|\" \"%x|\" \"%X|\" \"%#x|\" \"%+d|\" \"% d|\";};};",
       "100|  100|100  |00100|64|64|0x64|+100| 100|"},
      {"plain and percent-only literals in a block", "%Header%{%iId%{\"50%\" \"50%%\" \"\\%d\";};};", "50%50%\\%d"},
      {"bool", "%Header%{%bIcon%{\"icon=%d\";};%bDisplay%{\"/%d\";};};", "icon=0/1"},
      {"number comparisons", "(%iId% == 2){\"two\";};(%iId% != 2){\"x\";};(%iId% < 3){\"<\";};(%iId% >= 3){\">=\";};",
       "x<two<x>=x>="},
      {"string comparison", "(%sVekLabel% == \"meter\"){\"M%s\";};(%sVekLabel% > \"c\"){\"%s.\";};", "Mmetermeter.dial <&>."},
      {"boolean comparison", "(%bIcon% == F){\"f\";};(%bIcon% != t){\"n\";};", "fnfnfnfn"},
      {"choices numbered from 0", "%iId%{\"<%s>\";}\"zero\":\"one\":\"two\";", "<one><two><two><two>"},
      {"open ranges", "%iId%{\"%s\";}\"low\"(,2):\"high\"(3,);", "lowlowhighhigh"},
      {"a single value and the next", "%iId%{\"%s\";}\"a\"(2):\"b\":\"c\"(9,10);", "cabc"},
      {"a choice on a bool", "%Header%{%bDisplay%{\"%s\";}\"hidden\":\"shown\";};", "shown"},
      {"slot list", "%Header%{%lSlot%{%sSlotName%{\"%s\";};\"(%d)\";%sSlotType%{\" %s;\";};};};",
       "number(6) NUMBER;text(6) STRING;flag(6) BOOLEAN;table(6) DICTIONARY;go(6) COMMAND;count(6) INT;"},
      {"dictionary list inside the slot list",
       "%Header%{%lSlot%{%lDictionary%{%sDictionaryKey%{\"%s=\";};%sDictionaryType%{\"%s:\";};"
       "%sDictionaryValue%{\"%s;\";};};%iDictionaryNum%{\"%d\";};%sSlotName%{\"%s \";};};};",
       "0number 0text 0flag a=INT:;b=STRING:\"x\"y\";c=NUMBER:2.5;3table 0go 0count "},
      {"the whole dictionary", "%Header%{%lSlot%{%sAllDictionary%{\"%s\";};};};", "(\"a\",)"},
      {"slot values and multi-line strings",
       "(%iId% == 2){%lSlot%{%sSlotValue%{\"[%s]\";};%bMultiLine%{\"%d\";};};};",
       "[0]0[\"first\nsecond\"]\n1[true]0[NULL DICTIONARY]0[]0[]0"},
      {"connections", "%lConnect%{%iId%{\"%d:\";};%iConnectType%{\"%d \";};%sConnectSlot%{\"%s \";};"
                      "%iConnectDirection%{\"%d \";};%iConnectVekId%{\"%d;\";};};",
       "1:1 text 2 2;2:1 text 1 1;"},
      {"vek facts", "%iPasteLevel%{\"%d\";};%iParentVekId%{\"/%d\";};%sParentVekLabel%{\"/%s\";};"
                    "%sVekLabelTitle%{\"/%s\";};%iXPositionRel%{\"/%d\";};\"\\n\";",
       "0/0//board/0\n1/1/board/meter/10\n1/1/board/dial <&>/60\n0/0//Vek/0\n"},
      {"memo lines in text output", "(%iId% == 3){%sMemo%{\"%s\";};};", "a\nb\nc\n"},
      {"a zero escape ends the literal", "%Header%{\"ab\\0cd\";};", "ab"},
  };
  // One composition serves all cases, so a case must not change it. The name is only there to
  // identify a failure.
  for (const Case &c : cases) EXPECT_EQ(run(c.text), c.expected) << c.name;
}

TEST_F(Templates, TheSettingsSelectTheVariables) {
  // A user's style follows the item selection; "PROGRAM" selects everything.
  const char *text = "%Header%{%sVekLabel%{\"label \";};%IsIcon%{\"icon \";};%IsBasicFile%{\"file \";};"
                     "%IsHeader%{\"header\";};};";
  // The icon text is missing because the icon setting is off, and the header text because no
  // header is set; with the label item off as well, only "file " is left.
  env.SetItem(kBasicLabel, 0);
  EXPECT_EQ(run(text), "file ");
  // The label item is on again, but switching the vek information off outweighs the single items,
  // so nothing is written.
  env.SetItem(kBasicLabel, 1), env.SetVekInfo(0);
  EXPECT_EQ(run(text), "");
  writeTemplate("PROGRAM", text);
  // Settings are left as they were, with vek information off, yet label, icon and file all appear.
  // generate is called directly because the template stands under its own name, not in mine.fdf.
  env.SetOtherStyle("PROGRAM");
  EXPECT_EQ(generate("program.txt"), "label icon file ");
}

TEST_F(Templates, HtmlAndRtfOutput) {
  const char *text = "(%iId% == 3){%sVekLabel%{\"%s|\"\"%s\"[6];};%sMemo%{\"|%s\";};};"
                     "(%iId% == 2){%lSlot%{(%sSlotName% == \"text\"){%sSlotValue%{\"|%s\";};%bMultiLine%{\"%d\";};};};};";
  const std::string html = run(text, ".htm");
  // The limit [6] counts characters before escaping: "dial <" is six and becomes the nine of "dial
  // &lt;". The two-line slot text shows only its first line here and %bMultiLine% is 0, where the
  // text document gives both lines and 1.
  EXPECT_EQ(html, "<html>|&quot;first0dial &lt;&amp;&gt;|dial &lt;|a<br>b<br>c</html>");
  // The result is searched rather than compared whole, since an RTF document carries more than the
  // template's text.
  const std::string rtf = run("%Header%{%sSlotStringAll%{\"%s\";};};(%iId% == 2){%lSlot%{%sSlotStringAll%{\"%s\";};};};"
                              "(%iId% == 3){%sVekLabel%{\"{%s}\\n\";};};",
                              ".rtf");
  // The string slot's line end becomes RTF's paragraph mark; braces are escaped.
  EXPECT_NE(rtf.find("first\n\\par second"), std::string::npos) << rtf;
  // These braces belong to the template's own literal and are expected without a backslash, so a
  // template can carry RTF groups of its own.
  EXPECT_NE(rtf.find("{dial <&>}\n"), std::string::npos) << rtf;
}

// After a parse error the document holds the error lines instead of output, each starting with the
// line number in four columns, and the box reports the failure. Parsing goes on after an error, so
// two unknown names on two lines give two entries.
TEST_F(Templates, ErrorLinesAreWrittenAndNothingRuns) {
  struct Case {
    const char *name;
    // A std::string instead of a char pointer, because the zero byte case needs its length given:
    // three characters, the zero and three more make 7.
    std::string text, expected;
  } cases[] = {
      {"# not in the first column", "\"a\"\n #b\n", "   2:Err:syntax error\n"},
      {"# behind a statement", "\"a\" #b", "   1:Err:syntax error\n"},
      {"a letter not allowed", "%iId%{\"%5.2f\";};", "   1:Err:Illegal convert charactor(f)\n"},
      {"two conversions", "%iId%{\"%s%d\";};", "   1:Err:too many arguments in string\n"},
      {"block without its ;", "%iId%{\"a\";}", "   1:Err:syntax error\n"},
      {"empty body", "%iId%{};", "   1:Err:syntax error\n"},
      {"boolean with <", "(%bIcon% > T){\"x\";};", "   1:Err:illegal compare operator\n"},
      {"unknown names", "%nope%{\"a\";};\n%nada%{\"b\";};",
       "   1:Err:illegal variable name(nope)\n   2:Err:illegal variable name(nada)\n"},
      {"range over", "%iId%{\"%s\";}\"x\"(1,):\"y\";", "   1:Err:range over\n"},
      {"range over after the largest value", "%iId%{\"%s\";}\"x\"(1,2147483647):\"y\";", "   1:Err:range over\n"},
      {"choices on a comparison", "(%iId% < 3){\"%s\";}\"a\":\"b\";", "   1:Err:illegal variable used\n"},
      {"choices on a string", "%sVekLabel%{\"%s\";}\"a\":\"b\";", "   1:Err:illegal variable type used\n"},
      // After a ";" ends the error state, the "}" of the dropped block is one more.
      {"the word true", "(%bIcon% == true){\"x\";};", "   1:Err:syntax error\n   1:Err:syntax error\n"},
      {"string at the line end", "\"abc\n\"", "   1:Err:illegal string(CR)\n   2:Err:illegal string(EOF)\n"},
      {"variable at the end", "%abc", "   1:Err:illegal Variable(EOF)\n   1:Err:syntax error\n"},
      {"a lone =", "(%iId% = 1){\"x\";};", "   1:Err:syntax error\n   1:Err:syntax error\n"},
      {"a zero byte", std::string("\"a\"\0\"b\"", 7), "   1:Err:syntax error\n"},
      {"recovery goes on at the next ;", "%iId%{\"a\";)};\n%iId%{\"b\";)};",
       "   1:Err:syntax error\n   2:Err:syntax error\n"},
  };
  for (const Case &c : cases) {
    std::string box;
    EXPECT_EQ(run(c.text, ".txt", &box), c.expected) << c.name;
    EXPECT_EQ(box, kSyntax) << c.name;
  }
  // A 300-character name: each character after the 255th and the closing
  // "%" are too many; then the line feed inside the name.
  std::string expected;
  // 300 letters less the 255 that fit leave 45, and the closing "%" makes 46.
  for (int i = 0; i < 46; ++i) expected += "   1:Err:variable too long\n";
  expected += "   1:Err:illegal Variable(CR)\n   1:Err:syntax error\n   1:Err:illegal Variable(CR)\n";
  std::string box;
  EXPECT_EQ(run("%" + std::string(300, 'a') + "%\n", ".txt", &box), expected);
  // An error line holds at most 255 bytes.
  const std::string longName = run("%" + std::string(250, 'q') + "%{\"a\";};", ".txt", &box);
  EXPECT_EQ(longName.size(), 255u);
  EXPECT_EQ(longName.rfind("   1:Err:illegal variable name(qqq", 0), 0u);
  EXPECT_EQ(longName.back(), '\n');
}

TEST_F(Templates, HostileTemplates) {
  // A 1 MB literal on one line is written whole for every vek.
  const std::string big(1 << 20, 'x');
  // One megabyte for each of the four veks.
  EXPECT_EQ(run("\"" + big + "\"").size(), 4u << 20);
  // A 1 MB name that never closes: one error per character beyond the 255th.
  std::string box;
  std::string errors = run("%" + big, ".txt", &box);
  // The 2 stands for the lines that follow at the end of the file, the unfinished variable and the
  // syntax error, as in the "%abc" case above.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), (1 << 20) - 255 + 2);
  // Many over-long names on one 1 MB line report each character once.
  std::string names;
  while (names.size() < (1u << 20)) names += "%" + std::string(300, 'n');
  errors = run(names + "\n\"after\"", ".txt", &box);
  // One "variable too long" line takes 27 bytes, so a single report per character stays below 40
  // bytes per input byte, while repeated reports would soon exceed it.
  EXPECT_LT(errors.size(), 40u * (1 << 20));
  // The literal on the second line is valid by itself, but a template with any error produces no
  // output.
  EXPECT_EQ(errors.find("after"), std::string::npos);
  // Unbalanced blocks.
  for (const std::string &text : {std::string(10000, '{'), std::string(10000, '}'), std::string(5000, '(') + ")",
                                  [] {
                                    std::string t;
                                    for (int i = 0; i < 3000; ++i) t += "%iId%{";
                                    return t + "\"x\";";
                                  }()}) {
    const std::string doc = run(text, ".txt", &box);
    EXPECT_EQ(box, kSyntax);
    // Only the presence of a syntax error is checked, because the number of error lines differs
    // between these inputs.
    EXPECT_NE(doc.find("Err:syntax error"), std::string::npos);
  }
  // Deep but balanced blocks run; deeper ones overflow the parse stack.
  auto nested = [](int depth) {
    // Nesting the same variable does not multiply the output: the innermost literal is written
    // once per vek, giving "1234". The two depths used below must lie on either side of the parse
    // stack's limit, so a change of its size affects them.
    std::string t;
    for (int i = 0; i < depth; ++i) t += "%iId%{";
    t += "\"%d\";";
    for (int i = 0; i < depth; ++i) t += "};";
    return t;
  };
  EXPECT_EQ(run(nested(2000)), "1234");
  EXPECT_EQ(run(nested(6000), ".txt", &box), "   1:Err:yacc stack overflow\n");
  EXPECT_EQ(box, kSyntax);
}

// Every conversion letter, and the forms that would take more than one
// argument or another width of argument: only flags, a width and the one
// letter are formatted; the rest is written as it stands or refused.
TEST_F(Templates, EveryConversionLetter) {
  const std::string refused = "cefginopuEG";
  for (char c = 'A'; c <= 'z'; ++c) {
    // The range from 'A' to 'z' also contains punctuation between the two alphabets, which is
    // skipped.
    if (!std::isalpha(static_cast<unsigned char>(c))) continue;
    const std::string literal = std::string("<%-4") + c + ">";
    std::string box;
    // The same literal is given to an integer, 100, and to a string, "board". A refused letter
    // therefore yields two error lines, and a letter that is left unformatted appears twice.
    const std::string doc = run("%Header%{%iWidth%{\"" + literal + "\";};%sVekLabel%{\"" + literal + "\";};};", ".txt",
                                &box);
    std::string expected;
    if (refused.find(c) != std::string::npos) {
      expected = std::string("   1:Err:Illegal convert charactor(") + c + ")\n   1:Err:Illegal convert charactor(" + c +
                 ")\n";
    } else if (c == 'd') {
      // Only the integer writes here; a %d on a string variable produces nothing at all, brackets
      // included. The %s case is the reverse, and "board" is longer than the width 4, so it is not
      // padded.
      expected = "<100 >";
    } else if (c == 'x' || c == 'X') {
      expected = "<64  >";
    } else if (c == 's') {
      expected = "<board>";
    } else {
      expected = literal + literal;
    }
    EXPECT_EQ(doc, expected) << c;
    EXPECT_EQ(box, refused.find(c) != std::string::npos ? kSyntax : "") << c;
  }
  struct Case {
    // An empty expectation means the conversion does not suit the variable's type; the literal
    // itself means it is written unformatted. In "%-+ #05d" the minus cancels the zero and the
    // plus cancels the space, so 100 becomes "+100 ".
    const char *literal, *onInt, *onString;
  } cases[] = {
      {"%*d", "%*d", ""},          {"%ld", "%ld", ""},       {"%lld", "%lld", ""},   {"%hhd", "%hhd", ""},
      {"%ls", "", "%ls"},          {"%.3d", "%.3d", ""},     {"%.1s", "", "%.1s"},   {"%5s", "", "board"},
      {"%99999999d", "%99999999d", ""},                       {"%1$d", "%1$d", ""},
      {"%-+ #05d", "+100 ", ""}, {"%+05d", "+0100", ""},   {"%8s|", "", "   board|"},
  };
  for (const Case &c : cases) {
    const std::string doc =
        run(std::string("%Header%{%iWidth%{\"") + c.literal + "\";};\"/\";%sVekLabel%{\"" + c.literal + "\";};};");
    // The slash written between the blocks shows which variable produced which part.
    EXPECT_EQ(doc, std::string(c.onInt) + "/" + c.onString) << c.literal;
  }
}

TEST_F(Templates, LoadingFailures) {
  std::string box;
  // No folder setting: nothing is opened.
  pf::registryWriteString(pf::RegistryRoot::LocalMachine, "Software\\Korvalt\\Vekmosaicworks\\4.1\\INI\\Vekmosaicworks",
                          "DocFormatPath", "");
  // mine.fdf is written and present, so the message can only come from the empty setting.
  run("\"a\";", ".txt", &box);
  EXPECT_EQ(box, kNoFolder);
  folder(out.file("formats"));
  // A missing template, and names that would reach outside the folder.
  writeTemplate("outside", "\"secret\";");
  // outside.fdf does exist in the format folder, and "..\formats\outside" leads back to it, so
  // "not found" there means that the name is refused and not that the file is missing.
  for (const char *name : {"absent", "..\\formats\\outside", "sub/outside", "C:outside", "..", ""}) {
    env.SetOtherStyle(name);
    EXPECT_EQ(run("\"a\";", ".txt", &box), "") << name;
    EXPECT_EQ(box, kNotFound) << name;
  }
  env.SetOtherStyle("mine");
  // The same fixture works again once a valid name is set, so the failed loads leave nothing
  // behind that blocks a later run.
  EXPECT_EQ(run("\"a\";"), "aaaa");
}

}  // namespace
