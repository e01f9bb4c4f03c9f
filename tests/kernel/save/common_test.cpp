// The common format's codec: fixed-width fields, doubles, strings, labelled
// items and markers, object values and the header, each written and read
// back through a save stream in memory.
#include "kernel/services/ZoCommonRecord.h"
#include "kernel/services/ZoTagList.h"
#include "tests/kernel/save/save_support.h"
#include "tests/kernel/services/kernel_support.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxRectangle.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace zotest;

namespace {

std::string commonText(const std::function<bool(ZoSave &)> &write) {
  ZoSave out(nullptr, 0, ZO_COMMON_WRITE);
  EXPECT_TRUE(out.Open());
  EXPECT_TRUE(write(out));
  EXPECT_TRUE(out.Close());
  return streamBytes(out);
}

struct CommonReader {
  explicit CommonReader(const std::string &text)
      : bytes(text), in(const_cast<char *>(bytes.data()), static_cast<ULONG>(bytes.size()), ZO_COMMON_READ) {
    EXPECT_TRUE(in.Open());
  }
  std::string bytes;
  ZoSave in;
};

TEST(CommonFormat, FixedWidthIntegersAndTheirReading) {
  struct Case {
    std::int64_t value;
    int digits, bits;
    char isSigned;
    const char *text;
  } cases[] = {
      {-2, 8, 32, 1, "fffffffe"}, {26, 8, 32, 1, "0000001a"}, {1, 1, 8, 0, "1"},
      {-2, 2, 8, 1, "fe"},        {0xffffffffLL, 8, 32, 0, "ffffffff"},
      {INT32_MIN, 8, 32, 1, "80000000"},
      {-1, 4, 16, 1, "ffff"},     {300, 4, 16, 1, "012c"},
      {-1, 2, 32, 1, "ff"},  // a narrow field of a wider type
      {255, 2, 16, 1, "ff"},      // a colour channel, read unsigned
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(commonText([&](ZoSave &s) { return write_common_hex(&s, c.value, c.digits, c.bits, c.isSigned); }),
              c.text);
    CommonReader r(c.text);
    std::int64_t v = 12345;
    ASSERT_TRUE(read_common_hex(&r.in, &v, c.digits, c.bits, c.value == 255 ? 0 : c.isSigned));
    EXPECT_EQ(v, c.value);
  }
  // Widths the value does not fit are refused rather than written unreadable.
  ZoSave out(nullptr, 0, ZO_COMMON_WRITE);
  ASSERT_TRUE(out.Open());
  EXPECT_FALSE(write_common_hex(&out, 70000, 4, 32, 0));
  EXPECT_FALSE(write_common_hex(&out, -300, 2, 32, 1));
  out.Close();
  // A character that is no digit fails; uppercase is no digit either.
  std::int64_t v = 0;
  for (const char *bad : {"0000001A", "0000 01a", "00001"}) {
    CommonReader r(bad);
    EXPECT_FALSE(read_common_hex(&r.in, &v, 8, 32, 1)) << bad;
  }
}

TEST(CommonFormat, ValueWidthTypesKeepTheirHolders) {
  const unsigned char yes = 1, many = 200;
  const char minusTwo = -2;
  const std::int32_t i = -2;
  const std::uint32_t u = 0x89abcdefu;
  EXPECT_EQ(commonText([&](ZoSave &s) {
              return write_common_int(&s, &yes, 8) && write_common_int(&s, &many, 8) &&
                     write_common_int(&s, &minusTwo, 0) && write_common_int(&s, &i, 1) && write_common_int(&s, &u, 6);
            }),
            "11fefffffffe89abcdef");
  CommonReader r("1fefffffffe89abcdef");
  unsigned char b = 0;
  char c = 0;
  std::int32_t j = 0;
  std::uint32_t w = 0;
  ASSERT_TRUE(read_common_int(&r.in, &b, 8) && read_common_int(&r.in, &c, 0) && read_common_int(&r.in, &j, 1) &&
              read_common_int(&r.in, &w, 6));
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, -2);
  EXPECT_EQ(j, -2);
  EXPECT_EQ(w, u);
}

TEST(CommonFormat, DoublesAsMantissaAndExponent) {
  EXPECT_EQ(commonText([](ZoSave &s) { return write_common_real(&s, 1.0); }), "001000000000000000000001");
  EXPECT_EQ(commonText([](ZoSave &s) { return write_common_real(&s, 0.0); }), std::string(24, '0'));
  EXPECT_EQ(commonText([](ZoSave &s) { return write_common_real(&s, -1.0); }), "ff1000000000000000000001");
  for (double v : {3.141592653589793, -2.5, 1e300, -1e-300, 0.1, 123456789.125, -0.0}) {
    const std::string text = commonText([&](ZoSave &s) { return write_common_real(&s, v); });
    ASSERT_EQ(text.size(), 24u);
    CommonReader r(text);
    double back = 7;
    ASSERT_TRUE(read_common_real(&r.in, &back));
    EXPECT_EQ(back, v);
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
  ZoSave out(nullptr, 0, ZO_COMMON_WRITE);
  ASSERT_TRUE(out.Open());
  EXPECT_FALSE(write_common_real(&out, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(write_common_real(&out, std::nan("")));
  out.Close();
}

TEST(CommonFormat, DoublesOutOfRangeReadAsZeroWithANotice) {
  KernelFixture k;
  for (const char *text : {"001000000000000000000800",   // exponent 2048
                           "003000000000000000000001",   // a bit beyond the precision
                           "0a1000000000000000000001"}) {  // neither 00 nor ff
    CommonReader r(text);
    double v = 7;
    ASSERT_TRUE(read_common_real(&r.in, &v)) << text;
    EXPECT_EQ(v, 0) << text;
  }
  EXPECT_EQ(k.notices.texts.size(), 3u);
}

TEST(CommonFormat, StringsQuotedWithEscapesAndJisRuns) {
  const std::string jis = std::string("a\x1b$B%\"\x1b(Bb");
  EXPECT_EQ(commonText([](ZoSave &s) { return write_common_string(&s, "50% \"off\"", 1); }),
            "\"50%% %\"off%\"\"");
  EXPECT_EQ(commonText([&](ZoSave &s) { return write_common_string(&s, jis.c_str(), 1); }), "\"" + jis + "\"");
  EXPECT_EQ(commonText([](ZoSave &s) { return write_common_string(&s, nullptr, 1); }), "0");
  for (const std::string &s : {std::string("50% \"off\""), jis, std::string(), std::string("\x93\xfa\x96\x7b")}) {
    const std::string text = commonText([&](ZoSave &o) { return write_common_string(&o, s.c_str(), 1); });
    CommonReader r(text);
    char *back = nullptr;
    char quoted = 0;
    ASSERT_TRUE(read_common_string(&r.in, &back, &quoted));
    EXPECT_TRUE(quoted);
    EXPECT_EQ(std::string(back), s);
    FreeString(&back);
  }
  CommonReader unterminated("\"never closed");
  char *back = nullptr;
  char quoted = 0;
  EXPECT_FALSE(read_common_string(&unterminated.in, &back, &quoted));
  EXPECT_EQ(back, nullptr);
}

TEST(CommonFormat, ALongStringItemReadsBackWhole) {
  // Longer than the reader's part of 63,999 characters.
  std::string big(70000, 'x');
  big[63998] = '%';
  big[63999] = '"';
  big.back() = 'z';
  const std::string text = commonText([&](ZoSave &s) { return s.VekWrite(big.data(), 1, ZO_STRING); });
  CommonReader r(text);
  char *back = nullptr;
  ASSERT_TRUE(r.in.VekRead(&back, ZO_STRING));
  EXPECT_FALSE(r.in.Remain());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back), big);
  FreeString(&back);
}

TEST(CommonFormat, StringsReadTheSameWhereverTheBlockEnds) {
  // Escapes and a JIS run with the end of the first block at each of their bytes.
  const std::string value = std::string("ab%\"c\x1b$B%\"\x1b(Bd%");
  const std::string quoted = commonText([&](ZoSave &s) { return write_common_string(&s, value.c_str(), 1); });
  for (std::size_t before = 1; before <= quoted.size(); ++before) {
    SCOPED_TRACE(before);
    CommonReader r(std::string(ZoSave::kBufferSize - before, ' ') + quoted + "!");
    std::string pad(ZoSave::kBufferSize - before, '\0');
    ASSERT_TRUE(r.in.Read10(pad.data(), static_cast<ULONG>(pad.size())));
    char *back = nullptr;
    char isQuoted = 0;
    ASSERT_TRUE(read_common_string(&r.in, &back, &isQuoted));
    EXPECT_EQ(std::string(back), value);
    FreeString(&back);
    char c = 0;
    ASSERT_TRUE(read_common_char(&r.in, &c));
    EXPECT_EQ(c, '!');
  }
}

// A tag list of one class, as a vek's tag_entry fills it.
struct Labelled {
  ZoTagList *tags = ZoNewTagList();
  Labelled() {
    tags->entry(1, const_cast<char *>("Count"), const_cast<char *>("ZoTest"));
    tags->entry(2, const_cast<char *>("Name"), const_cast<char *>("ZoTest"));
    tags->entry(3, const_cast<char *>("List"), const_cast<char *>("ZoTest"));
    tags->entry(4, const_cast<char *>("Shape"), const_cast<char *>("ZoTest"));
  }
  ~Labelled() { delete tags; }
  void attach(ZoSave &s, int mode) {
    s.GetSaveImpl()->SetTagList(tags);
    s.GetSaveImpl()->SetTagMode(mode);
    s.SetTagTable(const_cast<char *>("ZoTest"));
  }
};

TEST(CommonFormat, LabelledItemsArraysAndMarkersReadBack) {
  Labelled l;
  std::int32_t count = 26;
  char *names[] = {const_cast<char *>("a"), nullptr};
  std::int32_t ints[] = {1, -1};
  NxRectangle shape(-3, 4, 50, 60);
  const std::string text = commonText([&](ZoSave &s) {
    l.attach(s, 1);
    return s.ClassEndWrite(-6) && s.VekWrite(&count, 1, ZO_INT) && s.VekWrite(names, 3, ZO_STRING, 2u) &&
           s.VekWrite(&shape, 4, ZO_SAVE_RECTANGLE) && s.VekWrite(ints, 2, ZO_INT, 2u) && s.ClassEndWrite(-2) &&
           s.ClassEndWrite(-1);
  });
  EXPECT_EQ(text,
            ":\n\"ZoTest:Count\"0000001a\n"
            "\"ZoTest:List\"\"...\"\n\"ZoTest:List:00000001\"\"a\"\n\"ZoTest:List:00000002\"0\n"
            "\"ZoTest:Shape\"(fffffffd00000004000000320000003c)\n"
            "\"ZoTest:Name\"\"00000001ffffffff\"\n:\n;\n");
  CommonReader r(text);
  l.attach(r.in, 1);
  int tag = 0;
  std::int32_t readCount = 0;
  char **readNames = nullptr;
  NxRectangle *readShape = nullptr;
  std::int32_t *readInts = nullptr;
  ASSERT_TRUE(r.in.ClassTagRead(&tag));
  EXPECT_EQ(tag, -6);
  ASSERT_TRUE(r.in.ClassTagRead(&tag) && tag == 1 && r.in.VekRead(&readCount, ZO_INT));
  ASSERT_TRUE(r.in.ClassTagRead(&tag) && tag == 3 && r.in.VekRead(&readNames, ZO_STRING, 2u));
  ASSERT_TRUE(r.in.ClassTagRead(&tag) && tag == 4 && r.in.VekRead(&readShape, ZO_SAVE_RECTANGLE));
  ASSERT_TRUE(r.in.ClassTagRead(&tag) && tag == 2 && r.in.VekRead(&readInts, ZO_INT, 2u));
  ASSERT_TRUE(r.in.ClassTagRead(&tag));
  EXPECT_EQ(tag, -2);
  ASSERT_TRUE(r.in.ClassTagRead(&tag));
  EXPECT_EQ(tag, -1);
  EXPECT_EQ(readCount, 26);
  EXPECT_STREQ(readNames[0], "a");
  EXPECT_EQ(readNames[1], nullptr);
  EXPECT_EQ(readShape->X(), -3);
  EXPECT_EQ(readShape->Height(), 60u);
  EXPECT_EQ(readInts[1], -1);
  FreeString(&readNames[0]);
  delete[] readNames;
  delete readShape;
  delete[] readInts;
}

TEST(CommonFormat, LabelsAndMarkersOutOfPlaceFail) {
  Labelled l;
  struct Case {
    const char *text;
    int mode;
  } cases[] = {
      {"\"ZoTest:Count\"", 0},  // labels belong to the labelled modes
      {":\n", 5},               // markers in an object's fields
      {";\n", 2},
      {":x", 1},                // a marker without its line end
  };
  for (const Case &c : cases) {
    CommonReader r(c.text);
    l.attach(r.in, c.mode);
    int tag = 0;
    EXPECT_FALSE(r.in.ClassTagRead(&tag)) << c.text;
  }
  // A tag without a field name cannot be written.
  ZoSave out(nullptr, 0, ZO_COMMON_WRITE);
  ASSERT_TRUE(out.Open());
  l.attach(out, 2);
  std::int32_t v = 0;
  EXPECT_FALSE(out.VekWrite(&v, 9, ZO_INT));
  out.Close();
}

// A field that no class registers (a later writer's) reads as unknown, and
// passing it over skips its value whatever it holds, up to its line end or,
// inside an object, its closing parenthesis.
TEST(CommonFormat, UnknownFieldsArePassedOver) {
  Labelled l;
  for (const char *label : {"\"Other:Count\"", "\"ZoTest:Nope\""}) {
    SCOPED_TRACE(label);
    CommonReader r(std::string(label) + "\"a (b %\" c\n d\"((\"k\"\"int\"00000001))\n\"ZoTest:Count\"00000007\n");
    l.attach(r.in, 2);
    int tag = 0;
    ASSERT_TRUE(r.in.ClassTagRead(&tag));
    EXPECT_EQ(tag, ZO_COMMON_UNKNOWN_TAG);
    ASSERT_TRUE(r.in.VekRead(nullptr));
    ASSERT_TRUE(r.in.ClassTagRead(&tag));
    EXPECT_EQ(tag, 1);
    std::int32_t v = 0;
    ASSERT_TRUE(r.in.VekRead(&v, ZO_INT));
    EXPECT_EQ(v, 7);
  }
  // An item cut off before its line end is not passed over.
  CommonReader cut("\"ZoTest:Nope\"(\"unclosed\"");
  l.attach(cut.in, 2);
  int tag = 0;
  ASSERT_TRUE(cut.in.ClassTagRead(&tag));
  EXPECT_FALSE(cut.in.VekRead(nullptr));
}

TEST(CommonFormat, FontsColoursAndLinesInTheirGroups) {
  Labelled l;
  ZoSetCommonFormatDpi(96);
  NxFont font("Sans", 18, 1);
  NxColor color(255, 0, 17);
  NxLineAttr line(3, static_cast<NXLINESTYLE>(2));
  const std::string text = commonText([&](ZoSave &s) {
    return s.VekWrite(&font, 1, ZO_SAVE_FONT) && s.VekWrite(&color, 1, ZO_SAVE_COLOR) &&
           s.VekWrite(&line, 1, ZO_SAVE_LINEATTR);
  });
  // 18 px at 96 dpi are 14 points.
  EXPECT_EQ(text, "((\"Sans\"000000010000000e)(\"\"0000000000000000))\nff001100\n(0000000200000003)\n");
  CommonReader r(text);
  NxFont *f = nullptr;
  NxColor *c = nullptr;
  NxLineAttr *a = nullptr;
  ASSERT_TRUE(r.in.VekRead(&f, ZO_SAVE_FONT) && r.in.VekRead(&c, ZO_SAVE_COLOR) &&
              r.in.VekRead(&a, ZO_SAVE_LINEATTR));
  EXPECT_STREQ(f->GetFamilyName(), "Sans");
  EXPECT_EQ(f->GetFontSize(), 18);  // read back as written
  EXPECT_EQ(f->GetStyle(), 1);
  unsigned short red = 0, green = 0, blue = 0;
  c->GetRGB(&red, &green, &blue);
  EXPECT_EQ(red, 255);
  EXPECT_EQ(blue, 17);
  EXPECT_EQ(a->GetWidth(), 3u);
  delete f;
  delete c;
  delete a;
  // Another writer's font with an empty first group names it in the second.
  CommonReader other("((\"\"0000000000000000)(\"Mono\"0000000200000012))\n");
  ASSERT_TRUE(other.in.VekRead(&f, ZO_SAVE_FONT));
  EXPECT_STREQ(f->GetFamilyName(), "Mono");
  EXPECT_EQ(f->GetFontSize(), 18);
  delete f;
  ZoSetCommonFormatDpi(0);
}

// The size goes to points rounded and back to pixels truncated, so the sizes
// a text vek is drawn in come back as they were: the default 18 px is 14 pt,
// and 14 pt must read as 18 px again, not 19 (text read from the file would
// be drawn a size larger than the same composition read from a .vek).
TEST(CommonFormat, FontSizesInPointsAndBack) {
  struct Case {
    int dpi;
    std::int32_t pixels, points, readBack;
  } cases[] = {
      {96, 18, 14, 18}, {96, 12, 9, 12}, {96, 13, 10, 13}, {96, 16, 12, 16}, {96, 10, 8, 10},
      {96, 15, 11, 14},  // 11 pt are 14.67 px: the one size in four that 3 pt per 4 px cannot keep
      {96, -18, 14, 18},  // the magnitude of a negative size
      {120, 18, 11, 18}, {72, 7, 7, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.pixels) + " px at " + std::to_string(c.dpi) + " dpi");
    ZoSetCommonFormatDpi(c.dpi);
    NxFont font("Sans", c.pixels, 0);
    const std::string text = commonText([&](ZoSave &s) { return s.VekWrite(&font, 1, ZO_SAVE_FONT); });
    char points[9];
    std::snprintf(points, sizeof points, "%08x", unsigned(c.points));
    EXPECT_EQ(text.substr(8, 16), std::string("00000000") + points);
    CommonReader r(text);
    NxFont *f = nullptr;
    ASSERT_TRUE(r.in.VekRead(&f, ZO_SAVE_FONT));
    EXPECT_EQ(f->GetFontSize(), c.readBack);
    delete f;
  }
  ZoSetCommonFormatDpi(0);
}

TEST(CommonFormat, HeaderWithItsFixedFields) {
  KernelFixture k;
  ASSERT_TRUE(k.setUp({}));
  // 2026-03-04 05:06:07 local time.
  std::tm t{};
  t.tm_year = 126, t.tm_mon = 2, t.tm_mday = 4, t.tm_hour = 5, t.tm_min = 6, t.tm_sec = 7, t.tm_isdst = -1;
  ZoSetCommonFormatTime(static_cast<std::int64_t>(std::mktime(&t)));
  const std::string header = commonText([](ZoSave &s) { return common_header_write(&s, 0x1a); });
  ZoSetCommonFormatTime(0);
  ASSERT_EQ(header.size(), 185u);
  EXPECT_EQ(header.substr(0, 31), "\"Vekmosaicworks CommonFormatab\"");
  EXPECT_EQ(header.substr(31, 16), "ENGLISH         ");
  EXPECT_EQ(header.substr(47, 8), "0000001a");
  EXPECT_EQ(header.substr(55, 16), "V41 L10S        ");
  EXPECT_EQ(header.substr(115, 12), "260304050607");
  EXPECT_EQ(header.substr(183), "!\n");

  std::uint32_t count = 0;
  char version[9] = {};
  {
    CommonReader r(header + "rest");
    ASSERT_TRUE(common_header_read(&r.in, &count, version));
    EXPECT_EQ(count, 0x1au);
    EXPECT_STREQ(version, "V41 L10S");
    char c = 0;
    ASSERT_TRUE(read_common_char(&r.in, &c));
    EXPECT_EQ(c, 'r');
  }
  // Another program's 13-character time stamp, with CR LF: the end is found by the "!" line.
  std::string longer = header.substr(0, 127) + "2603040506071" + header.substr(127, 56) + "!\r\n";
  {
    CommonReader r(longer);
    ASSERT_TRUE(common_header_read(&r.in, &count, version));
    EXPECT_STREQ(version, "V41 L10S");
  }
  // Another magic is refused with a notice; so are fields that end too soon.
  const std::size_t before = k.notices.texts.size();
  for (const std::string &bad : {"\"Some Other Format          \"" + header.substr(31), header.substr(0, 60) + "!\n",
                                 header.substr(0, 100)}) {
    CommonReader r(bad);
    EXPECT_FALSE(common_header_read(&r.in, &count, version));
  }
  EXPECT_GE(k.notices.texts.size(), before + 3);
}

}  // namespace
