/*
 * Implements two icon veks that lead to another vek. ZoAnchorVek remembers one particular vek:
 * set_target stores its file identity, file name and class name, get_vek looks for a live match
 * among the managed veks, and open_vek brings that forward or, if there is none, loads the file.
 * ZoSysAnchorVek instead makes a new vek at each opening, from a save file or else from a class,
 * and its controller starts this on a click. The vek pointer is borrowed, while target_ and the
 * strings are owned. When saving, each class writes its own section after that of its base.
 */
#include "kernel/model/ZoAnchorVek.h"

#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoFileFind.h"
#include "kernel/model/ZoIdentify.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "kernel/services/ZoVekFile.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {
ZoEnvironment *environment() { return GetCommon() ? GetCommon()->GetEnv() : nullptr; }

bool isOldVersion(ZoSave *save) {
  const char *v = save->GetVersion().load;
  return v && (!std::strcmp(v, "V00 L10") || !std::strcmp(v, "V00 L20") || !std::strcmp(v, "V00 L20d"));
}

// Puts the value together byte by byte, so the result doesn't depend on the machine's byte order:
// the bytes 10 27 00 00 in hex give 0x2710, or 10000.
std::uint32_t le32(const unsigned char *p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The anchor's file: its run-time variant first, then as named; each along
// the load path, the manual path and the installation's system\manvek.
std::string findAnchorFile(const char *fileName) {
  ZoEnvironment *env = environment();
  if (!env) return {};
  // Only the last part of the stored name counts, so the directory it was saved with plays no role
  // in the search.
  const std::string leaf = zofind::leafOf(fileName);
  if (leaf.empty()) return {};
  for (const std::string &name : {zofind::runtimeVariant(leaf), leaf}) {
    std::string hit = zofind::along(env->GetZOLOADPATH(), name);
    if (hit.empty()) hit = zofind::along(env->GetZOMANPATH(), name);
    if (hit.empty()) {
      const std::string manvek = zofind::join(env->GetZODIR(), "system\\manvek\\" + name);
      if (zofind::exists(manvek)) hit = manvek;
    }
    if (!hit.empty()) return hit;
  }
  return {};
}

ZoClassManager *classManager() {
  ZoDeskTop *desk = zodesk::get();
  return desk ? desk->get_classmanager() : nullptr;
}

ZoSimpleVek *newInstance(const char *className) {
  ZoClassManager *classes = classManager();
  ZoClass *cls = classes && className ? classes->ClassAt(className, ZO_VEKCLASS) : nullptr;
  return cls ? static_cast<ZoSimpleVek *>(cls->CreateInstance()) : nullptr;
}
}  // namespace

// The anchor.

ZoAnchorVek::ZoAnchorVek() = default;

ZoAnchorVek::~ZoAnchorVek() {
  delete target_;
  FreeString(&fileName_);
  FreeString(&className_);
}

const char *ZoAnchorVek::get_class_name() { return "ZoAnchorVek"; }
const char *ZoAnchorVek::get_vek_name() { return GetZOMessage("vekname", 2); }
char ZoAnchorVek::connect(ZoSimpleVek *, char *) { return 0; }
ZoSlot *ZoAnchorVek::get_output() { return nullptr; }
const char *ZoAnchorVek::menuLabel() { return "Anchor Operation"; }

char ZoAnchorVek::initialize() {
  ZoInkeyVek::initialize();
  delete target_;
  target_ = nullptr;
  FreeString(&fileName_);
  FreeString(&className_);
  vek = nullptr;
  init_icon_view();
  return 1;
}

char ZoAnchorVek::release() {
  ZoIconVek::release();
  delete target_;
  target_ = nullptr;
  FreeString(&className_);
  FreeString(&fileName_);
  return 1;
}

void ZoAnchorVek::set_target(ZoSimpleVek *target) {
  vek = target;
  // A null target clears only the pointer; the stored identity, file name and class name stay, so
  // the anchor can still find or load its vek.
  if (!target) return;
  // The target's name becomes the text only while the anchor has neither a text nor a length
  // limit, so a text already set survives.
  if (!get_string() && !get_max_length()) init_vek(64, 1, 0, 1, 0, const_cast<char *>(target->get_vek_name()));
  delete target_;
  target_ = nullptr;
  // A target without a file identity leaves target_ null; get_vek then finds nothing and open_vek
  // goes by the file name.
  if (ZoIdentify *id = target->impl->file_identify) target_ = id->Copy();
  SetNewString(&className_, const_cast<char *>(target->get_class_name()));
  SetNewString(&fileName_, target->get_load_path());
}

// Searches afresh on every call, because a vek found earlier may have been deleted since.
ZoSimpleVek *ZoAnchorVek::get_vek() {
  vek = nullptr;
  ZoVekManager *manager = zodesk::vekManager();
  if (!target_ || !manager || !manager->managedVeks()) return nullptr;
  for (ZoVekNode *n = ZoVekListWalk::first(manager->managedVeks()); n; n = n->next) {
    ZoSimpleVek *v = n->vek;
    // A vek that is deleted but still held for undo is hidden, not destroyed, and must not count
    // as the target.
    if (v->isDeleteHide() || v->impl->destroyed) continue;
    if (v->impl->file_identify && v->impl->file_identify->Compare(target_)) return vek = v;
  }
  return nullptr;
}

char ZoAnchorVek::open_vek() {
  if (ZoSimpleVek *target = get_vek()) {
    // The icons in the way, the outermost first.
    std::vector<ZoIconVek *> icons;
    // Inserting at the front while walking up turns the order round: an iconified target inside an
    // iconified parent gives the parent's icon first, then its own.
    for (ZoSimpleVek *v = target; v; v = v->get_parent())
      if (v->isIconified() && v->get_icon()) icons.insert(icons.begin(), v->get_icon());
    if (icons.empty()) target->raise();
    for (ZoIconVek *icon : icons) icon->open_vek();
    return 1;
  }
  if (!fileName_) return 0;
  const std::string found = findAnchorFile(fileName_);
  if (found.empty()) {
    ZONotice("NxFile", 4, fileName_);
    return 0;
  }
  std::string name = found;
  ZoSimpleVek *loaded = ::load(name.data());
  if (!loaded) return 0;
  char *slot = get_slotname();
  // The loaded vek is connected to the anchor's parent under the anchor's own slot name.
  if (slot && parent && !CompareStringA(slot, "NOTCONNECT")) loaded->connect(parent, slot);
  // Stores the identity of the vek just loaded, so the next opening can find it through get_vek
  // instead of loading the file again.
  set_target(loaded);
  return 1;
}

char ZoAnchorVek::display() {
  if (!view) return 1;
  if (get_display_mode() == 1) return ZoInkeyVek::display();
  // Mode 2 falls back to the class icon when the picture can't be drawn. Without a class name
  // nothing is drawn, and the result is still 1.
  if (get_display_mode() == 2 && draw_picture()) return 1;
  if (className_) draw_class_icon(className_);
  return 1;
}

// The copy gets its own ZoIdentify, as each destructor deletes target_. The vek pointer isn't
// copied; get_vek finds it on demand.
ZoSimpleVek *ZoAnchorVek::basic_copy() {
  auto *copy = new ZoAnchorVek;
  if (target_) copy->target_ = target_->Copy();
  SetNewString(&copy->fileName_, fileName_);
  SetNewString(&copy->className_, className_);
  return copy;
}

char ZoAnchorVek::tag_entry(ZoTagList *tags) {
  if (!ZoIconVek::tag_entry(tags)) return 0;
  // The position in this array plus one is the tag that local_save and local_load use, Filename
  // being 2 and Time 5, so the order must not change.
  static const char *const fields[] = {"Address", "Filename", "Classname", "Serial", "Time"};
  for (int i = 0; i < 5; ++i)
    if (!tags->entry(i + 1, const_cast<char *>(fields[i]), const_cast<char *>("ZoAnchorVek"))) return 0;
  return 1;
}

char ZoAnchorVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !ZoIconVek::local_save(save)) return 0;
  // An address of 0 stands for no target, and local_load creates no ZoIdentify for it.
  ULONG address = target_ ? target_->GetVekID() : 0;
  ULONG serial = target_ ? target_->GetSerial() : 0;
  ULONG time = target_ ? target_->GetTimeStamp() : 0;
  if (save->GetSaveMode() == ZO_COMMON_WRITE) {
    if (!save->ClassEndWrite(-6) || !save->SetTagTable(const_cast<char *>("ZoAnchorVek"))) return 0;
    char ok = save->VekWrite(&address, 1, ZO_ULONG);
    if (ok && target_) ok = save->VekWrite(&serial, 4, ZO_ULONG) && save->VekWrite(&time, 5, ZO_ULONG);
    return ok && save->VekWrite(fileName_, 2, ZO_SAVE_NAME) && save->VekWrite(className_, 3, ZO_STRING) &&
           save->ClassEndWrite(-2) && save->ResetTagTable();
  }
  // Outside common mode, null names and a serial of 0 are left out; on loading, the starting
  // values of null and 0 take their place.
  if (!save->VekWrite(&address, 1, ZO_ULONG)) return 0;
  if (target_ && serial && !save->VekWrite(&serial, 4, ZO_ULONG)) return 0;
  if (target_ && !save->VekWrite(&time, 5, ZO_ULONG)) return 0;
  if (fileName_ && !save->VekWrite(fileName_, 2, ZO_STRING)) return 0;
  if (className_ && !save->VekWrite(className_, 3, ZO_STRING)) return 0;
  return save->ClassEndWrite(-2);
}

char ZoAnchorVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !ZoIconVek::local_load(save)) return 0;
  delete target_;
  target_ = nullptr;
  FreeString(&fileName_);
  FreeString(&className_);
  ULONG address = 0, serial = 0, time = 0;
  // This format has no tags: twelve bytes with serial, time and address as little-endian words,
  // then the two strings and an end mark that has to be -2.
  if (save->GetVersionX()) {
    unsigned char words[12];
    std::int32_t end = 0;
    if (!save->Read10(words, sizeof words) || !load_string(&fileName_, save) || !load_string(&className_, save) ||
        !save->Read10Int(&end, 0) || end != -2)
      return 0;
    if (ULONG id = le32(words + 8)) target_ = new ZoIdentify(le32(words), le32(words + 4), id);
    return 1;
  }
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  if (common && !save->SetTagTable(const_cast<char *>("ZoAnchorVek"))) return 0;
  // Fields are told apart by tag, not by position, so the identity can be built only after the
  // loop, once address, serial and time have all had their chance to arrive. Strings are freed
  // before each read so that a repeated tag replaces the earlier value.
  const char read = ZoReadClassFields(save, [&](int tag) -> char {
    switch (tag) {
      case 1: return common ? save->VekRead(&address, ZO_ULONG) : save->VekReadField(&address, ZO_ULONG, 4);
      case 4: return common ? save->VekRead(&serial, ZO_ULONG) : save->VekReadField(&serial, ZO_ULONG, 4);
      case 5: return common ? save->VekRead(&time, ZO_ULONG) : save->VekReadField(&time, ZO_ULONG, 4);
      case 2:
        FreeString(&fileName_);
        return common ? save->VekRead(&fileName_, ZO_SAVE_NAME)
                      : save->VekReadField(&fileName_, ZO_STRING, sizeof fileName_);
      case 3:
        FreeString(&className_);
        return common ? save->VekRead(&className_, ZO_STRING)
                      : save->VekReadField(&className_, ZO_STRING, sizeof className_);
      default: return 0;
    }
  });
  if (!read) return 0;
  if (address) target_ = new ZoIdentify(serial, time, address);
  return save->ClassEndRead() && (!common || save->ResetTagTable());
}

// The system anchor.

ZoSysAnchorVek::ZoSysAnchorVek() = default;
ZoSysAnchorVek::~ZoSysAnchorVek() { FreeString(&vekName_); }

const char *ZoSysAnchorVek::get_class_name() { return "ZoSysAnchorVek"; }
const char *ZoSysAnchorVek::get_vek_name() { return GetZOMessage("vekname", 98); }
ZoSimpleController *ZoSysAnchorVek::default_controller() { return new ZoSysAnchorController; }

char ZoSysAnchorVek::initialize() {
  ZoAnchorVek::initialize();
  resize(35, 35);
  return 1;
}

char ZoSysAnchorVek::release() {
  ZoAnchorVek::release();
  FreeString(&vekName_);
  return 1;
}

// The identity in target_ is not copied, as open_vek here works from the file and class names
// alone.
ZoSimpleVek *ZoSysAnchorVek::basic_copy() {
  auto *copy = new ZoSysAnchorVek;
  SetNewString(&copy->fileName_, fileName_);
  SetNewString(&copy->className_, className_);
  SetNewString(&copy->vekName_, vekName_);
  return copy;
}

char ZoSysAnchorVek::set_source(NxPath *path) {
  const char *type = path ? path->GetType() : nullptr;
  if (!type || ::strcasecmp(type, "dll") != 0) {
    // Whatever isn't a library has to be a save file of kind 1 or 2. Its class isn't known yet, so
    // the base name stands in for both names.
    const char kind = path ? check_save_file_mode(path, 0) : 0;
    if (kind != 1 && kind != 2) {
      ZONotice("ZoSysAnchorVek", 3);
      return 0;
    }
    SetNewString(&fileName_, const_cast<char *>(path->GetNamestring()));
    SetNewString(&className_, const_cast<char *>(path->GetBaseName()));
    SetNewString(&vekName_, const_cast<char *>(path->GetBaseName()));
    return 1;
  }
  // A library is known only by the class the name table lists for its base
  // name; the class manager loads it from the configured directories, never
  // from the directory the path names.
  const char *listed = path->GetBaseName() ? ZoLibraryName(path->GetBaseName()) : nullptr;
  const std::string cls = listed ? listed : "";
  ZoClassManager *classes = classManager();
  ZoClass *found = cls.empty() || !classes ? nullptr : classes->ClassAt(cls.c_str(), ZO_VEKCLASS);
  if (!found || (!found->GetLibrary() && !dynamic_cast<ZoVekClass *>(found)->GetBuiltinType())) {
    ZONotice("ZoSysAnchorVek", 2);
    return 0;
  }
  // A trial instance supplies the vek name and shows that the class can really be created. It is
  // destroyed either way, and className_ is set only after success.
  auto *trial = static_cast<ZoSimpleVek *>(found->CreateInstance());
  if (!trial) {
    ZONotice("ZoSysAnchorVek", 1);
    return 0;
  }
  SetNewString(&vekName_, const_cast<char *>(trial->get_vek_name()));
  NxRectangle area(10, 10, 100, 100);
  if (!trial->create(nullptr, &area, 1, static_cast<NXBORDERTYPE>(1))) {
    ZONotice("ZoSysAnchorVek", 1);
    trial->destroy();
    return 0;
  }
  trial->destroy();
  SetNewString(&className_, const_cast<char *>(cls.c_str()));
  return 1;
}

void ZoSysAnchorVek::set_target(NxPath *path) {
  if (!path) return;
  set_source(path);
  // Has to follow set_source, which fills in the vekName_ used here as the text.
  init_vek(64, 1, 0, 1, 0, vekName_);
}

void ZoSysAnchorVek::set_target_vek(ZoSimpleVek *target) {
  if (!target) return;
  if (char *loadPath = target->get_load_path()) {
    NxPath path(loadPath);
    set_target(&path);
  }
  // For a save file called note, set_source has put note here; the target's real class replaces
  // it.
  SetNewString(&className_, const_cast<char *>(target->get_class_name()));
}

char ZoSysAnchorVek::post_userhooks(ZOOPERATIONTYPE code, void *argument) {
  // Handles only a loaded anchor that has a class but no vek name, as old streams leave it; a
  // short-lived instance tells the name. Everything else goes to the base class.
  if (code != ZOOP_LOAD || !className_ || vekName_) return ZoAnchorVek::post_userhooks(code, argument);
  ZoSimpleVek *trial = newInstance(className_);
  if (!trial) return 0;
  SetNewString(&vekName_, const_cast<char *>(trial->get_vek_name()));
  delete trial;
  return 1;
}

char ZoSysAnchorVek::open_vek() {
  vek = nullptr;
  if (fileName_) {
    ZoEnvironment *env = environment();
    std::string file = fileName_;
    // The file is tried as stored, then by its last part along the load path, then below the
    // installation directory. If the result has a run-time variant that exists, the variant is
    // used.
    if (!zofind::exists(file)) {
      const std::string along = env ? zofind::along(env->GetZOLOADPATH(), zofind::leafOf(fileName_)) : std::string();
      file = !along.empty() ? along : std::string(env && env->GetZODIR() ? env->GetZODIR() : "") + fileName_;
    }
    const std::string variant = zofind::runtimeVariant(file);
    if (variant != file && zofind::exists(variant)) file = variant;
    NxPath path(file.c_str());
    const char kind = path.GetNamestring() ? check_save_file_mode(&path, 0) : 0;
    if (kind == 1 || kind == 2) {
      // Kind 1 is read as native and kind 2 as common format. If opening or loading fails, control
      // falls through to making an instance of the class.
      ZoSave stream(&path, kind == 1 ? ZO_NATIVE_READ : ZO_COMMON_READ);
      if (stream.Open()) {
        ZoSimpleVek *loaded = ::load(static_cast<NxStorage *>(&stream), 0);
        stream.Close();
        if (loaded) {
          loaded->set_load_path(nullptr);
          loaded->show();
          // A copy: anchors must not find it as their target.
          loaded->drop_file_identity();
          vek = loaded;
          return 1;
        }
      }
    }
  }
  // Reached without a file name or when no vek came from the file. The vek made here is not stored
  // in the vek pointer, which stays null.
  ZoClassManager *classes = classManager();
  ZoClass *cls = classes && className_ ? classes->ClassAt(className_, ZO_VEKCLASS) : nullptr;
  if (!cls) {
    ZONotice("ZoSysAnchorVek", 2);
    return 0;
  }
  auto *made = static_cast<ZoSimpleVek *>(cls->CreateInstance());
  if (!made) {
    ZONotice("ZoSysAnchorVek", 4);
    return 0;
  }
  if (!create_placed(made, 100, 100)) return 0;
  made->show();
  return 1;
}

// Tag 1 can be used again because each class registers and reads its fields under its own class
// name.
char ZoSysAnchorVek::tag_entry(ZoTagList *tags) {
  return ZoAnchorVek::tag_entry(tags) &&
         tags->entry(1, const_cast<char *>("_vekname"), const_cast<char *>("ZoSysAnchorVek"));
}

char ZoSysAnchorVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !ZoAnchorVek::local_save(save)) return 0;
  if (save->GetSaveMode() == ZO_COMMON_WRITE)
    return save->ClassEndWrite(-6) && save->SetTagTable(const_cast<char *>("ZoSysAnchorVek")) &&
           save->VekWrite(vekName_, 1, ZO_STRING) && save->ClassEndWrite(-2) && save->ResetTagTable();
  // A null name writes no field, and local_load then leaves vekName_ null.
  if (vekName_ && !save->VekWrite(vekName_, 1, ZO_STRING)) return 0;
  return save->ClassEndWrite(-2);
}

char ZoSysAnchorVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !ZoAnchorVek::local_load(save)) return 0;
  FreeString(&vekName_);
  // Streams of these versions are taken to have no section for this class, so nothing more is
  // read. vekName_ stays null until post_userhooks fills it in.
  if (isOldVersion(save)) return 1;
  if (save->GetVersionX()) return load_string(&vekName_, save);
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  if (common && !save->SetTagTable(const_cast<char *>("ZoSysAnchorVek"))) return 0;
  return ZoReadClassFields(save,
                           [&](int tag) -> char {
                             if (tag != 1) return 0;
                             FreeString(&vekName_);
                             return common ? save->VekRead(&vekName_, ZO_STRING)
                                           : save->VekReadField(&vekName_, ZO_STRING, sizeof vekName_);
                           }) &&
         save->ClassEndRead() && (!common || save->ResetTagTable());
}

char ZoSysAnchorController::button_press(NxEvent *e) {
  auto *anchor = static_cast<ZoSysAnchorVek *>(get_vek());
  if (!anchor) return 1;
  if (e->IsModifier(0x110) || e->IsModifier(0x111)) return ZoSimpleController::button_press(e);
  if (e->GetButton() != 1) return 1;
  // Marks a plain press of button 1, so that button_release knows it has to clear the status bar.
  anchor->statusShown_ = 1;
  if (anchor->vekName_)
    if (ZoDeskTop *desk = zodesk::get()) desk->SetStatusBarMessage(GetZOMessage("common", 10, anchor->vekName_));
  return 1;
}

char ZoSysAnchorController::button_release(NxEvent *e) {
  auto *anchor = static_cast<ZoSysAnchorVek *>(get_vek());
  if (!anchor) return 1;
  // Opening on release lets the user cancel by moving the pointer off the anchor before letting
  // go. A selected anchor isn't opened.
  if (e->GetButton() == 1 && !anchor->isSelected() && anchor->contains_point(e->GetRootX(), e->GetRootY()))
    anchor->open_vek();
  // Done even if the pointer has left the anchor, or the message would stay.
  if (anchor->statusShown_) {
    anchor->statusShown_ = 0;
    if (ZoDeskTop *desk = zodesk::get()) desk->SetStatusBarMessage(const_cast<char *>(""));
  }
  return 1;
}
