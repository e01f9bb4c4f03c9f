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
#include <utility>
#include <vector>

// Kernel-internal, in the vek file writer.
char save_vek_list(ZoVekList *list, ZoSave *save, const char *version);

namespace {
constexpr LONG kSnapshotSave = 0x08;
constexpr LONG kContentLoad = 0x80;
constexpr LONG kChangingKind = 0x02;
constexpr LONG kDynamicLoadSave = 0x100;

int contentCounter = 0;

ZoEnvironment *environment() { return GetCommon() ? GetCommon()->GetEnv() : nullptr; }
LONG deskMode() { return zodesk::currentMode(); }
void setDeskBits(LONG bits) {
  if (ZoDeskTop *desk = zodesk::get()) desk->CurrentMode() |= bits;
}

// Runs a wrapper operation with its error reports caught; the code seen.
template <class F>
int quietly(F &&f, char *result) {
  ZoSaveErrorAction action;
  NxError *error = NxGetErrorInstance();
  error->SetErrorHandle(&action);
  *result = f();
  error->ResetErrorHandle();
  return action.code;
}

void removeFile(const std::string &name) {
  NxPath path(name.c_str());
  if (!path.GetNamestring()) return;
  NxFile file(&path);
  char ok = 0;
  if (file.IsExist()) quietly([&] { return file.Delete(); }, &ok);
}

struct Pending {
  int holds = 0;
  std::string mainFile;
  std::vector<ZoSimpleVek *> loaded;
  std::vector<std::pair<std::string, std::string>> files;
} pending;

// The directory part of a system path, without its separator.
std::string directoryOf(const std::string &name) {
  const auto cut = name.find_last_of('\\');
  return cut == std::string::npos ? std::string() : name.substr(0, cut);
}

// The content file's own directory name ("<base>.dlr").
std::string contentDirectoryName(const char *contentName) {
  const std::string dir = directoryOf(contentName ? contentName : "");
  const auto cut = dir.find_last_of('\\');
  return cut == std::string::npos ? dir : dir.substr(cut + 1);
}
}  // namespace

namespace zodl {
void hold() { ++pending.holds; }

void release(bool commit) {
  if (pending.holds > 0) --pending.holds;
  if (pending.holds > 0) return;
  auto files = std::move(pending.files);
  pending.files.clear();
  for (auto &[temporary, final] : files) {
    if (!commit) {
      removeFile(temporary);
      continue;
    }
    removeFile(final);
    NxPath from(temporary.c_str()), to(final.c_str());
    NxFile file(&from);
    char ok = 0;
    quietly([&] { return file.Rename(&to); }, &ok);
    if (!ok) ZONotice("NxFile", 10, final.c_str());
  }
}

void written(const std::string &temporary, const std::string &final) { pending.files.emplace_back(temporary, final); }

void set_main_file(const char *name) { pending.mainFile = name ? name : ""; }

void set_loaded(ZoSimpleVek *const *veks, std::size_t count) { pending.loaded.assign(veks, veks + count); }
}  // namespace zodl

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

char ZoDynamicLoadVek::display() {
  if (!view) return 1;
  if (get_display_mode() == 1) return ZoInkeyVek::display();
  if (get_display_mode() == 2 && draw_picture()) return 1;
  if (contentClass_) draw_class_icon(contentClass_);
  return 1;
}

char *ZoDynamicLoadVek::get_content_name() { return snapshot_ ? snapName_ : saveName_; }

void ZoDynamicLoadVek::set_content_name(char *name) {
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
  for (int i = 0; i < 8; ++i)
    if (!tags->entry(i + 1, const_cast<char *>(fields[i]), const_cast<char *>("ZoDynamicLoadVek"))) return 0;
  return 1;
}

char ZoDynamicLoadVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !ZoIconVek::local_save(save)) return 0;
  snapshot_ = (deskMode() & kSnapshotSave) ? 1 : 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_WRITE;
  if (common && (!save->ClassEndWrite(-6) || !save->SetTagTable(const_cast<char *>("ZoDynamicLoadVek")))) return 0;
  ULONG address = relationId_ ? relationId_->GetVekID() : 0;
  ULONG serial = relationId_ ? relationId_->GetSerial() : 0;
  ULONG time = relationId_ ? relationId_->GetTimeStamp() : 0;
  char ok = save->VekWrite(contentClass_ ? contentClass_ : const_cast<char *>(""), 1, ZO_STRING);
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
  auto text = [&](char **field, int type) {
    FreeString(field);
    return common ? save->VekRead(field, type) : save->VekReadField(field, ZO_STRING, sizeof *field);
  };
  auto word = [&](ULONG *field) {
    return common ? save->VekRead(field, ZO_ULONG) : save->VekReadField(field, ZO_ULONG, sizeof *field);
  };
  if (common && !save->SetTagTable(const_cast<char *>("ZoDynamicLoadVek"))) return 0;
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    char ok = 1;
    switch (tag) {
      case -2:
        if (address) relationId_ = new ZoIdentify(serial, time, address);
        return save->ClassEndRead() && (!common || save->ResetTagTable());
      case -6: continue;
      case 1: ok = text(&contentClass_, ZO_STRING); break;
      case 2: ok = text(&saveName_, ZO_SAVE_NAME); break;
      case 3: ok = text(&snapName_, ZO_SAVE_NAME); break;
      case 4: ok = common ? save->VekRead(&snapshot_, ZO_BOOLEAN) : save->VekReadField(&snapshot_, ZO_BOOLEAN, 1); break;
      case 5: ok = word(&address); break;
      case 6: ok = word(&serial); break;
      case 7: ok = word(&time); break;
      case 8: {
        ZoDictionary *read = nullptr;
        ok = save->VekRead(&read, ZO_DICTIONARY);
        delete relationInfo_;
        relationInfo_ = read ? read->copy() : nullptr;
        delete read;
        break;
      }
      default: return 0;
    }
    if (!ok) return 0;
  }
}

namespace {
// The content file: its run-time variant first, then as named; along the
// load path and the manual path with the content directory appended, or,
// for a snapshot's content, beside the snapshot file last loaded.
std::string findContent(const char *contentName, bool snapshot) {
  const std::string leaf = zofind::leafOf(contentName);
  const std::string dlr = contentDirectoryName(contentName);
  ZoEnvironment *env = environment();
  if (leaf.empty() || !env) return {};
  for (const std::string &name : {zofind::runtimeVariant(leaf), leaf}) {
    const std::string inner = dlr.empty() ? name : dlr + "\\" + name;
    if (snapshot) {
      const char *snap = GetSnapFileName();
      if (!snap || !*snap) return {};
      const std::string candidate = zofind::join(directoryOf(snap).c_str(), inner);
      if (zofind::exists(candidate)) return candidate;
      continue;
    }
    std::string hit = zofind::along(env->GetZOLOADPATH(), inner);
    if (hit.empty()) hit = zofind::along(env->GetZOMANPATH(), inner);
    if (!hit.empty()) return hit;
  }
  return {};
}
}  // namespace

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
  setDeskBits(kContentLoad);
  pending.loaded.clear();
  ZoSimpleVek *root = ::load(found.data());
  zodesk::clearCurrentModeBits(kContentLoad);
  const std::vector<ZoSimpleVek *> loaded = std::move(pending.loaded);
  pending.loaded.clear();
  if (!root) return 0;
  // The file's own copy of this vek stands as the root's icon: this vek
  // takes its place.
  ZoIconVek *copy = root->get_icon();
  if (copy && copy != this) {
    copy->vek = nullptr;
    root->impl->icon = nullptr;
  }
  root->impl->icon = this;
  root->impl->iconified = 1;
  vek = root;
  char *slot = get_slotname();
  if (slot && !CompareStringA(slot, "NOTCONNECT"))
    if (ZoSimpleVek *linked = find_datalink_parent()) {
      const std::string keep = slot;
      connect(linked, const_cast<char *>(keep.c_str()));
    }
  if (copy && copy != this) {
    if (auto *own = dynamic_cast<ZoDynamicLoadVek *>(copy)) restore_dl_relations(own, loaded);
    copy->destroy();
  }
  if (deskMode() & (kChangingKind | kSnapshotSave | kDynamicLoadSave)) return 1;
  return ZoIconVek::open_vek();
}

NxPath *ZoDynamicLoadVek::make_dl_content_directory(NxFile *file) {
  NxPath *main = file ? file->GetNxPath() : nullptr;
  const char *full = main ? main->GetNamestring() : nullptr;
  if (!full && !pending.mainFile.empty()) full = pending.mainFile.c_str();
  if (!full) return nullptr;
  std::string name = full;
  const auto dot = name.find_last_of('.');
  const auto slash = name.find_last_of('\\');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  name += ".dlr";
  char ok = 1;
  NxPath *dir = nullptr;
  quietly([&] { dir = new NxPath(name.c_str()); return static_cast<char>(dir->GetNamestring() != nullptr); }, &ok);
  if (!ok) {
    delete dir;
    return nullptr;
  }
  if (NxDirectoryExist(dir)) return dir;
  const int code = quietly([&] { return NxMakeDirectory(dir); }, &ok);
  if (ok) return dir;
  if (!(deskMode() & kSnapshotSave)) {
    const char *device = dir->GetDevice() ? dir->GetDevice() : dir->GetNamestring();
    if (code == 13017) ZONotice("NxFile", 6, device);
    else if (code == 13018) ZONotice("NxFile", 8, device);
    else if (code == 13019) ZONotice("NxFile", 18, device);
  }
  delete dir;
  return nullptr;
}

NxPath *ZoDynamicLoadVek::new_dl_content_path(NxPath *directory) {
  if (!directory || !directory->GetNamestring()) return nullptr;
  char leaf[32];
  std::snprintf(leaf, sizeof leaf, "%08d.dlp", ++contentCounter);
  const std::string name = zofind::join(directory->GetNamestring(), leaf);
  char ok = 1;
  NxPath *path = nullptr;
  const int code =
      quietly([&] { path = new NxPath(name.c_str()); return static_cast<char>(path->GetNamestring() != nullptr); }, &ok);
  if (code == 3585 || !ok) {
    delete path;
    ZONotice("NxFile", 1, name.c_str());
    return nullptr;
  }
  return path;
}

char ZoDynamicLoadVek::save_dl_content(ZoSimpleVek *contentRoot, NxPath *directory) {
  if (!contentRoot) return 0;
  NxPath *path = new_dl_content_path(directory);
  if (!path) return 0;
  const std::string final = path->GetNamestring();
  ZoVekList list;
  contentRoot->saveBuffer(&list);
  auto resetIndexes = [&] {
    for (ZoVekNode *n = ZoVekListWalk::first(&list); n; n = n->next) {
      ZoSimpleVekImpl *s = n->vek->impl;
      s->copy_index = s->parent_index = s->icon_index = s->shared_model_index = s->relation_index = -1;
    }
  };
  resetIndexes();
  // Dynamic-load veks inside this content go into their own files first.
  for (ZoVekNode *n = ZoVekListWalk::first(&list); n; n = n->next) {
    auto *inner = dynamic_cast<ZoDynamicLoadVek *>(n->vek);
    if (!inner || inner == this || !inner->vek || !inner->view || !inner->view->Shown()) continue;
    if (list.index(inner->vek) >= 0) continue;
    if (!inner->save_dl_content(inner->vek, directory)) {
      delete path;
      return 0;
    }
  }
  set_content_name(const_cast<char *>(final.c_str()));
  // The content is written under a temporary name and takes its own only
  // when the whole save has succeeded.
  NxPath temporary(final.c_str());
  temporary.SetType("$$$");
  const std::string temp = temporary.GetNamestring() ? temporary.GetNamestring() : "";
  delete path;
  auto *save = new ZoSave(&temporary, ZO_NATIVE_WRITE);
  char opened = 0;
  quietly([&] { return save->Open(); }, &opened);
  if (!opened) {
    delete save;
    ZONotice("NxFile", 10, final.c_str());
    return 0;
  }
  // The copy of this vek in the content file knows the main file's root
  // and which content veks share a model with a vek of the main file.
  ZoSimpleVek *mainRoot = get_root();
  clear_relation_data();
  if (mainRoot && mainRoot->impl->file_identify) relationId_ = mainRoot->impl->file_identify->Copy();
  save->GetSaveImpl()->SetVersion("V41 L10S", nullptr);
  ZoVekList ordered;
  contentRoot->saveBuffer(&ordered);
  resetIndexes();
  for (ZoVekNode *n = ZoVekListWalk::first(&ordered); n; n = n->next) n->vek->impl->copy_index = -1;
  int position = 0;
  for (ZoVekNode *n = ZoVekListWalk::first(&ordered); n; n = n->next, ++position) {
    ZoSimpleModel *model = n->vek->get_model();
    ZoVekList *deps = model ? model->get_dependents() : nullptr;
    for (ZoVekNode *d = deps ? ZoVekListWalk::first(deps) : nullptr; d; d = d->next)
      if (ordered.index(d->vek) < 0 && d->vek->impl->relation_index > 0 && !dynamic_cast<ZoDynamicLoadVek *>(d->vek))
        record_dl_relation(d->vek, n->vek, "shared", position);
  }
  char ok = save_vek_list(&ordered, save, "V41 L10S");
  clear_relation_data();
  for (ZoVekNode *n = ZoVekListWalk::first(&ordered); n; n = n->next) {
    ZoSimpleVekImpl *s = n->vek->impl;
    s->copy_index = s->parent_index = s->icon_index = s->shared_model_index = s->relation_index = -1;
  }
  for (ZoVekNode *n = ZoVekListWalk::first(&ordered); n; n = n->next) n->vek->post_userhooks(ZOOP_SAVED, nullptr);
  char closed = 0;
  quietly([&] { return save->Close(); }, &closed);
  delete save;
  if (!ok || !closed) {
    ZONotice("NxFile", 10, final.c_str());
    removeFile(temp);
    return 0;
  }
  zodl::written(temp, final);
  return 1;
}

void ZoDynamicLoadVek::record_dl_relation(ZoSimpleVek *other, ZoSimpleVek *content, const char *kind, int position) {
  if (!other || !content || other->impl->relation_index == -1) return;
  if (!relationInfo_) relationInfo_ = new ZoDictionary;
  char key[16];
  std::snprintf(key, sizeof key, "%d", position);
  ZoDictionary relation;
  relation.atPut(const_cast<char *>("vekid"), static_cast<int>(other->impl->relation_index));
  ZoDictionary kinds;
  if (ZoDictionaryValue *entry = relationInfo_->at(key))
    if (entry->get_type() == ZO_DICTIONARY && entry->get_value())
      if (ZoDictionary *held = *static_cast<ZoDictionary **>(entry->get_value())) kinds.set_dict(held);
  kinds.removeKey(const_cast<char *>(kind));
  kinds.atPut(const_cast<char *>(kind), &relation);
  relationInfo_->removeKey(key);
  relationInfo_->atPut(key, &kinds);
}

namespace {
// The veks of a tree, also through icons and what icons stand for.
void treeOf(ZoSimpleVek *vek, std::vector<ZoSimpleVek *> &out, int depth = 0) {
  if (!vek || depth > 64) return;
  for (ZoSimpleVek *v : out)
    if (v == vek) return;
  out.push_back(vek);
  for (ZoVekNode *n = ZoVekListWalk::first(vek->get_children()); n; n = n->next) treeOf(n->vek, out, depth + 1);
  if (auto *icon = dynamic_cast<ZoIconVek *>(vek)) treeOf(icon->get_vek(), out, depth + 1);
  treeOf(vek->get_icon(), out, depth + 1);
}

ZoDictionary *dictionaryAt(ZoDictionary *in, const char *key) {
  ZoDictionaryValue *entry = in ? in->at(key) : nullptr;
  if (!entry || entry->get_type() != ZO_DICTIONARY || !entry->get_value()) return nullptr;
  return *static_cast<ZoDictionary **>(entry->get_value());
}

}  // namespace

// The content vek gives up its own model for the shared one; the veks
// connected to its slots move to the same slots of the shared model.
void ZoDynamicLoadVek::take_model(ZoSimpleVek *content, ZoSimpleModel *shared) {
  ZoSimpleModel *own = content->get_model();
  if (own == shared) return;
  if (own) {
    for (unsigned i = own->get_slotsize(); i-- > 0;) {
      ZoSlot *from = own->get_slot_at(i);
      ZoSlot *to = from && from->get_name() ? shared->get_slot(from->get_name()) : nullptr;
      if (!to || !from->get_veks() || !to->get_veks()) continue;
      for (ZoVekNode *n = ZoVekListWalk::first(from->get_veks()); n; n = n->next)
        if (to->get_veks()->index(n->vek) < 0) to->get_veks()->cons(n->vek);
    }
    own->get_dependents()->remove(content);
    if (!own->get_dependents()->length()) delete own;
  }
  content->set_model(shared);
}

ZoSimpleVek *ZoDynamicLoadVek::find_relation_head(ZoDynamicLoadVek *copy) {
  if (!copy || !copy->relationId_) return nullptr;
  // The main file's root, known by its identity; the nearest such vek on the
  // way up from this vek.
  for (ZoSimpleVek *v = this; v; v = v->get_parent()) {
    ZoIdentify *id = v->impl->dl_identify ? v->impl->dl_identify : v->impl->file_identify;
    if (id && id->Compare(copy->relationId_)) return v;
  }
  ZoVekManager *manager = zodesk::vekManager();
  for (ZoVekNode *n = manager && manager->managedVeks() ? ZoVekListWalk::first(manager->managedVeks()) : nullptr; n;
       n = n->next) {
    ZoSimpleVek *v = n->vek;
    if (v->impl->destroyed || v->isDeleteHide()) continue;
    ZoIdentify *id = v->impl->dl_identify ? v->impl->dl_identify : v->impl->file_identify;
    if (id && id->Compare(copy->relationId_)) return v;
  }
  return nullptr;
}

char ZoDynamicLoadVek::restore_dl_relations(ZoDynamicLoadVek *copy, const std::vector<ZoSimpleVek *> &loaded) {
  ZoSimpleVek *head = find_relation_head(copy);
  if (!head || !copy->relationInfo_) return 0;
  std::vector<ZoSimpleVek *> group;
  treeOf(head, group);
  for (unsigned i = 0; i < copy->relationInfo_->length(); ++i) {
    ZoDictionaryValue *entry = copy->relationInfo_->at(i);
    const char *key = entry ? entry->get_key() : nullptr;
    char *end = nullptr;
    const long at = key ? std::strtol(key, &end, 10) : -1;
    // A position from the file names one of the veks read, or nothing.
    if (!key || end == key || *end || at < 0 || static_cast<std::size_t>(at) >= loaded.size()) return 0;
    ZoSimpleVek *content = loaded[static_cast<std::size_t>(at)];
    ZoDictionary *kinds = entry->get_type() == ZO_DICTIONARY && entry->get_value()
                              ? *static_cast<ZoDictionary **>(entry->get_value())
                              : nullptr;
    ZoDictionary *shared = dictionaryAt(kinds, "shared");
    ZoDictionaryValue *id = shared ? shared->at("vekid") : nullptr;
    if (!shared) continue;
    if (!id || id->get_type() != ZO_INT || !id->get_value()) return 0;
    const std::int32_t vekid = *static_cast<std::int32_t *>(id->get_value());
    ZoSimpleVek *partner = nullptr;
    for (ZoSimpleVek *v : group)
      if (v != content && v->impl->relation_index == vekid && vekid > 0 &&
          CompareStringA(v->get_class_name(), content->get_class_name()))
        partner = v;
    if (!partner || !partner->get_model()) return 0;
    take_model(content, partner->get_model());
  }
  return 1;
}
