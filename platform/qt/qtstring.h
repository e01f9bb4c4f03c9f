#pragma once
// The one crossing between the system's multibyte text and Qt's Unicode.
#include <QString>
#include <string>
#include <string_view>

namespace pf {
QString toQString(std::string_view mb);
inline QString toQString(const char *mb) { return toQString(std::string_view(mb ? mb : "")); }
std::string fromQString(const QString &s);
}  // namespace pf
