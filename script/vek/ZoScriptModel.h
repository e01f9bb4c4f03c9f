#pragma once
// The model of a script vek, written once for the procedure and the BASIC
// vek and built once per language variant (namespace ZO_SCRIPT_NS): the
// "program" slot holds the script, "errmsg" and "errno" tell how it
// compiled, and each of the script's slot variables is a slot. A value
// written into one runs the script's action for it; the script's own
// assignments are broadcast to the connected veks. The model is the
// notifier of its interpreter, so the script's slot changes reach it.
#include "kernel/model/ZoSimpleModel.h"
#include "script/engine/ZoInterpreter.h"

#include <map>
#include <string>

class ZoDictionary;
class ZoSave;

namespace ZO_SCRIPT_NS {

class ScriptModel : public ZoSimpleModel, public ZoSlotNotifier {
 public:
  static constexpr unsigned kFixedSlots = 3;  // "program", "errmsg", "errno"

  ~ScriptModel() override;
  ZoSimpleModel *copy() override;

  void set_program(void *value);
  void set_errmsg(void *value);
  void set_errno(void *value);
  void set_run(void *value);

  const char *get_program() const { return program_; }
  const char *get_errmsg() const { return errmsg_; }
  double get_errno() const { return errno_; }
  const char *get_backup() const { return backup_; }
  Interpreter *get_interpreter() const { return interpreter_; }

  // Compiles the program text and binds the slot variables.
  void evaluate();
  void evaluate2(ScriptModel *source);
  // Compiles a loaded program, restoring the saved values; false when the
  // program does not compile.
  bool loadeval(ZoDictionary *saved, bool useCurrent);
  int find_slot(const char *name);
  void set_len();
  // Runs the action of the slot ("s_dictionary" for -1) when the script has one.
  void run_program(int slot);
  // Runs a hook function when the script has it.
  void run_p(const char *hook);
  // Store a value without broadcasting or running anything.
  bool setValueAt(unsigned slot, void *value);
  bool set_load_slot(const char *name, int type, void *value);
  // The first ten lines of an error text, as a new string.
  static char *errcm(const char *text);
  void Updating(int slot);
  // The load hook, once in the model's life: the first show at which the
  // script has it.
  void run_load_hook();
  // The delete hook, when the vek with its view goes.
  void run_delete_hook();
  void slotChanged(void *owner, int slot) override;

 protected:
  ScriptModel() = default;

  // The language's side: a new interpreter, the compile of program_ and
  // the run of one of the script's functions.
  virtual Interpreter *new_interpreter() = 0;
  virtual int parse_program(char **errors) = 0;
  virtual void run_function(const char *name) = 0;
  // An empty model of the same class, for copy().
  virtual ScriptModel *blank() = 0;
  // A model begins its life: initialized, loaded or made as a copy.
  virtual void attach() {}

  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  void init_slots() override;
  char initialize() override;
  char release() override;
  char set_slot_at(unsigned i, void *value) override;
  bool is_released() const { return released_; }

  Interpreter *interpreter_ = nullptr;

 private:
  void make_interpreter();
  void install_fixed();
  int compile_program();
  void append_slot();
  void append_slot2(ScriptModel *source);
  void erase_slot();
  void link_slot();
  void grow_slot(const char *name, int type, Symtab *entry);
  void remove_slot_at(int index, const char *name);
  void clear_texts();
  bool load_L10(ZoSave *save);
  bool copy_value_into(ZoSlot *to, void *value, bool replaceDictionary);
  // Runs a function of the script; a program set meanwhile is compiled when
  // the outermost run ends, since the running code lives in the interpreter.
  void run_guarded(const char *name);
  void apply_program();

  char slots_made_ = 0;
  char load_done_ = 0;
  char delete_done_ = 0;
  char *program_ = nullptr;
  char *errmsg_ = nullptr;
  double errno_ = 0;
  char *backup_ = nullptr;
  // The class of each object slot, by slot name.
  std::map<std::string, std::string> object_classes_;
  bool released_ = false;
  int running_ = 0;
  bool recompile_pending_ = false;
};

}  // namespace ZO_SCRIPT_NS
