#pragma once
#include "script/engine/ZoScriptVariant.h"
// The second byte of a double-byte character in the system code page. A
// lead byte followed by anything else (a quote, a line end) stands alone, so
// the byte after it keeps its own meaning.
namespace ZO_SCRIPT_NS {

inline bool isTrailByte(int c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

}  // namespace ZO_SCRIPT_NS
