// Connections: a child's output slot joined to a named slot of an ancestor's
// model, the checks that keep values from running in circles, horizon copies
// that reach veks off the ancestor line, and the connect dialog's flow.
#include "kernel/model/ZoConnection.h"

#include "dialogs/authoring/ZoCommonDialogConnect.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoAnchorVek.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoPropagation.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/model/ZoOperation.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxMouse.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

#include <unordered_set>
#include <vector>


namespace {
bool hasConnection(ZoSimpleVek *vek) {
  char *slot = vek->get_slotname();
  return vek->get_parent() && slot && !CompareStringA(slot, ZO_NOTCONNECT);
}

// The type rule of the model's connect, tested before a connection is cut.
bool typesMatch(ZoSlot *output, ZoSlot *slot) {
  return slot->get_type() == ZO_COMMAND || output->get_type() == slot->get_type() || output->get_type() == -1;
}

// Steps from `from` up to `to` (0 when they are the same); -1 when `to` is
// not on the way up.
int levelsUp(ZoSimpleVek *from, ZoSimpleVek *to) {
  int n = 0;
  for (ZoSimpleVek *v = from; v; v = v->get_parent(), ++n)
    if (v == to) return n;
  return -1;
}
}  // namespace

// The datalink parent.

ZoSimpleVek *ZoSimpleVek::get_datalink_parent() {
  if (!impl->slot_name || CompareStringA(impl->slot_name, ZO_NOTCONNECT)) return nullptr;
  return find_datalink_parent();
}

ZoVekList *ZoSimpleVek::get_datalink_children(char *slotName) {
  if (!view || !model) return nullptr;
  ZoSlot *slot = model->get_slot(slotName);
  return slot ? slot->get_veks() : nullptr;
}

// Connect.

char ZoSimpleVek::connect(ZoSimpleVek *p, char *slotName) {
  if (!p || !slotName) return 0;
  if (CompareStringA(slotName, ZO_NOTCONNECT)) {
    set_slotname(const_cast<char *>(ZO_NOTCONNECT));
    return 0;
  }
  // A reader or copier rebuilds connections; values and tools follow later.
  const bool live = !(zodesk::currentMode() & (zodesk::kLoading | zodesk::kCopying));
  if (!isAncestor(p) || !pre_userhooks(ZOOP_CONNECT, slotName)) return 0;
  char *old = NewString(impl->slot_name);
  const std::int16_t oldLevel = impl->link_level;
  impl->link_level = static_cast<std::int16_t>(levelsUp(parent, p));
  const char joined = p->model ? p->model->connect_vek(this, slotName) : 0;
  // A refused connect must not move a connection the vek still has.
  if (!joined) impl->link_level = oldLevel;
  post_userhooks(ZOOP_CONNECT, old);
  FreeString(&old);
  p->operation_notification(this, ZOOP_CONNECT);
  if (!joined || !get_datalink_parent()) return 0;
  if (live) {
    update();
    TOOLSChangedConnect(this);
  }
  return 1;
}

// The output slot.

char ZoSimpleVek::set_output(char *name) {
  if (!name || !model || model->get_slotsize() == 0) return 0;
  int found = -1;
  for (unsigned i = 0; i < model->get_slotsize(); ++i)
    if (CompareStringA(model->get_slot_at(i)->get_name(), name)) {
      found = static_cast<int>(i);
      break;
    }
  if (found < 0) return 0;
  // Everything fed by the old output is cut, on one answer of the user.
  int answer = -1;
  auto agreed = [&] {
    if (answer < 0) answer = ZOConfirm(this, "ZoSimpleVek", 11) ? 1 : 0;
    return answer == 1;
  };
  if (hasConnection(this)) {
    if (!agreed()) return 0;
    disconnect();
  }
  if (ZoSimpleVek *icon = impl->icon; icon && hasConnection(icon)) {
    if (!agreed()) return 0;
    icon->disconnect();
  }
  {
    ZoVekWalk dependents(model->get_dependents());
    for (std::size_t k = 0; k < dependents.size(); ++k) {
      ZoSimpleVek *d = dependents[k];
      if (d->impl->horizon_vek != this) continue;
      if (!agreed()) return 0;
      d->destroy();
    }
  }
  impl->output_index = found;
  TOOLSChangedOutput(this);
  return 1;
}

// The loop check.

char ZoSimpleVek::checkConnectLoop(ZoSimpleVek *p, char *slotName) { return check_connect_loop(p, slotName, 1); }

char ZoSimpleVek::check_connect_loop(ZoSimpleVek *p, char *slotName, char notify) {
  ZoSimpleVek *self = impl->horizon_vek ? impl->horizon_vek : this;
  if (!get_output() || !self || !p) return 0;
  auto loop = [&](const char *section, int n) {
    if (notify == 1) ZONotice(section, n);
    return char(1);
  };
  ZoSlot *ownOutput = self->get_output();
  // The vek would feed its own model's output.
  if (self->model == p->model && ownOutput && CompareStringA(ownOutput->get_name(), slotName))
    return loop("ZoSimpleVek", 4);
  // A vek of the same model already feeds that slot.
  if (ZoSlot *target = p->model ? p->model->get_slot(slotName) : nullptr) {
    ZoVekWalk connected(target->get_veks());
    for (std::size_t k = 0; k < connected.size(); ++k) {
      ZoSimpleVek *c = connected[k];
      const bool same = c->model == self->model || (c->impl->horizon_vek && c->impl->horizon_vek->model == self->model);
      if (!same) continue;
      ZoSimpleVek *d = c->get_datalink_parent();
      if (!d) return 0;
      if (d == p) return loop("ZoSimpleModel", 2);
    }
  }
  // The partner is fed by this vek's output and the slot is its own output.
  if (ownOutput) {
    ZoSlot *partnerOutput = p->get_output();
    if (partnerOutput && CompareStringA(partnerOutput->get_name(), slotName)) {
      ZoVekWalk fed(ownOutput->get_veks());
      for (std::size_t k = 0; k < fed.size(); ++k)
        if (fed[k] == p || fed[k]->impl->horizon_vek == p) return loop("ZoSimpleVek", 4);
    }
  }
  if (checkConnectLoop(p, 3)) return loop("ZoSimpleVek", 4);
  return 0;
}

char ZoSimpleVek::checkConnectLoop(ZoSimpleVek *x, int kind) {
  if (!x) return 0;
  if (kind == 2) return x->model == model || (impl->horizon_vek && impl->horizon_vek->model == x->model);
  if (kind != 3 || !x->model) return 0;
  // Follows the outputs upwards from x: reaching this vek's model closes a
  // loop. Shared models can close circles of their own, and chains of them
  // can be long: each model is looked at once, from a list of work.
  std::vector<ZoSimpleModel *> pending{x->model};
  std::unordered_set<ZoSimpleModel *> seen{x->model};
  auto follow = [&](ZoSimpleVek *fed) {
    if (!fed || !hasConnection(fed)) return true;
    ZoSimpleVek *d = fed->get_datalink_parent();
    if (!d) return false;
    if (d->model && seen.insert(d->model).second) pending.push_back(d->model);
    return true;
  };
  while (!pending.empty()) {
    ZoSimpleModel *m = pending.back();
    pending.pop_back();
    ZoVekWalk dependents(m->get_dependents());
    for (ZoSimpleVek *n : dependents) {
      if (n->model == model) return 1;
      // A partner that has gone ends the look at this model.
      if (!follow(n) || !follow(n->impl->icon)) break;
    }
  }
  return 0;
}

// Autoconnect settings.

char ZoSimpleVek::set_autoconnect(char *vekName, char *ownName, char *slotName) {
  if (impl->protect_autoconnect || !slotName) return 0;
  SetNewString(&impl->autoconnect_vek_name, vekName);
  SetNewString(&impl->autoconnect_own_name, ownName);
  SetNewString(&impl->autoconnect_slot_name, slotName);
  return 1;
}

char *ZoSimpleVek::get_autoconnect_vek_name() const { return impl->autoconnect_vek_name; }
char *ZoSimpleVek::get_autoconnect_own_name() const { return impl->autoconnect_own_name; }
char *ZoSimpleVek::get_autoconnect_slotname() const { return impl->autoconnect_slot_name; }
void ZoSimpleVek::set_protect_autoconnect(char on) { impl->protect_autoconnect = on; }
char ZoSimpleVek::get_protect_autoconnect() const { return impl->protect_autoconnect; }

// Horizon copies and relations.

ZoSimpleVek *ZoSimpleVek::create_horizon_vek() {
  ZoSimpleVek *copy = single_copy();
  if (!copy) return nullptr;
  copy->set_model(model);
  copy->impl->horizon_vek = this;
  return copy;
}

char ZoSimpleVek::isRelated(ZoSimpleVek *other, char *slotName) {
  ZoSlot *slot = model ? model->get_slot(slotName) : nullptr;
  if (!slot || !other) return 0;
  auto resolve = [](ZoSimpleVek *v) -> ZoSimpleVek * {
    if (ZoSimpleVek *stood = represented_vek(v)) return stood;
    return v->impl->horizon_vek ? v->impl->horizon_vek : v;
  };
  ZoSimpleVek *o = resolve(other);
  if (!o || !o->get_output()) return 0;
  if (o->model == model) return 1;
  ZoVekWalk connected(slot->get_veks());
  for (std::size_t k = 0; k < connected.size(); ++k) {
    ZoSimpleVek *c = resolve(connected[k]);
    if (c && c->model == o->model) return 1;
  }
  return 0;
}

// The connect dialog's flow.

char ZoSimpleVek::connect_by_dialog(ZoSimpleVek *target, int x, int y, ZoSimpleVek *vek, char autoconnect,
                                    int mode) {
  ZoSimpleVek *t = target ? target : this;
  if (!vek || !vek->get_output() || (mode != 0 && mode != 1)) return 0;
  const bool horizon = mode == 1;

  // The vek's own entry in the slot it feeds would count as a loop against
  // a reconnect to that slot; it is kept out while the checks run.
  ZoSlot *fedSlot = nullptr;
  int fedIndex = -1;
  auto keepOut = [&] {
    ZoSimpleVek *d = hasConnection(vek) ? vek->get_datalink_parent() : nullptr;
    fedSlot = d && d->model ? d->model->get_slot(vek->impl->slot_name) : nullptr;
    fedIndex = fedSlot ? fedSlot->get_veks()->index(vek) : -1;
    if (fedIndex >= 0) fedSlot->get_veks()->remove(vek);
  };
  auto putBack = [&] {
    if (fedIndex < 0) return;
    ZoVekList *veks = fedSlot->get_veks();
    if (fedIndex == 0) veks->cons(vek);
    else veks->insert(vek, veks->at(fedIndex - 1));
    fedIndex = -1;
  };
  auto loops = [&](ZoSimpleVek *checker, ZoSimpleVek *partner, char *slotName) {
    keepOut();
    const char found = checker->checkConnectLoop(partner, slotName);
    putBack();
    return found != 0;
  };

  char *slotName = nullptr;
  int level = -1;

  // Autoconnect: the recorded partner among the ancestors, without asking.
  if (zodesk::pasteMode() == 3 && (horizon || autoconnect)) {
    ZoSimpleVek *owner = horizon ? vek->impl->horizon_vek : vek;
    char *wantSlot = owner ? owner->impl->autoconnect_slot_name : nullptr;
    if (wantSlot) {
      char *wantVek = owner->impl->autoconnect_vek_name, *wantOwn = owner->impl->autoconnect_own_name;
      int count = 0;
      for (ZoSimpleVek *a = t; a; a = a->parent, ++count) {
        const bool qualifies = (!wantVek || CompareStringA(a->get_vek_name(), wantVek)) &&
                               (!wantOwn || CompareStringA(a->get_own_name(), wantOwn)) && a->model &&
                               a->model->get_slot(wantSlot);
        if (qualifies) {
          if (!loops(owner, a, wantSlot)) {
            slotName = NewString(wantSlot);
            if (!horizon) level = count;
          }
          break;
        }
        if (horizon) break;
      }
    }
  }

  if (!slotName) {
    auto *dialog = new ZoCommonDialogConnect(vek, horizon ? 0 : 1);
    if (dialog->Popup(NxGWrap::GetBaseWindowHandle())) {
      ZoSlot *chosen = dialog->GetConnectToSlot();
      ZoSimpleVek *partner = dialog->GetConnectToVek();
      const int count = chosen && partner ? levelsUp(t, partner) : -1;
      // Refusals are found before the old connection is cut, so that they
      // leave it as it was.
      if (count >= 0 && !typesMatch(vek->get_output(), chosen)) {
        ZONotice("ZoSimpleModel", 1);
      } else if (count >= 0) {
        if (!loops(vek, partner, chosen->get_name())) {
          if (hasConnection(vek)) vek->disconnect();
          level = count;
          vek->set_propagation_control(dialog->GetPropagationFlag());
          slotName = NewString(chosen->get_name());
        }
      }
    } else {
      const bool notConnect = dialog->GetIsNotConnect() != 0;
      if (horizon) {
        // Destroyed below.
      } else if (!autoconnect) {
        if (notConnect) {
          if (hasConnection(vek)) vek->disconnect();
          vek->set_slotname(const_cast<char *>(ZO_NOTCONNECT));
          TOOLSChangedConnect(t);
        }
      } else {
        if (!notConnect) {
          // Back onto the desk top where the vek's view is.
          int px = x, py = y;
          if (vek->view) {
            px = vek->view->GetRegion()->X();
            py = vek->view->GetRegion()->Y();
          }
          vek->paste(nullptr, px, py);
        }
        vek->set_slotname(const_cast<char *>(ZO_NOTCONNECT));
        TOOLSChangedConnect(t);
      }
    }
    delete dialog;
    // A hidden horizon copy that connects nowhere must not stay behind as a
    // dependent of the model.
    if (!slotName && horizon) vek->destroy();
  }
  if (!slotName) return 0;

  char done = 0;
  if (horizon) {
    done = vek->connect(t, slotName);
    if (!done) vek->destroy();
  } else {
    ZoSimpleVek *partner = vek->parent;
    for (int i = 0; partner && i < level; ++i) partner = partner->parent;
    // An autoconnect reaches here with the vek's old connection in place;
    // the vek may feed one slot only.
    if (hasConnection(vek)) vek->disconnect();
    done = partner && !hasConnection(vek) ? vek->connect(partner, slotName) : 0;
    if (done && !vek->impl->protect_autoconnect && !CompareStringA(vek->impl->slot_name, ZO_NOTCONNECT))
      vek->set_autoconnect(const_cast<char *>(partner->get_vek_name()), partner->get_own_name(), vek->impl->slot_name);
  }
  FreeString(&slotName);
  return done;
}

// Entries of the controller and the vek menu.

char ZoConnection::connect_by_dialog(ZoSimpleVek *target, int x, int y, ZoSimpleVek *vek, char autoconnect,
                                     int mode) {
  return target ? target->connect_by_dialog(target, x, y, vek, autoconnect, mode) : 0;
}

void ZoConnection::connect_after_drop(ZoSimpleVek *vek, int x, int y) {
  if (!vek || !vek->parent) return;
  const int desk = zodesk::pasteMode();
  if ((desk != 1 && desk != 3) || vek->get_paste_mode() != 1) return;
  ZoSimpleVek *p = vek->parent;
  if (p->isProtected(128)) {
    if (vek->get_output() && !zodesk::isRuntime()) ZONotice("ZoSimpleVek", 15);
    return;
  }
  for (ZoSimpleVek *a = p; a; a = a->parent)
    if (a->model && a->model->get_slotsize()) {
      p->connect_by_dialog(p, x, y, vek, 1, 0);
      return;
    }
}

void ZoConnection::connect_to_target(ZoSimpleVek *vek, ZoSimpleVek *target) {
  if (!vek) return;
  if (!vek->model || vek->model->get_slotsize() == 0) {
    ZONotice("ZoSimpleVek", 2);
    return;
  }
  if (!target || target == vek) return;
  const char *kind = target->get_class_name();
  if (CompareStringA(kind, "ZoAnchorVek") || CompareStringA(kind, "ZoSysAnchorVek")) {
    ZONotice("ZoSimpleVek", 18);
    return;
  }
  if (CompareStringA(kind, "ZoIconVek") || CompareStringA(kind, "ZoDynamicLoadVek")) {
    ZONotice("ZoSimpleVek", 19);
    return;
  }
  if (!target->model || target->model->get_slotsize() == 0) {
    ZONotice("ZoSimpleVek", 7);
    return;
  }
  if (target->isProtected(128)) {
    ZONotice("ZoSimpleVek", 15);
    return;
  }
  ZoSimpleVek *copy = vek->create_horizon_vek();
  if (!copy) return;
  copy->hide();
  copy->paste(target, 0, 0);
  copy->set_slotname(const_cast<char *>(ZO_NOTCONNECT));
  target->connect_by_dialog(target, 0, 0, copy, 1, 1);
  TOOLSChangedLine(vek);
}

void ZoConnection::delete_horizon_copies(ZoSimpleVek *vek) {
  if (!vek || !vek->model) return;
  ZoVekWalk dependents(vek->model->get_dependents());
  bool any = false;
  for (std::size_t k = 0; k < dependents.size() && !any; ++k) any = dependents[k]->impl->horizon_vek != nullptr;
  if (!any) return;
  if (zodesk::unconnectMsgMode() && !ZOConfirm(vek, "ZoSimpleVek", 12)) return;
  for (std::size_t k = 0; k < dependents.size(); ++k)
    if (dependents[k]->impl->horizon_vek == vek) dependents[k]->destroy();
  TOOLSChangedLine(vek);
}

// The rubber line and the menu commands.

namespace {
// 0 waiting for the press that ends the line, 1 pressed, 2 released.
int lineState = 0;

// While the line follows the pointer no vek sees the mouse.
int rubberLineFilter(pf::Message *m) {
  const unsigned k = m->message;
  if (k < pf::msg::MouseFirst || k > pf::msg::MouseWheel) return 1;
  if (k == pf::msg::LButtonDown && lineState == 0) lineState = 1;
  else if (k == pf::msg::LButtonUp && lineState == 1) lineState = 2;
  return 0;
}
}  // namespace

ZoSimpleVek *ZoConnection::rubber_line_target(ZoSimpleVek *vek) {
  NxBaseWindow *base = NxGWrap::GetBaseWindow();
  if (!base || !vek || !vek->view) return nullptr;
  NxRectangle *r = vek->view->GetRegion();
  const int cx = r->X() + int(r->Width() / 2), cy = r->Y() + int(r->Height() / 2);
  NxGraphicContext invert;
  invert.SetDrawMode(NXDRAWMODE_INVERT);
  NxMouse mouse;
  NxPoint p = mouse.GetMouseCursorXY(base);
  int ex = p.X(), ey = p.Y();
  auto line = [&] {
    NxDraw draw(base, &invert);
    draw.DrawLine(cx, cy, ex, ey);
  };
  line();
  const pf::MessageFilter saved = pf::messageFilter();
  lineState = 0;
  pf::setMessageFilter(rubberLineFilter);
  while (lineState == 0 && NxGWrap::GetBaseWindow() == base) {
    pf::waitForMessages();
    NxPoint q = mouse.GetMouseCursorXY(base);
    if (q.X() == ex && q.Y() == ey) continue;
    line();
    ex = q.X(), ey = q.Y();
    line();
  }
  if (NxGWrap::GetBaseWindow() != base) {
    pf::setMessageFilter(saved);
    return nullptr;
  }
  line();
  // The release of the press belongs to the line too.
  while (lineState == 1 && mouse.IsButtonPressed(1)) pf::waitForMessages();
  pf::setMessageFilter(saved);
  return vek->vek_at_point(ex, ey, nullptr);
}

char ZoConnection::menu_command(ZoSimpleVek *vek, int command) {
  if (!vek) return 0;
  switch (command) {
    case 41:
      if (vek->get_groupDepth() && vek->parent) return vek->parent->menu_action(41);
      if (vek->parent) vek->parent->connect_by_dialog(vek->parent, 0, 0, vek, 0, 0);
      return 1;
    case 42: vek->disconnect(); return 1;
    case 43: {
      if (!vek->model || vek->model->get_slotsize() == 0) {
        ZONotice("ZoSimpleVek", 2);
        return 1;
      }
      if (ZoSimpleVek *target = rubber_line_target(vek)) connect_to_target(vek, target);
      return 1;
    }
    case 44: delete_horizon_copies(vek); return 1;
    case 45: {
      ZoSimpleVek *t = vek->parent ? vek->parent : vek;
      t->connect_by_dialog(t, 0, 0, vek, 0, 2);
      return 1;
    }
    default: return 0;
  }
}

char ZoSimpleVek::make_anchor(const char *className) {
  ZoDeskTop *desk = zodesk::get();
  ZoClassManager *classes = desk ? desk->get_classmanager() : nullptr;
  ZoClass *cls = classes ? classes->ClassAt(className, ZO_VEKCLASS) : nullptr;
  auto *made = cls ? static_cast<ZoSimpleVek *>(cls->CreateInstance()) : nullptr;
  auto *anchor = dynamic_cast<ZoIconVek *>(made);
  if (!anchor) {
    delete made;
    return 0;
  }
  if (!create_placed(anchor, 35, 35)) return 0;
  if (auto *sys = dynamic_cast<ZoSysAnchorVek *>(anchor)) sys->set_target_vek(this);
  else if (auto *plain = dynamic_cast<ZoAnchorVek *>(anchor)) plain->set_target(this);
  anchor->show();
  return 1;
}

// Propagation control and the loop setting.

char ZoSimpleVek::loop_handler() { return ZoNoLoopCheck(); }

char ZoSimpleVek::set_propagation_control(char flags) {
  ZoSimpleVek *partner = represented_vek(this);
  ZoSimpleVek *hooks = partner ? partner : this;
  char old = static_cast<char>(impl->propagation_flags);
  hooks->pre_userhooks(ZOOP_PROPAGATIONCONTROL, &old);
  impl->propagation_flags = static_cast<unsigned char>(flags);
  ZoSimpleVek *icon = partner ? nullptr : static_cast<ZoSimpleVek *>(impl->icon);
  if (partner) partner->impl->propagation_flags = static_cast<unsigned char>(flags);
  else if (icon) icon->impl->propagation_flags = static_cast<unsigned char>(flags);
  hooks->post_userhooks(ZOOP_PROPAGATIONCONTROL, &flags);
  if (!parent) return 1;
  parent->operation_notification(this, ZOOP_PROPAGATIONCONTROL);
  if (partner && partner->parent) partner->parent->operation_notification(partner, ZOOP_PROPAGATIONCONTROL);
  else if (!partner && icon && icon->parent) icon->parent->operation_notification(icon, ZOOP_PROPAGATIONCONTROL);
  return 1;
}
