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
#define ZO_SCRIPT_PROGRAM_LIMIT 536870000u
#define ZO_MSG_PROGRAM_TOO_LARGE 93
#define ZO_MSG_TEXT_TOO_LONG 92
#define ZO_MSG_OUT_OF_MEMORY 105
#define ZO_MSG_NO_BUILTIN 102
#define ZO_MSG_NOT_OBJECTS 96
#define ZO_MSG_BUILTIN_KEYWORD 100
#define ZO_MSG_LIBRARY_MISSING 101
#define ZO_MSG_TYPE_NO_OBJECT 94
#define ZO_MSG_TYPE_NAME_LONG 97
#define ZO_MSG_TYPE_ONE_FIELD 98
#define ZO_MSG_TYPE_TRAILING 99
#define ZO_SCRIPT_ANY_PARAMETER_TYPE -1
#elif defined(ZO_SCRIPT_VARIANT_BASIC) && !defined(ZO_SCRIPT_VARIANT_PROCEDURE)
#define ZO_SCRIPT_NS zobasic
#define ZO_SCRIPT_SECTION "ZoBasicLanguage"
#define ZO_SCRIPT_DATUM_EXTRA \
  std::int16_t mark;          \
  std::int16_t oleTemp;       \
  std::int32_t zone;
#define ZO_SCRIPT_PROGRAM_LIMIT 16000u
#define ZO_MSG_PROGRAM_TOO_LARGE 39
#define ZO_MSG_TEXT_TOO_LONG 52
#define ZO_MSG_OUT_OF_MEMORY 97
#define ZO_MSG_NO_BUILTIN 309
#define ZO_MSG_NOT_OBJECTS 302
#define ZO_MSG_BUILTIN_KEYWORD 306
#define ZO_MSG_LIBRARY_MISSING 307
#define ZO_MSG_TYPE_NO_OBJECT 300
#define ZO_MSG_TYPE_NAME_LONG 303
#define ZO_MSG_TYPE_ONE_FIELD 304
#define ZO_MSG_TYPE_TRAILING 305
// A prototype's unnamed object parameter takes any object of a definition.
#define ZO_SCRIPT_ANY_PARAMETER_TYPE 335
#else
#error "build the script engine with exactly one ZO_SCRIPT_VARIANT_... definition"
#endif
