#pragma once
// The document forms: the base with page geometry, dates, headers, footers
// and the line pipeline, and the list and detail (one and two column) forms.
// Mode 4100 writes lines as they come; mode 3000 queues them, wraps them to
// the line width and writes them page by page.
#include <cstdint>
#include <deque>
#include <string>

class ZoDocOutput;
class ZoDocData;
class ZoDocEnv;
class ZoDictionary;
class ZoSimpleVek;

struct DocQueuedLine {
  std::string text;
  int kind = 0;  // 0 plain, 1 value line, 2 raw entry
  ZoDictionary *raw = nullptr;
};

// Report labels by use, in the system code page for the current language.
enum class DocLabel {
  Continuation, ListLabelHeading, ListColumnHeading, BasicTitle, LabelItem, FileItem, MemoItem,
};
const std::string &DocLabelText(DocLabel label);

class ZoDocForm {
 public:
  ZoDocForm(ZoDocOutput *out, ZoDocData *info, ZoDocEnv *env, int continued);
  virtual ~ZoDocForm() = default;
  ZoDocForm(const ZoDocForm &) = delete;
  ZoDocForm &operator=(const ZoDocForm &) = delete;

  virtual int WriteVek(int n);
  virtual int Flush();
  virtual int EndBlock(int last);

  int Status() const { return status_; }
  int Mode() const { return mode_; }
  int DeepestLevel() const { return deepest_; }
  void SetDeepestLevel(int level) { deepest_ = level; }
  const std::string &Separator() const { return separator_; }
  bool HasSeparator() const { return hasSeparator_; }
  int WritePageHeader();
  int WritePageFooter();

  // Text operations.
  bool WriteText(const char *text, int mode);
  bool WriteText(const std::string &text, int mode);
  int WriteTextLines(const char *text, int limit);
  int EmitLine(const std::string &line, int kind);
  int EmitWrappedText(const char *text);
  int QueueLinePiece(const char *text, std::size_t length, bool first);
  int WritePageLine(const std::string &line, bool noTitle);
  static std::size_t FindBreak(const char *text, unsigned columns, int stop);
  static std::string CleanText(const char *text, int mode);
  // The same, of the first length bytes of text, appended to out.
  static void CleanTextInto(std::string &out, const char *text, std::size_t length, int mode);

  // The detail sections of vek n; each answers 157 to go on or the message
  // id that ends the vek's block. mode 0 describes the vek, 1 its icon.
  int WriteBasicInfo(int n);
  int WriteAttributeInfo(int n, int force);
  int WriteIconInfo(int n);
  int WriteSlotInfo(int n);
  int WriteSlotInfoV30(int n);
  int WriteConnectInfo(int n);
  int WriteDictionary(void *value, int depth);
  int WriteLabelItem(int n);
  int WriteFileItem(int n);
  int WriteMemoItem(int n);
  int WriteGroupItem(int n);
  int WriteIconDisplayItem(int n);
  int WriteGroupedItem(int n);
  int WriteSharedCopyItem(int n);
  int WriteIconifiedItem(int n);
  int WriteDisplayItem(int n);
  int WriteGeometryItem(int n, int mode);
  int WritePositionItem(int n, int mode);
  int WriteSizeItem(int n, int mode);
  int WriteBorderItem(int n, int mode);
  int WriteColorItem(int n, int mode);
  int WriteFontItem(int n, int mode);
  int WriteProtectItem(int n, int mode);
  int WriteIconLabelItem(int n);
  int WriteIconFileItem(int n);
  int WriteIconMemoItem(int n);
  // The statistics of the first count veks, as the whole document.
  int WriteStatistics(int count);
  // The label of a connection kind word; null for a word not in the table.
  static const char *FindConnectLabel(const char *kind);

  // The date text of a kind (0 y/m/d, 1 era, 2 the pattern) for a time.
  std::string DateText(int kind, const char *pattern, const struct tm *now) const;

 protected:
  // Whether an item is written: every item with "all information", else its own flag.
  bool on(int item) const { return (items_ >> item) & 1; }
  bool current() const { return mode_ >= 3100; }
  // A vek's name, its class name when that differs, and its id.
  std::string VekReference(ZoSimpleVek *vek);
  unsigned long CurrentId(ZoSimpleVek *vek);
  int BuildHeader();
  int BuildFooter();
  std::string PageLine(const std::string &pattern, std::size_t marker, unsigned page) const;
  // Empty lines up to the last body line (a whole page from line 1).
  int FillPage(bool noTitle);

  // The items written, a bit each, read from the settings once for the run.
  std::uint64_t items_ = 0;
  char tag_[8] = {};
  int kind_ = 0;
  int mode_;
  int japanese_;
  ZoDocOutput *out_;
  ZoDocData *info_;
  ZoDocEnv *env_;
  int status_ = 157;
  std::string headerText_, footerText_;
  bool header_ = false, footer_ = false;
  // The finished header and footer lines; the page marker's place, or npos.
  std::string headerPattern_, footerPattern_;
  std::size_t headerMarker_ = std::string::npos, footerMarker_ = std::string::npos;
  bool hasHeader_ = false, hasFooter_ = false;
  int rightColumn_ = 0;
  std::string pageHeading_;
  int deepest_ = 10;
  int pagePlace_ = 0;
  unsigned width_ = 0, linesPerPage_ = 0, bodyLines_ = 0;
  std::string date_;
  int eraFirstYear_ = 1989;
  std::string eraName_;
  std::deque<DocQueuedLine> pending_, output_;
  std::string separator_;
  bool hasSeparator_ = false;
  // Lines are built in these, which keep their room from vek to vek.
  std::string line_, piece_, cut_;
};

class ZoDocFormList : public ZoDocForm {
 public:
  ZoDocFormList(ZoDocOutput *out, ZoDocData *info, ZoDocEnv *env);
  int WriteVek(int n) override;
  int Flush() override;
  int EndBlock(int last) override;
  unsigned LabelWidth() const { return labelWidth_; }
  void BuildLayout(unsigned width);

 private:
  unsigned labelWidth_ = 0;
  unsigned layoutWidth_ = 0;
  bool headingWritten_ = false;
  std::string pos_, size_, slot_, value_;
};

class ZoDocFormStep1 : public ZoDocForm {
 public:
  ZoDocFormStep1(ZoDocOutput *out, ZoDocData *info, ZoDocEnv *env, int continued);
  int EndBlock(int last) override;
};

class ZoDocFormStep2 : public ZoDocForm {
 public:
  ZoDocFormStep2(ZoDocOutput *out, ZoDocData *info, ZoDocEnv *env);
  int EndBlock(int last) override;
  unsigned ColumnWidth() const { return width_; }

 private:
  std::string twoColumns(const std::string &left, const std::string &right) const;
  int writeColumnPage(std::size_t rows);
};
