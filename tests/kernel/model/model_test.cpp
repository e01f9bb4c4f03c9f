#include "tests/kernel/model/support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using zotest::paste;
using zotest::TestModel;
using zotest::VekAccess;

char *N(const char *s) { return const_cast<char *>(s); }

// A vek with a test model; deleted before its model.
struct Vek {
  TestModel model;
  ZoSimpleVek vek;
  Vek() { vek.set_model(&model); }
  ~Vek() { model.get_dependents()->clear(); }
  ZoSimpleVekImpl *state() { return VekAccess::state(&vek); }
  void output(int index) { state()->output_index = index; }
};

// child's output slot connected to parent's slot of that name.
void connect(Vek &child, Vek &parent, const char *slot) {
  paste(&child.vek, &parent.vek);
  ASSERT_TRUE(parent.model.connect_vek(&child.vek, N(slot)));
}

TEST(ZoSimpleModel, SlotsAreMadeOnceForAllItsVeks) {
  Vek v;
  EXPECT_EQ(v.model.get_slotsize(), 5u);
  ZoSimpleVek shared;
  shared.set_model(&v.model);  // a second dependent: no new slots
  EXPECT_EQ(v.model.get_slotsize(), 5u);
  shared.set_model(&v.model);  // already a dependent
  EXPECT_EQ(v.model.get_dependents()->length(), 2u);
  EXPECT_FALSE(shared.set_model(nullptr));
}

TEST(ZoSimpleModel, LookupByNameAndIndex) {
  Vek v;
  struct Case {
    const char *name;
    int index;
    int type;
  } cases[] = {{"number", 0, ZO_NUMBER}, {"text", 1, ZO_STRING}, {"flag", 2, ZO_BOOLEAN},
               {"go", 3, ZO_COMMAND},    {"count", 4, ZO_INT}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(v.model.get_slot_index(N(c.name)), c.index);
    ZoSlot *slot = v.model.get_slot(N(c.name));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot, v.model.get_slot_at(static_cast<unsigned>(c.index)));
    EXPECT_EQ(slot->get_type(), c.type);
    EXPECT_STREQ(slot->get_name(), c.name);
  }
  EXPECT_EQ(v.model.get_slot_index(nullptr), -1);
  EXPECT_EQ(v.model.get_slot_index(N("Number")), -1);  // exact names
  EXPECT_EQ(v.model.get_slot(nullptr), nullptr);
  EXPECT_EQ(v.model.get_slot_at(5), nullptr);
  EXPECT_EQ(v.model.get_value(N("number")), &v.model.number);
  EXPECT_EQ(v.model.get_value_at(1), &v.model.text);
  EXPECT_EQ(v.model.get_value(N("go")), nullptr);
  EXPECT_EQ(v.model.get_value(N("none")), nullptr);

  TestModel empty;  // no vek took it, so no slots
  EXPECT_EQ(empty.get_slot_at(0), nullptr);
  EXPECT_EQ(empty.get_value_at(0), nullptr);
  EXPECT_FALSE(empty.set_slot_at(0, &empty.number));
}

TEST(ZoSimpleModel, SettersStoreValues) {
  Vek v;
  double n = 12.5;
  const char *text = "hello";
  char flag = 1;
  std::int32_t count = 42;
  EXPECT_TRUE(v.model.set_value(N("number"), &n));
  EXPECT_TRUE(v.model.set_value(N("text"), &text));
  EXPECT_TRUE(v.model.set_slot_at(2, &flag));
  EXPECT_TRUE(v.model.set_value(N("count"), &count));
  EXPECT_EQ(v.model.number, 12.5);
  EXPECT_STREQ(v.model.text, "hello");
  EXPECT_NE(v.model.text, text);  // copied
  EXPECT_EQ(v.model.flag, 1);
  EXPECT_EQ(v.model.count, 42);

  // Only a command may be set without a value; nothing else changes.
  EXPECT_FALSE(v.model.set_value(N("text"), nullptr));
  EXPECT_STREQ(v.model.text, "hello");
  EXPECT_TRUE(v.model.set_value(N("go"), nullptr));
  EXPECT_EQ(v.model.commands, 1);
  EXPECT_FALSE(v.model.set_value(nullptr, &n));
  EXPECT_FALSE(v.model.set_value(N("missing"), &n));
  EXPECT_FALSE(v.model.set_slot_at(9, &n));
}

TEST(ZoSimpleModel, ParentChangeReachesConnectedChildren) {
  Vek parent, child, other;
  connect(child, parent, "number");
  connect(other, parent, "number");
  double n = 3;
  parent.model.set_value(N("number"), &n);
  EXPECT_EQ(child.model.number, 3);
  EXPECT_EQ(other.model.number, 3);

  // A child that does not take updates keeps its value.
  child.vek.propagation_control() &= ~0x08;
  n = 4;
  parent.model.set_value(N("number"), &n);
  EXPECT_EQ(child.model.number, 3);
  EXPECT_EQ(other.model.number, 4);

  // A parent that does not answer gimme leaves its children as they are.
  parent.vek.propagation_control() &= ~0x20;
  n = 5;
  parent.model.set_value(N("number"), &n);
  EXPECT_EQ(other.model.number, 4);
}

TEST(ZoSimpleModel, ChildOutputReachesTheParentOnceAndStops) {
  Vek parent, child, sibling;
  connect(child, parent, "number");
  connect(sibling, parent, "number");
  double n = 8;
  child.model.set_value(N("number"), &n);
  EXPECT_EQ(parent.model.number, 8);
  EXPECT_EQ(sibling.model.number, 8);  // and back down to the other children

  // A parent that refuses set keeps its value.
  parent.vek.propagation_control() &= ~0x02;
  n = 9;
  child.model.set_value(N("number"), &n);
  EXPECT_EQ(parent.model.number, 8);
}

TEST(ZoSimpleModel, CommandPassesStraightUp) {
  Vek parent, child, grandchild;
  child.output(3);  // its "go" slot
  connect(child, parent, "go");
  grandchild.output(3);
  connect(grandchild, child, "go");
  EXPECT_TRUE(grandchild.model.set_value(N("go"), nullptr));
  EXPECT_EQ(grandchild.model.commands, 1);
  // A command setter broadcasts nothing, so the set travels up by itself.
  grandchild.vek.start_propagation();
  EXPECT_EQ(child.model.commands, 1);
  EXPECT_EQ(parent.model.commands, 1);
}

TEST(ZoSimpleModel, ConnectChecksTypesAndRefusesTwice) {
  ZOMessage catalogue;
  struct Seen : ZoObserver {
    std::vector<int> kinds;
    void notify(ZoNotification *n) override { kinds.push_back(n->kind()); }
  } notices;
  catalogue.attach(&notices);
  SetErrMsg(&catalogue);

  Vek parent, child;
  paste(&child.vek, &parent.vek);  // output slot 0: a number
  EXPECT_FALSE(parent.model.connect_vek(&child.vek, N("text")));
  EXPECT_EQ(notices.kinds, std::vector<int>{1});  // the type-mismatch notice
  EXPECT_EQ(child.vek.get_slotname(), nullptr);
  EXPECT_TRUE(parent.model.connect_vek(&child.vek, N("go")));  // a command takes any type
  EXPECT_FALSE(parent.model.connect_vek(&child.vek, N("go")));  // already there
  EXPECT_STREQ(child.vek.get_slotname(), "go");
  EXPECT_FALSE(parent.model.connect_vek(&child.vek, N("missing")));
  EXPECT_FALSE(parent.model.connect_vek(&child.vek, nullptr));
  EXPECT_FALSE(parent.model.disconnect_vek(&child.vek, N("NOTCONNECT")));
  EXPECT_TRUE(parent.model.disconnect_vek(&child.vek, N("go")));
  EXPECT_EQ(notices.kinds.size(), 1u);

  SetErrMsg(nullptr);
  catalogue.detach(&notices);
}

TEST(ZoSimpleModel, RemovingASlotRenumbersAndDisconnectsOutputs) {
  // Three veks share one model, with outputs at slots 1, 2 and 0.
  Vek parent;
  ZoSimpleVek a, b, c;
  TestModel shared;
  a.set_model(&shared);
  b.set_model(&shared);
  c.set_model(&shared);
  VekAccess::state(&a)->output_index = 1;
  VekAccess::state(&b)->output_index = 2;
  VekAccess::state(&c)->output_index = 0;
  paste(&a, &parent.vek);
  ASSERT_TRUE(parent.model.connect_vek(&a, N("text")));

  // A child connected to the removed slot is left unconnected.
  ZoSimpleVek sub;
  TestModel subModel;
  sub.set_model(&subModel);
  VekAccess::state(&sub)->output_index = 1;
  paste(&sub, &a);
  ASSERT_TRUE(shared.connect_vek(&sub, N("text")));

  EXPECT_TRUE(shared.remove_slot(N("text")));
  EXPECT_EQ(shared.get_slotsize(), 4u);
  EXPECT_EQ(a.get_output(), shared.get_slot(N("number")));  // disconnected, output 0
  EXPECT_STREQ(a.get_slotname(), "NOTCONNECT");
  EXPECT_EQ(parent.model.get_slot(N("text"))->get_type(), ZO_STRING);
  EXPECT_EQ(b.get_output(), shared.get_slot(N("flag")));  // was 2, now 1
  EXPECT_EQ(c.get_output(), shared.get_slot(N("number")));
  EXPECT_STREQ(sub.get_slotname(), "NOTCONNECT");
  EXPECT_FALSE(shared.remove_slot(N("text")));
  EXPECT_FALSE(shared.remove_slot(nullptr));

  // The parent's slot no longer lists the disconnected vek: a change reaches nobody.
  const char *t = "x";
  parent.model.set_value(N("text"), &t);
  EXPECT_EQ(shared.text, nullptr);
}

struct Watcher : ZoObserver {
  std::vector<std::string> names;
  void notify(ZoNotification *n) override {
    if (n->kind() == 0) names.push_back(static_cast<char *>(static_cast<ZoSlotChanged *>(n)->get_user_data()));
  }
};

TEST(ZoSimpleModel, VirtualSlotsWatchAndReachMemberSlots) {
  // A composite C holds members M1 and M2; C presents M2's "number" as "total"
  // and M1's "go" as "run".
  Vek composite, m1, m2;
  paste(&m1.vek, &composite.vek);
  paste(&m2.vek, &composite.vek);
  Watcher watcher;
  ASSERT_TRUE(composite.vek.attach(&watcher));
  EXPECT_FALSE(composite.vek.attach(&watcher));

  ZoInterfaceNode run{3, 1, N("run"), nullptr};
  ZoInterfaceNode total{0, 2, N("total"), &run};
  ASSERT_TRUE(composite.vek.SetVirtualSlots(&total));
  EXPECT_FALSE(composite.vek.SetVirtualSlots(&total));  // already has them

  double n = 6;
  m2.model.set_value(N("number"), &n);
  EXPECT_EQ(watcher.names, std::vector<std::string>{"total"});
  m1.model.set_value(N("go"), nullptr);  // a command is told by its setting
  EXPECT_EQ(watcher.names, (std::vector<std::string>{"total", "run"}));
  m1.model.set_value(N("count"), &n);  // not watched
  EXPECT_EQ(watcher.names.size(), 2u);

  n = 11;
  composite.vek.virtual_set(N("total"), &n);
  EXPECT_EQ(m2.model.number, 11);
  EXPECT_EQ(composite.model.number, 0);
  EXPECT_EQ(composite.vek.virtual_get_value(N("total")), &m2.model.number);
  EXPECT_EQ(composite.vek.virtual_get_type(N("run")), ZO_COMMAND);
  EXPECT_EQ(composite.vek.virtual_get_value(N("number")), nullptr);  // not declared
  EXPECT_EQ(composite.vek.virtual_get_type(N("number")), 0);
  composite.vek.virtual_set(N("number"), &n);  // does nothing
  EXPECT_EQ(composite.model.number, 0);

  composite.vek.DeleteVirtualSlots();
  EXPECT_EQ(VekAccess::state(&m2.vek)->virtual_slots, nullptr);
  composite.vek.virtual_set(N("number"), &n);  // without virtual slots: its own
  EXPECT_EQ(composite.model.number, 11);
  EXPECT_EQ(composite.vek.virtual_get_value(N("number")), &composite.model.number);
  watcher.names.clear();
  m2.model.set_value(N("number"), &n);
  EXPECT_TRUE(watcher.names.empty());
  EXPECT_TRUE(composite.vek.SetVirtualSlots(&run));  // allowed again
  composite.vek.DeleteVirtualSlots();
  EXPECT_FALSE(composite.vek.detach(&watcher));  // DeleteVirtualSlots dropped it
}

TEST(ZoSimpleModel, BroadcastWithoutSlotsLeavesNoChainBehind) {
  TestModel empty;
  empty.update_slot(0u);
  empty.update(nullptr);
  // A later chain still propagates.
  Vek parent, child;
  connect(child, parent, "number");
  double n = 2;
  child.model.set_value(N("number"), &n);
  EXPECT_EQ(parent.model.number, 2);
}

TEST(ZoSimpleModel, ManySlotsFoundByName) {
  struct Big : ZoSimpleModel {
    using ZoSimpleModel::add_slot;
    using ZoSimpleModel::get_slot_index;
    std::vector<std::string> names;
    double values[300] = {};
  } big;
  big.names.reserve(300);
  for (int i = 0; i < 300; ++i) {
    big.names.push_back("s" + std::to_string(i));
    big.add_slot(new ZoSlot(big.names.back().data(), ZO_NUMBER, &big.values[i], nullptr));
  }
  big.add_slot(new ZoSlot(big.names[7].data(), ZO_NUMBER, &big.values[0], nullptr));  // a second "s7"
  for (int i : {0, 7, 150, 299}) EXPECT_EQ(big.get_slot_index(big.names[i].data()), i);
  EXPECT_EQ(big.get_slot(big.names[7].data()), big.get_slot_at(7));  // the first of that name
  EXPECT_EQ(big.get_slot_at(300)->get_value(), &big.values[0]);
}

// The name found last is compared with the next one asked for, to the end of
// either text: names alike in their first bytes, one the start of another,
// each asked for after each, from a copy whose end touches a page that
// cannot be read.
TEST(ZoSimpleModel, ANameAskedForAfterAnotherIsComparedToItsEnd) {
  struct Named : ZoSimpleModel {
    using ZoSimpleModel::add_slot;
    using ZoSimpleModel::get_slot_index;
    double value = 0;
  } m;
  static char names[][32] = {"temperature_inner", "temperature_outer", "temp", "temperature_inner_max", "n"};
  for (char *name : names) m.add_slot(new ZoSlot(name, ZO_NUMBER, &m.value, nullptr));
  const long page = sysconf(_SC_PAGESIZE);
  auto *pages = static_cast<char *>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
  auto atPageEnd = [&](const char *text) {
    char *copy = pages + page - (std::strlen(text) + 1);
    std::memcpy(copy, text, std::strlen(text) + 1);
    return copy;
  };
  struct Asked {
    const char *name;
    int index;
  } asked[] = {{"temperature_inner", 0}, {"temperature_outer", 1}, {"temp", 2}, {"temperature_inner_max", 3},
               {"n", 4},  {"temperature_inne", -1}, {"temperature_innerX", -1}, {"tempe", -1}, {"", -1}, {"N", -1}};
  for (const Asked &first : asked)
    for (const Asked &then : asked) {
      SCOPED_TRACE(std::string(first.name) + " then " + then.name);
      std::string held = first.name;
      EXPECT_EQ(m.get_slot_index(held.data()), first.index);
      EXPECT_EQ(m.get_slot_index(atPageEnd(then.name)), then.index);
      EXPECT_EQ(m.get_slot_index(held.data()), first.index);
    }
  munmap(pages, 2 * page);
}

}  // namespace
