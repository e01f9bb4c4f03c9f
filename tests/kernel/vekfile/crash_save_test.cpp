// Saves killed with SIGKILL at moments spread over the whole save: whatever
// the moment, the saved name holds the old content or the new, and the next
// save leaves nothing of the killed one behind.
#include "tests/kernel/model/support.h"
#include "tests/kernel/vekfile/vekfile_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zotest;

namespace {

// A tree of a root and count veks below it, the root named as given.
ZoSimpleVek *tree(const char *name, int count) {
  ZoSimpleVek *root = makeVek(0, 0, 380, 280, name);
  for (int i = 0; i < count; ++i) {
    ZoSimpleVek *v = makeVek(0, 0, 20, 20, "Leaf");
    EXPECT_TRUE(v->paste(root, (i * 7) % 360, (i * 11) % 260));
  }
  root->show();
  return root;
}

enum class Kind { Native, Common, Snapshot };

// The names in the folder other than those expected to stay.
std::vector<std::string> leftovers(const std::string &dir, const std::vector<std::string> &kept) {
  std::vector<std::string> out;
  for (const auto &e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (std::find(kept.begin(), kept.end(), name) == kept.end()) out.push_back(name);
  }
  return out;
}

std::string leafOf(const std::string &posix) { return std::filesystem::path(posix).filename().string(); }

TEST(CrashInjection, AKilledSaveLeavesTheOldOrTheNewContentUnderItsName) {
  VekFileFixture f;
  constexpr int kVeks = 2000, kKills = 16;
  for (Kind kind : {Kind::Native, Kind::Common, Kind::Snapshot}) {
    SCOPED_TRACE(kind == Kind::Native ? "vek" : kind == Kind::Common ? "pcf" : "snp");
    const std::string dir = f.home.file(kind == Kind::Native ? "native" : kind == Kind::Common ? "common" : "snap");
    std::filesystem::create_directories(dir);
    const char *type = kind == Kind::Native ? "vek" : kind == Kind::Common ? "pcf" : "snp";
    const std::string file = dir + "/work." + type;
    std::string name = systemPath(file);
    ZoSimpleVek *root = tree("Old", kVeks);
    auto save = [&] {
      if (kind == Kind::Snapshot) return f.desk->snapshot(name.data());
      return root->save(name.data(), 1, kind == Kind::Common ? ZO_COMMON_WRITE : ZO_NATIVE_WRITE);
    };
    ASSERT_TRUE(save());
    const std::string old = readFile(file);
    root->set_own_name(const_cast<char *>("New"));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(save());
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string fresh = readFile(file);
    ASSERT_NE(fresh, old);
    // The common format stamps the time it was written: its new content is
    // told by the root's name in it.
    auto isNew = [&](const std::string &bytes) {
      return bytes == fresh || (kind == Kind::Common && bytes.size() == fresh.size() &&
                                bytes.find("\"New\"") != std::string::npos);
    };
    for (int k = 0; k <= kKills; ++k) {
      SCOPED_TRACE(k);
      writeFile(file, old);
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(ready[0]);
        (void)!::write(ready[1], "s", 1);
        save();
        ::_exit(0);
      }
      ::close(ready[1]);
      char c = 0;
      (void)!::read(ready[0], &c, 1);
      ::close(ready[0]);
      // The last kill comes after the save is done.
      std::this_thread::sleep_for(k == kKills ? took * 2 : took * k / kKills);
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
      const std::string now = readFile(file);
      EXPECT_TRUE(now == old || isNew(now)) << "size " << now.size();
    }
    // The next save takes away what the killed ones left.
    ASSERT_TRUE(save());
    EXPECT_TRUE(isNew(readFile(file)));
    std::vector<std::string> kept = {leafOf(file)};
    if (kind != Kind::Snapshot) kept.push_back("work.bak");
    if (kind == Kind::Common) kept.push_back("work.inf");
    EXPECT_EQ(leftovers(dir, kept), std::vector<std::string>{});
    root->destroy();
    f.settle();
  }
}

}  // namespace
