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

int capiScenario(struct CapiHost *host);
int basicCapiScenario(struct CapiHost *host);

#ifdef __cplusplus
}
#endif
#endif
