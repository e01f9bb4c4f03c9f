#pragma once
// The BASIC vek library: the BASIC vek with its model and interpreter, over
// the BASIC language.
#include "script/basic/BasicLanguage.h"
#include "script/basic/ZoBasicLanguageVek.h"
