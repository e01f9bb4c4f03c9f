#pragma once
// Kernel-internal: what the vek file's writer and reader reach inside a vek.
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"

class ZoSave;
class ZoVekList;
class ZoSimpleModel;
class ZoSimpleController;

struct ZoVekFileAccess {
  static ZoSimpleVekImpl *state(ZoSimpleVek *v) { return v->impl; }
  static ZoSimpleVek *&parentOf(ZoSimpleVek *v) { return v->parent; }
  static ZoVekView *&viewOf(ZoSimpleVek *v) { return v->view; }
  static char localSave(ZoSimpleVek *v, NxStorage *s) { return v->local_save(s); }
  static char localLoad(ZoSimpleVek *v, NxStorage *s) { return v->local_load(s); }
  static char tagEntry(ZoSimpleVek *v, ZoTagList *t) { return v->tag_entry(t); }
  static char pre(ZoSimpleVek *v, ZOOPERATIONTYPE c) { return v->pre_userhooks(c, nullptr); }
  static char post(ZoSimpleVek *v, ZOOPERATIONTYPE c) { return v->post_userhooks(c, nullptr); }
  static ZoSimpleModel *defaultModel(ZoSimpleVek *v) { return v->default_model(); }
  static ZoSimpleController *defaultController(ZoSimpleVek *v) { return v->default_controller(); }
  static char createView(ZoSimpleVek *v, NxArea *a) { return v->create_view(a); }
  static ZoIdentify *fileIdentity(ZoSimpleVek *v) { return v->file_identity(); }
  static void dropFileIdentity(ZoSimpleVek *v) { v->drop_file_identity(); }
  static void linkIcon(ZoSimpleVek *v, ZoIconVek *icon) { ZoSimpleVek::link_icon(v, icon); }
  static char viewSave(ZoVekView *view, NxStorage *s);
  static char viewLoad(ZoVekView *view, NxStorage *s);
  static int slotIndex(ZoSimpleModel *model, char *name);
  static char modelLocalLoad(ZoSimpleModel *model, NxStorage *s);
};

// One native vek record.
char save_vek_record(ZoSimpleVek *vek, ZoSave *save, const char *version);

// The native vek part of a file: the version, the count and the records of
// the listed veks, numbered in list order (their indexes are left set).
char save_vek_list(ZoVekList *list, ZoSave *save, const char *version);
