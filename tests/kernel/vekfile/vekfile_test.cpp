// Saving vek trees to files and loading them back: byte-identical round
// trips, the overwrite question and backups, old 16-bit files, and damaged
// files that must fail cleanly.
#include "kernel/model/ZoIdentify.h"
#include "kernel/services/ZoVekFileImpl.h"
#include "tests/kernel/model/support.h"
#include "tests/kernel/vekfile/vekfile_support.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxLineAttr.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zotest;

namespace {

// Saves vek trees to real files in a fixture's temporary home, loads them back, and compares the
// raw bytes or the rebuilt tree. Input comes either from live veks, written with saveFile, or from
// byte strings that Writer lays out by hand for old and damaged formats; both go back through
// loadFile. A VekFileFixture stands at the head of each test, because the desk, the home directory
// and the recorded notices belong to it. Tests that count views or notices settle the fixture
// after a load or a destroy, and clear the notices between cases, so that one case does not show
// up in the next.
std::string sys(const std::string &posix) { return systemPath(posix); }

// The local string exists because load takes a writable char pointer; it lives just for the call.
ZoSimpleVek *loadFile(const std::string &posix, char paste = 1) {
  std::string name = sys(posix);
  return load(name.data(), paste);
}

// With force at its default of 1 an existing file is replaced without a question; pass 0 to bring
// the overwrite question up.
char saveFile(ZoSimpleVek *vek, const std::string &posix, char force = 1) {
  std::string name = sys(posix);
  return vek->save(name.data(), force, ZO_NATIVE_WRITE);
}

// Takes the vek off its own model's dependents before deleting that model, so the model does not
// go while still listing it. The vek must be the sole user of its model and must not already share
// the other's, since the model is deleted outright.
void shareModel(ZoSimpleVek *vek, ZoSimpleVek *with) {
  ZoSimpleModel *own = vek->get_model();
  own->get_dependents()->remove(vek);
  delete own;
  vek->set_model(with->get_model());
}

// A composition with nesting, a shared model, an iconified vek with its
// icon, and every field of the record and of the view set away from its
// default.
ZoSimpleVek *composition() {
  // Five veks make five records. Paste order fixes the child order the tests index by: a is child
  // 0 of the root, c child 1 and the icon child 2. b gets no name, so its record exercises the
  // class default.
  ZoSimpleVek *root = makeVek(10, 10, 300, 250, "Root");
  ZoSimpleVek *a = makeVek(0, 0, 120, 100, "A");
  ZoSimpleVek *b = makeVek(0, 0, 40, 30);
  ZoSimpleVek *c = makeVek(0, 0, 60, 50, "C");
  auto *icon = makeVek<TestIcon>(0, 0, 32, 32, "Icon");
  EXPECT_TRUE(a->paste(root, 20, 20));
  EXPECT_TRUE(b->paste(a, 5, 6));
  EXPECT_TRUE(c->paste(root, 150, 30));
  EXPECT_TRUE(icon->paste(root, 200, 180));
  shareModel(c, a);
  // The link needs both directions: c has to know its icon and the icon has to know c. The loaded
  // tree is checked for both.
  iconify(c, icon);
  icon->standFor(c);
  ZoSimpleVekImpl *s = VekState::of(a);
  s->memo = NewString("a memo");
  s->paste_mode = 0;
  s->output_index = 2;
  s->autoconnect_vek_name = NewString("Target");
  s->autoconnect_slot_name = NewString("value");
  s->protect_autoconnect = 1;
  s->protection = 5;
  // 0x3f with bit 0x04 taken out gives 0x3b, a mix of set and clear bits, so a load that set or
  // cleared the whole group would show up in the second save.
  s->propagation_flags = 0x3f & ~0x04;
  s->link_level = 3;
  s->group_depth = 1;
  a->set_slotname(const_cast<char *>("NOTCONNECT"));
  VekState::of(c)->iconified = 1;
  NxColor green(0, 200, 40);
  a->get_view()->SetBackground(&green);
  a->get_view()->SetBorderWidth(3);
  a->get_view()->SetBorderType(NXBORDER_SOLID);
  a->get_view()->SetTransparentMode(1);
  root->show();
  return root;
}

TEST(VekFile, CompositionSavedLoadedAndSavedAgainIsByteIdentical) {
  VekFileFixture f;
  ZoSimpleVek *root = composition();
  const std::string file = f.home.file("comp.vek");
  // The second save carries the load path and identity that a loaded tree has.
  ASSERT_TRUE(saveFile(root, file));
  ASSERT_TRUE(saveFile(root, file));
  const std::string first = readFile(file);
  // Keeps the header check below from passing on a file that holds little more than a header.
  ASSERT_GT(first.size(), 100u);
  // The 17 bytes are 13 for the version string and 4 for the record count.
  EXPECT_EQ(first.substr(0, 17), str32("V41 L10S") + le32(5));

  ZoSimpleVek *loaded = loadFile(file);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(FrameCalls::progressShown, 0);  // shown for the five records, then hidden
  EXPECT_EQ(FrameCalls::progressSteps, 5);
  EXPECT_EQ(FrameCalls::progressStepped, 5);
  EXPECT_STREQ(loaded->get_own_name(), "Root");
  ASSERT_EQ(loaded->get_children()->length(), 3u);
  ZoSimpleVek *a = loaded->get_children()->at(0);
  ZoSimpleVek *c = loaded->get_children()->at(1);
  EXPECT_STREQ(a->get_own_name(), "A");
  EXPECT_EQ(a->get_children()->length(), 1u);
  EXPECT_STREQ(a->get_children()->at(0)->get_own_name(), "Vek");  // the class's default name
  // The same model object is expected, not an equal copy: c's record refers to a's model, and
  // loading has to join them again.
  EXPECT_EQ(c->get_model(), a->get_model());
  EXPECT_STREQ(c->get_icon()->get_class_name(), "ZoIconVek");
  EXPECT_EQ(c->get_icon()->get_vek(), c);
  EXPECT_STREQ(a->get_vek_memo(), "a memo");
  EXPECT_EQ(a->get_view()->GetBorderWidth(), 3);
  // View regions are in desk coordinates: the root's 10 plus the paste offset of 20 gives 30, on
  // both axes.
  EXPECT_EQ(a->get_view()->GetRegion()->X(), 30);
  EXPECT_EQ(a->get_view()->GetRegion()->Y(), 30);
  unsigned short red = 0, green = 0, blue = 0;
  a->get_view()->GetBackground()->GetRGB(&red, &green, &blue);
  EXPECT_EQ(green, 200);

  // Saving the loaded tree over its own file shows up fields that are saved but lost on loading,
  // including those not checked one by one above.
  ASSERT_TRUE(saveFile(loaded, file));
  EXPECT_EQ(readFile(file), first);
}

// A vek class whose own fields are one item of every value type, nested
// values and arrays among them, over a model with slot breaks.
class AllTypesVek : public ZoSimpleVek {
 public:
  // The values are picked to expose mix-ups: negative numbers for lost signs, and an unsigned
  // value above the signed 32-bit range.
  std::int32_t i = -7;
  std::int32_t l = 123456789;
  std::uint32_t u = 0xfedcba98u;
  char b = 1, ch = 'q';
  double d = 2.5;
  char *s = NewString("text");
  // Stays null on purpose: a null string has to come back as null and not as an empty one.
  char *none = nullptr;
  char *nameString = NewString("slot name");
  ZoDictionary *dict = nullptr;
  NxFont *font = new NxFont("Sans", 12, 1);
  NxColor *color = new NxColor(1, 2, 3);
  NxLineAttr *line = new NxLineAttr(2, static_cast<NXLINESTYLE>(1));
  NxRectangle *rect = new NxRectangle(1, 2, 30, 40);
  std::int32_t *ints = nullptr;
  char **strings = nullptr;

  // Fills the dictionary with a nested dictionary and a plain integer, and the string array with
  // one text and one null, so that nesting and null elements are both written.
  AllTypesVek() {
    dict = new ZoDictionary;
    ZoDictionary inner;
    inner.atPut(const_cast<char *>("deep"), 3.25);
    dict->atPut(const_cast<char *>("inner"), &inner);
    dict->atPut(const_cast<char *>("n"), 42);
    ints = new std::int32_t[3]{1, -2, 3};
    strings = new char *[2]{NewString("x"), nullptr};
  }
  ~AllTypesVek() override { clear(); }
  // Runs from local_load, to drop the constructor's values, and again from the destructor. The
  // pointers are therefore reset, and the string array is tested before it is indexed, as it may
  // still be null after a load that stopped early.
  void clear() {
    FreeString(&s), FreeString(&none), FreeString(&nameString);
    delete dict, delete font, delete color, delete line, delete rect;
    dict = nullptr, font = nullptr, color = nullptr, line = nullptr, rect = nullptr;
    delete[] ints;
    ints = nullptr;
    if (strings) FreeString(&strings[0]), FreeString(&strings[1]);
    delete[] strings;
    strings = nullptr;
  }

 protected:
  ZoSimpleModel *default_model() override { return new TestModel; }
  // Writes tags 1 to 16 in order, then the base class's part; the chain stops at the first write
  // that fails. Numbers and characters are passed by address, while strings, objects and arrays
  // are passed as the pointer itself. local_load must follow the same order, types and array
  // counts.
  char local_save(NxStorage *storage) override {
    auto *o = static_cast<ZoSave *>(storage);
    return o->VekWrite(&i, 1, ZO_INT) && o->VekWrite(&l, 2, ZO_LONG) && o->VekWrite(&u, 3, ZO_ULONG) &&
           o->VekWrite(&b, 4, ZO_BOOLEAN) && o->VekWrite(&ch, 5, ZO_CHAR) && o->VekWrite(&d, 6, ZO_NUMBER) &&
           o->VekWrite(s, 7, ZO_STRING) && o->VekWrite(none, 8, ZO_STRING) &&
           o->VekWrite(nameString, 9, ZO_SAVE_NAME) && o->VekWrite(dict, 10, ZO_DICTIONARY) &&
           o->VekWrite(font, 11, ZO_SAVE_FONT) && o->VekWrite(color, 12, ZO_SAVE_COLOR) &&
           o->VekWrite(line, 13, ZO_SAVE_LINEATTR) && o->VekWrite(rect, 14, ZO_SAVE_RECTANGLE) &&
           o->VekWrite(ints, 15, ZO_INT, 3u) && o->VekWrite(strings, 16, ZO_STRING, 2u) &&
           ZoSimpleVek::local_save(storage);
  }
  // Clears first, because the reads put new pointers into the fields and the constructor's values
  // would otherwise leak. A wrong tag or a failed read returns 0 at once, leaving the remaining
  // pointers null for the destructor.
  char local_load(NxStorage *storage) override {
    auto *in = static_cast<ZoSave *>(storage);
    clear();
    static const int types[] = {ZO_INT,        ZO_LONG,          ZO_ULONG,          ZO_BOOLEAN,    ZO_CHAR,
                                ZO_NUMBER,     ZO_STRING,        ZO_STRING,         ZO_SAVE_NAME,  ZO_DICTIONARY,
                                ZO_SAVE_FONT,  ZO_SAVE_COLOR,    ZO_SAVE_LINEATTR,  ZO_SAVE_RECTANGLE};
    // Runs parallel to types: index 6 is tag 7, a ZO_STRING read into s. For strings and objects
    // the entry is the address of the pointer, one level more than local_save passes, since the
    // read has to set the pointer.
    void *into[] = {&i, &l, &u, &b, &ch, &d, &s, &none, &nameString, &dict, &font, &color, &line, &rect};
    for (int k = 0; k < 14; ++k) {
      int tag = 0;
      if (!in->ClassTagRead(&tag) || tag != k + 1 || !in->VekRead(into[k], types[k])) return 0;
    }
    int tag = 0;
    // The element count is supplied here by the reader, so it has to match the 3 and, for the next
    // tag, the 2 that local_save wrote.
    if (!in->ClassTagRead(&tag) || tag != 15 || !in->VekRead(&ints, ZO_INT, 3u)) return 0;
    if (!in->ClassTagRead(&tag) || tag != 16 || !in->VekRead(&strings, ZO_STRING, 2u)) return 0;
    return ZoSimpleVek::local_load(storage);
  }
};

TEST(VekFile, RecordOfEveryValueTypeReadsBackAndWritesTheSameBytes) {
  VekFileFixture f;
  auto *vek = makeVek<AllTypesVek>(5, 5, 80, 60, "All");
  // Slots 0 and 4 get a break and slot 1 does not, so the checks below can tell a restored flag
  // from one that is set everywhere.
  vek->get_model()->get_slot_at(0)->set_slot_break(1);
  vek->get_model()->get_slot_at(4)->set_slot_break(1);
  const std::string bytes = writtenBy([&](ZoSave &o) { return save_vek_record(vek, &o, "V41 L10S") != 0; });

  ReadStream r(bytes);
  char *version = nullptr, *cls = nullptr;
  // The version and class strings stand ahead of the record proper and must be consumed before the
  // vek's own load can start.
  ASSERT_TRUE(load_string(&version, &r.in));
  ASSERT_TRUE(load_string(&cls, &r.in));
  EXPECT_STREQ(cls, "ZoSimpleVek");
  FreeString(&version), FreeString(&cls);
  // The record names ZoSimpleVek, as the test class does not supply a class name of its own, so
  // the test creates the matching object itself instead of going by that name.
  auto *back = new AllTypesVek;
  ASSERT_TRUE(back->load(&r.in));
  // Nothing may be left over: a load that stops short would make the next record in a real file
  // start at the wrong place.
  EXPECT_EQ(r.in.RemainingBytes(), 0u);
  EXPECT_EQ(back->i, -7);
  EXPECT_EQ(back->u, 0xfedcba98u);
  EXPECT_DOUBLE_EQ(back->d, 2.5);
  EXPECT_EQ(back->none, nullptr);
  EXPECT_STREQ(back->strings[0], "x");
  EXPECT_EQ(back->ints[1], -2);
  EXPECT_TRUE(back->get_model()->get_slot_at(4)->get_slot_break());
  EXPECT_FALSE(back->get_model()->get_slot_at(1)->get_slot_break());
  EXPECT_EQ(writtenBy([&](ZoSave &o) { return save_vek_record(back, &o, "V41 L10S") != 0; }), bytes);
  back->destroy();
  vek->destroy();
  f.settle();
}

TEST(VekFile, TagEntriesAndTheDefaultViewRecord) {
  VekFileFixture f;
  ZoTagList *tags = ZoNewTagList();
  ZoSimpleVek *vek = makeVek(3, 4, 50, 60);
  ASSERT_TRUE(ZoVekFileAccess::tagEntry(vek, tags));
  EXPECT_EQ(tags->at(const_cast<char *>("Pname"), const_cast<char *>("ZoSimpleVek")), -32761);
  // Lookup goes by field and class together: Pname is known for ZoSimpleVek, but the same name
  // under ZoSimpleModel gives 0.
  EXPECT_EQ(tags->at(const_cast<char *>("Pname"), const_cast<char *>("ZoSimpleModel")), 0);
  EXPECT_EQ(tags->at(const_cast<char *>("BreakSlotName"), const_cast<char *>("ZoSimpleModel")), -32753);
  // The reverse lookup, from number and class to name, hands back a string that is freed here.
  char *name = tags->at(-32765, const_cast<char *>("ZoSimpleVek"));
  EXPECT_STREQ(name, "HorizonVekID");
  FreeString(&name);
  EXPECT_FALSE(ZoVekFileAccess::tagEntry(vek, tags));  // the same fields twice
  delete tags;

  // Default border, not shown, opaque, grey: the geometry and an empty colour record.
  vek->set_border(1, static_cast<NXBORDERTYPE>(0));
  const std::string bytes = writtenBy([&](ZoSave &o) { return ZoVekFileAccess::viewSave(vek->get_view(), &o) != 0; });
  // 16 is the byte length of the four 4-byte values after it, the x, y, width and height given to
  // makeVek: 3, 4, 50 and 60. No border, visibility or transparency entry follows, because fields
  // at their defaults are left out.
  const std::string expected = le32(1) + le32(0xffffffffu) + le32(16) + le32(3) + le32(4) + le32(50) + le32(60) +
                               le32(6) + le32(0xfffffffeu) + le32(0xfffffffbu) + le32(0xffffffffu) +
                               le32(0xfffffffbu) + le32(0xffffffffu);
  EXPECT_EQ(bytes, expected);
}

// Has to be called before the save. The save blocks inside the message box's own event loop, and
// the zero timer fires in that loop, when the box is the active modal widget. If some other widget
// is active, or none, the check inside the lambda fails.
void answerNextQuestion(QMessageBox::StandardButton button) {
  QTimer::singleShot(0, [button] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(button), Qt::LeftButton);
  });
}

TEST(VekFile, SavingOverAFileAsksAndKeepsTheOldOneAsBackup) {
  VekFileFixture f;
  ZoSimpleVek *root = makeVek(10, 10, 100, 80, "First");
  // The name is given without an extension, and the file is expected under comp.vek.
  ASSERT_TRUE(saveFile(root, f.home.file("comp"), 0));  // no question for a new file
  const std::string file = f.home.file("comp.vek");
  ASSERT_TRUE(exists(file));
  const std::string old = readFile(file);
  // Renaming the root changes the saved bytes, so the old and the new file can be told apart.
  root->set_own_name(const_cast<char *>("Second"));

  // While the fixture's recorder is attached it takes the messages; without it the question
  // reaches the screen, where the timer can click it.
  Get_ErrMsg()->detach(&f.notices);  // the question is a real box
  // Answering No must leave the disk as it was: the save reports failure, the file keeps its bytes
  // and no backup appears.
  answerNextQuestion(QMessageBox::No);
  EXPECT_FALSE(saveFile(root, file, 0));
  EXPECT_EQ(readFile(file), old);
  EXPECT_FALSE(exists(f.home.file("comp.bak")));

  answerNextQuestion(QMessageBox::Yes);
  EXPECT_TRUE(saveFile(root, file, 0));
  Get_ErrMsg()->attach(&f.notices);
  // After Yes the previous contents live on under .bak, and the temporary .$$$ name used on the
  // way is gone.
  EXPECT_EQ(readFile(f.home.file("comp.bak")), old);
  EXPECT_NE(readFile(file), old);
  EXPECT_FALSE(exists(f.home.file("comp.$$$")));
  EXPECT_STREQ(root->get_load_path(), sys(file).c_str());
}

TEST(VekFile, NoBackupOptionRemovesTheTemporaryName) {
  VekFileFixture f({"-nobackup"});
  ZoSimpleVek *root = makeVek(10, 10, 100, 80, "First");
  const std::string file = f.home.file("comp.vek");
  ASSERT_TRUE(saveFile(root, file));
  // The first save has no old file to move aside; this second one does, and is the one that could
  // leave a .bak or .$$$ behind.
  ASSERT_TRUE(saveFile(root, file));
  EXPECT_FALSE(exists(f.home.file("comp.bak")));
  EXPECT_FALSE(exists(f.home.file("comp.$$$")));
  EXPECT_TRUE(exists(file));
}

// Writes a large record and then fails, or refuses the save outright.
class FailingVek : public ZoSimpleVek {
 public:
  bool refuse = false;
  // Vetoes the save alone, and just when refuse is set, so creating the vek and its other
  // operations go ahead as usual.
  char pre_userhooks(ZOOPERATIONTYPE code, void *) override { return !(refuse && code == ZOOP_SAVE); }

 protected:
  // Writes 70000 bytes before reporting failure, so that part of the output has already gone to
  // disk and has to be undone. The result of the write is ignored, as the save fails either way.
  char local_save(NxStorage *storage) override {
    std::string big(70000, 'z');
    static_cast<ZoSave *>(storage)->VekWrite(big.data(), 1, static_cast<ULONG>(big.size()));
    return 0;
  }
};

TEST(VekFile, AFailedSaveLeavesTheOldFileInPlace) {
  VekFileFixture f;
  const std::string file = f.home.file("comp.vek");
  ZoSimpleVek *good = makeVek(10, 10, 100, 80, "Good");
  ASSERT_TRUE(saveFile(good, file));
  const std::string old = readFile(file);
  // Covers two points of failure: in the middle of writing, when a new file has been started, and
  // at the hook, before the record is written. Both must end with the old file byte for byte in
  // place.
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refused" : "failed after a full block");
    auto *bad = makeVek<FailingVek>(10, 10, 100, 80, "Bad");
    bad->refuse = refuse;
    f.notices.texts.clear();
    EXPECT_FALSE(saveFile(bad, file));
    EXPECT_EQ(readFile(file), old);
    EXPECT_FALSE(exists(f.home.file("comp.$$$")));
    EXPECT_FALSE(exists(f.home.file("comp.bak")));
    // Without an old file nothing is left behind.
    EXPECT_FALSE(saveFile(bad, f.home.file("new.vek")));
    EXPECT_FALSE(exists(f.home.file("new.vek")));
    // Two saves have failed by now and the notices were not cleared in between, so the first entry
    // is the one about this file.
    if (!refuse) EXPECT_EQ(f.notices.texts.front(), "write " + sys(file));
  }
}

// Old files made here byte by byte, as the earlier releases wrote them.
TEST(VekFile, OldVersionsLoad) {
  VekFileFixture f;
  {
    SCOPED_TRACE("16-bit V10 L11S, a record per version string");
    // The scope and the Writer's own width are both 2, so the integers laid out below take two
    // bytes.
    WidthScope width(2);
    Writer w;
    w.width = 2;
    w.str("V10 L11S").record("ZoSimpleVek", -1, -1, "Old", 10, 20);
    // The arguments after the class name are the parent's record index, the index of a vek whose
    // model is shared, the name and the position. Parent 0 is the root and -1 means none. The
    // position is in desk coordinates: 15 comes back as 15, not as the root's 10 plus 15.
    w.str("V10 L11S").record("ZoSimpleVek", 0, -1, "Kid", 15, 30);
    writeFile(f.home.file("old16.vek"), w.out);
    ZoSimpleVek *root = loadFile(f.home.file("old16.vek"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ZoSave::GetIntegerWidth(), 2);
    EXPECT_STREQ(root->get_own_name(), "Old");
    EXPECT_EQ(root->get_view()->GetRegion()->Y(), 20);
    ASSERT_EQ(root->get_children()->length(), 1u);
    ZoSimpleVek *kid = root->get_children()->at(0);
    EXPECT_STREQ(kid->get_own_name(), "Kid");
    EXPECT_EQ(kid->get_view()->GetRegion()->X(), 15);
    EXPECT_EQ(kid->get_view()->GetRegion()->Width(), 50u);
  }
  // Both files ask for vek 1 to share the model of vek 0. V40 L10S honours that, giving one model
  // with two dependents; in V00 L20 the index has no effect and the model keeps one.
  for (const char *version : {"V00 L20", "V40 L10S"}) {
    SCOPED_TRACE(version);
    const bool counted = std::string(version) == "V40 L10S";
    Writer w;
    w.str(version);
    // The newer layout has a record count after the file's version string and then the first
    // record's version string; the older one goes straight into the first record.
    if (counted) w.word(2).str(version);
    w.record("ZoSimpleVek", -1, -1, "One", 0, 0).str(version).record("ZoSimpleVek", -1, 0, "Two", 60, 0);
    writeFile(f.home.file("shared.vek"), w.out);
    ZoSimpleVek *one = loadFile(f.home.file("shared.vek"));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(ZoSave::GetIntegerWidth(), 4);
    ZoSimpleModel *m = one->get_model();
    // Files before the shared models gave each vek its own.
    EXPECT_EQ(m->get_dependents()->length(), counted ? 2u : 1u);
  }
}

TEST(VekFile, DamagedFilesFailCleanlyAndTheDeskKeepsWhatItHad) {
  VekFileFixture f;
  // Stays on the desk throughout, so a count of one view means that the failed load left nothing
  // behind and took nothing away.
  makeVek(300, 200, 20, 20, "Kept")->show();
  const std::string file = f.home.file("bad.vek");
  const std::string good = [&] {
    Writer w;
    w.str("V41 L10S").word(2).str("V41 L10S").record("ZoSimpleVek", -1, -1, "R", 0, 0);
    w.str("V41 L10S").record("ZoSimpleVek", 0, 0, "K", 5, 5);
    return w.out;
  }();
  // Writes one record whatever count says, so a count of 3 makes a file that promises two records
  // more than it holds.
  auto withRecords = [](std::int32_t count, const std::string &cls, std::int32_t parent = -1,
                        std::int32_t shared = -1) {
    Writer w;
    w.str("V41 L10S").word(count).str("V41 L10S").record(cls, parent, shared, "R", 0, 0);
    return w.out;
  };
  // Damage has different outcomes. Missing records after a good one still give a tree plus a
  // notice, and out-of-range indices such as parent 7 and model 9 are dropped silently. A bad
  // header, class or geometry fails the load: x 0x7ffffff0 plus the width of 50 would pass the
  // largest 32-bit integer.
  struct Case {
    const char *what;
    std::string bytes;
    unsigned veks;  // loaded veks; 0 for a failed load
    std::string notice;
  } cases[] = {
      {"empty", "", 0, "records missing"},
      {"wrong magic", le32(12) + "NOT A VEK FILE" + std::string(30, 'x'), 0, "not a vek file " + sys(file)},
      {"random", std::string("\x13\x37\xde\xad\xbe\xef\x01\x02", 8) + std::string(40, '\xa5'), 0,
       "not a vek file " + sys(file)},
      {"unknown version", Writer{}.str("V99 L9X").out + std::string(40, '\0'), 0, "unknown version"},
      {"old layout", Writer{}.str("V10 L11P").word(1).out + std::string(40, '\0'), 0, "old layout " + sys(file)},
      {"unknown class", withRecords(1, "NoSuchVek"), 0, "class NoSuchVek"},
      {"class name of 129 bytes", withRecords(1, std::string(129, 'C')), 0, "class "},
      {"count promises more records", withRecords(3, "ZoSimpleVek") + Writer{}.str("V41 L10S").out + "\x01", 1,
       "records missing"},
      {"parent and shared model out of range", withRecords(1, "ZoSimpleVek", 7, 9), 1, ""},
      {"geometry beyond any desk",
       Writer{}.str("V41 L10S").word(1).str("V41 L10S").record("ZoSimpleVek", -1, -1, "R", 0x7ffffff0, 0).out, 0,
       "record ZoSimpleVek"},
      {"a record cut short", good.substr(0, good.size() - 3), 0, "record ZoSimpleVek"},
      {"a string longer than the file", Writer{}.str("V41 L10S").word(1).out + le32(0x7ffffff0) + std::string(40, 'n'), 0,
       "records missing"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(file, c.bytes);
    f.notices.texts.clear();
    ZoSimpleVek *root = loadFile(file);
    f.settle();
    EXPECT_EQ(root != nullptr, c.veks > 0);
    if (c.notice.empty()) EXPECT_TRUE(f.notices.texts.empty());
    else ASSERT_EQ(f.notices.texts, std::vector<std::string>{c.notice});
    // One view for the kept vek, plus one when a root was loaded.
    EXPECT_EQ(f.vekViewsOnDesk(), 1u + (root ? 1u : 0u));
    if (root) {
      // The case with parent 7 must come back as a top-level vek, not attached to something else.
      EXPECT_EQ(root->get_parent(), nullptr);
      root->destroy();
      f.settle();
    }
  }
  // Two veks that claim one icon: the first keeps it.
  {
    // Record 1 is the icon; S (record 2) and T (record 3) both name it in their last argument. As
    // R's children they are I, S and T at 0, 1 and 2, which is how they are looked up below.
    Writer w;
    w.str("V41 L10S").word(4).str("V41 L10S").record("ZoSimpleVek", -1, -1, "R", 0, 0);
    w.str("V41 L10S").record("ZoIconVek", 0, -1, "I", 5, 5).str("V41 L10S").record("ZoSimpleVek", 0, -1, "S", 9, 9, 1);
    w.str("V41 L10S").record("ZoSimpleVek", 0, -1, "T", 9, 9, 1);
    writeFile(file, w.out);
    ZoSimpleVek *root = loadFile(file);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->get_children()->length(), 3u);
    ZoSimpleVek *s = root->get_children()->at(1);
    ASSERT_NE(s->get_icon(), nullptr);
    EXPECT_EQ(s->get_icon()->get_vek(), s);
    EXPECT_EQ(root->get_children()->at(2)->get_icon(), nullptr);
    root->destroy();
    f.settle();
  }
  // Every cut of a good file loads it whole or fails with nothing left.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    writeFile(file, good.substr(0, cut));
    f.notices.texts.clear();
    ZoSimpleVek *root = loadFile(file);
    f.settle();
    EXPECT_EQ(f.vekViewsOnDesk(), 1u + (root ? 1u : 0u)) << cut;
    if (root) root->destroy(), f.settle();
  }
}

// A border type no release wrote (read as 4294967294) is drawn solid.
TEST(VekFile, ABorderTypeOutOfRangeReadsAsSolid) {
  VekFileFixture f;
  const std::string file = f.home.file("border.vek");
  // -2 and 3 lie outside the known types and must read as solid; 2 is a valid type and must
  // survive as sunken, which shows that the fallback does not catch good values.
  for (std::int32_t type : {-2, 3, 2}) {
    SCOPED_TRACE(type);
    Writer w;
    // The record is spelt out field by field here because the border type word has to be set.
    w.str("V41 L10S").word(1).str("V41 L10S").str("ZoSimpleVek").ints(1, {-1, -1, -1}).word(4).word(4).str("R");
    w.cls(8).ints(1, {0, 0, 50, 40}).word(9).word(5).word(type).cls(6).end(-5).end(-5);
    w.cls(15).word(2).word(0).end(-4).end(-3).cls(14).end(-2).end(-1);
    writeFile(file, w.out);
    ZoSimpleVek *root = loadFile(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->get_view()->GetBorderType(), type == 2 ? NXBORDER_SUNKEN : NXBORDER_SOLID);
    root->destroy();
    f.settle();
  }
}

// Icons standing for icons: a ring is a damaged file; a long chain loads and
// is destroyed without the stack growing with it.
TEST(VekFile, IconRingsAreRefusedAndLongIconChainsAreDestroyed) {
  VekFileFixture f;
  makeVek(300, 200, 20, 20, "Kept")->show();
  const std::string file = f.home.file("icons.vek");
  for (int ring : {1, 2, 3}) {
    SCOPED_TRACE(ring);
    Writer w;
    w.str("V41 L10S").word(ring + 1).str("V41 L10S").record("ZoSimpleVek", -1, -1, "R", 0, 0);
    // Each icon names the next one as its own icon and the last names the first: for a ring of 3
    // that is 1 to 2, 2 to 3 and 3 to 1. Record 0 is the root, which is outside the ring.
    for (int i = 1; i <= ring; ++i)
      w.str("V41 L10S").record("ZoIconVek", 0, -1, "I", 5, 5, i == ring ? 1 : i + 1);
    writeFile(file, w.out);
    f.notices.texts.clear();
    ZoSimpleVek *root = loadFile(file);
    f.settle();
    // A ring of one is the icon naming itself, which is dropped as an index.
    if (ring == 1) {
      ASSERT_NE(root, nullptr);
      root->destroy();
      f.settle();
      continue;
    }
    // A ring refuses the whole file, including the root that is not part of it, and the veks made
    // so far must be gone from the desk.
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(f.notices.texts, std::vector<std::string>{"records missing"});
    EXPECT_EQ(f.vekViewsOnDesk(), 1u);
  }
  constexpr int kChain = 100000;
  Writer w;
  w.str("V41 L10S").word(kChain + 1).str("V41 L10S").record("ZoSimpleVek", -1, -1, "R", 0, 0, 1);
  // The root names icon 1, icon i names i + 1, and the last has -1 to end the chain. These icons
  // have no parent, so they hang together by the icon links alone.
  for (int i = 1; i <= kChain; ++i)
    w.str("V41 L10S").record("ZoIconVek", -1, -1, "I", 5, 5, i < kChain ? i + 1 : -1);
  writeFile(file, w.out);
  f.notices.texts.clear();
  ZoSimpleVek *root = loadFile(file);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->get_icon(), nullptr);
  EXPECT_NE(root->get_icon()->get_icon(), nullptr);
  root->destroy();
  f.settle();
  EXPECT_EQ(f.vekViewsOnDesk(), 1u);
}

TEST(VekFile, RuntimeModeReadsTheXVariant) {
  VekFileFixture f;
  // In this mode a request for r.vek is answered from the r.xek beside it. The two files differ in
  // the vek's name, which tells which one was read.
  f.env()->SetRunTimeMode(1);
  Writer plain, variant;
  plain.str("V41 L10S").word(1).str("V41 L10S").record("ZoSimpleVek", -1, -1, "Plain", 0, 0);
  variant.str("V41 L10S").word(1).str("V41 L10S").record("ZoSimpleVek", -1, -1, "Variant", 0, 0);
  writeFile(f.home.file("r.vek"), plain.out);
  writeFile(f.home.file("r.xek"), variant.out);
  ZoSimpleVek *root = loadFile(f.home.file("r.vek"));
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->get_own_name(), "Variant");
  f.env()->SetRunTimeMode(0);
}

}  // namespace

namespace {

TEST(VekFile, LoadTimingLogOnTheOptionsDrive) {
  zotest::TempDir logDir;
  // Maps the drive letter t, named by the -counttime option, to the log directory. The directory
  // and the variable are set up before the fixture that receives the option, and outlive it.
  zotest::EnvScope drive("ZO_DRIVE_T", logDir.path().c_str());
  VekFileFixture f({"-counttime", "t"});
  ZoSimpleVek *root = makeVek(10, 10, 100, 80, "Timed");
  const std::string file = f.home.file("timed.vek");
  ASSERT_TRUE(saveFile(root, file));
  ASSERT_NE(loadFile(file), nullptr);
  ZoCountLoadTime() = 0;
  const std::string log = readFile(logDir.file("vekload.tim"));
  // The times vary from run to run, so the checks look for the path, the headings, the rulers and
  // the CRLF line ends around them.
  EXPECT_NE(log.find(sys(file) + "  "), std::string::npos) << log;
  EXPECT_NE(log.find("\r\n------------------\r\nLOAD       "), std::string::npos) << log;
  EXPECT_NE(log.find("------------------\r\nTOTAL      "), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 4), "\r\n\r\n");
}

}  // namespace

namespace {

// The test plug-in's meter: a vek whose model has one number slot, "level",
// which is also its output.
ZoSimpleVek *meter(ZoDeskTop *desk, int x, int y, unsigned w, unsigned h) {
  // Returns null when the class manager does not know the plug-in's class, which is why the caller
  // asserts on the first meter.
  ZoClass *cls = desk->get_classmanager()->ClassAt("ZoTestMeter", ZO_VEKCLASS);
  auto *v = cls ? static_cast<ZoSimpleVek *>(cls->CreateInstance()) : nullptr;
  if (!v) return nullptr;
  NxRectangle area(x, y, w, h);
  v->create(nullptr, &area, 1, NXBORDER_SOLID);
  return v;
}

// Reads the slot through an untyped pointer, so it is valid just for veks whose level slot holds a
// double.
double level(ZoSimpleVek *v) { return *static_cast<double *>(v->get_model()->get_value(const_cast<char *>("level"))); }
void setLevel(ZoSimpleVek *v, double x) { v->get_model()->set_value(const_cast<char *>("level"), &x); }

TEST(VekFile, ConnectionsSurviveSavingAndLoading) {
  VekFileFixture f({"-ZOVEKLIBPATH", systemPath(ZO_TEST_PLUGIN_DIR)});
  // Ties the class name to its library, and has to be in place before the first meter asks for the
  // class.
  writeFile(f.home.file("nametab.lst"), "ZoTestMeter \"TestMeter\"\n");
  // top <- child (its parent's level), and grandchild connected past its
  // parent to top's level (link level 1).
  ZoSimpleVek *top = meter(f.desk, 10, 10, 200, 150);
  ASSERT_NE(top, nullptr);
  ZoSimpleVek *child = meter(f.desk, 0, 0, 100, 80);
  ZoSimpleVek *grand = meter(f.desk, 0, 0, 40, 30);
  ASSERT_TRUE(child->paste(top, 10, 10));
  ASSERT_TRUE(grand->paste(child, 5, 5));
  // The connections come after both pastes, when top is already an ancestor of both. Child links
  // to its direct parent; grand skips one vek, which gives it link level 1.
  ASSERT_TRUE(child->connect(top, const_cast<char *>("level")));
  ASSERT_TRUE(grand->connect(top, const_cast<char *>("level")));
  top->show();
  const std::string file = f.home.file("linked.vek");
  ASSERT_TRUE(saveFile(top, file));
  // The original is gone before the load, so links found afterwards cannot lead into the old tree.
  top->destroy();
  f.settle();

  ZoSimpleVek *loaded = loadFile(file);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->get_children()->length(), 1u);
  ZoSimpleVek *c = loaded->get_children()->at(0);
  ASSERT_EQ(c->get_children()->length(), 1u);
  ZoSimpleVek *g = c->get_children()->at(0);
  EXPECT_EQ(c->get_datalink_parent(), loaded);
  EXPECT_EQ(g->get_datalink_parent(), loaded);
  EXPECT_EQ(VekState::of(g)->link_level, 1);
  // Both links are listed at the top's slot, the grandchild's included, though it is not a direct
  // child.
  ZoVekList *fed = loaded->get_datalink_children(const_cast<char *>("level"));
  ASSERT_NE(fed, nullptr);
  EXPECT_EQ(fed->length(), 2u);
  // Down from the top, and up from the grandchild and on down again.
  setLevel(loaded, 5);
  EXPECT_EQ(level(c), 5);
  EXPECT_EQ(level(g), 5);
  // Setting the grandchild sends 8 up to the top, and from there down to the child, which is not
  // linked to the grandchild directly.
  setLevel(g, 8);
  EXPECT_EQ(level(loaded), 8);
  EXPECT_EQ(level(c), 8);
  loaded->destroy();
  f.settle();
}

// A chain of records deeper than a paste may go: the veks that cannot be
// placed are freed and the user is told.
TEST(VekFile, ChainsDeeperThanThePasteLimitLoadWhatFitsAndSaySo) {
  VekFileFixture f;
  const int n = 60;
  Writer w;
  w.str("V41 L10S").word(n).str("V41 L10S");
  // Each record names the one before it as parent, and the first gets -1. Its version string is
  // already written above, so the loop adds one from the second record on.
  for (int i = 0; i < n; ++i) {
    if (i) w.str("V41 L10S");
    w.record("ZoSimpleVek", i - 1, -1, "V" + std::to_string(i), 0, 0);
  }
  const std::string file = f.home.file("deep.vek");
  writeFile(file, w.out);
  ZoSimpleVek *root = loadFile(file);
  ASSERT_NE(root, nullptr);
  f.settle();
  EXPECT_EQ(f.notices.texts, std::vector<std::string>{"records missing"});
  // Counts the root as 1 and follows the first child down. The bounds below show that the chain
  // was cut, without tying the test to the exact limit.
  int depth = 1;
  for (ZoSimpleVek *v = root; v->get_children()->length(); v = v->get_children()->at(0)) ++depth;
  EXPECT_GE(depth, 30);
  EXPECT_LT(depth, n);
  EXPECT_EQ(f.vekViewsOnDesk(), 1u);
  root->destroy();
  f.settle();
}

}  // namespace

namespace {

TEST(VekFile, TheFileIdentityCarriesTheVeksOwnId) {
  VekFileFixture f;
  ZoSimpleVek *v = makeVek(0, 0, 20, 20, "V");
  ZoIdentify *file = ZoVekFileAccess::fileIdentity(v);
  ASSERT_NE(file, nullptr);
  // The upper half of the vek's creation ID has to appear as the lower half of the file's: a
  // creation ID of 0x00120034 means 0x0012 there.
  EXPECT_EQ(file->GetVekID() & 0xFFFFu, v->GetCreateVekID() >> 16);
  v->destroy();
  f.settle();
}

// A view record that fails part way keeps the fields read before the fault.
TEST(VekFile, AViewRecordCutShortKeepsWhatWasRead) {
  VekFileFixture f;
  ZoSimpleVek *from = makeVek(0, 0, 40, 30, "From");
  // Width and transparency are moved off their defaults, since default values would not be written
  // and there would be nothing to keep.
  from->get_view()->SetBorderWidth(4);
  from->get_view()->SetTransparentMode(1);
  const std::string bytes = writtenBy([&](ZoSave &s) { return ZoVekFileAccess::viewSave(from->get_view(), &s); });
  ZoSimpleVek *to = makeVek(0, 0, 40, 30, "To");
  // Confirms the starting width, so that the 4 found after the failed load can have come from the
  // record alone.
  ASSERT_EQ(to->get_view()->GetBorderWidth(), 1);
  // Dropping the last 10 bytes cuts the record after the border width but before its end, so the
  // load reports failure with that field already applied.
  ReadStream cut(bytes.substr(0, bytes.size() - 10));
  EXPECT_FALSE(ZoVekFileAccess::viewLoad(to->get_view(), &cut.in));
  EXPECT_EQ(to->get_view()->GetBorderWidth(), 4);
  ReadStream whole(bytes);
  ZoSimpleVek *again = makeVek(0, 0, 40, 30, "Again");
  EXPECT_TRUE(ZoVekFileAccess::viewLoad(again->get_view(), &whole.in));
  EXPECT_EQ(again->get_view()->GetBorderWidth(), 4);
  EXPECT_TRUE(again->get_view()->GetTransparentMode());
  for (ZoSimpleVek *v : {from, to, again}) v->destroy();
  f.settle();
}

}  // namespace
