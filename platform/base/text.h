#pragma once
// Text inside the system is multibyte in the system code page: 932 (Shift-JIS)
// when the system language is Japanese, 1252 otherwise. Conversion to Unicode
// happens only at the Qt boundary and for names on disk.
#include <cstddef>
#include <string>
#include <string_view>

namespace pf {

enum class Language { English, Japanese };

// From ZO_LANGUAGE ("jpn" or "enu"), else from the locale ("ja*" is Japanese).
Language systemLanguage();
inline bool isJapanese() { return systemLanguage() == Language::Japanese; }
// Tests and the environment switch may force the language; Language is re-read
// from the environment after resetLanguage().
void resetLanguage();
unsigned systemCodePage();  // 932 or 1252

// The toolkit's own texts (standard buttons, file dialogs) in the system
// language: installs Qt's Japanese translation in Japanese, removes it
// otherwise. Needs the application object.
void installToolkitTranslations();

// True when c starts a double-byte character in the system code page.
bool isLeadByte(unsigned char c);
// The lead bytes of the Japanese code page, for loops over long texts that
// ask for the language once.
inline bool isJapaneseLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// The last position of the byte outside double-byte characters (a trail
// byte may equal '\\'); npos when there is none.
std::size_t lastByteOf(std::string_view s, char c);
// Equal without regard to the case of single-byte letters; double-byte
// characters compare exactly.
bool equalNoCase(std::string_view a, std::string_view b);

// Multibyte (system code page) to UTF-8 and back; unmappable characters become '?'.
std::string toUtf8(std::string_view mb);
std::string fromUtf8(std::string_view utf8);

}  // namespace pf
