// Object statements compile into the bridge's instructions; while the
// platform has no automation objects, running them ends with a clear error.
#include "tests/script/basic/basic_support.h"

#include <gtest/gtest.h>

using namespace basictest;

namespace {

CatalogueEnvironment *const kCatalogue = catalogue();

struct ObjectCase {
  const char *name;
  const char *body;
};

class ObjectStatements : public ::testing::TestWithParam<ObjectCase> {};

TEST_P(ObjectStatements, CompileAndEndTheRunWithTheBridgesMessage) {
  const std::string source = std::string("Dim o As Object\nFunction f() As Number\nDim n As Number\nDim x As Object\n") +
                             GetParam().body + "\nf = 1\nEnd Function\n";
  Basic p(source);
  ASSERT_TRUE(p.ok()) << p.errorText();
  BoxAnswer answer(QMessageBox::Ok);
  EXPECT_EQ(p.run("f"), nullptr);
  EXPECT_TRUE(answer.seen);
  EXPECT_EQ(answer.title, "Vekmosaicworks");
  EXPECT_EQ(answer.icon, QMessageBox::Warning);
  EXPECT_TRUE(answer.text.contains("not available")) << answer.text.toStdString();
  EXPECT_EQ(lastRunError(), 161);
}

const ObjectCase kObjects[] = {
    {"set", "Set o = CreateObject(\"Sheet.Application\")"},
    {"property", "o.Visible = True"},
    {"read", "n = o.Count"},
    {"localObject", "Set x = o"},
    {"errorText", "OleRunTimeErrorMessage = \"While starting:\"\no.Start 1, \"a\""},
};

INSTANTIATE_TEST_SUITE_P(Basic, ObjectStatements, ::testing::ValuesIn(kObjects),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(ObjectStatements, ProgramsWithoutObjectStatementsRun) {
  Basic p("Dim o As Object\nFunction f() As Number\nDim x As Object\nf = 2\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  Datum *r = p.run("f");
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(number(r), 2);
}

TEST(ObjectStatements, BoundsOfAResultThatIsNoArray) {
  Basic p("Function f() As Number\nDim n As Number\nf = LBound(n)\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  EXPECT_EQ(p.run("f"), nullptr);
  EXPECT_EQ(lastRunError(), 200);
}

TEST(ObjectStatements, ErrorTextOpensTheBox) {
  Basic p("Dim o As Object\nFunction f() As Number\nOleRunTimeErrorMessage = \"Starting the sheet\"\no.Run\nf = 1\nEnd Function\n");
  ASSERT_TRUE(p.ok()) << p.errorText();
  BoxAnswer answer(QMessageBox::Ok);
  EXPECT_EQ(p.run("f"), nullptr);
  EXPECT_TRUE(answer.text.startsWith("Starting the sheet\n")) << answer.text.toStdString();
}

}  // namespace
