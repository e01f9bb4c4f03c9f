/*
 * Exercises the registry store: values and keys written through the pf calls must come back after
 * the store file is read again. The fixture points both roots at files in a temporary directory
 * through environment variables. Tests then either write through the calls or put a store file
 * there by hand, call registryReload so that the next access reads the file, and check the result.
 * Others look at the files beside the store: copies of unreadable stores, leftover temporaries,
 * and changes made by a second process.
 */
#include "platform/base/text.h"
#include "platform/registry/registry.h"
#include "tests/support/test_util.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

using pf::RegistryRoot;
using pf::RegistryType;
using pf::RegistryValue;

using zotest::EnvScope;

// Each test works on stores of its own and leaves the shared ones as they were.
class Registry : public ::testing::Test {
 protected:
  // The members below are built before SetUp runs, so the reload already sees the temporary store
  // paths.
  void SetUp() override { pf::registryReload(); }
  void TearDown() override { pf::registryReload(); }
  // Must stay the first member: the two scopes below build their paths from it, and it outlives
  // them when the fixture is destroyed.
  zotest::TempDir tmp;
  EnvScope machine{"ZO_MACHINE_REGISTRY", tmp.file("m.reg").c_str()};
  // The fixture does not make the directory sub, so saving the user store has to create it.
  EnvScope user{"ZO_USER_REGISTRY", tmp.file("sub/u.reg").c_str()};
};

const char *const key = "Software\\Korvalt\\Vekmosaicworks\\4.1\\INI\\Vekmosaicworks";

TEST_F(Registry, ValuesSurviveARereadExactly) {
  // The 256 byte values include zero, so the blob is passed with its size and must not be treated
  // as a C string.
  std::string allBytes;
  for (int i = 0; i < 256; ++i) allBytes += static_cast<char>(i);
  const std::string sjis = "\x83\x5C\x83\x74\x83\x67 \"%[x]\\";  // trail bytes 0x5C, quotes, escapes
  ASSERT_TRUE(pf::registryWriteString(RegistryRoot::LocalMachine, key, "ZODIR", "C:\\Zo\\"));
  ASSERT_TRUE(pf::registryWriteString(RegistryRoot::LocalMachine, key, "Text", sjis));
  ASSERT_TRUE(pf::registryWriteString(RegistryRoot::LocalMachine, key, "Empty", ""));
  // The largest 32-bit unsigned value would show a signed conversion on the way to the file or
  // back.
  ASSERT_TRUE(pf::registryWriteNumber(RegistryRoot::LocalMachine, key, "Big", 0xFFFFFFFFu));
  ASSERT_TRUE(pf::registryWriteBinary(RegistryRoot::LocalMachine, key, "Blob", allBytes.data(), allBytes.size()));
  ASSERT_TRUE(pf::registryWriteString(RegistryRoot::LocalMachine, key, "", "default"));

  pf::registryReload();
  RegistryValue v;
  // Looked up in lower case although it was written as ZODIR, since value names ignore case.
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::LocalMachine, key, "zodir", &v));
  EXPECT_EQ(v.type, RegistryType::String);
  EXPECT_EQ(v.bytes, "C:\\Zo\\");
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::LocalMachine, key, "Text", &v));
  EXPECT_EQ(v.bytes, sjis);
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::LocalMachine, key, "Empty", &v));
  EXPECT_EQ(v.type, RegistryType::String);
  EXPECT_EQ(v.bytes, "");
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::LocalMachine, key, "BIG", &v));
  EXPECT_EQ(v.type, RegistryType::Number);
  EXPECT_EQ(v.number, 0xFFFFFFFFu);
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::LocalMachine, key, "Blob", &v));
  EXPECT_EQ(v.type, RegistryType::Binary);
  EXPECT_EQ(v.bytes, allBytes);
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::LocalMachine, key, "", &v));
  EXPECT_EQ(v.bytes, "default");
  // The roots are separate stores.
  EXPECT_FALSE(pf::registryOpenKey(RegistryRoot::CurrentUser, key));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(tmp.file("m.reg"))));
}

TEST_F(Registry, DoubleByteKeyNamesWithATrailBackslash) {
  // As a local object this sets the language before the first key path is split, and its
  // destructor resets the language even when an assertion leaves the test early. The variable is a
  // member with an initializer, so it is set before the constructor body runs.
  struct Japanese {
    EnvScope lang{"ZO_LANGUAGE", "jpn"};
    Japanese() { pf::resetLanguage(); }
    ~Japanese() { pf::resetLanguage(); }
  } japanese;
  // 0x95 0x5C is one character whose second byte is a backslash.
  ASSERT_TRUE(pf::registryWriteString(RegistryRoot::CurrentUser, "Software\\A\\\x95\x5C", "\x95\x5C", "v"));
  pf::registryReload();
  RegistryValue v;
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::CurrentUser, "software\\a\\\x95\x5C", "\x95\x5C", &v));
  EXPECT_EQ(v.bytes, "v");
  // One subkey with both bytes shows that the path was not split inside the character.
  EXPECT_EQ(pf::registrySubkeys(RegistryRoot::CurrentUser, "Software\\A"), std::vector<std::string>{"\x95\x5C"});
  EXPECT_TRUE(QFile::exists(QString::fromStdString(tmp.file("sub/u.reg"))));
}

TEST_F(Registry, KeysAndValuesIgnoreCaseAndKeepTheirSpelling) {
  ASSERT_TRUE(pf::registryCreateKey(RegistryRoot::CurrentUser, "Software\\Korvalt\\WindowPos"));
  EXPECT_TRUE(pf::registryOpenKey(RegistryRoot::CurrentUser, "SOFTWARE\\korvalt\\windowpos"));
  // Leading, doubled and trailing separators are ignored, so this names the same key as
  // Software\Korvalt.
  EXPECT_TRUE(pf::registryOpenKey(RegistryRoot::CurrentUser, "\\Software\\\\Korvalt\\"));
  ASSERT_TRUE(pf::registryWriteString(RegistryRoot::CurrentUser, "software\\korvalt\\windowpos", "MainFrame", "1"));
  ASSERT_TRUE(pf::registryWriteString(RegistryRoot::CurrentUser, "Software\\Korvalt\\WindowPos", "ToolBar", "2"));
  ASSERT_TRUE(pf::registryWriteString(RegistryRoot::CurrentUser, "Software\\Korvalt\\WindowPos", "MAINFRAME", "3"));
  // Replacing keeps the value's name and place.
  EXPECT_EQ(pf::registryValueNames(RegistryRoot::CurrentUser, "Software\\Korvalt\\WindowPos"),
            (std::vector<std::string>{"MainFrame", "ToolBar"}));
  RegistryValue v;
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::CurrentUser, "Software\\Korvalt\\WindowPos", "mainframe", &v));
  EXPECT_EQ(v.bytes, "3");
  ASSERT_TRUE(pf::registryCreateKey(RegistryRoot::CurrentUser, "Software\\Korvalt\\beta"));
  ASSERT_TRUE(pf::registryCreateKey(RegistryRoot::CurrentUser, "Software\\Korvalt\\Alpha"));
  pf::registryReload();
  // Subkeys come sorted without regard to case, not in the order of creation, which was WindowPos,
  // beta, Alpha. A plain byte order would put WindowPos before beta.
  EXPECT_EQ(pf::registrySubkeys(RegistryRoot::CurrentUser, "Software\\Korvalt"),
            (std::vector<std::string>{"Alpha", "beta", "WindowPos"}));
  EXPECT_TRUE(pf::registrySubkeys(RegistryRoot::CurrentUser, "Software\\Nothing").empty());
  // A key name of 256 characters is refused, and the call reports it instead of shortening the
  // name.
  EXPECT_FALSE(pf::registryCreateKey(RegistryRoot::CurrentUser, "Software\\" + std::string(256, 'k')));
}

TEST_F(Registry, DeletingValuesAndKeys) {
  const char *k = "Software\\Korvalt\\SnpAllocTable";
  ASSERT_TRUE(pf::registryWriteString(RegistryRoot::CurrentUser, k, "SnpFile", "0101"));
  ASSERT_TRUE(pf::registryCreateKey(RegistryRoot::CurrentUser, "Software\\Korvalt\\SnpAllocTable\\Sub"));
  EXPECT_TRUE(pf::registryDeleteValue(RegistryRoot::CurrentUser, k, "snpfile"));
  // Deleting what is already gone reports failure, so the result tells whether something was
  // removed.
  EXPECT_FALSE(pf::registryDeleteValue(RegistryRoot::CurrentUser, k, "snpfile"));
  // A null result pointer asks only whether the value exists.
  EXPECT_FALSE(pf::registryReadValue(RegistryRoot::CurrentUser, k, "SnpFile", nullptr));
  // A key with subkeys stays.
  EXPECT_FALSE(pf::registryDeleteKey(RegistryRoot::CurrentUser, k));
  EXPECT_TRUE(pf::registryDeleteKey(RegistryRoot::CurrentUser, "software\\korvalt\\snpalloctable\\SUB"));
  EXPECT_TRUE(pf::registryDeleteKey(RegistryRoot::CurrentUser, k));
  EXPECT_FALSE(pf::registryDeleteKey(RegistryRoot::CurrentUser, k));
  EXPECT_FALSE(pf::registryDeleteKey(RegistryRoot::CurrentUser, ""));
  pf::registryReload();
  EXPECT_FALSE(pf::registryOpenKey(RegistryRoot::CurrentUser, k));
  // Removing the last subkey does not remove its parent, which was created along the way.
  EXPECT_TRUE(pf::registryOpenKey(RegistryRoot::CurrentUser, "Software\\Korvalt"));
}

TEST_F(Registry, SavesLeaveOnlyTheStoreBehind) {
  // The number differs each time, because an unchanged value would not be saved again and the loop
  // would test a single save.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(pf::registryWriteNumber(RegistryRoot::LocalMachine, "K", "n", i));
  // Hidden files must be listed too, since the temporaries of a save have names that start with a
  // dot.
  const QStringList files = QDir(QString::fromStdString(tmp.path())).entryList(QDir::Files | QDir::Hidden);
  EXPECT_EQ(files, QStringList{"m.reg"});
}

// Values written as they are already stored leave the store's file as it
// was (the same file, not a rewritten copy); a changed one among them is saved.
TEST_F(Registry, UnchangedValuesLeaveTheStoreFileAlone) {
  const std::vector<std::pair<std::string, std::string>> lists{{"DocOutfile1", "a.txt"}, {"DocEnvfile1", "b.zodenv"}};
  ASSERT_TRUE(pf::registryWriteStrings(RegistryRoot::LocalMachine, "K", lists));
  const std::string before = zotest::readText(tmp.file("m.reg"));
  struct stat first {};
  ASSERT_EQ(::stat(tmp.file("m.reg").c_str(), &first), 0);
  ASSERT_TRUE(pf::registryWriteStrings(RegistryRoot::LocalMachine, "K", lists));
  struct stat second {};
  ASSERT_EQ(::stat(tmp.file("m.reg").c_str(), &second), 0);
  // Comparing the text would not be enough, because a rewrite of the same values can give the same
  // bytes. An equal inode shows that no new file was put in the store's place.
  EXPECT_EQ(second.st_ino, first.st_ino);
  // One of the two values differs, which is enough for the save to take place.
  ASSERT_TRUE(pf::registryWriteStrings(RegistryRoot::LocalMachine, "K", {{"DocOutfile1", "a.txt"}, {"DocEnvfile1", "c.zodenv"}}));
  pf::registryReload();
  RegistryValue v;
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::LocalMachine, "K", "DocEnvfile1", &v));
  EXPECT_EQ(v.bytes, "c.zodenv");
  EXPECT_NE(zotest::readText(tmp.file("m.reg")), before);
}

// A key nested 100,000 levels (200 KB) is no store that can be read: it is
// kept under another name, the user can be told, and a fresh store is used.
// Keys as deep as the bound are written and read back.
TEST_F(Registry, AStoreTooDeepIsSetAsideAndDeepKeysStayBounded) {
  const std::string file = tmp.file("m.reg");
  // The store is written by hand in its own text form: a header line, a key in brackets, then its
  // values. Apart from its depth the key is well formed, so the depth alone makes the store
  // unreadable.
  std::string deep = "; vekmosaicworks registry 1\n[HKEY_LOCAL_MACHINE";
  for (int i = 0; i < 100000; ++i) deep += "\\a";
  deep += "]\n\"v\"=number:1\n";
  { std::ofstream(file, std::ios::binary) << deep; }
  pf::registryReload();
  // This access loads the store. The key a is the first level of the deep path, so its absence
  // shows that nothing of the rejected store was taken over.
  EXPECT_FALSE(pf::registryOpenKey(RegistryRoot::LocalMachine, "a"));
  // Taking the list also empties it, so that a user is told once about each store; the later call
  // that finds it empty relies on this.
  const std::vector<pf::RegistrySetAside> aside = pf::registryTakeSetAside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(aside[0].store, file);
  EXPECT_EQ(aside[0].keptAs, file + ".unreadable");
  std::ifstream kept(aside[0].keptAs, std::ios::binary);
  // The copy must match byte for byte, since it is the one place where the old content survives.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), deep);
  // Writing works again right away and makes a new file under the store's own name.
  EXPECT_TRUE(pf::registryWriteNumber(RegistryRoot::LocalMachine, "K", "n", 7));
  EXPECT_TRUE(pf::registryTakeSetAside().empty());

  // A second unreadable store does not take the first one's place.
  { std::ofstream(file, std::ios::binary) << deep; }
  pf::registryReload();
  // The key K from the fresh store is gone too, as the file was overwritten by the deep one.
  EXPECT_FALSE(pf::registryOpenKey(RegistryRoot::LocalMachine, "K"));
  ASSERT_EQ(pf::registryTakeSetAside().size(), 1u);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(file + ".unreadable.2")));

  // The leading backslash adds no level, so bound has exactly 512 levels and over has 513. The
  // first is accepted and the second refused at the write, before it could produce a file that the
  // next read would have to set aside.
  std::string bound, over;
  for (int i = 0; i < 512; ++i) bound += "\\k";
  over = bound + "\\k";
  EXPECT_TRUE(pf::registryWriteNumber(RegistryRoot::LocalMachine, bound, "n", 512));
  EXPECT_FALSE(pf::registryWriteNumber(RegistryRoot::LocalMachine, over, "n", 513));
  pf::registryReload();
  RegistryValue v;
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::LocalMachine, bound, "n", &v));
  EXPECT_EQ(v.number, 512u);
  // Reading back the key at the bound set nothing aside, so the limits for writing and reading
  // agree.
  EXPECT_TRUE(pf::registryTakeSetAside().empty());
}

// Lines that cannot be read are not lost by the next write: the whole store
// is copied aside once, the user can be told, and its other values are used.
TEST_F(Registry, UnreadableLinesAreKeptInACopyAndTheRestIsUsed) {
  const std::string file = tmp.file("m.reg");
  // Three things here cannot be read: the number 5x, the section of an unknown root together with
  // its value, and the last section line, which lacks its closing bracket. The value good stands
  // before them and must survive.
  const std::string text =
      "; vekmosaicworks registry 1\n[HKEY_LOCAL_MACHINE\\K]\n\"good\"=number:5\n\"bad\"=number:5x\n"
      "[HKEY_SOMEWHERE\\K]\n\"lost\"=string:\"x\"\n[HKEY_LOCAL_MACHINE\\K\n";
  { std::ofstream(file, std::ios::binary) << text; }
  pf::registryReload();
  RegistryValue v;
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::LocalMachine, "K", "good", &v));
  EXPECT_EQ(v.number, 5u);
  EXPECT_FALSE(pf::registryReadValue(RegistryRoot::LocalMachine, "K", "bad", &v));
  const std::vector<pf::RegistrySetAside> aside = pf::registryTakeSetAside();
  ASSERT_EQ(aside.size(), 1u);
  // Marks a store of which the readable part stays in use, as opposed to one that was given up
  // whole.
  EXPECT_TRUE(aside[0].partly);
  EXPECT_EQ(aside[0].store, file);
  EXPECT_EQ(aside[0].keptAs, file + ".unreadable");
  std::ifstream kept(aside[0].keptAs, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);

  // The write drops the lines from the store; the copy keeps them, and the
  // store read again is clean.
  EXPECT_TRUE(pf::registryWriteNumber(RegistryRoot::LocalMachine, "K", "n", 7));
  pf::registryReload();
  // The earlier value has to come through the rewrite along with the new one.
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::LocalMachine, "K", "good", &v));
  // With the unreadable lines gone from the store, reading it again makes no further copy and
  // reports nothing.
  EXPECT_TRUE(pf::registryTakeSetAside().empty());
  EXPECT_TRUE(QFile::exists(QString::fromStdString(file + ".unreadable")));
}

// What a stopped save left beside the store goes at the next save or start;
// a temporary of a process still running stays.
TEST_F(Registry, TemporariesOfStoppedSavesAreRemoved) {
  // The number after the store's name is the process that made the temporary. No process is
  // expected under 999999999, while the parent of this test is still running, so only the first
  // file counts as left over.
  const std::string gone = tmp.file(".m.reg.999999999.1.0.tmp"), alive = tmp.file(
      ".m.reg." + std::to_string(::getppid()) + ".1.0.tmp");
  for (const std::string &name : {gone, alive}) std::ofstream(name) << "half";
  pf::registryCleanUp();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(gone)));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(alive)));
  // Put back to show that an ordinary save clears it as well, without a call to registryCleanUp.
  std::ofstream(gone) << "half";
  ASSERT_TRUE(pf::registryWriteNumber(RegistryRoot::LocalMachine, "K", "n", 1));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(gone)));
}

TEST_F(Registry, ReadsCrLfAndSkipsLinesItDoesNotKnow) {
  {
    // Binary mode keeps the line ends as written here, and the inner block closes the file before
    // the store is read.
    std::ofstream f(tmp.file("m.reg"), std::ios::binary);
    f << "; vekmosaicworks registry 1\r\n"
         "[HKEY_LOCAL_MACHINE\\Software\\X]\r\n"
         "\"a\"=string:\"one%0Atwo\"\r\n"
         "garbage line\r\n"
         "\"bad\"=number:12x\r\n"
         "\"n\"=number:42\r\n"
         "[HKEY_CURRENT_USER\\Elsewhere]\r\n"
         "\"lost\"=number:1\r\n"
         "\"b\"=binary:00ff\r\n";
  }
  pf::registryReload();
  RegistryValue v;
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::LocalMachine, "Software\\X", "a", &v));
  // The escape %0A stands for the byte 0x0A, which lets a value hold a line break while its entry
  // stays on one line.
  EXPECT_EQ(v.bytes, "one\ntwo");
  // This value follows two unreadable lines, so a bad line must not end its section.
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::LocalMachine, "Software\\X", "n", &v));
  EXPECT_EQ(v.number, 42u);
  EXPECT_FALSE(pf::registryReadValue(RegistryRoot::LocalMachine, "Software\\X", "bad", &v));
  // A section of the other root is skipped in the machine store and its key must not turn up under
  // this root.
  EXPECT_FALSE(pf::registryOpenKey(RegistryRoot::LocalMachine, "Elsewhere"));
}

TEST_F(Registry, StoreLocationFollowsTheEnvironment) {
  // The store's own variable comes first. Without it the path is built below XDG_CONFIG_HOME, and
  // without that below .config in HOME, which the scopes here take away one after the other.
  EXPECT_EQ(pf::registryFile(RegistryRoot::LocalMachine), tmp.file("m.reg"));
  EnvScope noMachine("ZO_MACHINE_REGISTRY", nullptr);
  EnvScope noUser("ZO_USER_REGISTRY", nullptr);
  {
    EnvScope xdg("XDG_CONFIG_HOME", tmp.path().c_str());
    EXPECT_EQ(pf::registryFile(RegistryRoot::LocalMachine), tmp.file("vekmosaicworks/machine.reg"));
    EXPECT_EQ(pf::registryFile(RegistryRoot::CurrentUser), tmp.file("vekmosaicworks/user.reg"));
  }
  EnvScope noXdg("XDG_CONFIG_HOME", nullptr);
  EnvScope home("HOME", tmp.path().c_str());
  EXPECT_EQ(pf::registryFile(RegistryRoot::CurrentUser), tmp.file(".config/vekmosaicworks/user.reg"));
}

// Running instances share a store: a change made by another process after
// this one read the store is neither missed by its reads nor lost by its
// next write.
TEST_F(Registry, AnotherProcessesChangesAreKept) {
  // Written before the fork so that the child starts with the same loaded store as the parent.
  ASSERT_TRUE(pf::registryWriteString(RegistryRoot::CurrentUser, "K", "first", "1"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other instance read the store before this one's next change.
    const bool ok = pf::registryOpenKey(RegistryRoot::CurrentUser, "K");
    // Waits up to about one second, 200 times 5 ms, for the parent's write to show up. The child
    // never calls registryReload, so its reads must notice the changed file by themselves. Waiting
    // also fixes the order of the values checked at the end.
    for (int i = 0; i < 200 && !pf::registryReadValue(RegistryRoot::CurrentUser, "K", "second", nullptr); ++i)
      usleep(5000);
    const bool wrote = pf::registryWriteString(RegistryRoot::CurrentUser, "K", "third", "3");
    // Leaves without returning into the test framework, so the child does not run the fixture's
    // teardown and destructors on files the parent still uses. The exit status carries its result
    // instead of an assertion.
    _exit(ok && wrote ? 0 : 1);
  }
  ASSERT_TRUE(pf::registryWriteString(RegistryRoot::CurrentUser, "K", "second", "2"));
  int status = 0;
  // The child has finished its write once this returns, so the reads below do not race with it.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  RegistryValue v;
  // Read without a reload: the parent must notice the child's write on its own.
  ASSERT_TRUE(pf::registryReadValue(RegistryRoot::CurrentUser, "K", "third", &v));
  EXPECT_EQ(v.bytes, "3");
  // This write must build on the child's change. Saving the parent's earlier view would drop third
  // from the file, which the reload and the list of names would show.
  ASSERT_TRUE(pf::registryWriteString(RegistryRoot::CurrentUser, "K", "fourth", "4"));
  pf::registryReload();
  EXPECT_EQ(pf::registryValueNames(RegistryRoot::CurrentUser, "K"),
            (std::vector<std::string>{"first", "second", "third", "fourth"}));
}

}  // namespace
