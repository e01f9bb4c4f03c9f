// The dictionary's operations, its native form and the model's record.
#include "tests/kernel/model/support.h"
#include "tests/kernel/save/save_support.h"

using namespace zotest;

namespace {

char *k(const char *s) { return const_cast<char *>(s); }

TEST(ZoDictionaryOps, InsertRemoveAndTypedPuts) {
  ZoDictionary d;
  EXPECT_TRUE(d.insert(5, new ZoDictionaryValue(k("a"), nullptr, 0)));  // into an empty one: anywhere
  d.atPut(k("b"), 2);
  ZoDictionaryValue refused;
  EXPECT_FALSE(d.insert(2, &refused));  // never appends
  auto *front = new ZoDictionaryValue;
  front->set(k("front"), nullptr, ZO_COMMAND);
  EXPECT_TRUE(d.insert(0, front));
  auto *middle = new ZoDictionaryValue;
  middle->set(k("middle"), nullptr, ZO_COMMAND);
  EXPECT_TRUE(d.insert(2, middle));
  ASSERT_EQ(d.length(), 4u);
  EXPECT_STREQ(d.at(0u)->get_key(), "front");
  EXPECT_STREQ(d.at(2u)->get_key(), "middle");
  EXPECT_STREQ(d.at(3u)->get_key(), "b");

  ZoDictionaryValue *b = d.atPut(k("b"), 1.5);  // another type: unchanged, still returned
  EXPECT_EQ(b->get_type(), ZO_INT);
  EXPECT_EQ(*static_cast<int *>(b->get_value()), 2);
  EXPECT_EQ(d.atPut(9u, 1), nullptr);
  d.atPut(3u, 7);
  EXPECT_EQ(*static_cast<int *>(d.at("b")->get_value()), 7);

  EXPECT_TRUE(d.removeKey(k("b")));  // the tail goes: appending must still link
  EXPECT_FALSE(d.removeKey(k("b")));
  d.atPut(k("c"), k("text"));
  EXPECT_STREQ(d.at(3u)->get_key(), "c");
  EXPECT_TRUE(d.remove(1));
  EXPECT_EQ(d.length(), 3u);
}

TEST(ZoDictionaryOps, MergeKeepsEntriesOfAnotherType) {
  ZoDictionary mine, theirs;
  mine.atPut(k("same"), 1);
  mine.atPut(k("other"), 1);
  theirs.atPut(k("same"), 5);
  theirs.atPut(k("other"), 2.5);
  theirs.atPut(k("new"), k("x"));
  EXPECT_TRUE(mine.merge_dict(&theirs));
  EXPECT_FALSE(mine.merge_dict(nullptr));
  EXPECT_EQ(*static_cast<int *>(mine.at("same")->get_value()), 5);
  EXPECT_EQ(mine.at("other")->get_type(), ZO_INT);
  EXPECT_STREQ(*static_cast<char **>(mine.at("new")->get_value()), "x");
  EXPECT_EQ(mine.length(), 3u);
}

TEST(ZoDictionaryOps, SharedEntriesNeitherFreeNorWriteWhatTheyBorrow) {
  // The lender's key and holder, on the stack: a free of either is a fault.
  char key[] = "n";
  int held = 1;
  for (bool bySetDict : {false, true}) {
    SCOPED_TRACE(bySetDict ? "set_dict" : "set");
    {
      ZoDictionary d;
      d.append(new ZoDictionaryValue(key, &held, ZO_INT));
      if (bySetDict) {
        ZoDictionary other;
        other.atPut(k("m"), 5);
        EXPECT_TRUE(d.set_dict(&other));
      } else {
        EXPECT_FALSE(d.at(0u)->set(k("other"), nullptr, ZO_INT));  // a refusal keeps the entry shared
        EXPECT_TRUE(d.at(0u)->get_IsShare());
        int five = 5;
        EXPECT_TRUE(d.at(0u)->set(key, &five, ZO_INT));
      }
      ZoDictionaryValue *e = d.at(0u);
      EXPECT_FALSE(e->get_IsShare());
      EXPECT_NE(e->get_key(), key);
      EXPECT_NE(e->get_value(), &held);
      EXPECT_EQ(*static_cast<int *>(e->get_value()), 5);
    }
    EXPECT_EQ(held, 1);
    EXPECT_STREQ(key, "n");
  }
}

TEST(ZoDictionarySave, NativeFormMeasuredAndReadBack) {
  ZoDictionary d;
  d.atPut(k("n"), 3);
  d.atPut(k("s"), k("ab"));
  ZoDictionary inner;
  inner.atPut(k("f"), char(1));
  d.atPut(k("in"), &inner);
  d.append(new ZoDictionaryValue);  // an empty entry: no key, type 0
  const std::string bytes = writtenBy([&](ZoSave &s) { return d.save(&s); });
  const std::string innerBytes = le32(1) + le32(ZO_BOOLEAN) + str32("f") + "\x01";
  EXPECT_EQ(bytes, le32(4) + le32(ZO_INT) + str32("n") + le32(3) + le32(ZO_STRING) + str32("s") + str32("ab") +
                       le32(ZO_DICTIONARY) + str32("in") + innerBytes + le32(0) + le32(0));
  EXPECT_EQ(d.saveLength(), -1);  // type 0 cannot be measured
  d.remove(3);
  EXPECT_EQ(static_cast<std::size_t>(d.saveLength()), bytes.size() - 8);

  ReadStream r(bytes);
  ZoDictionary back;
  ASSERT_TRUE(back.load(&r.in));
  EXPECT_EQ(writtenBy([&](ZoSave &s) { return back.save(&s); }), bytes);
  back.remove(3);
  EXPECT_TRUE(back.equal(&d));

  // A failing entry ends the load; the entries before it stay.
  ReadStream cut(bytes.substr(0, 4 + 4 + 6 + 4 + 4 + 6 + 2));
  ZoDictionary partial;
  EXPECT_FALSE(partial.load(&cut.in));
  EXPECT_EQ(partial.length(), 1u);
}

TEST(ZoDictionarySave, NestingBeyondAnyCompositionIsRefused) {
  // Each level: one entry, a dictionary under a null key (12 bytes).
  auto nested = [](int levels) {
    std::string bytes;
    for (int i = 0; i < levels; ++i) bytes += le32(1) + le32(ZO_DICTIONARY) + le32(0);
    return bytes + le32(0);
  };
  {
    ReadStream r(nested(50));
    ZoDictionary d;
    EXPECT_TRUE(d.load(&r.in));
  }
  ReadStream r(nested(100000));
  ZoDictionary d;
  EXPECT_FALSE(d.load(&r.in));
}

TEST(ZoModelSave, SlotBreaksRoundTrip) {
  TestModel model;
  ZoSimpleVek vek;
  vek.set_model(&model);
  model.get_slot(k("text"))->set_slot_break(1);
  model.get_slot(k("count"))->set_slot_break(1);
  const std::string bytes = writtenBy([&](ZoSave &s) { return model.save(&s); });
  EXPECT_EQ(bytes, le32(3) + le32(0xFFFFFFFF) + le32(2) + le32(1) + le32(ZO_STRING) + str32("text") + le32(1) +
                       le32(ZO_STRING) + str32("count") + le32(2) + le32(0) + le32(-4) + le32(-1) + le32(-3) +
                       le32(-1));

  TestModel other;
  ZoSimpleVek second;
  second.set_model(&other);
  // An unknown item before the end is passed over.
  std::string withExtra = bytes;
  withExtra.insert(withExtra.size() - 8, le32(9) + le32(ZO_INT) + le32(5));
  ReadStream r(withExtra);
  ASSERT_TRUE(other.load(&r.in));
  EXPECT_TRUE(other.get_slot(k("text"))->get_slot_break());
  EXPECT_TRUE(other.get_slot(k("count"))->get_slot_break());
  EXPECT_FALSE(other.get_slot(k("number"))->get_slot_break());
  EXPECT_EQ(writtenBy([&](ZoSave &s) { return other.save(&s); }), bytes);

  ReadStream cut(bytes.substr(0, bytes.size() - 4));
  EXPECT_FALSE(other.load(&cut.in));
}

}  // namespace
