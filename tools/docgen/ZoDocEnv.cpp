/*
 * Holds the settings of one document run and moves them to and from a sectioned key file. Reset
 * gives the defaults, Read lays a file's values over whatever the object holds, Write builds a new
 * file from them, and CopyFrom takes them over from another object. The item flags run through one
 * table whose order ties index, key and default together. Read stops at the first bad key, after
 * message 94, and the fields set before it keep their new values. The library-wide state defined
 * here changes what some getters answer, and so what is copied and written.
 */
#include "tools/docgen/ZoDocEnv.h"

#include "platform/profile/profile.h"
#include "platform/base/text.h"
#include "tools/docgen/CDocDlg.h"
#include "tools/docgen/DocResources.h"
#include "wrapper/NxSystem.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

// While this is nonzero, GetInfAllVeks answers 1 and GetInfSelectVeks 0 whatever the fields hold.
int g_docWholeDesktop = 0;
// The forms compare this with 3100 and 4100; at 4100 they write without pages, page headers or
// page footers.
int g_docCompatMode = 4100;
int g_docJapanese = 1;
int g_docOutputKind = 0;

namespace {

// One item flag: its key in the Information section, whether Write leaves it out, and the value
// Reset gives it.
struct ItemKey {
  const char *key;
  bool readOnly;
  int initial;
};
// The order must match enum DocItem, because the position in this table is the item's index: entry
// 8 is kAttr, entry 27 is kIcon. A new item needs its row and its enumerator at the same place.
constexpr ItemKey kItems[kDocItemCount] = {
    {"BasicLabel", false, 1},    {"BasicFile", false, 0},      {"BasicMemo", false, 0},
    {"BasicGroup", false, 0},    {"BasicSharedcopy", false, 0}, {"BasicIconAndDisplay", false, 0},
    {"BasicIcon", false, 0},     {"BasicDisplay", false, 0},   {"Attr", true, 0},
    {"AttrGeometry", false, 0},  {"AttrPosition", false, 0},   {"AttrSize", false, 0},
    {"AttrFrame", false, 0},     {"AttrColor", false, 0},      {"AttrFont", false, 0},
    {"AttrProtect", false, 0},   {"Slot", true, 0},            {"SlotName", false, 0},
    {"SlotType", false, 0},      {"SlotValue", false, 0},      {"SlotDictionary", false, 0},
    {"Connect", true, 0},        {"MySlot", false, 0},         {"ConnectVek", false, 0},
    {"ConnectType", false, 0},   {"ConnectSlot", false, 0},    {"ConnectPropagation", false, 0},
    {"Icon", true, 1},           {"IconLabel", false, 0},      {"IconFile", false, 0},
    {"IconMemo", false, 0},      {"IconGeometry", false, 0},   {"IconPosition", false, 0},
    {"IconSize", false, 0},      {"IconFrame", false, 0},      {"IconColor", false, 0},
    {"IconFont", false, 0},      {"IconProtect", false, 0},
};

// Stands for an absent key in number(), so a file that really holds 32767 is treated as if the key
// were absent.
constexpr int kMissing = 32767;

// Comparison of two system texts without regard to case; a double-byte
// character compares as it stands.
bool sameText(const char *a, const char *b) {
  // Both texts advance in step. For a double-byte character the extra step here and the loop's own
  // step pass both bytes, so the second byte is not case-folded as if it were a letter.
  for (;; ++a, ++b) {
    const auto ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (pf::isLeadByte(ca)) {
      if (ca != cb || !a[1] || a[1] != b[1]) return false;
      ++a, ++b;
      continue;
    }
    if (std::tolower(ca) != std::tolower(cb)) return false;
    // The bytes are known to be equal here, so a zero in one text means both have ended.
    if (!ca) return true;
  }
}

// Reads of one settings file, with the first failure's box.
class Reader {
 public:
  Reader(const char *path, CDocDlg *owner) : file_(path), owner_(owner) {}
  // Gets one text without its surrounding pair of equal quotes, cut to 1023 bytes. A lone tab
  // marks an absent key, so a stored lone tab fails too. On failure *out keeps its value; an empty
  // text is a success.
  bool text(const char *section, const char *key, std::string *out) {
    std::string v;
    if (!file_.getString(section, key, &v)) v = "\t";
    else if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    if (v.size() > 1023) v.resize(1023);
    if (v == "\t") return fail();
    *out = v;
    return true;
  }
  int number(const char *section, const char *key) {
    std::string v;
    return file_.getString(section, key, &v) ? pf::profileInt(v) : kMissing;
  }
  // An absent key is a success that leaves the field as it was, so defaults come from the state
  // before Read. A value other than 0 or 1 ends the read with the error box.
  bool flag(const char *section, const char *key, int *field) {
    const int v = number(section, key);
    if (v == kMissing) return true;
    if (v != 0 && v != 1) return fail();
    *field = v;
    return true;
  }
  // Returns false so that a caller can show the message and give up in one return statement.
  bool fail() {
    DocErrorBox(owner_, 94);
    return false;
  }

 private:
  pf::ProfileFile file_;
  CDocDlg *owner_;
};

}  // namespace

const char *DocItemKey(int item) { return item >= 0 && item < kDocItemCount ? kItems[item].key : nullptr; }
bool DocItemReadOnly(int item) { return item >= 0 && item < kDocItemCount && kItems[item].readOnly; }

// Reset leaves the era fields alone, so they are settled here once. An empty environment value
// counts as unset and gets the default.
ZoDocEnv::ZoDocEnv() {
  Reset();
  const char *era = NxGetEnvironment("Vekmosaicworks", "Nengo");
  eraName_ = era && *era ? era : DocString(96, "heisei");
  const char *year = NxGetEnvironment("Vekmosaicworks", "Nen");
  eraFirstYear_ = year && *year ? std::atoi(year) : 1989;
}

// The owner, the era name and its first year are not touched.
void ZoDocEnv::Reset() {
  version_.clear();
  allVeks_ = 0, selectVeks_ = 1, allInformation_ = 0;
  child_ = relation_ = line_ = sharedCopy_ = icon_ = inIcon_ = 0;
  pagePerVek_ = list_ = detail_ = statistics_ = otherStyle_ = 0;
  std::string name;
  // Name and kind must agree: string 206 and the fixed English name both mean kind 1, as in
  // SetOtherStyle.
  otherStyleName_ = DocLoadString(206, &name) ? name : "TOTAL INFORMATION";
  otherStyleKind_ = 1;
  oneColumn_ = 1, twoColumns_ = 0, limitLines_ = 1, stringLines_ = 1, toPrinter_ = 0, toFile_ = 1;
  outputFile_.clear(), settingsFile_.clear();
  pageBreak_ = 0, afterCommand_ = 0;
  afterCommandText_.clear();
  isPage_ = 1, header_ = footer_ = pageNumber_ = date_ = dateKind0_ = dateKind1_ = dateKind2_ = 0;
  headerText_.clear(), footerText_.clear(), datePattern_.clear();
  lineLength_ = -1, pageLength_ = 60, fileHeader_ = 0;
  fileHeaderText_.clear();
  vekInfo_ = slotInfo_ = iconInfo_ = 1, slotLines_ = 1, connectionInfo_ = 1;
  for (int i = 0; i < kDocItemCount; ++i) items_[i] = kItems[i].initial;
}

// The result is stored, so the column flags count at the first call after a reset. Detail without
// list in two columns gives 150, which the form splits into two columns of 70 with ten blanks
// between; other layouts give 100.
int ZoDocEnv::GetEffectiveLineLength() {
  if (lineLength_ == -1) lineLength_ = detail_ && !list_ && twoColumns_ ? 150 : 100;
  return lineLength_;
}

// The kind follows from the name in the current string table: string 206 is 1, strings 218 to 222
// are 2 to 6. An unknown name is kept with kind 0.
int ZoDocEnv::SetOtherStyle(const char *name) {
  otherStyleName_ = name ? name : "";
  std::string s;
  if (DocLoadString(206, &s) && sameText(otherStyleName_.c_str(), s.c_str())) otherStyleKind_ = 1;
  else {
    otherStyleKind_ = -1;
    for (int id = 218; id <= 222 && otherStyleKind_ < 0; ++id)
      if (DocLoadString(id, &s) && sameText(otherStyleName_.c_str(), s.c_str())) otherStyleKind_ = id - 216;
    // Reached when no loaded string matched. The fixed English name is compared exactly here, with
    // regard to case.
    if (otherStyleKind_ < 0) otherStyleKind_ = otherStyleName_ == "TOTAL INFORMATION" ? 1 : 0;
  }
  return 1;
}

void ZoDocEnv::CopyFrom(ZoDocEnv &o) {
  const int kind = otherStyleKind_;
  // The getters are used on purpose of their override: with the whole desktop chosen, 1 and 0 are
  // stored here instead of the other object's own fields.
  SetVersion(o.GetVersion());
  SetInfAllVeks(o.GetInfAllVeks());
  SetInfSelectVeks(o.GetInfSelectVeks());
  allInformation_ = o.GetInformationAll();
  child_ = o.child_, relation_ = o.relation_, line_ = o.line_, sharedCopy_ = o.sharedCopy_, icon_ = o.icon_,
  inIcon_ = o.inIcon_;
  list_ = o.list_, detail_ = o.detail_, statistics_ = o.statistics_, otherStyle_ = o.otherStyle_;
  otherStyleName_ = o.otherStyleName_;
  oneColumn_ = o.oneColumn_, twoColumns_ = o.twoColumns_, limitLines_ = o.limitLines_,
  stringLines_ = o.stringLines_, toPrinter_ = o.toPrinter_, toFile_ = o.toFile_;
  outputFile_ = o.outputFile_, settingsFile_ = o.settingsFile_;
  pageBreak_ = o.pageBreak_, pagePerVek_ = o.pagePerVek_;
  afterCommand_ = o.afterCommand_, afterCommandText_ = o.afterCommandText_;
  isPage_ = o.isPage_, header_ = o.header_, footer_ = o.footer_, pageNumber_ = o.pageNumber_, date_ = o.date_,
  dateKind0_ = o.dateKind0_, dateKind1_ = o.dateKind1_, dateKind2_ = o.dateKind2_;
  headerText_ = o.headerText_, footerText_ = o.footerText_, datePattern_ = o.datePattern_;
  // Settles the length in the other object as well, from that object's list, detail and column
  // flags. This is why the source is not const.
  lineLength_ = o.GetEffectiveLineLength(), pageLength_ = o.pageLength_;
  fileHeader_ = o.fileHeader_, fileHeaderText_ = o.fileHeaderText_;
  vekInfo_ = o.vekInfo_, slotInfo_ = o.slotInfo_, iconInfo_ = o.iconInfo_, slotLines_ = o.slotLines_,
  connectionInfo_ = o.connectionInfo_;
  for (int i = 0; i < kDocItemCount; ++i) items_[i] = o.items_[i];
  eraName_ = o.eraName_, eraFirstYear_ = o.eraFirstYear_;
  otherStyleKind_ = kind;
}

// Returns 1 on success, or 0 after message 93, for an empty path as well as for a failed save.
int ZoDocEnv::Write(const char *path) {
  if (!path || !*path) {
    DocErrorBox(owner_, 93);
    return 0;
  }
  // The file is made anew in memory and replaces the old one in one step: a
  // failed write keeps the old settings, and no key of an older format stays
  // behind to override the new ones.
  pf::ProfileFile file(nullptr);
  // Any nonzero value becomes "1", since flag() refuses everything but 0 and 1 when the file is
  // read back.
  auto b = [&](const char *s, const char *k, int v) { file.setString(s, k, v ? "1" : "0"); };
  auto n = [&](const char *s, const char *k, int v) { file.setString(s, k, std::to_string(v).c_str()); };
  auto t = [&](const char *s, const char *k, const std::string &v) { file.setString(s, k, v.c_str()); };
  t("Version", "Version", version_);
  b("Main", "InfAllVeks", GetInfAllVeks());
  b("Main", "InfSelectVeks", GetInfSelectVeks());
  b("Main", "InformationChild", child_);
  b("Main", "InformationRelation", relation_);
  b("Main", "InformationLine", line_);
  b("Main", "InformationSharedcopy", sharedCopy_);
  b("Main", "InformationIcon", icon_);
  b("Main", "InformationInIcon", inIcon_);
  t("Output", "Filename", outputFile_);
  b("Output", "AfterCommand", afterCommand_);
  t("Output", "AfterCommandString", afterCommandText_);
  b("Format", "TypeOfList", list_);
  b("Format", "TypeOfDetail", detail_);
  b("Format", "TypeOfStatistics", statistics_);
  b("Format", "TypeOfOtherStyle", otherStyle_);
  t("Format", "OtherStyle", otherStyleName_);
  b("Format", "IsPage", isPage_);
  b("Format", "ChangePageAllVek", pagePerVek_);
  b("Format", "Header", header_);
  t("Format", "HeaderStr", headerText_);
  b("Format", "Footer", footer_);
  t("Format", "FooterStr", footerText_);
  b("Format", "Page", pageNumber_);
  n("Format", "LineLength", lineLength_);
  n("Format", "PageLength", pageLength_);
  // Folds four flags into one digit: 0 for no date, 1 and 2 for the first two kinds, 3 for the
  // rest. Read unfolds it again.
  t("Format", "Date", !date_ ? "0" : dateKind0_ ? "1" : dateKind1_ ? "2" : "3");
  t("Format", "FreeFormat", datePattern_);
  b("Format", "ChangePage", pageBreak_);
  b("Format", "FileHeader", fileHeader_);
  t("Format", "FileHeaderString", fileHeaderText_);
  b("Information", "VekInfo", vekInfo_);
  b("Information", "SlotInfo", slotInfo_);
  b("Information", "ConnectionInfo", connectionInfo_);
  b("Information", "IconInfo", iconInfo_);
  n("Information", "SlotLNumber", slotLines_);
  // The read-only keys (Attr, Slot, Connect, Icon) are skipped here, though Read still accepts
  // them.
  for (int i = 0; i < kDocItemCount; ++i)
    if (!kItems[i].readOnly) b("Information", kItems[i].key, items_[i]);
  if (!file.saveAs(path)) {
    DocErrorBox(owner_, 93);
    return 0;
  }
  return 1;
}

// Call this on a reset object if absent flags are to mean the defaults. The Version key must
// exist, but its text may be empty, and that choice matters for the slot line count below.
int ZoDocEnv::Read(const char *path) {
  if (!path || !*path) {
    DocErrorBox(owner_, 94);
    return 0;
  }
  Reader r(path, owner_);
  // 1. Version.
  if (!r.text("Version", "Version", &version_)) return 0;
  // 2. Main.
  if (!r.flag("Main", "InfAllVeks", &allVeks_) || !r.flag("Main", "InfSelectVeks", &selectVeks_) ||
      !r.flag("Main", "InformationAll", &allInformation_) || !r.flag("Main", "InformationChild", &child_) ||
      !r.flag("Main", "InformationRelation", &relation_) || !r.flag("Main", "InformationLine", &line_) ||
      !r.flag("Main", "InformationSharedcopy", &sharedCopy_) || !r.flag("Main", "InformationIcon", &icon_) ||
      !r.flag("Main", "InformationInIcon", &inIcon_))
    return 0;
  // 3. Output.
  int output = 1;
  // Without the key the document goes to a file, because output starts as 1.
  if (!r.flag("Output", "Output", &output)) return 0;
  toFile_ = output ? 1 : 0, toPrinter_ = output ? 0 : 1;
  if (!r.text("Output", "Filename", &outputFile_) || !r.flag("Output", "AfterCommand", &afterCommand_) ||
      !r.text("Output", "AfterCommandString", &afterCommandText_))
    return 0;
  // 4. Format.
  const int style = r.number("Format", "Style");
  // The single Style key, when present, wins over TypeOfList and TypeOfDetail: 0 is the list, 1
  // detail in one column, 2 detail in two columns.
  if (style != kMissing) {
    if (style < 0 || style > 2) return r.fail();
    list_ = style == 0, detail_ = style != 0, oneColumn_ = style <= 1, twoColumns_ = style == 2;
  } else if (!r.flag("Format", "TypeOfList", &list_) || !r.flag("Format", "TypeOfDetail", &detail_)) {
    return 0;
  }
  if (!r.flag("Format", "TypeOfStatistics", &statistics_) || !r.flag("Format", "TypeOfOtherStyle", &otherStyle_) ||
      !r.text("Format", "OtherStyle", &otherStyleName_) || !r.flag("Format", "IsPage", &isPage_) ||
      !r.flag("Format", "ChangePageAllVek", &pagePerVek_) || !r.flag("Format", "Header", &header_) ||
      !r.text("Format", "HeaderStr", &headerText_) || !r.flag("Format", "Footer", &footer_) ||
      !r.text("Format", "FooterStr", &footerText_) || !r.flag("Format", "Page", &pageNumber_))
    return 0;
  lineLength_ = r.number("Format", "LineLength");
  pageLength_ = r.number("Format", "PageLength");
  const int date = r.number("Format", "Date");
  // An absent key turns the date on without a kind; the form then falls back to kind 0.
  if (date == kMissing) {
    date_ = 1, dateKind0_ = dateKind1_ = dateKind2_ = 0;
  } else {
    if (date < 0 || date > 3) return r.fail();
    date_ = date != 0, dateKind0_ = date <= 1, dateKind1_ = date == 2, dateKind2_ = date == 3;
  }
  if (!r.text("Format", "FreeFormat", &datePattern_) || !r.flag("Format", "LimitStringLength", &limitLines_))
    return 0;
  stringLines_ = r.number("Format", "LimitStringLengthNumber");
  if (!r.flag("Format", "ChangePage", &pageBreak_)) return 0;
  // A page for each vek implies page breaks, whatever ChangePage says.
  if (pagePerVek_) pageBreak_ = 1;
  if (!r.flag("Format", "FileHeader", &fileHeader_) || !r.text("Format", "FileHeaderString", &fileHeaderText_))
    return 0;
  // 5. Information.
  if (!r.flag("Information", "VekInfo", &vekInfo_) || !r.flag("Information", "SlotInfo", &slotInfo_) ||
      !r.flag("Information", "ConnectionInfo", &connectionInfo_) || !r.flag("Information", "IconInfo", &iconInfo_))
    return 0;
  // Two keys can carry the line count. With a version text SlotLNumber decides, without one
  // LimitStringLengthNumber does, and both fields end up equal. The forms read the count from
  // stringLines_, so that copy must not be dropped.
  if (!version_.empty()) slotLines_ = r.number("Information", "SlotLNumber");
  if (version_.empty()) slotLines_ = stringLines_;
  else stringLines_ = slotLines_;
  for (int i = 0; i < kDocItemCount; ++i)
    if (!r.flag("Information", kItems[i].key, &items_[i])) return 0;
  return 1;
}
