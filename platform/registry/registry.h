#pragma once
// The registry: a file-backed store of keys and values under two roots.
//
// Keys are backslash paths below a root ("Software\Korvalt\Vekmosaicworks\4.1");
// empty components (a leading, trailing or doubled backslash) are ignored, and
// a key name has at most 255 characters. Key and value names are multibyte
// system text and are compared without regard to case; a key keeps the
// spelling it was created with. The value name "" is the key's default value.
// Values are strings (multibyte text, kept byte for byte), 32-bit numbers and
// binary data.
//
// Stores: HKEY_LOCAL_MACHINE in $ZO_MACHINE_REGISTRY, else
// $XDG_CONFIG_HOME/vekmosaicworks/machine.reg (XDG_CONFIG_HOME defaulting to
// ~/.config); HKEY_CURRENT_USER in $ZO_USER_REGISTRY, else .../user.reg.
// Each store is read on first use and read again whenever another process
// has replaced its file; every change is made under a lock on the store's
// directory and saved at once, through a temporary file renamed over the
// store, so that running instances sharing a store keep each other's
// changes. A store whose file cannot be read (a key nested deeper than 512
// levels) is set aside under the name "<store>.unreadable" (numbered when
// taken) and a fresh, empty one used; one that cannot be saved keeps the
// change in memory and the changing call answers false.
//
// File format (text, LF line ends; CR LF accepted): a first line
// "; vekmosaicworks registry 1", then for each key in tree order a line
// "[<root>\<key path>]" followed by its values, one a line:
//   "<name>"=string:"<text>"
//   "<name>"=number:<decimal>
//   "<name>"=binary:<hex digits, two a byte>
// In names and texts every byte outside printable ASCII and the bytes '%',
// '"', '[' and ']' are written as %XX, so any byte string round-trips.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf {

enum class RegistryRoot { LocalMachine, CurrentUser };

// Value kinds, numbered as the system numbers them.
enum class RegistryType : std::uint32_t { String = 1, Binary = 3, Number = 4 };

struct RegistryValue {
  RegistryType type = RegistryType::String;
  std::string bytes;        // String and Binary
  std::uint32_t number = 0; // Number
};

// True when the key exists.
bool registryOpenKey(RegistryRoot root, std::string_view key);
// Creates the key and its missing parents; true when it exists afterwards.
bool registryCreateKey(RegistryRoot root, std::string_view key);
// Deletes a key that has no subkeys, with its values. False when it does not
// exist, has subkeys, or is the root itself.
bool registryDeleteKey(RegistryRoot root, std::string_view key);

// False when the key or the value does not exist.
bool registryReadValue(RegistryRoot root, std::string_view key, std::string_view name, RegistryValue *value);
// Writing creates the key when missing and replaces a value of the same name
// (the value keeps its place in the key's order).
bool registryWriteValue(RegistryRoot root, std::string_view key, std::string_view name, const RegistryValue &value);
bool registryWriteString(RegistryRoot root, std::string_view key, std::string_view name, std::string_view text);
// Several string values of one key as one change: one lock, one save.
bool registryWriteStrings(RegistryRoot root, std::string_view key,
                          const std::vector<std::pair<std::string, std::string>> &values);
bool registryWriteNumber(RegistryRoot root, std::string_view key, std::string_view name, std::uint32_t number);
bool registryWriteBinary(RegistryRoot root, std::string_view key, std::string_view name, const void *data,
                         std::size_t size);
bool registryDeleteValue(RegistryRoot root, std::string_view key, std::string_view name);

// Names of the key's subkeys, sorted without regard to case, and of its
// values, in the order they were first written. Empty for a missing key.
std::vector<std::string> registrySubkeys(RegistryRoot root, std::string_view key);
std::vector<std::string> registryValueNames(RegistryRoot root, std::string_view key);

// The store file of a root, as the environment names it now.
std::string registryFile(RegistryRoot root);
// The user's configuration directory of the product: $XDG_CONFIG_HOME/vekmosaicworks
// (XDG_CONFIG_HOME defaulting to ~/.config).
std::string userConfigDir();
// The unreadable stores set aside or copied since the last call (POSIX paths).
// A store set aside is replaced by a fresh one; a store only some of whose
// lines could not be read stays in use, and its copy is kept (partly).
struct RegistrySetAside {
  std::string store, keptAs;
  bool partly = false;
};
std::vector<RegistrySetAside> registryTakeSetAside();
// Removes the temporaries that a stopped save of either store left.
void registryCleanUp();
// Forgets both stores; the next use reads them again from the files that the
// environment names then.
void registryReload();

}  // namespace pf

// The predefined roots under the system's names.
using HKEY = pf::RegistryRoot;
inline constexpr HKEY HKEY_LOCAL_MACHINE = pf::RegistryRoot::LocalMachine;
inline constexpr HKEY HKEY_CURRENT_USER = pf::RegistryRoot::CurrentUser;
