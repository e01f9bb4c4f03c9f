#pragma once
// Fonts: a face (system code page), a cell height in pixels, weight and
// italic, matched through fontconfig with a small table that maps the
// system's usual faces to installed ones.
#include "platform/base/types.h"

#include <cstdint>

namespace pf {

struct Font;

inline constexpr int kFaceSize = 32;  // face-name field, terminating zero included

// A logical font as the system describes one.
struct LogFont {
  std::int32_t height = 0;  // > 0 cell height, < 0 character height, 0 default
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 0;  // 0 default, 400 normal, 700 bold
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  char faceName[kFaceSize] = {};
};

struct TextMetrics {
  std::int32_t height = 0;
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t internalLeading = 0;
  std::int32_t externalLeading = 0;
  std::int32_t aveCharWidth = 0;
  std::int32_t maxCharWidth = 0;
  std::int32_t weight = 0;
  std::int32_t overhang = 0;
  std::uint8_t italic = 0;
  std::uint8_t underlined = 0;
  std::uint8_t struckOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t pitchAndFamily = 0;
};

struct Size {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
};

inline constexpr std::uint32_t kTrueTypeFontType = 4;
inline constexpr std::uint8_t kDefaultCharSet = 1;

Font *createFont(const LogFont &lf);
void deleteFont(Font *f);
const LogFont *logFontOf(const Font *f);
// The installed family the face was matched to (UTF-8).
const char *matchedFamily(const Font *f);
bool getTextMetrics(const Font *f, TextMetrics *tm);
// Extent of len bytes of multibyte text: advance width and cell height.
Size textExtent(const Font *f, const char *text, int len);

// Calls proc once per listed font of the face (system code page), or once
// per face when face is null or empty; stops when proc answers 0. Answers the
// last value proc gave (1 when it was never called).
using FontEnumProc = int (*)(const LogFont *lf, const TextMetrics *tm, std::uint32_t type, LPARAM data);
int enumFontFamilies(const char *face, FontEnumProc proc, LPARAM data);

}  // namespace pf

using HFONT = pf::Font *;
