#pragma once
// The procedure vek: a vek whose "program" slot holds a script. The script's
// slot variables become slots of the vek's model; a value written into one
// runs the script's action for it, and the script's own assignments are
// broadcast to the connected veks.
#include "script/procedure/Procedure.h"
#include "script/vek/ZoScriptVek.h"

class ZoProcedureModel : public zoproc::ScriptModel {
 public:
  ZoProcedureModel();
  ~ZoProcedureModel() override;

 protected:
  zoproc::Interpreter *new_interpreter() override;
  int parse_program(char **errors) override;
  void run_function(const char *name) override;
  zoproc::ScriptModel *blank() override;
};

class ZoProcedureVek : public zoproc::ScriptVek {
 public:
  ~ZoProcedureVek() override;
  const char *get_class_name() override;
  const char *get_vek_name() override;

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleModel *default_model() override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  char tag_entry(ZoTagList *tags) override;
};
