// The binary image vek in the running product: made from the toolbox's
// class, its Binary slot given BMP and TIFF pictures of every kind the
// decoder takes, whose pixels must show on the desktop as the picture has
// them; refused pictures give their notice and show nothing; pages, resizing,
// a dropped file, the exports and saving in both formats.
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/file/pathmap.h"
#include "platform/library/library.h"
#include "platform/outside/Zobits/Zobits.h"
#include "platform/qt/windowwidget.h"
#include "tests/host/start_support.h"
#include "tests/support/mouse_drag.h"
#include "tests/veks/media/image/pictures.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zopics;
char *N(const char *s) { return const_cast<char *>(s); }

void PrintTo(const Rgb &c, std::ostream *os) { *os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

struct ImageDesktop : ::testing::Test {
  zotest::FreshStore store;
  zotest::BoxWatch boxes;
  zotest::TempDir place;
  zohost::Host host;
  ZoDeskTop *desk = nullptr;
  pf::WindowWidget *widget = nullptr;

  void SetUp() override {
    std::vector<std::string> words{"zo", "-ZODIR", zotest::installation()};
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    ASSERT_TRUE(host.Start(static_cast<int>(argv.size()), argv.data()));
    desk = host.Desk();
    widget = pf::widgetOf(host.View());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    desk->PasteMode() = 2;
  }
  void TearDown() override {
    SetCreateVekName(nullptr);
    OpMode() = -1;
    const char notice = ZOSetExitNotify(0);
    QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
    host.Run();
    ZOSetExitNotify(notice);
    host.Release();
  }

  // Arms the class as the toolbox does and drags its rectangle.
  ZoSimpleVek *create(QPoint from, QPoint to) {
    SetCreateVekName(N("ZoBinaryImageVek"));
    OpMode() = 0;
    zotest::mouseDrag(widget, from, to);
    ZoSimpleVek *v = desk->FindVekByPoint(desk, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    if (v) EXPECT_STREQ(v->get_class_name(), "ZoBinaryImageVek");
    return v;
  }

  // kind, when given, is the binary's information text of its kind.
  static void setBinary(ZoSimpleVek *vek, const Bytes &bytes, const char *kind = nullptr) {
    ZoBinary binary(bytes.data(), std::uint32_t(bytes.size()));
    if (kind) binary.setInfo(5, kind);
    ZoBasicObject *value = &binary;
    ASSERT_TRUE(vek->get_model()->set_value(N("Binary"), &value));
    pf::processPendingMessages();
  }
  static void setPage(ZoSimpleVek *vek, double page) {
    ASSERT_TRUE(vek->get_model()->set_value(N("CurrentPage"), &page));
    pf::processPendingMessages();
  }
  static void setResize(ZoSimpleVek *vek, char on) {
    ASSERT_TRUE(vek->get_model()->set_value(N("Resize"), &on));
    pf::processPendingMessages();
  }
  static double page(ZoSimpleVek *vek) { return *static_cast<double *>(vek->get_model()->get_value(N("CurrentPage"))); }
  static ZoBinary *binary(ZoSimpleVek *vek) {
    return dynamic_cast<ZoBinary *>(*static_cast<ZoBasicObject **>(vek->get_model()->get_value(N("Binary"))));
  }

  // The top-left pixel of the vek's inner area on the desktop window (the
  // veks here lie on the desk top itself).
  static QPoint inner(ZoSimpleVek *vek) {
    NxRectangle *inset = vek->get_view()->GetInsetRegion();
    return QPoint(inset->X(), inset->Y());
  }
  Rgb shown(ZoSimpleVek *vek, int x, int y) {
    const QRgb c = widget ? widget->backing().pixel(inner(vek) + QPoint(x, y)) : 0;
    return Rgb{qRed(c), qGreen(c), qBlue(c)};
  }
  // Pixels of the picture's area that differ from the expected colours.
  int wrong(ZoSimpleVek *vek, int width, int height, const std::function<Rgb(int, int)> &expected) {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (!(shown(vek, x, y) == expected(x, y))) {
          if (n == 0) {
            const Rgb got = shown(vek, x, y), want = expected(x, y);
            ADD_FAILURE() << "first wrong pixel at " << x << "," << y << ": (" << got.r << "," << got.g << "," << got.b
                          << ") for (" << want.r << "," << want.g << "," << want.b << ")";
          }
          ++n;
        }
    return n;
  }

  Bytes tiff(const std::vector<TiffPage> &pages, bool bigEndian = false) {
    const std::string file = place.file("p.tif");
    EXPECT_TRUE(writeTiff(file, pages, bigEndian));
    return readFile(file);
  }
};

// Every BMP depth and header kind, and every TIFF codec, kind of sample,
// palette and orientation the decoder takes, each shown as the picture has it
// at its own size.
TEST_F(ImageDesktop, PicturesOfEveryKindShowTheirPixels) {
  ZoSimpleVek *vek = create(QPoint(40, 40), QPoint(260, 200));
  ASSERT_NE(vek, nullptr);
  setResize(vek, 0);
  const int w = 13, h = 6;  // rows that need filling to four bytes at every depth

  const BmpKind bmps[] = {{1, false, true}, {4, false, true}, {8, false, true}, {24, false, true}, {32, false, true},
                          {1, true, true},  {4, true, true},  {8, true, true},  {24, true, true},  {8, false, false},
                          {24, true, false}};
  for (const BmpKind &k : bmps) {
    SCOPED_TRACE("BMP depth " + std::to_string(k.depth) + (k.core ? " core" : " info") +
                 (k.fileHeader ? "" : " without file header"));
    // Without its file header only the binary's kind tells a BMP.
    setBinary(vek, makeBmp(k, w, h), k.fileHeader ? nullptr : "IMAGE BMP");
    EXPECT_EQ(wrong(vek, w, h, [&](int x, int y) { return bmpColor(k, x, y); }), 0);
    EXPECT_EQ(page(vek), 1);
  }

  struct TiffCase {
    const char *what;
    TiffPage page;
  };
  auto with = [&](std::uint16_t compression, Photo photo, int depth, std::uint16_t orientation = ORIENTATION_TOPLEFT) {
    TiffPage p;
    p.width = w, p.height = h, p.compression = compression, p.photo = photo, p.depth = depth;
    p.orientation = orientation;
    return p;
  };
  const TiffCase tiffs[] = {
      {"none palette 8", with(COMPRESSION_NONE, Photo::Palette, 8)},
      {"LZW palette 8", with(COMPRESSION_LZW, Photo::Palette, 8)},
      {"PackBits palette 4", with(COMPRESSION_PACKBITS, Photo::Palette, 4)},
      {"LZW palette 1", with(COMPRESSION_LZW, Photo::Palette, 1)},
      {"none min-is-white 4", with(COMPRESSION_NONE, Photo::MinIsWhite, 4)},
      {"PackBits min-is-black 8", with(COMPRESSION_PACKBITS, Photo::MinIsBlack, 8)},
      {"none min-is-black 1", with(COMPRESSION_NONE, Photo::MinIsBlack, 1)},
      {"ThunderScan min-is-black 4", with(COMPRESSION_THUNDERSCAN, Photo::MinIsBlack, 4)},
      {"NeXT min-is-white 2", with(COMPRESSION_NEXT, Photo::MinIsWhite, 2)},
      {"none palette 2", with(COMPRESSION_NONE, Photo::Palette, 2)},
      {"orientation bottom-left", with(COMPRESSION_LZW, Photo::Palette, 8, ORIENTATION_BOTLEFT)},
      {"orientation bottom-right", with(COMPRESSION_NONE, Photo::MinIsBlack, 8, ORIENTATION_BOTRIGHT)},
      {"orientation left-top", with(COMPRESSION_NONE, Photo::Palette, 4, ORIENTATION_LEFTTOP)},
  };
  for (const TiffCase &c : tiffs) {
    SCOPED_TRACE(c.what);
    setBinary(vek, tiff({c.page}));
    EXPECT_EQ(wrong(vek, w, h, [&](int x, int y) { return tiffColor(c.page, x, y); }), 0);
  }
  // A 4-bit min-is-white page has 16 greys from white to black.
  TiffPage greys = with(COMPRESSION_NONE, Photo::MinIsWhite, 4);
  greys.width = 16, greys.height = 1;
  setBinary(vek, tiff({greys}));
  EXPECT_EQ(shown(vek, 0, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(shown(vek, 15, 0), tiffColor(greys, 15, 0));
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front().toStdString();
}

// Pages: a big-endian file of three pages, chosen by CurrentPage; a file
// without page numbers shows its first page whatever is asked.
TEST_F(ImageDesktop, PagesAreChosenByTheCurrentPage) {
  ZoSimpleVek *vek = create(QPoint(40, 40), QPoint(260, 200));
  ASSERT_NE(vek, nullptr);
  setResize(vek, 0);
  // Setting the page while nothing is shown stores 1.
  setPage(vek, 3);
  EXPECT_EQ(page(vek), 1);

  std::vector<TiffPage> pages(3);
  for (int i = 0; i < 3; ++i) {
    pages[i].page = i, pages[i].pages = 3, pages[i].seed = 40 * i + 1;
    pages[i].compression = i == 1 ? COMPRESSION_LZW : COMPRESSION_NONE;
  }
  setBinary(vek, tiff(pages, true));
  auto showsPage = [&](int p) {
    return wrong(vek, 7, 5, [&](int x, int y) { return tiffColor(pages[p], x, y); }) == 0;
  };
  EXPECT_TRUE(showsPage(0));
  setPage(vek, 2.7);
  EXPECT_EQ(page(vek), 2);
  EXPECT_TRUE(showsPage(1));
  setPage(vek, 9);
  EXPECT_EQ(page(vek), 3);
  EXPECT_TRUE(showsPage(2));
  setPage(vek, 0);
  EXPECT_EQ(page(vek), 1);
  EXPECT_TRUE(showsPage(0));

  std::vector<TiffPage> unnumbered(2);
  unnumbered[1].seed = 9;
  setBinary(vek, tiff(unnumbered));
  setPage(vek, 2);
  EXPECT_EQ(page(vek), 1);
  EXPECT_EQ(wrong(vek, 7, 5, [&](int x, int y) { return tiffColor(unnumbered[0], x, y); }), 0);
  EXPECT_TRUE(boxes.texts.empty());
}

// Pictures the decoder refuses: other codecs and kinds, and damaged or
// hostile headers. Each gives one notice and shows nothing.
TEST_F(ImageDesktop, RefusedPicturesGiveANoticeAndShowNothing) {
  ZoSimpleVek *vek = create(QPoint(40, 40), QPoint(260, 200));
  ASSERT_NE(vek, nullptr);
  setResize(vek, 0);
  const Rgb blank = shown(vek, 3, 3);

  auto page = [](std::uint16_t compression, Photo photo, int depth) {
    TiffPage p;
    p.compression = compression, p.photo = photo, p.depth = depth;
    return p;
  };
  TiffPage tiled = page(COMPRESSION_NONE, Photo::Palette, 8);
  tiled.tiled = true;
  TiffPage narrow = page(COMPRESSION_NONE, Photo::Palette, 8);
  narrow.narrowColorMap = true;
  TiffPage zeroMax = page(COMPRESSION_NONE, Photo::MinIsBlack, 8);
  zeroMax.maxSample = 0;
  // Strips of a picture whose sizes overflow the raster, or pass the limit.
  auto sized = [](std::uint32_t width, std::uint32_t height, std::uint32_t bits) {
    return rawTiff({RawDir{{{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, bits}, {259, 3, 1, 1},
                            {262, 3, 1, 1}, {273, 4, 1, 200}, {278, 4, 1, height}, {279, 4, 1, 16}}}},
                   Bytes(200, 0));
  };
  // A strip that lies past the end of the bytes, and one cut short by it.
  auto strip = [](std::uint32_t offset, std::uint32_t count) {
    return rawTiff({RawDir{{{256, 4, 1, 4}, {257, 4, 1, 4}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                            {273, 4, 1, offset}, {278, 4, 1, 4}, {279, 4, 1, count}}}},
                   Bytes(16, 9));
  };
  // Two directories whose chain loops, the first claiming three pages.
  std::vector<RawDir> loop(2);
  for (RawDir &d : loop)
    d.entries = {{256, 4, 1, 2}, {257, 4, 1, 2}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                 {273, 4, 1, 300}, {278, 4, 1, 2}, {279, 4, 1, 4}, {297, 3, 2, 0x00030000}};
  loop[0].next = rawDirOffset(loop, 1);
  loop[1].next = rawDirOffset(loop, 0);
  Bytes looped = rawTiff(loop, Bytes(300, 7));

  Bytes bmpHuge = makeBmp({24, false, true}, 4, 4);
  put32(bmpHuge, 0);
  std::memcpy(bmpHuge.data() + 18, "\xff\xff\xff\x7f", 4);  // width
  std::memcpy(bmpHuge.data() + 22, "\xff\xff\xff\x7f", 4);  // height
  Bytes bmpOffset = makeBmp({8, false, true}, 4, 4);
  std::memcpy(bmpOffset.data() + 10, "\x00\x00\x00\x10", 4);  // pixels past the end
  Bytes bmpTable = makeBmp({8, false, true}, 4, 4);
  std::memcpy(bmpTable.data() + 46, "\x00\x00\x01\x00", 4);  // 65536 colours
  Bytes bmpShort = makeBmp({24, false, true}, 40, 40);
  bmpShort.resize(bmpShort.size() / 2);

  const struct {
    const char *what;
    Bytes bytes;
    const char *kind = nullptr;
  } cases[] = {
      {"RGB", tiff({page(COMPRESSION_LZW, Photo::Rgb, 8)})},
      {"tiled", tiff({tiled})},
      {"CCITT group 4", tiff({page(COMPRESSION_CCITTFAX4, Photo::MinIsWhite, 1)})},
      {"deflate", tiff({page(COMPRESSION_ADOBE_DEFLATE, Photo::Palette, 8)})},
      {"16-bit samples", tiff({page(COMPRESSION_NONE, Photo::MinIsBlack, 16)})},
      {"colour map below 256", tiff({narrow})},
      {"MaxSampleValue 0", tiff({zeroMax})},
      {"raster size overflows", sized(0xFFFFFFFFu, 0xFFFFFFFFu, 8)},
      {"raster past the limit", sized(60000, 60000, 8)},
      {"width times depth overflows", sized(0x7FFFFFFFu, 2, 8)},
      {"page loop", looped},
      {"strip past the end", strip(100000, 16)},
      // Its 16 bytes follow the header and the directory of eight entries.
      {"strip cut short", strip(8 + 2 + 12 * 8 + 4 + 8, 4096)},
      {"BMP sizes overflow", bmpHuge},
      {"BMP pixels past the end", bmpOffset},
      {"BMP table too large", bmpTable},
      {"BMP cut short", bmpShort},
      {"ten bytes", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}},
      {"BMP without file header or kind", makeBmp({8, false, false}, 4, 4)},
      // A kind that is no picture is refused before the bytes are looked at.
      {"kind no picture", makeBmp({8, false, true}, 4, 4), "DOCUMENT BMP"},
      {"no picture", Bytes(64, 'x')},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    boxes.texts.clear();
    setBinary(vek, c.bytes, c.kind);
    if (std::string(c.what) == "page loop") {
      // Its first page shows; the third lies behind the loop.
      setPage(vek, 3);
    }
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(shown(vek, 3, 3), blank);
  }
}

// With Resize on the picture fills the vek; off, it shows at its own size.
TEST_F(ImageDesktop, ResizeStretchesThePictureToTheVek) {
  ZoSimpleVek *vek = create(QPoint(40, 40), QPoint(240, 190));
  ASSERT_NE(vek, nullptr);
  const BmpKind k{24, false, true};
  setBinary(vek, makeBmp(k, 4, 3));
  NxRectangle *inset = vek->get_view()->GetInsetRegion();
  const int iw = int(inset->Width()), ih = int(inset->Height());
  // Each picture pixel covers a block of the vek.
  EXPECT_EQ(shown(vek, 0, 0), bmpColor(k, 0, 0));
  EXPECT_EQ(shown(vek, iw - 1, ih - 1), bmpColor(k, 3, 2));
  EXPECT_EQ(shown(vek, iw / 2 + 2, 2), bmpColor(k, 2, 0));
  setResize(vek, 0);
  EXPECT_EQ(wrong(vek, 4, 3, [&](int x, int y) { return bmpColor(k, x, y); }), 0);
  const Rgb beyond = shown(vek, 10, 10);
  EXPECT_FALSE(beyond == bmpColor(k, 3, 2));
  setResize(vek, 1);
  EXPECT_EQ(shown(vek, iw - 1, ih - 1), bmpColor(k, 3, 2));
  // Null empties the binary and shows nothing.
  ZoBasicObject *none = nullptr;
  ASSERT_TRUE(vek->get_model()->set_value(N("Binary"), &none));
  pf::processPendingMessages();
  ASSERT_NE(binary(vek), nullptr);
  EXPECT_EQ(binary(vek)->getLength(), 0u);
  EXPECT_EQ(shown(vek, iw - 1, ih - 1), beyond);
}

// A BMP file dropped on the vek from a file manager is read into the binary
// and shown; a file that is no picture gives the notice.
TEST_F(ImageDesktop, ADroppedPictureFileIsReadAndShown) {
  ZoSimpleVek *vek = create(QPoint(40, 40), QPoint(260, 200));
  ASSERT_NE(vek, nullptr);
  setResize(vek, 0);
  const BmpKind k{8, false, true};
  const std::string file = place.file("dropped picture.bmp");
  const Bytes bytes = makeBmp(k, 9, 7);
  writeFile(file, bytes);
  auto drop = [&](const std::string &name, QPoint at) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(name))});
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &dropped);
    pf::processPendingMessages();
  };
  drop(file, QPoint(150, 120));
  EXPECT_EQ(wrong(vek, 9, 7, [&](int x, int y) { return bmpColor(k, x, y); }), 0);
  ASSERT_NE(binary(vek), nullptr);
  EXPECT_EQ(binary(vek)->getLength(), bytes.size());
  ASSERT_NE(binary(vek)->getInfo(0), nullptr);
  EXPECT_EQ(std::string(binary(vek)->getInfo(0)), pf::toSystemPath(file));
  EXPECT_TRUE(boxes.texts.empty());

  const std::string text = place.file("notes.txt");
  writeFile(text, Bytes(100, 'a'));
  drop(text, QPoint(150, 120));
  EXPECT_EQ(boxes.texts.size(), 1u);
}

// Saved in either format and loaded, the vek shows the same page of the same
// picture, and keeps its Resize and the picture's offset, which a resize from
// the top-left handle sets so that the picture stays where it was.
TEST_F(ImageDesktop, TheVekSavesAndLoadsInBothFormats) {
  ZoSimpleVek *vek = create(QPoint(40, 40), QPoint(260, 200));
  ASSERT_NE(vek, nullptr);
  setResize(vek, 0);
  std::vector<TiffPage> pages(2);
  for (int i = 0; i < 2; ++i)
    pages[i].page = i, pages[i].pages = 2, pages[i].seed = 17 * i, pages[i].width = 60, pages[i].height = 40;
  const Bytes bytes = tiff(pages);
  setBinary(vek, bytes);
  setPage(vek, 2);
  const QPoint before = inner(vek);
  // A click selects it, after the double-click time as a user's would.
  for (int tries = 0; tries < 3 && !vek->isSelected(); ++tries) {
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(150, 150));
    pf::processPendingMessages();
  }
  ASSERT_TRUE(vek->isSelected());
  zotest::mouseDrag(widget, QPoint(42, 42), QPoint(62, 52));
  const QPoint moved = inner(vek) - before;
  ASSERT_TRUE(moved.x() > 0 && moved.y() > 0) << moved.x() << "," << moved.y();
  // The picture stays on the desktop where it was.
  auto kept = [&](ZoSimpleVek *v) {
    return wrong(v, 60 - moved.x(), 40 - moved.y(),
                 [&](int x, int y) { return tiffColor(pages[1], x + moved.x(), y + moved.y()); });
  };
  // A click on the empty desktop takes the selection handles away.
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(700, 600));
  pf::processPendingMessages();
  ASSERT_FALSE(vek->isSelected());
  EXPECT_EQ(kept(vek), 0);
  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    SCOPED_TRACE(mode);
    std::string file = pf::toSystemPath(place.file(mode == ZO_NATIVE_WRITE ? "image.vek" : "image.pcf"));
    ASSERT_TRUE(vek->save(file.data(), 1, mode));
    ZoSimpleVek *back = load(file.data(), 0);
    ASSERT_NE(back, nullptr);
    ASSERT_STREQ(back->get_class_name(), "ZoBinaryImageVek");
    back->move(300, 40, 0);
    back->show();
    pf::processPendingMessages();
    EXPECT_EQ(page(back), 2);
    EXPECT_EQ(*static_cast<char *>(back->get_model()->get_value(N("Resize"))), 0);
    ASSERT_NE(binary(back), nullptr);
    ASSERT_EQ(binary(back)->getLength(), bytes.size());
    EXPECT_EQ(std::memcmp(binary(back)->data(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(kept(back), 0);
    back->destroy();
    pf::processPendingMessages();
  }
  EXPECT_TRUE(boxes.texts.empty());
}

// The library's factory and the three functions for an outside caller.
TEST_F(ImageDesktop, TheExportsShowTheBinaryAndReportTheSlots) {
  ZoSimpleVek *vek = create(QPoint(40, 40), QPoint(260, 200));
  ASSERT_NE(vek, nullptr);
  void *lib = pf::loadLibrary(pf::toSystemPath(zotest::installation()) + "\\system\\veklib\\Tolvimage.dll");
  ASSERT_NE(lib, nullptr);
  using Set = std::int16_t (*)(ZoSimpleModel *, char **, int, char);
  using GetResize = char (*)(ZoSimpleModel *);
  using GetPage = int (*)(ZoSimpleModel *);
  using Make = ZoSimpleVek *(*)();
  auto set = reinterpret_cast<Set>(pf::libraryExport(lib, "_expo_set_imageData"));
  auto resize = reinterpret_cast<GetResize>(pf::libraryExport(lib, "_expo_get_resize"));
  auto current = reinterpret_cast<GetPage>(pf::libraryExport(lib, "_expo_get_currentPage"));
  auto make = reinterpret_cast<Make>(pf::libraryExport(lib, "_ZoBinaryImageVek_CREATE_VEK@0"));
  ASSERT_TRUE(set && resize && current && make);
  ZoSimpleVek *made = make();
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->get_class_name(), "ZoBinaryImageVek");
  delete made;

  setResize(vek, 0);
  std::vector<TiffPage> pages(3);
  for (int i = 0; i < 3; ++i) pages[i].page = i, pages[i].pages = 3, pages[i].seed = 5 * i;
  setBinary(vek, tiff(pages));
  ZoSimpleModel *model = vek->get_model();
  char *name = N("scan.tif");
  EXPECT_EQ(set(model, &name, 3, 0), 0);
  EXPECT_EQ(set(model, &name, 3, 1), 1);
  pf::processPendingMessages();
  EXPECT_EQ(current(model), 3);
  EXPECT_EQ(resize(model), 0);
  EXPECT_EQ(wrong(vek, 7, 5, [&](int x, int y) { return tiffColor(pages[2], x, y); }), 0);
  pf::freeLibrary(lib);
}

}  // namespace
