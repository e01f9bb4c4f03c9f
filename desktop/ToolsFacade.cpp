/*
 * Passes reported changes on to the inspector, the connection editor and the property window, each
 * call naming just the tools that take part. The two tools are told first; the property window
 * follows when it shows the vek or model concerned, or, after a hide or delete, when at most one
 * vek is selected. The rest starts, closes and activates the tools and presents their windows as
 * one indexed list.
 */
#include "desktop/ToolsFacade.h"

#include "desktop/DesktopGlobals.h"
#include "dialogs/property/ZOVekProperty.h"
#include "desktop/ZoLaunchers.h"
#include "dialogs/authoring/ZoCommonDialogConnect.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "tools/connector/Zokwire.h"
#include "tools/docgen/Zokscribe.h"
#include "tools/inspector/Zoklens.h"
#include "wrapper/NxObject.h"

#include <QApplication>
#include <QWidget>

ZoSimpleVek *GetPropertyVek() { return ReturnPropertyVek(); }

namespace {

// The vek is compared by pointer and not followed; when no vek is shown, nothing is refreshed.
void ifPropertyVek(ZoSimpleVek *vek) {
  ZoSimpleVek *shown = GetPropertyVek();
  if (shown && shown == vek) ChangeVekProperty();
}

// Slot changes name a model instead of a vek, so the shown vek's model is what counts.
void ifPropertyModel(ZoSimpleModel *model) {
  ZoSimpleVek *shown = GetPropertyVek();
  if (shown && shown->get_model() == model) ChangeVekProperty();
}

// Goes by the selection alone, not by the vek shown: no selection, an empty one or a single vek
// refreshes the window, two or more leave it as it is.
void ifSelectionSmall() {
  auto *desk = dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  ZoVekManager *manager = desk ? desk->get_vekmanager() : nullptr;
  ZoVekList *selection = manager ? manager->getSelectionVeks() : nullptr;
  if (!selection || selection->length() <= 1) ChangeVekProperty();
}

int inspectorCount() { return inspectorGetInspectorCount(); }
int connectorCount() { return connectorGetConnectorCount(); }

}  // namespace

extern "C" {

void TOOLSChangedPaste(ZoSimpleVek *vek) {
  inspectorChangedPaste(vek);
  ifPropertyVek(vek);
}
void TOOLSChangedShow(ZoSimpleVek *vek) {
  inspectorChangedShow(vek);
  connectorChangedShow(vek);
}
void TOOLSChangedHide(ZoSimpleVek *vek) {
  inspectorChangedHide(vek);
  connectorChangedHide(vek);
  ifSelectionSmall();
}
void TOOLSChangedRaise(ZoSimpleVek *vek) { inspectorChangedRaise(vek); }
void TOOLSChangedLower(ZoSimpleVek *vek) { inspectorChangedLower(vek); }
void TOOLSChangedSize(ZoSimpleVek *vek) { inspectorChangedSize(vek); }
void TOOLSChangedPosition(ZoSimpleVek *vek) { inspectorChangedPosition(vek); }
void TOOLSChangedConnect(ZoSimpleVek *vek) {
  inspectorChangedConnect(vek);
  connectorChangedConnect(vek);
  ifPropertyVek(vek);
}
// The alias attribute needs its target defined in this same source file under exactly that symbol
// name, which the extern "C" block provides. A change to TOOLSChangedConnect therefore changes
// this call too.
void TOOLSChangedLine(ZoSimpleVek *vek) __attribute__((alias("TOOLSChangedConnect")));
// A selection change does not refresh the property window from here.
void TOOLSChangedSelect(ZoSimpleVek *vek) {
  inspectorChangedSelect(vek);
  connectorChangedSelect(vek);
}
// The vek goes to the two tools only; the property refresh takes its veks from the selection.
void TOOLSChangedDelete(ZoSimpleVek *vek) {
  inspectorChangedDelete(vek);
  connectorChangedDelete(vek);
  ifSelectionSmall();
}
void TOOLSChangedOutput(ZoSimpleVek *vek) {
  inspectorChangedOutput(vek);
  connectorChangedOutput(vek);
  ifPropertyVek(vek);
}
void TOOLSChangedOwnname(ZoSimpleVek *vek) {
  inspectorChangedOwnname(vek);
  connectorChangedOwnname(vek);
  ifPropertyVek(vek);
}
void TOOLSChangedGroup(ZoSimpleVek *vek) {
  inspectorChangedGroup(vek);
  connectorChangedGroup(vek);
  ifPropertyVek(vek);
}
void TOOLSChangedSharedcopy(ZoSimpleVek *vek) {
  connectorChangedSharedcopy(vek);
  ifPropertyVek(vek);
}
void TOOLSChangedSlotValue(ZoSimpleModel *model, int slot) {
  inspectorChangedSlotValue(model, slot);
  ifPropertyModel(model);
}
void TOOLSChangedSlotlist(ZoSimpleModel *model) {
  connectorChangedSlotlist(model);
  ifPropertyModel(model);
}

int TOOLSOpenInspector(HWND window, ZoSimpleVek *vek) { return openInspector(window, vek); }
int TOOLSOpenConnector(HWND window, ZoSimpleVek *vek) { return openConnector(window, vek); }
// The answer is 1 whatever openDocumentor did, so it does not tell whether a window opened.
int TOOLSOpenDocumentor(HWND window, ZoVekList *veks) {
  openDocumentor(window, veks);
  return 1;
}

void TOOLSInitialize() {
  ZoInitCommonDialog();
  initInspector();
  initConnector();
  initDocumentor();
}
void TOOLSAllClose() {
  AlldeleteInspector();
  AllCloseConnector();
}
void TOOLSActivate() {
  ActivateInspector();
  ActivateConnector();
}
void TOOLSDeactivate() {
  DeactivateInspector();
  DeactivateConnector();
}
void TOOLSUpdateWindow() {
  inspectorUpdateWindow();
  connectorUpdateWindow();
}

int TOOLSGetToolCount() { return connectorCount() + inspectorCount(); }

// Indexes are numbered anew on every call: inspectors first, then editors.
// A negative index names no tool.
QWidget *TOOLSGetTool(int index) {
  const int editors = connectorCount(), inspectors = inspectorCount();
  if (index < 0 || index >= editors + inspectors) return nullptr;
  if (index < inspectors) return inspectorGetInspector(index);
  // With 2 inspectors and 3 editors, index 3 is editor 3 - 2 = 1, and index 5 is already out of
  // range.
  return connectorGetConnector(index - inspectors);
}

// 1 for an inspector, 2 for a connection editor, 0 for no tool. The split must stay the same as in
// TOOLSGetTool, or kind and window would disagree.
int TOOLSGetToolKind(int index) {
  const int editors = connectorCount(), inspectors = inspectorCount();
  if (index < 0 || index >= editors + inspectors) return 0;
  return index < inspectors ? 1 : 2;
}

QWidget *TOOLSActivateTool(int index) {
  QWidget *tool = TOOLSGetTool(index);
  if (!tool) return nullptr;
  // Has to be read before the tool is activated, since that changes the active window. It is null
  // when no window of this application was active, so a null answer does not prove a bad index.
  QWidget *previous = QApplication::activeWindow();
  if (tool->isMinimized()) tool->showNormal();
  tool->activateWindow();
  tool->raise();
  return previous;
}
}
