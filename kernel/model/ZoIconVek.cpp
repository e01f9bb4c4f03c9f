/*
 * Lets a small icon stand in for a vek: opening the icon hides it and shows the vek, while data
 * links made to the icon act on the output of the vek behind it. What is drawn depends on
 * displayMode_: 0 the class icon, 1 the text drawing of ZoInkeyVek, 2 a chosen picture. The
 * controller turns clicks and keys into open_vek(). Saving stores the mode and the names, and
 * loading searches for the picture again. icon_change() swaps a plain icon for a dynamic-load one
 * or back, with set_vek() carrying the state across.
 */
#include "kernel/model/ZoIconVek.h"

#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoDynamicLoadVek.h"
#include "kernel/model/ZoFileFind.h"
#include "kernel/model/ZoIdentify.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/services/NxFileSelect.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "wrapper/NxImage.h"
#include "wrapper/NxView.h"
#include "wrapper/NxBaseWindow.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekDrag.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"

#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {
// The icon file of a class: "<library base>.ico" along the icon path, else in
// the installation's system\icon directory; "defaulti" for a class the name
// table does not list.
NxPath *classIconPath(const char *className) {
  // A null class name leads straight to "defaulti", which is how the drawing code asks for the
  // default icon. The caller owns the returned path.
  const char *external = className ? ZoExternalName(className) : nullptr;
  const std::string base = external && *external ? external : "defaulti";
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  if (env)
    for (NxPath **dir = env->GetZOICONPATH(); dir && *dir; ++dir) {
      const char *d = (*dir)->GetNamestring();
      if (!d) continue;
      std::string name = d;
      if (!name.empty() && name.back() != '\\') name += '\\';
      name += base + ".ico";
      auto *candidate = new NxPath(name.c_str());
      NxFile file(candidate);
      if (file.IsExist()) return candidate;
      delete candidate;
    }
  // The fallback is returned without checking that the file exists, so a caller learns of a
  // missing icon only when DrawIcon fails. With no environment the path starts at "system\icon\".
  std::string fallback = env && env->GetZODIR() ? env->GetZODIR() : "";
  if (!fallback.empty() && fallback.back() != '\\') fallback += '\\';
  fallback += "system\\icon\\" + base + ".ico";
  return new NxPath(fallback.c_str());
}

// The three bits together make 648. The constructor assigns them to protect_protection, while
// prim_init() adds them to protection and so keeps the bits that ZoInkeyVek has set there.
constexpr std::int32_t kIconProtect = 8 | 128 | 512;
}  // namespace

ZoIconVek::ZoIconVek() : vek(nullptr) { impl->protect_protection = kIconProtect; }

ZoIconVek::~ZoIconVek() {
  delete iconPath_;
  delete picture_;
  FreeString(&iconName_);
  FreeString(&pictureName_);
}

const char *ZoIconVek::get_class_name() { return "ZoIconVek"; }
const char *ZoIconVek::menuLabel() { return "Icon Operation"; }
ZoSimpleVek *ZoIconVek::get_vek() { return vek; }
ZoSimpleVek *ZoIconVek::basic_copy() { return new ZoIconVek; }
ZoSimpleController *ZoIconVek::default_controller() { return new ZoIconController; }
int ZoIconVek::get_cursor_type(int, int) { return 1; }

void ZoIconVek::prim_init() {
  ZoInkeyVek::prim_init();
  impl->protection |= kIconProtect;
}

char ZoIconVek::initialize() {
  ZoInkeyVek::initialize();
  // The icon takes the name of the vek it stands for; without a vek a null name is passed.
  init_vek(64, 1, 0, 1, 0, vek ? const_cast<char *>(vek->get_vek_name()) : nullptr);
  init_icon_view();
  return 1;
}

// Initialization can run without a view, so this returns quietly then. The default-event request
// made here is cancelled again in release().
void ZoIconVek::init_icon_view() {
  if (!view) return;
  view->SetBorderWidth(0);
  view->SetTransparentMode(1);
  NxRequestDefaultEvent(view);
  NxRequestFocusEvent(view);
}

char ZoIconVek::release() {
  ZoInkeyVek::release();
  FreeString(&iconName_);
  delete iconPath_;
  // The pointers are cleared after the delete because the destructor deletes them again.
  iconPath_ = nullptr;
  FreeString(&pictureName_);
  delete picture_;
  picture_ = nullptr;
  if (view) NxCancelDefaultEvent(view);
  return 1;
}

char ZoIconVek::display() {
  if (!vek || !view) return 1;
  if (displayMode_ == 1) return ZoInkeyVek::display();
  // draw_picture() returns 0 only when there is no picture name or no view, so mode 2 without a
  // name still shows the class icon.
  if (displayMode_ == 2 && draw_picture()) return 1;
  draw_class_icon(vek->get_class_name());
  return 1;
}

void ZoIconVek::draw_class_icon(const char *className) {
  ZoSimpleVek::display();
  NxDraw *draw = view ? view->GetDraw() : nullptr;
  if (!draw) return;
  // The path is looked up once and kept, so the class name counts only on the first drawing after
  // creation or release().
  if (!iconPath_) iconPath_ = classIconPath(className);
  if (!draw->DrawIcon(iconPath_, 0, 0)) {
    // The path that could not be drawn is replaced by the default icon's path, so later drawings
    // do not try the failing file again.
    delete iconPath_;
    iconPath_ = classIconPath(nullptr);
    draw->DrawIcon(iconPath_, 0, 0);
  }
}

char ZoIconVek::draw_picture() {
  if (!pictureName_ || !view) return 0;
  ZoSimpleVek::display();
  NxDraw *draw = view->GetDraw();
  if (!draw) return 1;
  // picture_ is set only for images loaded by set_image(). For an ".ico" file it is null, and the
  // file is drawn from the path in pictureName_ each time.
  if (picture_) return draw->DrawImage(picture_, 0, 0), 1;
  NxPath picture(pictureName_);
  if (!draw->DrawIcon(&picture, 0, 0)) {
    const std::unique_ptr<NxPath> fallback(classIconPath(nullptr));
    draw->DrawIcon(fallback.get(), 0, 0);
  }
  return 1;
}

char ZoIconVek::set_image(const char *name) {
  if (!name) return 0;
  // The same name, compared without regard to case, counts as already set and is not loaded again.
  // A caller that needs a reload must clear pictureName_ first, as local_load() does.
  if (pictureName_ && ::strcasecmp(pictureName_, name) == 0) return 1;
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  const std::string leaf = zofind::leafOf(name);
  const auto dot = leaf.find_last_of('.');
  // Only the type decides how the file is handled: "a.ICO" is kept as a path to draw from, "a.bmp"
  // is loaded into an NxImage.
  const bool iconFile = dot != std::string::npos && ::strcasecmp(leaf.c_str() + dot + 1, "ico") == 0;
  std::string tried = name;
  std::vector<std::string> candidates;
  // The name as given comes first, then its leaf in each icon directory and then in each bitmap
  // directory. For "c:\pics\a.bmp" the later candidates end in "\a.bmp".
  if (zofind::exists(name)) candidates.push_back(name);
  if (env)
    for (NxPath **dirs : {env->GetZOICONPATH(), env->GetZOBITMAPPATH()})
      for (NxPath **d = dirs; d && *d; ++d)
        if ((*d)->GetNamestring()) candidates.push_back(zofind::join((*d)->GetNamestring(), leaf));
  for (const std::string &candidate : candidates) {
    tried = candidate;
    if (!zofind::exists(candidate)) continue;
    if (iconFile) {
      delete picture_;
      picture_ = nullptr;
      // An icon file is drawn by path, so the full path that was found is stored. For a loaded
      // image the name as given is stored instead, since drawing no longer needs the file.
      SetNewString(&pictureName_, const_cast<char *>(candidate.c_str()));
      return 1;
    }
    NxPath path(candidate.c_str());
    auto *image = new NxImage;
    if (image->LoadImageA(&path)) {
      // The old picture is given up only after the new one has loaded; if every candidate fails,
      // the picture and its name stay as they were.
      delete picture_;
      picture_ = image;
      SetNewString(&pictureName_, const_cast<char *>(name));
      return 1;
    }
    delete image;
  }
  // The notice names the last candidate tried, which may be a path built from a search directory
  // and not the name the caller gave.
  ZONotice("NxFile", 4, tried.c_str());
  return 0;
}

// An icon without a vek has no output to link, so connecting fails with 0.
char ZoIconVek::connect(ZoSimpleVek *p, char *slot) { return vek ? ZoSimpleVek::connect(p, slot) : 0; }
ZoSlot *ZoIconVek::get_output() { return vek ? vek->get_output() : nullptr; }

char ZoIconVek::checkConnectLoop(ZoSimpleVek *x, int kind) {
  return kind == 2 && vek && x && vek->model == x->model;
}

// Tells whether linking the vek behind the icon to the slot of p would close a loop or repeat a
// link. It returns 1 after a notice when it would, and 0 when the link may be made or there is
// nothing to check.
char ZoIconVek::checkConnectLoop(ZoSimpleVek *p, char *slot) {
  ZoSlot *output = vek ? vek->get_output() : nullptr;
  if (!output || !p || !slot) return 0;
  auto loop = [](const char *section, int n) {
    ZONotice(section, n);
    return char(1);
  };
  // Both share one model and the slot is the vek's own output, so the output would feed itself.
  if (vek->model == p->model && CompareStringA(output->get_name(), slot)) return loop("ZoSimpleVek", 4);
  // A vek of the same model that is already on the target slot, with p as its data-link parent,
  // means that this link exists.
  if (ZoSlot *target = p->model ? p->model->get_slot(slot) : nullptr)
    for (ZoVekNode *n = target->get_veks() ? ZoVekListWalk::first(target->get_veks()) : nullptr; n; n = n->next)
      if (n->vek->model == vek->model && n->vek->get_datalink_parent() == p) return loop("ZoSimpleModel", 2);
  ZoSlot *partnerOutput = p->get_output();
  if (p->model == vek->model && partnerOutput && CompareStringA(partnerOutput->get_name(), slot))
    for (ZoVekNode *n = output->get_veks() ? ZoVekListWalk::first(output->get_veks()) : nullptr; n; n = n->next)
      if (n->vek->impl->horizon_vek == p) return loop("ZoSimpleVek", 4);
  // The models' dependents are checked too: the vek behind the icon is asked about each one with
  // kind 3, and one positive answer is enough to refuse.
  if (ZoVekList *deps = p->model ? p->model->get_dependents() : nullptr)
    for (ZoVekNode *n = ZoVekListWalk::first(deps); n; n = n->next)
      if (vek->checkConnectLoop(n->vek, 3)) return loop("ZoSimpleVek", 4);
  return 0;
}

void ZoIconVek::update() {
  if (!vek || isDeleteHide() || !(vek->impl->propagation_flags & 0x08)) return;
  // At link level 0 the partner is the direct parent; otherwise it is searched for. When the
  // search finds nothing, the level goes back to 0 and the icon takes no update.
  ZoSimpleVek *p = impl->link_level == 0 ? parent : find_datalink_parent();
  if (!p) {
    impl->link_level = 0;
    return;
  }
  if (!(p->impl->propagation_flags & 0x04)) return;
  // Without bit 0x10 the value stays null, and the test below then lets only a ZO_COMMAND output
  // continue.
  void *value = vek->impl->propagation_flags & 0x10 ? p->gimme(impl->slot_name) : nullptr;
  ZoSlot *output = vek->get_output();
  if (!output || (output->get_type() != ZO_COMMAND && !value)) return;
  if (!update_criterion(value, output->get_value(), output->get_type())) return;
  // The flag is up only while the value is being set on the vek, and is taken down straight
  // afterwards.
  impl->propagating = 1;
  vek->set_output_value(value);
  impl->propagating = 0;
}

char ZoIconVek::menu_action(int command) {
  switch (command) {
    // These go to ZoSimpleVek directly, past ZoInkeyVek. A command with no case here does nothing
    // and returns 0.
    case 24: case 25: case 33: case 35: case 41: case 42: case 51: case 52: case 54:
    case 64: case 78: case 79: case 80: case 86: case 91: case 92:
      return ZoSimpleVek::menu_action(command);
    case 46: return vek ? vek->menu_action(46) : 0;
    case 57: {
      NxFileSelect select;
      ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
      NxPath **icons = env ? env->GetZOICONPATH() : nullptr;
      // The dialog starts in the first icon directory, or in the installation directory when the
      // icon path is empty.
      NxPath start(icons && *icons ? (*icons)->GetNamestring() : env ? env->GetZODIR() : "");
      select.SetTitle(GetZOMessage("menutitle", 4));
      select.SetExtFix(1);
      if (start.GetNamestring()) select.SetPath(&start);
      select.SetName(const_cast<char *>("*.bmp"));
      select.SetInput(pictureName_);
      if (!select.Popup(pictureName_)) return 1;
      // The file the user chose, not the text the dialog was opened with.
      NxPath *chosen = select.GetFilename();
      const std::string file = chosen && chosen->GetNamestring() ? chosen->GetNamestring() : "";
      // A file that cannot be loaded puts the icon back to mode 0, the class icon, even if a
      // picture was shown before.
      displayMode_ = !file.empty() && set_image(file.c_str()) ? 2 : 0;
      redisplay();
      return 1;
    }
    case 58: displayMode_ = 0; return 1;
    case 59: displayMode_ = 1; redisplay(); return 1;
    case 62: return open_vek();
    // Each conversion is open to one exact class, so a class derived from either gets 0. The cast
    // in icon_change() relies on this check.
    case 102:
      return CompareStringA(get_class_name(), "ZoIconVek") ? icon_change(102) : 0;
    case 103:
      return CompareStringA(get_class_name(), "ZoDynamicLoadVek") ? icon_change(103) : 0;
    default: return 0;
  }
}

void ZoIconVek::set_display_mode(int mode) { displayMode_ = mode; }

ZoSimpleVek *ZoIconVek::single_copy() {
  auto *copy = dynamic_cast<ZoIconVek *>(ZoInkeyVek::single_copy());
  if (!copy) return nullptr;
  SetNewString(&copy->iconName_, iconName_);
  copy->displayMode_ = displayMode_;
  SetNewString(&copy->pictureName_, pictureName_);
  // The copy gets its own image because each icon deletes its picture_. The cached iconPath_ is
  // not copied; the copy finds it at its first drawing.
  if (picture_) copy->picture_ = static_cast<NxImage *>(picture_->Copy());
  if (copy->view) {
    NxRequestDefaultEvent(copy->view);
    NxRequestFocusEvent(copy->view);
  }
  return copy;
}

char ZoIconVek::tag_entry(ZoTagList *tags) {
  if (!ZoInkeyVek::tag_entry(tags)) return 0;
  static const struct {
    int tag;
    const char *field;
  } fields[] = {{1, "InKeyVek"}, {2, "IconDispMode"}, {3, "IconName"}, {4, "IconPictureName"}};
  // The tags 2 to 4 here are the ones local_save() writes and read_fields() switches on, so the
  // three must change together.
  for (const auto &f : fields)
    if (!tags->entry(f.tag, const_cast<char *>(f.field), const_cast<char *>("ZoIconVek"))) return 0;
  return 1;
}

char ZoIconVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  if (save->GetSaveMode() == ZO_COMMON_WRITE) {
    // This form writes the three fields whatever they hold, with the tag table set before them and
    // reset after them. The form below writes a mode of 0 and null names not at all.
    return Save(save) && save->ClassEndWrite(-6) && save->SetTagTable(const_cast<char *>("ZoIconVek")) &&
           save->VekWrite(&displayMode_, 2, ZO_INT) && save->VekWrite(iconName_, 3, ZO_STRING) &&
           save->VekWrite(pictureName_, 4, ZO_SAVE_NAME) && save->ClassEndWrite(-2) && save->ResetTagTable();
  }
  if (!save->VekWrite(1) || !Save(save)) return 0;
  if (displayMode_ && !save->VekWrite(&displayMode_, 2, ZO_INT)) return 0;
  if (iconName_ && !save->VekWrite(iconName_, 3, ZO_STRING)) return 0;
  if (pictureName_ && !save->VekWrite(pictureName_, 4, ZO_STRING)) return 0;
  return save->ClassEndWrite(-2);
}

namespace {
bool displayModeTyped(ZoSave *save) {
  const char *v = save->GetVersion().load;
  return v && (!std::strcmp(v, "V00 L10") || !std::strcmp(v, "V00 L20") || !std::strcmp(v, "V00 L20d"));
}
}  // namespace

char ZoIconVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  // The vek is not among the icon's own saved fields, so an old pointer must not survive the load.
  vek = nullptr;
  FreeString(&pictureName_);
  delete picture_;
  picture_ = nullptr;
  const char ok = read_fields(save);
  if (!ok) return 0;
  if (pictureName_) {
    // The name is found again along the paths; a lost picture falls back to
    // the class icon.
    char *name = pictureName_;
    // Clearing the member keeps set_image() from taking the name as already set and returning
    // without loading the picture. The old string is freed here once the search is over.
    pictureName_ = nullptr;
    if (!set_image(name)) displayMode_ = 0;
    FreeString(&name);
  }
  if (view) {
    NxRequestDefaultEvent(view);
    NxRequestFocusEvent(view);
  }
  return 1;
}

// Reads one of three layouts: fixed order when GetVersionX() is set, tagged fields with a tag
// table in ZO_COMMON_READ mode, and plain tagged fields otherwise. It returns 0 as soon as a read
// fails.
char ZoIconVek::read_fields(ZoSave *save) {
  if (save->GetVersionX()) {
    unsigned char mode[4];
    std::int32_t end = 0;
    if (!Load(save) || !save->Read10(mode, 4)) return 0;
    // The mode is stored lowest byte first whatever the machine's order: the bytes 2, 0, 0, 0 give
    // mode 2.
    displayMode_ = std::int32_t(std::uint32_t(mode[0]) | std::uint32_t(mode[1]) << 8 | std::uint32_t(mode[2]) << 16 |
                                std::uint32_t(mode[3]) << 24);
    FreeString(&iconName_);
    // The fields have no tags here, so their order is the format; a closing number other than -2
    // makes the load fail.
    return load_string(&iconName_, save) && load_string(&pictureName_, save) && save->Read10Int(&end, 0) && end == -2;
  }
  if (save->GetSaveMode() == ZO_COMMON_READ) {
    if (!Load(save) || !save->SetTagTable(const_cast<char *>("ZoIconVek"))) return 0;
    return ZoReadClassFields(save,
                             [&](int tag) -> char {
                               switch (tag) {
                                 case 2: return save->VekRead(&displayMode_, ZO_INT);
                                 case 3: FreeString(&iconName_); return save->VekRead(&iconName_, ZO_STRING);
                                 case 4: FreeString(&pictureName_); return save->VekRead(&pictureName_, ZO_SAVE_NAME);
                                 // An unknown tag fails the load in this layout, whereas the plain
                                 // tagged layout below reads past it with a null target.
                                 default: return 0;
                               }
                             }) &&
           save->ClassEndRead() && save->ResetTagTable();
  }
  return ZoReadClassFields(save,
                           [&](int tag) -> char {
                             switch (tag) {
                               case 1: return save->DtypeRead() && Load(save);
                               case 2:
                                 // For the three versions listed in displayModeTyped() the mode is
                                 // read as a field of 4 bytes; a file without a version string
                                 // takes the other branch.
                                 return displayModeTyped(save) ? save->VekReadField(&displayMode_, ZO_INT, 4)
                                                               : save->VekRead(&displayMode_, ZO_INT);
                               case 3:
                                 FreeString(&iconName_);
                                 return save->VekReadField(&iconName_, ZO_STRING, sizeof iconName_);
                               case 4:
                                 FreeString(&pictureName_);
                                 return save->VekReadField(&pictureName_, ZO_STRING, sizeof pictureName_);
                               default: return save->VekRead(nullptr);
                             }
                           }) &&
         save->ClassEndRead();
}

void ZoIconVek::iconify() { ZONotice(this, "ZoSimpleVek", 6); }

char ZoIconVek::open_vek() {
  // Both views are needed for the zoom, so nothing is hidden or changed when the vek or either
  // view is missing.
  if (!vek || !vek->get_view() || !get_view()) return 0;
  hide();
  NxRectangle *a = get_view()->GetRegion(), *b = vek->get_view()->GetRegion();
  // The zoom runs from the icon's rectangle to the vek's, after the icon is hidden and before the
  // vek is shown.
  ZoVekDrag::zoom(NxRectangle(a->X(), a->Y(), a->Width(), a->Height()),
                  NxRectangle(b->X(), b->Y(), b->Width(), b->Height()));
  vek->raise();
  vek->show();
  // Opening is recorded with the vek, not the icon, and only if there is an undo buffer.
  if (UndoBuffer *u = zodesk::undoBuffer()) u->SetUndoBuffer(ZO_UNDO_ICONIFY, vek);
  vek->children_userhooks(vek, const_cast<char *>("post"), 0, ZOOP_OPENEDWITH);
  return 1;
}

char ZoIconController::button_release(NxEvent *e) {
  auto *icon = static_cast<ZoIconVek *>(get_vek());
  if (!icon || e->GetButton() != 1 || icon->isSelected()) return 1;
  // The button must come up inside the icon, so pressing on it and letting go elsewhere does not
  // open it.
  if (icon->contains_point(e->GetRootX(), e->GetRootY())) icon->open_vek();
  return 1;
}

char ZoIconController::key_press(NxEvent *e) {
  auto *icon = static_cast<ZoIconVek *>(get_vek());
  if (!icon) return 1;
  // A selected icon does not open by key; in mode 1 its keys go to the text editing of
  // ZoInkeyController.
  if (icon->isSelected()) return icon->get_display_mode() == 1 ? ZoInkeyController::key_press(e) : 1;
  unsigned code = 0;
  char ch = 0;
  if (!e->GetChar(&code, &ch)) return 1;
  // Line feed (10) and carriage return (13) open the icon, as do the key codes 269 and 299.
  if (code == 269 || code == 299 || ch == 10 || ch == 13) icon->open_vek();
  return 1;
}

char ZoIconController::enter_notify(NxEvent *e) {
  auto *icon = static_cast<ZoIconVek *>(get_vek());
  return icon && icon->get_display_mode() == 1 ? ZoInkeyController::enter_notify(e) : 1;
}

char ZoIconController::leave_notify(NxEvent *e) {
  auto *icon = static_cast<ZoIconVek *>(get_vek());
  return icon && icon->get_display_mode() == 1 ? ZoInkeyController::leave_notify(e) : 1;
}

char ZoIconController::event_handler(NxEvent *e) {
  auto *icon = static_cast<ZoIconVek *>(get_vek());
  ZoVekView *view = icon ? icon->get_view() : nullptr;
  if (!view) return 1;
  if (e->GetEventType() & 0x80) {
    // The dotted focus is drawn only in focus mode 1, but it is taken away in whatever mode is
    // set.
    if (NxGetFocusMode() == 1) view->DisplayFocus(NXFOCUS_DOTTED);
  } else if (e->GetEventType() & 0x100) {
    view->CancelDisplayFocus();
  } else if (MSG *m = NxGetBasicEvent(e)) {
    // The palette changed: the icon's colours are drawn again.
    if (m->message == 783 || m->message == 785) icon->redisplay();
  }
  return 1;
}

// Makes this icon take over the state and look of the other. Strings, view and picture are copied,
// but a relation group is moved, so the other icon is changed by the call. The vek pointer is not
// set here; icon_change() sets it beforehand.
void ZoIconVek::set_vek(ZoIconVek *other) {
  if (!other) return;
  ZoSimpleVekImpl *mine = impl, *theirs = other->impl;
  mine->iconified = theirs->iconified;
  mine->group_depth = theirs->group_depth;
  mine->protection = theirs->protection;
  mine->link_level = theirs->link_level;
  mine->output_index = theirs->output_index;
  mine->ratio_x = theirs->ratio_x;
  mine->ratio_y = theirs->ratio_y;
  mine->ratio_width = theirs->ratio_width;
  mine->ratio_height = theirs->ratio_height;
  mine->grab_x = theirs->grab_x;
  mine->grab_y = theirs->grab_y;
  mine->propagation_flags = theirs->propagation_flags;
  SetNewString(&mine->memo, theirs->memo);
  mine->paste_mode = theirs->paste_mode;
  // Links and selection belong to the other icon's place, so they start empty here; icon_change()
  // connects and selects the new icon itself.
  mine->horizon_vek = nullptr;
  FreeString(&mine->autoconnect_vek_name);
  FreeString(&mine->autoconnect_own_name);
  FreeString(&mine->autoconnect_slot_name);
  mine->protect_autoconnect = 0;
  mine->selected = 0;
  ZoInkeyVek::set_vek(other);
  // The other's look (place, size, border, colours, transparency) comes
  // with a copy of its view, which then belongs to this vek.
  if (other->view) {
    auto *copied = static_cast<ZoVekView *>(static_cast<NxView *>(other->view)->Copy());
    // The copied view must point to this vek before it replaces the old one.
    copied->SetVek(this);
    if (ZoVekView *old = view) {
      NxCancelDefaultEvent(old);
      // The old view is taken out of its parent window before it is deleted.
      old->Append(nullptr, 0, 0);
      delete old;
    }
    view = copied;
    NxRectangle *r = copied->GetRegion();
    if (NxBaseWindow *base = NxGWrap::GetBaseWindow()) copied->Append(base, r->X(), r->Y());
    NxRequestDefaultEvent(view);
    NxRequestFocusEvent(view);
  }
  SetNewString(&iconName_, other->iconName_);
  displayMode_ = other->displayMode_;
  SetNewString(&pictureName_, other->pictureName_);
  delete picture_;
  picture_ = other->picture_ ? static_cast<NxImage *>(other->picture_->Copy()) : nullptr;
  if (theirs->file_identify) {
    delete mine->file_identify;
    mine->file_identify = theirs->file_identify->Copy();
    if (ZoVekManager *m = zodesk::vekManager()) m->manageVek(this);
  }
  if (theirs->dl_identify && theirs->relation_index == 0) {
    delete mine->dl_identify;
    mine->dl_identify = theirs->dl_identify->Copy();
    mine->relation_index = 0;
    // The group has one owner at a time: this vek's own group is deleted, the other's is taken
    // over, and the other's pointer is cleared so that it no longer holds the group.
    delete mine->relation_group;
    mine->relation_group = theirs->relation_group;
    theirs->relation_group = nullptr;
    // This vek holds the group in the other's place, also as its member.
    if (ZoVekList *group = mine->relation_group) {
      // The new member goes in at the place of the old one, which must therefore still be in the
      // list at this point.
      group->insert(this, other);
      group->remove(other);
    }
    // A vek with a file identity was already registered through manageVek() if the other had one,
    // so only a vek without it is registered by its dynamic-load identity.
    if (ZoVekManager *m = zodesk::vekManager(); m && !mine->file_identify) m->manageDLVek(this);
  }
}

// Replaces this icon by a new one of the other kind: 103 makes a plain icon, any other command a
// dynamic-load one. On success this icon is destroyed, so a caller must not use it after a return
// of 1.
char ZoIconVek::icon_change(int command) {
  if (!view) return 0;
  NxRectangle *r = view->GetRegion();
  NxRectangle region(r->X(), r->Y(), r->Width(), r->Height());
  ZoSimpleVek *stood = vek;
  ZoIconVek *made = nullptr;
  if (command == 103) {
    auto *self = static_cast<ZoDynamicLoadVek *>(this);
    // A plain icon cannot load content later, so the content is opened first. Mode bit 0x02 is up
    // only during the opening and is cleared whether or not it succeeds.
    if (!vek) {
      ZoDeskTop *desk = zodesk::get();
      if (desk) desk->CurrentMode() |= 0x02;
      const char opened = self->open_vek();
      zodesk::clearCurrentModeBits(0x02);
      if (!opened) return 0;
    }
    stood = vek;
    made = new ZoIconVek;
  } else {
    made = new ZoDynamicLoadVek;
  }
  made->vek = stood;
  // The vek points back to its icon, so both directions are switched together; a failed create()
  // below turns both back before the new icon is destroyed.
  if (stood) stood->impl->icon = made;
  NxRectangle *area = new NxRectangle(region.X(), region.Y(), region.Width(), region.Height());
  unsigned border = 0;
  NXBORDERTYPE type = static_cast<NXBORDERTYPE>(1);
  get_border(&border, &type);
  pre_create(made, area, border, type);
  const char created = made->create(nullptr, area, border, type);
  delete area;
  if (!created) {
    if (stood) stood->impl->icon = this;
    made->vek = nullptr;
    made->destroy();
    return 0;
  }
  // This comes after create() because it replaces the view made there with a copy of this icon's
  // view.
  made->set_vek(this);
  if (command == 102 && stood)
    static_cast<ZoDynamicLoadVek *>(made)->set_content_class_name(stood->get_class_name());
  if (parent) {
    // A child is placed relative to its parent's view: an icon at x 130 in a parent at x 100 is
    // pasted at 30.
    made->paste(parent, region.X() - parent->view->GetRegion()->X(), region.Y() - parent->view->GetRegion()->Y());
    made->set_slotname(const_cast<char *>("NOTCONNECT"));
    char *slot = get_slotname();
    ZoSimpleVek *linked = slot && !CompareStringA(slot, "NOTCONNECT") ? find_datalink_parent() : nullptr;
    if (linked) {
      // The slot name is copied first, because disconnect() comes before the name is used to
      // connect the new icon.
      const std::string keep = slot;
      vek = nullptr;
      ZoDeskTop *desk = zodesk::get();
      // Mode bit 0x01 covers both the disconnecting and the reconnecting, so the link moves from
      // one icon to the other under the same mode.
      if (desk) desk->CurrentMode() |= 0x01;
      disconnect();
      made->connect(linked, const_cast<char *>(keep.c_str()));
      zodesk::clearCurrentModeBits(0x01);
    }
  } else {
    made->paste(nullptr, region.X(), region.Y());
  }
  made->show();
  if (isSelected()) {
    deselect();
    made->select(1);
    ChangeVekProperty();
  }
  // The vek now belongs to the new icon, so this one lets go of it before it is destroyed.
  vek = nullptr;
  destroy();
  return 1;
}
