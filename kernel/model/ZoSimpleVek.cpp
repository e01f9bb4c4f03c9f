#include "kernel/model/ZoSimpleVek.h"

#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoIdentify.h"
#include "kernel/model/ZoObserver.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleModelImpl.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"


namespace {
// A vek's id is a 32-bit number unique among the veks of the process (an
// address would not fit in 32 bits).
ULONG nextVekId() {
  static ULONG last = 0;
  if (++last == 0) ++last;
  return last;
}

enum : unsigned char {
  kSendSet = 0x01,
  kAcceptSet = 0x02,
  kLetUpdate = 0x04,
  kTakeUpdate = 0x08,
  kAskGimme = 0x10,
  kAnswerGimme = 0x20,
};
}  // namespace

ZoSimpleVekImpl::ZoSimpleVekImpl(ZoSimpleVek *vek) : owner(vek) {}

ZoSimpleVek::ZoSimpleVek()
    : impl(new ZoSimpleVekImpl(this)),
      model(nullptr),
      controller(nullptr),
      view(nullptr),
      parent(nullptr),
      children(new ZoVekList) {
  impl->identify = new ZoIdentify(nextVekId());
  impl->owned_veks = new ZoVekList;
}

ZoSimpleVek::~ZoSimpleVek() {
  // A vek deleted without its final freeing (one that was never created)
  // must not leak its state.
  free_state();
}

void ZoSimpleVek::free_state() {
  if (!impl) return;
  delete impl->file_identify;
  delete impl->dl_identify;
  delete impl->identify;
  FreeString(&impl->own_name);
  FreeString(&impl->slot_name);
  FreeString(&impl->load_path);
  FreeString(&impl->memo);
  FreeString(&impl->autoconnect_vek_name);
  FreeString(&impl->autoconnect_own_name);
  FreeString(&impl->autoconnect_slot_name);
  delete impl->relation_group;
  delete impl->owned_veks;
  delete impl;
  impl = nullptr;
  delete children;
  children = nullptr;
}

char ZoSimpleVek::loop_handler() { return 0; }
void ZoSimpleVek::update_view() {}
void ZoSimpleVek::update_view(int) {}

char ZoSimpleVek::update_criterion(void *newValue, void *currentValue, int type) {
  return !EqualValueOrdered(newValue, currentValue, type);
}

char ZoSimpleVek::pre_userhooks(ZOOPERATIONTYPE, void *) { return 1; }
char ZoSimpleVek::post_userhooks(ZOOPERATIONTYPE, void *) { return 1; }

void ZoSimpleVek::set(char *slotName, void *value) {
  if (isDeleteHide() || !(impl->propagation_flags & kAcceptSet) || !model) return;
  const int i = model->get_slot_index(slotName);
  if (i < 0) return;
  const bool command = model->get_slot_at(static_cast<unsigned>(i))->get_type() == ZO_COMMAND;
  if (!value && !command) return;
  model->set_slot_at(static_cast<unsigned>(i), value);
  if (!command) return;
  // A command setter broadcasts no value, so the command passes straight up.
  ZoVekList *dependents = model->get_dependents();
  for (ZoVekNode *n = ZoVekListWalk::first(dependents); n;) {
    ZoSimpleVek *d = n->vek;
    n = n->next;
    if (d->impl->output_index == i) d->propagation();
  }
}

void *ZoSimpleVek::gimme(char *slotName) {
  if (!(impl->propagation_flags & kAnswerGimme) || !model) return nullptr;
  ZoSlot *slot = model->get_slot(slotName);
  return slot ? slot->get_value() : nullptr;
}

void ZoSimpleVek::update() {
  if (isDeleteHide() || !(impl->propagation_flags & kTakeUpdate)) return;
  ZoSimpleVek *p = impl->link_level == 0 ? parent : find_datalink_parent();
  if (!p) {
    impl->link_level = 0;
    return;
  }
  if (!(p->impl->propagation_flags & kLetUpdate)) return;
  void *value = impl->propagation_flags & kAskGimme ? p->gimme(impl->slot_name) : nullptr;
  ZoSlot *output = get_output();
  if (!output || (output->get_type() != ZO_COMMAND && !value)) return;
  if (!update_criterion(value, output->get_value(), output->get_type())) return;
  impl->propagating = 1;
  set_output_value(value);
  impl->propagating = 0;
}

void ZoSimpleVek::propagation() {
  if (impl->icon) impl->icon->propagation();
  if (!impl->slot_name || CompareStringA(impl->slot_name, ZO_NOTCONNECT)) return;
  if (impl->propagating) {
    // The output just changed because of an update from the parent.
    impl->propagating = 0;
    return;
  }
  impl->propagating = 1;
  if (parent && (impl->propagation_flags & kSendSet)) {
    ZoSimpleVek *p = impl->link_level == 0 ? parent : find_datalink_parent();
    if (p) {
      ZoSlot *output = get_output();
      p->set(impl->slot_name, output ? output->get_value() : nullptr);
    }
  }
  impl->propagating = 0;
}

void ZoSimpleVek::start_propagation() {
  if (model) model->update_slot(static_cast<unsigned>(impl->output_index));
}

ZoSimpleVek *ZoSimpleVek::find_datalink_parent() {
  ZoSimpleVek *p = parent;
  for (int level = impl->link_level; p && level > 0; --level) p = p->parent;
  if (p) return p;
  impl->link_level = 0;
  set_slotname(const_cast<char *>(ZO_NOTCONNECT));
  return nullptr;
}

const char *ZoSimpleVek::get_class_name() { return "ZoSimpleVek"; }
char ZoSimpleVek::set_foreground(NxColor *) { return 0; }
char ZoSimpleVek::set_background(NxColor *) { return 0; }
char ZoSimpleVek::set_font(NxFont *) { return 0; }

char ZoSimpleVek::set_model(ZoSimpleModel *m) {
  if (!m) return 0;
  // Slots are made once per model, not again for a vek that shares it.
  if (m->get_dependents()->length() == 0) m->init_slots();
  model = m;
  if (m->get_dependents()->index(this) < 0) m->get_dependents()->append(this);
  return 1;
}

char ZoSimpleVek::disconnect() {
  if (!parent || !impl->slot_name || CompareStringA(impl->slot_name, ZO_NOTCONNECT)) return 0;
  ZoSimpleVek *d = find_datalink_parent();
  if (!d) return 0;
  if (!pre_userhooks(ZOOP_DISCONNECT, impl->slot_name)) return 0;
  impl->link_level = 0;
  if (d->model) d->model->disconnect_vek(this, impl->slot_name);
  set_slotname(const_cast<char *>(ZO_NOTCONNECT));
  post_userhooks(ZOOP_DISCONNECT, const_cast<char *>(ZO_NOTCONNECT));
  parent->operation_notification(this, ZOOP_DISCONNECT);
  if (impl->horizon_vek) destroy();
  TOOLSChangedConnect(this);
  return 1;
}

ZoSlot *ZoSimpleVek::get_output() {
  if (!model || impl->output_index < 0) return nullptr;
  return model->get_slot_at(static_cast<unsigned>(impl->output_index));
}

char ZoSimpleVek::set_output_value(void *value) {
  if (!get_output()) return 0;
  return model->set_slot_at(static_cast<unsigned>(impl->output_index), value);
}

void ZoSimpleVek::operation_notification(ZoSimpleVek *child, ZOOPERATIONTYPE code) {
  if (parent) parent->operation_notification(child, code);
}

ZoIconVek *ZoSimpleVek::get_icon() const { return impl->icon; }
ZoSimpleVek *ZoSimpleVek::get_horizon_vek() const { return impl->horizon_vek; }
ZoVekView *ZoSimpleVek::get_real_view() const { return impl->horizon_vek ? nullptr : view; }
char *ZoSimpleVek::get_slotname() const { return impl->slot_name; }

char ZoSimpleVek::set_slotname(char *name) {
  if (!CompareStringA(name, impl->slot_name)) SetNewString(&impl->slot_name, name);
  return 1;
}

char ZoSimpleVek::isDeleteHide() {
  if (ZoSimpleVek *stood = represented_vek(this)) return stood->impl->delete_mark != 0;
  if (impl->horizon_vek && impl->delete_mark == 0) return impl->horizon_vek->impl->delete_mark != 0;
  return impl->delete_mark != 0;
}

char ZoSimpleVek::isSelected() const { return impl->selected; }
char ZoSimpleVek::get_propagation_control() const { return static_cast<char>(impl->propagation_flags); }
char &ZoSimpleVek::propagation_control() { return reinterpret_cast<char &>(impl->propagation_flags); }

ULONG ZoSimpleVek::GetCreateVekID() const {
  const ZoIdentify *id = impl ? impl->identify : nullptr;
  if (!id) return 0;
  return ((id->GetVekID() & 0xFFFFu) << 16) | (id->GetTimeStamp() & 0xFFFFu);
}

namespace {
// The children a tree walk continues into below a vek.
ZoVekList *walkChildren(ZoSimpleVek *v) {
  if (CompareStringA(v->get_class_name(), "ZoIconVek") || CompareStringA(v->get_class_name(), "ZoDynamicLoadVek")) {
    ZoSimpleVek *stood = static_cast<ZoIconVek *>(v)->get_vek();
    return stood ? stood->get_children() : nullptr;
  }
  return v->get_children();
}

// Pre-order numbering: stops at the target vek or at the target index.
ZoSimpleVek *numberWalk(ZoSimpleVek *v, ZoSimpleVek *targetVek, int targetIndex, int &counter) {
  if (v == targetVek || counter == targetIndex) return v;
  ++counter;
  for (ZoVekNode *n = ZoVekListWalk::first(walkChildren(v)); n; n = n->next)
    if (ZoSimpleVek *found = numberWalk(n->vek, targetVek, targetIndex, counter)) return found;
  return nullptr;
}
}  // namespace

int ZoSimpleVek::GetID(ZoSimpleVek *root, ZoSimpleVek *vek) {
  if (!root || !vek) return -1;
  int counter = 0;
  return numberWalk(root, vek, -1, counter) ? counter : -1;
}

ZoSimpleVek *ZoSimpleVek::GetVek(ZoSimpleVek *root, int index) {
  if (!root || index < 0) return nullptr;
  int counter = 0;
  return numberWalk(root, nullptr, index, counter);
}

// Virtual slots.

char ZoSimpleVek::SetVirtualSlots(ZoInterfaceNode *list) {
  if (impl->virtual_slots || impl->virtual_backgrounds || impl->virtual_foregrounds || impl->virtual_fonts)
    return 0;
  ZoWatchNode **slotTail = &impl->virtual_slots;
  ZoVirtualNode **backTail = &impl->virtual_backgrounds;
  ZoVirtualNode **foreTail = &impl->virtual_foregrounds;
  ZoVirtualNode **fontTail = &impl->virtual_fonts;
  for (ZoInterfaceNode *node = list; node; node = node->next) {
    ZoSimpleVek *member = GetVek(this, node->index);
    if (!member) continue;
    if (node->kind < -3) continue;
    if (node->kind < 0) {
      ZoVirtualNode ***tail = node->kind == -3 ? &fontTail : node->kind == -2 ? &foreTail : &backTail;
      **tail = new ZoVirtualNode{member, nullptr};
      *tail = &(**tail)->next;
      continue;
    }
    ZoSlot *slot = member->model ? member->model->get_slot_at(static_cast<unsigned>(node->kind)) : nullptr;
    if (!slot) continue;
    *slotTail = new ZoWatchNode{member, slot->get_name(), NewString(node->name), nullptr};
    slotTail = &(*slotTail)->next;
  }
  for (ZoWatchNode *w = impl->virtual_slots; w; w = w->next) {
    w->vek->impl->virtual_slots = impl->virtual_slots;
    w->vek->model->impl->watch = impl->virtual_slots;
    if (impl->observer) w->vek->attach(impl->observer);
  }
  return 1;
}

namespace {
void freeVirtualNodes(ZoVirtualNode *&head) {
  while (head) {
    ZoVirtualNode *next = head->next;
    delete head;
    head = next;
  }
}
}  // namespace

void ZoSimpleVek::DeleteVirtualSlots() {
  impl->observer = nullptr;
  ZoWatchNode *head = impl->virtual_slots;
  // Members and their models must not keep a reference to the freed list.
  for (ZoWatchNode *w = head; w; w = w->next) {
    if (w->vek->impl && w->vek->impl->virtual_slots == head) w->vek->impl->virtual_slots = nullptr;
    if (w->vek->model && w->vek->model->impl->watch == head) w->vek->model->impl->watch = nullptr;
  }
  while (head) {
    ZoWatchNode *next = head->next;
    FreeString(&head->name);
    delete head;
    head = next;
  }
  impl->virtual_slots = nullptr;
  freeVirtualNodes(impl->virtual_backgrounds);
  freeVirtualNodes(impl->virtual_foregrounds);
  freeVirtualNodes(impl->virtual_fonts);
}

namespace {
ZoWatchNode *findVirtual(ZoWatchNode *list, const char *name) {
  for (ZoWatchNode *w = list; w; w = w->next)
    if (CompareStringA(w->name, name)) return w;
  return nullptr;
}
}  // namespace

void ZoSimpleVek::virtual_set(char *name, void *value) {
  if (!impl->virtual_slots) {
    set(name, value);
    return;
  }
  if (ZoWatchNode *w = findVirtual(impl->virtual_slots, name)) w->vek->set(w->slot, value);
}

void *ZoSimpleVek::virtual_get_value(char *name) {
  if (!impl->virtual_slots) return model ? model->get_value(name) : nullptr;
  ZoWatchNode *w = findVirtual(impl->virtual_slots, name);
  return w && w->vek->model ? w->vek->model->get_value(w->slot) : nullptr;
}

int ZoSimpleVek::virtual_get_type(char *name) {
  ZoSlot *slot = nullptr;
  if (!impl->virtual_slots) {
    slot = model ? model->get_slot(name) : nullptr;
  } else if (ZoWatchNode *w = findVirtual(impl->virtual_slots, name)) {
    slot = w->vek->model ? w->vek->model->get_slot(w->slot) : nullptr;
  }
  return slot ? slot->get_type() : 0;
}

void ZoSimpleVek::virtual_set_background(NxColor *color) {
  if (!impl->virtual_backgrounds) set_background(color);
  for (ZoVirtualNode *n = impl->virtual_backgrounds; n; n = n->next) n->vek->set_background(color);
}

void ZoSimpleVek::virtual_set_foreground(NxColor *color) {
  if (!impl->virtual_foregrounds) set_foreground(color);
  for (ZoVirtualNode *n = impl->virtual_foregrounds; n; n = n->next) n->vek->set_foreground(color);
}

void ZoSimpleVek::virtual_set_font(NxFont *font) {
  if (!impl->virtual_fonts) set_font(font);
  for (ZoVirtualNode *n = impl->virtual_fonts; n; n = n->next) n->vek->set_font(font);
}

char ZoSimpleVek::attach(ZoObserver *observer) {
  if (impl->observer) return 0;
  impl->observer = observer;
  if (model) model->impl->observer = observer;
  return 1;
}

char ZoSimpleVek::detach(ZoObserver *observer) {
  if (!observer || impl->observer != observer) return 0;
  impl->observer = nullptr;
  return 1;
}
