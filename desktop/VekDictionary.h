#pragma once
// The name table and the composite-vek table: one text format, read line by
// line by one reader that hands each line to three callbacks, and the
// dictionaries that keep what their users need of it. The kernel's class
// lookup reads the name table through the same reader.
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Toolbox page kinds of a heading's bracketed part; 16 is the data-type page.
inline constexpr int kPageSystem = 1, kPageUser = 2, kPageOption = 4, kPageCompVek = 8, kPageDataTypes = 16;

// Splits a page text into its kind (0 unless it starts with "[system]",
// "[user]", "[option]" or "[compvek]") and answers the toolbox name after
// the "]"; empty without a "]".
std::string GetPagename(const std::string &text, int *kind);

// The line being read, shared by the readers; each read overwrites it.
inline constexpr std::size_t kNameTableLine = 1024;
char *NameTableLine();

// The class name and library of every entry that has both, in file order;
// 0 when the file cannot be read. The kernel's class lookup reads the name
// table through it.
int ReadNameTableLibraries(const std::string &file, std::vector<std::pair<std::string, std::string>> *entries);

// nick name -> class name.
class CVekDict : public std::map<std::string, std::string> {
 public:
  CVekDict() = default;
  virtual ~CVekDict() = default;
  // 1 at the end of the file; 0 when it cannot be read or a callback refused a line.
  int ReadNameTable(const std::string &file);

  virtual int SetComment();
  virtual int SetPagename(const std::string &page);
  virtual int SetElement(const std::string &first, const std::string &second, const std::string &third);
};

// nick name -> library name.
class CVekDictDll : public CVekDict {
 public:
  int SetElement(const std::string &first, const std::string &second, const std::string &third) override;
};

// Which toolbox pages a table has.
class CVekDictPage : public CVekDict {
 public:
  int SetPagename(const std::string &page) override;
  int SetElement(const std::string &, const std::string &, const std::string &) override { return 1; }
  // Kind 1 system, 4 option, 8 composite; any other the user list.
  std::vector<std::string> &GetPageList(int kind);
  int GetPageArray() const { return kinds_; }

 private:
  int kinds_ = 0;
  std::vector<std::string> system_, option_, user_, composite_;
};

// Every entry of the system, user and option pages, in file order, with the
// lines it does not take kept verbatim; rewrites the file. The map holds
// first field -> page text.
class CVekDictAll : public CVekDict {
 public:
  int SetComment() override;
  int SetPagename(const std::string &page) override;
  int SetElement(const std::string &first, const std::string &second, const std::string &third) override;
  // 1 when written, 0 when the file could not be written (it is then left as it was).
  virtual int WriteNameTable(const std::string &file);

  std::vector<std::string> &FirstNames() { return first_; }
  std::vector<std::string> &SecondNames() { return second_; }
  std::vector<std::string> &ThirdNames() { return third_; }
  std::vector<std::string> &Extra() { return extra_; }
  // Entry i's fields; 0 when there is no entry i.
  int GetDataAt(int i, std::string &first, std::string &second, std::string &third) const;

 protected:
  // The current line without its line end, appended to a list unless empty.
  void keepLine(std::vector<std::string> &to, std::size_t minimum = 1);
  // The Extra lines and the entries grouped by page, as text.
  void writeBody(std::string &out) const;
  static bool writeFile(const std::string &file, const std::string &text);

  int kind_ = 0;
  std::string page_;
  // Page of each entry, in step with the lists: two entries of one first
  // field in different pages are each written under their own page.
  std::vector<std::string> pages_;
  std::vector<std::string> first_, second_, third_, extra_;
};

// The composite-vek table's "[compvek]" pages; a name may hold blanks and
// ends at the line's first ';'.
class CCompVekDict : public CVekDictAll {
 public:
  int SetPagename(const std::string &page) override;
  int SetElement(const std::string &first, const std::string &second, const std::string &third) override;
};

// The DATATYPES page; lines of toolbox pages with a nick name go to NoData.
class CDataDict : public CVekDictAll {
 public:
  int SetPagename(const std::string &page) override;
  int SetElement(const std::string &first, const std::string &second, const std::string &third) override;
  int WriteNameTable(const std::string &file) override;
  std::vector<std::string> &NoData() { return noData_; }

 private:
  std::vector<std::string> noData_;
};
