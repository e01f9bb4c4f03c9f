#include "wrapper/NxMessage.h"

namespace {
char cancelEvent = 1;
char waitCursor = 0;
}  // namespace

char &IsCancelEvent() { return cancelEvent; }
char &IsWaitCursor() { return waitCursor; }
