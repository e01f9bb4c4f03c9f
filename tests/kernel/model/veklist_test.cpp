#include "tests/kernel/model/support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zotest::paste;
using zotest::TestIcon;

std::vector<ZoSimpleVek *> contents(ZoVekList &l) {
  std::vector<ZoSimpleVek *> out;
  l.head();
  while (ZoSimpleVek *v = l.next()) out.push_back(v);
  return out;
}

struct Veks {
  ZoSimpleVek a, b, c, d;
};

TEST(ZoVekList, HeadThenNextStartsAtTheFirstVek) {
  Veks v;
  ZoVekList l;
  EXPECT_EQ(l.head(), nullptr);
  EXPECT_EQ(l.next(), nullptr);
  l.append(&v.a);
  l.append(&v.b);
  l.cons(&v.c);
  EXPECT_EQ(l.head(), &v.c);
  EXPECT_EQ(l.next(), &v.c);  // not the second
  EXPECT_EQ(l.next(), &v.a);
  EXPECT_EQ(l.next(), &v.b);
  EXPECT_EQ(l.next(), nullptr);
  EXPECT_EQ(l.tail(), &v.b);
  EXPECT_EQ(l.before(), &v.b);
  EXPECT_EQ(l.before(), &v.a);
  EXPECT_EQ(l.before(), &v.c);
  EXPECT_EQ(l.before(), nullptr);
  EXPECT_EQ(l.length(), 3u);
  EXPECT_FALSE(l.append(nullptr));
  EXPECT_FALSE(l.cons(nullptr));
}

TEST(ZoVekList, InsertAfterFirstOccurrenceOrAppend) {
  Veks v;
  ZoVekList l;
  l.append(&v.a);
  l.append(&v.b);
  l.append(&v.a);
  EXPECT_TRUE(l.insert(&v.c, &v.a));  // after the first a
  EXPECT_TRUE(l.insert(&v.d, nullptr));
  ZoSimpleVek absent;
  EXPECT_TRUE(l.insert(&v.b, &absent));
  EXPECT_FALSE(l.insert(nullptr, &v.a));
  EXPECT_EQ(contents(l), (std::vector<ZoSimpleVek *>{&v.a, &v.c, &v.b, &v.a, &v.d, &v.b}));
  EXPECT_EQ(l.index(&v.a), 0);
  EXPECT_EQ(l.index(&v.d), 4);
  EXPECT_EQ(l.index(&absent), -1);
  EXPECT_EQ(l.index(nullptr), -1);
}

TEST(ZoVekList, AtByIndex) {
  Veks v;
  ZoVekList l;
  EXPECT_EQ(l.at(-1), nullptr);
  l.append(&v.a);
  l.append(&v.b);
  EXPECT_EQ(l.at(0), &v.a);
  EXPECT_EQ(l.at(1), &v.b);
  EXPECT_EQ(l.at(2), nullptr);  // index equal to the count
  EXPECT_EQ(l.at(-5), &v.a);
}

TEST(ZoVekList, RemovingDuringAWalkKeepsTheWalkGoing) {
  Veks v;
  ZoVekList l;
  for (ZoSimpleVek *x : {&v.a, &v.b, &v.c, &v.d}) l.append(x);
  std::vector<ZoSimpleVek *> seen;
  l.head();
  while (ZoSimpleVek *x = l.next()) {
    seen.push_back(x);
    if (x == &v.b) l.remove(&v.b);  // the vek just returned
  }
  EXPECT_EQ(seen, (std::vector<ZoSimpleVek *>{&v.a, &v.b, &v.c, &v.d}));

  // Removing the vek under the cursor moves the cursor on, in the walk's direction.
  l.head();
  l.next();  // a; the cursor is on c
  l.remove(&v.c);
  EXPECT_EQ(l.next(), &v.d);
  l.append(&v.c);  // a, d, c
  l.tail();
  l.before();  // c; the cursor is on d
  l.remove(&v.d);
  EXPECT_EQ(l.before(), &v.a);
  EXPECT_EQ(l.before(), nullptr);
}

TEST(ZoVekList, RemoveAndClear) {
  Veks v;
  ZoVekList l;
  EXPECT_FALSE(l.clear());
  EXPECT_FALSE(l.remove(&v.a));
  l.append(&v.a);
  l.append(&v.b);
  l.append(&v.a);
  EXPECT_FALSE(l.remove(nullptr));
  EXPECT_TRUE(l.remove(&v.a));  // the first occurrence
  EXPECT_EQ(contents(l), (std::vector<ZoSimpleVek *>{&v.b, &v.a}));
  EXPECT_TRUE(l.remove(&v.b));
  EXPECT_TRUE(l.remove(&v.a));
  EXPECT_EQ(l.length(), 0u);
  EXPECT_EQ(l.head(), nullptr);
  EXPECT_EQ(l.tail(), nullptr);
  l.append(&v.c);  // an emptied list links again
  EXPECT_EQ(l.head(), &v.c);
  EXPECT_TRUE(l.clear());
  EXPECT_EQ(l.length(), 0u);
  EXPECT_EQ(l.next(), nullptr);
}

// The list keeps one node within itself; nodes freed and made again in any
// order keep the links right in both directions.
TEST(ZoVekList, NodesFreedAndMadeAgainKeepTheOrder) {
  Veks v;
  ZoVekList l;
  l.append(&v.a);
  l.append(&v.b);
  l.append(&v.c);
  EXPECT_TRUE(l.remove(&v.a));
  l.append(&v.d);
  l.cons(&v.a);
  EXPECT_EQ(contents(l), (std::vector<ZoSimpleVek *>{&v.a, &v.b, &v.c, &v.d}));
  std::vector<ZoSimpleVek *> backward;
  l.tail();
  while (ZoSimpleVek *x = l.before()) backward.push_back(x);
  EXPECT_EQ(backward, (std::vector<ZoSimpleVek *>{&v.d, &v.c, &v.b, &v.a}));
  EXPECT_EQ(l.at(3), &v.d);
  EXPECT_TRUE(l.remove(&v.c));
  EXPECT_TRUE(l.remove(&v.d));
  l.insert(&v.c, &v.a);
  EXPECT_EQ(contents(l), (std::vector<ZoSimpleVek *>{&v.a, &v.c, &v.b}));
  EXPECT_EQ(l.index(&v.b), 2);
  EXPECT_TRUE(l.clear());
  l.append(&v.d);
  l.append(&v.a);
  EXPECT_EQ(contents(l), (std::vector<ZoSimpleVek *>{&v.d, &v.a}));
}

TEST(ZoVekManager, ManagedAndSelectedLists) {
  Veks v;
  ZoVekManager m;
  ASSERT_NE(m.getUndoBuffer(), nullptr);
  EXPECT_TRUE(m.manageVek(&v.a));
  EXPECT_TRUE(m.addSelection(&v.b));
  EXPECT_TRUE(m.addSelection(&v.c));
  EXPECT_FALSE(m.manageVek(nullptr));
  EXPECT_EQ(m.managedVeks()->length(), 1u);
  EXPECT_EQ(contents(*m.getSelectionVeks()), (std::vector<ZoSimpleVek *>{&v.b, &v.c}));
  EXPECT_TRUE(m.removeSelection(&v.b));
  EXPECT_FALSE(m.removeSelection(&v.b));
  EXPECT_TRUE(m.unmanageVek(&v.a));
  EXPECT_FALSE(m.unmanageVek(&v.a));
}

// root -> A -> (B, C): the tree index is the pre-order position.
struct Tree {
  ZoSimpleVek root, a, b, c;
  Tree() {
    paste(&a, &root);
    paste(&b, &a);
    paste(&c, &a);
  }
};

TEST(ZoTreeIndex, PreOrderFromTheRoot) {
  Tree t;
  const std::pair<ZoSimpleVek *, int> cases[] = {{&t.root, 0}, {&t.a, 1}, {&t.b, 2}, {&t.c, 3}};
  for (auto [vek, index] : cases) {
    EXPECT_EQ(ZoSimpleVek::GetID(&t.root, vek), index);
    EXPECT_EQ(ZoSimpleVek::GetVek(&t.root, index), vek);
  }
  ZoSimpleVek outside;
  EXPECT_EQ(ZoSimpleVek::GetID(&t.root, &outside), -1);
  EXPECT_EQ(ZoSimpleVek::GetID(nullptr, &t.a), -1);
  EXPECT_EQ(ZoSimpleVek::GetVek(&t.root, 4), nullptr);
  EXPECT_EQ(ZoSimpleVek::GetVek(&t.root, -1), nullptr);
  EXPECT_EQ(ZoSimpleVek::GetID(&t.a, &t.c), 2);  // counted from any root
}

TEST(ZoTreeIndex, IconsContinueIntoTheChildrenOfWhatTheyStandFor) {
  for (const char *className : {"ZoIconVek", "ZoDynamicLoadVek"}) {
    SCOPED_TRACE(className);
    // root -> (icon, d); icon stands for s, s -> (x, y); s itself is not numbered.
    ZoSimpleVek root, d, s, x, y;
    TestIcon icon(className);
    paste(&icon, &root);
    paste(&d, &root);
    paste(&x, &s);
    paste(&y, &s);
    icon.standFor(&s);
    EXPECT_EQ(ZoSimpleVek::GetID(&root, &icon), 1);
    EXPECT_EQ(ZoSimpleVek::GetID(&root, &x), 2);
    EXPECT_EQ(ZoSimpleVek::GetID(&root, &y), 3);
    EXPECT_EQ(ZoSimpleVek::GetID(&root, &d), 4);
    EXPECT_EQ(ZoSimpleVek::GetID(&root, &s), -1);
    EXPECT_EQ(ZoSimpleVek::GetVek(&root, 3), &y);
    icon.standFor(nullptr);  // nothing below the icon
    EXPECT_EQ(ZoSimpleVek::GetID(&root, &d), 2);
  }
  // An anchor is walked like a plain vek: its own children count.
  ZoSimpleVek root, child, s, x;
  TestIcon anchor("ZoAnchorVek");
  paste(&anchor, &root);
  paste(&child, &anchor);
  paste(&x, &s);
  anchor.standFor(&s);
  EXPECT_EQ(ZoSimpleVek::GetID(&root, &child), 2);
  EXPECT_EQ(ZoSimpleVek::GetID(&root, &x), -1);
}

TEST(ZoTreeWalks, CollectSubtreeTakesIconsAndWhatTheyStandFor) {
  Tree t;
  TestIcon icon;
  ZoSimpleVek represented, underRepresented;
  zotest::iconify(&t.b, &icon);  // b's icon
  paste(&underRepresented, &represented);
  icon.standFor(&represented);
  ZoVekList list;
  list.append(&t.c);  // already in the list: skipped, and so not entered
  collect_subtree(&t.a, &list);
  EXPECT_EQ(contents(list),
            (std::vector<ZoSimpleVek *>{&t.c, &t.a, &t.b, &icon, &represented, &underRepresented}));
  collect_subtree(nullptr, &list);
  EXPECT_EQ(list.length(), 6u);
}

TEST(ZoTreeWalks, CollectAncestorsFollowsParentsAndIcons) {
  Tree t;
  ZoSimpleVek desk;
  TestIcon icon;
  paste(&icon, &desk);
  zotest::iconify(&t.b, &icon);
  ZoVekList list;
  collect_ancestors(&t.b, &list);
  EXPECT_EQ(contents(list), (std::vector<ZoSimpleVek *>{&t.b, &t.a, &t.root, &icon, &desk}));
}

TEST(ZoTreeWalks, PathThroughParentsAndIconPlacements) {
  // Tree 1: r1 -> p -> v; v is iconified, its icon lies in tree 2: r2 -> q -> icon.
  ZoSimpleVek r1, p, v, r2, q;
  TestIcon icon;
  paste(&p, &r1);
  paste(&v, &p);
  paste(&q, &r2);
  paste(&icon, &q);
  zotest::iconify(&v, &icon);

  ZoVekList list;
  ASSERT_EQ(find_vek_path(&v, &p, &list), &list);
  EXPECT_EQ(contents(list), (std::vector<ZoSimpleVek *>{&v, &p}));

  list.clear();
  ASSERT_EQ(find_vek_path(&v, &q, &list), &list);
  EXPECT_EQ(contents(list), (std::vector<ZoSimpleVek *>{&v, &icon, &q}));

  list.clear();
  ZoSimpleVek elsewhere;
  EXPECT_EQ(find_vek_path(&v, &elsewhere, &list), nullptr);
  EXPECT_EQ(list.length(), 0u);

  EXPECT_TRUE(is_ancestor_via_icons(&v, &v));
  EXPECT_TRUE(is_ancestor_via_icons(&v, &r1));
  EXPECT_TRUE(is_ancestor_via_icons(&v, &q));  // where its icon lies
  EXPECT_TRUE(is_ancestor_via_icons(&v, &r2));
  EXPECT_FALSE(is_ancestor_via_icons(&p, &q));
  EXPECT_FALSE(is_ancestor_via_icons(&v, &elsewhere));
}

}  // namespace
