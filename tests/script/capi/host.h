#ifndef ZO_TEST_CAPI_HOST_H
#define ZO_TEST_CAPI_HOST_H
/* What the C host saw, and what its vek library's SetSlot was told. */
#ifdef __cplusplus
extern "C" {
#endif

struct CapiHost {
  double x;
  int setSlotCalls;
  int lastSlot;
  int functionToken, procedureToken;
  int cellsA, cellsB, badParse;
  int foundF;
  double resultA, resultB, resultBAfter;
  int afterDelete;
  char errors[256];
};

/* What a C host saw of the ownership rules of the interface header. */
struct CapiOwnership {
  int unknownParse, errorsKept;
  char first[32], second[32];
  char slotText[64];
  int slotReleased;
  struct CapiHost owner; /* what the slot's SetSlot was told */
};

int capiScenario(struct CapiHost *host);
int capiOwnershipScenario(struct CapiOwnership *seen);
int basicCapiOwnershipScenario(struct CapiOwnership *seen);
int basicCapiScenario(struct CapiHost *host);

#ifdef __cplusplus
}
#endif
#endif
