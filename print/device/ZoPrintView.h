#pragma once
// Device printing of vek views: the print view of a vek for an area, and the
// print control that runs a device print job step by step.
//
// The print job itself comes with the printing library's own work; so far
// the view is made and destroyed and the control reports that nothing was
// printed.
#include "kernel/model/ZoVekView.h"

class ZoSimpleVek;
class ZoPrintInf;
class ZoPrintList;
class ZoPrintControl;

class ZoPrintView : public ZoVekView {
 public:
  ZoPrintView(int x, int y, unsigned width, unsigned height, ZoSimpleVek *vek, ZoPrintInf *info, ZoPrintList *list,
              ZoPrintControl *control);
  ~ZoPrintView() override;

  ZoPrintInf *GetPrintInf() const { return info_; }
  ZoPrintList *GetPrintList() const { return list_; }
  ZoPrintControl *GetPrintControl() const { return control_; }

 private:
  ZoPrintInf *info_;
  ZoPrintList *list_;
  ZoPrintControl *control_;
};

class ZoPrintControl {
 public:
  ZoPrintControl(ZoPrintInf *info, ZoPrintList *list);
  virtual ~ZoPrintControl();
  ZoPrintControl(const ZoPrintControl &) = delete;
  ZoPrintControl &operator=(const ZoPrintControl &) = delete;

  // Draws one vek tree into the current job.
  char Print_Drawing(ZoSimpleVek *vek);
  // One step of a job.
  char Print_Control(int start, int end, int from, int to);

 private:
  ZoPrintInf *info_;
  ZoPrintList *list_;
};
