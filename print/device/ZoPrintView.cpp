#include "print/device/ZoPrintView.h"

ZoPrintView::ZoPrintView(int x, int y, unsigned width, unsigned height, ZoSimpleVek *vek, ZoPrintInf *info,
                         ZoPrintList *list, ZoPrintControl *control)
    : ZoVekView(x, y, width, height, vek), info_(info), list_(list), control_(control) {}

ZoPrintView::~ZoPrintView() = default;

ZoPrintControl::ZoPrintControl(ZoPrintInf *info, ZoPrintList *list) : info_(info), list_(list) {}
ZoPrintControl::~ZoPrintControl() = default;

char ZoPrintControl::Print_Drawing(ZoSimpleVek *) { return 0; }
char ZoPrintControl::Print_Control(int, int, int, int) { return 0; }
