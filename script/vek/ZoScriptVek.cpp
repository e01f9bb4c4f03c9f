#include "script/vek/ZoScriptVek.h"

#include "kernel/services/ZoTagList.h"
#include "script/vek/ZoScriptVariantVek.h"

namespace ZO_SCRIPT_NS {

ZoSimpleVek *ScriptVek::single_copy() { return ZoSimpleVek::single_copy(); }

// One update chain may come back through the vek: its actions write slots
// whose connected veks feed others of its slots.
char ScriptVek::loop_handler() { return 1; }

char ScriptVek::initialize() {
  set_output(const_cast<char *>("program"));
  return 1;
}

ScriptModel *ScriptVek::script_model() const { return dynamic_cast<ScriptModel *>(model); }

char ScriptVek::pre_userhooks(ZOOPERATIONTYPE code, void *argument) {
  if (ScriptModel *m = script_model()) {
    if (code == ZOOP_SHOW) m->run_load_hook();
    if (code == ZOOP_DESTROY && get_real_view()) m->run_delete_hook();
  }
  return ZoSimpleVek::pre_userhooks(code, argument);
}

char ScriptVek::post_userhooks(ZOOPERATIONTYPE code, void *argument) {
  if (code == ZOOP_SHOW)
    if (ScriptModel *m = script_model()) m->run_p("_postload_procedure");
  return ZoSimpleVek::post_userhooks(code, argument);
}

// The model's items; a vek class with items of its own adds them after.
char ScriptVek::tag_entry(ZoTagList *tags) {
  if (!ZoSimpleVek::tag_entry(tags)) return 0;
  static const struct {
    int tag;
    const char *field;
    bool continued;
  } fields[] = {{1001, "slotsize", false},   {1002, "slotsize2", false},  {1011, "progbackup", false},
                {1012, "program", false},    {2011, "progbackup2", true}, {2012, "program2", true},
                {3001, "dictionary", false}};
  char *table = const_cast<char *>(kVekVariant.modelTable);
  for (const auto &f : fields)
    if ((!f.continued || kVekVariant.continuedTexts) && !tags->entry(f.tag, const_cast<char *>(f.field), table))
      return 0;
  return 1;
}

}  // namespace ZO_SCRIPT_NS
