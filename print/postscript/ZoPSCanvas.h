#pragma once
// The job of PostScript output: the output file with its header, prolog,
// pages and trailer, and the page geometry that maps desktop pixels to
// points.
#include "platform/file/file.h"
#include "wrapper/NxDrawableObject.h"

#include <string>

class NxSensor;
class NxView;
class ZoPrintInf;
class ZoPrintList;
class ZoPSDraw;
class ZoSimpleVek;

class ZoPSCanvas : public NxDrawableObject {
 public:
  // Error codes of the job.
  enum PSERRORCODE : int { kOpen = 1, kClose = 2, kWrite = 3, kArgument = 4 };

  ZoPSCanvas(ZoPrintInf *settings, ZoPrintList *list, NxSensor *mouse);
  ~ZoPSCanvas() override;
  ZoPSCanvas(const ZoPSCanvas &) = delete;
  ZoPSCanvas &operator=(const ZoPSCanvas &) = delete;

  // One page step: start 1 begins a page, end 4 closes it and begins the next.
  char PrintControl(int from, int to, int start, int end);
  // Writes the vek and its subtree.
  void PSPrintDraw(ZoSimpleVek *vek);
  char get_error() const { return error_; }

  char PSCheckWrite(const char *data, int length);
  char PSCheckWrite(const std::string &data) { return PSCheckWrite(data.data(), int(data.size())); }
  // Whether the font is the page's last one; stores it.
  char PSCheckFont(unsigned number, int size, int style);
  void ClearFontCache();
  void PSErrorSelect(int code, char quiet);
  ZoPSDraw *CreateDrawing(NxDrawableObject *drawable);
  ZoPSDraw *GetDrawing() const { return error_ ? nullptr : drawing_; }
  NxView *GetClipSuperView() const { return clipSuperView_; }
  ZoPrintInf *GetPrintInf() const { return settings_; }
  // The error of the job's notice at its end (0 none).
  int GetLastError() const { return lastError_; }
  int GetPages() const { return pages_; }

 private:
  bool CreateFile();
  bool PSOpenDraw();
  bool PSFormAdjust();
  bool set_ps_page();
  bool PSCloseDraw(bool document);
  bool PSChangePage();
  void DeleteFile();
  void notice(int code);

  char error_ = 0;
  pf::File file_;
  std::string path_;  // system path of the output
  NxSensor *mouse_ = nullptr;
  ZoPSDraw *drawing_ = nullptr;
  NxView *clipSuperView_ = nullptr;
  ZoPrintInf *settings_ = nullptr;
  ZoPrintList *list_ = nullptr;
  int pages_ = 0;
  bool pageOpen_ = false;  // a page begun and not yet shown
  unsigned fontNumber_ = 0;
  int fontSize_ = 0;
  int fontStyle_ = 0;
  char rotated_ = 0;
  double box_[4] = {0, 0, 0, 0};
  double page_[4] = {0, 0, 0, 0};
  double matrix_[4] = {1, 1, 0, 0};
  int lastError_ = 0;
};

// printf-like formatting of PostScript text, numbers always with a decimal
// point whatever the locale: %d %ld %u %s %c %.Nf %.Nlf %02x %03o %%.
std::string PSFormat(const char *format, ...);
