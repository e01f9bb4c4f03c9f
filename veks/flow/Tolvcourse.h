#pragma once
// The screen-flow vek library.
#include "veks/flow/ZoFlowBaseVek.h"
#include "veks/flow/ZoFlowLine.h"
#include "veks/flow/ZoFlowMessages.h"
#include "veks/flow/ZoScrStatList.h"
#include "veks/flow/ZoScreenFlowVek.h"
