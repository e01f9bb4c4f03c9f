#pragma once
// The vek of a script model, written once for the procedure and the BASIC
// vek and built once per language variant: its output is the "program"
// slot, an update chain may come back through it, and it runs the script's
// load, post-load and delete hooks as it is shown and destroyed.
#include "kernel/model/ZoSimpleVek.h"
#include "script/vek/ZoScriptModel.h"

namespace ZO_SCRIPT_NS {

class ScriptVek : public ZoSimpleVek {
 protected:
  ZoSimpleVek *single_copy() override;
  char loop_handler() override;
  char initialize() override;
  char pre_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char tag_entry(ZoTagList *tags) override;

 private:
  ScriptModel *script_model() const;
};

}  // namespace ZO_SCRIPT_NS
