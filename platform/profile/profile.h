#pragma once
// Private-profile (ini) files: sections "[name]" of "key=value" lines, read
// and written the way the system's settings files expect. Section and key
// names match without regard to case; values keep their bytes (system code
// page). A missing file reads as empty. Every write replaces the file in one
// step (temporary file and rename), so a failed write leaves it as it was.
#include <string>
#include <vector>

namespace pf {

// One profile file held in memory: what the functions below do on the file,
// done on the lines here; save() writes them back in one step. A writer of
// many keys uses it so that the file is replaced once.
class ProfileFile {
 public:
  explicit ProfileFile(const char *systemPath);
  bool getString(const char *section, const char *key, std::string *value) const;
  void setString(const char *section, const char *key, const char *value);
  // False when the file cannot be written; the old file then stays.
  bool save() const;
  // The same lines written to another file.
  bool saveAs(const char *systemPath) const;

 private:
  std::string path_;
  std::vector<std::string> lines_;
};

// The value of the key into out (at most size - 1 bytes, always terminated);
// def when the section or the key is missing. Blanks around a value, and one
// pair of quotes around it, are dropped. The number of bytes copied.
unsigned getPrivateProfileString(const char *section, const char *key, const char *def, char *out,
                                 unsigned size, const char *systemPath);
// The value as a number: blanks skipped, an optional sign, decimal digits
// (or "0x" and hexadecimal digits) up to the first other character; def when
// the key is missing, 0 when the value holds no digit.
int getPrivateProfileInt(const char *section, const char *key, int def, const char *systemPath);
// Sets the key (appending section and key as needed); a null value removes
// the key, a null key the whole section. All three null: nothing is cached,
// so nothing needs writing; true. False when the file cannot be written.
// A profile value read as getPrivateProfileInt reads it.
int profileInt(const std::string &value);
bool writePrivateProfileString(const char *section, const char *key, const char *value,
                               const char *systemPath);

}  // namespace pf
