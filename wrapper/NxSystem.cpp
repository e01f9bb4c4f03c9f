#include "wrapper/NxSystem.h"

// The start-up picture library and the help viewer arrive with the
// environment services; until then there is nothing to show or close.
namespace {
char profileEnded = 0;
}

void NxStartProfile() {}

void NxEndProfile() {
  if (profileEnded) return;
  profileEnded = 1;
}

void NxPopupOnlineHelp(char *, char *) {}
void NxCloseOnlineHelp() {}
