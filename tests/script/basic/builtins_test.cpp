// The builtins with their edge rows, the message box answered by real
// input, the file statements with the bytes they write, and the file
// numbers that never reach the process's own descriptors.
#include "tests/script/basic/basic_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace basictest;

namespace {

// Compiles small BASIC programs from strings, runs one of their routines and compares the returned
// value, the run error or the bytes left on disk. Most tests go through Basic, which parses in its
// constructor and clears the last error before each run, so lastRunError() belongs to the latest
// run. Builtins and message boxes are driven by tables, file statements by a fixture with a
// temporary folder. The last test drives BasicLanguage directly, because it needs a notifier and a
// host variable. The catalogue is obtained here during static initialisation, before any test body
// runs.
CatalogueEnvironment *const kCatalogue = catalogue();

// One row of the table below. A runError other than 0 decides the test alone; otherwise isText
// picks which of text and number is compared, and the other one is filler.
struct BuiltinCase {
  const char *name;
  const char *expression;  // of the result's type
  bool isText;
  double number;
  const char *text;
  int runError;
};

// The instantiated suite runs as Basic/Builtins, so the plain TESTs further down that also say
// Builtins form a suite of their own and take no parameter.
class Builtins : public ::testing::TestWithParam<BuiltinCase> {};

// Wraps the expression in a function of the row's type. The row abs becomes "Function f() As
// Number", "f = Abs(-2.5)", "End Function", and must give 2.5.
TEST_P(Builtins, GiveTheirValue) {
  const BuiltinCase &c = GetParam();
  const std::string source = std::string("Function f() As ") + (c.isText ? "String" : "Number") + "\nf = " +
                             c.expression + "\nEnd Function\n";
  Basic p(source);
  ASSERT_TRUE(p.ok()) << p.errorText();
  Datum *r = p.run("f");
  // A failing run returns null and leaves its code behind. The return keeps error rows, whose text
  // is null, away from the value checks.
  if (c.runError) {
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(lastRunError(), c.runError);
    return;
  }
  ASSERT_NE(r, nullptr) << lastRunError();
  if (c.isText)
    EXPECT_EQ(text(r), c.text);
  else
    EXPECT_DOUBLE_EQ(number(r), c.number);
}

// Some results follow from narrow types. &HFFFF is taken as a signed 16-bit number, 65535 - 65536
// = -1, while &HFF stays 255. Chr$(321) keeps the low byte, 321 - 256 = 65, which is A. Asc gives
// a signed byte, so 0x82 is 130 - 256 = -126. Len counts bytes, hence 4 for two double-byte
// characters. A count of 2.5 acts as 3 in Space$ and Left$, and LTrim$ leaves a single blank alone
// although Trim$ empties three.
const BuiltinCase kBuiltins[] = {
    {"abs", "Abs(-2.5)", false, 2.5, nullptr, 0},
    {"roundUp", "RoundUp(1.2)", false, 2, nullptr, 0},
    {"roundDown", "RoundDown(-1.2)", false, -2, nullptr, 0},
    {"cos", "Cos(0)", false, 1, nullptr, 0},
    {"sin", "Sin(0)", false, 0, nullptr, 0},
    {"tan", "Tan(0)", false, 0, nullptr, 0},
    {"exp", "Exp(0)", false, 1, nullptr, 0},
    {"expUnderflow", "Exp(-100000)", false, 0, nullptr, 87},
    {"expOverflow", "Exp(100000)", false, 0, nullptr, 86},
    {"log", "Log(E)", false, 1, nullptr, 0},
    {"logZero", "Log(0)", false, 0, nullptr, 85},
    {"logNegative", "Log(-1)", false, 0, nullptr, 84},
    {"log10", "Log10(1000)", false, 3, nullptr, 0},
    {"sqr", "Sqr(16)", false, 4, nullptr, 0},
    {"sqrNegative", "Sqr(-1)", false, 0, nullptr, 84},
    {"valHexMinusOne", "Val(\"&HFFFF\")", false, -1, nullptr, 0},
    {"valHexMax", "Val(\"&H7FFF\")", false, 32767, nullptr, 0},
    {"valHexMin", "Val(\"&H8000\")", false, -32768, nullptr, 0},
    {"valHexByte", "Val(\"&HFF\")", false, 255, nullptr, 0},
    {"valNegativeHex", "Val(\"-&H10\")", false, -16, nullptr, 0},
    {"valOctal", "Val(\"&O17\")", false, 15, nullptr, 0},
    {"valUnit", "Val(\"   12.5kg\")", false, 12.5, nullptr, 0},
    {"valTwoPoints", "Val(\"1.2.3\")", false, 1.2, nullptr, 0},
    {"valLetters", "Val(\"abc\")", false, 0, nullptr, 0},
    {"valBlanks", "Val(\"1 2 3\")", false, 123, nullptr, 0},
    {"str", "Str$(12.5)", true, 0, "12.500", 0},
    {"len", "Len(\"abc\")", false, 3, nullptr, 0},
    {"lenDoubleByte", "Len(\"\x93\xfa\x96\x7b\")", false, 4, nullptr, 0},
    {"lcase", "LCase$(\"AbC\")", true, 0, "abc", 0},
    {"ucase", "UCase$(\"aBc\")", true, 0, "ABC", 0},
    {"space", "Space$(2.5)", true, 0, "   ", 0},
    {"spaceNegative", "Space$(-1)", true, 0, "", 0},
    {"string", "String$(3, \"xy\")", true, 0, "xxx", 0},
    {"stringCode", "String$(2, 65)", true, 0, "AA", 0},
    {"left", "Left$(\"hello\", 2)", true, 0, "he", 0},
    {"leftFraction", "Left$(\"hello\", 2.5)", true, 0, "hel", 0},
    {"leftLong", "Left$(\"hi\", 9)", true, 0, "hi", 0},
    {"leftNone", "Left$(\"hi\", 0)", true, 0, "", 0},
    {"right", "Right$(\"hello\", 3)", true, 0, "llo", 0},
    {"rightLong", "Right$(\"hi\", 5)", true, 0, "hi", 0},
    {"rightNegative", "Right$(\"hi\", -1)", true, 0, "", 0},
    {"mid", "Mid$(\"hello\", 2, 3)", true, 0, "ell", 0},
    {"midPastEnd", "Mid$(\"hello\", 9, 3)", true, 0, "", 0},
    {"midLong", "Mid$(\"hello\", 4, 9)", true, 0, "lo", 0},
    {"midStartZero", "Mid$(\"hello\", 0, 2)", true, 0, "he", 0},
    {"ltrimSingle", "LTrim$(\" \")", true, 0, " ", 0},
    {"trim", "Trim$(\"  a  \")", true, 0, "a", 0},
    {"rtrimTab", "RTrim$(\"a\t \")", true, 0, "a\t", 0},
    {"trimSpaces", "Trim$(\"   \")", true, 0, "", 0},
    {"chr", "Chr$(321)", true, 0, "A", 0},
    {"asc", "Asc(\"A\")", false, 65, nullptr, 0},
    {"ascLeadByte", "Asc(\"\x82\xa0\")", false, -126, nullptr, 0},
    {"ascEmpty", "Asc(\"\")", false, 0, nullptr, 0},
    {"environUnset", "Environ$(\"ZO_BASIC_TEST_UNSET\")", true, 0, "", 0},
    {"moduleMissing", "GetModuleHandle(\"NoSuchLibrary\")", false, 0, nullptr, 0},
    {"moduleLoaded", "GetModuleHandle(\"Tolvbasrun\")", false, 1, nullptr, 0},
};

// The row's name becomes the end of the test's name, as in Basic/Builtins.GiveTheirValue/abs, so
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Basic, Builtins, ::testing::ValuesIn(kBuiltins),
                         [](const auto &i) { return std::string(i.param.name); });

// In Japanese text a double-byte character stays whole: its trail byte is
// never a letter to change, nor a quote or a backslash to the lexer.
TEST(Builtins, DoubleByteCharactersStayWhole) {
  // The language is process-wide state taken from the environment, and every change here is paired
  // with pf::resetLanguage(). Japanese must be on for the parse, where the lexer meets the bytes,
  // and again for the run, where UCase$ and LCase$ do.
  setenv("ZO_LANGUAGE", "jpn", 1);
  pf::resetLanguage();
  // The trail bytes are picked to mislead: 0x5c is also a backslash, here in a variable name and
  // right before a closing quote, and 0x61 is also the letter a, which UCase$ would otherwise turn
  // into 0x41.
  Basic p("Function f() As String\nDim \x95\x5c As String\n\x95\x5c = \"\x95\x5c\"\n"
          "f = UCase$(\"a\x83\x61z\") & LCase$(\"\x82\x60X\") & \x95\x5c\nEnd Function\n");
  // English comes back before the ASSERT, since a failed ASSERT leaves the test at once and would
  // keep Japanese on for the tests that follow.
  setenv("ZO_LANGUAGE", "enu", 1);
  pf::resetLanguage();
  ASSERT_TRUE(p.ok()) << p.errorText();
  setenv("ZO_LANGUAGE", "jpn", 1);
  pf::resetLanguage();
  Datum *r = p.run("f");
  setenv("ZO_LANGUAGE", "enu", 1);
  pf::resetLanguage();
  ASSERT_NE(r, nullptr) << lastRunError();
  // Only the single-byte letters change: a and z become A and Z, X becomes x, and the three byte
  // pairs come through as written.
  EXPECT_EQ(text(r), "A\x83\x61Z\x82\x60x\x95\x5c");
}

TEST(Builtins, EnvironReadsTheEnvironment) {
  // The value holds an equals sign itself, which must come back as part of it. The variable stays
  // set afterwards, so the environUnset row relies on a different name.
  setenv("ZO_BASIC_TEST_VALUE", "v=1", 1);
  Basic p("Function f() As String\nf = Environ$(\"ZO_BASIC_TEST_VALUE\")\nEnd Function\n");
  EXPECT_EQ(text(p.run("f")), "v=1");
}

// --- the message box ---------------------------------------------------------

struct BoxCase {
  const char *name;
  // The sum of a button set and an icon, a multiple of 16: 3 + 32 asks for Yes, No and Cancel with
  // the question icon.
  int flags;
  QMessageBox::StandardButtons buttons;
  QMessageBox::Icon icon;
  QMessageBox::StandardButton press;
  // What MsgBox returns for the pressed button: 1 for Ok, 2 Cancel, 4 Retry, 6 Yes, 7 No.
  int answer;
};

class MessageBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxes, ShowTheirButtonsAndGiveTheAnswer) {
  const BoxCase &c = GetParam();
  Basic p("Function f(Dim flags As Number) As Number\nDim n As Number\nn = MsgBox(\"Go on?\", flags, \"Title\")\nf = n\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  // Must exist before the run, because MsgBox does not return until its box is closed. The timer
  // armed here fires inside the box's event loop, copies the box's properties and clicks the
  // button.
  BoxAnswer answer(c.press);
  Datum *r = p.run("f", {static_cast<double>(c.flags)});
  // Without a box the copied fields hold nothing worth comparing, so the test stops here.
  ASSERT_TRUE(answer.seen);
  EXPECT_EQ(answer.text, "Go on?");
  EXPECT_EQ(answer.title, "Title");
  EXPECT_EQ(answer.buttons, c.buttons);
  EXPECT_EQ(answer.icon, c.icon);
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(number(r), c.answer);
}

// The last row, 7 + 80, has neither a known button set nor a known icon, and falls back to a lone
// Ok without an icon.
const BoxCase kBoxes[] = {
    // Flags below 16 show their box rather than ending the run.
    {"ok", 0, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, 1},
    {"okCancel", 1, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Cancel, 2},
    {"yesNoCancel", 3 + 32, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question,
     QMessageBox::No, 7},
    {"yesNo", 4 + 48, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, QMessageBox::Yes, 6},
    {"retryCancel", 5 + 64, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Information, QMessageBox::Retry, 4},
    {"stop", 16, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok, 1},
    {"unknownButtons", 7 + 80, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, 1},
};

INSTANTIATE_TEST_SUITE_P(Basic, MessageBoxes, ::testing::ValuesIn(kBoxes),
                         [](const auto &i) { return std::string(i.param.name); });

// In f the call stands as a statement and its answer is dropped. In g the message is a number,
// which compiles but fails at run time with 38. BoxAnswer serves one box and does not arm itself
// again, so g has to fail before it opens one, or the run would wait for a click.
TEST(MessageBox, StatementFormAndBadOperands) {
  Basic p("Function f() As Number\nMsgBox \"Hello\", 0, \"T\"\nf = 3\nEnd Function\n"
          "Function g() As Number\nMsgBox 1, 0, \"T\"\ng = 3\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  BoxAnswer answer(QMessageBox::Ok);
  Datum *r = p.run("f");
  EXPECT_TRUE(answer.seen);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(number(r), 3);
  EXPECT_EQ(p.run("g"), nullptr);
  EXPECT_EQ(lastRunError(), 38);
}

// --- files -------------------------------------------------------------------

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders. Within
    // one process the tests share the name in turn, each removing the folder when it ends.
    dir = std::filesystem::temp_directory_path() / ("zobasic-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string path(const char *name) const { return (dir / name).string(); }
  // Binary mode, so that tests compare the exact bytes. A file that cannot be opened reads as an
  // empty string.
  std::string read(const char *name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The stream closes on return, so the bytes are in the file before a script opens it.
  void write(const char *name, const std::string &bytes) const {
    std::ofstream out(path(name), std::ios::binary);
    out << bytes;
  }
  // A program whose Function f uses the file name as its text variable p.
  std::string program(const char *name, const std::string &body, const char *type = "Number") const {
    // The path goes between BASIC quotes unescaped, so it must not contain a quote. The type has
    // to match what the body assigns to f.
    return "Dim p As String\np = \"" + path(name) + "\"\nFunction f() As " + type + "\n" + body + "\nEnd Function\n";
  }
  std::filesystem::path dir;
};

TEST_F(Files, WriteGivesItsRecord) {
  // Numbers are written with three decimals and True as 1.000, separated by bare commas. The
  // script closes the file before the test reads it.
  Basic p(program("w.txt", "Open p Access Write As #1\nWrite #1, 1, \"a b\", True\nWrite #1, 3.7, \"q\"\"x\"\nClose #1\nf = 0"));
  ASSERT_TRUE(p.ok()) << p.errorText();
  ASSERT_NE(p.run("f"), nullptr) << lastRunError();
  // Quotes inside a text are doubled, so that Input reads the text back.
  EXPECT_EQ(read("w.txt"), "1.000,\"a b\",1.000\n3.700,\"q\"\"x\"\n");
}

TEST_F(Files, PrintWritesZones) {
  // A comma moves on to the next zone of 14 columns: ab and 12 blanks, then 1.000 and 9 blanks. A
  // semicolon adds nothing, which gives cd. The number is accepted with or without its #.
  Basic p(program("p.txt", "Open p Access Write As 2\nPrint #2, \"ab\", 1, \"c\"; \"d\"\nClose 2\nf = 0"));
  ASSERT_TRUE(p.ok()) << p.errorText();
  ASSERT_NE(p.run("f"), nullptr) << lastRunError();
  EXPECT_EQ(read("p.txt"), "ab            1.000         cd\n");
}

TEST_F(Files, OpenForOutputTruncates) {
  // The old content is 26 bytes and the new record 6, so without truncation 20 old bytes would
  // remain behind it.
  write("t.txt", "a much longer old content\n");
  Basic p(program("t.txt", "Open p Access Write As #1\nWrite #1, \"new\"\nClose #1\nf = 0"));
  ASSERT_NE(p.run("f"), nullptr) << lastRunError();
  EXPECT_EQ(read("t.txt"), "\"new\"\n");
}

TEST_F(Files, InputReadsTokensAndMovesOn) {
  write("i.txt", "3, 4");
  // The third Input finds nothing left and fails the whole run, so the value already assigned to f
  // is not returned. The second program repeats the reads without it, to show that they gave 3 *
  // 10 + 4 = 34.
  Basic p(program("i.txt", "Dim a As Number, b As Number\nOpen p Access Read As #3\nInput #3, a, b\nf = a * 10 + b\nInput #3, a"));
  ASSERT_TRUE(p.ok()) << p.errorText();
  EXPECT_EQ(p.run("f"), nullptr);
  // Both values were read; at the end of the file no token is left.
  EXPECT_EQ(lastRunError(), 96);
  Basic q(program("i.txt", "Dim a As Number, b As Number\nOpen p Access Read As #3\nInput #3, a, b\nf = a * 10 + b\nClose #3"));
  Datum *r = q.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(number(r), 34);
}

// Input reads only what its targets need, a piece at a time: numbers and a
// quoted text that cross the pieces are read whole, and each statement goes
// on where the last one stopped.
TEST_F(Files, InputReadsLongFilesPieceByPiece) {
  std::string content;
  // Every seventh number ends its line and the others are followed by a comma and a blank, so both
  // separators occur throughout some 18,000 bytes.
  for (int i = 1; i <= 3000; ++i) content += std::to_string(i) + (i % 7 ? ", " : "\n");
  content += "\"" + std::string(1500, 'q') + "\"\"x\"\n";
  write("l.txt", content);
  Basic p(program("l.txt",
                  "Dim a As Number, s As Number, i As Number, t As String\nOpen p Access Read As #2\n"
                  "For i = 1 To 3000\nInput #2, a\ns = s + a\nNext\nInput #2, t\nClose #2\nf = s * 10000 + Len(t)"));
  ASSERT_TRUE(p.ok()) << p.errorText();
  Datum *r = p.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  // The numbers add up to 3000 * 3001 / 2 = 4501500. The text is 1500 q, one quote from the
  // doubled pair and an x, 1502 in all. Multiplying by 10000 leaves room for that length in the
  // same result, still exact in a double.
  EXPECT_EQ(number(r), 4501500.0 * 10000 + 1502);
}

// Each instance numbers its own files: what one opened as #1 stays open for
// its next runs and is out of another's reach. Input$ of a count far beyond
// the file gives what the file holds.
TEST_F(Files, EachInstanceHasItsOwnNumbers) {
  write("n.txt", "abc");
  // This program never closes #1, so its file is still open while b and c run. In b, Input$ on a
  // number it has not opened gives an empty text rather than an error; c opens its own #1 and
  // reads from the start.
  Basic a(program("n.txt", "Open p Access Read As #1\nf = 0"));
  Basic b(program("n.txt", "f = Len(Input$(3, #1))"));
  Basic c(program("n.txt", "Open p Access Read As #1\nf = Len(Input$(1000000000, #1))"));
  ASSERT_TRUE(a.ok() && b.ok() && c.ok()) << a.errorText() << b.errorText() << c.errorText();
  ASSERT_NE(a.run("f"), nullptr) << lastRunError();
  Datum *r = b.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(number(r), 0);
  r = c.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(number(r), 3);
}

TEST_F(Files, WriteThenInputGivesTheSameValues) {
  // The text holds both a quote and a comma, the characters that could end a field early. True
  // goes out as 1.000 and, read into a Boolean, prints as true again.
  Basic p(program("r.txt",
                  "Dim s As String, n As Number, t As String, b As Boolean\n"
                  "Open p Access Write As #1\nWrite #1, \"say \"\"hi\"\", you\", 2.5, \"x y\", True\nClose #1\n"
                  "Open p Access Read As #1\nInput #1, s, n, t, b\nClose #1\n"
                  "f = s & \"|\" & vtoa(n) & \"|\" & t & \"|\" & vtoa(b)",
                  "String"));
  ASSERT_TRUE(p.ok()) << p.errorText();
  Datum *r = p.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(text(r), "say \"hi\", you|2.500|x y|true");
}

TEST_F(Files, InputDollarReadsWhatRemains) {
  write("d.txt", "abcdef");
  // Asking for 9 gives the two characters left, and asking at the end gives an empty text, where
  // Input # would fail with 96.
  Basic p(program("d.txt", "Open p Access Read As #4\nf = Input$(4, #4) & \"|\" & Input$(9, 4) & \"|\" & Input$(2, 4)\nClose #4", "String"));
  ASSERT_TRUE(p.ok()) << p.errorText();
  Datum *r = p.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(text(r), "abcd|ef|");
}

TEST_F(Files, ASecondOpenOnANumberClosesTheFirst) {
  write("a.txt", "1");
  write("b.txt", "2");
  Basic p("Function f(Dim n As Number) As Number\nDim x As Number\nOpen \"" + path("a.txt") +
          "\" Access Read As #5\nOpen \"" + path("b.txt") + "\" Access Read As #5\nInput #5, x\nClose #5\nf = x\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  // The files hold different digits, so 2 shows that the read came from the second one.
  EXPECT_EQ(number(p.run("f", {0})), 2);
}

TEST_F(Files, FreeFileGivesTheLowestFreeNumberAndMakesNoFile) {
  // Counts the entries of the working directory, not the fixture's folder, to catch a file that
  // FreeFile might leave there.
  const auto before = std::distance(std::filesystem::directory_iterator("."), {});
  Basic p(program("x.txt", "Dim n As Number, m As Number\nn = FreeFile\nOpen p Access Read Write As n\nm = FreeFile\nClose n\nf = n * 10 + m"));
  ASSERT_TRUE(p.ok()) << p.errorText();
  Datum *r = p.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  // The first FreeFile gives 1 and, once that is open, the second gives 2: 1 * 10 + 2.
  EXPECT_EQ(number(r), 12);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), before);
}

TEST_F(Files, ErrorsOfOpenAndClose) {
  // Three failures with their own codes: 93 for reading a file that does not exist, 94 for closing
  // a number that is not open, 95 for the number 256, which Open refuses.
  Basic p(program("missing.txt", "Open p Access Read As #1\nf = 0"));
  EXPECT_EQ(p.run("f"), nullptr);
  EXPECT_EQ(lastRunError(), 93);
  Basic q(program("c.txt", "Close #9\nf = 0"));
  EXPECT_EQ(q.run("f"), nullptr);
  EXPECT_EQ(lastRunError(), 94);
  Basic r(program("c.txt", "Open p Access Write As #256\nf = 0"));
  EXPECT_EQ(r.run("f"), nullptr);
  EXPECT_EQ(lastRunError(), 95);
}

// A script's numbers are its own: 0, 1 and 2 and the host's descriptors are
// never reached, read, written or closed.
TEST_F(Files, ScriptsNeverReachTheProcessDescriptors) {
  write("host.txt", "host data");
  const int host = ::open(path("host.txt").c_str(), O_RDWR);
  // The standard descriptors take 0 to 2, so a host file at 3 or above is a fourth, distinct
  // number for the loop.
  ASSERT_GE(host, 3);
  const std::string n = std::to_string(host);
  for (const std::string &fileNumber : {std::string("0"), std::string("1"), std::string("2"), n}) {
    // Writing to a number the script has not opened does nothing and raises no error, and reading
    // from it gives an empty text. Close does fail, which ends the run, so it gets a program of
    // its own.
    Basic w(program("unused", "Write #" + fileNumber + ", \"injected\"\nPrint #" + fileNumber + ", \"x\"\nf = Len(Input$(5, " + fileNumber + "))"));
    ASSERT_TRUE(w.ok()) << w.errorText();
    Datum *r = w.run("f");
    ASSERT_NE(r, nullptr) << lastRunError();
    EXPECT_EQ(number(r), 0) << fileNumber;
    Basic c(program("unused", "Close " + fileNumber + "\nf = 0"));
    EXPECT_EQ(c.run("f"), nullptr);
    EXPECT_EQ(lastRunError(), 94) << fileNumber;
  }
  char buf[16] = {};
  // The seek fails if a script closed the descriptor, and it rewinds the file so that the read
  // starts at the first byte. The 9 bytes are exactly "host data", and the zeroed buffer keeps
  // them terminated.
  ASSERT_EQ(::lseek(host, 0, SEEK_SET), 0);
  EXPECT_EQ(::read(host, buf, sizeof buf), 9);
  EXPECT_STREQ(buf, "host data");
  EXPECT_EQ(read("host.txt"), "host data");
  ::close(host);
}

}  // namespace

namespace {

// Keeps the slot numbers in the order they are reported, so a test can check both which slots
// changed and how often.
struct SlotRecorder : ZoSlotNotifier {
  std::vector<int> changed;
  void slotChanged(void *, int slot) override { changed.push_back(slot); }
};

// A slot variable that Input fills reaches the host like an assignment.
TEST(FileSlots, InputWritesBackSlotTargets) {
  zotest::TempDir dir;
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the script reads it.
  std::ofstream(dir.file("v.txt"), std::ios::binary) << "7 8";
  double level = 0;
  BasicLanguage b;
  SlotRecorder recorder;
  b.setNotifier(&recorder);
  b._init();
  // Ties the script's name level to the host's double, so level must outlive the run. It comes
  // before the parse, whose source declares the slot. The 6 is the number the notifier gets back.
  ASSERT_EQ(b._slotInstall("level", 3, &level, nullptr, 6), 1);
  char *errors = nullptr;
  // Input fills a plain variable first and the slot second, so the notifier must hear of the
  // second alone.
  const std::string source = "slot Number level\nDim other As Number\nSub s()\nOpen \"" + dir.file("v.txt") +
                             "\" Access Read As #7\nInput #7, other, level\nClose #7\nEnd Sub\n";
  ASSERT_GE(b._parse(source.c_str(), &errors, nullptr, 0), 0) << errors;
  delete[] errors;
  resetLastError();
  // A Sub has no result to check, so the error cleared just before tells whether the run
  // succeeded.
  b._run(0, "s", 0, nullptr);
  EXPECT_EQ(lastRunError(), 0);
  EXPECT_EQ(level, 8);
  // The vector must hold 6 exactly once: reading 7 into other reports nothing, reading 8 into
  // level reports one change.
  EXPECT_EQ(recorder.changed, (std::vector<int>{6}));
}

}  // namespace
