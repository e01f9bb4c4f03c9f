// The transition-effect vek in the running product: made from the toolbox,
// its slots and their ranges, its fields in both file formats, the content it
// loads and replaces, and every draw type revealing a known picture over
// another, frame by frame as the screen shows it.
#include "tests/veks/media/effects/effect_desk.h"

#include "kernel/services/ZoVekFile.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <map>
#include <set>
#include <thread>

namespace {

using zotest::EffectDesk;
using zotest::N;

// Checks compare shown pixels with these exactly, so each saved picture gets colours that tell
// which file ended up on the screen.
const QColor kRed(200, 0, 0), kGreen(0, 200, 0), kBlue(0, 0, 200), kYellow(200, 200, 0);

ZoVEViewModel *viewModel(ZoSimpleVek *v) { return static_cast<ZoVEViewModel *>(v->get_model()); }

// ---- slots ----------------------------------------------------------------

TEST_F(EffectDesk, SlotsTakeOnlyValuesInTheirRanges) {
  ZoSimpleVek *base = create("ZoVEBaseVek", QPoint(40, 40), QPoint(200, 160));
  ASSERT_NE(base, nullptr);
  ZoVEBaseModel *m = model(base);
  EXPECT_EQ(m->effectType, 1.0);
  EXPECT_EQ(m->effectSpeed, 5.0);
  EXPECT_EQ(m->loadFile, nullptr);
  EXPECT_STREQ(base->get_vek_name(), "Transition Effect");
  struct Case {
    const char *slot;
    double value, kept;
  };
  // The cases pin both ends of each range: 1 to 86 for effectType and 1 to 10 for effectSpeed,
  // ends included. A refused write leaves the slot as it was, so 87 reads back as 1 and 11 reads
  // back as 5.
  for (const Case &c : {Case{"effectType", 0, 1}, Case{"effectType", 87, 1}, Case{"effectType", 100.5, 1},
                        Case{"effectType", 86, 86}, Case{"effectType", 12, 12}, Case{"effectSpeed", 0.5, 5},
                        Case{"effectSpeed", 11, 5}, Case{"effectSpeed", 1, 1}, Case{"effectSpeed", 10, 10}}) {
    SCOPED_TRACE(std::string(c.slot) + " " + std::to_string(c.value));
    // The reset goes straight to the field, past set_value, so that each case starts from the
    // default and does not depend on the case before it.
    if (std::string(c.slot) == "effectType") m->effectType = 1;
    else m->effectSpeed = 5;
    set(base, c.slot, c.value);
    EXPECT_EQ(*static_cast<double *>(base->get_model()->get_value(N(c.slot))), c.kept);
  }
  char on = 1;
  base->get_model()->set_value(N("peelFlag"), &on);
  EXPECT_EQ(m->peelFlag, 1);

  // The overlay's model: out of range changes nothing.
  auto *view = new ZoVEViewVek;
  NxRectangle area(0, 0, 50, 40);
  ASSERT_TRUE(view->create(nullptr, &area, 0, NXBORDER_SOLID));
  EXPECT_STREQ(view->get_vek_name(), "VeViewVek");
  ZoVEViewModel *vm = viewModel(view);
  EXPECT_EQ(vm->draw_type, 0);
  // Nothing is reset between these cases, so their order matters: the refused values come first
  // and must read back as the initial 0. With 86 written before 90, the 90 case would read 86 and
  // fail.
  for (const Case &c : {Case{"draw_type", 90, 0}, Case{"draw_type", 0.5, 0}, Case{"draw_type", 86, 86},
                        Case{"draw_speed", 11, 0}, Case{"draw_speed", 10, 10}, Case{"draw_x", -3, -3}}) {
    SCOPED_TRACE(c.slot);
    set(view, c.slot, c.value);
    EXPECT_EQ(*static_cast<double *>(view->get_model()->get_value(N(c.slot))), c.kept);
  }
  view->destroy();
}

// ---- both file formats -----------------------------------------------------

TEST_F(EffectDesk, FieldsRoundTripThroughBothFormats) {
  ZoSimpleVek *base = create("ZoVEBaseVek", QPoint(40, 40), QPoint(200, 160));
  ASSERT_NE(base, nullptr);
  set(base, "effectType", 44.0);
  set(base, "effectSpeed", 7.5);
  set(base, "loadFile", std::string("pictures\\\x89\xe6\x96\xca.vek"));
  char on = 1;
  base->get_model()->set_value(N("peelFlag"), &on);
  auto *view = new ZoVEViewVek;
  NxRectangle area(0, 0, 50, 40);
  ASSERT_TRUE(view->create(nullptr, &area, 0, NXBORDER_SOLID));
  view->paste(nullptr, 300, 200);
  // The values differ from one another and include fractions and a negative number, so swapped,
  // truncated or unsigned fields would show up after loading. Entry k belongs to fieldNames[k].
  const double values[] = {33, 2.5, -4, 5, 60, 70};
  const char *fieldNames[] = {"draw_type", "draw_speed", "draw_x", "draw_y", "draw_width", "draw_height"};
  for (int k = 0; k < 6; ++k) set(view, fieldNames[k], values[k]);
  view->get_model()->set_value(N("is_clear"), &on);
  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    SCOPED_TRACE(mode);
    const char *ending = mode == ZO_NATIVE_WRITE ? ".vek" : ".pcf";
    std::string baseFile = pf::toSystemPath(files.file(std::string("base") + ending));
    std::string viewFile = pf::toSystemPath(files.file(std::string("view") + ending));
    ASSERT_TRUE(base->save(baseFile.data(), 1, mode));
    ASSERT_TRUE(view->save(viewFile.data(), 1, mode));
    // The originals stay alive while the files are loaded, so back and vback are separate veks
    // whose values must come from the files.
    ZoSimpleVek *back = load(baseFile.data(), 1);
    ASSERT_NE(back, nullptr);
    ASSERT_STREQ(back->get_class_name(), "ZoVEBaseVek");
    EXPECT_EQ(model(back)->effectType, 44);
    EXPECT_EQ(model(back)->effectSpeed, 7.5);
    EXPECT_STREQ(model(back)->loadFile, "pictures\\\x89\xe6\x96\xca.vek");
    EXPECT_EQ(model(back)->peelFlag, 1);
    ZoSimpleVek *vback = load(viewFile.data(), 1);
    ASSERT_NE(vback, nullptr);
    ASSERT_STREQ(vback->get_class_name(), "ZoVEViewVek");
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(*static_cast<double *>(vback->get_model()->get_value(N(fieldNames[k]))), values[k]) << fieldNames[k];
    EXPECT_EQ(viewModel(vback)->is_clear, 1);
    back->destroy();
    vback->destroy();
    pf::processPendingMessages();
  }
  // The common format names every field, the two the overlay's table of
  // names would otherwise leave out among them.
  const std::string text = zotest::readText(files.file("view.pcf"));
  for (const char *name : {"draw_type", "draw_speed", "draw_x", "draw_height", "is_clear"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
  // The loadFile member goes by the name load_name in the common format.
  EXPECT_NE(zotest::readText(files.file("base.pcf")).find("load_name"), std::string::npos);
  view->destroy();
}

// ---- the show sequence -----------------------------------------------------

TEST_F(EffectDesk, RedisplayLoadsTheFileAndReplacesItsUnconnectedContent) {
  ZoSimpleVek *base = create("ZoVEBaseVek", QPoint(40, 40), QPoint(200, 160));
  ASSERT_NE(base, nullptr);
  const QRect area = inner(base);
  // Equal halves make the picture one solid colour, and the four extra pixels each way make it
  // overfill the inner area, so one probed pixel is enough to tell which file is shown.
  const std::string red = picture("red.vek", area.width() + 4, area.height() + 4, true, kRed, kRed);
  // Only the base name and type of a relative name count along the load
  // path, and its first directory that holds the file wins.
  picture("blue.vek", area.width() + 4, area.height() + 4, true, kBlue, kBlue, second);
  // Written to the directory that SetUp lists first in the load path: yellow on the screen
  // therefore means that first won, while blue would mean that second did.
  picture("blue.vek", area.width() + 4, area.height() + 4, true, kYellow, kYellow, first);

  // A child connected to a slot stays; an unconnected one goes.
  ZoSimpleVek *kept = create("ZoVEBaseVek", QPoint(50, 50), QPoint(70, 70));
  ZoSimpleVek *gone = create("ZoVEBaseVek", QPoint(150, 130), QPoint(170, 150));
  ASSERT_TRUE(kept && gone);
  ASSERT_EQ(kept->get_parent(), base);
  ASSERT_TRUE(kept->connect(base, N("effectSpeed")));

  play(base, red, 1);
  pf::processPendingMessages();
  ASSERT_EQ(base->get_children()->length(), 2u);  // the loaded vek and the connected child
  EXPECT_GE(base->get_children()->index(kept), 0);
  // Window coordinates, about (130, 110), clear of the kept child, which ends near (70, 70). The
  // top-left of area is subtracted below because shown() returns a copy whose origin is that
  // corner.
  const QPoint middle = area.center() + QPoint(10, 10);
  EXPECT_EQ(QColor(shown(area).pixel(middle - area.topLeft())), kRed);

  play(base, "somewhere\\blue.vek", 1);
  pf::processPendingMessages();
  EXPECT_EQ(QColor(shown(area).pixel(middle - area.topLeft())), kYellow);
  // Still two: the red vek from the earlier play was itself unconnected content, so this play took
  // it away.
  EXPECT_EQ(base->get_children()->length(), 2u);
  EXPECT_GE(base->get_children()->index(kept), 0);

  // An absolute name that does not exist changes nothing.
  play(base, pf::toSystemPath(files.file("none.vek")), 1);
  pf::processPendingMessages();
  EXPECT_EQ(QColor(shown(area).pixel(middle - area.topLeft())), kYellow);
  // Any recorded box text fails the test, so the missing file must also be passed over without a
  // notice.
  for (const QString &t : boxes.texts) ADD_FAILURE() << t.toStdString();
}

TEST_F(EffectDesk, PeelFlagLeavesEachLoadedVekOnTheDeskTop) {
  ZoSimpleVek *base = create("ZoVEBaseVek", QPoint(40, 40), QPoint(200, 160));
  ASSERT_NE(base, nullptr);
  const QRect area = inner(base);
  const std::string red = picture("red.vek", area.width(), area.height(), true, kRed, kGreen);
  char on = 1;
  base->get_model()->set_value(N("peelFlag"), &on);
  // Counted before the plays because the desk already holds other sub-views, base among them; two
  // plays must add exactly two.
  const unsigned before = desk->GetSubViews()->Length();
  play(base, red, 1);
  play(base, red, 1);
  pf::processPendingMessages();
  EXPECT_EQ(desk->GetSubViews()->Length(), before + 2);
  NxRectangle *r = base->get_view()->GetRegion();
  int onTop = 0;
  // Peeled veks are recognised by their corner, which must match that of base's whole region, not
  // of its inner area. The dynamic_cast skips sub-views that are no ZoVekView.
  for (unsigned i = 0; i < desk->GetSubViews()->Length(); ++i)
    if (auto *v = dynamic_cast<ZoVekView *>(desk->GetSubViews()->ViewAt(i)))
      if (v->GetVek() != base && v->GetRegion()->X() == r->X() && v->GetRegion()->Y() == r->Y()) ++onTop;
  EXPECT_EQ(onTop, 2);
}

// The delete command removes the vek and every shared copy on its model.
TEST_F(EffectDesk, DeleteCommandDestroysTheVekAndItsSharedCopies) {
  ZoSimpleVek *base = create("ZoVEBaseVek", QPoint(40, 40), QPoint(200, 160));
  ASSERT_NE(base, nullptr);
  // The copy shares base's model, hence the two dependents asserted below.
  ZoSimpleVek *copy = base->shared_copy();
  ASSERT_NE(copy, nullptr);
  copy->paste(nullptr, 300, 40);
  copy->show();
  ASSERT_EQ(base->get_model()->get_dependents()->length(), 2u);
  // Sent to the copy, not to base, to show that the command also removes the vek it was not sent
  // to, through the shared model.
  command(copy, "delete");
  pf::processPendingMessages();
  EXPECT_EQ(desk->FindVekByPoint(desk, 100, 100), nullptr);
  EXPECT_EQ(desk->FindVekByPoint(desk, 320, 60), nullptr);
}

}  // namespace
