/*
 * Moves a model's fields to and from a save storage, driven by an array that pairs each tag with a
 * type and a member's address. Writing follows the array's order, while reading follows the tags
 * found in the storage, so fields may come in any order or be absent. Both set the tag table first
 * and reset it once the items are done, even after a failure. Slot breaks are collected while
 * reading and applied at the end.
 */
#include "veks/media/effects/ZoVEFields.h"

#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZoSave.h"

#include <string>
#include <vector>

char ZoVEWriteFields(ZoSave *save, char *table, const ZoVEField *fields, int n) {
  if (!save || !save->SetTagTable(table)) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_WRITE;
  char ok = 1;
  for (int k = 0; ok && k < n; ++k) {
    const ZoVEField &f = fields[k];
    // A string is passed as the char * itself, the other types by the address of the member.
    ok = save->VekWrite(f.type == ZO_STRING ? *static_cast<char **>(f.field) : f.field, f.tag, f.type);
  }
  // In the common format the base model wrote this level's marker.
  ok = ok && (common || save->ClassEndWrite(-7)) && save->ClassEndWrite(-4);
  save->ResetTagTable();
  return ok;
}

namespace {

char readField(ZoSave *save, bool common, const ZoVEField &f) {
  switch (f.type) {
    case ZO_STRING: {
      // Read into a local first, so a failed read leaves the model's old string in place.
      char *text = nullptr;
      const char ok = common ? save->VekRead(&text, ZO_STRING) : save->VekReadField(&text, ZO_STRING, sizeof text);
      if (ok) {
        auto **place = static_cast<char **>(f.field);
        FreeString(place);
        *place = text;
      } else {
        FreeString(&text);
      }
      return ok;
    }
    // The size 1 matches the char that holds a boolean member.
    case ZO_BOOLEAN: return common ? save->VekRead(f.field, ZO_BOOLEAN) : save->VekReadField(f.field, ZO_BOOLEAN, 1);
    default: {
      double value = 0;
      if (!save->VekRead(&value, ZO_NUMBER)) return 0;
      *static_cast<double *>(f.field) = value;
      return 1;
    }
  }
}

void setBreaks(ZoSimpleModel *model, const std::vector<std::string> &names) {
  // Slot breaks are not set at run time.
  if (ZoSaveIsRunTime()) return;
  for (const std::string &name : names)
    for (unsigned i = 0, n = model->get_slotsize(); i < n; ++i) {
      ZoSlot *slot = model->get_slot_at(i);
      if (slot && slot->get_name() && name == slot->get_name()) slot->set_slot_break(1);
    }
}

}  // namespace

char ZoVEReadFields(ZoSimpleModel *model, ZoSave *save, char *table, const ZoVEField *fields, int n) {
  if (!save || !save->SetTagTable(table)) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  // Stays 0 until the count's tag is met, so the count has to precede the names it sizes.
  std::int32_t breakCount = 0;
  std::vector<std::string> breaks;
  char ok = 1;
  for (;;) {
    int tag = 0;
    if (!(ok = save->ClassTagRead(&tag))) break;
    // The writer puts -7 just before the closing -4 outside the common format; it carries no data
    // to read.
    if (tag == -7) continue;
    if (tag == -4) {
      ok = save->ClassEndRead();
      break;
    }
    const ZoVEField *f = nullptr;
    for (int k = 0; k < n && !f; ++k)
      if (fields[k].tag == tag) f = &fields[k];
    if (f) {
      ok = readField(save, common, *f);
    } else if (common && tag == -32754) {
      // A negative count is refused here because it is cast to unsigned for the read of the names.
      ok = save->VekRead(&breakCount, ZO_INT) && breakCount >= 0;
    } else if (common && tag == -32753) {
      char **names = nullptr;
      ok = save->VekRead(&names, ZO_STRING, static_cast<unsigned>(breakCount));
      for (std::int32_t k = 0; ok && k < breakCount; ++k) {
        // Names are copied into the vector, as the strings and then their array are released right
        // here.
        if (names[k]) breaks.emplace_back(names[k]);
        FreeString(&names[k]);
      }
      delete[] names;
    } else {
      ok = save->VekRead(nullptr);
    }
    if (!ok) break;
  }
  save->ResetTagTable();
  // A failed read sets no breaks, though fields read before the failure keep their new values.
  if (ok) setBreaks(model, breaks);
  return ok;
}
