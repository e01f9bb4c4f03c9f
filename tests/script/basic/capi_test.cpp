// The library's C interface driven by a host written in C, with the slot
// write-back reaching the SetSlot export of the host's vek library.
#include "tests/script/basic/basic_support.h"
#include "script/basic/ZoBasicLexer.h"
#include "tests/script/capi/capi_checks.h"

#include <QDir>
#include <QFile>

#include <map>
#include <string>

#include <gtest/gtest.h>

using namespace basictest;
using zotest::TempDir;

namespace {

CatalogueEnvironment *const kCatalogue = catalogue();

TEST(CInterface, HostDrivesTheInterpreterAndReceivesSlotChanges) {
  zotest::expectHostScenario(&basicCapiScenario, 345, 346);
}

// Whose each text is, as the interface header gives it, from a host in C.
TEST(CInterface, OwnershipOfTextsAndResultsFollowsTheHeader) { zotest::expectOwnershipRules(&basicCapiOwnershipScenario); }

// A host walking the symbol list sees BASIC's own kinds of entry.
TEST(CInterface, SymbolsCarryTheDialectsKinds) {
  int key = 0;
  NewBasicLanguage(&key);
  BaslWrapper_init(&key);
  char *errors = nullptr;
  ASSERT_GE(BaslWrapper_parse("Dim n As Number\nDim s As String\nDim o As Object\nDim b As Boolean\n"
                              "Function f() As Number\nf = 2\nEnd Function\n",
                              &errors, nullptr, &key),
            0)
      << errors;
  std::map<std::string, int> kinds;
  int literals = 0;
  for (ZoBasicSymtab *e = BaslWrapper_get_new_sym(&key); e; e = e->next) {
    if (e->name && *e->name) kinds[e->name] = e->token;
    else if (e->token == 325) ++literals;
  }
  EXPECT_EQ(kinds["n"], 333);
  EXPECT_EQ(kinds["s"], 334);
  EXPECT_EQ(kinds["b"], 339);
  EXPECT_EQ(kinds["OleRunTimeErrorMessage"], 334);
  EXPECT_EQ(kinds["Var$0"], 335);
  EXPECT_EQ(kinds["Var$253"], 335);
  EXPECT_EQ(kinds["Set$_"], 335);
  EXPECT_EQ(kinds["Nothing"], 340);
  EXPECT_EQ(kinds["f"], 345);
  EXPECT_GE(literals, 1);  // the 2
  BaslWrapper_parse(nullptr, &errors, nullptr, &key);
  BaslWrapper_OleAutoTerm();
  DeleteBasicLanguage(&key);
}

// A key never registered reaches no interpreter: every call is refused.
TEST(CInterface, UnknownKeysAreRefused) {
  int known = 0, unknown = 0;
  NewBasicLanguage(&known);
  char *errors = nullptr;
  double x = 0;
  EXPECT_EQ(BaslWrapper_init(&unknown), 0);
  EXPECT_EQ(BaslWrapper_slotInstall("x", 3, &x, nullptr, 1, &unknown), 0);
  EXPECT_EQ(BaslWrapper_parse("Function f() As Number\nf = 1\nEnd Function\n", &errors, nullptr, &unknown), -1);
  EXPECT_EQ(BaslWrapper_run("f", 0, nullptr, &unknown), nullptr);
  EXPECT_EQ(BaslWrapper_get_new_sym(&unknown), nullptr);
  EXPECT_EQ(ScreenTransBaslWrapper_init(&known), 0);  // the other set's registry
  // The known key still finds its own after the misses.
  EXPECT_EQ(BaslWrapper_init(&known), 1);
  EXPECT_GE(BaslWrapper_parse("Function f() As Number\nf = 1\nEnd Function\n", &errors, nullptr, &known), 0);
  ZoBasicDatum *r = BaslWrapper_run("f", 0, nullptr, &known);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(*static_cast<double *>(r->value), 1);
  BaslWrapper_parse(nullptr, &errors, nullptr, &known);
  DeleteBasicLanguage(&known);
}

// Automation ends only when the set's instance is the last of the library,
// in both sets; a later compilation opens the driver again.
TEST(CInterface, OleAutoTermEndsAutomationForTheLastInstanceOnly) {
  int a = 0, b = 0, screen = 0;
  char *errors = nullptr;
  NewBasicLanguage(&a);
  NewBasicLanguage(&b);
  BaslWrapper_init(&a);
  ASSERT_GE(BaslWrapper_parse("Dim o As Object\n", &errors, nullptr, &a), 0) << errors;
  ASSERT_TRUE(basicOleDriverOpen());
  BaslWrapper_OleAutoTerm();  // two instances live
  EXPECT_TRUE(basicOleDriverOpen());
  DeleteBasicLanguage(&b);
  ScreenTransNewBasicLanguage(&screen);
  BaslWrapper_OleAutoTerm();  // one here, one in the other set
  EXPECT_TRUE(basicOleDriverOpen());
  ScreenTransBaslWrapper_OleAutoTerm();
  EXPECT_TRUE(basicOleDriverOpen());
  ScreenTransDeleteBasicLanguage(&screen);
  ScreenTransBaslWrapper_OleAutoTerm();  // its set is empty
  EXPECT_TRUE(basicOleDriverOpen());
  BaslWrapper_OleAutoTerm();
  EXPECT_FALSE(basicOleDriverOpen());
  BaslWrapper_init(&a);
  EXPECT_GE(BaslWrapper_parse("Dim o As Object\nFunction f() As Number\nf = 3\nEnd Function\n", &errors, nullptr, &a), 0)
      << errors;
  EXPECT_TRUE(basicOleDriverOpen());
  ZoBasicDatum *r = BaslWrapper_run("f", 0, nullptr, &a);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(*static_cast<double *>(r->value), 3);
  BaslWrapper_parse(nullptr, &errors, nullptr, &a);
  DeleteBasicLanguage(&a);
}

}  // namespace
