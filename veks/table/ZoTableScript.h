#pragma once
// The table program's bridge to the interpreter libraries. The table links
// neither library: the model loads the one of its language from the
// installation directory, and each wrapper call looks its export up by name
// at the moment it is made, so a library without an export simply does
// nothing there. The slot bridge gives the script the 29 built-in slots as
// variables over storage of its own, registers the table's builtins, and
// takes a script's slot assignments back through SetSlot.
#include "script/vek/ZoScriptCInterface.h"

#include <cstdint>

class ZoDictionary;
class ZoTableModel;

// The engines' value cell and symbol entry as a host sees them; a BASIC
// cell is wider, with the common fields in the same places.
ZO_SCRIPT_C_LAYOUTS(ZoTableCell, ZoTableSymbol, )
ZO_SCRIPT_C_LAYOUTS(ZoTableBasicCell, ZoTableBasicSymbol, int16_t mark; int16_t oleTemp; int32_t zone;)

// One interpreter library under the model's owner key. The two languages
// differ in their export names and in what a few calls answer without a
// library.
class ZoTableLanguageWrapper {
 public:
  struct Names {
    const char *make, *remove, *init, *slot_install, *reg5, *reg6, *reg7, *reg9, *parse, *is_def_slot, *run,
        *get_new_sym, *dll_constants, *ole_auto_term;
  };
  ZoTableLanguageWrapper(const Names &names, int key, void *library);
  virtual ~ZoTableLanguageWrapper();
  ZoTableLanguageWrapper(const ZoTableLanguageWrapper &) = delete;
  ZoTableLanguageWrapper &operator=(const ZoTableLanguageWrapper &) = delete;

  virtual int init();
  int slot_install(const char *name, int type, void *value, void *owner, int index);
  int reg_bltin5(const char *name, void *function, int result, int t1);
  int reg_bltin6(const char *name, void *function, int result, int t1, int t2);
  int reg_bltin7(const char *name, void *function, int result, int t1, int t2, int t3);
  int reg_bltin9(const char *name, void *function, int result, int t1, int t2, int t3, int t4, int t5);
  int parse(const char *text, char **errors, void *owner);
  virtual int is_def_slot() = 0;
  virtual void run(const char *name, int count, ZoTableCell *cells) = 0;
  ZoTableSymbol *get_new_sym();
  virtual void get_dll_constants(int *a, int *b) = 0;
  virtual void ole_auto_term() {}

  void *key() const { return reinterpret_cast<void *>(static_cast<std::intptr_t>(key_)); }
  void *library() const { return library_; }

 protected:
  void *find(const char *name) const;
  const Names &names_;

 private:
  int key_;
  void *library_;
};

class ProcedureWrapper : public ZoTableLanguageWrapper {
 public:
  ProcedureWrapper(int key, void *library);
  int is_def_slot() override;
  void run(const char *name, int count, ZoTableCell *cells) override;
  void get_dll_constants(int *a, int *b) override;
};

class BasicLanguageWrapper : public ZoTableLanguageWrapper {
 public:
  BasicLanguageWrapper(int key, void *library);
  int is_def_slot() override;
  void run(const char *name, int count, ZoTableCell *cells) override;
  void get_dll_constants(int *a, int *b) override;
  void ole_auto_term() override;
};

// The interpreter library of a language kind (0 BASIC, 1 the procedure
// language), loaded from the installation directory; null when it is not
// there.
void *ZoTableLoadLanguage(int kind);
void ZoTableFreeLanguage(void *library);

class ZoTableSlotBridge {
 public:
  static constexpr int kSlots = 29;

  // Makes the wrapper of the model's language over its library, which
  // creates the model's interpreter instance.
  explicit ZoTableSlotBridge(ZoTableModel *model);
  // Deletes the interpreter instance; the model releases the library.
  ~ZoTableSlotBridge();
  ZoTableSlotBridge(const ZoTableSlotBridge &) = delete;
  ZoTableSlotBridge &operator=(const ZoTableSlotBridge &) = delete;

  ZoTableLanguageWrapper *wrapper() const { return wrapper_; }
  int kind() const { return kind_; }
  bool has_library() const { return wrapper_ && wrapper_->library(); }

  // Starts a compilation afresh: slot variables and builtins.
  void install();
  // After a parse: finds the text variables again, whose lengths the
  // engine keeps in their symbols.
  void bind_texts();
  // Copies the model's slot values into the script's storage.
  void load_values();
  void after_run();
  // A script assigned slot index.
  void set_slot(int index);

 private:
  void register_builtins();
  void set_text(int index, const char *text);

  ZoTableModel *model_;
  ZoTableLanguageWrapper *wrapper_ = nullptr;
  int kind_;
  char bools_[kSlots] = {};
  double numbers_[kSlots] = {};
  char *texts_[kSlots] = {};
  ZoDictionary *dictionary_ = nullptr;
  ZoTableSymbol *textSymbols_[kSlots] = {};
  bool dictionaryAssigned_ = false;
};

// While a table's script runs: its bridge and model are the current ones
// for the builtins, and the ones before are current again afterwards, so a
// run that starts another table's run keeps its own.
class ZoTableRunScope {
 public:
  explicit ZoTableRunScope(ZoTableModel *model);
  ~ZoTableRunScope();
  ZoTableRunScope(const ZoTableRunScope &) = delete;
  ZoTableRunScope &operator=(const ZoTableRunScope &) = delete;

 private:
  ZoTableModel *previous_;
};

ZoTableModel *ZoTableCurrentModel();

extern "C" void SetSlot(void *model, int index);
