#include "script/engine/ZoMachine.h"

namespace ZO_SCRIPT_NS {

// The procedure language has no instructions of its own beyond the shared set.
void variantInstruction(std::uint32_t) { raiseRunError(19); }

}  // namespace ZO_SCRIPT_NS
