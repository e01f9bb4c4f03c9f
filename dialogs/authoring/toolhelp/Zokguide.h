#pragma once
// The tool-help library.
#include "dialogs/authoring/toolhelp/ZoToolHelp.h"
