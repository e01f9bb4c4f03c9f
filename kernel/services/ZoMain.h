#pragma once
// The kernel's start-up and release, the process-wide common object, the
// kernel's own strings, the memory reserve and the out-of-memory handler.
#include "platform/base/types.h"

class ZOMessage;
class ZoEnvironment;
class NxError;
class NxMouse;
class NxKeyboard;
class NxDraw;
class NxGraphicContext;

class ZoCommon {
 public:
  ZoCommon();
  ~ZoCommon();
  ZoCommon(const ZoCommon &) = delete;
  ZoCommon &operator=(const ZoCommon &) = delete;

  ZoEnvironment *GetEnv() { return env_; }
  NxError *GetError() { return error_; }
  NxMouse *GetMouse() { return mouse_; }
  NxKeyboard *GetKeyboard() { return keyboard_; }

 private:
  ZoEnvironment *env_;
  NxError *error_;
  NxMouse *mouse_;
  NxKeyboard *keyboard_;
};

int ZOMain(int argc, char **argv);
char ZOInitialize();
char ZORelease();

ZoCommon *GetCommon();
void SetCommon(ZoCommon *common);

void SetErrMsg(ZOMessage *catalogue);
ZOMessage *GetDesktopErrMsg();
ZOMessage *Get_ErrMsg();

HINSTANCE GetKernelResourceHandle();
// The kernel's string-table entry in the thread's language, at most 79
// characters, in one buffer that the next call overwrites; empty when absent.
const char *GetKernelResourceString(unsigned id);

int ZOMemoryErrorHandle_(unsigned size);
[[noreturn]] void EmergencyQuit();
void ZOSetMemoryErrorHandle();
char ZOGetExitNotify();
char ZOSetExitNotify(char on);
char SetApplicationTitle(const char *title);

// Set when the kernel gives up for lack of memory.
char &IsEmergencyFlag();
// The drawing object shared by all vek views, and the shared graphic
// context of the drag feedback (made on demand, freed by ZORelease).
NxDraw *GetVekViewDraw();
NxGraphicContext *&ZoFeedbackGC();
