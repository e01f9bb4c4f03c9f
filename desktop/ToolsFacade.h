#pragma once
// The tools facade: the one door between the kernel and the authoring tools.
// Every change of a vek is reported here and fanned out to the inspector, the
// connection editor and the property window; the tools open one another and
// list one another's windows only through it. Plain C exports.
#include "platform/base/types.h"

class QWidget;
class ZoSimpleModel;
class ZoSimpleVek;
class ZoVekList;

extern "C" {
void TOOLSChangedPaste(ZoSimpleVek *vek);
void TOOLSChangedShow(ZoSimpleVek *vek);
void TOOLSChangedHide(ZoSimpleVek *vek);
void TOOLSChangedRaise(ZoSimpleVek *vek);
void TOOLSChangedLower(ZoSimpleVek *vek);
void TOOLSChangedSize(ZoSimpleVek *vek);
void TOOLSChangedPosition(ZoSimpleVek *vek);
// One function under both names.
void TOOLSChangedConnect(ZoSimpleVek *vek);
void TOOLSChangedLine(ZoSimpleVek *vek);
void TOOLSChangedSelect(ZoSimpleVek *vek);
void TOOLSChangedDelete(ZoSimpleVek *vek);
void TOOLSChangedOutput(ZoSimpleVek *vek);
void TOOLSChangedOwnname(ZoSimpleVek *vek);
void TOOLSChangedGroup(ZoSimpleVek *vek);
void TOOLSChangedSharedcopy(ZoSimpleVek *vek);
void TOOLSChangedSlotValue(ZoSimpleModel *model, int slot);
void TOOLSChangedSlotlist(ZoSimpleModel *model);

int TOOLSOpenInspector(HWND window, ZoSimpleVek *vek);
int TOOLSOpenConnector(HWND window, ZoSimpleVek *vek);
int TOOLSOpenDocumentor(HWND window, ZoVekList *veks);

void TOOLSInitialize();
void TOOLSAllClose();
void TOOLSActivate();
void TOOLSDeactivate();
void TOOLSUpdateWindow();
int TOOLSGetToolCount();
QWidget *TOOLSGetTool(int index);
int TOOLSGetToolKind(int index);
QWidget *TOOLSActivateTool(int index);
}

// The one vek the property window shows, or null.
ZoSimpleVek *GetPropertyVek();
