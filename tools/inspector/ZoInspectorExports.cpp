#include "tools/inspector/Zoklens.h"

#include "desktop/DesktopGlobals.h"
#include "desktop/ZoToolFrames.h"
#include "platform/dialog/dialog.h"
#include "platform/window/window.h"

namespace {

// The open inspector frames. The frame window comes with the inspector's own
// work; until then none can be made, and the list stays empty.
ZoToolFrames frames;

QWidget *newInspectorFrame(HWND, ZoSimpleVek *) { return nullptr; }

}  // namespace

extern "C" {

void initInspector() { frames.Clear(); }

int openInspector(HWND window, ZoSimpleVek *vek) {
  HWND owner = window ? pf::topLevelWindow(window) : nullptr;
  QWidget *frame = frames.Full() ? nullptr : newInspectorFrame(owner, vek);
  if (!frame) {
    SetModalOpen(1);
    pf::messageBox(owner, "Cannot open the Inspector.", "Inspector", pf::mb::Ok | pf::mb::IconExclamation);
    SetModalOpen(0);
    return 0;
  }
  frames.Add(frame);
  frame->show();
  frame->activateWindow();
  return 1;
}

// With no frame open there is no row to bring up to date.
void inspectorChangedPaste(ZoSimpleVek *) {}
void inspectorChangedShow(ZoSimpleVek *) {}
void inspectorChangedHide(ZoSimpleVek *) {}
void inspectorChangedRaise(ZoSimpleVek *) {}
void inspectorChangedLower(ZoSimpleVek *) {}
void inspectorChangedSize(ZoSimpleVek *) {}
void inspectorChangedPosition(ZoSimpleVek *) {}
void inspectorChangedConnect(ZoSimpleVek *) {}
void inspectorChangedSelect(ZoSimpleVek *) {}
void inspectorChangedDelete(ZoSimpleVek *) {}
void inspectorChangedOutput(ZoSimpleVek *) {}
void inspectorChangedOwnname(ZoSimpleVek *) {}
void inspectorChangedGroup(ZoSimpleVek *) {}
void inspectorChangedSlotValue(ZoSimpleModel *, int) {}

void AlldeleteInspector() { frames.CloseAll(); }

void ActivateInspector() {
  frames.Each([](QWidget *f) { f->setEnabled(true); });
}
void DeactivateInspector() {
  frames.Each([](QWidget *f) { f->setEnabled(false); });
}
void inspectorUpdateWindow() {
  frames.Each([](QWidget *f) { f->repaint(); });
}

int inspectorGetInspectorCount() { return frames.Count(); }

QWidget *inspectorGetInspector(int index) { return frames.At(index); }
}
