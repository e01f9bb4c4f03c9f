// The library's C interface driven by a host written in C, with the slot
// write-back reaching the SetSlot export of the host's vek library.
#include "platform/library/library.h"
#include "script/procedure/Tolvroutrun.h"
#include "tests/script/capi/capi_checks.h"
#include "tests/script/procedure/script_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zotest;

namespace {

TEST(CInterface, HostDrivesTheInterpreterAndReceivesSlotChanges) { expectHostScenario(&capiScenario, 311, 312); }

// A screen-transition run started inside a main-set run sends its own slot
// changes to the screen-transition library; the outer run's later changes
// still reach the table's library.
CapiHost fluxHost{};
double nestedRun(Datum *) {
  ScreenTransProcWrapper_run("g", 0, nullptr, &fluxHost);
  return 0;
}

// Whose each text is, as the interface header gives it, from a host in C.
TEST(CInterface, OwnershipOfTextsAndResultsFollowsTheHeader) { zotest::expectOwnershipRules(&capiOwnershipScenario); }

TEST(CInterface, ANestedRunOfTheOtherSetKeepsTheOuterWriteBack) {
  TempDir home;
  ASSERT_TRUE(QDir(QString::fromStdString(home.path())).mkpath("system/veklib"));
  const QString lib = QString::fromStdString(std::string(ZO_TEST_BLTIN_DIR) + "/libTestSetSlot.so");
  ASSERT_TRUE(QFile::copy(lib, QString::fromStdString(home.file("system/veklib/libTolvgrid.so"))));
  ASSERT_TRUE(QFile::copy(lib, QString::fromStdString(home.file("system/veklib/libTolvflux.so"))));
  // Held loaded, so that each copy's count lives through the notifications.
  void *grid = pf::loadLibrary(systemPath(home.file("system/veklib/Tolvgrid.dll")));
  void *flux = pf::loadLibrary(systemPath(home.file("system/veklib/Tolvflux.dll")));
  ASSERT_TRUE(grid && flux);
  using Count = int (*)();
  auto gridCalls = reinterpret_cast<Count>(pf::libraryExport(grid, "SetSlotCalls"));
  auto fluxCalls = reinterpret_cast<Count>(pf::libraryExport(flux, "SetSlotCalls"));
  ASSERT_TRUE(gridCalls && fluxCalls);
  {
    InstallationAt installation(home.path());
    CapiHost table{};
    NewProcedure(&table);
    ScreenTransNewProcedure(&fluxHost);
    ProcWrapper_init(&table);
    ScreenTransProcWrapper_init(&fluxHost);
    ASSERT_TRUE(ProcWrapper_slotInstall("x", 3, &table.x, &table, 1, &table));
    ASSERT_TRUE(ScreenTransProcWrapper_slotInstall("z", 3, &fluxHost.x, &fluxHost, 2, &fluxHost));
    ASSERT_TRUE(ProcWrapper_regBltin5("nested", reinterpret_cast<void *>(&nestedRun), 11, 11, 100, &table));
    char *errors = nullptr;
    ASSERT_GT(ScreenTransProcWrapper_parse("Number z; Void g() { z = 5; }", &errors, nullptr, &fluxHost), 0)
        << errors;
    ASSERT_GT(ProcWrapper_parse("Number x; Void f() { x = 1; nested(0); x = 2; }", &errors, nullptr, &table), 0)
        << errors;
    delete[] errors;
    ProcWrapper_run("f", 0, nullptr, &table);
    EXPECT_EQ(table.x, 2);
    EXPECT_EQ(fluxHost.x, 5);
    EXPECT_EQ(table.setSlotCalls, 2);
    EXPECT_EQ(fluxHost.setSlotCalls, 1);
    EXPECT_EQ(gridCalls(), 2);
    EXPECT_EQ(fluxCalls(), 1);
    DeleteProcedure(&table);
    ScreenTransDeleteProcedure(&fluxHost);
  }
  pf::freeLibrary(grid);
  pf::freeLibrary(flux);
}

}  // namespace
