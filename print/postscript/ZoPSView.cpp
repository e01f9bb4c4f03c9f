#include "print/postscript/ZoPSView.h"

ZoPSView::ZoPSView(int x, int y, unsigned width, unsigned height, ZoSimpleVek *vek, ZoPSCanvas *canvas)
    : ZoVekView(x, y, width, height, vek), canvas_(canvas) {}

ZoPSView::~ZoPSView() = default;

ZoPSCanvas::ZoPSCanvas() = default;
ZoPSCanvas::~ZoPSCanvas() = default;

void ZoPSCanvas::PSPrintDraw(ZoSimpleVek *) {}
char ZoPSCanvas::PrintControl(int, int, int, int) { return 0; }
