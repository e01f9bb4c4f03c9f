/*
 * Keeps a screen flow as a graph and steps through it by writing numbers and texts into its own
 * copies of the slot dictionaries. A condition has two links: one in the chain of the screen it
 * leaves, with partner set, and one in the chain of the screen it enters, with partner null, which
 * is how the steps tell outgoing from incoming. The positions current and previous are links too,
 * so removing a condition must clear them. begin_run sets the position, update_condition moves it,
 * and update_screen passes changed texts on to the joined conditions.
 */
#include "veks/flow/ZoScrStatList.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/services/ZOMessage.h"
#include "veks/flow/ZoScreenFlowVek.h"
#include "veks/flow/course/ZoFlowServices.h"

#include <cstring>
#include <new>

namespace {
char *N(const char *s) { return const_cast<char *>(s); }

bool startsWith(const char *name, const char *prefix) {
  return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

double numberAt(ZoDictionary *d, const char *key) {
  ZoDictionaryValue *v = d ? d->at(key) : nullptr;
  return v && v->get_type() == ZO_NUMBER && v->get_value() ? *static_cast<double *>(v->get_value()) : 0;
}

// The text of a STRING entry; null when the entry is missing or no string.
const char *textAt(ZoDictionary *d, const char *key) {
  ZoDictionaryValue *v = d ? d->at(key) : nullptr;
  if (!v || v->get_type() != ZO_STRING || !v->get_value()) return nullptr;
  return *static_cast<char **>(v->get_value());
}

bool sameText(const char *a, const char *b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }
}  // namespace

int slot_kind(const char *name) {
  if (startsWith(name, "DefSlot")) return 1;
  if (startsWith(name, "CondSlot")) return 2;
  return 0;
}

int vek_kind(ZoSimpleVek *vek) {
  const char *cls = vek ? vek->get_class_name() : nullptr;
  if (!cls) return 0;
  if (std::strcmp(cls, "ZoScreenDefVek") == 0) return 1;
  if (std::strcmp(cls, "ZoScreenConVek") == 0 || std::strcmp(cls, "ZoFlowControlVek") == 0) return 2;
  return 0;
}

bool is_running_flow(ZoSimpleVek *vek) {
  const char *cls = vek ? vek->get_class_name() : nullptr;
  if (!cls || std::strcmp(cls, "ZoScreenFlowVek") != 0) return false;
  auto *m = static_cast<ZoScreenFlowModel *>(vek->get_model());
  return m && m->run_state == 1;
}

ZoScrStatList::ZoScrStatList(ZoScreenFlowVek *owner) : owner(owner) {}

ZoScrStatList::~ZoScrStatList() {
  // Conditions go first because remove_condition edits the chains of the screens at both ends,
  // which must still exist. The veks themselves are left alone here.
  while (conditions) {
    ZoScrStatEntry *c = conditions;
    remove_condition(c, false);
  }
  while (screens) {
    ZoScrStatEntry *s = screens;
    unlink_entry(s);
    free_entry(s);
  }
}

bool ZoScrStatList::running() const { return owner && owner->flow_model() && owner->flow_model()->run_state == 1; }
bool ZoScrStatList::paused() const { return owner && owner->flow_model() && owner->flow_model()->run_state == 2; }

void ZoScrStatList::free_entry(ZoScrStatEntry *e) {
  FreeString(&e->name);
  delete e->values;
  delete e;
}

// Takes the entry out of its list and the lookup maps but leaves its links in place. The name must
// still be allocated, because it is the key to erase.
void ZoScrStatList::unlink_entry(ZoScrStatEntry *e) {
  ZoScrStatEntry *&head = e->kind == 1 ? screens : conditions;
  if (e->prev) e->prev->next = e->next;
  else if (head == e) head = e->next;
  if (e->next) e->next->prev = e->prev;
  e->prev = e->next = nullptr;
  (e->kind == 1 ? screenNames_ : conditionNames_).erase(e->name ? e->name : "");
  if (e->vek) {
    auto it = veks_.find(e->vek);
    if (it != veks_.end() && it->second == e) veks_.erase(it);
  }
}

// Puts a copy of the dictionary at the head of its list. Before a condition is added, its two
// screens must be entered and named in the model's new_prev_slot and new_next_slot.
bool ZoScrStatList::add_entry(ZoDictionary *dictionary, int kind, ZoSimpleVek *vek, const char *name) {
  if (!dictionary || !name) return false;
  if (kind == 0) kind = slot_kind(name);
  if (kind != 1 && kind != 2) return false;
  auto &names = kind == 1 ? screenNames_ : conditionNames_;
  // A slot has one entry: a second vek on the same slot is not entered.
  if (names.count(name)) return false;
  auto *e = new (std::nothrow) ZoScrStatEntry;
  if (!e) return false;
  e->kind = kind;
  e->name = NewString(name);
  e->values = dictionary->copy();
  e->vek = vek;
  ZoScrStatEntry *&head = kind == 1 ? screens : conditions;
  e->next = head;
  if (head) head->prev = e;
  head = e;
  names[e->name] = e;
  if (vek) veks_[vek] = e;
  if (kind == 1) return true;
  ZoScreenFlowModel *m = owner ? owner->flow_model() : nullptr;
  ZoScrStatEntry *from = m ? find_by_name(m->new_prev_slot, 1) : nullptr;
  ZoScrStatEntry *to = m ? find_by_name(m->new_next_slot, 1) : nullptr;
  // Without two different screens a condition has no place in the graph, so it is taken out again
  // and its vek destroyed. The answer is still true and does not mean the entry was kept.
  if (!from || !to || from == to) {
    unlink_entry(e);
    if (e->vek) e->vek->destroy();
    free_entry(e);
    return true;
  }
  auto *first = new ZoScrStatLink;
  auto *second = new ZoScrStatLink;
  // Partner is set on the first link alone. For a condition from A to B, the link on A reaches B
  // through partner, while the link on B gets back to A through condition->links.
  first->partner = second;
  first->screen = from;
  second->screen = to;
  first->condition = second->condition = e;
  e->links = first;
  for (ZoScrStatLink *l : {first, second}) {
    // Appending at the end keeps a chain in order of entry, so first_outgoing finds the oldest
    // condition that leaves the screen.
    ZoScrStatLink **at = &l->screen->links;
    while (*at) at = &(*at)->chain_next;
    *at = l;
  }
  return true;
}

bool ZoScrStatList::set_start(const char *name) {
  if (slot_kind(name) != 1) return false;
  ZoScrStatEntry *e = find_by_name(name, 1);
  // Replacing or clearing a start screen during a pause leaves a mark for cmd_pause, which then
  // offers a restart. paused() has already found the owner and its model not null.
  if (e != start && start && paused()) owner->flow_model()->changed_while_paused = 1;
  start = e;
  return true;
}

const char *ZoScrStatList::start_name() const { return start ? start->name : nullptr; }

const char *ZoScrStatList::current_name() const {
  if (!current || !current->screen) return nullptr;
  return textAt(current->screen->values, "name");
}

ZoScrStatEntry *ZoScrStatList::find_entry(ZoSimpleVek *vek, int kind) const {
  if (!vek) return nullptr;
  if (kind == 0) kind = vek_kind(vek);
  auto it = veks_.find(vek);
  if (it == veks_.end() || (kind && it->second->kind != kind)) return nullptr;
  return it->second;
}

ZoScrStatEntry *ZoScrStatList::find_by_name(const char *name, int kind) const {
  if (!name) return nullptr;
  if (kind == 0) kind = slot_kind(name);
  const auto &names = kind == 1 ? screenNames_ : conditionNames_;
  if (kind != 1 && kind != 2) return nullptr;
  auto it = names.find(name);
  return it == names.end() ? nullptr : it->second;
}

ZoScrStatLink *ZoScrStatList::first_outgoing(ZoScrStatEntry *screen) const {
  for (ZoScrStatLink *l = screen ? screen->links : nullptr; l; l = l->chain_next)
    if (l->partner) return l;
  return nullptr;
}

// The extra at() makes a missing entry count as changed: writing 0 to a dictionary without a
// trigger answers 2, although numberAt reads the missing entry as 0 too.
int ZoScrStatList::set_trigger(ZoScrStatEntry *e, double v) {
  if (!e || slot_kind(e->name) != 1) return 3;
  if (numberAt(e->values, "trigger") == v && e->values->at("trigger")) return 1;
  e->values->atPut(N("trigger"), v);
  return 2;
}

int ZoScrStatList::set_direction(ZoScrStatEntry *e, double v) {
  if (!e || slot_kind(e->name) != 2) return 3;
  if (numberAt(e->values, "direction") == v && e->values->at("direction")) return 1;
  e->values->atPut(N("direction"), v);
  return 2;
}

int ZoScrStatList::set_string(ZoScrStatEntry *e, const char *key, const char *text) {
  if (!e || !e->values->at(key)) return 3;
  if (sameText(textAt(e->values, key), text)) return 1;
  e->values->atPut(N(key), N(text ? text : ""));
  return 2;
}

// The list is created at the first change, so a step that starts it as null hands back null when
// nothing changed.
bool ZoScrStatList::add_answer(ZoDictionary *&answer, ZoScrStatEntry *e) {
  if (!answer) answer = new (std::nothrow) ZoDictionary;
  if (!answer) return false;
  auto *v = new (std::nothrow) ZoDictionaryValue;
  if (!v) return false;
  ZoDictionary *values = e->values;
  if (!v->set(N(""), &values, ZO_DICTIONARY) || !answer->append(v)) {
    delete v;
    return false;
  }
  return true;
}

// An automatic start is refused once first_run is 0, while a start by hand then goes through
// stop_all. That puts the start screen's trigger to 0, so writing 1 below counts as a change and
// is reported even if the trigger stood at 1 before.
ZoDictionary *ZoScrStatList::begin_run(bool automatic) {
  if (!start || start->kind != 1) {
    ZONotice("ZoFlowVek", automatic ? 5 : 1);
    return nullptr;
  }
  ZoDictionary *answer = nullptr;
  if (first_run == 1) {
    answer = new (std::nothrow) ZoDictionary;
    previous = nullptr;
    current = first_outgoing(start);
  } else {
    if (automatic) return nullptr;
    answer = stop_all();
  }
  if (!answer) return nullptr;
  if (set_trigger(start, 1) == 2 && add_answer(answer, start)) first_run = 0;
  return answer;
}

// Returns an empty list, not null, when all numbers were 0 already. The position goes back to the
// oldest condition leaving the start screen, or to null if there is none.
ZoDictionary *ZoScrStatList::stop_all() {
  auto *answer = new (std::nothrow) ZoDictionary;
  if (!answer) return nullptr;
  bool ok = true;
  for (ZoScrStatEntry *s = screens; s && ok; s = s->next)
    if (set_trigger(s, 0) == 2) ok = add_answer(answer, s);
  for (ZoScrStatEntry *c = conditions; c && ok; c = c->next)
    if (set_direction(c, 0) == 2) ok = add_answer(answer, c);
  previous = nullptr;
  current = first_outgoing(start);
  return answer;
}

// Pausing writes 8 to the conditions that leave the current screen. Resuming turns those still at
// 8 into 9, so one that got another direction in between keeps it.
ZoDictionary *ZoScrStatList::pause_resume(bool pausing) {
  if (!current || !current->screen) return nullptr;
  ZoScrStatEntry *screen = current->screen;
  ZoDictionary *answer = nullptr;
  if (pausing) {
    for (ZoScrStatLink *l = screen->links; l; l = l->chain_next)
      if (l->partner && set_direction(l->condition, 8) == 2 && !add_answer(answer, l->condition)) break;
    return answer;
  }
  // While judging is 1, update_screen gives direction 9 to the outgoing conditions of a screen
  // whose pointer text becomes empty, so the flag spans this call and no more.
  owner->judging = 1;
  const char gone = IsDestroyScreen(screen->vek);
  owner->judging = 0;
  if (gone) return nullptr;
  for (ZoScrStatLink *l = screen->links; l; l = l->chain_next)
    if (l->partner && numberAt(l->condition->values, "direction") == 8 && set_direction(l->condition, 9) == 2 &&
        !add_answer(answer, l->condition))
      break;
  return answer;
}

// Answers with the joined conditions, not the screen itself. The outer loop runs per changed text,
// so a new name and a new path can list the same condition twice.
ZoDictionary *ZoScrStatList::update_screen(const char *name, ZoDictionary *dictionary) {
  ZoScrStatEntry *e = find_by_name(name, 1);
  if (!e || !dictionary) return nullptr;
  static const char *const keys[3] = {"name", "path", "pointer"};
  bool changed[3] = {false, false, false};
  bool any = false;
  for (int k = 0; k < 3; ++k) {
    const char *text = textAt(dictionary, keys[k]);
    if (!text) continue;
    changed[k] = set_string(e, keys[k], text) == 2;
    any = any || changed[k];
  }
  if (!any) {
    e->values->merge_dict(dictionary);
    return nullptr;
  }
  ZoDictionary *answer = nullptr;
  static const char *const outKeys[3] = {"p_name", "p_path", "p_pointer"};
  static const char *const inKeys[3] = {"n_name", "n_path", "n_pointer"};
  for (int k = 0; k < 3; ++k) {
    if (!changed[k]) continue;
    const char *text = textAt(e->values, keys[k]);
    for (ZoScrStatLink *l = e->links; l; l = l->chain_next) {
      ZoScrStatEntry *c = l->condition;
      if (l->partner) {
        if (set_string(c, outKeys[k], text) == 3) continue;
        if (k == 2) {
          // Before the first step of a running flow, a new pointer on the current screen gives its
          // outgoing conditions direction 3. After a step, effect 7 in update_condition does that.
          if (owner->judging == 1 && (!text || !*text)) set_direction(c, 9);
          else if (running() && !previous && current && current->screen == e) set_direction(c, 3);
        }
      } else {
        if (set_string(c, inKeys[k], text) == 3) continue;
        // current is an incoming link only after update_condition has moved to this screen, so 6
        // goes to the condition just passed.
        if (k == 2 && current == l) set_direction(c, 6);
      }
      if (!add_answer(answer, c)) return answer;
    }
  }
  return answer;
}

// Effect 5 takes a condition and effect 7 follows it up. With C1 from A to B and C2 from A to D,
// effect 5 on C1 gives C2 direction 4, B trigger 1 and A trigger 10. Effect 7 then gives A trigger
// 2 and, in a running flow, the conditions leaving B direction 3.
ZoDictionary *ZoScrStatList::update_condition(const char *name, ZoDictionary *dictionary) {
  ZoScrStatEntry *e = find_by_name(name, 2);
  if (!e || !current || !dictionary) return nullptr;
  e->values->merge_dict(dictionary);
  const int effect = int(numberAt(dictionary, "effect"));
  ZoDictionary *answer = nullptr;
  if (effect == 5) {
    ZoScrStatEntry *screen = current->screen;
    ZoScrStatLink *found = nullptr;
    for (ZoScrStatLink *l = screen ? screen->links : nullptr; l; l = l->chain_next)
      if (l->partner && l->condition == e) found = l;
    if (!found) return nullptr;
    current = found;
    for (ZoScrStatLink *l = screen->links; l; l = l->chain_next)
      if (l->partner && l != found && l->condition != e && set_direction(l->condition, 4) == 2 &&
          !add_answer(answer, l->condition))
        return answer;
    ZoScrStatEntry *next = found->partner->screen;
    if (set_trigger(next, 1) != 2) return answer;
    if (!add_answer(answer, next)) return answer;
    previous = current;
    current = found->partner;
    if (set_trigger(previous->screen, 10) == 2) add_answer(answer, previous->screen);
    return answer;
  }
  if (effect == 7) {
    if (!previous || set_trigger(previous->screen, 2) != 2) return nullptr;
    add_answer(answer, previous->screen);
    if (running())
      for (ZoScrStatLink *l = current->screen ? current->screen->links : nullptr; l; l = l->chain_next)
        if (l->partner && l != current && l->condition != e && set_direction(l->condition, 3) == 2 &&
            !add_answer(answer, l->condition))
          break;
    return answer;
  }
  return nullptr;
}

// Both links are collected before either is deleted, as the second is reached through the first.
// If current becomes null here, update_condition and pause_resume do nothing until a position is
// set again.
void ZoScrStatList::remove_condition(ZoScrStatEntry *c, bool destroyVek) {
  unlink_entry(c);
  ZoScrStatLink *links[2] = {c->links, c->links ? c->links->partner : nullptr};
  for (ZoScrStatLink *l : links) {
    if (!l) continue;
    for (ZoScrStatLink **at = &l->screen->links; *at; at = &(*at)->chain_next)
      if (*at == l) {
        *at = l->chain_next;
        break;
      }
    if (current == l) current = nullptr;
    if (previous == l) previous = nullptr;
    delete l;
  }
  c->links = nullptr;
  ZoSimpleVek *vek = c->vek;
  free_entry(c);
  if (destroyVek && vek) vek->destroy();
}

namespace {
bool appendName(ZoDictionary *list, const char *name) {
  auto *v = new (std::nothrow) ZoDictionaryValue;
  char *text = N(name);
  if (!v || !v->set(N(""), &text, ZO_STRING) || !list->append(v)) {
    delete v;
    return false;
  }
  return true;
}
}  // namespace

ZoDictionary *ZoScrStatList::remove_item(ZoSimpleVek *vek) {
  ZoScrStatEntry *e = find_entry(vek, 0);
  if (!e || !e->name) return nullptr;
  // As many names as the removal takes: a screen may be joined by any
  // number of conditions.
  auto *names = new (std::nothrow) ZoDictionary;
  if (!names) return nullptr;
  appendName(names, e->name);
  if (e->kind == 2) {
    remove_condition(e, true);
    return names;
  }
  unlink_entry(e);
  // remove_condition takes its link out of e->links, which is what ends this loop. It also clears
  // current and previous if they stood on this screen.
  while (e->links) {
    ZoScrStatEntry *c = e->links->condition;
    appendName(names, c->name);
    remove_condition(c, true);
  }
  if (start == e) start = nullptr;
  ZoSimpleVek *v = e->vek;
  free_entry(e);
  if (v) v->destroy();
  return names;
}

// Two screens can be joined once, whichever way it runs: with A to B in place, B to A is refused
// too. An incoming link finds its other screen through the condition's first link.
bool ZoScrStatList::can_connect(const char *name1, const char *name2) const {
  ZoScrStatEntry *a = find_by_name(name1, 1), *b = find_by_name(name2, 1);
  if (!a || !b) return false;
  for (ZoScrStatLink *l = a->links; l; l = l->chain_next) {
    if (l->partner && l->partner->screen == b) return false;
    if (!l->partner && l->condition->links && l->condition->links->screen == b) return false;
  }
  return true;
}

// The list is read in pairs, from screen to condition and condition to next screen, so two
// conditions give eight entries, the newest condition first.
ZoVekList *ZoScrStatList::transition_pairs() const {
  auto *list = new (std::nothrow) ZoVekList;
  if (!list) return nullptr;
  for (ZoScrStatEntry *c = conditions; c; c = c->next) {
    if (!c->links || !c->links->partner) break;
    list->append(c->links->screen->vek);
    list->append(c->vek);
    list->append(c->vek);
    list->append(c->links->partner->screen->vek);
  }
  return list;
}

// The tables are built from copies with pointers emptied and run numbers put to 0, so a stored
// flow is at rest while the live entries keep their state.
bool ZoScrStatList::store_tables() {
  ZoScreenFlowModel *m = owner ? owner->flow_model() : nullptr;
  if (!m) return false;
  auto *slots = new (std::nothrow) ZoDictionary;
  auto *flows = new (std::nothrow) ZoDictionary;
  bool ok = slots && flows;
  for (ZoScrStatEntry *s = screens; ok && s; s = s->next) {
    ZoDictionary *copy = s->values->copy();
    copy->atPut(N("pointer"), N(""));
    copy->atPut(N("trigger"), 0.0);
    ok = slots->atPut(s->name, copy) != nullptr;
    delete copy;
  }
  for (ZoScrStatEntry *c = conditions; ok && c; c = c->next) {
    ZoDictionary *copy = c->values->copy();
    copy->atPut(N("p_pointer"), N(""));
    copy->atPut(N("n_pointer"), N(""));
    copy->atPut(N("direction"), 0.0);
    copy->atPut(N("effect"), 0.0);
    ok = slots->atPut(c->name, copy) != nullptr;
    delete copy;
    if (ok && c->links && c->links->partner) {
      // Names such as DefSlot0001 have 11 characters, so two of them with both commas and the
      // terminator take 25 of the 32 bytes.
      char pair[32];
      std::snprintf(pair, sizeof pair, "%s,%s,", c->links->screen->name, c->links->partner->screen->name);
      ok = flows->atPut(c->name, pair) != nullptr;
    }
  }
  delete m->slot_table;
  delete m->flow_table;
  m->slot_table = m->flow_table = nullptr;
  if (!ok) {
    delete slots;
    delete flows;
    return false;
  }
  // An empty table is stored as null, which local_save leaves out and restore_dynamic_slots
  // accepts.
  if (slots->length()) m->slot_table = slots;
  else delete slots;
  if (flows->length()) m->flow_table = flows;
  else delete flows;
  return true;
}
