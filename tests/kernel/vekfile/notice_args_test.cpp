// The file notices name the file they are about: a damaged file, a backup
// that cannot be made.
#include "tests/kernel/vekfile/vekfile_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zotest;

namespace {

struct NamedNotices : VekFileFixture {
  NamedNotices() {
    writeFile(home.path() + "/system/message/english.zorc",
              "NxFile:3:overwrite $arg1?\nNxFile:15:backup of $arg1\nNxFile:23:damaged $arg1\n"
              "NxFile:25:class $arg1\nvekname:0:Vek\n");
    Get_ErrMsg()->InitMessage();
  }
};

TEST(FileNotices, DamagedFilesAndFailedBackupsAreNamed) {
  NamedNotices f;
  Writer counted;
  counted.str("V41 L10S").word(3).str("V41 L10S").record("ZoSimpleVek", -1, -1, "R", 0, 0);
  const std::string pcfHeader = std::string("\"Vekmosaicworks CommonFormatab\"") + "ENGLISH         00000001" +
                                "V41 L10S        " + std::string(44, ' ') + "260101120000" +
                                std::string(56, ' ') + "!\n";
  struct Case {
    const char *what, *name;
    std::string bytes;
  } cases[] = {
      {"native count promises more records", "bad.vek", counted.out + Writer{}.str("V41 L10S").out + "\x01"},
      {"common format without a class name", "bad.pcf", pcfHeader + "ZoSimpleVek\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = f.home.file(c.name);
    writeFile(path, c.bytes);
    f.notices.texts.clear();
    std::string name = systemPath(path);
    ZoSimpleVek *root = load(name.data(), 1);
    f.settle();
    ASSERT_FALSE(f.notices.texts.empty());
    EXPECT_EQ(f.notices.texts.front(), "damaged " + name);
    if (root) root->destroy();
    f.settle();
  }

  // The old file cannot become the backup: a folder holds the backup's name.
  ZoSimpleVek *vek = makeVek(10, 10, 60, 40, "Kept");
  std::string target = systemPath(f.home.file("comp.vek"));
  ASSERT_TRUE(vek->save(target.data(), 1, ZO_NATIVE_WRITE));
  std::filesystem::create_directory(f.home.file("comp.bak"));
  f.notices.texts.clear();
  vek->save(target.data(), 1, ZO_NATIVE_WRITE);
  EXPECT_EQ(f.notices.texts, std::vector<std::string>{"backup of " + target});
}

}  // namespace
