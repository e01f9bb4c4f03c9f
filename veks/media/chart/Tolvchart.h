#pragma once
// The chart vek's plug-in library: the chart model, the vek and its
// controller, and the drawing surface they draw through.
#include "veks/media/chart/ChartSurface.h"
#include "veks/media/chart/ZoMChartModel.h"
#include "veks/media/chart/ZoMChartVek.h"
