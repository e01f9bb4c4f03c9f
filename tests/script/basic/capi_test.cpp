// The library's C interface driven by a host written in C, with the slot
// write-back reaching the SetSlot export of the host's vek library.
#include "tests/script/basic/basic_support.h"
#include "tests/script/capi/host.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace basictest;
using zotest::TempDir;

namespace {

CatalogueEnvironment *const kCatalogue = catalogue();

std::string systemPath(std::string posix) {
  for (char &c : posix)
    if (c == '/') c = '\\';
  if (!posix.empty() && posix.back() != '\\') posix += '\\';
  return posix;
}

TEST(CInterface, HostDrivesTheInterpreterAndReceivesSlotChanges) {
  TempDir home;
  ASSERT_TRUE(QDir(QString::fromStdString(home.path())).mkpath("system/veklib"));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(std::string(ZO_TEST_BLTIN_DIR) + "/libTestSetSlot.so"),
                          QString::fromStdString(home.file("system/veklib/libTolvgrid.so"))));
  // A process whose installation directory holds the host's vek library.
  ZoCommon *installed = GetCommon();
  SetCommon(new ZoCommon);
  std::vector<std::string> words{"-ZODIR", systemPath(home.path())};
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  GetCommon()->GetEnv()->SetZoEnvironment(static_cast<int>(argv.size()), argv.data());
  CapiHost host{};
  const int failed = basicCapiScenario(&host);
  delete GetCommon();
  SetCommon(installed);
  ASSERT_EQ(failed, 0);
  EXPECT_EQ(host.functionToken, 345);
  EXPECT_EQ(host.procedureToken, 346);
  EXPECT_GT(host.cellsA, 0);
  EXPECT_GT(host.cellsB, 0);
  EXPECT_EQ(host.badParse, -1);
  EXPECT_NE(std::string(host.errors), "");
  EXPECT_TRUE(host.foundF);
  EXPECT_EQ(host.resultA, 41);
  EXPECT_EQ(host.x, 40);
  EXPECT_EQ(host.setSlotCalls, 3);  // once per assignment, the library loaded each time
  EXPECT_EQ(host.lastSlot, 7);
  EXPECT_EQ(host.resultB, -20);  // the failed parse kept the good program
  // A deleted interpreter's key reaches nothing.
  EXPECT_FALSE(host.afterDelete);
  EXPECT_EQ(host.resultBAfter, -20);
}

}  // namespace
