#pragma once
// The desktop library's resources: its string table (English or Japanese by
// the system language) and its menus, built from the same table.
#include "platform/base/types.h"
#include "platform/menu/menu.h"

#include <QString>

#include <string>

// Resource ids of the frame, its menus and the context menus.
namespace zobench {
inline constexpr UINT kMainResource = 3504;
inline constexpr UINT kRuntimeResource = 3506;
inline constexpr UINT kDesktopMenuResource = 3502;
inline constexpr UINT kIconMenuResource = 3503;
inline constexpr UINT kVekMenuResource = 3505;

// The text under a key of the table; empty when neither language has it.
QString Text(const std::string &key);
// A menu resource: 3504 and 3506 give a menu bar, 3502, 3503 and 3505 the
// context menu that is their first sub menu. Null for another id.
pf::Menu *LoadMenu(UINT resource);
}  // namespace zobench

// A string of the library's string table in the system code page.
std::string GetResourceString(UINT id);
