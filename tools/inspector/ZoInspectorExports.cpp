#include "tools/inspector/Zoklens.h"

#include "desktop/DesktopGlobals.h"
#include "platform/dialog/dialog.h"
#include "platform/window/window.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

constexpr std::size_t kMostFrames = 10;
// The open inspector frames. The frame window comes with the inspector's own
// work; until then none can be made, and the list stays empty.
std::vector<QPointer<QWidget>> frames;

void eachFrame(void (*act)(QWidget *)) {
  for (const QPointer<QWidget> &f : frames)
    if (f) act(f);
}

QWidget *newInspectorFrame(HWND, ZoSimpleVek *) { return nullptr; }

}  // namespace

extern "C" {

void initInspector() { frames.clear(); }

int openInspector(HWND window, ZoSimpleVek *vek) {
  HWND owner = window ? pf::topLevelWindow(window) : nullptr;
  QWidget *frame = frames.size() < kMostFrames ? newInspectorFrame(owner, vek) : nullptr;
  if (!frame) {
    SetModalOpen(1);
    pf::messageBox(owner, "Cannot open the Inspector.", "Inspector", pf::mb::Ok | pf::mb::IconExclamation);
    SetModalOpen(0);
    return 0;
  }
  frames.emplace_back(frame);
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

void AlldeleteInspector() {
  std::vector<QPointer<QWidget>> closing;
  closing.swap(frames);
  for (const QPointer<QWidget> &f : closing)
    if (f) f->close();
}

void ActivateInspector() {
  eachFrame([](QWidget *f) { f->setEnabled(true); });
}
void DeactivateInspector() {
  eachFrame([](QWidget *f) { f->setEnabled(false); });
}
void inspectorUpdateWindow() {
  eachFrame([](QWidget *f) { f->repaint(); });
}

int inspectorGetInspectorCount() { return static_cast<int>(frames.size()); }

QWidget *inspectorGetInspector(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= frames.size()) return nullptr;
  return frames[static_cast<std::size_t>(index)];
}
}
