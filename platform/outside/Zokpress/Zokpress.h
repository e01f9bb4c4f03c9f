#pragma once
// The outside print library: print settings, print lists, the device
// geometry of a run, print runs and the print-settings and page-setup
// windows. Qt-free, so that the kernel may include it.
#include "platform/base/types.h"

#include <cstdint>

class NxRectangle;
class ZoSimpleVek;
class ZoVekList;
class ZoPrintControl;
class ZoPSCanvas;

// The two flags of a text vek's scroll-bar record.
struct SCROLLBAR {
  char horizontal = 0;
  char vertical = 0;
};

// A printer: device, driver and port (separately allocated strings) and its
// device mode, in the platform's serialised form.
struct ZoPrint_Driver {
  char *device = nullptr;
  char *driver = nullptr;
  char *port = nullptr;
  void *devmode = nullptr;
  std::uint32_t devmode_size = 0;
};

// Frees the three strings and the device mode of a driver record.
void ZoFreePrintDriver(ZoPrint_Driver *driver);

// The scroll and alignment state of a text vek while it is printed.
struct ZoPrintTextState {
  int alignment = 0;
  int indent = 0;
  char horizontal = 0;
  char vertical = 0;
  char printing = 0;
  NxRectangle *rect = nullptr;
  char scrollbars = 0;
};

// The settings of one print run. Types: 1 device, 2 PostScript file,
// 3 PostScript to a printer. Paper: 1 A3, 2 A4, 3 B4, 4 B5, 5 Letter,
// 6 and above custom. Orientation: 1 portrait, 2 landscape. Colour: 1 black
// and white, 2 grey, 3 colour.
class ZoPrintInf {
 public:
  explicit ZoPrintInf(char *print_string);
  virtual ~ZoPrintInf();
  ZoPrintInf(const ZoPrintInf &) = delete;
  ZoPrintInf &operator=(const ZoPrintInf &) = delete;

  char get_type() const;
  char set_type(char type);
  void get_paper(char *paper, char *orientation) const;
  char set_paper(char paper, char orientation);
  char get_color() const;
  char set_color(char color);
  unsigned get_number_of_copy() const;
  char set_number_of_copy(unsigned copies);
  char get_margin(int *unit, double *m1, double *m2, double *m3, double *m4) const;
  char set_margin(int unit, double m1, double m2, double m3, double m4);
  // Null for device printing.
  char *get_print_string() const;
  char set_print_string(char *name);
  // The driver string for device printing, else null.
  char *get_string() const;
  char get_print_driver(ZoPrint_Driver *driver);
  char set_print_driver(ZoPrint_Driver *driver);
  char set_string_info(int alignment, int indent, SCROLLBAR *bars, NxRectangle *area);

  // The custom paper in millimetres and the stored device mode (null when
  // none), for the device job.
  void get_custom_paper(double *width, double *height) const;
  char set_custom_paper(double width, double height);
  const void *get_devmode(std::uint32_t *size) const;
  // The text state, cleared by the printer view after each vek.
  ZoPrintTextState *get_text_state() { return text_; }
  void reset_text_state();
  int &page_impl() { return pageImpl_; }

 private:
  char type_ = 1;
  char paper_ = 2;
  char orientation_ = 1;
  char color_ = 1;
  std::uint32_t copies_ = 1;
  char *printString_;
  int pageImpl_ = 0;
  double customWidth_ = 0;
  double customHeight_ = 0;
  ZoPrintInf *owner_;
  char *driverString_;
  void *devmode_ = nullptr;
  std::uint32_t devmodeSize_ = 0;
  int marginUnit_ = 0;
  double margins_[4] = {0, 0, 0, 0};
  ZoPrintTextState *text_;
};

// What to print: one user vek, the selection, or all veks, and the page box
// (fractions of the paper) that shows a desktop rectangle. A null vek stands
// for the current selection, else all veks of the desk top.
class ZoPrintList {
 public:
  explicit ZoPrintList(ZoSimpleVek *vek);
  virtual ~ZoPrintList();
  ZoPrintList(const ZoPrintList &) = delete;
  ZoPrintList &operator=(const ZoPrintList &) = delete;

  ZoSimpleVek *get_vek() const { return vek_; }
  ZoVekList *get_select_list() const { return select_; }
  ZoVekList *get_all_list() const { return all_; }
  char get_user_list() const { return vek_ ? 1 : 0; }
  ZoSimpleVek *get_user_vek() const { return vek_; }
  char get_pos_print(double *x, double *y, double *width, double *height) const;
  NxRectangle *get_pos_desktop() const { return desktop_; }

  // The print core's own: the page box, the desktop rectangle of the page
  // being printed, the page range (0, 0 for all pages).
  void set_pos_print(double x, double y, double width, double height);
  void set_pos_desktop(int x, int y, unsigned width, unsigned height);
  void set_range(int from, int to);
  void get_range(int *from, int *to) const;
  // Fills the selection and all-veks lists from the desk top.
  void collect();

 private:
  ZoSimpleVek *vek_;
  ZoVekList *select_ = nullptr;
  ZoVekList *all_ = nullptr;
  double box_[4] = {0, 0, 0, 0};
  NxRectangle *desktop_;
  int from_ = 0;
  int to_ = 0;
};

// The device geometry of a run: the page box in printer dots and the dots
// per desktop pixel.
class ZoDriverPrintInf {
 public:
  ZoDriverPrintInf() = default;
  virtual ~ZoDriverPrintInf() = default;

  void set_print_point(double left, double top, double width, double height);
  void get_print_point(double *left, double *top, double *width, double *height) const;
  void set_print_average(double x, double y);
  void get_print_average(double *x, double *y) const;
  // A grey level from 0 to 255.
  int get_print_grey(int red, int green, int blue) const;

 private:
  double point_[4] = {0, 0, 0, 0};
  double average_[2] = {1.0, 1.0};
};

// A page implementation attached to print settings.
class ZoPrintPage {
 public:
  static void delete_impl();
};

// The print-settings window: output, printer or file, colour, copies and
// page range. Open answers 1 when the user confirmed.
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

// One print run over settings and a list: the job is made, given to the desk
// top, run page by page and destroyed. Answers 1 when every page printed.
class ZoPrintExec {
 public:
  ZoPrintExec(ZoPrintInf *info, ZoPrintList *list);
  virtual ~ZoPrintExec();
  ZoPrintExec(const ZoPrintExec &) = delete;
  ZoPrintExec &operator=(const ZoPrintExec &) = delete;

  char print_execute();
  // Pages of the last run.
  int page_count() const { return pages_; }
  // The list's vek prints its own pages (its print, page by page through
  // print_vek) on the page of its own area.
  void set_self_paged(bool on) { self_paged_ = on; }

 private:
  ZoPrintInf *info_;
  ZoPrintList *list_;
  int pages_ = 0;
  bool self_paged_ = false;
};

// One print job for a vek that prints itself page by page: the print
// settings window, then the run. Answers 1 when the job printed.
class ZoPrintProc {
 public:
  ZoPrintProc(ZoSimpleVek *vek, int pages);
  virtual ~ZoPrintProc();
  ZoPrintProc(const ZoPrintProc &) = delete;
  ZoPrintProc &operator=(const ZoPrintProc &) = delete;

  char go_print();

 private:
  ZoSimpleVek *vek_;
  int pages_;
};

// The page-setup window: paper, custom size, orientation and margins. Open
// answers 1 when the user confirmed.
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
