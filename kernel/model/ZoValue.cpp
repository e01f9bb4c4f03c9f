/*
 * Handles values behind untyped holders: small heap blocks that contain a number, a character or a
 * pointer to a string, dictionary or object. The type code passed beside the holder decides how it
 * is read, so both must stay together from allocation to FreeValue. SetValue and the load
 * functions create holders, the compare, print and size functions read them, and SaveValue and
 * LoadValue choose the native or common form by the stream's mode. Dictionaries contain values of
 * their own, so several of these functions reach themselves again through their entries.
 */
#include "kernel/model/ZoValue.h"

#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoString.h"
#include "platform/base/types.h"
#include "platform/base/text.h"

#include <bit>
#include <cstdio>
#include <utility>
#include <cstring>

namespace {
// A holder of these three types contains a pointer, not the thing itself. The reference lets
// callers replace that pointer in place.
ZoDictionary *&dictCell(void *holder) { return *static_cast<ZoDictionary **>(holder); }
char *&stringCell(void *holder) { return *static_cast<char **>(holder); }
ZoBasicObject *&objectCell(void *holder) { return *static_cast<ZoBasicObject **>(holder); }

// Holder sizes; 0 for a type without a holder.
unsigned holderSize(int type) {
  // The integer types take 4 bytes whatever the platform's long is; the copying, comparing and
  // saving code below relies on that width. A command has no holder and falls to the default.
  switch (type) {
    case ZO_DICTIONARY: return sizeof(ZoDictionary *);
    case ZO_BOOLEAN:
    case ZO_CHAR: return 1;
    case ZO_NUMBER: return sizeof(double);
    case ZO_STRING: return sizeof(char *);
    case ZO_INT:
    case ZO_LONG:
    case ZO_ULONG: return 4;
    case ZO_OBJECT: return sizeof(ZoBasicObject *);
    default: return 0;
  }
}

// The holder starts zeroed, so a pointer type starts as null and can be tested or freed before it
// is filled. It is allocated as a char array and has to go back through freeHolder.
void *newHolder(int type) {
  const unsigned size = holderSize(type);
  char *h = new char[size];
  std::memset(h, 0, size);
  return h;
}

void freeHolder(void *holder) { delete[] static_cast<char *>(holder); }
}  // namespace

const char *TypeName(int type, void *holder) {
  switch (type) {
    case ZO_DICTIONARY: return "DICTIONARY";
    case ZO_BOOLEAN: return "BOOLEAN";
    case ZO_NUMBER: return "NUMBER";
    case ZO_STRING: return "STRING";
    case ZO_INT: return "INT";
    case ZO_LONG: return "LONG";
    case ZO_ULONG: return "ULONG";
    case ZO_CHAR: return "CHAR";
    case ZO_COMMAND: return "COMMAND";
    case ZO_OBJECT: {
      ZoBasicObject *object = holder ? objectCell(holder) : nullptr;
      if (!object) return "OBJECT";
      const char *name = object->get_type_name();
      // The type name is what permits the cast to ZoUserData, whose user type name is then given
      // in place of the general one.
      if (CompareStringA(name, "UserData")) return static_cast<ZoUserData *>(object)->get_user_type_name();
      return name;
    }
    default: return "NONE";
  }
}

const char *RealTypeName(int type, void *holder) {
  switch (type) {
    case ZO_DICTIONARY: return "Dictionary *";
    case ZO_BOOLEAN: return "Boolean";
    case ZO_NUMBER: return "Number";
    case ZO_STRING: return "String";
    case ZO_INT: return "int";
    case ZO_LONG: return "long";
    case ZO_ULONG: return "unsigned long";
    case ZO_CHAR: return "char";
    case ZO_OBJECT: {
      // With an object present its own class name is given; the fixed text serves a null holder or
      // an empty one.
      ZoBasicObject *object = holder ? objectCell(holder) : nullptr;
      return object ? object->get_class_name() : "ZoBasicObject *";
    }
    default: return "void *";
  }
}

char *PrintValue(void *holder, int type) {
  // Even fixed texts are copied, so the caller can release them like the texts built below.
  if (!holder) return NewString("NULL");
  switch (type) {
    case ZO_BOOLEAN: return NewString(*static_cast<char *>(holder) ? "true" : "false");
    case ZO_NUMBER: {
      char text[400];
      std::snprintf(text, sizeof text, "%-.3f", *static_cast<double *>(holder));
      // The largest double has 309 digits before the point; with the point and three decimals that
      // makes 313 characters, the most that are kept. A minus sign before such a number costs its
      // last decimal.
      text[313] = 0;
      return NewString(text);
    }
    case ZO_STRING: {
      const char *s = stringCell(holder);
      if (!s) return NewString("\"\"");
      const std::size_t n = std::strlen(s);
      char text[32];
      if (n <= 25) {
        // Room for the text, two quotes and the terminating zero.
        char *whole = new char[n + 3];
        whole[0] = '"';
        std::memcpy(whole + 1, s, n);
        whole[n + 1] = '"';
        whole[n + 2] = 0;
        return whole;
      }
      // Cut at a character boundary: a double-byte character is kept whole or left out.
      std::size_t cut = 0;
      while (cut < 20) {
        const std::size_t step = pf::isLeadByte(static_cast<unsigned char>(s[cut])) && s[cut + 1] ? 2 : 1;
        // With 19 single bytes followed by a double-byte character, 19 + 2 passes 20, so the cut
        // stays at 19.
        if (cut + step > 20) break;
        cut += step;
      }
      // At most 20 bytes of text, two dots, two quotes and the zero: 25 of the 32 bytes.
      std::snprintf(text, sizeof text, "\"%.*s..\"", static_cast<int>(cut), s);
      return NewString(text);
    }
    case ZO_OBJECT: {
      ZoBasicObject *object = objectCell(holder);
      return object ? object->print() : NewString("NULL OBJECT");
    }
    default: return NewString("unprintable");
  }
}

namespace {
// A missing holder makes the values unequal, even when both are missing. The ordered flag matters
// for dictionaries alone; the other types compare the same way either way.
char equalValue(void *a, void *b, int type, bool ordered) {
  if (!a || !b) return 0;
  switch (type) {
    case ZO_DICTIONARY: {
      ZoDictionary *da = dictCell(a), *db = dictCell(b);
      if (!da || !db) return 0;
      return ordered ? EqualDictionaryOrdered(da, db) : da->equal(db);
    }
    case ZO_BOOLEAN:
    case ZO_CHAR: return *static_cast<char *>(a) == *static_cast<char *>(b);
    // Compared exactly, without a tolerance; NaN is therefore unequal even to itself.
    case ZO_NUMBER: return *static_cast<double *>(a) == *static_cast<double *>(b);
    case ZO_STRING: {
      const char *sa = stringCell(a), *sb = stringCell(b);
      // A null first string counts as equal to anything: an update that
      // carries no text does not count as a change.
      if (!sa) return 1;
      // The order of the arguments matters for strings: null against a text is equal, a text
      // against null is not.
      if (!sb) return 0;
      return std::strcmp(sa, sb) == 0;
    }
    case ZO_INT:
    case ZO_LONG:
    case ZO_ULONG: return std::memcmp(a, b, 4) == 0;
    case ZO_OBJECT: {
      ZoBasicObject *oa = objectCell(a), *ob = objectCell(b);
      // An empty object holder is unequal to everything, another empty one included.
      return oa && ob && oa->equal(ob);
    }
    default: return 0;
  }
}
}  // namespace

char EqualValue(void *a, void *b, int type) { return equalValue(a, b, type, false); }
char EqualValueOrdered(void *a, void *b, int type) { return equalValue(a, b, type, true); }

// Compares entry by entry at the same position, so the keys a, b and b, a with the same values are
// unequal here. Nested dictionaries are held to the same rule through EqualValueOrdered.
char EqualDictionaryOrdered(ZoDictionary *a, ZoDictionary *b) {
  if (!a || !b || a->length() != b->length()) return 0;
  for (unsigned i = 0; i < a->length(); ++i) {
    ZoDictionaryValue *ea = a->at(i), *eb = b->at(i);
    if (!ea || !eb || ea->get_type() != eb->get_type() || !CompareStringA(ea->get_key(), eb->get_key()) ||
        !EqualValueOrdered(ea->get_value(), eb->get_value(), ea->get_type()))
      return 0;
  }
  return 1;
}

// Copies the source's value into the target. With allocate set, a new holder replaces the target's
// pointer without freeing what it pointed to, so that is for a target owning no holder; otherwise
// the existing holder is filled.
char SetValue(void **target, void *source, int type, char allocate) {
  if (!target) return 0;
  if (!source) {
    *target = nullptr;
    return 0;
  }
  // Source and target already share the holder; going on would copy a value onto itself.
  if (source == *target) return 1;
  // For an unknown type the pointer itself is passed on and 0 returned, as its size is not known.
  // FreeValue refuses the same codes, so such a pointer is not freed as a value.
  if (type < ZO_DICTIONARY || type > ZO_OBJECT) {
    *target = source;
    return 0;
  }
  // A command has no value to copy, so a null target is its successful result.
  if (type == ZO_COMMAND) {
    *target = nullptr;
    return 1;
  }
  // Checked before allocating, so an empty object source leaves the target as it was.
  if (type == ZO_OBJECT && !objectCell(source)) return 0;
  if (allocate) {
    *target = newHolder(type);
    // The new holder is zeroed; set_dict below needs a dictionary to fill.
    if (type == ZO_DICTIONARY) dictCell(*target) = new ZoDictionary;
  }
  void *holder = *target;
  if (!holder) return 0;
  switch (type) {
    case ZO_DICTIONARY: {
      ZoDictionary *from = dictCell(source);
      if (!from) return 0;
      if (!dictCell(holder)) dictCell(holder) = new ZoDictionary;
      return dictCell(holder)->set_dict(from);
    }
    case ZO_BOOLEAN:
    case ZO_CHAR: *static_cast<char *>(holder) = *static_cast<char *>(source); return 1;
    case ZO_NUMBER: std::memcpy(holder, source, 8); return 1;
    case ZO_INT:
    case ZO_LONG:
    case ZO_ULONG: std::memcpy(holder, source, 4); return 1;
    // The old text is freed and a copy takes its place; a null source text makes the target's text
    // null.
    case ZO_STRING: SetNewString(&stringCell(holder), stringCell(source)); return 1;
    case ZO_OBJECT: {
      ZoBasicObject *from = objectCell(source);
      if (!from) return 0;
      // A new holder has no object yet and gets a copy. An existing object is assigned to instead,
      // so pointers to it stay valid; with no object there to assign to, the result is 0.
      if (allocate) {
        objectCell(holder) = from->copy();
        return 1;
      }
      ZoBasicObject *to = objectCell(holder);
      return to ? to->assign(from) : 0;
    }
    default: return 0;
  }
}

char FreeValue(void *holder, int type) {
  // Only holders of the ten types are ever allocated for a value; a holder
  // of any other code belongs to someone else.
  if (!holder || type < ZO_DICTIONARY || type > ZO_OBJECT || type == ZO_COMMAND) return 0;
  // The contents go first, while the holder still gives their address; deleting a null pointer
  // does nothing.
  if (type == ZO_DICTIONARY) delete dictCell(holder);
  else if (type == ZO_OBJECT) delete objectCell(holder);
  else if (type == ZO_STRING) FreeString(&stringCell(holder));
  freeHolder(holder);
  return 1;
}

unsigned GetSize(void *holder, int type) {
  if (!holder) return 0;
  switch (type) {
    case ZO_DICTIONARY: return static_cast<unsigned>(DictionarySize(dictCell(holder)));
    case ZO_BOOLEAN:
    case ZO_CHAR: return 1;
    case ZO_NUMBER: return 8;
    // The terminating zero is counted: "abc" gives 4, a null string 0.
    case ZO_STRING: return stringCell(holder) ? static_cast<unsigned>(std::strlen(stringCell(holder))) + 1 : 0;
    case ZO_INT:
    case ZO_LONG:
    case ZO_ULONG: return 4;
    case ZO_OBJECT: return objectCell(holder) ? objectCell(holder)->get_size() : 0;
    default: return 0;
  }
}

int DictionarySize(ZoDictionary *dictionary) {
  if (!dictionary) return 0;
  // Starts at 16 and adds 24 for each entry, plus its key with the zero and its value. One entry
  // with the key "ab" and an int value gives 16 + 24 + 3 + 4 = 47. A nested dictionary is counted
  // through GetSize.
  int size = 16;
  for (unsigned i = 0; i < dictionary->length(); ++i) {
    ZoDictionaryValue *e = dictionary->at(i);
    size += 24;
    if (e->get_key()) size += static_cast<int>(std::strlen(e->get_key())) + 1;
    if (e->get_value()) size += static_cast<int>(GetSize(e->get_value(), e->get_type()));
  }
  return size;
}

// Saving and loading.

#include "kernel/model/ZoSlot.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoSave.h"

namespace {
// Takes at most 8 bytes, the size of the buffer. The swap works on the copy, so the holder keeps
// its own byte order.
char writeLittleEndian(ZoSave *save, const void *holder, unsigned n) {
  unsigned char bytes[8];
  std::memcpy(bytes, holder, n);
  if constexpr (std::endian::native == std::endian::big)
    for (unsigned i = 0; i < n / 2; ++i) std::swap(bytes[i], bytes[n - 1 - i]);
  return save->Write10(bytes, n);
}

char readLittleEndian(ZoSave *save, void *holder, unsigned n) {
  unsigned char bytes[8];
  // Read into the buffer first, so a failed read leaves the holder untouched.
  if (!save->Read10(bytes, n)) return 0;
  if constexpr (std::endian::native == std::endian::big)
    for (unsigned i = 0; i < n / 2; ++i) std::swap(bytes[i], bytes[n - 1 - i]);
  std::memcpy(holder, bytes, n);
  return 1;
}

// These are codes for the common readers and writers, not byte counts: a 4-byte int gives 1.
// Saving and loading both take them from here and so stay in step.
int commonWidth(int type) {
  switch (type) {
    case ZO_BOOLEAN: return 8;
    case ZO_INT: return 1;
    case ZO_LONG: return 2;
    case ZO_ULONG: return 6;
    case ZO_CHAR: return 0;
    default: return -1;
  }
}

char saveNative(void *holder, int type, ZoSave *save) {
  switch (type) {
    case ZO_DICTIONARY: {
      ZoDictionary *d = holder ? dictCell(holder) : nullptr;
      return d ? d->save(save) : 1;
    }
    case ZO_BOOLEAN:
    case ZO_CHAR: return holder && save->Write10(holder, 1);
    case ZO_NUMBER: return holder && writeLittleEndian(save, holder, 8);
    case ZO_INT:
    case ZO_LONG:
    case ZO_ULONG: return holder && writeLittleEndian(save, holder, 4);
    // A missing holder is saved like a null string, as the length 0.
    case ZO_STRING: return save_string(holder ? stringCell(holder) : nullptr, save);
    case ZO_OBJECT: {
      ZoBasicObject *object = holder ? objectCell(holder) : nullptr;
      if (!object) return 1;
      // A failed write of the object's own fields is a failed save.
      return save_string(object->get_class_name(), save) && object->save(save);
    }
    // A command writes nothing here, and loadNative likewise reads nothing for it.
    default: return 1;
  }
}

char saveCommon(void *holder, int type, ZoSave *save) {
  switch (type) {
    case ZO_DICTIONARY: {
      ZoDictionary *d = holder ? dictCell(holder) : nullptr;
      return d ? d->save(save) : 1;
    }
    case ZO_BOOLEAN:
    case ZO_INT:
    case ZO_LONG:
    case ZO_ULONG:
    case ZO_CHAR: return holder && write_common_int(save, holder, commonWidth(type));
    case ZO_NUMBER: return holder && write_common_real(save, *static_cast<double *>(holder));
    case ZO_STRING: return write_common_string(save, holder ? stringCell(holder) : nullptr, 1);
    // A quoted string holds the command's place in the text; loadCommon checks for the quotes and
    // drops the content.
    case ZO_COMMAND: return write_common_string(save, "", 1);
    case ZO_OBJECT: {
      ZoBasicObject *object = holder ? objectCell(holder) : nullptr;
      if (!object) return 0;
      if (!write_common_chars(save, "((") || !write_common_string(save, "CLASS_NAME", 1) ||
          !write_common_string(save, "String", 1))
        return 0;
      int &nesting = ZoSaveObjectNesting();
      // The stream's tag mode is changed for this one write and put back whether or not it
      // succeeds, so later fields are written as before.
      const int tagMode = save->GetSaveImpl()->GetTagMode();
      ++nesting;
      save->GetSaveImpl()->SetTagMode(0);
      const char written = save->VekWrite(object, 1, ZO_OBJECT);
      save->GetSaveImpl()->SetTagMode(tagMode);
      if (!written) {
        // A failure gives up the outer objects as well, so the shared counter goes back to zero
        // rather than one step down.
        nesting = 0;
        return 0;
      }
      --nesting;
      return write_common_chars(save, ")");
    }
    default: return 0;
  }
}
}  // namespace

// The read modes fall to the default and fail, so nothing is written to a stream opened for
// reading.
char SaveValue(void *holder, int type, ZoSave *save) {
  if (!save) return 0;
  switch (save->GetSaveMode()) {
    case ZO_NATIVE_WRITE: return saveNative(holder, type, save);
    case ZO_COMMON_WRITE: return saveCommon(holder, type, save);
    default: return 0;
  }
}

namespace {
// Stores a new holder for a simple value read by the given reader.
template <typename Read>
char loadSimple(void **target, int type, Read read) {
  // The target is set after a successful read; on failure the holder is freed here and the target
  // keeps its old pointer.
  void *holder = newHolder(type);
  if (!read(holder)) {
    freeHolder(holder);
    return 0;
  }
  *target = holder;
  return 1;
}

// The target is set before the dictionary is read, so after a failed load the caller still holds
// it and has to free what was read so far.
char loadDictionary(void **target, ZoSave *save) {
  void *holder = newHolder(ZO_DICTIONARY);
  dictCell(holder) = new ZoDictionary;
  *target = holder;
  return dictCell(holder)->load(save);
}

char loadNative(void **target, int type, ZoSave *save) {
  switch (type) {
    case ZO_DICTIONARY: return loadDictionary(target, save);
    case ZO_BOOLEAN:
    case ZO_CHAR: return loadSimple(target, type, [&](void *h) { return save->Read10(h, 1); });
    case ZO_NUMBER: return loadSimple(target, type, [&](void *h) { return readLittleEndian(save, h, 8); });
    case ZO_INT: return loadSimple(target, type, [&](void *h) { return save->Read10Int(h, 0); });
    case ZO_LONG:
    case ZO_ULONG: return loadSimple(target, type, [&](void *h) { return readLittleEndian(save, h, 4); });
    case ZO_STRING: {
      char *s = nullptr;
      if (!load_string(&s, save)) return 0;
      void *holder = newHolder(ZO_STRING);
      stringCell(holder) = s;
      *target = holder;
      return 1;
    }
    case ZO_OBJECT: {
      char *name = nullptr;
      if (!load_string(&name, save)) return 0;
      ZoDeskTop *desk = static_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
      ZoClassManager *classes = desk ? desk->get_classmanager() : nullptr;
      // A null name, desktop or class manager ends like an unknown class, with a null dataClass.
      ZoClass *dataClass = name && classes ? classes->ClassAt(name, ZO_DATACLASS) : nullptr;
      FreeString(&name);
      // The object's fields carry no length, so without its class they
      // cannot be passed over: the load stops here rather than reading them
      // as whatever follows.
      if (!dataClass) return 0;
      auto *object = static_cast<ZoBasicObject *>(dataClass->CreateInstance());
      if (!object) return 0;
      void *holder = newHolder(ZO_OBJECT);
      objectCell(holder) = object;
      *target = holder;
      // The object is already in the target here, so one whose fields fail to load is left for the
      // caller to free.
      return object->load(save);
    }
    default: *target = nullptr; return 1;
  }
}

char loadCommon(void **target, int type, ZoSave *save) {
  switch (type) {
    case ZO_DICTIONARY: return loadDictionary(target, save);
    case ZO_BOOLEAN:
    case ZO_INT:
    case ZO_LONG:
    case ZO_ULONG:
    case ZO_CHAR:
      return loadSimple(target, type, [&](void *h) { return read_common_int(save, h, commonWidth(type)); });
    case ZO_NUMBER:
      return loadSimple(target, type, [&](void *h) { return read_common_real(save, static_cast<double *>(h)); });
    case ZO_STRING: {
      char *s = nullptr;
      char quoted = 0;
      if (!read_common_string(save, &s, &quoted)) return 0;
      // Without quotes, only a lone 0 is accepted, and it stands for the null string; a quoted "0"
      // stays a text of one character. FreeString has nulled s by the time it is stored below.
      if (!quoted) {
        const bool nullString = s && s[0] == '0' && s[1] == 0;
        FreeString(&s);
        if (!nullString) return 0;
      }
      // A string cut at the reader's limit is taken as read; the rest is dropped.
      while (save->Remain()) {
        char *rest = nullptr;
        char restQuoted = 0;
        const char ok = read_common_string(save, &rest, &restQuoted);
        FreeString(&rest);
        if (!ok) break;
      }
      void *holder = newHolder(ZO_STRING);
      stringCell(holder) = s;
      *target = holder;
      return 1;
    }
    case ZO_COMMAND: {
      char *s = nullptr;
      char quoted = 0;
      const char ok = read_common_string(save, &s, &quoted);
      FreeString(&s);
      // The text itself is not looked at, but it must have been quoted, as saveCommon writes it.
      if (!ok || !quoted) return 0;
      *target = nullptr;
      return 1;
    }
    case ZO_OBJECT: {
      char open[2] = {};
      // Mirrors the two opening parentheses of saveCommon.
      if (!read_common_char(save, &open[0]) || !read_common_char(save, &open[1]) || open[0] != '(' ||
          open[1] != '(')
        return 0;
      char *word = nullptr;
      char quoted = 0;
      const char ok = read_common_string(save, &word, &quoted);
      FreeString(&word);
      // The word must be quoted, but its text is not compared; VekRead goes on from there and
      // makes the object.
      if (!ok || !quoted) return 0;
      int &nesting = ZoSaveObjectNesting();
      ++nesting;
      void *holder = newHolder(ZO_OBJECT);
      if (!save->VekRead(holder, ZO_OBJECT)) {
        // As in saveCommon, a failure resets the whole nesting count. The target has not been set
        // yet, so the holder is freed here.
        nesting = 0;
        freeHolder(holder);
        return 0;
      }
      --nesting;
      *target = holder;
      char close = 0;
      // A missing closing parenthesis fails the load although the target is set, so the caller has
      // to free the value in that case too.
      return read_common_char(save, &close) && close == ')';
    }
    default: *target = nullptr; return 1;
  }
}
}  // namespace

// A stream in a write mode gives 0 and leaves the target untouched.
char LoadValue(void **target, int type, NxStorage *storage) {
  if (!target || !storage) return 0;
  auto *save = static_cast<ZoSave *>(storage);
  switch (save->GetSaveMode()) {
    case ZO_NATIVE_READ: return loadNative(target, type, save);
    case ZO_COMMON_READ: return loadCommon(target, type, save);
    default: return 0;
  }
}
