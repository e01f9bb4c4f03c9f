/*
 * Edits the tree of veks for the authoring tools: it copies, pastes, peels and connects them, and
 * builds on these steps to insert a vek into a chain or to replace a vek, with its shared copies,
 * by another. paste and peel change the parent links and child lists, connect ties a vek's output
 * to a slot of a vek above it, and line_connect does the same through a hidden copy placed on the
 * partner. replace maps old slot names to new ones in a THSlotTable and keeps old and new veks in
 * two parallel lists that its helpers walk together. What insert and replace cannot carry over is
 * gathered in one shared record, gSkips.
 */
#include "dialogs/authoring/toolhelp/ZoToolHelp.h"

#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDictionary.h"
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
  // A command slot takes an output of whatever type, and an output of type -1 fits every slot;
  // otherwise the two types must be equal.
  return output && slot &&
         (slot->get_type() == ZO_COMMAND || output->get_type() == slot->get_type() || output->get_type() == -1);
}

// The value of an object slot points to a holder of the object pointer, hence the double
// indirection.
ZoBasicObject *objectAt(void *value) { return value ? *static_cast<ZoBasicObject **>(value) : nullptr; }
}  // namespace

// The slot-name table.

THSlotTable::THSlotTable() = default;

// Frees the strings of this entry only, not the entries behind it; delete_slottable walks the
// chain.
THSlotTable::~THSlotTable() {
  FreeString(&name_);
  FreeString(&mapped_);
}

// The old string is freed before the new one is made, so name must not point into it.
void THSlotTable::set_name(const char *name) {
  FreeString(&name_);
  name_ = NewString(name);
}

void THSlotTable::set_mapped_name(const char *name) {
  FreeString(&mapped_);
  mapped_ = NewString(name);
}

// A linear search with exact, case-sensitive comparison, in which the first match wins. A null
// name or an empty table gives null.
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

// Like the getters and setters below, this tolerates a null vek: -1 stands for no depth, the
// ratios answer 0, and the setters return 0 instead of 1.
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

// For the hidden copy that makes up a line connection, this is the vek the line starts from;
// line_connect sets it.
ZoSimpleVek *ZoToolHelp::get_horizon_vek(ZoSimpleVek *vek) { return vek ? vek->impl->horizon_vek : nullptr; }

char ZoToolHelp::set_horizon_vek(ZoSimpleVek *vek, ZoSimpleVek *horizon) {
  if (!vek) return 0;
  vek->impl->horizon_vek = horizon;
  return 1;
}

// Goes by the class name and not by the C++ type, so a derived class that reports another name is
// no icon here. withAnchors also counts the two anchor classes, which line_connect refuses as ends
// of a line.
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
  // The copy gets a model of its own, so changes to it do not reach the original. sharedcopy_vek
  // is the way to a copy made by shared_copy instead.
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

// Makes one vek look and behave like another: names, colors, border, protection, place, group
// depth, ratios and icon contents. Strings, colors and fonts that the source does not have are
// skipped, so the target keeps its own. Slots and connections are not touched, except for the
// autoconnect names.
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
    auto *fromIcon = dynamic_cast<ZoIconVek *>(from);
    auto *toIcon = dynamic_cast<ZoIconVek *>(to);
    if (fromIcon && toIcon) {
      // The picture first: the display kind 2 draws it.
      if (const char *picture = fromIcon->get_picture_name()) toIcon->set_image(picture);
      toIcon->set_display_mode(fromIcon->get_display_mode());
    }
  }
  // Protection is off while the names are written, and the source's setting is copied only
  // afterwards.
  to->set_protect_autoconnect(0);
  to->set_autoconnect(from->get_autoconnect_vek_name(), from->get_autoconnect_own_name(),
                      from->get_autoconnect_slotname());
  to->set_protect_autoconnect(from->get_protect_autoconnect());
  return 1;
}

// Chooses the output slot of the new vek that the table gives for the old one's output. A source
// without an output leaves nothing to carry and counts as success; an output with no entry, or
// whose mapped slot the new model lacks, gives 0.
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
  // Place and link parent are read before the peel, which can change both. The offset is worked
  // out again later: a vek at (150, 90) put on a parent at (100, 60) is appended at (50, 30).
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
  // A vek that had a link parent and goes onto another vek keeps its slot name and level here. In
  // the other cases there is no connection left to describe, so both are set back.
  if (!parent || !linkParent) {
    vek->impl->link_level = 0;
    vek->set_slotname(const_cast<char *>(ZO_NOTCONNECT));
  }
  vek->post_userhooks(ZOOP_PASTE, oldParent);
  if (parent) parent->operation_notification(vek, ZOOP_PASTE);
  TOOLSChangedPaste(vek);
  return 1;
}

// Takes a vek out of its parent's child list but leaves its view where it is; paste appends the
// view to the new parent. A vek without a parent counts as done.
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
  // The hook and the notification run while vek->parent still names the old parent; it is cleared
  // last.
  vek->post_userhooks(ZOOP_PEEL, nullptr);
  parent->operation_notification(vek, ZOOP_PEEL);
  vek->parent = nullptr;
  return 1;
}

// Ties the vek's output to a slot of target, which must be above it in the tree. Returns the vek,
// or null when a hook, the type rule or the model refuses. The old slot name is copied first,
// because the hook after the connect needs it.
ZoSimpleVek *ZoToolHelp::connect(ZoSimpleVek *vek, ZoSimpleVek *target, char *slot) {
  if (!vek || !target || !slot || !target->model) return nullptr;
  if (CompareStringA(slot, ZO_NOTCONNECT) || !vek->isAncestor(target)) return nullptr;
  if (!vek->pre_userhooks(ZOOP_CONNECT, slot)) return nullptr;
  if (!fits(vek->get_output(), target->model->get_slot(slot))) return nullptr;
  char *old = NewString(vek->impl->slot_name);
  std::int16_t level = 0;
  // Counts the veks between the two: a child of target gets level 0, a grandchild level 1. The
  // loop has no null test and relies on the isAncestor check above. up(vek, level) leads back to
  // target.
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

// Draws a line to a vek that need not be above the first one. Since connect only works upwards, a
// hidden copy of vek is pasted on partner and connected there; it shares vek's model, so it offers
// the same output, and its horizon vek points back to the source. Returns this link copy, not vek.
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
  // A link that could not be connected would stay on the partner as an unseen child, so it is
  // destroyed.
  if (!link->connect(partner, name)) {
    link->destroy();
    return nullptr;
  }
  TOOLSChangedLine(vek);
  return link;
}

// Type checks.

char ZoToolHelp::type_check(ZoBasicObject *a, ZoBasicObject *b) { return a && b ? a->type_check(b) : 0; }

// Takes pointers to holders of object pointers, not the objects themselves; a null at either step
// gives 0.
char ZoToolHelp::type_check(void *a, void *b) {
  if (!a || !b) return 0;
  return type_check(objectAt(a), objectAt(b));
}

// An object slot never matches a slot of another type. Two plain slots match when their types are
// equal, while two object slots are compared by the objects they hold at the moment, so an empty
// one gives 0.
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

// Puts newVek directly behind oldVek among its siblings. The veks behind the old one are
// collected, the new one is added, and they are lowered in reverse, so the backmost is lowered
// last. From back to front, A, B, old, new becomes: lower new, then B, then A, which gives A, B,
// new, old.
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
    // Works on a copy of the list, so that walking it does not move the position in the window's
    // own list.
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

// Moves newVek directly before oldVek in the list of one slot, so that a replacement takes over
// its place. Both must be connected to the same slot of the same vek; a newVek without a
// connection has no place to change and gives 1.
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

// Insertion and replacement.

namespace {
// What the running insert or replace could not carry over, and the old veks
// it must keep because something of theirs could not be moved away.
struct Skips {
  std::string lines;
  std::vector<ZoSimpleVek *> kept;
};
// Null while no insert or replace runs; skipped then drops its text.
Skips *gSkips = nullptr;

// Collects for one outer operation; a nested one adds to the same record.
class SkipScope {
 public:
  // The outermost scope owns the record and clears the pointer at its end. A nested operation
  // shares it, so its result also reflects what the outer one had already missed.
  SkipScope() : outer_(gSkips) {
    if (!outer_) gSkips = &own_;
  }
  ~SkipScope() {
    if (!outer_) gSkips = nullptr;
  }
  SkipScope(const SkipScope &) = delete;
  SkipScope &operator=(const SkipScope &) = delete;
  Skips &skips() { return outer_ ? *outer_ : own_; }

 private:
  Skips *outer_;
  Skips own_;
};

std::string quoted(const char *text) { return std::string("\"") + (text ? text : "") + "\""; }

std::string named(ZoSimpleVek *vek) {
  if (!vek) return "the desk top";
  const char *cls = vek->get_class_name();
  std::string s = cls ? cls : "vek";
  if (char *own = vek->get_own_name(); own && *own) s += " " + quoted(own);
  return s;
}

void skipped(const std::string &what) {
  if (!gSkips) return;
  gSkips->lines += what;
  gSkips->lines += '\n';
}

std::string connection(ZoSimpleVek *vek, const char *slot, ZoSimpleVek *parent) {
  return "connection of " + named(vek) + " to slot " + quoted(slot) + " of " + named(parent);
}

// With steps 0 this is the parent, with 1 the grandparent, so a link level can be passed as it is.
// Null when the tree ends first.
ZoSimpleVek *up(ZoSimpleVek *vek, int steps) {
  ZoSimpleVek *p = vek ? vek->get_parent() : nullptr;
  for (; p && steps > 0; --steps) p = p->get_parent();
  return p;
}

// A snapshot: the callers paste, disconnect or destroy veks while they loop, which can change the
// list itself.
std::vector<ZoSimpleVek *> listed(ZoVekList *list) {
  std::vector<ZoSimpleVek *> out;
  for (unsigned i = 0; list && i < list->length(); ++i) out.push_back(list->at(int(i)));
  return out;
}

// The slot of the new model that stands for an old slot name.
const char *mapped(THSlotTable *table, const char *name) {
  // A name without an entry stands for itself here, whereas tableName answers null for it. The
  // connection helpers use tableName, so a slot without an entry loses its connections, while
  // set_slotvalue still tries the same name.
  THSlotTable *entry = THSlotTable::lookup(table, name);
  return entry ? entry->get_mapped_name() : name;
}

// The name an old name maps to through the table, or null.
const char *tableName(THSlotTable *table, const char *name) {
  THSlotTable *entry = THSlotTable::lookup(table, name);
  return entry ? entry->get_mapped_name() : nullptr;
}

// A slot of the vek's model of that name, or null.
ZoSlot *slotOf(ZoSimpleVek *vek, const char *name) {
  return vek && vek->get_model() && name ? vek->get_model()->get_slot(const_cast<char *>(name)) : nullptr;
}

const char *outputName(ZoSimpleVek *vek) {
  ZoSlot *output = vek ? vek->get_output() : nullptr;
  return output ? output->get_name() : nullptr;
}

// The ratios of a vek to the area it is placed in (all 0 on the desk top).
void setRatios(ZoSimpleVek *vek, ZoSimpleVek *area) {
  if (!vek || !vek->get_view()) return;
  NxRectangle *r = vek->get_view()->GetRegion();
  long double px = 0, py = 0, pw = 0, ph = 0;
  if (area && area->get_view()) {
    NxRectangle *p = area->get_view()->GetRegion();
    px = p->X(), py = p->Y(), pw = p->Width(), ph = p->Height();
  }
  // For an area at (100, 50) of 200 by 100 and a vek at (150, 60) of 100 by 25, the ratios are x
  // 0.25, width 0.5, y 0.1 and height 0.25. An area without width or height gives 0 instead of a
  // division by zero.
  ZoToolHelp::set_x_ratio(vek, pw != 0 ? float((r->X() - px) / pw) : 0.0f);
  ZoToolHelp::set_w_ratio(vek, pw != 0 ? float(r->Width() / pw) : 0.0f);
  ZoToolHelp::set_y_ratio(vek, ph != 0 ? float((r->Y() - py) / ph) : 0.0f);
  ZoToolHelp::set_h_ratio(vek, ph != 0 ? float(r->Height() / ph) : 0.0f);
}

}  // namespace

THLinkTable::THLinkTable() : veks_(new ZoVekList) {}
THLinkTable::~THLinkTable() { delete veks_; }

// Puts newVek into a chain: with asParent between vek and its parent, otherwise between vek and
// its children. It goes on after a failed step and notes it, so a result of 0 can also mean that
// the work was done in part; notCarried then tells what is missing.
char ZoToolHelp::insert(ZoSimpleVek *vek, ZoSimpleVek *newVek, char asParent, int x, int y, unsigned int w,
                        unsigned int h, std::string *notCarried) {
  if (notCarried) notCarried->clear();
  if (!vek || !newVek) return 0;
  SkipScope scope;

  // Free the new vek from the chain it is to be put into.
  for (ZoSimpleVek *a = vek; a; a = a->parent) {
    // If newVek is above vek, pasting it further down would make a ring, which paste refuses. The
    // walk goes upwards, so it meets the child of newVek in this chain first and puts that branch
    // on the desk top, where it stays in place.
    if (newVek != a && newVek != a->parent) continue;
    NxRectangle *r = a->view ? a->view->GetRegion() : nullptr;
    if (!r || !a->paste(nullptr, r->X(), r->Y())) skipped(named(a) + " not taken off " + named(a->parent));
    break;
  }

  // Read only now, because freeing the chain may have changed the parent of vek.
  ZoSimpleVek *p = asParent ? vek->parent : vek;
  std::vector<ZoSimpleVek *> moved;
  if (asParent) moved.push_back(vek);
  else
    for (ZoSimpleVek *c : listed(vek->children))
      if (c->get_real_view() && c != newVek) moved.push_back(c);

  // The new vek is moved and resized while it is on the desk top, so x and y are desk top
  // coordinates; the next paste turns them into an offset from p.
  if (!paste(newVek, nullptr, 1)) skipped(named(newVek) + " not taken off " + named(newVek->parent));
  newVek->move(x, y, 0);
  newVek->resize(w, h);
  if (!paste(newVek, p, 1) || newVek->parent != p) skipped(named(newVek) + " not pasted on " + named(p));
  for (ZoSimpleVek *m : moved)
    if (!paste(m, newVek, 0)) skipped(named(m) + " not moved onto " + named(newVek));

  // Connections below the new level now count one step more up to their
  // vek; one that no longer reaches it at all is cut, not left listed.
  for (ZoSimpleVek *a = p; a; a = a->parent) {
    ZoSimpleModel *model = a->model;
    for (unsigned i = 0; model && i < model->get_slotsize(); ++i) {
      ZoSlot *slot = model->get_slot_at(i);
      for (ZoSimpleVek *c : listed(a->get_datalink_children(slot->get_name()))) {
        // A child of p had level 0. Now that newVek lies between, up(c, 0) gives newVek and up(c,
        // 1) gives p, so its level becomes 1. Models are compared instead of veks, because shared
        // copies use the same model.
        ZoSimpleVek *reached = up(c, c->impl->link_level);
        if (reached && reached->model == model) continue;
        ZoSimpleVek *above = up(c, c->impl->link_level + 1);
        if (above && above->model == model) {
          ++c->impl->link_level;
          continue;
        }
        skipped(connection(c, slot->get_name(), a));
        model->disconnect_vek(c, slot->get_name());
        c->impl->link_level = 0;
        c->set_slotname(const_cast<char *>(ZO_NOTCONNECT));
        if (c->get_horizon_vek()) c->destroy();
        TOOLSChangedConnect(c);
      }
    }
  }

  // The new vek takes the smallest group depth of its children, so depths of 3, 1 and 2 give 1;
  // without children it is 0.
  std::int32_t depth = 0;
  bool first = true;
  for (ZoSimpleVek *c : listed(newVek->children)) {
    if (first || c->impl->group_depth < depth) depth = c->impl->group_depth;
    first = false;
  }
  newVek->impl->group_depth = depth;
  TOOLSChangedGroup(newVek);

  // The ratios come last, when every vek has its final parent and place. Veks whose move failed
  // are left out, and a newVek that did not reach p gets ratios of 0.
  setRatios(newVek, newVek->parent == p ? p : nullptr);
  for (ZoSimpleVek *m : moved)
    if (m->parent == newVek) setRatios(m, newVek);

  reset_undo_buffer();
  if (notCarried) *notCarried = scope.skips().lines;
  return scope.skips().lines.empty();
}

// Replaces not just oldVek but the visible veks that depend on its model. newVek is only the
// pattern: copies of it go into the tree. Two veks with the same model are refused. As with
// insert, 0 can mean a replacement with losses, which notCarried lists.
char ZoToolHelp::replace(ZoSimpleVek *oldVek, ZoSimpleVek *newVek, ZoDictionary *names, char quiet,
                         std::string *notCarried) {
  if (notCarried) notCarried->clear();
  if (!oldVek || !newVek || oldVek->model == newVek->model) return 0;
  SkipScope scope;
  ZoSimpleModel *oldModel = oldVek->model;
  THSlotTable *table = make_slottable(oldModel, newVek->model, names);
  ZoVekList olds, news;
  make_sharedlist(&olds, oldVek);
  // Without a copy to take their places the old veks stay as they are.
  if (sharedcopy_veklist(&news, newVek, &olds, table)) {
    // The new veks share one model, so the values are set once. Lines and paste connections are
    // then moved while the old veks still exist, because the helpers read places, slots and list
    // positions from them; the old veks are destroyed only after that.
    set_slotvalue(news.at(0)->model, oldModel, table, quiet);
    set_lineconnect_to(&news, &olds, table);
    set_lineconnect_from(&news, &olds, table);
    set_pasteconnect_to(&news, &olds, table);
    set_pasteconnect_from(&news, &olds, table, 0);
    // An old vek that still holds a child it could not give away must survive, or the child would
    // go with it.
    for (ZoSimpleVek *keep : scope.skips().kept) olds.remove(keep);
    delete_veklist(&olds);
  } else {
    skipped(named(oldVek) + " not replaced: no copy of " + named(newVek));
  }
  delete_slottable(table);
  reset_undo_buffer();
  if (notCarried) *notCarried = scope.skips().lines;
  return scope.skips().lines.empty();
}

// Builds one entry for each old slot that has a counterpart, in the order of the old slots. names
// can give a slot another name; without an entry there, the same name is looked for in the new
// model. The caller frees the chain with delete_slottable.
THSlotTable *ZoToolHelp::make_slottable(ZoSimpleModel *oldModel, ZoSimpleModel *newModel, ZoDictionary *names) {
  if (!oldModel || !newModel) return nullptr;
  THSlotTable *head = nullptr, *tail = nullptr;
  for (unsigned i = 0; i < oldModel->get_slotsize(); ++i) {
    char *name = oldModel->get_slot_at(i)->get_name();
    const char *to = name;
    if (ZoDictionaryValue *entry = names ? names->at(name) : nullptr) {
      char **text = entry->get_type() == ZO_STRING ? static_cast<char **>(entry->get_value()) : nullptr;
      // An entry that holds no string takes the slot out of the mapping, even if the new model has
      // a slot of the same name.
      if (!text || !*text) continue;
      to = *text;
    }
    if (!newModel->get_slot(const_cast<char *>(to))) continue;
    auto *e = new THSlotTable;
    e->set_name(name);
    e->set_mapped_name(to);
    if (tail) tail->set_next(e);
    else head = e;
    tail = e;
  }
  return head;
}

// Lists the visible veks of the model, leaving out line copies and veks hidden by deletion. An
// icon comes right behind its vek, and sharedcopy_veklist depends on that order.
char ZoToolHelp::make_sharedlist(ZoVekList *out, ZoSimpleVek *vek) {
  if (!out || !vek || !vek->model) return 0;
  out->clear();
  for (ZoSimpleVek *d : listed(vek->model->get_dependents())) {
    if (!d->get_real_view() || d->isDeleteHide()) continue;
    out->append(d);
    if (ZoIconVek *icon = d->get_icon()) out->append(icon);
  }
  return 1;
}

// Makes a counterpart for each old vek: a full copy of newVek for the first, shared copies of that
// one for the others, so the new veks have one model among them. Returns 0, with nothing to
// replace, when the list is empty or the first copy fails. An output slot that cannot be set is
// noted but stops nothing.
char ZoToolHelp::sharedcopy_veklist(ZoVekList *out, ZoSimpleVek *newVek, ZoVekList *olds, THSlotTable *table) {
  if (!out || !olds) return 0;
  out->clear();
  if (!olds->length()) return 0;
  ZoSimpleVek *first = olds->at(0);
  ZoSimpleVek *copy = first ? copy_vek(newVek) : nullptr;
  if (!copy) return 0;
  out->append(copy);
  if (!set_outputslot(copy, first, table)) skipped("output slot " + quoted(outputName(first)) + " of " + named(first));
  copy_vek_attribute(copy, first);
  // The two lists stay parallel: an old vek that gets no counterpart leaves
  // the list and stays as it is, with its icon.
  for (unsigned i = 1; i < olds->length();) {
    // At this point out holds exactly i veks. A removal from olds moves the next one to index i,
    // so i advances only when a counterpart was appended.
    ZoSimpleVek *o = olds->at(int(i));
    if (isIcon(o, 0)) {
      // The vek just before an icon is its own, so its counterpart at i - 1 is iconified to obtain
      // the new icon.
      ZoSimpleVek *stood = out->at(int(i) - 1);
      stood->iconify();
      ZoIconVek *icon = stood->get_icon();
      if (!icon) {
        skipped(named(o) + " not replaced: " + named(stood) + " got no icon");
        olds->remove(o);
        continue;
      }
      auto *oldIcon = dynamic_cast<ZoIconVek *>(o);
      ZoSimpleVek *shown = oldIcon ? oldIcon->get_vek() : nullptr;
      // iconify was needed only to get an icon; if the old vek was open, the new one is opened
      // again.
      if (shown && !shown->isIconified()) icon->open_vek();
      out->append(icon);
      copy_vek_attribute(icon, o);
      ++i;
      continue;
    }
    ZoSimpleVek *shared = sharedcopy_vek(copy);
    if (!shared) {
      skipped(named(o) + " not replaced: no shared copy");
      ZoSimpleVek *icon = o->get_icon();
      olds->remove(o);
      if (icon && olds->at(int(i)) == icon) olds->remove(icon);
      continue;
    }
    out->append(shared);
    if (!set_outputslot(shared, o, table)) skipped("output slot " + quoted(outputName(o)) + " of " + named(o));
    copy_vek_attribute(shared, o);
    ++i;
  }
  return 1;
}

// Copies the values slot by slot where name and type agree, and notes the slots that do not fit.
char ZoToolHelp::set_slotvalue(ZoSimpleModel *newModel, ZoSimpleModel *oldModel, THSlotTable *table, char quiet) {
  if (!newModel || !oldModel) return 0;
  for (unsigned i = 0; i < oldModel->get_slotsize(); ++i) {
    ZoSlot *from = oldModel->get_slot_at(i);
    if (from->get_type() == ZO_COMMAND) continue;  // a command holds no value
    char *name = const_cast<char *>(mapped(table, from->get_name()));
    ZoSlot *to = newModel->get_slot(name);
    if (!to || to->get_type() != from->get_type()) {
      skipped("value of slot " + quoted(from->get_name()));
      continue;
    }
    const int index = newModel->get_slot_index(name);
    bool carried;
    if (quiet) {
      // quiet writes the value straight into the slot's storage and then reports the change
      // itself, where the other branch leaves all of this to the model's set_slot_at.
      void *holder = to->get_value();
      carried = SetValue(&holder, from->get_value(), to->get_type(), 0);
      newModel->changed(0);
      TOOLSChangedSlotValue(newModel, index);
    } else {
      carried = newModel->set_slot_at(unsigned(index), from->get_value());
    }
    if (!carried) skipped("value of slot " + quoted(from->get_name()));
  }
  return 1;
}

// Relies on both lists being parallel: the index in olds is the index in news. Null means that the
// vek is not being replaced.
ZoSimpleVek *ZoToolHelp::find_vek(ZoSimpleVek *vek, ZoVekList *news, ZoVekList *olds) {
  if (!vek || !news || !olds) return nullptr;
  const int at = olds->index(vek);
  return at < 0 ? nullptr : news->at(at);
}

// Carries over the lines that start at the old veks. Their hidden copies share the old model, so
// they are found among its dependents as those without a real view. Each is drawn again from the
// new counterpart; a line whose output or target slot has no match is noted as lost.
char ZoToolHelp::set_lineconnect_to(ZoVekList *news, ZoVekList *olds, THSlotTable *table) {
  ZoSimpleVek *first = olds ? olds->at(0) : nullptr;
  ZoSimpleModel *model = first ? first->model : nullptr;
  if (!news || !model) return 0;
  std::vector<ZoSimpleVek *> links;
  for (ZoSimpleVek *d : listed(model->get_dependents()))
    if (!d->get_real_view()) links.push_back(d);
  for (ZoSimpleVek *d : links) {
    ZoSimpleVek *from = d->get_horizon_vek(), *to = d->get_datalink_parent();
    char *slot = d->get_slotname();
    if (!from || !to || !slot) continue;
    ZoSimpleVek *newFrom = find_vek(from, news, olds);
    if (!newFrom) continue;  // its vek stays, and so does the line
    const std::string lost = "line " + connection(from, slot, to);
    const char *output = tableName(table, outputName(from));
    if (!slotOf(newFrom, output)) {
      skipped(lost);
      continue;
    }
    ZoSimpleVek *target = to;
    const char *name = slot;
    // The line ends at a vek of the same model, so its target is being replaced too, and the slot
    // name must be mapped as well. slotOf also gives null for a target without a counterpart.
    if (to->model == model) {
      target = find_vek(to, news, olds);
      name = tableName(table, slot);
      if (!slotOf(target, name)) {
        skipped(lost);
        continue;
      }
    }
    ZoSimpleVek *link = line_connect(newFrom, target, name);
    if (!link) {
      skipped(lost);
      continue;
    }
    // The new link takes the list position of the old one, so the old link must still be there.
    // That is why the links are destroyed in a loop of their own afterwards, including those whose
    // line was lost.
    change_connectlist_after(link, d);
  }
  for (ZoSimpleVek *d : links)
    if (find_vek(d->get_horizon_vek(), news, olds) || !d->get_horizon_vek()) d->destroy();
  return 1;
}

// Carries over the lines that end at the old veks. The slots are read through the first old vek,
// and each link's own parent decides which counterpart the new line goes to. The old links are not
// removed here.
char ZoToolHelp::set_lineconnect_from(ZoVekList *news, ZoVekList *olds, THSlotTable *table) {
  ZoSimpleVek *first = olds ? olds->at(0) : nullptr;
  ZoSimpleVek *newFirst = news ? news->at(0) : nullptr;
  ZoSimpleModel *model = first ? first->model : nullptr;
  if (!newFirst || !model) return 0;
  for (unsigned i = 0; i < model->get_slotsize(); ++i) {
    char *slot = model->get_slot_at(i)->get_name();
    const char *name = tableName(table, slot);
    const bool kept = slotOf(newFirst, name) != nullptr;
    for (ZoSimpleVek *c : listed(first->get_datalink_children(slot))) {
      if (c->get_real_view()) continue;
      ZoSimpleVek *from = c->get_horizon_vek();
      ZoSimpleVek *to = find_vek(c->get_datalink_parent(), news, olds);
      if (!from || !to) continue;
      const std::string lost = "line " + connection(from, slot, c->get_datalink_parent());
      if (!kept || !outputName(from)) {
        skipped(lost);
        continue;
      }
      // The source is an old vek itself, so the line must start at its counterpart, provided the
      // output is mapped and exists there.
      if (from->model == model) {
        from = find_vek(from, news, olds);
        if (!slotOf(from, tableName(table, outputName(c->get_horizon_vek())))) {
          skipped(lost);
          continue;
        }
      }
      if (!line_connect(from, to, name)) skipped(lost);
    }
  }
  return 1;
}

// Puts each new vek on the parent of its old one, directly behind it, and connects it to the same
// slot. An old vek on the desk top has no parent to paste on, so only the order is adjusted.
char ZoToolHelp::set_pasteconnect_to(ZoVekList *news, ZoVekList *olds, THSlotTable *table) {
  if (!news || !olds) return 0;
  for (unsigned i = 0; i < olds->length() && i < news->length(); ++i) {
    ZoSimpleVek *o = olds->at(int(i)), *n = news->at(int(i));
    ZoSimpleVek *parent = o->parent;
    if (parent && !paste(n, parent, 1)) skipped(named(n) + " not pasted on " + named(parent));
    change_pastelist_after(n, o);
    ZoSimpleVek *linked = o->get_datalink_parent();
    char *slot = o->get_slotname();
    if (!parent || !linked || !slot) continue;
    const char *to = tableName(table, outputName(o));
    ZoSlot *output = n->get_output();
    // set_output may have kept another slot than the mapped one, and connecting would then send a
    // different value. So the name of the current output is checked as well as its type.
    const bool fit = to && output && CompareStringA(output->get_name(), to) && type_check(output, o->get_output());
    if (fit && connect(n, linked, slot)) change_connectlist_after(n, o);
    else skipped(connection(o, slot, linked));
  }
  return 1;
}

// Moves the children of each old vek to its counterpart and connects them, and the veks further
// below, to the mapped slots. destroyUnmatched decides what happens to veks whose slot has no
// match: destroyed, or left in place without a connection as replace asks.
char ZoToolHelp::set_pasteconnect_from(ZoVekList *news, ZoVekList *olds, THSlotTable *table, char destroyUnmatched) {
  ZoSimpleVek *first = olds ? olds->at(0) : nullptr;
  ZoSimpleModel *model = first ? first->model : nullptr;
  if (!news || !model) return 0;
  for (unsigned i = 0; i < olds->length() && i < news->length(); ++i) {
    ZoSimpleVek *o = olds->at(int(i)), *n = news->at(int(i));
    THLinkTable *links = nullptr, *tail = nullptr;
    // The connected veks are noted for each slot before a child moves, while they still sit below
    // o. The test of the link parent leaves out veks connected to another vek of the same model,
    // and the real view test leaves out line copies.
    for (unsigned s = 0; s < model->get_slotsize(); ++s) {
      auto *e = new THLinkTable;
      e->set_slot(model->get_slot_at(s));
      for (ZoSimpleVek *v : listed(o->get_datalink_children(e->get_slot()->get_name())))
        if (v->get_real_view() && v->get_datalink_parent() == o) e->get_veks()->append(v);
      if (tail) tail->set_next(e);
      else links = e;
      tail = e;
    }
    for (ZoSimpleVek *child : listed(o->children)) {
      if (!child->get_real_view() || paste(child, n, 0)) continue;
      // The old vek would take it along when it goes.
      skipped(named(child) + " not moved onto " + named(n) + "; " + named(o) + " kept");
      if (gSkips) gSkips->kept.push_back(o);
    }
    for (THLinkTable *e = links; e; e = e->get_next()) {
      char *slot = e->get_slot()->get_name();
      const char *name = tableName(table, slot);
      const bool kept = slotOf(n, name) != nullptr;
      for (ZoSimpleVek *v : listed(e->get_veks())) {
        if (!v->isAncestor(n)) continue;  // still on the old vek
        // Off the old model's slot, whose updates must no longer reach it.
        model->disconnect_vek(v, slot);
        if (kept && connect(v, n, const_cast<char *>(name))) continue;
        skipped(connection(v, slot, o));
        if (destroyUnmatched) {
          v->destroy();
          continue;
        }
        // Sets the same unconnected state that paste leaves: level 0 and the name for no slot.
        v->impl->link_level = 0;
        v->set_slotname(const_cast<char *>(ZO_NOTCONNECT));
        TOOLSChangedConnect(v);
      }
    }
    delete_slottable(links);
  }
  return 1;
}

// Icons are passed over here and not destroyed on their own.
char ZoToolHelp::delete_veklist(ZoVekList *veks) {
  if (!veks) return 0;
  for (ZoSimpleVek *v : listed(veks))
    if (v->get_real_view() && !isIcon(v, 0)) v->destroy();
  return 1;
}

char ZoToolHelp::delete_slottable(THSlotTable *table) {
  while (table) {
    // The next entry is read before the delete, since it is stored in the entry that goes.
    THSlotTable *next = table->get_next();
    delete table;
    table = next;
  }
  return 1;
}

// Frees the entries with their lists; the slots they point to belong to the model and stay.
char ZoToolHelp::delete_slottable(THLinkTable *table) {
  while (table) {
    THLinkTable *next = table->get_next();
    delete table;
    table = next;
  }
  return 1;
}
