#pragma once
// The settings of one document generation, their settings file (".zodenv",
// a private-profile file in the current and the V3.0 format) and the
// library-wide generation state.
#include <string>

class CDocDlg;

// Library-wide generation state.
extern int g_docWholeDesktop;  // 1 when opened without a selection
extern int g_docCompatMode;    // 3000 or 4100
extern int g_docJapanese;      // 1 with the Japanese string table
extern int g_docOutputKind;    // 1 text, 2 RTF, 3 HTML, 0 other or printer

// Indexes of the item flags, in field order.
enum DocItem : int {
  kBasicLabel, kBasicFile, kBasicMemo, kBasicGroup, kBasicSharedcopy, kBasicIconAndDisplay, kBasicIcon,
  kBasicDisplay, kAttr, kAttrGeometry, kAttrPosition, kAttrSize, kAttrFrame, kAttrColor, kAttrFont,
  kAttrProtect, kSlot, kSlotName, kSlotType, kSlotValue, kSlotDictionary, kConnect, kMySlot, kConnectVek,
  kConnectType, kConnectSlot, kConnectPropagation, kIcon, kIconLabel, kIconFile, kIconMemo, kIconGeometry,
  kIconPosition, kIconSize, kIconFrame, kIconColor, kIconFont, kIconProtect, kDocItemCount
};

class ZoDocEnv {
 public:
  ZoDocEnv();
  ~ZoDocEnv() = default;
  ZoDocEnv(const ZoDocEnv &) = delete;
  ZoDocEnv &operator=(const ZoDocEnv &) = delete;

  // Every field to its default.
  void Reset();
  void CopyFrom(ZoDocEnv &other);
  // The settings file; 1 or 0 (after message 93 or 94 over the owner).
  int Write(const char *path);
  int Read(const char *path);

  CDocDlg *GetOwner() const { return owner_; }
  int SetOwner(CDocDlg *d) { owner_ = d; return 1; }

#define ZO_DOC_TEXT(Name, field)                         \
  const char *Get##Name() const { return field.c_str(); } \
  int Set##Name(const char *t) {                          \
    field = t ? t : "";                                   \
    return 1;                                             \
  }
#define ZO_DOC_INT(Name, field)            \
  int Get##Name() const { return field; } \
  int Set##Name(int v) {                  \
    field = v;                            \
    return 1;                             \
  }
  ZO_DOC_TEXT(Version, version_)
  ZO_DOC_INT(InfSelectVeksStored, selectVeks_)
  ZO_DOC_INT(InformationChild, child_)
  ZO_DOC_INT(InformationRelation, relation_)
  ZO_DOC_INT(InformationLine, line_)
  ZO_DOC_INT(InformationSharedcopy, sharedCopy_)
  ZO_DOC_INT(InformationIcon, icon_)
  ZO_DOC_INT(InformationInIcon, inIcon_)
  ZO_DOC_INT(ChangePageAllVek, pagePerVek_)
  ZO_DOC_INT(TypeOfList, list_)
  ZO_DOC_INT(TypeOfDetail, detail_)
  ZO_DOC_INT(TypeOfStatistics, statistics_)
  ZO_DOC_INT(TypeOfOtherStyle, otherStyle_)
  ZO_DOC_INT(OneColumn, oneColumn_)
  ZO_DOC_INT(TwoColumns, twoColumns_)
  ZO_DOC_INT(LimitStringLength, limitLines_)
  ZO_DOC_INT(LimitStringLengthNumber, stringLines_)
  ZO_DOC_INT(ToPrinter, toPrinter_)
  ZO_DOC_INT(ToFile, toFile_)
  ZO_DOC_TEXT(Filename, outputFile_)
  ZO_DOC_TEXT(SettingsFile, settingsFile_)
  ZO_DOC_INT(AfterCommand, afterCommand_)
  ZO_DOC_TEXT(AfterCommandString, afterCommandText_)
  ZO_DOC_INT(IsPage, isPage_)
  ZO_DOC_INT(Header, header_)
  ZO_DOC_INT(Footer, footer_)
  ZO_DOC_INT(Page, pageNumber_)
  ZO_DOC_INT(Date, date_)
  ZO_DOC_INT(DateKind0, dateKind0_)
  ZO_DOC_INT(DateKind1, dateKind1_)
  ZO_DOC_INT(DateKind2, dateKind2_)
  ZO_DOC_TEXT(HeaderStr, headerText_)
  ZO_DOC_TEXT(FooterStr, footerText_)
  ZO_DOC_TEXT(FreeFormat, datePattern_)
  ZO_DOC_INT(LineLength, lineLength_)
  ZO_DOC_INT(PageLength, pageLength_)
  ZO_DOC_INT(FileHeader, fileHeader_)
  ZO_DOC_TEXT(FileHeaderString, fileHeaderText_)
  ZO_DOC_INT(VekInfo, vekInfo_)
  ZO_DOC_INT(SlotInfo, slotInfo_)
  ZO_DOC_INT(IconInfo, iconInfo_)
  ZO_DOC_INT(SlotLNumber, slotLines_)
  ZO_DOC_INT(ConnectionInfo, connectionInfo_)
#undef ZO_DOC_TEXT
#undef ZO_DOC_INT

  // 1 whenever the generator was opened without a selection.
  int GetInfAllVeks() const { return g_docWholeDesktop ? 1 : allVeks_; }
  int SetInfAllVeks(int v) { allVeks_ = v; return 1; }
  int GetInfSelectVeks() const { return g_docWholeDesktop ? 0 : selectVeks_; }
  int SetInfSelectVeks(int v) { selectVeks_ = v; return 1; }
  int GetInformationAll() const { return allInformation_; }
  // Sets page break and page per vek alike.
  int SetChangePage(int v) { pageBreak_ = pagePerVek_ = v; return 1; }
  int GetChangePage() const { return pageBreak_; }
  // The line length, a default settled when none was set.
  int GetEffectiveLineLength();
  // Stores the name and derives the kind.
  int SetOtherStyle(const char *name);
  const char *GetOtherStyle() const { return otherStyleName_.c_str(); }
  int GetOtherStyleKind() const { return otherStyleKind_; }
  int GetItem(int i) const { return i >= 0 && i < kDocItemCount ? items_[i] : 0; }
  int SetItem(int i, int v) {
    if (i >= 0 && i < kDocItemCount) items_[i] = v;
    return 1;
  }
  const char *GetNengo() const { return eraName_.c_str(); }
  int GetNen() const { return eraFirstYear_; }

 private:
  CDocDlg *owner_ = nullptr;
  std::string version_;
  int allVeks_ = 0, selectVeks_ = 1, allInformation_ = 0, child_ = 0, relation_ = 0, line_ = 0,
      sharedCopy_ = 0, icon_ = 0, inIcon_ = 0, pagePerVek_ = 0, list_ = 0, detail_ = 0, statistics_ = 0,
      otherStyle_ = 0;
  std::string otherStyleName_;
  int otherStyleKind_ = 1, oneColumn_ = 1, twoColumns_ = 0, limitLines_ = 1, stringLines_ = 1,
      toPrinter_ = 0, toFile_ = 1;
  std::string outputFile_, settingsFile_;
  int pageBreak_ = 0, afterCommand_ = 0;
  std::string afterCommandText_;
  int isPage_ = 1, header_ = 0, footer_ = 0, pageNumber_ = 0, date_ = 0, dateKind0_ = 0, dateKind1_ = 0,
      dateKind2_ = 0;
  std::string headerText_, footerText_, datePattern_;
  int lineLength_ = -1, pageLength_ = 60, fileHeader_ = 0;
  std::string fileHeaderText_;
  int vekInfo_ = 1, slotInfo_ = 1, iconInfo_ = 1, slotLines_ = 1, connectionInfo_ = 1;
  int items_[kDocItemCount] = {};
  std::string eraName_;
  int eraFirstYear_ = 1989;
};

// The settings-file key of an item flag, and whether it is only read.
const char *DocItemKey(int item);
bool DocItemReadOnly(int item);
