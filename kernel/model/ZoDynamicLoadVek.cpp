/*
 * Keeps the content of a dynamic-load vek in a file of its own and brings it back when the vek is
 * opened. Saving numbers the content's veks, writes nested contents first, then this one under a
 * temporary name that zodl::release later swaps for the final one. Opening finds and loads that
 * file, puts the vek in place as the root's icon and shares models again with veks outside the
 * content. Both directions work through one global relation list, which start_dl_relation_list
 * must set up first, and through the relation and copy indexes kept in each vek.
 */
#include "kernel/model/ZoDynamicLoadVek.h"

#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoFileFind.h"
#include "kernel/model/ZoIdentify.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/services/ZoVekFileImpl.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "kernel/services/ZoVekFile.h"
#include "wrapper/NxError.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxPath.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Kernel-internal, in the vek file writer.
char save_vek_list(ZoVekList *list, ZoSave *save, const char *version);

namespace {
// Bits of the desk top's mode word. This code sets and clears the content-load bit itself around a
// load; the others are tested here to learn which operation is running.
constexpr LONG kSnapshotSave = 0x08;
constexpr LONG kSnapshotLoad = 0x04;
constexpr LONG kContentLoad = 0x80;
constexpr LONG kChangingKind = 0x02;
constexpr LONG kDynamicLoadSave = 0x100;

// Number of the content file named last. It is raised before use, so the first name after a reset
// carries 1.
int contentCounter = 0;

ZoEnvironment *environment() { return GetCommon() ? GetCommon()->GetEnv() : nullptr; }
LONG deskMode() { return zodesk::currentMode(); }
// Adds the bits to those already set, and does nothing when there is no desk top.
void setDeskBits(LONG bits) {
  if (ZoDeskTop *desk = zodesk::get()) desk->CurrentMode() |= bits;
}

// Deletes a file if it is there. A name that gives no path is passed over, and a failed delete is
// not reported.
void removeFile(const std::string &name) {
  NxPath path(name.c_str());
  if (!path.GetNamestring()) return;
  NxFile file(&path);
  char ok = 0;
  if (file.IsExist()) ZoSaveQuietly([&] { return file.Delete(); }, &ok);
}

// Files written but not yet under their final names, as pairs of temporary and final name. The
// main file's name stands in when a save has no path of its own to derive the content directory
// from.
struct Pending {
  int holds = 0;
  std::string mainFile;
  std::vector<std::pair<std::string, std::string>> files;
} pending;

// The relation list with a set beside it, so that asking whether a vek is
// listed costs the same for every size of composition.
struct Relations {
  // Owned here and replaced or deleted through start_dl_relation_list and free_dl_relation_list.
  // Whoever changes it must change the set as well, since membership is asked of the set alone.
  ZoVekList *list = nullptr;
  std::unordered_set<ZoSimpleVek *> listed;
  // Last relation index handed out. Numbers start at 1, because 0 marks the head of a group and -1
  // a vek without a relation.
  std::int32_t counter = 0;
  // Set while a content file's veks are collected: they leave their groups
  // and are numbered.
  bool collecting = false;
  // Content files being written (nested ones inside). The veks of the
  // relation list, which the enclosing files hold, stay out of them.
  int contentDepth = 0;
} relations;

using A = ZoVekFileAccess;

// Compares the exact class name, so a subclass that reports another name does not match.
bool isClass(ZoSimpleVek *v, const char *name) { return v && CompareStringA(v->get_class_name(), name); }
bool isDynamic(ZoSimpleVek *v) { return isClass(v, "ZoDynamicLoadVek"); }
bool isShown(ZoSimpleVek *v) { return v && v->get_view() && v->get_view()->Shown(); }
// Listed in the collection running: the collected veks carry their index.
bool listed(ZoSimpleVek *v) { return v && A::state(v)->copy_index != -1; }
// True for a vek whose content belongs in a file of its own: it is iconified and a dynamic-load
// vek stands for it.
bool iconifiedWithDynamicIcon(ZoSimpleVek *v) { return v && A::state(v)->iconified && isDynamic(v->get_icon()); }

// The directory part of a system path, without its separator.
std::string directoryOf(const std::string &name) {
  // "C:\work\plan.dlr" gives "C:\work"; a name without a backslash gives an empty string.
  const auto cut = name.find_last_of('\\');
  return cut == std::string::npos ? std::string() : name.substr(0, cut);
}

// The content file's own directory name ("<base>.dlr").
std::string contentDirectoryName(const char *contentName) {
  // For "C:\work\plan.dlr\00000001.dlp" the directory is "C:\work\plan.dlr", and the part after
  // its last backslash, "plan.dlr", is returned.
  const std::string dir = directoryOf(contentName ? contentName : "");
  const auto cut = dir.find_last_of('\\');
  return cut == std::string::npos ? dir : dir.substr(cut + 1);
}
}  // namespace

namespace zodl {
// Holds nest: the files stay under their temporary names until the matching number of releases has
// come.
void hold() { ++pending.holds; }

// Acts when the count reaches zero, and the commit flag of that call decides for all recorded
// files: true moves each to its final name, false deletes the temporary ones.
void release(bool commit) {
  if (pending.holds > 0) --pending.holds;
  if (pending.holds > 0) return;
  // The pairs are taken out first, so the pending list is already empty while the files are
  // handled.
  auto files = std::move(pending.files);
  pending.files.clear();
  for (auto &[temporary, final] : files) {
    if (!commit) {
      removeFile(temporary);
      continue;
    }
    // The previous file gives up the name just before the new one takes it. A rename that fails is
    // reported, and the loop goes on with the next pair.
    removeFile(final);
    NxPath from(temporary.c_str()), to(final.c_str());
    NxFile file(&from);
    char ok = 0;
    ZoSaveQuietly([&] { return file.Rename(&to); }, &ok);
    if (!ok) ZONotice("NxFile", 10, final.c_str());
  }
}

// Nested contents are recorded before the content around them, because save_dl_content finishes
// the inner files first.
void written(const std::string &temporary, const std::string &final) { pending.files.emplace_back(temporary, final); }

// A null name clears the stored one, which switches off the fallback in make_dl_content_directory.
void set_main_file(const char *name) { pending.mainFile = name ? name : ""; }
}  // namespace zodl

// Drops any earlier list and restarts the numbering, so indexes are unique within one list and not
// across lists.
void ZoDynamicLoadVek::start_dl_relation_list() {
  free_dl_relation_list();
  relations.list = new ZoVekList;
  relations.counter = 0;
}

void ZoDynamicLoadVek::add_dl_relation(ZoSimpleVek *vek) {
  // The insert comes last in the test: without a list nothing may enter the set, and its result
  // turns away a vek that is already listed.
  if (!vek || !relations.list || !relations.listed.insert(vek).second) return;
  relations.list->append(vek);
}

char ZoDynamicLoadVek::in_dl_relation_list(ZoSimpleVek *vek) { return relations.listed.count(vek) ? 1 : 0; }

// The counter is left alone; it restarts only with a new list.
void ZoDynamicLoadVek::free_dl_relation_list() {
  delete relations.list;
  relations.list = nullptr;
  relations.listed.clear();
}

std::int32_t ZoDynamicLoadVek::next_relation_index() { return ++relations.counter; }

// Returns the veks to the unlisted state. A copy_index left over from one collection would make
// the next one pass over the vek as already collected.
void ZoDynamicLoadVek::reset_save_indexes(ZoVekList *list) {
  for (ZoVekNode *n = ZoVekListWalk::first(list); n; n = n->next) {
    ZoSimpleVekImpl *s = A::state(n->vek);
    s->copy_index = s->parent_index = s->icon_index = s->shared_model_index = s->relation_index = -1;
  }
}

ZoDynamicLoadVek::ZoDynamicLoadVek() = default;

ZoDynamicLoadVek::~ZoDynamicLoadVek() {
  FreeString(&contentClass_);
  FreeString(&saveName_);
  FreeString(&snapName_);
  clear_relation_data();
}

const char *ZoDynamicLoadVek::get_class_name() { return "ZoDynamicLoadVek"; }
const char *ZoDynamicLoadVek::get_vek_name() { return GetZOMessage("vekname", 99); }
ZoSimpleVek *ZoDynamicLoadVek::basic_copy() { return new ZoDynamicLoadVek; }

// Also run at the start of local_load, so a load begins without names or relation data from
// before.
void ZoDynamicLoadVek::prim_init() {
  ZoIconVek::prim_init();
  FreeString(&contentClass_);
  FreeString(&saveName_);
  FreeString(&snapName_);
  clear_relation_data();
  snapshot_ = 0;
}

ZoSimpleVek *ZoDynamicLoadVek::single_copy() {
  auto *copy = dynamic_cast<ZoDynamicLoadVek *>(ZoIconVek::single_copy());
  // Of this class's own fields the content class is carried over here. The content file names and
  // the relation data are not, so this step ties the copy to no content file.
  if (copy) SetNewString(&copy->contentClass_, contentClass_);
  return copy;
}

char ZoDynamicLoadVek::release() {
  ZoIconVek::release();
  FreeString(&contentClass_);
  FreeString(&saveName_);
  FreeString(&snapName_);
  clear_relation_data();
  return 1;
}

// Display mode 1 goes to the inkey drawing. In mode 2 a picture that draws ends the work, while
// one that fails falls through to the class icon, as the other modes do.
char ZoDynamicLoadVek::display() {
  if (!view) return 1;
  if (get_display_mode() == 1) return ZoInkeyVek::display();
  if (get_display_mode() == 2 && draw_picture()) return 1;
  if (contentClass_) draw_class_icon(contentClass_);
  return 1;
}

// The vek holds two names, one for ordinary saves and one for snapshots. snapshot_, set by the
// last save or load, picks the one to read.
char *ZoDynamicLoadVek::get_content_name() { return snapshot_ ? snapName_ : saveName_; }

void ZoDynamicLoadVek::set_content_name(char *name) {
  // Chooses by the mode of the running save, not by snapshot_, because the name is set before
  // local_save brings snapshot_ up to date from the same bit.
  if (deskMode() & kSnapshotSave) SetNewString(&snapName_, name);
  else SetNewString(&saveName_, name);
}

void ZoDynamicLoadVek::set_content_class_name(const char *name) { SetNewString(&contentClass_, const_cast<char *>(name)); }

void ZoDynamicLoadVek::clear_relation_data() {
  delete relationInfo_;
  relationInfo_ = nullptr;
  delete relationId_;
  relationId_ = nullptr;
}

void ZoDynamicLoadVek::reset_content_counter() { contentCounter = 0; }

char ZoDynamicLoadVek::tag_entry(ZoTagList *tags) {
  if (!ZoIconVek::tag_entry(tags)) return 0;
  static const char *const fields[] = {"Classname", "DLP_Savename", "DLP_Snapname", "Snapshotmode",
                                       "Address",   "Serial",       "Time",         "Relateinfo"};
  // A field's tag is its place in the array plus one, so "Classname" is 1 and "Relateinfo" is 8.
  // The order must agree with the tag numbers in local_save and local_load.
  for (int i = 0; i < 8; ++i)
    if (!tags->entry(i + 1, const_cast<char *>(fields[i]), const_cast<char *>("ZoDynamicLoadVek"))) return 0;
  return 1;
}

char ZoDynamicLoadVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !ZoIconVek::local_save(save)) return 0;
  // Stored with the vek, so that a later load knows which of the two names to follow.
  snapshot_ = (deskMode() & kSnapshotSave) ? 1 : 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_WRITE;
  if (common && (!save->ClassEndWrite(-6) || !save->SetTagTable(const_cast<char *>("ZoDynamicLoadVek")))) return 0;
  // An address of 0 stands for having no relation identity. It is written in either case, whereas
  // serial and time follow only when there is an identity.
  ULONG address = relationId_ ? relationId_->GetVekID() : 0;
  ULONG serial = relationId_ ? relationId_->GetSerial() : 0;
  ULONG time = relationId_ ? relationId_->GetTimeStamp() : 0;
  char ok = save->VekWrite(contentClass_ ? contentClass_ : const_cast<char *>(""), 1, ZO_STRING);
  // A name that is not set is left out. In the common format names go out as save names, in the
  // other format as plain strings, and local_load makes the same distinction.
  if (ok && saveName_) ok = save->VekWrite(saveName_, 2, common ? ZO_SAVE_NAME : ZO_STRING);
  if (ok && snapName_) ok = save->VekWrite(snapName_, 3, common ? ZO_SAVE_NAME : ZO_STRING);
  ok = ok && save->VekWrite(&snapshot_, 4, ZO_BOOLEAN) && save->VekWrite(&address, 5, ZO_ULONG);
  if (ok && relationId_) ok = save->VekWrite(&serial, 6, ZO_ULONG) && save->VekWrite(&time, 7, ZO_ULONG);
  if (ok && relationInfo_) ok = save->VekWrite(relationInfo_, 8, ZO_DICTIONARY);
  ok = ok && save->ClassEndWrite(-2);
  return ok && (!common || save->ResetTagTable());
}

char ZoDynamicLoadVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  prim_init();
  if (!ZoIconVek::local_load(save)) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  ULONG address = 0, serial = 0, time = 0;
  // The common format is read by type alone; the other format also needs the size of the field.
  // The old string is freed before the new one is read.
  auto text = [&](char **field, int type) {
    FreeString(field);
    return common ? save->VekRead(field, type) : save->VekReadField(field, ZO_STRING, sizeof *field);
  };
  auto word = [&](ULONG *field) {
    return common ? save->VekRead(field, ZO_ULONG) : save->VekReadField(field, ZO_ULONG, sizeof *field);
  };
  if (common && !save->SetTagTable(const_cast<char *>("ZoDynamicLoadVek"))) return 0;
  const char read = ZoReadClassFields(save, [&](int tag) -> char {
    switch (tag) {
      case 1: return text(&contentClass_, ZO_STRING);
      case 2: return text(&saveName_, ZO_SAVE_NAME);
      case 3: return text(&snapName_, ZO_SAVE_NAME);
      case 4: return common ? save->VekRead(&snapshot_, ZO_BOOLEAN) : save->VekReadField(&snapshot_, ZO_BOOLEAN, 1);
      case 5: return word(&address);
      case 6: return word(&serial);
      case 7: return word(&time);
      // The vek keeps its own copy and deletes the dictionary it read. Deleting the earlier one
      // first keeps a repeated tag from leaking it.
      case 8: {
        ZoDictionary *info = nullptr;
        const char ok = save->VekRead(&info, ZO_DICTIONARY);
        delete relationInfo_;
        relationInfo_ = info ? info->copy() : nullptr;
        delete info;
        return ok;
      }
      default: return 0;
    }
  });
  if (!read) return 0;
  // The parts come from three separate tags, so the identity can be built only after all fields
  // are read. A zero address leaves the vek without one.
  if (address) relationId_ = new ZoIdentify(serial, time, address);
  return save->ClassEndRead() && (!common || save->ResetTagTable());
}

namespace {
// The content file: its run-time variant first, then as named; along the
// load path and the manual path with the content directory appended, or,
// for a snapshot's content, beside the snapshot file last loaded.
std::string findContent(const char *contentName, bool snapshot) {
  // Only the last directory and the file name are kept: "C:\work\plan.dlr\00000001.dlp" is looked
  // up as "plan.dlr\00000001.dlp" under each search directory. A composition moved together with
  // its content directory is therefore still found.
  const std::string leaf = zofind::leafOf(contentName);
  const std::string dlr = contentDirectoryName(contentName);
  ZoEnvironment *env = environment();
  if (leaf.empty() || !env) return {};
  for (const std::string &name : {zofind::runtimeVariant(leaf), leaf}) {
    const std::string inner = dlr.empty() ? name : dlr + "\\" + name;
    // The search paths play no part for a snapshot. Without a snapshot file name there is no place
    // to look, and the search ends empty.
    if (snapshot) {
      const char *snap = GetSnapFileName();
      if (!snap || !*snap) return {};
      const std::string candidate = zofind::join(directoryOf(snap).c_str(), inner);
      if (zofind::exists(candidate)) return candidate;
      continue;
    }
    // The load path comes before the manual path, and both are tried for the run-time variant
    // before the plain name gets its turn.
    std::string hit = zofind::along(env->GetZOLOADPATH(), inner);
    if (hit.empty()) hit = zofind::along(env->GetZOMANPATH(), inner);
    if (!hit.empty()) return hit;
  }
  return {};
}
}  // namespace

// Loads the content on the first opening; with content already present the base class does all the
// work. A missing name, a file not found or a failed load returns 0 and leaves the vek without
// content.
char ZoDynamicLoadVek::open_vek() {
  if (vek) return ZoIconVek::open_vek();
  char *name = get_content_name();
  if (!name || !*name) {
    ZONotice("NxFile", 4, "");
    return 0;
  }
  std::string found = findContent(name, snapshot_ != 0);
  if (found.empty()) {
    ZONotice("NxFile", 4, name);
    return 0;
  }
  // The content file's veks become the relation list for this open only: a
  // save that opens content keeps its own list.
  ZoVekList *outerList = relations.list;
  std::unordered_set<ZoSimpleVek *> outerListed = std::move(relations.listed);
  relations.list = nullptr;
  relations.listed.clear();
  // Has to run on every way out from here on. It discards whatever list the load has built before
  // putting the outer one back.
  auto restoreOuter = [&] {
    free_dl_relation_list();
    relations.list = outerList;
    relations.listed = std::move(outerListed);
  };
  // With this bit set, relink_dl_relations collects the veks read into the relation list. It is
  // cleared right after the load so that later loads are not taken for content.
  setDeskBits(kContentLoad);
  ZoSimpleVek *root = ::load(found.data());
  zodesk::clearCurrentModeBits(kContentLoad);
  if (!root) {
    restoreOuter();
    return 0;
  }
  // The file's own copy of this vek stands as the root's icon: this vek
  // takes its place.
  ZoIconVek *copy = root->get_icon();
  // Both links between the file's copy and the root are cut, so the copy no longer refers to the
  // content when it is destroyed below.
  if (copy && copy != this) {
    copy->vek = nullptr;
    root->impl->icon = nullptr;
  }
  root->impl->icon = this;
  root->impl->iconified = 1;
  vek = root;
  char *slot = get_slotname();
  // A vek with a real slot name is connected again to its data link parent, now that the content
  // is there.
  if (slot && !CompareStringA(slot, "NOTCONNECT"))
    if (ZoSimpleVek *linked = find_datalink_parent()) {
      // The name is copied so that it stays valid whatever connect does to the vek's own slot
      // name.
      const std::string keep = slot;
      connect(linked, const_cast<char *>(keep.c_str()));
    }
  auto *own = dynamic_cast<ZoDynamicLoadVek *>(copy);
  // The copy read from the file carries the relation data, so this must come before it is
  // destroyed, and before restoreOuter drops the list of the content's veks.
  if (own && own != this) restore_dl_relations(own);
  if (copy && copy != this) copy->destroy();
  restoreOuter();
  // While a kind is changed or a save runs, the content needs only to be loaded; putting it on
  // display is left out.
  if (deskMode() & (kChangingKind | kSnapshotSave | kDynamicLoadSave)) return 1;
  return ZoIconVek::open_vek();
}

// Returns the directory beside the main file, creating it if needed. The caller owns the path;
// null means there is no file name to start from or the directory could not be made.
NxPath *ZoDynamicLoadVek::make_dl_content_directory(NxFile *file) {
  NxPath *main = file ? file->GetNxPath() : nullptr;
  const char *full = main ? main->GetNamestring() : nullptr;
  if (!full && !pending.mainFile.empty()) full = pending.mainFile.c_str();
  if (!full) return nullptr;
  std::string name = full;
  const auto dot = name.find_last_of('.');
  const auto slash = name.find_last_of('\\');
  // Cuts the extension, so "C:\work\plan.abc" becomes "C:\work\plan.dlr". The dot must follow the
  // last backslash: in "C:\my.dir\plan" it belongs to a directory and the whole name is kept.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  name += ".dlr";
  char ok = 1;
  NxPath *dir = nullptr;
  ZoSaveQuietly([&] { dir = new NxPath(name.c_str()); return static_cast<char>(dir->GetNamestring() != nullptr); }, &ok);
  if (!ok) {
    delete dir;
    return nullptr;
  }
  if (NxDirectoryExist(dir)) return dir;
  const int code = ZoSaveQuietly([&] { return NxMakeDirectory(dir); }, &ok);
  if (ok) return dir;
  // A snapshot save fails here without a message; the null result still tells the caller.
  if (!(deskMode() & kSnapshotSave)) {
    const char *device = dir->GetDevice() ? dir->GetDevice() : dir->GetNamestring();
    if (code == 13017) ZONotice("NxFile", 6, device);
    else if (code == 13018) ZONotice("NxFile", 8, device);
    else if (code == 13019) ZONotice("NxFile", 18, device);
  }
  delete dir;
  return nullptr;
}

// Gives the next numbered name in the directory, such as "00000001.dlp" after a reset. The caller
// owns the path. The number is used up even when no path can be made from it.
NxPath *ZoDynamicLoadVek::new_dl_content_path(NxPath *directory) {
  if (!directory || !directory->GetNamestring()) return nullptr;
  char leaf[32];
  std::snprintf(leaf, sizeof leaf, "%08d.dlp", ++contentCounter);
  const std::string name = zofind::join(directory->GetNamestring(), leaf);
  char ok = 1;
  NxPath *path = nullptr;
  const int code =
      ZoSaveQuietly([&] { path = new NxPath(name.c_str()); return static_cast<char>(path->GetNamestring() != nullptr); }, &ok);
  if (code == 3585 || !ok) {
    delete path;
    ZONotice("NxFile", 1, name.c_str());
    return nullptr;
  }
  return path;
}

// Works in two collections. The first numbers the content's veks and finds the nested contents,
// which are then written; the second gives the order in which this file is written. A failure
// returns 0, and files already recorded as pending wait for zodl::release to decide about them.
char ZoDynamicLoadVek::save_dl_content(ZoSimpleVek *contentRoot, NxPath *directory) {
  if (!contentRoot) return 0;
  NxPath *path = new_dl_content_path(directory);
  if (!path) return 0;
  const std::string final = path->GetNamestring();
  delete path;
  // Counts the nesting for dynamicInScope and is undone by the destructor on every return, early
  // ones included.
  struct Depth {
    Depth() { ++relations.contentDepth; }
    ~Depth() { --relations.contentDepth; }
  } depth;
  // The content's veks leave the groups they came with and are numbered;
  // while the content is written they stand in the relation list for the
  // nested contents, which record relations to them.
  ZoVekList list;
  relations.collecting = true;
  contentRoot->collect_save_tree(&list);
  relations.collecting = false;
  std::vector<ZoSimpleVek *> added;
  std::unordered_set<ZoSimpleVek *> here;
  for (ZoVekNode *n = ZoVekListWalk::first(&list); n; n = n->next) {
    ZoSimpleVekImpl *s = A::state(n->vek);
    // The indexes of the first collection are cleared so that the nested saves and the second
    // collection start fresh. relation_index stays, because the nested files refer to it.
    s->copy_index = s->parent_index = s->icon_index = s->shared_model_index = -1;
    here.insert(n->vek);
    // Veks that were listed before belong to an enclosing file. Leaving them out of added keeps
    // the undo step from removing them.
    if (!isDynamic(n->vek) && !in_dl_relation_list(n->vek)) {
      add_dl_relation(n->vek);
      added.push_back(n->vek);
    }
  }
  auto unlist = [&] {
    for (ZoSimpleVek *v : added) {
      relations.list->remove(v);
      relations.listed.erase(v);
    }
    added.clear();
  };
  // Children are collected before the icon, so the dynamic-load vek standing for the root comes at
  // the end. It receives the final name, not the temporary one, because that is what gets stored.
  ZoSimpleVek *last = list.tail();
  if (isDynamic(last)) static_cast<ZoDynamicLoadVek *>(last)->set_content_name(const_cast<char *>(final.c_str()));
  // Dynamic-load veks inside this content go into their own files first.
  for (ZoVekNode *n = ZoVekListWalk::first(&list); n; n = n->next) {
    if (!isDynamic(n->vek)) continue;
    auto *inner = static_cast<ZoDynamicLoadVek *>(n->vek);
    // Skips veks without loaded content, those not shown, and those whose content is part of this
    // very file. The last test also keeps this vek, which is in the list itself, from saving its
    // own content again without end.
    if (!inner->vek || !isShown(inner) || here.count(inner->vek)) continue;
    if (!inner->save_dl_content(inner->vek, directory)) {
      reset_save_indexes(&list);
      unlist();
      return 0;
    }
  }
  // Must come before the second collection: inside a content file dynamicInScope turns away veks
  // of the relation list, and these would then be missing from their own file.
  unlist();
  // The content is written under a temporary name and takes its own only
  // when the whole save has succeeded.
  NxPath temporary(final.c_str());
  // For example, "00000001.dlp" is written as "00000001.$$$" in the same directory.
  temporary.SetType("$$$");
  const std::string temp = temporary.GetNamestring() ? temporary.GetNamestring() : "";
  auto *save = new ZoSave(&temporary, ZO_NATIVE_WRITE);
  char opened = 0;
  ZoSaveQuietly([&] { return save->Open(); }, &opened);
  if (!opened) {
    delete save;
    reset_save_indexes(&list);
    ZONotice("NxFile", 10, final.c_str());
    return 0;
  }
  save->GetSaveImpl()->SetVersion("V41 L10S", nullptr);
  ZoVekList ordered;
  // The collecting flag is off by now, so the relation indexes given out in the first pass survive
  // this one.
  contentRoot->collect_save_tree(&ordered);
  // The copy of this vek in the content file knows the main file's root
  // and which content veks share a model with a vek outside the content.
  clear_relation_data();
  // The list's head supplies the identity by which find_relation_head later recognizes the
  // composition this content belongs to. Without a file identity no relation can be restored on
  // opening.
  ZoSimpleVek *mainRoot = relations.list ? relations.list->head() : nullptr;
  if (mainRoot && mainRoot->impl->file_identify) relationId_ = mainRoot->impl->file_identify->Copy();
  std::int32_t position = 0;
  // Numbers the veks by their place in the written list, from 0. record_dl_relation uses the
  // number as key, and restore_dl_relations uses it as an index into the veks read back.
  for (ZoVekNode *n = ZoVekListWalk::first(&ordered); n; n = n->next) A::state(n->vek)->copy_index = position++;
  for (ZoVekNode *n = ZoVekListWalk::first(&ordered); n; n = n->next) {
    ZoSimpleModel *model = n->vek->get_model();
    ZoVekList *deps = model ? model->get_dependents() : nullptr;
    // A model with fewer than two dependents is shared with nobody. Of the others, only a
    // dependent outside this content but in the relation list is worth recording.
    if (!deps || deps->length() < 2) continue;
    for (ZoVekNode *d = ZoVekListWalk::first(deps); d; d = d->next)
      if (!listed(d->vek) && in_dl_relation_list(d->vek)) record_dl_relation(d->vek, n->vek, "shared");
  }
  char ok = save_vek_list(&ordered, save, "V41 L10S");
  // The relation data is meant for the copy in the content file and must not be written again with
  // this vek elsewhere.
  clear_relation_data();
  reset_save_indexes(&ordered);
  for (ZoVekNode *n = ZoVekListWalk::first(&ordered); n; n = n->next) n->vek->post_userhooks(ZOOP_SAVED, nullptr);
  char closed = 0;
  // Closing counts as part of writing: if it fails, the temporary file is removed and the save is
  // reported as failed.
  ZoSaveQuietly([&] { return save->Close(); }, &closed);
  delete save;
  if (!ok || !closed) {
    ZONotice("NxFile", 10, final.c_str());
    removeFile(temp);
    return 0;
  }
  zodl::written(temp, final);
  return 1;
}

// Notes that a content vek is tied to a vek outside. If position 3 shares a model with the vek of
// relation index 7, the entry "3" holds "shared", which holds "vekid" 7. A vek without a relation
// index cannot be referred to and is passed over.
void ZoDynamicLoadVek::record_dl_relation(ZoSimpleVek *other, ZoSimpleVek *content, const char *kind) {
  if (!other || !content || !kind || other->impl->relation_index == -1) return;
  if (!relationInfo_) relationInfo_ = new ZoDictionary;
  char key[16];
  std::snprintf(key, sizeof key, "%d", static_cast<int>(content->impl->copy_index));
  ZoDictionary relation;
  relation.atPut(const_cast<char *>("vekid"), static_cast<int>(other->impl->relation_index));
  ZoDictionary kinds;
  // Kinds already noted for this position are taken over first, so adding one does not lose the
  // others. For the same kind the later partner replaces the earlier.
  if (ZoDictionaryValue *entry = relationInfo_->at(key))
    if (entry->get_type() == ZO_DICTIONARY && entry->get_value())
      if (ZoDictionary *held = *static_cast<ZoDictionary **>(entry->get_value())) kinds.set_dict(held);
  kinds.removeKey(const_cast<char *>(kind));
  kinds.atPut(const_cast<char *>(kind), &relation);
  relationInfo_->removeKey(key);
  relationInfo_->atPut(key, &kinds);
}

namespace {
ZoDictionary *dictionaryOf(ZoDictionaryValue *entry) {
  // A dictionary entry's value is the address of a dictionary pointer, hence the double
  // indirection. Entries of another type give null.
  if (!entry || entry->get_type() != ZO_DICTIONARY || !entry->get_value()) return nullptr;
  return *static_cast<ZoDictionary **>(entry->get_value());
}

bool sameIdentity(ZoIdentify *a, ZoIdentify *b) { return a && b && a->Compare(b); }

// The chain from a vek up to another through parents and icon placements,
// in order; empty when the other cannot be reached.
std::vector<ZoSimpleVek *> chainUp(ZoSimpleVek *from, ZoSimpleVek *to) {
  std::vector<ZoSimpleVek *> out;
  ZoVekList path;
  if (!from || !to || !find_vek_path(from, to, &path)) return out;
  out.reserve(path.length());
  for (ZoVekNode *n = ZoVekListWalk::first(&path); n; n = n->next) out.push_back(n->vek);
  return out;
}

// A chain from a vek to the top crosses a dynamic-load boundary when a vek
// on it (the top aside) is a dynamic-load vek standing for iconified
// content, or is iconified with a dynamic-load vek as its icon; a top that
// cannot be reached counts as crossing.
bool crossesBoundary(ZoSimpleVek *from, ZoSimpleVek *top) {
  const std::vector<ZoSimpleVek *> chain = chainUp(from, top);
  if (chain.empty()) return true;
  for (ZoSimpleVek *v : chain) {
    // The root of a content file is itself iconified with a dynamic-load icon. If it were not
    // skipped, every chain inside the content would seem to cross a boundary.
    if (v == top) continue;
    if (isDynamic(v)) {
      ZoSimpleVek *content = represented_vek(v);
      if (content && A::state(content)->iconified) return true;
    }
    if (iconifiedWithDynamicIcon(v)) return true;
  }
  return false;
}

// The vek, its parents and their icons, recursively, include an iconified
// vek whose icon is a dynamic-load vek.
bool placedInDynamicContent(ZoSimpleVek *vek) {
  if (!vek) return false;
  ZoVekList chain;
  collect_ancestors(vek, &chain);
  for (ZoVekNode *n = ZoVekListWalk::first(&chain); n; n = n->next)
    if (iconifiedWithDynamicIcon(n->vek)) return true;
  return false;
}

ZoSimpleVek *topOf(ZoVekList *list) {
  ZoVekNode *first = ZoVekListWalk::first(list);
  if (!first) return nullptr;
  // A collection that starts at an icon is really about the vek behind it, so the second entry
  // counts as the top once it is there.
  if (list->length() >= 2 && isClass(first->vek, "ZoIconVek")) return first->next->vek;
  return first->vek;
}

// A horizon copy outside a dynamic-load save.
bool horizonInScope(ZoSimpleVek *vek, ZoSimpleVek *top, bool snapshot) {
  ZoSimpleVek *horizon = vek->get_horizon_vek();
  // A vek that is no horizon copy is in scope, and so is a copy whose original is already being
  // saved.
  if (!horizon || listed(horizon)) return true;
  if (!snapshot) return is_ancestor_via_icons(horizon, top);
  // In a snapshot neither the original nor the place of the copy may lie in dynamic content, since
  // that goes to another file.
  return !placedInDynamicContent(horizon) && !placedInDynamicContent(vek->get_parent());
}

// A horizon copy during a dynamic-load save.
bool dynamicHorizonInScope(ZoSimpleVek *vek, ZoSimpleVek *top, bool snapshot) {
  // The caller has made sure that there is a horizon vek, so it is used without a check.
  ZoSimpleVek *horizon = vek->get_horizon_vek();
  if (listed(horizon)) return true;
  if (snapshot && !placedInDynamicContent(horizon) && !placedInDynamicContent(vek->get_parent())) return true;
  // An iconified original is placed through its icon, so the chain starts there.
  ZoSimpleVek *start = A::state(horizon)->iconified && horizon->get_icon() ? horizon->get_icon() : horizon;
  const std::vector<ZoSimpleVek *> chain = chainUp(start, top);
  if (chain.empty()) return false;
  for (ZoSimpleVek *v : chain) {
    if (v == top) continue;
    if (isDynamic(v) && isShown(v) && v->get_parent() && represented_vek(v) != top) return false;
    // A dynamic-load icon with relation index 0 heads its own group and does not count as a
    // boundary here.
    if (iconifiedWithDynamicIcon(v) && A::state(v->get_icon())->relation_index != 0) return false;
  }
  return true;
}

// Any other vek during a dynamic-load save.
bool dynamicInScope(ZoSimpleVek *vek, ZoSimpleVek *top) {
  // The order of the tests matters: a shown dynamic-load vek must be accepted before the relation
  // list is consulted, and the list must be consulted before other shown veks are accepted.
  if (isClass(vek, "ZoAnchorVek")) return true;
  if (isDynamic(vek) && isShown(vek)) return true;
  if (relations.contentDepth > 0 && ZoDynamicLoadVek::in_dl_relation_list(vek)) return false;
  if (isShown(vek)) return true;
  ZoSimpleVek *check = nullptr;
  // An icon is judged by the vek it stands for, and is out of scope when there is none. Any other
  // vek is judged by its icon: without one it is in, with a dynamic-load icon it is out, because
  // its content has its own file.
  if (isClass(vek, "ZoIconVek") || isDynamic(vek)) {
    check = represented_vek(vek);
    if (!check) return false;
  } else {
    check = vek->get_icon();
    if (!check) return true;
    if (iconifiedWithDynamicIcon(vek)) return false;
  }
  if (listed(check) || !check->get_parent()) return true;
  const std::vector<ZoSimpleVek *> chain = chainUp(check->get_parent(), top);
  if (chain.empty()) return false;
  // The remaining cases depend on where the counterpart sits. A dynamic-load placement between it
  // and the top means that it belongs to another file.
  for (ZoSimpleVek *v : chain) {
    if (isDynamic(v) && isShown(v) && represented_vek(v) != top) return false;
    if (v != top && iconifiedWithDynamicIcon(v)) return false;
  }
  return true;
}
}  // namespace

char ZoSimpleVek::in_save_scope(ZoVekList *list) {
  // The first vek of a collection is accepted unseen. A content root relies on this, for its
  // dynamic-load icon would otherwise rule it out.
  if (!list || !list->length()) return 1;
  ZoSimpleVek *top = topOf(list);
  const LONG mode = deskMode();
  const bool snapshot = (mode & kSnapshotSave) != 0;
  if (!(mode & kDynamicLoadSave)) return horizonInScope(this, top, snapshot);
  if (impl->horizon_vek) return dynamicHorizonInScope(this, top, snapshot);
  return dynamicInScope(this, top);
}

char ZoSimpleVek::collect_save_tree(ZoVekList *list) {
  if (!list) return 0;
  // Returns 1 for a vek that is already listed or out of scope, as being skipped is no failure.
  // The index test also ends the recursion where icons and their veks point at each other.
  if (impl->copy_index != -1 || !in_save_scope(list)) return 1;
  // The length before the append is the vek's position, and it marks the vek as listed before the
  // recursion goes deeper.
  impl->copy_index = static_cast<std::int32_t>(list->length());
  list->append(this);
  if (relations.collecting) {
    // The old relation is dissolved while its index is still there to find the group; only then
    // may a new number replace it.
    clear_dl_relation();
    if (!ZoDynamicLoadVek::in_dl_relation_list(this) && !isDynamic(this))
      impl->relation_index = ZoDynamicLoadVek::next_relation_index();
  }
  for (ZoVekNode *n = ZoVekListWalk::first(children); n; n = n->next)
    if (!n->vek->collect_save_tree(list)) return 0;
  ZoSimpleVek *top = topOf(list);
  if (ZoIconVek *icon = impl->icon; icon && !listed(icon)) {
    // The icon is reached through its parent when that comes later.
    ZoSimpleVek *placed = icon->get_parent();
    if (placed && !listed(placed) && !crossesBoundary(placed, top)) return 1;
    if (top->isAncestor(icon)) return 1;
    if (!icon->collect_save_tree(list)) return 0;
  }
  ZoSimpleVek *follow = nullptr;
  if (isClass(this, "ZoIconVek")) {
    follow = represented_vek(this);
  } else if (isDynamic(this)) {
    // A shown dynamic-load vek offers its content directly, without first checking whether the
    // content could be reached through a parent. Whether it is taken is still up to in_save_scope.
    ZoSimpleVek *content = represented_vek(this);
    if (isShown(this)) return content && !top->isAncestor(content) ? content->collect_save_tree(list) : 1;
    follow = content;
  } else {
    return 1;
  }
  if (!follow || listed(follow)) return 1;
  ZoSimpleVek *placed = follow->get_parent();
  // The same waiting rule as for icons: a vek whose parent will still be collected is left to that
  // parent, unless the way there crosses into another file.
  if (placed && !listed(placed) && !crossesBoundary(placed, top)) return 1;
  if (top->isAncestor(follow)) return 1;
  return follow->collect_save_tree(list);
}

void ZoSimpleVek::clear_dl_relation() {
  // The index tells the case: -1 has nothing to clear, a positive number is a member to be taken
  // out of its group, and 0 is a head whose whole group is dissolved.
  if (!impl || impl->relation_index == -1) return;
  if (impl->relation_index > 0) {
    // The group that holds it is held by a managed vek or one of the
    // dynamic-load list.
    if (ZoVekManager *manager = zodesk::vekManager()) {
      ZoVekList heads;
      manager->managedDLVeks(&heads);
      for (ZoVekNode *n = ZoVekListWalk::first(&heads); n; n = n->next)
        if (ZoVekList *group = n->vek->impl->relation_group; group && group->remove(this)) break;
    }
  } else if (impl->relation_index == 0 && impl->dl_identify && impl->relation_group) {
    // Members lose their indexes before the group is deleted, as nothing would lead back to them
    // afterwards.
    for (ZoVekNode *n = ZoVekListWalk::first(impl->relation_group); n; n = n->next)
      n->vek->impl->relation_index = -1;
    delete impl->relation_group;
    impl->relation_group = nullptr;
  }
  impl->relation_index = -1;
}

// Replaces any group the head had. The list hangs on the head, and clear_dl_relation deletes it
// again.
ZoVekList *ZoDynamicLoadVek::new_relation_group(ZoSimpleVek *head) {
  ZoVekList *&group = head->impl->relation_group;
  delete group;
  group = new ZoVekList;
  // A head without a file identity is found on the dynamic-load list.
  if (!head->impl->file_identify)
    if (ZoVekManager *manager = zodesk::vekManager()) {
      ZoVekList heads;
      // The index test keeps a head from being entered twice when its group is made anew.
      if (manager->managedDLVeks(&heads)->index(head) < 0) manager->manageDLVek(head);
    }
  return group;
}

// Rebuilds the groups after a load, in one of three ways: a snapshot may hold several groups, a
// content file fills the relation list for open_vek, and any other file has at most one group,
// headed by its first vek.
void ZoSimpleVek::relink_dl_relations(ZoVekList *loaded) {
  if (!loaded || !loaded->length()) return;
  const LONG mode = deskMode();
  if (mode & kSnapshotLoad) {
    // Each head and the veks after it, up to the next head.
    ZoVekList *group = nullptr;
    for (ZoVekNode *n = ZoVekListWalk::first(loaded); n; n = n->next) {
      // Relation indexes 0, 1, 2, 0, 1 give two groups, of three and two veks. Veks before the
      // first head join none.
      if (n->vek->impl->relation_index == 0) group = ZoDynamicLoadVek::new_relation_group(n->vek);
      if (group && !isDynamic(n->vek)) group->append(n->vek);
    }
    return;
  }
  if (mode & kContentLoad) {
    // save_dl_content puts the dynamic-load vek at the end of its file; a list that ends otherwise
    // is not treated as content.
    if (!isDynamic(loaded->tail())) return;
    ZoDynamicLoadVek::start_dl_relation_list();
    for (ZoVekNode *n = ZoVekListWalk::first(loaded); n; n = n->next) {
      // The list keeps the file's order and positions, repeats included.
      relations.list->append(n->vek);
      relations.listed.insert(n->vek);
    }
    return;
  }
  ZoSimpleVek *first = loaded->head();
  if (first->impl->relation_index != 0) return;
  ZoVekList *group = ZoDynamicLoadVek::new_relation_group(first);
  for (ZoVekNode *n = ZoVekListWalk::first(loaded); n; n = n->next)
    if (!isDynamic(n->vek)) group->append(n->vek);
}

// Opens this vek and then the unopened dynamic-load veks inside its content, level by level
// through recursion. The first one that cannot be opened ends the work with its result.
char ZoSimpleVek::open_dl_tree() {
  if (!isDynamic(this)) return 0;
  auto *self = static_cast<ZoDynamicLoadVek *>(this);
  char ok = self->get_vek() ? 1 : self->open_vek();
  if (!ok || !self->get_vek()) return 0;
  // The subtree is gathered after opening, since the content does not exist before.
  ZoVekList inside;
  collect_subtree(self->get_vek(), &inside);
  for (ZoVekNode *n = ZoVekListWalk::first(&inside); n; n = n->next)
    if (n->vek != this && isDynamic(n->vek) && !represented_vek(n->vek)) {
      ok = n->vek->open_dl_tree();
      if (!ok) return ok;
    }
  return ok;
}

// The content vek gives up its own model for the shared one: its slots take
// the shared values, and the veks connected to them move to the same slots of
// the shared model.
void ZoDynamicLoadVek::take_model(ZoSimpleVek *content, ZoSimpleModel *shared) {
  ZoSimpleModel *own = content->get_model();
  // Nothing to do when both already share the model. Going on would take the content vek off the
  // very model it is to use.
  if (own == shared) return;
  if (own) {
    // Counts down from the last slot, and the form of the test also copes with a size of 0. Slots
    // are matched by name, so one missing from the shared model is skipped.
    for (unsigned i = own->get_slotsize(); i-- > 0;) {
      ZoSlot *from = own->get_slot_at(i);
      ZoSlot *to = from && from->get_name() ? shared->get_slot(from->get_name()) : nullptr;
      if (!to) continue;
      // The content's connected veks see the shared value before they move.
      if (void *value = shared->get_value(from->get_name())) own->set_value(from->get_name(), value);
      if (!from->get_veks() || !to->get_veks()) continue;
      for (ZoVekNode *n = ZoVekListWalk::first(from->get_veks()); n; n = n->next)
        if (to->get_veks()->index(n->vek) < 0) to->get_veks()->cons(n->vek);
    }
    // The vek leaves the dependents before they are counted; the old model is deleted once nobody
    // depends on it.
    own->get_dependents()->remove(content);
    // Other content veks that shared this model take the shared one too.
    if (!own->get_dependents()->length()) delete own;
  }
  content->set_model(shared);
}

ZoSimpleVek *ZoDynamicLoadVek::find_relation_head(ZoDynamicLoadVek *copy) {
  ZoIdentify *id = copy ? copy->relationId_ : nullptr;
  ZoVekManager *manager = zodesk::vekManager();
  if (!id || !manager) return nullptr;
  ZoVekList heads;
  manager->managedDLVeks(&heads);
  // The same composition may be on the desk top more than once: the head is
  // the one this vek lies under, through parents and icon placements.
  for (ZoVekNode *n = ZoVekListWalk::first(&heads); n; n = n->next) {
    ZoSimpleVek *found = n->vek;
    if (!sameIdentity(found->impl->dl_identify, id)) continue;
    // This vek can be the head itself, provided that it has no group yet or an empty one.
    if (found == this && (!impl->relation_group || !impl->relation_group->length())) return found;
    ZoSimpleVek *target = found;
    // An icon or dynamic-load vek on the list stands for another vek, and the way up is searched
    // to that one if it exists.
    if (isClass(found, "ZoIconVek") || isDynamic(found))
      if (ZoSimpleVek *stood = represented_vek(found)) target = stood;
    const std::vector<ZoSimpleVek *> chain = chainUp(this, target);
    if (chain.empty()) continue;
    for (ZoSimpleVek *v : chain) {
      // The nearest match on the way up wins, which may be a vek on the chain or its icon. If none
      // matches, the head from the list is returned.
      if (sameIdentity(v->impl->dl_identify, id)) return v;
      if (ZoIconVek *icon = v->get_icon(); icon && sameIdentity(icon->impl->dl_identify, id)) return icon;
    }
    return found;
  }
  return nullptr;
}

char ZoDynamicLoadVek::restore_dl_relations(ZoDynamicLoadVek *copy) {
  // Kept by position because the relation list is freed before the entries are read. Dynamic-load
  // veks stay in, as the stored positions count them too.
  std::vector<ZoSimpleVek *> content;
  if (relations.list) {
    content.reserve(relations.list->length());
    for (ZoVekNode *n = ZoVekListWalk::first(relations.list); n; n = n->next) content.push_back(n->vek);
  }
  ZoSimpleVek *head = copy && copy->relationId_ ? find_relation_head(copy) : nullptr;
  if (!head) {
    // Without a head the indexes from the file refer to no group, so they are cleared to keep the
    // veks from passing as members.
    for (ZoSimpleVek *v : content) v->impl->relation_index = -1;
    free_dl_relation_list();
    return 0;
  }
  ZoVekList *group = head->impl->relation_group;
  if (!group) group = new_relation_group(head);
  for (ZoSimpleVek *v : content)
    if (!isDynamic(v)) group->append(v);
  free_dl_relation_list();
  if (!copy->relationInfo_ || !copy->relationInfo_->length()) return 1;
  // The group's veks by relation index, in group order.
  std::unordered_map<std::int32_t, std::vector<ZoSimpleVek *>> byIndex;
  // The index may occur more than once in a group, so each number keeps all its veks, in order.
  for (ZoVekNode *n = ZoVekListWalk::first(group); n; n = n->next)
    byIndex[n->vek->impl->relation_index].push_back(n->vek);
  for (unsigned i = 0; i < copy->relationInfo_->length(); ++i) {
    ZoDictionaryValue *entry = copy->relationInfo_->at(i);
    const char *key = entry ? entry->get_key() : nullptr;
    char *end = nullptr;
    // The key must be a plain decimal number within the veks read. With 5 veks "3" is accepted,
    // while "3x", "5" and an empty key end the restoring with 0.
    const long at = key && *key ? std::strtol(key, &end, 10) : -1;
    // A position from the file names one of the veks read, or nothing.
    if (!key || end == key || *end || at < 0 || static_cast<std::size_t>(at) >= content.size()) return 0;
    ZoSimpleVek *vekAt = content[static_cast<std::size_t>(at)];
    ZoDictionary *shared = dictionaryOf(dictionaryOf(entry) ? dictionaryOf(entry)->at("shared") : nullptr);
    // An entry without a "shared" relation has no model to restore and is skipped.
    if (!shared) continue;
    ZoDictionaryValue *vekid = shared->at("vekid");
    if (!vekid || vekid->get_type() != ZO_INT || !vekid->get_value()) return 0;
    const std::int32_t wanted = *static_cast<std::int32_t *>(vekid->get_value());
    ZoSimpleVek *partner = nullptr;
    // The partner must have the wanted index, be another vek and have the same class as the
    // content vek. The first such vek in group order is taken, and -1 matches nothing because it
    // means no relation.
    if (auto hit = byIndex.find(wanted); hit != byIndex.end() && wanted != -1)
      for (ZoSimpleVek *v : hit->second)
        if (v != vekAt && CompareStringA(v->get_class_name(), vekAt->get_class_name())) {
          partner = v;
          break;
        }
    if (!partner || !partner->get_model()) return 0;
    // The vek outside keeps its model and the content vek adopts it, so the values already on the
    // desk top win over those in the file.
    take_model(vekAt, partner->get_model());
  }
  return 1;
}
