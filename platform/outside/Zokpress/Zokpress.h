#pragma once
// The outside print library: print settings, print lists, print runs and the
// print-settings and page-setup windows. Qt-free, so that the kernel may
// include it.
#include "platform/base/types.h"

class ZoSimpleVek;

// Print settings. Type 1 prints on a device; any other type is PostScript.
class ZoPrintInf {
 public:
  explicit ZoPrintInf(char *name);
  virtual ~ZoPrintInf();
  ZoPrintInf(const ZoPrintInf &) = delete;
  ZoPrintInf &operator=(const ZoPrintInf &) = delete;

  char get_type() const { return type_; }
  void set_type(char type) { type_ = type; }
  const char *get_name() const { return name_; }
  int &Copies() { return copies_; }
  // 0 portrait, 1 landscape.
  int &Orientation() { return orientation_; }
  // Margins in millimetres: left, top, right, bottom.
  int &Margin(int side) { return margins_[side & 3]; }

 private:
  char *name_;
  char type_ = 1;
  int copies_ = 1;
  int orientation_ = 0;
  int margins_[4] = {10, 10, 10, 10};
};

// The veks of one print run; a null vek stands for the current selection.
class ZoPrintList {
 public:
  explicit ZoPrintList(ZoSimpleVek *vek);
  virtual ~ZoPrintList();
  ZoPrintList(const ZoPrintList &) = delete;
  ZoPrintList &operator=(const ZoPrintList &) = delete;

  ZoSimpleVek *get_vek() const { return vek_; }

 private:
  ZoSimpleVek *vek_;
};

// The print-settings window. Open answers 1 when the user confirmed.
class NxPrintSetWindow {
 public:
  NxPrintSetWindow(ZoPrintInf *info, ZoPrintList *list);
  virtual ~NxPrintSetWindow();
  NxPrintSetWindow(const NxPrintSetWindow &) = delete;
  NxPrintSetWindow &operator=(const NxPrintSetWindow &) = delete;

  char Open();

 private:
  ZoPrintInf *info_;
  ZoPrintList *list_;
};

// One print run over settings and a list.
class ZoPrintExec {
 public:
  ZoPrintExec(ZoPrintInf *info, ZoPrintList *list);
  virtual ~ZoPrintExec();
  ZoPrintExec(const ZoPrintExec &) = delete;
  ZoPrintExec &operator=(const ZoPrintExec &) = delete;

  char print_execute();

 private:
  ZoPrintInf *info_;
  ZoPrintList *list_;
};

// The page-setup window. Open answers 1 when the user confirmed.
class NxPageSetWindow {
 public:
  explicit NxPageSetWindow(ZoPrintInf *info);
  virtual ~NxPageSetWindow();
  NxPageSetWindow(const NxPageSetWindow &) = delete;
  NxPageSetWindow &operator=(const NxPageSetWindow &) = delete;

  char Open(HWND owner);

 private:
  ZoPrintInf *info_;
};
