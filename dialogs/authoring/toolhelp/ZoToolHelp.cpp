#include "dialogs/authoring/toolhelp/ZoToolHelp.h"

#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"

#include <cstring>
#include <vector>

// The tools facade's notices of group depths and line connections.

namespace {
constexpr LONG kCopying = 0x10;

ZoDeskTop *deskTop() { return dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow()); }

// Bit 0x10 of the desk top's current mode for a scope: the kernel's paste
// and connect then leave the tools alone. A bit an outer operation set stays.
class CopyingMode {
 public:
  explicit CopyingMode(ZoDeskTop *desk) : desk_(desk) {
    if (!desk_) return;
    wasSet_ = (desk_->CurrentMode() & kCopying) != 0;
    desk_->CurrentMode() |= kCopying;
  }
  ~CopyingMode() {
    if (desk_ && !wasSet_) desk_->CurrentMode() &= ~kCopying;
  }
  CopyingMode(const CopyingMode &) = delete;
  CopyingMode &operator=(const CopyingMode &) = delete;

 private:
  ZoDeskTop *desk_;
  bool wasSet_ = false;
};

// The model's type rule of a connection, tested first so that a refused
// connect shows no notice.
bool fits(ZoSlot *output, ZoSlot *slot) {
  return output && slot &&
         (slot->get_type() == ZO_COMMAND || output->get_type() == slot->get_type() || output->get_type() == -1);
}

ZoBasicObject *objectAt(void *value) { return value ? *static_cast<ZoBasicObject **>(value) : nullptr; }
}  // namespace

// The slot-name table.

THSlotTable::THSlotTable() = default;

THSlotTable::~THSlotTable() {
  FreeString(&name_);
  FreeString(&mapped_);
}

void THSlotTable::set_name(const char *name) {
  FreeString(&name_);
  name_ = NewString(name);
}

void THSlotTable::set_mapped_name(const char *name) {
  FreeString(&mapped_);
  mapped_ = NewString(name);
}

THSlotTable *THSlotTable::lookup(THSlotTable *table, const char *name) {
  if (!name) return nullptr;
  for (THSlotTable *e = table; e; e = e->next_)
    if (e->name_ && std::strcmp(e->name_, name) == 0) return e;
  return nullptr;
}

// The tool help.

ZoToolHelp::ZoToolHelp() = default;
ZoToolHelp::ZoToolHelp(const ZoToolHelp &) = default;
ZoToolHelp::~ZoToolHelp() = default;

std::int32_t ZoToolHelp::get_group_depth(ZoSimpleVek *vek) { return vek ? vek->impl->group_depth : -1; }

char ZoToolHelp::set_group_depth(ZoSimpleVek *vek, std::int32_t depth) {
  if (!vek) return 0;
  vek->impl->group_depth = depth;
  return 1;
}

float ZoToolHelp::get_x_ratio(ZoSimpleVek *vek) { return vek ? vek->impl->ratio_x : 0; }
float ZoToolHelp::get_y_ratio(ZoSimpleVek *vek) { return vek ? vek->impl->ratio_y : 0; }
float ZoToolHelp::get_w_ratio(ZoSimpleVek *vek) { return vek ? vek->impl->ratio_width : 0; }
float ZoToolHelp::get_h_ratio(ZoSimpleVek *vek) { return vek ? vek->impl->ratio_height : 0; }

char ZoToolHelp::set_x_ratio(ZoSimpleVek *vek, float ratio) {
  if (!vek) return 0;
  vek->impl->ratio_x = ratio;
  return 1;
}

char ZoToolHelp::set_y_ratio(ZoSimpleVek *vek, float ratio) {
  if (!vek) return 0;
  vek->impl->ratio_y = ratio;
  return 1;
}

char ZoToolHelp::set_w_ratio(ZoSimpleVek *vek, float ratio) {
  if (!vek) return 0;
  vek->impl->ratio_width = ratio;
  return 1;
}

char ZoToolHelp::set_h_ratio(ZoSimpleVek *vek, float ratio) {
  if (!vek) return 0;
  vek->impl->ratio_height = ratio;
  return 1;
}

ZoSimpleVek *ZoToolHelp::get_horizon_vek(ZoSimpleVek *vek) { return vek ? vek->impl->horizon_vek : nullptr; }

char ZoToolHelp::set_horizon_vek(ZoSimpleVek *vek, ZoSimpleVek *horizon) {
  if (!vek) return 0;
  vek->impl->horizon_vek = horizon;
  return 1;
}

char ZoToolHelp::isIcon(ZoSimpleVek *vek, char withAnchors) {
  const char *name = vek ? vek->get_class_name() : nullptr;
  if (!name) return 0;
  if (CompareStringA(name, "ZoIconVek") || CompareStringA(name, "ZoDynamicLoadVek")) return 1;
  return withAnchors && (CompareStringA(name, "ZoAnchorVek") || CompareStringA(name, "ZoSysAnchorVek"));
}

// Copies.

ZoSimpleVek *ZoToolHelp::copy_vek(ZoSimpleVek *vek) {
  if (!vek || !vek->model) return nullptr;
  vek->pre_userhooks(ZOOP_COPY, nullptr);
  ZoDeskTop *desk = deskTop();
  ZoSimpleVek *copy = nullptr;
  {
    CopyingMode mode(desk);
    copy = vek->single_copy();
  }
  if (!copy) return nullptr;
  copy->set_model(vek->model->copy());
  {
    CopyingMode mode(desk);
    copy->post_userhooks(ZOOP_COPIED, nullptr);
    vek->post_userhooks(ZOOP_COPY, copy);
  }
  copy->paste(nullptr, 0, 0);
  TOOLSChangedShow(copy);
  return copy;
}

ZoSimpleVek *ZoToolHelp::sharedcopy_vek(ZoSimpleVek *vek) {
  ZoSimpleVek *copy = vek ? vek->shared_copy() : nullptr;
  if (copy) copy->show();
  return copy;
}

char ZoToolHelp::copy_vek_attribute(ZoSimpleVek *to, ZoSimpleVek *from) {
  if (!to || !from) return 0;
  if (char *name = from->get_own_name()) to->set_own_name(name);
  if (NxColor *c = from->get_foreground()) to->set_foreground(c);
  if (NxColor *c = from->get_background()) to->set_background(c);
  if (NxFont *f = from->get_font()) to->set_font(f);
  if (to->view && from->view) to->view->SetTransparentMode(from->view->GetTransparentMode());
  unsigned width = 0;
  NXBORDERTYPE type = NXBORDER_SOLID;
  if (from->get_border(&width, &type)) to->set_border(width, type);
  if (char *path = from->get_load_path()) to->set_load_path(path);
  if (char *memo = from->get_vek_memo()) to->set_vek_memo(memo);
  to->set_propagation_control(from->get_propagation_control());
  to->set_protection(std::int32_t(from->get_protection()), std::int32_t(from->get_protection2()));
  if (from->view) {
    NxRectangle *r = from->view->GetRegion();
    // move places a vek relative to its parent; the region is on the desk top.
    int x = r->X(), y = r->Y();
    if (to->parent && to->parent->view) {
      x -= to->parent->view->GetRegion()->X();
      y -= to->parent->view->GetRegion()->Y();
    }
    to->move(x, y, 0);
    to->resize(r->Width(), r->Height());
  }
  to->impl->group_depth = from->impl->group_depth;
  TOOLSChangedGroup(to);
  to->impl->ratio_x = from->impl->ratio_x;
  to->impl->ratio_y = from->impl->ratio_y;
  to->impl->ratio_width = from->impl->ratio_width;
  to->impl->ratio_height = from->impl->ratio_height;
  if (from->isIconified()) to->iconify();
  if (isIcon(from, 0)) {
    auto *fromText = dynamic_cast<ZoInkeyVek *>(from);
    auto *toText = dynamic_cast<ZoInkeyVek *>(to);
    if (fromText && toText) toText->set_string(fromText->get_string());
  }
  to->set_protect_autoconnect(0);
  to->set_autoconnect(from->get_autoconnect_vek_name(), from->get_autoconnect_own_name(),
                      from->get_autoconnect_slotname());
  to->set_protect_autoconnect(from->get_protect_autoconnect());
  return 1;
}

char ZoToolHelp::set_outputslot(ZoSimpleVek *to, ZoSimpleVek *from, THSlotTable *table) {
  if (!to || !from) return 0;
  ZoSlot *output = from->get_output();
  if (!output) return 1;
  THSlotTable *entry = THSlotTable::lookup(table, output->get_name());
  char *mapped = entry ? entry->get_mapped_name() : nullptr;
  if (!mapped || !to->model || !to->model->get_slot(mapped)) return 0;
  // The kernel may keep the old output (the user declined to cut connections).
  return to->set_output(mapped);
}

// Paste, peel and connections.

char ZoToolHelp::paste(ZoSimpleVek *vek, ZoSimpleVek *parent, char disconnect) {
  if (!vek) return 0;
  ZoSimpleVek *oldParent = vek->parent;
  if (parent == oldParent) return 1;
  // A vek put below itself would close the tree into a ring.
  if (!vek->view || parent == vek || (parent && (!parent->view || parent->isAncestor(vek)))) return 0;
  NxRectangle *r = vek->view->GetRegion();
  const int x = r->X(), y = r->Y();
  ZoSimpleVek *linkParent = vek->get_datalink_parent();
  if (!vek->pre_userhooks(ZOOP_PASTE, parent)) return 0;
  if (!peel(vek, disconnect)) return 0;
  // A connection the peel kept must not stay listed in the slot of a vek
  // that the desk top's vek no longer reaches.
  if (!parent && linkParent && linkParent->model) linkParent->model->disconnect_vek(vek, vek->impl->slot_name);
  vek->parent = parent;
  if (parent) {
    parent->children->append(vek);
    NxRectangle *p = parent->view->GetRegion();
    vek->view->Append(parent->view, x - p->X(), y - p->Y());
  } else if (NxBaseWindow *base = NxGWrap::GetBaseWindow()) {
    vek->view->Append(base, x, y);
  } else {
    vek->view->Append(nullptr, 0, 0);
  }
  if (!parent || !linkParent) {
    vek->impl->link_level = 0;
    vek->set_slotname(const_cast<char *>(ZO_NOTCONNECT));
  }
  vek->post_userhooks(ZOOP_PASTE, oldParent);
  if (parent) parent->operation_notification(vek, ZOOP_PASTE);
  TOOLSChangedPaste(vek);
  return 1;
}

char ZoToolHelp::peel(ZoSimpleVek *vek, char disconnect) {
  if (!vek) return 0;
  ZoSimpleVek *parent = vek->parent;
  if (!parent) return 1;
  if (!vek->pre_userhooks(ZOOP_PEEL, nullptr)) return 0;
  vek->set_sensitive(1);
  if (disconnect) {
    vek->disconnect();
    // A link copy destroys itself when disconnected: it is gone from the tree.
    if (vek->impl->destroyed || vek->parent != parent) return 0;
  }
  parent->children->remove(vek);
  vek->post_userhooks(ZOOP_PEEL, nullptr);
  parent->operation_notification(vek, ZOOP_PEEL);
  vek->parent = nullptr;
  return 1;
}

ZoSimpleVek *ZoToolHelp::connect(ZoSimpleVek *vek, ZoSimpleVek *target, char *slot) {
  if (!vek || !target || !slot || !target->model) return nullptr;
  if (CompareStringA(slot, ZO_NOTCONNECT) || !vek->isAncestor(target)) return nullptr;
  if (!vek->pre_userhooks(ZOOP_CONNECT, slot)) return nullptr;
  if (!fits(vek->get_output(), target->model->get_slot(slot))) return nullptr;
  char *old = NewString(vek->impl->slot_name);
  std::int16_t level = 0;
  for (ZoSimpleVek *a = vek->parent; a != target; a = a->parent) ++level;
  const std::int16_t oldLevel = vek->impl->link_level;
  vek->impl->link_level = level;
  if (!target->model->connect_vek(vek, slot)) {
    // A refused connect must not move a connection the vek still has.
    vek->impl->link_level = oldLevel;
    FreeString(&old);
    return nullptr;
  }
  vek->post_userhooks(ZOOP_CONNECT, old);
  FreeString(&old);
  target->operation_notification(vek, ZOOP_CONNECT);
  TOOLSChangedConnect(vek);
  return vek;
}

ZoSimpleVek *ZoToolHelp::line_connect(ZoSimpleVek *vek, ZoSimpleVek *partner, const char *slot) {
  if (!vek || !partner || vek == partner || !slot) return nullptr;
  if (!vek->model || !vek->model->get_slotsize() || !partner->model || !partner->model->get_slotsize()) return nullptr;
  if (isIcon(vek, 1) || isIcon(partner, 1) || partner->isProtected(128)) return nullptr;
  char *name = const_cast<char *>(slot);
  if (!fits(vek->get_output(), partner->model->get_slot(name))) return nullptr;
  ZoSimpleVek *link = vek->single_copy();
  if (!link) return nullptr;
  link->set_model(vek->model);
  link->impl->horizon_vek = vek;
  link->hide();
  link->paste(partner, 0, 0);
  link->set_slotname(const_cast<char *>(ZO_NOTCONNECT));
  if (!link->connect(partner, name)) {
    link->destroy();
    return nullptr;
  }
  TOOLSChangedLine(vek);
  return link;
}

// Type checks.

char ZoToolHelp::type_check(ZoBasicObject *a, ZoBasicObject *b) { return a && b ? a->type_check(b) : 0; }

char ZoToolHelp::type_check(void *a, void *b) {
  if (!a || !b) return 0;
  return type_check(objectAt(a), objectAt(b));
}

char ZoToolHelp::type_check(ZoSlot *a, ZoSlot *b) {
  if (!a || !b) return 0;
  const bool objectA = a->get_type() == ZO_OBJECT, objectB = b->get_type() == ZO_OBJECT;
  if (objectA != objectB) return 0;
  if (!objectA) return a->get_type() == b->get_type();
  return type_check(objectAt(a->get_value()), objectAt(b->get_value()));
}

// Undo history and order.

char ZoToolHelp::reset_undo_buffer() {
  ZoDeskTop *desk = deskTop();
  ZoVekManager *manager = desk ? desk->get_vekmanager() : nullptr;
  UndoBuffer *undo = manager ? manager->getUndoBuffer() : nullptr;
  if (!undo) return 0;
  undo->RealDeleteVek();
  undo->Reset();
  return 1;
}

char ZoToolHelp::change_pastelist_after(ZoSimpleVek *newVek, ZoSimpleVek *oldVek) {
  if (!newVek || !oldVek || newVek->parent != oldVek->parent) return 0;
  // The siblings behind the old vek, from the back; the new vek is not one of
  // them wherever it stands now.
  std::vector<ZoSimpleVek *> behind;
  bool found = false;
  if (ZoSimpleVek *parent = oldVek->parent) {
    ZoVekList *children = parent->children;
    for (unsigned i = 0; i < children->length() && !found; ++i) {
      ZoSimpleVek *vek = children->at(int(i));
      if (vek == oldVek) found = true;
      else if (vek != newVek) behind.push_back(vek);
    }
  } else if (NxBaseWindow *base = NxGWrap::GetBaseWindow(); base && base->GetSubViews()) {
    NxViewList views(*base->GetSubViews());
    views.SetEnd();
    while (NxView *v = views.BeforeView()) {
      auto *vv = dynamic_cast<ZoVekView *>(v);
      ZoSimpleVek *vek = vv ? vv->GetVek() : nullptr;
      if (!vek) continue;
      if (vek == oldVek) {
        found = true;
        break;
      }
      if (vek != newVek) behind.push_back(vek);
    }
  }
  if (!found) return 0;
  behind.push_back(newVek);
  for (auto it = behind.rbegin(); it != behind.rend(); ++it)
    if (!(*it)->isDeleteHide()) (*it)->lower();
  return 1;
}

char ZoToolHelp::change_connectlist_after(ZoSimpleVek *newVek, ZoSimpleVek *oldVek) {
  if (!newVek || !oldVek) return 0;
  ZoSimpleVek *parent = newVek->get_datalink_parent();
  if (!parent) return 1;
  char *slot = newVek->get_slotname();
  if (parent != oldVek->get_datalink_parent() || !CompareStringA(slot, oldVek->get_slotname())) return 0;
  ZoVekList *veks = parent->get_datalink_children(slot);
  if (!veks || veks->index(newVek) < 0 || veks->index(oldVek) < 0) return 0;
  if (newVek == oldVek) return 1;
  veks->remove(newVek);
  // The list's insert puts a vek after another.
  const int at = veks->index(oldVek);
  if (at == 0) veks->cons(newVek);
  else veks->insert(newVek, veks->at(at - 1));
  return 1;
}
