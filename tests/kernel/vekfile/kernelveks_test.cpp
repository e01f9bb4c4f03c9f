// The kernel's own vek classes as a user meets them: anchors that open the
// vek file they stand for, system anchors that make new veks, and
// dynamic-load veks whose content lives in files of its own.
#include "kernel/model/ZoAnchorVek.h"
#include "kernel/model/ZoDynamicLoadVek.h"
#include "kernel/model/ZoIdentify.h"
#include "kernel/model/ZoInkeyVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoVekListWalk.h"
#include "platform/base/text.h"
#include "platform/qt/windowwidget.h"
#include "tests/kernel/vekfile/vekfile_support.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxPath.h"

#include <QInputMethodEvent>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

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
  explicit KernelVekFixture(const char *lang = "enu") : VekFileFixture({}, lang) {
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

namespace {
// The second vek gives up its own model and shares the first one's.
void share(ZoSimpleVek *with, ZoSimpleVek *vek) {
  ZoSimpleModel *own = vek->get_model();
  own->get_dependents()->remove(vek);
  delete own;
  vek->set_model(with->get_model());
}

ZoSimpleVek *childNamed(ZoSimpleVek *parent, const char *name) {
  for (ZoVekNode *n = ZoVekListWalk::first(parent ? parent->get_children() : nullptr); n; n = n->next)
    if (CompareStringA(n->vek->get_own_name(), name)) return n->vek;
  return nullptr;
}

template <class V>
V *childOf(ZoSimpleVek *parent) {
  for (ZoVekNode *n = ZoVekListWalk::first(parent ? parent->get_children() : nullptr); n; n = n->next)
    if (auto *hit = dynamic_cast<V *>(n->vek)) return hit;
  return nullptr;
}

// A vek turned into a dynamic-load vek standing for it, pasted on a parent.
ZoDynamicLoadVek *makeDynamic(ZoSimpleVek *content, ZoSimpleVek *on, int x, int y) {
  content->iconify();
  ZoIconVek *icon = content->get_icon();
  if (!icon || !icon->menu_action(102)) return nullptr;
  auto *dl = dynamic_cast<ZoDynamicLoadVek *>(content->get_icon());
  if (dl && !dl->paste(on, x, y)) return nullptr;
  return dl;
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

  // The content directory is read-only this time: the whole save fails.
  c.content->set_own_name(const_cast<char *>("Changed"));
  c.root->set_own_name(const_cast<char *>("Changed main"));
  const std::string dlr = f.dir + "/main.dlr";
  fs::permissions(dlr, fs::perms::owner_read | fs::perms::owner_exec);
  // Permissions do not bind a privileged user: there a directory in the way
  // of the content's temporary file makes the same failure.
  const bool bound = ::access(dlr.c_str(), W_OK) != 0;
  if (!bound) fs::create_directories(dlr + "/00000001.$$$");
  f.notices.texts.clear();
  EXPECT_FALSE(saveFile(c.root, f.dir + "/main.vek"));
  fs::permissions(dlr, fs::perms::owner_all);
  EXPECT_TRUE(f.noticed("write"));
  EXPECT_EQ(readFile(f.dir + "/main.vek"), mainBytes);
  EXPECT_EQ(readFile(dlr + "/00000001.dlp"), contentBytes);
  EXPECT_FALSE(exists(f.dir + "/main.bak"));
  EXPECT_FALSE(exists(f.dir + "/main.$$$"));
  // Nothing half-written stays behind either.
  unsigned entries = 0;
  for (const auto &e : fs::directory_iterator(dlr))
    if (e.path().filename() != "00000001.$$$" || bound) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(KernelVeks, SnapshotWritesDynamicLoadContentBesideItAndOpensItFromThere) {
  KernelVekFixture f;
  const std::string snapDir = f.home.path() + "/snap";
  fs::create_directories(snapDir);
  ASSERT_TRUE(f.setUp({"-ZOSNAPSHOTPATH", sys(snapDir), "-ZOLOADPATH", sys(f.dir)}));
  Composition c = withDynamicLoad(f.desk, "Content");
  ASSERT_NE(c.dl, nullptr);
  c.root->show();
  // A content vek shares its model with a vek of the main tree.
  ZoSimpleVek *partner = makeVek(150, 100, 40, 30, "Partner");
  ASSERT_TRUE(partner->paste(c.root, 150, 100));
  share(partner, c.content->get_children()->head());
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
  ZoSimpleVek *inner = dl->get_vek()->get_children()->head();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->get_model(), childNamed(main, "Partner")->get_model());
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
  // The class's library has an icon in the installation's icon directory.
  writeFile(f.home.file("nametab.lst"), "ZoSimpleVek \"Framelib\" \"Frame\"\n");
  fs::create_directories(f.home.path() + "/system/icon");
  writeFile(f.home.path() + "/system/icon/Framelib.ico", solidIcon(0x0000C000u));
  ZoSimpleVek *vek = makeVek(60, 50, 120, 90, "Framed");
  vek->show();
  f.settle();
  auto shown = [&](int x, int y) { return QColor(pf::backingImage(f.window)->pixel(x, y)); };
  const QColor before = shown(70, 60);
  vek->iconify();
  f.settle();
  ZoIconVek *icon = vek->get_icon();
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(vek->get_view()->Shown());
  EXPECT_EQ(icon->get_display_mode(), 0);
  EXPECT_TRUE(icon->get_view()->Shown());
  // The icon stands at the vek's place, in the icon file's colour.
  EXPECT_EQ(shown(70, 60), QColor(0, 0xC0, 0));
  EXPECT_EQ(shown(60 + 31, 50 + 31), QColor(0, 0xC0, 0));

  // Iconifying the icon itself changes nothing.
  icon->iconify();
  EXPECT_EQ(vek->get_icon(), icon);
  // A change of kind in the wrong direction does nothing.
  EXPECT_FALSE(icon->menu_action(103));

  ASSERT_TRUE(icon->open_vek());
  f.settle();
  EXPECT_TRUE(vek->get_view()->Shown());
  EXPECT_FALSE(icon->get_view()->Shown());
  EXPECT_EQ(shown(70, 60), before);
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

// A picture file that is there but cannot be drawn shows the default icon,
// at every redraw, without keeping anything behind.
TEST(KernelVeks, IconPictureThatCannotBeDrawnShowsTheDefaultIcon) {
  KernelVekFixture f;
  fs::create_directories(f.dir + "/pics");
  writeFile(f.dir + "/pics/bad.ico", "not an icon");
  ZoSimpleVek *vek = makeVek(60, 50, 120, 90, "Framed");
  vek->show();
  f.settle();
  vek->iconify();
  f.settle();
  ZoIconVek *icon = vek->get_icon();
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(icon->get_view()->Shown());
  auto shown = [&] { return QImage(pf::backingImage(f.window)->copy(60, 50, 32, 32)); };
  const QImage classIcon = shown();
  ASSERT_TRUE(icon->set_image(sys(f.dir + "/pics/bad.ico").c_str()));
  icon->set_display_mode(2);
  for (int i = 0; i < 3; ++i) {
    icon->redisplay();
    f.settle();
  }
  EXPECT_EQ(shown(), classIcon);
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


// Main holds Partner and the dynamic-load vek of Outer; Outer holds Keeper
// and the dynamic-load vek of Nested, whose veks share Partner's model and
// Keeper's. Each content file records its relations; opening the contents
// again, outer first, joins the same models once more.
TEST(KernelVeks, NestedContentSharesModelsWithTheMainFileAndTheEnclosingContentAgain) {
  KernelVekFixture f;
  ZoSimpleVek *main = makeVek(10, 10, 300, 200, "Main");
  ZoSimpleVek *partner = makeVek(0, 0, 40, 30, "Partner");
  ASSERT_TRUE(partner->paste(main, 200, 120));
  ZoSimpleVek *outer = makeVek(40, 40, 150, 100, "Outer");
  ZoSimpleVek *keeper = makeVek(0, 0, 30, 20, "Keeper");
  ASSERT_TRUE(keeper->paste(outer, 5, 5));
  ZoSimpleVek *nested = makeVek(60, 60, 80, 60, "Nested");
  ZoSimpleVek *fromMain = makeVek(0, 0, 20, 20, "FromMain");
  ZoSimpleVek *fromOuter = makeVek(0, 0, 20, 20, "FromOuter");
  ASSERT_TRUE(fromMain->paste(nested, 2, 2));
  ASSERT_TRUE(fromOuter->paste(nested, 30, 2));
  share(partner, fromMain);
  share(keeper, fromOuter);
  ASSERT_NE(makeDynamic(nested, outer, 60, 10), nullptr);
  ASSERT_NE(makeDynamic(outer, main, 20, 20), nullptr);

  ASSERT_TRUE(saveFile(main, f.dir + "/nested.vek"));
  // One file per content, the main file holding neither content.
  EXPECT_TRUE(exists(f.dir + "/nested.dlr/00000001.dlp"));
  EXPECT_TRUE(exists(f.dir + "/nested.dlr/00000002.dlp"));
  EXPECT_FALSE(exists(f.dir + "/nested.dlr/00000003.dlp"));
  const std::string mainBytes = readFile(f.dir + "/nested.vek");
  EXPECT_NE(mainBytes.find("Partner"), std::string::npos);
  EXPECT_EQ(mainBytes.find("Keeper"), std::string::npos);
  EXPECT_EQ(mainBytes.find("FromMain"), std::string::npos);
  // The outer content holds its own veks and not the nested content's.
  const std::string outerBytes = readFile(f.dir + "/nested.dlr/00000001.dlp");
  EXPECT_NE(outerBytes.find("Keeper"), std::string::npos);
  EXPECT_EQ(outerBytes.find("FromMain"), std::string::npos);
  EXPECT_EQ(outerBytes.find("Partner"), std::string::npos);

  main->destroy();
  f.settle();
  ZoSimpleVek *again = loadFile(f.dir + "/nested.vek");
  ASSERT_NE(again, nullptr);
  auto *outerDl = childOf<ZoDynamicLoadVek>(again);
  ZoSimpleVek *partnerAgain = childNamed(again, "Partner");
  ASSERT_NE(outerDl, nullptr);
  ASSERT_NE(partnerAgain, nullptr);
  ASSERT_TRUE(outerDl->open_vek());
  ZoSimpleVek *outerAgain = outerDl->get_vek();
  ASSERT_NE(outerAgain, nullptr);
  ZoSimpleVek *keeperAgain = childNamed(outerAgain, "Keeper");
  auto *nestedDl = childOf<ZoDynamicLoadVek>(outerAgain);
  ASSERT_NE(keeperAgain, nullptr);
  ASSERT_NE(nestedDl, nullptr);
  EXPECT_EQ(nestedDl->get_vek(), nullptr);
  // The nested content is found from its vek through the outer content's
  // icon placement up to the main file's root.
  ASSERT_TRUE(nestedDl->open_vek());
  ZoSimpleVek *nestedAgain = nestedDl->get_vek();
  ASSERT_NE(nestedAgain, nullptr);
  ZoSimpleVek *fromMainAgain = childNamed(nestedAgain, "FromMain");
  ZoSimpleVek *fromOuterAgain = childNamed(nestedAgain, "FromOuter");
  ASSERT_NE(fromMainAgain, nullptr);
  ASSERT_NE(fromOuterAgain, nullptr);
  EXPECT_EQ(fromMainAgain->get_model(), partnerAgain->get_model());
  EXPECT_EQ(fromOuterAgain->get_model(), keeperAgain->get_model());

  // Saved again from the opened veks, the relations are written anew.
  ASSERT_TRUE(saveFile(again, f.dir + "/nested.vek"));
  again->destroy();
  f.settle();
  ZoSimpleVek *third = loadFile(f.dir + "/nested.vek");
  ASSERT_NE(third, nullptr);
  ASSERT_TRUE(childOf<ZoDynamicLoadVek>(third)->open_dl_tree());
  ZoSimpleVek *outerThird = childOf<ZoDynamicLoadVek>(third)->get_vek();
  ASSERT_NE(outerThird, nullptr);
  ZoSimpleVek *nestedThird = childOf<ZoDynamicLoadVek>(outerThird)->get_vek();
  ASSERT_NE(nestedThird, nullptr);
  EXPECT_EQ(childNamed(nestedThird, "FromMain")->get_model(), childNamed(third, "Partner")->get_model());
  EXPECT_EQ(childNamed(nestedThird, "FromOuter")->get_model(), childNamed(outerThird, "Keeper")->get_model());
}

// The same composition on the desk top twice: content opened in the second
// joins the models of the second, not of the first.
TEST(KernelVeks, ContentOpenedInASecondCopyOfTheCompositionSharesThatCopysModel) {
  KernelVekFixture f;
  Composition c = withDynamicLoad(f.desk, "Content");
  ASSERT_NE(c.dl, nullptr);
  ZoSimpleVek *partner = makeVek(150, 100, 40, 30, "Partner");
  ASSERT_TRUE(partner->paste(c.root, 150, 100));
  share(partner, c.content->get_children()->head());
  ASSERT_TRUE(saveFile(c.root, f.dir + "/twice.vek"));
  c.root->destroy();
  f.settle();

  ZoSimpleVek *first = loadFile(f.dir + "/twice.vek");
  ZoSimpleVek *second = loadFile(f.dir + "/twice.vek");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  auto *dl = childOf<ZoDynamicLoadVek>(second);
  ASSERT_NE(dl, nullptr);
  ASSERT_TRUE(dl->open_vek());
  ZoSimpleVek *inner = dl->get_vek()->get_children()->head();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->get_model(), childNamed(second, "Partner")->get_model());
  EXPECT_NE(inner->get_model(), childNamed(first, "Partner")->get_model());
  EXPECT_EQ(childNamed(first, "Partner")->get_model()->get_dependents()->length(), 1u);
}

// A horizon copy stands for a connection of its horizon vek: it is saved
// with a tree that holds that vek, and stays behind with it otherwise.
TEST(KernelVeks, HorizonCopyIsSavedOnlyWithItsHorizonVek) {
  KernelVekFixture f;
  struct Case {
    bool horizonInside;
    unsigned veks;
  } cases[] = {{true, 4}, {false, 2}};
  for (const Case &k : cases) {
    ZoSimpleVek *root = makeVek(10, 10, 300, 200, "Root");
    ZoSimpleVek *target = makeVek(0, 0, 80, 60, "Target");
    ASSERT_TRUE(target->paste(root, 10, 10));
    ZoSimpleVek *horizon = makeVek(0, 0, 40, 30, "Far");
    if (k.horizonInside) ASSERT_TRUE(horizon->paste(root, 150, 100));
    ZoSimpleVek *copy = horizon->create_horizon_vek();
    ASSERT_NE(copy, nullptr);
    copy->hide();
    ASSERT_TRUE(copy->paste(target, 0, 0));
    ASSERT_TRUE(saveFile(root, f.dir + "/horizon.vek"));
    std::string bytes = readFile(f.dir + "/horizon.vek");
    ASSERT_GE(bytes.size(), 21u);
    // The count after the version string.
    const std::uint32_t count = std::uint8_t(bytes[13]) | std::uint8_t(bytes[14]) << 8 |
                                std::uint8_t(bytes[15]) << 16 | std::uint32_t(std::uint8_t(bytes[16])) << 24;
    EXPECT_EQ(count, k.veks) << k.horizonInside;
    root->destroy();
    if (!k.horizonInside) horizon->destroy();
    f.settle();
  }
}

// The new vek of a change of kind looks as the icon looked: place, size,
// border and colours come with the icon's view.
TEST(KernelVeks, ChangingTheKindOfAnIconKeepsItsLook) {
  KernelVekFixture f;
  ZoSimpleVek *vek = makeVek(60, 50, 120, 90, "Framed");
  vek->iconify();
  ZoIconVek *icon = vek->get_icon();
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(icon->move(100, 80, 0));
  ASSERT_TRUE(icon->resize(48, 40));
  ASSERT_TRUE(icon->set_border(3, NXBORDER_SOLID));
  NxColor red(255, 0, 0);
  ASSERT_TRUE(icon->set_background(&red));
  icon->get_view()->SetTransparentMode(0);
  ASSERT_TRUE(icon->menu_action(102));
  f.settle();
  auto *dl = dynamic_cast<ZoDynamicLoadVek *>(vek->get_icon());
  ASSERT_NE(dl, nullptr);
  EXPECT_EQ(dl->get_view()->GetVek(), dl);
  NxRectangle *r = dl->get_view()->GetRegion();
  EXPECT_EQ(r->X(), 100);
  EXPECT_EQ(r->Y(), 80);
  EXPECT_EQ(r->Width(), 48u);
  EXPECT_EQ(r->Height(), 40u);
  unsigned width = 0;
  NXBORDERTYPE type = NXBORDER_RAISED;
  dl->get_border(&width, &type);
  EXPECT_EQ(width, 3u);
  unsigned short rgb[3] = {};
  ASSERT_NE(dl->get_background(), nullptr);
  dl->get_background()->GetRGB(&rgb[0], &rgb[1], &rgb[2]);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 0);
  // What the user sees: the red the icon had, right of its drawn icon.
  pf::WindowWidget *widget = pf::widgetOf(f.window);
  const QImage shown = widget->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(100 + 48 - 6, 80 + 40 - 6)), QColor(255, 0, 0));
  // And back: the icon made from it looks the same again.
  ASSERT_TRUE(dl->menu_action(103));
  f.settle();
  ZoIconVek *back = vek->get_icon();
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->get_class_name(), "ZoIconVek");
  EXPECT_EQ(back->get_view()->GetRegion()->X(), 100);
  back->get_border(&width, &type);
  EXPECT_EQ(width, 3u);
}

// Typing into a selected text vek: keys and the input method's committed
// text land in its text, in the system code page, and are drawn.
TEST(KernelVeks, TypedLatinAndJapaneseTextLandsInTheTextVekAndIsDrawn) {
  struct Case {
    const char *language;
    QString committed;
    std::string bytes;
  } cases[] = {{"enu", QString::fromUtf8("\xc3\xa9"), "\xe9"},
               {"jpn", QString::fromUtf8("\xe3\x81\x82\xe3\x81\x84"), "\x82\xa0\x82\xa2"}};
  for (const Case &k : cases) {
    {
      KernelVekFixture f(k.language);
      auto *text = makeVek<ZoInkeyVek>(20, 20, 200, 30, "Entry");
      text->init_vek(40, 0, 0, 0, 0, nullptr);
      text->show();
      f.settle();
      pf::WindowWidget *widget = pf::widgetOf(f.window);
      const QImage empty = widget->grab().toImage().copy(20, 20, 200, 30);
      // Shift and a click select it, as the user does; the pointer on it
      // gives it the keyboard.
      QTest::mouseMove(widget, QPoint(60, 35));
      QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(60, 35));
      f.settle();
      ASSERT_TRUE(text->isSelected()) << k.language;
      QTest::keyClicks(widget, "Ab 1");
      QInputMethodEvent commit;
      commit.setCommitString(k.committed);
      QApplication::sendEvent(widget, &commit);
      QTest::keyClick(widget, Qt::Key_Return);
      f.settle();
      EXPECT_EQ(std::string(text->get_string()), "Ab 1" + k.bytes) << k.language;
      EXPECT_NE(widget->grab().toImage().copy(20, 20, 200, 30), empty) << k.language;
      // Backspace takes the last character whole, double-byte or not.
      QTest::keyClick(widget, Qt::Key_Backspace);
      f.settle();
      const std::string expected = std::string("Ab 1") + (k.bytes.size() == 4 ? k.bytes.substr(0, 2) : "");
      EXPECT_EQ(std::string(text->get_string()), expected) << k.language;
    }
  }
}
