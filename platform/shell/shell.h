#pragma once
// Documents opened with the application the user associated with their type.
#include <string_view>

namespace pf {

// Opens the file (a system path) in the user's application for its type;
// false when the file is missing or no application takes it.
bool openWithAssociation(std::string_view systemPath);

}  // namespace pf
