#pragma once
// The procedure vek: a vek whose "program" slot holds a script. The script's
// slot variables become slots of the vek's model; a value written into one
// runs the script's action for it, and the script's own assignments are
// broadcast to the connected veks.
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "script/procedure/Procedure.h"

#include <map>
#include <string>

class ZoDictionary;
class ZoSave;
class ZoProcedureModel;

// The interpreter of one procedure model; it is the owner of the model's
// slot variables, so the script's slot changes reach the model through it.
class ZoProcedure : public zoproc::Procedure, public zoproc::ZoSlotNotifier {
 public:
  explicit ZoProcedure(ZoProcedureModel *model);
  void updating(int slot);
  void slotChanged(void *owner, int slot) override;

 private:
  ZoProcedureModel *model_;
};

class ZoProcedureModel : public ZoSimpleModel {
 public:
  static constexpr unsigned kFixedSlots = 3;  // "program", "errmsg", "errno"

  ZoProcedureModel();
  ~ZoProcedureModel() override;
  ZoSimpleModel *copy() override;

  void set_program(void *value);
  void set_errmsg(void *value);
  void set_errno(void *value);
  void set_run(void *value);

  const char *get_program() const { return program_; }
  const char *get_errmsg() const { return errmsg_; }
  double get_errno() const { return errno_; }
  const char *get_backup() const { return backup_; }
  ZoProcedure *get_interpreter() const { return interpreter_; }

  // Compiles the program text and binds the slot variables.
  void evaluate();
  void evaluate2(ZoProcedureModel *source);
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

 protected:
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  void init_slots() override;
  char initialize() override;
  char release() override;
  char set_slot_at(unsigned i, void *value) override;

 private:
  void install_fixed();
  void append_slot();
  void append_slot2(ZoProcedureModel *source);
  void erase_slot();
  void link_slot();
  void grow_slot(const char *name, int type, zoproc::Symtab *entry);
  void remove_slot_at(int index, const char *name);
  void clear_texts();
  bool load_L10(ZoSave *save);
  bool copy_value_into(ZoSlot *to, void *value, bool replaceDictionary);

  char slots_made_ = 0;
  char load_done_ = 0;
  char *program_ = nullptr;
  char *errmsg_ = nullptr;
  double errno_ = 0;
  ZoProcedure *interpreter_ = nullptr;
  char *backup_ = nullptr;
  // The class of each object slot, by slot name.
  std::map<std::string, std::string> object_classes_;
  bool released_ = false;
};

class ZoProcedureVek : public ZoSimpleVek {
 public:
  ~ZoProcedureVek() override;
  const char *get_class_name() override;
  const char *get_vek_name() override;

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *single_copy() override;
  char loop_handler() override;
  char initialize() override;
  ZoSimpleModel *default_model() override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  char pre_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char tag_entry(ZoTagList *tags) override;

 private:
  ZoProcedureModel *procedure_model() const;
};
