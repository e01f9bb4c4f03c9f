#pragma once
// Platform windows: a handle backed by a Qt widget, message records given to a
// window procedure, posted messages, per-window timers, focus and capture.
#include "platform/base/types.h"
#include "platform/window/messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pf {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  std::int32_t width() const { return right - left; }
  std::int32_t height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
};

// The platform message record.
struct Message {
  Window *window = nullptr;
  unsigned message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::uint32_t time = 0;
  Point pt;
};

using WindowProc = LRESULT (*)(Window *, unsigned, WPARAM, LPARAM);

// Window styles the system asks for; only these bits mean anything here.
namespace ws {
inline constexpr std::uint32_t Popup = 0x80000000u;
inline constexpr std::uint32_t Child = 0x40000000u;
inline constexpr std::uint32_t Visible = 0x10000000u;
inline constexpr std::uint32_t Caption = 0x00C00000u;
inline constexpr std::uint32_t ThickFrame = 0x00040000u;
}  // namespace ws

struct WindowSpec {
  std::string title;  // system code page
  std::uint32_t style = 0;
  int x = 0;
  int y = 0;
  int width = -1;  // -1: a default size
  int height = -1;
  Window *parent = nullptr;
  WindowProc proc = nullptr;
};

// Creates the window and gives its procedure the create message.
Window *createWindow(const WindowSpec &spec);
// Gives the procedure the destroy message, then frees the window (late, so a
// window may destroy itself from inside its own procedure).
void destroyWindow(Window *w);
bool isWindow(Window *w);

void setWindowProc(Window *w, WindowProc proc);
WindowProc windowProc(Window *w);
LRESULT defWindowProc(Window *w, unsigned message, WPARAM wParam, LPARAM lParam);
LRESULT sendMessage(Window *w, unsigned message, WPARAM wParam, LPARAM lParam);

// Queued on Qt's event loop; a null window posts to the application.
bool postMessage(Window *w, unsigned message, WPARAM wParam, LPARAM lParam);
void postQuitMessage(int code);
// Runs the message loop until the quit message; returns its code.
int runMessageLoop();
// Serves everything queued now (tests and modal waits).
void processPendingMessages();
// Drops the posted messages and the queued input; pending repaints stay.
void removeQueuedMessages();
// Counts the posted messages not yet served (tests).
int queuedMessageCount();

// Time and screen point of the message being served (as GetMessageTime and
// GetMessagePos report them).
std::uint32_t messageTime();
Point messagePos();

// A filter applied to every message before it is served: 0 drops it.
using MessageFilter = int (*)(Message *);
void setMessageFilter(MessageFilter filter);
MessageFilter messageFilter();
// Waits until input or another event arrives and serves what is pending.
void waitForMessages();

// Geometry.
Rect clientRect(Window *w);
Rect windowRect(Window *w);  // screen coordinates of the frame
void moveWindow(Window *w, int x, int y, int width, int height);
Point screenToClient(Window *w, Point p);
Point clientToScreen(Window *w, Point p);
Window *parentWindow(Window *w);
Window *topLevelWindow(Window *w);
Point screenSize();

// Show states as the system names them.
namespace sw {
inline constexpr int Hide = 0, ShowNormal = 1, ShowMinimized = 2, ShowMaximized = 3, Show = 5, Restore = 9;
}
void showWindow(Window *w, int command);
// Keeps a top-level window above the others (or no longer).
void setWindowTopMost(Window *w, bool on);
bool isWindowTopMost(Window *w);
bool isWindowVisible(Window *w);
void setWindowText(Window *w, const char *text);
std::string windowText(Window *w);
void enableWindow(Window *w, bool enable);
bool isWindowEnabled(Window *w);

// Input.
void setFocus(Window *w);
Window *focusWindow();
void setCapture(Window *w);
void releaseCapture();
Window *captureWindow();
// Key state as the system reads it: 0x8000 down, 0x0001 toggled.
std::int16_t keyState(unsigned virtualKey);
void setKeyDown(unsigned virtualKey, bool down);
// The key that types a character: key code in the low byte, shift state in
// the high byte (1 Shift, 2 Control, 4 Alt); -1 when no key types it.
std::int16_t keyForChar(char c);
// The pointer position in screen coordinates, as the last mouse event left it.
Point cursorPos();
void setCursorPos(Point p);

// Timers: per window, with the system's ids. Without a procedure a tick
// arrives as a timer message; with one, the procedure is called instead.
using TimerProc = void (*)(Window *, unsigned message, WPARAM id, std::uint32_t time);
bool setTimer(Window *w, unsigned id, unsigned milliseconds, TimerProc proc = nullptr);
bool killTimer(Window *w, unsigned id);

// Cursors. Stock cursors are shared for the process and never destroyed.
struct Cursor;
namespace idc {
inline constexpr unsigned Arrow = 32512, IBeam = 32513, Wait = 32514, Cross = 32515, UpArrow = 32516,
                          Icon = 32641, SizeNWSE = 32642, SizeNESW = 32643, SizeWE = 32644, SizeNS = 32645,
                          SizeAll = 32646, No = 32648, Hand = 32649, AppStarting = 32650;
}
Cursor *loadCursor(unsigned systemId);  // null for an unknown id
// A cursor from two 1-bit planes (rows padded to 16 bits, most significant
// bit first): the AND plane keeps the screen, the XOR plane inverts it.
Cursor *createCursor(int hotX, int hotY, int width, int height, const std::uint8_t *andPlane,
                     const std::uint8_t *xorPlane);
Cursor *copyCursor(Cursor *c);  // a stock cursor is its own copy
void destroyCursor(Cursor *c);  // stock cursors are left alone
bool isStockCursor(Cursor *c);
// The cursor shown over a window; null shows none.
void setWindowCursor(Window *w, Cursor *c);

// The caret: one per process, owned by a window, painted over the window's
// image (never into it) as up to two one-pixel lines relative to its position.
struct CaretLine {
  Point from;
  Point to;
};
// colour: 0x00BBGGRR. Replaces any caret; the new one is hidden.
bool createCaret(Window *w, const CaretLine *lines, int count, std::uint32_t colour);
bool destroyCaret();
bool setCaretPos(Point client);
Point caretPos();
bool showCaret(Window *w);
bool hideCaret(Window *w);
Window *caretWindow();
bool isCaretShown();

// The input method of a window, through Qt's input-method support. Committed
// text arrives as character messages in the system code page (a double-byte
// character as two messages, lead byte first).
bool hasInputContext(Window *w);
bool setImeOpen(Window *w, bool open);
bool isImeOpen(Window *w);
// Composition window styles.
namespace cfs {
inline constexpr int Default = 0, Point = 2;
}
// Places the composition window: at its default place, or with its top-left
// at a client point.
bool setCompositionWindow(Window *w, int style, Point p);
// The font of the composition: face in the system code page, height in pixels.
bool setCompositionFont(Window *w, const char *face, int height, int weight);

// Painting: each window paints into a backing image.
void invalidateRect(Window *w, const Rect *r, bool erase);
void validateRect(Window *w, const Rect *r);
void updateWindow(Window *w);  // serves a pending paint at once
Rect invalidBounds(Window *w);

// Files dropped on a window: the first parameter of the drop message.
struct DropRecord {
  std::vector<std::string> files;  // system code page
  Point point;                     // client coordinates
};

}  // namespace pf

namespace pf {
// Scroll bars of a window (bar: sb::Horz or sb::Vert). Setting a range shows
// the bar; the bars report the user's requests as scroll messages.
void setScrollRange(Window *w, int bar, int minimum, int maximum, bool redraw);
void setScrollPos(Window *w, int bar, int position, bool redraw);
int scrollPos(Window *w, int bar);
void showScrollBar(Window *w, int bar, bool show);
bool isScrollBarShown(Window *w, int bar);
}  // namespace pf
