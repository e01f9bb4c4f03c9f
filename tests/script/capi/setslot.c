/* The host's vek library as the interpreter library sees it: its SetSlot
   export is told the owner given with the slot and the slot's index. */
#include "tests/script/capi/host.h"

void SetSlot(void *owner, int slot) {
  struct CapiHost *host = (struct CapiHost *)owner;
  host->setSlotCalls++;
  host->lastSlot = slot;
}
