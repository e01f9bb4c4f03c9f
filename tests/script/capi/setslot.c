/* The host's vek library as the interpreter library sees it: its SetSlot
   export is told the owner given with the slot and the slot's index. */
#include "tests/script/capi/host.h"

void SetSlotCounted(void);

void SetSlot(void *owner, int slot) {
  struct CapiHost *host = (struct CapiHost *)owner;
  host->setSlotCalls++;
  host->lastSlot = slot;
  SetSlotCounted();
}

/* Calls of this copy of the library, for hosts that tell two apart. */
static int calls;
int SetSlotCalls(void) { return calls; }
void SetSlotCounted(void) { calls++; }
