#pragma once
// The output of one generation: a text, RTF or HTML file, or a printer job
// drawn in a fixed grid of character cells, written line by line with its
// line and page counts. It reports its own file and printer errors.
#include "platform/file/file.h"

#include <chrono>
#include <string>
#include <string_view>

class CDocDlg;
class ZoDocEnv;
namespace pf {
class DC;
struct Font;
}

class ZoDocOutput {
 public:
  // destination 0 file, 1 printer.
  ZoDocOutput(CDocDlg *dialog, int destination, ZoDocEnv *settings);
  ~ZoDocOutput();
  ZoDocOutput(const ZoDocOutput &) = delete;
  ZoDocOutput &operator=(const ZoDocOutput &) = delete;

  enum OpenResult { kFailed = 0, kOpened = 1, kCancelled = 2 };
  // A file: its path; the printer: the job's document name. count is the
  // number of veks of the run, for the progress display.
  int Open(const char *name, int count);
  // Mode 0 a line, 1 text without a line end, 2 raw RTF control text.
  int Write(const char *text, int mode);
  int Write(std::string_view text, int mode);
  int Close();
  int PollCancel();
  void SetProgress(int n);
  unsigned Page() const { return page_; }
  unsigned LineOnPage() const { return lineOnPage_; }
  unsigned LinesPerPage() const { return linesPerPage_; }
  unsigned Columns() const { return columns_; }
  int LastError() const { return lastError_; }
  // The box of a file error's cause; nothing for None or without an owner.
  void ReportFileError(pf::FileError e);
  // A new string with each double-byte character as "\'xx\'yy"; null when
  // the text has none.
  static char *RtfEscape(const char *text);

 private:
  bool writeFile(std::string_view text, int mode);
  // Hands the buffered bytes to the file; false after the error's box.
  bool flushFile();
  bool writePrinter(const char *text);
  void countLine();

  CDocDlg *dialog_;
  ZoDocEnv *settings_;
  CDocDlg *owner_;
  int destination_;
  pf::File *file_ = nullptr;
  pf::DC *printer_ = nullptr;
  std::string documentName_;
  int lastError_ = 0;
  unsigned lineOnPage_ = 0, page_ = 0, linesWritten_ = 0, linesPerPage_ = 0, columns_ = 0;
  unsigned lineHeight_ = 0, charWidth_ = 0;
  pf::Font *font_ = nullptr;
  std::string line_;     // the line being built, kept to spare an allocation per line
  std::string pending_;  // bytes not yet handed to the file, in the room kept between runs
  // The window's messages are served at a person's pace, not once a line:
  // the clock is read every few polls, and the first serving comes a while
  // after the start, so that a short run does not paint what it shows only
  // for a moment.
  unsigned polls_ = 0;
  std::chrono::steady_clock::time_point nextPump_;
};

// The message id of a file error's cause (0: none is shown).
int DocFileErrorMessage(pf::FileError e);
