#pragma once
// A registry key, used as a local object for one access: construct, Open,
// Read or Write, Close. Keys of the local machine are opened only to be read;
// keys of the current user are created on Open when missing, so that what one
// run writes the next run finds.
#include "platform/registry/registry.h"

#include <string>
#include <utility>
#include <vector>

class CRegistryKey {
 public:
  // 1: a read-only key of the local machine; 0: a key of the current user
  // that is read and written.
  explicit CRegistryKey(int readOnly);
  ~CRegistryKey();
  CRegistryKey(const CRegistryKey &) = delete;
  CRegistryKey &operator=(const CRegistryKey &) = delete;

  // 0 on success; the system's error codes otherwise (2 no such key, 5 the
  // key may not be written, 87 a bad argument).
  long Open(HKEY root, const char *subKey);
  // The value's string into text; text stays as it was when the value is
  // missing (2) or is not a string (13).
  long Read(const char *valueName, std::string &text);
  long Write(const char *valueName, const char *text);
  // Several string values (name, text) written as one change.
  long WriteStrings(const std::vector<std::pair<std::string, std::string>> &values);
  void Close();

  bool IsOpen() const { return open_; }

 private:
  bool readOnly_;
  bool open_ = false;
  HKEY root_ = HKEY_CURRENT_USER;
  std::string key_;
};
