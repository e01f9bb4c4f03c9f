/*
 * Drives CRegistryKey against the store behind the pf registry calls. What one object writes must
 * come back through a second object, a reopened one and a reloaded store. User keys are opened
 * with objects built from 0, machine keys with one built from 1, and the calls under test report
 * success as 0.
 */
#include "platform/outside/Zokledger/Zokledger.h"

#include <gtest/gtest.h>

namespace {

TEST(RegistryKey, UserKeysAreCreatedOnOpenMachineKeysOnlyRead) {
  pf::registryReload();
  {
    CRegistryKey key(0);
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "Software\\Test\\First\\Run"), 0);
    EXPECT_EQ(key.Write("Value", "written"), 0);
    key.Close();
  }
  // What one access wrote the next finds, also with the same object reopened.
  CRegistryKey key(0);
  ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "Software\\Test\\First\\Run"), 0);
  std::string text;
  EXPECT_EQ(key.Read("Value", text), 0);
  EXPECT_EQ(text, "written");
  // Preset text shows that a failed read leaves the caller's string as it was.
  std::string kept = "kept";
  EXPECT_NE(key.Read("Missing", kept), 0);
  EXPECT_EQ(kept, "kept");
  // Several values as one change, found by the next run of the store.
  EXPECT_EQ(key.WriteStrings({{"Value", "again"}, {"Other", "too"}}), 0);
  key.Close();
  pf::registryReload();
  ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "Software\\Test\\First\\Run"), 0);
  for (auto [name, want] : {std::pair{"Value", "again"}, std::pair{"Other", "too"}}) {
    EXPECT_EQ(key.Read(name, text), 0);
    EXPECT_EQ(text, want);
  }
  key.Close();
  EXPECT_EQ(key.Open(HKEY_CURRENT_USER, "Software\\Test\\Second"), 0);
  key.Close();

  CRegistryKey machine(1);
  EXPECT_NE(machine.Open(HKEY_LOCAL_MACHINE, "Software\\Test\\Nowhere"), 0);
  // The refused open must not have left the key behind, as an open under the user root does.
  EXPECT_FALSE(pf::registryOpenKey(HKEY_LOCAL_MACHINE, "Software\\Test\\Nowhere"));
  // The pf call makes the key, because the object itself may not write here.
  pf::registryWriteString(HKEY_LOCAL_MACHINE, "Software\\Test\\Here", "Value", "there");
  ASSERT_EQ(machine.Open(HKEY_LOCAL_MACHINE, "Software\\Test\\Here"), 0);
  EXPECT_NE(machine.Write("Value", "changed"), 0);
  EXPECT_NE(machine.WriteStrings({{"Value", "changed"}}), 0);
  EXPECT_EQ(machine.Read("Value", text), 0);
  EXPECT_EQ(text, "there");
}

}  // namespace
