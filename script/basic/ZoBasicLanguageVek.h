#pragma once
// The BASIC vek: a vek whose "program" slot holds a BASIC program. The
// program's slot variables become slots of the vek's model; a value written
// into one runs the program's action for it, and the program's own
// assignments are broadcast to the connected veks. Every model carries an
// instance number of its own that it hands to the interpreter.
#include "script/basic/BasicLanguage.h"
#include "script/vek/ZoScriptVek.h"

#include <cstdint>

class ZoBasicLanguageModel : public zobasic::ScriptModel {
 public:
  ZoBasicLanguageModel();
  ~ZoBasicLanguageModel() override;

  std::uint32_t get_instance() const { return instance_; }

  // The count of live BASIC models of the process.
  static std::uint32_t live_models();

 protected:
  char release() override;
  zobasic::Interpreter *new_interpreter() override;
  int parse_program(char **errors) override;
  void run_function(const char *name) override;
  zobasic::ScriptModel *blank() override;
  // Takes the model's instance number and counts it among the live ones.
  void attach() override;

 private:
  std::uint32_t instance_ = 0;
  bool counted_ = false;  // this model is among the live ones
};

class ZoBasicLanguageVek : public zobasic::ScriptVek {
 public:
  ~ZoBasicLanguageVek() override;
  const char *get_class_name() override;
  const char *get_vek_name() override;

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleModel *default_model() override;
  char local_load(NxStorage *storage) override;
};
