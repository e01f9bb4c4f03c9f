#pragma once
// Kernel-internal: what the vek model reads of the desk top. The desk top is
// the wrapper's base window when it is a ZoDeskTop; a process (or a test)
// whose base window is another kind of window gets the desk top's initial
// modes and no vek manager.
#include "platform/base/types.h"

class ZoDeskTop;
class ZoVekManager;
class UndoBuffer;
class ZoSimpleVek;

namespace zodesk {
ZoDeskTop *get();
// A desk top tells of its making and its end, so that get() need not cast.
void made(ZoDeskTop *desk);
void gone(ZoDeskTop *desk);
ZoVekManager *vekManager();
UndoBuffer *undoBuffer();
int pasteMode();
char raiseMode();
char unconnectMsgMode();
char isRuntime();
LONG currentMode();
void clearCurrentModeBits(LONG bits);
char printMode();
// Whether the desk top takes a press over for all selected veks.
bool veksOperate(int operation, unsigned modifier);
// The environment's select mode ('0' to '3').
char selectMode();

// Current-mode bits.
inline constexpr LONG kLoading = 0x01;
inline constexpr LONG kCopying = 0x10;
inline constexpr LONG kBit20 = 0x20;
inline constexpr LONG kDeselectAfterDrag = 0x40;
}  // namespace zodesk
