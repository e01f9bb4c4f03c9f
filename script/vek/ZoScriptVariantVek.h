#pragma once
// What the procedure vek and the BASIC vek do differently, beyond their
// classes: the names in their records, the numbers of their notices, and
// the few steps of loading and of the delete hook in which they part.
#include "script/engine/ZoScriptVariant.h"

namespace ZO_SCRIPT_NS {

struct VekVariant {
  const char *modelTable;    // the model's tag table in the record
  int notCompiled;           // the notice of a loaded program that does not compile
  // The section of the notice of a loaded slot text that is too long.
  const char *loadedTextSection;
  // Items 2011 and 2012 continue a text whose first item was full.
  bool continuedTexts;
  // A last good text that cannot be read is told.
  bool unreadBackupNotice;
  // The delete hook runs once in the model's life.
  bool deleteHookOnce;
};

#if defined(ZO_SCRIPT_VARIANT_PROCEDURE)
inline constexpr VekVariant kVekVariant{"ZoProcedureModel", 95, ZO_SCRIPT_SECTION, true, false, false};
#else
// The BASIC vek names its model's class where its other notices name the
// language.
inline constexpr VekVariant kVekVariant{"ZoBasicLanguageModel", 301, "ZoBasicLanguageModel", false, true, true};
#endif

}  // namespace ZO_SCRIPT_NS
