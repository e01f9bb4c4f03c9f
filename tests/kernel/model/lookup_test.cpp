// Finding by key and by name in large dictionaries and slot lists: the first
// entry of a key wins however entries came in or went out, and an entry
// given its key from outside is found.
#include "tests/kernel/model/support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

char *K(const std::string &s) { return const_cast<char *>(s.c_str()); }

double numberOf(ZoDictionaryValue *e) { return e ? *static_cast<double *>(e->get_value()) : -1; }

ZoDictionaryValue *entry(const char *key, double value) {
  auto *e = new ZoDictionaryValue;
  e->set(const_cast<char *>(key), &value, ZO_NUMBER);
  return e;
}

TEST(Lookup, FirstEntryOfAKeyInALargeDictionary) {
  ZoDictionary d;
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back("key" + std::to_string(i));
  for (int i = 0; i < 40; ++i) d.atPut(K(keys[i]), double(i));
  EXPECT_EQ(numberOf(d.at("key17")), 17);
  EXPECT_EQ(d.at("missing"), nullptr);

  // A second entry of a key, appended, stays behind the first.
  d.append(entry("key5", 100));
  EXPECT_EQ(numberOf(d.at("key5")), 5);
  // One put in front comes first; taken out again, the old first is back.
  d.cons(entry("key5", 200));
  EXPECT_EQ(numberOf(d.at("key5")), 200);
  EXPECT_TRUE(d.remove(0u));
  EXPECT_EQ(numberOf(d.at("key5")), 5);
  // Inserted between two entries of its key, and the first removed by key.
  EXPECT_TRUE(d.insert(10, entry("key5", 300)));
  EXPECT_EQ(numberOf(d.at("key5")), 5);
  EXPECT_TRUE(d.removeKey(K(keys[5])));
  EXPECT_EQ(numberOf(d.at("key5")), 300);
  EXPECT_TRUE(d.removeKey(K(keys[5])));
  EXPECT_EQ(numberOf(d.at("key5")), 100);
  EXPECT_TRUE(d.removeKey(K(keys[5])));
  EXPECT_EQ(d.at("key5"), nullptr);

  // An entry without a key, given one from outside after a lookup.
  auto *keyless = new ZoDictionaryValue;
  d.append(keyless);
  EXPECT_EQ(d.at("late"), nullptr);
  double seven = 7;
  keyless->set(const_cast<char *>("late"), &seven, ZO_NUMBER);
  EXPECT_EQ(numberOf(d.at("late")), 7);

  // Positions walked both ways agree with the keys.
  for (unsigned i = 0; i < d.length(); ++i) ASSERT_EQ(d.at(d.at(i)->get_key()), d.at(i)) << i;
  for (unsigned i = d.length(); i-- > 0;) ASSERT_EQ(d.at(d.at(i)->get_key()), d.at(i)) << i;

  // A copy compares equal in order and as a set, and set_dict renames keys.
  ZoDictionary *copy = d.copy();
  EXPECT_TRUE(EqualDictionaryOrdered(&d, copy));
  EXPECT_TRUE(d.equal(copy));
  ZoDictionary other;
  for (int i = 0; i < 20; ++i) other.atPut(K("other" + std::to_string(i)), double(i));
  EXPECT_TRUE(copy->set_dict(&other));
  EXPECT_EQ(copy->at("key1"), nullptr);
  EXPECT_EQ(numberOf(copy->at("other19")), 19);
  delete copy;
}

// Positions reached in any order after the order changed, and an entry
// replaced in its place: found there and by its new key, the old key gone.
TEST(Lookup, PositionsAndReplacedEntries) {
  ZoDictionary d;
  for (int i = 0; i < 100; ++i) d.atPut(K("k" + std::to_string(i)), double(i));
  EXPECT_EQ(numberOf(d.at(90u)), 90);
  EXPECT_EQ(numberOf(d.at(3u)), 3);
  EXPECT_EQ(numberOf(d.at("k42")), 42);
  EXPECT_TRUE(d.replace(42, entry("new", -1)));
  EXPECT_EQ(numberOf(d.at(42u)), -1);
  EXPECT_EQ(numberOf(d.at("new")), -1);
  EXPECT_EQ(d.at("k42"), nullptr);
  EXPECT_EQ(d.length(), 100u);
  ZoDictionary owner;  // frees the entry that found no place
  ZoDictionaryValue *spare = entry("spare", 5);
  EXPECT_FALSE(d.replace(100, spare));
  owner.append(spare);
  d.append(entry("k100", 100));
  EXPECT_EQ(numberOf(d.at(100u)), 100);
  EXPECT_TRUE(d.remove(0u));
  EXPECT_TRUE(d.insert(50, entry("mid", 7)));
  d.cons(entry("front", 8));
  std::vector<double> expected{8};
  for (int i = 1; i < 100; ++i) {
    if (i == 51) expected.push_back(7);
    expected.push_back(i == 42 ? -1 : i);
  }
  expected.push_back(100);
  ASSERT_EQ(d.length(), expected.size());
  for (unsigned i = d.length(); i-- > 0;) ASSERT_EQ(numberOf(d.at(i)), expected[i]) << i;
  for (unsigned i = 0; i < d.length(); i += 7) ASSERT_EQ(numberOf(d.at(i)), expected[i]) << i;
}

TEST(Lookup, FirstSlotOfANameWhileSlotsComeAndGo) {
  static char dup[] = "dup";
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("slot" + std::to_string(i));
  ZoSlotList list;
  std::vector<ZoSlot *> made;
  for (int i = 0; i < 30; ++i) {
    made.push_back(new ZoSlot(K(names[i]), ZO_NUMBER, nullptr, nullptr));
    list.append(made.back());
  }
  auto *second = new ZoSlot(dup, ZO_NUMBER, nullptr, nullptr);
  list.append(second);
  EXPECT_EQ(list.at("dup"), second);
  auto *first = new ZoSlot(dup, ZO_NUMBER, nullptr, nullptr);
  list.cons(first);
  EXPECT_EQ(list.index("dup"), 0);
  EXPECT_EQ(list.index("slot0"), 1);
  EXPECT_EQ(list.index("slot29"), 30);
  // Removed near the front and near the back: the others keep their names.
  delete list.remove(2u);  // slot1
  delete list.remove(28u);  // slot28
  EXPECT_EQ(list.index("slot1"), -1);
  EXPECT_EQ(list.index("slot28"), -1);
  EXPECT_EQ(list.index("slot2"), 2);
  EXPECT_EQ(list.index("slot29"), 28);
  for (unsigned i = 0; i < list.length(); ++i) ASSERT_EQ(list.index(list.at(i)->get_name()) >= 0, true);
  // The first of two names goes: the second is found where it stands now.
  delete list.remove("dup");
  EXPECT_EQ(list.at("dup"), second);
  EXPECT_EQ(list.index("dup"), int(list.length()) - 1);
  delete list.remove("dup");
  EXPECT_EQ(list.index("dup"), -1);
  EXPECT_EQ(list.index("slot0"), 0);
}

}  // namespace
