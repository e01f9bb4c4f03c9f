#pragma once
// The engine is one source built once per language. Each build defines
// exactly one of ZO_SCRIPT_VARIANT_PROCEDURE or ZO_SCRIPT_VARIANT_BASIC; the
// variant fixes the namespace the engine lives in (so two variants loaded in
// one process never bind to each other's symbols), the fields the value cell
// carries beyond the common four, and the catalogue section of its messages.
#include <cstdint>

#if defined(ZO_SCRIPT_VARIANT_PROCEDURE) && !defined(ZO_SCRIPT_VARIANT_BASIC)
#define ZO_SCRIPT_NS zoproc
#define ZO_SCRIPT_SECTION "ZoProcedure"
#define ZO_SCRIPT_DATUM_EXTRA
#elif defined(ZO_SCRIPT_VARIANT_BASIC) && !defined(ZO_SCRIPT_VARIANT_PROCEDURE)
#define ZO_SCRIPT_NS zobasic
#define ZO_SCRIPT_SECTION "ZoBasicLanguage"
#define ZO_SCRIPT_DATUM_EXTRA \
  std::int16_t mark;          \
  std::int16_t oleTemp;       \
  std::int32_t zone;
#else
#error "build the script engine with exactly one ZO_SCRIPT_VARIANT_... definition"
#endif
