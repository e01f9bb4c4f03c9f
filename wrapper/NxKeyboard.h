#pragma once
// The keyboard: key state, the keyboard grab view, the text caret of a
// text-entry view and the input method's composition window beside it.
#include "wrapper/NxSensor.h"

// Caret shapes at the point (X, Y), s = height, e = s - 1: 0 a bar ending at
// the point, 1 and 2 a line to the right, 3 a bar starting at the point, 4 a
// wedge opening downward, 5 a wedge opening to the left.
using NXCARETTYPE = int;

class NxKeyboard : public NxSensor {
 public:
  NxKeyboard();
  NxKeyboard(const NxKeyboard &other);
  ~NxKeyboard() override;

  // Whether a key is down now: 0 any key, 1 to 127 the key that types that
  // character, 256 and above the platform key code key - 256.
  char IsKeyPressed(unsigned key);
  char SetGrabView(NxView *view) override;
  char ResetGrabView() override;
  const NxView *GetGrabView() override;

  char SetCaret(NXCARETTYPE type, unsigned height);
  NXCARETTYPE GetCaret() const { return caretType_; }
  unsigned GetCaretHeight() const { return caretHeight_; }
  // (x, y) in the view's inner area.
  char SetKeyboardCaretXY(NxView *view, int x, int y);
  char ClearKeyboardCaret(NxView *view, int x, int y);

 private:
  NXCARETTYPE caretType_ = 0;
  unsigned caretHeight_ = 0;
};

enum ZOIMEMODE { ZOIME_OPEN = 0, ZOIME_CLOSE = 1 };

// Opens or closes the input method of the base window: 0 when done, 1 when
// refused or not available.
unsigned NxAutoIME(ZOIMEMODE mode);
std::int32_t NxGetIMEStatus();
