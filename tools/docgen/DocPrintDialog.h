#pragma once
// What the generator needs of the system around it: the print dialog, the
// message pump between veks and the file-title check of a name.
#include <string>

class QWidget;

// The modal print dialog over the owner, on the default printer: true for
// OK, with the printer's three names; false when the user cancelled or no
// printer is known.
bool DocPrintDialog(QWidget *owner, std::string *device, std::string *driver, std::string *port);
// Serves the window messages waiting now, so that a long run repaints and
// takes clicks (the output paces the calls).
void DocPumpMessages();
// Whether a file title can be taken from the name (a system path).
bool DocFileTitleValid(const char *name);
