#pragma once
// The flow dialog library.
#include "veks/flow/course/ZoFlowServices.h"
