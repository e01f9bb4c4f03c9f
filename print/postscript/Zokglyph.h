#pragma once
// PostScript printing of vek views.
#include "print/postscript/ZoPSView.h"
