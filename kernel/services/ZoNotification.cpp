/*
 * Defines the kind numbers: 1 marks an error message, 0 a slot change.
 */
#include "kernel/services/ZoNotification.h"

ZoNotification::~ZoNotification() = default;
ZoErrorMessage::~ZoErrorMessage() = default;
int ZoErrorMessage::kind() { return 1; }
ZoSlotChanged::~ZoSlotChanged() = default;
int ZoSlotChanged::kind() { return 0; }
