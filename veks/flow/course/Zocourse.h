#pragma once
// The flow dialog library: the Screen Definition sheet, the Transition
// Condition dialogs and the services the flow veks use.
#include "veks/flow/course/ZoFlowCondDlg.h"
#include "veks/flow/course/ZoFlowRecords.h"
#include "veks/flow/course/ZoFlowServices.h"
#include "veks/flow/course/ZoScreenSheet.h"
