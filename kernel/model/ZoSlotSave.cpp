#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZoSave.h"

namespace {
const char *typeWord(int type) {
  static const char *const words[] = {"Dictionary", "Boolean", "Number", "String", "int",
                                      "long",       "unsigned long", "char", "Command", "BasicObject"};
  return type >= ZO_DICTIONARY && type <= ZO_OBJECT ? words[type - 1] : nullptr;
}

constexpr int kSlotEnd = -5;
constexpr int kModelFieldsEnd = -4;
}  // namespace

char ZoSlot::Save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  if (save->GetSaveMode() == ZO_COMMON_WRITE) {
    const char *word = typeWord(type_);
    return word && write_common_chars(save, "(") && write_common_string(save, name_, 1) &&
           write_common_string(save, word, 1) && SaveValue(value_, type_, save) && write_common_chars(save, ")");
  }
  int type = type_;
  return save->VekWrite(name_, 1, ZO_STRING) && save->VekWrite(&type, 2, ZO_INT) && save->VekWrite(nullptr, 3, 0) &&
         SaveValue(value_, type_, save) && save->ClassEndWrite(kSlotEnd);
}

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
      case 3:
        if (!save->VekRead(nullptr, 0) || !LoadValue(&value_, type_, save)) return 0;
        break;
      default:
        if (!save->VekRead(nullptr)) return 0;
        break;
    }
  }
}

char ZoSimpleModel::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  return save && save->ClassEndWrite(kModelFieldsEnd);
}

char ZoSimpleModel::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    if (tag == kModelFieldsEnd) return save->ClassEndRead();
    if (!save->VekRead(nullptr)) return 0;
  }
}
