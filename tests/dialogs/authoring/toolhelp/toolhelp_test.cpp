// The tool help's state accessors, icon test, slot-name table, type checks,
// output slots and copies.
#include "tests/dialogs/authoring/toolhelp/support.h"
#include "wrapper/NxColor.h"

namespace {
using namespace zoguide;
using TH = ZoToolHelp;

// The depth getter answers -1 for a null vek, which can't be mistaken for a stored depth of 0. The
// ratio getters answer 0, so for them a null vek and an unset ratio look the same. The setters
// report failure through their result.
TEST(ToolHelpState, NullVekGivesTheDefaults) {
  EXPECT_EQ(TH::get_group_depth(nullptr), -1);
  EXPECT_EQ(TH::get_x_ratio(nullptr), 0.0f);
  EXPECT_EQ(TH::get_y_ratio(nullptr), 0.0f);
  EXPECT_EQ(TH::get_w_ratio(nullptr), 0.0f);
  EXPECT_EQ(TH::get_h_ratio(nullptr), 0.0f);
  EXPECT_EQ(TH::get_horizon_vek(nullptr), nullptr);
  EXPECT_FALSE(TH::set_group_depth(nullptr, 1));
  EXPECT_FALSE(TH::set_x_ratio(nullptr, 1));
  EXPECT_FALSE(TH::set_y_ratio(nullptr, 1));
  EXPECT_FALSE(TH::set_w_ratio(nullptr, 1));
  EXPECT_FALSE(TH::set_h_ratio(nullptr, 1));
  EXPECT_FALSE(TH::set_horizon_vek(nullptr, nullptr));
}

TEST(ToolHelpState, SettersStoreTheValueAndNothingElse) {
  Desk d;
  // The parent sits at the desk-top origin, so the child's paste offset and its desk-top place are
  // the same pair, (20, 10).
  Vek *p = d.vek(0, 0, nullptr, 200, 100);
  Vek *c = d.vek(20, 10, p);
  // The ratios are exact binary fractions, so comparing floats for equality is sound here. The
  // height ratio of 2.0 also shows that a ratio above 1 is kept as given.
  EXPECT_TRUE(TH::set_group_depth(c, 3));
  EXPECT_TRUE(TH::set_x_ratio(c, 0.25f));
  EXPECT_TRUE(TH::set_y_ratio(c, 0.5f));
  EXPECT_TRUE(TH::set_w_ratio(c, 0.125f));
  EXPECT_TRUE(TH::set_h_ratio(c, 2.0f));
  EXPECT_TRUE(TH::set_horizon_vek(c, p));
  EXPECT_EQ(TH::get_group_depth(c), 3);
  // Depth and horizon vek are read back through the vek's own getters as well, so the helper has
  // to write the very fields the kernel reads.
  EXPECT_EQ(c->get_groupDepth(), 3);
  EXPECT_EQ(TH::get_x_ratio(c), 0.25f);
  EXPECT_EQ(TH::get_y_ratio(c), 0.5f);
  EXPECT_EQ(TH::get_w_ratio(c), 0.125f);
  EXPECT_EQ(TH::get_h_ratio(c), 2.0f);
  EXPECT_EQ(TH::get_horizon_vek(c), p);
  EXPECT_EQ(c->get_horizon_vek(), p);
  EXPECT_TRUE(TH::set_horizon_vek(c, nullptr));
  // No redraw, move or notice.
  EXPECT_EQ(c->region()->X(), 20);
  EXPECT_EQ(c->region()->Width(), 40u);
  // Desk::vek emptied both logs and the tools events once the child was pasted, so anything found
  // here would have come from the setters.
  EXPECT_TRUE(c->calls.empty());
  EXPECT_TRUE(p->calls.empty());
  EXPECT_TRUE(Tools::events().empty());
}

// The whole class name is compared, with case, so "zoiconvek" and "ZoIconVekX" both fail. A second
// argument of 1 widens the test from icons to anchors.
TEST(ToolHelpState, IconsAndAnchorsByExactClassName) {
  struct Case {
    const char *cls;
    char icon, iconOrAnchor;
  } cases[] = {
      {"ZoIconVek", 1, 1},   {"ZoDynamicLoadVek", 1, 1}, {"ZoAnchorVek", 0, 1}, {"ZoSysAnchorVek", 0, 1},
      {"ZoSimpleVek", 0, 0}, {"zoiconvek", 0, 0},        {"ZoIconVekX", 0, 0},  {"", 0, 0},  // "" is no name
  };
  for (const Case &c : cases) {
    // The vek is never created or shown: the test needs its class name and no view. For the empty
    // string Vek::get_class_name returns null, so the last row covers a vek without a name.
    Vek v;
    v.cls = c.cls;
    EXPECT_EQ(TH::isIcon(&v, 0), c.icon) << c.cls;
    EXPECT_EQ(TH::isIcon(&v, 1), c.iconOrAnchor) << c.cls;
  }
  EXPECT_FALSE(TH::isIcon(nullptr, 1));
}

// The entries are locals joined by set_next, so a list must not free the entries it links to.
TEST(SlotTable, NamesAreOwnedCopiesAndLookupTakesTheFirstExactMatch) {
  THSlotTable a, b, c, e;
  char name[] = "number";
  a.set_name(name);
  // Changing the buffer after set_name tells a copy from a kept pointer: the entry still reads
  // "number", not "Number".
  name[0] = 'N';
  EXPECT_STREQ(a.get_name(), "number");
  a.set_mapped_name("value");
  // Null takes an earlier mapped name away, and the entry can be given a new one afterwards.
  a.set_mapped_name(nullptr);
  EXPECT_EQ(a.get_mapped_name(), nullptr);
  a.set_mapped_name("value");
  // The nameless entry stands between "number" and "text", so a lookup of "text" has to step over
  // a null name instead of comparing it.
  b.set_name(nullptr);
  c.set_name("text");
  // The same name twice: c comes before e in the chain, so c is the answer.
  e.set_name("text");
  a.set_next(&b);
  b.set_next(&c);
  c.set_next(&e);

  EXPECT_EQ(THSlotTable::lookup(&a, "number"), &a);
  EXPECT_EQ(THSlotTable::lookup(&a, "text"), &c);
  EXPECT_EQ(THSlotTable::lookup(&a, "Number"), nullptr);
  EXPECT_EQ(THSlotTable::lookup(&a, "num"), nullptr);
  EXPECT_EQ(THSlotTable::lookup(&b, "number"), nullptr);  // from the given entry on
  EXPECT_EQ(THSlotTable::lookup(nullptr, "text"), nullptr);
  EXPECT_EQ(THSlotTable::lookup(&a, nullptr), nullptr);
}

// Slots of other types match when their types are equal; object slots also ask the first slot's
// object about the second. Thing gives a fixed answer whatever it is asked about, so swapping the
// two shows which one was asked: fits against refuses gives 1, refuses against fits gives 0.
TEST(TypeCheck, SlotsByTypeAndObjectsByTheFirstObject) {
  double n1 = 0, n2 = 0;
  std::int32_t i1 = 0;
  Thing yesThing(1), noThing(0);
  // An object slot's storage is the address of an object pointer, hence these variables. That
  // leaves two ways to have no object: storage holding null (none) and no storage at all
  // (noStorage below).
  ZoBasicObject *yes = &yesThing, *no = &noThing, *none = nullptr;
  ZoSlot number1(N("a"), ZO_NUMBER, &n1, nullptr), number2(N("b"), ZO_NUMBER, &n2, nullptr);
  ZoSlot integer(N("c"), ZO_INT, &i1, nullptr), command(N("d"), ZO_COMMAND, nullptr, nullptr);
  ZoSlot fits(N("e"), ZO_OBJECT, &yes, nullptr), refuses(N("f"), ZO_OBJECT, &no, nullptr);
  ZoSlot empty(N("g"), ZO_OBJECT, &none, nullptr), noStorage(N("h"), ZO_OBJECT, nullptr, nullptr);
  // The command slot matches itself although it has no storage, so storage matters only for
  // objects. A number and an integer don't match: no conversion is considered.
  struct Case {
    ZoSlot *a, *b;
    char expected;
  } cases[] = {
      {&number1, &number2, 1}, {&number1, &integer, 0}, {&command, &command, 1}, {&command, &number1, 0},
      {&fits, &refuses, 1},    {&refuses, &fits, 0},    {&fits, &number1, 0},   {&number1, &fits, 0},
      {&fits, &empty, 0},      {&empty, &fits, 0},      {&fits, &noStorage, 0}, {nullptr, &number1, 0},
      {&number1, nullptr, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TH::type_check(c.a, c.b), c.expected)
        << (c.a ? c.a->get_name() : "null") << " " << (c.b ? c.b->get_name() : "null");

  // Slot values of the object type: pointers to the object pointers.
  EXPECT_TRUE(TH::type_check(static_cast<void *>(&yes), static_cast<void *>(&no)));
  EXPECT_FALSE(TH::type_check(static_cast<void *>(&no), static_cast<void *>(&yes)));
  EXPECT_FALSE(TH::type_check(static_cast<void *>(&yes), static_cast<void *>(&none)));
  EXPECT_FALSE(TH::type_check(static_cast<void *>(nullptr), static_cast<void *>(&yes)));

  // This class leaves type_check alone, so the base class answers for it. It still passes as the
  // second object, because only the first one is asked.
  struct Plain : ZoBasicObject {
    ZoBasicObject *copy() override { return new Plain; }
    const char *get_class_name() override { return "Plain"; }
    const char *get_type_name() override { return "Plain"; }
  } plain;
  EXPECT_TRUE(TH::type_check(yes, &plain));
  EXPECT_FALSE(TH::type_check(&plain, yes));  // the base class answers false
  EXPECT_FALSE(TH::type_check(static_cast<ZoBasicObject *>(nullptr), yes));
  EXPECT_FALSE(TH::type_check(yes, static_cast<ZoBasicObject *>(nullptr)));
}

// The name of the old vek's output slot is looked up in the table, and the mapped name then picks
// the output of the new vek. With kNumber the entry "number" maps to "count", so the new vek's
// output becomes slot 3.
TEST(OutputSlot, ThroughTheSlotNameTable) {
  Desk d;
  Vek *from = d.vek(10, 10);
  Vek *to = d.vek(100, 10);
  THSlotTable number, text, go;
  number.set_name("number");
  number.set_mapped_name("count");
  text.set_name("text");  // no counterpart
  go.set_name("go");
  go.set_mapped_name("missing");
  number.set_next(&text);
  text.set_next(&go);

  struct Case {
    std::int32_t fromOutput;
    char expected;
    const char *toOutput;
  } cases[] = {
      {kNumber, 1, "count"},
      {kText, 0, "text"},   // the entry has no mapped name
      {kCount, 0, "text"},  // no entry
      {kGo, 0, "text"},     // the new model has no such slot
      {-1, 1, "text"},      // no output: nothing to carry
  };
  for (const Case &c : cases) {
    // Each row starts from "text", so a refused row must leave that output in place and the
    // "count" of the first row can't leak into later ones.
    to->output(kText);
    from->output(c.fromOutput);
    EXPECT_EQ(TH::set_outputslot(to, from, &number), c.expected) << c.fromOutput;
    EXPECT_STREQ(to->get_output()->get_name(), c.toOutput) << c.fromOutput;
  }
  // The last row left the output at -1, which succeeds with nothing to carry. A real output is
  // needed for the null arguments to be what makes these calls fail.
  from->output(kNumber);
  EXPECT_FALSE(TH::set_outputslot(to, from, nullptr));
  EXPECT_FALSE(TH::set_outputslot(nullptr, from, &number));
  EXPECT_FALSE(TH::set_outputslot(to, nullptr, &number));
}

// The source differs from what Desk::vek hands out in place, size, border and settings, so a
// matching value on the target shows that it was carried over.
TEST(CopyAttributes, TheNewVekTakesTheOldOnesLookPlaceAndSettings) {
  Desk d;
  Vek *from = d.vek(50, 60, nullptr, 80, 40);
  from->set_own_name(N("source"));
  NxColor background(10, 20, 30);
  from->set_background(&background);
  from->set_border(3, NXBORDER_SUNKEN);
  from->get_view()->SetTransparentMode(1);
  from->set_load_path(N("c:\\veks\\source.vek"));
  from->set_vek_memo(N("a memo"));
  from->set_propagation_control(0x05);
  // The two arguments are read back separately: 1 | 4 gives 5 from get_protection, and 0x100000
  // comes from get_protection2.
  from->set_protection(1 | 4, 0x100000);
  // Depth and ratios are written straight into the state record, so the source is prepared without
  // the accessors under test.
  from->state()->group_depth = 2;
  from->state()->ratio_x = 0.1f;
  from->state()->ratio_y = 0.2f;
  from->state()->ratio_width = 0.3f;
  from->state()->ratio_height = 0.4f;
  from->set_autoconnect(N("Panel"), N("panel1"), N("number"));
  from->set_protect_autoconnect(1);

  Vek *q = d.vek(100, 100, nullptr, 300, 300);
  Vek *onDesk = d.vek(0, 0);
  Vek *child = d.vek(120, 120, q);
  for (Vek *to : {onDesk, child}) {
    // The target protects its autoconnect before the copy, and the three autoconnect names must
    // arrive all the same.
    to->set_protect_autoconnect(1);
    // Making the veks and setting them up may have left notices, and the count of "Group" below
    // has to be this copy's alone.
    Tools::events().clear();
    EXPECT_TRUE(TH::copy_vek_attribute(to, from));
    EXPECT_STREQ(to->get_own_name(), "source");
    unsigned short r = 0, g = 0, b = 0;
    to->get_background()->GetRGB(&r, &g, &b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    unsigned width = 0;
    NXBORDERTYPE type = NXBORDER_SOLID;
    EXPECT_TRUE(to->get_border(&width, &type));
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(type, NXBORDER_SUNKEN);
    EXPECT_EQ(to->get_view()->GetTransparentMode(), 1);
    EXPECT_STREQ(to->get_load_path(), "c:\\veks\\source.vek");
    EXPECT_STREQ(to->get_vek_memo(), "a memo");
    EXPECT_EQ(to->get_propagation_control(), 0x05);
    EXPECT_EQ(to->get_protection(), 5u);
    EXPECT_EQ(to->get_protection2(), 0x100000u);
    // On the screen where the old vek is, whatever its parent.
    EXPECT_EQ(to->region()->X(), 50);
    // The child must read (50, 60) too although its parent starts at (100, 100): the parent's
    // corner is not taken off the old vek's place.
    EXPECT_EQ(to->region()->Y(), 60);
    EXPECT_EQ(to->region()->Width(), 80u);
    EXPECT_EQ(to->region()->Height(), 40u);
    EXPECT_EQ(TH::get_group_depth(to), 2);
    // Unlike the plain depth setter, which sends no notice, copying the attributes tells the tools
    // about the group exactly once.
    EXPECT_EQ(Tools::count("Group", to), 1);
    EXPECT_EQ(TH::get_x_ratio(to), 0.1f);
    EXPECT_EQ(TH::get_y_ratio(to), 0.2f);
    EXPECT_EQ(TH::get_w_ratio(to), 0.3f);
    EXPECT_EQ(TH::get_h_ratio(to), 0.4f);
    EXPECT_STREQ(to->get_autoconnect_vek_name(), "Panel");
    EXPECT_STREQ(to->get_autoconnect_own_name(), "panel1");
    EXPECT_STREQ(to->get_autoconnect_slotname(), "number");
    EXPECT_EQ(to->get_protect_autoconnect(), 1);
  }
  // Taking over the place does not lift the child off its parent.
  EXPECT_EQ(child->get_parent(), q);
  EXPECT_FALSE(TH::copy_vek_attribute(nullptr, from));
  EXPECT_FALSE(TH::copy_vek_attribute(onDesk, nullptr));
}

TEST(CopyVek, AFullCopyWithItsOwnModelOnTheDeskTop) {
  Desk d;
  Vek *source = d.vek(30, 40, nullptr, 60, 50);
  source->m()->number = 7;
  // The cast holds because Vek::basic_copy makes a Vek.
  auto *copy = static_cast<Vek *>(TH::copy_vek(source));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, source);
  EXPECT_STREQ(copy->get_class_name(), "ZoTestVek");
  ASSERT_NE(copy->get_model(), nullptr);
  EXPECT_NE(copy->get_model(), source->get_model());
  // Model::copy carries the number over, so 7 shows that the model was copied rather than made
  // afresh by default_model, which would give 0.
  EXPECT_EQ(copy->m()->number, 7);
  // The copied model must list the copy alone; the source must not remain among its dependents.
  EXPECT_EQ(veks(copy->get_model()->get_dependents()), std::vector<ZoSimpleVek *>{copy});
  EXPECT_EQ(copy->get_parent(), nullptr);
  // The copy goes to the desk top's corner, not to the source's (30, 40).
  EXPECT_EQ(copy->region()->X(), 0);
  EXPECT_EQ(copy->region()->Y(), 0);
  // stacking() runs from back to front, so the last one is in front.
  EXPECT_EQ(d.stacking().back(), copy);

  // The hooks of the copy run while the desk top's copy bit keeps the
  // kernel's own notices back; the bit is cleared afterwards.
  ASSERT_EQ(source->calls.size(), 2u);
  EXPECT_EQ(source->calls[0].kind, 'b');
  EXPECT_EQ(source->calls[0].code, ZOOP_COPY);
  // The pre hook has no copy to name yet and gets null; the post hook gets the finished copy.
  EXPECT_EQ(source->calls[0].argument, nullptr);
  EXPECT_EQ(source->calls[1].kind, 'a');
  EXPECT_EQ(source->calls[1].code, ZOOP_COPY);
  EXPECT_EQ(source->calls[1].argument, copy);
  EXPECT_EQ(source->calls[1].mode & 0x10, 0x10);
  // The loop below would pass without checking anything if the hook had never run, so its call is
  // asserted first.
  ASSERT_TRUE(copy->called('a', ZOOP_COPIED));
  for (const Call &c : copy->calls)
    if (c.code == ZOOP_COPIED) EXPECT_EQ(c.mode & 0x10, 0x10);
  EXPECT_EQ(d.desk->CurrentMode() & 0x10, 0);
  EXPECT_EQ(Tools::count("Show", copy), 1);
  EXPECT_EQ(Tools::count("Paste", copy), 0);

  // A copy bit set by an outer operation stays set.
  d.desk->CurrentMode() |= 0x10;
  EXPECT_NE(TH::copy_vek(source), nullptr);
  EXPECT_EQ(d.desk->CurrentMode() & 0x10, 0x10);
  // The bit was set by hand above, so it is cleared by hand before the later calls and the
  // teardown.
  d.desk->CurrentMode() &= ~0x10;

  // Declared after the desk, so it is destroyed while the desk top still exists.
  Vek bare;  // no model
  EXPECT_EQ(TH::copy_vek(&bare), nullptr);
  EXPECT_EQ(TH::copy_vek(nullptr), nullptr);
  EXPECT_EQ(TH::sharedcopy_vek(nullptr), nullptr);
}

TEST(UndoHistory, ClearedOnTheDeskTopOnly) {
  {
    Desk d;
    // The inner scope ends the desk, so the call after it runs with no desk top.
    EXPECT_TRUE(TH::reset_undo_buffer());
  }
  EXPECT_FALSE(TH::reset_undo_buffer());  // no desk top, nothing was cleared
}

}  // namespace

namespace {
using namespace zoguide;

// These are the kernel's own classes, without the overrides of Vek. A full copy gets another
// model; a shared copy points to the very same one.
TEST(CopyVek, TheKernelsClassesCopyAndShareTheirModels) {
  Desk d;
  auto *plain = new ZoSimpleVek;
  NxRectangle area(20, 30, 50, 40);
  ASSERT_TRUE(plain->create(nullptr, &area, 1, NXBORDER_SOLID));
  plain->show();
  ZoSimpleVek *copy = TH::copy_vek(plain);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->get_class_name(), "ZoSimpleVek");
  EXPECT_NE(copy->get_model(), plain->get_model());
  ZoSimpleVek *shared = TH::sharedcopy_vek(plain);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->get_model(), plain->get_model());
  EXPECT_TRUE(shared->get_view()->IsVisible());
  // The shared copy stays at the source's place, while a full copy goes to (0, 0).
  EXPECT_EQ(shared->get_view()->GetRegion()->X(), 20);
  // The notice names the source, not the new vek.
  EXPECT_EQ(Tools::count("Sharedcopy", plain), 1);

  // An icon's label goes with its attributes.
  auto *from = new ZoIconVek;
  auto *to = new ZoIconVek;
  for (ZoIconVek *icon : {from, to}) {
    NxRectangle at(100, 100, 35, 35);
    ASSERT_TRUE(icon->create(nullptr, &at, 0, NXBORDER_SOLID));
    // The two labels differ, so "label" on the target can only have come from the source.
    icon->init_vek(64, 1, 0, 1, 0, N(icon == from ? "label" : "other"));
  }
  EXPECT_TRUE(TH::copy_vek_attribute(to, from));
  EXPECT_STREQ(to->get_string(), "label");
}

}  // namespace
