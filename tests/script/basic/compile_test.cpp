// Compile errors: the numbered lines the caller receives, recovery after an
// error, hostile source, and the previous program kept after a failed parse.
#include "tests/script/basic/basic_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace basictest;

namespace {

// Compiles BASIC sources through the Basic helper, or through a BasicLanguage directly where the
// order of _init, _parse and _run matters, and checks the message numbers that come back. A table
// of short programs, each paired with a number, drives one parameterised test. Other tests build
// their text in loops to reach the limits on cells, parser stacks and arguments. The last group
// runs compiled programs to check arguments and results; lastRunError names no interpreter, so it
// is read straight after the call it belongs to.
CatalogueEnvironment *const kCatalogue = catalogue();

struct ErrorCase {
  // Ends the name of the generated test, so googletest needs it unique within the table and free
  // of spaces and punctuation.
  const char *name;
  const char *source;
  int message;  // the first message reported
};

class CompileErrors : public ::testing::TestWithParam<ErrorCase> {};

// The check for an empty list has to be an ASSERT, because front() on an empty vector is
// undefined. Later numbers are ignored, since one mistake can bring a syntax error after it.
TEST_P(CompileErrors, ReportTheirNumber) {
  const ErrorCase &c = GetParam();
  Basic p(c.source);
  EXPECT_FALSE(p.ok());
  ASSERT_FALSE(p.numbers().empty()) << p.errorText();
  EXPECT_EQ(p.numbers().front(), c.message) << p.errorText();
}

#define FN(BODY) "Function f() As Number\n" BODY "\nEnd Function\n"

// The place of a mistake decides its number: y = 1 at the top level is a syntax error, 160, while
// reading the undeclared y inside a body gives 69. Likewise 1.5 stored in a Boolean is 12 in a
// body but 29 as an initializer. The mistake under test therefore has to come before any other in
// its entry.
const ErrorCase kErrors[] = {
    {"resultOutsideBody", "Declare Function g() As Number\nDim x As Number\nx = 1\ng = 1\n", 160},
    {"declaredTwice", "Dim x As Number\nDim x As Number\n", 67},
    {"functionTwice", FN("f = 1") FN("f = 2"), 2},
    {"slotFunction", "slot Number g()\n", 3},
    {"dictionaryFunction", "Declare Function g() As Dictionary\n", 5},
    {"textPlusText", FN("Dim s As String\ns = \"a\" + \"b\"\nf = 1"), 9},
    {"numberToBoolean", FN("Dim b As Boolean\nb = 1.5\nf = 1"), 12},
    {"numberToString", FN("Dim s As String\ns = 1\nf = 1"), 11},
    {"operandMix", FN("f = 1 + \"a\""), 20},
    {"compareMix", FN("Dim b As Boolean\nb = \"a\" < 1\nf = 1"), 22},
    {"argumentType", "Function g(Dim s As String) As Number\ng = 1\nEnd Function\n" FN("f = g(1)"), 23},
    {"argumentCount", "Function g(Dim s As Number) As Number\ng = 1\nEnd Function\n" FN("f = g(1, 2)"), 27},
    {"builtinArgument", FN("f = Len(1)"), 26},
    {"builtinCount", FN("f = Abs(1, 2)"), 71},
    {"undeclared", FN("f = y"), 69},
    {"conditionText", FN("If \"a\" Then f = 1"), 54},
    {"exitForInDo", FN("Do While 1\nExit For\nLoop\nf = 1"), 56},
    {"exitDoInFor", FN("Dim i As Number\nFor i = 1 To 2\nExit Do\nNext\nf = 1"), 57},
    {"assignConstant", FN("1 = 2\nf = 1"), 58},
    // Input stores into its targets: a named constant or a literal is none.
    {"inputIntoConstant", FN("Input #1, True\nf = 1"), 58},
    {"inputIntoLiteral", FN("Dim a As Number\nInput #1, a, 5\nf = 1"), 58},
    {"msgboxToText", FN("Dim s As String\ns = MsgBox(\"a\", 0, \"t\")\nf = 1"), 58},
    {"nameTooLong", FN("Dim a2345678901234567890123456789012345678901 As Number\nf = 1"), 61},
    {"twoPoints", FN("f = 1.2.3"), 62},
    {"lonePoint", FN("f = ."), 62},
    {"unterminated", FN("Dim s As String\ns = \"abc\nf = 1"), 62},
    {"apostropheInString", FN("Dim s As String\ns = \"it's\"\nf = 1"), 62},
    {"numberTooLong", FN("f = 1" "0000000000" "0000000000" "0000000000" "0000000000" "0000000000" "0000000000"
                         "0000000000" "0000000000" "0000000000" "0000000000"),
     63},
    {"updateNotSlot", FN("Dim x As Number\n\\update(x)\nf = 1"), 68},
    {"wrongResultType", FN("f = \"a\""), 74},
    {"commandFunction", "Declare Function g() As Command\n", 77},
    {"objectSlot", "slot Object o\n", 308},
    {"notDictionary", FN("Dim x As Number\nput(x, \"k\", 1)\nf = 1"), 49},
    {"keyNotText", FN("Dim d As Dictionary\nput(d, 1, 1)\nf = 1"), 37},
    {"syntax", FN("f = = 1"), 160},
    {"undefinedSub", "Declare Sub s()\n", 32},
    {"headerWithoutParams", "Function g As Number\ng = 1\nEnd Function\n", 160},
    {"lowerCaseTrue", FN("Dim b As Boolean\nb = true\nf = 1"), 69},
    {"exitDoOutsideLoops", FN("Exit Do\nf = 1"), 57},
    {"exitForOutsideLoops", FN("Exit For\nf = 1"), 56},
    {"textLength", FN("f = length(\"abc\")"), 49},
    {"removeKeyNotText", FN("Dim d As Dictionary\nremove(d, 2)\nf = 1"), 37},
    {"charInitializer", "Dim c As Char\nc = 65\n", 31},
    {"undeclaredInitializer", "y = 1\n", 160},
    {"constantInitialized", "1 = 2\n", 60},
    {"textInitializedNegative", "Dim s As String\ns = -\"a\"\n", 31},
    {"numberInitializedWithText", "Dim n As Number\nn = \"a\"\n", 18},
    {"booleanInitializedWithFraction", "Dim b As Boolean\nb = 1.5\n", 29},
    {"prototypeTypeDiffers", "Declare Sub s(Dim As Number)\nSub s(Dim x As String)\nEnd Sub\n", 23},
    {"definitionTypeDiffers", "Declare Function g() As Number\nFunction g() As String\ng = \"a\"\nEnd Function\n", 13},
    {"unnamedParameterDefined", "Sub s(Dim As Number)\nEnd Sub\n", 10},
    {"commandLocal", FN("Dim c As Command\nf = 1"), 16},
    {"negateBoolean", FN("f = -True"), 9},
    {"negateChar", FN("Dim c As Char\nf = -c"), 20},
    {"notText", FN("Dim b As Boolean\nb = Not \"a\"\nf = 1"), 20},
    {"textMinusText", FN("Dim s As String\ns = \"a\" - \"b\"\nf = 1"), 9},
    {"textPlusFraction", FN("Dim s As String\ns = \"a\" + 1.5\nf = 1"), 20},
    {"booleansOrdered", FN("Dim b As Boolean\nb = True < False\nf = 1"), 21},
    {"numbersAnded", FN("Dim b As Boolean\nb = 1 And 2\nf = 1"), 21},
    {"textAndNumber", FN("Dim b As Boolean\nb = \"a\" And 1\nf = 1"), 22},
    {"charCondition", FN("Dim c As Char\nIf c Then f = 1"), 54},
    {"vtoaChar", FN("Dim c As Char\nDim s As String\ns = vtoa(c)\nf = 1"), 24},
    {"keyAtText", FN("Dim d As Dictionary\nDim s As String\ns = ngetKey(d, \"a\")\nf = 1"), 38},
    {"getNumberKey", FN("Dim d As Dictionary\nf = getNumber(d, 1)"), 37},
    {"getFromNumber", FN("Dim n As Number\nf = getNumber(n, \"a\")"), 49},
    {"dictionaryFromNumber", FN("Dim d As Dictionary\nd = 1\nf = 1"), 11},
    {"freefileToText", FN("Dim s As String\ns = FreeFile\nf = 1"), 58},
    {"resultInSub", "Function g() As Number\ng = 1\nEnd Function\nSub s()\ng = 2\nEnd Sub\n", 6},
    {"booleanResultText", "Function g() As Boolean\ng = \"a\"\nEnd Function\n", 74},
    {"prototypeCount", "Declare Function g(Dim a As Number) As Number\nFunction g() As Number\ng = 1\nEnd Function\n", 27},
    {"declaredTwiceSub", "Declare Sub s()\nDeclare Sub s()\n", 2},
    {"functionAsVariable", "Declare Function g() As Number\nDim g As Number\n", 2},
    {"actionTwice", "Dim x As Number\naction x()\nEnd action\naction x()\nEnd action\n", 67},
    {"charSlot", "slot Char c\n", 52},
    {"commandNotSlot", "Dim c As Command\n", 53},
    {"objectFunctionDefined", "Function g() As Object\nEnd Function\n", 6},
    {"booleanArgument", "Function g(Dim b As Boolean) As Number\ng = 1\nEnd Function\n" FN("f = g(1)"), 23},
    {"commandParameter", "Function g(Dim c As Command) As Number\ng = 1\nEnd Function\n", 16},
    {"objectArgument", "Sub s(Dim o As Object)\nEnd Sub\n" FN("s 1\nf = 1"), 23},
};

// The generator names each test after its entry, as in
// Basic/CompileErrors.ReportTheirNumber/syntax, so a failure points to the table row.
INSTANTIATE_TEST_SUITE_P(Basic, CompileErrors, ::testing::ValuesIn(kErrors),
                         [](const auto &i) { return std::string(i.param.name); });

// A refusal ends the parser's run: the rest of its body is read again from
// the top level, where it is one syntax error until the next definition,
// whose errors are found as before.
TEST(Compile, ReportsEachErrorOnItsLineAndGivesNoProgram) {
  Basic p(FN("f = y\nf = 1 + \"a\"\nf = 2") "Function g() As Number\ng = 1 + \"a\"\nEnd Function\n");
  EXPECT_FALSE(p.ok());
  // The whole text is compared, including the space before each line break and the empty brackets
  // where no name is given.
  EXPECT_EQ(p.errorText(),
            "2 (y) : The name is not declared. \n"
            "3 (f) : Syntax error. \n"
            "7 () : The operands do not fit the operator. \n"
            "8 (End) : Syntax error. \n");
  // The numbers stand in the same order as the lines of the text, one for each line.
  EXPECT_EQ(p.numbers(), (std::vector<int>{69, 160, 20, 160}));
}

// Derives from BasicLanguage to reach program_, so that two compiled programs can be compared cell
// by cell.
struct Compiled : BasicLanguage {
  // An empty vector means the compile failed or left no program, so a caller has to rule that out
  // before comparing two results.
  std::vector<std::uint32_t> cells(const char *source) {
    _init();
    char *errors = nullptr;
    const int n = _parse(source, &errors, nullptr, 0);
    delete[] errors;
    if (n < 0 || !program_) return {};
    // Only the first used cells are taken, and they are copied, so the result does not depend on
    // the interpreter's own storage.
    return std::vector<std::uint32_t>(program_->cells, program_->cells + program_->used);
  }
};

// The single-line If with Else is laid out as the block form; the If of
// End If opens no If of its own.
TEST(Compile, SingleLineIfIsLaidOutAsTheBlockForm) {
  // Each form gets an interpreter of its own, so neither layout can be affected by an earlier
  // compile. Both sources declare x and finish with f = x, which leaves the form of the If as the
  // difference between them.
  Compiled single, block;
  const auto a = single.cells(FN("Dim x As Number\nIf x Then x = 1 Else x = 2\nf = x"));
  const auto b = block.cells(FN("Dim x As Number\nIf x Then\nx = 1\nElse\nx = 2\nEnd If\nf = x"));
  // Two failed compiles would both give empty vectors and compare equal, so one side has to be
  // shown to hold code.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  // The count covers every cell, operands as well as operators. A second match would mean that End
  // If had been taken for the start of another If.
  EXPECT_EQ(std::count(b.begin(), b.end(), std::uint32_t{opb_if}), 1);
}

// Leaving out the name is allowed in the prototype alone: the unnamedParameterDefined entry shows
// a definition without one refused with message 10.
TEST(Compile, UnnamedObjectParameterOfAPrototypeTakesAnyObject) {
  Basic p("Declare Sub s(Dim As Object)\nSub s(Dim o As Object)\nEnd Sub\n");
  EXPECT_TRUE(p.ok()) << p.errorText();
}

// A body can only be found missing once the whole source has been read. The action's text stops
// right after its header, with no line break and no End action, so this also covers input that
// ends early.
TEST(Compile, NamesTheMissingBody) {
  Basic p("Declare Sub s()\n");
  EXPECT_NE(p.errorText().find("s is declared but not defined"), std::string::npos);
  Basic a("Dim x As Number\naction x()");
  EXPECT_NE(a.errorText().find("action x is declared"), std::string::npos) << a.errorText();
}

// _init comes before each _parse, the second time on an interpreter that already holds a program.
// If either call dropped that program before the new one had compiled, the run of f could not
// return 7.
TEST(Compile, AFailedParseKeepsThePreviousProgram) {
  BasicLanguage b;
  b._init();
  char *errors = nullptr;
  ASSERT_GE(b._parse(FN("f = 7"), &errors, nullptr, 0), 0);
  b._init();
  EXPECT_EQ(b._parse(FN("f = y"), &errors, nullptr, 0), -1);
  EXPECT_NE(std::string(errors), "");
  // The result is read but not freed here, because it belongs to the interpreter; the error text
  // is what the caller releases, with delete[].
  Datum *r = b._run(0, "f", 0, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(number(r), 7);
  delete[] errors;
}

// The name has exactly 40 characters, the longest accepted. The nameTooLong entry adds one more
// digit and gets message 61.
TEST(Compile, FortyCharactersNameAccepted) {
  Basic p(FN("Dim a234567890123456789012345678901234567890 As Number\na234567890123456789012345678901234567890 = 3\nf = a234567890123456789012345678901234567890"));
  ASSERT_TRUE(p.ok()) << p.errorText();
  EXPECT_EQ(number(p.run("f")), 3);
}

TEST(Compile, ProgramSizeLimit) {
  // Each "x = 1" line is 6 cells; the body adds a fixed frame of cells.
  auto program = [](int lines) {
    std::string s = "Function f() As Number\nDim x As Number\n";
    for (int i = 0; i < lines; ++i) s += "x = 1\n";
    return s + "f = x\nEnd Function\n";
  };
  // Ten lines take 60 cells, so what remains of the measured size is the frame. Measuring it keeps
  // the test valid when the code around a body changes in size.
  Basic small(program(10));
  ASSERT_TRUE(small.ok()) << small.errorText();
  // With a frame of 20 cells, for example, (16000 - 20) / 6 rounds down to 2663 lines, which fill
  // 15998 cells and leave pad at 2.
  const int fixed = small.cells - 60;
  // Exactly 16000 cells compile, one more does not.
  const int lines = (16000 - fixed) / 6;
  std::string exact = program(lines);
  int pad = 16000 - (fixed + lines * 6);
  std::string padded = exact;
  Basic atLimit(padded);
  // The division leaves a pad from 0 to 5. Only a pad of 0 means the program fills the limit
  // exactly, so only then can its size be compared with 16000.
  if (pad == 0) {
    EXPECT_TRUE(atLimit.ok()) << atLimit.errorText().substr(0, 200);
    EXPECT_EQ(atLimit.cells, 16000);
  } else {
    EXPECT_TRUE(atLimit.ok());
  }
  // One more line adds 6 cells and pad is at most 5, so this program is past the limit whatever
  // the frame measures.
  Basic over(program(lines + 1));
  EXPECT_FALSE(over.ok());
  EXPECT_EQ(over.numbers().front(), 39);
}

// The parser's stacks grow up to their bound: nesting that needs all of it
// compiles, one level more is a syntax error; nested blocks far beyond the
// first size of the stacks compile.
std::string parenthesised(int depth) {
  // A depth of 3 gives f = (((1))). The brackets are balanced, so a refusal can only come from the
  // depth.
  return "Function f() As Number\nf = " + std::string(depth, '(') + "1" + std::string(depth, ')') + "\nEnd Function\n";
}

// The most parentheses around an operand that fit the stacks (the function
// around them takes the rest of their 10000 entries).
constexpr int kDeepestParentheses = 9983;

// All 40 loops share i and still end: the innermost Next leaves i at 2, past the limit of 1, and
// each outer Next only raises it further. The sum line therefore runs once.
TEST(Compile, ParserStacksGrowToTheirBound) {
  std::string fors = "Function f() As Number\nDim i As Number, s As Number\n";
  for (int i = 0; i < 40; ++i) fors += "For i = 1 To 1\n";
  fors += "s = s + 1\n";
  for (int i = 0; i < 40; ++i) fors += "Next\n";
  fors += "f = s\nEnd Function\n";
  std::string ifs = "Function f() As Number\n";
  for (int i = 0; i < 300; ++i) ifs += "If 1 Then\n";
  ifs += "f = 2\n";
  for (int i = 0; i < 300; ++i) ifs += "End If\n";
  ifs += "End Function\n";
  // Both programs are run as well as compiled, so the jumps of deeply nested blocks are followed
  // too.
  for (const std::string &text : {fors, ifs}) {
    Basic b(text);
    ASSERT_TRUE(b.ok()) << b.errorText().substr(0, 200);
    Datum *r = b.run("f");
    ASSERT_NE(r, nullptr);
  }
  Basic atBound(parenthesised(kDeepestParentheses));
  EXPECT_TRUE(atBound.ok()) << atBound.errorText().substr(0, 200);
  Basic past(parenthesised(kDeepestParentheses + 1));
  EXPECT_FALSE(past.ok());
  EXPECT_EQ(past.numbers().front(), 160);
}

// Hostile source ends in clear compile errors, never in a fault.
TEST(Compile, HostileSourceGivesCompileErrors) {
  // The 20000 open brackets are about twice what the stacks can take, so the parser stops before
  // it could miss the closing ones.
  std::string deep = "Function f() As Number\nf = ";
  for (int i = 0; i < 20000; ++i) deep += "(";
  deep += "1\nEnd Function\n";
  Basic nested(deep);
  EXPECT_FALSE(nested.ok());
  EXPECT_EQ(nested.numbers().front(), 160);

  // No If is closed and the function has no end, so the source is wrong at any stack size. Only
  // the refusal is checked, not its number.
  std::string ifs = "Function f() As Number\n";
  for (int i = 0; i < 6000; ++i) ifs += "If 1 Then\n";
  Basic deepIf(ifs);
  EXPECT_FALSE(deepIf.ok());

  // Each added term is 4 characters long, which makes 262144 terms and a line of one megabyte. The
  // nesting stays flat, so the cell limit is what stops it, with message 39.
  std::string longLine = "Function f() As Number\nf = 1";
  for (int i = 0; i < (1 << 20) / 4; ++i) longLine += " + 1";
  longLine += "\nEnd Function\n";
  Basic huge(longLine);
  EXPECT_FALSE(huge.ok());
  EXPECT_EQ(huge.numbers().front(), 39);

  // The argument stack holds 100 pairs: a longer argument list ends the
  // compile with its error, which is the compile's line as in the
  // procedure language.
  std::string args = "Function f() As Number\nf = Abs(1";
  // The list comes to 121 arguments. Abs takes one, but the overflow has to be reported while the
  // list is still being read, before the count could be checked.
  for (int i = 0; i < 120; ++i) args += ", 1";
  Basic manyArgs(args + ")\nEnd Function\n");
  EXPECT_FALSE(manyArgs.ok());
  EXPECT_EQ(lastRunError(), 73);
  EXPECT_EQ(manyArgs.numbers(), std::vector<int>{73});
  EXPECT_EQ(manyArgs.errorText().rfind("2 (", 0), 0u) << manyArgs.errorText();
  std::string calls = "Function f() As Number\nf = ";
  // No call here has more than two arguments. The outer calls are still open while the inner ones
  // are read, so depth alone fills the shared stack.
  for (int i = 0; i < 60; ++i) calls += "Abs(1, ";
  calls += "1";
  for (int i = 0; i < 60; ++i) calls += ")";
  Basic nestedCalls(calls + "\nEnd Function\n");
  EXPECT_FALSE(nestedCalls.ok());
  EXPECT_EQ(lastRunError(), 73);

  // A megabyte of names, literals and locals: every name is resolved
  // without walking all the earlier ones.
  std::string names = "Function f() As Number\nDim n As Number\n";
  // The statements are separated by spaces, not line breaks, so the second one is already a syntax
  // error.
  for (int i = 0; i < (1 << 20) / 10; ++i) names += "n = n + 1 ";
  Basic manyNames(names + "\nEnd Function\n");
  EXPECT_FALSE(manyNames.ok());
  EXPECT_EQ(manyNames.numbers().front(), 160);
  std::string locals = "Function f() As Number\nDim a0 As Number";
  // This declares 65536 locals, a0 to a65535. It compiles although that is over four times the
  // cell limit, so a declaration cannot cost a cell each; the run is where they are refused.
  for (int i = 1; i < (1 << 20) / 16; ++i) locals += ", a" + std::to_string(i) + " As Number";
  Basic manyLocals(locals + "\nf = a1\nEnd Function\n");
  ASSERT_TRUE(manyLocals.ok()) << manyLocals.errorText().substr(0, 200);
  // Its locals do not fit the value stack.
  EXPECT_EQ(manyLocals.run("f"), nullptr);
  EXPECT_EQ(lastRunError(), 34);

  Basic unterminated("Function f() As Number\nf = \"abc");
  EXPECT_FALSE(unterminated.ok());

  // The fixed seed gives the same bytes on every platform, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::string bytes(2000, '\0');
    // Any byte value can occur, zero included. Which message comes first depends on the bytes, so
    // only the refusal is checked.
    for (char &c : bytes) c = static_cast<char>(random() & 0xff);
    Basic junk(bytes);
    EXPECT_FALSE(junk.ok());
  }
}

// A missing argument and one of the wrong type both give a null result, and the same program must
// still answer a correct call afterwards.
TEST(Run, ArgumentsAreChecked) {
  Basic p("Function f(Dim x As Number) As Number\nf = x\nEnd Function\n");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.run("f"), nullptr);
  char text[] = "a";
  char *t = text;
  Datum s{};
  s.type = IT_STRING;
  // For text, value points to the char pointer and not to the characters, so t needs an address of
  // its own that lasts through the call.
  s.value = &t;
  EXPECT_EQ(p.b._run(0, "f", 1, &s), nullptr);
  ASSERT_NE(p.run("f", {4}), nullptr);
  EXPECT_EQ(number(p.run("f", {4})), 4);
}

// A Sub returns null even when it succeeds, so only lastRunError tells success from failure.
TEST(Run, SubGivesNoResult) {
  Basic p("Dim n As Number\nSub s()\nn = 1\nEnd Sub\n");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.run("s"), nullptr);
  EXPECT_EQ(lastRunError(), 0);
}

TEST(Run, SetArgFillsCells) {
  BasicLanguage b;
  Datum cells[3]{};
  EXPECT_EQ(b._setArg(cells, 1), 1);
  EXPECT_EQ(cells[0].value, nullptr);
  EXPECT_EQ(b._setArg(cells, 100), 0);
  char text[] = "x";
  // Each code is followed by its value, and the cells are filled in order: 11 with 2.5 gives a
  // double, 10 with 1 an unsigned char and 15 with text a pointer. The closing 100 ends the list.
  ASSERT_EQ(b._setArg(cells, 11, 2.5, 10, 1, 15, text, 100), 1);
  EXPECT_EQ(number(&cells[0]), 2.5);
  EXPECT_EQ(*static_cast<unsigned char *>(cells[1].value), 1);
  // The cell holds the same pointer that was passed in, not a copy of the characters, so text has
  // to outlive the cell.
  EXPECT_EQ(*static_cast<char **>(cells[2].value), text);
  // The caller owns the filled cells and deletes each one as the type it holds. The third delete
  // frees only the pointer's cell, since text is a local array.
  delete static_cast<double *>(cells[0].value);
  delete static_cast<unsigned char *>(cells[1].value);
  delete static_cast<void **>(cells[2].value);
}

// Both runs return the same address, so the 2 from the first call is gone once the second has
// stored 10. A caller has to read a result before it runs again.
TEST(Run, ResultCellIsOverwrittenByTheNextRun) {
  Basic p("Function f(Dim x As Number) As Number\nf = x * 2\nEnd Function\n");
  Datum *a = p.run("f", {1});
  Datum *b = p.run("f", {5});
  EXPECT_EQ(a, b);
  EXPECT_EQ(number(b), 10);
}

}  // namespace

namespace {

// More arguments than the stack holds end the run with its error instead
// of writing past it.
TEST(Run, ArgumentsBeyondTheStackAreRefused) {
  // The first parameter has no comma before it; the rest follow as Dim p1 up to Dim p299.
  std::string header = "Function f(";
  for (int i = 0; i < 300; ++i) header += (i ? ", Dim p" : "Dim p") + std::to_string(i) + " As Number";
  Basic p(header + ") As Number\nf = p0\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText().substr(0, 300);
  // The call passes exactly 300 values, so it cannot be refused for a wrong count and must fail on
  // the size of the stack.
  EXPECT_EQ(p.run("f", std::vector<double>(300, 1.0)), nullptr);
  EXPECT_EQ(lastRunError(), 34);
}

}  // namespace
