// The transition-effect vek: its model of file, effect and speed, its saved
// fields, and the show sequence that loads the file and plays the effect.
#include "veks/media/effects/ZoVEBaseVek.h"

#include "kernel/model/ZoFileFind.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "kernel/services/ZoVekFile.h"
#include "veks/media/effects/ZoVEFields.h"
#include "veks/media/effects/ZoVEViewVek.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"

#include <string>
#include <vector>

namespace {

// Drops const from literals for the kernel calls that take char *. Writing through the result is
// undefined behaviour.
char *N(const char *s) { return const_cast<char *>(s); }
char *const kModelTable = N("ZoVEBaseModel");

// A tag and the name it is registered under in the model's table. The numbers must agree with
// those in baseFields, which ties the same tags to the members when saving and loading.
struct Field {
  int tag;
  const char *name;
  int type;
};
constexpr Field kFields[] = {
    {2001, "effectType", ZO_NUMBER},
    {2002, "load_name", ZO_STRING},
    {2003, "effectSpeed", ZO_NUMBER},
    {2004, "peelFlag", ZO_BOOLEAN},
};

}  // namespace

// ---- the model --------------------------------------------------------------

ZoVEBaseModel::~ZoVEBaseModel() = default;

// Sets the same values as the member initializers. FreeString gets the pointer's address, so
// loadFile must be null or an owned string by the time this runs.
char ZoVEBaseModel::initialize() {
  effectType = 1.0;
  FreeString(&loadFile);
  effectSpeed = 5.0;
  peelFlag = 0;
  return ZoSimpleModel::initialize();
}

// Each value slot gets the member's address and its setter. The two command slots, redisplay and
// delete, have no storage and pass nullptr, so only their action matters.
void ZoVEBaseModel::init_slots() {
  add_slot(new ZoSlot(N("effectType"), ZO_NUMBER, &effectType, static_cast<ZoSlotAction>(&ZoVEBaseModel::set_effectType)));
  add_slot(new ZoSlot(N("loadFile"), ZO_STRING, &loadFile, static_cast<ZoSlotAction>(&ZoVEBaseModel::set_loadFile)));
  add_slot(new ZoSlot(N("redisplay"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&ZoVEBaseModel::redisplay)));
  add_slot(new ZoSlot(N("effectSpeed"), ZO_NUMBER, &effectSpeed,
                      static_cast<ZoSlotAction>(&ZoVEBaseModel::set_effectSpeed)));
  add_slot(new ZoSlot(N("peelFlag"), ZO_BOOLEAN, &peelFlag, static_cast<ZoSlotAction>(&ZoVEBaseModel::set_peelFlag)));
  add_slot(new ZoSlot(N("delete"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&ZoVEBaseModel::delete_veks)));
}

// Out-of-range values are ignored, but the slot is told all the same.
void ZoVEBaseModel::set_effectType(void *v) {
  if (!v) return;
  const double t = *static_cast<double *>(v);
  // Effect numbers run from 1 to 86, the range run_effect dispatches on: 86 is stored, while 87 or
  // 0.5 leaves the previous effect in place.
  if (t >= 1 && t <= 86) effectType = t;
  update_slot(N("effectType"));
}

void ZoVEBaseModel::set_loadFile(void *v) {
  if (!v) return;
  SetNewString(&loadFile, *static_cast<char **>(v));
  update_slot(N("loadFile"));
}

// The 1 passed to changed is the value for which ZoVEBaseVek::update_view runs the show sequence.
void ZoVEBaseModel::redisplay(void *) {
  update_slot(N("redisplay"));
  changed(1);
}

void ZoVEBaseModel::set_effectSpeed(void *v) {
  if (!v) return;
  const double s = *static_cast<double *>(v);
  // The same rule as for the effect type: 10 is accepted, while 11 keeps the old speed and still
  // updates the slot.
  if (s >= 1 && s <= 10) effectSpeed = s;
  update_slot(N("effectSpeed"));
}

void ZoVEBaseModel::set_peelFlag(void *v) {
  if (!v) return;
  peelFlag = *static_cast<char *>(v);
  // Passes 0, for which update_view does nothing, so switching the flag does not replay the
  // effect. The flag is read at the end of the next show sequence.
  changed(0);
  update_slot(N("peelFlag"));
}

// Every vek on this model (its shared copies too), from the last to the first.
void ZoVEBaseModel::delete_veks(void *) {
  ZoVekList *deps = get_dependents();
  // Works from a snapshot, since destroying a vek can change the dependents list during the walk.
  std::vector<ZoSimpleVek *> veks;
  for (unsigned i = 0; deps && i < deps->length(); ++i) veks.push_back(deps->at(static_cast<int>(i)));
  for (auto it = veks.rbegin(); it != veks.rend(); ++it) {
    ZoVekList *now = get_dependents();
    // An earlier destroy may have taken this vek with it, so its pointer is used only after the
    // current list confirms that it is still there.
    if (now && now->index(*it) >= 0 && !(*it)->isDeleteHide()) (*it)->destroy();
  }
  update_slot(N("delete"));
}

ZoSimpleModel *ZoVEBaseModel::copy() {
  auto *m = new ZoVEBaseModel;
  m->effectType = effectType;
  m->effectSpeed = effectSpeed;
  m->peelFlag = peelFlag;
  m->loadFile = NewString(loadFile);
  return m;
}

// Fills the caller's array with the addresses of the model's members and returns it. Saving and
// loading both go through here, so their tags and types cannot drift apart. The entries are valid
// only while the model and the array live. Loading stores through these addresses directly,
// without running the setters.
static const ZoVEField *baseFields(ZoVEBaseModel *m, ZoVEField (&f)[4]) {
  f[0] = {2001, ZO_NUMBER, &m->effectType};
  f[1] = {2002, ZO_STRING, &m->loadFile};
  f[2] = {2003, ZO_NUMBER, &m->effectSpeed};
  f[3] = {2004, ZO_BOOLEAN, &m->peelFlag};
  return f;
}

char ZoVEBaseModel::local_save(NxStorage *storage) {
  ZoVEField f[4];
  return ZoVEWriteFields(static_cast<ZoSave *>(storage), kModelTable, baseFields(this, f), 4);
}

char ZoVEBaseModel::local_load(NxStorage *storage) {
  ZoVEField f[4];
  return ZoVEReadFields(this, static_cast<ZoSave *>(storage), kModelTable, baseFields(this, f), 4);
}

// ---- the vek ----------------------------------------------------------------

ZoVEBaseVek::~ZoVEBaseVek() = default;

const char *ZoVEBaseVek::get_class_name() { return "ZoVEBaseVek"; }

const char *ZoVEBaseVek::get_vek_name() {
  const char *name = GetZOMessage("SamplesVekName", 23);
  return name ? name : "ZoVEBaseVek";
}

ZoSimpleVek *ZoVEBaseVek::basic_copy() { return new ZoVEBaseVek; }
ZoSimpleVek *ZoVEBaseVek::single_copy() { return ZoSimpleVek::single_copy(); }
char ZoVEBaseVek::initialize() { return ZoSimpleVek::initialize(); }
ZoSimpleModel *ZoVEBaseVek::default_model() { return new ZoVEBaseModel; }

// Null when there is no model or it is of another type, so callers test the result before using
// it.
ZoVEBaseModel *ZoVEBaseVek::bmodel() const { return dynamic_cast<ZoVEBaseModel *>(get_model()); }

char ZoVEBaseVek::release() {
  if (ZoVEBaseModel *m = bmodel()) FreeString(&m->loadFile);
  return 1;
}

void ZoVEBaseVek::update_view(int n) {
  if (n == 1) show_sequence();
}

char ZoVEBaseVek::pre_userhooks(ZOOPERATIONTYPE op, void *) {
  // Only notes that a load took place; post_userhooks waits for the show operation to act on it.
  if (op == ZOOP_LOAD) load_seen = 1;
  return 1;
}

// A vek read from a file plays its effect once, when it is first shown.
char ZoVEBaseVek::post_userhooks(ZOOPERATIONTYPE op, void *) {
  if (op == ZOOP_SHOW && load_seen == 1) {
    if (ZoVEBaseModel *m = bmodel()) {
      m->update_slot(N("redisplay"));
      m->changed(1);
    }
    // Cleared even when there was no model, so later shows do not start the effect until another
    // load sets the flag.
    load_seen = 0;
  }
  return 1;
}

char ZoVEBaseVek::tag_entry(ZoTagList *tags) {
  if (!ZoSimpleVek::tag_entry(tags)) return 0;
  for (const Field &f : kFields)
    if (!tags->entry(f.tag, N(f.name), kModelTable)) return 0;
  return 1;
}

namespace {

// The file the name stands for: the name itself when it is a file, else the
// first directory of the load path that holds its base name and type; empty
// when there is none (an absolute name is never searched for).
std::string resolveFile(const char *name) {
  NxPath path(name);
  if (!path.GetNamestring()) return {};
  // A directory of that name does not count as a hit. A relative name then goes on to the search
  // of the load path.
  if (zofind::exists(name) && !NxDirectoryExist(&path)) return name;
  if (path.IsAbsolute()) return {};
  ZoCommon *common = GetCommon();
  ZoEnvironment *env = common ? common->GetEnv() : nullptr;
  if (!env) return {};
  // Only the last part of the name is searched for: a relative pics/intro.abc that is not found as
  // given is looked up as intro.abc in each directory of the load path.
  std::string leaf = path.GetBaseName() ? path.GetBaseName() : "";
  if (leaf.empty()) return {};
  if (path.GetType() && *path.GetType()) leaf += std::string(".") + path.GetType();
  return zofind::along(env->GetZOLOADPATH(), leaf);
}

}  // namespace

// The order matters: load the new content, cover the old picture, swap the content behind the
// cover, then play the effect on the cover and remove it. Without a model, a file name, a view or
// a file that can be found, nothing changes.
void ZoVEBaseVek::show_sequence() {
  ZoVEBaseModel *m = bmodel();
  ZoVekView *own = get_view();
  if (!m || !m->loadFile || !own) return;
  std::string name = resolveFile(m->loadFile);
  if (name.empty()) return;
  // Loads before anything on the screen is touched, so a file that fails to load leaves the old
  // content as it was.
  ZoSimpleVek *loaded = ::load(name.data(), 1);
  if (!loaded) return;

  // The overlay keeps the old picture on the screen while the new content is
  // put behind it.
  auto *overlay = new ZoVEViewVek;
  if (!overlay->create(nullptr, own->GetRegion(), 0, NXBORDER_SOLID)) {
    overlay->destroy();
    return;
  }
  NxColor nearBlack(1, 1, 1);
  overlay->set_background(&nearBlack);
  overlay->get_view()->SetTransparentMode(1);
  overlay->paste(this, 0, 0);
  overlay->show();
  overlay->get_view()->SetTransparentMode(0);

  // The old content goes, but what is connected to a slot stays.
  std::vector<ZoSimpleVek *> old;
  ZoVekList *kids = get_children();
  for (unsigned i = 0; kids && i < kids->length(); ++i) {
    ZoSimpleVek *c = kids->at(static_cast<int>(i));
    // The overlay is already a child of this vek here, so it has to be left out by hand or it
    // would be destroyed with the old content.
    if (c != overlay && !c->get_datalink_parent()) old.push_back(c);
  }
  // Destroying one child may remove others, so each is looked up again in the current list before
  // it is used.
  for (ZoSimpleVek *c : old)
    if (get_children()->index(c) >= 0 && !c->isDeleteHide()) c->destroy();

  loaded->paste(this, 0, 0);
  // Pasted after the overlay, the new content must be lowered to lie behind it; otherwise it would
  // be seen before the effect plays.
  loaded->lower();
  loaded->show();
  loaded->redisplay();

  // The cast is unchecked and relies on the overlay's model being a ZoVEViewModel. The effect and
  // speed must be set before the image calls below.
  auto *vm = static_cast<ZoVEViewModel *>(overlay->get_model());
  vm->draw_type = m->effectType;
  vm->draw_speed = m->effectSpeed;
  vm->make_image(nullptr);
  vm->copy_image(nullptr);

  overlay->get_view()->SetTransparentMode(1);
  if (!overlay->isDeleteHide()) overlay->destroy();

  // With the flag set, the loaded vek does not stay in this one: it is pasted again with no
  // parent, at the origin of this vek's region.
  if (m->peelFlag) {
    NxRectangle *r = own->GetRegion();
    loaded->paste(nullptr, r->X(), r->Y());
  }
}
