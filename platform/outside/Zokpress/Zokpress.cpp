/*
 * Holds print settings and print lists, lets the user edit them in two Qt dialogs, and prints the
 * chosen veks over one or more sheets. A usual job starts in ZoPrintProc, which opens the print
 * window on the desk top's settings and a new list, then hands both to ZoPrintExec. The run works
 * out the printed desktop area and the grid of pages, and moves the list's desktop rectangle from
 * page to page while a device job or a PostScript canvas is attached to the desk top. Driver
 * details work only while the settings' type is 1, so code that needs them has to set that type
 * first.
 */
#include "platform/outside/Zokpress/Zokpress.h"

#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/file/pathmap.h"
#include "platform/print/printer.h"
#include "platform/qt/qtstring.h"
#include "kernel/services/ZoMain.h"
#include "print/device/ZoPrintView.h"
#include "print/postscript/ZoPSView.h"
#include "wrapper/NxMouse.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Least size of the setting strings, whose buffers the getters hand out directly.
constexpr std::size_t kStringRoom = 260;

// Returns a zero-filled buffer that the caller frees with delete[]. A cut of 0 means no limit.
// With a cut of 259, a text of 300 characters keeps its first 259 and the last byte of the 260
// stays as the terminator; null text gives an empty string.
char *stringBuffer(const char *text, std::size_t cut) {
  std::size_t n = text ? std::strlen(text) : 0;
  if (cut && n > cut) n = cut;
  char *b = new char[std::max(kStringRoom, n + 1)]();
  if (text) std::memcpy(b, text, n);
  return b;
}

// Null becomes an empty string, not null. The copy comes from new[], as ZoFreePrintDriver expects.
char *copyText(const char *text) {
  const std::size_t n = text ? std::strlen(text) : 0;
  char *c = new char[n + 1];
  if (text) std::memcpy(c, text, n);
  c[n] = 0;
  return c;
}

// Null when there is no base window or it is of another class, so callers test the result.
ZoDeskTop *deskTop() { return dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow()); }

QDialogButtonBox *okCancel(QDialog *dialog) {
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// Portrait paper sizes in millimetres by paper code.
bool paperMillimetres(const ZoPrintInf *info, double *w, double *h) {
  char paper = 0, orientation = 0;
  info->get_paper(&paper, &orientation);
  // Row paper - 1 holds the size, so code 2 reads {210, 297}.
  static const double sizes[5][2] = {{297, 420}, {210, 297}, {257, 364}, {182, 257}, {216, 279}};
  if (paper >= 1 && paper <= 5) {
    *w = sizes[paper - 1][0];
    *h = sizes[paper - 1][1];
  } else {
    // Codes outside 1 to 5 take the custom size, which is 0 by 0 until one has been set.
    info->get_custom_paper(w, h);
  }
  // The swap covers custom sizes too: A4 in landscape comes out as 297 by 210.
  if (orientation != 1) std::swap(*w, *h);
  // False tells the caller that there is no usable size; print_execute then falls back to A4
  // portrait.
  return *w > 0 && *h > 0;
}

// A custom paper also ends up as A4 here; for codes from 6 on, syncDevMode adds the real width and
// length.
std::int16_t devPaper(char paper) {
  switch (paper) {
    case 1: return pf::paper::A3;
    case 3: return pf::paper::B4;
    case 4: return pf::paper::B5;
    case 5: return pf::paper::Letter;
    default: return pf::paper::A4;
  }
}

// The stored device mode follows the paper, orientation and copies of the
// settings, so that a job on it prints what the settings say.
void syncDevMode(ZoPrintInf *info) {
  ZoPrint_Driver d;
  // On failure get_print_driver has already released what it allocated, so there is nothing to
  // free on this path.
  if (!info->get_print_driver(&d)) return;
  pf::DevMode m;
  if (pf::devModeFromBytes(d.devmode, d.devmode_size, &m)) {
    char paper = 0, orientation = 0;
    info->get_paper(&paper, &orientation);
    m.paperSize = devPaper(paper);
    m.orientation = orientation == 1 ? pf::orient::Portrait : pf::orient::Landscape;
    // Clears the size left by an earlier custom paper, so that a standard paper is not overridden
    // by it.
    m.paperLength = m.paperWidth = 0;
    if (paper >= 6) {
      double w = 0, h = 0;
      info->get_custom_paper(&w, &h);
      // The device mode counts in tenths of a millimetre: 210 mm is stored as 2100. The page-setup
      // window stops at 2000 mm, so its largest value, 20000, fits in 16 bits.
      m.paperWidth = std::int16_t(std::lround(w * 10));
      m.paperLength = std::int16_t(std::lround(h * 10));
    }
    // The cap matches the print window's upper limit and keeps the count within 16 bits.
    m.copies = std::int16_t(std::min(info->get_number_of_copy(), 999u));
    // Writes over the buffer that get_print_driver sized for a serialised mode; set_print_driver
    // then passes it through the driver and stores the result.
    pf::devModeToBytes(m, static_cast<unsigned char *>(d.devmode));
    info->set_print_driver(&d);
  }
  ZoFreePrintDriver(&d);
}

}  // namespace

// All four blocks must come from new[]. The record is reset to nulls afterwards, so freeing it a
// second time does nothing.
void ZoFreePrintDriver(ZoPrint_Driver *d) {
  if (!d) return;
  delete[] d->device;
  delete[] d->driver;
  delete[] d->port;
  delete[] static_cast<unsigned char *>(d->devmode);
  *d = ZoPrint_Driver{};
}

// ---- print settings ------------------------------------------------------------

ZoPrintInf::ZoPrintInf(char *print_string)
    : printString_(stringBuffer(print_string, kStringRoom - 1)),
      owner_(this),
      driverString_(stringBuffer(nullptr, 0)),
      text_(new ZoPrintTextState) {}

ZoPrintInf::~ZoPrintInf() {
  // The rectangle is owned through a plain pointer, so it has to go before the state that holds
  // it.
  if (text_) delete text_->rect;
  delete text_;
  delete[] printString_;
  delete[] driverString_;
  delete[] static_cast<unsigned char *>(devmode_);
  if (pageImpl_ == 1) ZoPrintPage::delete_impl();
}

char ZoPrintInf::get_type() const { return type_; }
// The type also gates other calls: get_print_driver, set_print_driver and set_string_info answer 0
// unless it is 1, and get_print_string answers null when it is 1.
char ZoPrintInf::set_type(char type) {
  type_ = type;
  return 1;
}
void ZoPrintInf::get_paper(char *paper, char *orientation) const {
  if (paper) *paper = paper_;
  if (orientation) *orientation = orientation_;
}
char ZoPrintInf::set_paper(char paper, char orientation) {
  paper_ = paper;
  orientation_ = orientation;
  return 1;
}
char ZoPrintInf::get_color() const { return color_; }
char ZoPrintInf::set_color(char color) {
  color_ = color;
  return 1;
}
unsigned ZoPrintInf::get_number_of_copy() const { return copies_; }
char ZoPrintInf::set_number_of_copy(unsigned copies) {
  copies_ = copies;
  return 1;
}
char ZoPrintInf::get_margin(int *unit, double *m1, double *m2, double *m3, double *m4) const {
  if (unit) *unit = marginUnit_;
  // Any output pointer may be null. The order is left, top, right, bottom, as the page-setup
  // window labels them and print_execute subtracts them.
  double *out[4] = {m1, m2, m3, m4};
  for (int i = 0; i < 4; ++i)
    if (out[i]) *out[i] = margins_[i];
  return 1;
}
char ZoPrintInf::set_margin(int unit, double m1, double m2, double m3, double m4) {
  marginUnit_ = unit;
  margins_[0] = m1;
  margins_[1] = m2;
  margins_[2] = m3;
  margins_[3] = m4;
  return 1;
}

// The caller gets the internal buffer, not a copy; it is valid until the next set_print_string or
// the end of the settings.
char *ZoPrintInf::get_print_string() const { return type_ == 1 ? nullptr : printString_; }

char ZoPrintInf::set_print_string(char *name) {
  if (!name) return 0;
  // The copy is made before the old buffer is deleted, so the name may be the current print string
  // itself.
  char *copy = stringBuffer(name, 0);
  delete[] printString_;
  printString_ = copy;
  return 1;
}

char *ZoPrintInf::get_string() const { return type_ == 1 ? driverString_ : nullptr; }

void ZoPrintInf::get_custom_paper(double *width, double *height) const {
  if (width) *width = customWidth_;
  if (height) *height = customHeight_;
}

char ZoPrintInf::set_custom_paper(double width, double height) {
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!(width > 0) || !(height > 0)) return 0;
  customWidth_ = width;
  customHeight_ = height;
  return 1;
}

// The pointer belongs to the settings. Both get_print_driver and set_print_driver replace the
// block, so it must be fetched again after either call.
const void *ZoPrintInf::get_devmode(std::uint32_t *size) const {
  if (size) *size = devmodeSize_;
  return devmode_;
}

// Fills the record with new copies that the caller releases with ZoFreePrintDriver. It is more
// than a getter: on success the stored device mode is replaced by the one the driver has just
// completed. It answers 0 when no printer has been stored yet.
char ZoPrintInf::get_print_driver(ZoPrint_Driver *d) {
  if (!d || type_ != 1 || !driverString_[0]) return 0;
  const char *device = driverString_;
  // The driver string packs three terminated strings back to back. For device "PDF", driver "PDF"
  // and port "a.pdf" they start at offsets 0, 4 and 8.
  const char *driver = device + std::strlen(device) + 1;
  const char *port = driver + std::strlen(driver) + 1;
  d->device = copyText(device);
  d->driver = copyText(driver);
  d->port = copyText(port);
  pf::DevMode stored, filled;
  // A stored mode that can be read is handed to the driver as input; otherwise the driver is asked
  // without one.
  const bool merge = pf::devModeFromBytes(devmode_, devmodeSize_, &stored);
  const int size = pf::documentProperties(d->device, &filled, merge ? &stored : nullptr);
  if (size <= 0) {
    delete[] d->device;
    delete[] d->driver;
    delete[] d->port;
    // The nulls let the caller still run ZoFreePrintDriver on the record after a failure.
    d->device = d->driver = d->port = nullptr;
    return 0;
  }
  auto *bytes = new unsigned char[size];
  pf::devModeToBytes(filled, bytes);
  d->devmode = bytes;
  d->devmode_size = std::uint32_t(size);
  // The record keeps its own copy.
  auto *own = new unsigned char[size];
  std::memcpy(own, bytes, std::size_t(size));
  delete[] static_cast<unsigned char *>(devmode_);
  devmode_ = own;
  devmodeSize_ = std::uint32_t(size);
  return 1;
}

// Everything that can be refused is checked before the old string and mode are released, so an
// answer of 0 leaves the settings as they were. The record stays the caller's.
char ZoPrintInf::set_print_driver(ZoPrint_Driver *d) {
  if (!d || type_ != 1 || !d->device) return 0;
  pf::DevMode given, filled;
  const bool merge = pf::devModeFromBytes(d->devmode, d->devmode_size, &given);
  const int size = pf::documentProperties(d->device, &filled, merge ? &given : nullptr);
  if (size <= 0) return 0;
  const std::string device = d->device, driver = d->driver ? d->driver : "", port = d->port ? d->port : "";
  // The 3 counts the terminators: "PDF", "PDF" and "a.pdf" need 3 + 3 + 5 + 3 = 14 bytes, so the
  // buffer keeps its least size of 260.
  const std::size_t n = device.size() + driver.size() + port.size() + 3;
  char *joined = new char[std::max(kStringRoom, n + 1)]();
  // Each copy takes its terminator along, since get_print_driver finds the next part by stepping
  // past it.
  std::memcpy(joined, device.c_str(), device.size() + 1);
  std::memcpy(joined + device.size() + 1, driver.c_str(), driver.size() + 1);
  std::memcpy(joined + device.size() + driver.size() + 2, port.c_str(), port.size() + 1);
  delete[] driverString_;
  driverString_ = joined;
  auto *bytes = new unsigned char[size];
  pf::devModeToBytes(filled, bytes);
  delete[] static_cast<unsigned char *>(devmode_);
  devmode_ = bytes;
  devmodeSize_ = std::uint32_t(size);
  return 1;
}

// Records how a text vek is scrolled and aligned, for device printing only. Without bars both
// flags are 0 and scrollbars is 0 as well, which tells missing bars from bars that are both off.
char ZoPrintInf::set_string_info(int alignment, int indent, SCROLLBAR *bars, NxRectangle *area) {
  if (type_ != 1) return 0;
  text_->alignment = alignment;
  text_->indent = indent;
  text_->horizontal = bars ? bars->horizontal : 0;
  text_->vertical = bars ? bars->vertical : 0;
  text_->scrollbars = bars ? 1 : 0;
  delete text_->rect;
  // The area is copied, so the caller's rectangle may go away afterwards.
  text_->rect = area ? new NxRectangle(area->X(), area->Y(), area->Width(), area->Height()) : nullptr;
  ZoDeskTop *d = deskTop();
  // The flag is only raised here; it stays up until reset_text_state clears it.
  if (d && d->print_mode()) text_->printing = 1;
  return 1;
}

void ZoPrintInf::reset_text_state() {
  // The assignment below sets the pointer to null, so the rectangle must be deleted first or it
  // would leak.
  delete text_->rect;
  *text_ = ZoPrintTextState{};
}

void ZoPrintPage::delete_impl() {}

// ---- print list ------------------------------------------------------------------

ZoPrintList::ZoPrintList(ZoSimpleVek *vek) : vek_(vek), desktop_(new NxRectangle(0, 0, 0, 0)) {}

ZoPrintList::~ZoPrintList() {
  delete select_;
  delete all_;
  delete desktop_;
}

char ZoPrintList::get_pos_print(double *x, double *y, double *width, double *height) const {
  double *out[4] = {x, y, width, height};
  for (int i = 0; i < 4; ++i)
    if (out[i]) *out[i] = box_[i];
  return 1;
}

void ZoPrintList::set_pos_print(double x, double y, double width, double height) {
  box_[0] = x;
  box_[1] = y;
  box_[2] = width;
  box_[3] = height;
}

void ZoPrintList::set_pos_desktop(int x, int y, unsigned width, unsigned height) {
  desktop_->SetRectangle(x, y, width, height);
}

void ZoPrintList::set_range(int from, int to) {
  from_ = from;
  to_ = to;
}

void ZoPrintList::get_range(int *from, int *to) const {
  if (from) *from = from_;
  if (to) *to = to_;
}

// Rebuilds both lists from the present state of the desk top, dropping the old ones. They stay
// null when the list was made for a user vek or there is no desk top. An empty selection also
// leaves select_ null, and print_execute relies on that to move on to all veks.
void ZoPrintList::collect() {
  delete select_;
  delete all_;
  select_ = all_ = nullptr;
  ZoDeskTop *d = deskTop();
  if (!d || vek_) return;
  if (ZoVekManager *m = d->get_vekmanager())
    if (ZoVekList *s = m->getSelectionVeks(); s && s->length()) {
      select_ = new ZoVekList;
      for (unsigned i = 0; i < s->length(); ++i) select_->append(s->at(int(i)));
    }
  all_ = new ZoVekList;
  if (NxViewList *views = d->GetSubViews()) {
    // From the back to the front, so that later veks print over earlier ones.
    std::vector<ZoSimpleVek *> top;
    // SetTop and NextView run on a copy, so that the walk is not made on the desk top's own list.
    NxViewList copy(*views);
    copy.SetTop();
    while (NxView *v = copy.NextView())
      if (auto *vv = dynamic_cast<ZoVekView *>(v))
        if (vv->GetVek()) top.push_back(vv->GetVek());
    for (auto it = top.rbegin(); it != top.rend(); ++it) all_->append(*it);
  }
}

// ---- device geometry --------------------------------------------------------------

void ZoDriverPrintInf::set_print_point(double left, double top, double width, double height) {
  point_[0] = left;
  point_[1] = top;
  point_[2] = width;
  point_[3] = height;
}

void ZoDriverPrintInf::get_print_point(double *left, double *top, double *width, double *height) const {
  double *out[4] = {left, top, width, height};
  for (int i = 0; i < 4; ++i)
    if (out[i]) *out[i] = point_[i];
}

void ZoDriverPrintInf::set_print_average(double x, double y) {
  average_[0] = x;
  average_[1] = y;
}

void ZoDriverPrintInf::get_print_average(double *x, double *y) const {
  if (x) *x = average_[0];
  if (y) *y = average_[1];
}

// Weighted brightness, cut to a whole number: red 255, green 128, blue 0 gives 76.5 + 75.52 =
// 152.02, so 152. The clamp matters only for components outside 0 to 255.
int ZoDriverPrintInf::get_print_grey(int red, int green, int blue) const {
  const int g = int(0.3 * red + 0.59 * green + 0.11 * blue);
  return std::clamp(g, 0, 255);
}

// ---- the print window -------------------------------------------------------------

NxPrintSetWindow::NxPrintSetWindow(ZoPrintInf *info, ZoPrintList *list) : info_(info), list_(list) {}
NxPrintSetWindow::~NxPrintSetWindow() = default;

// Shows the current settings and stores the choices only after OK. Answers 0 on Cancel or when the
// settings or the list are missing.
char NxPrintSetWindow::Open() {
  if (!info_ || !list_) return 0;
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("PrintSetWindow"));
  dialog.setWindowTitle(QStringLiteral("Print"));
  auto *form = new QFormLayout(&dialog);

  auto *type = new QComboBox(&dialog);
  type->setObjectName(QStringLiteral("type"));
  type->addItem(QStringLiteral("Printer"), 1);
  type->addItem(QStringLiteral("PostScript file"), 2);
  type->addItem(QStringLiteral("PostScript to printer"), 3);
  // Types 1 to 3 sit at indexes 0 to 2; a type outside that range shows the nearest entry.
  type->setCurrentIndex(std::clamp(int(info_->get_type()) - 1, 0, 2));

  // The printers: the PDF file printer, then the print service's.
  auto *printer = new QComboBox(&dialog);
  printer->setObjectName(QStringLiteral("printer"));
  // The item data, not the label, is the device name, both for the lookup below and when the
  // choice is stored.
  printer->addItem(QStringLiteral("PDF file"), QStringLiteral("PDF"));
  for (const QString &name : QPrinterInfo::availablePrinterNames()) printer->addItem(name, name);
  auto *file = new QLineEdit(&dialog);
  file->setObjectName(QStringLiteral("file"));
  ZoPrint_Driver current;
  const char savedType = info_->get_type();
  // get_print_driver refuses other types, so the settings are switched to device printing for this
  // read and switched back straight after.
  info_->set_type(1);
  if (info_->get_print_driver(&current)) {
    const int at = printer->findData(pf::toQString(current.device));
    if (at >= 0) printer->setCurrentIndex(at);
    // With the PDF driver the port holds the path of the output file.
    if (current.driver && std::strcmp(current.driver, "PDF") == 0) file->setText(pf::toQString(current.port));
  }
  // After a failed read the record holds only nulls, and this does nothing.
  ZoFreePrintDriver(&current);
  info_->set_type(savedType);
  if (savedType != 1 && info_->get_print_string() && *info_->get_print_string())
    file->setText(pf::toQString(info_->get_print_string()));

  auto *color = new QComboBox(&dialog);
  color->setObjectName(QStringLiteral("color"));
  color->addItems({QStringLiteral("Black and white"), QStringLiteral("Grey"), QStringLiteral("Colour")});
  color->setCurrentIndex(std::clamp(int(info_->get_color()) - 1, 0, 2));
  auto *copies = new QSpinBox(&dialog);
  copies->setObjectName(QStringLiteral("copies"));
  copies->setRange(1, 999);
  copies->setValue(int(std::max(1u, info_->get_number_of_copy())));

  auto *all = new QRadioButton(QStringLiteral("All pages"), &dialog);
  all->setObjectName(QStringLiteral("all"));
  auto *pages = new QRadioButton(QStringLiteral("Pages"), &dialog);
  pages->setObjectName(QStringLiteral("pages"));
  auto *from = new QSpinBox(&dialog);
  from->setObjectName(QStringLiteral("from"));
  auto *to = new QSpinBox(&dialog);
  to->setObjectName(QStringLiteral("to"));
  from->setRange(1, 9999);
  to->setRange(1, 9999);
  int rf = 0, rt = 0;
  // A first page of 0 stands for all pages, so it selects the "All pages" button and both boxes
  // show 1.
  list_->get_range(&rf, &rt);
  (rf > 0 ? pages : all)->setChecked(true);
  from->setValue(std::max(1, rf));
  to->setValue(std::max(1, rt));

  form->addRow(QStringLiteral("Output:"), type);
  form->addRow(QStringLiteral("Printer:"), printer);
  form->addRow(QStringLiteral("File:"), file);
  form->addRow(QStringLiteral("Colour:"), color);
  form->addRow(QStringLiteral("Copies:"), copies);
  form->addRow(all);
  form->addRow(pages);
  form->addRow(QStringLiteral("From:"), from);
  form->addRow(QStringLiteral("To:"), to);
  form->addRow(okCancel(&dialog));
  if (dialog.exec() != QDialog::Accepted) return 0;

  const char t = char(type->currentData().toInt());
  info_->set_color(char(color->currentIndex() + 1));
  info_->set_number_of_copy(unsigned(copies->value()));
  // A last page below the first is raised to it: from 5 to 3 is stored as 5 to 5.
  if (pages->isChecked())
    list_->set_range(from->value(), std::max(from->value(), to->value()));
  else
    list_->set_range(0, 0);
  // A path typed or pasted in POSIX form enters the system in its own form.
  const std::string path = pf::typedPath(pf::fromQString(file->text().trimmed()));
  // set_print_driver works only for type 1; the chosen type is stored once the printer is in
  // place.
  info_->set_type(1);
  if (t == 1) {
    const std::string device = pf::fromQString(printer->currentData().toString());
    const bool pdf = device == "PDF";
    std::string port = pdf ? (path.empty() ? "" : path) : device;
    if (pdf && port.empty()) {
      // The default file of the PDF printer.
      const std::string profile = pf::defaultPrinterProfile();
      // The prefix is 8 characters long, so a profile of "PDF,PDF,out.pdf" gives the port
      // "out.pdf".
      if (profile.rfind("PDF,PDF,", 0) == 0) port = profile.substr(8);
    }
    // The record carries no device mode; paper, orientation and copies are written into the stored
    // one by syncDevMode when the run starts.
    ZoPrint_Driver d;
    d.device = copyText(device.c_str());
    d.driver = copyText(pdf ? "PDF" : "CUPS");
    d.port = copyText(port.c_str());
    info_->set_print_driver(&d);
    ZoFreePrintDriver(&d);
  }
  info_->set_type(t);
  // An empty file box keeps the earlier print string. The cast is harmless because
  // set_print_string only reads the name.
  if (t != 1 && !path.empty()) info_->set_print_string(const_cast<char *>(path.c_str()));
  return 1;
}

// ---- the print run --------------------------------------------------------------

ZoPrintExec::ZoPrintExec(ZoPrintInf *info, ZoPrintList *list) : info_(info), list_(list) {}
ZoPrintExec::~ZoPrintExec() = default;

// Lays the bounding box of the chosen veks out as a grid of pages, numbered from 1 along each row,
// then drives the device job or the PostScript canvas through the wanted range. Answers 1 only
// when that whole range went through.
char ZoPrintExec::print_execute() {
  pages_ = 0;
  ZoDeskTop *desk = deskTop();
  if (!info_ || !list_ || !desk) return 0;
  list_->collect();

  // The veks whose areas make up the printed desktop rectangle.
  std::vector<ZoSimpleVek *> veks;
  // The first source that exists wins: the user vek, then the selection, then all veks.
  if (ZoSimpleVek *v = list_->get_user_vek())
    veks.push_back(v);
  else if (ZoVekList *s = list_->get_select_list())
    for (unsigned i = 0; i < s->length(); ++i) veks.push_back(s->at(int(i)));
  else if (ZoVekList *a = list_->get_all_list())
    for (unsigned i = 0; i < a->length(); ++i) veks.push_back(a->at(int(i)));
  int left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  for (ZoSimpleVek *v : veks) {
    // Veks without a view or region add nothing to the area but stay in the list.
    NxRectangle *r = v->get_view() ? v->get_view()->GetRegion() : nullptr;
    if (!r) continue;
    const int l = r->X(), t = r->Y(), rr = r->X() + int(r->Width()), b = r->Y() + int(r->Height());
    left = any ? std::min(left, l) : l;
    top = any ? std::min(top, t) : t;
    right = any ? std::max(right, rr) : rr;
    bottom = any ? std::max(bottom, b) : b;
    any = true;
  }

  // The page box inside the margins (millimetres), and the desktop area one
  // page shows at the display's size: 96 pixels an inch.
  double pw = 0, ph = 0;
  if (!paperMillimetres(info_, &pw, &ph)) pw = 210, ph = 297;
  double m[4] = {0, 0, 0, 0};
  info_->get_margin(nullptr, &m[0], &m[1], &m[2], &m[3]);
  for (double &v : m) v = std::clamp(v, 0.0, 1000.0);
  // A4 portrait with margins of 10 mm all round leaves a box of 190 by 277 mm.
  double bw = pw - m[0] - m[2], bh = ph - m[1] - m[3];
  // Margins that leave 1 mm or less in either direction are all dropped, and the whole sheet is
  // used.
  if (bw <= 1 || bh <= 1) {
    m[0] = m[1] = m[2] = m[3] = 0;
    bw = pw;
    bh = ph;
  }
  if (any) list_->set_pos_print(m[0] / pw, m[1] / ph, bw / pw, bh / ph);
  // Millimetres to pixels, rounded down: 190 mm gives 718 and 277 mm gives 1046. The floor of 1
  // keeps the divisions below from dividing by zero.
  const unsigned pageW = unsigned(std::max(1.0, std::floor(bw / 25.4 * 96)));
  const unsigned pageH = unsigned(std::max(1.0, std::floor(bh / 25.4 * 96)));
  // Division rounded up: an area 1500 pixels wide on pages of 718 needs (1500 + 717) / 718 = 3
  // columns.
  const int columns = any ? std::max(1, int((right - left + int(pageW) - 1) / int(pageW))) : 1;
  const int rows = any ? std::max(1, int((bottom - top + int(pageH) - 1) / int(pageH))) : 1;
  const int count = columns * rows;
  int from = 1, to = count;
  int rf = 0, rt = 0;
  list_->get_range(&rf, &rt);
  if (rf > 0) {
    // The range is forced into the pages that exist: 8 to 9 out of 6 pages becomes 6 to 6.
    from = std::min(rf, count);
    to = std::clamp(rt, from, count);
  }

  // The jobs read the first page's rectangle when they are made.
  list_->set_pos_desktop(left + ((from - 1) % columns) * int(pageW), top + ((from - 1) / columns) * int(pageH), pageW,
                         pageH);
  char ok = 1;
  if (info_->get_type() == 1) {
    // Must come before the job is made, so that the stored device mode already agrees with the
    // settings.
    syncDevMode(info_);
    // Lives in this block and is handed to the job by address, so the job has to be deleted before
    // the block ends.
    ZoDriverPrintInf geometry;
    auto *job = new ZoPrintControl(info_, list_, &geometry);
    desk->set_printlist(list_);
    desk->set_printctrl(job);
    ZoSimpleVek *any_vek = veks.empty() ? nullptr : veks.front();
    // A self-paged vek gets one rectangle at the top left of its area and makes its own pages
    // within print.
    if (self_paged_ && any_vek) {
      list_->set_pos_desktop(left, top, pageW, pageH);
      ok = any_vek->print();
      pages_ = ok ? 1 : 0;
      // Puts the start past the end, so that the page loop below does not run as well.
      from = to + 1;
    }
    for (int page = from; page <= to; ++page) {
      // With 3 columns, page 5 has index 4: column 1 and row 1, so one page width right and one
      // page height down from the top left.
      const int index = page - 1;
      list_->set_pos_desktop(left + (index % columns) * int(pageW), top + (index / columns) * int(pageH), pageW,
                             pageH);
      // Without veks the job's own checks refuse the step.
      const char step = any_vek ? any_vek->print_vek(page, to, page == from ? 1 : 0, page == to ? 3 : 4)
                                : job->Print_Control(1, 3, page, to);
      // The first refused step ends the run; pages_ keeps the number of pages done so far.
      if (!step) {
        ok = 0;
        break;
      }
      ++pages_;
    }
    // The desk top lets go of the job before it is deleted, so that it never holds a dangling
    // pointer. The geometry and list pointers are cleared for the same reason.
    desk->set_printctrl(nullptr);
    delete job;
    desk->set_drvprtinf(nullptr);
    desk->set_printlist(nullptr);
  } else {
    NxSensor *mouse = GetCommon() ? GetCommon()->GetMouse() : nullptr;
    auto *job = new ZoPSCanvas(info_, list_, mouse);
    desk->set_printlist(list_);
    desk->set_pscanvas(job);
    ZoSimpleVek *first = veks.empty() ? nullptr : veks.front();
    const bool selfPaged = self_paged_ && first;
    char printed = 0;
    if (selfPaged) {
      list_->set_pos_desktop(left, top, pageW, pageH);
      printed = first->print();
    }
    // Does nothing for a self-paged vek or without veks, and stops as soon as the canvas reports
    // an error.
    for (int page = from; !selfPaged && page <= to && first && !job->get_error(); ++page) {
      const int index = page - 1;
      list_->set_pos_desktop(left + (index % columns) * int(pageW), top + (index / columns) * int(pageH), pageW,
                             pageH);
      if (!first->print_vek(page, to, page == from ? 1 : 0, page == to ? 3 : 4)) break;
      ++pages_;
    }
    // Read while the job still exists, since the error state goes with it. In the paged case each
    // page must have been counted: a range of 2 to 4 needs 3.
    ok = selfPaged ? printed && !job->get_error() : first && !job->get_error() && pages_ == to - from + 1;
    desk->set_pscanvas(nullptr);
    // The end of the job writes the trailer and closes the file.
    delete job;
    desk->set_printlist(nullptr);
  }
  return ok;
}

ZoPrintProc::ZoPrintProc(ZoSimpleVek *vek, int pages) : vek_(vek), pages_(pages) {}
ZoPrintProc::~ZoPrintProc() = default;

// Answers 0 on Cancel as well as on a failed run. The settings are used in place, so what the user
// confirms remains for later jobs. The page count serves only as a check that there is something
// to print.
char ZoPrintProc::go_print() {
  ZoPrintInf *info = ZoDeskTop::get_printinfo();
  if (!vek_ || !info || pages_ < 1) return 0;
  ZoPrintList list(vek_);
  NxPrintSetWindow window(info, &list);
  if (!window.Open()) return 0;
  ZoPrintExec run(info, &list);
  run.set_self_paged(true);
  return run.print_execute();
}

// ---- the page-setup window -----------------------------------------------------------

NxPageSetWindow::NxPageSetWindow(ZoPrintInf *info) : info_(info) {}
NxPageSetWindow::~NxPageSetWindow() = default;

// Edits paper, custom size, orientation and margins, and writes them back only after OK. The owner
// handle is not used.
char NxPageSetWindow::Open(HWND) {
  if (!info_) return 0;
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("PageSetWindow"));
  dialog.setWindowTitle(QStringLiteral("Page Setup"));
  auto *form = new QFormLayout(&dialog);
  char paperCode = 2, orientationCode = 1;
  info_->get_paper(&paperCode, &orientationCode);
  auto *paper = new QComboBox(&dialog);
  paper->setObjectName(QStringLiteral("paper"));
  paper->addItems({QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("B4"), QStringLiteral("B5"),
                   QStringLiteral("Letter"), QStringLiteral("Custom")});
  // Codes above 6 also show as Custom and are stored as 6 after OK.
  paper->setCurrentIndex(std::clamp(int(paperCode) - 1, 0, 5));
  double cw = 0, ch = 0;
  info_->get_custom_paper(&cw, &ch);
  auto *width = new QDoubleSpinBox(&dialog);
  width->setObjectName(QStringLiteral("width"));
  auto *height = new QDoubleSpinBox(&dialog);
  height->setObjectName(QStringLiteral("height"));
  // The range is set before the values because a spin box clamps what it is given; a stored width
  // of 5 would show as 10.
  for (QDoubleSpinBox *b : {width, height}) b->setRange(10, 2000);
  width->setValue(cw > 0 ? cw : 210);
  height->setValue(ch > 0 ? ch : 297);
  auto *orientation = new QComboBox(&dialog);
  orientation->setObjectName(QStringLiteral("orientation"));
  orientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
  orientation->setCurrentIndex(orientationCode == 1 ? 0 : 1);
  form->addRow(QStringLiteral("Paper:"), paper);
  form->addRow(QStringLiteral("Width (mm):"), width);
  form->addRow(QStringLiteral("Height (mm):"), height);
  form->addRow(QStringLiteral("Orientation:"), orientation);
  // The margin unit has no control in the window; it is read here and handed back unchanged.
  int unit = 0;
  double margins[4] = {0, 0, 0, 0};
  info_->get_margin(&unit, &margins[0], &margins[1], &margins[2], &margins[3]);
  static const char *const sides[4] = {"Left (mm):", "Top (mm):", "Right (mm):", "Bottom (mm):"};
  QDoubleSpinBox *boxes[4];
  for (int i = 0; i < 4; ++i) {
    boxes[i] = new QDoubleSpinBox(&dialog);
    boxes[i]->setObjectName(QStringLiteral("margin%1").arg(i));
    // A stored margin over 100 shows as 100, and OK stores that value.
    boxes[i]->setRange(0, 100);
    boxes[i]->setValue(margins[i]);
    form->addRow(QString::fromLatin1(sides[i]), boxes[i]);
  }
  form->addRow(okCancel(&dialog));
  if (dialog.exec() != QDialog::Accepted) return 0;
  const char code = char(paper->currentIndex() + 1);
  info_->set_paper(code, orientation->currentIndex() == 0 ? 1 : 2);
  // For a standard paper the size boxes are ignored and the earlier custom size is kept.
  if (code == 6) info_->set_custom_paper(width->value(), height->value());
  info_->set_margin(unit, boxes[0]->value(), boxes[1]->value(), boxes[2]->value(), boxes[3]->value());
  return 1;
}
