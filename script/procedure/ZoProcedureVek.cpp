/*
 * Gives the procedure vek its names, its default model and its saved form. What it stores beyond
 * the base vek is the name of the output slot, under tag 25. Saving has two layouts chosen by the
 * save mode, and loading reads tagged items until the end tag -2, then selects the output slot by
 * name. The model must therefore already have its slots when the vek is loaded.
 */
#include "script/procedure/ZoProcedureVek.h"

#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "script/engine/ZoVekLibrary.h"

#include <cstring>

ZoProcedureVek::~ZoProcedureVek() = default;

const char *ZoProcedureVek::get_class_name() { return "ZoProcedureVek"; }

const char *ZoProcedureVek::get_vek_name() {
  const char *name = GetZOMessage("vekname", 55);
  return name ? name : "";
}

ZoSimpleVek *ZoProcedureVek::basic_copy() { return new ZoProcedureVek; }

ZoSimpleModel *ZoProcedureVek::default_model() { return new ZoProcedureModel; }

// The vek's own item, its output slot, after the model's.
char ZoProcedureVek::tag_entry(ZoTagList *tags) {
  return zoproc::ScriptVek::tag_entry(tags) &&
         tags->entry(25, const_cast<char *>("output"), const_cast<char *>("ZoProcedureVek"));
}

char ZoProcedureVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  ZoSlot *output = get_output();
  char *name = output ? output->get_name() : nullptr;
  // In common mode the base part goes first and the output name follows in its own tag table;
  // otherwise the output name comes before the base part. local_load depends on this order.
  if (save->GetSaveMode() == ZO_COMMON_WRITE)
    return ZoSimpleVek::local_save(save) && save->ClassEndWrite(-6) &&
           save->SetTagTable(const_cast<char *>("ZoProcedureVek")) && save->VekWrite(name, 25, ZO_STRING) &&
           save->ClassEndWrite(-2) && save->ResetTagTable();
  return save->ClassEndWrite(-6) && save->VekWrite(name, 25, ZO_STRING) && ZoSimpleVek::local_save(save);
}

char ZoProcedureVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  const char *version = save->GetVersion().load;
  // Only the first three characters count, so a version starting with "V21" matches whatever
  // follows. These saves have no item of this class to read and go wholly to the base loader.
  for (const char *old : {"V00", "V10", "V20", "V21", "V30"})
    if (version && std::strncmp(version, old, 3) == 0) return ZoSimpleVek::local_load(save);
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  if (common && (!ZoSimpleVek::local_load(save) || !save->SetTagTable(const_cast<char *>("ZoProcedureVek"))))
    return 0;
  char *output = nullptr;
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) {
      FreeString(&output);
      return 0;
    }
    char ok = 1;
    if (tag == -2) {
      ok = save->ClassEndRead();
      // A name the model no longer has is dropped, leaving the output as it was.
      if (ok && output && model && model->get_slot(output)) set_output(output);
      FreeString(&output);
      return ok;
    }
    if (tag == -6) continue;
    if (tag == 25) {
      // A repeated tag replaces the earlier text, which has to be freed first.
      FreeString(&output);
      ok = common ? save->VekRead(&output, ZO_STRING) : save->VekReadField(&output, ZO_STRING, sizeof output);
    } else {
      // An item with an unknown tag is read without keeping it, so that the next tag read starts
      // in the right place.
      ok = save->VekRead(nullptr);
    }
    if (!ok) {
      FreeString(&output);
      return 0;
    }
  }
}

// The library's entry points and the factory of its one vek class.
ZO_VEK_LIBRARY_ENTRY_POINTS()
ZO_VEK_CLASS_EXPORTS(ZoProcedureVek)
