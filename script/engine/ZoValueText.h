#pragma once
// The text of a value for vtoa and ftoa, and the dictionary printer.
#include "script/engine/ZoScriptVariant.h"

class ZoDictionary;

namespace ZO_SCRIPT_NS {

// A new string (new[]) for the value held at holder with its dictionary
// value type; never null.
char *valueText(void *holder, int dictType);
// Dictionary(("key",value),...), at most 1024 bytes.
char *dictionaryText(ZoDictionary *dictionary);

}  // namespace ZO_SCRIPT_NS
