// The script model's record: its program, the last text that compiled, and
// the values of the script's slots.
#include "script/vek/ZoScriptModel.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoSave.h"
#include "script/vek/ZoScriptVariantVek.h"

#include <cstring>
#include <string>
#include <vector>

namespace ZO_SCRIPT_NS {

namespace {

char *const kTable = const_cast<char *>(kVekVariant.modelTable);
// The first part of a text continued by a second item is exactly this long.
constexpr std::size_t kFirstPart = 32766;

bool versionIs(const char *version, const char *what) {
  return version && std::strncmp(version, what, std::strlen(what)) == 0 &&
         (version[std::strlen(what)] == 0 || version[std::strlen(what)] == ' ');
}

bool readText(ZoSave *save, bool common, char **out) {
  FreeString(out);
  return common ? save->VekRead(out, ZO_STRING) : save->VekReadField(out, ZO_STRING, sizeof *out);
}

// Appends a continuation item to a text whose first part must be exactly
// the size of one item; false (the too-long notice, the text emptied) otherwise.
bool appendPart(ZoSave *save, bool common, char **text) {
  char *part = nullptr;
  if (!readText(save, common, &part)) return false;
  if (!part || !*part) {
    FreeString(&part);
    return true;
  }
  if (!*text || std::strlen(*text) != kFirstPart) {
    ZONotice(ZO_SCRIPT_SECTION, ZO_MSG_TEXT_TOO_LONG);
    FreeString(&part);
    SetNewString(text, "");
    return false;
  }
  std::string whole = std::string(*text) + part;
  FreeString(&part);
  SetNewString(text, whole.c_str());
  return true;
}

}  // namespace

char ScriptModel::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_WRITE;
  if (common && !save->SetTagTable(kTable)) return 0;
  std::int32_t count = static_cast<std::int32_t>(get_slotsize());
  char empty[] = "";
  if (!save->VekWrite(&count, 1001, ZO_INT) || !save->VekWrite(backup_ ? backup_ : empty, 1011, ZO_STRING)) return 0;
  if (get_slotsize() > kFixedSlots) {
    ZoDictionary values;
    for (unsigned i = kFixedSlots; i < get_slotsize(); ++i) {
      ZoSlot *slot = get_slot_at(i);
      void *holder = slot->get_value();
      // A command holds no value; an object slot may hold none yet.
      if (!holder || slot->get_type() == ZO_COMMAND) continue;
      if (slot->get_type() == ZO_OBJECT && !*static_cast<void **>(holder)) continue;
      values.atPut(slot->get_name(), holder, slot->get_type());
    }
    if (!save->VekWrite(&values, 3001, ZO_DICTIONARY)) return 0;
  }
  // The common format's marker of this level was written by the base model.
  if (!common && !save->ClassEndWrite(-7)) return 0;
  if (errno_ != 0 &&
      (!save->VekWrite(&count, 1002, ZO_INT) || !save->VekWrite(program_ ? program_ : empty, 1012, ZO_STRING)))
    return 0;
  if (!save->ClassEndWrite(-4)) return 0;
  return common ? save->ResetTagTable() : 1;
}

char ScriptModel::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  make_interpreter();
  attach();
  clear_texts();
  load_done_ = delete_done_ = 0;
  const char *version = save->GetVersion().load;
  if (versionIs(version, "V00 L10") || versionIs(version, "V00 L20") || versionIs(version, "V00 L20d"))
    return load_L10(save);
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  if (common && !save->SetTagTable(kTable)) return 0;
  // The text that failed to compile when saved is held apart: the last good
  // text stays the one compiled first, whatever order the items come in.
  char *current = nullptr;
  ZoDictionary *values = nullptr;
  std::vector<std::string> breaks;
  std::int32_t count = 0, breakCount = 0;
  auto fail = [&] {
    FreeString(&current);
    delete values;
    return char(0);
  };
  int last = 0;
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return fail();
    bool ok = true;
    switch (tag) {
      case -7: break;
      case -4: {
        if (!common && !save->ClassEndRead()) return fail();
        const bool held = current != nullptr;
        if (held) {
          FreeString(&program_);
          program_ = current;
          current = nullptr;
        }
        const bool compiled = loadeval(values, held);
        delete values;
        for (const std::string &name : breaks)
          if (ZoSlot *slot = get_slot(const_cast<char *>(name.c_str()))) slot->set_slot_break(1);
        return compiled ? 1 : 0;
      }
      case 1001:
      case 1002: ok = save->VekRead(&count, ZO_INT); break;
      case 1011:
        ok = readText(save, common, &backup_);
        if (!ok && kVekVariant.unreadBackupNotice) ZONotice(ZO_SCRIPT_SECTION, ZO_MSG_TEXT_TOO_LONG);
        break;
      case 1012: ok = readText(save, common, &current); break;
      case 2011:
      case 2012:
        // A vek whose texts do not continue skips them as any other item.
        if (!kVekVariant.continuedTexts) {
          ok = save->VekRead(nullptr);
          break;
        }
        ok = last == tag - 1000 && appendPart(save, common, tag == 2011 ? &backup_ : &current);
        break;
      case 3001:
        delete values;
        values = nullptr;
        ok = save->VekRead(&values, ZO_DICTIONARY);
        break;
      // The base model's slot breaks, in the common format.
      case -32754: ok = save->VekRead(&breakCount, ZO_INT) && breakCount >= 0; break;
      case -32753: {
        char **names = nullptr;
        ok = save->VekRead(&names, ZO_STRING, static_cast<unsigned>(breakCount));
        for (std::int32_t k = 0; ok && k < breakCount; ++k) {
          if (names[k]) breaks.emplace_back(names[k]);
          FreeString(&names[k]);
        }
        delete[] names;
        break;
      }
      default: ok = save->VekRead(nullptr); break;
    }
    if (!ok) return fail();
    last = tag;
  }
}

// The older record: four-byte tags and length-prefixed texts read directly.
bool ScriptModel::load_L10(ZoSave *save) {
  for (;;) {
    std::int32_t tag = 0;
    if (!save->Read10Int(&tag, 0)) return false;
    if (tag == -4) break;
    if (tag == 2001 || tag == 2002) {
      std::int32_t count = 0;
      char *text = nullptr;
      if (!save->Read10Int(&count, 0) || !load_string(&text, save)) {
        FreeString(&text);
        return false;
      }
      FreeString(&program_);
      program_ = text ? text : NewString("");
      evaluate();
      if (tag == 2002 || errno_ != 0) continue;
      SetNewString(&backup_, program_);
      for (std::int32_t k = static_cast<std::int32_t>(kFixedSlots); k < count; ++k) {
        char *name = nullptr;
        std::int32_t type = 0;
        void *value = nullptr;
        if (!load_string(&name, save) || !save->Read10Int(&type, 0) || !LoadValue(&value, type, save)) {
          FreeString(&name);
          return false;
        }
        if (name && value) set_load_slot(name, type, value);
        if (value) FreeValue(value, type);
        FreeString(&name);
      }
    }
    // Other items carry nothing this record needs.
  }
  set_len();
  return true;
}

}  // namespace ZO_SCRIPT_NS
