#pragma once
// Fixed-width aliases for the values the system stores, saves and compares.
// The system's long, unsigned long, LONG and DWORD are 32 bits everywhere.
#include <cstddef>
#include <cstdint>

namespace pf {
class Window;
struct Instance;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
}  // namespace pf

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using WPARAM = pf::WPARAM;
using LPARAM = pf::LPARAM;
using LRESULT = pf::LRESULT;
using HWND = pf::Window *;
using HINSTANCE = pf::Instance *;

namespace pf {
inline constexpr WORD loWord(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD hiWord(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr LPARAM makeLParam(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// Signed 16-bit coordinates packed in a message parameter.
inline constexpr int xFromLParam(LPARAM l) { return static_cast<std::int16_t>(l & 0xFFFF); }
inline constexpr int yFromLParam(LPARAM l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }
}  // namespace pf
