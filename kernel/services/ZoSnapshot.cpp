// Desktop snapshots: the desktop window's attributes and every vek shown on
// it in one native file, and vek trees saved into and loaded from memory.
#include "desktop/DesktopGlobals.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoDynamicLoadVek.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/NxFileSelect.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoVekFile.h"
#include "kernel/services/ZoVekFileImpl.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxError.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxViewList.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
// Written as record 11 and handed to save_vek_list. Both version lists below must contain this
// exact text: without it in readAttributes, record 8 would be read as one byte although Save
// writes four, and every later record would be out of step.
constexpr const char *kVersion = "V41 L10S";
// Bits of currentMode_. Load(char *) holds the first while it reads and snapshot(char *) the
// second while it writes; Save tests the third before it drops dynamic-load relations, and clears
// it when it ends.
constexpr LONG kReadingSnapshot = 0x04;
constexpr LONG kWritingSnapshot = 0x08;
constexpr LONG kDynamicLoadSave = 0x100;


ZoEnvironment *environment() {
  ZoCommon *common = GetCommon();
  return common ? common->GetEnv() : nullptr;
}

// Writes four bytes, low byte first, whatever the host's byte order: 11 becomes 0B 00 00 00 and -9
// becomes F7 FF FF FF. The cast to unsigned makes the shift of a negative value well defined.
char word(ZoSave *save, std::int32_t v) {
  unsigned char b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i));
  return save->Write10(b, 4);
}

// An identifier and its value, eight bytes in all. Records carry no length, so the reader must
// know from the identifier how many bytes follow.
char record(ZoSave *save, std::int32_t id, std::int32_t v) { return word(save, id) && word(save, v); }

// Five bytes: the value takes one byte, not a word. Identifiers written this way (12, 13, 17 and
// 18) must be read with readByte, or the stream gets out of step.
char byteRecord(ZoSave *save, std::int32_t id, char v) { return word(save, id) && save->Write10(&v, 1); }

bool isClass(ZoSimpleVek *v, const char *name) { return CompareStringA(v->get_class_name(), name); }

// Runs f with the wrapper's reports caught; the code seen.
template <class F>
int quietly(F &&f) {
  // The handler is a local object, so it must be taken out again before the return. f should
  // therefore end normally, since an exception would pass over ResetErrorHandle.
  ZoSaveErrorAction action;
  NxError *error = NxGetErrorInstance();
  error->SetErrorHandle(&action);
  f();
  error->ResetErrorHandle();
  return action.code;
}

// The veks a snapshot holds: each shown top-level vek from the back to the
// front, without the inspector's own veks and without what is reached
// through an icon lying elsewhere.
std::vector<ZoSimpleVek *> chosenVeks(ZoDeskTop *desk) {
  std::vector<ZoSimpleVek *> frontToBack, chosen;
  NxViewList *views = desk->GetSubViews();
  if (!views) return chosen;
  // The walk moves through a copy, so the desktop's own list is left as it was.
  NxViewList copy(*views);
  copy.SetTop();
  while (NxView *v = copy.NextView())
    if (auto *view = dynamic_cast<ZoVekView *>(v))
      if (view->GetVek()) frontToBack.push_back(view->GetVek());
  // NextView yields the front view first; walking backwards puts the rearmost vek first in the
  // file.
  for (auto it = frontToBack.rbegin(); it != frontToBack.rend(); ++it) {
    ZoSimpleVek *vek = *it;
    if (isClass(vek, "ZoInspectVek") || isClass(vek, "ZoStructureVek") || !vek->get_view()->Shown()) continue;
    // One vek can stand behind several views; its rearmost place is the one kept.
    bool seen = false;
    for (ZoSimpleVek *c : chosen) seen = seen || c == vek;
    if (seen) continue;
    // These two tests are mirror images: a vek is left out when its icon lies inside a parent, and
    // an icon is left out when the vek it stands for does.
    if (vek->get_icon() && vek->get_icon()->get_parent()) continue;
    if (auto *icon = dynamic_cast<ZoIconVek *>(vek))
      if (icon->get_vek() && icon->get_vek()->get_parent()) continue;
    chosen.push_back(vek);
  }
  return chosen;
}

// The initial values are what a file without the matching record gets, for example a black
// background and paste mode 1. The struct owns both strings and frees them in its destructor, so
// pass it by pointer or reference; a copy would free them twice. hasVersion records that item 11
// was present, which a null version alone could not tell.
struct Attributes {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  std::uint16_t rgb[3] = {0, 0, 0};
  std::int32_t baseScroll = 0, paste = 1, scrollY = 0, scrollX = 0, viewScroll = 2, show = 1, input = 1;
  char *title = nullptr;
  char toolbar = 1, statusbar = 1, unconnected = 1, raise = 1;
  char *version = nullptr;
  bool hasVersion = false;
  ~Attributes() {
    FreeString(&title);
    FreeString(&version);
  }
};

// Exact comparison against each name; a null version matches none, so a file without record 11
// takes the caller's fallback.
bool versionIs(const char *v, std::initializer_list<const char *> names) {
  if (!v) return false;
  for (const char *n : names)
    if (std::strcmp(v, n) == 0) return true;
  return false;
}

char readByte(ZoSave *save, char *out) { return save->Read10(out, 1); }
char readInt(ZoSave *save, std::int32_t *out) { return save->Read10Int(out, 0); }

// The attribute records up to identifier 0 or -9; *more tells which.
char readAttributes(ZoSave *save, Attributes *a, bool *more) {
  // The bound ends the loop on a damaged file that keeps yielding valid identifiers; reaching it
  // counts as failure.
  for (int records = 0; records < 4096; ++records) {
    std::int32_t id = 0;
    if (!readInt(save, &id)) return 0;
    switch (id) {
      // 0 means a vek list follows, -9 that the file ends here. Save writes one or the other after
      // its attributes.
      case 0: *more = true; return 1;
      case -9: *more = false; return 1;
      case 1: if (!readInt(save, &a->x)) return 0; break;
      case 2: if (!readInt(save, &a->y)) return 0; break;
      case 3: if (!readInt(save, &a->width)) return 0; break;
      case 4: if (!readInt(save, &a->height)) return 0; break;
      case 5: {
        // Three 16-bit colour parts, low byte first: the bytes 34 12 give 0x1234.
        unsigned char b[6];
        if (!save->Read10(b, 6)) return 0;
        for (int i = 0; i < 3; ++i) a->rgb[i] = static_cast<std::uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
        break;
      }
      case 6: {
        // Loaded into a local first, so a failed read leaves the old title in place and a repeated
        // record frees the earlier one.
        char *title = nullptr;
        if (!load_string(&title, save)) return 0;
        FreeString(&a->title);
        a->title = title;
        break;
      }
      case 7: if (!readInt(save, &a->baseScroll)) return 0; break;
      case 8:
        // The width of this record depends on the version, so record 11 must come before it in the
        // file; Save writes it first for that reason. With another version, or none yet read, the
        // value is one byte, taken as unsigned so that 200 does not turn into -56.
        if (versionIs(a->version, {"V41 L10S", "V40 L10S", "V20 L20N", "V30 L20N"})) {
          if (!readInt(save, &a->paste)) return 0;
        } else {
          char c = 0;
          if (!readByte(save, &c)) return 0;
          a->paste = static_cast<unsigned char>(c);
        }
        break;
      case 9: if (!readInt(save, &a->scrollY)) return 0; break;
      case 10: if (!readInt(save, &a->scrollX)) return 0; break;
      case 11: {
        char *version = nullptr;
        if (!load_string(&version, save)) return 0;
        FreeString(&a->version);
        a->version = version;
        a->hasVersion = true;
        break;
      }
      case 12: if (!readByte(save, &a->toolbar)) return 0; break;
      case 13: if (!readByte(save, &a->statusbar)) return 0; break;
      case 14: if (!readInt(save, &a->viewScroll)) return 0; break;
      case 15: if (!readInt(save, &a->show)) return 0; break;
      case 16: if (!readInt(save, &a->input)) return 0; break;
      case 17: if (!readByte(save, &a->unconnected)) return 0; break;
      case 18: if (!readByte(save, &a->raise)) return 0; break;
      // An unknown identifier cannot be passed over, because nothing in the stream says how long
      // its value is.
      default: return 0;
    }
  }
  return 0;
}

// Puts the attributes into effect, first adjusting those that older versions did not store or
// stored differently. It changes a in doing so, and ChangeDesktopAttributes comes after the
// adjustments because it takes the adjusted values.
void applyAttributes(ZoDeskTop *desk, Attributes &a) {
  NxColor background(a.rgb[0], a.rgb[1], a.rgb[2]);
  desk->SetBackground(&background);
  if (desk->IsRuntime() && a.title) desk->SetTitle(a.title);
  SetRuntimeTitle(a.title);
  // Modes 0, 2 and 3 are kept and anything else becomes 1, the same rule Save applies when
  // writing.
  desk->PasteMode() = a.paste == 0 || a.paste == 2 || a.paste == 3 ? a.paste : 1;
  SetInputMode(a.input);
  NxSetFocusMode(a.input);
  // Taken before the branches below, since only the one for files without a version replaces it.
  NXSCROLLBARMODE baseMode = desk->GetScrollMode();
  // For these two versions the bars are turned off and the view scroll mode follows the desktop's
  // present mode: 2 when it has no scroll bars, otherwise 1.
  if (versionIs(a.version, {"V10 L11S", "V10 L11P"})) {
    a.toolbar = a.statusbar = 0;
    a.viewScroll = desk->GetScrollMode() == NXSCROLL_NONE ? 2 : 1;
  }
  // A file whose version is present but not listed enters neither branch, and the scroll position
  // stays as it is.
  if (versionIs(a.version, {"V10 L11S", "V10 L11P", "V10 L11E", "V20 L20N", "V30 L20N", "V40 L10S", "V41 L10S"})) {
    desk->SetScrollPosition(static_cast<unsigned>(a.scrollX), static_cast<unsigned>(a.scrollY));
  } else if (!a.hasVersion) {
    // Without a version, baseScroll serves as a plain yes or no: nonzero gives both scroll bars
    // and view mode 1, zero gives none and view mode 2.
    a.toolbar = a.statusbar = 0;
    baseMode = a.baseScroll != 0 ? NXSCROLL_BOTH : NXSCROLL_NONE;
    a.viewScroll = a.baseScroll != 0 ? 1 : 2;
    desk->SetScrollMode(baseMode);
    // Old files hold signed positions; a negative one is the origin.
    desk->SetScrollPosition(static_cast<unsigned>(a.scrollX < 0 ? 0 : a.scrollX),
                            static_cast<unsigned>(a.scrollY < 0 ? 0 : a.scrollY));
  }
  // Negative sizes become 0 before the cast; -1 would otherwise turn into 4294967295.
  NxRectangle rect(a.x, a.y, static_cast<unsigned>(a.width < 0 ? 0 : a.width),
                   static_cast<unsigned>(a.height < 0 ? 0 : a.height));
  ChangeDesktopAttributes(&rect, a.show, a.toolbar, a.statusbar, a.viewScroll, baseMode);
  desk->UnconnectMsgMode() = a.unconnected;
  desk->RaiseMode() = a.raise;
}

// The name found along the directories, when a file of that name exists.
NxPath *existing(NxPath *name, NxPath **dirs) {
  // The caller owns the path returned. A candidate that names no existing file is deleted here,
  // and deleting null is harmless.
  NxPath *p = NxMakeSearchName(name, dirs);
  if (p && p->GetNamestring() && file_exists(p->GetNamestring())) return p;
  delete p;
  return nullptr;
}

const char *nameOf(NxPath *path) { return path && path->GetNamestring() ? path->GetNamestring() : ""; }
}  // namespace


// Asks for a file name and hands it to snapshot(char *). The dialog starts in the first snapshot
// directory that exists, or in the ZODIR directory when none does; with neither, a notice is
// shown. Cancelling returns 0 without one.
char ZoDeskTop::snapshot() {
  ZoEnvironment *env = environment();
  NxPath **dirs = env ? env->GetZOSNAPSHOTPATH() : nullptr;
  NxPath *dir = nullptr;
  for (NxPath **d = dirs; d && *d && !dir; ++d)
    if (NxDirectoryExist(*d)) dir = *d;
  // Declared at this level because dir may point to it until the dialog has closed.
  NxPath home(env && env->GetZODIR() ? env->GetZODIR() : nullptr);
  if (!dir && dirs && env && env->GetZODIR() && NxDirectoryExist(&home)) dir = &home;
  if (!dir) {
    ZONotice("NxFile", 1, "");
    return 0;
  }
  NxFileSelect *select = ZoSharedFileSelect();
  if (!select) return 0;
  char filter[16];
  std::snprintf(filter, sizeof filter, "*.%s", "snp");
  select->SetTitle(const_cast<char *>(GetZOMessage("NxFileSelect", 9)));
  select->SetPath(dir);
  select->SetName(filter);
  if (!select->Popup(nullptr)) return 0;
  NxPath *chosen = select->GetFilename();
  return chosen && chosen->GetNamestring() ? snapshot(chosen->GetNamestring()) : 0;
}

char ZoDeskTop::snapshot(char *name) {
  if (!name || !*name) return 0;
  NxPath *path = nullptr;
  const int code = quietly([&] { path = new NxPath(name); });
  if (code == 3585 || !path->GetNamestring()) {
    delete path;
    ZONotice("NxFile", 3, name);
    return 0;
  }
  // The type is set to snp whatever the caller gave.
  path->SetType("snp");
  // From here to the end there is no early return: the cursor, the mode bit, the held content
  // files and path are all put back or released below, on success and failure alike.
  ChangeCursor(15);
  currentMode_ |= kWritingSnapshot;
  // Content files go beside the snapshot and take their names only when the
  // snapshot itself is in place.
  zodl::hold();
  zodl::set_main_file(path->GetNamestring());
  // Written whole into memory first: the previous snapshot stays as it was
  // until the new one is complete, and is replaced only then.
  char ok = 0;
  {
    ZoSave image(nullptr, 0, ZO_NATIVE_WRITE);
    if (image.Open() && Save(&image) && image.Close()) {
      std::uint32_t size = 0;
      // The bytes belong to image, so the output stream is written within its scope, after Close
      // has completed the image.
      const char *bytes = image.GetMemoryFile(&size);
      ZoSave out(path, ZO_NATIVE_WRITE);
      char opened = 0, written = 0, closed = 0;
      quietly([&] { opened = out.Open(); });
      if (opened) {
        // Close is tried even after a failed write, and ok needs all three steps; a failure on
        // closing thus counts as a failed snapshot.
        quietly([&] { written = out.Write10(bytes, size); });
        quietly([&] { closed = out.Close(); });
      }
      ok = opened && written && closed;
    }
  }
  if (!ok) ZONotice("NxFile", 10, name);
  zodl::set_main_file(nullptr);
  // The outcome decides what becomes of the held content files, so this must follow the last step
  // that can change ok.
  zodl::release(ok != 0);
  ResetCursorEx();
  currentMode_ &= ~kWritingSnapshot;
  delete path;
  return ok;
}

char ZoDeskTop::Save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  NxRectangle region(0, 0, 0, 0);
  const int show = GetDesktopRegion(&region);
  unsigned scrollX = 0, scrollY = 0;
  GetScrollPosition(&scrollX, &scrollY);
  const int paste = pasteMode_ == 0 || pasteMode_ == 2 || pasteMode_ == 3 ? pasteMode_ : 1;
  // The version goes first because the reader needs it to know the width of record 8. The chain
  // stops at the first failed write.
  char ok = word(save, 11) && save_string(kVersion, save) && record(save, 1, region.X()) &&
            record(save, 2, region.Y()) && record(save, 3, static_cast<std::int32_t>(region.Width())) &&
            record(save, 4, static_cast<std::int32_t>(region.Height()));
  // Without a background the record is left out, and the reader keeps black.
  if (NxColor *bg = GetBackground()) {
    unsigned short rgb[3] = {0, 0, 0};
    bg->GetRGB(&rgb[0], &rgb[1], &rgb[2]);
    unsigned char b[6];
    for (int i = 0; i < 3; ++i) b[2 * i] = static_cast<unsigned char>(rgb[i]), b[2 * i + 1] = rgb[i] >> 8;
    ok = ok && word(save, 5) && save->Write10(b, 6);
  }
  ok = ok && record(save, 7, static_cast<std::int32_t>(NxBaseWindow::GetScrollMode())) && record(save, 8, paste) &&
       word(save, 6) && save_string(runtimeTitle_, save) && record(save, 9, static_cast<std::int32_t>(scrollY)) &&
       record(save, 10, static_cast<std::int32_t>(scrollX)) && byteRecord(save, 12, IsToolBar()) &&
       byteRecord(save, 13, IsStatusBar()) && record(save, 14, ::GetScrollMode()) && record(save, 15, show) &&
       record(save, 16, GetInputMode()) && byteRecord(save, 17, unconnectMsgMode_) && byteRecord(save, 18, raiseMode_);
  if (!ok) return 0;
  const std::vector<ZoSimpleVek *> chosen = chosenVeks(this);
  // Dynamic-load content not yet loaded is read first (not shown: a
  // snapshot is being written), so that it can be written again.
  for (ZoSimpleVek *vek : chosen) {
    // Closed dynamic-load veks are gathered from the whole subtree before any is opened, and each
    // is tested again just before opening in case it has gained its content meanwhile. One that
    // cannot be opened fails the snapshot, as its content could not be written.
    ZoVekList set;
    collect_subtree(vek, &set);
    std::vector<ZoSimpleVek *> closed;
    for (ZoVekNode *n = ZoVekListWalk::first(&set); n; n = n->next)
      if (CompareStringA(n->vek->get_class_name(), "ZoDynamicLoadVek") && !represented_vek(n->vek) &&
          n->vek->get_view() && n->vek->get_view()->Shown())
        closed.push_back(n->vek);
    for (ZoSimpleVek *d : closed)
      if (!represented_vek(d) && !d->open_dl_tree()) return 0;
  }
  // Each chosen vek's content files, then its saved set; a vek reached
  // twice is written once.
  if (!chosen.empty()) chosen.front()->save_tree(nullptr);
  ZoVekList listed;
  for (ZoSimpleVek *vek : chosen) {
    if (!vek->save_tree(save)) {
      currentMode_ &= ~kDynamicLoadSave;
      return 0;
    }
    ZoVekList set;
    vek->saveBuffer(&set);
    for (ZoVekNode *n = ZoVekListWalk::first(&set); n; n = n->next) {
      // copy_index is reset for repeated veks too, before the duplicate test; listed then keeps
      // each vek at its first place.
      ZoSimpleVekImpl *s = ZoVekFileAccess::state(n->vek);
      s->copy_index = -1;
      if (listed.index(n->vek) >= 0) continue;
      listed.append(n->vek);
      if (!(currentMode_ & kDynamicLoadSave)) n->vek->clear_dl_relation();
    }
  }
  ShowProgress(1, GetZOMessage("ZoSimpleVek", 22), static_cast<int>(listed.length()));
  if (!listed.length()) {
    // An empty desktop still gives a complete file: the reader applies the attributes, meets -9
    // and reports success without loading veks.
    ok = word(save, -9);
  } else {
    ok = word(save, 0) && save_vek_list(&listed, save, kVersion);
  }
  currentMode_ &= ~kDynamicLoadSave;
  // The indices serve only during one save, so they go back to -1 whether or not the list was
  // written. A separate pass posts ZOOP_SAVED afterwards, so no vek is notified while another
  // still holds stale indices.
  for (ZoVekNode *n = ZoVekListWalk::first(&listed); n; n = n->next) {
    ZoSimpleVekImpl *s = ZoVekFileAccess::state(n->vek);
    s->copy_index = s->parent_index = s->icon_index = s->shared_model_index = -1;
    s->relation_index = -1;
  }
  for (ZoVekNode *n = ZoVekListWalk::first(&listed); n; n = n->next) ZoVekFileAccess::post(n->vek, ZOOP_SAVED);
  ShowProgress(0, nullptr, 0);
  return ok;
}

char ZoDeskTop::Load(char *name) {
  if (!name || !*name) return 0;
  ZoEnvironment *env = environment();
  NxPath **dirs = env ? env->GetZOSNAPSHOTPATH() : nullptr;
  if (!dirs) {
    ZONotice("NxFile", 1, name);
    return 0;
  }
  NxPath *found = nullptr;
  const int code = quietly([&] {
    NxPath asked(name);
    NxPath home(env->GetZODIR());
    NxPath *inHome[] = {&home, nullptr};
    // Type xnp is tried along all the directories before snp, and ZODIR comes last. For "a" the
    // order is a.xnp then a.snp on the snapshot path, then a.xnp and a.snp in ZODIR.
    for (const char *type : {"xnp", "snp"}) {
      asked.SetType(type);
      if ((found = existing(&asked, dirs))) return;
    }
    asked.SetType("xnp");
    if ((found = existing(&asked, inHome))) return;
    asked.SetType("snp");
    if (!(found = existing(&asked, inHome))) {
      // Not found anywhere: the name in the installation directory.
      std::string text = env->GetZODIR() ? env->GetZODIR() : "";
      // Only the part after the last backslash is kept, so "x\y.snp" becomes y.snp under ZODIR.
      // Nothing checks that this file exists; opening it fails below and the notice then names
      // this path.
      if (!text.empty() && text.back() != '\\') text += '\\';
      const char *base = asked.GetNamestring() ? std::strrchr(asked.GetNamestring(), '\\') : nullptr;
      text += base ? base + 1 : nameOf(&asked);
      found = new NxPath(text.c_str());
    }
  });
  if (code == 3585 || !found || !found->GetNamestring()) {
    ZONotice("NxFile", 1, found ? nameOf(found) : name);
    delete found;
    return 0;
  }
  // Copied out because found is deleted before the later notices need the name.
  const std::string pathName = nameOf(found);
  // The integer width from the first bytes.
  {
    NxFile probe(found);
    unsigned char head[13] = {};
    char opened = 0;
    std::uint32_t got = 0;
    quietly([&] {
      opened = probe.Open(NXOPEN_READ);
      if (opened) got = probe.Read(head, sizeof head);
    });
    if (!opened) {
      ZONotice("NxFile", 4, pathName.c_str());
      delete found;
      return 0;
    }
    int width = 4;
    // With two-byte words, record 11 starts 0B 00, then 09 00 and the text, which puts the V of
    // "V41 L10S" at byte 4 and its L at byte 8. With four-byte words byte 2 is a zero byte of the
    // identifier.
    if (got >= 9 && head[0] == 11 && head[2] == 9 && head[4] == 'V' && head[8] == 'L') width = 2;
    // A file without a version starts with records 1 to 4. At two bytes a word each record takes
    // four bytes, so the identifiers stand at 0, 4, 8 and 12; at four bytes a word, byte 8 would
    // hold identifier 2, not 3.
    if (got >= 13 && head[0] == 1 && head[4] == 2 && head[8] == 3 && head[12] == 4) width = 2;
    // The width is process-wide and governs every integer read, so it must be set before the
    // stream below is read.
    ZoSave::SetIntegerWidth(width);
    quietly([&] { probe.Close(); });
  }
  ZoSave in(found, ZO_NATIVE_READ);
  delete found;
  char opened = 0;
  quietly([&] { opened = in.Open(); });
  if (!opened) {
    ZONotice("NxFile", 4, pathName.c_str());
    return 0;
  }
  currentMode_ |= kReadingSnapshot;
  const char ok = Load(&in);
  currentMode_ &= ~kReadingSnapshot;
  char closed = 0;
  quietly([&] { closed = in.Close(); });
  ZoSave::SetIntegerWidth(4);
  if (!ok) return 0;
  // A failed close only brings a notice: the desktop has already taken on the snapshot, so the
  // load still counts as done.
  if (!closed) ZONotice("NxFile", 9, pathName.c_str());
  SetNewString(&GetSnapFileName(), pathName.c_str());
  return 1;
}

char ZoDeskTop::Load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  Attributes a;
  // Set before reading, so it holds only for files without record 16: 0 when the language is
  // Japanese, otherwise 1.
  a.input = GetCommon() && environment() && environment()->GetLanguage() == ZO_JAPANESE ? 0 : 1;
  bool more = false;
  NxPath *p = save->GetNxPath();
  // Nothing is applied until every record has been read, so damaged attributes leave the desktop
  // unchanged. A failure in the vek list comes later and leaves the new attributes in force.
  if (!readAttributes(save, &a, &more)) {
    // The file is damaged, not unclosable.
    ZONotice("NxFile", 23, nameOf(p));
    return 0;
  }
  applyAttributes(this, a);
  if (!more) return 1;
  // Names the file only for the length of the load call and is cleared on either result.
  readingFile_ = nameOf(p);
  const bool read = load(static_cast<NxStorage *>(save), 0) != nullptr;
  readingFile_.clear();
  return read;
}

// Saves into memory and returns a new array that the caller frees with delete[]. Null means a
// wrong mode or a failed step, and length is then left untouched. The second parameter is not
// used.
char *ZoSimpleVek::save(ULONG *length, char, ZOSAVEMODE mode) {
  if (mode != ZO_NATIVE_WRITE && mode != ZO_COMMON_WRITE) return nullptr;
  auto *out = new ZoSave(nullptr, 0, mode);
  if (!out->Open() || !save(static_cast<NxStorage *>(out)) || !out->Close()) {
    delete out;
    return nullptr;
  }
  std::uint32_t size = 0;
  const char *bytes = out->GetMemoryFile(&size);
  // At least one byte is allocated, and the copy is made before out, which holds the bytes, is
  // deleted.
  char *copy = new char[size ? size : 1];
  if (size) std::memcpy(copy, bytes, size);
  delete out;
  if (length) *length = size;
  return copy;
}

ZoSimpleVek *memoryload(char *data, ULONG length, char paste) {
  if (!data) return nullptr;
  // Tell the format from the first bytes.
  ZoSave::SetIntegerWidth(4);
  const char *magic = GetZOMessage("common", 6);
  if (!magic || !*magic) magic = "Vekmosaicworks CommonFormatab";
  const std::size_t magicLength = std::strlen(magic);
  // The comparison below reads 27 bytes from offset 1, so at least 28 must be there.
  if (length < magicLength || length < 28) {
    ZONotice("NxFile", 23, "Memory File");
    return nullptr;
  }
  const auto *head = reinterpret_cast<const unsigned char *>(data);
  ZOSAVEMODE mode = ZO_NATIVE_READ;
  // The common format is recognised by its magic from the second byte on; byte 0 is not compared.
  if (magicLength >= 27 && std::memcmp(head + 1, magic, 27) == 0) {
    mode = ZO_COMMON_READ;
  } else if (head[0] != 8 && head[0] != 9) {
    ZONotice("NxFile", 13);
    // Native data has 8 or 9 in its first byte. If the version text starts at byte 2, with V there
    // and L four characters on, the word before it took two bytes; with four-byte words the text
    // would start at byte 4.
    return nullptr;
  } else if (head[2] == 'V' && head[6] == 'L') {
    ZoSave::SetIntegerWidth(2);
  }
  ZoSave in(data, length, mode);
  if (!in.Open()) {
    ZONotice("NxFile", 4, "Memory File");
    ZoSave::SetIntegerWidth(4);
    return nullptr;
  }
  ZoSimpleVek *root = load(static_cast<NxStorage *>(&in), paste);
  // A failed close is reported, but the loaded tree is still returned. The width then goes back to
  // 4 for later streams.
  if (!in.Close()) ZONotice("NxFile", 9, "Memory File");
  ZoSave::SetIntegerWidth(4);
  return root;
}
