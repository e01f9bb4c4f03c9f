#include "script/basic/ZoBasicLanguageVek.h"

#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "script/engine/ZoVekLibrary.h"

ZoBasicLanguageVek::~ZoBasicLanguageVek() = default;

const char *ZoBasicLanguageVek::get_class_name() { return "ZoBasicLanguageVek"; }

const char *ZoBasicLanguageVek::get_vek_name() {
  const char *name = GetZOMessage("vekname", 56);
  return name ? name : "";
}

ZoSimpleVek *ZoBasicLanguageVek::basic_copy() { return new ZoBasicLanguageVek; }
ZoSimpleVek *ZoBasicLanguageVek::single_copy() { return ZoSimpleVek::single_copy(); }

// One update chain may come back through the vek: its actions write slots
// whose connected veks feed others of its slots.
char ZoBasicLanguageVek::loop_handler() { return 1; }

char ZoBasicLanguageVek::initialize() {
  set_output(const_cast<char *>("program"));
  return 1;
}

ZoSimpleModel *ZoBasicLanguageVek::default_model() { return new ZoBasicLanguageModel; }

ZoBasicLanguageModel *ZoBasicLanguageVek::basic_model() const { return dynamic_cast<ZoBasicLanguageModel *>(model); }

char ZoBasicLanguageVek::pre_userhooks(ZOOPERATIONTYPE code, void *argument) {
  if (ZoBasicLanguageModel *m = basic_model()) {
    if (code == ZOOP_SHOW) m->run_load_hook();
    if (code == ZOOP_DESTROY && get_real_view()) m->run_delete_hook();
  }
  return ZoSimpleVek::pre_userhooks(code, argument);
}

char ZoBasicLanguageVek::post_userhooks(ZOOPERATIONTYPE code, void *argument) {
  if (code == ZOOP_SHOW)
    if (ZoBasicLanguageModel *m = basic_model()) m->run_p("_postload_procedure");
  return ZoSimpleVek::post_userhooks(code, argument);
}

char ZoBasicLanguageVek::tag_entry(ZoTagList *tags) {
  if (!ZoSimpleVek::tag_entry(tags)) return 0;
  static const struct {
    int tag;
    const char *field;
  } fields[] = {{1001, "slotsize"}, {1002, "slotsize2"}, {1011, "progbackup"}, {1012, "program"}, {3001, "dictionary"}};
  for (const auto &f : fields)
    if (!tags->entry(f.tag, const_cast<char *>(f.field), const_cast<char *>("ZoBasicLanguageModel"))) return 0;
  return 1;
}

// The vek has no record of its own: what the base vek's record holds.
char ZoBasicLanguageVek::local_load(NxStorage *storage) { return ZoSimpleVek::local_load(storage); }

// The library's entry points and the factory of its one vek class.
ZO_VEK_LIBRARY_ENTRY_POINTS()
ZO_VEK_CLASS_EXPORTS(ZoBasicLanguageVek)
