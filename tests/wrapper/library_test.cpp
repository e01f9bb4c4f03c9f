/*
 * Loads test plug-ins through NxLibrary, runs their factory exports by name and checks what
 * reaches the application handle table. The fixture gives each test a table of its own, and a
 * handle is then looked up either by class name or through the library object. Errors gathers the
 * reported codes and operation names while it stands, so it is made before the calls it is to
 * watch. The last test drives the table directly, without a plug-in.
 */
#include "platform/file/pathmap.h"
#include "tests/support/errors.h"
#include "tests/support/test_util.h"
#include "wrapper/Zokloom.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using zotest::Errors;

// The table lives from NxMainInit to NxMainEnd; the tests make their own.
class Libraries : public ::testing::Test {
 protected:
  void SetUp() override { NxCreateAppHandTable(); }
  // This also runs after the test that has already deleted the table, so deleting with no table
  // present has to be harmless.
  void TearDown() override { NxDeleteAppHandTable(); }
  // NxPath wants backslash names, so the build directory is converted first and the file name is
  // joined in that form.
  static std::string plugin(const char *name) { return pf::toSystemPath(ZO_TEST_PLUGIN_DIR) + "\\" + name; }
};

TEST_F(Libraries, VekFactoriesRegisterTheirApplicationHandle) {
  Errors errors;
  NxPath path(plugin("plug.exe").c_str());
  // Only the base name is replaced, so the path still ends in .exe. The load is expected to
  // succeed all the same.
  path.SetBaseName("TestClock");
  NxLibrary lib(&path);
  ASSERT_TRUE(errors.codes.empty());
  EXPECT_NE(lib.GetFunctionAddress("Clock_CREATE_VEK@0"), nullptr);
  EXPECT_EQ(lib.GetFunctionAddress("Clock_MISSING@0"), nullptr);
  EXPECT_EQ(lib.GetFunctionAddress(nullptr), nullptr);

  void *vek = lib.ExecFunction("Clock_CREATE_VEK@0");
  ASSERT_NE(vek, nullptr);
  HINSTANCE handle = NxGetApplicationHandle("Clock");
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(NxGetApplicationHandle(&lib), handle);
  EXPECT_STREQ(lib.GetClassNameA(), "Clock");
  // Class names are matched with case, unlike the plug-in file names in the next test.
  EXPECT_EQ(NxGetApplicationHandle("clock"), nullptr);
  EXPECT_EQ(NxGetApplicationHandle(static_cast<const char *>(nullptr)), nullptr);
  EXPECT_EQ(NxGetApplicationHandle(static_cast<NxLibrary *>(nullptr)), nullptr);

  // A second factory call registers nothing new; a data factory nothing at all.
  EXPECT_EQ(lib.ExecFunction("Clock_CREATE_VEK@0"), vek);
  EXPECT_NE(lib.ExecFunction("Clock_CREATE_DATA@0"), nullptr);
  // Three factory calls leave one entry: the first registers, the repeat finds its class present,
  // and the data factory does not take part.
  ASSERT_EQ(GetAppHandTable()->GetCount(), 1);
  EXPECT_STREQ(GetAppHandTable()->GetAt(0)->GetClassNameA(), "Clock");
  EXPECT_STREQ(GetAppHandTable()->GetAt(0)->GetLibraryName(), "");
  EXPECT_EQ(lib.ExecFunction("Clock_MISSING@0"), nullptr);
  // Missing exports and null names give null without a report, so a caller has only the return
  // value to go by.
  EXPECT_TRUE(errors.codes.empty());
}

TEST_F(Libraries, NamesAreMatchedWithoutRegardToCase) {
  Errors errors;
  // The three names cover upper case, a name without a type, and mixed case. Errors lives across
  // the loop, so one failure also shows under the names that follow it.
  for (const char *name : {"TESTCLOCK.DLL", "testclock", "TestPlain.Dll"}) {
    NxPath path(plugin(name).c_str());
    NxLibrary lib(&path);
    EXPECT_TRUE(errors.codes.empty()) << name;
  }
  // Registering outlives the library object.
  {
    NxPath path(plugin("testclock.dll").c_str());
    NxLibrary lib(&path);
    lib.ExecFunction("Clock_CREATE_VEK@0");
  }
  // The library and its path left scope with the inner block, so the handle can only come from the
  // table.
  EXPECT_NE(NxGetApplicationHandle("Clock"), nullptr);
}

TEST_F(Libraries, APluginWithoutHandleExportIsStillCreated) {
  NxPath path(plugin("TestPlain.dll").c_str());
  NxLibrary lib(&path);
  EXPECT_NE(lib.ExecFunction("Plain_CREATE_VEK@0"), nullptr);
  EXPECT_EQ(NxGetApplicationHandle("Plain"), nullptr);
  // The factory itself ran, but with no handle export there is nothing to enter, and even the
  // library object has no handle or class name to give.
  EXPECT_EQ(NxGetApplicationHandle(&lib), nullptr);
  EXPECT_EQ(lib.GetClassNameA(), nullptr);
  EXPECT_EQ(GetAppHandTable()->GetCount(), 0);
}

TEST_F(Libraries, WithoutTheTableNothingIsRegistered) {
  NxDeleteAppHandTable();
  EXPECT_EQ(GetAppHandTable(), nullptr);
  NxPath path(plugin("TestClock.dll").c_str());
  NxLibrary lib(&path);
  EXPECT_NE(lib.ExecFunction("Clock_CREATE_VEK@0"), nullptr);
  // The lookup through the library object works without the table; only the lookup by class name
  // depends on it.
  EXPECT_NE(NxGetApplicationHandle(&lib), nullptr);
  EXPECT_EQ(NxGetApplicationHandle("Clock"), nullptr);
}

TEST_F(Libraries, FailuresAreReported) {
  Errors errors;
  NxLibrary none(nullptr);
  EXPECT_EQ(errors.last(), 1u);
  EXPECT_EQ(errors.names.back(), "NxLibrary::NxLibrary");
  NxPath empty;
  // A path without a name has its own code, 12001, apart from 1 for a null path and 12002 for a
  // file that cannot be loaded.
  NxLibrary unnamed(&empty);
  EXPECT_EQ(errors.last(), 12001u);
  NxPath missing(plugin("NoSuchPlugin.dll").c_str());
  NxLibrary notLoaded(&missing);
  EXPECT_EQ(errors.last(), 12002u);
  EXPECT_EQ(errors.names.back(), "NxLibrary::NxLibrary");
  // A file that is no library.
  zotest::TempDir tmp;
  std::ofstream(tmp.file("libBroken.so")) << "not a library";
  NxPath broken((pf::toSystemPath(tmp.path()) + "\\broken.dll").c_str());
  NxLibrary brokenLib(&broken);
  EXPECT_EQ(errors.last(), 12002u);
  // Calls on a library that failed to load return null without a further report, so the count must
  // stay where the constructors left it.
  const std::size_t reported = errors.codes.size();
  EXPECT_EQ(notLoaded.ExecFunction("Clock_CREATE_VEK@0"), nullptr);
  EXPECT_EQ(notLoaded.GetFunctionAddress("Clock_CREATE_VEK@0"), nullptr);
  EXPECT_EQ(brokenLib.ExecFunction(nullptr), nullptr);
  EXPECT_EQ(errors.codes.size(), reported);
  // Names longer than 126 characters find nothing.
  NxPath path(plugin("TestClock.dll").c_str());
  NxLibrary lib(&path);
  // 127 characters is one more than the limit.
  EXPECT_EQ(lib.GetFunctionAddress(std::string(127, 'C').c_str()), nullptr);
}

TEST_F(Libraries, TheTableKeepsOneEntryPerClass) {
  NxAppHandleManager *t = GetAppHandTable();
  ASSERT_NE(t, nullptr);
  int a = 0, b = 0;
  // The handles are only compared here, so the addresses of two locals do as distinct values that
  // are not null.
  HINSTANCE ha = reinterpret_cast<HINSTANCE>(&a), hb = reinterpret_cast<HINSTANCE>(&b);
  t->Register("A", "lib", ha);
  t->Register("A", "lib", hb);
  t->Register("B", "", hb);
  t->Register("C", "lib", nullptr);
  t->Register(nullptr, "lib", hb);
  t->Register("D", "lib", hb);
  // Six calls leave A and D. The second A does not replace the first, and an empty library name, a
  // null handle and a null class name are each turned away.
  EXPECT_EQ(t->GetCount(), 2);
  EXPECT_EQ(t->Find("A"), ha);
  EXPECT_EQ(t->Find("D"), hb);
  // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(t->GetAt(2), nullptr);
  // Creating again keeps the table that exists.
  NxCreateAppHandTable();
  EXPECT_EQ(GetAppHandTable(), t);
}

}  // namespace
