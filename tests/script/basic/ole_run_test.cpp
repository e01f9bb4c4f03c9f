// BASIC programs driving automation objects of the test provider: every
// statement form with the values, types and argument order the objects
// report, the statuses of the bridge, the trace file, and no object left
// alive once the driver closes.
#include "script/basic/ZoBasicLexer.h"
#include "script/ole/ZoOleStatement.h"
#include "tests/platform/automation/automation_support.h"
#include "tests/script/basic/basic_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace basictest;

namespace {

CatalogueEnvironment *const kCatalogue = catalogue();

// The user's state directory of the test, the provider registered, and a
// driver opened afresh for each test; closing it must leave nothing alive.
class Automation : public ::testing::Test {
 protected:
  void SetUp() override {
    zotest::TestHome::get().setUserClasses();
    oldState_ = qgetenv("XDG_STATE_HOME");
    setenv("XDG_STATE_HOME", state_.path().toUtf8().constData(), 1);
    closeBasicOleDriver();  // the next compilation opens it with this trace
  }
  void TearDown() override {
    closeBasicOleDriver();
    EXPECT_EQ(zotest::TestHome::get().liveObjects(), 0) << "objects left alive";
    if (oldState_.isNull())
      unsetenv("XDG_STATE_HOME");
    else
      setenv("XDG_STATE_HOME", oldState_.constData(), 1);
  }
  std::string tracePath() const { return state_.path().toStdString() + "/vekmosaicworks/ZVEK-OLE.TRC"; }
  std::string trace() const {
    QFile f(QString::fromStdString(tracePath()));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
  }

  QTemporaryDir state_;
  QByteArray oldState_;
};

// A Function f of the given type whose body has the thing t made first.
std::string program(const char *type, const char *body, const char *more = "") {
  return std::string("Dim t As Object\n") + more + "Function f() As " + type +
         "\nDim s As String\nDim n As Number\nDim i As Number\nDim c As Object\n"
         "Set t = CreateObject(\"ZoTest.Thing\")\n" +
         body + "\nEnd Function\n";
}

struct RunRow {
  const char *name;
  const char *type;  // of f: "Number" or "String"
  const char *body;
  const char *expected;  // the text, or the number as text
  const char *more = "";  // declarations and procedures before f
};

class Programs : public Automation, public ::testing::WithParamInterface<RunRow> {};

TEST_P(Programs, RunOnTheObjects) {
  const RunRow &row = GetParam();
  {
    Basic p(program(row.type, row.body, row.more));
    ASSERT_TRUE(p.ok()) << p.errorText();
    BoxAnswer unexpected(QMessageBox::Ok);
    Datum *r = p.run("f");
    ASSERT_NE(r, nullptr) << "run error " << lastRunError() << ": " << unexpected.text.toStdString();
    if (std::string(row.type) == "String") {
      EXPECT_EQ(text(r), row.expected);
    } else {
      EXPECT_DOUBLE_EQ(number(r), std::stod(row.expected));
    }
  }
}

const RunRow kRuns[] = {
    {"longPutAndRead", "Number", "t.Long = 70000\nf = t.Long", "70000"},
    {"shortNegative", "Number", "t.Short = -5\nf = t.Short + 1", "-4"},
    // A fraction arrives whole, as a double.
    {"doubleWhole", "Number", "n = 3.14159265358979\nt.Double = n\nf = t.Double - n", "0"},
    {"trueIsMinusOne", "String", "t.Flag = True\nIf t.Flag Then\ns = \"on\"\nEnd If\nf = s & t.Report(True, False)",
     "ondispid=9 flags=3 args=2 [BOOL:0] [BOOL:-1]"},
    // Quotes, an apostrophe, a line feed and an "=" in a spliced value stay
    // inside it.
    {"quotedValues", "String",
     "s = \"a\" & Chr$(34) & \"=\" & Chr$(39) & \"b\" & Chr$(10) & \"c\"\nt.Text = s\nf = t.Text",
     "a\"='b\nc"},
    {"textArgument", "String", "s = \"x\" & Chr$(34) & \")\"\nf = t.Report(s, 2)",
     "dispid=9 flags=3 args=2 [I2:2] [BSTR:x\")]"},
    // Written order 1, missing, "b", 2.5, 70000: placed last first; the
    // missing one as servers expect it.
    {"argumentOrder", "String", "f = t.Report(1, , \"b\", 2.5, 70000)",
     "dispid=9 flags=3 args=5 [I4:70000] [R8:2.5] [BSTR:b] [ERROR:80020004] [I2:1]"},
    {"chainOfListsAndMembers", "Number", "f = t.Items(1)(2)(3).Long", "23"},
    {"defaultMemberOfACollection", "Number", "Set c = t.Items\nf = c(2)(1).Long + c.Count", "24"},
    {"childThroughSet", "Number", "Set c = t.Child\nc.Short = 7\nf = t.Child.Short", "7"},
    {"nothingReleases", "Number", "Set c = t.NewThing\nSet c = Nothing\nf = 1", "1"},
    {"readOnlyText", "String", "f = t.ReadOnly & \"!\"", "fixed!"},
    {"expressionPut", "String", "t.Short = 41\nt.Text = \"a\" & Chr$(34) & \"b\"\nf = t.Text", "a\"b"},
    // A temporary that held a number takes a text next.
    {"temporaryChangesKind", "String", "t.Short = 41\nn = t.Short + 1\nt.Text = \"a\" & Chr$(34)\ns = t.Text\nf = s",
     "a\""},
    {"resultText", "String", "f = t.Result(3)", "say \"hi\""},
    // The condition of a loop is read on every pass.
    {"doWhileRereads", "Number", "t.Short = 3\nDo While t.Short > 0\nt.Short = t.Short - 1\nn = n + 1\nLoop\nf = n", "3"},
    {"doUntilRereads", "Number", "t.Short = 2\nDo Until t.Short = 0\nt.Short = t.Short - 1\nn = n + 1\nLoop\nf = n", "2"},
    {"forLimit", "Number", "t.Short = 4\nFor i = 1 To t.Short\nn = n + i\nNext\nf = n", "10"},
    {"ifElseIf", "Number", "t.Short = 2\nIf t.Short = 1 Then\nf = 1\nElseIf t.Short = 2 Then\nf = 2\nElse\nf = 3\nEnd If",
     "2"},
    // Arrays are known by the array bit, whatever their element type.
    {"bounds", "Number",
     "n = UBound(t.Result(4))\ni = LBound(t.Result(4))\nf = n * 10 + i + 100 * LBound(t.Result(5), 2)", "-47"},
    // An object parameter of a Sub gets the caller's object.
    {"objectParameter", "Number", "setIt(t)\nf = t.Short", "9",
     "Sub setIt(Dim o As Object)\no.Short = 9\nEnd Sub\n"},
    // A procedure's object is released when the procedure ends, also early.
    {"scopeEndsRelease", "Number", "n = made(1) + made(0)\nf = n", "2",
     "Function made(Dim k As Number) As Number\nDim x As Object\nSet x = CreateObject(\"ZoTest.Thing\")\n"
     "made = 1\nIf k = 1 Then\nExit Function\nEnd If\nEnd Function\n"},
    // A local Number named like another program's object is no object.
    {"localNumberNamedLikeAnObject", "Number", "n = 3\nDo While n > 0\nn = n - 1\ni = i + 1\nLoop\nf = i", "3"},
};

INSTANTIATE_TEST_SUITE_P(Basic, Programs, ::testing::ValuesIn(kRuns),
                         [](const auto &i) { return std::string(i.param.name); });

// Another program of the process declares an object n: it rewrites none of
// this program's lines.
TEST_F(Automation, ObjectsOfOtherProgramsRewriteNoLines) {
  Basic other("Dim n As Object\nFunction g() As Number\nDim i As Object\ng = 1\nEnd Function\n", 1);
  ASSERT_TRUE(other.ok()) << other.errorText();
  Basic p("Function f() As Number\nDim n As Number\nDim i As Number\nn = 3\nDo While n > 0\nn = n - 1\n"
          "i = i + 1\nLoop\nf = i\nEnd Function\n",
          11);
  ASSERT_TRUE(p.ok()) << p.errorText();
  Datum *r = p.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(number(r), 3);
}

// A failing automation call stops the run with the script's error text, the
// heading and the result's name.
TEST_F(Automation, AFailedCallStopsTheRunWithTheResultsName) {
  struct Row {
    const char *body;
    const char *shown;
  } rows[] = {
      {"OleRunTimeErrorMessage = \"Reading\"\nn = t.Nope\nf = 1", "Reading\nObject error: DISP_E_UNKNOWNNAME"},
      {"Set c = CreateObject(\"No.Such.Class\")\nf = 1", "\nObject error: CO_E_CLASSSTRING"},
      {"n = t.Fail(-2147352567)\nf = 1", "\nObject error: DISP_E_EXCEPTION"},
      {"t.Single = 2.5\nf = 1", "\nObject error: DISP_E_TYPEMISMATCH"},
  };
  for (const Row &row : rows) {
    Basic p(program("Number", row.body));
    ASSERT_TRUE(p.ok()) << p.errorText();
    BoxAnswer answer(QMessageBox::Ok);
    EXPECT_EQ(p.run("f"), nullptr) << row.body;
    EXPECT_EQ(lastRunError(), 161) << row.body;
    EXPECT_EQ(answer.text.toStdString(), row.shown) << row.body;
  }
}

// Other statuses do not stop the run; a value statement then has no value.
TEST_F(Automation, OtherStatusesGoOnAndAValueWithoutResultIsError99) {
  Basic p(program("Number", "c.Long = 5\nf = 2"));
  ASSERT_TRUE(p.ok()) << p.errorText();
  Datum *r = p.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(number(r), 2);
  Basic q(program("Number", "f = c.Long"));
  ASSERT_TRUE(q.ok()) << q.errorText();
  EXPECT_EQ(q.run("f"), nullptr);
  EXPECT_EQ(lastRunError(), 99);
  // A number without a number form is refused, not cast.
  Basic big(program("Number", "t.Double = 2 ^ 2000\nf = 3"));
  ASSERT_TRUE(big.ok()) << big.errorText();
  Datum *b = big.run("f");
  ASSERT_NE(b, nullptr) << lastRunError();
  EXPECT_EQ(number(b), 3);
}

// Statements executed as the BASIC instructions send them, with the
// statuses the bridge gives.
TEST_F(Automation, ExecutedStatementsGiveTheirStatuses) {
  Basic opened("Dim t As Object\nDim c As Object\n", 2);
  ASSERT_TRUE(opened.ok()) << opened.errorText();
  const auto exec = [](const std::string &s) { return ole_execute_statement(s.c_str(), nullptr, OLE_MODE_EXECUTE, nullptr); };
  ASSERT_EQ(exec("Set A2$t=CreateObject(\"ZoTest.Thing\")").code, 0);
  const std::string longName(127, 'P');
  QTemporaryDir files;
  const std::string doc = files.path().toStdString() + "/a.ztest";
  QFile(QString::fromStdString(doc)).open(QIODevice::WriteOnly);
  struct Row {
    std::string statement;
    int status;
    const char *scode;
  } rows[] = {
      {"Set A2$c=CreateObject(\"\")", 110, nullptr},
      {"Set A2$c=CreateObject(\"" + longName + "\")", 136, nullptr},
      {"Set A2$c=CreateObject(\"ZoTest.Zero\")", 135, nullptr},
      {"Set A2$c=CreateObject(\"ZoTest.NullFactory\")", 136, nullptr},
      {"Set A2$c=CreateObject(\"ZoTest.NoDispatch\")", 146, "E_NOINTERFACE"},
      {"Set A2$c=CreateObject(\"ZoTest.Absent\")", 146, "CO_E_DLLNOTFOUND"},
      {"Set A2$c=GetObject(\"\",\"\")", 112, nullptr},
      {"Set A2$c=GetObject(\"" + std::string(127, 'f') + "\")", 140, nullptr},
      {"Set A2$c=GetObject(\"/no/such.unknownext\")", 146, "MK_E_CANTOPENFILE"},
      {"Set A2$c=A2$t.Long", 133, nullptr},
      {"Set Nothing=A2$t", 134, nullptr},
      {"x=A2$c.Long", 141, nullptr},
      {"x=A2$t.Long.Name", 144, nullptr},
      {"x=A2$t.Items(1)(2)(3)(4).Long", 145, nullptr},
      {"A2$t.Long=2147483647", 126, nullptr},
      {"A2$t.Long=12ab", 148, nullptr},
      {"x=A2$t.Report(12ab)", 125, nullptr},
      {"5=A2$t.Long", 124, nullptr},
      {"x=A2$t.Report(\"a\"\"b\")", 0, nullptr},
      {"Set A2$c=GetObject(\"" + doc + "\")", 0, nullptr},
      {"Set A2$c=GetObject(\"" + doc + "\",\"ZoTest.Thing\")", 0, nullptr},
      {"Set A2$c=GetObject(,\"ZoTest.Thing\")", 0, nullptr},
      {"&=A2$t.Long", 104, nullptr},
      {"(A2$t)", 104, nullptr},
      {"Set A2$c=GetObject(12)", 109, nullptr},
      {"Set A2$c=GetObject(\"x.ztest\",\"ZoTest.NoDispatch\")", 137, nullptr},
  };
  for (const Row &row : rows) {
    const OleStatus st = exec(row.statement);
    EXPECT_EQ(st.code, row.status) << row.statement;
    EXPECT_STREQ(st.scode ? st.scode : "-", row.scode ? row.scode : "-") << row.statement;
  }
  // The file loaded read-only into a new object of the class.
  ASSERT_EQ(exec("Set A2$c=GetObject(\"" + doc + "\",\"ZoTest.Thing\")").code, 0);
  ASSERT_EQ(exec("x=A2$c.LoadedFile").code, 0);
  OleValue v;
  take_ole_result(&v);
  EXPECT_EQ(v.vt, OLE_VT_BSTR);
  EXPECT_EQ(std::string(v.text.begin(), v.text.end()), doc + " mode=0");
  // An array stays for several takes; a number is taken once.
  ASSERT_EQ(exec("x=A2$t.Result(4)").code, 0);
  take_ole_result(&v);
  take_ole_result(&v);
  EXPECT_EQ(v.vt, OLE_VT_ARRAY | OLE_VT_BSTR);
  ASSERT_EQ(v.bounds.size(), 1u);
  EXPECT_EQ(v.bounds[0], (std::pair<std::int32_t, std::int32_t>(3, 5)));
  ASSERT_EQ(exec("x=A2$t.Count").code, 146);  // no such member: the last result is cleared
  take_ole_result(&v);
  EXPECT_EQ(v.vt, OLE_VT_EMPTY);
  // The driver's OK record holds zeros.
  const OleStatus good = exec("A2$t.Short=1");
  EXPECT_EQ(good.code, 0);
  EXPECT_EQ(good.text, nullptr);
  EXPECT_EQ(good.scode, nullptr);
}

// Reopening the driver lets go of what it held; so does closing it.
TEST_F(Automation, ReopeningAndClosingReleaseTheObjects) {
  Basic p(program("Number", "Set c = t.NewThing\nf = 1"));
  ASSERT_TRUE(p.ok()) << p.errorText();
  ASSERT_NE(p.run("f"), nullptr) << lastRunError();
  EXPECT_EQ(zotest::TestHome::get().liveObjects(), 1);  // the global t; c went with f
  ASSERT_EQ(ole_driver_open(nullptr).code, 0);
  EXPECT_EQ(zotest::TestHome::get().liveObjects(), 0);
  // A closed driver answers every statement with 143.
  closeBasicOleDriver();
  EXPECT_EQ(ole_execute_statement("x=A0$t.Long", nullptr, OLE_MODE_EXECUTE, nullptr).code, 143);
}

// The trace: private to the user, in text mode, with the banners of each
// executed statement and declaration; a trace that cannot be written stops
// nothing.
TEST_F(Automation, TheTraceIsPrivateAndHoldsTheBanners) {
  {
    Basic p(program("Number", "f = t.Long"));
    ASSERT_TRUE(p.ok()) << p.errorText();
    ASSERT_NE(p.run("f"), nullptr) << lastRunError();
  }
  struct stat st {};
  ASSERT_EQ(::stat(tracePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string label = "\r\r\nBASIC PROGRAMMING VEK OLE DRIVER : ";
  EXPECT_EQ(trace(), label + "Executing OLE Statement...\r\n[Dim A0Af$c As Object]" + label +
                         "END of execution. Result = OK\r\n\r\n" + label + "Executing OLE Statement...\r\n[Set A0$t=CreateObject(\"ZoTest.Thing\")]." + label +
                         "END of execution. Result = OK\r\n\r\n" + label + "Executing OLE Statement...\r\n[x=A0$t.Long]." +
                         label + "END of execution. Result = OK\r\n\r\n");

  // The state directory cannot be written: automation still runs.
  closeBasicOleDriver();
  QDir(state_.path() + "/vekmosaicworks").removeRecursively();
  QFile blocker(state_.path() + "/vekmosaicworks");  // no directory can be made there
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Basic p(program("Number", "t.Short = 4\nf = t.Short"));
  ASSERT_TRUE(p.ok()) << p.errorText();
  Datum *r = p.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(number(r), 4);
  EXPECT_EQ(trace(), "<none>");
}

// Hostile statements end in their statuses.
TEST_F(Automation, HostileStatementsEndInTheirStatuses) {
  Basic opened("Dim t As Object\n", 2);
  ASSERT_TRUE(opened.ok()) << opened.errorText();
  const auto exec = [](const std::string &s) { return ole_execute_statement(s.c_str(), nullptr, OLE_MODE_EXECUTE, nullptr).code; };
  ASSERT_EQ(exec("Set A2$t=CreateObject(\"ZoTest.Thing\")"), 0);
  std::string many = "x=A2$t.Report(1";
  for (int i = 0; i < 299; ++i) many += ",1";
  std::string members = "x=A2$t";
  for (int i = 0; i < 50; ++i) members += ".Child";
  std::string deep = "x=A2$t.Report(";
  for (int i = 0; i < 1000; ++i) deep += "(";
  const std::string huge = "A2$t.Text=\"" + std::string(1 << 20, 'q') + "\"";
  EXPECT_EQ(exec(many + ")"), 120);
  EXPECT_EQ(exec(members + ".Long"), 113);
  EXPECT_EQ(exec(deep), 120);
  EXPECT_EQ(exec("x=A2$t.Report((1)"), 120);
  EXPECT_EQ(exec("x=A2$t.Report(1))"), 113);
  EXPECT_EQ(exec(huge), 0);
  EXPECT_EQ(exec("A2$t.Text=\"a\"\" b"), 125);
  EXPECT_EQ(exec("A2$t.Text=\"a\" & \"b\""), 114);
}

}  // namespace

namespace {

const char *kBusClasses =
    "[ZoTest.Bus]\nBus=session\nService=org.vekmosaicworks.ZoTest\nPath=/zotest/Thing\n"
    "Interface=org.vekmosaicworks.ZoTest.Thing\nTimeout=5000\n";

// The same statements on objects of the D-Bus test service, on a private
// bus; the service also stands in for the desktop's notification daemon.
class BusPrograms : public Automation {
 protected:
  static void SetUpTestSuite() { bus_.start(); }
  static void TearDownTestSuite() { bus_.stop(); }
  void SetUp() override {
    Automation::SetUp();
    zotest::TestHome::get().setUserClasses(kBusClasses);
  }
  static zotest::PrivateBus bus_;
};

zotest::PrivateBus BusPrograms::bus_;

TEST_F(BusPrograms, PropertiesMethodsAndANotification) {
  Basic p("Dim b As Object\nDim n As Object\nFunction f() As String\nDim s As String\nDim k As Number\n"
          "Set b = CreateObject(\"ZoTest.Bus\")\n"
          "b.Long = 41\nk = b.Long + 1\n"
          "b.Text = \"a\" & Chr$(34) & Chr$(39) & \"b\"\ns = b.Text\n"
          "k = k + b.Add(2, 3)\n"
          "Set n = CreateObject(\"Desktop.Notifications\")\n"
          "n.Notify \"Zo\", 0, \"\", \"Hello\", \"Body\", , , 5000\n"
          "s = s & \"|\" & b.LastNotification\nIf k = 47 Then\nf = s\nEnd If\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  BoxAnswer unexpected(QMessageBox::Ok);
  Datum *r = p.run("f");
  ASSERT_NE(r, nullptr) << lastRunError() << ": " << unexpected.text.toStdString();
  EXPECT_EQ(text(r), "a\"'b|Zo|0||Hello|Body|0|0|5000");
}

TEST_F(BusPrograms, AnErrorOfTheServiceStopsTheRun) {
  Basic p("Dim b As Object\nFunction f() As Number\nSet b = CreateObject(\"ZoTest.Bus\")\n"
          "OleRunTimeErrorMessage = \"Asking the service\"\nb.Fail \"org.example.Error.Busy\"\nf = 1\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  BoxAnswer answer(QMessageBox::Ok);
  EXPECT_EQ(p.run("f"), nullptr);
  EXPECT_EQ(lastRunError(), 161);
  EXPECT_EQ(answer.text.toStdString(), "Asking the service\nObject error: DISP_E_EXCEPTION");
}

}  // namespace

namespace {

// A host builtin that runs a second interpreter in the middle of a run.
BasicLanguage *innerInterpreter = nullptr;
double nestedRun(Datum *) {
  if (innerInterpreter) innerInterpreter->_run(8, "g", 0, nullptr);
  return 0;
}

// The nested run leaves the outer run's instance and scopes as they were:
// the outer procedure's object is released at its end, so it runs again.
TEST_F(Automation, ANestedRunKeepsTheOuterRunsScopes) {
  BasicLanguage inner;
  inner._init();
  char *errors = nullptr;
  ASSERT_GE(inner._parse("Function g() As Number\nDim y As Object\nSet y = CreateObject(\"ZoTest.Thing\")\n"
                         "y.Short = 1\ng = 1\nEnd Function\n",
                         &errors, nullptr, 8),
            0)
      << errors;
  delete[] errors;
  errors = nullptr;
  BasicLanguage outer;
  outer._init();
  ASSERT_TRUE(outer._regBltin("nested", reinterpret_cast<void *>(&nestedRun), 11, 11, 100));
  ASSERT_GE(outer._parse("Function f() As Number\nDim x As Object\nDim n As Number\n"
                         "Set x = CreateObject(\"ZoTest.Thing\")\nx.Short = 5\nn = nested(0)\nf = x.Short\nEnd Function\n",
                         &errors, nullptr, 3),
            0)
      << errors;
  delete[] errors;
  innerInterpreter = &inner;
  BoxAnswer unexpected(QMessageBox::Ok);
  for (int run = 0; run < 2; ++run) {
    Datum *r = outer._run(3, "f", 0, nullptr);
    ASSERT_NE(r, nullptr) << "run " << run << ": " << lastRunError() << " " << unexpected.text.toStdString();
    EXPECT_EQ(number(r), 5);
  }
  innerInterpreter = nullptr;
  EXPECT_EQ(zotest::TestHome::get().liveObjects(), 0);
}

// Releasing instance 1's names leaves those of instances 10 to 19.
TEST_F(Automation, ReleasingOneInstanceLeavesTheOthers) {
  Basic twelve("Dim o As Object\nFunction f() As Number\nf = 1\nEnd Function\n", 12);
  ASSERT_TRUE(twelve.ok()) << twelve.errorText();
  Basic one("Dim o As Object\nFunction f() As Number\nf = 1\nEnd Function\n", 1);
  Basic oneAgain("Function f() As Number\nf = 1\nEnd Function\n", 1);
  EXPECT_EQ(AddOleObject("A12$o").code, 131);
  EXPECT_EQ(AddOleObject("A1$o").code, 0);
}

}  // namespace
