// Object statements compile into the bridge's instructions; run without
// the objects they name, they end in the bridge's answers.
#include "script/ole/ZoOleStatement.h"
#include "tests/script/basic/basic_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace basictest;

namespace {

// Compiles small BASIC programs with object statements and checks them from three sides: the
// templates found in the compiled cells, the outcome of a run, and the error line of a refused
// statement. Tables of rows feed the parameterised tests, which put a row's body into a Function f
// and compile it, then run it or read its errors. The last tests watch the names the bridge holds.
// Those names are shared by all interpreters in the process, so these tests compile under instance
// numbers of their own, 3, 4 and 5, and remove the names left at the end.
CatalogueEnvironment *const kCatalogue = catalogue();

// The name becomes the suffix of the test's name; the body is spliced into f ahead of its closing
// assignment.
struct ObjectCase {
  const char *name;
  const char *body;
};

class ObjectStatements : public ::testing::TestWithParam<ObjectCase> {};

TEST_P(ObjectStatements, CompileAndEndTheRunWithTheBridgesMessage) {
  // o is global and x is local to f, so the rows "set" and "local" differ only in the scope of the
  // target. The assignment f = 1 follows the body, so a null result shows that the run stopped
  // before it.
  const std::string source = std::string("Dim o As Object\nFunction f() As Number\nDim n As Number\nDim x As Object\n") +
                             GetParam().body + "\nf = 1\nEnd Function\n";
  Basic p(source);
  ASSERT_TRUE(p.ok()) << p.errorText();
  // The answer has to exist before the run, because the message box opens while f is still
  // running.
  BoxAnswer answer(QMessageBox::Ok);
  EXPECT_EQ(p.run("f"), nullptr);
  EXPECT_TRUE(answer.seen);
  EXPECT_EQ(answer.title, "Vekmosaicworks");
  EXPECT_EQ(answer.icon, QMessageBox::Warning);
  // Only the end is compared: the row "errorText" puts its own words in front of the bridge's
  // message.
  EXPECT_TRUE(answer.text.endsWith("Object error: CO_E_CLASSSTRING")) << answer.text.toStdString();
  EXPECT_EQ(lastRunError(), 161);
}

// No class of these names is registered.
const ObjectCase kObjects[] = {
    {"set", "Set o = CreateObject(\"Sheet.Application\")"},
    {"local", "Set x = CreateObject(\"Sheet.Application\")"},
    {"get", "Set o = GetObject(, \"Sheet.Application\")"},
    {"errorText", "OleRunTimeErrorMessage = \"While starting:\"\nSet o = CreateObject(\"Sheet.Application\")"},
};

// The suffixes must be unique and made of letters, digits or underscores, or the test library
// rejects them.
INSTANTIATE_TEST_SUITE_P(Basic, ObjectStatements, ::testing::ValuesIn(kObjects),
                         [](const auto &i) { return std::string(i.param.name); });

// The conformance table of object statements: each form inside a Function
// compiles into the object instructions (a template of the bridge, then the
// values it names, then op_ole_set or op_ole_expr) and runs into the
// bridge's "not available" answer, or runs past the object statement when
// its branch is not taken.
struct Inspected : BasicLanguage {
  // Each object instruction with its template, in program order.
  std::vector<std::string> emitted() const {
    std::vector<std::string> out;
    // Without a compiled program the list is empty, so a comparison fails instead of reading
    // through null.
    if (!program_) return out;
    const std::uint32_t *c = program_->cells;
    const std::uint32_t used = program_->used;
    // The scan moves one cell at a time and does not decode instructions, so a cell equal to
    // op_push_var may really be an operand. The checks on index, type and text below sort such
    // hits out.
    for (std::uint32_t k = 0; k + 1 < used; ++k) {
      if (c[k] != op_push_var || c[k + 1] >= program_->refs.size()) continue;
      const Symtab *t = program_->refs[c[k + 1]];
      if (t->type != IT_STRLIT) continue;
      // The symbol's value is the address of a text pointer, and the length comes from the symbol,
      // not from a terminator.
      const std::string text(*static_cast<char *const *>(t->value), t->length);
      // A template names its object as A0$o or Set$_, so it holds a dollar sign. Plain literals of
      // the program, such as "Sheet.Application" assigned to s, have none and are passed over.
      if (text.find('$') == std::string::npos) continue;
      std::size_t values = 0;
      // A mark at position 0 is where the result goes and is not pushed as a value; marks further
      // on are values. "\x7f=A0$o.Item(\x7f)" therefore counts one.
      for (std::size_t i = 0; i < text.size(); ++i) values += text[i] == '\x7f' && i > 0;
      std::uint32_t j = k + 2;
      // A value takes two cells, a push and its operand. With two values, as in "A0$o.Start
      // \x7f,\x7f", the instruction is expected at k + 2 + 4.
      for (std::size_t v = 0; v < values && j + 1 < used; ++v) j += 2;
      if (j >= used) continue;
      // An unexpected instruction is listed with a question mark, so the row fails and shows the
      // template it belongs to.
      const char *op = c[j] == opb_ole_set ? "set " : c[j] == opb_ole_expr ? "expr " : "? ";
      out.push_back(op + text);
    }
    return out;
  }
};

// A row states both what is compiled and whether the run gets there; the templates are expected
// even when the branch holding them is not taken.
struct ObjectRow {
  const char *name;
  const char *body;
  std::vector<std::string> emitted;
  double k = 0;                 // the argument of f
  bool reachesBridge = true;    // else f returns k
};

std::string program(const char *body) {
  return std::string("Dim o As Object\nFunction f(Dim k As Number) As Number\nDim n As Number\nDim x As Object\n"
                     "Dim s As String\nDim i As Number\n") +
         body + "\nf = k\nEnd Function\n";
}

class ObjectForms : public ::testing::TestWithParam<ObjectRow> {};

TEST_P(ObjectForms, CompileIntoObjectInstructionsAndRunIntoTheBridge) {
  const ObjectRow &row = GetParam();
  Inspected b;
  b._init();
  char *errors = nullptr;
  const int cells = b._parse(program(row.body).c_str(), &errors, nullptr, 0);
  // The error text is copied and freed before the first assertion, since a failing ASSERT leaves
  // the test at once.
  const std::string errorText = errors ? errors : "";
  delete[] errors;
  ASSERT_GE(cells, 0) << errorText;
  EXPECT_EQ(b.emitted(), row.emitted);
  // The argument is passed by address and the row is const, so the run gets a local copy.
  double k = row.k;
  Datum arg{};
  arg.type = IT_NUMBER;
  arg.value = &k;
  // Clears the code of an earlier test, so that the one read below belongs to this run.
  resetLastError();
  if (!row.reachesBridge) {
    Datum *r = b._run(0, "f", 1, &arg);
    ASSERT_NE(r, nullptr) << lastRunError();
    // The body's last statement is f = k, so getting k back proves that the run passed the whole
    // body.
    EXPECT_EQ(number(r), row.k);
    return;
  }
  // No object was made: a class that is not registered stops the run with
  // its automation failure, a read of the empty object finds no value (99),
  // anything else runs past.
  BoxAnswer answer(QMessageBox::Ok);
  // The outcome is checked loosely because it depends on the form; the exact check of a row is the
  // template list above.
  Datum *r = b._run(0, "f", 1, &arg);
  if (r) {
    EXPECT_EQ(number(r), row.k);
  } else {
    EXPECT_TRUE(lastRunError() == 99 || lastRunError() == 161) << lastRunError();
    if (lastRunError() == 161) {
      EXPECT_TRUE(answer.text.contains("Object error: ")) << answer.text.toStdString();
    }
  }
}

// A macro keeps the mark in a literal of its own. Inside one literal, a hex digit right after \x7f
// would be read as part of the escape.
#define P "\x7f"
// Names carry their scope: A0$o is the global o and A0Af$x is the local x of f. A Set from
// anything but CreateObject or GetObject takes two templates, first into Set$_ and then into the
// target. Two reads in one expression come out last first, Width before Count. The argument k
// picks the branch: with k = 2, "secondElseIfNotReached" takes its second branch and never reads
// o.Count, while "secondElseIf" keeps k = 0 and reaches the read.
const ObjectRow kForms[] = {
    {"createObject", "Set o = CreateObject(\"Sheet.Application\")", {"set Set A0$o=CreateObject(\"Sheet.Application\")"}},
    {"createFromVariable", "s = \"Sheet.Application\"\nSet o = CreateObject(s)", {"set Set A0$o=CreateObject(" P ")"}},
    {"getObject", "Set o = GetObject(\"c.doc\", \"Sheet.Document\")",
     {"set Set A0$o=GetObject(\"c.doc\",\"Sheet.Document\")"}},
    {"setObject", "Set x = o", {"expr Set$_=A0$o", "set Set A0Af$x=Set$_"}},
    {"setMember", "Set x = o.Child", {"expr Set$_=A0$o.Child", "set Set A0Af$x=Set$_"}},
    {"setNothing", "Set x = Nothing", {"expr Set$_=Nothing", "set Set A0Af$x=Set$_"}},
    {"setTemporary", "Set Set$_ = CreateObject(\"Sheet.Application\")",
     {"set Set Set$_=CreateObject(\"Sheet.Application\")"}},
    {"localObject", "Set x = CreateObject(\"Sheet.Application\")\nx.Visible = True",
     {"set Set A0Af$x=CreateObject(\"Sheet.Application\")", "expr A0Af$x.Visible=" P}},
    {"propertyLiteral", "o.Visible = True", {"expr A0$o.Visible=" P}},
    {"propertyExpression", "o.Left = n + 1", {"expr A0$o.Left=" P}},
    {"propertyText", "s = \"a\"\no.Caption = s & \"b\"", {"expr A0$o.Caption=" P}},
    {"read", "n = o.Count", {"expr " P "=A0$o.Count"}},
    {"readText", "s = o.Name", {"expr " P "=A0$o.Name"}},
    {"readTwo", "n = o.Count + o.Width", {"expr " P "=A0$o.Width", "expr " P "=A0$o.Count"}},
    {"readArgument", "n = o.Item(i + 1)", {"expr " P "=A0$o.Item(" P ")"}},
    {"readInCall", "n = Abs(o.Count)", {"expr " P "=A0$o.Count"}},
    {"method", "o.Run", {"expr A0$o.Run"}},
    {"methodArguments", "o.Start 1, \"a\"", {"expr A0$o.Start " P "," P}},
    {"ifCondition", "If o.Visible Then\nn = 1\nEnd If", {"expr " P "=A0$o.Visible"}},
    {"ifSingleLine", "If k = 0 Then o.Visible = True Else n = 2", {"expr A0$o.Visible=" P}},
    {"ifSingleLineElse", "If k = 0 Then o.Visible = True Else n = 2", {"expr A0$o.Visible=" P}, 1, false},
    {"elseIf", "If k = 1 Then\nn = 2\nElseIf o.Count > 2 Then\nn = 3\nEnd If", {"expr " P "=A0$o.Count"}},
    {"elseIfNotReached", "If k = 1 Then\nn = 2\nElseIf o.Count > 2 Then\nn = 3\nEnd If", {"expr " P "=A0$o.Count"}, 1,
     false},
    {"elseIfElse", "If k = 1 Then\nn = 2\nElseIf o.Count > 2 Then\nn = 3\nElse\nn = 4\nEnd If",
     {"expr " P "=A0$o.Count"}},
    {"secondElseIf", "If k = 1 Then\nn = 2\nElseIf k = 2 Then\nn = 3\nElseIf o.Count > 2 Then\nn = 4\nElse\nn = 5\nEnd If",
     {"expr " P "=A0$o.Count"}},
    {"secondElseIfNotReached",
     "If k = 1 Then\nn = 2\nElseIf k = 2 Then\nn = 3\nElseIf o.Count > 2 Then\nn = 4\nElse\nn = 5\nEnd If",
     {"expr " P "=A0$o.Count"}, 2, false},
    {"caseValue", "Select Case k\nCase o.Kind\nn = 1\nEnd Select", {"expr " P "=A0$o.Kind"}},
    {"caseValueElse", "Select Case k\nCase o.Kind\nn = 1\nCase Else\nn = 2\nEnd Select", {"expr " P "=A0$o.Kind"}},
    {"selectValue", "Select Case o.Kind\nCase 1\nn = 1\nEnd Select", {"expr " P "=A0$o.Kind"}},
    {"forLimit", "For i = 1 To o.Count\nn = n + i\nNext", {"expr " P "=A0$o.Count"}},
    {"forNotReached", "If k = 1 Then\nFor i = 1 To o.Count\nn = n + i\nNext\nEnd If", {"expr " P "=A0$o.Count"}, 2, false},
    {"doWhile", "Do While o.Busy\nn = n + 1\nLoop", {"expr " P "=A0$o.Busy"}},
};
#undef P

INSTANTIATE_TEST_SUITE_P(Basic, ObjectForms, ::testing::ValuesIn(kForms),
                         [](const auto &i) { return std::string(i.param.name); });

// Statements the bridge refuses: the compile-error line the caller gets.
struct RefusalRow {
  const char *name;
  const char *body;
  const char *line;  // the start of the error line
};

class ObjectRefusals : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(ObjectRefusals, ReportTheLine) {
  Basic p(program(GetParam().body));
  EXPECT_FALSE(p.ok());
  const std::string errors = p.errorText();
  // Only the start is compared, so a row may leave out the tail of a long message.
  EXPECT_EQ(errors.substr(0, std::strlen(GetParam().line)), GetParam().line) << errors;
  // The refusal is the only error of the statement.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

std::string longLine(const char *head, const char *item, int times) {
  std::string s = head;
  for (int i = 0; i < times; ++i) s += item;
  return s;
}

// One object read and 5000 plain terms: 11 + 5000 * 4 = 20011 characters, so the length is what
// this line tests.
const std::string kTooLong = longLine("n = o.Count", " + n", 5000);
// 255 object reads in only 11 + 254 * 10 = 2551 characters, so the count is tested apart from the
// length.
const std::string kTooMany = longLine("n = o.Count", " + o.Count", 254);

// The rows keep pointers into kTooLong and kTooMany, which must therefore be defined above the
// table and stay unchanged. In "secondCase" the object stands on the body's fourth line, hence 7 +
// 3 = 10.
const RefusalRow kRefusals[] = {
    {"twoAssignments", "n = o.Item(1) = 2", "7 () : Syntax error."},
    {"bracketedMethod", "o.Start(1, \"a\")",
     "7 (o) : Perform Method object expressions ending with bracketed arguments are not supported. , Var$1,Var$2)"},
    {"noClass", "Set o = CreateObject()", "7 (o) : Illegal Class argument. , Set A0$o = CreateObject()"},
    {"createWithoutBracket", "Set o = CreateObject", "7 (o) : Incomplete or illegal statement."},
    // Check mode ends the object expression before an unbracketed list
    // that is not the statement's own.
    {"unbracketedRead", "n = o.Item 1", "7 (1) : Syntax error."},
    {"unbracketedSet", "Set x = o.Item 1", "7 (x) : Illegal assignment.  Object expression contains unbracketed"},
    {"missingLast", "o.Run 1,", "7 (o) : Illegal argument list."},
    {"singleLineIfWithoutThen", "If o.Visible n = 1", "7 () : Syntax error."},
    {"secondCase", "Select Case k\nCase 1\nn = 1\nCase o.Kind\nn = 2\nEnd Select", "10 () : Syntax error."},
    {"rewrittenTooLong", kTooLong.c_str(), "7 () : Syntax error."},
    {"tooManyValues", kTooMany.c_str(), "7 () : Syntax error."},
};

INSTANTIATE_TEST_SUITE_P(Basic, ObjectRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto &i) { return std::string(i.param.name); });

// Here the If directly follows the Function header; the other tables always have declarations in
// between.
TEST(ObjectStatements, TheFirstLineOfABodyIsRewrittenToo) {
  Inspected b;
  b._init();
  char *errors = nullptr;
  const int cells =
      b._parse("Dim o As Object\nFunction f() As Number\nIf o.Visible Then\nf = 1\nEnd If\nEnd Function\n", &errors, nullptr, 0);
  const std::string errorText = errors ? errors : "";
  delete[] errors;
  ASSERT_GE(cells, 0) << errorText;
  // The escape can stand inside the literal here because the equals sign after it is no hex digit.
  EXPECT_EQ(b.emitted(), std::vector<std::string>{"expr \x7f=A0$o.Visible"});
}

// The bridge knows a declared object by a name of its own, so a second
// declaration of the same name is refused (131).
bool declaredToTheBridge(const char *name) {
  const OleStatus st = AddOleObject(name);
  // A successful probe has just declared the name itself, so it is taken back and the bridge is
  // left as it was found.
  if (st.code == 0) RemoveOleObjects(name);
  return st.code == 131;
}

TEST(ObjectStatements, TwoInstancesKeepTheirOwnObjects) {
  Basic a("Dim o As Object\nFunction f() As Number\no.Run\nf = 1\nEnd Function\n", 3);
  Basic b("Dim o As Object\nFunction f() As Number\no.Run\nf = 1\nEnd Function\n", 4);
  EXPECT_TRUE(a.ok()) << a.errorText();
  EXPECT_TRUE(b.ok()) << b.errorText();
  // The instance number given to the compilation is part of the name, so the same o exists twice
  // without a clash.
  EXPECT_TRUE(declaredToTheBridge("A3$o"));
  EXPECT_TRUE(declaredToTheBridge("A4$o"));
  // The next compilation of an instance releases its earlier names first.
  Basic again("Function f() As Number\nf = 1\nEnd Function\n", 3);
  EXPECT_FALSE(declaredToTheBridge("A3$o"));
  EXPECT_TRUE(declaredToTheBridge("A4$o"));
  // A4$o is still declared, as the check above shows. Left behind, it would make a later
  // declaration of that name fail with 131.
  RemoveOleObjects("A4*");
}

// A Sub's object parameters and locals are released with its definition;
// the global object stays.
TEST(ObjectStatements, ScopedObjectsAreReleasedWithTheirDefinition) {
  Basic p("Dim o As Object\nSub s(Dim q As Object)\nDim x As Object\nx.Run\nEnd Sub\n", 5);
  ASSERT_TRUE(p.ok()) << p.errorText();
  EXPECT_TRUE(declaredToTheBridge("A5$o"));
  // A local's name holds the instance and its Sub: A5, then As for the Sub s, then $x.
  EXPECT_FALSE(declaredToTheBridge("A5As$x"));
  EXPECT_FALSE(declaredToTheBridge("A5As$q"));
  RemoveOleObjects("A5*");
}

// A local named like a global object shadows it in its body's declaration.
TEST(ObjectStatements, LocalDeclarationsAreNoObjectStatements) {
  // If the inner o were still taken for the object, o = 2 would be compiled for the bridge and f
  // could not return 2.
  Basic p("Dim o As Object\nFunction f() As Number\nDim o As Number\no = 2\nf = o\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  Datum *r = p.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(number(r), 2);
}

TEST(ObjectStatements, ProgramsWithoutObjectStatementsRun) {
  // Declaring objects at both levels must not by itself stop a run.
  Basic p("Dim o As Object\nFunction f() As Number\nDim x As Object\nf = 2\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  Datum *r = p.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(number(r), 2);
}

TEST(ObjectStatements, BoundsOfAResultThatIsNoArray) {
  Basic p("Function f() As Number\nDim n As Number\nf = LBound(n)\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  // LBound of a Number passes the compiler and is refused only when f runs.
  EXPECT_EQ(p.run("f"), nullptr);
  EXPECT_EQ(lastRunError(), 200);
}

TEST(ObjectStatements, ErrorTextOpensTheBox) {
  Basic p("Dim o As Object\nFunction f() As Number\nOleRunTimeErrorMessage = \"Starting the sheet\"\n"
          "Set o = CreateObject(\"Sheet.Application\")\nf = 1\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  BoxAnswer answer(QMessageBox::Ok);
  EXPECT_EQ(p.run("f"), nullptr);
  // The program's own text comes first, on a line of its own.
  EXPECT_TRUE(answer.text.startsWith("Starting the sheet\n")) << answer.text.toStdString();
}

}  // namespace
