/*
 * Gives access to one registry key at a time. Open stores only the root and the path, and each
 * read or write passes that pair to the platform's registry functions. Until Open succeeds, reads
 * and writes return an error code.
 */
#include "platform/outside/Zokledger/CRegistryKey.h"

namespace {
constexpr long kSuccess = 0;
constexpr long kNotFound = 2;
constexpr long kAccessDenied = 5;
constexpr long kInvalidData = 13;
constexpr long kInvalidParameter = 87;
constexpr long kWriteFault = 29;
}  // namespace

CRegistryKey::CRegistryKey(int readOnly) : readOnly_(readOnly != 0) {}

CRegistryKey::~CRegistryKey() { Close(); }

long CRegistryKey::Open(HKEY root, const char *subKey) {
  // Closing first means that a failed Open leaves the object closed, not on its former key.
  Close();
  if (!subKey) return kInvalidParameter;
  const bool found = readOnly_ ? pf::registryOpenKey(root, subKey) : pf::registryCreateKey(root, subKey);
  if (!found) return kNotFound;
  root_ = root;
  key_ = subKey;
  open_ = true;
  return kSuccess;
}

long CRegistryKey::Read(const char *valueName, std::string &text) {
  if (!open_ || !valueName) return kInvalidParameter;
  pf::RegistryValue value;
  if (!pf::registryReadValue(root_, key_, valueName, &value)) return kNotFound;
  // The type is checked before text is assigned, so a value of another type leaves the caller's
  // string alone.
  if (value.type != pf::RegistryType::String) return kInvalidData;
  text.assign(value.bytes.c_str());  // a string value ends at its first zero byte
  return kSuccess;
}

long CRegistryKey::Write(const char *valueName, const char *text) {
  if (!open_ || !valueName || !text) return kInvalidParameter;
  // Arguments are checked first, so a bad one gives 87 even on a read-only key.
  if (readOnly_) return kAccessDenied;
  return pf::registryWriteString(root_, key_, valueName, text) ? kSuccess : kWriteFault;
}

long CRegistryKey::WriteStrings(const std::vector<std::pair<std::string, std::string>> &values) {
  if (!open_) return kInvalidParameter;
  if (readOnly_) return kAccessDenied;
  return pf::registryWriteStrings(root_, key_, values) ? kSuccess : kWriteFault;
}

void CRegistryKey::Close() {
  open_ = false;
  key_.clear();
}
