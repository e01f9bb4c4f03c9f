#pragma once
// Icons: a colour picture and a mask (the mask's 1 keeps the background,
// where the colour is then combined by exclusive or).
#include "platform/image/bitmap.h"


namespace pf {

struct Icon;

// The size of icons and cursors on this screen.
int systemIconSize();
int systemCursorSize();

// The first icon of the bytes of an icon file; null when they hold no
// readable icon.
Icon *iconFromBytes(const std::uint8_t *data, std::size_t size);
void destroyIcon(Icon *icon);
// The stand-in for icon resources of a library: icon files registered under
// a name (matched without regard to case), the bytes copied.
void registerIconResource(const char *name, const std::uint8_t *data, std::size_t size);
Icon *loadIconResource(const char *name);  // a new icon, null when none
Icon *copyIcon(const Icon *icon);
int iconWidth(const Icon *icon);
int iconHeight(const Icon *icon);
// Draws at logical (x, y): destination AND mask, then XOR colour.
bool drawIcon(DC *dc, int x, int y, const Icon *icon);
// The icon drawn on black, and its mask as a one-bit bitmap (1 where the
// icon leaves the background alone or inverts it).
bool iconBitmaps(const Icon *icon, Bitmap **color, Bitmap **mask);

}  // namespace pf

using HICON = pf::Icon *;
