// Reading a vek file back into a vek tree: opening the file, the tree reader
// that makes each vek by its class name, one vek's record, and handing the
// veks read to the desk top.
#include "desktop/DesktopGlobals.h"
#include "kernel/services/ZoLoadTiming.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoDynamicLoadVek.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoIdentify.h"
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoCommonRecord.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "kernel/services/ZoVekFile.h"
#include "kernel/services/ZoVekFileImpl.h"
#include "wrapper/NxError.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxEvent.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
using A = ZoVekFileAccess;

// The versions that a configured pair may name. Being listed is not enough for a native file to
// load: "V10 L11P" and "V10 L11E" are in neither of the two groups below.
const char *const kVersions[] = {"V00 L10",  "V00 L20",  "V00 L20d", "V10 L11S", "V10 L11P", "V10 L11E",
                                 "V20 L20N", "V21 L10S", "V30 L20N", "V40 L10S", "V41 L10S"};

bool isVersion(const char *v) {
  if (!v) return false;
  for (const char *k : kVersions)
    if (std::strcmp(v, k) == 0) return true;
  return false;
}

// Versions whose native file gives a record count after the version string. The reader then stops
// at that count and does not look for the end of the file.
bool isCounted(const char *v) {
  return !std::strcmp(v, "V21 L10S") || !std::strcmp(v, "V30 L20N") || !std::strcmp(v, "V40 L10S") ||
         !std::strcmp(v, "V41 L10S");
}

// Versions without a record count. Their records go on until no further version string can be
// read.
bool isUncounted(const char *v) {
  return !std::strcmp(v, "V00 L10") || !std::strcmp(v, "V00 L20") || !std::strcmp(v, "V00 L20d") ||
         !std::strcmp(v, "V10 L11S") || !std::strcmp(v, "V20 L20N");
}

// The load in progress: the veks read so far, through which shared models
// are found, and the version of the file.
struct LoadState {
  // In file order, so a vek's position here is the number by which parent, icon, horizon and
  // shared model indexes refer to it.
  std::vector<ZoSimpleVek *> veks;
  // Set for "V00 L10" and "V00 L20"; a shared model index in such a file is passed over and the
  // vek gets its default model.
  bool ignoreSharedModels = false;
};
// Points at a state on the stack of the running load. Each load saves the previous pointer and
// restores it before returning, so a load started inside another does not disturb the outer one.
LoadState *running = nullptr;

// A configured version pair ("<key>Version" and "<key>Release"), when it
// names a known version.
std::string configured(const char *version, const char *release) {
  // The two parts are joined by a space, so "V41" and "L10S" give "V41 L10S". If either is unset
  // the text matches no known version and the result is empty, which makes the callers use their
  // fallback.
  const char *v = NxGetEnvironment("Vekmosaicworks", version);
  std::string text = v ? v : "";
  const char *r = NxGetEnvironment("Vekmosaicworks", release);
  text += ' ';
  text += r ? r : "";
  return isVersion(text.c_str()) ? text : std::string();
}

LONG deskMode() { return zodesk::currentMode(); }
void setDeskBits(LONG bits) {
  // Adds bits without touching those already set, and does nothing when there is no desk top.
  if (ZoDeskTop *desk = zodesk::get()) desk->CurrentMode() |= bits;
}

// Reads n little-endian bytes, highest first: 34 12 becomes 0x1234. A 2-byte value is
// sign-extended, so FF FF becomes -1, the mark for "no index", and not 65535.
std::int32_t le(const unsigned char *p, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  if (n == 2) return static_cast<std::int16_t>(v);
  return static_cast<std::int32_t>(v);
}

// Makes an instance by class name, or null when the name is empty or unknown. When there is a
// class manager its answer is final; the kernel's own classes are tried only without one.
ZoSimpleVek *makeVek(const char *name) {
  if (!name || !*name) return nullptr;
  if (!std::strcmp(name, "ZoIconVek")) return new ZoIconVek;
  if (!std::strcmp(name, "ZoDynamicLoadVek")) return new ZoDynamicLoadVek;
  ZoDeskTop *desk = zodesk::get();
  ZoClassManager *classes = desk ? desk->get_classmanager() : nullptr;
  if (classes) {
    ZoClass *c = classes->ClassAt(name, ZO_VEKCLASS);
    return c ? static_cast<ZoSimpleVek *>(c->CreateInstance()) : nullptr;
  }
  // Without a desk top (a tree read on its own) the kernel's own classes
  // are still known.
  return ZoNewKernelVek(name);
}

// An index read from a file names another vek of the load, or none.
std::int32_t checkedIndex(std::int32_t at, std::size_t count, std::size_t own) {
  // With 3 veks and own 1, the index 2 is kept, while 1 (itself), 3 and -5 all become -1.
  return at >= 0 && static_cast<std::size_t>(at) < count && static_cast<std::size_t>(at) != own ? at : -1;
}

// Reads a class name: more than 128 bytes makes it empty, read no further.
char readClassName(ZoSave *save, char *name) {
  std::int32_t n = 0;
  name[0] = 0;
  if (!save->Read10Int(&n, 0)) return 0;
  if (n <= 0 || n > 128) return 1;
  if (!save->Read10(name, static_cast<ULONG>(n))) return 0;
  name[n] = 0;
  return 1;
}

// Passes over a string whose text nobody keeps (the version string that
// opens each record), failing where reading it would.
char skipString(ZoSave *save) {
  std::int32_t length = 0;
  if (!save->Read10Int(&length, 0) || length < 0) return 0;
  const auto n = static_cast<std::uint32_t>(length);
  // The length comes from the file, so it is checked against the bytes left before anything is
  // skipped. A zero length succeeds without a skip.
  return n == 0 || (n <= save->RemainingBytes() && save->Skip10(n));
}

// Gives an empty string instead of null, so callers can pass it to a notice or test its first
// character directly.
const char *streamName(ZoSave *save) {
  NxPath *p = save->GetNxPath();
  return p && p->GetNamestring() ? p->GetNamestring() : "";
}
}  // namespace

void destroy_root_veks(ZoVekList *list) {
  if (!list) return;
  bool any = false;
  // The node is still read after its vek was destroyed, so Destroy must not remove nodes from this
  // list.
  for (ZoVekNode *node = ZoVekListWalk::first(list); node; node = node->next) {
    ZoSimpleVek *v = node->vek;
    // Only roots are taken here. A parent index that was merely read from the file does not count
    // as a parent.
    if (v->get_parent()) continue;
    // A record that failed early has no own name yet; it goes all the same.
    v->hide();
    v->Destroy();
    any = true;
  }
  // One event is sent after the whole list, not one per vek, and none when nothing was destroyed.
  if (any) NxSendSystemEvent(NXSYSEVENT_DELETE);
}

// Sets both directions of the link together, so that vek and icon never name different partners.
// Neither pointer may be null.
void ZoSimpleVek::link_icon(ZoSimpleVek *vek, ZoIconVek *icon) {
  vek->impl->icon = icon;
  icon->vek = vek;
}

ZoSimpleVek *load(char *path) { return load(path, 0); }

// Opens a file by name and hands the stream to the tree reader. The path is checked first, then a
// run-time variant may replace it, then the format check picks the stream's mode. Each failure
// after the null test shows a notice before null is returned.
ZoSimpleVek *load(char *text, char paste) {
  if (!text) return nullptr;
  NxPath *path = nullptr;
  {
    // The error is caught locally, so a malformed path ends in a notice here and does not reach
    // the caller's handler.
    ZoSaveErrorAction action;
    NxGetErrorInstance()->SetErrorHandle(&action);
    path = new NxPath(text);
    NxGetErrorInstance()->ResetErrorHandle();
    if (action.code == 3585 || !path->GetNamestring()) {
      delete path;
      ZONotice("NxFile", 1, text);
      return nullptr;
    }
  }
  // At run time a variant file is preferred when it exists: for "a.snp" this looks for "a.xnp".
  if (ZoSaveIsRunTime() && path->GetType()) {
    char *type = runtime_file_type(path->GetType());
    NxPath *variant = new NxPath(path->GetNamestring());
    variant->SetType(type);
    FreeString(&type);
    NxFile probe(variant);
    // After the swap path is the file to read and variant the one to drop, so a single delete
    // serves both outcomes.
    if (probe.IsExist()) std::swap(path, variant);
    delete variant;
  }
  // Must follow the choice of variant, because it examines the file that will really be read and
  // sets the integer width for it. It also shows its own notices, so the branch below only cleans
  // up.
  const char kind = check_save_file_mode(path, 1);
  if (kind != 1 && kind != 2) {
    delete path;
    return nullptr;
  }
  // Kept as a copy because path is deleted before the notices for a failed open or close need the
  // name.
  char *name = NewString(path->GetNamestring());
  auto *save = new ZoSave(path, kind == 1 ? ZO_NATIVE_READ : ZO_COMMON_READ);
  delete path;
  ZoSimpleVek *root = nullptr;
  char opened = 0;
  {
    ZoSaveErrorAction action;
    NxGetErrorInstance()->SetErrorHandle(&action);
    opened = save->Open();
    NxGetErrorInstance()->ResetErrorHandle();
  }
  if (!opened) {
    ZONotice("NxFile", 4, name);
  } else {
    root = load(static_cast<NxStorage *>(save), paste);
    // Records the path as the caller gave it, even when a run-time variant was read instead.
    if (root) root->set_load_path(text);
    // A failed close is only reported; the tree is complete by then and is still returned.
    if (!save->Close()) ZONotice("NxFile", 9, name);
  }
  delete save;
  FreeString(&name);
  return root;
}

namespace {
// Range-checks the indexes read, links the veks and shows them; the root.
ZoSimpleVek *linkAndShow(std::vector<ZoSimpleVek *> &veks, ZoSave *save, char paste, bool common) {
  // The list must not be empty, since its first and last veks are used below. Nothing is shown
  // until all indexes are checked, and null means a ring of icons was found; the caller then
  // destroys the veks.
  const std::size_t n = veks.size();
  std::vector<bool> claimed(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    ZoSimpleVekImpl *s = A::state(veks[i]);
    // A parent must come earlier in the file, which also rules out rings of parents. Vek 2 may
    // name parent 0 or 1; parent 2 or 5 is dropped and leaves it without a parent.
    s->parent_index = s->parent_index < static_cast<std::int32_t>(i) ? checkedIndex(s->parent_index, n, i) : -1;
    s->icon_index = checkedIndex(s->icon_index, n, i);
    // The range check proves only that the vek exists; this one makes sure that it really is an
    // icon.
    if (s->icon_index != -1 && !dynamic_cast<ZoIconVek *>(veks[s->icon_index])) s->icon_index = -1;
    // An icon stands for one vek; a second claim on it is dropped.
    if (s->icon_index != -1) {
      if (claimed[static_cast<std::size_t>(s->icon_index)]) s->icon_index = -1;
      else claimed[static_cast<std::size_t>(s->icon_index)] = true;
    }
    s->horizon_index = checkedIndex(s->horizon_index, n, i);
  }
  // Two icons each standing for the other (or a longer ring) is a damaged
  // file. An icon has at most one claim, so following the icon links from
  // each vek not yet seen finds a ring in time linear in the veks.
  std::vector<std::uint8_t> seen(n, 0);  // 1 on the walk now, 2 done
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t at = i;
    // Marks veks along the icon links until a link ends or a marked vek is met. With 0 naming 1
    // and 1 naming 0, the walk marks both and arrives back at 0.
    while (!seen[at]) {
      seen[at] = 1;
      const std::int32_t next = A::state(veks[at])->icon_index;
      if (next == -1) break;
      at = static_cast<std::size_t>(next);
    }
    // A walk that simply ended also stands on a vek marked 1, but one whose icon index is -1. Only
    // a vek marked 1 that still has a link closes a ring.
    if (seen[at] == 1 && A::state(veks[at])->icon_index != -1) {
      ZONotice("NxFile", 23, streamName(save));
      return nullptr;
    }
    // Goes over the same links again and turns 1 into 2, so a later walk that arrives here stops
    // without taking it for a ring.
    for (at = i; seen[at] == 1; ) {
      seen[at] = 2;
      const std::int32_t next = A::state(veks[at])->icon_index;
      if (next == -1) break;
      at = static_cast<std::size_t>(next);
    }
  }
  ZoSimpleVek *root = veks.front();
  // Skipped when either of these mode bits is set, or when the stream has no name to record.
  if (!(deskMode() & (0x04 | 0x80)) && *streamName(save)) root->set_load_path(const_cast<char *>(streamName(save)));
  A::state(root)->common_format = common ? 1 : 0;
  // The relation groups of dynamic-load content: only a file with a group's
  // head, or a content file, has its veks listed for them.
  bool related = (deskMode() & 0x80) && dynamic_cast<ZoDynamicLoadVek *>(veks.back());
  // A relation index of 0 in one vek is enough, and the search stops there. Without it, and
  // without the last vek being dynamic-load content, no list is built.
  for (std::size_t i = 0; !related && i < n; ++i) related = A::state(veks[i])->relation_index == 0;
  if (related) {
    ZoVekList loaded;
    for (ZoSimpleVek *v : veks) loaded.append(v);
    ZoSimpleVek::relink_dl_relations(&loaded);
  }
  if (!common) ZoLoadTimingMark("LOAD");
  // The veks are passed in file order, with the indexes already checked, so the showing can use
  // them as positions in this array.
  ZoDeskTop::show_loadVek_array(veks.data(), static_cast<unsigned>(n), paste);
  return root;
}
// The common format's tree: the header, then records separated by "!" lines,
// each labelled by its class's tag list.
ZoSimpleVek *loadCommon(ZoSave *save, char paste) {
  static const char *const accepted[] = {"V10 L11S", "V21 L10S", "V20 L20N", "V30 L20N", "V40 L10S", "V41 L10S"};
  setDeskBits(zodesk::kLoading);
  ResetCursorEx();
  ChangeCursor(15);
  LoadState state;
  LoadState *outer = running;
  running = &state;
  // Holds the same veks as state.veks, in the form that destroy_root_veks needs if the load fails.
  ZoVekList list;
  ZoTagListTable tagLists;
  ZoSimpleVek *root = nullptr;
  bool progress = false, failed = true;
  do {
    std::uint32_t count = 0;
    char version[9] = {};
    if (!common_header_read(save, &count, version)) break;
    bool known = false;
    for (const char *v : accepted) known = known || std::strcmp(v, version) == 0;
    if (!known) {
      ZONotice("NxFile", 13);
      break;
    }
    const std::string current = configured("CurrentVersion", "CurrentRelease");
    const std::string loaded = configured("LoadVersion", "LoadRelease");
    // The configured versions take precedence. Otherwise the current one is "V41 L10S" and the
    // loaded one is what the header says.
    save->GetSaveImpl()->SetVersion(current.empty() ? "V41 L10S" : current.c_str(),
                                    loaded.empty() ? version : loaded.c_str());
    // The header's count feeds only the progress display; it does not end the reading.
    progress = ShowProgress(1, GetZOMessage("ZoSimpleVek", 21), static_cast<int>(count));
    bool ok = true;
    for (;;) {
      // The first record has no separator before it. After that, a missing "!" line is the normal
      // end, so ok stays true and the veks read so far are linked.
      if (!state.veks.empty()) {
        char bang = 0;
        if (!read_common_char(save, &bang) || bang != '!' || !read_common_line_end(save)) break;
        // The records past the limit were numbered with wrapped numbers:
        // their links would name other veks.
        if (state.veks.size() >= kCommonRecordLimit) {
          ZONotice("NxFile", 23, streamName(save));
          ok = false;
          break;
        }
      }
      // Switched off again for every record, since the class name is read before that class's tag
      // list is known.
      save->GetSaveImpl()->SetTagMode(0);
      char *name = nullptr;
      char quoted = 0;
      // The class name has to be a quoted string. The name is freed on each way out of the loop
      // body, the failing ones included.
      if (!read_common_string(save, &name, &quoted) || !quoted) {
        FreeString(&name);
        ZONotice("NxFile", 23, streamName(save));
        ok = false;
        break;
      }
      ZoSimpleVek *vek = makeVek(name);
      if (!vek) {
        ZONotice("NxFile", 25, name);
        FreeString(&name);
        ok = false;
        break;
      }
      // Stored before the record is read, so that the vek already has its index and is destroyed
      // with the others if its record fails.
      state.veks.push_back(vek);
      list.append(vek);
      // The first vek of a class fills the tag list; later veks of that class find it by name and
      // reuse it.
      ZoTagList *tags = tagLists.find(name);
      if (!tags) {
        tags = ZoNewTagList();
        if (!A::tagEntry(vek, tags)) {
          // The table does not own the list yet, so it has to be deleted here.
          delete tags;
          ZONotice("NxFile", 26);
          FreeString(&name);
          ok = false;
          break;
        }
        tagLists.add(name, tags);
      }
      save->GetSaveImpl()->SetTagList(tags);
      if (progress) StepProgress();
      const char read = common_record_read(vek, save, state.veks.data(), state.veks.size() - 1);
      // The list belongs to the local table, so the stream must not keep pointing at it once the
      // record is done.
      save->GetSaveImpl()->SetTagList(nullptr);
      if (!read) {
        ZONotice("NxFile", 24, name);
        FreeString(&name);
        ok = false;
        break;
      }
      FreeString(&name);
    }
    if (!ok || state.veks.empty()) break;
    root = linkAndShow(state.veks, save, paste, true);
    failed = !root;
  } while (false);
  // The clean-up runs after success as well as failure: tags, progress display, running pointer,
  // cursor and desk bits all go back.
  save->GetSaveImpl()->SetTagMode(0);
  save->ResetTagTable();
  if (progress) ShowProgress(0, nullptr, 0);
  if (failed) {
    destroy_root_veks(&list);
    root = nullptr;
  }
  running = outer;
  ResetCursorEx();
  zodesk::clearCurrentModeBits(zodesk::kLoading);
  return root;
}
}  // namespace

// Reads a tree from a stream that must really be a ZoSave, as the cast is not checked. A
// common-format stream goes to loadCommon, and a mode other than the two read modes gives null. A
// native file holds a version, for counted versions a count and another version string, and then
// class name and record in turn, with a version string between records.
ZoSimpleVek *load(NxStorage *storage, char paste) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return nullptr;
  if (save->GetSaveMode() == ZO_COMMON_READ) return loadCommon(save, paste);
  if (save->GetSaveMode() != ZO_NATIVE_READ) return nullptr;
  ZoLoadTimingStart(streamName(save));
  setDeskBits(zodesk::kLoading);
  ResetCursorEx();
  ChangeCursor(15);
  bool progress = false, status = false;
  LoadState state;
  LoadState *outer = running;
  running = &state;
  ZoSimpleVek *root = nullptr;
  bool failed = true;
  char *version = nullptr;
  do {
    if (!load_string(&version, save) || !version) {
      ZONotice("NxFile", 23, streamName(save));
      break;
    }
    // This version gets a notice of its own and is refused before the general test for unsupported
    // versions.
    if (!std::strcmp(version, "V10 L11P")) {
      ZONotice("NxFile", 29, streamName(save));
      break;
    }
    const bool counted = isCounted(version);
    if (!counted && !isUncounted(version)) {
      ZONotice("ZoSimpleVek", 16);
      break;
    }
    std::uint32_t count = 0;
    if (counted) {
      // The string skipped here is the one that opens the first record. Without a count, the
      // version at the head of the file plays that part.
      if (!save->Read10Int(&count, 1) || !skipString(save)) {
        ZONotice("NxFile", 23, streamName(save));
        break;
      }
    }
    const std::string current = configured("CurrentVersion", "CurrentRelease");
    const std::string loaded = configured("LoadVersion", "LoadRelease");
    save->GetSaveImpl()->SetVersion(current.empty() ? "V41 L10S" : current.c_str(),
                                    loaded.empty() ? version : loaded.c_str());
    state.ignoreSharedModels = !std::strcmp(version, "V00 L10") || !std::strcmp(version, "V00 L20");
    if (counted) {
      // Room for the veks promised, as far as the bytes left can hold them
      // (a record takes more than 16): a damaged count reserves no more.
      state.veks.reserve(std::min<std::size_t>(count, save->RemainingBytes() / 16));
      progress = ShowProgress(1, GetZOMessage("ZoSimpleVek", 21), static_cast<int>(count));
    } else if (ZoDeskTop *desk = zodesk::get()) {
      desk->SetStatusBarMessage(GetZOMessage("ZoSimpleVek", 24));
      status = true;
    }
    bool ok = true, missing = false;
    for (;;) {
      // A count of 0 leaves at once; the empty list is then reported below and the load fails.
      if (counted && state.veks.size() >= count) break;
      char name[129];
      if (!readClassName(save, name)) {
        // In a counted file the veks already read are kept and the shortfall is reported later. In
        // an uncounted file a version string was already read, so a record without a class name is
        // damage and ends the load.
        if (counted) missing = true;
        else ok = false, ZONotice("NxFile", 23, streamName(save));
        break;
      }
      ZoSimpleVek *vek = makeVek(name);
      if (!vek) {
        ZONotice("NxFile", 25, name);
        ok = false;
        break;
      }
      // Must come before vek->load, which takes its own index from the size of this list.
      state.veks.push_back(vek);
      if (progress) StepProgress();
      if (!vek->load(save)) {
        ZONotice("NxFile", 24, name);
        ok = false;
        break;
      }
      // Tested before the skip because no version string has to follow the last record.
      if (counted && state.veks.size() >= count) break;
      if (!skipString(save)) {
        // In an uncounted file this is the normal end, so missing stays false; in a counted file
        // records were still due.
        missing = counted;
        break;
      }
    }
    if (!ok) break;
    if (state.veks.empty()) {
      ZONotice("NxFile", 23, streamName(save));
      break;
    }
    // The count promised more records than the file holds: what was read
    // is loaded, and the user is told.
    if (missing) ZONotice("NxFile", 23, streamName(save));
    root = linkAndShow(state.veks, save, paste, false);
    failed = !root;
  } while (false);
  ZoLoadTimingEnd(failed ? "STOP" : "TOTAL");
  FreeString(&version);
  if (progress) ShowProgress(0, nullptr, 0);
  if (status)
    if (ZoDeskTop *desk = zodesk::get()) desk->SetStatusBarMessage(const_cast<char *>(""));
  if (failed) {
    // The veks of a failed load are listed only now: a list node per vek
    // would be an allocation per vek on every load.
    ZoVekList list;
    for (std::size_t i = 0; i < state.veks.size(); ++i) list.append(state.veks[i]);
    destroy_root_veks(&list);
    root = nullptr;
  }
  // Restored only after the failed veks are destroyed, so the state stays reachable until the
  // clean-up is over.
  running = outer;
  ResetCursorEx();
  zodesk::clearCurrentModeBits(zodesk::kLoading);
  return root;
}

// Reads one record as a series of tags, in whatever order they come, until the end tag -1. Returns
// 1 only when that tag was reached and the vek has a view. On 0 the vek may be half filled, and
// the tree reader destroys it.
char ZoSimpleVek::load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !pre_userhooks(ZOOP_LOAD, nullptr)) return 0;
  // The default for a record that has no tag 19.
  impl->horizon_index = -1;
  if (!controller) set_controller(default_controller());
  // The old fixed layout is read by the snapshot reader only.
  if (save->GetSaveMode() != ZO_NATIVE_READ || save->GetVersionX()) return 0;
  // The tree reader has just added this vek to the list, so its index is the size less one.
  // Outside a tree load it is 0, and no model can be shared.
  const std::size_t own = running ? running->veks.size() - 1 : 0;
  // Once the index itself has been read under tag 25, a slot name under tag 16 no longer changes
  // it.
  bool outputRead = false;
  // The three parts of the identity arrive under tags 5, 17 and 18 and are put together at the end
  // tag, so their order does not matter.
  std::uint32_t idWord = 0, serial = 0, stamp = 0;
  char *text = nullptr;
  // The old text is freed only after the new one was read, so a failed read leaves the field as it
  // was.
  auto readString = [&](char **field) {
    char *value = nullptr;
    if (!save->VekReadField(&value, ZO_STRING, sizeof value)) return false;
    FreeString(field);
    *field = value;
    return true;
  };
  // Gives the vek a model once; further calls do nothing. Only an earlier vek can share its model:
  // for vek 3, shared index 1 takes vek 1's model if it has one, while 3, 7 or -1 lead to the
  // default model.
  auto chooseModel = [&](std::int32_t shared) {
    if (model) return;
    ZoSimpleModel *m = nullptr;
    if (shared != -1 && running && !running->ignoreSharedModels && shared >= 0 &&
        static_cast<std::size_t>(shared) < own && running->veks[static_cast<std::size_t>(shared)]->model)
      m = running->veks[static_cast<std::size_t>(shared)]->model;
    set_model(m ? m : default_model());
    impl->shared_model_index = -1;
  };
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    bool ok = true;
    switch (tag) {
      case -1: {
        if (!save->ClassEndRead()) return 0;
        // Makes sure that a record with neither an index tag nor a model part still ends up with a
        // model.
        chooseModel(-1);
        // The view comes only from tag 8 or from before the load; a record that leaves the vek
        // without one is refused.
        if (!view) return 0;
        // An identity word of 0 counts as no identity, and serial and stamp are then dropped.
        if (idWord) {
          delete impl->file_identify;
          impl->file_identify = new ZoIdentify(serial, stamp, idWord);
          if (ZoVekManager *m = zodesk::vekManager()) m->manageVek(this);
          // The head of a relation group needs an identity for dynamic loading too. Relation index
          // and identity come under different tags, so this has to wait for the end.
          if (impl->relation_index == 0 && !impl->dl_identify) impl->dl_identify = impl->file_identify->Copy();
        }
        // A record without a name of its own falls back to the vek's class-given name.
        if (!impl->own_name) set_own_name(const_cast<char *>(get_vek_name()));
        post_userhooks(ZOOP_LOAD, nullptr);
        return 1;
      }
      case 1: {
        unsigned char raw[12];
        ULONG got = 0;
        if (!save->VekReadRaw(raw, sizeof raw, &got)) return 0;
        // The size tells the integer width: three 4-byte integers make 12 bytes and three 2-byte
        // ones make 6. Any other size is refused.
        const int w = got == 12 ? 4 : got == 6 ? 2 : 0;
        if (!w) return 0;
        impl->parent_index = le(raw, w);
        impl->icon_index = le(raw + w, w);
        impl->shared_model_index = le(raw + 2 * w, w);
        // The model is settled here because the output and model tags further on work on whichever
        // model is set.
        chooseModel(impl->shared_model_index);
        break;
      }
      case 2: ok = save->VekReadField(&impl->group_depth, ZO_INT, 4); break;
      case 3: ok = save->VekReadField(&impl->iconified, ZO_BOOLEAN, 1); break;
      case 4: ok = readString(&impl->own_name); break;
      case 5: ok = save->VekReadField(&idWord, ZO_ULONG, 4); break;
      case 17: ok = save->VekReadField(&serial, ZO_ULONG, 4); break;
      case 18: ok = save->VekReadField(&stamp, ZO_ULONG, 4); break;
      case 6: ok = readString(&impl->slot_name); break;
      case 7: ok = save->VekReadField(&impl->link_level, ZO_INT, 2); break;
      case 8: {
        int first = 0;
        unsigned char raw[16];
        ULONG got = 0;
        // The view's part is nested, and its first tag must be 1, the area. A second tag 8 in the
        // record finds the view already made and is refused.
        if (view || !save->DtypeRead() || !save->ClassTagRead(&first) || first != 1 ||
            !save->VekReadRaw(raw, sizeof raw, &got))
          return 0;
        // The area is x, y, width and height: 16 bytes with 4-byte integers, 8 bytes with 2-byte
        // ones.
        const int w = got == 16 ? 4 : got == 8 ? 2 : 0;
        if (!w) return 0;
        // A 2-byte width is taken as unsigned, so the bytes 40 9C give 40000; le alone would give
        // -25536. The position keeps its sign.
        const std::int32_t width = w == 4 ? le(raw + 8, 4) : static_cast<std::uint16_t>(le(raw + 4, 2));
        const std::int32_t height = w == 4 ? le(raw + 12, 4) : static_cast<std::uint16_t>(le(raw + 6, 2));
        const std::int32_t x = le(raw, w), y = le(raw + w, w);
        // Geometry no composition can have is damage; it would overflow the
        // view arithmetic.
        constexpr std::int32_t kLimit = 1 << 29;
        if (x < -kLimit || x > kLimit || y < -kLimit || y > kLimit || width < 0 || width > kLimit || height < 0 ||
            height > kLimit)
          return 0;
        // One rectangle serves every load, so its values last only until the next vek's view part
        // is read.
        static NxRectangle area(0, 0, 1, 1);
        area.SetRectangle(x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!create_view(&area) || !view) return 0;
        ok = A::viewLoad(view, save);
        break;
      }
      case 9: ok = save->VekReadField(&impl->protection, ZO_ULONG, 4); break;
      case 10: ok = save->VekReadField(&impl->ratio_x, ZO_LONG, 4); break;
      case 11: ok = save->VekReadField(&impl->ratio_y, ZO_LONG, 4); break;
      case 12: ok = save->VekReadField(&impl->ratio_width, ZO_LONG, 4); break;
      case 13: ok = save->VekReadField(&impl->ratio_height, ZO_LONG, 4); break;
      // The part that belongs to the vek's own class, read by its virtual or inherited local_load.
      case 14: ok = save->DtypeRead() && local_load(save); break;
      case 15:
        // Needed before the next line uses model, which may still be null if no index tag came
        // first.
        chooseModel(-1);
        ok = save->DtypeRead() && model->load(save);
        break;
      case 16: {
        ok = readString(&text);
        if (ok && !outputRead) {
          chooseModel(-1);
          // A slot name is turned into an index in the model as it stands now. Without a name the
          // first slot is used, or -1 when the model has no slots.
          impl->output_index = text ? model->get_slot_index(text) : (model->get_slotsize() ? 0 : -1);
        }
        break;
      }
      case 19: ok = save->VekReadField(&impl->horizon_index, ZO_INT, 4); break;
      // The text has to be read to get past it, but nothing keeps it.
      case 20:
        ok = readString(&text);
        FreeString(&text);
        break;
      case 21: ok = save->VekReadField(&impl->propagation_flags, ZO_CHAR, 1); break;
      case 22: ok = save->VekReadField(&impl->relation_index, ZO_INT, 4); break;
      case 23:
        ok = readString(&impl->memo);
        // At run time the memo is read only to move on in the stream, then dropped.
        if (ZoSaveIsRunTime()) FreeString(&impl->memo);
        break;
      case 24: ok = save->VekReadField(&impl->paste_mode, ZO_BOOLEAN, 1); break;
      case 25:
        ok = save->VekReadField(&impl->output_index, ZO_INT, 4);
        outputRead = true;
        break;
      case 26: ok = readString(&impl->autoconnect_vek_name); break;
      case 27: ok = readString(&impl->autoconnect_own_name); break;
      case 28: ok = readString(&impl->autoconnect_slot_name); break;
      case 29: ok = save->VekReadField(&impl->protect_autoconnect, ZO_BOOLEAN, 1); break;
      // A tag with no case here does not end the load by itself; its value is read with no field
      // to receive it.
      default: ok = save->VekRead(nullptr); break;
    }
    // Done before the test of ok, so the text of tag 16 is released on the failing way out as
    // well.
    if (text) FreeString(&text);
    if (!ok) return 0;
  }
}
