// Tag lists: registration rules and both lookups.
#include "tests/kernel/save/save_support.h"

namespace {

char *k(const char *s) { return const_cast<char *>(s); }

TEST(ZoTagList, RegistrationAndLookups) {
  ZoTagList *tags = ZoNewTagList();
  EXPECT_EQ(tags->at(k("Pname"), k("ZoSimpleVek")), 0);  // empty list
  EXPECT_EQ(tags->at(-32761, k("ZoSimpleVek")), nullptr);
  EXPECT_TRUE(tags->entry(-32761, k("Pname"), k("ZoSimpleVek")));
  EXPECT_TRUE(tags->entry(-32756, k("Memo"), k("ZoSimpleVek")));
  EXPECT_TRUE(tags->entry(3, k("Three"), k("ZoSimpleVek")));
  EXPECT_FALSE(tags->entry(3, k("Again"), k("ZoSimpleVek")));   // same tag, same class
  EXPECT_FALSE(tags->entry(5, k("Memo"), k("ZoSimpleVek")));    // same name, same class
  EXPECT_TRUE(tags->entry(3, k("Three"), k("ZoIconVek")));      // a subclass may reuse both
  EXPECT_FALSE(tags->entry(0, k("Zero"), k("ZoSimpleVek")));
  EXPECT_FALSE(tags->entry(4, nullptr, k("ZoSimpleVek")));
  EXPECT_FALSE(tags->entry(4, k("Four"), nullptr));

  char *name = tags->at(-32761, k("ZoSimpleVek"));
  EXPECT_STREQ(name, "Pname");
  FreeString(&name);
  EXPECT_EQ(tags->at(k("Pname"), k("ZoSimpleVek")), -32761);
  EXPECT_EQ(tags->at(k("Pname"), k("ZoSimpleModel")), 0);
  EXPECT_EQ(tags->at(k("Pname"), nullptr), 0);
  EXPECT_EQ(tags->at(0, k("ZoSimpleVek")), nullptr);
  name = tags->at(3, k("ZoIconVek"));
  EXPECT_STREQ(name, "Three");
  FreeString(&name);
  delete tags;
}

TEST(ZoTagList, TableKeepsOneListPerClass) {
  ZoTagListTable table;
  EXPECT_FALSE(table.add("A", nullptr));
  ZoTagList *a = ZoNewTagList();
  ZoTagList *b = ZoNewTagList();
  EXPECT_TRUE(table.add("A", a));
  EXPECT_TRUE(table.add("B", b));
  EXPECT_EQ(table.find("A"), a);
  EXPECT_EQ(table.find("B"), b);
  EXPECT_EQ(table.find("C"), nullptr);
  EXPECT_EQ(table.find(nullptr), nullptr);
}

}  // namespace
