#pragma once
// Dynamic libraries named as the system names them.
//
// A library file name "<dir>\<name>.dll" (or ".exe") stands for
// "<dir>/lib<name>.so", the name matched without regard to case, and then
// for "<dir>/<name>.so". A name without a directory is looked for beside the
// executable, then in the current directory, then by the dynamic linker.
// Exports keep the system's decorated names: one leading underscore and a
// trailing "@<digits>" are dropped before the C symbol is looked up
// ("_Clock_CREATE_VEK@0" is the symbol "Clock_CREATE_VEK").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// The file a system library name stands for (POSIX path); empty when none exists.
std::string libraryFile(std::string_view systemPath);
// Loads the library; null on failure, with the loader's reason in *error.
void *loadLibrary(std::string_view systemPath, std::string *error = nullptr);
// The address of a decorated export, or null.
void *libraryExport(void *library, std::string_view decoratedName);
// The C symbol a decorated export name stands for.
std::string exportSymbol(std::string_view decoratedName);
bool freeLibrary(void *library);
// A library's resources are the Qt resources it registers as it loads, each
// under ":/<name>/<kind>/<number>", <name> being the library's own name (the
// system's "<name>.dll", the file "lib<name>.so"). The bytes of one of the
// loaded library the name stands for; false when it has none such.
bool libraryResource(std::string_view systemPath, std::string_view kind, int number, std::vector<std::uint8_t> *out);
// A library a user picked as its installed file, "<dir>\lib<name>.so", by the
// name the system gives it, "<dir>\<name>.dll"; any other path unchanged.
std::string systemLibraryName(std::string_view systemPath);

}  // namespace pf
