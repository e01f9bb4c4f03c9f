#pragma once
// Printers: device contexts that draw each page with a painter on the
// printer itself at the printer's resolution, so that lines, figures and
// text reach the system's print service (CUPS, through Qt) or a PDF file as
// drawing and text, and pictures as pictures.
//
// A printer is named by three texts, as the system names them: device,
// driver and port. The driver "PDF" is the PDF file printer, whose port is
// the system path of the file written. Any other driver names a printer of
// the print service by its device name.
//
// The default printer is the profile entry "windows"/"device", a text
// "device,driver,port". It is read from the user registry (key
// "Profile\windows", value "device") when stored there; otherwise it is the
// print service's default printer, or, when there is none, the PDF printer
// writing "Vekmosaicworks.pdf" in the user's documents folder.
#include "platform/draw/dc.h"

#include <cstdint>
#include <string>

namespace pf {

// Device capabilities, numbered as the system numbers them.
namespace caps {
inline constexpr int HorzRes = 8, VertRes = 10, LogPixelsX = 88, LogPixelsY = 90;
}
// Resolution of a display context and of a printer's page image.
inline constexpr int kDisplayDpi = 96;
inline constexpr int kPrinterDpi = 300;

// Paper sizes of a device mode, numbered as the system numbers them.
namespace paper {
inline constexpr std::int16_t Letter = 1, A3 = 8, A4 = 9, B4 = 12, B5 = 13;
}
namespace orient {
inline constexpr std::int16_t Portrait = 1, Landscape = 2;
}

// A printer's settings. Paper length and width (tenths of a millimetre)
// stand for a paper of their own when both are set.
struct DevMode {
  char deviceName[32] = {};
  std::int16_t orientation = orient::Portrait;
  std::int16_t paperSize = paper::A4;
  std::int16_t paperLength = 0;
  std::int16_t paperWidth = 0;
  std::int16_t copies = 1;
};

// A device mode as bytes: the name (32 bytes) and the five numbers, each two
// bytes, least significant first. What settings keep of a printer.
inline constexpr int kDevModeBytes = 42;
void devModeToBytes(const DevMode &mode, unsigned char *out);
bool devModeFromBytes(const void *bytes, std::uint32_t size, DevMode *mode);

// The profile text of the default printer ("device,driver,port"); empty
// when the stored entry is empty.
std::string defaultPrinterProfile();

// The size in bytes of a device mode for the device, with the device's defaults in
// *out (when given) merged with *in (when given): -1 for an unknown device.
int documentProperties(const char *device, DevMode *out, const DevMode *in);

// A device context on the printer; null for an unknown device or driver.
DC *createPrinterDC(const char *driver, const char *device, const char *output, const DevMode *mode);
bool isPrinterDC(const DC *dc);

// The capability of a context; a window or memory context answers as a
// 96-dot-per-inch display the size of its image.
int getDeviceCaps(const DC *dc, int index);

// Spooler answers: positive on success, else one of these.
namespace sp {
inline constexpr int Error = -1, AppAbort = -2, UserAbort = -3, OutOfDisk = -4, OutOfMemory = -5;
}
// The offset of the printable area from the paper's corner, in dots.
int printingOffset(const DC *dc, Point *offset);
int setCopyCount(DC *dc, int copies);
using AbortProc = int (*)(DC *dc, int error);
int setAbortProc(DC *dc, AbortProc proc);
// The document: StartDoc opens the printer (or the file), each page is
// drawn between StartPage and EndPage, EndDoc finishes, AbortDoc drops it
// (a PDF file is removed).
int startDoc(DC *dc, const char *documentName, const char *output);
int startPage(DC *dc);
int endPage(DC *dc);
int endDoc(DC *dc);
int abortDoc(DC *dc);
// Pages handed to the printer so far in the open document.
int printedPages(const DC *dc);

// A push button on a window: a click gives the window the command message
// with the identifier.
Window *createButton(Window *parent, const char *text, int x, int y, int width, int height, unsigned id);

}  // namespace pf
