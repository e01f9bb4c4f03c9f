// Vek trees in the common format: a composition of every value type saved,
// loaded and saved again, a file written by hand from the format's rules,
// the names file, and damaged files that must fail cleanly.
#include "kernel/model/ZoIdentify.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoCommonRecord.h"
#include "tests/kernel/vekfile/vekfile_support.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxFont.h"

#include <gtest/gtest.h>

using namespace zotest;

namespace {

// Where two texts first differ, with some context; empty when they are equal.
std::string firstDifference(const std::string &a, const std::string &b) {
  // Equal texts give an empty string, which is what callers compare against. The files compared
  // here can run past 70,000 characters, so a failure shows at most 80 characters of each text
  // instead of the whole.
  if (a == b) return "";
  // The scan stops at the first unequal character or at the end of the shorter text, so i is at
  // most the size of either.
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // Because from never exceeds i, it lies within both strings and substr does not throw. With i at
  // 100 the excerpts start at 60; with i at 12 they start at 0.
  const std::size_t from = i < 40 ? 0 : i - 40;
  return "at " + std::to_string(i) + ": [" + a.substr(from, 80) + "] vs [" + b.substr(from, 80) + "]";
}

constexpr const char *kJapaneseName = "\x93\xfa\x96\x7b\x8c\xea";  // three kanji in Shift-JIS

struct PcfFixture : VekFileFixture {
  // The plugin directory is handed to the base as an option because the base constructor runs
  // setUp before this body is entered.
  PcfFixture() : VekFileFixture({"-ZOVEKLIBPATH", systemPath(ZO_TEST_PLUGIN_DIR)}) {
    writeFile(home.file("nametab.lst"), "ZoTestAllTypes \"TestMeter\" \"All\"\nTestPoint \"TestMeter\" \"Point\"\n"
                                        "ZoTestMeter \"TestMeter\" \"Meter\"\n");
    ZoSetCommonFormatTime(1767225600);  // a fixed clock: the header's time stamp is the same each save
    ZoSetCommonFormatDpi(96);
  }
  // Time and dpi are set through free functions and are not held in the fixture, so the fixed
  // values would carry over into later tests unless both are put back to 0.
  ~PcfFixture() {
    ZoSetCommonFormatTime(0);
    ZoSetCommonFormatDpi(0);
  }
  // Looks the class up by name and lets it create the instance, so the test needs no declaration
  // of the plugin class. A class that is not found is reported and gives null. EXPECT is used
  // because ASSERT cannot stand in a function that returns a value; callers check the result
  // before they use it.
  ZoSimpleVek *plugin(const char *cls, int x, int y, unsigned w, unsigned h, const char *name) {
    ZoClass *c = desk->get_classmanager()->ClassAt(cls, ZO_VEKCLASS);
    EXPECT_NE(c, nullptr);
    auto *v = c ? static_cast<ZoSimpleVek *>(c->CreateInstance()) : nullptr;
    NxRectangle area(x, y, w, h);
    if (v) v->create(const_cast<char *>(name), &area, 1, NXBORDER_SOLID);
    return v;
  }
  // ZoSimpleVek::save takes a writable character pointer, so the converted path is kept in a local
  // string for the length of the call.
  char save(ZoSimpleVek *vek, const std::string &posix) {
    std::string name = systemPath(posix);
    return vek->save(name.data(), 1, ZO_COMMON_WRITE);
  }
  ZoSimpleVek *loadFile(const std::string &posix) {
    std::string name = systemPath(posix);
    return load(name.data(), 1);
  }
};

TEST(CommonFormatFile, EveryValueTypeRoundTripsByteIdentical) {
  PcfFixture f;
  ZoSimpleVek *root = makeVek(10, 10, 300, 250, "Root");
  ZoSimpleVek *all = f.plugin("ZoTestAllTypes", 0, 0, 120, 100, kJapaneseName);
  ASSERT_NE(all, nullptr);
  ZoSimpleVek *plain = makeVek(0, 0, 40, 30, "Plain");
  // Root is at x 10, the plugin vek goes to 20 inside it and Plain to 5 inside that. Plain
  // therefore lies at 10 + 20 + 5 = 35 on the desk, the value checked after loading.
  ASSERT_TRUE(all->paste(root, 20, 20));
  ASSERT_TRUE(plain->paste(all, 5, 6));
  ZoSimpleVekImpl *s = VekState::of(plain);
  s->memo = NewString("a memo with % and \"");
  s->protection = 5;
  // 0x3f & ~0x24 is 0x1b: bits 2 and 5 are off and the other four are on, so a load that treats
  // all six flags alike is caught.
  s->propagation_flags = 0x3f & ~0x24;
  s->link_level = 3;
  NxColor green(0, 200, 40);
  plain->get_view()->SetBackground(&green);
  plain->get_view()->SetBorderWidth(3);
  plain->get_view()->SetTransparentMode(1);
  root->show();

  const std::string file = f.home.file("comp.pcf");
  ASSERT_TRUE(f.save(root, file));
  ASSERT_TRUE(f.save(root, file));  // now with the load path and identity of a saved tree
  // The reference text comes from the second save, because the loaded tree has a load path and an
  // identity too.
  const std::string first = readFile(file);
  ASSERT_GT(first.size(), 70000u);
  EXPECT_EQ(first.substr(0, 31), "\"Vekmosaicworks CommonFormatab\"");
  // The signature takes 31 bytes and the language field 16, so the record count starts at byte 47.
  // Root, the plugin vek and Plain make 3.
  EXPECT_EQ(first.substr(47, 8), "00000003");
  EXPECT_NE(first.find(std::string("\"ZoSimpleVek:Pname\"\"") + kJapaneseName + "\""), std::string::npos);
  EXPECT_EQ(readFile(f.home.file("comp.inf")), "\"TargetVek\"\"TargetVek\"\n");

  ZoSimpleVek *loaded = f.loadFile(file);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(VekState::of(loaded)->common_format, 1);
  ASSERT_NE(VekState::of(loaded)->file_identify, nullptr);
  EXPECT_EQ(VekState::of(loaded)->file_identify->GetVekID(), VekState::of(root)->file_identify->GetVekID());
  EXPECT_STREQ(VekState::of(loaded)->load_path, VekState::of(root)->load_path);
  EXPECT_STREQ(loaded->get_own_name(), "Root");
  ASSERT_EQ(loaded->get_children()->length(), 1u);
  ZoSimpleVek *a = loaded->get_children()->at(0);
  EXPECT_STREQ(a->get_class_name(), "ZoTestAllTypes");
  EXPECT_STREQ(a->get_own_name(), kJapaneseName);
  ASSERT_EQ(a->get_children()->length(), 1u);
  ZoSimpleVek *p = a->get_children()->at(0);
  EXPECT_STREQ(p->get_vek_memo(), "a memo with % and \"");
  EXPECT_EQ(VekState::of(p)->propagation_flags & 0x3f, 0x3f & ~0x24);
  EXPECT_EQ(VekState::of(p)->link_level, 3);
  EXPECT_EQ(VekState::of(p)->protection, 5u);
  EXPECT_EQ(p->get_view()->GetBorderWidth(), 3);
  EXPECT_TRUE(p->get_view()->GetTransparentMode());
  EXPECT_EQ(p->get_view()->GetRegion()->X(), 35);
  unsigned short red = 0, green2 = 0, blue = 0;
  p->get_view()->GetBackground()->GetRGB(&red, &green2, &blue);
  EXPECT_EQ(green2, 200);

  // The loaded tree writes the same text again, the 70,000-character string,
  // the object values and the font size among it.
  ASSERT_TRUE(f.save(loaded, file));
  // The same path, clock and dpi are in force as for the first text, so none of them can account
  // for a difference.
  EXPECT_EQ(firstDifference(readFile(file), first), "");
}

// The header for two records, written from the format's rules.
std::string header(const char *count) {
  // Fields stand at fixed places, so count must be eight characters long: 31 bytes of signature
  // and 16 of language put it at 47, and the version follows at 55. With the closing exclamation
  // mark and line feed the header is 185 bytes.
  return std::string("\"Vekmosaicworks CommonFormatab\"") + "ENGLISH         " + count + "V41 L10S        " +
         std::string(44, ' ') + "260101120000" + std::string(56, ' ') + "!\n";
}

// The name is quoted here, but memo is inserted as it stands: the caller passes a plain 0, or a
// string it has already quoted and escaped.
std::string simpleSection(const char *name, const char *memo) {
  const std::string zero(24, '0');
  std::string s = ":\n\"ZoSimpleVek:HorizonVekID\"ffffffff\n\"ZoSimpleVek:IDaa\"00000000\n";
  s += std::string("\"ZoSimpleVek:Pname\"\"") + name + "\"\n";
  for (const char *r : {"X_ratio", "Y_ratio", "Width_ratio", "Height_ratio"})
    s += std::string("\"ZoSimpleVek:") + r + "\"" + zero + "\n";
  s += std::string("\"ZoSimpleVek:Memo\"") + memo + "\n\"ZoSimpleVek:PateAndConnect\"1\n";
  s += "\"ZoSimpleVek:AutoConnectVekName\"0\n\"ZoSimpleVek:AutoConnectOwnName\"0\n";
  s += "\"ZoSimpleVek:AutoConnectSlotName\"0\n\"ZoSimpleVek:AutoConnectProtect\"0\n:\n";
  return s;
}

std::string goldenFile(bool crlf) {
  std::string text = header("00000002");
  // Root at (10, 20), 200 x 150, border 1, shown, red, opaque.
  text += "\"ZoSimpleVek\"0000ffffffffffff0000" "333" "0" "0" "0" "0000";
  // Position and size are four hex digits each: 000a, 0014, 00c8 and 0096 are 10, 20, 200 and 150.
  text += "000a001400c80096" "01" "00" "1" "1" "ff0000" "00" "00000000;\n";
  text += ":\n\"ZoSimpleModel:BreakSlotNameNum\"00000000\n:\n;\n";
  text += simpleSection("Root", "0") + ";\n";
  text += "!\n";
  // Its child at (15, 25), 40 x 30, with a memo holding escapes; no propagation flags.
  text += "\"ZoSimpleVek\"000100000000ffff0002" "000" "\"NOTCONNECT\"" "0" "0" "0001";
  // 000f and 0019 are the desk position 15, 25 and not offsets from the root, which would put the
  // child at 25, 45 after loading.
  text += "000f0019001e0014" "02" "01" "1" "1" "00c000" "ff" "00000007;\n";
  // The model section is empty because the child's third four-digit field, 0000, names record 0 as
  // the one whose model it shares.
  text += ":\n:\n;\n";
  // Inside a quoted string %% stands for one percent sign and %" for a quote, so this memo loads
  // as 50% "off".
  text += simpleSection("Child", "\"50%% %\"off%\"\"") + ";\n";
  if (crlf) {
    std::string withCr;
    // Every line feed gains a carriage return, the header's own included, and the loader must
    // still build the same tree.
    for (char c : text) {
      if (c == '\n') withCr += '\r';
      withCr += c;
    }
    return withCr;
  }
  return text;
}

TEST(CommonFormatFile, AFileWrittenFromTheRulesLoadsToItsTree) {
  for (bool crlf : {false, true}) {
    SCOPED_TRACE(crlf ? "CR LF" : "LF");
    // A new fixture for each pass keeps the first pass's tree off the second pass's desk.
    PcfFixture f;
    const std::string file = f.home.file("golden.pcf");
    writeFile(file, goldenFile(crlf));
    ZoSimpleVek *root = f.loadFile(file);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->get_own_name(), "Root");
    EXPECT_EQ(root->get_view()->GetRegion()->X(), 10);
    EXPECT_EQ(root->get_view()->GetRegion()->Height(), 150u);
    unsigned short red = 0, green = 0, blue = 0;
    root->get_view()->GetBackground()->GetRGB(&red, &green, &blue);
    EXPECT_EQ(red, 255);
    EXPECT_TRUE(root->get_view()->Shown());
    ASSERT_EQ(root->get_children()->length(), 1u);
    ZoSimpleVek *child = root->get_children()->at(0);
    EXPECT_STREQ(child->get_own_name(), "Child");
    EXPECT_STREQ(child->get_vek_memo(), "50% \"off\"");
    EXPECT_EQ(child->get_model(), root->get_model());  // the shared model of record 0
    EXPECT_EQ(child->get_view()->GetRegion()->X(), 15);
    EXPECT_EQ(child->get_view()->GetRegion()->Y(), 25);
    EXPECT_EQ(child->get_view()->GetBorderWidth(), 2);
    EXPECT_TRUE(child->get_view()->GetTransparentMode());
    EXPECT_EQ(VekState::of(child)->protection, 7u);
    EXPECT_EQ(VekState::of(child)->link_level, 2);
    EXPECT_EQ(VekState::of(child)->propagation_flags & 0x3f, 0);
    EXPECT_STREQ(VekState::of(child)->slot_name, "NOTCONNECT");
  }
}

TEST(CommonFormatFile, DamagedFilesFailAndTheDeskKeepsWhatItHad) {
  PcfFixture f;
  ZoSimpleVek *kept = makeVek(0, 0, 30, 30, "Kept");
  kept->show();
  const unsigned before = f.vekViewsOnDesk();
  const std::string good = goldenFile(false);
  std::vector<std::string> bad;
  // The cuts fall inside the signature, one byte short of the 185-byte header, and inside the
  // records. The last one leaves the text ending on the colon that closes the final section. The
  // list type is spelled out because int literals and a size_t in one braced list do not deduce to
  // a common type.
  for (std::size_t cut : std::initializer_list<std::size_t>{10, 184, 200, 260, 400, 600, 800, 1000, good.size() - 3})
    bad.push_back(good.substr(0, cut));
  std::string wrongLabel = good;
  // Both labels are 16 characters, so nothing after them shifts and the label is the only damage.
  wrongLabel.replace(wrongLabel.find("ZoSimpleVek:Memo"), 16, "ZoSimpleVek:Nope");
  bad.push_back(wrongLabel);
  std::string wrongClass = good;
  // With its quotes the pattern matches a class name but not a label such as "ZoSimpleVek:Memo".
  // The last match is the child's, so the load fails after a sound root record and must still
  // leave nothing of it on the desk.
  wrongClass.replace(wrongClass.rfind("\"ZoSimpleVek\""), 13, "\"ZoNoSuchVek\"");
  bad.push_back(wrongClass);
  std::string wrongVersion = good;
  wrongVersion.replace(55, 8, "V99 L99X");
  bad.push_back(wrongVersion);
  // The header promises one record, but the string opened here is not closed in 200,000
  // characters.
  std::string hugeString = header("00000001") + "\"" + std::string(200000, 'x');
  bad.push_back(hugeString);
  const std::string file = f.home.file("bad.pcf");
  for (const std::string &b : bad) {
    writeFile(file, b);
    const std::size_t notices = f.notices.texts.size();
    EXPECT_EQ(f.loadFile(file), nullptr) << b.size();
    EXPECT_GT(f.notices.texts.size(), notices) << b.size();
    // Views of veks given up by the load may go only once the desk has handled its messages, so
    // the count is taken after settling.
    f.settle();
    EXPECT_EQ(f.vekViewsOnDesk(), before) << b.size();
  }
}

// A null parent gives null, so lookups can be chained: a missing holder shows up as a missing
// Tail. The first child with the name is returned.
ZoSimpleVek *childNamed(ZoSimpleVek *parent, const char *name) {
  ZoVekList *children = parent ? parent->get_children() : nullptr;
  for (unsigned i = 0; children && i < children->length(); ++i)
    if (CompareStringA(children->at(i)->get_own_name(), name)) return children->at(i);
  return nullptr;
}

// Records are numbered in four hex digits: a tree of more veks than they can
// number is refused, and the old file stays, rather than written with links
// that name other veks. The links of the last vek that fits read back; a file
// with a record past the limit is damaged.
TEST(CommonFormatFile, TreesBeyondTheRecordNumbersAreRefused) {
  struct Case {
    std::size_t veks;
    bool saved;
  };
  for (const Case c : {Case{kCommonRecordLimit, true}, Case{kCommonRecordLimit + 1, false}}) {
    SCOPED_TRACE(c.veks);
    PcfFixture f;
    const std::string file = f.home.file("big.pcf");
    ZoSimpleVek *old = makeVek(0, 0, 30, 30, "Old");
    ASSERT_TRUE(f.save(old, file));
    const std::string oldText = readFile(file);
    // In the save order: the root, plain fillers, a holder, and its two
    // children last: Tail connected across the holder to the root's slot,
    // and Twin, a shared copy of Tail; Root and Tail are meters.
    ZoSimpleVek *root = f.plugin("ZoTestMeter", 0, 0, 400, 300, "Root");
    ASSERT_NE(root, nullptr);
    // Root, Holder, Tail and Twin make four, so veks - 4 fillers are added; i + 4 avoids an
    // unsigned subtraction. Records are numbered from 0: at the limit the fillers are 1 to 7ffc,
    // Holder is 7ffd, Tail 7ffe and Twin 7fff. Positions repeat after 90 columns and 70 rows, so
    // the farthest filler ends at 360, 280, inside the root's 400 by 300.
    for (std::size_t i = 0; i + 4 < c.veks; ++i)
      ASSERT_TRUE(makeVek(0, 0, 4, 4)->paste(root, static_cast<int>(i % 90) * 4, static_cast<int>(i / 90 % 70) * 4));
    ZoSimpleVek *holder = makeVek(0, 0, 60, 40, "Holder");
    ASSERT_TRUE(holder->paste(root, 300, 200));
    ZoSimpleVek *tail = f.plugin("ZoTestMeter", 0, 0, 10, 10, "Tail");
    ASSERT_NE(tail, nullptr);
    ASSERT_TRUE(tail->paste(holder, 2, 2));
    ASSERT_TRUE(tail->connect(root, const_cast<char *>("level")));
    ZoSimpleVek *twin = tail->shared_copy();
    ASSERT_NE(twin, nullptr);
    twin->set_own_name(const_cast<char *>("Twin"));
    ASSERT_TRUE(twin->paste(holder, 20, 2));
    ASSERT_EQ(twin->get_model(), tail->get_model());

    f.notices.texts.clear();
    const char saved = f.save(root, file);
    if (!c.saved) {
      EXPECT_FALSE(saved);
      EXPECT_EQ(f.notices.texts, std::vector<std::string>{"write " + systemPath(file)});
      EXPECT_EQ(readFile(file), oldText);
      EXPECT_FALSE(exists(f.home.file("big.$$$")));
      EXPECT_FALSE(exists(f.home.file("big.inf")));
      // The file still holds the old tree here, so the checks on the big tree below do not apply.
      continue;
    }
    ASSERT_TRUE(saved);
    const std::string text = readFile(file);
    // A line with nothing but an exclamation mark separates records, so what follows the last such
    // line is the last record. The header's mark does not match, since it follows spaces.
    const std::string last = text.substr(text.rfind("\n!\n") + 3);
    // Twin is the record numbered 7fff, sharing Tail's model of 7ffe.
    EXPECT_EQ(last.substr(0, 29), "\"ZoSimpleVek\"7fff7ffd7ffeffff");
    ZoSimpleVek *loaded = f.loadFile(file);
    ASSERT_NE(loaded, nullptr);
    // The root's direct children are the veks - 4 fillers and Holder, which makes veks - 3; Tail
    // and Twin are one level further down.
    EXPECT_EQ(loaded->get_children()->length(), c.veks - 3);
    ZoSimpleVek *holderBack = childNamed(loaded, "Holder");
    ZoSimpleVek *tailBack = childNamed(holderBack, "Tail"), *twinBack = childNamed(holderBack, "Twin");
    ASSERT_NE(tailBack, nullptr);
    ASSERT_NE(twinBack, nullptr);
    EXPECT_EQ(tailBack->get_datalink_parent(), loaded);
    EXPECT_EQ(twinBack->get_model(), tailBack->get_model());
    // A level set on the root reaches both.
    double level = 7;
    ASSERT_TRUE(loaded->get_model()->set_value(const_cast<char *>("level"), &level));
    EXPECT_EQ(*static_cast<double *>(twinBack->get_model()->get_value(const_cast<char *>("level"))), 7);

    // One record more than the numbers name: damaged, and the desk keeps
    // what it had.
    f.settle();
    const unsigned before = f.vekViewsOnDesk();
    // A separator and a copy of the last record put one more record at position 8000 in hex, just
    // past 7fff, while the count in the header stays as it was.
    writeFile(file, text + "!\n" + last);
    f.notices.texts.clear();
    EXPECT_EQ(f.loadFile(file), nullptr);
    EXPECT_EQ(f.notices.texts, std::vector<std::string>{"records missing"});
    f.settle();
    EXPECT_EQ(f.vekViewsOnDesk(), before);
  }
}

TEST(CommonFormatFile, VeksInMemoryInEitherFormat) {
  PcfFixture f;
  ZoSimpleVek *root = makeVek(10, 10, 100, 80, "Mem");
  ZoSimpleVek *child = makeVek(0, 0, 20, 20, "Kid");
  ASSERT_TRUE(child->paste(root, 5, 5));
  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    SCOPED_TRACE(mode);
    ULONG length = 0;
    // The image comes back as an array that the caller frees with delete[], and its size comes
    // back through the first argument. memoryload needs that same size.
    char *image = root->save(&length, 0, mode);
    ASSERT_NE(image, nullptr);
    ZoSimpleVek *back = memoryload(image, length, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->get_own_name(), "Mem");
    ASSERT_EQ(back->get_children()->length(), 1u);
    EXPECT_STREQ(back->get_children()->at(0)->get_own_name(), "Kid");
    ULONG again = 0;
    char *second = back->save(&again, 0, mode);
    ASSERT_NE(second, nullptr);
    // Only the common format is held to identical bytes on the second save; the native image is
    // checked by the tree it loads to.
    if (mode == ZO_COMMON_WRITE) EXPECT_EQ(std::string(second, again), std::string(image, length));
    delete[] image;
    delete[] second;
  }
  char junk[40] = "neither format, long enough to be read";
  EXPECT_EQ(memoryload(junk, sizeof junk, 1), nullptr);
  EXPECT_EQ(memoryload(junk, 5, 1), nullptr);
}

}  // namespace
