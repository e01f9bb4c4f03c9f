// Classes found in the name table and served by plug-in libraries.
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/services/ZoClassManager.h"
#include "tests/kernel/services/kernel_support.h"
#include "wrapper/NxLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A kernel whose installation directory holds the given name table and
// whose vek library path is the given directory.
struct Classes : zotest::KernelFixture {
  explicit Classes(const std::string &nametab, const std::string &libDir = ZO_TEST_PLUGIN_DIR) {
    if (!nametab.empty()) zotest::writeFile(home.file("nametab.lst"), nametab);
    EXPECT_TRUE(setUp({"-ZOVEKLIBPATH", zotest::systemPath(libDir)}));
  }
};

const char *orNull(const char *s) { return s ? s : "(null)"; }

TEST(ZoClassManager, BuiltInClassesNeedNoNameTable) {
  Classes c("");
  ZoClassManager m;
  ZoClass *simple = m.ClassAt("ZoSimpleVek", ZO_VEKCLASS);
  ASSERT_NE(simple, nullptr);
  auto *vek = static_cast<ZoSimpleVek *>(simple->CreateInstance());
  ASSERT_NE(vek, nullptr);
  EXPECT_STREQ(vek->get_class_name(), "ZoSimpleVek");
  delete vek;
  EXPECT_NE(m.ClassAt("ZoAnchorVek", ZO_VEKCLASS), nullptr);
  EXPECT_NE(m.ClassAt("ZoSysAnchorVek", ZO_VEKCLASS), nullptr);
  EXPECT_EQ(m.ClassAt("ZoTestMeter", ZO_VEKCLASS), nullptr);  // no name table
}

TEST(ZoClassManager, NameTableLinesAsTheLookupReadsThem) {
  Classes c(
      "; ZoHidden \"Commented\"\n"
      "ZoHidden2 \"Second\" \"Nick\"\r\n"
      "   ZoIndented\t\"Indented\"\n"
      "ZoTwice \"First\"\n"
      "ZoTwice \"Later\"\n"
      "ZoBare Bare\n"
      "ZoOpen \"Unclosed\n");
  struct Case {
    const char *className;
    const char *library;  // null: not listed
  } cases[] = {
      {"ZoHidden", nullptr},          {"ZoHidden2", "Second"}, {"ZoIndented", "Indented"},
      {"ZoTwice", "First"},           {"ZoBare", nullptr},     {"ZoOpen", nullptr},
      {"zotwice", nullptr},           {nullptr, nullptr},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(orNull(k.className));
    EXPECT_STREQ(orNull(ZoExternalName(k.className)), orNull(k.library));
  }
  EXPECT_STREQ(orNull(ZoLibraryName("second")), "ZoHidden2");
  EXPECT_EQ(ZoExternalName(std::string(512, 'a').c_str()), nullptr);
  // Read anew: a rewritten table is seen by the next lookup.
  zotest::writeFile(c.home.file("nametab.lst"), "ZoTwice \"Rewritten\"\n");
  EXPECT_STREQ(orNull(ZoExternalName("ZoTwice")), "Rewritten");
}

TEST(ZoClassManager, PluginClassLoadsMakesVeksAndUnloadsWithItsClass) {
  Classes c("ZoTestMeter \"TestMeter\" \"Meter\"\nZoNoFactory \"TestClock\"\nZoGhost \"NoSuchLibrary\"\n");
  const bool table = GetAppHandTable() != nullptr;
  if (!table) NxCreateAppHandTable();
  {
    ZoClassManager m;
    ZoClass *meter = m.ClassAt("ZoTestMeter", ZO_VEKCLASS);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(m.ClassAt("ZoTestMeter", ZO_VEKCLASS), meter);
    auto *vek = static_cast<ZoSimpleVek *>(meter->CreateInstance());
    ASSERT_NE(vek, nullptr);
    EXPECT_STREQ(vek->get_class_name(), "ZoTestMeter");
    EXPECT_NE(NxGetApplicationHandle("ZoTestMeter"), nullptr);
    delete vek;

    // A library without the class's factory, and a library that is not there.
    ZoClass *noFactory = m.ClassAt("ZoNoFactory", ZO_VEKCLASS);
    ASSERT_NE(noFactory, nullptr);
    EXPECT_EQ(noFactory->CreateInstance(), nullptr);
    ZoClass *ghost = m.ClassAt("ZoGhost", ZO_VEKCLASS);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->GetLibrary(), nullptr);
    EXPECT_EQ(ghost->CreateInstance(), nullptr);
    EXPECT_EQ(m.ClassAt("ZoGhost", ZO_DATACLASS), ghost);  // known already
    EXPECT_EQ(m.AddNewClass("ZoTestMeter", static_cast<ZOCLASSTYPE>(7)), nullptr);

    EXPECT_TRUE(m.DeleteClass("ZoTestMeter"));
    EXPECT_FALSE(m.DeleteClass("ZoTestMeter"));
    ZoClass *again = m.ClassAt("ZoTestMeter", ZO_VEKCLASS);
    ASSERT_NE(again, nullptr);
    vek = static_cast<ZoSimpleVek *>(again->CreateInstance());
    ASSERT_NE(vek, nullptr);
    delete vek;
  }
  if (!table) NxDeleteAppHandTable();
}

// Plug-in code is never taken from the current directory: a composition's
// folder cannot bring a library of its own.
TEST(ZoClassManager, LibraryOnlyInTheCurrentDirectoryIsNotLoaded) {
  zotest::TempDir emptyLibs;
  zotest::TempDir folder;
  fs::copy_file(fs::path(ZO_TEST_PLUGIN_DIR) / "libTestMeter.so", fs::path(folder.path()) / "libTestMeter.so");
  Classes c("ZoTestMeter \"TestMeter\"\n", emptyLibs.path());
  const fs::path before = fs::current_path();
  fs::current_path(folder.path());
  {
    ZoClassManager m;
    ZoClass *meter = m.ClassAt("ZoTestMeter", ZO_VEKCLASS);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetLibrary(), nullptr);
    EXPECT_EQ(meter->CreateInstance(), nullptr);
  }
  fs::current_path(before);
}

}  // namespace

namespace {
// A name-table entry cannot step out of the vek library directories: a
// library beside them, named with a parent step, a separator or a drive.
TEST(ZoClassManager, LibraryNamesThatLeaveTheDirectoriesAreRefused) {
  zotest::TempDir root;
  const fs::path libs = fs::path(root.path()) / "libs", elsewhere = fs::path(root.path()) / "elsewhere";
  fs::create_directories(libs);
  fs::create_directories(elsewhere);
  fs::copy_file(fs::path(ZO_TEST_PLUGIN_DIR) / "libTestMeter.so", elsewhere / "libTestMeter.so");
  const std::string absolute = zotest::systemPath(elsewhere.string()) + "\\TestMeter";
  Classes c("ZoUp \"..\\elsewhere\\TestMeter\"\nZoSlash \"../elsewhere/TestMeter\"\nZoAbsolute \"" + absolute +
                "\"\nZoDrive \"C:TestMeter\"\n",
            libs.string());
  ZoClassManager m;
  for (const char *name : {"ZoUp", "ZoSlash", "ZoAbsolute", "ZoDrive"}) {
    SCOPED_TRACE(name);
    ZoClass *cls = m.ClassAt(name, ZO_VEKCLASS);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetLibrary(), nullptr);
    EXPECT_EQ(cls->CreateInstance(), nullptr);
  }
}
}  // namespace
