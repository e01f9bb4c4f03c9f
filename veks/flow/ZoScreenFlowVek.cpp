/*
 * Lets a user build and run a flow of screens joined by conditions. The controller turns drops,
 * joins and dragged rectangles into new-slot requests on the model, and the vek does its own part
 * in update_view, whose number picks the action. What the controller knows reaches make_child
 * through drop_rect and new_pair, which must be set before the model is asked for a slot. Values
 * to be written come back from the state list as dictionaries, and send_slot_values stores them in
 * the model and frees them. After a load or copy the state list is filled by rebuild_state_list,
 * and only then can the start screen be set.
 */
#include "veks/flow/ZoScreenFlowVek.h"

#include "desktop/DesktopGlobals.h"
#include "desktop/StatusBar.h"
#include "desktop/ZoOleDrop.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "platform/outside/Zocommons/ZoPictureHelp.h"
#include "platform/outside/Zocommons/ZoSaveHelp.h"
#include "script/engine/ZoVekLibrary.h"
#include "veks/flow/ZoFlowMessages.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxGraphicContext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {
char *N(const char *s) { return const_cast<char *>(s); }
constexpr const char *kVekTable = "ZoScreenFlowVek";

// The candidate is compared by address and is not dereferenced here, so a raw pointer taken from a
// message or from client data can be tested before anything is called on it. A null flow or
// candidate gives false.
bool isChild(ZoSimpleVek *flow, ZoSimpleVek *candidate) {
  if (!flow || !candidate) return false;
  for (ZoVekNode *n = ZoVekListWalk::first(flow->get_children()); n; n = n->next)
    if (n->vek == candidate) return true;
  return false;
}

// Returns the text stored under a key, or null if the dictionary, the entry or its value is absent
// or the entry is not a string. The value holds a pointer to the char pointer, hence the double
// indirection. The text still belongs to the dictionary, so callers copy it when they need it
// longer.
const char *textAt(ZoDictionary *d, const char *key) {
  ZoDictionaryValue *v = d ? d->at(key) : nullptr;
  if (!v || v->get_type() != ZO_STRING || !v->get_value()) return nullptr;
  return *static_cast<char **>(v->get_value());
}
}  // namespace

// ---- controller ---------------------------------------------------------------------

ZoScreenFlowController::~ZoScreenFlowController() {
  delete anchor;
  delete band;
  delete drawn_band;
  delete band_gc;
}

// Rubber-banding needs an authoring view whose flow is not running: run states other than 1, such
// as paused (2), still permit it. All three viewport handlers ask this again, since the state can
// change between press and release.
bool ZoScreenFlowController::band_allowed() {
  auto *flow = static_cast<ZoScreenFlowVek *>(vek);
  return flow && !flow->is_runtime() && flow->flow_model() && flow->flow_model()->run_state != 1;
}

// The base handler runs first, whatever the event. After that the event is tried in turn as a
// window message for the flow's children, a join of two children, a query whether files may be
// dropped, and a dropped file. 1 means handled here and 0 means not for this flow.
char ZoScreenFlowController::event_handler(NxEvent *e) {
  ZoFlowBaseController::event_handler(e);
  auto *flow = static_cast<ZoScreenFlowVek *>(vek);
  if (!flow || !e) return 0;
  MSG *m = NxGetBasicEvent(e);
  if (m && (m->message == ZOFLOW_MSG_UPDATESCREEN || m->message == ZOFLOW_MSG_JUDGECONDITION ||
            m->message == ZOFLOW_MSG_CARRY)) {
    // wParam names the flow vek the message is meant for; a message meant for another flow is left
    // alone with 0.
    if (reinterpret_cast<ZoSimpleVek *>(m->wParam) != flow) return 0;
    auto *target = reinterpret_cast<ZoSimpleVek *>(m->lParam);
    // Only a child of this flow vek is told: the target is not touched before.
    if (target && isChild(flow, target) && target->get_view()) NxSendEvent(target->get_view(), m->message, flow);
    return 1;
  }
  const std::uint32_t type = e->GetEventType();
  if (!(type & NXEVENT_SENT)) return 0;
  const std::uint32_t bare = type & ~unsigned(NXEVENT_SENT);
  if (bare == ZOFLOW_EVENT_JOIN) {
    auto **pair = static_cast<ZoSimpleVek **>(e->GetClientData());
    // Both ends must be children of this flow. A bad pair is still reported as handled, but
    // creates nothing.
    if (!pair || !isChild(flow, pair[0]) || !isChild(flow, pair[1])) return 1;
    flow->pair_[0] = pair[0];
    flow->pair_[1] = pair[1];
    // new_pair is set just for the length of the request, because make_child places the condition
    // box between these two veks. It is reset afterwards so that a later condition cannot pick up
    // an old pair.
    flow->new_pair = flow->pair_;
    ZoScrStatList *states = flow->states();
    const char *a = pair[0]->get_slotname(), *b = pair[1]->get_slotname();
    if (states && states->can_connect(a, b)) {
      // The names are copied because a and b point at text held by the two veks, while the call
      // below changes the flow.
      std::string first = a, second = b;
      flow->flow_model()->new_condition_slot(first.c_str(), second.c_str());
    } else {
      ZONotice("ZoFlowVek", 2);
    }
    flow->new_pair = nullptr;
    return 1;
  }
  if (bare == ZO_EVENT_CANDROPFILES) {
    if (auto *accepted = static_cast<int *>(e->GetClientData())) *accepted = 1;
    return 1;
  }
  char *file = nullptr;
  if (!QueryDropFileName(e, file)) return 0;
  // A running flow takes no new screens. QueryDropFileName has already handed over the file name,
  // so it is freed on this path as well as at the end.
  if (flow->flow_model()->run_state == 1) {
    FreeString(&file);
    ZONotice("ZoFlowVek", 3);
    return 1;
  }
  auto *info = static_cast<ZOOLEDROPINFO *>(e->GetClientData());
  int x = info && info->hDrop ? info->hDrop->point.x : 0, y = info && info->hDrop ? info->hDrop->point.y : 0;
  unsigned sx = 0, sy = 0;
  if (ZoDeskTop *desk = TheDeskTop()) desk->GetScrollPosition(&sx, &sy);
  // The drop point is shifted by the desktop's scroll offset and given no size. make_child reads a
  // zero width or height as a request for the default 50 by 50 screen.
  NxRectangle r(x + int(sx), y + int(sy), 0, 0);
  flow->set_drop_rect(&r);
  // The new screen is looked up only after the slot request succeeds, and then gets the file name
  // as event data. The name is freed right after the send, so a receiver that keeps it needs its
  // own copy.
  if (flow->flow_model()->new_screen_slot())
    if (ZoScrStatEntry *s = flow->states() ? flow->states()->newest_screen() : nullptr)
      if (s->vek && s->vek->get_view()) NxSendEvent(s->vek->get_view(), ZOFLOW_EVENT_DROPFILE, file);
  FreeString(&file);
  return 1;
}

// The band is kept in the same coordinates as the views' inset regions, so the desktop's inset
// origin is subtracted before drawing. Nothing is drawn without a view, a desktop, a draw object
// and band_gc.
void ZoScreenFlowController::draw_band(NxRectangle *r) {
  ZoDeskTop *desk = vek && vek->get_view() ? vek->get_view()->GetDeskTop() : nullptr;
  NxDraw *draw = vek && vek->get_view() ? vek->get_view()->GetDraw() : nullptr;
  if (!desk || !draw || !band_gc || !r) return;
  draw->SetGraphicObject(desk, band_gc);
  NxRectangle *inset = desk->GetInsetRegion();
  draw->DrawRectangle(r->X() - inset->X(), r->Y() - inset->Y(), r->Width(), r->Height());
}

char ZoScreenFlowController::viewport_press(NxEvent *e) {
  if (!band_allowed()) return 1;
  ZoVekView *v = vek->get_view();
  NxRectangle *inset = v->GetInsetRegion();
  const int px = e->GetX(v), py = e->GetY(v);
  dragging = 1;
  // Holds the press position until release, when it becomes the distance moved.
  drag_delta = NxPoint(px, py);
  const int x = px + inset->X(), y = py + inset->Y();
  delete anchor;
  delete band;
  delete drawn_band;
  anchor = new NxPoint(x, y);
  band = new NxRectangle(x, y, 0, 0);
  // An X of -1000 marks that no band has been drawn yet. Motion and release test for it before
  // drawing the previous rectangle again.
  drawn_band = new NxRectangle(-1000, y, 0, 0);
  if (!band_gc) {
    band_gc = new NxGraphicContext;
    band_gc->SetDrawMode(static_cast<NXDRAWMODETYPE>(10));
  }
  return 1;
}

char ZoScreenFlowController::viewport_motion(NxEvent *e) {
  if (!band_allowed() || !dragging || !anchor || !band) return 1;
  ZoVekView *v = vek->get_view();
  NxRectangle *inset = v->GetInsetRegion();
  const int px = e->GetX(v), py = e->GetY(v);
  const int x = px + inset->X(), y = py + inset->Y();
  // The band grows from the anchor in any direction and is at least 10 wide and high. With the
  // anchor at x 100 and the pointer at 60, it starts at 60 and is 40 wide; with the pointer at 97,
  // it starts at 97 and is 10 wide.
  const int left = std::min(anchor->X(), x), top = std::min(anchor->Y(), y);
  band->SetRectangle(left, top, unsigned(std::max(10, std::abs(x - anchor->X()))),
                     unsigned(std::max(10, std::abs(y - anchor->Y()))));
  // The rectangle from the previous motion is drawn again first, with the same context and at the
  // same place, then the new one. drawn_band must therefore match exactly what was last put on the
  // screen.
  if (drawn_band->X() != -1000) draw_band(drawn_band);
  draw_band(band);
  drawn_band->SetRectangle(band->X(), band->Y(), band->Width(), band->Height());
  SetStatusSize(band->X(), band->Y(), int(band->Width()), int(band->Height()));
  unsigned sx = 0, sy = 0;
  if (ZoDeskTop *desk = v->GetDeskTop()) desk->GetScrollPosition(&sx, &sy);
  SetPointFirst(px + int(sx), py + int(sy), 0);
  return 1;
}

char ZoScreenFlowController::viewport_release(NxEvent *e) {
  if (!band_allowed() || !dragging) return 1;
  ZoVekView *v = vek->get_view();
  const int px = e->GetX(v), py = e->GetY(v);
  drag_delta = NxPoint(drag_delta.X() - px, drag_delta.Y() - py);
  dragging = 0;
  // The last band is drawn once more before its context goes away. Dropping band_gc here makes the
  // next press create a fresh one.
  if (band_gc) {
    if (drawn_band && drawn_band->X() != -1000) draw_band(drawn_band);
    delete band_gc;
    band_gc = nullptr;
  }
  auto *flow = static_cast<ZoScreenFlowVek *>(vek);
  // A click must not create a screen, so the pointer has to end more than 3 away from the press in
  // x or y. Pressing at (50,50) and releasing at (53,48) gives -3 and 2 and does nothing;
  // releasing at (54,50) gives -4 and creates a screen. At least one motion must also have drawn a
  // band.
  if (drawn_band && drawn_band->X() != -1000 && (std::abs(drag_delta.X()) > 3 || std::abs(drag_delta.Y()) > 3) &&
      drawn_band->Width() >= 10 && drawn_band->Height() >= 10) {
    flow->set_drop_rect(drawn_band);
    flow->flow_model()->new_screen_slot();
  }
  delete anchor;
  delete band;
  delete drawn_band;
  anchor = nullptr;
  band = drawn_band = nullptr;
  return 1;
}

// ---- the vek -----------------------------------------------------------------------------

ZoScreenFlowVek::ZoScreenFlowVek() : ZoFlowBaseVek(3, 1), line(std::make_unique<ZoFlowLine>(this)) {}

ZoScreenFlowVek::~ZoScreenFlowVek() {
  delete state_list;
  delete selected_items;
  delete drop_rect;
  delete line_color;
  FreeString(&loaded_start_name);
}

const char *ZoScreenFlowVek::get_class_name() { return "ZoScreenFlowVek"; }
const char *ZoScreenFlowVek::get_vek_name() {
  const char *name = GetZOMessage("vekname", 64);
  return name ? name : "";
}
ZoSimpleVek *ZoScreenFlowVek::basic_copy() { return new (std::nothrow) ZoScreenFlowVek; }
ZoSimpleModel *ZoScreenFlowVek::default_model() { return new (std::nothrow) ZoScreenFlowModel; }
ZoSimpleController *ZoScreenFlowVek::default_controller() { return new (std::nothrow) ZoScreenFlowController; }
NxColor *ZoScreenFlowVek::get_foreground() { return line_color; }
char ZoScreenFlowVek::set_background(NxColor *color) { return ZoFlowBaseVek::set_background(color); }

// Keeps its own copy, which is why the controller may pass a local rectangle or delete its band
// right afterwards. Null clears the pending rectangle. make_child uses it for one screen and then
// deletes it.
void ZoScreenFlowVek::set_drop_rect(NxRectangle *r) {
  delete drop_rect;
  drop_rect = r ? new (std::nothrow) NxRectangle(r->X(), r->Y(), r->Width(), r->Height()) : nullptr;
}

// Copies the RGB values into the vek's own colour rather than keeping the caller's object. If the
// values cannot be read, the present colour stays and 0 is returned.
char ZoScreenFlowVek::set_foreground(NxColor *color) {
  if (!color) return 0;
  unsigned short r = 0, g = 0, b = 0;
  if (!color->GetRGB(&r, &g, &b)) return 0;
  if (!line_color) line_color = new (std::nothrow) NxColor(r, g, b);
  else line_color->SetRGB(r, g, b);
  return line_color != nullptr;
}

char ZoScreenFlowVek::set_Gproperties(NxGraphicContext *gc) {
  if (gc && line_color) gc->SetForeground(line_color);
  return 1;
}

// Called again after a load and on copies, so an earlier request is cancelled before a new one is
// made. Without a real view it does nothing.
void ZoScreenFlowVek::default_events(bool on) {
  if (!view || !get_real_view()) return;
  NxCancelDefaultEvent(view);
  if (on) NxRequestDefaultEvent(view);
}

void ZoScreenFlowVek::protect() {
  if (set_protection(8, 0x8098000)) protect_protection(8, 0x8098000);
}

char ZoScreenFlowVek::initialize() { return ZoFlowBaseVek::initialize() && make_members(); }

// Runs from initialize and again from local_load, so each member is deleted before it is replaced.
// The state list and selection start empty and the line colour starts black, which local_save
// relies on when it leaves black out.
bool ZoScreenFlowVek::make_members() {
  delete state_list;
  state_list = new (std::nothrow) ZoScrStatList(this);
  delete selected_items;
  selected_items = new (std::nothrow) ZoVekList;
  if (!state_list || !selected_items) return false;
  set_output(N("currentVekName"));
  delete line_color;
  line_color = new (std::nothrow) NxColor(0, 0, 0);
  if (!line_color) return false;
  default_events(true);
  protect();
  return true;
}

char ZoScreenFlowVek::release() {
  delete state_list;
  // Pointers are nulled as they are deleted, because the destructor deletes the same members again
  // later.
  state_list = nullptr;
  line->clear();
  delete selected_items;
  selected_items = nullptr;
  delete drop_rect;
  drop_rect = nullptr;
  delete line_color;
  line_color = nullptr;
  FreeString(&loaded_start_name);
  if (view) NxCancelDefaultEvent(view);
  if (outer_view) NxCancelDefaultEvent(outer_view);
  return ZoFlowBaseVek::release();
}

ZoSimpleVek *ZoScreenFlowVek::single_copy() {
  auto *copy = static_cast<ZoScreenFlowVek *>(ZoFlowBaseVek::single_copy());
  if (!copy) return nullptr;
  if (line_color) {
    delete copy->line_color;
    copy->line_color = static_cast<NxColor *>(line_color->Copy());
  }
  copy->default_events(true);
  // The start screen travels as a name only, since the copy's state list has no entries yet. The
  // copied hook applies it once the list is rebuilt.
  if (state_list && state_list->start_name()) SetNewString(&copy->loaded_start_name, state_list->start_name());
  copy->protect();
  return copy;
}

void ZoScreenFlowVek::update_view(int n) {
  if (!get_real_view()) return;
  ZoScreenFlowModel *m = flow_model();
  if (!m) return;
  switch (n) {
    case 1: {
      // start_flow sets the run state to 1 before it knows whether the run can begin, so the
      // former state is put back when it fails.
      const int old = m->run_state;
      if (!start_flow(false)) m->run_state = old;
      break;
    }
    case 2:
      if (state_list) send_slot_values(state_list->pause_resume(true));
      break;
    case 3:
      m->run_state = 1;
      if (state_list) send_slot_values(state_list->pause_resume(false));
      break;
    case 4:
      // The most recently selected child is taken, and kind 1 limits the search to screens: with a
      // condition selected last, the start screen stays as it is.
      if (selected_items && selected_items->length() && state_list)
        if (ZoScrStatEntry *e = state_list->find_entry(selected_items->tail(), 1)) state_list->set_start(e->name);
      break;
    case 5: make_child(true); break;
    case 6: make_child(false); break;
    case 7:
      // A deletion during a pause is recorded, as make_child does for an addition.
      if (delete_selected() && m->run_state == 2) m->changed_while_paused = 1;
      break;
    case 8: {
      if (!state_list || !m->changing_slot) break;
      ZoDictionary *answer = nullptr;
      const int kind = slot_kind(m->changing_slot);
      if (kind == 1) {
        // A changed screen slot may move the flow to another current screen. The current name is
        // published only when it differs from the one in the model, so an update that stays on the
        // same screen does not signal currentVekName again.
        answer = state_list->update_screen(m->changing_slot, m->changing_value);
        const char *name = state_list->current_name();
        if (!(name && m->currentVekName && std::strcmp(name, m->currentVekName) == 0)) {
          SetNewString(&m->currentVekName, name);
          m->update_slot(N("currentVekName"));
        }
      } else if (kind == 2) {
        answer = state_list->update_condition(m->changing_slot, m->changing_value);
      }
      send_slot_values(answer);
      break;
    }
    case 9: m->runtime_mode = is_runtime(); break;
    case 10:
      if (state_list && !state_list->store_tables()) ZONotice("ZoFlowVek", 4);
      break;
    default: break;
  }
}

// Creates the child for the slot held in the model's changing_slot and changing_value, so it must
// run while those are set. A screen takes its place from drop_rect, or is 50 by 50 at the origin;
// a condition is a 20 by 20 box between the veks of new_pair. A child that cannot be used is
// destroyed before returning false.
bool ZoScreenFlowVek::make_child(bool screen) {
  ZoScreenFlowModel *m = flow_model();
  ZoDeskTop *desk = view ? view->GetDeskTop() : nullptr;
  const char *cls = screen ? "ZoScreenDefVek" : "ZoScreenConVek";
  ZoClassManager *classes = desk ? desk->get_classmanager() : nullptr;
  ZoClass *found = classes ? classes->ClassAt(cls, ZO_VEKCLASS) : nullptr;
  auto *child = found ? static_cast<ZoSimpleVek *>(found->CreateInstance()) : nullptr;
  NxRectangle *inset = outer_view->GetInsetRegion();
  NxRectangle r(0, 0, 50, 50);
  if (screen) {
    if (drop_rect) {
      r.SetRectangle(drop_rect->X(), drop_rect->Y(), drop_rect->Width() ? drop_rect->Width() : 50,
                     drop_rect->Height() ? drop_rect->Height() : 50);
      if (!drop_rect->Width() || !drop_rect->Height()) r.SetRectangle(r.X(), r.Y(), 50, 50);
      delete drop_rect;
      drop_rect = nullptr;
    }
  } else {
    if (!new_pair || !new_pair[0] || !new_pair[1]) {
      if (child) child->destroy();
      return false;
    }
    NxRectangle *A = new_pair[0]->get_view()->GetInsetRegion(), *B = new_pair[1]->get_view()->GetInsetRegion();
    // gx and gy are the gaps between A's far edge and B's near edge, and the box is centred on
    // them. With A at x 0 and 50 wide and B at x 100, gx is 50 and x is 100 - 70 / 2 = 65, so the
    // box covers 65 to 85 around the middle, 75. With B at x 30, gx is -20 and x is 30, centred on
    // the overlap from 30 to 50.
    const int gx = B->X() - A->X() - int(A->Width()), gy = B->Y() - A->Y() - int(A->Height());
    const int x = gx > 0 ? B->X() - (std::abs(gx) + 20) / 2 : B->X() + (std::abs(gx) - 20) / 2;
    const int y = gy > 0 ? B->Y() - (std::abs(gy) + 20) / 2 : B->Y() + (std::abs(gy) - 20) / 2;
    r.SetRectangle(x, y, 20, 20);
  }
  // Turns the position into one relative to the flow's own view, as needed by create and paste.
  r.SetRectangle(r.X() - inset->X(), r.Y() - inset->Y(), r.Width(), r.Height());
  if (!child || !child->create(nullptr, &r, 1, static_cast<NXBORDERTYPE>(1))) {
    if (child) child->destroy();
    ZONotice("NxFile", 25, cls);
    return false;
  }
  child->paste(this, r.X(), r.Y());
  child->set_slotname(N(ZO_NOTCONNECT));
  // The state list takes the entry before the child hears its slot.
  if (state_list) state_list->add_entry(m->changing_value, screen ? 1 : 2, child, m->changing_slot);
  child->connect(this, m->changing_slot);
  child->show();
  if (!screen) redisplay_parts(2);
  if (m->run_state == 2) m->changed_while_paused = 1;
  return true;
}

// Takes ownership of the list and deletes it however the loop ends; null gives false. Each item
// must be a dictionary whose s_name names an existing dictionary slot of screen or condition kind.
// The first item that breaks this stops the rest, but slots already written keep their new values.
bool ZoScreenFlowVek::send_slot_values(ZoDictionary *list) {
  if (!list) return false;
  ZoScreenFlowModel *m = flow_model();
  bool ok = true;
  for (unsigned i = 0; ok && i < list->length(); ++i) {
    ZoDictionaryValue *e = list->at(i);
    ZoDictionary *d = e && e->get_type() == ZO_DICTIONARY && e->get_value() ? *static_cast<ZoDictionary **>(e->get_value()) : nullptr;
    const char *name = textAt(d, "s_name");
    ZoSlot *slot = name && m ? m->get_slot(N(name)) : nullptr;
    if (!slot || slot->get_type() != ZO_DICTIONARY || slot_kind(name) == 0) {
      ok = false;
      break;
    }
    void *holder = slot->get_value();
    // name points into the dictionary that is about to be assigned, so a copy is kept for the
    // update after SetValue.
    std::string kept = name;
    if (!SetValue(&holder, &d, ZO_DICTIONARY, 0)) {
      ok = false;
      break;
    }
    m->update_slot(N(kept.c_str()));
  }
  delete list;
  return ok;
}

// Goes through the model's dynamic slots and enters each connected child in the state list with
// its slot's dictionary and kind. The model's flow_table must still exist, because a condition's
// neighbours are read from it.
bool ZoScreenFlowVek::rebuild_state_list(char notify) {
  ZoScreenFlowModel *m = flow_model();
  if (!m || !state_list) return false;
  for (unsigned i = unsigned(m->fixed_slot_count); i < m->get_slotsize(); ++i) {
    ZoSlot *slot = m->get_slot_at(i);
    if (!slot || slot->get_type() != ZO_DICTIONARY) continue;
    const int kind = slot_kind(slot->get_name());
    if (kind == 0) continue;
    if (notify) m->update_slot(slot->get_name());
    if (kind == 2) {
      // Neighbour names are cleared for each condition, so one without an entry in the table does
      // not inherit those of the slot before it.
      FreeString(&m->new_prev_slot);
      FreeString(&m->new_next_slot);
      if (const char *pair = textAt(m->flow_table, slot->get_name())) {
        std::string text = pair;
        const std::size_t c1 = text.find(',');
        // Both names must be ended by a comma. The text "A,B," gives A as previous and B as next,
        // while "A,B" gives only A, as there is no second comma.
        const std::size_t c2 = c1 == std::string::npos ? c1 : text.find(',', c1 + 1);
        if (c1 != std::string::npos) m->new_prev_slot = NewString(text.substr(0, c1).c_str());
        if (c2 != std::string::npos) m->new_next_slot = NewString(text.substr(c1 + 1, c2 - c1 - 1).c_str());
      }
    }
    ZoDictionary *d = slot->get_value() ? *static_cast<ZoDictionary **>(slot->get_value()) : nullptr;
    ZoVekList *kids = get_datalink_children(slot->get_name());
    bool ok = true;
    for (ZoVekNode *n = ZoVekListWalk::first(kids); n && ok; n = n->next) {
      const char *cls = n->vek->get_class_name();
      if (cls && (!std::strcmp(cls, "ZoScreenDefVek") || !std::strcmp(cls, "ZoScreenConVek") ||
                  !std::strcmp(cls, "ZoFlowControlVek")))
        ok = state_list->add_entry(d, kind, n->vek, slot->get_name());
    }
    if (!ok) break;
  }
  FreeString(&m->new_prev_slot);
  FreeString(&m->new_next_slot);
  return true;
}

// The run state is set before begin_run is called. A null answer means the run did not begin, and
// the caller decides whether to restore the old state. The answered values are sent before the
// current name is published, so listeners to currentVekName find the slots up to date.
bool ZoScreenFlowVek::start_flow(bool automatic) {
  ZoScreenFlowModel *m = flow_model();
  if (!m || !state_list) return false;
  m->run_state = 1;
  m->changed_while_paused = 0;
  ZoDictionary *answer = state_list->begin_run(automatic);
  if (!answer) return false;
  send_slot_values(answer);
  SetNewString(&m->currentVekName, state_list->current_name());
  m->update_slot(N("currentVekName"));
  return true;
}

bool ZoScreenFlowVek::delete_selected() {
  ZoScreenFlowModel *m = flow_model();
  if (!m || !state_list || !selected_items) return false;
  bool ok = true;
  // The list changes as veks go: a copy is walked.
  std::vector<ZoSimpleVek *> chosen;
  for (ZoVekNode *n = ZoVekListWalk::first(selected_items); n; n = n->next) chosen.push_back(n->vek);
  for (ZoSimpleVek *v : chosen) {
    if (!v) {
      ok = false;
      break;
    }
    // The state list answers with the names of the slots that go with the removed vek, which can
    // be several. A null answer means there are no slots to drop for it, and the next vek is
    // tried.
    ZoDictionary *names = state_list->remove_item(v);
    if (!names) continue;
    for (unsigned i = 0; ok && i < names->length(); ++i) {
      ZoDictionaryValue *e = names->at(i);
      const char *name = e && e->get_type() == ZO_STRING && e->get_value() ? *static_cast<char **>(e->get_value()) : nullptr;
      ok = name && m->remove_dynamic_slot(name);
    }
    delete names;
    if (!ok) break;
  }
  // The selection is emptied only when every removal worked; the view is redrawn either way, since
  // some veks may already be gone.
  if (ok) selected_items->clear();
  clear_scroll_view();
  redisplay_parts(2);
  return ok;
}

void ZoScreenFlowVek::operation_notification(ZoSimpleVek *child, ZOOPERATIONTYPE code) {
  ZoFlowBaseVek::operation_notification(child, code);
  if (!child || !selected_items || vek_kind(child) == 0) return;
  // The index test keeps a vek from being entered twice, and appending keeps the order of
  // selection, so the tail is the one chosen last.
  if (code == ZOOP_SELECT && selected_items->index(child) < 0) selected_items->append(child);
  else if (code == ZOOP_DESELECT || code == ZOOP_PEEL) selected_items->remove(child);
}

// Screens and conditions are tied to a dynamic slot and a state list entry, which peeling alone
// would leave behind, so both answer 0 here. Other children may be peeled.
char ZoScreenFlowVek::peelable(ZoSimpleVek *child) {
  const char *cls = child ? child->get_class_name() : nullptr;
  return !(cls && (!std::strcmp(cls, "ZoScreenDefVek") || !std::strcmp(cls, "ZoScreenConVek")));
}

void ZoScreenFlowVek::draw_overlay(int, int) { draw_transitions(); }

// The list is flat and read two veks at a time, every second line getting an arrow. For A, C, C, B
// the line from A to C is plain and the one from C to B has an arrow. An odd count leaves the last
// vek without a partner and gives false. The list is deleted here.
bool ZoScreenFlowVek::draw_transitions() {
  if (!state_list) return false;
  ZoVekList *pairs = state_list->transition_pairs();
  if (!pairs) return false;
  bool ok = true, arrow = false;
  ZoVekNode *n = ZoVekListWalk::first(pairs);
  while (n && ok) {
    ZoSimpleVek *from = n->vek;
    n = n->next;
    ZoSimpleVek *to = n ? n->vek : nullptr;
    if (n) n = n->next;
    if (!from || !to || from->isDeleteHide() || to->isDeleteHide()) {
      ok = from && to;
      // A hidden pair is not drawn but still counts, otherwise the arrows would move to the wrong
      // lines after it.
      arrow = !arrow;
      continue;
    }
    ok = line->draw_line(from, to, arrow);
    arrow = !arrow;
  }
  delete pairs;
  return ok;
}

// auto_start stays set while there is no base window, so a later show can still start the flow.
// Once started it is cleared, which lets the following shows go through as usual.
bool ZoScreenFlowVek::automatic_start() {
  if (!auto_start || !NxGWrap::GetBaseWindowHandle()) return false;
  hide();
  start_flow(true);
  auto_start = 0;
  return true;
}

char ZoScreenFlowVek::pre_userhooks(ZOOPERATIONTYPE code, void *argument) {
  if (!ZoFlowBaseVek::pre_userhooks(code, argument)) return 0;
  // When the show is used to start the flow, 0 is returned so that the flow vek itself, just
  // hidden, is not shown after all.
  if (code == ZOOP_SHOW && automatic_start()) return 0;
  return 1;
}

char ZoScreenFlowVek::post_userhooks(ZOOPERATIONTYPE code, void *argument) {
  if (!ZoFlowBaseVek::post_userhooks(code, argument)) return 0;
  ZoScreenFlowModel *m = flow_model();
  switch (int(code)) {
    case ZOOP_LOAD:
      default_events(true);
      protect();
      return 1;
    case ZOOP_COPIED:
    case ZOOP_LOADSHOWN: {
      if (!selected_items) selected_items = new (std::nothrow) ZoVekList;
      if (!state_list) state_list = new (std::nothrow) ZoScrStatList(this);
      // Order matters here: rebuilding reads flow_table, so the tables are deleted afterwards, and
      // the start name can be applied only once the entries exist. Slots are signalled after a
      // load but not after a copy.
      const bool ok = rebuild_state_list(code == ZOOP_LOADSHOWN);
      if (m) {
        delete m->flow_table;
        delete m->slot_table;
        m->flow_table = m->slot_table = nullptr;
      }
      if (loaded_start_name && state_list) {
        state_list->set_start(loaded_start_name);
        FreeString(&loaded_start_name);
      }
      if (!ok) return 0;
      if (m) {
        m->changed(9);
        if (m->runtime_mode) auto_start = 1;
      }
      return 1;
    }
    case ZOOP_OPENEDWITH: redisplay_parts(2); return 1;
    case 32:
      // At run time the flow stays hidden; a paused flow goes to cmd_pause, one in state 0 is
      // started, and one already running is left as it is.
      if (is_runtime()) {
        hide();
        if (m && m->run_state == 2) m->cmd_pause(nullptr);
        else if (m && m->run_state == 0) start_flow(true);
      } else {
        show();
      }
      return 1;
    case ZOOP_DELETEDWITH:
      if (state_list) {
        ZoDictionary *answer = state_list->stop_all();
        // The length is read before send_slot_values, because that call deletes the answer.
        if (answer && answer->length() && m && m->run_state == 1) ZONotice("ZoFlowVek", 8);
        send_slot_values(answer);
      }
      return 1;
    case 17845: return automatic_start();
    default: return 1;
  }
}

char ZoScreenFlowVek::tag_entry(ZoTagList *tags) {
  if (!ZoFlowBaseVek::tag_entry(tags)) return 0;
  static const struct {
    int tag;
    const char *name, *cls;
  } entries[] = {{2001, "SC_DEF", "ZoScreenFlowModel"},  {2002, "SC_COND", "ZoScreenFlowModel"},
                 {2003, "SC_STAB", "ZoScreenFlowModel"}, {2004, "SC_FTAB", "ZoScreenFlowModel"},
                 {2005, "SC_FCOL", kVekTable},           {2006, "SC_START", kVekTable}};
  for (const auto &e : entries)
    if (!tags->entry(e.tag, N(e.name), N(e.cls))) return 0;
  return 1;
}

char ZoScreenFlowVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !ZoFlowBaseVek::local_save(save) || !save->SetTagTable(N(kVekTable))) return 0;
  const char compact = compact_mode(save);
  char ok = save->ClassEndWrite(-6);
  // In compact mode a black line colour is left out, since make_members sets black before anything
  // is read.
  if (ok && line_color) {
    unsigned short r = 0, g = 0, b = 0;
    line_color->GetRGB(&r, &g, &b);
    if (!(compact && r == 0 && g == 0 && b == 0)) ok = save->VekWrite(line_color, 2005, 14);
  }
  const char *start = state_list ? state_list->start_name() : nullptr;
  ok = ok && StringWrite(N(start ? start : ""), N(""), 2006, compact, save) && save->ClassEndWrite(-2);
  save->ResetTagTable();
  return ok;
}

char ZoScreenFlowVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  // The members must exist before the base class loads, and they supply the defaults for whatever
  // the storage does not contain.
  if (!save || !make_members()) return 0;
  if (!ZoFlowBaseVek::local_load(save)) return 0;
  if (!save->SetTagTable(N(kVekTable))) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  char ok = 1;
  for (;;) {
    int tag = 0;
    if (!(ok = save->ClassTagRead(&tag))) break;
    // -6 only separates the parts that local_save wrote and is skipped; -2 ends the record. Tags
    // not known here are read into nothing, so the reader stays in step with the storage.
    if (tag == -6) continue;
    if (tag == -2) {
      ok = save->ClassEndRead();
      break;
    }
    if (tag == 2005) {
      NxColor *colour = nullptr;
      ok = save->VekRead(&colour, 14);
      if (ok && colour) {
        delete line_color;
        line_color = colour;
      }
    } else if (tag == 2006) {
      char *text = nullptr;
      ok = common ? save->VekRead(&text, ZO_STRING) : save->VekReadField(&text, ZO_STRING, sizeof text);
      FreeString(&loaded_start_name);
      // The vek takes over the text instead of copying it; an empty name is freed and counts as no
      // start screen. It is kept until the load-shown hook has rebuilt the state list.
      if (ok && text && *text) loaded_start_name = text;
      else FreeString(&text);
    } else {
      ok = save->VekRead(nullptr);
    }
    if (!ok) break;
  }
  if (!line_color) line_color = new (std::nothrow) NxColor(0, 0, 0);
  save->ResetTagTable();
  return ok;
}

ZO_VEK_LIBRARY_ENTRY_POINTS()
ZO_VEK_CLASS_EXPORTS(ZoScreenFlowVek)
