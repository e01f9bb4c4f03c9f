#pragma once
// What the screen reports of itself.
namespace pf {
// Capability indices, numbered as the system does.
namespace caps {
inline constexpr int HorzSize = 4, VertSize = 6, HorzRes = 8, VertRes = 10, BitsPixel = 12, NumColors = 24,
                     LogPixelsY = 90;
}
// One capability of the screen; NumColors is -1 for more than 256 colours.
int screenCaps(int index);
}  // namespace pf
