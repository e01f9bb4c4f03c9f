/*
 * Translates keyboard input into virtual-key codes in two separate, stateless ways. One function
 * takes a key and modifiers as Qt reports them and gives the bare code, or 0 when it has none. The
 * other takes a character and gives the code together with the shift or control flag needed to
 * type it, or -1.
 */
#include "platform/qt/windowwidget.h"

namespace pf {

unsigned virtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers & Qt::KeypadModifier;
  // This test comes first because Qt uses the same Key_0 to Key_9 for both sets of digits and
  // tells them apart by the modifier alone. Keypad 5 gives Numpad0 + 5, the main row's 5 gives
  // '5'.
  if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) return vk::Numpad0 + (key - Qt::Key_0);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  // The offset relies on the vk function-key codes running in sequence, as Qt's do: F3 is vk::F1 +
  // 2.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vk::F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab:
    // Qt turns Shift+Tab into Key_Backtab, which is still the Tab key; the shift is not part of
    // the result.
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Clear: return vk::Clear;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_CapsLock: return vk::Capital;
    case Qt::Key_Kana_Lock:
    case Qt::Key_Katakana:
    case Qt::Key_Hiragana_Katakana: return vk::Kana;
    case Qt::Key_Kanji:
    case Qt::Key_Zenkaku_Hankaku: return vk::Kanji;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Henkan: return vk::Convert;
    case Qt::Key_Muhenkan: return vk::NonConvert;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Select: return vk::Select;
    case Qt::Key_Print: return vk::Snapshot;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Help: return vk::Help;
    // Off the keypad an asterisk is Shift+8, so the key is '8'. The cases below likewise choose
    // between a keypad key and the main key that carries the symbol.
    case Qt::Key_Asterisk: return keypad ? vk::Multiply : '8';
    case Qt::Key_Plus: return keypad ? vk::Add : vk::OemPlus;
    case Qt::Key_Minus: return keypad ? vk::Subtract : vk::OemMinus;
    case Qt::Key_Period: return keypad ? vk::Decimal : vk::OemPeriod;
    case Qt::Key_Slash: return keypad ? vk::Divide : vk::Oem2;
    case Qt::Key_NumLock: return vk::NumLock;
    case Qt::Key_ScrollLock: return vk::Scroll;
    // Qt names a key by the symbol it produces, so the shifted and unshifted symbols of one key
    // fold into one code here.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return vk::Oem1;
    case Qt::Key_Equal: return vk::OemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less: return vk::OemComma;
    case Qt::Key_Underscore: return vk::OemMinus;
    case Qt::Key_Greater: return vk::OemPeriod;
    case Qt::Key_Question: return vk::Oem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
    case Qt::Key_At: return vk::Oem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return vk::Oem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return vk::Oem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return vk::Oem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return vk::Oem7;
    case Qt::Key_yen: return vk::Oem5;
    default: return 0;
  }
}

}  // namespace pf

namespace pf {

// The low byte is the key and the bits above it are flags: 'a' gives 0x41, 'A' gives 0x141, '!'
// gives 0x131 and character 3 gives 0x243. Test for -1 before reading the flags, since it has
// every bit set.
std::int16_t keyForChar(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  constexpr std::int16_t shift = 0x100, control = 0x200;
  if (c >= 'a' && c <= 'z') return static_cast<std::int16_t>('A' + (c - 'a'));
  if (c >= 'A' && c <= 'Z') return static_cast<std::int16_t>(shift | c);
  if (c >= '0' && c <= '9') return static_cast<std::int16_t>(c);
  if (c >= 1 && c <= 26 && c != 8 && c != 9 && c != 13)  // control letters
    return static_cast<std::int16_t>(control | ('A' + c - 1));
  // The rest of the standard layout: unshifted and shifted symbols.
  struct Entry {
    char c;
    std::int16_t key;
  };
  static constexpr Entry table[] = {
      {'\b', vk::Back},       {'\t', vk::Tab},         {'\r', vk::Return},       {27, vk::Escape},
      {' ', vk::Space},       {';', vk::Oem1},         {':', shift | vk::Oem1},  {'=', vk::OemPlus},
      {'+', shift | vk::OemPlus}, {',', vk::OemComma}, {'<', shift | vk::OemComma}, {'-', vk::OemMinus},
      {'_', shift | vk::OemMinus}, {'.', vk::OemPeriod}, {'>', shift | vk::OemPeriod}, {'/', vk::Oem2},
      {'?', shift | vk::Oem2}, {'`', vk::Oem3},        {'~', shift | vk::Oem3},  {'[', vk::Oem4},
      {'{', shift | vk::Oem4}, {'\\', vk::Oem5},       {'|', shift | vk::Oem5},  {']', vk::Oem6},
      {'}', shift | vk::Oem6}, {'\'', vk::Oem7},       {'"', shift | vk::Oem7},  {'!', shift | '1'},
      {'@', shift | '2'},     {'#', shift | '3'},      {'$', shift | '4'},       {'%', shift | '5'},
      {'^', shift | '6'},     {'&', shift | '7'},      {'*', shift | '8'},       {'(', shift | '9'},
      {')', shift | '0'},
  };
  // Printable ASCII is fully covered by the ranges above and this table. Character 0, 28 to 31,
  // 127 and bytes from 128 up match nothing and end at -1.
  for (const Entry &e : table)
    if (e.c == ch) return e.key;
  return -1;
}

}  // namespace pf
