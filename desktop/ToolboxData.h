#pragma once
// The toolbox data files: which toolboxes the user wants in the palette,
// sections of "name=CHECKED" or "name=UNCHECKED" lines.
#include <map>
#include <string>

using ToolboxSelection = std::map<std::string, std::string>;

// Adds the key lines of one section ("[user]") to the map; nothing when the
// file cannot be read.
void GetDATInfo(const std::string &file, const std::string &section, ToolboxSelection &map);
// True when the toolbox data file can be opened for reading.
bool DATFileReadable(const std::string &file);
// Writes one section: the file anew (append 0) or added at its end. The file
// is replaced whole, so a failed write leaves it as it was; 0 then, else 1.
int SetDATInfo(const std::string &file, const std::string &section, const ToolboxSelection &map, int append);
// "insert" or "replace" writes key=value into the section (given without
// brackets), "delete" removes the key; any other operation changes nothing.
void AccessDATInfo(const std::string &file, const std::string &operation, const std::string &section,
                   const std::string &key, const std::string &value);
