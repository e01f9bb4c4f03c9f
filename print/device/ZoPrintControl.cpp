/*
 * Prints a job as a series of calls to Print_Control, one page per call. The first call measures
 * the paper, puts up the cancel window and opens the document; later calls rely on the printer
 * context, scale and window it left behind. Each page goes from Print_Band to Print_Action, which
 * picks the user vek, the selection or the full list, while Print_Drawing renders a vek tree
 * through temporary print views. The file-level variables carry the job's state between the steps
 * and the cancel window's procedure. A cancel shows up as cancelState 2, which the steps test
 * after pumping messages.
 */
#include "print/device/ZoPrintControl.h"

#include "desktop/DesktopGlobals.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/base/text.h"
#include "platform/draw/dc.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "platform/print/printer.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "print/device/ZoPrintView.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxImage.h"
#include "wrapper/NxMain.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct ZoPrintControl::Record {
  double scaleX = 1;
  double scaleY = 1;
  ZoPrintInf *info;
  ZoPrintList *list;
  ZoDriverPrintInf *geometry;
  ZoPrintDraw *draw = new ZoPrintDraw;
  // Owned here and deleted by the destructor. Print_Control puts it in gc_ for the length of a
  // step, and ownGC holds the object's own context so that finishStep can put it back.
  NxGraphicContext *printerGC = new NxGraphicContext;
  NxGraphicContext *ownGC = nullptr;
  NxView *superView = nullptr;
  // What the last finished child found on its print parent: 1 it was shown, 2 it was hidden, 0
  // nothing to restore. Print_Drawing sets and consumes it; the print loops clear it between
  // top-level veks.
  int superVisibility = 0;
  char started = 0;
  double customWidth = 0;
  double customHeight = 0;
  std::string driverString;  // device, driver and port, each NUL-terminated
  pf::DevMode devmode;
  bool hasDevmode = false;
  NxRectangle scratch{10, 10, 10, 10};
};

namespace {

// The job-wide state: one job at a time.
int status = 0;
// Becomes 2 in cancelProc and goes back to 0 only in Print_Init, so after a cancel the later steps
// of the same job return at once.
int cancelState = 0;
char closed = 0;
int startValue = 0;
HWND cancelWindow = nullptr;
HWND cancelButton = nullptr;
std::string pageText, copiesText, titleText, buttonText, thirdText;
int pagePos = 0, copiesPos = 0, thirdPos = 0;
unsigned copies = 1;
char printerFont = 0;
char imageNoticeShown = 0;
char clippedOut = 0;
char verticalString = 0;

COLORREF colourOf(NxColor *c, COLORREF fallback) {
  unsigned short r = 0, g = 0, b = 0;
  if (!c || !c->GetRGB(&r, &g, &b)) return fallback;
  return pf::rgb(r, g, b);
}

ZoDeskTop *desk() { return dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow()); }
HWND mainWindow() {
  HWND w = NxGWrap::GetBaseWindowHandle();
  return w ? pf::topLevelWindow(w) : nullptr;
}

// Zero counts as success here, so a caller for which zero is a failure must turn it into -1 first,
// as Print_Band does.
int mapSpool(int r) {
  if (r >= 0) return ZoPrintControl::kSuccess;
  switch (r) {
    case -5: return ZoPrintControl::kOutOfMemory;
    case -4: return ZoPrintControl::kOutOfDisk;
    case -3: return ZoPrintControl::kUserAbort;
    case -2: return ZoPrintControl::kAppAbort;
    case -1: return ZoPrintControl::kSpoolGeneral;
    default: return ZoPrintControl::kSpoolOther;
  }
}

bool envIs(const char *key, const char *value) {
  const char *v = NxGetEnvironment("Vekmosaicworks", key);
  return v && std::strcmp(v, value) == 0;
}

std::string catalogue(const char *section, int n, const char *a1 = nullptr, const char *a2 = nullptr) {
  // The catalogue keeps its current message; the copy is ours.
  const char *text = a2 ? GetZOMessage(section, n, a1, a2) : a1 ? GetZOMessage(section, n, a1) : GetZOMessage(section, n);
  return text ? text : "";
}

// At most n bytes of the text, never half a double-byte character.
std::string cut(const std::string &s, std::size_t n) {
  // Advances by whole characters and stops before the one that would pass n. With n = 4, a single
  // byte followed by two double-byte characters gives i = 1, then 3; the next step would reach 5,
  // so 3 bytes are kept. A lead byte at the very end of the text counts as one byte.
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t step = pf::isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    if (i + step > n) break;
    i += step;
  }
  return s.substr(0, i);
}

int textWidth(HDC dc, const std::string &s) { return dc ? dc->textExtent(s.c_str(), int(s.size())).cx : 0; }

// Pumps the thread's messages while the job runs; false once the job's
// window state is closed.
int abortProc(HDC, int) {
  // After a cancel nothing more is pumped. The pumping is what lets a click on the cancel button
  // reach cancelProc during a page, so the print loops also call this directly, with a null device
  // context.
  if (cancelState != 2) pf::processPendingMessages();
  return closed ? 0 : 1;
}

// Without an owner the dialog is centred on the screen. The result is then pushed back inside the
// screen: on a screen 1024 wide, a 400-wide dialog over an owner at left 800 and 400 wide starts
// at x = 800, would end at 1200, and so moves to 624.
void centreOnOwner(HWND dialog, HWND owner) {
  if (!dialog) return;
  const pf::Rect d = pf::windowRect(dialog);
  const pf::Rect o = owner ? pf::windowRect(owner) : pf::Rect{0, 0, pf::screenSize().x, pf::screenSize().y};
  const pf::Point screen = pf::screenSize();
  int x = o.left + o.width() / 2 - d.width() / 2, y = o.top + o.height() / 2 - d.height() / 2;
  if (x < 1) x = 0;
  if (x + d.width() > screen.x) x = screen.x - d.width();
  if (y <= 0) y = 0;
  if (y + d.height() > screen.y) y = screen.y - d.height();
  pf::moveWindow(dialog, x, y, d.width(), d.height());
}

LRESULT cancelProc(HWND w, unsigned message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case pf::msg::Create: return 1;
    case pf::msg::Paint: {
      pf::PaintInfo info;
      if (HDC dc = pf::beginPaint(w, &info)) {
        dc->fillRect(pf::clientRect(w), pf::rgb(192, 192, 192));
        dc->setBkMode(pf::bk::Transparent);
        dc->setTextColor(0);
        dc->textOut(pagePos, 40, pageText.c_str(), int(pageText.size()));
        dc->textOut(copiesPos, 40, copiesText.c_str(), int(copiesText.size()));
        dc->textOut(thirdPos, 70, thirdText.c_str(), int(thirdText.size()));
        pf::endPaint(w, &info);
      }
      return 0;
    }
    // Close, the matching system command and any command message share one cancel path. The
    // message value stays Close after wParam is rewritten, hence the extra test below. The mask
    // ignores the low four bits, so 0xF063 matches as well as 0xF060.
    case pf::msg::Close: wParam = 0xF060; [[fallthrough]];
    case pf::msg::SysCommand:
      if (message != pf::msg::Close && (wParam & 0xFFF0) != 0xF060) break;
      [[fallthrough]];
    case pf::msg::Command:
      // This closes the modal bracket that Print_Init opened; Print_Close skips it when
      // cancelState is 2. The window pointers are cleared before the destroy so that no later step
      // draws into or destroys the window again.
      if (HWND m = mainWindow()) pf::enableWindow(m, true);
      SetModalOpen(0);
      cancelWindow = cancelButton = nullptr;
      pf::destroyWindow(w);
      cancelState = 2;
      return 0;
    default: break;
  }
  return pf::defWindowProc(w, message, wParam, lParam);
}

}  // namespace

int ZoPrintControl::GetStatus() { return status; }
int ZoPrintControl::GetCancelState() { return cancelState; }
HWND ZoPrintControl::GetCancelWindow() { return cancelWindow; }
char ZoPrintControl::GetPrintFontFlag() { return printerFont; }
char &ZoPrintControl::ImageNoticeShown() { return imageNoticeShown; }
char &ZoPrintControl::ClippedOut() { return clippedOut; }
char &ZoPrintControl::VerticalStringVek() { return verticalString; }

ZoPrintControl::ZoPrintControl(ZoPrintInf *info, ZoPrintList *list, ZoDriverPrintInf *geometry)
    : NxDrawableObject(0, 0, 1, 1) {
  // With any argument null no record is made, and the methods that can be called from outside test
  // rec_ before using it.
  if (!info || !list || !geometry) return;
  rec_ = new Record;
  rec_->info = info;
  rec_->list = list;
  rec_->geometry = geometry;
  rec_->ownGC = gc_;
  info->get_custom_paper(&rec_->customWidth, &rec_->customHeight);
  // The type is switched to 1 only while the string is read, then put back. The string is three
  // NUL-terminated parts in a row, so its length is measured through the last NUL: for "P", "D"
  // and "L", driver starts at 2, port at 4, and 6 bytes are copied.
  const char savedType = info->get_type();
  info->set_type(1);
  if (const char *s = info->get_string(); s && *s) {
    const char *driver = s + std::strlen(s) + 1;
    const char *port = driver + std::strlen(driver) + 1;
    rec_->driverString.assign(s, std::size_t(port + std::strlen(port) + 1 - s));
  }
  info->set_type(savedType);
  std::uint32_t size = 0;
  const void *mode = info->get_devmode(&size);
  rec_->hasDevmode = pf::devModeFromBytes(mode, size, &rec_->devmode);
  // Painting stays disabled until Print_AllRedraw enables it again, at the end of the job, on a
  // failure or in the destructor.
  NxDisablePaint(1);
  printerFont = envIs("ZOPRINTFONT", "Yes") ? 1 : 0;
}

ZoPrintControl::~ZoPrintControl() {
  Print_AllRedraw();
  imageNoticeShown = 0;
  if (rec_) {
    rec_->superView = nullptr;
    // gc_ must leave the printer context before that context is deleted, or it would be left
    // dangling.
    if (gc_ == rec_->printerGC) gc_ = rec_->ownGC;
    delete rec_->printerGC;
    delete rec_->draw;
    delete rec_;
  }
  printerFont = 0;
  startValue = 0;
}

NxGraphicContext *ZoPrintControl::GetPrintContext() { return rec_ ? rec_->printerGC : nullptr; }
ZoPrintDraw *ZoPrintControl::GetPrintDraw() { return rec_ ? rec_->draw : nullptr; }
NxView *ZoPrintControl::GetPrintSuperView() { return rec_ ? rec_->superView : nullptr; }
void ZoPrintControl::SetPrintSuperView(NxView *view) {
  if (rec_) rec_->superView = view;
}

HDC ZoPrintControl::GetDevice(int *kind) {
  if (kind) *kind = 1;
  if (!rec_) return nullptr;
  const std::string &s = rec_->driverString;
  // The job's own printer is used only when both its device mode and its device name are present;
  // otherwise the default printer is set up from its profile. Either way the caller gets a new
  // device context, or null when no printer can be worked out.
  if (rec_->hasDevmode && !s.empty() && s[0]) {
    const char *device = s.c_str();
    const char *driver = device + std::strlen(device) + 1;
    const char *port = driver + std::strlen(driver) + 1;
    return pf::createPrinterDC(driver, device, port, &rec_->devmode);
  }
  const std::string profile = pf::defaultPrinterProfile();
  if (profile.empty()) return nullptr;
  // The profile reads device, driver, port. For "Laser,drv,LPT1" the commas are at 5 and 9, giving
  // "Laser", "drv" and "LPT1". A profile with fewer than two commas is refused, and further commas
  // stay in the port.
  const std::size_t a = profile.find(',');
  const std::size_t b = a == std::string::npos ? a : profile.find(',', a + 1);
  if (b == std::string::npos) return nullptr;
  const std::string device = profile.substr(0, a), driver = profile.substr(a + 1, b - a - 1),
                    port = profile.substr(b + 1);
  pf::DevMode mode;
  if (pf::documentProperties(driver == "PDF" ? "PDF" : device.c_str(), &mode, nullptr) < 0) return nullptr;
  char paper = 2, orientation = 1;
  rec_->info->get_paper(&paper, &orientation);
  // The codes follow the same order as the size table in Print_Point. A code outside 1 to 5 leaves
  // the paper size that the printer's defaults supplied.
  switch (paper) {
    case 1: mode.paperSize = pf::paper::A3; break;
    case 2: mode.paperSize = pf::paper::A4; break;
    case 3: mode.paperSize = pf::paper::B4; break;
    case 4: mode.paperSize = pf::paper::B5; break;
    case 5: mode.paperSize = pf::paper::Letter; break;
    default: break;
  }
  mode.orientation = orientation == 1 ? pf::orient::Portrait : pf::orient::Landscape;
  mode.paperLength = mode.paperWidth = 0;
  return pf::createPrinterDC(driver.c_str(), device.c_str(), port.c_str(), &mode);
}

// ---- one step ---------------------------------------------------------------

void ZoPrintControl::finishStep() {
  if (rec_) {
    rec_->geometry->set_print_average(1.0, 1.0);
    if (gc_ == rec_->printerGC) gc_ = rec_->ownGC;
  }
  NxImageSetPrint(0);
  if (ZoDeskTop *d = desk()) d->print_mode() = 0;
}

char ZoPrintControl::fail() {
  // The code is held across Print_Close so that closing cannot replace it. Closing comes before
  // the notice, so the cancel window is gone and the main window enabled again when the user reads
  // it.
  const int s = status;
  Print_Close();
  status = s;
  Print_Error(s);
  Print_AllRedraw();
  finishStep();
  return 0;
}

// A start of 1 opens the job and an end of 4 leaves it open for another page. A three-page job
// could thus be called with (1, 4), (0, 4) and (0, 3). The from and to values only fill the page
// text of the cancel window. Returns 1 for a page that succeeded, 0 for a failure or cancel.
char ZoPrintControl::Print_Control(int start, int end, int from, int to) {
  status = 0;
  if (!rec_) {
    ZONotice("ZoPrintInf", 1);
    return 0;
  }
  // A cancelled job prints nothing more.
  if (start != 1 && cancelState == 2) return 0;
  if (rec_->driverString.empty() || !rec_->driverString[0]) {
    if (pf::defaultPrinterProfile().empty()) {
      ZONotice("ZoPrint", 1);
      return 0;
    }
  }
  if (!rec_->printerGC) {
    Print_AllRedraw();
    return 0;
  }
  ZoDeskTop *d = desk();
  double bx = 0, by = 0, bw = 0, bh = 0;
  rec_->list->get_pos_print(&bx, &by, &bw, &bh);
  if (bx == 0 && by == 0 && bw == 0 && bh == 0) {
    Print_AllRedraw();
    return 0;
  }
  gc_ = rec_->printerGC;
  if (d) d->print_mode() = 1;
  startValue = start;
  // Veks waiting to be deleted are freed before any output. The flag marks the deletion as running
  // and keeps this block from being entered again meanwhile. Each vek leaves the list before it is
  // deleted, which is also what lets the loop end.
  if (d && !IsVekDeletingFlag()) {
    if (ZoVekList *pending = d->getDeleteBuffer(); pending && pending->length()) {
      IsVekDeletingFlag() = 1;
      while (ZoSimpleVek *v = pending->head()) {
        pending->remove(v);
        v->kill_vek();
        delete v;
      }
      IsVekDeletingFlag() = 0;
    }
  }
  // Must come before set_print_average, because it computes the scale used there. Later pages
  // reuse the scale kept in the record, since finishStep has reset the geometry to 1.0.
  if (start == 1) {
    status = Print_Point();
    if (status != kSuccess) return fail();
  }
  rec_->geometry->set_print_average(rec_->scaleX, rec_->scaleY);
  if (!envIs("ZOPRINTDISP", "No")) {
    status = Print_CreateWindow(from, to, start);
    if (status != kSuccess) return fail();
  }
  if (start == 1) {
    status = Print_Init();
    if (status != kSuccess) return fail();
    status = Print_Start(1);
    if (status < 0) status = mapSpool(status);
    if (status != kSuccess && status != kLaterStep) return fail();
  }
  status = Print_Band();
  // A cancel is not an error: it goes on to Print_End, which aborts the document, and the status
  // is set to kCancelled again at the end because Print_End overwrites it.
  if (status != kSuccess && status != kCancelled) return fail();
  if (end != 4 || cancelState == 2) {
    status = Print_End(end);
    if (status != kSuccess) return fail();
    Print_Close();
    Print_AllRedraw();
  }
  finishStep();
  if (cancelState == 2) {
    status = kCancelled;
    return 0;
  }
  return status == kSuccess ? 1 : 0;
}

int ZoPrintControl::Print_Point() {
  char paper = 2, orientation = 1;
  rec_->info->get_paper(&paper, &orientation);
  double x = 0, y = 0, w = 0, h = 0;
  rec_->list->get_pos_print(&x, &y, &w, &h);
  NxRectangle *D = rec_->list->get_pos_desktop();
  NxGraphicContext *gc = rec_->printerGC;
  if (!gc) return kNoContext;
  // This drawing session serves only to query the device. It is closed on each path out once it
  // has opened, and Print_Init opens the one that lasts for the job.
  if (!gc->beginDraw(this)) return kBeginDraw;
  HDC dc = gc->device_;
  const int dpiX = pf::getDeviceCaps(dc, pf::caps::LogPixelsX), dpiY = pf::getDeviceCaps(dc, pf::caps::LogPixelsY);
  pf::Point offset;
  if (pf::printingOffset(dc, &offset) <= 0) {
    gc->endDraw();
    return kOffset;
  }
  static const double sizes[5][2] = {{297, 420}, {210, 297}, {257, 364}, {182, 257}, {216, 279}};
  double pw, ph;
  if (paper >= 1 && paper <= 5) {
    pw = sizes[paper - 1][0];
    ph = sizes[paper - 1][1];
  } else {
    pw = rec_->customWidth;
    ph = rec_->customHeight;
  }
  // The swap applies to the paper's own size. The device page used as a fallback comes afterwards
  // and is not swapped. For example, 2480 pixels at 300 dpi give 2480 * 25.4 / 300, about 210 mm.
  if (orientation != 1) std::swap(pw, ph);
  // A paper without a size takes the device's page, in millimetres.
  if (!(pw > 0) || !(ph > 0)) {
    pw = dpiX > 0 ? pf::getDeviceCaps(dc, pf::caps::HorzRes) * 25.4 / dpiX : 0;
    ph = dpiY > 0 ? pf::getDeviceCaps(dc, pf::caps::VertRes) * 25.4 / dpiY : 0;
  }
  // The list gives position and size as fractions of the paper, which become device pixels by way
  // of millimetres. On portrait A4 at 300 dpi, mmX is about 11.811, so w = 0.5 gives 11.811 * 105
  // + 0.5, about 1240.66. Over a desktop region 620 wide, scaleX is then about 2.0. Left and top
  // also lose the printing offset, except on custom paper.
  const double mmX = dpiX * 0.03937007874015748, mmY = dpiY * 0.03937007874015748;
  const bool custom = paper == 6;
  const double left = mmX * (x * pw) - (custom ? 0 : offset.x) + 0.5;
  const double top = mmY * (y * ph) - (custom ? 0 : offset.y) + 0.5;
  const double width = mmX * (w * pw) + 0.5;
  const double height = mmY * (h * ph) + 0.5;
  if (ZoDeskTop *d = desk()) d->set_drvprtinf(rec_->geometry);
  rec_->geometry->set_print_point(left, top, width, height);
  rec_->scaleX = D && D->Width() ? width / D->Width() : 1.0;
  rec_->scaleY = D && D->Height() ? height / D->Height() : 1.0;
  gc->endDraw();
  return kSuccess;
}

int ZoPrintControl::Print_Init() {
  closed = 0;
  cancelState = 0;
  NxGraphicContext *gc = rec_->printerGC;
  if (!gc) return kNoContext;
  if (!gc->beginDraw(this)) return kBeginDraw;
  // Set as soon as drawing has begun, so that a failure further down still makes Print_Close
  // enable the main window, close the modal state and end the drawing.
  rec_->started = 1;
  if (ZoDeskTop *d = desk()) d->print_mode() = 1;
  if (HWND m = mainWindow()) pf::enableWindow(m, false);
  SetModalOpen(1);
  HDC dc = gc->device_;
  if (pf::setAbortProc(dc, abortProc) <= 0) return kAbortProc;
  copies = rec_->info->get_number_of_copy();
  pf::setCopyCount(dc, int(std::max(1u, copies)));
  return kSuccess;
}

int ZoPrintControl::Print_Start(int start) {
  NxGraphicContext *gc = rec_->printerGC;
  if (!gc) return kNoContext;
  if (!gc->device_) return kNoDevice;
  if (start != 1) return kLaterStep;
  const int r = pf::startDoc(gc->device_, "Vekmosaicworks", nullptr);
  // A failure is returned as the driver gave it; Print_Control translates negative values with
  // mapSpool.
  return r > 0 ? kSuccess : r;
}

int ZoPrintControl::Print_Band() {
  NxGraphicContext *gc = rec_->printerGC;
  if (!gc) return kNoContext;
  HDC dc = gc->device_;
  if (!dc) return kNoDevice;
  int r = pf::startPage(dc);
  if (r <= 0) return mapSpool(r < 0 ? r : -1);
  const int action = Print_Action();
  // Picks up a cancel made while the page was being drawn. A cancelled page is not ended here,
  // since the whole document is about to be aborted.
  abortProc(dc, 0);
  if (cancelState == 2) return kCancelled;
  if (action != kSuccess) return action;
  r = pf::endPage(dc);
  return r > 0 ? kSuccess : mapSpool(r < 0 ? r : -1);
}

int ZoPrintControl::Print_Action() {
  if (rec_->list->get_user_list()) return Special_Print();
  if (ZoVekList *s = rec_->list->get_select_list(); s && s->length()) return Select_Print();
  if (ZoVekList *a = rec_->list->get_all_list(); a && a->length()) return UnSelect_Print();
  ZONotice("ZoPrint", 2);
  return 0;
}

int ZoPrintControl::Special_Print() {
  abortProc(nullptr, 0);
  if (cancelState == 2) {
    ChangeUnSelectVek();
    return kCancelled;
  }
  ZoSimpleVek *vek = rec_->list->get_user_vek();
  if (vek && vek->get_view()) {
    // PrintOperation leaves the view marked as shown, so a view that was hidden before has to be
    // hidden again.
    const char hidden = !static_cast<NxView *>(vek->get_view())->shown_;
    PrintOperation(vek);
    if (hidden) static_cast<NxView *>(vek->get_view())->shown_ = 0;
  }
  rec_->superVisibility = 0;
  ChangeUnSelectVek();
  return cancelState == 2 ? kCancelled : kSuccess;
}

int ZoPrintControl::Select_Print() {
  ZoVekList *s = rec_->list->get_select_list();
  // A copy: deselecting takes veks out of the selection.
  std::vector<ZoSimpleVek *> veks;
  for (unsigned i = 0; i < s->length(); ++i) veks.push_back(s->at(int(i)));
  for (ZoSimpleVek *vek : veks) {
    abortProc(nullptr, 0);
    if (cancelState == 2) break;
    PrintOperation(vek);
    rec_->superVisibility = 0;
    if (cancelState == 2) break;
  }
  // Only a cancel needs ChangeUnSelectVek: on the normal path PrintOperation has already
  // deselected each vek.
  if (cancelState == 2) {
    ChangeUnSelectVek();
    return kCancelled;
  }
  return kSuccess;
}

int ZoPrintControl::UnSelect_Print() {
  ZoVekList *a = rec_->list->get_all_list();
  for (unsigned i = 0; i < a->length(); ++i) {
    abortProc(nullptr, 0);
    if (cancelState == 2) break;
    if (ZoSimpleVek *vek = a->at(int(i))) vek->print_draw();
    rec_->superVisibility = 0;
    if (cancelState == 2) break;
  }
  if (cancelState == 2) {
    ChangeUnSelectVek();
    return kCancelled;
  }
  return kSuccess;
}

void ZoPrintControl::PrintOperation(ZoSimpleVek *vek) {
  ZoSimpleVek *parent = vek->parent;
  ZoVekView *view = vek->get_view();
  NxView *superView = view ? view->super_ : nullptr;
  // The vek is cut off from its parent on both the vek and the view side while it prints, so that
  // it is treated as a root, and both links are restored afterwards. The view is marked hidden
  // just for the deselect and shown for the printing.
  if (parent) {
    vek->parent = nullptr;
    if (view) view->super_ = nullptr;
  }
  if (view) static_cast<NxView *>(view)->shown_ = 0;
  vek->deselect();
  if (view) static_cast<NxView *>(view)->shown_ = 1;
  vek->print_draw();
  if (parent) {
    vek->parent = parent;
    if (view) view->super_ = superView;
  }
}

void ZoPrintControl::ChangeUnSelectVek() {
  if (ZoVekList *s = rec_->list->get_select_list(); s && s->length()) {
    std::vector<ZoSimpleVek *> veks;
    for (unsigned i = 0; i < s->length(); ++i) veks.push_back(s->at(int(i)));
    for (ZoSimpleVek *v : veks) v->deselect();
  } else if (ZoSimpleVek *v = rec_->list->get_user_vek()) {
    v->deselect();
  }
}

int ZoPrintControl::Print_End(int end) {
  if (end == 3 || cancelState == 2)
    if (ZoDeskTop *d = desk()) d->print_mode() = 0;
  NxGraphicContext *gc = rec_->printerGC;
  if (!gc) return kNoContext;
  if (!gc->device_) return kNoDevice;
  // The cancelled document is discarded, otherwise it is finished; Print_Close must follow,
  // because the device is still open here.
  if (cancelState == 2) return pf::abortDoc(gc->device_) > 0 ? kSuccess : kAbortDoc;
  return pf::endDoc(gc->device_) > 0 ? kSuccess : kEndDoc;
}

int ZoPrintControl::Print_Close() {
  // From here on abortProc answers 0. The method may run when the job never started or was closed
  // before: started and cancelWindow guard each part, and both are cleared once handled.
  closed = 1;
  // The modal bracket is closed once, by the cancel window when the user
  // cancelled, else here; and only when the job start opened it.
  if (rec_ && rec_->started && cancelState != 2) {
    if (HWND m = mainWindow()) pf::enableWindow(m, true);
    SetModalOpen(0);
  }
  if (cancelWindow) {
    HWND w = cancelWindow;
    cancelWindow = cancelButton = nullptr;
    pf::destroyWindow(w);
  }
  if (ZoDeskTop *d = desk()) d->print_mode() = 0;
  if (!rec_ || !rec_->printerGC) return kNoContext;
  if (rec_->started) {
    rec_->started = 0;
    if (rec_->printerGC->device_) rec_->printerGC->endDraw();
  }
  return kSuccess;
}

void ZoPrintControl::Print_AllRedraw() {
  NxImageSetPrint(0);
  // Lifts the paint ban set by the constructor, then invalidates the whole base window so that
  // anything held back meanwhile is painted.
  NxDisablePaint(0);
  if (HWND w = NxGWrap::GetBaseWindowHandle()) pf::invalidateRect(w, nullptr, true);
}

void ZoPrintControl::Print_Error(int s) {
  switch (s) {
    case kSpoolGeneral: ZONotice("ZoPrintInf", 15); break;
    case kOutOfDisk:
    case kOutOfMemory: {
      const std::string arg = catalogue("PrintCtrl", s == kOutOfDisk ? 6 : 7);
      if (!arg.empty()) ZONotice("ZoPrint", 3, arg.c_str());
      break;
    }
    case kAppAbort: ZONotice("ZoPrint", 4); break;
    // The user's own abort needs no notice. The out-of-disk and out-of-memory cases take their
    // wording from the catalogue and stay silent when it has none.
    case kUserAbort: break;
    default: ZONotice("ZoPrintInf", 1); break;
  }
}

int ZoPrintControl::Print_CreateWindow(int from, int to, int start) {
  char a[16], b[16];
  std::snprintf(a, sizeof a, "%d", from);
  std::snprintf(b, sizeof b, "%d", to);
  pageText = cut(catalogue("PrintCtrl", 1, a, b), 29);
  // Later pages only repaint the text line of the existing window. The grey strip spans the full
  // 400 pixels and so wipes the copies text too, which is why that is drawn again at its old
  // position.
  if (start != 1) {
    if (!cancelWindow) return kWindow;
    HDC dc = pf::getDC(cancelWindow);
    if (!dc) return kWindow;
    const pf::Size ext = dc->textExtent(pageText.c_str(), int(pageText.size()));
    // The new page text replaces the old one over the window's grey.
    dc->fillRect(pf::Rect{0, 40, 400, 40 + ext.cy}, pf::rgb(192, 192, 192));
    dc->setBkMode(pf::bk::Transparent);
    dc->setTextColor(0);
    pagePos = 110 - ext.cx / 2;
    dc->textOut(pagePos, 40, pageText.c_str(), int(pageText.size()));
    dc->textOut(copiesPos, 40, copiesText.c_str(), int(copiesText.size()));
    pf::releaseDC(cancelWindow, dc);
    return kSuccess;
  }
  titleText = cut(catalogue("PrintCtrl", 2), 19);
  buttonText = cut(catalogue("PrintCtrl", 3), 9);
  thirdText = cut(catalogue("PrintCtrl", 4), 39);
  char n[16];
  std::snprintf(n, sizeof n, "%u", rec_->info->get_number_of_copy());
  copiesText = cut(catalogue("PrintCtrl", 5, n), 19);
  if (cancelWindow) {
    HWND w = cancelWindow;
    cancelWindow = cancelButton = nullptr;
    pf::destroyWindow(w);
  }
  const pf::Point screen = pf::screenSize();
  pf::WindowSpec spec;
  spec.title = titleText;
  spec.width = 400;
  spec.height = 190;
  spec.x = screen.x / 2 - 200;
  spec.y = screen.y / 2 - 95;
  // Owned by the main window in place only: the platform would disable a
  // window it holds when the job disables the main window.
  spec.proc = cancelProc;
  cancelWindow = pf::createWindow(spec);
  if (!cancelWindow) return kWindow;
  if (HDC dc = pf::getDC(cancelWindow)) {
    // Centres the three texts on x = 110, 200 and 310: a page text 80 wide starts at 70. This has
    // to happen before the window is shown, because the paint handler reads these positions.
    pagePos = 110 - textWidth(dc, pageText) / 2;
    thirdPos = 200 - textWidth(dc, thirdText) / 2;
    copiesPos = 310 - textWidth(dc, copiesText) / 2;
    pf::releaseDC(cancelWindow, dc);
  }
  centreOnOwner(cancelWindow, mainWindow());
  pf::showWindow(cancelWindow, pf::sw::Show);
  pf::updateWindow(cancelWindow);
  cancelButton = pf::createButton(cancelWindow, buttonText.c_str(), 130, 120, 140, 40, 2);
  if (!cancelButton) {
    HWND w = cancelWindow;
    cancelWindow = nullptr;
    pf::destroyWindow(w);
    return kWindow;
  }
  return kSuccess;
}

// ---- one vek tree -------------------------------------------------------------

char ZoPrintControl::Print_Drawing(ZoSimpleVek *vek) {
  if (!rec_ || !vek || !vek->get_view()) return 0;
  char result = 1;
  ZoVekView *screen = vek->get_view();
  NxRectangle *r = screen->GetRegion();
  NxRectangle region(r->X(), r->Y(), r->Width(), r->Height());
  const COLORREF bg = colourOf(screen->GetBackground(), pf::rgb(255, 255, 255));
  const COLORREF fg = colourOf(vek->get_foreground(), 0);

  // The print view takes the place of the screen view in the vek until the tree is drawn. Nothing
  // has been changed yet when the creation fails, so returning here leaves the vek as it was.
  auto *p = dynamic_cast<ZoPrintView *>(vek->create_printview(&region));
  if (!p) {
    ZONotice("ZoPrintInf", 2);
    return 0;
  }
  p->Peel();
  vek->view = p;

  const char mode = rec_->info->get_color();
  COLORREF pbg = bg, pfg = fg;
  // Mode 1 forces a white background, mode 2 turns the background into its grey value, so a grey
  // of 128 becomes (128, 128, 128), and other modes keep the screen colour.
  if (mode == 1) {
    pbg = pf::rgb(255, 255, 255);
    pfg = 0;
  } else if (mode == 2) {
    const int gb = rec_->geometry->get_print_grey(int(pf::red(bg)), int(pf::green(bg)), int(pf::blue(bg)));
    const int gf = rec_->geometry->get_print_grey(int(pf::red(fg)), int(pf::green(fg)), int(pf::blue(fg)));
    pbg = pf::rgb(unsigned(gb), unsigned(gb), unsigned(gb));
    pfg = pf::rgb(unsigned(gf), unsigned(gf), unsigned(gf));
  }
  (void)pfg;  // the drawing converts each primitive's colour by the same mode
  NxColor background(pf::red(pbg), pf::green(pbg), pf::blue(pbg));
  p->SetBackground(&background);

  p->SetTransparentMode(screen->GetTransparentMode());
  p->SetBorderWidth(screen->GetBorderWidth());
  p->SetBorderType(screen->GetBorderType());
  static_cast<NxView *>(p)->shown_ = static_cast<NxView *>(screen)->shown_;
  p->Shown() = screen->Shown();

  // Hooks the view under the print view of the enclosing vek. A sibling finished earlier left that
  // parent hidden, so its recorded state is put back first: after 1 the parent is shown again,
  // after 2 it stays hidden.
  if (screen->super_) {
    p->super_ = rec_->superView;
    if (rec_->superView && (rec_->superVisibility == 1 || rec_->superVisibility == 2)) {
      static_cast<ZoVekView *>(rec_->superView)->Shown() = rec_->superVisibility == 1 ? 1 : 0;
      rec_->superVisibility = 0;
    }
  }
  // Set only after this view has taken the old superView as its own parent; the children drawn
  // below then attach to this view.
  if (vek->get_children() && vek->get_children()->length()) rec_->superView = p;

  const int type = screen->GetBorderType();
  // Mode 1 drops the border here and on a shown print parent. Otherwise only types 1 and 2 pass,
  // so type 3 would become 0.
  if (mode == 1) {
    p->setBorderType(0);
    if (auto *sv = dynamic_cast<ZoPrintView *>(p->super_); sv && sv->Shown()) sv->setBorderType(0);
  } else {
    p->setBorderType(type == 1 || type == 2 ? type : 0);
  }

  if ((!vek->get_parent() && vek->isIconified()) || (vek->get_parent() && vek->get_parent()->isIconified()))
    NxImageSetPrint(0);

  // A view that is hidden, or whose print parent is, draws nothing itself, but its children are
  // still visited.
  if (p->IsVisible() && p->Shown() && (!p->super_ || static_cast<ZoVekView *>(p->super_)->Shown())) {
    NxGraphicContext *gc = p->GetGraphicContext();
    if (gc && gc->beginDraw(p)) {
      p->WindowDraw(p->GetRegion());
      gc->endDraw();
    }
  }

  if (ZoVekList *children = vek->get_children()) {
    std::vector<ZoSimpleVek *> list;
    for (unsigned i = 0; i < children->length(); ++i) list.push_back(children->at(int(i)));
    for (ZoSimpleVek *child : list) result = Print_Drawing(child);
  }
  clippedOut = 0;
  // Unwinds in order: the parent becomes the current super view again, the vek gets its screen
  // view back, and the parent is hidden with its former state recorded for the next sibling. The
  // print view is unhooked before it is deleted, so neither the vek nor superView refers to it
  // afterwards.
  rec_->superView = p->super_;
  vek->view = screen;
  if (p->super_) {
    const char was = static_cast<ZoVekView *>(p->super_)->Shown();
    static_cast<ZoVekView *>(p->super_)->Shown() = 0;
    p->super_ = nullptr;
    rec_->superVisibility = was ? 1 : 2;
  }
  static_cast<NxView *>(p)->shown_ = 0;
  delete p;
  return result;
}
