/*
 * Exercises the platform layer's library calls with Windows-style names, paths and decorated
 * exports. Lookups go from a backslash path to a handle, from the handle to an export, and end
 * with freeing the handle. The name conversions are checked apart from loading, as tables of input
 * and expected text.
 */
#include "platform/file/pathmap.h"
#include "platform/library/library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string pluginDir() { return pf::toSystemPath(ZO_TEST_PLUGIN_DIR); }

TEST(PfLibrary, ExportNamesDropTheirDecoration) {
  // One leading underscore goes, and an @ suffix goes only when digits follow: "__x@12" gives
  // "_x", while "_a@b" keeps "@b" and "_a@" keeps its bare "@".
  const struct {
    const char *decorated, *symbol;
  } cases[] = {
      {"_Clock_CREATE_VEK@0", "Clock_CREATE_VEK"},
      {"_TOOLSChangedPaste@4", "TOOLSChangedPaste"},
      {"_openInspector@8", "openInspector"},
      {"_SetSlot", "SetSlot"},
      {"SetSlot", "SetSlot"},
      {"__x@12", "_x"},
      {"_a@b", "a@b"},
      {"_a@", "a@"},
  };
  for (const auto &c : cases) EXPECT_EQ(pf::exportSymbol(c.decorated), c.symbol) << c.decorated;
}

TEST(PfLibrary, SystemNamesFindTheSharedObject) {
  const std::string dir = pluginDir();
  // Letter case and extension must not matter, even .exe or none at all.
  for (const char *name : {"\\TESTCLOCK.DLL", "\\testclock.exe", "\\TestClock.dll", "\\TestClock"}) {
    std::string error;
    void *lib = pf::loadLibrary(dir + name, &error);
    ASSERT_NE(lib, nullptr) << name << ": " << error;
    using Factory = void *(*)();
    auto create = reinterpret_cast<Factory>(pf::libraryExport(lib, "_Clock_CREATE_VEK@0"));
    ASSERT_NE(create, nullptr);
    // The factory is called before freeLibrary, while its code is still loaded.
    EXPECT_NE(create(), nullptr);
    EXPECT_EQ(pf::libraryExport(lib, "_Clock_MISSING@0"), nullptr);
    EXPECT_TRUE(pf::freeLibrary(lib));
  }
  // Without the lib prefix, as <name>.so.
  void *plain = pf::loadLibrary(dir + "\\testplain.DLL");
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(pf::libraryExport(plain, "_Plain_CREATE_VEK@0"), nullptr);
  EXPECT_EQ(pf::libraryExport(plain, "_Plain_GET_APPLICATION_HANDLE@0"), nullptr);
  pf::freeLibrary(plain);
}

// A library picked as its installed file gets the name the system gives it.
TEST(PfLibrary, InstalledFilesGetTheirSystemName) {
  // Only a lib prefix, a non-empty stem and a final .so in either case together trigger the
  // change, so "lib.so" and "libTolvgrid.so.1" stay as they are.
  const struct {
    const char *picked, *system;
  } cases[] = {
      {"\\opt\\zo\\system\\veklib\\libTolvgrid.so", "\\opt\\zo\\system\\veklib\\Tolvgrid.dll"},
      {"C:libTolvgrid.SO", "C:Tolvgrid.dll"},
      {"libX.so", "X.dll"},
      {"\\a\\Tolvgrid.dll", "\\a\\Tolvgrid.dll"},
      {"\\a\\lib.so", "\\a\\lib.so"},
      {"\\a\\libTolvgrid.so.1", "\\a\\libTolvgrid.so.1"},
      {"\\a\\Tolvgrid.so", "\\a\\Tolvgrid.so"},
      {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(pf::systemLibraryName(c.picked), c.system) << c.picked;
}

TEST(PfLibrary, MissingLibrariesFailWithAReason) {
  std::string error;
  EXPECT_EQ(pf::loadLibrary(pluginDir() + "\\NoSuchPlugin.dll", &error), nullptr);
  EXPECT_FALSE(error.empty());
  // The error argument may be left out.
  EXPECT_EQ(pf::loadLibrary("NoSuchPluginAnywhere.dll"), nullptr);
  EXPECT_EQ(pf::libraryExport(nullptr, "_x@0"), nullptr);
  EXPECT_FALSE(pf::freeLibrary(nullptr));
}

}  // namespace
