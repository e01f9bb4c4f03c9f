#include "script/basic/ZoBasicLanguageVek.h"

#include "kernel/services/ZOMessage.h"
#include "script/engine/ZoVekLibrary.h"

ZoBasicLanguageVek::~ZoBasicLanguageVek() = default;

const char *ZoBasicLanguageVek::get_class_name() { return "ZoBasicLanguageVek"; }

const char *ZoBasicLanguageVek::get_vek_name() {
  const char *name = GetZOMessage("vekname", 56);
  return name ? name : "";
}

ZoSimpleVek *ZoBasicLanguageVek::basic_copy() { return new ZoBasicLanguageVek; }

ZoSimpleModel *ZoBasicLanguageVek::default_model() { return new ZoBasicLanguageModel; }

// The vek has no record of its own: what the base vek's record holds.
char ZoBasicLanguageVek::local_load(NxStorage *storage) { return ZoSimpleVek::local_load(storage); }

// The library's entry points and the factory of its one vek class.
ZO_VEK_LIBRARY_ENTRY_POINTS()
ZO_VEK_CLASS_EXPORTS(ZoBasicLanguageVek)
