/*
 * Starts and releases the kernel and holds its process-wide objects. ZOMain creates the common
 * object and the message catalogue and settles the environment; ZOInitialize then builds the
 * option menus, the shared drawing object and the memory reserve, which ZORelease gives back. When
 * an allocation fails, the installed handler frees the reserve, so that the question and the
 * snapshot have memory to work with, and then ends the process.
 */
#include "kernel/services/ZoMain.h"
#include "kernel/services/NxFileSelect.h"

#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoOptions.h"
#include "kernel/services/ZoStrings.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxCursor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxError.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxKeyboard.h"
#include "wrapper/NxMouse.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxViewList.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

ZoCommon *theCommon = nullptr;
ZOMessage *theCatalogue = nullptr;
char stringBuffer[80];
char emergency = 0;
char exitNotify = 1;
NxDraw *vekViewDraw = nullptr;
NxGraphicContext *feedbackGC = nullptr;

constexpr std::size_t kReserveBlock = 63000;
char *reserveFirst = nullptr;
char *reserveSecond = nullptr;

// Stands for the kernel library's module: its dialogs, bitmaps and strings.
char kernelModule;

// Testing the first block is enough, because the second is allocated only after the first.
void free_memory_reserve() {
  if (!reserveFirst) return;
  delete[] reserveFirst;
  reserveFirst = nullptr;
  delete[] reserveSecond;
  reserveSecond = nullptr;
}

// Has to end the process: operator new calls its handler again for as long as the handler returns
// and memory is still short.
void kernelNewHandler() { ZOMemoryErrorHandle_(0); }

}  // namespace

// The error object is borrowed from its global instance, so the destructor leaves it alone; the
// other three are owned.
ZoCommon::ZoCommon()
    : env_(new ZoEnvironment), error_(NxGetErrorInstance()), mouse_(new NxMouse), keyboard_(new NxKeyboard) {}

ZoCommon::~ZoCommon() {
  // The mouse frees the cursor it holds when it is given another; giving it
  // the default leaves no dangling cursor in the mouse's shared state.
  const NxCursor *current = mouse_->GetCursor();
  if (current && current != GetMouseDefaultCursor()) mouse_->SetCursor(GetMouseDefaultCursor());
  delete env_;
  delete mouse_;
  delete keyboard_;
}

ZoCommon *GetCommon() { return theCommon; }
void SetCommon(ZoCommon *common) { theCommon = common; }

void SetErrMsg(ZOMessage *catalogue) { theCatalogue = catalogue; }
ZOMessage *GetDesktopErrMsg() { return theCatalogue; }
ZOMessage *Get_ErrMsg() { return theCatalogue; }

// The address serves merely as a distinct, non-null handle.
HINSTANCE GetKernelResourceHandle() { return reinterpret_cast<HINSTANCE>(&kernelModule); }

const char *GetKernelResourceString(unsigned id) {
  const char *text = ZoKernelString(id, IsWindowsLangJapan() != 0);
  stringBuffer[0] = '\0';
  if (text) {
    std::strncpy(stringBuffer, text, sizeof stringBuffer - 1);
    // strncpy writes no terminating zero when the text fills all 79 bytes.
    stringBuffer[sizeof stringBuffer - 1] = '\0';
  }
  return stringBuffer;
}

char &IsEmergencyFlag() { return emergency; }
NxDraw *GetVekViewDraw() { return vekViewDraw; }
NxGraphicContext *&ZoFeedbackGC() { return feedbackGC; }

int ZOMain(int, char **) {
  auto *common = new ZoCommon;
  SetCommon(common);
  auto *catalogue = new ZOMessage;
  SetErrMsg(catalogue);
  ZoEnvironment *env = common->GetEnv();
  env->CheckLanguage();
  // Both failures return 0 and leave the common object and the catalogue registered.
  if (!env->SetZoEnvironment(0, nullptr)) return 0;
  if (!catalogue->InitMessage()) return 0;
  return 1;
}

char ZOInitialize() {
  ZoBuildOptionMenus();
  vekViewDraw = new NxDraw(nullptr, nullptr);
  feedbackGC = nullptr;
  ZoSharedFileSelect();
  ZOSetMemoryErrorHandle();
  return 1;
}

char ZORelease() {
  free_memory_reserve();
  delete feedbackGC;
  feedbackGC = nullptr;
  delete vekViewDraw;
  vekViewDraw = nullptr;
  ZoReleaseSharedFileSelect();
  ZoReleaseOptions();
  return 1;
}

void ZOSetMemoryErrorHandle() {
  // A second call keeps the reserve and just installs the handler again.
  if (!reserveFirst) {
    // The nothrow form reports failure as null, so the notice below can still be given.
    reserveFirst = new (std::nothrow) char[kReserveBlock];
    reserveSecond = reserveFirst ? new (std::nothrow) char[kReserveBlock] : nullptr;
    if (!reserveFirst || !reserveSecond) {
      ZONotice("common", 2);
      delete[] reserveFirst;
      reserveFirst = nullptr;
      emergency = 1;
      NxSendSystemEvent(NXSYSEVENT_QUIT);
      std::abort();
    }
  }
  std::set_new_handler(kernelNewHandler);
}

int ZOMemoryErrorHandle_(unsigned) {
  // The question and the snapshot allocate: a failure while they run comes
  // back here, and then the process ends at once instead of asking again.
  static char handling = 0;
  if (handling) std::abort();
  handling = 1;
  free_memory_reserve();
  // Before the desk top exists there is nothing to save.
  auto *desk = static_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  // The snapshot is made only if bit 0 of the mode is clear and the user agrees.
  if (desk && !(desk->CurrentMode() & 1) && ZOConfirm("common", 3)) desk->snapshot();
  emergency = 1;
  NxSendSystemEvent(NXSYSEVENT_QUIT);
  // No path returns, in spite of the int result.
  std::abort();
}

void EmergencyQuit() {
  ZOMemoryErrorHandle_(0);
  // Not reached; the handler is not declared noreturn, so this keeps the promise of the
  // declaration.
  std::abort();
}

// Answers 0 in run-time mode, without a base window and when no view is visible; otherwise the
// stored switch decides.
char ZOGetExitNotify() {
  ZoEnvironment *env = theCommon ? theCommon->GetEnv() : nullptr;
  if (env && env->IsRunTime()) return 0;
  NxBaseWindow *desk = NxGWrap::GetBaseWindow();
  NxViewList *views = desk ? desk->GetSubViews() : nullptr;
  if (!views) return 0;
  // The walk moves the list's own position, so it runs on a copy.
  NxViewList copy(*views);
  copy.SetTop();
  while (NxView *v = copy.NextView())
    if (v->IsVisible()) return exitNotify;
  return 0;
}

char ZOSetExitNotify(char on) {
  const char old = exitNotify;
  exitNotify = on ? 1 : 0;
  // The former value lets the caller restore it later.
  return old;
}

char SetApplicationTitle(const char *) { return 0; }
