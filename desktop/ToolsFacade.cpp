#include "desktop/ToolsFacade.h"

#include "desktop/DesktopGlobals.h"
#include "dialogs/property/ZOVekProperty.h"
#include "dialogs/authoring/ZoCommonDialogConnect.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "wrapper/NxObject.h"

#include <QApplication>
#include <QWidget>

// The tool libraries and the property window. Weak: a tool library that is
// not installed has no windows and hears nothing.
extern "C" {
#define ZO_TOOL_NOTICE(name) void name(ZoSimpleVek *) __attribute__((weak));
ZO_TOOL_NOTICE(inspectorChangedPaste)
ZO_TOOL_NOTICE(inspectorChangedShow)
ZO_TOOL_NOTICE(inspectorChangedHide)
ZO_TOOL_NOTICE(inspectorChangedRaise)
ZO_TOOL_NOTICE(inspectorChangedLower)
ZO_TOOL_NOTICE(inspectorChangedSize)
ZO_TOOL_NOTICE(inspectorChangedPosition)
ZO_TOOL_NOTICE(inspectorChangedConnect)
ZO_TOOL_NOTICE(inspectorChangedSelect)
ZO_TOOL_NOTICE(inspectorChangedDelete)
ZO_TOOL_NOTICE(inspectorChangedOutput)
ZO_TOOL_NOTICE(inspectorChangedOwnname)
ZO_TOOL_NOTICE(inspectorChangedGroup)
ZO_TOOL_NOTICE(connectorChangedShow)
ZO_TOOL_NOTICE(connectorChangedHide)
ZO_TOOL_NOTICE(connectorChangedConnect)
ZO_TOOL_NOTICE(connectorChangedSelect)
ZO_TOOL_NOTICE(connectorChangedDelete)
ZO_TOOL_NOTICE(connectorChangedOutput)
ZO_TOOL_NOTICE(connectorChangedOwnname)
ZO_TOOL_NOTICE(connectorChangedGroup)
ZO_TOOL_NOTICE(connectorChangedSharedcopy)
#undef ZO_TOOL_NOTICE
void inspectorChangedSlotValue(ZoSimpleModel *, int) __attribute__((weak));
void connectorChangedSlotlist(ZoSimpleModel *) __attribute__((weak));
int openInspector(HWND, ZoSimpleVek *) __attribute__((weak));
int openConnector(HWND, ZoSimpleVek *) __attribute__((weak));
int openDocumentor(HWND, ZoVekList *) __attribute__((weak));
void initInspector() __attribute__((weak));
void initConnector() __attribute__((weak));
void initDocumentor() __attribute__((weak));
void AlldeleteInspector() __attribute__((weak));
void AllCloseConnector() __attribute__((weak));
void ActivateInspector() __attribute__((weak));
void ActivateConnector() __attribute__((weak));
void DeactivateInspector() __attribute__((weak));
void DeactivateConnector() __attribute__((weak));
void inspectorUpdateWindow() __attribute__((weak));
void connectorUpdateWindow() __attribute__((weak));
int inspectorGetInspectorCount() __attribute__((weak));
QWidget *inspectorGetInspector(int) __attribute__((weak));
int connectorGetConnectorCount() __attribute__((weak));
QWidget *connectorGetConnector(int) __attribute__((weak));
}
ZoSimpleVek *GetPropertyVek() { return ReturnPropertyVek(); }

namespace {

template <class F, class... A>
void tell(F *f, A... a) {
  if (f) f(a...);
}

void ifPropertyVek(ZoSimpleVek *vek) {
  ZoSimpleVek *shown = GetPropertyVek();
  if (shown && shown == vek) ChangeVekProperty();
}

void ifPropertyModel(ZoSimpleModel *model) {
  ZoSimpleVek *shown = GetPropertyVek();
  if (shown && shown->get_model() == model) ChangeVekProperty();
}

void ifSelectionSmall() {
  auto *desk = dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  ZoVekManager *manager = desk ? desk->get_vekmanager() : nullptr;
  ZoVekList *selection = manager ? manager->getSelectionVeks() : nullptr;
  if (!selection || selection->length() <= 1) ChangeVekProperty();
}

int inspectorCount() { return inspectorGetInspectorCount ? inspectorGetInspectorCount() : 0; }
int connectorCount() { return connectorGetConnectorCount ? connectorGetConnectorCount() : 0; }

}  // namespace

extern "C" {

void TOOLSChangedPaste(ZoSimpleVek *vek) {
  tell(inspectorChangedPaste, vek);
  ifPropertyVek(vek);
}
void TOOLSChangedShow(ZoSimpleVek *vek) {
  tell(inspectorChangedShow, vek);
  tell(connectorChangedShow, vek);
}
void TOOLSChangedHide(ZoSimpleVek *vek) {
  tell(inspectorChangedHide, vek);
  tell(connectorChangedHide, vek);
  ifSelectionSmall();
}
void TOOLSChangedRaise(ZoSimpleVek *vek) { tell(inspectorChangedRaise, vek); }
void TOOLSChangedLower(ZoSimpleVek *vek) { tell(inspectorChangedLower, vek); }
void TOOLSChangedSize(ZoSimpleVek *vek) { tell(inspectorChangedSize, vek); }
void TOOLSChangedPosition(ZoSimpleVek *vek) { tell(inspectorChangedPosition, vek); }
void TOOLSChangedConnect(ZoSimpleVek *vek) {
  tell(inspectorChangedConnect, vek);
  tell(connectorChangedConnect, vek);
  ifPropertyVek(vek);
}
void TOOLSChangedLine(ZoSimpleVek *vek) __attribute__((alias("TOOLSChangedConnect")));
void TOOLSChangedSelect(ZoSimpleVek *vek) {
  tell(inspectorChangedSelect, vek);
  tell(connectorChangedSelect, vek);
}
void TOOLSChangedDelete(ZoSimpleVek *vek) {
  tell(inspectorChangedDelete, vek);
  tell(connectorChangedDelete, vek);
  ifSelectionSmall();
}
void TOOLSChangedOutput(ZoSimpleVek *vek) {
  tell(inspectorChangedOutput, vek);
  tell(connectorChangedOutput, vek);
  ifPropertyVek(vek);
}
void TOOLSChangedOwnname(ZoSimpleVek *vek) {
  tell(inspectorChangedOwnname, vek);
  tell(connectorChangedOwnname, vek);
  ifPropertyVek(vek);
}
void TOOLSChangedGroup(ZoSimpleVek *vek) {
  tell(inspectorChangedGroup, vek);
  tell(connectorChangedGroup, vek);
  ifPropertyVek(vek);
}
void TOOLSChangedSharedcopy(ZoSimpleVek *vek) {
  tell(connectorChangedSharedcopy, vek);
  ifPropertyVek(vek);
}
void TOOLSChangedSlotValue(ZoSimpleModel *model, int slot) {
  tell(inspectorChangedSlotValue, model, slot);
  ifPropertyModel(model);
}
void TOOLSChangedSlotlist(ZoSimpleModel *model) {
  tell(connectorChangedSlotlist, model);
  ifPropertyModel(model);
}

int TOOLSOpenInspector(HWND window, ZoSimpleVek *vek) { return openInspector ? openInspector(window, vek) : 0; }
int TOOLSOpenConnector(HWND window, ZoSimpleVek *vek) { return openConnector ? openConnector(window, vek) : 0; }
int TOOLSOpenDocumentor(HWND window, ZoVekList *veks) {
  if (openDocumentor) openDocumentor(window, veks);
  return 1;
}

void TOOLSInitialize() {
  ZoInitCommonDialog();
  tell(initInspector);
  tell(initConnector);
  tell(initDocumentor);
}
void TOOLSAllClose() {
  tell(AlldeleteInspector);
  tell(AllCloseConnector);
}
void TOOLSActivate() {
  tell(ActivateInspector);
  tell(ActivateConnector);
}
void TOOLSDeactivate() {
  tell(DeactivateInspector);
  tell(DeactivateConnector);
}
void TOOLSUpdateWindow() {
  tell(inspectorUpdateWindow);
  tell(connectorUpdateWindow);
}

int TOOLSGetToolCount() { return connectorCount() + inspectorCount(); }

// Indexes are numbered anew on every call: inspectors first, then editors.
// A negative index names no tool.
QWidget *TOOLSGetTool(int index) {
  const int editors = connectorCount(), inspectors = inspectorCount();
  if (index < 0 || index >= editors + inspectors) return nullptr;
  if (index < inspectors) return inspectorGetInspector ? inspectorGetInspector(index) : nullptr;
  return connectorGetConnector ? connectorGetConnector(index - inspectors) : nullptr;
}

int TOOLSGetToolKind(int index) {
  const int editors = connectorCount(), inspectors = inspectorCount();
  if (index < 0 || index >= editors + inspectors) return 0;
  return index < inspectors ? 1 : 2;
}

QWidget *TOOLSActivateTool(int index) {
  QWidget *tool = TOOLSGetTool(index);
  if (!tool) return nullptr;
  QWidget *previous = QApplication::activeWindow();
  if (tool->isMinimized()) tool->showNormal();
  tool->activateWindow();
  tool->raise();
  return previous;
}
}
