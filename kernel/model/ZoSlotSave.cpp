/*
 * Saves and loads slots and a model's own fields through a ZoSave stream, whose mode picks between
 * a common text form and a native form of tagged fields. Each load method mirrors its save method:
 * it reads tags until it meets the end mark that the save wrote last. Values go through SaveValue
 * and LoadValue, which need the slot's type, so the type is stored ahead of the value. A model
 * stores the names of its slots with a break first, then the fields of its class through
 * local_save and local_load, then its end mark.
 */
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZoCommonRecord.h"
#include "kernel/services/ZoSave.h"

#include <string>
#include <vector>

namespace {
// The words stand in the order of the type codes, which start at 1, so code 3 picks words[2],
// "Number". A code outside the range gives null, and ZoSlot::Save then fails in the common form.
const char *typeWord(int type) {
  static const char *const words[] = {"Dictionary", "Boolean", "Number", "String", "int",
                                      "long",       "unsigned long", "char", "Command", "BasicObject"};
  return type >= ZO_DICTIONARY && type <= ZO_OBJECT ? words[type - 1] : nullptr;
}

// End marks are negative, so they cannot be taken for the field tags 1 to 3. Slot, class fields
// and model each have their own, so a reader stops at the end of its own level.
constexpr int kSlotEnd = -5;
constexpr int kModelFieldsEnd = -4;
constexpr int kModelEnd = -3;

bool savingAsVersion2() { return ZoSaveAsVersion2(); }
bool runTime() { return ZoSaveIsRunTime(); }
}  // namespace

char ZoSlot::Save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  // The chain stops at the first failure. A type without a word fails before the opening
  // parenthesis is written.
  if (save->GetSaveMode() == ZO_COMMON_WRITE) {
    const char *word = typeWord(type_);
    return word && write_common_chars(save, "(") && write_common_string(save, name_, 1) &&
           write_common_string(save, word, 1) && SaveValue(value_, type_, save) && write_common_chars(save, ")");
  }
  int type = type_;
  // Tag 3 carries no data of its own: it announces the value that SaveValue writes directly behind
  // it.
  return save->VekWrite(name_, 1, ZO_STRING) && save->VekWrite(&type, 2, ZO_INT) && save->VekWrite(nullptr, 3, 0) &&
         SaveValue(value_, type_, save) && save->ClassEndWrite(kSlotEnd);
}

// In the common form the slot's fields are set only after the closing parenthesis has been read,
// so a failed load leaves them as they were. In the native form they are filled as their tags
// arrive, and a failure midway can leave some of them changed.
char ZoSlot::Load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  if (save->GetSaveMode() == ZO_COMMON_READ) {
    char c = 0;
    if (!read_common_char(save, &c) || c != '(') return 0;
    char *name = nullptr, *word = nullptr;
    char quoted = 0;
    if (!read_common_string(save, &name, &quoted) || !read_common_string(save, &word, &quoted)) {
      FreeString(&name);
      FreeString(&word);
      return 0;
    }
    const int type = type_code_of(word);
    FreeString(&word);
    void *value = nullptr;
    // The value starts as null, and FreeValue ignores a null holder, so the same cleanup serves a
    // failure before the value was read and one at the closing parenthesis.
    if (!type || !LoadValue(&value, type, save) || !read_common_char(save, &c) || c != ')') {
      FreeString(&name);
      if (type) FreeValue(value, type);
      return 0;
    }
    name_ = name;
    type_ = type;
    value_ = value;
    return 1;
  }
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    switch (tag) {
      case kSlotEnd: return save->ClassEndRead();
      case 1: {
        char *name = nullptr;
        if (!save->VekRead(&name, ZO_STRING)) return 0;
        name_ = name;
        break;
      }
      case 2:
        if (!save->VekRead(&type_, ZO_INT)) return 0;
        break;
      // The value is read by type_, so tag 2 has to come before tag 3, as Save writes them.
      case 3:
        if (!save->VekRead(nullptr, 0) || !LoadValue(&value_, type_, save)) return 0;
        break;
      default:
        // A tag not known here is read into nothing, and the loop goes on with the next one.
        if (!save->VekRead(nullptr)) return 0;
        break;
    }
  }
}

// The base model adds no fields here, but the end mark is still written, since local_load reads
// until it finds one.
char ZoSimpleModel::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  return save && save->ClassEndWrite(kModelFieldsEnd);
}

char ZoSimpleModel::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  if (save->GetSaveMode() == ZO_COMMON_READ) return common_model_fields_load(this, save);
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    if (tag == kModelFieldsEnd) return save->ClassEndRead();
    if (!save->VekRead(nullptr)) return 0;
  }
}

char ZoSimpleModel::save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_WRITE;
  // Refused before a byte is written when the stream is in neither write mode.
  if (!common && save->GetSaveMode() != ZO_NATIVE_WRITE) return 0;
  // Names of the slots with a slot break: the named ones in slot order, then
  // one null for each that has no name.
  const unsigned n = get_slotsize();
  unsigned breaks = 0, unnamed = 0;
  for (unsigned i = 0; i < n; ++i) {
    ZoSlot *slot = get_slot_at(i);
    if (slot && slot->get_slot_break()) {
      ++breaks;
      if (!slot->get_name() || !*slot->get_name()) ++unnamed;
    }
  }
  char **names = nullptr;
  if (breaks) {
    // The array starts zeroed and is filled from the front, so slots without a name leave their
    // nulls at the end: with three breaks, one of them on an unnamed slot, it holds two names and
    // a null.
    names = new char *[breaks]();
    unsigned at = 0;
    for (unsigned i = 0; i < n; ++i) {
      ZoSlot *slot = get_slot_at(i);
      if (slot && slot->get_slot_break() && slot->get_name() && *slot->get_name()) names[at++] = slot->get_name();
    }
  }
  const bool v2 = savingAsVersion2();
  char ok = 1;
  if (common) {
    int count = static_cast<int>(breaks);
    ok = save->SetTagTable(const_cast<char *>("ZoSimpleModel")) && save->ClassEndWrite(-7);
    // The count is written even when it is 0; the names follow only if there are some.
    if (ok && !v2) {
      ok = save->VekWrite(&count, -32754, ZO_INT);
      if (ok && breaks) ok = save->VekWrite(names, -32753, ZO_STRING, breaks);
    }
  } else {
    // The native form writes no separate count, as the length goes along with the array. Names
    // come ahead of tag 2, the order that load's pending list is made for.
    if (!v2 && breaks) ok = save->VekWrite(names, 3, ZO_STRING, breaks);
    ok = ok && save->VekWrite(nullptr, 2, 0);
  }
  // The array alone is released; the texts in it belong to the slots.
  delete[] names;
  return ok && local_save(save) && save->ClassEndWrite(kModelEnd);
}

char ZoSimpleModel::load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (save && save->GetSaveMode() == ZO_COMMON_READ) return common_model_load(this, save);
  if (!save || save->GetSaveMode() != ZO_NATIVE_READ) return 0;
  // The breaks come before the class's own fields: a break on a slot that
  // the class makes while it reads them is set once they are read.
  std::vector<std::string> pending;
  // Sets the break on each slot of that name, since names may repeat, and reports whether one was
  // found.
  auto setBreak = [this](const char *name) {
    bool found = false;
    for (unsigned i = 0, n = get_slotsize(); i < n; ++i) {
      ZoSlot *slot = get_slot_at(i);
      if (slot && CompareStringA(slot->get_name(), name)) slot->set_slot_break(1), found = true;
    }
    return found;
  };
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    switch (tag) {
      case kModelEnd: return save->ClassEndRead();
      case 2:
        if (!save->DtypeRead() || !local_load(save)) return 0;
        // Reading the class's fields may have added slots, so the names left over are tried again.
        // One that still matches no slot is dropped.
        for (const std::string &name : pending) setBreak(name.c_str());
        pending.clear();
        break;
      case 3: {
        char **names = nullptr;
        unsigned count = 0;
        if (!save->VekRead(&names, ZO_STRING, &count)) return 0;
        // When runTime() holds, the names are still read and freed, to get past them in the
        // stream, but no break is set.
        const bool apply = !runTime();
        for (unsigned k = 0; k < count; ++k) {
          // The pending list takes its own copy of the text, because the name is freed on the next
          // line.
          if (apply && names[k] && !setBreak(names[k])) pending.emplace_back(names[k]);
          FreeString(&names[k]);
        }
        delete[] names;
        break;
      }
      default:
        if (!save->VekRead(nullptr)) return 0;
        break;
    }
  }
}
