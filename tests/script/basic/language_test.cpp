// BASIC programs compiled and run: results of every statement and
// expression form, compile-error lines and run-error numbers.
#include "tests/script/basic/basic_support.h"

#include <gtest/gtest.h>

using namespace basictest;

namespace basictest {
// Compiles small BASIC programs, runs them and compares what comes back with the expected number,
// text or run error. Most programs sit in a table whose rows each define a function f, which one
// parameterised test compiles and calls. Separate tests cover what a single result cannot show:
// slots written back to host variables, the order of change notices, and actions called by name.
// The function here registers the shared test environment; its local static makes every later call
// return the same object, which googletest owns and deletes.
CatalogueEnvironment *catalogue() {
  static auto *env = static_cast<CatalogueEnvironment *>(::testing::AddGlobalTestEnvironment(new CatalogueEnvironment));
  return env;
}
}  // namespace basictest

namespace {

// The call matters more than the pointer: it runs during static initialization, because an
// environment has to be registered before the tests start.
CatalogueEnvironment *const kCatalogue = catalogue();

// One program with the arguments for its f and the outcome expected of it. Rows that expect a run
// error leave number at 0 and text null.
struct RunCase {
  // Becomes part of the test's name, so two rows cannot share it.
  const char *name;
  const char *source;
  // Passed to f in order as Numbers. The params row gives 9 and 4 and expects a - b to be 5, which
  // would show the two being swapped.
  std::vector<double> args;
  // A Boolean is compared by its stored byte and not as true or false, so a row can expect 2.
  double number;     // a Number, Boolean or Char result
  const char *text;  // a String result, when set
  // In the intDivByHalf row 0.5 becomes 0 before the division, giving 41 just as 1 / 0 does. In
  // intDivOverflow the quotient would be 2147483648, one more than a signed 32-bit integer can
  // hold, giving 88.
  int runError;      // expected run error, 0 for none
};

class Runs : public ::testing::TestWithParam<RunCase> {};

// A program that does not compile stops the test here with its messages, so a run error is never
// confused with a compile error.
TEST_P(Runs, GiveTheirResult) {
  const RunCase &c = GetParam();
  Basic p(c.source);
  ASSERT_TRUE(p.ok()) << p.errorText();
  expectRunResult(p.run("f", c.args), c.number, c.text, c.runError);
}

// The body assigns to f to set the result. A body that never does so ends in run error 47, as the
// noResult row shows.
#define FN(BODY) "Function f() As Number\n" BODY "\nEnd Function\n"

// Used with rows that set text; their number stays 0.
#define SFN(BODY) "Function f() As String\n" BODY "\nEnd Function\n"
// A number stored in this result keeps only its lowest 8 bits, and conditions read numbers the
// same way: 256 has a low byte of 0, so Not 256 gives 1.
#define BFN(BODY) "Function f() As Boolean\n" BODY "\nEnd Function\n"

const RunCase kRuns[] = {
    {"arith", FN("f = 1 + 2 * 3 - 4 / 2"), {}, 5, nullptr, 0},
    // Mod binds looser than \, which binds looser than * and /.
    {"precedence", FN("f = 2 + 7 Mod 9 \\ 2 * 2"), {}, 3, nullptr, 0},
    {"power", FN("f = -2 ^ 2"), {}, -4, nullptr, 0},
    {"powerRight", FN("f = 2 ^ 3 ^ 2"), {}, 512, nullptr, 0},
    {"intDiv", FN("f = 7 \\ 2"), {}, 3, nullptr, 0},
    {"intDivNegative", FN("f = -7 \\ 2"), {}, -3, nullptr, 0},
    {"intDivByHalf", FN("f = 7 \\ 0.5"), {}, 0, nullptr, 41},
    {"intDivOverflow", FN("f = -2147483648 \\ -1"), {}, 0, nullptr, 88},
    {"modFraction", FN("f = 7 Mod 2.5"), {}, 2, nullptr, 0},
    {"divZero", FN("f = 1 / 0"), {}, 0, nullptr, 41},
    {"params", "Function f(Dim a As Number, Dim b As Number) As Number\nf = a - b\nEnd Function\n", {9, 4}, 5, nullptr, 0},
    {"locals", FN("Dim x As Number, y As Number\nx = 2\ny = x * 10\nf = y + x"), {}, 22, nullptr, 0},
    {"twoEquals", BFN("Dim x As Boolean, y As Number\ny = 1\nx = y = 1\nf = x"), {}, 1, nullptr, 0},
    {"xor", BFN("f = (1 > 0) Xor (2 > 1)"), {}, 0, nullptr, 0},
    {"notLowByte", BFN("f = Not 256"), {}, 1, nullptr, 0},
    {"notFraction", BFN("f = Not 0.5"), {}, 1, nullptr, 0},
    {"andLowByte", BFN("f = 256 And True"), {}, 0, nullptr, 0},
    {"notPrecedence", BFN("f = Not 1 = 2"), {}, 1, nullptr, 0},
    {"concat", SFN("f = \"ab\" & \"cd\""), {}, 0, "abcd", 0},
    {"concatChar", SFN("Dim c As Char\nc = 65\nf = \"x\" + c"), {}, 0, "xA", 0},
    {"quotes", SFN("f = \"say \"\"hi\"\"\""), {}, 0, "say \"hi\"", 0},
    {"compareText", BFN("f = \"abc\" < \"abd\""), {}, 1, nullptr, 0},
    {"ifElse", FN("If 1 > 2 Then\nf = 1\nElse\nf = 2\nEnd If"), {}, 2, nullptr, 0},
    {"ifSingle", FN("If 1 < 2 Then f = 1 Else f = 2"), {}, 1, nullptr, 0},
    {"ifSingleNoElse", FN("f = 3\nIf 1 > 2 Then f = 1"), {}, 3, nullptr, 0},
    {"elseIf", "Function f(Dim x As Number) As Number\nIf x = 1 Then\nf = 10\nElseIf x = 2 Then\nf = 20\nElseIf x = 3 Then\nf = 30\nElse\nf = 40\nEnd If\nEnd Function\n", {3}, 30, nullptr, 0},
    {"elseIfElse", "Function f(Dim x As Number) As Number\nIf x = 1 Then\nf = 10\nElseIf x = 2 Then\nf = 20\nElse\nf = 40\nEnd If\nEnd Function\n", {7}, 40, nullptr, 0},
    {"elseIfNoElse", "Function f(Dim x As Number) As Number\nDim r As Number\nr = 5\nIf x = 1 Then\nr = 10\nElseIf x = 2 Then\nr = 20\nEnd If\nf = r + 1\nEnd Function\n", {9}, 6, nullptr, 0},
    {"nestedIf", FN("Dim r As Number\nIf 1 Then\nIf 0 Then\nr = 1\nElse\nr = 2\nEnd If\nr = r * 10\nEnd If\nf = r"), {}, 20, nullptr, 0},
    {"condition256", FN("f = 1\nIf 256 Then f = 2"), {}, 1, nullptr, 0},
    {"selectNumber", "Function f(Dim x As Number) As Number\nf = 0\nSelect Case x\nCase 1\nf = 10\nCase 2\nf = 20\nCase Else\nf = 99\nEnd Select\nEnd Function\n", {2}, 20, nullptr, 0},
    {"selectElse", "Function f(Dim x As Number) As Number\nf = 0\nSelect Case x\nCase 1\nf = 10\nCase Else\nf = 99\nEnd Select\nEnd Function\n", {5}, 99, nullptr, 0},
    {"selectNone", "Function f(Dim x As Number) As Number\nf = 7\nSelect Case x\nCase 1\nf = 10\nEnd Select\nEnd Function\n", {5}, 7, nullptr, 0},
    {"selectText", SFN("f = \"none\"\nSelect Case \"b\"\nCase \"a\"\nf = \"A\"\nCase \"b\"\nf = \"B\"\nEnd Select"), {}, 0, "B", 0},
    {"doWhile", FN("Dim i As Number\nDo While i < 5\ni = i + 1\nLoop\nf = i"), {}, 5, nullptr, 0},
    {"doUntil", FN("Dim i As Number\nDo Until i >= 3\ni = i + 1\nLoop\nf = i"), {}, 3, nullptr, 0},
    {"whileByte", FN("Dim i As Number\ni = 256\nDo While i\ni = 0\nf = 1\nLoop\nf = 2"), {}, 2, nullptr, 0},
    {"exitDo", FN("Dim i As Number\nDo While 1\ni = i + 1\nIf i = 4 Then Exit Do\nLoop\nf = i"), {}, 4, nullptr, 0},
    {"forSum", FN("Dim i As Number, s As Number\nFor i = 1 To 10\ns = s + i\nNext\nf = s"), {}, 55, nullptr, 0},
    {"forStep", FN("Dim i As Number, s As Number\nFor i = 1 To 10 Step 3\ns = s + i\nNext\nf = s"), {}, 22, nullptr, 0},
    {"forDown", FN("Dim i As Number, s As Number\nFor i = 5 To 1 Step -2\ns = s * 10 + i\nNext\nf = s"), {}, 531, nullptr, 0},
    {"forEnd", FN("Dim i As Number\nFor i = 1 To 3\nNext\nf = i"), {}, 4, nullptr, 0},
    {"forLimitAgain", FN("Dim i As Number, n As Number, c As Number\nn = 3\nFor i = 1 To n\nn = 5\nc = c + 1\nNext\nf = c"), {}, 5, nullptr, 0},
    {"forBoolean", FN("Dim b As Boolean, c As Number\nFor b = False To True\nc = c + 1\nNext\nf = c"), {}, 2, nullptr, 0},
    {"exitFor", FN("Dim i As Number\nFor i = 1 To 10\nIf i = 3 Then Exit For\nNext\nf = i"), {}, 3, nullptr, 0},
    {"forParam", "Function f(Dim n As Number) As Number\nDim s As Number\nFor n = n To 3\ns = s + n\nNext\nf = s\nEnd Function\n", {1}, 6, nullptr, 0},
    {"resultInLoop", FN("Dim i As Number\nFor i = 1 To 4\nf = i * 2\nNext"), {}, 8, nullptr, 0},
    {"exitFunction", FN("f = 1\nExit Function\nf = 2"), {}, 1, nullptr, 0},
    {"exitFunctionInLoop", FN("Dim i As Number\nDo While 1\ni = i + 1\nIf i = 6 Then\nf = i\nExit Function\nEnd If\nLoop"), {}, 6, nullptr, 0},
    {"noResult", FN("Dim i As Number"), {}, 0, nullptr, 47},
    {"recursion", "Function f(Dim n As Number) As Number\nIf n <= 1 Then\nf = 1\nElse\nf = n * f(n - 1)\nEnd If\nEnd Function\n", {6}, 720, nullptr, 0},
    {"deepRecursion", "Function f(Dim n As Number) As Number\nf = f(n + 1)\nEnd Function\n", {0}, 0, nullptr, 43},
    {"subCall",
     "Dim total As Number\nSub add(Dim a As Number, Dim b As Number)\ntotal = total + a * b\nEnd Sub\n"
     "Function f() As Number\ntotal = 1\nadd 2, 3\nadd 1, 1\nf = total\nEnd Function\n",
     {}, 8, nullptr, 0},
    {"exitSub",
     "Dim total As Number\nSub s()\ntotal = 1\nExit Sub\ntotal = 2\nEnd Sub\nFunction f() As Number\ns\nf = total\nEnd Function\n",
     {}, 1, nullptr, 0},
    {"declared",
     "Declare Function g(Dim x As Number) As Number\nFunction f() As Number\nf = g(4)\nEnd Function\n"
     "Function g(Dim x As Number) As Number\ng = x + 1\nEnd Function\n",
     {}, 5, nullptr, 0},
    {"stringParam", "Function g(Dim s As String) As String\ng = s & \"!\"\nEnd Function\nFunction f() As String\nf = g(\"a\") & g(\"b\")\nEnd Function\n", {}, 0, "a!b!", 0},
    {"initializer", "Dim n As Number\nn = 42\nFunction f() As Number\nf = n\nEnd Function\n", {}, 42, nullptr, 0},
    {"initializerNegative", "Dim n As Number\nn = -2.5\nFunction f() As Number\nf = n\nEnd Function\n", {}, -2.5, nullptr, 0},
    {"constants", FN("f = MB_YESNO + IDNO * 10 + _T_STRING * 100"), {}, 474, nullptr, 0},
    {"continuation", FN("f = 1 + _\n2"), {}, 3, nullptr, 0},
    {"comment", FN("f = 5 ' the answer = 6"), {}, 5, nullptr, 0},
    {"crlf", "Function f() As Number\r\nf = 9\r\nEnd Function\r\n", {}, 9, nullptr, 0},
    {"dictionary", FN("Dim d As Dictionary\nput(d, \"k\", 3)\nput(d, \"s\", \"x\")\nf = getNumber(d, \"k\") + length(d) * 10 + getType(d, \"s\") * 100"), {}, 423, nullptr, 0},
    {"vtoa", SFN("f = vtoa(12.5)"), {}, 0, "12.500", 0},
    {"nestedLoops", FN("Dim i As Number, j As Number, s As Number\nFor i = 1 To 3\nFor j = 1 To 3\nIf j = 2 Then Exit For\ns = s + 1\nNext\nNext\nf = s"), {}, 3, nullptr, 0},
    // Xor binds loosest, then Or, then And.
    {"xorOrAnd", BFN("f = False Or True Xor True"), {}, 0, nullptr, 0},
    {"orAnd", BFN("f = True Or False And False"), {}, 1, nullptr, 0},
    // The comparisons are one left-associative level; & binds tighter than +.
    {"comparisonsChained", BFN("f = 1 < 2 = True"), {}, 1, nullptr, 0},
    {"concatBeforePlus", SFN("Dim c As Char\nc = 66\nf = \"a\" & \"b\" + c"), {}, 0, "abB", 0},
    {"unequal", BFN("f = (1 <> 2) And (\"a\" <> \"b\") And (True <> False)"), {}, 1, nullptr, 0},
    {"textOrder", BFN("f = (\"b\" >= \"a\") And (\"a\" <= \"a\") And (\"b\" > \"a\")"), {}, 1, nullptr, 0},
    {"truthOfNumber", BFN("f = True = 1"), {}, 1, nullptr, 0},
    // A number becomes the Boolean of its lowest 8 bits, not reduced to 0 or 1.
    {"booleanResult", BFN("f = 258"), {}, 2, nullptr, 0},
    {"charResult", "Function f() As Char\nf = 321\nEnd Function\n", {}, 65, nullptr, 0},
    {"numberFromChar", FN("Dim c As Char\nc = 66\nf = c"), {}, 66, nullptr, 0},
    {"dictionaryMethods",
     SFN("Dim d As Dictionary, e As Dictionary\nput(d, \"a\", \"x\")\nput(d, \"t\", True)\nput(e, \"k\", 4)\nput(d, \"e\", e)\n"
         "f = getString(d, \"a\") & vtoa(getNumber(getDictionary(d, \"e\"), \"k\")) & vtoa(getBoolean(d, \"t\"))"),
     {}, 0, "x4.000true", 0},
    {"removeAndClear",
     FN("Dim d As Dictionary, n As Number\nput(d, \"a\", 1)\nput(d, \"b\", 2)\nremove(d, \"a\")\nn = length(d) * 10 + getType(d, \"a\")\n"
        "clear(d)\nf = n * 10 + length(d)"),
     {}, 90, nullptr, 0},
    {"subCallParenthesised",
     "Dim total As Number\nSub s(Dim a As Number)\ntotal = a\nEnd Sub\nFunction f() As Number\ns (3)\nf = total\nEnd Function\n",
     {}, 3, nullptr, 0},
    {"upperBoundOfNoArray", FN("Dim n As Number\nf = UBound(n, 2)"), {}, 0, nullptr, 200},
    {"caseInLoop", FN("Dim i As Number, s As Number\nFor i = 1 To 4\nSelect Case i\nCase 2\ns = s + 10\nCase Else\ns = s + 1\nEnd Select\nNext\nf = s"), {}, 13, nullptr, 0},
};

// Each row becomes a test of its own, so one failing program does not hide the rest.
INSTANTIATE_TEST_SUITE_P(Basic, Runs, ::testing::ValuesIn(kRuns), [](const auto &i) { return std::string(i.param.name); });

}  // namespace

namespace {

// Keeps the slot numbers in the order of the calls, repeats included, so a test can check both how
// often and when the host was told.
struct Recorder : ZoSlotNotifier {
  std::vector<int> changed;
  void slotChanged(void *, int slot) override { changed.push_back(slot); }
};

// Host slots: declared by the program, written back on every assignment and
// on \update, MsgBox or FreeFile into them.
TEST(Slots, AssignmentsAndUpdateReachTheHost) {
  // The host's variables are declared before the interpreter, so they are destroyed after it and
  // the addresses it holds stay valid throughout.
  double level = 1;
  // This buffer has room for one char, so the text on can only arrive by name being pointed at
  // another buffer. It comes from new[] to match the delete[] that ends the test.
  char *name = new char[1]{0};
  BasicLanguage b;
  Recorder recorder;
  b.setNotifier(&recorder);
  b._init();
  // The slots are installed after _init and before _parse, so the compile already knows them when
  // it reads the slot declarations. The last argument, 4 here and 5 below, is the number the
  // notifier receives.
  ASSERT_EQ(b._slotInstall("level", 3, &level, nullptr, 4), 1);
  ASSERT_EQ(b._slotInstall("caption", 4, &name, nullptr, 5), 1);
  char *errors = nullptr;
  ASSERT_GE(b._parse("slot Number level\nslot String caption\n"
                     "Sub s()\nlevel = level * 10 + 2\ncaption = \"on\"\n\\update(level)\nEnd Sub\n",
                     &errors, nullptr, 0),
            0)
      << errors;
  delete[] errors;
  // The last error outlives a single run, so it is cleared first; otherwise the zero check below
  // could see the error of an earlier test.
  resetLastError();
  EXPECT_EQ(b._run(0, "s", 0, nullptr), nullptr);
  EXPECT_EQ(lastRunError(), 0);
  // The program reads the host's starting value as well as writing it: 1 * 10 + 2 is 12.
  EXPECT_EQ(level, 12);
  EXPECT_STREQ(name, "on");
  EXPECT_EQ(recorder.changed, (std::vector<int>{4, 5, 4}));
  delete[] name;
}

}  // namespace

namespace {

// An action is a Sub named after its variable; Exit action leaves it.
TEST(Actions, RunAsSubs) {
  // Exit action skips y = 0, so y keeps the 7. The variable x only gives the action its name.
  Basic p("Dim x As Number\nDim y As Number\naction x()\ny = 7\nExit action\ny = 0\nEnd action\n"
          "Function f() As Number\nf = y\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  // The action is called by its variable's name behind the prefix __Action__. Null is the normal
  // result, so the error check that follows is what shows it ran.
  EXPECT_EQ(p.run("__Action__x"), nullptr);
  EXPECT_EQ(lastRunError(), 0);
  // This is a second run of the same program, so it also shows that program variables keep their
  // values between runs.
  EXPECT_EQ(number(p.run("f")), 7);
}

// A host slot keeps its kind: declaring it of another type is refused.
TEST(Slots, DeclaredOfAnotherKindAreRefused) {
  // A new interpreter is made for each source, so no declaration or message carries over from the
  // one before.
  for (const char *source : {"Dim level As Object\n", "Dim level As String\n", "slot Object level\n"}) {
    double level = 1;
    BasicLanguage b;
    b._init();
    ASSERT_EQ(b._slotInstall("level", 3, &level, nullptr, 4), 1);
    char *errors = nullptr;
    EXPECT_EQ(b._parse(source, &errors, nullptr, 0), -1) << source;
    delete[] errors;
    // Stops before front() is called on an empty list. The numbers are kept apart from the text,
    // which has already been freed.
    ASSERT_FALSE(b.errorNumbers().empty()) << source;
    // The slot keyword leads to 308, the number that slot Object gets for any name, while the two
    // Dim forms clash with the installed Number and give 6.
    EXPECT_EQ(b.errorNumbers().front(), std::string(source).rfind("slot", 0) == 0 ? 308 : 6) << source;
  }
}

}  // namespace
