#pragma once
// The BASIC vek: a vek whose "program" slot holds a BASIC program. The
// program's slot variables become slots of the vek's model; a value written
// into one runs the program's action for it, and the program's own
// assignments are broadcast to the connected veks. Every model carries an
// instance number of its own that it hands to the interpreter.
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "script/basic/BasicLanguage.h"

#include <cstdint>
#include <map>
#include <string>

class ZoDictionary;
class ZoSave;
class ZoBasicLanguageModel;

// The interpreter of one BASIC model; it is the owner of the model's slot
// variables, so the program's slot changes reach the model through it.
class ZoBasicLanguage : public zobasic::BasicLanguage, public zobasic::ZoSlotNotifier {
 public:
  explicit ZoBasicLanguage(ZoBasicLanguageModel *model);
  void updating(int slot);
  void slotChanged(void *owner, int slot) override;

 private:
  ZoBasicLanguageModel *model_;
};

class ZoBasicLanguageModel : public ZoSimpleModel {
 public:
  static constexpr unsigned kFixedSlots = 3;  // "program", "errmsg", "errno"

  ZoBasicLanguageModel();
  ~ZoBasicLanguageModel() override;
  ZoSimpleModel *copy() override;

  void set_program(void *value);
  void set_errmsg(void *value);
  void set_errno(void *value);
  void set_run(void *value);

  const char *get_program() const { return program_; }
  const char *get_errmsg() const { return errmsg_; }
  double get_errno() const { return errno_; }
  const char *get_backup() const { return backup_; }
  std::uint32_t get_instance() const { return instance_; }
  ZoBasicLanguage *get_interpreter() const { return interpreter_; }

  // The count of live BASIC models of the process.
  static std::uint32_t live_models();

  // Compiles the program text and binds the slot variables.
  void evaluate();
  void evaluate2(ZoBasicLanguageModel *source);
  // Compiles a loaded program, restoring the saved values; false when the
  // program does not compile.
  bool loadeval(ZoDictionary *saved, bool useCurrent);
  int find_slot(const char *name);
  void set_len();
  // Runs the action of the slot ("s_dictionary" for -1) when the program has one.
  void run_program(int slot);
  // Runs a hook function when the program has it.
  void run_p(const char *hook);
  // Store a value without broadcasting or running anything.
  bool setValueAt(unsigned slot, void *value);
  bool set_load_slot(const char *name, int type, void *value);
  // The first ten lines of an error text, as a new string.
  static char *errcm(const char *text);
  void Updating(int slot);
  // The load hook, once in the model's life.
  void run_load_hook();
  void run_delete_hook();

 protected:
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  void init_slots() override;
  char initialize() override;
  char release() override;
  char set_slot_at(unsigned i, void *value) override;

 private:
  void take_instance();
  void install_fixed();
  void append_slot();
  void append_slot2(ZoBasicLanguageModel *source);
  void erase_slot();
  void link_slot();
  void grow_slot(const char *name, int type, zobasic::Symtab *entry);
  void remove_slot_at(int index, const char *name);
  void clear_texts();
  bool load_L10(ZoSave *save);
  bool copy_value_into(ZoSlot *to, void *value, bool replaceDictionary);

  std::uint32_t instance_ = 0;
  std::int32_t fixed_ = kFixedSlots;
  char slots_made_ = 0;
  char load_done_ = 0;
  char delete_done_ = 0;
  char *program_ = nullptr;
  char *errmsg_ = nullptr;
  double errno_ = 0;
  ZoBasicLanguage *interpreter_ = nullptr;
  char *backup_ = nullptr;
  // The class of each object slot, by slot name.
  std::map<std::string, std::string> object_classes_;
  bool counted_ = false;  // this model is among the live ones
  bool released_ = false;
};

class ZoBasicLanguageVek : public ZoSimpleVek {
 public:
  ~ZoBasicLanguageVek() override;
  const char *get_class_name() override;
  const char *get_vek_name() override;

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *single_copy() override;
  char loop_handler() override;
  char initialize() override;
  ZoSimpleModel *default_model() override;
  char local_load(NxStorage *storage) override;
  char pre_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char tag_entry(ZoTagList *tags) override;

 private:
  ZoBasicLanguageModel *basic_model() const;
};
