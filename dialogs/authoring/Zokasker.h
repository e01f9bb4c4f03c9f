#pragma once
// The authoring dialogs library.
#include "dialogs/authoring/ZoCommonDialogConnect.h"
