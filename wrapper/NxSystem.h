#pragma once
// The wrapper's services to its surroundings: the start-up picture and online help.
#include "wrapper/NxObject.h"

void NxStartProfile();
void NxEndProfile();
void NxPopupOnlineHelp(char *file, char *key);
void NxCloseOnlineHelp();
