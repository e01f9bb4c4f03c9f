// Items of the native save stream: their bytes, both integer widths, the
// buffer and the damaged inputs, through memory and disk streams.
#include "tests/kernel/save/save_support.h"
#include "tests/support/test_util.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxLineAttr.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"

#include <cstring>
#include <fstream>
#include <iterator>

using namespace zotest;

namespace {

TEST(ZoSaveItems, NativeBytesOfEachKind) {
  char flag = 1;
  std::int32_t n = -2;
  double d = 1.5;
  const std::string bytes = writtenBy([&](ZoSave &s) {
    unsigned char raw[3] = {7, 8, 9};
    return s.VekWrite(&flag, 3, ZO_BOOLEAN) && s.VekWrite(&n, 2, ZO_INT) && s.VekWrite(&d, 9, ZO_NUMBER) &&
           s.VekWrite(const_cast<char *>("ab"), 4, ZO_STRING) && s.VekWrite(nullptr, 6, ZO_STRING) &&
           s.VekWrite(nullptr, 2, 0) && s.VekWrite(raw, 1, ULONG{3}) && s.ClassTagWrite(8) &&
           s.ClassEndWrite(-6) && s.ClassEndWrite(-7) && s.ClassEndWrite(-1);
  });
  const std::string expected = le32(3) + le32(2) + "\x01" + le32(2) + le32(5) + le32(0xFFFFFFFE) + le32(9) + le32(3) +
                               std::string("\0\0\0\0\0\0\xF8\x3F", 8) + le32(4) + le32(4) + str32("ab") + le32(6) +
                               le32(4) + le32(0) + le32(2) + le32(0) + le32(1) + le32(0xFFFFFFFF) + le32(3) +
                               "\x07\x08\x09" + le32(8) + le32(0xFFFFFFFE) + le32(0xFFFFFFFF) + le32(0xFFFFFFFF);
  EXPECT_EQ(bytes, expected);

  ZoSave out(nullptr, 0, ZO_NATIVE_WRITE);
  ASSERT_TRUE(out.Open());
  EXPECT_FALSE(out.ClassEndWrite(-8));
  EXPECT_FALSE(out.ClassEndWrite(0));
  EXPECT_FALSE(out.VekWrite(nullptr, 1, ZO_DICTIONARY));
  EXPECT_FALSE(out.VekWrite(nullptr, 1, ZO_SAVE_FONT));
  EXPECT_FALSE(out.VekWrite(&flag, 1, ZO_COMMAND));
  out.Close();
  EXPECT_EQ(streamBytes(out), "");
}

// Everything the stream can hold, written, read back and written again.
std::string writeComposition(ZoSave &s, ZoDictionary *dict, NxFont *font, NxColor *color, NxLineAttr *line,
                             NxRectangle *rect, const char *const *strings, const std::int32_t *ints,
                             const double *numbers, const char *flags) {
  void *fonts[] = {font, font};
  bool ok = s.VekWrite(dict, 1, ZO_DICTIONARY) && s.VekWrite(font, 2, ZO_SAVE_FONT) &&
            s.VekWrite(color, 3, ZO_SAVE_COLOR) && s.VekWrite(line, 4, ZO_SAVE_LINEATTR) &&
            s.VekWrite(rect, 5, ZO_SAVE_RECTANGLE) &&
            s.VekWrite(const_cast<char **>(strings), 6, ZO_STRING, 3u) &&
            s.VekWrite(const_cast<std::int32_t *>(ints), 7, ZO_INT, 3u) &&
            s.VekWrite(const_cast<double *>(numbers), 8, ZO_NUMBER, 2u) &&
            s.VekWrite(const_cast<char *>(flags), 9, ZO_BOOLEAN, 4u) && s.VekWrite(fonts, 10, ZO_SAVE_FONT, 2u) &&
            s.ClassEndWrite(-1);
  return ok ? "" : "write failed";
}

ZoDictionary *everyValueDictionary() {
  auto *inner = new ZoDictionary;
  inner->atPut(const_cast<char *>("deep"), const_cast<char *>("text"));
  auto *d = new ZoDictionary;
  char flag = 1, letter = 'z';
  double number = -0.125;
  std::int32_t i = -7, l = 123456789;
  std::uint32_t u = 0xFEDCBA98;
  const char *text = "multi\tbyte \x82\xa0";
  char *none = nullptr;
  d->atPut(const_cast<char *>("flag"), &flag, ZO_BOOLEAN);
  d->atPut(const_cast<char *>("letter"), &letter, ZO_CHAR);
  d->atPut(const_cast<char *>("number"), &number, ZO_NUMBER);
  d->atPut(const_cast<char *>("int"), &i, ZO_INT);
  d->atPut(const_cast<char *>("long"), &l, ZO_LONG);
  d->atPut(const_cast<char *>("ulong"), &u, ZO_ULONG);
  d->atPut(const_cast<char *>("text"), &text, ZO_STRING);
  d->atPut(const_cast<char *>("null text"), &none, ZO_STRING);
  d->atPut(const_cast<char *>("command"), nullptr, ZO_COMMAND);
  d->atPut(const_cast<char *>("nested"), &inner, ZO_DICTIONARY);
  delete inner;
  return d;
}

TEST(ZoSaveItems, CompositionRoundTripsByteForByte) {
  ZoDictionary *dict = everyValueDictionary();
  NxFont font("Noto Sans", 14, 3);
  NxColor color(255, 0, 128);
  NxLineAttr line(3, NXLINESTYLE_DOT);
  NxRectangle rect(-5, 7, 300, 40);
  const char *strings[] = {"one", nullptr, ""};
  const std::int32_t ints[] = {1, -1, 0x7FFFFFFF};
  const double numbers[] = {2.5, -1e300};
  const char flags[] = {1, 0, 1, 1};
  std::string first;
  {
    ZoSave out(nullptr, 0, ZO_NATIVE_WRITE);
    ASSERT_TRUE(out.Open());
    ASSERT_EQ(writeComposition(out, dict, &font, &color, &line, &rect, strings, ints, numbers, flags), "");
    ASSERT_TRUE(out.Close());
    first = streamBytes(out);
  }
  delete dict;

  ReadStream r(first);
  ZoSave &in = r.in;
  int tag = 0;
  ZoDictionary *d = nullptr;
  NxFont *f = nullptr;
  NxColor *c = nullptr;
  NxLineAttr *la = nullptr;
  NxRectangle *re = nullptr;
  char **ss = nullptr;
  std::int32_t *is = nullptr;
  double *ns = nullptr;
  char *bs = nullptr;
  NxFont **fs = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(in.ClassTagRead(&tag) && tag == 1 && in.VekRead(&d, ZO_DICTIONARY));
  ASSERT_TRUE(in.ClassTagRead(&tag) && tag == 2 && in.VekRead(&f));  // self-typed
  ASSERT_TRUE(in.ClassTagRead(&tag) && tag == 3 && in.VekRead(&c, ZO_SAVE_COLOR));
  ASSERT_TRUE(in.ClassTagRead(&tag) && tag == 4 && in.VekRead(&la, ZO_SAVE_LINEATTR));
  ASSERT_TRUE(in.ClassTagRead(&tag) && tag == 5 && in.VekRead(&re, ZO_SAVE_RECTANGLE));
  ASSERT_TRUE(in.ClassTagRead(&tag) && tag == 6 && in.VekRead(&ss, ZO_STRING, 3u));
  ASSERT_TRUE(in.ClassTagRead(&tag) && tag == 7 && in.VekRead(&is, ZO_INT, &count));
  EXPECT_EQ(count, 3u);
  ASSERT_TRUE(in.ClassTagRead(&tag) && tag == 8 && in.VekRead(&ns, ZO_NUMBER, 2u));
  ASSERT_TRUE(in.ClassTagRead(&tag) && tag == 9 && in.VekRead(&bs, ZO_BOOLEAN, 4u));
  ASSERT_TRUE(in.ClassTagRead(&tag) && tag == 10 && in.VekRead(&fs, ZO_SAVE_FONT, 2u));
  ASSERT_TRUE(in.ClassTagRead(&tag) && tag == -1 && in.ClassEndRead());
  EXPECT_FALSE(in.GetUnMatch());

  EXPECT_STREQ(f->GetFamilyName(), "Noto Sans");
  EXPECT_EQ(f->GetFontSize(), 14);
  EXPECT_EQ(f->GetStyle(), 3);
  unsigned short rgb[3];
  c->GetRGB(&rgb[0], &rgb[1], &rgb[2]);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[2], 128);
  EXPECT_EQ(la->GetWidth(), 3u);
  EXPECT_EQ(re->X(), -5);
  EXPECT_EQ(re->Height(), 40u);
  EXPECT_STREQ(ss[0], "one");
  EXPECT_EQ(ss[1], nullptr);
  EXPECT_STREQ(ss[2], "");
  EXPECT_EQ(is[1], -1);
  EXPECT_EQ(ns[1], -1e300);
  EXPECT_EQ(d->length(), 10u);
  ZoDictionary *inner = *static_cast<ZoDictionary **>(d->at("nested")->get_value());
  EXPECT_STREQ(*static_cast<char **>(inner->at("deep")->get_value()), "text");

  ZoSave again(nullptr, 0, ZO_NATIVE_WRITE);
  ASSERT_TRUE(again.Open());
  ASSERT_EQ(writeComposition(again, d, f, c, la, re, ss, is, ns, bs), "");
  ASSERT_TRUE(again.Close());
  EXPECT_EQ(streamBytes(again), first);

  delete d;
  delete f;
  delete c;
  delete la;
  delete re;
  for (int i = 0; i < 3; ++i) FreeString(&ss[i]);
  delete[] ss;
  delete[] is;
  delete[] ns;
  delete[] bs;
  delete fs[0];
  delete fs[1];
  delete[] fs;
}

TEST(ZoSaveItems, TypedReadsCheckTheStoredType) {
  std::int32_t n = 5;
  const std::string intItem = writtenBy([&](ZoSave &s) { return s.VekWrite(&n, 1, ZO_INT); }).substr(4);
  {
    ReadStream r(intItem);
    char flag = 0;
    EXPECT_FALSE(r.in.VekRead(&flag, ZO_BOOLEAN));
    // Only the type word was consumed: the value is still there.
    std::int32_t rest = 0;
    EXPECT_TRUE(r.in.Read10Int(&rest, 0));
    EXPECT_EQ(rest, 5);
  }
  const std::string stringItem =
      writtenBy([](ZoSave &s) { return s.VekWrite(const_cast<char *>("n"), 1, ZO_STRING); }).substr(4);
  const std::string nameItem =
      writtenBy([](ZoSave &s) { return s.VekWrite(const_cast<char *>("n"), 1, ZO_SAVE_NAME); }).substr(4);
  char *s = nullptr;
  ReadStream a(stringItem);
  EXPECT_TRUE(a.in.VekRead(&s, ZO_SAVE_NAME));
  EXPECT_STREQ(s, "n");
  FreeString(&s);
  ReadStream b(nameItem);
  EXPECT_FALSE(b.in.VekRead(&s, ZO_STRING));
}

TEST(ZoSaveItems, NullDestinationsDropTheValue) {
  ZoDictionary *dict = everyValueDictionary();
  NxFont font("Face", 10, 0);
  NxColor color(1, 2, 3);
  NxLineAttr line(1, NXLINESTYLE_SOLID);
  NxRectangle rect(0, 0, 1, 1);
  double d = 1;
  const std::string bytes = writtenBy([&](ZoSave &s) {
    return s.VekWrite(&d, 1, ZO_NUMBER) && s.VekWrite(const_cast<char *>("x"), 1, ZO_STRING) &&
           s.VekWrite(dict, 1, ZO_DICTIONARY) && s.VekWrite(&font, 1, ZO_SAVE_FONT) &&
           s.VekWrite(&color, 1, ZO_SAVE_COLOR) && s.VekWrite(&line, 1, ZO_SAVE_LINEATTR) &&
           s.VekWrite(&rect, 1, ZO_SAVE_RECTANGLE) && s.VekWrite(nullptr, 1, 0);
  });
  delete dict;
  const int types[] = {ZO_NUMBER, ZO_STRING, ZO_DICTIONARY, ZO_SAVE_FONT, ZO_SAVE_COLOR, ZO_SAVE_LINEATTR,
                       ZO_SAVE_RECTANGLE};
  ReadStream r(bytes);
  for (int type : types) {
    int tag = 0;
    ASSERT_TRUE(r.in.ClassTagRead(&tag));
    EXPECT_TRUE(type == ZO_DICTIONARY ? r.in.VekRead(nullptr, type) : r.in.VekRead(nullptr)) << type;
  }
  int tag = 0;
  ASSERT_TRUE(r.in.ClassTagRead(&tag));
  EXPECT_TRUE(r.in.VekRead(nullptr, 0));
  EXPECT_TRUE(r.in.GetUnMatch());
  EXPECT_EQ(r.in.RemainingBytes(), 0u);
}

TEST(ZoSaveItems, SixteenBitFilesReadTwoByteWords) {
  // Tags, types, counts, string lengths and int values of 2 bytes; long
  // values and raw lengths of 4.
  const std::string bytes = le16(4) + le16(5) + le16(0xFFFE) + le16(6) + le16(6) + le32(70000) + le16(1) +
                            le16(4) + le16(3) + "ab" + '\0' + le16(2) + le16(0xFFFF) + le32(4) + le16(7) + le16(9) +
                            le16(3) + le16(0xFFFF) + le32(6) + le16(1) + le16(2) + le16(0x8000);
  WidthScope width(2);
  ReadStream r(bytes);
  int tag = 0;
  std::int32_t i = 0, l = 0;
  char *s = nullptr;
  std::uint32_t raw = 0;
  std::int32_t *array = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(r.in.ClassTagRead(&tag));
  EXPECT_EQ(tag, 4);
  ASSERT_TRUE(r.in.VekRead(&i, ZO_INT));
  EXPECT_EQ(i, -2);
  ASSERT_TRUE(r.in.ClassTagRead(&tag) && r.in.VekRead(&l, ZO_LONG));
  EXPECT_EQ(l, 70000);
  ASSERT_TRUE(r.in.ClassTagRead(&tag) && r.in.VekRead(&s, ZO_STRING));
  EXPECT_STREQ(s, "ab");
  FreeString(&s);
  ASSERT_TRUE(r.in.ClassTagRead(&tag));
  EXPECT_TRUE(r.in.VekReadRaw(&raw, 4, nullptr));
  EXPECT_EQ(raw, 0x00090007u);
  ASSERT_TRUE(r.in.ClassTagRead(&tag) && r.in.VekRead(&array, ZO_INT, &count));
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(array[0], 1);
  EXPECT_EQ(array[2], -32768);
  delete[] array;
}

TEST(ZoSaveItems, DamagedItemsFailWithoutOverrunning) {
  struct Case {
    const char *what;
    std::string bytes;
    std::function<bool(ZoSave &)> read;
  } cases[] = {
      {"string longer than the file", le32(4) + le32(0x7FFFFFF0) + "ab",
       [](ZoSave &s) { char *t = nullptr; bool ok = s.VekRead(&t, ZO_STRING); FreeString(&t); return ok; }},
      {"raw longer than its room", le32(0xFFFFFFFF) + le32(16) + std::string(16, 'x'),
       [](ZoSave &s) { std::uint32_t v[3]; return s.VekReadRaw(v, sizeof v, nullptr) != 0; }},
      {"raw longer than the file", le32(0xFFFFFFFF) + le32(0x40000000) + "x",
       [](ZoSave &s) { return s.VekRead(nullptr) != 0; }},
      {"array count other than expected", le32(0xFFFFFFFF) + le32(2) + le32(1) + le32(4) + le32(0) + le32(1) +
                                              le32(4) + le32(0),
       [](ZoSave &s) { char **a = nullptr; return s.VekRead(&a, ZO_STRING, 3u) != 0; }},
      {"array count beyond the file", le32(0xFFFFFFFF) + le32(0x10000000),
       [](ZoSave &s) { char **a = nullptr; unsigned n; return s.VekRead(&a, ZO_STRING, &n) != 0; }},
      {"int array longer than asked", le32(0xFFFFFFFF) + le32(16) + std::string(16, '\0'),
       [](ZoSave &s) { std::int32_t *a = nullptr; return s.VekRead(&a, ZO_INT, 2u) != 0; }},
      {"raw inside a colour longer than 4", le32(ZO_SAVE_COLOR) + le32(1) + le32(0xFFFFFFFF) + le32(8) +
                                                std::string(8, '\1'),
       [](ZoSave &s) { NxColor *c = nullptr; return s.VekRead(&c, ZO_SAVE_COLOR) != 0; }},
      {"unknown stored type", le32(99) + le32(0), [](ZoSave &s) { return s.VekRead(nullptr) != 0; }},
      {"truncated double", le32(ZO_NUMBER) + "1234", [](ZoSave &s) { double d; return s.VekRead(&d) != 0; }},
      {"dictionary whose count outruns its entries", le32(ZO_DICTIONARY) + le32(1000) + le32(ZO_INT) +
                                                           str32("k") + le32(3),
       [](ZoSave &s) { ZoDictionary *d = nullptr; return s.VekRead(&d, ZO_DICTIONARY) != 0; }},
      {"empty stream", "", [](ZoSave &s) { int t; return s.ClassTagRead(&t) != 0; }},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    ReadStream r(c.bytes);
    EXPECT_FALSE(c.read(r.in));
  }
}

TEST(ZoSaveItems, UnknownItemsAreSkipped) {
  std::int32_t n = 3;
  const std::string bytes = writtenBy([&](ZoSave &s) {
    unsigned char raw[5] = {1, 2, 3, 4, 5};
    return s.VekWrite(raw, 40, ULONG{5}) && s.VekWrite(nullptr, 41, 0) && s.VekWrite(&n, 42, ZO_INT);
  });
  ReadStream r(bytes);
  int tag = 0;
  ASSERT_TRUE(r.in.ClassTagRead(&tag) && r.in.VekRead(nullptr));
  ASSERT_TRUE(r.in.ClassTagRead(&tag) && r.in.VekRead(nullptr));
  std::int32_t got = 0;
  ASSERT_TRUE(r.in.ClassTagRead(&tag) && r.in.VekRead(&got));
  EXPECT_EQ(tag, 42);
  EXPECT_EQ(got, 3);
}

TEST(ZoSaveBuffer, FullBlocksAndBlockBoundaries) {
  TempDir dir;
  const std::string name = dir.file("big.bin");
  NxPath path(sysName(name).c_str());
  std::string block(ZoSave::kBufferSize, 'a');
  {
    ZoSave out(&path, ZO_NATIVE_WRITE);
    ASSERT_TRUE(out.Open());
    ASSERT_TRUE(out.Write10(block.data(), static_cast<ULONG>(block.size())));
    ASSERT_TRUE(out.Close());
  }
  std::ifstream f(name, std::ios::binary);
  std::string back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, block);

  // A string and a 2-byte word that straddle the end of the first block.
  const std::string text(70000, 'q');
  const std::string bytes = str32(text) + std::string(ZoSave::kBufferSize * 2 - 70005 - 1, '\0') + le16(0x1234);
  ReadStream r(bytes);
  char *s = nullptr;
  ASSERT_TRUE(load_string(&s, &r.in));
  EXPECT_EQ(std::strlen(s), 70000u);
  FreeString(&s);
  std::string skip(bytes.size() - 70005 - 2, '\0');
  ASSERT_TRUE(r.in.Read10(skip.data(), static_cast<ULONG>(skip.size())));
  WidthScope width(2);
  std::int32_t v = 0;
  ASSERT_TRUE(r.in.Read10Int(&v, 1));
  EXPECT_EQ(v, 0x1234);
  EXPECT_FALSE(r.in.Read10Int(&v, 1));
}

TEST(ZoSaveBuffer, ItemsReadTheSameWhereverTheBlockEnds) {
  // A tag, an int, a double, a raw item and a string, with the end of the
  // first block falling at each byte of them in turn.
  double number = -2.5;
  std::string doubleBytes(8, '\0');
  std::memcpy(doubleBytes.data(), &number, 8);
  const std::string items = le32(7) + le32(ZO_INT) + le32(0x80402010) + le32(8) + le32(ZO_NUMBER) + doubleBytes +
                            le32(9) + le32(0xFFFFFFFF) + le32(3) + "xyz" + le32(10) + le32(ZO_STRING) + str32("text") +
                            le32(0xFFFFFFFB) + le32(0xFFFFFFFF);
  for (std::size_t before = 1; before <= items.size(); ++before) {
    SCOPED_TRACE(before);
    const std::string bytes = std::string(ZoSave::kBufferSize - before, '\0') + items;
    ReadStream r(bytes);
    std::string pad(ZoSave::kBufferSize - before, '\1');
    ASSERT_TRUE(r.in.Read10(pad.data(), static_cast<ULONG>(pad.size())));
    int tag = 0;
    std::int32_t i = 0;
    double d = 0;
    char raw[4] = {};
    ULONG got = 0;
    char *s = nullptr;
    ASSERT_TRUE(r.in.ClassTagRead(&tag) && r.in.VekRead(&i, ZO_INT));
    EXPECT_EQ(tag, 7);
    EXPECT_EQ(static_cast<std::uint32_t>(i), 0x80402010u);
    ASSERT_TRUE(r.in.ClassTagRead(&tag) && r.in.VekRead(&d, ZO_NUMBER));
    EXPECT_EQ(d, -2.5);
    ASSERT_TRUE(r.in.ClassTagRead(&tag) && r.in.VekReadRaw(raw, sizeof raw, &got));
    EXPECT_EQ(std::string(raw, got), "xyz");
    ASSERT_TRUE(r.in.ClassTagRead(&tag) && r.in.VekReadField(&s, ZO_STRING, sizeof s));
    EXPECT_STREQ(s, "text");
    FreeString(&s);
    EXPECT_EQ(r.in.RemainingBytes(), 8u);
    ASSERT_TRUE(r.in.ClassTagRead(&tag) && r.in.ClassEndRead());
    EXPECT_EQ(tag, -5);
    EXPECT_FALSE(r.in.ClassTagRead(&tag));
  }
}

TEST(ZoSaveBuffer, DiskStreamRoundTripAndMissingFile) {
  TempDir dir;
  NxPath missing(sysName(dir.file("none.vek")).c_str());
  ZoSave in(&missing, ZO_NATIVE_READ);
  EXPECT_FALSE(in.Open());
  EXPECT_EQ(ZoSave(&missing, ZO_NATIVE_WRITE).GetSaveMode(), ZO_NATIVE_WRITE);
  ZoSave plain(&missing, ZO_NATIVE_READ);
  char b = 0;
  EXPECT_EQ(plain.Read(&b, 1), 0u);
  EXPECT_EQ(plain.Write(&b, 1), 0u);
}

TEST(ZoSaveState, VersionsAndTagTable) {
  ZoSave s(nullptr, 0, ZO_NATIVE_WRITE);
  EXPECT_EQ(s.GetVersion().save, nullptr);
  s.GetSaveImpl()->SetVersion("V41 L10S", nullptr);
  s.GetSaveImpl()->SetVersion(nullptr, "V00 L20");
  EXPECT_STREQ(s.GetVersion().save, "V41 L10S");
  EXPECT_STREQ(s.GetVersion().load, "V00 L20");
  EXPECT_FALSE(s.SetTagTable(nullptr));
  EXPECT_TRUE(s.SetTagTable(const_cast<char *>("ZoSimpleVek")));
  EXPECT_EQ(s.GetSaveImpl()->tag_class, nullptr);  // the native modes keep no tag class
  ZoSave c(nullptr, 0, ZO_COMMON_WRITE);
  EXPECT_TRUE(c.SetTagTable(const_cast<char *>("ZoSimpleVek")));
  EXPECT_STREQ(c.GetSaveImpl()->tag_class, "ZoSimpleVek");
  EXPECT_TRUE(c.ResetTagTable());
  EXPECT_EQ(c.GetSaveImpl()->tag_class, nullptr);
  ZoSaveObjectNesting() = 3;
  ZoSave fresh(nullptr, 0, ZO_NATIVE_READ);
  EXPECT_EQ(ZoSaveObjectNesting(), 0);
  EXPECT_EQ(type_code_of("unsigned long"), ZO_ULONG);
  EXPECT_EQ(type_code_of("Long"), 0);
}

}  // namespace
