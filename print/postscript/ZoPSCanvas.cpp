/*
 * Writes a print job as one PostScript file. The constructor opens the file and writes header and
 * prolog, PrintControl opens and closes pages and asks the veks to draw, PSPrintDraw draws a vek
 * tree through temporary print views, and the destructor adds the trailer and closes the file.
 * Text reaches the file through PSCheckWrite. The first failure goes through PSErrorSelect, which
 * closes and removes the file and sets error_; from then on writes and page steps are refused, and
 * the destructor shows the notice that is due.
 */
#include "print/postscript/ZoPSCanvas.h"

#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "print/postscript/ZoPSDraw.h"
#include "print/postscript/ZoPSView.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxCursor.h"
#include "wrapper/NxError.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxMouse.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystem.h"

#include <charconv>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <vector>

// Builds the text piece by piece with std::to_chars. An unknown conversion, or a lone percent sign
// at the end, stops the work and returns what has been built so far.
std::string PSFormat(const char *format, ...) {
  std::string out;
  va_list ap;
  va_start(ap, format);
  for (const char *p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += '%';
      continue;
    }
    // Flags, width and precision, then an optional length.
    bool zero = false;
    int width = 0, precision = -1;
    if (*p == '0') {
      zero = true;
      ++p;
    }
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    if (*p == '.') {
      ++p;
      precision = 0;
      while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
    }
    // The length matters for d, where it selects the argument type; f reads a double with or
    // without it.
    bool isLong = false;
    while (*p == 'l') {
      isLong = true;
      ++p;
    }
    char buffer[64];
    std::to_chars_result r{buffer, std::errc()};
    switch (*p) {
      case 'd': r = isLong ? std::to_chars(buffer, buffer + 64, va_arg(ap, long)) : std::to_chars(buffer, buffer + 64, va_arg(ap, int)); break;
      case 'u': r = std::to_chars(buffer, buffer + 64, va_arg(ap, unsigned)); break;
      case 'x': r = std::to_chars(buffer, buffer + 64, va_arg(ap, unsigned), 16); break;
      case 'o': r = std::to_chars(buffer, buffer + 64, va_arg(ap, unsigned), 8); break;
      case 'f': r = std::to_chars(buffer, buffer + 64, va_arg(ap, double), std::chars_format::fixed, precision < 0 ? 6 : precision); break;
      // Strings and single characters skip the padding below, so a width has no effect on them. A
      // null string adds nothing.
      case 's': {
        const char *s = va_arg(ap, const char *);
        out += s ? s : "";
        continue;
      }
      case 'c': out += char(va_arg(ap, int)); continue;
      default: va_end(ap); return out;
    }
    // Zeros go in behind a minus sign: %04d with -5 gives -005, and %03o with 5 gives 005.
    std::string piece(buffer, r.ptr);
    // "-0.0000" reads as 0 in PostScript too, but keep the C library's form.
    while (int(piece.size()) < width) piece.insert(piece.begin() + (piece[0] == '-' ? 1 : 0), zero ? '0' : ' ');
    out += piece;
  }
  va_end(ap);
  return out;
}

namespace {

ZoDeskTop *deskTop() { return dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow()); }

// Does nothing when the sensor is not an NxMouse.
void setCursor(NxSensor *mouse, int number) {
  if (auto *m = dynamic_cast<NxMouse *>(mouse)) {
    NxCursor cursor(number);
    m->SetCursor(&cursor);
  }
}

}  // namespace

ZoPSCanvas::ZoPSCanvas(ZoPrintInf *settings, ZoPrintList *list, NxSensor *mouse) : NxDrawableObject(0, 0, 1, 1) {
  // With an argument missing, the members stay null and error_ is set, so the destructor writes
  // nothing and touches no list.
  if (!settings || !list || !mouse) {
    NxReportError(1, NXERRORLEVEL_3, this, "ZoPSCanvas::ZoPSCanvas");
    error_ = 1;
    return;
  }
  settings_ = settings;
  list_ = list;
  mouse_ = mouse;
  // A job whose file did not open ends without a notice.
  if (!CreateFile()) lastError_ = 0;
}

ZoPSCanvas::~ZoPSCanvas() {
  // The drawing object goes first, then DeleteFile completes the output while settings and file
  // are still there.
  delete drawing_;
  drawing_ = nullptr;
  DeleteFile();
  if (list_) {
    if (ZoVekList *s = list_->get_select_list(); s && s->length()) {
      // The veks are copied out before the loop, so a deselect that changes the selection list
      // cannot upset it.
      std::vector<ZoSimpleVek *> veks;
      for (unsigned i = 0; i < s->length(); ++i) veks.push_back(s->at(int(i)));
      for (ZoSimpleVek *v : veks) v->deselect();
    } else if (ZoSimpleVek *v = list_->get_user_vek()) {
      v->deselect();
    }
  }
  if (HWND w = NxGWrap::GetBaseWindowHandle()) pf::invalidateRect(w, nullptr, true);
}

bool ZoPSCanvas::CreateFile() {
  // Refused before path_ is set, so PSErrorSelect finds no file to remove.
  if (settings_->get_type() != 2) {
    PSErrorSelect(kArgument, 0);
    return false;
  }
  const char *name = settings_->get_print_string();
  if (name && *name) {
    path_ = name;
  } else {
    const char *dir = GetCommon() && GetCommon()->GetEnv() ? GetCommon()->GetEnv()->GetZODIR() : nullptr;
    path_ = std::string(dir ? dir : "") + "ZOSYSTEM.PS";
  }
  // This cursor stays for the whole job; PSErrorSelect or DeleteFile sets number 1 again.
  setCursor(mouse_, 15);
  if (file_.open(path_, pf::FileAccess::Create) != pf::FileError::None) {
    PSErrorSelect(kOpen, 0);
    return false;
  }
  return PSOpenDraw();
}

// Bounding box and page count are marked (atend) because they are known only when PSCloseDraw
// writes the trailer.
bool ZoPSCanvas::PSOpenDraw() {
  char date[32], time[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(time, sizeof time, "%H:%M:%S", &local);
  std::strftime(date, sizeof date, "%m/%d/%y", &local);
  // Goes into #copies, which makes the printer repeat each page, so the pages are written once.
  const unsigned copies = settings_->get_number_of_copy();
  std::string text = "%!PS-Adobe-1.0\n"
                     "%%Title: " + path_ + "\n"
                     "%%Creator: Vekmosaicworks\n"
                     "%%BoundingBox: (atend)\n"
                     "%%CreationDate: (" + std::string(time) + ") " + date + "\n"
                     "%%Pages: (atend)\n"
                     "%%EndComments\n";
  // Defines the short operators before any page uses them. set_ps_page relies on R and CR and
  // PSCloseDraw on S. R takes width, height, x and y in that order and leaves a closed rectangle
  // as the current path. SF uses selectfont from language level 2 on and the findfont form below
  // it.
  text += std::string(
    "%!\n"
    "\n"
    "%%BeginProlog\n"
    "\n"
    "%general-proc\n"
    "/gs /gsave load def\n"
    "/gr /grestore load def\n"
    "/np /newpath load def\n"
    "/mt /moveto load def\n"
    "/rl /rlineto load def\n"
    "/cl /closepath load def\n"
    "/sd /setdash load def\n"
    "/sg /setgray load def\n"
    "/sc /setrgbcolor load def\n"
    "/saveobj /save load def\n"
    "/rt /restore load def\n"
    "/S  /showpage load def\n"
    "/#copies " + std::to_string(copies) + " def\n"
    "\n"
    "%text-proc\n"
    "/*SF{\n"
    "  exch findfont exch\n"
    "  dup type /arraytype\n"
    "  eq { makefont } { scalefont } ifelse\n"
    "  setfont\n"
    "} bind def\n"
    "\n"
    "/languagelevel where\n"
    "  { pop languagelevel } { 1 } ifelse\n"
    "  2 lt{\n"
    "    /SF /*SF load def\n"
    "  }{\n"
    "    /SF /selectfont load def\n"
    "} ifelse\n"
    "\n"
    "/SH{ moveto show }bind def\n"
    "\n"
    "/CopyFont\n"
    "{ 1 index maxlength add dict begin\n"
    "  { 1 index /FID ne 2 index /UniqueID ne and\n"
    "    { def } { pop pop } ifelse\n"
    "  } forall\n"
    "  currentdict end\n"
    "} bind def\n"
    "\n"
    "/KD{\n"
    "  /K_Font exch def\n"
    "  /Hankaku-Katakana\n"
    "    14 dict begin\n"
    "      /FontName 1 index def\n"
    "      /Encoding [0 1] def\n"
    "      /FontType 0 def\n"
    "      /FontMatrix matrix def\n"
    "      /WMode 0 def\n"
    "      /FMapType 4 def\n"
    "      /FDepVector\n"
    "      [ /Times-Roman findfont\n"
    "        K_Font findfont\n"
    "      ] def\n"
    "    currentdict end\n"
    "  definefont pop\n"
    "} bind def\n"
    "\n"
    "/FG{\n"
    "  21 dict begin\n"
    "  /FontName exch def\n"
    "  /H_Font exch def\n"
    "  /J_Font exch def\n"
    "  /E_Font exch def\n"
    "  /HFSizeY exch def\n"
    "  /HFSizeX exch def\n"
    "  /JFSizeY exch def\n"
    "  /JFSizeX exch def\n"
    "  /EFSizeY exch def\n"
    "  /EFSizeX exch def\n"
    "  /FontType 0 def\n"
    "  /FontMatrix matrix def\n"
    "  /WMode 0 def\n"
    "  /FMapType 3 def\n"
    "  /Encoding [0 1 2] def\n"
    "  /FDepVector\n"
    "    [ E_Font findfont [EFSizeX 0 0 EFSizeY 0 0] makefont\n"
    "      J_Font findfont [JFSizeX 0 0 JFSizeY 0 0] makefont\n"
    "      H_Font findfont [HFSizeX 0 0 HFSizeY 0 0] makefont ] def\n"
    "    FontName currentdict end\n"
    "  definefont pop\n"
    "} bind def\n"
    "\n"
    "%graphic-proc\n"
    "\n"
    "/R{\n"
    "  newpath moveto\n"
    "  1 index 0 rlineto\n"
    "  0 exch rlineto\n"
    "  neg 0 rlineto\n"
    "  closepath\n"
    "} bind def\n"
    "\n"
    "/SR{ setlinewidth stroke } bind def\n"
    "\n"
    "/FR /fill load def\n"
    "\n"
    "/CR /clip load def\n"
    "\n"
    "/ED 8 dict def\n"
    "  ED /mtrx matrix put\n"
    "/E{\n"
    "  ED begin\n"
    "    /endangle exch def\n"
    "    /startangle exch def\n"
    "    /yrad exch def\n"
    "    /xrad exch def\n"
    "    /y exch def\n"
    "    /x exch def\n"
    "    /savematrix mtrx currentmatrix def\n"
    "  x y translate xrad yrad scale\n"
    "  0 0 1 startangle endangle arc\n"
    "  savematrix setmatrix end\n"
    "} def\n"
    "\n"
    "%image-proc\n"
    "/IM{\n"
    "  gsave translate scale image grestore\n"
    "} bind def\n"
    "\n"
    "%%EndProlog\n"
    "\n");
  if (!PSCheckWrite(text)) return false;
  // Run here for its checks as well: unusable geometry fails the job before the first page.
  return PSFormAdjust();
}

// Fits the desktop rectangle into the print area of the page. The matrix holds x scale, y scale, x
// offset and y offset; the box holds left, bottom, width and height in points.
bool ZoPSCanvas::PSFormAdjust() {
  char paper = 2, orientation = 1;
  settings_->get_paper(&paper, &orientation);
  double x = 0, y = 0, w = 0, h = 0;
  if (!list_->get_pos_print(&x, &y, &w, &h)) {
    PSErrorSelect(kArgument, 0);
    return false;
  }
  // An all-zero print area ends the job quietly: the second argument suppresses the notice.
  if (x == 0 && y == 0 && w == 0 && h == 0) {
    PSErrorSelect(kArgument, 1);
    return false;
  }
  // Width and height factors on a base page of 612 by 836 points. Paper 1 gives about 865.6 by
  // 1182.2.
  static const double factors[6][2] = {{1.4143, 1.4141}, {1.0, 1.0}, {1.2286, 1.2256},
                                       {0.8667, 0.8687}, {1.0281, 1.0}, {0.4762, 0.4983}};
  // Codes past the table print on the base page.
  const double *f = paper >= 1 && paper <= 6 ? factors[paper - 1] : factors[1];
  double W, H;
  rotated_ = orientation != 1;
  if (!rotated_) {
    W = f[0] * 612;
    H = f[1] * 836;
  } else {
    W = f[1] * 836;
    H = f[0] * 612;
  }
  page_[0] = page_[1] = 0;
  page_[2] = W;
  page_[3] = H;
  // The print area, given in fractions of the page, shrinks to 85 percent about its own centre. A
  // full area on the base page gets left 0.075 * 612 = 45.9 and width 0.85 * 612 = 520.2.
  const double w2 = 0.85 * w, h2 = 0.85 * h;
  const double x2 = x + (w - w2) / 2, y2 = y + (h - h2) / 2;
  const double left = x2 * W, top = y2 * H, aw = w2 * W, ah = h2 * H;
  NxRectangle *D = list_->get_pos_desktop();
  // Also keeps the divisions below from dividing by zero.
  if (!D || !D->Width() || !D->Height()) {
    PSErrorSelect(kArgument, 0);
    return false;
  }
  matrix_[0] = aw / D->Width();
  matrix_[1] = ah / D->Height();
  matrix_[2] = left - D->X() * matrix_[0];
  // Desktop y grows downward and PostScript y upward, so upright pages measure from the top edge:
  // 836 - 62.7 = 773.3 for a full area and desktop y 0. After a turn by 90 degrees the sheet lies
  // at negative y, hence the plain minus.
  matrix_[3] = rotated_ ? -(top - D->Y() * matrix_[1]) : H - (top - D->Y() * matrix_[1]);
  box_[0] = left;
  box_[1] = H - (D->Height() * matrix_[1] + top);
  box_[2] = D->Width() * matrix_[0];
  box_[3] = D->Height() * matrix_[1];
  return true;
}

bool ZoPSCanvas::set_ps_page() {
  // Each page shows its own desktop rectangle: the matrix is made afresh.
  if (!PSFormAdjust()) return false;
  // Counted once the geometry has passed, so a refused page does not show up in the page total.
  ++pages_;
  pageOpen_ = true;
  std::string t = PSFormat("%%%%Page: %d\n\n", pages_);
  if (rotated_) t += "90 rotate\n";
  // The minus before the second scale turns the y axis over, so that veks can write desktop
  // coordinates.
  t += PSFormat("[%.4lf 0.0000 0.0000 -%.4lf %.4lf %.4lf] concat\n\n", matrix_[0], matrix_[1], matrix_[2], matrix_[3]);
  // PSCloseDraw writes the matching restore, which also lifts the clip set below. The rectangle is
  // in desktop units because the matrix is already in force.
  t += "save\n\n";
  // What lies beyond the page's own rectangle belongs to its neighbours.
  NxRectangle *D = list_->get_pos_desktop();
  t += PSFormat("%u %u %d %d R CR\n\n", D->Width(), D->Height(), D->X(), D->Y());
  return PSCheckWrite(t);
}

bool ZoPSCanvas::PSCloseDraw(bool document) {
  if (error_) return false;
  std::string t;
  // The showpage behind S resets the graphics state, so the next page's rotate and concat start
  // from the default matrix.
  if (pageOpen_) t += "restore S\n\n";
  pageOpen_ = false;
  if (document) {
    t += "%%Trailer\n\n";
    t += PSFormat("%%%%BoundingBox: %.4lf %.4lf %.4lf %.4lf\n\n", box_[0], box_[1], box_[0] + box_[2], box_[1] + box_[3]);
    t += PSFormat("%%%%Pages: %d", pages_);
  }
  // With no page open and no trailer wanted there is nothing to write, which counts as success.
  return t.empty() || PSCheckWrite(t);
}

// Closes the page; the next one begins when it is drawn, once the print
// run has moved the desktop rectangle on to it.
bool ZoPSCanvas::PSChangePage() {
  if (!PSCloseDraw(false)) return false;
  // The restore has undone the page's font, so the next text must select its font again.
  ClearFontCache();
  return true;
}

// Start 1 closes a page still open. Other values go on drawing into it, and a page is opened
// whenever none is. End 4 closes the page after drawing. Returns 0 once the job has failed.
char ZoPSCanvas::PrintControl(int from, int to, int start, int end) {
  if (error_) return 0;
  if (to < from) {
    NxReportError(2, NXERRORLEVEL_3, this, "ZoPSCanvas::PrintControl");
    PSErrorSelect(kArgument, 0);
    return 0;
  }
  if (start == 1 && pageOpen_ && !PSChangePage()) return 0;
  if (!pageOpen_) {
    if (!set_ps_page()) return 0;
    ClearFontCache();
  }
  // Veks that draw into a picture of their own on screen (the chart) draw
  // straight into the page while the desk top is in print mode.
  ZoDeskTop *desk = deskTop();
  const char wasMode = desk ? desk->print_mode() : 0;
  if (desk) desk->print_mode() = 2;
  // The first list present decides, even if it is empty: selection, then all veks, then the single
  // user vek. The lists are copied so that drawing may change them.
  if (ZoVekList *s = list_->get_select_list()) {
    std::vector<ZoSimpleVek *> veks;
    for (unsigned i = 0; i < s->length(); ++i) veks.push_back(s->at(int(i)));
    for (ZoSimpleVek *v : veks) v->print_draw();
  } else if (ZoVekList *a = list_->get_all_list()) {
    std::vector<ZoSimpleVek *> veks;
    for (unsigned i = 0; i < a->length(); ++i) veks.push_back(a->at(int(i)));
    for (ZoSimpleVek *v : veks) v->print_draw();
  } else if (ZoSimpleVek *v = list_->get_user_vek()) {
    ZoVekView *view = v->get_view();
    // The user vek prints even while hidden on screen: its mark is set for the drawing and then
    // put back.
    const char shown = view ? view->Shown() : 1;
    if (view) view->Shown() = 1;
    v->print_draw();
    if (view) view->Shown() = shown;
  }
  if (desk) desk->print_mode() = wasMode;
  if (end == 4) return PSChangePage() ? 1 : 0;
  return error_ ? 0 : 1;
}

// Returns 0 after any failure and 1 for length 0. A short write counts as an error and ends the
// job.
char ZoPSCanvas::PSCheckWrite(const char *data, int length) {
  if (error_ || !file_.isOpen()) return 0;
  if (length == -1) {
    NxReportError(2, NXERRORLEVEL_3, this, "ZoPSCanvas::PSCheckWrite()");
    PSErrorSelect(kArgument, 0);
    return 0;
  }
  pf::FileError err = pf::FileError::None;
  if (length > 0 && file_.write(data, std::size_t(length), &err) != length) {
    PSErrorSelect(kWrite, 0);
    return 0;
  }
  return 1;
}

// Returns 1 if the font is already current. On 0 the caller has to write the font selection,
// unless the arguments were out of range, which fails the job.
char ZoPSCanvas::PSCheckFont(unsigned number, int size, int style) {
  if (number > 24 || size < 0 || style < 0 || style > 3) {
    NxReportError(2, NXERRORLEVEL_3, this, "ZoPSCanvas::PSCheckFont()");
    PSErrorSelect(kArgument, 0);
    return 0;
  }
  const bool same = number == fontNumber_ && size == fontSize_ && style == fontStyle_;
  fontNumber_ = number;
  fontSize_ = size;
  fontStyle_ = style;
  return same ? 1 : 0;
}

// Size 0 matches no font of positive size, so the next such request counts as new.
void ZoPSCanvas::ClearFontCache() {
  fontNumber_ = 0;
  fontSize_ = 0;
  fontStyle_ = 0;
}

// The first error wins; later calls return at once. A quiet error with code 2 to 4 still ends the
// job but leaves no notice.
void ZoPSCanvas::PSErrorSelect(int code, char quiet) {
  if (error_) return;
  setCursor(mouse_, 1);
  lastError_ = code;
  if (code == kOpen) NxReportError(13005, NXERRORLEVEL_3, this, "ZoPSCanvas::CreateFile");
  if (code >= 2 && code <= 4 && quiet) lastError_ = 0;
  if (code < 1 || code > 5) NxReportError(2, NXERRORLEVEL_3, this, "ZoPSCanvas::PSErrorSelect");
  // Closed before removal, so that no half-written output stays behind.
  if (file_.isOpen()) file_.close();
  if (!path_.empty()) pf::removeFile(path_);
  // The drawing object stays until the job goes: a vek's display may still
  // hold it and go on drawing, which the failed job refuses.
  error_ = 1;
}

ZoPSDraw *ZoPSCanvas::CreateDrawing(NxDrawableObject *drawable) {
  if (!drawable) {
    NxReportError(2, NXERRORLEVEL_3, this, "ZoPSCanvas::CreateDrawing");
    PSErrorSelect(kArgument, 0);
    return nullptr;
  }
  if (error_) return nullptr;
  // Made for the first drawable that asks; later calls return the same object whatever they pass.
  // The job owns it until its destructor.
  if (!drawing_) drawing_ = new ZoPSDraw(drawable, this);
  return drawing_;
}

void ZoPSCanvas::notice(int code) {
  if (code == 0) return;
  ZONotice("ZoPSPrint", code == kOpen ? 3 : 1);
}

// Ends the job: a good file gets its trailer, is closed and stays on disk. Removal happens in
// PSErrorSelect, when one of the steps fails.
void ZoPSCanvas::DeleteFile() {
  if (error_) {
    notice(lastError_);
    return;
  }
  if (!PSCloseDraw(true)) {
    notice(lastError_);
    return;
  }
  if (file_.isOpen() && file_.close() != pf::FileError::None) {
    PSErrorSelect(kClose, 0);
    notice(lastError_);
    return;
  }
  // CreateFile let only type 2 through, so a 3 here was set during the job; the finished file is
  // then removed.
  if (settings_->get_type() == 3) {
    PSErrorSelect(kArgument, 0);
    notice(lastError_);
    return;
  }
  setCursor(mouse_, 1);
  NxMessage::Beep();
  const char *disp = NxGetEnvironment("Vekmosaicworks", "ZOPRINTDISP");
  // Exactly "No" in the setting suppresses the completion notice; an unset variable or another
  // spelling shows it.
  if (settings_->get_type() == 2 && !(disp && std::strcmp(disp, "No") == 0)) ZONotice("ZoPSPrint", 2);
}

// ---- one vek tree -------------------------------------------------------------

void ZoPSCanvas::PSPrintDraw(ZoSimpleVek *vek) {
  if (error_ || !vek || !vek->get_view()) return;
  ZoVekView *screen = vek->get_view();
  NxRectangle *r = screen->GetRegion();
  // A copy, so the print view does not work on the screen view's own rectangle.
  NxRectangle region(r->X(), r->Y(), r->Width(), r->Height());
  auto *p = dynamic_cast<ZoPSView *>(vek->create_printview(&region));
  if (!p) {
    PSErrorSelect(kArgument, 0);
    return;
  }
  // While the print view stands in as the vek's view, the vek's display draws into the file. Each
  // way out from here must put the screen view back before deleting it, or the vek would point at
  // a dead view.
  vek->view = p;
  clipSuperView_ = screen->GetSuperView();
  const bool copied = p->SetBorderWidth(screen->GetBorderWidth()) && p->SetBorderType(screen->GetBorderType()) &&
                      p->SetTransparentMode(screen->GetTransparentMode());
  // In black and white the background prints white, as on a device printer,
  // so that a vek filling its area in its background colour stays white.
  NxColor white(255, 255, 255);
  if (settings_ && settings_->get_color() == 1) p->SetBackground(&white);
  else if (NxColor *bg = screen->GetBackground()) p->SetBackground(bg);
  if (!copied) {
    vek->view = screen;
    delete p;
    PSErrorSelect(kArgument, 0);
    return;
  }
  const char marked = screen->Shown();
  // Both marks have to be set on the screen view for the vek to be drawn.
  if (static_cast<NxView *>(screen)->shown_ && screen->Shown()) {
    p->Shown() = 1;
    static_cast<NxView *>(p)->shown_ = 1;
    p->PSPrintDraw(p->GetRegion());
    p->Shown() = 0;
  }
  screen->Shown() = marked;
  vek->view = screen;
  delete p;
  // Children are visited even when the vek itself was not drawn; each is judged by its own view's
  // marks.
  if (ZoVekList *children = vek->get_children()) {
    std::vector<ZoSimpleVek *> list;
    for (unsigned i = 0; i < children->length(); ++i) list.push_back(children->at(int(i)));
    for (ZoSimpleVek *child : list) PSPrintDraw(child);
  }
}
