/*
 * Gives the window code the numbers it needs to speak the Windows message protocol, as
 * compile-time constants. A message code says what happened, and the other namespaces fill that
 * message's parameters: button and modifier bits for the mouse, request codes for scrolling, key
 * numbers for the keyboard. Names such as LButton, Shift and Left recur in several namespaces with
 * different values, so the qualifier decides which number is meant.
 */
#pragma once
// Message codes and virtual-key codes keep their Windows numeric values: the
// system compares ranges and numbers of them.
namespace pf::msg {
inline constexpr unsigned Null = 0x0000;
inline constexpr unsigned Create = 0x0001;
inline constexpr unsigned Destroy = 0x0002;
inline constexpr unsigned Move = 0x0003;
inline constexpr unsigned Size = 0x0005;
inline constexpr unsigned Activate = 0x0006;
inline constexpr unsigned SetFocus = 0x0007;
inline constexpr unsigned KillFocus = 0x0008;
inline constexpr unsigned Enable = 0x000A;
inline constexpr unsigned SetText = 0x000C;
inline constexpr unsigned Paint = 0x000F;
inline constexpr unsigned Close = 0x0010;
inline constexpr unsigned Quit = 0x0012;
inline constexpr unsigned EraseBkgnd = 0x0014;
inline constexpr unsigned ShowWindow = 0x0018;
inline constexpr unsigned SetCursor = 0x0020;
// The Alt forms lie four above the plain ones: KeyDown 0x0100 becomes SysKeyDown 0x0104, and Char
// 0x0102 becomes SysChar 0x0106.
inline constexpr unsigned KeyDown = 0x0100;
inline constexpr unsigned KeyUp = 0x0101;
inline constexpr unsigned Char = 0x0102;
inline constexpr unsigned SysKeyDown = 0x0104;
inline constexpr unsigned SysKeyUp = 0x0105;
inline constexpr unsigned SysChar = 0x0106;
inline constexpr unsigned ImeStartComposition = 0x010D;
inline constexpr unsigned ImeEndComposition = 0x010E;
inline constexpr unsigned ImeComposition = 0x010F;
inline constexpr unsigned InitDialog = 0x0110;
inline constexpr unsigned Command = 0x0111;
inline constexpr unsigned SysCommand = 0x0112;
inline constexpr unsigned Timer = 0x0113;
inline constexpr unsigned HScroll = 0x0114;
inline constexpr unsigned VScroll = 0x0115;
inline constexpr unsigned InitMenuPopup = 0x0117;
inline constexpr unsigned MenuSelect = 0x011F;
// Shares its value with MouseMove, so the two cannot both be case labels of one switch.
inline constexpr unsigned MouseFirst = 0x0200;
inline constexpr unsigned MouseMove = 0x0200;
inline constexpr unsigned LButtonDown = 0x0201;
inline constexpr unsigned LButtonUp = 0x0202;
inline constexpr unsigned LButtonDblClk = 0x0203;
inline constexpr unsigned RButtonDown = 0x0204;
inline constexpr unsigned RButtonUp = 0x0205;
inline constexpr unsigned RButtonDblClk = 0x0206;
inline constexpr unsigned MButtonDown = 0x0207;
inline constexpr unsigned MButtonUp = 0x0208;
inline constexpr unsigned MButtonDblClk = 0x0209;
inline constexpr unsigned MouseWheel = 0x020A;
// Equals MButtonDblClk. MouseWheel, 0x020A, is one higher, so a test from MouseFirst to MouseLast
// does not match the wheel.
inline constexpr unsigned MouseLast = 0x0209;
inline constexpr unsigned DropFiles = 0x0233;
inline constexpr unsigned QueryNewPalette = 0x030F;
inline constexpr unsigned PaletteChanged = 0x0311;
// Codes from here up are left to the program for its own messages; the system's codes above all
// lie below it.
inline constexpr unsigned User = 0x0400;
}  // namespace pf::msg

// Key-state flags carried in the first parameter of mouse messages.
namespace pf::mk {
// Single bits that are combined with or: the left button held with Shift gives 0x0001 | 0x0004 =
// 0x0005. They are no key numbers: 0x0010 is the middle button here but Shift in pf::vk.
inline constexpr unsigned LButton = 0x0001;
inline constexpr unsigned RButton = 0x0002;
inline constexpr unsigned Shift = 0x0004;
inline constexpr unsigned Control = 0x0008;
inline constexpr unsigned MButton = 0x0010;
}  // namespace pf::mk

// Scroll-bar request codes of the scroll messages.
namespace pf::sb {
// Both directions share one number, since the message itself, HScroll or VScroll, tells the axis.
inline constexpr unsigned LineUp = 0, LineLeft = 0;
inline constexpr unsigned LineDown = 1, LineRight = 1;
inline constexpr unsigned PageUp = 2, PageLeft = 2;
inline constexpr unsigned PageDown = 3, PageRight = 3;
inline constexpr unsigned ThumbPosition = 4;
inline constexpr unsigned ThumbTrack = 5;
inline constexpr unsigned Top = 6, Left = 6;
inline constexpr unsigned Bottom = 7, Right = 7;
inline constexpr unsigned EndScroll = 8;
// Which bar.
inline constexpr int Horz = 0, Vert = 1, Both = 3;
}  // namespace pf::sb

namespace pf::vk {
// Key numbers fit in a byte, which lets them index the 256-entry key tables of the window code.
inline constexpr unsigned LButton = 0x01, RButton = 0x02, Cancel = 0x03, MButton = 0x04;
inline constexpr unsigned Back = 0x08, Tab = 0x09, Clear = 0x0C, Return = 0x0D;
inline constexpr unsigned Shift = 0x10, Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14;
inline constexpr unsigned Kana = 0x15, Kanji = 0x19, Escape = 0x1B, Convert = 0x1C, NonConvert = 0x1D;
inline constexpr unsigned Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24;
inline constexpr unsigned Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
inline constexpr unsigned Select = 0x29, Print = 0x2A, Snapshot = 0x2C, Insert = 0x2D, Delete = 0x2E, Help = 0x2F;
// The digits run on from Numpad0, so keypad 5 is 0x60 + 5 = 0x65.
inline constexpr unsigned Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Separator = 0x6C, Subtract = 0x6D,
                          Decimal = 0x6E, Divide = 0x6F;
// The function keys between are found by counting: F5 is 0x70 + 4 = 0x74.
inline constexpr unsigned F1 = 0x70, F24 = 0x87;
inline constexpr unsigned NumLock = 0x90, Scroll = 0x91;
inline constexpr unsigned Oem1 = 0xBA, OemPlus = 0xBB, OemComma = 0xBC, OemMinus = 0xBD, OemPeriod = 0xBE,
                          Oem2 = 0xBF, Oem3 = 0xC0, Oem4 = 0xDB, Oem5 = 0xDC, Oem6 = 0xDD, Oem7 = 0xDE,
                          Oem102 = 0xE2;
}  // namespace pf::vk
