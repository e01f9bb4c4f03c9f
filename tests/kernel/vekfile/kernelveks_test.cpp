// The kernel's own vek classes as a user meets them: anchors that open the
// vek file they stand for, system anchors that make new veks, and
// dynamic-load veks whose content lives in files of its own.
#include "kernel/model/ZoAnchorVek.h"
#include "kernel/model/ZoDynamicLoadVek.h"
#include "kernel/model/ZoIdentify.h"
#include "kernel/model/ZoVekListWalk.h"
#include "tests/kernel/vekfile/vekfile_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zotest;
namespace fs = std::filesystem;

namespace {

std::string sys(const std::string &posix) { return systemPath(posix); }

char saveFile(ZoSimpleVek *vek, const std::string &posix) {
  std::string name = sys(posix);
  return vek->save(name.data(), 1, ZO_NATIVE_WRITE);
}

ZoSimpleVek *loadFile(const std::string &posix) {
  std::string name = sys(posix);
  return load(name.data(), 1);
}

// The veks on the desk top, front to back.
std::vector<ZoSimpleVek *> deskVeks(ZoDeskTop *desk) {
  std::vector<ZoSimpleVek *> out;
  NxViewList *views = desk->GetSubViews();
  for (unsigned i = 0; views && i < views->Length(); ++i)
    if (auto *v = dynamic_cast<ZoVekView *>(views->ViewAt(i)))
      if (v->GetVek() && !VekState::of(v->GetVek())->destroyed) out.push_back(v->GetVek());
  return out;
}

template <class V>
V *findOnDesk(ZoDeskTop *desk, const char *ownName = nullptr) {
  for (ZoSimpleVek *v : deskVeks(desk))
    if (auto *hit = dynamic_cast<V *>(v))
      if (!ownName || CompareStringA(v->get_own_name(), const_cast<char *>(ownName))) return hit;
  return nullptr;
}

struct KernelVekFixture : VekFileFixture {
  std::string dir;
  KernelVekFixture() {
    dir = home.path() + "/work";
    fs::create_directories(dir);
    std::string loadPath = sys(dir);
    std::string words[] = {"-ZODIR", sys(home.path()), "-ZOLOADPATH", loadPath};
    char *argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data()};
    env()->SetZoEnvironment(4, argv);
    std::ofstream(home.path() + "/system/message/english.zorc", std::ios::app)
        << "ZoSysAnchorVek:1:no instance\nZoSysAnchorVek:2:no class\nZoSysAnchorVek:3:not a vek file\n"
           "ZoSysAnchorVek:4:not made\nvekname:2:Anchor\nvekname:98:System anchor\nvekname:99:Dynamic\n";
    Get_ErrMsg()->InitMessage();
  }
  bool noticed(const std::string &text) const {
    for (const std::string &t : notices.texts)
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace

TEST(KernelVeks, ClassManagerMakesEveryKernelClass) {
  KernelVekFixture f;
  ZoClassManager *classes = f.desk->get_classmanager();
  for (const char *name :
       {"ZoSimpleVek", "ZoAnchorVek", "ZoSysAnchorVek", "ZoInkeyVek", "ZoIconVek", "ZoDynamicLoadVek"}) {
    ZoClass *cls = classes->ClassAt(name, ZO_VEKCLASS);
    ASSERT_NE(cls, nullptr) << name;
    auto *vek = static_cast<ZoSimpleVek *>(cls->CreateInstance());
    ASSERT_NE(vek, nullptr) << name;
    EXPECT_STREQ(vek->get_class_name(), name);
    delete vek;
  }
}

TEST(KernelVeks, AnchorBringsItsTargetBackAndLoadsItsFileOnceTheTargetIsGone) {
  KernelVekFixture f;
  ZoSimpleVek *target = makeVek(20, 20, 80, 60, "Target");
  target->show();
  ASSERT_TRUE(saveFile(target, f.dir + "/target.vek"));
  ZoAnchorVek *anchor = makeVek<ZoAnchorVek>(200, 20, 35, 35);
  anchor->set_target(target);
  EXPECT_STREQ(anchor->get_target_class_name(), "ZoSimpleVek");
  ASSERT_NE(anchor->get_target_identity(), nullptr);

  // Anchors cannot be connected and have no output.
  ZoSimpleVek *parent = makeVek(0, 150, 100, 100, "P");
  EXPECT_FALSE(anchor->connect(parent, const_cast<char *>("x")));
  EXPECT_EQ(anchor->get_output(), nullptr);

  // Iconified: opening the anchor opens the icon and shows the target.
  target->iconify();
  ASSERT_FALSE(target->get_view()->Shown());
  EXPECT_TRUE(anchor->open_vek());
  EXPECT_TRUE(target->get_view()->Shown());
  EXPECT_EQ(anchor->get_vek(), target);

  // Deleted (kept only for undo), the target is not found: the file is read.
  target->delete_hide();
  EXPECT_EQ(anchor->get_vek(), nullptr);
  EXPECT_TRUE(anchor->open_vek());
  ZoSimpleVek *again = anchor->get_vek();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, target);
  EXPECT_STREQ(again->get_own_name(), "Target");
  EXPECT_TRUE(again->get_view()->Shown());
}

TEST(KernelVeks, AnchorWithoutFileOrTargetCannotOpenAndAMissingFileIsNoticed) {
  KernelVekFixture f;
  ZoAnchorVek *bare = makeVek<ZoAnchorVek>(0, 0, 35, 35);
  EXPECT_FALSE(bare->open_vek());
  EXPECT_TRUE(f.notices.texts.empty());

  ZoSimpleVek *target = makeVek(20, 20, 80, 60, "Gone");
  ASSERT_TRUE(saveFile(target, f.dir + "/gone.vek"));
  ZoAnchorVek *anchor = makeVek<ZoAnchorVek>(200, 20, 35, 35);
  anchor->set_target(target);
  target->destroy();
  f.settle();
  fs::remove(f.dir + "/gone.vek");
  EXPECT_FALSE(anchor->open_vek());
  EXPECT_TRUE(f.noticed("missing"));
}

TEST(KernelVeks, AnchorFieldsSurviveNativeAndCommonFiles) {
  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    KernelVekFixture f;
    ZoSimpleVek *target = makeVek(20, 20, 80, 60, "Target");
    ASSERT_TRUE(saveFile(target, f.dir + "/target.vek"));
    ZoAnchorVek *anchor = makeVek<ZoAnchorVek>(200, 20, 35, 35, "Anchor");
    anchor->set_target(target);
    const ZoIdentify id = *anchor->get_target_identity();
    std::string name = sys(f.dir + (mode == ZO_NATIVE_WRITE ? "/anchor.vek" : "/anchor.pcf"));
    ASSERT_TRUE(anchor->save(name.data(), 1, mode)) << mode;
    auto *read = dynamic_cast<ZoAnchorVek *>(load(name.data(), 1));
    ASSERT_NE(read, nullptr) << mode << (f.notices.texts.empty() ? "" : f.notices.texts.back());
    ASSERT_NE(read->get_target_identity(), nullptr);
    EXPECT_TRUE(read->get_target_identity()->Compare(&id));
    EXPECT_STREQ(read->get_file_name(), sys(f.dir + "/target.vek").c_str());
    EXPECT_STREQ(read->get_target_class_name(), "ZoSimpleVek");
  }
}

TEST(KernelVeks, SystemAnchorMakesAnIndependentCopyOfItsFileEachTime) {
  KernelVekFixture f;
  ZoSimpleVek *original = makeVek(20, 20, 80, 60, "Source");
  ASSERT_TRUE(saveFile(original, f.dir + "/source.vek"));
  auto *anchor = makeVek<ZoSysAnchorVek>(200, 20, 35, 35);
  NxPath path(sys(f.dir + "/source.vek").c_str());
  ASSERT_TRUE(anchor->set_source(&path));
  EXPECT_STREQ(anchor->get_anchor_vek_name(), "source");

  const std::size_t before = deskVeks(f.desk).size();
  ASSERT_TRUE(anchor->open_vek());
  ASSERT_TRUE(anchor->open_vek());
  std::vector<ZoSimpleVek *> copies;
  for (ZoSimpleVek *v : deskVeks(f.desk))
    if (v != original && CompareStringA(v->get_own_name(), const_cast<char *>("Source"))) copies.push_back(v);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(deskVeks(f.desk).size(), before + 2);
  for (ZoSimpleVek *copy : copies) {
    EXPECT_EQ(copy->get_load_path(), nullptr);
    EXPECT_EQ(VekState::of(copy)->file_identify, nullptr);
    EXPECT_TRUE(copy->get_view()->Shown());
  }
}

TEST(KernelVeks, SystemAnchorSourcesThatAreNotVekFilesOrListedLibrariesAreRefused) {
  KernelVekFixture f;
  auto *anchor = makeVek<ZoSysAnchorVek>(200, 20, 35, 35);
  writeFile(f.dir + "/notes.txt", "plain text");
  NxPath text(sys(f.dir + "/notes.txt").c_str());
  EXPECT_FALSE(anchor->set_source(&text));
  EXPECT_TRUE(f.noticed("not a vek file"));
  // A library is known only through the name table: an unlisted one, in any
  // directory and in any case of its extension, gives no class.
  writeFile(f.dir + "/Evil.DLL", "not a library");
  NxPath library(sys(f.dir + "/Evil.DLL").c_str());
  EXPECT_FALSE(anchor->set_source(&library));
  EXPECT_TRUE(f.noticed("no class"));
  EXPECT_EQ(anchor->get_target_class_name(), nullptr);
}

namespace {
// A content vek iconified and turned into a dynamic-load vek on a root.
struct Composition {
  ZoSimpleVek *root = nullptr;
  ZoSimpleVek *content = nullptr;
  ZoDynamicLoadVek *dl = nullptr;
};

Composition withDynamicLoad(ZoDeskTop *desk, const char *contentName) {
  Composition c;
  c.root = makeVek(10, 10, 300, 200, "Main");
  c.content = makeVek(40, 40, 120, 80, contentName);
  ZoSimpleVek *inner = makeVek(0, 0, 30, 20, "Inner");
  EXPECT_TRUE(inner->paste(c.content, 5, 5));
  c.content->iconify();
  ZoIconVek *icon = c.content->get_icon();
  EXPECT_NE(icon, nullptr);
  if (!icon) return c;
  EXPECT_TRUE(icon->menu_action(102));
  c.dl = dynamic_cast<ZoDynamicLoadVek *>(c.content->get_icon());
  EXPECT_NE(c.dl, nullptr);
  if (!c.dl) return c;
  EXPECT_EQ(c.dl->get_vek(), c.content);
  EXPECT_STREQ(c.dl->get_content_class_name(), "ZoSimpleVek");
  EXPECT_TRUE(c.dl->paste(c.root, 20, 20));
  (void)desk;
  return c;
}
}  // namespace

TEST(KernelVeks, DynamicLoadContentRoundTripsThroughItsOwnFiles) {
  KernelVekFixture f;
  Composition c = withDynamicLoad(f.desk, "Content");
  ASSERT_NE(c.dl, nullptr);
  // A change of kind in the wrong direction does nothing.
  EXPECT_FALSE(c.dl->menu_action(102));

  ASSERT_TRUE(saveFile(c.root, f.dir + "/main.vek"));
  const std::string content = f.dir + "/main.dlr/00000001.dlp";
  ASSERT_TRUE(exists(content));
  EXPECT_FALSE(exists(f.dir + "/main.dlr/00000001.$$$"));
  EXPECT_STREQ(c.dl->get_content_name(), sys(content).c_str());
  // Saving again numbers from 1 again.
  ASSERT_TRUE(saveFile(c.root, f.dir + "/main.vek"));
  EXPECT_TRUE(exists(content));
  EXPECT_FALSE(exists(f.dir + "/main.dlr/00000002.dlp"));

  // The main file holds the dynamic-load vek without its content.
  c.root->destroy();
  c.content->destroy();
  f.settle();
  ZoSimpleVek *main = loadFile(f.dir + "/main.vek");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(findOnDesk<ZoSimpleVek>(f.desk, "Content"), nullptr);
  ZoDynamicLoadVek *dl = nullptr;
  for (ZoVekNode *n = ZoVekListWalk::first(main->get_children()); n; n = n->next)
    if (auto *d = dynamic_cast<ZoDynamicLoadVek *>(n->vek)) dl = d;
  ASSERT_NE(dl, nullptr);
  EXPECT_EQ(dl->get_vek(), nullptr);
  EXPECT_STREQ(dl->get_content_name(), sys(content).c_str());

  // Opening it reads the content, found along the load path.
  ASSERT_TRUE(dl->open_vek());
  ZoSimpleVek *opened = dl->get_vek();
  ASSERT_NE(opened, nullptr);
  EXPECT_STREQ(opened->get_own_name(), "Content");
  EXPECT_EQ(opened->get_icon(), dl);
  EXPECT_TRUE(opened->get_view()->Shown());
  ASSERT_EQ(opened->get_children()->length(), 1u);
  EXPECT_STREQ(opened->get_children()->head()->get_own_name(), "Inner");
  // Only the content and its child came in; the file's copy of the
  // dynamic-load vek is gone.
  f.settle();
  unsigned dynamics = 0;
  for (ZoSimpleVek *v : deskVeks(f.desk))
    if (dynamic_cast<ZoDynamicLoadVek *>(v)) ++dynamics;
  EXPECT_EQ(dynamics, 0u);
}

TEST(KernelVeks, FailedDynamicLoadSaveLeavesThePreviousFilesIntact) {
  KernelVekFixture f;
  Composition c = withDynamicLoad(f.desk, "Content");
  ASSERT_NE(c.dl, nullptr);
  ASSERT_TRUE(saveFile(c.root, f.dir + "/main.vek"));
  const std::string mainBytes = readFile(f.dir + "/main.vek");
  const std::string contentBytes = readFile(f.dir + "/main.dlr/00000001.dlp");
  ASSERT_FALSE(contentBytes.empty());

  // The content file cannot be written this time: the whole save fails.
  c.content->set_own_name(const_cast<char *>("Changed"));
  c.root->set_own_name(const_cast<char *>("Changed main"));
  fs::create_directories(f.dir + "/main.dlr/00000001.$$$");
  f.notices.texts.clear();
  EXPECT_FALSE(saveFile(c.root, f.dir + "/main.vek"));
  EXPECT_TRUE(f.noticed("write"));
  EXPECT_EQ(readFile(f.dir + "/main.vek"), mainBytes);
  EXPECT_EQ(readFile(f.dir + "/main.dlr/00000001.dlp"), contentBytes);
}

TEST(KernelVeks, SnapshotWritesDynamicLoadContentBesideItAndOpensItFromThere) {
  KernelVekFixture f;
  const std::string snapDir = f.home.path() + "/snap";
  fs::create_directories(snapDir);
  ASSERT_TRUE(f.setUp({"-ZOSNAPSHOTPATH", sys(snapDir), "-ZOLOADPATH", sys(f.dir)}));
  Composition c = withDynamicLoad(f.desk, "Content");
  ASSERT_NE(c.dl, nullptr);
  c.root->show();
  // The vek file's content names stay those of the vek file.
  ASSERT_TRUE(saveFile(c.root, f.dir + "/main.vek"));
  const std::string saved = sys(f.dir + "/main.dlr/00000001.dlp");

  std::string name = sys(snapDir + "/desk");
  ASSERT_TRUE(f.desk->snapshot(name.data()));
  EXPECT_TRUE(exists(snapDir + "/desk.snp"));
  EXPECT_TRUE(exists(snapDir + "/desk.dlr/00000001.dlp"));
  EXPECT_FALSE(exists(snapDir + "/desk.dlr/00000001.$$$"));
  EXPECT_STREQ(c.dl->get_save_name(), saved.c_str());

  for (ZoSimpleVek *v : deskVeks(f.desk)) v->destroy();
  f.settle();
  // The vek file's content is gone: only the snapshot's can be opened.
  fs::remove_all(f.dir + "/main.dlr");
  char load[] = "desk";
  ASSERT_TRUE(f.desk->Load(load));
  ZoSimpleVek *main = findOnDesk<ZoSimpleVek>(f.desk, "Main");
  ASSERT_NE(main, nullptr);
  ZoDynamicLoadVek *dl = nullptr;
  for (ZoVekNode *n = ZoVekListWalk::first(main->get_children()); n; n = n->next)
    if (auto *d = dynamic_cast<ZoDynamicLoadVek *>(n->vek)) dl = d;
  ASSERT_NE(dl, nullptr);
  EXPECT_TRUE(dl->get_snapshot_flag());
  EXPECT_EQ(findOnDesk<ZoSimpleVek>(f.desk, "Content"), nullptr);
  ASSERT_TRUE(dl->open_vek());
  ASSERT_NE(dl->get_vek(), nullptr);
  EXPECT_STREQ(dl->get_vek()->get_own_name(), "Content");
  EXPECT_TRUE(dl->get_vek()->get_view()->Shown());
}

namespace {
using Bytes = std::string;
void put(Bytes &b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(char(v >> (8 * i)));
}

// A 32 x 32 4-bit icon file whose pixels are all of one colour.
Bytes solidIcon(std::uint32_t rgb) {
  Bytes image;
  put(image, 40, 4), put(image, 32, 4), put(image, 64, 4), put(image, 1, 2), put(image, 4, 2);
  for (int i = 0; i < 6; ++i) put(image, 0, 4);
  for (int i = 0; i < 16; ++i) put(image, i == 1 ? rgb : 0u, 4);
  for (int i = 0; i < 32 * 16; ++i) image.push_back(char(0x11));
  for (int i = 0; i < 32; ++i) put(image, 0, 4);
  Bytes f;
  put(f, 0, 2), put(f, 1, 2), put(f, 1, 2);
  put(f, 32, 1), put(f, 32, 1), put(f, 16, 1), put(f, 0, 1), put(f, 1, 2), put(f, 4, 2);
  put(f, std::uint32_t(image.size()), 4), put(f, 6 + 16, 4);
  return f + image;
}

}  // namespace

TEST(KernelVeks, IconifiedVekOpensBackToItsGeometry) {
  KernelVekFixture f;
  ZoSimpleVek *vek = makeVek(60, 50, 120, 90, "Framed");
  vek->show();
  f.settle();
  vek->iconify();
  f.settle();
  ZoIconVek *icon = vek->get_icon();
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(vek->get_view()->Shown());
  // The class is not in the name table: the default icon is the one found.
  EXPECT_EQ(icon->get_display_mode(), 0);
  EXPECT_TRUE(icon->get_view()->Shown());

  // Iconifying the icon itself changes nothing.
  icon->iconify();
  EXPECT_EQ(vek->get_icon(), icon);
  // A change of kind in the wrong direction does nothing.
  EXPECT_FALSE(icon->menu_action(103));

  ASSERT_TRUE(icon->open_vek());
  f.settle();
  EXPECT_TRUE(vek->get_view()->Shown());
  EXPECT_FALSE(icon->get_view()->Shown());
  NxRectangle *back = vek->get_view()->GetRegion();
  EXPECT_EQ(back->X(), 60);
  EXPECT_EQ(back->Y(), 50);
  EXPECT_EQ(back->Width(), 120u);
  EXPECT_EQ(back->Height(), 90u);
}

TEST(KernelVeks, IconPictureThatCannotBeFoundIsNoticedAndLeavesThePicture) {
  KernelVekFixture f;
  ZoSimpleVek *vek = makeVek(60, 50, 120, 90, "Framed");
  vek->iconify();
  ZoIconVek *icon = vek->get_icon();
  ASSERT_NE(icon, nullptr);
  fs::create_directories(f.dir + "/pics");
  writeFile(f.dir + "/pics/mark.ico", solidIcon(0x00FF0000u));
  ASSERT_TRUE(icon->set_image(sys(f.dir + "/pics/mark.ico").c_str()));
  const std::string kept = icon->get_picture_name();
  EXPECT_FALSE(icon->set_image("missing.bmp"));
  EXPECT_TRUE(f.noticed("missing"));
  EXPECT_EQ(kept, icon->get_picture_name());
}

namespace {
struct OpenSysAnchor : ZoSysAnchorVek {
  char read(NxStorage *s) { return local_load(s); }
};
}  // namespace

TEST(KernelVeks, OldFixedLayoutOfTheTextIconAndAnchorFieldsIsRead) {
  KernelVekFixture f;
  Writer w;
  // The text vek's 32 bytes: cursor, max length, size, style, layout, input
  // mode, two flags, red, green, blue; text and font name; its end.
  for (std::int32_t v : {2, 20, 12, 1, 1, 0}) w.out += le32(std::uint32_t(v));
  w.out += std::string("\1\0", 2) + le16(255) + le16(0) + le16(0);
  w.str("Hi").str("Courier New").word(-5);
  // The icon: display mode in four raw bytes, icon name, picture name, end.
  w.out += le32(1);
  w.str("kept").word(0).word(-2);
  // The anchor: serial, time, vek id; file and class name; end.
  w.out += le32(7) + le32(8) + le32(9);
  w.str("C:\\comp\\target.vek").str("ZoSimpleVek").word(-2);
  // The system anchor's vek name.
  w.str("Launcher");
  ZoSave in(w.out.data(), static_cast<ULONG>(w.out.size()), ZO_NATIVE_READ);
  ASSERT_TRUE(in.Open());
  in.GetSaveImpl()->SetVersion(nullptr, "V10 L11P");
  in.GetSaveImpl()->SetVersionX(true);
  auto *anchor = makeVek<OpenSysAnchor>(0, 0, 35, 35);
  ASSERT_TRUE(anchor->read(&in));
  EXPECT_STREQ(anchor->get_string(), "Hi");
  EXPECT_EQ(anchor->get_max_length(), 20);
  EXPECT_EQ(anchor->get_display_mode(), 1);
  EXPECT_STREQ(anchor->get_icon_name(), "kept");
  ASSERT_NE(anchor->get_target_identity(), nullptr);
  EXPECT_EQ(anchor->get_target_identity()->GetSerial(), 7u);
  EXPECT_EQ(anchor->get_target_identity()->GetVekID(), 9u);
  EXPECT_STREQ(anchor->get_file_name(), "C:\\comp\\target.vek");
  EXPECT_STREQ(anchor->get_target_class_name(), "ZoSimpleVek");
  EXPECT_STREQ(anchor->get_anchor_vek_name(), "Launcher");
  in.Close();

  // The same bytes with the anchor's end marker damaged fail.
  std::string bad = w.out;
  const std::size_t at = bad.find("ZoSimpleVek") + 12;
  bad.replace(at, 4, le32(std::uint32_t(-5)));
  ZoSave damaged(bad.data(), static_cast<ULONG>(bad.size()), ZO_NATIVE_READ);
  ASSERT_TRUE(damaged.Open());
  damaged.GetSaveImpl()->SetVersion(nullptr, "V10 L11P");
  damaged.GetSaveImpl()->SetVersionX(true);
  auto *other = makeVek<OpenSysAnchor>(0, 0, 35, 35);
  EXPECT_FALSE(other->read(&damaged));
  damaged.Close();
}

TEST(KernelVeks, VekLoaderPlacesASystemAnchorForTheFile) {
  KernelVekFixture f;
  ZoSimpleVek *original = makeVek(20, 20, 80, 60, "Source");
  ASSERT_TRUE(saveFile(original, f.dir + "/tool.vek"));
  std::string name = sys(f.dir + "/tool.vek");
  f.desk->CreateVekLoader(name.data());
  auto *anchor = findOnDesk<ZoSysAnchorVek>(f.desk);
  ASSERT_NE(anchor, nullptr);
  EXPECT_STREQ(anchor->get_anchor_vek_name(), "tool");
  EXPECT_STREQ(anchor->get_string(), "tool");
  EXPECT_STREQ(anchor->get_file_name(), name.c_str());
  EXPECT_TRUE(anchor->get_view()->Shown());
}

TEST(KernelVeks, ContentSharingAModelWithTheMainFileSharesItAgainWhenOpened) {
  KernelVekFixture f;
  Composition c = withDynamicLoad(f.desk, "Content");
  ASSERT_NE(c.dl, nullptr);
  ZoSimpleVek *inner = c.content->get_children()->head();
  ZoSimpleVek *partner = makeVek(150, 100, 40, 30, "Partner");
  ASSERT_TRUE(partner->paste(c.root, 150, 100));
  ZoSimpleModel *own = inner->get_model();
  own->get_dependents()->remove(inner);
  delete own;
  inner->set_model(partner->get_model());
  ASSERT_TRUE(saveFile(c.root, f.dir + "/shared.vek"));

  c.root->destroy();
  c.content->destroy();
  f.settle();
  ZoSimpleVek *main = loadFile(f.dir + "/shared.vek");
  ASSERT_NE(main, nullptr);
  ZoDynamicLoadVek *dl = nullptr;
  ZoSimpleVek *mainPartner = nullptr;
  for (ZoVekNode *n = ZoVekListWalk::first(main->get_children()); n; n = n->next) {
    if (auto *d = dynamic_cast<ZoDynamicLoadVek *>(n->vek)) dl = d;
    if (CompareStringA(n->vek->get_own_name(), const_cast<char *>("Partner"))) mainPartner = n->vek;
  }
  ASSERT_NE(dl, nullptr);
  ASSERT_NE(mainPartner, nullptr);
  ASSERT_TRUE(dl->open_vek());
  ASSERT_NE(dl->get_vek(), nullptr);
  ZoSimpleVek *innerAgain = dl->get_vek()->get_children()->head();
  ASSERT_NE(innerAgain, nullptr);
  EXPECT_EQ(innerAgain->get_model(), mainPartner->get_model());
  EXPECT_EQ(mainPartner->get_model()->get_dependents()->length(), 2u);
}
