/*
 * Prints through a drawing context: a PrinterState hung on the DC's impl holds the settings, a
 * page image and, while a document is open, a QPrinter with one QPainter on it. createPrinterDC
 * sizes the image from the device mode, startDoc builds the QPrinter and starts the painter,
 * startPage and endPage bracket each page, and endDoc or abortDoc closes both. The flags inDoc and
 * inPage keep that order; a call out of turn gets sp::Error. Device modes are also packed into
 * bytes here, and createButton puts a Qt push button into a child window.
 */
#include "platform/print/printer.h"

#include "platform/draw/dc_p.h"
#include "platform/file/pathmap.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>

#include <cstring>
#include <memory>
#include <strings.h>

namespace pf {

// The painter works on the printer, so it must end before the printer goes. Declaring it after the
// printer keeps that order in destruction too, since members are destroyed in reverse.
struct PrinterState {
  bool pdf = false;
  std::string device;
  std::string port;  // the PDF printer's file, a system path
  DevMode mode;
  QImage page;
  std::unique_ptr<QPrinter> printer;
  QPainter painter;
  int copies = 1;
  AbortProc abort = nullptr;
  bool inDoc = false;
  bool inPage = false;
  int pages = 0;
};

void destroyPrinterState(PrinterState *state) {
  if (!state) return;
  if (state->painter.isActive()) state->painter.end();
  delete state;
}

// Null outside startPage and endPage, although the painter itself stays active from startDoc to
// the end of the document.
QPainter *printerPainter(PrinterState *state) {
  return state && state->inPage && state->painter.isActive() ? &state->painter : nullptr;
}

namespace {

bool isPdfDriver(const char *driver) { return driver && strcasecmp(driver, "PDF") == 0; }

// The portrait size of a device mode's paper, millimetres.
QSizeF paperMillimetres(const DevMode &m) {
  // Both sides must be positive, or the paper number decides. Tenths become millimetres: a width
  // of 2100 gives 210.0.
  if (m.paperLength > 0 && m.paperWidth > 0) return QSizeF(m.paperWidth / 10.0, m.paperLength / 10.0);
  switch (m.paperSize) {
    case paper::A3: return QSizeF(297, 420);
    case paper::B4: return QSizeF(257, 364);
    case paper::B5: return QSizeF(182, 257);
    case paper::Letter: return QSizeF(215.9, 279.4);
    // A4, which also stands in for numbers not listed above.
    default: return QSizeF(210, 297);
  }
}

QSizeF orientedMillimetres(const DevMode &m) {
  const QSizeF s = paperMillimetres(m);
  return m.orientation == orient::Landscape ? s.transposed() : s;
}

std::int16_t paperOf(const QPageSize &size) {
  switch (size.id()) {
    case QPageSize::A3: return paper::A3;
    case QPageSize::B4: return paper::B4;
    case QPageSize::B5: return paper::B5;
    case QPageSize::Letter: return paper::Letter;
    default: return paper::A4;
  }
}

// Null for a null context as well as for one without a printer, so callers test a single pointer.
// The cast is needed because impl() is called on a non-const DC.
PrinterState *stateOf(const DC *dc) { return dc ? const_cast<DC *>(dc)->impl()->printer : nullptr; }

}  // namespace

// The caller's buffer must hold kDevModeBytes: the name fills bytes 0 to 31 and the numbers 32 to
// 41. A paperLength of 300 (0x012C) is stored as 2C 01 at offsets 36 and 37.
void devModeToBytes(const DevMode &m, unsigned char *out) {
  std::memcpy(out, m.deviceName, sizeof m.deviceName);
  const std::int16_t v[5] = {m.orientation, m.paperSize, m.paperLength, m.paperWidth, m.copies};
  for (int i = 0; i < 5; ++i) {
    out[32 + 2 * i] = static_cast<unsigned char>(std::uint16_t(v[i]) & 0xFF);
    out[33 + 2 * i] = static_cast<unsigned char>(std::uint16_t(v[i]) >> 8);
  }
}

// Nothing is written to *m unless the size is exactly kDevModeBytes.
bool devModeFromBytes(const void *bytes, std::uint32_t size, DevMode *m) {
  if (!bytes || size != kDevModeBytes || !m) return false;
  const auto *b = static_cast<const unsigned char *>(bytes);
  DevMode d;
  std::memcpy(d.deviceName, b, sizeof d.deviceName);
  // The stored name may fill all 32 bytes, so the last one is forced to zero to keep it a C
  // string.
  d.deviceName[sizeof d.deviceName - 1] = 0;
  std::int16_t v[5];
  for (int i = 0; i < 5; ++i) v[i] = std::int16_t(std::uint16_t(b[32 + 2 * i] | (b[33 + 2 * i] << 8)));
  d.orientation = v[0];
  d.paperSize = v[1];
  d.paperLength = v[2];
  d.paperWidth = v[3];
  d.copies = v[4];
  *m = d;
  return true;
}

std::string defaultPrinterProfile() {
  RegistryValue v;
  if (registryReadValue(RegistryRoot::CurrentUser, "Profile\\windows", "device", &v) && v.type == RegistryType::String)
    return v.bytes;
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (!info.isNull()) {
    const std::string name = fromQString(info.printerName());
    return name + ",CUPS," + name;
  }
  QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (dir.isEmpty()) dir = QDir::homePath();
  return "PDF,PDF," + toSystemPath(QDir(dir).filePath(QStringLiteral("Vekmosaicworks.pdf")).toUtf8().toStdString());
}

// Starts from the defaults, takes the paper from the print service for a real printer, then lets
// *in override. With out null it serves as a check that the device exists.
int documentProperties(const char *device, DevMode *out, const DevMode *in) {
  if (!device || !*device) return -1;
  DevMode d;
  if (strcasecmp(device, "PDF") != 0) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(toQString(device));
    if (info.isNull()) return -1;
    d.paperSize = paperOf(info.defaultPageSize());
  }
  // At most 31 bytes are copied into a zeroed array, so a longer name is cut and still terminated.
  std::strncpy(d.deviceName, device, sizeof d.deviceName - 1);
  // All five numbers are taken over as they stand, zeros included; the name remains that of the
  // device asked for.
  if (in) {
    d.orientation = in->orientation;
    d.paperSize = in->paperSize;
    d.paperLength = in->paperLength;
    d.paperWidth = in->paperWidth;
    d.copies = in->copies;
  }
  if (out) *out = d;
  return kDevModeBytes;
}

DC *createPrinterDC(const char *driver, const char *device, const char *output, const DevMode *mode) {
  if (!QCoreApplication::instance() || !device || !*device) return nullptr;
  auto state = std::make_unique<PrinterState>();
  state->pdf = isPdfDriver(driver);
  if (state->pdf) {
    if (!output || !*output) return nullptr;
    state->port = output;
  } else if (QPrinterInfo::printerInfo(toQString(device)).isNull()) {
    return nullptr;
  }
  state->device = device;
  // The PDF printer is looked up as "PDF" whatever its device name, which keeps the print service
  // out of it.
  if (documentProperties(state->pdf ? "PDF" : device, &state->mode, mode) < 0) return nullptr;
  const QSizeF mm = orientedMillimetres(state->mode);
  // Adding 0.5 rounds to the nearest dot: A4 is 210 / 25.4 * 300 = 2480.3 by 3507.9, giving 2480
  // by 3508.
  const int w = int(mm.width() / 25.4 * kPrinterDpi + 0.5), h = int(mm.height() / 25.4 * kPrinterDpi + 0.5);
  state->page = QImage(w, h, QImage::Format_RGB32);
  if (state->page.isNull()) return nullptr;
  state->page.fill(Qt::white);
  // The context is given the address of the image inside the heap-allocated state, so the state
  // must stay where it is while the context draws. release() then hands the state to the context's
  // impl.
  DC *dc = createImageDC(&state->page);
  dc->impl()->printer = state.release();
  return dc;
}

bool isPrinterDC(const DC *dc) { return stateOf(dc) != nullptr; }

int getDeviceCaps(const DC *dc, int index) {
  if (!dc) return 0;
  const PrinterState *p = stateOf(dc);
  const QImage *target = const_cast<DC *>(dc)->impl()->target;
  switch (index) {
    case caps::LogPixelsX:
    case caps::LogPixelsY: return p ? kPrinterDpi : kDisplayDpi;
    case caps::HorzRes: return target ? target->width() : 0;
    case caps::VertRes: return target ? target->height() : 0;
    default: return 0;
  }
}

// The page image covers the whole paper, so printing starts at its corner.
int printingOffset(const DC *dc, Point *offset) {
  if (!stateOf(dc) || !offset) return sp::Error;
  *offset = Point{0, 0};
  return 1;
}

// The count reaches the QPrinter in startDoc, so a change made while a document is open applies to
// the next one.
int setCopyCount(DC *dc, int copies) {
  PrinterState *p = stateOf(dc);
  if (!p || copies < 1) return sp::Error;
  p->copies = copies;
  return 1;
}

int setAbortProc(DC *dc, AbortProc proc) {
  PrinterState *p = stateOf(dc);
  if (!p) return sp::Error;
  p->abort = proc;
  return 1;
}

// Sets up the printer completely before the painter begins, because Qt does not accept such
// changes once printing is active.
int startDoc(DC *dc, const char *documentName, const char *) {
  PrinterState *p = stateOf(dc);
  if (!p || p->inDoc) return sp::Error;
  const QSizeF mm = orientedMillimetres(p->mode);
  if (p->pdf) {
    p->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->printer->setOutputFormat(QPrinter::PdfFormat);
    p->printer->setOutputFileName(QString::fromStdString(mapPath(p->port)));
  } else {
    p->printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(toQString(p->device)), QPrinter::HighResolution);
  }
  p->printer->setResolution(kPrinterDpi);
  // Full page puts the painter's origin at the paper's corner, which is what printingOffset
  // reports.
  p->printer->setFullPage(true);
  // Portrait even for landscape paper: mm already has its sides swapped, for example 297 by 210,
  // and turning it again would undo that.
  p->printer->setPageOrientation(QPageLayout::Portrait);
  p->printer->setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
  p->printer->setPageMargins(QMarginsF(0, 0, 0, 0));
  p->printer->setCopyCount(p->copies);
  p->printer->setDocName(toQString(documentName));
  // The context draws each page with this painter on the printer itself.
  if (!p->painter.begin(p->printer.get())) {
    p->printer.reset();
    return sp::Error;
  }
  p->inDoc = true;
  p->pages = 0;
  return 1;
}

int startPage(DC *dc) {
  PrinterState *p = stateOf(dc);
  if (!p || !p->inDoc || p->inPage) return sp::Error;
  endSharedPainter();
  // Beginning the painter already opened the first page, so newPage is called from the second on.
  // pages counts finished pages and is 0 until the first endPage.
  if (p->pages > 0 && !p->printer->newPage()) return sp::Error;
  // The page image is only the paper under pictures that combine with it.
  p->page.fill(Qt::white);
  p->inPage = true;
  return 1;
}

int endPage(DC *dc) {
  PrinterState *p = stateOf(dc);
  if (!p || !p->inDoc || !p->inPage) return sp::Error;
  // Cleared before the callback runs, so printerPainter gives null while the abort procedure is at
  // work.
  p->inPage = false;
  // A zero answer from the procedure drops the whole document, and the page is not counted.
  if (p->abort && !p->abort(dc, 0)) {
    abortDoc(dc);
    return sp::AppAbort;
  }
  ++p->pages;
  return 1;
}

int endDoc(DC *dc) {
  PrinterState *p = stateOf(dc);
  if (!p || !p->inDoc) return sp::Error;
  p->inDoc = false;
  p->inPage = false;
  // Ending the painter finishes the output, so its result decides the answer, and it must come
  // before the printer is destroyed.
  const bool ok = p->painter.end();
  p->printer.reset();
  return ok ? 1 : sp::Error;
}

int abortDoc(DC *dc) {
  PrinterState *p = stateOf(dc);
  if (!p || !p->inDoc) return sp::Error;
  p->inDoc = false;
  p->inPage = false;
  if (p->painter.isActive()) p->painter.end();
  if (!p->pdf) p->printer->abort();
  p->printer.reset();
  // The printer is destroyed first so that it no longer holds the file being removed.
  if (p->pdf) QFile::remove(QString::fromStdString(mapPath(p->port)));
  return 1;
}

// The count outlives endDoc and abortDoc; the next successful startDoc sets it back to 0.
int printedPages(const DC *dc) {
  const PrinterState *p = stateOf(dc);
  return p ? p->pages : 0;
}

namespace {
LRESULT buttonProc(Window *w, unsigned message, WPARAM wParam, LPARAM lParam) {
  return defWindowProc(w, message, wParam, lParam);
}
}  // namespace

Window *createButton(Window *parent, const char *text, int x, int y, int width, int height, unsigned id) {
  if (!widgetOf(parent)) return nullptr;
  WindowSpec spec;
  spec.style = ws::Child | ws::Visible;
  spec.x = x;
  spec.y = y;
  spec.width = width;
  spec.height = height;
  spec.parent = parent;
  spec.proc = buttonProc;
  Window *w = createWindow(spec);
  WindowWidget *holder = widgetOf(w);
  if (!holder) return nullptr;
  // The holder widget is the button's Qt parent and so deletes it along with itself.
  auto *button = new QPushButton(toQString(text), holder);
  button->setGeometry(0, 0, width, height);
  button->setObjectName(QStringLiteral("button%1").arg(id));
  // The handler keeps a bare pointer to the parent window, so it asks isWindow before sending to
  // it.
  QObject::connect(button, &QPushButton::clicked, [parent, id] {
    if (isWindow(parent)) sendMessage(parent, msg::Command, WPARAM(id), 0);
  });
  button->show();
  return w;
}

}  // namespace pf
