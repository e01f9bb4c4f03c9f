#include "desktop/Zobench.h"
#include "platform/registry/registry.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

const std::string kIni = std::string(kProductKey) + "INI\\Vekmosaicworks";

struct Settings : ::testing::Test {
  void SetUp() override {
    pf::registryReload();
    pf::registryWriteString(pf::RegistryRoot::LocalMachine, kAppPathsKey, "Path", "C:\\Zo\\;D:\\Other");
  }
};

TEST_F(Settings, ReadsValuesAndReplacesPlaceholders) {
  struct Case {
    const char *stored;
    const char *expected;  // null: the call answers null
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", nullptr},
      {"$(ZODIR)\\system", "C:\\Zo\\system"},
      {"$(ZODIR)\\a;$(ZODIR)\\b", "C:\\Zo\\a;C:\\Zo\\b"},
      {"$(ZOUSRDIR)\\work", "C:\\Zo\\usr\\work"},
  };
  for (const Case &c : cases) {
    pf::registryWriteString(pf::RegistryRoot::LocalMachine, kIni, "Key", c.stored);
    const char *v = GetINIOption("Vekmosaicworks", "Key");
    if (!c.expected) {
      EXPECT_EQ(v, nullptr) << c.stored;
    } else {
      ASSERT_NE(v, nullptr) << c.stored;
      EXPECT_STREQ(v, c.expected);
    }
  }
  EXPECT_EQ(GetINIOption("Vekmosaicworks", "Missing"), nullptr);
  EXPECT_EQ(GetINIOption("NoSuchSection", "Key"), nullptr);
  EXPECT_EQ(GetINIOption(nullptr, "Key"), nullptr);
  EXPECT_STREQ(GetZODirectory(), "C:\\Zo\\");
}

TEST_F(Settings, ReplaceKeepsADriveRootsBackslash) {
  std::string s = "$(ZODIR)\\x";
  ReplaceZODir(s);
  EXPECT_EQ(s, "C:\\Zo\\x");
}

}  // namespace

#include "wrapper/Zokloom.h"

namespace {

// The wrapper reads its settings through the desktop library.
TEST(WrapperSettings, DefaultFontSizeIsReadOnce) {
  pf::registryReload();
  pf::registryWriteString(pf::RegistryRoot::LocalMachine, kIni, "DefaultFontSize", "12");
  EXPECT_EQ(NxGetDefaultFontSize(), 12);
  pf::registryWriteString(pf::RegistryRoot::LocalMachine, kIni, "DefaultFontSize", "30");
  EXPECT_EQ(NxGetDefaultFontSize(), 12);  // a changed setting is not seen
  pf::registryWriteString(pf::RegistryRoot::LocalMachine, kIni, "ProfFile", "nowhere.dll");
  NxStartProfile();  // a library that is not there is skipped
  NxEndProfile();
}

}  // namespace

namespace {

// An install directory whose own name holds the placeholder is put in once.
TEST_F(Settings, AnInsertedDirectoryIsNotSearchedAgain) {
  std::string s = "$(ZOUSRDIR)\\a";
  pf::registryWriteString(pf::RegistryRoot::LocalMachine, kIni, "ZOUSRDIR", "D:\\$(ZOUSRDIR)");
  ReplaceZOUsrDir(s);
  EXPECT_EQ(s, "D:\\$(ZOUSRDIR)\\a");
}

TEST(SnapshotNumbers, InstancesClaimAndGiveBackNumbers) {
  pf::registryReload();
  const std::string key = std::string(kProductKey) + "SnpAllocTable\\";
  // Numbers left taken by an instance that ended without giving them back
  // are free again when no other instance runs.
  pf::registryWriteString(pf::RegistryRoot::CurrentUser, key, "SnpFile", "11");
  EXPECT_EQ(InitSnpAllocTable(), 0);
  EXPECT_EQ(AssignSnpNumber(), 1);
  EXPECT_EQ(AssignSnpNumber(), 2);
  pf::RegistryValue v;
  ASSERT_TRUE(pf::registryReadValue(pf::RegistryRoot::CurrentUser, key, "SnpFile", &v));
  EXPECT_EQ(v.bytes, "111" + std::string(251, '0'));
  ReleaseSnpAllocTable();
  ASSERT_TRUE(pf::registryReadValue(pf::RegistryRoot::CurrentUser, key, "SnpFile", &v));
  EXPECT_EQ(v.bytes, std::string(254, '0'));
}

// An instance killed while another runs leaves its instance file unlocked:
// the numbers the file lists are free again, those of a running one are not.
TEST(SnapshotNumbers, TheNumbersOfAKilledInstanceAreFreeAgain) {
  pf::registryReload();
  const std::string key = std::string(kProductKey) + "SnpAllocTable\\";
  const std::string store = pf::registryFile(pf::RegistryRoot::CurrentUser);
  const auto listing = [](std::initializer_list<int> numbers) {
    std::string s(254, '0');
    for (int n : numbers) s[std::size_t(n)] = '1';
    return s;
  };
  const std::string running = store + ".instance.999999998", killed = store + ".instance.999999999";
  { std::ofstream(running, std::ios::binary) << listing({0, 2}); }
  { std::ofstream(killed, std::ios::binary) << listing({1, 3}); }
  const int held = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  pf::registryWriteString(pf::RegistryRoot::CurrentUser, key, "SnpFile", listing({0, 1, 2, 3}));
  EXPECT_EQ(InitSnpAllocTable(), 1);
  EXPECT_EQ(AssignSnpNumber(), 3);
  EXPECT_EQ(AssignSnpNumber(), 4);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(killed)));
  pf::RegistryValue v;
  ASSERT_TRUE(pf::registryReadValue(pf::RegistryRoot::CurrentUser, key, "SnpFile", &v));
  EXPECT_EQ(v.bytes, listing({0, 1, 2, 3, 4}));
  ReleaseSnpAllocTable();
  ASSERT_TRUE(pf::registryReadValue(pf::RegistryRoot::CurrentUser, key, "SnpFile", &v));
  EXPECT_EQ(v.bytes, listing({0, 2}));

  // A full table while another instance runs gives number 0.
  pf::registryWriteString(pf::RegistryRoot::CurrentUser, key, "SnpFile", std::string(254, '1'));
  EXPECT_EQ(InitSnpAllocTable(), 0);
  ReleaseSnpAllocTable();
  pf::registryWriteString(pf::RegistryRoot::CurrentUser, key, "SnpFile", "");
  ::close(held);
  std::remove(running.c_str());
}

}  // namespace
