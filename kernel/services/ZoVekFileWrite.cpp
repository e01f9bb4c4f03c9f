// Writing a vek tree: the named file with its temporary and backup names,
// the tree writer, the order of the saved set and one vek's native record.
#include "desktop/DesktopGlobals.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoDynamicLoadVek.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoIdentify.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoCommonRecord.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "kernel/services/ZoVekFile.h"
#include "kernel/services/ZoVekFileImpl.h"
#include "platform/file/file.h"
#include "wrapper/NxError.h"
#include "wrapper/NxPath.h"

#include <cstring>
#include <vector>

namespace {
constexpr const char *kVersion = "V41 L10S";
using A = ZoVekFileAccess;

// The group depth of the root being saved; records store depths relative to it.
std::int32_t rootDepth = 0;

void putLE32(unsigned char *out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool isClass(ZoSimpleVek *v, const char *name) { return CompareStringA(v->get_class_name(), name); }

// Whether v lies in top's tree: top itself, below it, or, through icons, a
// vek whose icon lies there.
bool insideTree(ZoSimpleVek *top, ZoSimpleVek *v, int depth = 0) {
  for (ZoSimpleVek *x = v; x; x = x->get_parent()) {
    if (x == top) return true;
    if (depth < 16 && x->get_icon() && insideTree(top, x->get_icon(), depth + 1)) return true;
  }
  return false;
}

bool notListedInside(ZoSimpleVek *top, ZoSimpleVek *v) {
  return v && A::state(v)->copy_index == -1 && insideTree(top, v);
}

std::int32_t indexOf(ZoSimpleVek *v) { return v ? A::state(v)->copy_index : -1; }

// The first other dependent of the model that is saved before the vek.
std::int32_t sharedModelIndex(ZoSimpleVek *vek) {
  ZoSimpleModel *model = vek->get_model();
  ZoVekList *deps = model ? model->get_dependents() : nullptr;
  if (!deps || deps->length() < 2) return -1;
  const std::int32_t own = indexOf(vek);
  for (ZoVekNode *n = ZoVekListWalk::first(deps); n; n = n->next) {
    const std::int32_t at = indexOf(n->vek);
    if (at != -1 && at < own) return at;
  }
  return -1;
}

// The list in an array, walked once: indexing a list walks it from its head.
std::vector<ZoSimpleVek *> inOrder(ZoVekList *list) {
  std::vector<ZoSimpleVek *> out;
  out.reserve(list->length());
  for (ZoVekNode *n = ZoVekListWalk::first(list); n; n = n->next) out.push_back(n->vek);
  return out;
}

void resetIndexes(ZoVekList *list) {
  for (ZoVekNode *n = ZoVekListWalk::first(list); n; n = n->next) {
    ZoSimpleVekImpl *s = A::state(n->vek);
    s->copy_index = s->parent_index = s->icon_index = s->shared_model_index = -1;
  }
}

const char *fileNameOf(ZoSave *save) {
  NxPath *path = save->GetNxPath();
  return path && path->GetNamestring() ? path->GetNamestring() : "";
}

char writeString(ZoSave *save, int tag, char *s) { return save->VekWrite(s, tag, ZO_STRING); }

// The common format's records, each labelled by its class's tag list.
char writeCommonRecords(const std::vector<ZoSimpleVek *> &veks, ZoSave *save) {
  ZoTagListTable tagLists;
  bool warned = false;
  char ok = 1;
  for (std::size_t i = 0; ok && i < veks.size(); ++i) {
    ZoSimpleVek *v = veks[i];
    const char *cls = v->get_class_name();
    if (!warned && (isClass(v, "ZoAnchorVek") || isClass(v, "ZoSysAnchorVek"))) {
      ZONotice("NxFile", 21);
      warned = true;
    }
    ZoTagList *tags = tagLists.find(cls);
    if (!tags) {
      tags = ZoNewTagList();
      if (!A::tagEntry(v, tags)) {
        delete tags;
        ZONotice("NxFile", 10, fileNameOf(save));
        ok = 0;
        break;
      }
      tagLists.add(cls, tags);
    }
    save->GetSaveImpl()->SetTagList(tags);
    ok = (i == 0 || write_common_chars(save, "!\n")) && common_record_write(v, save, rootDepth);
    if (!ok) ZONotice("NxFile", 10, fileNameOf(save));
    StepProgress();
  }
  save->GetSaveImpl()->SetTagList(nullptr);
  save->GetSaveImpl()->SetTagMode(0);
  return ok;
}
}  // namespace

char ZoVekFileAccess::viewSave(ZoVekView *view, NxStorage *s) { return view->Save(s); }
char ZoVekFileAccess::viewLoad(ZoVekView *view, NxStorage *s) { return view->Load(s); }

char save_vek_record(ZoSimpleVek *vek, ZoSave *save, const char *version) {
  if (!vek || !save || !vek->get_view()) return 0;
  ZoSimpleVekImpl *s = A::state(vek);
  if (!save_string(version, save) || !save_string(vek->get_class_name(), save)) return 0;
  unsigned char indexes[12];
  putLE32(indexes, static_cast<std::uint32_t>(s->parent_index));
  putLE32(indexes + 4, static_cast<std::uint32_t>(s->icon_index));
  putLE32(indexes + 8, static_cast<std::uint32_t>(s->shared_model_index));
  if (!save->VekWrite(indexes, 1, ULONG{12})) return 0;
  if (s->group_depth != rootDepth) {
    std::int32_t depth = s->group_depth - rootDepth;
    if (!save->VekWrite(&depth, 2, ZO_INT)) return 0;
  }
  if (s->iconified) {
    char on = 1;
    if (!save->VekWrite(&on, 3, ZO_BOOLEAN)) return 0;
  }
  if (!CompareStringA(s->own_name, vek->get_vek_name()) && !writeString(save, 4, s->own_name)) return 0;
  ZoIdentify *id = s->file_identify;
  std::uint32_t word = id ? id->GetVekID() : 0;
  if (!save->VekWrite(&word, 5, ZO_ULONG)) return 0;
  if (id && id->GetSerial()) {
    word = id->GetSerial();
    if (!save->VekWrite(&word, 17, ZO_ULONG)) return 0;
  }
  if (id) {
    word = id->GetTimeStamp();
    if (!save->VekWrite(&word, 18, ZO_ULONG)) return 0;
  }
  if (s->horizon_vek && indexOf(s->horizon_vek) != -1) {
    std::int32_t at = indexOf(s->horizon_vek);
    if (!save->VekWrite(&at, 19, ZO_INT)) return 0;
  }
  if (s->slot_name && !writeString(save, 6, s->slot_name)) return 0;
  if (s->link_level) {
    const unsigned char level[2] = {static_cast<unsigned char>(s->link_level),
                                    static_cast<unsigned char>(static_cast<std::uint16_t>(s->link_level) >> 8)};
    if (!save->VekWrite(const_cast<unsigned char *>(level), 7, ULONG{2})) return 0;
  }
  if (!save->ClassTagWrite(8) || !A::viewSave(vek->get_view(), save)) return 0;
  if (s->protection) {
    unsigned char protection[4];
    putLE32(protection, s->protection);
    if (!save->VekWrite(protection, 9, ULONG{4})) return 0;
  }
  if (s->load_path && !writeString(save, 20, s->load_path)) return 0;
  if ((s->propagation_flags & 0x3f) != 0x3f) {
    unsigned char flags = s->propagation_flags;
    if (!save->VekWrite(&flags, 21, ULONG{1})) return 0;
  }
  if (s->relation_index != -1) {
    std::int32_t at = s->relation_index;
    if (!save->VekWrite(&at, 22, ZO_INT)) return 0;
  }
  if (!ZoSaveAsVersion2()) {
    if (s->memo && !writeString(save, 23, s->memo)) return 0;
    if (s->paste_mode != 1) {
      char mode = s->paste_mode;
      if (!save->VekWrite(&mode, 24, ZO_BOOLEAN)) return 0;
    }
    if (s->output_index != 0) {
      std::int32_t at = s->output_index;
      if (!save->VekWrite(&at, 25, ZO_INT)) return 0;
    }
    if (s->autoconnect_vek_name && !writeString(save, 26, s->autoconnect_vek_name)) return 0;
    if (s->autoconnect_own_name && !writeString(save, 27, s->autoconnect_own_name)) return 0;
    if (s->autoconnect_slot_name && !writeString(save, 28, s->autoconnect_slot_name)) return 0;
    if (s->protect_autoconnect) {
      char on = 1;
      if (!save->VekWrite(&on, 29, ZO_BOOLEAN)) return 0;
    }
  }
  if (s->shared_model_index == -1 && vek->get_model())
    if (!save->ClassTagWrite(15) || !vek->get_model()->save(save)) return 0;
  if (!save->ClassTagWrite(14) || !A::localSave(vek, save)) return 0;
  return save->ClassEndWrite(-1);
}

char save_vek_list(ZoVekList *list, ZoSave *save, const char *version) {
  const std::vector<ZoSimpleVek *> veks = inOrder(list);
  for (std::size_t i = 0; i < veks.size(); ++i) A::state(veks[i])->copy_index = static_cast<std::int32_t>(i);
  for (ZoSimpleVek *v : veks) {
    A::state(v)->parent_index = indexOf(v->get_parent());
    A::state(v)->icon_index = indexOf(v->get_icon());
  }
  for (ZoSimpleVek *v : veks) A::state(v)->shared_model_index = sharedModelIndex(v);
  rootDepth = 0;
  unsigned char count[4];
  putLE32(count, static_cast<std::uint32_t>(veks.size()));
  char ok = save_string(version, save) && save->Write10(count, 4);
  for (std::size_t i = 0; ok && i < veks.size(); ++i) {
    ok = save_vek_record(veks[i], save, version);
    StepProgress();
  }
  return ok;
}

char ZoSimpleVek::saveBuffer(ZoVekList *list) {
  if (!list) return 0;
  // While dynamic-load content is saved, the files' own collection decides.
  if (zodesk::currentMode() & 0x100) return collect_save_tree(list);
  // Listed veks carry their index; everyone else -1.
  if (impl->copy_index != -1 || !in_save_scope(list)) return 1;
  impl->copy_index = static_cast<std::int32_t>(list->length());
  list->append(this);
  char ok = 1;
  for (ZoVekNode *n = ZoVekListWalk::first(children); n; n = n->next)
    if (!n->vek->saveBuffer(list)) ok = 0;
  ZoSimpleVek *top = list->head();
  if (list->length() >= 2 && isClass(top, "ZoIconVek")) top = ZoVekListWalk::first(list)->next->vek;
  if (ZoSimpleVek *icon = get_icon()) {
    // The icon is reached through its parent when that comes later.
    if (notListedInside(top, icon->get_parent()) || icon->isAncestor(top)) return ok;
    if (!icon->saveBuffer(list)) ok = 0;
  }
  // A shown dynamic-load vek needs the dynamic-load writer; a hidden one
  // is followed to its shown content as an icon is.
  const bool dynamic = isClass(this, "ZoDynamicLoadVek");
  if (dynamic && view && view->Shown()) return 0;
  if (!dynamic && !isClass(this, "ZoIconVek")) return ok;
  ZoSimpleVek *stood = static_cast<ZoIconVek *>(this)->get_vek();
  if (!stood || stood->isAncestor(top) || notListedInside(top, stood->get_parent())) return ok;
  if (!stood->saveBuffer(list)) ok = 0;
  return ok;
}

char ZoSimpleVek::save(NxStorage *storage) {
  if (!pre_userhooks(ZOOP_SAVE, nullptr)) return 0;
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) {
    NxGetErrorInstance()->Error(1, NXERRORLEVEL_1, nullptr, "ZoSimpleVek::save()");
    return 0;
  }
  rootDepth = impl->group_depth;
  save->GetSaveImpl()->SetVersion(kVersion, nullptr);
  ChangeCursor(15);
  ZoVekList list;
  const char collected = saveBuffer(&list);
  ShowProgress(1, GetZOMessage("ZoSimpleVek", 22), static_cast<int>(list.length()));
  if (!collected) {
    // A shown dynamic-load vek needs the dynamic-load writer.
    resetIndexes(&list);
    char written = 0;
    if (save->GetSaveMode() == ZO_NATIVE_WRITE) written = save_tree(save);
    else if (save->GetSaveMode() == ZO_COMMON_WRITE) ZONotice("NxFile", 16);
    else ZONotice("NxFile", 10, fileNameOf(save));
    ShowProgress(0, nullptr, 0);
    ResetCursorEx();
    if (written) {
      post_userhooks(ZOOP_SAVE, nullptr);
      if (parent) parent->operation_notification(this, ZOOP_SAVE);
    }
    return written;
  }
  const char *target = fileNameOf(save);
  if (impl->load_path && *target && !CompareStringA(impl->load_path, target)) drop_file_identity();
  file_identity();
  char ok = 0;
  const std::vector<ZoSimpleVek *> veks = inOrder(&list);
  for (ZoSimpleVek *v : veks) {
    v->impl->parent_index = indexOf(v->parent);
    v->impl->icon_index = indexOf(v->get_icon());
  }
  for (ZoSimpleVek *v : veks) v->impl->shared_model_index = sharedModelIndex(v);
  if (save->GetSaveMode() == ZO_NATIVE_WRITE) {
    unsigned char count[4];
    putLE32(count, static_cast<std::uint32_t>(veks.size()));
    ok = save_string(kVersion, save) && save->Write10(count, 4);
    for (std::size_t i = 0; ok && i < veks.size(); ++i) {
      ZoSimpleVek *v = veks[i];
      const std::int32_t relation = v->impl->relation_index;
      v->impl->relation_index = -1;
      ok = save_vek_record(v, save, kVersion);
      v->impl->relation_index = relation;
      StepProgress();
    }
    if (!ok) ZONotice("NxFile", 10, fileNameOf(save));
  } else if (veks.size() > kCommonRecordLimit) {
    // Nothing is written: the records past the limit cannot be numbered.
    ZONotice("NxFile", 10, fileNameOf(save));
  } else if (!common_header_write(save, static_cast<std::uint32_t>(veks.size()))) {
    ZONotice("ZoSimpleVek", 10, fileNameOf(save));
  } else {
    ok = writeCommonRecords(veks, save);
  }
  resetIndexes(&list);
  for (ZoSimpleVek *v : inOrder(&list)) v->post_userhooks(ZOOP_SAVED, nullptr);
  ShowProgress(0, nullptr, 0);
  ResetCursorEx();
  post_userhooks(ZOOP_SAVE, nullptr);
  if (parent) parent->operation_notification(this, ZOOP_SAVE);
  return ok;
}

char ZoSimpleVek::save_tree(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  const bool snapshot = (zodesk::currentMode() & 0x08) != 0;
  if (!snapshot || !save) ZoDynamicLoadVek::reset_content_counter();
  if (!save) return snapshot ? 1 : 0;
  ZoDeskTop *desk = zodesk::get();
  if (desk) desk->CurrentMode() |= 0x100;
  auto endBit = [&] { zodesk::clearCurrentModeBits(0x100); };
  // Every shown dynamic-load vek needs its content before it is written.
  ZoVekList all;
  collect_subtree(this, &all);
  std::vector<ZoSimpleVek *> dynamic;
  for (ZoVekNode *n = ZoVekListWalk::first(&all); n; n = n->next)
    if (isClass(n->vek, "ZoDynamicLoadVek") && n->vek->get_view() && n->vek->get_view()->Shown())
      dynamic.push_back(n->vek);
  if (!snapshot)
    for (ZoSimpleVek *d : dynamic)
      if (!represented_vek(d) && !d->open_dl_tree()) {
        ZONotice("NxFile", 10, fileNameOf(save));
        endBit();
        return 0;
      }
  if (dynamic.empty()) {
    endBit();
    return 1;
  }
  ZoVekList list;
  saveBuffer(&list);
  const char *target = fileNameOf(save);
  if (!snapshot && impl->load_path && *target && !CompareStringA(impl->load_path, target)) drop_file_identity();
  clear_dl_relation();
  if (ZoIdentify *id = file_identity()) {
    delete impl->dl_identify;
    impl->dl_identify = id->Copy();
  }
  delete impl->relation_group;
  impl->relation_group = nullptr;
  // The main file's veks are what content files record relations to: the
  // root is the head (0), the others are numbered on from 1.
  ZoDynamicLoadVek::reset_save_indexes(&list);
  ZoDynamicLoadVek::start_dl_relation_list();
  for (ZoVekNode *n = ZoVekListWalk::first(&list); n; n = n->next)
    if (n->vek == this || !isClass(n->vek, "ZoDynamicLoadVek")) {
      ZoDynamicLoadVek::add_dl_relation(n->vek);
      A::state(n->vek)->relation_index = n->vek == this ? 0 : ZoDynamicLoadVek::next_relation_index();
    }
  zodl::hold();
  NxPath *directory = nullptr;
  char ok = 1;
  for (ZoVekNode *n = ZoVekListWalk::first(&list); ok && n; n = n->next) {
    auto *d = dynamic_cast<ZoDynamicLoadVek *>(n->vek);
    ZoSimpleVek *content = d && isClass(d, "ZoDynamicLoadVek") ? d->get_vek() : nullptr;
    if (!content || ZoDynamicLoadVek::in_dl_relation_list(content) || !d->get_view()->Shown()) continue;
    if (!directory) directory = ZoDynamicLoadVek::make_dl_content_directory(save);
    ok = directory && d->save_dl_content(content, directory);
  }
  delete directory;
  impl->relation_index = 0;
  ZoVekList written;
  if (ok && !snapshot) {
    saveBuffer(&written);
    ok = save_vek_list(&written, save, kVersion);
    if (!ok) ZONotice("NxFile", 10, fileNameOf(save));
    ZoDynamicLoadVek::reset_save_indexes(&written);
    ZoDynamicLoadVek::reset_save_indexes(&list);
    endBit();
  } else if (!ok) {
    ZoDynamicLoadVek::reset_save_indexes(&list);
    if (!snapshot) ZONotice("NxFile", 10, fileNameOf(save));
    endBit();
  }
  // A snapshot writes the records itself, with the relation indexes set
  // here, and ends the dynamic-load save.
  ZoDynamicLoadVek::free_dl_relation_list();
  zodl::release(ok);
  for (ZoVekNode *n = ZoVekListWalk::first(&list); n; n = n->next) n->vek->post_userhooks(ZOOP_SAVED, nullptr);
  return ok;
}

namespace {
// The drive a notice names: the path's, or the whole name when it has none.
const char *driveOf(NxPath *path) {
  if (const char *device = path ? path->GetDevice() : nullptr) return device;
  const char *name = path ? path->GetNamestring() : nullptr;
  return name ? name : "";
}

void renameNotice(int code, NxPath *path) {
  if (code == 13017) ZONotice("NxFile", 6, driveOf(path));
  else if (code == 13018) ZONotice("NxFile", 8, driveOf(path));
}

// The path with another type: the old content's name ("$$$") or the backup.
std::string withType(NxPath *path, const char *type) {
  NxPath other(path->GetNamestring());
  other.SetType(type);
  return other.GetNamestring() ? other.GetNamestring() : "";
}

// The wrapper's code for a platform error, as a failed rename reports it.
int fileCode(pf::FileError e) {
  switch (e) {
    case pf::FileError::WriteProtect: return 13017;
    case pf::FileError::NotReady: return 13018;
    default: return e == pf::FileError::None ? 0 : 13000;
  }
}
}  // namespace

char ZoSimpleVek::save(char *text, char force, ZOSAVEMODE mode) {
  if (!text) return 0;
  NxPath *path = nullptr;
  char built = 0;
  const int pathCode = ZoSaveQuietly(
      [&] {
        path = new NxPath(text);
        return static_cast<char>(path->GetNamestring() != nullptr);
      },
      &built);
  if (pathCode == 3585 || !built) {
    delete path;
    ZONotice("NxFile", 1, text);
    return 0;
  }
  if (!path->GetType() || !*path->GetType()) path->SetType("vek");
  char *name = NewString(path->GetNamestring());
  bool existed = false;
  bool held = false;
  bool kept = false;  // the old content has its second name
  char result = 0;
  {
    NxFile probe(path);
    existed = probe.IsExist();
  }
  if (existed && !force && !ZOConfirm("NxFile", 3, name)) goto done;
  {
    // The file keeps its name throughout: the new content replaces it in one
    // step when complete. The old content gets a second name ("$$$") first,
    // which becomes the backup after the save; one a crashed save left goes.
    const std::string old = withType(path, "$$$");
    pf::removeFile(old);
    // A save killed while it made the second name or the backup leaves their
    // temporaries too.
    for (const std::string &target : {std::string(path->GetNamestring() ? path->GetNamestring() : ""), old,
                                      withType(path, "bak")})
      pf::removeStaleTemporaries(target);
    if (existed && !ZoSaveNoBackup()) {
      // The second name's directory is synced when it becomes the backup at
      // the end; a failed save removes it.
      const pf::FileError e = pf::linkOrCopyFile(path->GetNamestring(), old, pf::DirectorySync::Later);
      if (e != pf::FileError::None) {
        renameNotice(fileCode(e), path);
        ZONotice("NxFile", 10, name);
        goto done;
      }
      kept = true;
    }
  }
  zodl::hold();
  held = true;
  {
    auto *save = new ZoSave(path, mode);
    char opened = 0;
    ZoSaveQuietly([&] { return save->Open(); }, &opened);
    if (!opened) {
      delete save;
      ZONotice("NxFile", 10, name);
      goto done;
    }
    const char written = this->save(save);
    if (written) {
      set_load_path(name);
      impl->common_format = mode == ZO_COMMON_WRITE ? 1 : 0;
    }
    char closed = 0;
    // What a failed save wrote never takes the file's place.
    if (written) ZoSaveQuietly([&] { return save->Close(); }, &closed);
    else save->Discard();
    if (written && closed && mode == ZO_COMMON_WRITE) common_names_file_write(save, name);
    delete save;
    if (written && closed) {
      result = 1;
      if (kept) {
        const std::string bak = withType(path, "bak");
        if (pf::replaceFile(withType(path, "$$$"), bak) != pf::FileError::None)
          ZONotice("NxFile", 15, path->GetNamestring() ? path->GetNamestring() : "");
        kept = false;
      }
      goto done;
    }
    if (written) ZONotice("NxFile", 10, name);
  }
done:
  if (kept) pf::removeFile(withType(path, "$$$"));
  // The content files of dynamic-load veks follow the main file's fate.
  if (held) zodl::release(result != 0);
  FreeString(&name);
  delete path;
  return result;
}
