// Procedure-language scripts compiled and run: results, compile-error lines
// and run errors.
#include "tests/script/procedure/script_support.h"

#include "kernel/model/ZoDictionary.h"

#include <gtest/gtest.h>

using namespace zotest;

namespace {

::testing::Environment *const catalogue = ::testing::AddGlobalTestEnvironment(new CatalogueEnvironment);

// One script and what running it must give. The rows are brace lists, so their values bind by
// position: a field added or moved here shifts the meaning of each row in the table.
struct RunCase {
  const char *name;
  const char *source;
  const char *function;
  std::vector<double> args;
  // Stays 0 in the rows that expect a text or a run error. Narrowing has happened by the time a
  // number is compared: a Char function returning 321 shows up as 65, because a Char keeps the low
  // byte (321 - 256).
  double number;           // a Number, Boolean or Char result
  const char *text;        // a String result, when set
  // The two depth rows pin the call limit from both sides. d(98) enters d 99 times, down to d(0),
  // and returns 98; d(99) needs a hundredth nested call and ends with run error 43.
  int runError;            // expected run error, 0 for none
};

class Runs : public ::testing::TestWithParam<RunCase> {};

// Compilation is asserted first, so a row whose script does not compile stops with its error text
// instead of running a function that does not exist.
TEST_P(Runs, GiveTheirResult) {
  const RunCase &c = GetParam();
  Script s(c.source);
  ASSERT_TRUE(s.ok()) << s.errorText();
  expectRunResult(s.run(c.function, c.args), c.number, c.text, c.runError);
}

// Conditions test the low byte of the whole part: 256 and 0.9 count as false, 257 as true. In
// nestedLoops the passes i = 1 to 4 add 1, 1, 4 and 8, as j == 2 is skipped, which makes 14. In
// getDictionary the entry is a copy taken by put: the later "j" does not reach it, so the result
// is 4 + 1 * 10. In initializers c keeps 300 - 256 = 44, and 44 - 2.5 gives 41.5. Adding a number
// to a string appends that character, so 102 adds 'f'.
const RunCase kRuns[] = {
    {"precedence", "Number f() { return 1 + 2 * 3 - 4 / 2 % 3; }", "f", {}, 5, nullptr, 0},
    {"parentheses", "Number f() { return (1 + 2) * -(3 - 5); }", "f", {}, 6, nullptr, 0},
    {"unaryMinusOfIndex", "Number f() { String s; s = \"AB\"; return -s[1]; }", "f", {}, -66, nullptr, 0},
    {"chainedAssignment", "Number f() { Number a, b; a = b = 3; return a * 10 + b; }", "f", {}, 33, nullptr, 0},
    {"chainedEquality", "Boolean f() { return 2 == 2 == TRUE; }", "f", {}, 1, nullptr, 0},
    {"logic", "Boolean f(Number x) { return x > 1 && x < 5 || x == 9; }", "f", {9}, 1, nullptr, 0},
    {"not", "Boolean f(Number x) { return !(x > 1); }", "f", {0}, 1, nullptr, 0},
    {"truth256", "Number f(Number x) { if (x) return 1; return 2; }", "f", {256}, 2, nullptr, 0},
    {"truth257", "Number f(Number x) { if (x) return 1; return 2; }", "f", {257}, 1, nullptr, 0},
    {"truthFraction", "Number f(Number x) { if (x) return 1; else return 2; }", "f", {0.9}, 2, nullptr, 0},
    {"nestedLoops",
     "Number f() { Number i, j, s;\n"
     "  for (i = 0; i < 5; i = i + 1) {\n"
     "    j = 0;\n"
     "    while (TRUE) { j = j + 1; if (j > i) break; if (j == 2) continue; s = s + j; }\n"
     "  }\n"
     "  return s; }",
     "f", {}, 14, nullptr, 0},
    {"forContinue", "Number f() { Number i, s; for (i = 0; i < 10; i = i + 1) { if (i % 2) continue; s = s + i; } return s; }",
     "f", {}, 20, nullptr, 0},
    {"fib", "Number fib(Number n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }", "fib", {20}, 6765, nullptr, 0},
    {"depthAtLimit", "Number d(Number n) { if (n > 0) return d(n - 1) + 1; return 0; }", "d", {98}, 98, nullptr, 0},
    {"depthOverLimit", "Number d(Number n) { if (n > 0) return d(n - 1) + 1; return 0; }", "d", {99}, 0, nullptr, 43},
    {"strings", "String f() { String s; s = \"ab\" + \"cd\"; s = s + 'e'; s = s + 102; return s; }", "f", {}, 0, "abcdef", 0},
    {"escapes", "String f() { return \"\\q\\N\\t.\"; }", "f", {}, 0, "qN\t.", 0},
    {"stringCompare", "Boolean f() { return \"abc\" < \"abd\" && \"b\" > \"abc\"; }", "f", {}, 1, nullptr, 0},
    {"indexAssign", "String f() { String s; s = \"abc\"; s[1] = 'X'; return s; }", "f", {}, 0, "aXc", 0},
    {"dictionary",
     "Number f() { Dictionary d; put(d, \"a\", 1.5); put(d, \"b\", \"x\"); remove(d, \"b\");\n"
     "  return getNumber(d, \"a\") + length(d) + getType(d, \"zz\"); }",
     "f", {}, 1.5, nullptr, 0},
    {"dictionaryKeys", "String f() { Dictionary d; put(d, \"k\", TRUE); return ngetKey(d, 0) + vtoa(getBoolean(d, \"k\")); }",
     "f", {}, 0, "ktrue", 0},
    {"clear", "Number f() { Dictionary d; put(d, \"k\", 1); clear(d); return length(d); }", "f", {}, 0, nullptr, 0},
    {"vtoaEmpty", "String f() { Dictionary d; return vtoa(d); }", "f", {}, 0, "Dictionary(none)", 0},
    {"vtoaFirstEntry", "String f() { Dictionary d; put(d, \"k\", 1); put(d, \"z\", 2); return vtoa(d); }", "f", {}, 0,
     "Dictionary((\"k\",1.000),...)", 0},
    {"vtoaNested", "String f() { Dictionary d, e; put(e, \"i\", \"v\"); put(d, \"o\", e); return vtoa(d); }", "f", {}, 0,
     "Dictionary((\"o\",Dictionary((\"i\",\"v\"),...)),...)", 0},
    // getType: 3 number, 4 string, 1 dictionary, 2 boolean, -1 absent.
    {"getTypes",
     "Number f() { Dictionary d, e; put(d, \"n\", 1); put(d, \"s\", \"x\"); put(d, \"d\", e); put(d, \"b\", FALSE);\n"
     "  return getType(d, \"n\") * 1000 + getType(d, \"s\") * 100 + getType(d, \"d\") * 10 + getType(d, \"b\")"
     " + getType(d, \"none\") * 10000; }",
     "f", {}, 3000 + 400 + 10 + 2 - 10000, nullptr, 0},
    // A getter of another type than the entry's gives that type's missing value.
    {"getOtherType",
     "String f() { Dictionary d; put(d, \"n\", 7); put(d, \"s\", \"x\");\n"
     "  return getString(d, \"n\") + ftoa(getNumber(d, \"s\")) + vtoa(getBoolean(d, \"n\")) + ngetKey(d, 5) + \"|\"; }",
     "f", {}, 0, "0.000false|", 0},
    {"getDictionary",
     "Number f() { Dictionary d, e; put(e, \"i\", 4); put(d, \"o\", e); put(e, \"j\", 5);\n"
     "  return getNumber(getDictionary(d, \"o\"), \"i\") + length(getDictionary(d, \"o\")) * 10; }",
     "f", {}, 14, nullptr, 0},
    {"keyAtIndex", "String f() { Dictionary d; put(d, \"a\", 1); put(d, \"b\", 2); return ngetKey(d, 1) + ngetKey(d, 0); }",
     "f", {}, 0, "ba", 0},
    {"charReturn", "Char c() { return 321; } Number f() { return c(); }", "f", {}, 65, nullptr, 0},
    {"booleanReturn", "Boolean b(Number x) { return x; } Number f() { if (b(256)) return 1; return 0; }", "f", {}, 0, nullptr, 0},
    {"initializers",
     "Number n; n = -2.5; String s; s = \"hi\"; Boolean b; b = TRUE; Char c; c = 300;\n"
     "Number f() { if (b) return n + c; return 0; }",
     "f", {}, 41.5, nullptr, 0},
    {"initialString", "String s; s = \"hi\"; String f() { return s + s; }", "f", {}, 0, "hihi", 0},
    {"procedures", "Number g; Void inc(Number k) { g = g + k; } Number f() { inc(2); inc(3); return g; }", "f", {}, 5, nullptr, 0},
    {"prototype", "Number sq(Number); Number f() { return sq(4); } Number sq(Number x) { return x * x; }", "f", {}, 16, nullptr, 0},
    {"localHidesGlobal", "Number x; x = 5; Number f() { Number x; x = 1; return x; } Number g() { return x; }", "g", {}, 5, nullptr, 0},
    {"parameterHidesGlobal", "Number x; x = 5; Number f(Number x) { return x; }", "f", {2}, 2, nullptr, 0},
    // The prototype's parameter names are not the definition's: y is the global.
    {"prototypeNamesAreNotLocals",
     "Number y; y = 7; Number sq(Number y); Number sq(Number x) { return x * x + y; }", "sq", {4}, 23, nullptr, 0},
    // Names are matched byte for byte: case makes another name, and a
    // keyword's name in other case is a name.
    {"namesKeepTheirCase",
     "Number x, X, While; x = 1; X = 2; While = 3; Number f() { return x * 100 + X * 10 + While; }", "f", {}, 123,
     nullptr, 0},
    {"comments", "/* one\n two */ Number f() { /* x */ return 1; }", "f", {}, 1, nullptr, 0},
    {"crlfLines", "Number f()\r\n{\r\n return 2; }\r", "f", {}, 2, nullptr, 0},
    {"pointFive", "Number f() { return .5 + 1.; }", "f", {}, 1.5, nullptr, 0},
    {"divisionByZero", "Number f() { return 1 / 0; }", "f", {}, 0, nullptr, 41},
    {"overflow", "Number f() { Number x; x = 10; while (TRUE) x = x * x; return x; }", "f", {}, 0, nullptr, 88},
    {"fallsOffTheEnd", "Number f(Number x) { if (x) return 1; }", "f", {0}, 0, nullptr, 47},
    {"indexPastEnd", "Char f() { String s; s = \"ab\"; return s[3]; }", "f", {}, 0, nullptr, 90},
    // The string an index refers to is replaced while the rest of the
    // expression runs: the read sees the old character, the store is refused.
    {"indexReadOfReplacedString",
     "String s; Char g() { s = \"a much longer replacement text that reallocates\"; return 120; }\n"
     "Number f() { s = \"abc\"; return s[0] + g(); }",
     "f", {}, 97 + 120, nullptr, 0},
    {"indexStoreIntoReplacedString",
     "String s; Char g() { s = \"a much longer replacement text that reallocates\"; return 120; }\n"
     "String f() { s = \"abc\"; s[0] = g(); return s; }",
     "f", {}, 0, nullptr, 58},
};

// The row's name becomes the last part of the test's name, so it has to be unique within the table
// and made of letters, digits or underscores; googletest rejects other names.
INSTANTIATE_TEST_SUITE_P(Language, Runs, ::testing::ValuesIn(kRuns), [](const auto &info) { return info.param.name; });

// The source is a std::string because some rows build theirs at a length just past a lexer limit.
struct CompileCase {
  const char *name;
  std::string source;
  std::vector<int> numbers;
};

class CompileErrors : public ::testing::TestWithParam<CompileCase> {};

// The whole list of numbers is compared, in order. A change that adds or drops a follow-up error
// fails the row even when the first error is still right.
TEST_P(CompileErrors, AreReportedByNumber) {
  const CompileCase &c = GetParam();
  Script s(c.source);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.numbers(), c.numbers) << s.errorText();
  EXPECT_FALSE(s.errorText().empty());
}

// A token the lexer refuses usually brings a syntax error after it, hence pairs such as 62, 70. In
// stringOnTwoLines the first line gives that pair, then cd is an undeclared name (69) and the last
// quote opens another unclosed string (62). A definition that disagrees with its prototype shares
// its numbers with a wrong call: 23 for a type, 27 for a count. The long rows sit above their
// limits: 101 digits, 512 characters in a string, 65 bytes in a name.
const CompileCase kCompileErrors[] = {
    {"undeclared", "Number f() { return x; }", {69}},
    {"twice", "Number a; Number a;", {67}},
    {"slotChar", "slot Char c;", {52}},
    {"command", "Command k;", {53}},
    {"voidVariable", "Void v;", {4}},
    {"hostlessVariableOfFunction", "Number f() { return 1; } Number f;", {2}},
    {"breakOutside", "Number f() { break; return 1; }", {57}},
    {"continueOutside", "Number f() { continue; return 1; }", {56}},
    {"noBody", "Number f();", {32}},
    {"actionNoBody", "Number x; action x();", {32}},
    {"syntax", "Number f() { return 1 }", {70}},
    {"stringFromNumber", "String s; Number f() { s = 1; return 0; }", {11}},
    {"booleanFromReal", "Boolean b; Number f() { b = 2.5; return 0; }", {12}},
    {"stringMinus", "Number f() { return \"a\" - \"b\"; }", {9}},
    {"notChar", "Number f() { Char c; return !c; }", {20}},
    {"charCondition", "Number f() { Char c; if (c) return 1; return 0; }", {54}},
    {"booleanArgument", "Number f(Number x) { return x; } Number g() { return f(TRUE); }", {23}},
    {"argumentCount", "Number f(Number x) { return x; } Number g() { return f(1, 2); }", {27}},
    {"definedTwice", "Number f() { return 1; } Number f() { return 2; }", {2}},
    {"unnamedParameter", "Number f(Number) { return 1; }", {10}},
    {"resultDiffers", "Number sq(Number); String sq(Number x) { return \"a\"; }", {13}},
    {"parameterDiffers", "Number sq(Number); Number sq(String x) { return 1; }", {23}},
    {"parameterCount", "Number sq(Number); Number sq(Number x, Number y) { return 1; }", {27}},
    {"slotFunction", "slot Number f() { return 1; }", {3}},
    {"dictionaryFunction", "Dictionary f();", {5}},
    {"commandFunction", "Command f();", {77}},
    {"slotParameter", "Number f(slot Number x) { return 1; }", {15}},
    {"assignToConstant", "Number f() { Number x; 1 = x; return x; }", {58}},
    {"numberInitialiser", "Number n; n = \"a\";", {18}},
    {"negatedString", "String s; s = -\"a\";", {31}},
    {"booleanInitialiser", "Boolean b; b = 2.5;", {29}},
    {"charInitialiser", "Char c; c = 1.5;", {30}},
    {"initialiseConstant", "1 = 2;", {60}},
    {"updateNonSlot", "Number x; Void f() { \\update(x); }", {68}},
    {"vtoaChar", "String f() { Char c; return vtoa(c); }", {24}},
    {"returnType", "String f() { return 1; }", {74}},
    {"returnInProcedure", "Void f() { return 1; }", {6}},
    {"comparisonMix", "Boolean f() { return (3 > 2) > 1; }", {21}},
    {"compareStringNumber", "Boolean f() { return \"a\" == 1; }", {22}},
    {"numbersAnded", "Boolean f() { return 1 && 2; }", {21}},
    {"keyNotString", "Number f() { Dictionary d; return getNumber(d, 1); }", {37}},
    {"notDictionary", "Number f() { Number d; return length(d); }", {49}},
    {"indexOfNumber", "String f() { Number n; return n[0]; }", {7}},
    {"indexByString", "String f() { String s; return s[\"a\"]; }", {8}},
    {"twoErrors", "Number f() { return x; }\nNumber g() { return y; }", {69, 69}},
    {"twoPoints", "Number f() { return 1.2.3; }", {62, 70}},
    {"longNumber", std::string("Number f() { return ") + std::string(101, '1') + "; }", {63, 70}},
    {"unclosedComment", "Number f() { return 1; } /* open", {66}},
    {"closeWithoutOpen", "Number f() { return 1; } */ Number g;", {64}},
    {"nestedComment", "/* a /* b */ Number f() { return 1; }", {65}},
    {"unclosedString", "String f() { return \"abc", {62, 70}},
    {"stringOnTwoLines", "String f() { return \"ab\ncd\"; }", {62, 70, 69, 62}},
    {"longString", std::string("String f() { return \"") + std::string(512, 'a') + "\"; }", {63, 70}},
    {"backslashName", "Number f() { return \\foo; }", {70, 69}},
    {"longName", std::string("Number ") + std::string(65, 'n') + ";", {61, 70}},
};

INSTANTIATE_TEST_SUITE_P(Language, CompileErrors, ::testing::ValuesIn(kCompileErrors),
                         [](const auto &info) { return info.param.name; });

// Compares the text byte for byte, including the space before each line end. A syntax error names
// the token at which the parser gave up: for "return 1 }" that is the brace, not the 1 before the
// missing semicolon.
TEST(Compile, ErrorLinesCarryLineTokenAndMessage) {
  Script s("Number f() {\n  return x;\n}\nNumber g() { return y; }");
  EXPECT_EQ(s.errorText(), "2 (x) : The name is not declared. \n4 (y) : The name is not declared. \n");
  Script syntax("Number f() { return 1 }");
  EXPECT_EQ(syntax.errorText(), "1 (}) : Syntax error. \n");
}

// The accepted side of the name limit; the longName row has the refused side, where 65 bytes give
// errors 61 and 70.
TEST(Compile, NamesUpToSixtyFourBytes) {
  const std::string name(64, 'n');
  Script s("Number " + name + "; Number f() { " + name + " = 2; return " + name + "; }");
  ASSERT_TRUE(s.ok()) << s.errorText();
  EXPECT_EQ(number(s.run("f")), 2);
}

// Every name of a megabyte of globals and literals resolves to its own entry,
// found without walking all the earlier ones (which took minutes).
TEST(Compile, AMegabyteOfGlobalsAndLiterals) {
  // Large enough for the size check below: with five-digit numbers each global takes 31 bytes for
  // its declaration and 36 for its use, so 20000 of them come to about 1.3 million bytes.
  constexpr int kGlobals = 20000;
  std::string text;
  for (int i = 0; i < kGlobals; ++i) {
    const std::string n = std::to_string(i);
    text += "Number g" + n + "; g" + n + " = " + n + ";\n";
  }
  text += "Number f() { Number s; String t;\n";
  // Each round looks up one global and brings in a string literal not seen before, so both kinds
  // of entry grow with the script.
  for (int i = 0; i < kGlobals; ++i) {
    const std::string n = std::to_string(i);
    text += "s = s + g" + n + " * 1.0; t = \"l" + n + "\";\n";
  }
  text += "return s; }\n";
  // Guards the premise of the test: shortening the generated lines or lowering kGlobals must not
  // quietly turn this into a small script.
  ASSERT_GT(text.size(), 1000000u);
  Script s(text);
  // The error text could hold a line for each of thousands of statements, so a failure prints just
  // its start.
  ASSERT_TRUE(s.ok()) << s.errorText().substr(0, 200);
  // Global gN holds N, so the sum is 0 + 1 + ... + 19999 = 199990000. A name resolved to another
  // global's entry would normally change it.
  EXPECT_EQ(number(s.run("f")), double(kGlobals) * (kGlobals - 1) / 2);
}

// _parse gives a positive value on success and -1 on failure, and the error text it hands back is
// released by the caller with delete[].
TEST(Compile, AFailedParseKeepsThePreviousScript) {
  Procedure p;
  char *errors = nullptr;
  p._init();
  ASSERT_GT(p._parse("Number f() { return 7; }", &errors), 0);
  // Prepares for the next parse without discarding the compiled script: after this call and the
  // failed parse, f can still be run and gives 7.
  p._init();
  EXPECT_EQ(p._parse("Number f() { return x; }", &errors), -1);
  EXPECT_NE(std::string(errors), "");
  Datum *r = p._run("f", 0, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(*static_cast<double *>(r->value), 7);
  delete[] errors;
}

// The parser's stacks grow up to their bound: nesting that needs all of it
// compiles, one level more is "nested too deeply".
std::string parenthesised(int depth) {
  // A depth of 2 gives "return ((x));". The function takes one Number, so the same run call fits
  // this script and the others it is tested with.
  return "Number f(Number x) { return " + std::string(depth, '(') + "x" + std::string(depth, ')') + "; }";
}

// The most parentheses around an operand that fit the stacks (the function
// around them takes the rest of their 501 entries).
constexpr int kDeepestParentheses = 488;

// Three shapes use the stacks differently: an else-if chain, calls nested in arguments, and plain
// parentheses. Exact limits are checked for the parentheses alone.
TEST(Compile, ParserStacksGrowToTheirBound) {
  std::string chain = "Number f(Number x) { if (x == 0) return 0;";
  // Adds the branches for 1 to 10 behind the one for 0, so running with 10 goes through the chain
  // to its last comparison.
  for (int i = 1; i < 11; ++i) chain += " else if (x == " + std::to_string(i) + ") return " + std::to_string(i) + ";";
  chain += " return -1; }";
  std::string calls = "1";
  // Wraps the previous text each time, giving g(g(...g(1)...)) with 20 calls, well inside the
  // run-time limit on nested calls.
  for (int i = 0; i < 20; ++i) calls = "g(" + calls + ")";
  for (const std::string &text : {chain, "Number g(Number x) { return x; } Number f(Number x) { return " + calls + "; }",
                                  parenthesised(60)}) {
    Script s(text);
    ASSERT_TRUE(s.ok()) << s.errorText();
    // Each script in the list has to define f with one Number parameter, or this run gives no
    // result.
    Datum *r = s.run("f", {10});
    ASSERT_NE(r, nullptr);
  }
  Script atBound(parenthesised(kDeepestParentheses));
  EXPECT_TRUE(atBound.ok()) << atBound.errorText();
  Script past(parenthesised(kDeepestParentheses + 1));
  // One more pair of parentheses gives error 103 and nothing else, so no follow-up errors are
  // expected at the bound.
  EXPECT_EQ(past.numbers(), std::vector<int>{103});
}

TEST(Compile, HostileSourceEndsInACompileError) {
  {
    // Far past the 488 levels that still compile. Just the first error is checked here, which
    // leaves room for others after it.
    const std::string deep = "Number f() { return " + std::string(10000, '(') + "1" + std::string(10000, ')') + "; }";
    Script s(deep);
    EXPECT_FALSE(s.ok());
    ASSERT_FALSE(s.numbers().empty());
    EXPECT_EQ(s.numbers().front(), 103);
  }
  {
    // A long argument list runs the argument stack full: the compile fails
    // with that error as its line.
    std::string list = "1";
    // With the 1 already in the list this makes 121 arguments for a function that takes one. The
    // expected error is 73, not the 27 of a wrong count, so the full stack is met before the count
    // is compared.
    for (int i = 0; i < 120; ++i) list += ", 1";
    Script s("Number g(Number x) { return x; } Number f() { return g(" + list + "); }");
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.numbers(), std::vector<int>{73});
    EXPECT_NE(s.errorText().find("1 ("), std::string::npos) << s.errorText();
  }
  {
    std::string line = "Number f() { Number x; ";
    while (line.size() < (1u << 20)) line += "x = x + 1; ";
    // Recovers the number of statements from the length: the opening text is 23 bytes and each "x
    // = x + 1; " is 11. The loop stops at 1048576 bytes, and (1048576 - 23) / 11 = 95323. Changing
    // either string means changing its number here.
    const std::size_t count = (line.size() - 23) / 11;
    line += "return x; }";
    Script s(line);
    ASSERT_TRUE(s.ok()) << s.errorText().substr(0, 200);
    // The script never sets x before adding to it, so the total also depends on a local Number
    // starting at 0.
    EXPECT_EQ(number(s.run("f")), static_cast<double>(count));
  }
}

// A null result covers several situations: a wrong argument count, an unknown function, an
// argument of the wrong type, and a Void function, which has no result to give. The last call
// shows that f still works after the refusals.
TEST(Run, WrongArgumentsGiveNoResult) {
  Script s("Number f(Number x) { return x; } Void p() { }");
  ASSERT_TRUE(s.ok()) << s.errorText();
  EXPECT_EQ(s.run("f", {1, 2}), nullptr);
  EXPECT_EQ(s.run("missing"), nullptr);
  EXPECT_EQ(s.run("p"), nullptr);
  char *t = nullptr;
  // Built by hand because the run helper is given numbers. For a string the cell's value is the
  // address of the char pointer, not the pointer itself.
  Datum arg{IT_STRING, DF_REFERENCE, 0, 0, &t, nullptr};
  EXPECT_EQ(s.p._run("f", 1, &arg), nullptr);
  ASSERT_NE(s.run("f", {3}), nullptr);
}

// A host fills its argument cells with _setArg and registers builtins of
// both forms; the member form's function is called with the instance.
Procedure *calledOn = nullptr;
// A plain function can stand in for a member because the instance arrives as its first argument.
// It notes that instance so the test can compare it with the interpreter it used.
double whoAmI(void *self, Datum *) {
  calledOn = static_cast<Procedure *>(self);
  return 7;
}

TEST(Run, HostArgumentsAndBuiltinsOfBothForms) {
  Procedure p;
  p._init();
  // The types after the function are its result and then its parameters, closed by 100. A lone 1
  // in place of the parameters, as for "who" below, registers a function without any. The call
  // gives 1 when accepted and 0 when refused.
  ASSERT_EQ(p._regBltinMember("strcmp", reinterpret_cast<void *>(&Procedure::_strcmp), IT_NUMBER, IT_STRING,
                              IT_STRING, 100),
            1);
  ASSERT_EQ(p._regBltinMember("who", reinterpret_cast<void *>(&whoAmI), IT_NUMBER, 1, 100), 1);
  // Refused for its length: eleven parameter types follow the result type. The registration after
  // it is refused for its result type, 13. Neither keeps the script below from compiling with the
  // two accepted builtins.
  EXPECT_EQ(p._regBltinMember("many", reinterpret_cast<void *>(&whoAmI), IT_NUMBER, 11, 11, 11, 11, 11, 11, 11, 11,
                              11, 11, 11, 100),
            0);
  EXPECT_EQ(p._regBltinMember("bad", reinterpret_cast<void *>(&whoAmI), 13, 11, 100), 0);
  char *errors = nullptr;
  ASSERT_GT(p._parse("Number f(String a, String b, Number k) { return strcmp(a, b) * k + who(); }", &errors), 0)
      << errors;
  delete[] errors;

  // The comparison gives -1, 0 or 1, which the script multiplies by 3 before adding who()'s 7, so
  // the results are 4, 7 and 10. The last row needs bytes compared as unsigned: 0xE9 comes after
  // 'e' (0x65), but as a signed char it would be negative and come before it.
  struct Case {
    const char *a, *b;
    double result;
  } cases[] = {{"abc", "abd", -3 + 7}, {"abc", "abc", 7}, {"b", "abc", 3 + 7}, {"", "a", -3 + 7}, {"\xe9", "e", 3 + 7}};
  for (const Case &c : cases) {
    Datum cells[3]{};
    char *a = const_cast<char *>(c.a), *b = const_cast<char *>(c.b);
    // Types and values alternate until the closing 100, and each pair fills the next cell.
    ASSERT_EQ(p._setArg(cells, IT_STRING, a, IT_STRING, b, IT_NUMBER, 3.0, 100), 1);
    EXPECT_EQ(cells[0].slot, 0);
    // Cleared before each run, so that a pointer left by the previous row cannot satisfy the check
    // below.
    calledOn = nullptr;
    Datum *r = p._run("f", 3, cells);
    ASSERT_NE(r, nullptr) << c.a << " " << c.b;
    EXPECT_EQ(*static_cast<double *>(r->value), c.result) << c.a << " " << c.b;
    EXPECT_EQ(calledOn, &p);
    // _setArg makes a holder for each value, and the caller releases it as the type it was made
    // with: a pointer for a string, a double for a number. The text behind the pointer is not
    // freed here.
    delete static_cast<void **>(cells[0].value);
    delete static_cast<void **>(cells[1].value);
    delete static_cast<double *>(cells[2].value);
  }

  // A first type of 1 fills nothing; an unknown type gives 0 and frees what
  // it made (the sanitizer's leak check sees it otherwise).
  Datum cells[3]{};
  EXPECT_EQ(p._setArg(cells, 1), 1);
  EXPECT_EQ(cells[0].value, nullptr);
  // The first two pairs are valid and the third type is not, so cells already filled have to be
  // undone. Both must read null afterwards, otherwise the caller could not tell that there is
  // nothing left to delete.
  EXPECT_EQ(p._setArg(cells, IT_NUMBER, 1.0, IT_BOOLEAN, 1, 13, 100), 0);
  EXPECT_EQ(cells[0].value, nullptr);
  EXPECT_EQ(cells[1].value, nullptr);
  ASSERT_EQ(p._setArg(cells, IT_CHAR, 0x141, IT_BOOLEAN, 1, 100), 1);
  EXPECT_EQ(*static_cast<unsigned char *>(cells[0].value), 0x41);  // the low byte
  delete static_cast<unsigned char *>(cells[0].value);
  delete static_cast<unsigned char *>(cells[1].value);
}

}  // namespace

namespace {

// Keeps owner and slot number together in order of arrival, so a test can check the sequence of
// changes and not just which slots were touched.
struct Changes : ZoSlotNotifier {
  std::vector<std::pair<void *, int>> seen;
  void slotChanged(void *owner, int slot) override { seen.emplace_back(owner, slot); }
};

// Host slots become script variables that write into the host's storage,
// tell the host of each change, and get actions.
TEST(Slots, HostSlotsActionsAndUpdates) {
  Procedure p;
  Changes changes;
  p.setNotifier(&changes);
  int owner = 0;
  double x = 4, y = 0;
  // Starts out null; the script's assignment puts an allocated text here, and the host releases it
  // with delete[] at the end.
  char *name = nullptr;
  ZoDictionary *dict = new ZoDictionary;
  p._init();
  // Takes the name, the type, the address of the host's storage, and then the owner and slot
  // number that come back in slotChanged. The types are numbered as getType reports them: 3
  // number, 4 string, 1 dictionary. Type 7 is refused below.
  ASSERT_TRUE(p._slotInstall("x", 3, &x, &owner, 3));
  ASSERT_TRUE(p._slotInstall("y", 3, &y, &owner, 4));
  ASSERT_TRUE(p._slotInstall("name", 4, &name, &owner, 5));
  ASSERT_TRUE(p._slotInstall("d", 1, &dict, &owner, 6));
  EXPECT_FALSE(p._slotInstall("bad", 7, &y, &owner, 7));
  char *errors = nullptr;
  // The script declares the installed names again, with matching types, to reach the host's
  // storage. With x at 4, the action stores 8 in y, sets name and puts 8 into the dictionary.
  const char *source =
      "Number x; Number y; String name; Dictionary d;\n"
      "action x() { y = 2 * x; name = \"done\"; put(d, \"k\", y); \\update(x); }\n";
  ASSERT_GT(p._parse(source, &errors), 0) << errors;
  // Variables bound to host slots do not count as slots defined by the script.
  EXPECT_FALSE(p.is_defSlot());
  // An action is run under its variable's name with this prefix, and like a Void function it gives
  // no result.
  EXPECT_EQ(p._run("__Action__x", 0, nullptr), nullptr);
  EXPECT_EQ(y, 8);
  EXPECT_STREQ(name, "done");
  ZoDictionaryValue *v = dict->at(const_cast<char *>("k"));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*static_cast<double *>(v->get_value()), 8);
  std::vector<std::pair<void *, int>> expected{{&owner, 4}, {&owner, 5}, {&owner, 6}, {&owner, 3}};
  EXPECT_EQ(changes.seen, expected);
  // A host slot declared with another type is refused.
  p._init();
  // After _init the name has to be installed again before a script can meet it as a host slot;
  // here the host says Number and the script says String.
  ASSERT_TRUE(p._slotInstall("x", 3, &x, &owner, 3));
  EXPECT_EQ(p._parse("String x;", &errors), -1);
  EXPECT_EQ(p.errorNumbers(), std::vector<int>{6});
  // A script's own slot variable counts as a defined slot.
  p._init();
  ASSERT_GT(p._parse("slot Number z; Void f() { z = 1; }", &errors), 0) << errors;
  EXPECT_TRUE(p.is_defSlot());
  // The two searches are separate: search_new gives the slot z and then null without stopping at
  // f, which search_func finds. The entries belong to the interpreter and are not freed here.
  iter it(&p);
  Symtab *slot = it.search_new();
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot->name, "z");
  EXPECT_EQ(it.search_new(), nullptr);
  Symtab *fn = it.search_func();
  ASSERT_NE(fn, nullptr);
  EXPECT_STREQ(fn->name, "f");
  delete[] errors;
  delete[] name;
  delete dict;
}

// An action on a Char variable fails as a syntax error, and a second body for the same action
// gives 67, the number for a name declared twice. A prototype followed by its body is accepted,
// whereas a prototype alone gives 32.
TEST(Slots, ActionRefusals) {
  Script charAction("Char c; action c() { }");
  EXPECT_EQ(charAction.numbers(), std::vector<int>{70});
  Script twice("Number x; action x() { } action x() { }");
  EXPECT_EQ(twice.numbers(), std::vector<int>{67});
  Script prototyped("Number x; action x(); action x() { x = 1; }");
  EXPECT_TRUE(prototyped.ok()) << prototyped.errorText();
}

// Under the Japanese code page a double-byte character is never split: its
// trail byte 0x5C is no escape, and a name may be made of such characters.
TEST(Lexer, DoubleByteCharacters) {
  {
    // The variable has to be set before the reset, so that the language is worked out again from
    // the new value.
    EnvScope language("ZO_LANGUAGE", "jpn");
    pf::resetLanguage();
  {
    Script s("String \x95\x5C; String f() { \x95\x5C = \"\x95\x5Cn\"; return \x95\x5C; }");
    ASSERT_TRUE(s.ok()) << s.errorText();
    Datum *r = s.run("f");
    ASSERT_NE(r, nullptr);
    // Three bytes come back. Had the trail byte been read as a backslash, it would have joined the
    // n as an escape and the text would be shorter.
    EXPECT_EQ(text(r), "\x95\x5Cn");
  }
  {
    Script s("Number f() { return '\x95\x5C'; }");
    EXPECT_FALSE(s.ok());
    ASSERT_FALSE(s.numbers().empty());
    // A character constant holds a single byte, so a double-byte character between single quotes
    // is a syntax error.
    EXPECT_EQ(s.numbers().front(), 70);
  }
  {
    // A lead byte pairs only with a trail byte: before the closing quote it
    // stands alone and the quote still ends the literal.
    Script s("String f() { return \"a\x95\"; }");
    ASSERT_TRUE(s.ok()) << s.errorText();
    Datum *r = s.run("f");
    ASSERT_NE(r, nullptr);
    // The quote is 0x22, below the range of trail bytes, which starts at 0x40 in this code page.
    // The literal therefore keeps its two bytes and ends where it should.
    EXPECT_EQ(text(r), "a\x95");
  }
  }
  // Placed after the block, when the language setting has gone out of scope; a reset inside it
  // would pick up the Japanese setting again and carry it into later tests.
  pf::resetLanguage();
}

}  // namespace
