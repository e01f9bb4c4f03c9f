#pragma once
// The C host's scenario in a process whose installation directory holds the
// host's vek library, and what the host must have seen: the same in both
// languages but for the numbers of the function and procedure tokens.
#include "tests/script/capi/host.h"
#include "tests/script/script_common.h"
#include "tests/support/test_util.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>

namespace zotest {

inline void expectHostScenario(int (*scenario)(CapiHost *), int functionToken, int procedureToken) {
  TempDir home;
  ASSERT_TRUE(QDir(QString::fromStdString(home.path())).mkpath("system/veklib"));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(std::string(ZO_TEST_BLTIN_DIR) + "/libTestSetSlot.so"),
                          QString::fromStdString(home.file("system/veklib/libTolvgrid.so"))));
  CapiHost host{};
  int failed = 0;
  {
    InstallationAt installation(home.path());
    failed = scenario(&host);
  }
  ASSERT_EQ(failed, 0);
  EXPECT_EQ(host.functionToken, functionToken);
  EXPECT_EQ(host.procedureToken, procedureToken);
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

// A C host following the ownership rules of the interface header: no
// sanitizer report, the texts it read are whole.
inline void expectOwnershipRules(int (*scenario)(CapiOwnership *)) {
  TempDir home;
  ASSERT_TRUE(QDir(QString::fromStdString(home.path())).mkpath("system/veklib"));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(std::string(ZO_TEST_BLTIN_DIR) + "/libTestSetSlot.so"),
                          QString::fromStdString(home.file("system/veklib/libTolvgrid.so"))));
  CapiOwnership seen{};
  {
    InstallationAt installation(home.path());
    ASSERT_EQ(scenario(&seen), 0);
  }
  EXPECT_EQ(seen.unknownParse, -1);
  EXPECT_TRUE(seen.errorsKept);
  EXPECT_STREQ(seen.first, "first");
  EXPECT_STREQ(seen.second, "second");
  EXPECT_STREQ(seen.slotText, "a longer second text");
  EXPECT_TRUE(seen.slotReleased);
  EXPECT_EQ(seen.owner.setSlotCalls, 2);
  EXPECT_EQ(seen.owner.lastSlot, 3);
}

}  // namespace zotest
