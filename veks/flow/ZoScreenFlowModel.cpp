/*
 * Holds the slots of a screen flow, carries out its commands, and saves, loads and copies it.
 * Dynamic slots, one dictionary per screen or condition, follow the fixed ones and are told apart
 * by index. Most work is handed on through changed() with a number, after fields such as
 * changing_slot have been filled for whoever handles it. The slot and flow tables are the storage
 * form: copy and local_save raise changed(10) before reading them and free them afterwards, while
 * local_load reads them and rebuilds the dynamic slots.
 */
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoSave.h"
#include "platform/outside/Zocommons/ZoSaveHelp.h"
#include "veks/flow/ZoScreenFlowVek.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {
char *N(const char *s) { return const_cast<char *>(s); }
constexpr const char *kTable = "ZoScreenFlowModel";

const char *textAt(ZoDictionary *d, const char *key) {
  ZoDictionaryValue *v = d ? d->at(key) : nullptr;
  if (!v || v->get_type() != ZO_STRING || !v->get_value()) return nullptr;
  return *static_cast<char **>(v->get_value());
}
}  // namespace

ZoScreenFlowModel::ZoScreenFlowModel() = default;
ZoScreenFlowModel::~ZoScreenFlowModel() {
  free_tables();
  FreeString(&currentVekName);
  FreeString(&changing_slot);
  FreeString(&new_prev_slot);
  FreeString(&new_next_slot);
}

void ZoScreenFlowModel::free_tables() {
  delete slot_table;
  delete flow_table;
  slot_table = flow_table = nullptr;
}

// runtime_mode is read after changed(9), so a value set in answer to that change already counts.
bool ZoScreenFlowModel::runtime() {
  changed(9);
  return runtime_mode != 0;
}

// DefSlot with number 7 gives DefSlot0007. snprintf returns the length without the terminator, so
// a result equal to size already means cut text and is refused.
bool ZoScreenFlowModel::slot_name(char *out, unsigned size, const char *prefix, int number) {
  // Past 9999 the four digits would name an existing slot again.
  if (number < 0 || number > 9999) return false;
  return std::snprintf(out, size, "%s%04d", prefix, number) < int(size);
}

void ZoScreenFlowModel::init_slots() {
  if (get_slotsize() > 0) return;
  using A = ZoSlotAction;
  using M = ZoScreenFlowModel;
  add_slot(new ZoSlot(N("restart"), ZO_COMMAND, nullptr, static_cast<A>(&M::cmd_restart)));
  add_slot(new ZoSlot(N("pause"), ZO_COMMAND, nullptr, static_cast<A>(&M::cmd_pause)));
  add_slot(new ZoSlot(N("currentVekName"), ZO_STRING, &currentVekName, static_cast<A>(&M::set_currentVekName)));
  add_slot(new ZoSlot(N("setStartScreen"), ZO_COMMAND, nullptr, static_cast<A>(&M::cmd_setStartScreen)));
  add_slot(new ZoSlot(N("deleteItem"), ZO_COMMAND, nullptr, static_cast<A>(&M::cmd_deleteItem)));
  // Dynamic slots must come after the fixed ones, since fixed_slot_count is the index that divides
  // them. copy sets rebuild_slots so that a copied model makes its slots here.
  if (rebuild_slots) {
    restore_dynamic_slots();
    rebuild_slots = 0;
  }
}

char ZoScreenFlowModel::initialize() {
  if (!ZoSimpleModel::initialize()) return 0;
  changing_value = nullptr;
  FreeString(&new_prev_slot);
  FreeString(&new_next_slot);
  changed_while_paused = 0;
  FreeString(&currentVekName);
  return 1;
}

char ZoScreenFlowModel::release() {
  FreeString(&changing_slot);
  changing_value = nullptr;
  free_tables();
  FreeString(&currentVekName);
  char ok = 1;
  // Removing a slot brings the next one down to the same index, so the index stays put. A failed
  // removal has to end the loop, or it would meet the same slot again and again.
  while (ok && get_slotsize() > unsigned(fixed_slot_count)) {
    ZoSlot *slot = get_slot_at(unsigned(fixed_slot_count));
    ok = slot && remove_dynamic_slot(slot->get_name());
  }
  FreeString(&new_prev_slot);
  FreeString(&new_next_slot);
  return ZoSimpleModel::release() && ok;
}

// value is the address of the value, so for a dictionary the address of its pointer. Without one,
// just a dictionary slot can be made, and it holds a null dictionary.
bool ZoScreenFlowModel::add_dynamic_slot(const char *name, int type, void *value) {
  if (!name || get_slot(N(name))) return false;
  void *holder = nullptr;
  if (value) {
    if (!SetValue(&holder, value, type, 1)) return false;
  } else {
    if (type != ZO_DICTIONARY) return false;
    holder = new (std::nothrow) ZoDictionary *(nullptr);
    if (!holder) return false;
  }
  auto *slot = new (std::nothrow)
      ZoSlot(NewString(name), type, holder, static_cast<ZoSlotAction>(&ZoScreenFlowModel::dynamic_setter));
  if (!slot || !add_slot(slot)) {
    if (slot) {
      char *n = slot->get_name();
      delete slot;
      FreeString(&n);
    }
    FreeValue(holder, type);
    return false;
  }
  return true;
}

// Fixed slots are refused because their names are literals and the value of currentVekName is a
// member of this model, neither of which may be freed here.
bool ZoScreenFlowModel::remove_dynamic_slot(const char *name) {
  ZoSlot *slot = name ? get_slot(N(name)) : nullptr;
  if (!slot || get_slot_index(N(name)) < fixed_slot_count) return false;
  char *own = slot->get_name();
  FreeValue(slot->get_value(), slot->get_type());
  const char ok = remove_slot(own);
  FreeString(&own);
  return ok;
}

// Stops at the first entry that is no dictionary, has another kind of name or cannot be added. The
// slots made before it remain.
bool ZoScreenFlowModel::restore_dynamic_slots() {
  if (!slot_table) return true;
  for (unsigned i = 0; i < slot_table->length(); ++i) {
    ZoDictionaryValue *e = slot_table->at(i);
    if (!e || e->get_type() != ZO_DICTIONARY || slot_kind(e->get_key()) == 0) return false;
    if (!add_dynamic_slot(e->get_key(), ZO_DICTIONARY, e->get_value())) return false;
  }
  return true;
}

ZoDictionary *ZoScreenFlowModel::slot_dictionary(const char *name) {
  ZoSlot *slot = name ? get_slot(N(name)) : nullptr;
  if (!slot || slot->get_type() != ZO_DICTIONARY || !slot->get_value()) return nullptr;
  return *static_cast<ZoDictionary **>(slot->get_value());
}

// The s_name entry ties a dictionary to its slot: dynamic_setter finds the slot by it.
ZoDictionary *ZoScreenFlowModel::screen_dictionary(const char *slotName) {
  auto *d = new (std::nothrow) ZoDictionary;
  if (!d) return nullptr;
  d->atPut(N("name"), N(""));
  d->atPut(N("s_name"), N(slotName));
  d->atPut(N("path"), N(""));
  d->atPut(N("pointer"), N(""));
  d->atPut(N("trigger"), 0.0);
  return d;
}

ZoDictionary *ZoScreenFlowModel::condition_dictionary(const char *slotName, const char *prev, const char *next) {
  auto *d = new (std::nothrow) ZoDictionary;
  if (!d) return nullptr;
  d->atPut(N("s_name"), N(slotName));
  d->atPut(N("p_pointer"), N(""));
  d->atPut(N("n_pointer"), N(""));
  d->atPut(N("direction"), 0.0);
  d->atPut(N("effect"), 0.0);
  // ZoScrStatList::set_string writes only to keys that exist, so all of them are put in now, even
  // where a screen has no text yet.
  for (const char *k : {"p_name", "p_path", "n_name", "n_path"}) d->atPut(N(k), N(""));
  static const char *const from[3] = {"name", "path", "pointer"};
  static const char *const toPrev[3] = {"p_name", "p_path", "p_pointer"};
  static const char *const toNext[3] = {"n_name", "n_path", "n_pointer"};
  ZoDictionary *p = slot_dictionary(prev), *n = slot_dictionary(next);
  for (int k = 0; k < 3; ++k) {
    if (const char *t = textAt(p, from[k])) d->atPut(N(toPrev[k]), N(t));
    if (const char *t = textAt(n, from[k])) d->atPut(N(toNext[k]), N(t));
  }
  return d;
}

bool ZoScreenFlowModel::new_screen_slot() {
  if (run_state == 1) return false;
  char name[32];
  if (!slot_name(name, sizeof name, "DefSlot", next_def_number)) return false;
  ++next_def_number;
  ZoDictionary *d = screen_dictionary(name);
  if (!d) return false;
  if (!add_dynamic_slot(name, ZO_DICTIONARY, &d)) {
    delete d;
    return false;
  }
  SetNewString(&changing_slot, name);
  // changing_value borrows d while changed(5) and update_slot run, and is cleared before d is
  // deleted.
  changing_value = d;
  changed(5);
  update_slot(name);
  FreeString(&changing_slot);
  changing_value = nullptr;
  delete d;
  return true;
}

bool ZoScreenFlowModel::new_condition_slot(const char *prev, const char *next) {
  if (run_state == 1 || !prev || !next) return false;
  char name[32];
  if (!slot_name(name, sizeof name, "CondSlot", next_cond_number)) return false;
  ++next_cond_number;
  ZoDictionary *d = condition_dictionary(name, prev, next);
  if (!d) return false;
  if (!add_dynamic_slot(name, ZO_DICTIONARY, &d)) {
    delete d;
    return false;
  }
  SetNewString(&changing_slot, name);
  changing_value = d;
  // ZoScrStatList::add_entry looks up the two screens by these names, so they have to be in place
  // before changed(6) reports the slot.
  SetNewString(&new_prev_slot, prev);
  SetNewString(&new_next_slot, next);
  changed(6);
  update_slot(name);
  FreeString(&changing_slot);
  changing_value = nullptr;
  delete d;
  return true;
}

char ZoScreenFlowModel::connect_vek(ZoSimpleVek *vek, char *slot) {
  const int kind = slot_kind(slot);
  // A slot of neither kind goes straight on to the base class. A screen or condition slot also
  // refuses a null vek, whose kind is 0.
  if (kind != 0 && vek_kind(vek) != kind) {
    ZONotice("ZoFlowVek", 7, slot);
    return 0;
  }
  return ZoSimpleModel::connect_vek(vek, slot);
}

void ZoScreenFlowModel::cmd_restart(void *) {
  if (runtime()) return;
  changed(1);
  update_slot(N("restart"));
}

// run_state is already 2 when changed(2) is raised. Leaving the pause raises 1, as a restart does,
// if the start screen was changed and the user agrees, and otherwise 3; run_state is not set back
// here. In any other state just the slot is updated.
void ZoScreenFlowModel::cmd_pause(void *) {
  if (runtime()) return;
  if (run_state == 1) {
    run_state = 2;
    changed(2);
  } else if (run_state == 2) {
    if (changed_while_paused && ZOConfirm("ZoFlowVek", 6)) changed(1);
    else changed(3);
  }
  update_slot(N("pause"));
}

void ZoScreenFlowModel::set_currentVekName(void *value) {
  if (value) SetNewString(&currentVekName, *static_cast<char **>(value));
  update_slot(N("currentVekName"));
}

void ZoScreenFlowModel::cmd_setStartScreen(void *) {
  if (runtime() || run_state == 1) return;
  changed(4);
  update_slot(N("setStartScreen"));
}

void ZoScreenFlowModel::cmd_deleteItem(void *) {
  if (runtime() || run_state == 1) return;
  changed(7);
  update_slot(N("deleteItem"));
}

// The dynamic slots share this setter, which is not told which one was written, so the
// dictionary's s_name has to say. A dictionary without that text, or one that names a fixed slot,
// is ignored.
void ZoScreenFlowModel::dynamic_setter(void *value) {
  ZoDictionary *d = value ? *static_cast<ZoDictionary **>(value) : nullptr;
  const char *own = textAt(d, "s_name");
  if (!own) return;
  // The setter may run again from the change it reports: the name is kept.
  char *name = NewString(own);
  if (!name || !*name) {
    FreeString(&name);
    return;
  }
  ZoSlot *slot = get_slot(name);
  if (!slot || slot->get_type() != ZO_DICTIONARY || get_slot_index(name) < fixed_slot_count) {
    FreeString(&name);
    return;
  }
  void *holder = slot->get_value();
  if (!SetValue(&holder, &d, ZO_DICTIONARY, 0)) {
    FreeString(&name);
    return;
  }
  // This call may come from inside another one's changed(), so the outer call's fields are put
  // aside and restored at the end. changing_slot takes over name, which is why freeing
  // changing_slot below frees the name as well.
  char *outerSlot = changing_slot;
  ZoDictionary *outerValue = changing_value;
  changing_slot = name;
  changing_value = d;
  changed(8);
  update_slot(name);
  FreeString(&changing_slot);
  changing_slot = outerSlot;
  changing_value = outerValue;
}

ZoSimpleModel *ZoScreenFlowModel::copy() {
  auto *m = new (std::nothrow) ZoScreenFlowModel;
  if (!m) return nullptr;
  // This comes before the tables are copied so that they can be filled in answer to it. The copy
  // gets its dynamic slots later, in init_slots, and run_state is not carried over.
  changed(10);
  m->currentVekName = NewString(currentVekName);
  m->next_def_number = next_def_number;
  m->next_cond_number = next_cond_number;
  m->runtime_mode = runtime_mode;
  m->rebuild_slots = 1;
  m->changed_while_paused = 0;
  m->slot_table = slot_table ? slot_table->copy() : nullptr;
  m->flow_table = flow_table ? flow_table->copy() : nullptr;
  free_tables();
  return m;
}

char ZoScreenFlowModel::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  changed(10);
  const bool common = save->GetSaveMode() == ZO_COMMON_WRITE;
  // In the common format the record's items follow the model's opening
  // marker directly, as one section.
  if ((!common && !ZoSimpleModel::local_save(save)) || !save->SetTagTable(N(kTable))) return 0;
  // From here on failures are carried in ok, so that ResetTagTable and free_tables run on every
  // path.
  const char compact = ZoFlowBaseVek::compact_mode(save);
  ZoDictionary empty;
  char ok = IntWrite(next_def_number, 1, 2001, compact, save) && IntWrite(next_cond_number, 1, 2002, compact, save);
  if (ok && slot_table) ok = DictionaryWrite(slot_table, &empty, 2003, compact, save);
  if (ok && flow_table) ok = DictionaryWrite(flow_table, &empty, 2004, compact, save);
  ok = ok && (common || save->ClassEndWrite(-7)) && save->ClassEndWrite(-4);
  save->ResetTagTable();
  free_tables();
  return ok;
}

char ZoScreenFlowModel::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !initialize()) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  if ((!common && !ZoSimpleModel::local_load(save)) || !save->SetTagTable(N(kTable))) return 0;
  std::int32_t breakCount = 0;
  char ok = 1;
  for (;;) {
    int tag = 0;
    if (!(ok = save->ClassTagRead(&tag))) break;
    if (tag == -7) continue;
    if (tag == -4) {
      ok = save->ClassEndRead();
      break;
    }
    if (tag == 2001 || tag == 2002) {
      // A stored 0 becomes 1, and 25000 becomes 10000, which slot_name then refuses.
      std::int32_t v = 1;
      ok = save->VekRead(&v, ZO_INT);
      // Numbers past the last four-digit slot are kept there: no slot of a
      // larger number can be made.
      if (ok) (tag == 2001 ? next_def_number : next_cond_number) = v < 1 ? 1 : v > 10000 ? 10000 : v;
    } else if (tag == 2003 || tag == 2004) {
      // Reading into a local first leaves the table as it was when the read fails. A second table
      // with the same tag replaces the first.
      ZoDictionary *read = nullptr;
      ok = save->VekRead(&read, ZO_DICTIONARY);
      if (!ok) break;
      ZoDictionary *&table = tag == 2003 ? slot_table : flow_table;
      delete table;
      table = read;
    } else if (common && tag == -32754) {
      // The common format's list of slots with a break, read past.
      ok = save->VekRead(&breakCount, ZO_INT) && breakCount >= 0 && breakCount < 100000;
    } else if (common && tag == -32753) {
      // The count comes from tag -32754, which must precede this one; without it breakCount is 0.
      // The names are freed unused.
      char **names = nullptr;
      ok = save->VekRead(&names, ZO_STRING, static_cast<unsigned>(breakCount));
      for (std::int32_t k = 0; ok && names && k < breakCount; ++k) FreeString(&names[k]);
      delete[] names;
    } else {
      ok = save->VekRead(nullptr);
    }
    if (!ok) break;
  }
  save->ResetTagTable();
  if (!ok) return 0;
  // The table of a stored flow names only screen and condition slots; one
  // that names others is refused whole.
  if (slot_table && !restore_dynamic_slots()) {
    free_tables();
    return 0;
  }
  return 1;
}
