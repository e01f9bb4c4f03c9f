/*
 * Keeps a script, its interpreter and the model's slots in step. Compiling installs the three
 * fixed slots, parses the text, then adds, removes and links slots so that the script's variables
 * work directly on the model's storage. A value from outside is stored, announced and followed by
 * the script's action, while an assignment in the script comes back through slotChanged and is
 * announced. The last text that compiled without errors is kept in backup_, from which copies and
 * loads rebuild their slots. A program set during a run waits until the outermost run has ended.
 */
#include "script/vek/ZoScriptModel.h"

#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/services/ZOMessage.h"
#include "script/engine/ZoSlotStorage.h"
#include "script/vek/ZoScriptVariantVek.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace ZO_SCRIPT_NS {

namespace {

// These names are literals and must not be freed, which is one reason release starts its loop at
// kFixedSlots.
char *const kProgram = const_cast<char *>("program");
char *const kErrmsg = const_cast<char *>("errmsg");
char *const kErrno = const_cast<char *>("errno");

// A copy of the text; the empty text and the language's notice when it is too long.
char *copyText(const char *text) { return copySlotText(text, ZO_SCRIPT_SECTION, ZO_MSG_TEXT_TOO_LONG); }

bool isFixedName(const char *name) {
  return std::strcmp(name, kProgram) == 0 || std::strcmp(name, kErrmsg) == 0 || std::strcmp(name, kErrno) == 0;
}

Symtab *functionNamed(Interpreter *p, const char *name) { return p ? codedFunction(p->symbols(), name) : nullptr; }

// The slot variables of a symbol list, in order.
template <class F>
void eachSlotEntry(Symtab *list, F f) {
  // The next entry is looked up after f returns, so f may change an entry but must not free or
  // unlink it.
  for (Symtab *e = firstSlotEntry(list); e; e = firstSlotEntry(e->next)) f(e);
}

}  // namespace

// The model.

ScriptModel::~ScriptModel() { release(); }

// Does nothing when an interpreter exists, so the compile paths can call it freely.
void ScriptModel::make_interpreter() {
  if (interpreter_) return;
  interpreter_ = new_interpreter();
  interpreter_->setNotifier(this);
}

void ScriptModel::slotChanged(void *owner, int slot) {
  // Host slots of another owner are not this model's.
  if (owner == interpreter_) Updating(slot);
}

// The order fixes the indexes 0, 1 and 2 that install_fixed passes to the interpreter and that
// kFixedSlots counts. The storage is the model's own members.
void ScriptModel::init_slots() {
  if (slots_made_) return;
  slots_made_ = 1;
  add_slot(new ZoSlot(kProgram, ZO_STRING, &program_, static_cast<ZoSlotAction>(&ScriptModel::set_program)));
  add_slot(new ZoSlot(kErrmsg, ZO_STRING, &errmsg_, static_cast<ZoSlotAction>(&ScriptModel::set_errmsg)));
  add_slot(new ZoSlot(kErrno, ZO_NUMBER, &errno_, static_cast<ZoSlotAction>(&ScriptModel::set_errno)));
}

void ScriptModel::clear_texts() {
  SetNewString(&program_, "");
  SetNewString(&errmsg_, "");
  FreeString(&backup_);
  backup_ = NewString("");
  errno_ = 0;
}

char ScriptModel::initialize() {
  make_interpreter();
  attach();
  clear_texts();
  load_done_ = delete_done_ = 0;
  evaluate();
  return 1;
}

// The flag makes a second call harmless, as when the destructor follows an explicit release.
char ScriptModel::release() {
  if (released_) return 1;
  released_ = true;
  FreeString(&program_);
  FreeString(&errmsg_);
  errno_ = 0;
  // From here on storage and names were allocated by grow_slot, so they are freed here; the fixed
  // slots use members and literals.
  for (unsigned i = kFixedSlots; i < get_slotsize(); ++i) {
    ZoSlot *slot = get_slot_at(i);
    freeSlotStorage(slot->get_value(), slot->get_type());
    char *name = slot->get_name();
    FreeString(&name);
  }
  delete interpreter_;
  interpreter_ = nullptr;
  FreeString(&backup_);
  return 1;
}

// The fixed slots' setters.

void ScriptModel::set_program(void *value) {
  // The copy is made before the old text is freed, so a value that points at program_ itself can
  // still be read.
  char *text = copyText(value ? *static_cast<char **>(value) : nullptr);
  FreeString(&program_);
  program_ = text;
  // The new text is announced now, but errmsg and errno still describe the old program until
  // run_guarded calls apply_program.
  if (running_ > 0) {
    recompile_pending_ = true;
    update_slot(kProgram);
    return;
  }
  apply_program();
}

void ScriptModel::apply_program() {
  evaluate();
  update_slot(kProgram);
  update_slot(kErrmsg);
  update_slot(kErrno);
  // Evaluating may have linked entries to other storage, so the text lengths are taken last.
  set_len();
}

void ScriptModel::set_errmsg(void *value) {
  char *text = copyText(value ? *static_cast<char **>(value) : nullptr);
  FreeString(&errmsg_);
  errmsg_ = text;
  update_slot(kErrmsg);
}

void ScriptModel::set_errno(void *value) {
  // A null value keeps the number, but the slot is still announced.
  if (value) errno_ = *static_cast<double *>(value);
  update_slot(kErrno);
}

void ScriptModel::set_run(void *) {}

// Compiling.

void ScriptModel::install_fixed() {
  interpreter_->_init();
  // The last argument is the slot's index and must match the order in init_slots. The interpreter
  // itself is the owner, which slotChanged checks.
  interpreter_->_slotInstall(kErrno, ZO_NUMBER, &errno_, interpreter_, 2);
  interpreter_->_slotInstall(kErrmsg, ZO_STRING, &errmsg_, interpreter_, 1);
  interpreter_->_slotInstall(kProgram, ZO_STRING, &program_, interpreter_, 0);
}

// Compiles program_; errmsg_ gets the compiler's text, empty when it compiled.
int ScriptModel::compile_program() {
  char *errors = nullptr;
  const int cells = parse_program(&errors);
  FreeString(&errmsg_);
  // The model takes over the error text and frees it later. The empty string in its place keeps
  // errmsg_ non-null, which loadeval relies on.
  errmsg_ = errors ? errors : NewString("");
  return cells;
}

void ScriptModel::evaluate() {
  make_interpreter();
  install_fixed();
  errno_ = 0;
  if (program_) {
    SetNewString(&errmsg_, "");
    const int cells = compile_program();
    // A negative count means the parse failed. The slots of the earlier program then stay with
    // their values, and errno_ becomes 4.
    if (cells >= 0) {
      append_slot();
      erase_slot();
      // Linking comes last because it records slot indexes, which adding and removing slots can
      // change.
      link_slot();
    }
    if (cells < 0) errno_ = 4;
  }
  if (errmsg_ && *errmsg_) errno_ = 4;
  // An errno_ of 0 means no error text and no failed parse, so backup_ keeps the last good program
  // while a broken one is being edited.
  if (errno_ == 0) SetNewString(&backup_, program_ ? program_ : "");
}

// Variant of evaluate for a new copy: slots are made in the source's order rather than the symbol
// list's. Nothing is erased, because a blank model has no script slots yet.
void ScriptModel::evaluate2(ScriptModel *source) {
  make_interpreter();
  install_fixed();
  errno_ = 0;
  if (program_) {
    const int cells = compile_program();
    if (cells >= 0) {
      append_slot2(source);
      link_slot();
    }
  }
  if (errmsg_ && *errmsg_) errno_ = 4;
  if (errno_ == 0) SetNewString(&backup_, program_ ? program_ : "");
}

// Callers take a negative result as "no such slot"; a null name gives -1.
int ScriptModel::find_slot(const char *name) {
  return name ? get_slot_index(const_cast<char *>(name)) : -1;
}

void ScriptModel::append_slot() {
  eachSlotEntry(interpreter_->symbols(), [this](Symtab *e) {
    if (e->host_slot) return;
    const int type = slotTypeOf(e->type);
    if (!type) return;
    const int i = find_slot(e->name);
    if (i >= 0) {
      ZoSlot *slot = get_slot_at(static_cast<unsigned>(i));
      const bool sameClass = type != ZO_OBJECT || object_classes_[e->name] == (e->class_name ? e->class_name : "");
      // An unchanged variable keeps its slot and its value over a recompile. If x was a number
      // slot holding 5 and is still a number, it stays 5; if x is now a string, the slot is
      // removed and a new one made from the initialiser.
      if (slot->get_type() == type && sameClass) return;  // link_slot binds it
      // A script variable that shares a fixed slot's name but not its type must not displace that
      // slot.
      if (static_cast<unsigned>(i) < kFixedSlots) return;
      remove_slot_at(i, e->name);
    }
    grow_slot(e->name, type, e);
  });
}

void ScriptModel::append_slot2(ScriptModel *source) {
  for (unsigned i = kFixedSlots; i < source->get_slotsize(); ++i) {
    ZoSlot *from = source->get_slot_at(i);
    Symtab *e = lookup(interpreter_->symbols(), from->get_name());
    // Skips source slots that the compiled text does not declare as slot variables, and those the
    // copy already has.
    if (!e || e->storage != SC_SLOT || e->host_slot || find_slot(from->get_name()) >= 0) continue;
    grow_slot(from->get_name(), from->get_type(), e);
  }
}

void ScriptModel::erase_slot() {
  eachSlotEntry(interpreter_->previousSymbols(), [this](Symtab *old) {
    if (old->host_slot || isFixedName(old->name)) return;
    Symtab *now = lookup(interpreter_->symbols(), old->name);
    // A variable that is still a slot is left alone even if its type changed, since append_slot
    // has already replaced it.
    if (now && now->storage == SC_SLOT) return;
    const int i = find_slot(old->name);
    if (i >= static_cast<int>(kFixedSlots)) remove_slot_at(i, old->name);
  });
}

void ScriptModel::link_slot() {
  eachSlotEntry(interpreter_->symbols(), [this](Symtab *e) {
    if (e->host_slot) return;
    const int i = find_slot(e->name);
    if (i < 0) return;
    ZoSlot *slot = get_slot_at(static_cast<unsigned>(i));
    // The variable reads and writes the model's storage, whatever its type.
    e->value = slot->get_value();
    // The index must be current, because changes are reported back by it; hence the call after
    // slots are added and removed.
    interpreter_->_slotFieldInstall(e, slot->get_value(), i);
  });
}

// Allocates storage and name, which the model owns until remove_slot_at or release frees them. The
// slot gets no setter, since set_slot_at handles script slots itself.
void ScriptModel::grow_slot(const char *name, int type, Symtab *entry) {
  if (type == ZO_OBJECT) object_classes_[name] = entry && entry->class_name ? entry->class_name : "";
  void *storage = newSlotStorage(type);
  // A new slot starts with the value the script's initialiser gave its entry.
  if (entry && entry->value && storage) {
    // The value is copied only when the entry's type matches the slot's, as the cast would
    // otherwise misread the cell. Other types keep what newSlotStorage gave them.
    switch (type) {
      case ZO_NUMBER:
        if (entry->type == IT_NUMBER) *static_cast<double *>(storage) = *static_cast<const double *>(entry->value);
        break;
      case ZO_BOOLEAN:
        if (entry->type == IT_BOOLEAN)
          *static_cast<unsigned char *>(storage) = *static_cast<const unsigned char *>(entry->value);
        break;
      case ZO_STRING:
        if (entry->type == IT_STRING)
          if (const char *t = *static_cast<char *const *>(entry->value)) SetNewString(static_cast<char **>(storage), t);
        break;
      default: break;
    }
  }
  add_slot(new ZoSlot(NewString(name), type, storage, nullptr));
}

void ScriptModel::remove_slot_at(int index, const char *name) {
  ZoSlot *slot = get_slot_at(static_cast<unsigned>(index));
  if (!slot || static_cast<unsigned>(index) < kFixedSlots) return;
  // Copied because the caller's name may be the slot's own text, which is freed below while the
  // map and the notice still need it.
  std::string text = name;
  char *key = const_cast<char *>(text.c_str());
  // Connections must be looked for while the slot still exists; the user is told only after it has
  // gone.
  bool connected = false;
  for (unsigned k = 0; k < get_dependents()->length(); ++k) {
    ZoSimpleVek *vek = get_dependents()->at(static_cast<int>(k));
    ZoVekList *children = vek->get_datalink_children(key);
    if (children && children->length()) connected = true;
    ZoSlot *output = vek->get_output();
    if (output == slot && vek->get_slotname() && !CompareStringA(vek->get_slotname(), ZO_NOTCONNECT)) connected = true;
  }
  // Storage, type and name are fetched before remove_slot, because the slot is not touched after
  // that call.
  void *value = slot->get_value();
  const int type = slot->get_type();
  char *ownName = slot->get_name();
  remove_slot(key);
  freeSlotStorage(value, type);
  FreeString(&ownName);
  // Without this a later object slot of the same name would be compared with the old class.
  object_classes_.erase(text);
  if (connected) ZONotice(ZO_SCRIPT_SECTION, 91, text.c_str());
}

void ScriptModel::set_len() {
  if (!interpreter_) return;
  eachSlotEntry(interpreter_->symbols(), [](Symtab *e) {
    // Refreshes the length kept beside each string variable: "abc" gives 3, a null text 0. Needed
    // after texts were stored without going through the interpreter.
    if (e->type == IT_STRING && e->value) {
      const char *t = *static_cast<char **>(e->value);
      e->length = t ? static_cast<std::uint32_t>(std::strlen(t)) : 0;
    }
  });
}

// Values from outside.

bool ScriptModel::copy_value_into(ZoSlot *to, void *value, bool replaceDictionary) {
  return ZO_SCRIPT_NS::copy_value_into(to, value, replaceDictionary, ZO_SCRIPT_SECTION, ZO_MSG_TEXT_TOO_LONG);
}

char ScriptModel::set_slot_at(unsigned i, void *value) {
  ZoSlot *slot = get_slot_at(i);
  if (!slot) return 0;
  // Fixed slots take the base class's path, which uses the setters given in init_slots.
  if (i < kFixedSlots) return ZoSimpleModel::set_slot_at(i, value);
  // For a command the write itself is the event, so its action runs without a value being copied
  // by copy_value_into or an update sent from here.
  if (slot->get_type() == ZO_COMMAND) {
    ZoSimpleModel::set_slot_at(i, value);
    run_program(static_cast<int>(i));
    return 1;
  }
  // When the copy reports false, nothing is announced and no action runs, though the call still
  // answers 1.
  if (!copy_value_into(slot, value, true)) return 1;
  update_slot(slot->get_name());
  run_program(static_cast<int>(i));
  return 1;
}

bool ScriptModel::setValueAt(unsigned i, void *value) {
  ZoSlot *slot = get_slot_at(i);
  return slot && copy_value_into(slot, value, true);
}

bool ScriptModel::set_load_slot(const char *name, int type, void *value) {
  const int i = find_slot(name);
  if (i < 0) return false;
  ZoSlot *slot = get_slot_at(static_cast<unsigned>(i));
  // The value is read according to the slot's type, so a saved value of another type must be
  // refused.
  if (slot->get_type() != type) return false;
  return copy_value_into(slot, value, true);
}

void ScriptModel::run_program(int index) {
  if (!interpreter_) return;
  ZoSlot *slot = index >= 0 ? get_slot_at(static_cast<unsigned>(index)) : nullptr;
  if (index >= 0 && !slot) return;
  char name[128];
  // A negative index leaves slot null, which actionName accepts for the dictionary action. A
  // script without the function is no error; nothing runs.
  if (!actionName(slot, name) || !functionNamed(interpreter_, name)) return;
  // The text was replaced from outside, so the entry's length has to be corrected before the
  // script reads it.
  syncTextLength(interpreter_->symbols(), slot);
  run_guarded(name);
}

void ScriptModel::run_guarded(const char *name) {
  // Counts nested runs; the destructor lowers the count even when the run is left by an exception.
  struct Depth {
    int &n;
    explicit Depth(int &d) : n(d) { ++n; }
    ~Depth() { --n; }
  };
  {
    Depth depth(running_);
    run_function(name);
  }
  // Checked after the inner block, when the count has dropped. With an action that triggers
  // another, running_ goes 1, 2, 1, 0, and the compile waits for the 0. A run may also have
  // released the model, in which case there is nothing left to compile.
  if (running_ == 0 && recompile_pending_ && !released_) {
    // Cleared first, so that a run started by the announcements does not compile the same text
    // again.
    recompile_pending_ = false;
    apply_program();
  }
}

void ScriptModel::run_p(const char *hook) {
  if (functionNamed(interpreter_, hook)) run_guarded(hook);
}

void ScriptModel::run_load_hook() {
  if (load_done_ || !functionNamed(interpreter_, "_load_procedure")) return;
  // Set before the run, so a show caused by the hook cannot start it again.
  load_done_ = 1;
  run_guarded("_load_procedure");
}

void ScriptModel::run_delete_hook() {
  // Where the variant asks for it, the flag limits the hook to one run; otherwise it runs at each
  // call.
  if (kVekVariant.deleteHookOnce) {
    if (delete_done_ || !functionNamed(interpreter_, "_delete_procedure")) return;
    delete_done_ = 1;
  }
  run_p("_delete_procedure");
}

void ScriptModel::Updating(int slot) {
  if (slot < 0) return;
  if (ZoSlot *s = get_slot_at(static_cast<unsigned>(slot))) update(s->get_name());
}

char *ScriptModel::errcm(const char *text) {
  if (!text || !*text) return NewString("");
  int lines = 0;
  for (const char *p = text; *p; ++p) {
    const bool end = *p == '\n' || *p == '\r';
    if (!end) continue;
    // A CR LF pair counts as one line end and is not split by the cut.
    if (*p == '\r' && p[1] == '\n') ++p;
    // The text is cut just after the tenth line end and "..." is added, even if nothing follows.
    // With nine line ends it comes back whole. The caller frees the result in all cases.
    if (++lines == 10) {
      std::string cut(text, static_cast<std::size_t>(p + 1 - text));
      cut += "...\n";
      return NewString(cut.c_str());
    }
  }
  return NewString(text);
}

// Copies.

ZoSimpleModel *ScriptModel::copy() {
  ScriptModel *m = blank();
  m->attach();
  // The copy first compiles the last good text, so it gets its slots even when the current program
  // has errors. The current texts and errno replace it further down.
  m->program_ = NewString(backup_ ? backup_ : "");
  m->errmsg_ = NewString(errmsg_ ? errmsg_ : "");
  m->errno_ = errno_;
  m->backup_ = NewString(backup_ ? backup_ : "");
  m->make_interpreter();
  m->init_slots();
  m->evaluate2(this);
  SetNewString(&m->program_, program_ ? program_ : "");
  SetNewString(&m->errmsg_, errmsg_ ? errmsg_ : "");
  m->errno_ = errno_;
  for (unsigned i = kFixedSlots; i < get_slotsize(); ++i) {
    ZoSlot *from = get_slot_at(i);
    const int j = m->find_slot(from->get_name());
    if (j < 0) break;
    if (from->get_type() != ZO_COMMAND) m->copy_value_into(m->get_slot_at(static_cast<unsigned>(j)), from->get_value(), true);
  }
  // Values were stored directly, so the lengths of the copy's string variables are out of date
  // until now.
  m->set_len();
  return m;
}

// Loading the compiled program.

bool ScriptModel::loadeval(ZoDictionary *saved, bool useCurrent) {
  // The current text is set aside while the last good one is compiled. From here each way out must
  // either free it or put it back into program_.
  char *current = useCurrent ? program_ : nullptr;
  if (useCurrent) program_ = NewString(backup_ ? backup_ : "");
  else SetNewString(&program_, backup_ ? backup_ : "");
  install_fixed();
  const int cells = compile_program();
  if (cells >= 0) {
    append_slot();
    link_slot();
    if (saved)
      for (unsigned i = kFixedSlots; i < get_slotsize(); ++i) {
        ZoSlot *slot = get_slot_at(i);
        ZoDictionaryValue *v = saved->at(slot->get_name());
        // A saved value is restored only into a slot of the same type; a variable without one
        // keeps its initial value.
        if (v && v->get_type() == slot->get_type())
          ZO_SCRIPT_NS::copy_value_into(slot, v->get_value(), true, kVekVariant.loadedTextSection,
                                        ZO_MSG_TEXT_TOO_LONG);
      }
  }
  // The backup text itself failed, so the set-aside text is given up and program_ keeps the
  // backup.
  if (*errmsg_) {
    char *cut = errcm(errmsg_);
    ZONotice(ZO_SCRIPT_SECTION, kVekVariant.notCompiled, cut);
    FreeString(&cut);
    FreeString(&current);
    errno_ = 4;
    return false;
  }
  if (current) {
    // The text that did not compile when saved is compiled again, so the
    // vek shows the same errors; the good one stays in force.
    SetNewString(&backup_, program_);
    FreeString(&program_);
    program_ = current;
    evaluate();
  } else {
    SetNewString(&backup_, program_);
  }
  set_len();
  return true;
}

}  // namespace ZO_SCRIPT_NS
