/*
 * Carries finished document lines to a file when destination_ is 0 and to a printer otherwise,
 * while -1 refuses everything. A successful Open comes first, then one Write per line, then Close,
 * which the destructor also calls. File text gathers in pending_ and goes out in large pieces;
 * printer text is drawn straight onto a grid of character cells. Both ways share the line and page
 * counters, and Write asks PollCancel before each line, so a stop request ends the output between
 * lines.
 */
#include "tools/docgen/ZoDocOutput.h"

#include "platform/base/text.h"
#include "platform/draw/dc.h"
#include "platform/file/pathmap.h"
#include "platform/font/font.h"
#include "platform/print/printer.h"
#include "tools/docgen/CDocDlg.h"
#include "tools/docgen/DocPrintDialog.h"
#include "tools/docgen/DocResources.h"
#include "tools/docgen/ZoDocData.h"
#include "tools/docgen/ZoDocEnv.h"
#include "wrapper/NxSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The id 0 means there is nothing to show, and ReportFileError relies on it to stay silent. Errors
// without a case of their own get the general message 71.
int DocFileErrorMessage(pf::FileError e) {
  switch (e) {
    case pf::FileError::None: return 0;
    case pf::FileError::FileNotFound: return 76;
    case pf::FileError::PathNotFound:
    case pf::FileError::InvalidName: return 64;
    case pf::FileError::TooManyOpenFiles: return 65;
    case pf::FileError::AccessDenied:
    case pf::FileError::WriteProtect:
    case pf::FileError::CannotMake: return 66;
    case pf::FileError::InvalidHandle: return 67;
    case pf::FileError::DirNotEmpty: return 68;
    case pf::FileError::SharingViolation: return 72;
    case pf::FileError::InvalidAccess: return 73;
    case pf::FileError::DiskFull: return 74;
    default: return 71;
  }
}

namespace {
constexpr std::chrono::milliseconds kPumpInterval(15);
// Lines go to the file in pieces this large: a system call costs about as
// much as copying a few pages into the file.
constexpr std::size_t kPiece = 256 * 1024;
// The buffer's room, kept from one run to the next: memory not yet written
// costs a page fault per page.
std::string &spareBuffer() {
  // One buffer serves the whole process. An output takes it while it lives, so a second one alive
  // at the same time starts with an empty string.
  static std::string room;
  return room;
}
}  // namespace

ZoDocOutput::ZoDocOutput(CDocDlg *dialog, int destination, ZoDocEnv *settings)
    : dialog_(dialog), settings_(settings), owner_(dialog), destination_(destination),
      nextPump_(std::chrono::steady_clock::now() + kPumpInterval) {
  // The swap takes over the kept room; clear then drops old text but not the capacity.
  pending_.swap(spareBuffer());
  pending_.clear();
}

ZoDocOutput::~ZoDocOutput() {
  // Close still writes from pending_, so the buffer may be handed back only afterwards.
  Close();
  if (pending_.capacity() > spareBuffer().capacity()) pending_.swap(spareBuffer());
}

void ZoDocOutput::ReportFileError(pf::FileError e) {
  if (const int id = DocFileErrorMessage(e); id && owner_) DocErrorBox(owner_, id);
}

int ZoDocOutput::Open(const char *name, int count) {
  lastError_ = 0;
  if (destination_ == -1 || !owner_) return kFailed;
  if (file_) Close();
  if (destination_ == 0) {
    // A piece and a line that passes it, without regrowing.
    pending_.reserve(kPiece + 4096);
    // With no settings the page length stays 0, and countLine then turns the page at every line.
    lineOnPage_ = page_ = linesWritten_ = linesPerPage_ = columns_ = lineHeight_ = charWidth_ = 0;
    if (!name || !*name) {
      DocErrorBox(owner_, 167);
      return kFailed;
    }
    if (!DocFileTitleValid(name)) {
      DocErrorBox(owner_, 64);
      return kFailed;
    }
    file_ = new pf::File;
    const pf::FileError e = file_->open(name, pf::FileAccess::Create);
    if (e != pf::FileError::None) {
      ReportFileError(e);
      lastError_ = static_cast<int>(e);
      delete file_;
      // A null file_ is how Write and Close know that nothing is open.
      file_ = nullptr;
      return kFailed;
    }
    if (settings_) {
      linesPerPage_ = static_cast<unsigned>(settings_->GetPageLength());
      columns_ = static_cast<unsigned>(settings_->GetEffectiveLineLength());
    }
  } else {
    std::string device, driver, port;
    if (dialog_) dialog_->ShowRunState();
    if (!DocPrintDialog(owner_, &device, &driver, &port)) return kCancelled;
    pf::DevMode mode;
    if (pf::documentProperties(driver == "PDF" ? "PDF" : device.c_str(), &mode, nullptr) >= 0)
      printer_ = pf::createPrinterDC(driver.c_str(), device.c_str(), port.c_str(), &mode);
    if (!printer_) {
      DocErrorBox(owner_, 81);
      lastError_ = -1;
      return kFailed;
    }
    // The print font: the product's setting, else a fixed-pitch face that
    // holds Japanese glyphs, since the page is a grid of character cells.
    std::string faceKey = DocString(165, "font name"), sizeKey = DocString(166, "font size");
    const char *face = NxGetEnvironment("Vekmosaicworks", faceKey.c_str());
    const char *size = NxGetEnvironment("Vekmosaicworks", sizeKey.c_str());
    pf::LogFont lf;
    const int points = size && std::atoi(size) ? std::atoi(size) : 10;
    // A negative height asks for the character height rather than the cell height. A point is 1/72
    // inch, so 10 points at 600 dots per inch give -83.
    lf.height = -(points * pf::getDeviceCaps(printer_, pf::caps::LogPixelsY) / 72);
    // When face and size are both set, the size counts in display pixels and is scaled to the
    // printer's resolution, as a positive cell height.
    if (face && *face && size && std::atoi(size))
      lf.height = std::atoi(size) * pf::getDeviceCaps(printer_, pf::caps::LogPixelsY) / pf::kDisplayDpi;
    lf.weight = 400;
    lf.charSet = pf::kDefaultCharSet;
    lf.pitchAndFamily = 1;
    std::snprintf(lf.faceName, sizeof lf.faceName, "%s", face && *face ? face : "MS Gothic");
    font_ = pf::createFont(lf);
    if (font_) printer_->selectFont(font_);
    pf::TextMetrics tm;
    pf::getTextMetrics(printer_->font(), &tm);
    // Both measures are kept at 1 or more because they are divisors just below.
    lineHeight_ = static_cast<unsigned>(std::max(1, tm.height + tm.externalLeading));
    charWidth_ = static_cast<unsigned>(std::max(1, tm.aveCharWidth));
    linesPerPage_ = static_cast<unsigned>(pf::getDeviceCaps(printer_, pf::caps::VertRes)) / lineHeight_;
    columns_ = static_cast<unsigned>(pf::getDeviceCaps(printer_, pf::caps::HorzRes)) / charWidth_;
    documentName_ = name ? name : "";
    const int started = pf::startDoc(printer_, documentName_.c_str(), nullptr);
    if (started <= 0) {
      DocErrorBox(owner_, 82);
      lastError_ = started;
      pf::deleteDC(printer_);
      printer_ = nullptr;
      return kFailed;
    }
  }
  lineOnPage_ = page_ = linesWritten_ = 1;
  if (dialog_) dialog_->SetProgressTotal(count);
  return kOpened;
}

// lineOnPage_ is the line to be written next. With 60 lines a page, the 60th line moves it to 61,
// which passes the limit, so page_ grows and it returns to 1.
void ZoDocOutput::countLine() {
  ++lineOnPage_, ++linesWritten_;
  if (lineOnPage_ > linesPerPage_) ++page_, lineOnPage_ = 1;
}

// Writes each double-byte character as two hex escapes, so the bytes 82 a0 become \'82\'a0. Null
// means no change was needed, or no memory was left, and callers then use their own text. The
// caller releases the result with free.
char *ZoDocOutput::RtfEscape(const char *text) {
  if (!text) return nullptr;
  std::size_t doubles = 0, n = 0;
  for (const char *p = text; *p; ++p, ++n)
    if (pf::isLeadByte(static_cast<unsigned char>(*p)) && p[1]) ++doubles, ++p, ++n;
  if (!doubles) return nullptr;
  // A pair grows from 2 bytes to 8, hence 6 more for each. One letter and one pair need 3 + 6 + 1
  // = 10 bytes with the terminator.
  char *out = static_cast<char *>(std::malloc(n + 6 * doubles + 1));
  if (!out) return nullptr;
  char *o = out;
  static const char hex[] = "0123456789abcdef";
  for (const char *p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // A lead byte at the very end has no partner and is copied as it is, so the loop never steps
    // over the terminator.
    if (pf::isLeadByte(c) && p[1]) {
      for (int k = 0; k < 2; ++k) {
        const auto b = static_cast<unsigned char>(p[k]);
        *o++ = '\\', *o++ = '\'', *o++ = hex[b >> 4], *o++ = hex[b & 15];
      }
      ++p;
    } else {
      *o++ = *p;
    }
  }
  *o = 0;
  return out;
}

bool ZoDocOutput::writeFile(std::string_view text, int mode) {
  lastError_ = 0;
  if (g_docOutputKind == 2) {
    // The escapes work on the text as a C string, as it came.
    line_.assign(text);
    const char *t = line_.c_str();
    // Mode 2 text skips CnvSpecialChar. For the other modes RtfEscape runs second, so that the
    // backslashes it adds do not pass through CnvSpecialChar.
    if (mode != 2) {
      char *escaped = ZoDocData::CnvSpecialChar(t, "\\par ");
      const char *e = escaped ? escaped : t;
      char *dbcs = RtfEscape(e);
      pending_ += dbcs ? dbcs : e;
      std::free(dbcs);
      std::free(escaped);
      if (mode == 0) pending_ += "\r\n\\par ";
    } else {
      // Marks where this text begins, so the line-end check below looks only at its own bytes and
      // not at the line before.
      const std::size_t at = pending_.size();
      char *dbcs = RtfEscape(t);
      pending_ += dbcs ? dbcs : t;
      std::free(dbcs);
      const std::size_t n = pending_.size() - at;
      // A final bare newline gains a carriage return; text already ending in both stays unchanged.
      if (n >= 1 && pending_.back() == '\n' && (n < 2 || pending_[pending_.size() - 2] != '\r'))
        pending_.insert(pending_.size() - 1, 1, '\r');
    }
  } else {
    pending_ += text;
    if (mode == 0) pending_ += "\r\n";
  }
  if (pending_.size() >= kPiece && !flushFile()) return false;
  countLine();
  return true;
}

// The buffer is emptied even when the write fails, so lost text is not tried again by Close. No
// file or no text counts as success.
bool ZoDocOutput::flushFile() {
  if (!file_ || pending_.empty()) return true;
  pf::FileError e = pf::FileError::None;
  file_->write(pending_.data(), pending_.size(), &e);
  pending_.clear();
  if (e != pf::FileError::None) {
    ReportFileError(e);
    lastError_ = static_cast<int>(e);
    return false;
  }
  return true;
}

bool ZoDocOutput::writePrinter(const char *text) {
  // A page begins only with its first line, so a document that exactly fills its last page is not
  // followed by an empty one.
  if (lineOnPage_ == 1) pf::startPage(printer_);
  const int y = static_cast<int>(lineHeight_ * (lineOnPage_ - 1));
  int column = 0;
  for (const char *p = text; *p; ++p) {
    // A double-byte character takes two cells and is drawn whole. A letter, a pair and a letter
    // land in columns 0, 1 and 3.
    const int step = pf::isLeadByte(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1;
    if (*p != ' ') printer_->textOut(static_cast<int>(charWidth_) * column, y, p, step);
    column += step;
    p += step - 1;
  }
  ++lineOnPage_, ++linesWritten_;
  if (lineOnPage_ > linesPerPage_) {
    const int r = pf::endPage(printer_);
    if (r < 0) {
      int id = 88;
      switch (r) {
        case pf::sp::AppAbort: id = 84; break;
        case pf::sp::UserAbort: id = 85; break;
        case pf::sp::OutOfDisk: id = 86; break;
        case pf::sp::OutOfMemory: id = 87; break;
        default: break;
      }
      DocErrorBox(owner_, id);
      lastError_ = r;
      return false;
    }
    ++page_, lineOnPage_ = 1;
  }
  return true;
}

int ZoDocOutput::Write(const char *text, int mode) {
  // A string_view must not be built from a null pointer.
  if (!text) return 0;
  return Write(std::string_view(text), mode);
}

int ZoDocOutput::Write(std::string_view text, int mode) {
  if (destination_ == -1) return 0;
  if (destination_ == 0 && !file_) return 0;
  if (destination_ == 1 && !printer_) return 0;
  if (PollCancel()) return 0;
  if (destination_ == 0) return writeFile(text, mode);
  // The view need not end in a null byte, which writePrinter's loop depends on.
  line_.assign(text);
  return writePrinter(line_.c_str());
}

// Answers 1 when nothing is open, so the destructor can call it again after an explicit Close.
int ZoDocOutput::Close() {
  if (destination_ == -1) return 0;
  if (destination_ == 0) {
    if (!file_) return 1;
    if (!flushFile()) {
      // A document whose end could not be written does not replace the old file.
      file_->discard();
      delete file_;
      file_ = nullptr;
      return 0;
    }
    const pf::FileError e = file_->close();
    delete file_;
    file_ = nullptr;
    if (e != pf::FileError::None) {
      ReportFileError(e);
      lastError_ = static_cast<int>(e);
      return 0;
    }
    return 1;
  }
  if (!printer_) return 1;
  // A page begun and not yet ended goes out with the document.
  if (lineOnPage_ > 1) pf::endPage(printer_);
  const int r = pf::endDoc(printer_);
  // The device context goes first because the font is still selected in it.
  pf::deleteDC(printer_);
  printer_ = nullptr;
  if (font_) pf::deleteFont(font_);
  font_ = nullptr;
  if (r < 0) {
    DocErrorBox(owner_, 88);
    lastError_ = r;
    return 0;
  }
  lineOnPage_ = page_ = linesWritten_ = linesPerPage_ = columns_ = lineHeight_ = charWidth_ = 0;
  return 1;
}

int ZoDocOutput::PollCancel() {
  if (!dialog_) return 0;
  if (dialog_->IsStopRequested()) return 1;
  // Only every 16th call reads the clock, while the stop flag above is checked on each call.
  if (++polls_ % 16) return 0;
  if (std::chrono::steady_clock::now() < nextPump_) return 0;
  dialog_->ShowRunState();
  dialog_->ShowProgress();
  // Handling messages may itself bring the stop request, so the flag is read again afterwards.
  DocPumpMessages();
  // Measured after the pumping, so a slow round does not make the next one due at once.
  nextPump_ = std::chrono::steady_clock::now() + kPumpInterval;
  return dialog_->IsStopRequested() ? 1 : 0;
}

void ZoDocOutput::SetProgress(int n) {
  if (dialog_) dialog_->SetProgressPosition(n);
}
