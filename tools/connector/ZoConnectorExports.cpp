#include "tools/connector/Zokwire.h"

#include "desktop/DesktopGlobals.h"
#include "desktop/ZoToolFrames.h"
#include "platform/dialog/dialog.h"
#include "platform/window/window.h"

namespace {

// The open editor frames. The frame window comes with the editor's own work;
// until then none can be made, and the list stays empty.
ZoToolFrames frames;

QWidget *newEditorFrame(HWND, ZoSimpleVek *) { return nullptr; }

}  // namespace

extern "C" {

void initConnector() { frames.Clear(); }

int openConnector(HWND window, ZoSimpleVek *vek) {
  if (!window || !vek) return 0;
  HWND owner = pf::topLevelWindow(window);
  QWidget *frame = frames.Full() ? nullptr : newEditorFrame(owner, vek);
  if (!frame) {
    SetModalOpen(1);
    pf::messageBox(owner, "Cannot open the Connection Editor", "Connection Editor",
                   pf::mb::Ok | pf::mb::IconExclamation);
    SetModalOpen(0);
    return 0;
  }
  frames.Add(frame);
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
  frames.Each([](QWidget *f) { f->close(); });
}
void ActivateConnector() {
  frames.Each([](QWidget *f) { f->setEnabled(true); });
}
void DeactivateConnector() {
  frames.Each([](QWidget *f) { f->setEnabled(false); });
}
void connectorUpdateWindow() {
  frames.Each([](QWidget *f) { f->repaint(); });
}

int connectorGetConnectorCount() { return frames.Count(); }

QWidget *connectorGetConnector(int index) { return frames.At(index); }
}
