/*
 * Reads and writes text files made of bracketed headings and key=value lines, a whole file at a
 * time. GetDATInfo copies one section into a map and SetDATInfo writes a map out as a section.
 * AccessDATInfo changes a single key by loading all lines, editing the list and writing everything
 * back. Lines may end in LF or CR LF when read and end in CR LF when written.
 */
#include "desktop/ToolboxData.h"

#include "platform/file/file.h"
#include "platform/file/pathmap.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr const char *kNewline = "\r\n";

// The file's lines without their line ends; false when it cannot be read.
bool readLines(const std::string &file, std::vector<std::string> *lines) {
  std::string text;
  if (!pf::readWholeFile(file, &text)) return false;
  std::size_t at = 0;
  // A line end at the very end of the file adds no empty last line.
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(std::move(line));
    at = end + 1;
  }
  return true;
}

bool writeWhole(const std::string &file, const std::string &text) {
  pf::File out;
  if (out.open(file, pf::FileAccess::Create) != pf::FileError::None) return false;
  pf::FileError err = pf::FileError::None;
  out.write(text.data(), text.size(), &err);
  // The file is closed even after a failed write, and an error from either step makes the answer
  // false.
  return out.close() == pf::FileError::None && err == pf::FileError::None;
}

bool sameNoCase(const std::string &a, const std::string &b) {
  return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

bool DATFileReadable(const std::string &file) {
  std::FILE *f = std::fopen(pf::mapPath(file).c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Keys already in the map take the new value and the others stay, so several sections can be
// gathered in one map.
void GetDATInfo(const std::string &file, const std::string &section, ToolboxSelection &map) {
  std::vector<std::string> lines;
  if (!readLines(file, &lines)) return;
  std::size_t i = 0;
  // The heading is found by a substring test.
  while (i < lines.size() && lines[i].find(section) == std::string::npos) ++i;
  // Starts below the heading; when none was found, i is past the end and nothing is read.
  for (++i; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    if (line.find('[') != std::string::npos) break;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Split at the first '=': "A=B=C" gives the key "A" and the value "B=C".
    map[line.substr(0, eq)] = line.substr(eq + 1);
  }
}

int SetDATInfo(const std::string &file, const std::string &section, const ToolboxSelection &map, int append) {
  std::string text;
  // A file that cannot be read is begun anew.
  if (append) pf::readWholeFile(file, &text);
  // The heading is written as given, brackets included, unlike in AccessDATInfo, which adds them
  // itself.
  text += section;
  text += kNewline;
  for (const auto &[key, value] : map) {
    text += key;
    text += '=';
    text += value;
    text += kNewline;
  }
  return writeWhole(file, text) ? 1 : 0;
}

void AccessDATInfo(const std::string &file, const std::string &operation, const std::string &section,
                   const std::string &key, const std::string &value) {
  const bool write = operation == "insert" || operation == "replace";
  const bool remove = operation == "delete";
  if (!write && !remove) return;
  if (section.empty() || key.empty() || (write && value.empty())) return;
  std::vector<std::string> lines;
  // An unreadable file counts as one without lines: a write then starts it with the new section, a
  // delete stops.
  readLines(file, &lines);
  const std::string heading = '[' + section + ']';
  std::size_t start = 0;
  // Sections and keys without regard to case, as profile files are read.
  while (start < lines.size() && !sameNoCase(lines[start], heading)) ++start;
  if (start == lines.size()) {
    if (remove) return;
    lines.push_back(heading);
  }
  std::size_t end = start + 1;
  while (end < lines.size() && lines[end].find('[') == std::string::npos) ++end;
  // end is the next heading's line or the end of the list; hit stays equal to it when the key is
  // not found.
  std::size_t hit = end;
  for (std::size_t i = start + 1; i < end; ++i)
    if (lines[i].size() > key.size() && lines[i][key.size()] == '=' && sameNoCase(lines[i].substr(0, key.size()), key)) {
      hit = i;
      break;
    }
  if (remove) {
    if (hit == end) return;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(hit));
  } else if (hit == end) {
    // A new key goes below the section's last line, directly before the next heading.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), key + '=' + value);
  } else {
    lines[hit] = key + '=' + value;
  }
  std::string text;
  for (const std::string &line : lines) {
    text += line;
    text += kNewline;
  }
  writeWhole(file, text);
}
