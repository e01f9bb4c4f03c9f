// Start-up: the users' builtin tables read into the keyword list with
// BASIC's own messages, and plain builtins called with the
// procedure language's cells.
#include "tests/script/basic/basic_support.h"

#include <QFile>

#include <fstream>

#include <gtest/gtest.h>

using namespace basictest;
using zotest::TempDir;

namespace {

CatalogueEnvironment *const kCatalogue = catalogue();

std::string systemPath(std::string posix) {
  for (char &c : posix)
    if (c == '/') c = '\\';
  if (!posix.empty() && posix.back() != '\\') posix += '\\';
  return posix;
}

// The interpreters of other tests are gone, so a new first instance reads
// the tables again with these options.
struct Options {
  explicit Options(std::vector<std::string> words) {  // words of the command line
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    GetCommon()->GetEnv()->SetZoEnvironment(static_cast<int>(argv.size()), argv.data());
  }
  ~Options() {
    std::string home = std::getenv("ZO_HOME_DIR") ? std::getenv("ZO_HOME_DIR") : ".";
    std::vector<std::string> words{"-ZODIR", systemPath(home)};
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    GetCommon()->GetEnv()->SetZoEnvironment(static_cast<int>(argv.size()), argv.data());
  }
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
  std::string home = std::getenv("ZO_HOME_DIR") ? std::getenv("ZO_HOME_DIR") : ".";
  Options with(std::vector<std::string>{"-ZODIR", systemPath(home), "-ZOBLTINPATH", systemPath(dir.path())});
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
    ZoCommon *installed = GetCommon();
    SetCommon(new ZoCommon);
    std::vector<std::string> words{"-ZODIR", systemPath(dir.path())};
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    GetCommon()->GetEnv()->SetZoEnvironment(static_cast<int>(argv.size()), argv.data());
    catalogue()->silent.texts.clear();
    {
      // Reading stopped at the bad line, so the next line's type is no keyword.
      Basic p("Dim Other As Number\n");
      EXPECT_TRUE(p.ok()) << p.errorText();
    }
    delete GetCommon();
    SetCommon(installed);
    EXPECT_TRUE(shown(message)) << message;
  }
}

}  // namespace
