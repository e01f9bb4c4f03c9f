/*
 * Declares the calls that open, count, enable and close the frames, next to the reports a caller
 * sends after it has changed a vek or a slot value. C linkage keeps the exported names plain, so
 * none of them can be overloaded. openInspector gives 1 when a frame stays open and 0 otherwise,
 * and inspectorGetInspector counts from 0 for the newest frame and gives null outside the range.
 */
#pragma once
// The inspector: frames that show a composition's vek tree. Plain C exports
// for the desktop's tools facade, and the library's classes.
#include "platform/base/types.h"
#include "tools/inspector/CInspectrView.h"
#include "tools/inspector/CMainFrame.h"
#include "tools/inspector/InspectorResources.h"
#include "tools/inspector/ZoInspDialogs.h"
#include "tools/inspector/ZoInspNode.h"
#include "tools/inspector/ZoInspSzPlView.h"

class QWidget;
class ZoSimpleModel;
class ZoSimpleVek;

extern "C" {
void initInspector();
int openInspector(HWND window, ZoSimpleVek *vek);
void inspectorChangedPaste(ZoSimpleVek *vek);
void inspectorChangedShow(ZoSimpleVek *vek);
void inspectorChangedHide(ZoSimpleVek *vek);
void inspectorChangedRaise(ZoSimpleVek *vek);
void inspectorChangedLower(ZoSimpleVek *vek);
void inspectorChangedLine(ZoSimpleVek *vek);
void inspectorChangedSize(ZoSimpleVek *vek);
void inspectorChangedPosition(ZoSimpleVek *vek);
void inspectorChangedConnect(ZoSimpleVek *vek);
void inspectorChangedSelect(ZoSimpleVek *vek);
void inspectorChangedDelete(ZoSimpleVek *vek);
void inspectorChangedOutput(ZoSimpleVek *vek);
void inspectorChangedOwnname(ZoSimpleVek *vek);
void inspectorChangedGroup(ZoSimpleVek *vek);
void inspectorChangedSlotValue(ZoSimpleModel *model, int slot);
void AlldeleteInspector();
void ActivateInspector();
void DeactivateInspector();
void inspectorUpdateWindow();
int inspectorGetInspectorCount();
QWidget *inspectorGetInspector(int index);
}
