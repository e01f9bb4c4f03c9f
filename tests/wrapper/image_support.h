#pragma once
// Shared by the image, icon, menu and message tests: the error reports seen,
// and the pixels of canvases and images.
#include "wrapper/NxCanvas.h"
#include "wrapper/NxError.h"
#include "wrapper/NxImage.h"

#include <string>
#include <vector>

struct NxImageTestAccess {
  static HBITMAP bitmap(NxCanvas &c) { return c.c_.image->d_.bitmap; }
  static HBITMAP bitmap(NxImage &i) { return i.d_.bitmap; }
  static COLORREF pixel(NxCanvas &c, int x, int y) { return pf::bitmapPixel(bitmap(c), x, y); }
  static char draw(NxImage &i, NxDrawableObject *d, int x, int y) { return i.draw(d, x, y); }
  static char draw(NxImage &i, NxDrawableObject *d, int x, int y, unsigned w, unsigned h, int sx, int sy) {
    return i.draw(d, x, y, w, h, sx, sy);
  }
  // The data a printer is given: the stored rows (the image keeps them).
  static const unsigned char *printRows(NxImage &i, unsigned *w, unsigned *h, unsigned *d) {
    unsigned char *rows = nullptr;
    return i.getImagePrint(w, h, d, nullptr, &rows) ? rows : nullptr;
  }
};

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace zotest {
// Serves what earlier tests left queued, and clears a quit that an earlier
// test's message loop left behind (it would end every nested loop at once).
inline void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}
// A file of the temporary folder as the system names it (backslashes).
inline std::string systemPath(std::string posix) {
  for (char &c : posix)
    if (c == '/') c = '\\';
  return posix;
}
// Records every report while it lives.
class ErrorLog : public NxAction {
 public:
  struct Report {
    unsigned code;
    std::string name;
  };
  ErrorLog() { NxGetErrorInstance()->SetErrorHandle(this); }
  ~ErrorLog() override { NxGetErrorInstance()->ResetErrorHandle(); }
  char Execute(void *) override {
    NxError *e = NxGetErrorInstance();
    reports.push_back({e->GetErrorCode(), e->GetMessageName() ? e->GetMessageName() : ""});
    return 1;
  }
  unsigned last() const { return reports.empty() ? 0 : reports.back().code; }
  std::vector<Report> reports;
};
}  // namespace zotest
