// Strings and values in the native form, through memory streams.
#include "tests/kernel/model/support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Builds expected byte strings by hand and holds the save functions to them, then feeds bytes back
// through the load functions. Output is collected by running a callback on an open write stream
// and fetching the memory only after the stream is closed. Input comes from a reader that opens
// its stream over given bytes, intact or deliberately damaged. Native data carries no type tags,
// so values must be read in the order and with the types they were written.
std::string written(const std::function<bool(ZoSave &)> &write) {
  ZoSave out(nullptr, 0, ZO_NATIVE_WRITE);
  EXPECT_TRUE(out.Open());
  EXPECT_TRUE(write(out));
  EXPECT_TRUE(out.Close());
  std::uint32_t size = 0;
  const char *bytes = out.GetMemoryFile(&size);
  // The explicit size keeps zero bytes inside the data; a null buffer becomes an empty string.
  return std::string(bytes ? bytes : "", size);
}

// A stream reading the given bytes.
struct Reader {
  explicit Reader(const std::string &bytes)
      : in(const_cast<char *>(bytes.data()), static_cast<ULONG>(bytes.size()), ZO_NATIVE_READ) {
    EXPECT_TRUE(in.Open());
  }
  ZoSave in;
};

// Puts the low byte first whatever the host's byte order, so le32(4) is 04 00 00 00.
std::string le32(std::uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

TEST(ZoStringSave, LengthCountsTheTerminator) {
  EXPECT_EQ(written([](ZoSave &s) { return save_string(nullptr, &s); }), le32(0));
  EXPECT_EQ(written([](ZoSave &s) { return save_string("abc", &s); }), le32(4) + std::string("abc\0", 4));
  // Each text takes a four-byte length, its characters and a terminator: 5 bytes for "" and 7 for
  // "xy", 12 together.
  const std::string bytes = written([](ZoSave &s) { return save_string("", &s) && save_string("xy", &s); });
  EXPECT_EQ(bytes.size(), saved_string_length("") + saved_string_length("xy"));

  Reader r(bytes);
  char *a = nullptr, *b = nullptr, *c = NewString("stale");
  FreeString(&c);
  EXPECT_TRUE(load_string(&a, &r.in));
  EXPECT_TRUE(load_string(&b, &r.in));
  EXPECT_STREQ(a, "");
  EXPECT_STREQ(b, "xy");
  EXPECT_FALSE(load_string(&c, &r.in));  // the stream has ended
  EXPECT_EQ(c, nullptr);
  FreeString(&a);
  FreeString(&b);

  // Length 0 brings back a null pointer, while "" is stored with length 1, so the two stay
  // distinct.
  Reader none(le32(0));
  char *n = nullptr;
  EXPECT_TRUE(load_string(&n, &none.in));
  EXPECT_EQ(n, nullptr);
}

TEST(ZoStringSave, DamagedLengthsFailAndTextsAreTerminated) {
  struct Case {
    std::string bytes;
    bool ok;
    const char *text;
  } cases[] = {
      {le32(0x7FFFFFFF) + "abc", false, nullptr},  // far more than the file holds
      {le32(0xFFFFFFF0) + "abc", false, nullptr},  // negative
      {le32(10) + "abc", false, nullptr},          // short file
      {le32(4) + "abcd", true, "abc"},             // no terminator in the file: the last byte becomes one
      {le32(5000) + std::string(5000, 'x'), true, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes.size());
    Reader r(c.bytes);
    char *s = nullptr;
    EXPECT_EQ(load_string(&s, &r.in) != 0, c.ok);
    if (!c.ok) EXPECT_EQ(s, nullptr);
    if (c.text) EXPECT_STREQ(s, c.text);
    // The last of the 5000 bytes is overwritten by the terminator, which leaves 4999 letters.
    if (c.ok && !c.text) EXPECT_EQ(std::string(s), std::string(4999, 'x'));
    FreeString(&s);
  }
}

TEST(ZoValueSave, NativeValuesAreRawLittleEndianBytes) {
  char flag = 1, letter = 'q';
  double number = 1.5;
  std::int32_t integer = -2;
  std::uint32_t unsignedValue = 0x01020304;
  const char *text = "hi";
  // 1.5 is 3FF8000000000000 in hex, hence six zero bytes before F8 3F. The value -2 appears twice
  // because ZO_INT and ZO_LONG both take four bytes.
  const std::string expected = std::string("\x01", 1) + "q" + std::string("\0\0\0\0\0\0\xF8\x3F", 8) +
                               le32(0xFFFFFFFE) + le32(0xFFFFFFFE) + le32(0x01020304) + le32(3) +
                               std::string("hi\0", 3);
  const std::string bytes = written([&](ZoSave &s) {
    return SaveValue(&flag, ZO_BOOLEAN, &s) && SaveValue(&letter, ZO_CHAR, &s) && SaveValue(&number, ZO_NUMBER, &s) &&
           SaveValue(&integer, ZO_INT, &s) && SaveValue(&integer, ZO_LONG, &s) &&
           SaveValue(&unsignedValue, ZO_ULONG, &s) && SaveValue(&text, ZO_STRING, &s) &&
           SaveValue(nullptr, ZO_COMMAND, &s);  // a command writes nothing
  });
  EXPECT_EQ(bytes, expected);

  Reader r(bytes);
  // Same order as the writes above; the command is left out because it has no bytes to read.
  const int types[] = {ZO_BOOLEAN, ZO_CHAR, ZO_NUMBER, ZO_INT, ZO_LONG, ZO_ULONG, ZO_STRING};
  void *sources[] = {&flag, &letter, &number, &integer, &integer, &unsignedValue, &text};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(types[i]);
    void *holder = nullptr;
    ASSERT_TRUE(LoadValue(&holder, types[i], &r.in));
    EXPECT_TRUE(EqualValue(holder, sources[i], types[i]));
    FreeValue(holder, types[i]);
  }
  // Starts non-null to show that loading a command clears the holder, and succeeds even with the
  // stream used up.
  void *command = &flag;
  EXPECT_TRUE(LoadValue(&command, ZO_COMMAND, &r.in));
  EXPECT_EQ(command, nullptr);
  void *past = nullptr;
  EXPECT_FALSE(LoadValue(&past, ZO_INT, &r.in));  // nothing left
  EXPECT_EQ(past, nullptr);
}

// An object whose data is the single byte M, or which fails before writing anything.
class Failing : public ZoBasicObject {
 public:
  explicit Failing(bool ok) : ok_(ok) {}
  ZoBasicObject *copy() override { return new Failing(ok_); }
  const char *get_class_name() override { return "FailingData"; }
  const char *get_type_name() override { return "FAILING"; }
  char save(NxStorage *storage) override {
    const char marker = 'M';
    return ok_ && static_cast<ZoSave *>(storage)->Write10(&marker, 1);
  }

 private:
  bool ok_;
};

TEST(ZoValueSave, ObjectsWriteTheirClassAndReportTheirOwnFailure) {
  Failing good(true), bad(false);
  ZoBasicObject *cell = &good, *empty = nullptr;
  // The class name is stored like a string, 11 letters and a terminator, and the object's own data
  // follows directly.
  EXPECT_EQ(written([&](ZoSave &s) { return SaveValue(&cell, ZO_OBJECT, &s); }),
            le32(12) + std::string("FailingData\0M", 13));
  // A null object succeeds without writing a byte, unlike a null string, which writes a zero
  // length.
  EXPECT_EQ(written([&](ZoSave &s) { return SaveValue(&empty, ZO_OBJECT, &s); }), "");

  // Opened by hand because written() expects its callback to succeed.
  ZoSave out(nullptr, 0, ZO_NATIVE_WRITE);
  ASSERT_TRUE(out.Open());
  cell = &bad;
  EXPECT_FALSE(SaveValue(&cell, ZO_OBJECT, &out));
  out.Close();
}

TEST(ZoValueSave, AnObjectOfUnknownClassStopsTheLoad) {
  // Its fields carry no length and cannot be passed over; nothing is left
  // for the caller to misread as the next value.
  Reader r(le32(12) + std::string("UnknownData\0", 12) + le32(7));
  // Only the address matters: a non-null start tells an untouched holder from one cleared to null.
  int marker = 0;
  void *holder = &marker;
  EXPECT_FALSE(LoadValue(&holder, ZO_OBJECT, &r.in));
  EXPECT_EQ(holder, &marker);  // left as it was
}

TEST(ZoValueSave, ModesThatDoNotMatchFail) {
  double n = 1;
  Reader r(le32(0));
  EXPECT_FALSE(SaveValue(&n, ZO_NUMBER, &r.in));
  ZoSave out(nullptr, 0, ZO_NATIVE_WRITE);
  // The stream opens properly, so the refused load is due to its mode.
  ASSERT_TRUE(out.Open());
  void *holder = nullptr;
  EXPECT_FALSE(LoadValue(&holder, ZO_NUMBER, &out));
  out.Close();
}

}  // namespace
