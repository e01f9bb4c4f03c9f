// The table model's record: its settings, the cell values, the titles and
// the selection. Whatever a file says, counts are brought into their ranges
// before the model is rebuilt from them.
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZoSave.h"
#include "veks/table/ZoTableModel.h"

#include <algorithm>
#include <cmath>

namespace {

char *const kTable = const_cast<char *>("ZoTableModel");

double inRange(double v, double lo, double hi, double fallback) {
  if (!std::isfinite(v)) return fallback;
  return std::clamp(std::trunc(v), lo, hi);
}

}  // namespace

char ZoTableModel::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  run_save_entry();
  const bool common = save->GetSaveMode() == ZO_COMMON_WRITE;
  if (common && !save->SetTagTable(kTable)) return 0;
  char empty[] = "";
  std::int32_t kind = language_kind;
  std::int32_t sel[5] = {select_row1, select_col1, select_row2, select_col2, op_mode};
  const struct {
    void *value;
    int tag, type;
  } items[] = {{&TableDesign, 6001, ZO_BOOLEAN},   {&TableEdit, 6002, ZO_BOOLEAN},
               {&cellsize_rows, 6003, ZO_BOOLEAN}, {&cellsize_cols, 6004, ZO_BOOLEAN},
               {&index_rows, 6005, ZO_BOOLEAN},    {&index_cols, 6006, ZO_BOOLEAN},
               {&title_rows, 6007, ZO_NUMBER},     {&title_cols, 6008, ZO_NUMBER},
               {&base_row, 6009, ZO_NUMBER},       {&base_col, 6010, ZO_NUMBER},
               {&data_rows, 6011, ZO_NUMBER},      {&data_cols, 6012, ZO_NUMBER},
               {&title_key_row, 6013, ZO_NUMBER},  {&title_key_col, 6014, ZO_NUMBER},
               {program_text ? program_text : empty, 6015, ZO_STRING},
               {program_error ? program_error : empty, 6016, ZO_STRING},
               {dictionary, 6017, ZO_DICTIONARY},  {&kind, 6025, ZO_INT},
               {&CursorDown, 6018, ZO_BOOLEAN},    {&TableScroll, 6019, ZO_BOOLEAN},
               {&CursorNext, 6020, ZO_BOOLEAN},    {&InputString, 6021, ZO_BOOLEAN}};
  for (const auto &item : items)
    if (!save->VekWrite(item.value, item.tag, item.type)) return 0;
  if (!common && !save->ClassEndWrite(-7)) return 0;
  for (int k = 0; k < 5; ++k)
    if (!save->VekWrite(&sel[k], 6101 + k, ZO_INT)) return 0;
  if (!save->VekWrite(title_row_dict, 6111, ZO_DICTIONARY) || !save->VekWrite(title_col_dict, 6112, ZO_DICTIONARY))
    return 0;
  if (!save->ClassEndWrite(-4)) return 0;
  return common ? save->ResetTagTable() : 1;
}

char ZoTableModel::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  // A table whose script runs, its "load" entry among them, is not read again under it.
  if (!save || in_script || in_load_script) return 0;
  if (!sheet) initialize();
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  if (common && !save->SetTagTable(kTable)) return 0;
  std::int32_t kind = 0, breakCount = 0, sel[5] = {select_row1, select_col1, select_row2, select_col2, op_mode};
  auto readText = [&](char **out) {
    char *text = nullptr;
    const char ok = common ? save->VekRead(&text, ZO_STRING) : save->VekReadField(&text, ZO_STRING, sizeof text);
    if (ok) {
      FreeString(out);
      *out = text ? text : NewString("");
    }
    return ok;
  };
  auto readDict = [&](ZoDictionary **into) {
    ZoDictionary *d = nullptr;
    if (!save->VekRead(&d, ZO_DICTIONARY)) return char(0);
    if (d) {
      delete *into;
      *into = d;
    }
    return char(1);
  };
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    char ok = 1;
    switch (tag) {
      case -7: break;
      case -4: {
        if (!common && !save->ClassEndRead()) return 0;
        // What the record says, within the ranges the setters keep.
        for (char *flag : {&TableDesign, &TableEdit, &cellsize_rows, &cellsize_cols, &index_rows, &index_cols,
                           &CursorDown, &TableScroll, &CursorNext, &InputString})
          *flag = *flag ? 1 : 0;
        title_rows = inRange(title_rows, 0, kMaxTitles, 1);
        title_cols = inRange(title_cols, 0, kMaxTitles, 1);
        title_key_row = inRange(title_key_row, 0, kMaxTitles, 1);
        title_key_col = inRange(title_key_col, 0, kMaxTitles, 1);
        data_rows = inRange(data_rows, 1, kMaxCount, 5);
        data_cols = inRange(data_cols, 1, kMaxCount, 5);
        if (data_rows * data_cols > kMaxDataCells) data_rows = std::floor(kMaxDataCells / data_cols);
        base_row = inRange(base_row, 1, data_rows, 1);
        base_col = inRange(base_col, 1, data_cols, 1);
        stored_language_kind = kind == 1 ? 1 : 0;
        language_kind = stored_language_kind;
        SetNewString(&LanguageType, language_kind == 1 ? "C" : "BASIC");
        if (!is_table_dict(dictionary)) dictionary->clear();
        if (!is_table_dict(title_row_dict)) title_row_dict->clear();
        if (!is_table_dict(title_col_dict)) title_col_dict->clear();
        fill_rows(dictionary);
        normalize_keys(dictionary);
        sheet = std::make_unique<ZoTableSheet>(cellsize_rows, index_rows, int(title_rows), int(data_rows),
                                               cellsize_cols, index_cols, int(title_cols), int(data_cols));
        sheet->reset_sheet();
        resize_selected_ids();
        const int rows = first_grid_row() + int(data_rows), cols = first_grid_col() + int(data_cols);
        select_row1 = std::clamp(sel[0], 0, rows - 1), select_col1 = std::clamp(sel[1], 0, cols - 1);
        select_row2 = std::clamp(sel[2], 0, rows - 1), select_col2 = std::clamp(sel[3], 0, cols - 1);
        op_mode = std::clamp(sel[4], 0, 3);
        program_state = 0;
        make_script_bridge();
        if (*program_text) {
          program_state = -1;
          parse_program();
          run_load_entry();
        }
        return common ? save->ResetTagTable() : 1;
      }
      case 6001: ok = save->VekRead(&TableDesign, ZO_BOOLEAN); break;
      case 6002: ok = save->VekRead(&TableEdit, ZO_BOOLEAN); break;
      case 6003: ok = save->VekRead(&cellsize_rows, ZO_BOOLEAN); break;
      case 6004: ok = save->VekRead(&cellsize_cols, ZO_BOOLEAN); break;
      case 6005: ok = save->VekRead(&index_rows, ZO_BOOLEAN); break;
      case 6006: ok = save->VekRead(&index_cols, ZO_BOOLEAN); break;
      case 6007: ok = save->VekRead(&title_rows, ZO_NUMBER); break;
      case 6008: ok = save->VekRead(&title_cols, ZO_NUMBER); break;
      case 6009: ok = save->VekRead(&base_row, ZO_NUMBER); break;
      case 6010: ok = save->VekRead(&base_col, ZO_NUMBER); break;
      case 6011: ok = save->VekRead(&data_rows, ZO_NUMBER); break;
      case 6012: ok = save->VekRead(&data_cols, ZO_NUMBER); break;
      case 6013: ok = save->VekRead(&title_key_row, ZO_NUMBER); break;
      case 6014: ok = save->VekRead(&title_key_col, ZO_NUMBER); break;
      case 6015: ok = readText(&program_text); break;
      case 6016: ok = readText(&program_error); break;
      case 6017: ok = readDict(&dictionary); break;
      case 6025: ok = save->VekRead(&kind, ZO_INT); break;
      case 6018: ok = save->VekRead(&CursorDown, ZO_BOOLEAN); break;
      case 6019: ok = save->VekRead(&TableScroll, ZO_BOOLEAN); break;
      case 6020: ok = save->VekRead(&CursorNext, ZO_BOOLEAN); break;
      case 6021: ok = save->VekRead(&InputString, ZO_BOOLEAN); break;
      case 6101: case 6102: case 6103: case 6104: case 6105: ok = save->VekRead(&sel[tag - 6101], ZO_INT); break;
      case 6111: ok = readDict(&title_row_dict); break;
      case 6112: ok = readDict(&title_col_dict); break;
      // The base model's slot breaks, in the common format.
      case -32754: ok = save->VekRead(&breakCount, ZO_INT) && breakCount >= 0; break;
      case -32753: {
        char **names = nullptr;
        ok = save->VekRead(&names, ZO_STRING, unsigned(breakCount));
        for (std::int32_t k = 0; ok && k < breakCount; ++k) {
          if (ZoSlot *slot = names[k] ? get_slot(names[k]) : nullptr) slot->set_slot_break(1);
          FreeString(&names[k]);
        }
        delete[] names;
        break;
      }
      default: ok = save->VekRead(nullptr); break;
    }
    if (!ok) return 0;
  }
}
