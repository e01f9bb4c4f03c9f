// The bridge's share of object statements: which lines it takes, how it
// rewrites them into simple lines, and how it checks one statement and
// turns it into a template with the names of its values.
#include "script/ole/ZoOleStatement.h"
#include "tests/script/basic/basic_support.h"

#include <gtest/gtest.h>

using namespace basictest;

namespace {

CatalogueEnvironment *const kCatalogue = catalogue();

// Objects declared under their plain names, for the time of a test; a BASIC
// compilation opens the driver first.
class Bridge : public ::testing::Test {
 protected:
  Basic opened{""};
  void SetUp() override {
    for (const char *n : {"obj", "a", "b", "x", "other", "o"}) ASSERT_EQ(AddOleObject(n).code, 0) << n;
  }
  void TearDown() override {
    for (const char *n : {"obj", "a", "b", "x", "other", "o"}) RemoveOleObjects(n);
  }
  // The rewritten text, "-" when the line is no object statement, or the
  // result code when nothing was rewritten.
  static std::string rewrite(const std::string &line) {
    if (!ole_check_line(line.c_str())) {
      ole_statement_free();
      return "-";
    }
    std::string buffer;
    const int r = ole_preprocess(line.c_str(), &buffer);
    ole_statement_free();
    if (r == 1) return buffer;
    if (r == 2) return "2:" + buffer;
    return std::to_string(r);
  }
};

struct RewriteCase {
  const char *line;
  const char *rewritten;
};

const RewriteCase kRewrites[] = {
    {"y = obj.Value\n", "Var$0=obj.Value\ny = Var$0\n"},
    {"n = a.Count + b.Count\n", "Var$1=b.Count\nVar$0=a.Count\nn = Var$0 + Var$1\n"},
    {"If obj.Value > 3 Then\n", "Var$0=obj.Value\nIf Var$0 > 3 Then\n"},
    {"If obj.Visible Then\n", "Var$0=obj.Visible\nIf Var$0 Then\n"},
    {"If a.Count = 1 And b.Count = 2 Then\n", "Var$1=b.Count\nVar$0=a.Count\nIf Var$0 = 1 And Var$1 = 2 Then\n"},
    {"Set x = obj.Child\n", "Set$_=obj.Child\nSet x = Set$_\n"},
    {"obj.Caption = y + 1\n", "Var$1= y + 1\n\nobj.Caption =Var$1\n"},
    {"obj.Visible = True\n", "Var$1= True\n\nobj.Visible =Var$1\n"},
    {"y = obj.Item(i + 1)\n", "Var$3=i + 1\nVar$0=obj.Item(Var$3)\n\ny = Var$0\n"},
    {"obj.Method y + 1, 2\n", "Var$1 = y + 1\nVar$2 = 2\n\nobj.Method  Var$1,Var$2\n"},
    {"Iflag = obj.Count\n", "Var$0=obj.Count\nIflag = Var$0\n"},
    {"Settings = obj.Value\n", "Var$0=obj.Value\nSettings = Var$0\n"},
    // A loop's condition is read again on every pass.
    {"Do While obj.Busy\n", "Do While True\nVar$0=obj.Busy\nIf Var$0 Then\nElse\nExit Do\nEnd If\n"},
    {"Do Until a.Count = 0 ' done\n", "Do While True\nVar$0=a.Count\nIf Var$0 = 0 Then\nExit Do\nEnd If\n"},
    {"For i = 1 To obj.Count\n", "Var$0=obj.Count\nFor i = 1 To Var$0\n"},
    {"Case obj.Kind\n", "Var$0=obj.Kind\nCase Var$0\n"},
    {"y = f(obj.Value)\n", "Var$0=obj.Value\ny = f(Var$0)\n"},
    {"b2 = obj.Count >= 2\n", "Var$0=obj.Count\nb2 = Var$0 >= 2\n"},
    {"If a > 1 Then b.Visible = True Else c = 2\n", "2:If a > 1 Then \nb.Visible = True \nElse \nc = 2\nEnd If\n"},
    // Refused: two assignments; a single-line If without its Then.
    {"y = a.Item(1) = 2\n", "10"},
    {"If obj.Visible y = 1\n", "10"},
    {"y = 1 + 2\n", "-"},
    {"y = \"obj.Value\"\n", "-"},
    {"' obj.Value\n", "-"},
};

TEST_F(Bridge, RewritesLinesWithObjectExpressions) {
  for (const RewriteCase &c : kRewrites) EXPECT_EQ(rewrite(c.line), c.rewritten) << c.line;
}

TEST_F(Bridge, RefusesRewritingsBeyondItsBounds) {
  // More values than internal names.
  std::string names = "y = obj.A";
  for (int i = 0; i < 254; ++i) names += " + obj.A";
  EXPECT_EQ(rewrite(names + "\n"), "10");
  // A rewritten text longer than the rewriting keeps.
  std::string lengthy = "y = obj.A";
  for (std::size_t i = 0; i < kOleRewriteMax / 4; ++i) lengthy += " + y";
  EXPECT_EQ(rewrite(lengthy + "\n"), "10");
  // Just within both, it is rewritten.
  std::string fits = "y = obj.A";
  for (int i = 0; i < 200; ++i) fits += " + obj.A";
  EXPECT_EQ(rewrite(fits + "\n").substr(0, 15), "Var$200=obj.A\nV");
}

struct StatementCase {
  const char *text;
  int status;
  const char *templateText;  // with the status 0
  const char *names;
};

const StatementCase kStatements[] = {
    {"Set x = CreateObject(cls)", 0, "Set x=CreateObject(\x7f)", "cls "},
    {"Set x = CreateObject(\"A.B\")", 0, "Set x=CreateObject(\"A.B\")", ""},
    {"Set x = GetObject(\"f.doc\", cls)", 0, "Set x=GetObject(\"f.doc\",\x7f)", "cls "},
    {"Set x = GetObject(, \"A.B\")", 0, "Set x=GetObject(,\"A.B\")", ""},
    {"Set x = obj.Child", 0, "Set x=obj.Child", ""},
    {"Set x = Nothing", 0, "Set x=Nothing", ""},
    {"obj.Method 1, \"a\"", 0, "obj.Method 1,\"a\"", ""},
    {"obj.Method 1, , 3", 0, "obj.Method 1,,3", ""},
    {"y = obj.Item(i).Name", 0, "\x7f=obj.Item(\x7f).Name", "y i "},
    {"y = obj.Item(1).Value(2)", 0, "\x7f=obj.Item(1).Value(2)", "y "},
    {"y = obj.Method(, 2)", 0, "\x7f=obj.Method(,2)", "y "},
    {"y = obj", 0, "\x7f=obj", "y "},
    {"Set$_ = obj.Item(1)", 0, "Set$_=obj.Item(1)", ""},
    {"obj.Visible = Var$1", 0, "obj.Visible=\x7f", "Var$1 "},
    {"obj.Caption = \"a \"\"b\"\"\"", 0, "obj.Caption=\"a \"\"b\"\"\"", ""},
    {"y = a = c", 101, nullptr, nullptr},
    {"y = \"a=b\" ' c = d", 103, nullptr, nullptr},
    {"Set y = x", 106, nullptr, nullptr},
    {"Set x = y", 107, nullptr, nullptr},
    {"obj.Caption = other.Caption", 105, nullptr, nullptr},
    {"Set x = CreateObject()", 108, nullptr, nullptr},
    {"Set x = CreateObject(", 110, nullptr, nullptr},
    {"Set x = CreateObject", 151, nullptr, nullptr},
    {"Set x = CreateObject(\"A.B\") y", 114, nullptr, nullptr},
    {"Set x = GetObject(,)", 112, nullptr, nullptr},
    {"Set x = GetObject(\"f.doc\"", 111, nullptr, nullptr},
    {"obj.Prop = 5 6", 114, nullptr, nullptr},
    {"obj.Prop =", 113, nullptr, nullptr},
    {"y = 1 + 2", 103, nullptr, nullptr},
    {"obj .Name", 122, nullptr, nullptr},
    {"obj. Name", 120, nullptr, nullptr},
    {"obj.Na-me", 123, nullptr, nullptr},
    {"obj.Method 1,", 120, nullptr, nullptr},
    {"obj.Method(1, 2", 120, nullptr, nullptr},
    {"obj.Method(1) 2", 115, nullptr, nullptr},
    {"obj.Method 1, 2,", 120, nullptr, nullptr},
    {"obj.Method(1)", 118, nullptr, nullptr},
    {"y = obj.Item 1", 119, nullptr, nullptr},
    {"obj 1, , 3", 117, nullptr, nullptr},
};

TEST_F(Bridge, ChecksAndRewritesStatements) {
  for (const StatementCase &c : kStatements) {
    OleRewrite out;
    const OleStatus st = ole_execute_statement(c.text, nullptr, OLE_MODE_REWRITE, &out);
    EXPECT_EQ(st.code, c.status) << c.text;
    if (st.code || !c.templateText) continue;
    EXPECT_EQ(out.templateText, c.templateText) << c.text;
    EXPECT_EQ(out.names, c.names) << c.text;
    int marks = 0;
    for (char ch : out.templateText) marks += ch == '\x7f';
    EXPECT_EQ(out.count, marks) << c.text;
  }
}

TEST_F(Bridge, ObjectTableDeclaresAndReleasesNames) {
  EXPECT_EQ(AddOleObject("obj").code, 131);
  EXPECT_EQ(AddOleObject(std::string(208, 'n').c_str()).code, 130);
  EXPECT_EQ(AddOleObject("9lives").code, 123);
  ASSERT_EQ(AddOleObject("A7Af$p").code, 0);
  ASSERT_EQ(AddOleObject("A7Af$q").code, 0);
  ASSERT_EQ(AddOleObject("A7$p").code, 0);
  // Check mode matches a scoped name by its last part.
  EXPECT_TRUE(ole_check_line("q.Run\n"));
  ole_statement_free();
  RemoveOleObjects("A7Af$*");
  EXPECT_EQ(AddOleObject("A7Af$p").code, 0);
  EXPECT_EQ(AddOleObject("A7$p").code, 131);
  EXPECT_FALSE(ole_check_line("q.Run\n"));
  ole_statement_free();
  RemoveOleObjects("A7*");
  // "Nothing" and "Set$_" stay whatever is released.
  RemoveOleObjects("*");
  EXPECT_EQ(AddOleObject("Nothing").code, 131);
  EXPECT_EQ(AddOleObject("Set$_").code, 131);
  for (const char *n : {"obj", "a", "b", "x", "other", "o"}) AddOleObject(n);
}

// An object declared without an object yet has no value to call; the run
// goes on (no automation failure).
TEST_F(Bridge, ExecutingOnAnEmptyObjectHasNoValue) {
  const OleStatus st = ole_execute_statement("y=obj.Value", nullptr, OLE_MODE_EXECUTE, nullptr);
  EXPECT_EQ(st.code, 141);
  EXPECT_STREQ(st.text, "obj");
  EXPECT_EQ(st.scode, nullptr);
}

}  // namespace
