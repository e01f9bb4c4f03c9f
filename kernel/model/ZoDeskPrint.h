#pragma once
// Kernel-internal: the desk top's print objects, for the vek's print
// operations. Without a desk top (or before it holds them) there are none.
class ZoPrintInf;
class ZoPrintList;
class ZoPrintControl;
class ZoPSCanvas;

namespace ZoDeskTopPrint {
ZoPrintInf *printInfo();
// 1 device printing, any other value PostScript; 0 without settings.
int printType(ZoPrintInf *info);
ZoPrintList *printList();
ZoPrintControl *printControl();
ZoPSCanvas *psCanvas();
}  // namespace ZoDeskTopPrint
