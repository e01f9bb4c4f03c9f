/*
 * Turns values into newly allocated text that the caller frees with delete[]. Dictionaries go
 * through a recursive printer that shows their first entry only, other types through PrintValue.
 */
#include "script/engine/ZoValueText.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoValue.h"

#include <cstring>
#include <string>

namespace ZO_SCRIPT_NS {

namespace {

constexpr std::size_t kPrinterBuffer = 1024;

char *newText(const std::string &s) {
  char *c = new char[s.size() + 1];
  std::memcpy(c, s.data(), s.size() + 1);
  return c;
}

// Appends a piece, or "..." when it would not fit.
void append(std::string &out, const std::string &piece) {
  // The text stays at 1023 bytes or fewer, leaving room for the terminator. At 1000 bytes a piece
  // of 30 is replaced by dots, giving 1003, and a later short piece may still be added.
  if (out.size() + piece.size() < kPrinterBuffer)
    out += piece;
  else if (out.size() + 3 < kPrinterBuffer)
    out += "...";
}

void printDictionary(std::string &out, ZoDictionary *d) {
  append(out, "Dictionary(");
  ZoDictionaryValue *first = d && d->length() ? d->at(0u) : nullptr;
  if (!first) {
    append(out, "none)");
    return;
  }
  // A first key a with the text 5 gives Dictionary(("a",5),...); the closing dots are written even
  // when there is no second entry.
  const char *key = first->get_key();
  append(out, std::string("(\"") + (key ? key : "") + "\",");
  if (first->get_type() == ZO_DICTIONARY) {
    void *h = first->get_value();
    printDictionary(out, h ? *static_cast<ZoDictionary **>(h) : nullptr);
    append(out, ")");
  } else {
    char *text = PrintValue(first->get_value(), first->get_type());
    append(out, std::string(text ? text : "") + ")");
    delete[] text;
  }
  append(out, ",...)");
}

}  // namespace

char *dictionaryText(ZoDictionary *dictionary) {
  std::string out;
  printDictionary(out, dictionary);
  return newText(out);
}

char *valueText(void *holder, int dictType) {
  if (!holder) return newText("");
  if (dictType == ZO_DICTIONARY) return dictionaryText(*static_cast<ZoDictionary **>(holder));
  char *text = PrintValue(holder, dictType);
  if (!text) return newText("");
  return text;
}

}  // namespace ZO_SCRIPT_NS
