// A vek plug-in as the system's vek libraries are built: a small vek with a
// one-slot model, served by a factory export and an application handle.
#include "kernel/Zokheart.h"
#include "wrapper/Zokloom.h"

#include <string>

#include <new>

namespace {

// The slot is given the address of level, so the value lives in one place. ZoTestMeter writes it
// through a pointer without calling update_slot; set_level is the path that does call it.
class MeterModel : public ZoSimpleModel {
 public:
  double level = 0;
  // v must point to a double, matching the ZO_NUMBER slot type. The value is stored first so that
  // it is already in place when update_slot runs.
  void set_level(void *v) {
    level = *static_cast<double *>(v);
    update_slot(const_cast<char *>("level"));
  }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(const_cast<char *>("level"), ZO_NUMBER, &level,
                        static_cast<ZoSlotAction>(&MeterModel::set_level)));
  }
};

// Drawn as a plain green face, so that it can be told apart on the desk.
// Its level is one field of its own, in both formats.
class ZoTestMeter : public ZoSimpleVek {
 public:
  const char *get_class_name() override { return "ZoTestMeter"; }

 protected:
  ZoSimpleModel *default_model() override { return new MeterModel; }
  // Null when the vek has no model, so callers test the result. The cast relies on the model being
  // the MeterModel that default_model makes.
  double *level() {
    auto *m = static_cast<MeterModel *>(get_model());
    return m ? &m->level : nullptr;
  }
  char tag_entry(ZoTagList *tags) override {
    // Tag 1 and the table name must agree with local_save and local_load, which write and look for
    // this number under the same name.
    return ZoSimpleVek::tag_entry(tags) &&
           tags->entry(1, const_cast<char *>("Level"), const_cast<char *>("ZoTestMeter"));
  }
  char local_save(NxStorage *storage) override {
    auto *o = static_cast<ZoSave *>(storage);
    double value = level() ? *level() : 0;
    // The two formats order the parts differently. Here the own field goes before the base part;
    // in the common format the base part comes first, then -6, the class's tag table, the field
    // and the closing -2. The && chain stops at the first write that fails.
    if (o->GetSaveMode() != ZO_COMMON_WRITE) return o->VekWrite(&value, 1, ZO_NUMBER) && ZoSimpleVek::local_save(storage);
    return ZoSimpleVek::local_save(storage) && o->ClassEndWrite(-6) &&
           o->SetTagTable(const_cast<char *>("ZoTestMeter")) && o->VekWrite(&value, 1, ZO_NUMBER) &&
           o->ClassEndWrite(-2);
  }
  char local_load(NxStorage *storage) override {
    auto *in = static_cast<ZoSave *>(storage);
    const bool common = in->GetSaveMode() == ZO_COMMON_READ;
    // The base part is read first, as it was written first. Only then is the tag table switched,
    // so that tag 1 means this class's Level.
    if (common && (!ZoSimpleVek::local_load(storage) || !in->SetTagTable(const_cast<char *>("ZoTestMeter"))))
      return 0;
    // Reads tags until -2 closes the class. A -6 is passed over, and an unknown tag fails the
    // load. With no tag 1 before the -2, level keeps its value.
    for (;;) {
      int tag = 0;
      if (!in->ClassTagRead(&tag)) return 0;
      if (tag == -6) continue;
      if (tag == -2) return in->ClassEndRead();
      if (tag != 1) return 0;
      // Reading into a local leaves level unchanged when the read fails. Without a model the value
      // is still read, which moves the stream past it, and then dropped.
      double value = 0;
      if (!in->VekRead(&value, ZO_NUMBER)) return 0;
      if (level()) *level() = value;
    }
  }
  char initialize() override {
    NxColor green(0, 200, 0);
    set_background(&green);
    return 1;
  }
};

// A data object of two labelled fields, held in OBJECT slots and values.
class TestPoint : public ZoBasicObject {
 public:
  std::int32_t x = 0;
  // Owned by this object: allocated with NewString and released in the destructor.
  char *label = nullptr;
  ~TestPoint() override { FreeString(&label); }
  // The copy gets its own label string, so both objects can be deleted independently. A null label
  // stays null.
  ZoBasicObject *copy() override {
    auto *p = new TestPoint;
    p->x = x;
    p->label = label ? NewString(label) : nullptr;
    return p;
  }
  const char *get_class_name() override { return "TestPoint"; }
  const char *get_type_name() override { return "POINT"; }
  char tag_entry(ZoTagList *tags) override {
    return ZoBasicObject::tag_entry(tags) && tags->entry(1, const_cast<char *>("X"), const_cast<char *>("TestPoint")) &&
           tags->entry(2, const_cast<char *>("Label"), const_cast<char *>("TestPoint"));
  }
  char save(NxStorage *storage) override {
    auto *s = static_cast<ZoSave *>(storage);
    return s->VekWrite(&x, 1, ZO_INT) && s->VekWrite(label, 2, ZO_STRING);
  }
  // Its two fields, in either order.
  char load(NxStorage *storage) override {
    auto *s = static_cast<ZoSave *>(storage);
    // Exactly two tags are read and no end tag is looked for here, so save must write both fields
    // even when label is null. Any tag other than 1 or 2 fails the load.
    for (int n = 0; n < 2; ++n) {
      int tag = 0;
      if (!s->ClassTagRead(&tag)) return 0;
      if (tag == 1 && !s->VekRead(&x, ZO_INT)) return 0;
      if (tag == 2 && !s->VekRead(&label, ZO_STRING)) return 0;
      if (tag != 1 && tag != 2) return 0;
    }
    return 1;
  }
};

// A vek whose own fields are one item of every kind the stream writes, in
// either format: simple values, strings, a name, a nested dictionary with an
// object in it, an object value, a slot holding an object, the wrapper's
// value objects and arrays.
class ZoTestAllTypes : public ZoSimpleVek {
 public:
  std::int32_t i = -7, l = 123456789;
  // The top bit is set: this is 4275878552 unsigned but -19088744 as a signed 32-bit value, so a
  // signed round trip through text would show.
  std::uint32_t u = 0xfedcba98u;
  char b = 1, ch = 'q';
  double d = -2.5e-7;
  // The constructor leaves none null, which gives the stream a null string to write beside the
  // filled ones.
  char *s = nullptr, *none = nullptr, *nameString = nullptr, *big = nullptr;
  ZoDictionary *dict = nullptr;
  ZoBasicObject *point = nullptr;
  ZoSlot *slot = nullptr;
  NxFont *font = nullptr;
  NxColor *color = nullptr;
  NxLineAttr *line = nullptr;
  NxRectangle *rect = nullptr;
  std::int32_t *ints = nullptr;
  char **strings = nullptr;

  ZoTestAllTypes() {
    s = NewString("text with % and \"quotes\"");
    nameString = NewString("TargetVek");
    std::string longText(70000, 'a');
    // Puts a percent sign at 0, 997, 1994 and so on up to 69790, 71 in all, spread through a
    // string longer than a 16-bit length can count.
    for (std::size_t k = 0; k < longText.size(); k += 997) longText[k] = '%';
    big = NewString(longText.c_str());
    auto *p = new TestPoint;
    p->x = -42;
    p->label = NewString("\x93\xfa\x96\x7b");  // Japanese, in Shift-JIS
    point = p;
    dict = new ZoDictionary;
    ZoDictionary inner;
    inner.atPut(const_cast<char *>("deep"), 3.25);
    inner.atPut(const_cast<char *>("word"), const_cast<char *>("w"));
    dict->atPut(const_cast<char *>("inner"), &inner);
    dict->atPut(const_cast<char *>("n"), 42);
    ZoBasicObject *copy = point->copy();
    dict->atPut(const_cast<char *>("where"), &copy, ZO_OBJECT);
    delete copy;
    // A holder as the value functions allocate one, so that the slot can be freed as a read one is.
    auto **cell = reinterpret_cast<ZoBasicObject **>(new char[sizeof(ZoBasicObject *)]);
    *cell = point->copy();
    // The slot's object is a separate copy of point, because clear deletes point and frees the
    // slot on its own.
    slot = new ZoSlot(NewString("held"), ZO_OBJECT, cell, nullptr);
    font = new NxFont("Sans", 15, 1);
    color = new NxColor(1, 2, 255);
    line = new NxLineAttr(2, static_cast<NXLINESTYLE>(1));
    rect = new NxRectangle(-1, 2, 30, 40);
    // The lengths, 3 here and 2 for strings, are repeated as counts in writeFields and local_load,
    // and clear frees exactly two strings. Change them together.
    ints = new std::int32_t[3]{1, -2, 3};
    strings = new char *[2]{NewString("x"), nullptr};
  }
  ~ZoTestAllTypes() override { clear(); }
  // Serves both the destructor and local_load, so each pointer is set to null after release and a
  // second call does nothing. The simple values are left as they are.
  void clear() {
    FreeString(&s), FreeString(&none), FreeString(&nameString), FreeString(&big);
    delete dict, delete point, delete font, delete color, delete line, delete rect;
    dict = nullptr, point = nullptr, font = nullptr, color = nullptr, line = nullptr, rect = nullptr;
    if (slot) ZoSaveFreeElement(ZO_SAVE_SLOT, slot);
    slot = nullptr;
    delete[] ints;
    ints = nullptr;
    // The elements are freed before the array that holds them.
    if (strings) FreeString(&strings[0]), FreeString(&strings[1]);
    delete[] strings;
    strings = nullptr;
  }
  const char *get_class_name() override { return "ZoTestAllTypes"; }

 protected:
  // The position gives the tag: entry k is tag k + 1. For example, kFields[10], "Font", is tag 11,
  // the number writeFields uses for font. The loop in tag_entry has the count 19 written out.
  static constexpr const char *kFields[] = {"Int",  "Long", "ULong", "Bool", "Char", "Number", "String", "None",
                                            "Name", "Dict", "Font",  "Color", "Line", "Rect",  "Point", "Slot",
                                            "Big",  "Ints", "Strings"};
  char tag_entry(ZoTagList *tags) override {
    if (!ZoSimpleVek::tag_entry(tags)) return 0;
    for (int k = 0; k < 19; ++k)
      if (!tags->entry(k + 1, const_cast<char *>(kFields[k]), const_cast<char *>("ZoTestAllTypes"))) return 0;
    return 1;
  }
  // Simple values are passed by address, while strings, objects and arrays are passed as the
  // pointers themselves. The arrays also need an element count.
  char writeFields(ZoSave *o) {
    return o->VekWrite(&i, 1, ZO_INT) && o->VekWrite(&l, 2, ZO_LONG) && o->VekWrite(&u, 3, ZO_ULONG) &&
           o->VekWrite(&b, 4, ZO_BOOLEAN) && o->VekWrite(&ch, 5, ZO_CHAR) && o->VekWrite(&d, 6, ZO_NUMBER) &&
           o->VekWrite(s, 7, ZO_STRING) && o->VekWrite(none, 8, ZO_STRING) &&
           o->VekWrite(nameString, 9, ZO_SAVE_NAME) && o->VekWrite(dict, 10, ZO_DICTIONARY) &&
           o->VekWrite(font, 11, ZO_SAVE_FONT) && o->VekWrite(color, 12, ZO_SAVE_COLOR) &&
           o->VekWrite(line, 13, ZO_SAVE_LINEATTR) && o->VekWrite(rect, 14, ZO_SAVE_RECTANGLE) &&
           o->VekWrite(point, 15, ZO_OBJECT) && o->VekWrite(slot, 16, ZO_SAVE_SLOT) &&
           o->VekWrite(big, 17, ZO_STRING) && o->VekWrite(ints, 18, ZO_INT, 3u) &&
           o->VekWrite(strings, 19, ZO_STRING, 2u);
  }
  char local_save(NxStorage *storage) override {
    auto *o = static_cast<ZoSave *>(storage);
    if (o->GetSaveMode() != ZO_COMMON_WRITE) return writeFields(o) && ZoSimpleVek::local_save(storage);
    return ZoSimpleVek::local_save(storage) && o->ClassEndWrite(-6) &&
           o->SetTagTable(const_cast<char *>("ZoTestAllTypes")) && writeFields(o) && o->ClassEndWrite(-2);
  }
  char local_load(NxStorage *storage) override {
    auto *in = static_cast<ZoSave *>(storage);
    const bool common = in->GetSaveMode() == ZO_COMMON_READ;
    if (common && (!ZoSimpleVek::local_load(storage) || !in->SetTagTable(const_cast<char *>("ZoTestAllTypes"))))
      return 0;
    // Releases the constructor's values before reading replaces the pointers. An owned field
    // missing from the stream therefore ends up null. It comes after the base load, so a failure
    // there leaves these fields untouched.
    clear();
    // Runs parallel to into, both indexed by tag - 1: tag 10 reads a ZO_DICTIONARY into dict
    // through index 9. A new entry must go in both, at the same place.
    static const int types[] = {ZO_INT,       ZO_LONG,       ZO_ULONG,         ZO_BOOLEAN,        ZO_CHAR,
                                ZO_NUMBER,    ZO_STRING,     ZO_STRING,        ZO_SAVE_NAME,      ZO_DICTIONARY,
                                ZO_SAVE_FONT, ZO_SAVE_COLOR, ZO_SAVE_LINEATTR, ZO_SAVE_RECTANGLE, ZO_OBJECT,
                                ZO_SAVE_SLOT, ZO_STRING};
    void *into[] = {&i,    &l,     &u,    &b,    &ch,    &d,     &s,     &none, &nameString,
                    &dict, &font,  &color, &line, &rect, &point, &slot,  &big};
    for (;;) {
      int tag = 0;
      if (!in->ClassTagRead(&tag)) return 0;
      if (tag == -6) continue;
      if (tag == -2) return in->ClassEndRead();
      // Tags 18 and 19 stay out of the tables because their reads also take an element count.
      if (tag >= 1 && tag <= 17) {
        if (!in->VekRead(into[tag - 1], types[tag - 1])) return 0;
      } else if (tag == 18) {
        if (!in->VekRead(&ints, ZO_INT, 3u)) return 0;
      } else if (tag == 19) {
        if (!in->VekRead(&strings, ZO_STRING, 2u)) return 0;
      } else {
        return 0;
      }
    }
  }
};

// Only its address is used, as the application handle.
int instance;
bool handlerSet = false;

}  // namespace

extern "C" {

void DLLSetMemoryErrorHandle() {
  if (handlerSet) return;
  handlerSet = true;
  // The standard library calls this handler when operator new cannot get memory, and tries again
  // if the handler returns.
  std::set_new_handler([] { ZOMemoryErrorHandle_(0); });
}

// The handler is installed before the allocation, so it already covers the first vek made. Later
// calls find handlerSet true and leave it alone.
void *ZoTestMeter_CREATE_VEK() {
  DLLSetMemoryErrorHandle();
  return new (std::nothrow) ZoTestMeter;
}

void *ZoTestMeter_GET_APPLICATION_HANDLE() { return &instance; }

void *TestPoint_CREATE_DATA() { return new (std::nothrow) TestPoint; }

void *ZoTestAllTypes_CREATE_VEK() { return new (std::nothrow) ZoTestAllTypes; }
}
