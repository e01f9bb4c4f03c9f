/*
 * Checks the functions that name, print, compare, copy, measure and free a value known only by an
 * untyped holder and a type code. A holder is the address of the variable with the value, so for
 * strings, objects and dictionaries it is the address of a pointer. Small object classes show
 * which results come from the base defaults and which need overrides. SetValue either makes a new
 * holder, which FreeValue must later release under the same type code, or writes into an existing
 * one, depending on its last argument.
 */
#include "tests/kernel/model/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Takes ownership of the string: the text is copied out before the buffer is freed, and null
// becomes "(null)". The pointer is passed by value, so a caller's own variable would be left
// dangling; pass a fresh result directly.
std::string take(char *s) {
  std::string out = s ? s : "(null)";
  FreeString(&s);
  return out;
}

// An object class that compares and assigns by its number.
class Counter : public ZoBasicObject {
 public:
  explicit Counter(int n) : n(n) {}
  ZoBasicObject *copy() override { return new Counter(n); }
  const char *get_class_name() override { return "Counter"; }
  const char *get_type_name() override { return "COUNTER"; }
  // An arbitrary figure that the copy test expects back from GetSize for an object.
  unsigned get_size() override { return 12; }
  int n;

 protected:
  // Has to pass before equal_value or assign_value runs, because both cast without checking. A
  // null object fails too, since dynamic_cast of null gives null.
  char type_check(ZoBasicObject *other) override { return dynamic_cast<Counter *>(other) != nullptr; }
  char equal_value(ZoBasicObject *other) override { return static_cast<Counter *>(other)->n == n; }
  char assign_value(ZoBasicObject *other) override {
    n = static_cast<Counter *>(other)->n;
    return 1;
  }
};

// Keeps every base default, type_check included.
class Plain : public ZoBasicObject {
 public:
  ZoBasicObject *copy() override { return new Plain; }
  const char *get_class_name() override { return "Plain"; }
  const char *get_type_name() override { return "PLAIN"; }
};

// Leaves get_type_name at the base's "UserData" and supplies its own user type name, so a test can
// tell which of the two TypeName reports.
class Note : public ZoUserData {
 public:
  ZoBasicObject *copy() override { return new Note; }
  const char *get_class_name() override { return "NoteData"; }
  const char *get_user_type_name() override { return "Note"; }
};

TEST(ZoValue, NamesOfTheTenTypes) {
  struct Case {
    int type;
    const char *name;
    const char *real;
  } cases[] = {
      {ZO_DICTIONARY, "DICTIONARY", "Dictionary *"}, {ZO_BOOLEAN, "BOOLEAN", "Boolean"},
      {ZO_NUMBER, "NUMBER", "Number"},               {ZO_STRING, "STRING", "String"},
      {ZO_INT, "INT", "int"},                        {ZO_LONG, "LONG", "long"},
      {ZO_ULONG, "ULONG", "unsigned long"},          {ZO_CHAR, "CHAR", "char"},
      {ZO_COMMAND, "COMMAND", "void *"},             {ZO_OBJECT, "OBJECT", "ZoBasicObject *"},
      {0, "NONE", "void *"},                         {11, "NONE", "void *"},
  };
  // A valid holder with no object in it, so ZO_OBJECT falls back to its generic names. With a live
  // object the names come from the object itself.
  ZoBasicObject *none = nullptr;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_STREQ(TypeName(c.type, &none), c.name);
    EXPECT_STREQ(RealTypeName(c.type, &none), c.real);
  }
  Counter counter(1);
  Note note;
  ZoBasicObject *held = &counter;
  EXPECT_STREQ(TypeName(ZO_OBJECT, &held), "COUNTER");
  EXPECT_STREQ(RealTypeName(ZO_OBJECT, &held), "Counter");
  held = &note;
  EXPECT_STREQ(TypeName(ZO_OBJECT, &held), "Note");  // never "UserData"
  EXPECT_STREQ(RealTypeName(ZO_OBJECT, &held), "NoteData");
  EXPECT_STREQ(TypeName(ZO_OBJECT, nullptr), "OBJECT");
}

TEST(ZoValue, PrintedValues) {
  char yes = 1, no = 0;
  double pi = 3.14159, big = 1e300;
  std::int32_t five = 5;
  const char *abc = "abc", *empty = "";
  const char *thirty = "abcdefghijklmnopqrstuvwxyz0123";
  const char *twentyFive = "abcdefghijklmnopqrstuvwxy";
  const char *none = nullptr;
  Counter counter(1);
  ZoBasicObject *held = &counter, *noObject = nullptr;
  ZoDictionary *dict = nullptr;
  struct Case {
    // Address of the variable with the value, or null for no holder at all, which prints
    // differently from a holder whose string is null.
    void *holder;
    int type;
    std::string text;
  } cases[] = {
      {nullptr, ZO_STRING, "NULL"},
      {&yes, ZO_BOOLEAN, "true"},
      {&no, ZO_BOOLEAN, "false"},
      {&pi, ZO_NUMBER, "3.142"},
      {&abc, ZO_STRING, "\"abc\""},
      {&empty, ZO_STRING, "\"\""},
      {&none, ZO_STRING, "\"\""},
      {&twentyFive, ZO_STRING, "\"abcdefghijklmnopqrstuvwxy\""},
      {&thirty, ZO_STRING, "\"abcdefghijklmnopqrst..\""},
      {&held, ZO_OBJECT, "Counter"},
      {&noObject, ZO_OBJECT, "NULL OBJECT"},
      {&five, ZO_INT, "unprintable"},
      {&five, ZO_LONG, "unprintable"},
      {&five, ZO_ULONG, "unprintable"},
      {&yes, ZO_CHAR, "unprintable"},
      {&dict, ZO_DICTIONARY, "unprintable"},
      {&yes, ZO_COMMAND, "unprintable"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(take(PrintValue(c.holder, c.type)), c.text);
  }
  // A quote, 20 characters, two dots and a quote make 24. The 25-character string above is still
  // printed whole, so the cut length is not the limit at which cutting starts.
  EXPECT_EQ(take(PrintValue(&thirty, ZO_STRING)).size(), 24u);
  const std::string huge = take(PrintValue(&big, ZO_NUMBER));
  EXPECT_EQ(huge.size(), 305u);  // 301 digits, a point and three decimals
  // A minus sign, 309 digits, the point and three decimals make 314 characters; the result holds
  // 313, so the last decimal is lost.
  double lowest = -1.7976931348623157e308;
  EXPECT_EQ(take(PrintValue(&lowest, ZO_NUMBER)).size(), 313u);  // 314 characters, cut
}

TEST(ZoValue, PrintedLongJapaneseStringIsCutBetweenCharacters) {
  setenv("ZO_LANGUAGE", "jpn", 1);
  pf::resetLanguage();
  // 19 single bytes, then double-byte characters: the 20th byte is a lead byte.
  const char *text = "abcdefghijklmnopqrs\x83\x41\x83\x41\x83\x41\x83\x41";
  // Cutting after 20 bytes would keep 0x83 without its trail byte 0x41, so the cut falls back to
  // 19.
  EXPECT_EQ(take(PrintValue(&text, ZO_STRING)), "\"abcdefghijklmnopqrs..\"");
  // The language is shared by the whole process, so it is put back for the tests that follow.
  setenv("ZO_LANGUAGE", "enu", 1);
  pf::resetLanguage();
}

TEST(ZoValue, EqualityByType) {
  // 1 and 7 are both true but compare unequal: booleans are matched by their stored byte, not by
  // truth.
  char t = 1, t2 = 7, f = 0;
  double one = 1.0, oneAgain = 1.0, two = 2.0;
  std::int32_t a = 5, b = 5, c = -5;
  const char *abc = "abc", *abc2 = "abc", *abd = "abd", *none = nullptr;
  Counter c1(1), c1b(1), c2(2);
  Plain plain;
  ZoBasicObject *o1 = &c1, *o1b = &c1b, *o2 = &c2, *op = &plain, *onull = nullptr;
  struct Case {
    void *a;
    void *b;
    int type;
    bool equal;
  } cases[] = {
      {&t, &t, ZO_BOOLEAN, true},       {&t, &f, ZO_BOOLEAN, false},   {&t, &t2, ZO_BOOLEAN, false},
      {&one, &oneAgain, ZO_NUMBER, true}, {&one, &two, ZO_NUMBER, false}, {&a, &b, ZO_INT, true},
      {&a, &c, ZO_LONG, false},         {&a, &b, ZO_ULONG, true},      {&t, &t, ZO_CHAR, true},
      {&abc, &abc2, ZO_STRING, true},   {&abc, &abd, ZO_STRING, false},
      {&none, &abc, ZO_STRING, true},   // a null first string equals anything
      {&abc, &none, ZO_STRING, false},  {&o1, &o1b, ZO_OBJECT, true},  {&o1, &o2, ZO_OBJECT, false},
      {&op, &op, ZO_OBJECT, false},     // equality needs the class's own type check
      {&o1, &onull, ZO_OBJECT, false},  {&t, &t, ZO_COMMAND, false},   {&t, &t, 0, false},
      {nullptr, &t, ZO_BOOLEAN, false}, {&t, nullptr, ZO_BOOLEAN, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "type " << k.type << " expected " << k.equal);
    EXPECT_EQ(EqualValue(k.a, k.b, k.type) != 0, k.equal);
    // Order matters only inside dictionaries, so for these types both functions must agree.
    EXPECT_EQ(EqualValueOrdered(k.a, k.b, k.type) != 0, k.equal);
  }
}

// The caller owns the result. The address given to atPut is that of a loop variable that ends with
// each pass, so the dictionary must keep its own copy of the number.
ZoDictionary *dictionaryOf(std::initializer_list<std::pair<const char *, int>> entries) {
  auto *d = new ZoDictionary;
  for (auto [key, value] : entries) d->atPut(const_cast<char *>(key), &value, ZO_INT);
  return d;
}

TEST(ZoValue, DictionariesCompareAsSetsOrInOrder) {
  std::unique_ptr<ZoDictionary> ab(dictionaryOf({{"a", 1}, {"b", 2}}));
  std::unique_ptr<ZoDictionary> ba(dictionaryOf({{"b", 2}, {"a", 1}}));
  std::unique_ptr<ZoDictionary> ab3(dictionaryOf({{"a", 1}, {"b", 3}}));
  // The value functions want the address of a dictionary pointer, so plain pointers stand beside
  // the owning ones.
  ZoDictionary *pab = ab.get(), *pba = ba.get(), *pab3 = ab3.get(), *none = nullptr;
  EXPECT_TRUE(EqualValue(&pab, &pba, ZO_DICTIONARY));
  EXPECT_FALSE(EqualValueOrdered(&pab, &pba, ZO_DICTIONARY));
  EXPECT_TRUE(EqualValueOrdered(&pab, &pab, ZO_DICTIONARY));
  EXPECT_FALSE(EqualValue(&pab, &pab3, ZO_DICTIONARY));
  EXPECT_FALSE(EqualValue(&pab, &none, ZO_DICTIONARY));
  // The same key under another type is unequal.
  double two = 2;
  std::unique_ptr<ZoDictionary> mixed(dictionaryOf({{"a", 1}}));
  mixed->atPut(const_cast<char *>("b"), &two, ZO_NUMBER);
  ZoDictionary *pmixed = mixed.get();
  EXPECT_FALSE(EqualValue(&pab, &pmixed, ZO_DICTIONARY));
  // Each entry adds 24, 2 for a one-letter key with its terminator and 4 for the int, so two
  // entries give 16 + 60 = 76.
  EXPECT_EQ(DictionarySize(pab), 16 + 2 * (24 + 2 + 4));
  EXPECT_EQ(DictionarySize(nullptr), 0);
}

TEST(ZoValue, CopyIntoNewHoldersAndFreeThem) {
  char flag = 1;
  double number = 2.5;
  std::int32_t integer = -7;
  std::uint32_t unsignedValue = 0xFFFFFFFFu;
  const char *text = "hello";
  std::unique_ptr<ZoDictionary> dict(dictionaryOf({{"k", 4}}));
  ZoDictionary *pdict = dict.get();
  Counter counter(9);
  ZoBasicObject *object = &counter;
  struct Case {
    void *source;
    int type;
    // Strings count their terminator, so "hello" is 6; an object reports its own get_size.
    unsigned size;
  } cases[] = {
      {&flag, ZO_BOOLEAN, 1}, {&flag, ZO_CHAR, 1},   {&number, ZO_NUMBER, 8},        {&integer, ZO_INT, 4},
      {&integer, ZO_LONG, 4}, {&unsignedValue, ZO_ULONG, 4}, {&text, ZO_STRING, 6}, {&object, ZO_OBJECT, 12},
      {&pdict, ZO_DICTIONARY, 16 + 24 + 2 + 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    void *copy = nullptr;
    // The last argument 1 asks for a new holder, whose address is written to copy.
    ASSERT_TRUE(SetValue(&copy, c.source, c.type, 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, c.source);
    EXPECT_TRUE(EqualValue(copy, c.source, c.type));
    EXPECT_EQ(GetSize(copy, c.type), c.size);
    EXPECT_TRUE(FreeValue(copy, c.type));
  }
  // The copies are deep: the string and the object are new ones.
  void *copy = nullptr;
  SetValue(&copy, &text, ZO_STRING, 1);
  EXPECT_NE(*static_cast<char **>(copy), text);
  FreeValue(copy, ZO_STRING);
  // copy still has the freed address here, so a call that makes a new holder must overwrite it
  // without reading through it.
  SetValue(&copy, &object, ZO_OBJECT, 1);
  EXPECT_NE(*static_cast<ZoBasicObject **>(copy), object);
  FreeValue(copy, ZO_OBJECT);
}

TEST(ZoValue, CopyInPlace) {
  double target = 0, source = 4.5;
  void *holder = &target;
  // With 0 the value is written through the holder, which must already point to storage of that
  // type; the holder itself stays the same.
  EXPECT_TRUE(SetValue(&holder, &source, ZO_NUMBER, 0));
  EXPECT_EQ(holder, &target);
  EXPECT_EQ(target, 4.5);

  // The cell starts with text from NewString, not a literal, because the in-place copy replaces
  // the string it owns.
  char *text = NewString("old");
  const char *newText = "new";
  holder = &text;
  EXPECT_TRUE(SetValue(&holder, &newText, ZO_STRING, 0));
  EXPECT_STREQ(text, "new");
  const char *none = nullptr;
  // A null string is a value and is copied with success, unlike a null source holder, which fails
  // below. It also leaves nothing to free at the end.
  EXPECT_TRUE(SetValue(&holder, &none, ZO_STRING, 0));
  EXPECT_EQ(text, nullptr);

  // Objects assign in place only where the class checks the type.
  Counter to(1), from(2);
  ZoBasicObject *toCell = &to, *fromCell = &from;
  holder = &toCell;
  // The number is assigned into the existing object; its cell keeps pointing to the local
  // variable.
  EXPECT_TRUE(SetValue(&holder, &fromCell, ZO_OBJECT, 0));
  EXPECT_EQ(to.n, 2);
  Plain plainTo, plainFrom;
  ZoBasicObject *plainToCell = &plainTo, *plainFromCell = &plainFrom, *empty = nullptr;
  holder = &plainToCell;
  // Both sides are Plain, yet the base type check refuses even its own class.
  EXPECT_FALSE(SetValue(&holder, &plainFromCell, ZO_OBJECT, 0));
  holder = &empty;
  // An in-place copy needs an object to assign to and does not create one.
  EXPECT_FALSE(SetValue(&holder, &fromCell, ZO_OBJECT, 0));
  void *fresh = nullptr;
  EXPECT_FALSE(SetValue(&fresh, &empty, ZO_OBJECT, 1));  // nothing held at the source
  EXPECT_EQ(fresh, nullptr);

  // The holder itself as source, a null source, a command and unknown codes.
  holder = &target;
  EXPECT_TRUE(SetValue(&holder, &target, ZO_NUMBER, 0));
  // Failure is not free of effects: the holder is cleared, so it has to be set again before the
  // next call.
  EXPECT_FALSE(SetValue(&holder, nullptr, ZO_NUMBER, 0));
  EXPECT_EQ(holder, nullptr);
  holder = &target;
  // A command carries no value, so the call succeeds and leaves a null holder.
  EXPECT_TRUE(SetValue(&holder, &source, ZO_COMMAND, 1));
  EXPECT_EQ(holder, nullptr);
  EXPECT_FALSE(SetValue(&holder, &source, 42, 1));
  EXPECT_EQ(holder, &source);  // the source holder is kept as it is
  EXPECT_FALSE(FreeValue(holder, 42));  // and is not freed as if it were ours
  EXPECT_FALSE(FreeValue(nullptr, ZO_NUMBER));
}

TEST(ZoValue, DictionaryValueCopiesAndReplacesEntries) {
  std::unique_ptr<ZoDictionary> from(dictionaryOf({{"a", 1}, {"b", 2}}));
  std::unique_ptr<ZoDictionary> to(dictionaryOf({{"x", 7}, {"y", 8}, {"z", 9}}));
  ZoDictionary *pfrom = from.get(), *pto = to.get();
  void *holder = &pto;
  // Three entries shrink to two: x, y and z give way to a and b, in the source's order.
  EXPECT_TRUE(SetValue(&holder, &pfrom, ZO_DICTIONARY, 0));
  EXPECT_TRUE(EqualValueOrdered(&pto, &pfrom, ZO_DICTIONARY));
  EXPECT_EQ(to->length(), 2u);
  // The surplus is gone and the dictionary links on from its last entry.
  int three = 3;
  to->atPut(const_cast<char *>("c"), &three, ZO_INT);
  // The unsigned index looks up by position; a string argument looks up by key.
  ASSERT_NE(to->at(2u), nullptr);
  EXPECT_STREQ(to->at(2u)->get_key(), "c");
  // A copy is independent of its source.
  int changed = 100;
  from->atPut(const_cast<char *>("a"), &changed, ZO_INT);
  // Would read 100 if both dictionaries shared the value.
  EXPECT_EQ(*static_cast<int *>(to->at("a")->get_value()), 1);
}

TEST(ZoBasicObject, DefaultsAndPrint) {
  Plain p;
  EXPECT_EQ(p.modify_value(), nullptr);
  EXPECT_EQ(p.get_size(), 0u);
  // The base versions succeed without needing their argument, so null is enough.
  EXPECT_TRUE(p.save(nullptr));
  EXPECT_TRUE(p.load(nullptr));
  EXPECT_TRUE(p.tag_entry(nullptr));
  // The default print gives the class name, not the type name "PLAIN".
  EXPECT_EQ(take(p.print()), "Plain");
  Plain other;
  // Assigning and comparing both stop at the base type check, so a class that wants either must
  // override it.
  EXPECT_FALSE(p.assign(&other));
  EXPECT_FALSE(p.equal(&other));
  Note note;
  EXPECT_STREQ(note.get_type_name(), "UserData");
}

}  // namespace
