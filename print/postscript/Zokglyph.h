#pragma once
// PostScript printing of vek views: the job, the drawing and the view.
#include "print/postscript/ZoPSCanvas.h"
#include "print/postscript/ZoPSDraw.h"
#include "print/postscript/ZoPSView.h"
