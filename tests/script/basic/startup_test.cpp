// Start-up: the users' builtin tables read into the keyword list with
// BASIC's own messages, and plain builtins called with the
// procedure language's cells.
#include "tests/script/basic/basic_support.h"

#include <QFile>

#include <fstream>

#include <gtest/gtest.h>

using namespace basictest;
using zotest::installedHome;
using zotest::InstallationAt;
using zotest::setCommandLine;
using zotest::systemDir;
using zotest::TempDir;

namespace {

CatalogueEnvironment *const kCatalogue = catalogue();

// The interpreters of other tests are gone, so a new first instance reads
// the tables again with these options.
struct Options {
  explicit Options(std::vector<std::string> words) { setCommandLine(std::move(words)); }
  ~Options() { setCommandLine({"-ZODIR", systemDir(installedHome())}); }
};

bool shown(const std::string &piece) {
  for (const std::string &t : catalogue()->silent.texts)
    if (t.find(piece) != std::string::npos) return true;
  return false;
}

TEST(StartUp, UserBuiltinTables) {
  TempDir dir;
  const std::string lib = std::string(ZO_TEST_BLTIN_DIR) + "/libTestBltin.so";
  ASSERT_TRUE(QFile::copy(QString::fromStdString(lib), QString::fromStdString(dir.file("libtestbltin.so"))));
  std::ofstream(dir.file("bltintab"), std::ios::binary) << "tadd testbltin 111\r\n"
                                                           "tlen testbltin 12\n"
                                                           "tmissing testbltin 1\n"
                                                           "Print testbltin 1\n"
                                                           "PI testbltin 1\n";
  Options with(std::vector<std::string>{"-ZODIR", systemDir(installedHome()), "-ZOBLTINPATH", systemDir(dir.path())});
  catalogue()->silent.texts.clear();
  Basic p("Function f() As Number\nf = tadd(1.5, 2) + tlen(\"abc\") * 10\nEnd Function\n"
          "Function g() As Number\ng = tmissing()\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  // Names of keywords and constants are refused.
  EXPECT_TRUE(shown("The builtin Print is named like a keyword."));
  EXPECT_TRUE(shown("The builtin PI is named like a keyword."));
  Datum *r = p.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(number(r), 33.5);
  EXPECT_EQ(p.run("g"), nullptr);
  EXPECT_EQ(lastRunError(), 309);
  EXPECT_TRUE(shown("The builtin tmissing has no function."));
}

}  // namespace

namespace {

// The type list is read from the installation directory: a process whose
// installation directory holds the list.
TEST(StartUp, TypeListStopsAtABadLine) {
  for (const auto &[content, message] :
       {std::pair{std::string("Point PointData \r\nOther OtherData\r\n"), "has text after the class name"},
        std::pair{std::string("Lonely\nOther OtherData\n"), "has only one field"}}) {
    TempDir dir;
    std::ofstream(dir.file("userdef.lst"), std::ios::binary) << content;
    {
      InstallationAt installation(dir.path());
      catalogue()->silent.texts.clear();
      // Reading stopped at the bad line, so the next line's type is no keyword.
      Basic p("Dim Other As Number\n");
      EXPECT_TRUE(p.ok()) << p.errorText();
    }
    EXPECT_TRUE(shown(message)) << message;
  }
}

}  // namespace
