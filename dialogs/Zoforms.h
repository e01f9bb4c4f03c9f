#pragma once
// The dialog library.
#include "dialogs/ZOChangeDictionary.h"
#include "dialogs/ZOCommonDialogs.h"
#include "dialogs/ZOConnectDialogs.h"
#include "dialogs/ZODtpProperty.h"
#include "dialogs/ZOValueEditors.h"
#include "dialogs/ZODialog.h"
#include "dialogs/ZoFormsSupport.h"
#include "dialogs/property/ZOVekProperty.h"
#include "dialogs/property/ZOVekPropertySheet.h"
