/*
 * Writes single tagged items to a save stream, answering 1 also when compact mode leaves out an
 * item equal to its default.
 */
#include "platform/outside/Zocommons/ZoSaveHelp.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZoSave.h"

#include <cstdint>
#include <cstring>

char IntWrite(int value, int defaultValue, int tag, char compact, ZoSave *save) {
  if (!save) return 0;
  if (compact && value == defaultValue) return 1;
  std::int32_t v = value;
  return save->VekWrite(&v, tag, ZO_INT);
}

char StringWrite(char *value, char *defaultValue, int tag, char compact, ZoSave *save) {
  if (!save) return 0;
  // Null becomes the same literal on both sides, so a null value equals a null default.
  const char *a = value ? value : "", *b = defaultValue ? defaultValue : "";
  if (compact && std::strcmp(a, b) == 0) return 1;
  return save->VekWrite(const_cast<char *>(a), tag, ZO_STRING);
}

char DictionaryWrite(ZoDictionary *value, ZoDictionary *defaultValue, int tag, char compact, ZoSave *save) {
  // A null dictionary fails, unlike a null string.
  if (!save || !value) return 0;
  if (compact && defaultValue && value->equal(defaultValue)) return 1;
  return save->VekWrite(value, tag, ZO_DICTIONARY);
}
