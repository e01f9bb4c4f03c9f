/*
 * Sets up and takes down the shared managers, splits the command line into words, holds
 * process-wide switches, and decides which input messages get through. SetEventMask and
 * CheckEventMask work together by time: a message is judged by the mask in force when it was
 * created, not when it is looked at. NxMainInit must run before NxMainEnd, which puts back the
 * memory handler saved there.
 */
#include "wrapper/NxMain.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxIcon.h"
#include "wrapper/NxLibrary.h"

#include "platform/base/tick.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <new>

namespace {
int optionFlag = 0;
char inputEnabled = 1;
char paintDisabled = 0;
char paletteMode = 0;
char handlerStop = 0;
unsigned savedMask = 0;
// The tick at which the mask was last cleared, or the largest value while a mask is set.
std::uint32_t maskLifted = 0;
std::uint32_t busyMark = 0;
char popupShown = 0;
char scrollRefresh = 0;
std::new_handler previousHandler = nullptr;

// The kernel's handler ends the process; it does not return.
void kernelNewHandler() { ZOMemoryErrorHandle_(0); }

bool equalsIgnoringCase(const char *a, const char *b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  // Equal only if both texts end together, so "-NOMENUS" does not match "-NOMENU".
  return *a == *b;
}

char *copyWord(const char *w, std::size_t n) {
  char *c = static_cast<char *>(NxNew(static_cast<unsigned>(n + 1)));
  std::memcpy(c, w, n);
  c[n] = 0;
  return c;
}
}  // namespace

unsigned NxMain::eventMask = 0;

NxMain::NxMain() = default;
NxMain::~NxMain() = default;

int &NxWrapperOption() { return optionFlag; }
std::uint32_t &NxBusyMark() { return busyMark; }
char &NxPopupMenuShown() { return popupShown; }
char &NxScrollRefresh() { return scrollRefresh; }

void NxMainInit() {
  // Set before the managers are made, so that their allocations are covered too; NxMainEnd puts
  // the old one back last.
  previousHandler = std::set_new_handler(kernelNewHandler);
  NxCreateFontManeger();
  if (!GetIconManager()) NxCreateIconManager();
  if (!GetAppHandTable()) NxCreateAppHandTable();
}

void NxMainEnd() {
  NxDeleteFontManeger();
  NxDeleteIconManager();
  NxDeleteAppHandTable();
  std::set_new_handler(previousHandler);
}

// Cuts the text in place, so it must be writable. The line a.txt -NOMENU "my file" counts three
// words, sets the option to 1 and returns two: a.txt and my file. Words and array are new NxNew
// blocks.
void NxMain::GetUserOptions(int *argc, char ***argv, char *text) {
  optionFlag = 0;
  if (!text || !argc || !argv) return;
  const std::size_t length = std::strlen(text);

  // First pass: count the words and cut the text at spaces outside quotes.
  int count = 0;
  bool quoted = false;
  bool afterSpace = true;
  for (std::size_t i = 0; i < length; ++i) {
    char &c = text[i];
    if (c == '"') {
      quoted = !quoted;
      if (quoted && afterSpace) ++count;
      afterSpace = false;
    } else if (c == ' ' && !quoted) {
      c = 0;
      afterSpace = true;
    } else {
      if (afterSpace) ++count;
      afterSpace = false;
    }
  }

  // One slot is allocated even for an empty line, so the size is never zero.
  char **words = static_cast<char **>(NxNew(static_cast<unsigned>(sizeof(char *) * (count ? count : 1))));
  int kept = count;
  int next = 0;
  for (std::size_t i = 0; i < length; ++i) {
    // A word starts at a non-zero character that is first in the text or follows a zero.
    if (text[i] == 0 || (i > 0 && text[i - 1] != 0)) continue;
    const char *word = text + i;
    std::size_t n = std::strlen(word);
    // A lone quote and an empty pair of quotes stay as words with their quotes.
    if (word[0] == '"' && n != 1 && !(n == 2 && word[1] == '"')) {
      // A quoted word ends at its closing quote; without one it is taken whole.
      if (const char *close = static_cast<const char *>(std::memchr(word + 1, '"', length - i - 1))) {
        const std::size_t end = static_cast<std::size_t>(close - text);
        text[end] = 0;
        ++word;
        n = std::strlen(word);
      }
    }
    // Compared after the quotes are gone, so a quoted option counts as well. With both options
    // given, the later one decides.
    if (equalsIgnoringCase(word, "-NOMENU")) {
      optionFlag = 1;
      --kept;
    } else if (equalsIgnoringCase(word, "-NOTITLE")) {
      optionFlag = 2;
      --kept;
    } else if (next < count) {
      words[next++] = copyWord(word, n);
    }
  }
  *argc = kept;
  *argv = words;
}

char NxEnableInputEvent(char enable) {
  inputEnabled = enable;
  return 1;
}
char NxGetEnableInputEvent() { return inputEnabled; }
void NxDisablePaint(char disable) { paintDisabled = disable; }
char NxIsPaintDisabled() { return paintDisabled; }
char NxPaletteChangeRedraw(char mode) {
  const char old = paletteMode;
  paletteMode = mode;
  return old;
}
char NxGetPaletteMode() { return paletteMode; }
char NxEventHandlerStop(char stop) {
  const char old = handlerStop;
  handlerStop = stop;
  return old;
}
char NxGetEventHandlerStop() { return handlerStop; }

char NxMain::SetEventMask(unsigned mask) {
  // Any bit from 8 to 15 refuses the whole mask and leaves the old one in force.
  if (mask & 0xFF00u) return 0;
  eventMask = mask;
  if (mask) {
    savedMask = mask;
    maskLifted = std::numeric_limits<std::uint32_t>::max();
  } else {
    // savedMask is kept for messages still waiting. With mask 0x20 cleared at tick 5000, a key
    // press from 4990 is still dropped and one from 5010 passes.
    maskLifted = pf::tickCount();
  }
  return 1;
}

unsigned NxMain::GetEventMask() { return eventMask; }

char NxMain::ClearEvents() {
  pf::removeQueuedMessages();
  return 1;
}

// Returns 1 to let the message through and 0 to drop it. Kinds not listed pass at once, whatever
// the mask or the busy mark.
int CheckEventMask(MSG *m) {
  if (!m) return 1;
  unsigned kind = 0;
  switch (m->message) {
    case pf::msg::KeyDown: kind = 0x20; break;
    case pf::msg::KeyUp:
    case pf::msg::Char: kind = 0x10; break;
    case pf::msg::Command:
      // A command whose low word is 2 passes even when commands are masked or the busy mark covers
      // it.
      if (pf::loWord(m->wParam) == 2) return 1;
      kind = 0x80;
      break;
    case pf::msg::MouseMove: kind = 0x04; break;
    case pf::msg::LButtonDown:
    case pf::msg::RButtonDown: kind = 0x01; break;
    case pf::msg::LButtonDblClk:
    case pf::msg::RButtonDblClk: kind = 0x08; break;
    default: return 1;
  }
  // The move itself is dropped two lines below, but it still brings the mouse cursor back.
  if (m->message == pf::msg::MouseMove && m->time <= busyMark) NxRestoreMouseCursor();
  const unsigned mask = m->time > maskLifted ? NxMain::GetEventMask() : savedMask;
  if (m->time <= busyMark) return 0;
  return (kind & mask) ? 0 : 1;
}
