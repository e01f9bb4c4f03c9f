#pragma once
// The table vek library: the vek and its controller, the model, the cell
// store and the cell format language.
#include "veks/table/ZoTableFormat.h"
#include "veks/table/ZoTableModel.h"
#include "veks/table/ZoTableStore.h"
#include "veks/table/ZoTableVek.h"
