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

// A file too short to tell its format and a snapshot whose attribute record
// is unknown are each told as damaged, with the file's name.
TEST(FileNotices, ShortFilesAndDamagedSnapshotsAreNamed) {
  NamedNotices f;
  const std::string snapDir = f.home.path() + "/snap";
  std::filesystem::create_directories(snapDir);
  ASSERT_TRUE(f.setUp({"-ZOSNAPSHOTPATH", systemPath(snapDir)}));
  Get_ErrMsg()->InitMessage();

  writeFile(f.home.file("tiny.vek"), std::string(27, '\x08'));
  std::string tiny = systemPath(f.home.file("tiny.vek"));
  f.notices.texts.clear();
  EXPECT_EQ(load(tiny.data(), 1), nullptr);
  EXPECT_EQ(f.notices.texts, std::vector<std::string>{"damaged " + tiny});

  Writer attributes;
  attributes.word(11).str("V41 L10S").word(77).word(1);
  writeFile(snapDir + "/attr.snp", attributes.out);
  std::string attr = "attr";
  f.notices.texts.clear();
  EXPECT_FALSE(f.desk->Load(attr.data()));
  EXPECT_EQ(f.notices.texts, std::vector<std::string>{"damaged " + systemPath(snapDir + "/attr.snp")});
}

// A memory image too short to tell its format is named as the memory file.
TEST(FileNotices, AShortMemoryImageIsNamed) {
  NamedNotices f;
  char bytes[10] = {8};
  f.notices.texts.clear();
  EXPECT_EQ(memoryload(bytes, sizeof bytes, 1), nullptr);
  EXPECT_EQ(f.notices.texts, std::vector<std::string>{"damaged Memory File"});
}

}  // namespace
