#pragma once
// Reading the table's dictionaries of rows: the cells of a row, and the
// empty text new cells hold.
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoValue.h"

namespace zotable {

inline ZoDictionary *rowCells(ZoDictionary *dict, unsigned i) {
  ZoDictionaryValue *row = dict ? dict->at(i) : nullptr;
  if (!row || row->get_type() != ZO_DICTIONARY || !row->get_value()) return nullptr;
  return *static_cast<ZoDictionary **>(row->get_value());
}

inline char *emptyText() {
  static char empty[1] = {0};
  return empty;
}

}  // namespace zotable
