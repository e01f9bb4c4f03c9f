#include "kernel/model/ZoIconVek.h"

#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoSimpleVekImpl.h"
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

#include <string>

namespace {
// The icon file of a class: "<library base>.ico" along the icon path, else in
// the installation's system\icon directory; "defaulti" for a class the name
// table does not list.
NxPath *classIconPath(const char *className) {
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
  std::string fallback = env && env->GetZODIR() ? env->GetZODIR() : "";
  if (!fallback.empty() && fallback.back() != '\\') fallback += '\\';
  fallback += "system\\icon\\" + base + ".ico";
  return new NxPath(fallback.c_str());
}

constexpr std::int32_t kIconProtect = 8 | 128 | 512;
}  // namespace

ZoIconVek::ZoIconVek() : vek(nullptr) { impl->protect_protection = kIconProtect; }

ZoIconVek::~ZoIconVek() {
  delete iconPath_;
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
  init_vek(64, 1, 0, 1, 0, vek ? const_cast<char *>(vek->get_vek_name()) : nullptr);
  if (view) {
    view->SetBorderWidth(0);
    view->SetTransparentMode(1);
    NxRequestDefaultEvent(view);
    NxRequestFocusEvent(view);
  }
  return 1;
}

char ZoIconVek::release() {
  ZoInkeyVek::release();
  FreeString(&iconName_);
  delete iconPath_;
  iconPath_ = nullptr;
  FreeString(&pictureName_);
  if (view) NxCancelDefaultEvent(view);
  return 1;
}

char ZoIconVek::display() {
  if (!vek || !view) return 1;
  if (displayMode_ == 1) return ZoInkeyVek::display();
  ZoSimpleVek::display();
  NxDraw *draw = view->GetDraw();
  if (!draw) return 1;
  if (displayMode_ == 2 && pictureName_) {
    NxPath picture(pictureName_);
    if (draw->DrawIcon(&picture, 0, 0)) return 1;
  }
  if (!iconPath_) iconPath_ = classIconPath(vek->get_class_name());
  if (!draw->DrawIcon(iconPath_, 0, 0)) {
    delete iconPath_;
    iconPath_ = classIconPath(nullptr);
    draw->DrawIcon(iconPath_, 0, 0);
  }
  return 1;
}

void ZoIconVek::set_display_mode(int mode) { displayMode_ = mode; }

ZoSimpleVek *ZoIconVek::single_copy() {
  auto *copy = dynamic_cast<ZoIconVek *>(ZoInkeyVek::single_copy());
  if (!copy) return nullptr;
  SetNewString(&copy->iconName_, iconName_);
  copy->displayMode_ = displayMode_;
  SetNewString(&copy->pictureName_, pictureName_);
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
  for (const auto &f : fields)
    if (!tags->entry(f.tag, const_cast<char *>(f.field), const_cast<char *>("ZoIconVek"))) return 0;
  return 1;
}

char ZoIconVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  if (save->GetSaveMode() == ZO_COMMON_WRITE) {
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

char ZoIconVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  vek = nullptr;
  FreeString(&pictureName_);
  if (save->GetSaveMode() == ZO_COMMON_READ) {
    if (!Load(save)) return 0;
    for (;;) {
      int tag = 0;
      if (!save->ClassTagRead(&tag)) return 0;
      char ok = 1;
      switch (tag) {
        case -2: return save->ClassEndRead();
        case -6: continue;
        case 2: ok = save->VekRead(&displayMode_, ZO_INT); break;
        case 3: FreeString(&iconName_); ok = save->VekRead(&iconName_, ZO_STRING); break;
        case 4: FreeString(&pictureName_); ok = save->VekRead(&pictureName_, ZO_SAVE_NAME); break;
        default: return 0;
      }
      if (!ok) return 0;
    }
  }
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    char ok = 1;
    switch (tag) {
      case -2: return save->ClassEndRead();
      case -6: continue;
      case 1: ok = save->DtypeRead() && Load(save); break;
      case 2: ok = save->VekReadField(&displayMode_, ZO_INT, 4); break;
      case 3: FreeString(&iconName_); ok = save->VekReadField(&iconName_, ZO_STRING, sizeof iconName_); break;
      case 4: FreeString(&pictureName_); ok = save->VekReadField(&pictureName_, ZO_STRING, sizeof pictureName_); break;
      default: ok = save->VekRead(nullptr); break;
    }
    if (!ok) return 0;
  }
}

void ZoIconVek::iconify() { ZONotice(this, "ZoSimpleVek", 6); }

char ZoIconVek::open_vek() {
  if (!vek || !vek->get_view() || !get_view()) return 0;
  hide();
  NxRectangle *a = get_view()->GetRegion(), *b = vek->get_view()->GetRegion();
  ZoVekDrag::zoom(NxRectangle(a->X(), a->Y(), a->Width(), a->Height()),
                  NxRectangle(b->X(), b->Y(), b->Width(), b->Height()));
  vek->raise();
  vek->show();
  if (UndoBuffer *u = zodesk::undoBuffer()) u->SetUndoBuffer(ZO_UNDO_ICONIFY, vek);
  vek->children_userhooks(vek, const_cast<char *>("post"), 0, ZOOP_OPENEDWITH);
  return 1;
}

char ZoIconController::button_release(NxEvent *e) {
  auto *icon = static_cast<ZoIconVek *>(get_vek());
  if (!icon || e->GetButton() != 1 || icon->isSelected()) return 1;
  if (icon->contains_point(e->GetRootX(), e->GetRootY())) icon->open_vek();
  return 1;
}

char ZoIconController::key_press(NxEvent *e) {
  auto *icon = static_cast<ZoIconVek *>(get_vek());
  if (!icon) return 1;
  if (icon->isSelected()) return icon->get_display_mode() == 1 ? ZoInkeyController::key_press(e) : 1;
  unsigned code = 0;
  char ch = 0;
  if (!e->GetChar(&code, &ch)) return 1;
  if (code == 269 || code == 299 || ch == 10 || ch == 13) icon->open_vek();
  return 1;
}
