#pragma once
// The flow-definition vek library.
#include "platform/outside/Tolvfluxform/ZoFlowDefVeks.h"
