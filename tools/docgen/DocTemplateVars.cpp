// The template variables: the fixed table of names, the checks that follow
// the settings' item selection, and the values read from the collector.
#include "kernel/Zokheart.h"
#include "platform/base/text.h"
#include "tools/docgen/DocSectionText.h"
#include "tools/docgen/DocTemplate.h"
#include "tools/docgen/ZoDocData.h"
#include "tools/docgen/ZoDocEnv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Builds the linked list of template variables from a fixed table and answers, for one variable at
// a time, whether it applies and what its boolean, integer or string value is. Everything is
// dispatched on the numeric id: FreeCheck maps it to a selection flag, and the three value getters
// switch on it to read the context's clock fields or the collector. The getters do not consult the
// check, so the two questions are separate calls. Several string results live in shared buffers,
// so a returned text has to be used or copied before the next string is asked for.
enum : int { kString = 0, kInt = 1, kBool = 2, kSection = 3, kList = 4 };

// The id, not the row's position, is what the switches and range tests below work on. A new row
// therefore needs an id that falls into the right range, or a case of its own.
struct Row {
  int id;
  const char *name;
  int type;
};

// In table order; the ids go up by one within each run.
constexpr Row kRows[] = {
    {0, "Header", kSection}, {1, "Footer", kSection},
    {100, "iJYear", kInt}, {101, "iCYear", kInt}, {102, "iMonth", kInt}, {103, "iDay", kInt},
    {104, "iWeek", kInt}, {105, "iHour", kInt}, {106, "iMinute", kInt}, {107, "iSecond", kInt},
    {108, "sJYear", kString}, {109, "sVekLabelTitle", kString},
    {1001, "IsHeader", kBool}, {1002, "IsFooter", kBool},
    {1100, "IsBasic", kBool}, {1101, "IsBasicLabel", kBool}, {1102, "IsBasicFile", kBool},
    {1103, "IsBasicMemo", kBool}, {1104, "IsBasicGroup", kBool}, {1105, "IsBasicSharedcopy", kBool},
    {1106, "IsBasicIcon", kBool}, {1107, "IsBasicDisplay", kBool}, {1108, "IsBasicIconAndDisplay", kBool},
    {1200, "IsAttr", kBool}, {1201, "IsAttrPosition", kBool}, {1202, "IsAttrSize", kBool},
    {1203, "IsAttrFrame", kBool}, {1204, "IsAttrColor", kBool}, {1205, "IsAttrFont", kBool},
    {1206, "IsAttrProtect", kBool}, {1207, "IsAttrGeometry", kBool},
    {1300, "IsSlot", kBool}, {1301, "IsSlotName", kBool}, {1302, "IsSlotType", kBool},
    {1303, "IsSlotValue", kBool}, {1304, "IsSlotDictionary", kBool},
    {1400, "IsConnect", kBool}, {1401, "IsConnectVek", kBool}, {1402, "IsConnectType", kBool},
    {1403, "IsConnectSlot", kBool}, {1404, "IsConnectPropagation", kBool}, {1405, "IsConnectMySlot", kBool},
    {1500, "IsIcon", kBool}, {1501, "IsIconLabel", kBool}, {1502, "IsIconFile", kBool},
    {1503, "IsIconMemo", kBool}, {1504, "IsIconPosition", kBool}, {1505, "IsIconSize", kBool},
    {1506, "IsIconFrame", kBool}, {1507, "IsIconColor", kBool}, {1508, "IsIconFont", kBool},
    {1509, "IsIconProtect", kBool}, {1510, "IsIconGeometry", kBool},
    {3000, "iVekType", kInt}, {3001, "iId", kInt}, {3002, "sVekLabel", kString}, {3003, "sVekName", kString},
    {3004, "sSaveFile", kString}, {3005, "sMemo", kString}, {3006, "iGroup", kInt},
    {3007, "iSharedcopy", kInt}, {3008, "iSlotNum", kInt}, {3009, "iConnectToNum", kInt},
    {3010, "iConnectFromNum", kInt}, {3011, "bIcon", kBool}, {3012, "bDisplay", kBool},
    {3013, "sMainSlotName", kString}, {3014, "sMainSlotType", kString}, {3015, "sMainSlotValue", kString},
    {3016, "iPasteLevel", kInt}, {3017, "sClassName", kString}, {3018, "iRealId", kInt},
    {3100, "iXPosition", kInt}, {3101, "iYPosition", kInt}, {3102, "iXPositionRel", kInt},
    {3103, "iYPositionRel", kInt}, {3104, "iWidth", kInt}, {3105, "iHeight", kInt},
    {3106, "iFrameWidth", kInt}, {3107, "iFrameType", kInt}, {3108, "iColorFR", kInt},
    {3109, "iColorFG", kInt}, {3110, "iColorFB", kInt}, {3111, "iColorBR", kInt}, {3112, "iColorBG", kInt},
    {3113, "iColorBB", kInt}, {3114, "bTransparent", kBool}, {3115, "sFontName", kString},
    {3116, "sFontStyle", kString}, {3117, "iFontSize", kInt}, {3118, "bProtectPaste", kBool},
    {3119, "bProtectMove", kBool}, {3120, "bProtectResize", kBool}, {3121, "bProtectCopy", kBool},
    {3122, "bProtectShcopy", kBool}, {3123, "bProtectSave", kBool}, {3124, "bProtectDelete", kBool},
    {3125, "bProtectAttr", kBool}, {3126, "bProtectConnect", kBool}, {3127, "bProtectMenu", kBool},
    {3128, "bProtectParent", kBool}, {3129, "bProtectChanged", kBool},
    {3200, "sSlotName", kString}, {3201, "sSlotType", kString}, {3202, "sSlotValue", kString},
    {3203, "sSlotStringAll", kString}, {3204, "iDictionaryNum", kInt}, {3205, "sAllDictionary", kString},
    {3206, "sDictionaryKey", kString}, {3207, "sDictionaryType", kString}, {3208, "sDictionaryValue", kString},
    {3209, "bMultiLine", kBool},
    {3300, "sParentVekLabel", kString}, {3301, "sConnectVekLabel", kString}, {3302, "iConnectType", kInt},
    {3303, "sConnectSlot", kString}, {3304, "bConnectSlotPrgSend", kBool}, {3305, "bConnectSlotPrgRecv", kBool},
    {3306, "bPropagationToSend", kBool}, {3307, "bPropagationToRecv", kBool},
    {3308, "bPropagationFromSend", kBool}, {3309, "bPropagationFromRecv", kBool},
    {3310, "iConnectDirection", kInt}, {3311, "iConnectVekId", kInt}, {3312, "sConnectVekName", kString},
    {3313, "sConnectMySlot", kString}, {3314, "bConnectPaste", kBool}, {3315, "bConnectFrom", kBool},
    {3316, "bConnectTo", kBool}, {3317, "bConnectShcopy", kBool}, {3318, "iParentVekId", kInt},
    {3319, "sParentVekName", kString}, {3320, "iConnectVekRealId", kInt}, {3321, "iParentVekId", kInt},
    {3400, "sIconLabel", kString}, {3401, "sIconFile", kString}, {3402, "sIconMemo", kString},
    {3403, "iIconXPosition", kInt}, {3404, "iIconYPosition", kInt}, {3405, "iIconXPositionRel", kInt},
    {3406, "iIconYPositionRel", kInt}, {3407, "iIconWidth", kInt}, {3408, "iIconHeight", kInt},
    {3409, "iIconFrameWidth", kInt}, {3410, "iIconFrameType", kInt}, {3411, "iIconColorFR", kInt},
    {3412, "iIconColorFG", kInt}, {3413, "iIconColorFB", kInt}, {3414, "iIconColorBR", kInt},
    {3415, "iIconColorBG", kInt}, {3416, "iIconColorBB", kInt}, {3417, "sIconFontName", kString},
    {3418, "sIconFontStyle", kString}, {3419, "iIconFontSize", kInt}, {3420, "bIconProtectPaste", kBool},
    {3421, "bIconProtectMove", kBool}, {3422, "bIconProtectResize", kBool}, {3423, "bIconProtectCopy", kBool},
    {3424, "bIconProtectShcopy", kBool}, {3425, "bIconProtectSave", kBool}, {3426, "bIconProtectDelete", kBool},
    {3427, "bIconProtectAttr", kBool}, {3428, "bIconProtectConnect", kBool}, {3429, "bIconProtectMenu", kBool},
    {3430, "bIconProtectParent", kBool}, {3431, "bIconTransparent", kBool},
    {5000, "lSlot", kList}, {5001, "lDictionary", kList}, {5002, "lSlotValue", kList}, {5003, "lConnect", kList},
};
constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);
// Stops the build when a row is added or dropped without updating this number, a reminder that
// checkOf, flag and the getters have to follow the table.
static_assert(kRowCount == 170);

// Protection bits of the eleven protections, in the order of the names.
constexpr int kProtectBits[11] = {512, 1, 2, 4, 8, 32, 16, 64, 128, 256, 1024};

// The one buffer the escaping getters share, and the two for dictionary texts.
std::string g_escaped;
// Holds the last whole-dictionary text, cut to 2047 bytes plus the terminator. Each sAllDictionary
// read with a dictionary overwrites it.
char g_allDictionary[2048];
// Shared by the number, string and object cases of sDictionaryValue, so the text of one entry is
// gone once the next such entry is read.
char g_entryText[2048];

// HTML's specials as entities, and with breaks every line end as "<br>".
// The text itself when nothing changes.
const char *escaped(const char *text, bool breaks) {
  // Null passes straight through, which lets callers hand over a getter's result unchecked and
  // still tell "no value" from an empty text. Output kinds other than 3 get the text unescaped.
  if (!text || g_docOutputKind != 3) return text;
  bool change = false;
  // A first pass only looks for something to replace, so unchanged text costs no copy and leaves
  // g_escaped alone. The second byte of a double-byte pair is stepped over and not tested; a lead
  // byte at the very end has no partner and counts as a plain character.
  for (const char *p = text; *p && !change; ++p) {
    if (pf::isLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
      ++p;
      continue;
    }
    // The loop's test of *p matters here too: strchr would find the terminating zero and report a
    // change.
    change = std::strchr("<>&\"", *p) || (breaks && (*p == '\r' || *p == '\n'));
  }
  if (!change) return text;
  std::string &o = g_escaped;
  // Clearing ends the life of the previous escaped text, and text itself must not point into
  // g_escaped or it would be emptied before it is read.
  o.clear();
  for (const char *p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (pf::isLeadByte(c) && p[1]) {
      o += *p++;
      o += *p;
      continue;
    }
    switch (c) {
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '&': o += "&amp;"; break;
      case '"': o += "&quot;"; break;
      case '\r':
      case '\n':
        if (!breaks) {
          o += *p;
          break;
        }
        // "a\r\nb" becomes "a<br>b", while "a\n\nb" becomes "a<br><br>b", since two equal
        // characters are two line ends.
        o += "<br>";
        // A pair in either order is one break.
        if ((p[1] == '\r' || p[1] == '\n') && p[1] != *p) ++p;
        break;
      default: o += *p; break;
    }
  }
  // The pointer stays good until the next call that has to change something, or until
  // FreeEscapeBufferRelease.
  return o.c_str();
}

// For values where a missing text should come out as empty instead of null.
const char *orEmpty(const char *s) { return s ? s : ""; }

// Copies at most the buffer, never half a double-byte character.
const char *intoBuffer(char *buffer, std::size_t size, const char *text) {
  std::size_t n = 0;
  // One byte is kept for the terminator, so size must be at least 1; zero would wrap round to a
  // huge room.
  const std::size_t room = size - 1;
  while (text[n] && n < room) {
    const std::size_t step = pf::isLeadByte(static_cast<unsigned char>(text[n])) && text[n + 1] ? 2 : 1;
    // With a 2048-byte buffer room is 2047. If 2046 bytes are taken and a pair comes next, 2046 +
    // 2 exceeds the room, so the copy ends at 2046 and the pair is dropped whole.
    if (n + step > room) break;
    n += step;
  }
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return buffer;
}

// A short-lived view of one variable's context, with borrowed pointers. Each group has a test for
// the group as a whole and an item test that also requires the group, so a single selected item
// does not count while its group is off.
struct Ctx {
  const FreeContext *c;
  ZoDocEnv *env;
  ZoDocData *d;
  // Missing settings count as nothing selected.
  bool item(int i) const { return env && env->GetItem(i); }
  // These two styles turn on every group and item without asking the settings, which is why the
  // tests below begin with it.
  bool all() const { return c->styleKind == 2 || c->styleKind == 5; }
  // Needs the vek information switched on and at least one item of the list. kBasicIcon and
  // kBasicDisplay are not in the list, so either of them alone leaves the group off; the attribute
  // items that are listed switch it on even without kAttr.
  bool basic() const {
    if (all()) return true;
    if (!env || !env->GetVekInfo()) return false;
    for (int i : {kBasicLabel, kBasicFile, kBasicMemo, kBasicGroup, kBasicSharedcopy, kBasicIconAndDisplay,
                  kAttrGeometry, kAttrFrame, kAttrColor, kAttrFont, kAttrProtect})
      if (item(i)) return true;
    return false;
  }
  bool basicItem(int i) const { return all() || (basic() && item(i)); }
  // Unlike the other groups, this one hangs on its master switch alone and may be on with no item
  // selected.
  bool attr() const { return all() || item(kAttr); }
  bool attrItem(int i) const { return all() || (attr() && item(i)); }
  // Name, type or value has to be selected besides kSlot. With just kSlot and kSlotDictionary
  // chosen the group is off, and so slotItem(kSlotDictionary) is false as well.
  bool slot() const {
    return all() || (item(kSlot) && (item(kSlotName) || item(kSlotType) || item(kSlotValue)));
  }
  bool slotItem(int i) const { return all() || (slot() && item(i)); }
  // The master switch and one of the five connection items are both required.
  bool connect() const {
    if (all()) return true;
    if (!item(kConnect)) return false;
    for (int i : {kMySlot, kConnectVek, kConnectSlot, kConnectType, kConnectPropagation})
      if (item(i)) return true;
    return false;
  }
  bool connectItem(int i) const { return all() || (connect() && item(i)); }
  // Depends on the vek as well as the settings: vek n must have an icon. The collector is asked
  // before any setting, so d has to be present unless all() has already answered. Position and
  // size do not open the group by themselves; they need one of the listed items beside them.
  bool icon(int n) const {
    if (all()) return true;
    if (!d->Have_Icon(n) || !item(kIcon)) return false;
    for (int i : {kIconLabel, kIconFile, kIconMemo, kIconFrame, kIconColor, kIconFont, kIconProtect, kIconGeometry})
      if (item(i)) return true;
    return false;
  }
  bool iconItem(int n, int i) const { return all() || (icon(n) && item(i)); }
};

// Tolerates a variable without a context by giving three null pointers, though the public
// functions return before they get that far.
Ctx ctx(const FreeVariable *v) {
  const FreeContext *c = v->context;
  return {c, c ? c->settings : nullptr, c ? c->data : nullptr};
}

// The check of a selection flag, by its id.
bool flag(const Ctx &x, int id, int n) {
  switch (id) {
    case 1001: return x.env && x.env->GetHeader();
    case 1002: return x.env && x.env->GetFooter();
    case 1100: return x.basic();
    case 1101: return x.basicItem(kBasicLabel);
    case 1102: return x.basicItem(kBasicFile);
    case 1103: return x.basicItem(kBasicMemo);
    case 1104: return x.basicItem(kBasicGroup);
    case 1105: return x.basicItem(kBasicSharedcopy);
    case 1106: return x.basicItem(kBasicIcon);
    case 1107: return x.basicItem(kBasicDisplay);
    case 1108: return x.basicItem(kBasicIconAndDisplay);
    case 1200: return x.attr();
    case 1201: return x.attrItem(kAttrPosition);
    case 1202: return x.attrItem(kAttrSize);
    case 1203: return x.attrItem(kAttrFrame);
    case 1204: return x.attrItem(kAttrColor);
    case 1205: return x.attrItem(kAttrFont);
    case 1206: return x.attrItem(kAttrProtect);
    case 1207: return x.attrItem(kAttrGeometry);
    case 1300: return x.slot();
    case 1301: return x.slotItem(kSlotName);
    case 1302: return x.slotItem(kSlotType);
    case 1303: return x.slotItem(kSlotValue);
    case 1304: return x.slotItem(kSlotDictionary);
    case 1400: return x.connect();
    case 1401: return x.connectItem(kConnectVek);
    case 1402: return x.connectItem(kConnectType);
    case 1403: return x.connectItem(kConnectSlot);
    case 1404: return x.connectItem(kConnectPropagation);
    case 1405: return x.connectItem(kMySlot);
    case 1500: return x.icon(n);
    case 1501: return x.iconItem(n, kIconLabel);
    case 1502: return x.iconItem(n, kIconFile);
    case 1503: return x.iconItem(n, kIconMemo);
    case 1504: return x.iconItem(n, kIconPosition);
    case 1505: return x.iconItem(n, kIconSize);
    case 1506: return x.iconItem(n, kIconFrame);
    case 1507: return x.iconItem(n, kIconColor);
    case 1508: return x.iconItem(n, kIconFont);
    case 1509: return x.iconItem(n, kIconProtect);
    case 1510: return x.iconItem(n, kIconGeometry);
    default: return false;
  }
}

// The flag whose check a variable shares; 0 for always.
int checkOf(int id) {
  switch (id) {
    case 3002: return 1101;
    case 3004: return 1102;
    case 3005: return 1103;
    case 3006: return 1104;
    case 3007: return 1105;
    case 3009:
    case 3010: return 1400;
    case 3011:
    case 3012: return 1108;
    default: break;
  }
  // Position and size of the vek both follow the geometry flag, whereas the icon's position and
  // size further down have a flag each.
  if (id >= 3100 && id <= 3105) return 1207;
  if (id == 3106 || id == 3107) return 1203;
  if (id >= 3108 && id <= 3114) return 1204;
  if (id >= 3115 && id <= 3117) return 1205;
  if (id >= 3118 && id <= 3128) return 1206;
  if (id == 3200) return 1301;
  if (id == 3201) return 1302;
  if (id == 3202 || id == 3203) return 1303;
  if (id >= 3204 && id <= 3208) return 1304;
  if (id == 3300) return 1400;
  if (id == 3301) return 1401;
  if (id == 3302) return 1402;
  if (id == 3303) return 1403;
  if (id >= 3304 && id <= 3309) return 1404;
  // Has to stand before the next range, which contains 3313 too and would give it the general
  // connection flag 1400 instead of 1405.
  if (id == 3313) return 1405;
  if (id >= 3310 && id <= 3321) return 1400;
  if (id == 3400) return 1501;
  if (id == 3401) return 1502;
  if (id == 3402) return 1503;
  if (id >= 3403 && id <= 3406) return 1504;
  if (id == 3407 || id == 3408) return 1505;
  if (id == 3409 || id == 3410) return 1506;
  // 3431 lies outside the icon colour run but belongs with it, just as 3114 sits among the vek's
  // colours.
  if ((id >= 3411 && id <= 3416) || id == 3431) return 1507;
  if (id >= 3417 && id <= 3419) return 1508;
  if (id >= 3420 && id <= 3430) return 1509;
  return 0;
}

// Gives the dictionary held by slot i of vek n, or null if the slot is of another type or empty.
// The collector hands out the address of the slot's variable as an untyped pointer, so the type
// name must be compared first: only for "DICTIONARY" does the cast to a pointer to a pointer hold.
ZoDictionary *dictionaryOf(ZoDocData *d, int n, int i) {
  const char *type = d->Slot_Type(n, i);
  if (!type || std::strcmp(type, "DICTIONARY") != 0) return nullptr;
  void *p = d->Slot_ZoValue(n, i);
  return p ? *static_cast<ZoDictionary **>(p) : nullptr;
}

// j counts from 0, so a dictionary of length 3 has entries 0 to 2. Anything outside, or a slot
// that is no dictionary, gives null.
ZoDictionaryValue *entryOf(ZoDocData *d, int n, int i, int j) {
  ZoDictionary *dict = dictionaryOf(d, n, i);
  if (!dict || j < 0 || static_cast<unsigned>(j) >= dict->length()) return nullptr;
  return dict->at(static_cast<unsigned>(j));
}

// What sSlotValue gives: the whole text for text files and the printer, the
// first line for RTF and HTML.
const char *slotValue(ZoDocData *d, int n, int i) {
  const char *v = d->Slot_Value(n, i);
  if (!v || (g_docOutputKind != 2 && g_docOutputKind != 3)) return v;
  // For "ab\r\ncd" cut is 2 and the result is "ab"; a text that starts with a line end gives an
  // empty string. If v[cut] is the terminator there is just one line and no copy is needed.
  const std::size_t cut = std::strcspn(v, "\r\n");
  if (!v[cut]) return escaped(v, false);
  // Static because the returned pointer may point into it after the function has ended. The next
  // multi-line value overwrites it.
  static std::string first;
  first.assign(v, cut);
  return escaped(first.c_str(), false);
}

// Counts by direction alone and leaves the kind of connection aside, so shared copies are
// included. Directions "TO", "FROM", "TO" give 2 for "TO"; a null direction matches nothing.
int connectionCount(ZoDocData *d, int n, const char *direction) {
  int k = 0;
  const int size = d->Connection_Size(n);
  for (int c = 0; c < size; ++c)
    if (const char *dir = d->Connect_Direction(n, c); dir && std::strcmp(dir, direction) == 0) ++k;
  return k;
}

// Works in two modes. With sharedCopy set it looks for a shared copy and never reads direction,
// which may then be null. Otherwise shared copies are skipped, so a vek whose sole "TO" connection
// is a shared copy has bConnectTo false although iConnectToNum is 1.
bool anyConnection(ZoDocData *d, int n, const char *direction, bool sharedCopy) {
  const int size = d->Connection_Size(n);
  for (int c = 0; c < size; ++c) {
    const char *how = d->Connect_How(n, c);
    const bool shared = how && std::strcmp(how, "SHAREDCOPY") == 0;
    if (sharedCopy) {
      if (shared) return true;
      continue;
    }
    if (shared) continue;
    if (const char *dir = d->Connect_Direction(n, c); dir && std::strcmp(dir, direction) == 0) return true;
  }
  return false;
}

// Turns the shadow name into the number templates compare with; null and unknown names both give
// -1, which keeps them apart from 0 for "FLAT".
int shapeNumber(const char *shadow) {
  if (!shadow) return -1;
  if (!std::strcmp(shadow, "FLAT")) return 0;
  if (!std::strcmp(shadow, "CONVEX")) return 1;
  if (!std::strcmp(shadow, "CONCAVE")) return 2;
  return -1;
}

// Every step may be missing: no vek, no view or no region all end in null, so callers test just
// the result.
NxRectangle *regionOf(ZoSimpleVek *v) {
  ZoVekView *view = v ? v->get_view() : nullptr;
  return view ? view->GetRegion() : nullptr;
}

}  // namespace

// Makes one node per row, in table order and linked both ways. The caller owns the list and gives
// it back through FreeVariables. All nodes share the one context pointer, so the context must stay
// alive as long as the variables are evaluated, and later changes to it are seen by all of them.
FreeVariable *BuildFreeVariables(FreeContext *context) {
  FreeVariable *first = nullptr, *last = nullptr;
  for (const Row &r : kRows) {
    if (r.id == -1) break;
    auto *v = new FreeVariable;
    v->name = r.name, v->type = r.type, v->id = r.id, v->context = context;
    if (last) last->next = v, v->prev = last;
    else first = v;
    last = v;
  }
  return first;
}

void FreeVariables(FreeVariable *first) {
  while (first) {
    // The link is read before the node that holds it is deleted.
    FreeVariable *next = first->next;
    delete first;
    first = next;
  }
}

// Walks the list from the given node and returns the first match, so with a repeated name the
// earlier row wins. A null name or an empty list gives null.
FreeVariable *FindFreeVariable(FreeVariable *list, const char *name) {
  for (FreeVariable *v = list; v && name; v = v->next)
    if (v->name == name) return v;
  return nullptr;
}

void FreeEscapeBufferRelease() {
  g_escaped.clear();
  // Clearing alone would keep the capacity; this asks for the memory back. Texts still pointing
  // into the buffer are invalid from here on.
  g_escaped.shrink_to_fit();
}

// Tells whether the variable applies to vek n under the current settings and style; it does not
// look at the value itself. Without a context nothing applies.
bool FreeCheck(const FreeVariable *v, int n) {
  if (!v || !v->context) return false;
  const Ctx x = ctx(v);
  // Veks count from 1. Header holds for the first and Footer for the last, so with a single vek
  // both are true for n = 1.
  if (v->id == 0) return n == 1;
  if (v->id == 1) return n == x.c->vekCount;
  if (v->id >= 1001 && v->id <= 1510) return flag(x, v->id, n);
  const int shared = checkOf(v->id);
  return shared ? flag(x, shared, n) : true;
}

// For data variables i is the slot or the connection, depending on the id. Unknown ids and missing
// data give false.
bool FreeBoolValue(const FreeVariable *v, int n, int i) {
  if (!v || !v->context) return false;
  const Ctx x = ctx(v);
  ZoDocData *d = x.d;
  const int id = v->id;
  // Sections and selection flags have no value beyond their check. They are answered before the
  // data test because most of them need just the settings.
  if (id == 0 || id == 1 || (id >= 1001 && id <= 1510)) return FreeCheck(v, n);
  if (!d) return false;
  // The id's distance from the start of its run picks the bit: 3118 takes index 0, which is 512,
  // and 3123 takes index 5, which is 32. The icon run starting at 3420 repeats the same order, so
  // the table rows and kProtectBits must be kept in step.
  if (id >= 3118 && id <= 3128) return d->Protected(n, kProtectBits[id - 3118]);
  if (id >= 3420 && id <= 3430) return d->Icon_Protected(n, kProtectBits[id - 3420]);
  switch (id) {
    case 3011: return d->Iconified(n);
    case 3012: return d->Visible(n);
    case 3114: return d->Transparent(n);
    case 3129:
      // True as soon as one of the eleven protections is set.
      for (int b : kProtectBits)
        if (d->Protected(n, b)) return true;
      return false;
    case 3209: {
      const char *type = d->Slot_Type(n, i);
      if (!type || std::strcmp(type, "STRING") != 0) return false;
      // Searches the text as sSlotValue would give it, not the raw slot value.
      const char *t = slotValue(d, n, i);
      return t && std::strchr(t, '\n');
    }
    // This and the next case describe connection i, while the four propagation cases after them
    // describe vek n as a whole and ignore i.
    case 3304: return d->Connect_SEND_Prop(n, i);
    case 3305: return d->Connect_RECEIVE_Prop(n, i);
    case 3306: return d->SEND_UPDATE_Prop(n);
    case 3307: return d->RECEIVE_SET_Prop(n);
    case 3308: return d->SEND_SET_Prop(n);
    case 3309: return d->RECEIVE_UPDATE_Prop(n);
    // True when the vek has a parent but no "VERTICAL" connection to it. A vek without a parent
    // gives false, and connections to other veks or of another kind do not matter.
    case 3314: {
      ZoSimpleVek *vek = d->VekADD(n);
      ZoSimpleVek *parent = vek ? vek->get_parent() : nullptr;
      if (!parent) return false;
      const int size = d->Connection_Size(n);
      for (int c = 0; c < size; ++c) {
        const char *how = d->Connect_How(n, c);
        if (d->Connection(n, c) == parent && how && std::strcmp(how, "VERTICAL") == 0) return false;
      }
      return true;
    }
    case 3315: return anyConnection(d, n, "FROM", false);
    case 3316: return anyConnection(d, n, "TO", false);
    case 3317: return anyConnection(d, n, nullptr, true);
    case 3431: {
      DocViewFacts f;
      // The facts are read only once View_Facts has reported success.
      return d->View_Facts(n, 1, &f) && f.transparent;
    }
    default: return false;
  }
}

// Missing data, unknown ids and most missing objects give 0; the named kinds of shadow and
// connection use -1 instead, because 0 is a real value there.
int FreeIntValue(const FreeVariable *v, int n, int i, int j) {
  (void)j;
  if (!v || !v->context) return 0;
  const Ctx x = ctx(v);
  const FreeContext *c = x.c;
  ZoDocData *d = x.d;
  const int id = v->id;
  switch (id) {
    // The date and time come from the context, so they are available even when there is no
    // collector data.
    case 100: return c->eraYear;
    case 101: return c->year;
    case 102: return c->month;
    case 103: return c->day;
    case 104: return c->weekday;
    case 105: return c->hour;
    case 106: return c->minute;
    case 107: return c->second;
    default: break;
  }
  if (!d) return 0;
  // One View_Facts call serves the whole icon run. The two string variables inside the range, 3417
  // and 3418, fall to the inner default and give 0.
  if (id >= 3403 && id <= 3419) {
    DocViewFacts f;
    if (!d->View_Facts(n, 1, &f)) return 0;
    switch (id) {
      case 3403: return f.x;
      case 3404: return f.y;
      case 3405:
      case 3406: {
        ZoSimpleVek *vek = d->VekADD(n);
        ZoSimpleVek *parent = vek ? vek->get_parent() : nullptr;
        // Icon positions are relative to the icon of the parent, not to the parent's own view.
        // With f.x = 130 and the parent icon's region at 100 the result is 30; no parent, icon or
        // region gives 0.
        NxRectangle *r = regionOf(parent ? parent->get_icon() : nullptr);
        if (!r) return 0;
        return id == 3405 ? f.x - r->X() : f.y - r->Y();
      }
      case 3407: return f.w;
      case 3408: return f.h;
      case 3409: return f.borderWidth;
      case 3410: return shapeNumber(f.shadow);
      case 3411: return f.fore[0];
      case 3412: return f.fore[1];
      case 3413: return f.fore[2];
      case 3414: return f.back[0];
      case 3415: return f.back[1];
      case 3416: return f.back[2];
      case 3419: return f.fontSize;
      default: return 0;
    }
  }
  switch (id) {
    case 3000: return 0;
    case 3001: return n;
    case 3006: return d->Group(n);
    case 3007: return d->Shared_Copy_Size(n);
    case 3008: return d->Slot_Size(n);
    case 3009: return d->Connection_Size(n) < 1 ? 0 : connectionCount(d, n, "TO");
    case 3010: return d->Connection_Size(n) < 1 ? 0 : connectionCount(d, n, "FROM");
    // One less than the collector's level, so level 1 is reported as 0.
    case 3016: return d->Paste_Level(n) - 1;
    // The collector's own identity of the vek stands for its real id.
    case 3018: return static_cast<int>(d->VekRealID(n));
    case 3100: return d->Position_X(n);
    case 3101: return d->Position_Y(n);
    case 3102:
    case 3103: {
      ZoSimpleVek *vek = d->VekADD(n);
      // The same subtraction as for icons, but against the region of the parent's view: position
      // 250 in a parent at 200 gives 50. regionOf accepts null, so the missing cases can be tested
      // together afterwards.
      NxRectangle *r = regionOf(vek ? vek->get_parent() : nullptr);
      if (!vek || !vek->get_parent() || !r) return 0;
      return id == 3102 ? d->Position_X(n) - r->X() : d->Position_Y(n) - r->Y();
    }
    case 3104: return d->Size_W(n);
    case 3105: return d->Size_H(n);
    case 3106: return d->Border_Width(n);
    case 3107: return d->Border_Type(n);
    case 3108: return d->Fore_r(n);
    case 3109: return d->Fore_g(n);
    case 3110: return d->Fore_b(n);
    case 3111: return d->Back_r(n);
    case 3112: return d->Back_g(n);
    case 3113: return d->Back_b(n);
    case 3117: return d->Font_Size(n);
    case 3204: {
      ZoDictionary *dict = dictionaryOf(d, n, i);
      return dict ? static_cast<int>(dict->length()) : 0;
    }
    case 3302: {
      const char *how = d->Connect_How(n, i);
      if (!how) return -1;
      // The position in this array is the value templates see, for example 1 for "VERTICAL" and 6
      // for "HORIZONTAL". Reordering it changes results, and a new name also needs the loop bound
      // raised.
      static const char *const kinds[] = {"NOTCONNECT", "VERTICAL", "MORE", "ICON", "ICON(MORE)", "SHAREDCOPY",
                                          "HORIZONTAL"};
      for (int k = 0; k < 7; ++k)
        if (!std::strcmp(how, kinds[k])) return k;
      return -1;
    }
    case 3310: {
      const char *dir = d->Connect_Direction(n, i);
      // Anything but "TO", a missing direction included, counts as 2.
      return dir && !std::strcmp(dir, "TO") ? 1 : 2;
    }
    case 3311: {
      ZoSimpleVek *partner = d->Connection(n, i);
      const int number = partner ? d->VekID(partner) : -1;
      // A missing partner and one the collector has no number for both become 0.
      return number < 0 ? 0 : number;
    }
    case 3318:
    case 3321: {
      ZoSimpleVek *vek = d->VekADD(n);
      ZoSimpleVek *parent = vek ? vek->get_parent() : nullptr;
      return parent ? d->VekID(parent) : 0;
    }
    case 3320: {
      ZoSimpleVek *partner = d->Connection(n, i);
      const int number = partner ? d->VekID(partner) : -1;
      // The partner's number is looked up first and has to be positive before it is used to ask
      // for the real id.
      return number > 0 ? static_cast<int>(d->VekRealID(number)) : 0;
    }
    // A list variable's integer is its number of items: here the slots, below the dictionary
    // entries and the connections.
    case 5000: return d->Slot_Size(n);
    case 5001: {
      ZoDictionary *dict = dictionaryOf(d, n, i);
      return dict ? static_cast<int>(dict->length()) : 0;
    }
    case 5002: return 0;
    case 5003: return d->Connection_Size(n);
    default: return 0;
  }
}

// Null means there is no value, an empty string that the value is empty. The caller does not own
// the result, which may point into the collector, a constant or one of the shared buffers.
const char *FreeStringValue(const FreeVariable *v, int n, int i, int j) {
  if (!v || !v->context) return nullptr;
  const Ctx x = ctx(v);
  const FreeContext *c = x.c;
  ZoDocData *d = x.d;
  const int id = v->id;
  if (id == 108) return c->eraName;
  if (!d) return nullptr;
  switch (id) {
    case 109: {
      // The vek's own name is preferred; null and empty both fall back to the instance name.
      const char *own = d->Vek_Name(n);
      return escaped(own && *own ? own : d->Instance_Name(n), false);
    }
    case 3002: return escaped(d->Vek_Name(n), false);
    case 3003: return escaped(d->Instance_Name(n), false);
    case 3004: return orEmpty(d->File(n));
    // Memos keep their lines, so here line ends turn into "<br>" in HTML, unlike the names, which
    // are escaped without breaks.
    case 3005: return escaped(orEmpty(d->Memo(n)), true);
    case 3013: return escaped(d->Output_Slot_Name(n), false);
    case 3014: return d->Output_Slot_Type(n);
    case 3015: return escaped(d->Output_Slot_Value(n), false);
    case 3017: return d->Class_Name(n);
    case 3115: return d->Font_Name(n);
    case 3116: return DocFontStyleName(d->Font_Style(n)).c_str();
    case 3200: return escaped(d->Slot_Name(n, i), false);
    case 3201: return d->Slot_Type(n, i);
    case 3202: return slotValue(d, n, i);
    // Gives the complete text of a STRING slot, neither cut to its first line nor escaped as
    // sSlotValue does it. As in dictionaryOf, the type test is what makes the cast valid.
    case 3203: {
      const char *type = d->Slot_Type(n, i);
      if (!type || std::strcmp(type, "STRING") != 0) return nullptr;
      void *p = d->Slot_ZoValue(n, i);
      return p ? *static_cast<char **>(p) : nullptr;
    }
    case 3205: {
      ZoDictionary *dict = dictionaryOf(d, n, i);
      if (!dict) return nullptr;
      // Print_Dic hands over a text that has to be released with free, so it is copied to the
      // static buffer first.
      char *text = ZoDocData::Print_Dic(dict);
      intoBuffer(g_allDictionary, sizeof g_allDictionary, text ? text : "");
      std::free(text);
      return g_allDictionary;
    }
    case 3206: {
      ZoDictionaryValue *e = entryOf(d, n, i, j);
      return e ? e->get_key() : nullptr;
    }
    case 3207: {
      ZoDictionaryValue *e = entryOf(d, n, i, j);
      return e ? TypeName(e->get_type(), e->get_value()) : nullptr;
    }
    case 3208: {
      ZoDictionaryValue *e = entryOf(d, n, i, j);
      // A missing entry gives an empty text here, while the key and type cases give null.
      if (!e) return "";
      void *p = e->get_value();
      switch (e->get_type()) {
        case ZO_DICTIONARY: return "dictinary data";
        case ZO_BOOLEAN: return p && *static_cast<char *>(p) ? "true" : "false";
        case ZO_NUMBER:
          if (!p) return "";
          // Up to 15 significant digits without trailing zeros: 2.5 prints as "2.5" and a third as
          // "0.333333333333333".
          std::snprintf(g_entryText, sizeof g_entryText, "%-.*g", 15, *static_cast<double *>(p));
          return g_entryText;
        case ZO_STRING: {
          const char *s = p ? *static_cast<char **>(p) : nullptr;
          std::string quoted = "\"";
          // At most 1000 bytes are taken, so the closing quote still fits the buffer with room to
          // spare.
          if (s) quoted.append(s, std::min<std::size_t>(std::strlen(s), 1000));
          quoted += '"';
          intoBuffer(g_entryText, sizeof g_entryText, quoted.c_str());
          // The added quotes are escaped along with the content: a<b comes out in HTML as
          // &quot;a&lt;b&quot;.
          return escaped(g_entryText, false);
        }
        case ZO_COMMAND: return g_docOutputKind == 3 ? "<br>" : "";
        case ZO_OBJECT: {
          ZoBasicObject *o = p ? *static_cast<ZoBasicObject **>(p) : nullptr;
          if (!o) return "NULL OBJECT";
          char *text = o->print();
          intoBuffer(g_entryText, sizeof g_entryText, text ? text : "");
          // The object's text is released with delete[], unlike the dictionary text above, which
          // needs free.
          delete[] text;
          return g_entryText;
        }
        default: return "";
      }
    }
    case 3300:
    case 3319: {
      ZoSimpleVek *vek = d->VekADD(n);
      ZoSimpleVek *parent = vek ? vek->get_parent() : nullptr;
      // Without a parent the name is empty; the two connection cases below give null when there is
      // no partner.
      return escaped(parent ? orEmpty(parent->get_own_name()) : "", false);
    }
    case 3301: {
      ZoSimpleVek *partner = d->Connection(n, i);
      return escaped(partner ? partner->get_own_name() : nullptr, false);
    }
    case 3303: return escaped(d->Connect_slotname(n, i), false);
    case 3312: {
      ZoSimpleVek *partner = d->Connection(n, i);
      return escaped(partner ? partner->get_vek_name() : nullptr, false);
    }
    case 3313: return escaped(d->Connect_my_slotname(n, i), false);
    case 3400: return escaped(d->Icon_Label(n), false);
    case 3401: return orEmpty(d->Icon_Bitmap_File(n));
    case 3402: return escaped(orEmpty(d->Icon_Memo(n)), true);
    case 3417: {
      DocViewFacts f;
      return d->View_Facts(n, 1, &f) ? f.fontName : nullptr;
    }
    case 3418: {
      DocViewFacts f;
      // Falls back to style 0 when the icon's facts are not available.
      return DocFontStyleName(d->View_Facts(n, 1, &f) ? f.fontStyle : 0).c_str();
    }
    default: return nullptr;
  }
}
