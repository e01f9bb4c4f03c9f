// Desktop snapshots: the desktop's attributes and every tree shown on it
// written to a file and read back onto an emptied desk, old 16-bit files,
// the search order, and failures that leave files and desk as they were.
#include "kernel/model/ZoOperation.h"
#include "kernel/services/NxFileSelect.h"
#include "tests/kernel/model/support.h"
#include "tests/kernel/vekfile/vekfile_support.h"
#include "wrapper/NxColor.h"

#include <gtest/gtest.h>

using namespace zotest;

namespace {

struct SnapFixture : VekFileFixture {
  std::string snapDir;
  SnapFixture() {
    snapDir = home.path() + "/snap";
    // The attributes are static and outlast a test, so each fixture clears them.
    FrameCalls::attributes = {};
  }
  // The snapshot path is the fixture's own directory.
  void useSnapshotPath() {
    // The directory is made before setUp receives it as an option. A failed ASSERT here returns
    // from this function only, and the calling test runs on.
    std::filesystem::create_directories(snapDir);
    ASSERT_TRUE(setUp({"-ZOSNAPSHOTPATH", systemPath(snapDir)}));
  }
  std::vector<ZoSimpleVek *> deskVeks() {
    // The pointers are copied out of the desk's view list, so clearDesk can destroy veks while it
    // walks the result. Views of other kinds and vek views without a vek are left out.
    std::vector<ZoSimpleVek *> out;
    NxViewList *views = desk->GetSubViews();
    for (unsigned i = 0; views && i < views->Length(); ++i)
      if (auto *v = dynamic_cast<ZoVekView *>(views->ViewAt(i)))
        if (v->GetVek()) out.push_back(v->GetVek());
    return out;
  }
  void clearDesk() {
    for (ZoSimpleVek *v : deskVeks()) v->destroy();
    settle();
  }
  // Searches only the veks placed directly on the desk; a child such as KidA has to be reached
  // through its parent. Veks without a name are passed over.
  ZoSimpleVek *named(const char *name) {
    for (ZoSimpleVek *v : deskVeks())
      if (v->get_own_name() && std::string(v->get_own_name()) == name) return v;
    return nullptr;
  }
};

std::string sysFile(const std::string &posix) { return systemPath(posix); }

TEST(Snapshot, ADesktopOfSeveralTreesIsRestored) {
  SnapFixture f;
  f.useSnapshotPath();
  ZoSimpleVek *a = makeVek(10, 10, 200, 150, "TreeA");
  ZoSimpleVek *kid = makeVek(0, 0, 40, 30, "KidA");
  ASSERT_TRUE(kid->paste(a, 5, 5));
  ZoSimpleVek *b = makeVek(250, 20, 80, 60, "TreeB");
  ZoSimpleVek *c = makeVek(40, 200, 60, 50, "TreeC");
  auto *icon = makeVek<TestIcon>(300, 200, 32, 32, "IconC");
  // TreeC itself is not shown, only its icon is. The snapshot must still carry TreeC, which is
  // later looked for behind the restored icon.
  iconify(c, icon);
  icon->standFor(c);
  VekState::of(c)->iconified = 1;
  a->show(), b->show(), icon->show();
  NxColor sky(0, 128, 255);
  f.desk->SetBackground(&sky);
  f.desk->PasteMode() = 2;
  f.desk->UnconnectMsgMode() = 0;
  f.desk->RaiseMode() = 0;
  SetNewString(&f.desk->RuntimeTitle(), "Run title");
  FrameCalls::attributes = {11, 22, 333, 222, 1, 1, 2, 0, 1, ""};

  std::string name = sysFile(f.snapDir + "/desk");
  ASSERT_TRUE(f.desk->snapshot(name.data()));
  const std::string first = readFile(f.snapDir + "/desk.snp");
  ASSERT_GT(first.size(), 100u);
  // The file starts with 4 bytes for the 11, 4 for the string length, and the 8 version characters
  // with their closing zero: 4 + 4 + 9 = 17.
  EXPECT_EQ(first.substr(0, 17), le32(11) + str32("V41 L10S"));

  // An emptied desk with other attributes gets everything back.
  f.clearDesk();
  ASSERT_EQ(f.vekViewsOnDesk(), 0u);
  NxColor grey(192, 192, 192);
  f.desk->SetBackground(&grey);
  f.desk->PasteMode() = 1;
  f.desk->UnconnectMsgMode() = 1;
  f.desk->RaiseMode() = 1;
  // Background, modes and attributes are all moved away from their saved values first, so the
  // checks below cannot pass on leftovers.
  FrameCalls::attributes = {};
  // The name has neither folder nor extension, so Load has to supply both.
  std::string bare = "desk";
  ASSERT_TRUE(f.desk->Load(bare.data()));  // found along the snapshot path
  EXPECT_EQ(std::string(GetSnapFileName()), sysFile(f.snapDir + "/desk.snp"));
  ZoSimpleVek *ra = f.named("TreeA");
  ZoSimpleVek *rb = f.named("TreeB");
  ASSERT_NE(ra, nullptr);
  ASSERT_NE(rb, nullptr);
  ASSERT_EQ(ra->get_children()->length(), 1u);
  EXPECT_STREQ(ra->get_children()->at(0)->get_own_name(), "KidA");
  EXPECT_EQ(rb->get_view()->GetRegion()->X(), 250);
  ZoSimpleVek *ri = f.named("IconC");
  ASSERT_NE(ri, nullptr);
  auto *restoredIcon = dynamic_cast<ZoIconVek *>(ri);
  ASSERT_NE(restoredIcon, nullptr);
  ASSERT_NE(restoredIcon->get_vek(), nullptr);
  EXPECT_STREQ(restoredIcon->get_vek()->get_own_name(), "TreeC");
  unsigned short red = 0, green = 0, blue = 0;
  f.desk->GetBackground()->GetRGB(&red, &green, &blue);
  EXPECT_EQ(green, 128);
  EXPECT_EQ(blue, 255);
  EXPECT_EQ(f.desk->PasteMode(), 2);
  EXPECT_EQ(f.desk->UnconnectMsgMode(), 0);
  EXPECT_EQ(f.desk->RaiseMode(), 0);
  EXPECT_EQ(FrameCalls::attributes.x, 11);
  EXPECT_EQ(FrameCalls::attributes.width, 333u);
  EXPECT_EQ(FrameCalls::attributes.toolbar, 0);
  EXPECT_EQ(FrameCalls::attributes.viewScroll, 1);
  EXPECT_EQ(FrameCalls::attributes.input, 2);  // the input mode, and the focus mode with it
  EXPECT_EQ(FrameCalls::attributes.title, "Run title");

  // The restored desktop writes the same snapshot again.
  std::string again = sysFile(f.snapDir + "/again");
  ASSERT_TRUE(f.desk->snapshot(again.data()));
  // Equal bytes also cover the fields that have no check of their own above.
  EXPECT_EQ(readFile(f.snapDir + "/again.snp"), first);
}

TEST(Snapshot, AnEmptyDesktopEndsItsAttributesWithMinusNine) {
  SnapFixture f;
  f.useSnapshotPath();
  std::string name = sysFile(f.snapDir + "/empty");
  ASSERT_TRUE(f.desk->snapshot(name.data()));
  const std::string bytes = readFile(f.snapDir + "/empty.snp");
  // With no trees on the desk the file stops at this four-byte -9 and has no vek part.
  EXPECT_EQ(bytes.substr(bytes.size() - 4), le32(static_cast<std::uint32_t>(-9)));
  EXPECT_TRUE(f.desk->Load(name.data()));
}

// The native vek part of a snapshot: version, count and records.
std::string vekPart(const std::string &records, int count) {
  // The version stands both before and after the count. Integers here are four bytes wide, so the
  // records must come from a Writer of width 4.
  return str32("V41 L10S") + le32(static_cast<std::uint32_t>(count)) + str32("V41 L10S") + records;
}

TEST(Snapshot, OldFilesAndTheSearchOrder) {
  SnapFixture f;
  f.useSnapshotPath();
  // A 16-bit snapshot: a version record with 2-byte integers, then records.
  Writer w;
  w.width = 2;
  // After the version come tags with their values: 1 gives x as 5 and 2 gives y as 6. The value of
  // tag 17 is a single byte, so it is appended to out directly and not as a two-byte word.
  w.word(11).str("V41 L10S").word(1).word(5).word(2).word(6).word(17);
  w.out += '\0';
  w.word(-9);
  writeFile(f.snapDir + "/old.snp", w.out);
  std::string old = "old";
  ASSERT_TRUE(f.desk->Load(old.data()));
  EXPECT_EQ(FrameCalls::attributes.x, 5);
  EXPECT_EQ(FrameCalls::attributes.y, 6);
  EXPECT_EQ(f.desk->UnconnectMsgMode(), 0);

  // The run-time variant of a name is read first.
  Writer plain, variant;
  plain.word(11).str("V41 L10S").word(1).word(100).word(-9);
  // The two files differ only in x, so reading 200 shows that the .xnp file was taken.
  variant.word(11).str("V41 L10S").word(1).word(200).word(-9);
  writeFile(f.snapDir + "/both.snp", plain.out);
  writeFile(f.snapDir + "/both.xnp", variant.out);
  std::string both = "both";
  ASSERT_TRUE(f.desk->Load(both.data()));
  EXPECT_EQ(FrameCalls::attributes.x, 200);
}

TEST(Snapshot, IndexesOutOfRangeAreIgnored) {
  SnapFixture f;
  f.useSnapshotPath();
  Writer records;
  // A single record makes 0 the only index in range, so icon 50 points at nothing. The load must
  // go through and leave the vek without an icon.
  records.record("ZoSimpleVek", -1, -1, "Alone", 10, 10, /*icon=*/50);
  Writer w;
  // A 0 closes the attributes when a vek part follows, where -9 closes a file without one.
  w.word(11).str("V41 L10S").word(0);
  writeFile(f.snapDir + "/far.snp", w.out + vekPart(records.out, 1));
  std::string far = "far";
  ASSERT_TRUE(f.desk->Load(far.data()));
  ZoSimpleVek *alone = f.named("Alone");
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->get_icon(), nullptr);
}

// A vek whose own fields cannot be written.
class Unwritable : public ZoSimpleVek {
 protected:
  // A return of 0 reports failure, which the snapshot must pass on to its caller.
  char local_save(NxStorage *) override { return 0; }
};

TEST(Snapshot, AFailedWriteLeavesThePreviousSnapshot) {
  SnapFixture f;
  f.useSnapshotPath();
  makeVek(0, 0, 50, 50, "Fine")->show();
  std::string name = sysFile(f.snapDir + "/keep");
  ASSERT_TRUE(f.desk->snapshot(name.data()));
  const std::string before = readFile(f.snapDir + "/keep.snp");
  // The unwritable vek is added only after a good snapshot exists, so there is an earlier file to
  // compare with.
  makeVek<Unwritable>(60, 0, 50, 50, "Broken")->show();
  const std::size_t notices = f.notices.texts.size();
  EXPECT_FALSE(f.desk->snapshot(name.data()));
  EXPECT_GT(f.notices.texts.size(), notices);
  EXPECT_EQ(readFile(f.snapDir + "/keep.snp"), before);
  // This mode bit must be clear after a failed snapshot too, not only after one that succeeds.
  EXPECT_EQ(f.desk->CurrentMode() & 0x08, 0);
}

TEST(Snapshot, DamagedFilesFailAndAddNoVeks) {
  SnapFixture f;
  f.useSnapshotPath();
  makeVek(0, 0, 50, 50, "Only")->show();
  std::string name = sysFile(f.snapDir + "/good");
  ASSERT_TRUE(f.desk->snapshot(name.data()));
  const std::string good = readFile(f.snapDir + "/good.snp");
  const unsigned before = f.vekViewsOnDesk();
  // The length 4 is given explicitly because the literal holds zero bytes, at the first of which
  // the string would otherwise end. The third entry has an intact start followed by 99 where a tag
  // is expected.
  std::vector<std::string> bad = {"", std::string("\x0b\x00\x00\x00", 4), le32(11) + str32("V41 L10S") + le32(99)};
  // A cut at or beyond the end is brought back to size - 1, so none of these entries is the whole,
  // loadable file.
  for (std::size_t cut : {20u, 60u, 140u, 200u}) bad.push_back(good.substr(0, cut < good.size() ? cut : good.size() - 1));
  bad.push_back(good.substr(0, good.size() - 1));
  for (const std::string &b : bad) {
    writeFile(f.snapDir + "/bad.snp", b);
    std::string bare = "bad";
    EXPECT_FALSE(f.desk->Load(bare.data())) << b.size();
    f.settle();
    EXPECT_EQ(f.vekViewsOnDesk(), before) << b.size();
  }
  std::string missing;
  EXPECT_FALSE(f.desk->Load(missing.data()));
}

TEST(Snapshot, TheQuitQuestionAsksForAFileAndWritesIt) {
  SnapFixture f;
  f.useSnapshotPath();
  makeVek(0, 0, 50, 50, "Asked")->show();
  // This is the answer the file dialog gives when snapshot is called without a name; an empty one
  // counts as cancelled.
  FrameCalls::fileChosen = sysFile(f.snapDir + "/chosen.snp");
  const int shown = FrameCalls::fileDialogs;
  EXPECT_TRUE(f.desk->snapshot());
  EXPECT_EQ(FrameCalls::fileDialogs, shown + 1);
  EXPECT_TRUE(exists(f.snapDir + "/chosen.snp"));
  EXPECT_STREQ(NxFileSelectRecord()->filterName, "*.snp");
  EXPECT_STREQ(NxFileSelectRecord()->directory, sysFile(f.snapDir).c_str());
  // Cancelled: nothing is written.
  FrameCalls::fileChosen.clear();
  EXPECT_FALSE(f.desk->snapshot());
  FrameCalls::fileChosen.clear();
}

}  // namespace
