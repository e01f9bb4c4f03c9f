#pragma once
// The connection editor: windows that show and change one vek's
// connections, its output slot and its propagation control. Plain C exports
// for the desktop's tools facade, their only caller.
#include "platform/base/types.h"

#include "tools/connector/ConnDialogs.h"
#include "tools/connector/ConnEditors.h"
#include "tools/connector/ConnFrame.h"
#include "tools/connector/ConnResources.h"
#include "tools/connector/ConnTable.h"
#include "tools/connector/ConnView.h"

class QWidget;
class ZoSimpleModel;
class ZoSimpleVek;

extern "C" {
int initConnector();
int openConnector(HWND window, ZoSimpleVek *vek);
void connectorChangedShow(ZoSimpleVek *vek);
void connectorChangedHide(ZoSimpleVek *vek);
void connectorChangedConnect(ZoSimpleVek *vek);
void connectorChangedLine(ZoSimpleVek *vek);
void connectorChangedSelect(ZoSimpleVek *vek);
void connectorChangedDelete(ZoSimpleVek *vek);
void connectorChangedOutput(ZoSimpleVek *vek);
void connectorChangedOwnname(ZoSimpleVek *vek);
void connectorChangedGroup(ZoSimpleVek *vek);
void connectorChangedPaste(ZoSimpleVek *vek);
void connectorChangedSharedcopy(ZoSimpleVek *vek);
void connectorChangedSlotlist(ZoSimpleModel *model);
void AllCloseConnector();
void ActivateConnector();
void DeactivateConnector();
void connectorUpdateWindow();
int connectorGetConnectorCount();
QWidget *connectorGetConnector(int index);
}
