#pragma once
// The procedure vek library: the procedure vek with its model and
// interpreter, over the procedure language.
#include "script/procedure/Procedure.h"
#include "script/procedure/ZoProcedureVek.h"
