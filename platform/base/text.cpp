/*
 * Works out the system language once and derives from it the code page, the lead-byte test and the
 * codec for conversions. The language is read from the environment on first use and cached, so a
 * later change of environment counts only after resetLanguage. Conversions pass through QString,
 * while searches and comparisons work on the bytes and treat a double-byte character as a unit.
 */
#include "platform/base/text.h"
#include "platform/qt/qtstring.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTranslator>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace pf {
namespace {
int languageCache = -1;  // -1 unknown, 0 English, 1 Japanese

Language readLanguage() {
  if (const char *v = std::getenv("ZO_LANGUAGE"); v && *v) {
    // Only three letters are compared, so longer values that begin with them match too; an unknown
    // value falls through to the locale.
    if (strncasecmp(v, "jpn", 3) == 0) return Language::Japanese;
    if (strncasecmp(v, "enu", 3) == 0) return Language::English;
  }
  for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char *v = std::getenv(var);
    // The first variable that is set decides alone: LC_ALL=C gives English whatever LANG says.
    if (v && *v) return strncasecmp(v, "ja", 2) == 0 ? Language::Japanese : Language::English;
  }
  return Language::English;
}

const char *codecName() { return isJapanese() ? "windows-31j" : "windows-1252"; }
}  // namespace

Language systemLanguage() {
  if (languageCache < 0) languageCache = readLanguage() == Language::Japanese ? 1 : 0;
  return languageCache ? Language::Japanese : Language::English;
}

void resetLanguage() { languageCache = -1; }

void installToolkitTranslations() {
  static QTranslator *toolkit = nullptr;
  if (!QCoreApplication::instance()) return;
  // The earlier translator goes first, so repeated calls don't stack them and a switch to English
  // leaves none.
  if (toolkit) {
    QCoreApplication::removeTranslator(toolkit);
    delete toolkit;
    toolkit = nullptr;
  }
  if (!isJapanese()) return;
  auto *t = new QTranslator;
  if (!t->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return;
  }
  QCoreApplication::installTranslator(t);
  toolkit = t;
}

unsigned systemCodePage() { return isJapanese() ? 932u : 1252u; }

bool isLeadByte(unsigned char c) { return isJapanese() && isJapaneseLeadByte(c); }

std::size_t lastByteOf(std::string_view s, char c) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A lead byte at the very end has no partner and is compared as a single byte.
    if (isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (s[i] == c) found = i;
  }
  return found;
}

bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Trail bytes can lie in the letter range, so folding their case would make different
    // characters equal.
    if (isLeadByte(x)) {
      if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

QString toQString(std::string_view mb) {
  if (mb.empty()) return QString();
  // Both code pages keep the ASCII bytes as they are: plain text, most of
  // what is drawn and measured, needs no converter.
  if (std::all_of(mb.begin(), mb.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return QString::fromLatin1(mb.data(), static_cast<qsizetype>(mb.size()));
  QStringDecoder dec(codecName());
  return dec.decode(QByteArrayView(mb.data(), static_cast<qsizetype>(mb.size())));
}

std::string fromQString(const QString &s) {
  if (s.isEmpty()) return std::string();
  QStringEncoder enc(codecName(), QStringConverter::Flag::Default);
  QByteArray b = enc.encode(s);
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

std::string toUtf8(std::string_view mb) {
  QByteArray u = toQString(mb).toUtf8();
  return std::string(u.constData(), static_cast<std::size_t>(u.size()));
}

std::string fromUtf8(std::string_view utf8) {
  return fromQString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace pf
