// The name table's reader and its dictionaries, and the toolbox data files.
#include "desktop/ToolboxData.h"
#include "desktop/VekDictionary.h"
#include "platform/file/pathmap.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <csignal>
#include <sys/resource.h>

namespace {

void write(const std::string &file, const std::string &text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// Writes beyond a few bytes fail while it lives, as on a full disk (root too
// is bound by the limit).
struct FullDisk {
  rlimit old{};
  void (*oldHandler)(int) = nullptr;
  explicit FullDisk(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old);
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
};

std::string read(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The name table and the composite-vek table read and written again: the
// kept lines first, then the entries under their headings.
TEST(VekDictionary, RewritingGivesTheExpectedText) {
  struct Case {
    const char *what;
    const char *input;
    const char *output;
    bool composite = false;
  } cases[] = {
      {"entries grouped by page, comments and kept lines first",
       ";; vek classes\n"
       ";;;[system]Standard;\n"
       "ZoInkeyVek \"Zokheart\" \"Text Entry\"\n"
       ";; between\n"
       "ZoNoNick \"Zokheart\"\n"
       ";;;[user]Mine;\n"
       "ZoClock \"Clock\" \"Clock\"\n",
       ";; vek classes\r\n"
       ";; between\r\n"
       "ZoNoNick \"Zokheart\"\r\n"
       ";;;[system]Standard;\r\n"
       "ZoInkeyVek          \"Zokheart\"  \"Text Entry\"\r\n"
       ";;;[user]Mine;\r\n"
       "ZoClock             \"Clock\"     \"Clock\"\r\n"},
      {"a class name of 10 and a library of 4; a name of 20 or more gets one blank",
       ";;;[option]Extras;\r\n"
       "ZoTenChars \"Libr\" \"Nick\"\r\n"
       "ZoAClassNameOfTwenty \"ALibraryNameLonger\" \"Long\"\r\n",
       ";;;[option]Extras;\r\n"
       "ZoTenChars          \"Libr\"      \"Nick\"\r\n"
       "ZoAClassNameOfTwenty \"ALibraryNameLonger\" \"Long\"\r\n"},
      {"the same class in two pages stays under each page",
       ";;;[system]A;\nZoTwice \"One\" \"First\"\n;;;[user]B;\nZoTwice \"Two\" \"Second\"\n",
       ";;;[system]A;\r\nZoTwice             \"One\"       \"First\"\r\n"
       ";;;[user]B;\r\nZoTwice             \"Two\"       \"Second\"\r\n"},
      {"a heading without its closing ';' gains no line break",
       ";;;[system]Open\nZoInkeyVek \"Zokheart\" \"Text\"\n",
       ";;;[system]Open;\r\nZoInkeyVek          \"Zokheart\"  \"Text\"\r\n"},
      {"a page of no kind is kept with its entries, verbatim",
       ";;;Loose;\nZoLoose \"Lib\" \"Nick\"\nZoOnly\n",
       ";;;Loose;\r\nZoLoose \"Lib\" \"Nick\"\r\nZoOnly\r\n"},
      {"a composite name runs to its ';', blanks included",
       ";;;[compvek]Samples;\n"
       "My Clock;   \"clock\"  \"$(ZODIR)sample\\clock.vek\"\n",
       ";;;[compvek]Samples;\r\n"
       "My Clock;           \"clock\"     \"$(ZODIR)sample\\clock.vek\"\r\n",
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    zotest::TempDir dir;
    write(dir.file("in.lst"), c.input);
    CVekDictAll all;
    CCompVekDict composite;
    CVekDictAll &dict = c.composite ? composite : all;
    EXPECT_EQ(dict.ReadNameTable(pf::toSystemPath(dir.file("in.lst"))), 1);
    ASSERT_EQ(dict.WriteNameTable(pf::toSystemPath(dir.file("out.lst"))), 1);
    EXPECT_EQ(read(dir.file("out.lst")), c.output);
    // What was written reads back to the same entries.
    CVekDictAll againAll;
    CCompVekDict againComposite;
    CVekDictAll &again = c.composite ? againComposite : againAll;
    again.ReadNameTable(pf::toSystemPath(dir.file("out.lst")));
    EXPECT_EQ(again.FirstNames(), dict.FirstNames());
    EXPECT_EQ(again.ThirdNames(), dict.ThirdNames());
  }
}

TEST(VekDictionary, PageTextsAndKinds) {
  const struct {
    const char *text;
    int kind;
    const char *name;
  } cases[] = {{"[system]Standard", 1, "Standard"}, {"[user]Mine", 2, "Mine"},   {"[option]X", 4, "X"},
               {"[compvek]Samples", 8, "Samples"},  {"[system]", 1, ""},         {"[System]A", 0, "A"},
               {"DATATYPES", 0, ""},                {"[other]B", 0, "B"},        {" [user]C", 0, "C"}};
  for (const auto &c : cases) {
    int kind = -1;
    EXPECT_EQ(GetPagename(c.text, &kind), c.name) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
  }
}

TEST(VekDictionary, ReadersKeepWhatTheyNeed) {
  zotest::TempDir dir;
  const std::string file = pf::toSystemPath(dir.file("nametab.lst"));
  write(dir.file("nametab.lst"),
        ";;;[system]Standard;\r\n"
        ";;[user]NotAHeading;\r\n"
        ";;;   [user]Mine;\r\n"
        "ZoInkeyVek \"Zokheart\" \"Text Entry\"\r\n"
        ";;;[option];\r\n"
        ";;;DATATYPES;\r\n"
        "POINT \"Points\"\r\n"
        ";;;[compvek]Samples;\r\n"
        "ZoClock \"Clock\" \"Clock\"\r\n"
        "ZoFirstOnly\r\n"
        "ZoLater \"Later\" \"Later\"\r\n");
  // The page dictionary: headings of three semicolons, "[option]" with an empty name.
  CVekDictPage pages;
  EXPECT_EQ(pages.ReadNameTable(file), 1);
  EXPECT_EQ(pages.GetPageArray(), 1 | 2 | 4 | 8);
  EXPECT_EQ(pages.GetPageList(1), std::vector<std::string>{"Standard"});
  EXPECT_EQ(pages.GetPageList(2), std::vector<std::string>{"Mine"});
  EXPECT_EQ(pages.GetPageList(4), std::vector<std::string>{""});
  EXPECT_EQ(pages.GetPageList(8), std::vector<std::string>{"Samples"});

  // The nick-name dictionaries stop at the entry without a library.
  CVekDict classes;
  EXPECT_EQ(classes.ReadNameTable(file), 0);
  EXPECT_EQ(classes["Text Entry"], "ZoInkeyVek");
  EXPECT_EQ(classes["Clock"], "ZoClock");
  EXPECT_EQ(classes.count("Later"), 0u);
  CVekDictDll libraries;
  EXPECT_EQ(libraries.ReadNameTable(file), 0);
  EXPECT_EQ(libraries["Text Entry"], "Zokheart");

  // All entries: only the toolbox pages' entries; the rest kept.
  CVekDictAll all;
  EXPECT_EQ(all.ReadNameTable(file), 1);
  EXPECT_EQ(all.FirstNames(), std::vector<std::string>{"ZoInkeyVek"});
  EXPECT_EQ(all["ZoInkeyVek"], "[user]Mine");
  std::string a, b, c;
  EXPECT_EQ(all.GetDataAt(0, a, b, c), 1);
  EXPECT_EQ(a + "|" + b + "|" + c, "ZoInkeyVek|Zokheart|Text Entry");
  EXPECT_EQ(all.GetDataAt(1, a, b, c), 0);
  EXPECT_EQ(all.GetDataAt(-1, a, b, c), 0);
  EXPECT_EQ(all.Extra().front(), ";;[user]NotAHeading;");

  // The data types: the DATATYPES page, and toolbox lines as no-data lines.
  CDataDict types;
  EXPECT_EQ(types.ReadNameTable(file), 1);
  EXPECT_EQ(types.FirstNames(), std::vector<std::string>{"POINT"});
  EXPECT_EQ(types.SecondNames(), std::vector<std::string>{"Points"});
  ASSERT_EQ(types.WriteNameTable(pf::toSystemPath(dir.file("types.lst"))), 1);
  const std::string written = read(dir.file("types.lst"));
  EXPECT_NE(written.find(";;;DATATYPES;\r\nPOINT               \"Points\"\r\n"), std::string::npos);
  EXPECT_NE(written.find(";;;[compvek]Samples;\r\nZoClock \"Clock\" \"Clock\"\r\n"), std::string::npos);

  // The kernel's lookup: every entry with a library, in order.
  std::vector<std::pair<std::string, std::string>> entries;
  EXPECT_EQ(ReadNameTableLibraries(file, &entries), 1);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[3].first, "ZoLater");
  EXPECT_EQ(ReadNameTableLibraries(pf::toSystemPath(dir.file("missing.lst")), &entries), 0);
}

// A line longer than the reader's 1022 characters is read as two lines.
TEST(VekDictionary, LongLinesAreSplit) {
  zotest::TempDir dir;
  const std::string longName(1030, 'a');
  write(dir.file("long.lst"), longName + " \"Lib\" \"Nick\"\n");
  CVekDictAll all;
  all.ReadNameTable(pf::toSystemPath(dir.file("long.lst")));
  EXPECT_TRUE(all.FirstNames().empty());
  ASSERT_FALSE(all.Extra().empty());
  EXPECT_EQ(all.Extra().back(), std::string(8, 'a') + " \"Lib\" \"Nick\"");
}

// A table whose rewrite fails stays as it was.
TEST(VekDictionary, FailedWriteLeavesTheFile) {
  zotest::TempDir dir;
  const std::string before = ";;;[system]S;\nZoA \"A\" \"A\"\n";
  write(dir.file("nametab.lst"), before);
  CVekDictAll all;
  all.ReadNameTable(pf::toSystemPath(dir.file("nametab.lst")));
  all.Extra().push_back(std::string(200, ';'));
  {
    FullDisk full(16);
    EXPECT_EQ(all.WriteNameTable(pf::toSystemPath(dir.file("nametab.lst"))), 0);
  }
  EXPECT_EQ(read(dir.file("nametab.lst")), before);
  EXPECT_EQ(all.WriteNameTable(pf::toSystemPath(dir.file("none/nametab.lst"))), 0);
}

TEST(ToolboxData, SectionsAsTheReaderFindsThem) {
  zotest::TempDir dir;
  const std::string file = pf::toSystemPath(dir.file("toolbox.dat"));
  write(dir.file("toolbox.dat"),
        "[system]\r\n"
        "Standard=CHECKED\r\n"
        "Hidden=UNCHECKED\r\n"
        "no equals sign\r\n"
        "Two=a=b\r\n"
        "Tools=[option]\r\n"
        "[user]\r\n"
        "Mine=CHECKED\r\n"
        "Odd[1]=CHECKED\r\n"
        "After=CHECKED\r\n"
        "[option]\r\n"
        "Next=CHECKED\r\n");
  const struct {
    const char *section;
    ToolboxSelection expected;
  } cases[] = {
      {"[system]", {{"Standard", "CHECKED"}, {"Hidden", "UNCHECKED"}, {"Two", "a=b"}}},
      // A key with a bracket ends its section.
      {"[user]", {{"Mine", "CHECKED"}}},
      // The heading is found by a substring: the first line holding it is
      // a key line, and the line after it a heading.
      {"[option]", {}},
      {"[compvek]", {}},
  };
  for (const auto &c : cases) {
    ToolboxSelection map;
    GetDATInfo(file, c.section, map);
    EXPECT_EQ(map, c.expected) << c.section;
  }
  ToolboxSelection kept = {{"Old", "CHECKED"}};
  GetDATInfo(pf::toSystemPath(dir.file("missing.dat")), "[user]", kept);
  EXPECT_EQ(kept, (ToolboxSelection{{"Old", "CHECKED"}}));
}

TEST(ToolboxData, WritingSectionsAndKeys) {
  zotest::TempDir dir;
  const std::string file = pf::toSystemPath(dir.file("toolbox.dat"));
  write(dir.file("toolbox.dat"), "[old]\r\nGone=CHECKED\r\n");
  EXPECT_EQ(SetDATInfo(file, "[system]", {{"Standard", "CHECKED"}}, 0), 1);
  EXPECT_EQ(SetDATInfo(file, "[user]", {}, 1), 1);
  EXPECT_EQ(SetDATInfo(file, "[option]", {{"A", "UNCHECKED"}, {"B", "CHECKED"}}, 1), 1);
  EXPECT_EQ(read(dir.file("toolbox.dat")),
            "[system]\r\nStandard=CHECKED\r\n[user]\r\n[option]\r\nA=UNCHECKED\r\nB=CHECKED\r\n");

  AccessDATInfo(file, "insert", "user", "Mine", "CHECKED");
  AccessDATInfo(file, "replace", "system", "Standard", "UNCHECKED");
  AccessDATInfo(file, "delete", "option", "A", "");
  AccessDATInfo(file, "insert", "user", "", "CHECKED");      // no key: nothing
  AccessDATInfo(file, "insert", "user", "Other", "");        // no value: nothing
  AccessDATInfo(file, "rename", "user", "Mine", "CHECKED");  // no such operation
  EXPECT_EQ(read(dir.file("toolbox.dat")),
            "[system]\r\nStandard=UNCHECKED\r\n[user]\r\nMine=CHECKED\r\n[option]\r\nB=CHECKED\r\n");
}

// Sections and keys are found without regard to case, as the profile files
// they sit beside are: no second section or key of other case appears.
TEST(ToolboxData, SectionsAndKeysWithoutRegardToCase) {
  zotest::TempDir dir;
  const std::string file = pf::toSystemPath(dir.file("toolbox.dat"));
  write(dir.file("toolbox.dat"), "[System]\r\nStandard=CHECKED\r\n[user]\r\nMine=CHECKED\r\n");
  AccessDATInfo(file, "replace", "SYSTEM", "standard", "UNCHECKED");
  AccessDATInfo(file, "delete", "User", "MINE", "");
  EXPECT_EQ(read(dir.file("toolbox.dat")), "[System]\r\nstandard=UNCHECKED\r\n[user]\r\n");
}

// A data file whose write fails is neither emptied nor cut short, in either mode.
TEST(ToolboxData, FailedWriteLeavesTheFile) {
  zotest::TempDir dir;
  const std::string before = "[system]\r\nStandard=CHECKED\r\n[user]\r\n[option]\r\n";
  write(dir.file("toolbox.dat"), before);
  const std::string file = pf::toSystemPath(dir.file("toolbox.dat"));
  const ToolboxSelection many = {{std::string(100, 'x'), "CHECKED"}};
  {
    FullDisk full(before.size() + 4);
    EXPECT_EQ(SetDATInfo(file, "[system]", many, 0), 0);
    EXPECT_EQ(SetDATInfo(file, "[user]", many, 1), 0);
  }
  EXPECT_EQ(read(dir.file("toolbox.dat")), before);
  // A folder that does not exist: nothing made, nothing reported but the answer.
  EXPECT_EQ(SetDATInfo(pf::toSystemPath(dir.file("none/toolbox.dat")), "[system]", {}, 0), 0);
}

}  // namespace
