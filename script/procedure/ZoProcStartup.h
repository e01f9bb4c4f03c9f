#pragma once
// The shared start-up and release of the procedure interpreters.
#include "script/engine/ZoMachine.h"

namespace ZO_SCRIPT_NS {

void procedureStartUp();
void procedureRelease();

}  // namespace ZO_SCRIPT_NS
