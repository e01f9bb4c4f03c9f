/*
 * Reads and changes ini files by keeping them as a list of text lines, so comments, blank lines
 * and order survive an edit. ProfileFile loads the lines once; getString and setString scan them
 * from the top, tracking the current section with sectionLine and splitting entries with keyLine,
 * and save writes them all back. The free functions build a ProfileFile for a single call, so each
 * of them reads the file anew.
 */
#include "platform/profile/profile.h"

#include "platform/file/file.h"
#include "platform/file/pathmap.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <vector>

namespace pf {
namespace {

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

bool sameName(const std::string &a, const char *b) { return strcasecmp(a.c_str(), b) == 0; }

// The file as lines (without their line ends).
std::vector<std::string> readLines(const char *systemPath) {
  std::vector<std::string> lines;
  std::ifstream in(mapPath(systemPath), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// "[name]" lines give the section name.
bool sectionLine(const std::string &line, std::string *name) {
  // Blanks before the bracket are allowed and text after the first "]" is ignored: " [ Main ] x"
  // names the section "Main".
  const std::string t = trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  const std::size_t close = t.find(']');
  if (close == std::string::npos) return false;
  *name = trim(std::string_view(t).substr(1, close - 1));
  return true;
}

// A "key=value" line's key and value.
bool keyLine(const std::string &line, std::string *key, std::string *value) {
  // The first "=" splits the line, so "a=b=c" has the key "a" and the value "b=c". A line such as
  // ";x=1" counts as an entry with the key ";x".
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = trim(std::string_view(line).substr(0, eq));
  if (value) *value = trim(std::string_view(line).substr(eq + 1));
  return !key->empty();
}

}  // namespace

// Digits are gathered in 64 bits and the low 32 are kept, so "4294967295" gives -1, while "12abc"
// gives 12 and "0x1F" gives 31.
int profileInt(const std::string &value) {
  const char *p = value.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  unsigned long long n = 0;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    for (p += 2; std::isxdigit(static_cast<unsigned char>(*p)); ++p)
      n = n * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (*p | 0x20) - 'a' + 10);
  } else {
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) n = n * 10 + static_cast<unsigned>(*p - '0');
  }
  const auto u = static_cast<std::uint32_t>(n);
  return negative ? -static_cast<int>(u) : static_cast<int>(u);
}


ProfileFile::ProfileFile(const char *systemPath) : path_(systemPath ? systemPath : "") {
  if (!path_.empty()) lines_ = readLines(path_.c_str());
}

// The first match wins, and sections repeated under one name are all searched. *value is
// overwritten by every entry tried in the section, so it means something only when the answer is
// true.
bool ProfileFile::getString(const char *section, const char *key, std::string *value) const {
  if (!section || !key) return false;
  std::string current, k;
  bool in = false;
  for (const std::string &line : lines_) {
    if (sectionLine(line, &current)) {
      in = sameName(current, section);
      continue;
    }
    if (in && keyLine(line, &k, value) && sameName(k, key)) return true;
  }
  return false;
}

// Works on the first section of that name and the first matching key in it. A null value for a key
// that is not there changes nothing.
void ProfileFile::setString(const char *section, const char *key, const char *value) {
  if (!section) return;
  std::vector<std::string> &lines = lines_;
  std::string current, k;
  // The section's header line and the line after its last key.
  std::size_t header = std::string::npos, end = lines.size();
  bool done = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (sectionLine(lines[i], &current)) {
      // The next header of any name closes the section, so end is its index; without one, end
      // stays at the end of the file.
      if (header != std::string::npos) {
        end = i;
        break;
      }
      if (sameName(current, section)) header = i;
      continue;
    }
    if (header == std::string::npos || !key) continue;
    if (keyLine(lines[i], &k, nullptr) && sameName(k, key)) {
      // The key keeps the spelling it has in the file, but blanks around it and the value are
      // lost.
      if (value) lines[i] = k + "=" + value;
      else lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      done = true;
      // The scan has to stop here, since after an erase the index points at a different line.
      break;
    }
  }
  if (done) return;
  if (!key) {
    // The range runs from the header up to the next header, so blank lines and comments in between
    // go too.
    if (header != std::string::npos)
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header), lines.begin() + static_cast<std::ptrdiff_t>(end));
  } else if (value) {
    if (header == std::string::npos) {
      lines.push_back(std::string("[") + section + "]");
      lines.push_back(std::string(key) + "=" + value);
    } else {
      // After the section's last non-empty line.
      std::size_t at = end;
      while (at > header + 1 && trim(lines[at - 1]).empty()) --at;
      // Blank lines before the next section stay below the new entry. With "[A]", "x=1", "" and
      // "[B]", header is 0, end is 3 and at becomes 2, right after "x=1".
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::string(key) + "=" + value);
    }
  }
}

bool ProfileFile::save() const { return saveAs(path_.c_str()); }

bool ProfileFile::saveAs(const char *systemPath) const {
  if (!systemPath || !*systemPath) return false;
  std::string bytes;
  // Every line gets CR LF, the last included, whatever line ends the file had.
  for (const std::string &line : lines_) bytes += line + "\r\n";
  return writeFileReplacing(mapPath(systemPath), bytes) == FileError::None;
}

unsigned getPrivateProfileString(const char *section, const char *key, const char *def, char *out,
                                 unsigned size, const char *systemPath) {
  if (!out || size == 0) return 0;
  std::string value;
  // The default is copied as given; quotes are stripped just from a value found in the file.
  if (!systemPath || !ProfileFile(systemPath).getString(section, key, &value)) value = def ? def : "";
  else if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  // One byte is kept for the terminator: a size of 8 takes at most 7 bytes of the value.
  const std::size_t n = std::min<std::size_t>(value.size(), size - 1);
  std::memcpy(out, value.data(), n);
  out[n] = 0;
  return static_cast<unsigned>(n);
}

int getPrivateProfileInt(const char *section, const char *key, int def, const char *systemPath) {
  std::string value;
  if (!systemPath || !ProfileFile(systemPath).getString(section, key, &value)) return def;
  return profileInt(value);
}

bool writePrivateProfileString(const char *section, const char *key, const char *value,
                               const char *systemPath) {
  if (!section && !key && !value) return true;
  if (!section || !systemPath) return false;
  // The whole file is read and replaced for each call, even when the key to remove was not there.
  ProfileFile file(systemPath);
  file.setString(section, key, value);
  return file.save();
}

}  // namespace pf
