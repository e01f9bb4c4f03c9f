#pragma once
// The value cell of the script engine and the value-type codes. The cell is
// also how hosts pass arguments and receive results, so its layout is fixed.
#include "script/engine/ZoScriptVariant.h"

#include <cstdint>

class ZoDictionary;
class ZoBasicObject;

namespace ZO_SCRIPT_NS {

enum InterType : std::int16_t {
  IT_NONE = 0,
  IT_VOID = 1,
  IT_SLOT = 2,
  IT_INTLIT = 6,   // number literal without a point
  IT_REALLIT = 7,  // number literal with a point, named numeric constants
  IT_STRLIT = 8,   // the characters themselves
  IT_CHAR = 9,
  IT_BOOLEAN = 10,
  IT_NUMBER = 11,
  IT_DICTIONARY = 12,
  IT_COMMAND = 14,
  IT_STRING = 15,
  IT_ACTION = 17,
  IT_OBJECT = 18,
};

// Who owns the storage behind a cell's value.
enum DatumFlag : std::int16_t {
  DF_REFERENCE = 0,
  DF_LOCAL = 3,
  DF_TEMPORARY = 5,
};

struct Datum {
  std::int16_t type;
  std::int16_t flag;
  std::int16_t reserved;  // never read; hosts pass 0
  std::int16_t slot;
  void *value;
  std::uint32_t *length;
  ZO_SCRIPT_DATUM_EXTRA
};

}  // namespace ZO_SCRIPT_NS
