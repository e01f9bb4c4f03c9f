// The standard builtins and the users' builtin tables, called from scripts.
#include "kernel/model/ZoDictionary.h"
#include "tests/script/procedure/script_support.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace zotest;

namespace {

struct BuiltinCase {
  const char *name;
  std::string source;  // the body of Number f() or String g()
  // Compared only when text is null and no error is expected, within 1e-12.
  double number;
  // Null makes f a Number function; otherwise f returns a String that must equal this text.
  const char *text;
  int error;  // run error or warning number
};

class Builtins : public ::testing::TestWithParam<BuiltinCase> {};

TEST_P(Builtins, GiveTheirResultOrWarning) {
  const BuiltinCase &c = GetParam();
  const bool isText = c.text != nullptr;
  // The result type has to agree with the case, since the body is compiled as the whole of f.
  Script s(std::string(isText ? "String" : "Number") + " f() { " + c.source + " }");
  ASSERT_TRUE(s.ok()) << s.errorText();
  Datum *r = s.run("f");
  if (c.error) {
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(lastRunError(), c.error);
    return;
  }
  ASSERT_NE(r, nullptr) << lastRunError();
  if (isText)
    EXPECT_EQ(text(r), c.text);
  else
    EXPECT_NEAR(number(r), c.number, 1e-12);
}

const BuiltinCase kBuiltins[] = {
    {"abs", "return abs(-2.5);", 2.5, nullptr, 0},
    {"atof", "return atof(\"  -12.5e1xyz\");", -125, nullptr, 0},
    {"atofNone", "return atof(\"abc\");", 0, nullptr, 0},
    {"ceil", "return ceil(1.2) + floor(-1.2);", 0, nullptr, 0},
    {"trig", "return sin(0) + cos(0) + tan(0);", 1, nullptr, 0},
    {"exp", "return exp(1);", std::exp(1.0), nullptr, 0},
    {"logs", "return log(E) + log10(1000);", 4, nullptr, 0},
    {"sqrt", "return sqrt(16);", 4, nullptr, 0},
    {"pow", "return pow(2, 10);", 1024, nullptr, 0},
    {"strlen", "return strlen(\"abcd\");", 4, nullptr, 0},
    {"ftoa", "return ftoa(2.5) + ftoa(-1);", 0, "2.500-1.000", 0},
    {"getenvNone", "return getenv(\"ZO_TEST_NOT_SET_ANYWHERE\");", 0, "", 0},
    {"numberTakesChar", "Char c; c = 'A'; return abs(c);", 65, nullptr, 0},
    {"pow00", "return pow(0, 0);", 0, nullptr, 89},
    {"log0", "return log(0);", 0, nullptr, 85},
    {"logNegative", "return log10(-1);", 0, nullptr, 84},
    {"sqrtNegative", "return sqrt(-1);", 0, nullptr, 84},
    {"expOverflow", "return exp(1000);", 0, nullptr, 86},
    {"expUnderflow", "return exp(-1000);", 0, nullptr, 87},
    {"powOverflow", "return pow(10, 400);", 0, nullptr, 86},
    {"vtoaNumber", "return vtoa(1.5) + vtoa(\"s\") + vtoa(TRUE);", 0, "1.500\"s\"true", 0},
};

INSTANTIATE_TEST_SUITE_P(Procedure, Builtins, ::testing::ValuesIn(kBuiltins),
                         [](const auto &info) { return info.param.name; });

TEST(Builtins, GetenvReadsTheEnvironment) {
  EnvScope v("ZO_TEST_SCRIPT_VALUE", "here");
  Script s("String f() { return getenv(\"ZO_TEST_SCRIPT_VALUE\"); }");
  ASSERT_TRUE(s.ok()) << s.errorText();
  EXPECT_EQ(text(s.run("f")), "here");
}

TEST(Builtins, FilesOpenedByScripts) {
  TempDir dir;
  const std::string a = systemPath(dir.file("a.txt")), b = systemPath(dir.file("b.txt"));
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the script opens the file.
  std::ofstream(dir.file("a.txt")) << "hello world";
  // rd gets id 1 and wr id 2. Refused calls give -1 or an empty text, and the script names the
  // first one that behaves otherwise. Writing "abc" with a count of 10 writes only its 3
  // characters. Once rd is closed, third takes the freed id 1, so the result is hello, 3.000 and
  // 1.000.
  const std::string source =
      "String a; String b; Number rd; Number wr; Number third;\n"
      "String f() { String got; Number n;\n"
      "  rd = open(a, _O_RDONLY); wr = open(b, _O_WRONLY);\n"
      "  if (open(a, 1) != -1) return \"bad mode\";\n"
      "  if (write(rd, \"x\", 1) != -1) return \"wrote read-only\";\n"
      "  if (read(wr, 3) != \"\") return \"read write-only\";\n"
      "  if (write(wr, \"abc\", 0) != -1) return \"count 0\";\n"
      "  n = write(wr, \"abc\", 10);\n"
      "  got = read(rd, 5);\n"
      "  close(rd);\n"
      "  third = open(a, _O_RDONLY);\n"
      "  if (close(99) != -1) return \"closed unknown\";\n"
      "  close(third); close(wr);\n"
      "  return got + ftoa(n) + ftoa(third); }\n";
  Procedure p;
  char *errors = nullptr;
  p._init();
  ASSERT_GT(p._parse((source + "a = \"" + a + "\"; b = \"" + b + "\";").c_str(), &errors), 0) << errors;
  // The text set through the errors pointer belongs to the caller.
  delete[] errors;
  // Backslashes of the paths are escapes in literals; the paths are set directly instead.
  Symtab *sa = lookup(p.symbols(), "a"), *sb = lookup(p.symbols(), "b");
  ASSERT_TRUE(sa && sb);
  for (auto [entry, text] : {std::pair{sa, a}, std::pair{sb, b}}) {
    char **cell = static_cast<char **>(entry->value);
    // The variable owns its text as a new[] array, so the old one is freed and its replacement
    // allocated the same way.
    delete[] *cell;
    *cell = new char[text.size() + 1];
    std::memcpy(*cell, text.c_str(), text.size() + 1);
    // Kept apart from the characters, so it must follow every change made to the cell directly.
    entry->length = static_cast<std::uint32_t>(text.size());
  }
  Datum *r = p._run("f", 0, nullptr);
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(text(r), "hello3.0001.000");
  // The script has closed wr by now, so what it wrote can be read back from the file.
  QFile written(QString::fromStdString(dir.file("b.txt")));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().toStdString(), "abc");
}

// Each interpreter instance numbers its own files: a file one opened is not
// reached by another's scripts, stays open across its runs and is closed when
// the instance ends; ids freed are taken again lowest first.
TEST(Builtins, EachInstanceHasItsOwnFiles) {
  TempDir dir;
  std::ofstream(dir.file("a.txt")) << "from a";
  std::string path;
  // The path goes into a string literal of the script, where a backslash starts an escape, so each
  // one is doubled.
  for (char c : systemPath(dir.file("a.txt"))) path += c == '\\' ? std::string("\\\\") : std::string(1, c);
  // The scripts use id 1 directly, so the same number can be tried in both instances. many opens
  // 500 files, closes 7 and puts the last id and the next one given out into a single number.
  const std::string source = "Number open1() { return open(\"" + path + "\", _O_RDONLY); }\n"
                             "String read1() { return read(1, 6); }\n"
                             "Number close1() { return close(1); }\n"
                             "Number many() { Number i; Number last; for (i = 0; i < 500; i = i + 1) last = open(\"" +
                             path + "\", _O_RDONLY); close(7); return last * 10000 + open(\"" + path + "\", _O_RDONLY); }\n";
  auto openDescriptors = [] {
    int n = 0;
    // Listing the directory holds a descriptor too, but every count includes it, so the
    // differences are exact.
    for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) (void)e, ++n;
    return n;
  };
  const int before = openDescriptors();
  // Held by pointer so that this instance can be ended while b is still alive.
  auto a = std::make_unique<Script>(source);
  Script b(source);
  ASSERT_TRUE(a->ok() && b.ok()) << a->errorText();
  EXPECT_EQ(number(a->run("open1")), 1);
  // Id 1 is open in a but not in b, so b reads nothing and its close fails, and a can still read
  // the file afterwards.
  EXPECT_EQ(text(b.run("read1")), "");
  EXPECT_EQ(number(b.run("close1")), -1);
  EXPECT_EQ(text(a->run("read1")), "from a");
  EXPECT_EQ(number(b.run("open1")), 1);
  // b already holds id 1, so its 500 files take 2 to 501. Closing 7 frees it, and the last open
  // gets 7 again.
  EXPECT_EQ(number(b.run("many")), 501 * 10000 + 7);
  // One file is open in a and 501 in b; ending a closes just its own.
  EXPECT_EQ(openDescriptors(), before + 502);
  a.reset();
  EXPECT_EQ(openDescriptors(), before + 501);
}

// A text doubled without end stops at the bound with the text-too-long error.
TEST(Builtins, ADoubledTextStopsAtTheBound) {
  Script s("String f() { String t; t = \"x\"; while (1) { t = t + t; } return t; }");
  ASSERT_TRUE(s.ok()) << s.errorText();
  EXPECT_EQ(s.run("f"), nullptr);
  EXPECT_EQ(lastRunError(), 92);
}

// A dictionary put into itself again and again doubles each time: the run
// stops with the out-of-memory error well before the machine's memory, and
// the next run of the same program starts afresh.
TEST(Builtins, ADictionaryPutIntoItselfStopsAtTheBound) {
  // vtoa(i) gives a new key each round, so every put adds an entry holding the dictionary as it
  // was before. The size doubles each time, and 40 rounds would need about 2^40 entries.
  Script s("Number f(Number rounds) { Dictionary d; Number i; put(d, \"a\", 1);\n"
           "  for (i = 0; i < rounds; i = i + 1) { put(d, vtoa(i), d); } return length(d); }");
  ASSERT_TRUE(s.ok()) << s.errorText();
  EXPECT_EQ(s.run("f", {40}), nullptr);
  EXPECT_EQ(lastRunError(), 105);
  // Three rounds add three keys to "a", so the length is 4.
  Datum *small = s.run("f", {3});
  ASSERT_NE(small, nullptr) << lastRunError();
  EXPECT_EQ(number(small), 4);
}

// A builtin table in a builtin directory: each argument letter reaches the
// library's function, and the results come back by the result letter.
TEST(Builtins, UserBuiltinTables) {
  TempDir dir;
  const std::string lib = std::string(ZO_TEST_BLTIN_DIR) + "/libTestBltin.so";
  // Copied under a lower-case name because the table's testbltin is looked up as libtestbltin.so.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(lib), QString::fromStdString(dir.file("libtestbltin.so"))));
  // A row gives the name, the library and letters: the result first, then one for each argument.
  // By the calls below, 1 is Number, 2 String, 6 Char, 7 Boolean, 8 Dictionary and 0 no result.
  // Rows may be indented, quote the library and end with a carriage return.
  std::ofstream(dir.file("bltintab"), std::ios::binary)
      << "tadd testbltin 111\r\n"
         "tlen \"testbltin\" 12\n"
         "  tnext testbltin 66\n"
         "tnot testbltin 77\n"
         "tsame testbltin 88\n"
         "thello testbltin 2\n"
         "tkeep testbltin 01\n"
         "tkept testbltin 1\n"
         "tmissing testbltin 1\n"
         "tother ../escape 1\n"
         "abs testbltin 11\n";
  // The interpreters of other tests are gone, so a new first instance reads the table.
  struct Options {
    explicit Options(std::vector<std::string> extra) {
      // The home directory is given every time, since setCommandLine receives the complete list of
      // words.
      std::vector<std::string> words{"-ZODIR", systemPath(installedHome())};
      words.insert(words.end(), extra.begin(), extra.end());
      setCommandLine(std::move(words));
    }
  };
  Options with({"-ZOBLTINPATH", systemPath(dir.path())});
  Script s(
      "Number f() { Dictionary d; put(d, \"k\", 2); tkeep(5);\n"
      "  if (!tnot(FALSE) || tnot(1)) return -1;\n"
      "  return tadd(1.5, 2) + tlen(\"abc\") * 10 + tnext('a') * 100 + length(tsame(d)) * 100000 + tkept() * 1000000"
      " + strlen(thello()) * 10000000; }\n"
      "Number g() { return tmissing(); }\nNumber h() { return tother(); }");
  ASSERT_TRUE(s.ok()) << s.errorText();
  Datum *r = s.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  // Each term has its own decimal places, so a wrong total points to the builtin at fault: 1.5 +
  // 2, the length 3, the code 98 after a, one dictionary entry, the 5 stored earlier by tkeep, and
  // a text of 5 characters.
  EXPECT_EQ(number(r), 3.5 + 30 + 9800 + 100000 + 5000000 + 50000000);
  EXPECT_EQ(s.run("g"), nullptr);
  // The rows for tmissing and tother do not stop the script from parsing; the error comes only
  // when one of them is called.
  EXPECT_EQ(lastRunError(), 102);
  EXPECT_EQ(s.run("h"), nullptr);
  EXPECT_EQ(lastRunError(), 102);
  // Sets the command line again without the builtin path, before the temporary directory is
  // removed.
  Options without({});
}

}  // namespace
