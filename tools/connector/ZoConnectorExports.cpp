#include "tools/connector/Zokwire.h"

#include "desktop/DesktopGlobals.h"
#include "platform/dialog/dialog.h"
#include "platform/window/window.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

constexpr std::size_t kMostFrames = 10;
// The open editor frames. The frame window comes with the editor's own work;
// until then none can be made, and the list stays empty.
std::vector<QPointer<QWidget>> frames;

void eachFrame(void (*act)(QWidget *)) {
  for (const QPointer<QWidget> &f : frames)
    if (f) act(f);
}

QWidget *newEditorFrame(HWND, ZoSimpleVek *) { return nullptr; }

}  // namespace

extern "C" {

void initConnector() { frames.clear(); }

int openConnector(HWND window, ZoSimpleVek *vek) {
  if (!window || !vek) return 0;
  HWND owner = pf::topLevelWindow(window);
  QWidget *frame = frames.size() < kMostFrames ? newEditorFrame(owner, vek) : nullptr;
  if (!frame) {
    SetModalOpen(1);
    pf::messageBox(owner, "Cannot open the Connection Editor", "Connection Editor",
                   pf::mb::Ok | pf::mb::IconExclamation);
    SetModalOpen(0);
    return 0;
  }
  frames.emplace_back(frame);
  frame->show();
  return 1;
}

// With no editor open there is nothing to re-read.
void connectorChangedShow(ZoSimpleVek *) {}
void connectorChangedHide(ZoSimpleVek *) {}
void connectorChangedConnect(ZoSimpleVek *) {}
void connectorChangedSelect(ZoSimpleVek *) {}
void connectorChangedDelete(ZoSimpleVek *) {}
void connectorChangedOutput(ZoSimpleVek *) {}
void connectorChangedOwnname(ZoSimpleVek *) {}
void connectorChangedGroup(ZoSimpleVek *) {}
void connectorChangedSharedcopy(ZoSimpleVek *) {}
void connectorChangedSlotlist(ZoSimpleModel *) {}

void AllCloseConnector() {
  eachFrame([](QWidget *f) { f->close(); });
}
void ActivateConnector() {
  eachFrame([](QWidget *f) { f->setEnabled(true); });
}
void DeactivateConnector() {
  eachFrame([](QWidget *f) { f->setEnabled(false); });
}
void connectorUpdateWindow() {
  eachFrame([](QWidget *f) { f->repaint(); });
}

int connectorGetConnectorCount() { return static_cast<int>(frames.size()); }

QWidget *connectorGetConnector(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= frames.size()) return nullptr;
  return frames[static_cast<std::size_t>(index)];
}
}
