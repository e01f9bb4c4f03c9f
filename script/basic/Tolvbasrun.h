#pragma once
// The BASIC interpreter library: the interpreter class over the engine's
// BASIC variant, and the OLE bridge it calls.
#include "script/basic/BasicLanguage.h"
#include "script/ole/ZoOleBridge.h"
