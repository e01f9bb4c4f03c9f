#pragma once
// The connection editor: frames that show one vek's connections. Plain C
// exports for the desktop's tools facade.
#include "platform/base/types.h"

class QWidget;
class ZoSimpleModel;
class ZoSimpleVek;

extern "C" {
void initConnector();
int openConnector(HWND window, ZoSimpleVek *vek);
void connectorChangedShow(ZoSimpleVek *vek);
void connectorChangedHide(ZoSimpleVek *vek);
void connectorChangedConnect(ZoSimpleVek *vek);
void connectorChangedSelect(ZoSimpleVek *vek);
void connectorChangedDelete(ZoSimpleVek *vek);
void connectorChangedOutput(ZoSimpleVek *vek);
void connectorChangedOwnname(ZoSimpleVek *vek);
void connectorChangedGroup(ZoSimpleVek *vek);
void connectorChangedSharedcopy(ZoSimpleVek *vek);
void connectorChangedSlotlist(ZoSimpleModel *model);
void AllCloseConnector();
void ActivateConnector();
void DeactivateConnector();
void connectorUpdateWindow();
int connectorGetConnectorCount();
QWidget *connectorGetConnector(int index);
}
