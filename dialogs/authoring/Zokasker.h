#pragma once
// The authoring dialogs library.
#include "dialogs/authoring/ZoAskerSupport.h"
#include "dialogs/authoring/ZoCommonDialogConnect.h"
#include "dialogs/authoring/ZoDlgConnect.h"
#include "dialogs/authoring/ZoDlgNewWindow.h"
#include "dialogs/authoring/ZoPropagationDialog.h"
