/*
 * Carries a vek from creation to its late freeing and passes values along its data links. Creating
 * gives it a model, a controller and a view; destroying takes it out of the tree and puts it in
 * the desk top's delete buffer, and its parts are freed afterwards by kill_vek or the destructor.
 * For values, set stores what arrives for a slot, while update fetches the slot value of the
 * data-link parent into this vek's output slot. These steps share the flags and links in impl,
 * which is null once the parts are freed. A composite can also present its members' slots, colours
 * and fonts as its own through lists that SetVirtualSlots builds and DeleteVirtualSlots frees.
 */
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoBroadcastStep.h"

#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoIdentify.h"
#include "kernel/model/ZoObserver.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleModelImpl.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoDesktopCalls.h"
#include "kernel/model/ZoUtility.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoCommonRecord.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "print/device/ZoPrintView.h"
#include "print/postscript/ZoPSView.h"
#include "kernel/model/ZoDeskPrint.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxRectangle.h"

#include <unordered_set>
#include <vector>


namespace {
// A vek's id is a 32-bit number unique among the veks of the process (an
// address would not fit in 32 bits).
ULONG nextVekId() {
  static ULONG last = 0;
  // When the counter wraps it skips 0, which GetCreateVekID returns for a vek without an identity.
  if (++last == 0) ++last;
  return last;
}

}  // namespace

ZoSimpleVekImpl::ZoSimpleVekImpl(ZoSimpleVek *vek) : identify_storage(nextVekId()), owner(vek) {}

namespace {
// One flag for the whole process, raised by destroy while it runs, whichever vek it was called on.
char destroying = 0;
}  // namespace

char &IsVekDestroying() { return destroying; }

// The children list lies inside the state record, so the pointer is valid only as long as impl is.
// Model, controller and view stay null until create or a set call supplies them.
ZoSimpleVek::ZoSimpleVek()
    : impl(new ZoSimpleVekImpl(this)),
      model(nullptr),
      controller(nullptr),
      view(nullptr),
      parent(nullptr),
      children(&impl->children_storage) {}

ZoSimpleVek::~ZoSimpleVek() {
  // A vek deleted without its final freeing must neither stay in the lists
  // of others nor leak what it alone owns; the model belongs to its
  // dependents and stays.
  if (!impl) return;
  // Detaching needs the links, the model and the slot name, so it has to come before free_parts,
  // which frees impl.
  detach_deleted();
  free_parts();
}

void ZoSimpleVek::detach_deleted() {
  // Connections to this vek or above it, from inside its subtree, and its own.
  for (ZoSimpleVek *child : ZoVekWalk(children)) child->cut_connections(-1);
  // The partner is looked up while parent is still set, because the climb to a data-link parent
  // starts there. The children are only orphaned below, not deleted.
  if (parent && impl->slot_name && !CompareStringA(impl->slot_name, ZO_NOTCONNECT))
    if (ZoSimpleVek *partner = find_datalink_parent(); partner && partner->model)
      partner->model->disconnect_vek(this, impl->slot_name);
  for (ZoSimpleVek *child : ZoVekWalk(children)) child->parent = nullptr;
  children->clear();
  if (parent) parent->children->remove(this);
  parent = nullptr;
  clear_dl_relation();
  if (model) {
    // Dependents of the same model may name this vek as their horizon vek; the pointer is cleared
    // so that none of them leads to freed memory. A dependent whose own state is already freed is
    // passed over.
    for (ZoSimpleVek *d : ZoVekWalk(model->get_dependents()))
      if (d->impl && d->impl->horizon_vek == this) d->impl->horizon_vek = nullptr;
    model->get_dependents()->remove(this);
  }
  if (ZoVekManager *m = zodesk::vekManager()) {
    m->removeSelection(this);
    m->unmanageVek(this);
    m->unmanageDLVek(this);
  }
  if (UndoBuffer *u = zodesk::undoBuffer()) u->DeleteVek(this);
  if (ZoDeskTop *desk = zodesk::get())
    if (ZoVekList *buffer = desk->getDeleteBuffer()) buffer->remove(this);
}

// Builds the vek in a fixed order: the border needs the view, and initialize comes last so that an
// overriding class finds model, controller and view in place. A null name falls back to
// get_vek_name. A refusal by either initialize returns 0 but undoes nothing, so the vek keeps the
// parts it was given.
char ZoSimpleVek::create(char *name, NxArea *area, unsigned borderWidth, NXBORDERTYPE borderType) {
  if (!area) return 0;
  if (!name) name = const_cast<char *>(get_vek_name());
  set_own_name(name);
  set_model(default_model());
  const char modelOk = model ? model->initialize() : 0;
  set_controller(default_controller());
  create_view(area);
  set_border(borderWidth, borderType);
  const char vekOk = initialize();
  return modelOk && vekOk;
}

char ZoSimpleVek::create_view(NxArea *area) {
  if (!area) return 0;
  auto *rect = dynamic_cast<NxRectangle *>(area);
  // An area that is not a rectangle has only a position here, so its view starts at 1 by 1.
  const unsigned w = rect ? rect->Width() : 1, h = rect ? rect->Height() : 1;
  view = new ZoVekView(area->X(), area->Y(), w, h, this);
  // A reader or copier places the views of what it makes itself.
  if (!(zodesk::currentMode() & (zodesk::kLoading | zodesk::kCopying)))
    if (NxBaseWindow *base = NxGWrap::GetBaseWindow()) view->Append(base, area->X(), area->Y());
  return 1;
}

// Ties the two together in both directions. The vek owns the controller from here on, since
// free_parts deletes it.
char ZoSimpleVek::set_controller(ZoSimpleController *c) {
  if (!c) return 0;
  controller = c;
  c->set_vek(this);
  return 1;
}

ZoSimpleModel *ZoSimpleVek::default_model() { return new ZoSimpleModel; }
ZoSimpleController *ZoSimpleVek::default_controller() { return new ZoSimpleController; }
char ZoSimpleVek::initialize() { return 1; }
char ZoSimpleVek::release() { return 1; }
char ZoSimpleVek::set_Gproperties(NxGraphicContext *) { return 1; }

char ZoSimpleVek::display() {
  if (view) NxSetNoEraseFlag(view, impl->selected ? 0 : 1);
  return 1;
}

NxPopupMenu *ZoSimpleVek::get_menu() { return nullptr; }
void ZoSimpleVek::set_menu_state() {}
ZoSimpleVek *ZoSimpleVek::basic_copy() { return new ZoSimpleVek; }
// In the native format the base class's fields stand in the record, and its
// part here is only the end item that closes every subclass's fields; in the
// common format its own section holds them.
char ZoSimpleVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (save && save->GetSaveMode() == ZO_COMMON_WRITE) return common_vek_section_save(this, save);
  return save && save->ClassEndWrite(-2);
}

char ZoSimpleVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  if (save->GetSaveMode() == ZO_COMMON_READ) return common_vek_section_load(this, save);
  // Reads tags until -2, the end item that local_save writes. Another tag is answered by a VekRead
  // with no target, and the loop goes on; a failed read ends the load with 0.
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    if (tag == -2) return save->ClassEndRead();
    if (!save->VekRead(nullptr)) return 0;
  }
}

// Enters the base class's field names under the tags -32765 up to -32749. The first refused entry
// ends the call with 0, and nothing here takes back the entries made before it.
char ZoSimpleVek::tag_entry(ZoTagList *tags) {
  if (!tags) return 0;
  static const struct {
    int tag;
    const char *field;
    const char *cls;
  } fields[] = {
      {-32765, "HorizonVekID", "ZoSimpleVek"},
      {-32764, "IDaa", "ZoSimpleVek"},
      {-32763, "IDbb", "ZoSimpleVek"},
      {-32762, "IDcc", "ZoSimpleVek"},
      {-32761, "Pname", "ZoSimpleVek"},
      {-32760, "X_ratio", "ZoSimpleVek"},
      {-32759, "Y_ratio", "ZoSimpleVek"},
      {-32758, "Width_ratio", "ZoSimpleVek"},
      {-32757, "Height_ratio", "ZoSimpleVek"},
      {-32756, "Memo", "ZoSimpleVek"},
      {-32755, "PateAndConnect", "ZoSimpleVek"},
      {-32754, "BreakSlotNameNum", "ZoSimpleModel"},
      {-32753, "BreakSlotName", "ZoSimpleModel"},
      {-32752, "AutoConnectVekName", "ZoSimpleVek"},
      {-32751, "AutoConnectOwnName", "ZoSimpleVek"},
      {-32750, "AutoConnectSlotName", "ZoSimpleVek"},
      {-32749, "AutoConnectProtect", "ZoSimpleVek"},
  };
  for (const auto &f : fields)
    if (!tags->entry(f.tag, const_cast<char *>(f.field), const_cast<char *>(f.cls))) return 0;
  return 1;
}
char ZoSimpleVek::pastable(ZoSimpleVek *) { return 1; }
char ZoSimpleVek::peelable(ZoSimpleVek *) { return 1; }
int ZoSimpleVek::get_cursor_type(int, int) { return 5; }

char ZoSimpleVek::contains_point(int x, int y) { return view ? view->ContainsPoint(x, y) : 0; }

const char *ZoSimpleVek::get_vek_name() {
  const char *name = GetZOMessage("vekname", 0);
  return name ? name : "";
}

char ZoSimpleVek::set_border(unsigned width, NXBORDERTYPE type) {
  if (!view) return 0;
  // Both settings are made before the results are combined, so a refused width does not keep the
  // type from being set.
  const char a = view->SetBorderWidth(int(width));
  const char b = view->SetBorderType(type);
  return a && b;
}

NxFont *ZoSimpleVek::get_font() { return nullptr; }
NxColor *ZoSimpleVek::get_foreground() { return nullptr; }

char ZoSimpleVek::set_own_name(char *name) {
  if (!name) return 0;
  // The system tool box keeps its own label.
  if (CompareStringA(name, "\x83\x56\x83\x58\x83\x65\x83\x80\x83\x63\x81\x5b\x83\x8b\x83\x7b\x83\x62\x83\x4e\x83\x58\x82\x75\x82\x52")) return 1;
  SetNewString(&impl->own_name, name);
  TOOLSChangedOwnname(this);
  return 1;
}

char *ZoSimpleVek::get_own_name() const { return impl->own_name; }

// Life cycle: destroy, Destroy and the late freeing.

ZoIdentify *ZoSimpleVek::file_identity() {
  // The identity is made at the first request, and only then is the vek entered with the manager;
  // later calls return the same object until drop_file_identity deletes it.
  if (impl->file_identify) return impl->file_identify;
  // The same vek id as the vek's identity: both name one vek.
  impl->file_identify = new ZoIdentify(impl->identify ? impl->identify->GetVekID() : nextVekId());
  if (ZoVekManager *m = zodesk::vekManager()) m->manageVek(this);
  return impl->file_identify;
}

void ZoSimpleVek::drop_file_identity() {
  delete impl->file_identify;
  impl->file_identify = nullptr;
  if (ZoVekManager *m = zodesk::vekManager()) m->unmanageVek(this);
}

void ZoSimpleVek::destroy() {
  char &flag = IsVekDestroying();
  // Only the outermost call lowers the flag again. If destroying one vek leads to destroy on a
  // second, the second finds the flag at 1 and leaves it, and the first clears it when all the
  // work is done.
  const char outer = !flag;
  flag = 1;
  const int reached = run_destroy();
  if (outer) flag = 0;
  // Nothing to free when the hook refused or the vek was destroyed before.
  if (reached == 2) NxSendSystemEvent(NXSYSEVENT_DELETE);
}

// The same work without the process-wide flag and without the delete event, for veks that go as
// part of a larger destroy whose outer call sends the event.
void ZoSimpleVek::Destroy() { run_destroy(); }

namespace {
// Icons may stand for icons in a chain of any length. Past a small depth the
// veks an icon link reaches are destroyed by the outermost run_destroy, one
// after the other, so the stack does not grow with the chain.
constexpr int kDestroyDepth = 32;
// Counts the run_destroy calls now on the stack, whichever veks they belong to.
int destroyDepth = 0;
std::vector<ZoSimpleVek *> &deferredDestroys() {
  static std::vector<ZoSimpleVek *> pending;
  return pending;
}
void destroyLinked(ZoSimpleVek *vek) {
  // With 32 calls already on the stack, the vek is queued rather than destroyed at once; the
  // outermost call empties the queue.
  if (destroyDepth >= kDestroyDepth) deferredDestroys().push_back(vek);
  else vek->Destroy();
}
}  // namespace

// Takes the vek out of everything that refers to it but frees neither the vek nor its state.
// Returns 0 when the hook refused, 1 when the vek is being destroyed or was destroyed earlier, and
// 2 when the work was done now. Only 2 makes destroy send the delete event.
int ZoSimpleVek::run_destroy() {
  // An icon and the vek it stands for lead to each other, so the second arrival at the same vek
  // has to end here.
  if (impl->destroying) return 1;
  struct Depth {
    ZoSimpleVekImpl *impl;
    explicit Depth(ZoSimpleVekImpl *i) : impl(i) { ++destroyDepth, impl->destroying = 1; }
    // Runs on each way out of run_destroy, the refused hook included, so the mark and the count
    // are put back in every case.
    ~Depth() {
      impl->destroying = 0;
      if (--destroyDepth) return;
      // The outermost call: what the icon links reached beyond the depth.
      ++destroyDepth;
      // The count was raised to 1 again so that the calls below do not drain the queue themselves:
      // each goes to 2 and back to 1, which sends it out at the test above.
      auto &pending = deferredDestroys();
      while (!pending.empty()) {
        // Taken off before it is destroyed, because that call can add more veks to the queue.
        ZoSimpleVek *next = pending.back();
        pending.pop_back();
        next->Destroy();
      }
      --destroyDepth;
    }
  } depth(impl);
  if (!pre_userhooks(ZOOP_DESTROY, nullptr)) return 0;
  if (ZoSimpleVek *stood = represented_vek(this)) {
    // The link back to this icon is cut first, so the destroy of the vek it stood for does not set
    // out for the icon again.
    stood->impl->icon = nullptr;
    destroyLinked(stood);
  }
  TOOLSChangedDelete(this);
  hide();
  if (ZoIconVek *icon = impl->icon) {
    icon->vek = nullptr;
    impl->icon = nullptr;
    destroyLinked(icon);
  }
  // A further destroy of the same vek gets as far as the hook, the tools' notice and the hiding,
  // but the removal below is done once only.
  if (impl->destroyed) return 1;
  impl->destroyed = 1;
  if (parent) parent->operation_notification(this, ZOOP_DESTROY);
  // Cleared early because disconnect calls destroy on a vek that still has a horizon vek, and this
  // one is already on its way out.
  impl->horizon_vek = nullptr;
  peel();
  if (view) view->Append(nullptr, 0, 0);
  clear_dl_relation();
  if (view) {
    if (impl->file_identify) {
      drop_file_identity();
      delete impl->dl_identify;
      impl->dl_identify = nullptr;
    } else if (impl->dl_identify) {
      if (ZoVekManager *m = zodesk::vekManager()) m->unmanageDLVek(this);
      delete impl->dl_identify;
      impl->dl_identify = nullptr;
    }
  }
  // The first child is taken each round, on the understanding that its destroy removes it from the
  // list and brings the next one to the front.
  while (children->length()) {
    ZoSimpleVek *child = children->at(0);
    child->Destroy();
    // A child whose hook refused stays on; the loop must still end.
    if (children->length() && children->at(0) == child) {
      children->remove(child);
      child->parent = nullptr;
    }
  }
  while (impl->owned_veks->length()) {
    ZoSimpleVek *owned = impl->owned_veks->at(0);
    // Taken out of the list before its destroy, so the loop ends even when the hook of an owned
    // vek refuses.
    impl->owned_veks->remove(owned);
    owned->Destroy();
  }
  if (view) {
    if (UndoBuffer *u = zodesk::undoBuffer()) u->DeleteVek(this);
    if (impl->selected) unselect_quietly();
  }
  if (model) {
    ZoVekList *deps = model->get_dependents();
    if (!(zodesk::currentMode() & zodesk::kLoading)) {
      // Veks that have this one as their horizon vek go with it. Each destroy can shorten the list
      // under the loop: if the entry at index 2 goes, the next one moves to 2, so the index steps
      // back to 1 and the increment returns it to 2. The step is left out during a load.
      for (int i = 0; i < int(deps->length()); ++i) {
        ZoSimpleVek *d = deps->at(i);
        if (d != this && d->impl->horizon_vek == this) {
          const unsigned before = deps->length();
          d->Destroy();
          if (deps->length() < before) --i;
        }
      }
    }
    // The last dependent stays in the list on purpose: kill_vek knows by it that this vek is the
    // one to free the model.
    if (deps->length() > 1) deps->remove(this);
  }
  if (ZoDeskTop *desk = zodesk::get())
    if (ZoVekList *buffer = desk->getDeleteBuffer()) buffer->append(this);
  return 2;
}

// Frees what run_destroy left standing; the vek object itself remains. A null impl means the parts
// are gone already, so a second call does nothing. The model is freed only if this vek is its sole
// dependent, otherwise it stays for the others.
char ZoSimpleVek::kill_vek() {
  if (!impl) return 1;
  bool freeModel = false;
  if (model && model->get_dependents()->length() == 1 && model->get_dependents()->at(0) == this) {
    model->release();
    model->get_dependents()->remove(this);
    freeModel = true;
  }
  if (view) release();
  // The model is kept in a local and deleted last, after the view and controller, while the member
  // is already null for code that runs during their freeing.
  ZoSimpleModel *m = freeModel ? model : nullptr;
  model = nullptr;
  free_parts();
  delete m;
  return 1;
}

void ZoSimpleVek::free_parts() {
  free_state();
  if (view) {
    // The state record is gone at this point, so the view loses its pointer to the vek before its
    // destructor runs.
    view->vek_ = nullptr;
    delete view;
    view = nullptr;
  }
  delete controller;
  controller = nullptr;
}

void ZoSimpleVek::free_state() {
  if (!impl) return;
  delete impl->file_identify;
  delete impl->dl_identify;
  FreeString(&impl->own_name);
  FreeString(&impl->slot_name);
  FreeString(&impl->load_path);
  FreeString(&impl->memo);
  FreeString(&impl->autoconnect_vek_name);
  FreeString(&impl->autoconnect_own_name);
  FreeString(&impl->autoconnect_slot_name);
  delete impl->relation_group;
  // The children's list goes with the record that holds it.
  delete impl;
  // The null pointer marks the vek as freed; the destructor, kill_vek and this method test for it.
  // The children pointer led into the deleted record and must go too.
  impl = nullptr;
  children = nullptr;
}

// Printing.

ZoVekView *ZoSimpleVek::create_printview(NxArea *) {
  // The print view takes position and size from the view on screen, not from the area passed in,
  // so a vek without a view gets none. Print type 1 selects the printer view, all others
  // PostScript.
  if (!view) return nullptr;
  NxRectangle *r = view->GetRegion();
  ZoPrintInf *info = ZoDeskTopPrint::printInfo();
  if (ZoDeskTopPrint::printType(info) == 1)
    return new ZoPrintView(r->X(), r->Y(), r->Width(), r->Height(), this, info, ZoDeskTopPrint::printList(),
                           ZoDeskTopPrint::printControl());
  return new ZoPSView(r->X(), r->Y(), r->Width(), r->Height(), this, ZoDeskTopPrint::psCanvas());
}

char ZoSimpleVek::print() { return print_vek(1, 1, 1, 3); }

// The two back ends take the ranges in opposite order. The call from print, with 1, 1, 1, 3,
// reaches Print_Control as 1, 3, 1, 1 and PrintControl as 1, 1, 1, 3.
char ZoSimpleVek::print_vek(int from, int to, int start, int end) {
  ZoPrintInf *info = ZoDeskTopPrint::printInfo();
  if (ZoDeskTopPrint::printType(info) == 1) {
    ZoPrintControl *c = ZoDeskTopPrint::printControl();
    return c ? c->Print_Control(start, end, from, to) : 0;
  }
  ZoPSCanvas *canvas = ZoDeskTopPrint::psCanvas();
  return canvas ? canvas->PrintControl(from, to, start, end) : 0;
}

char ZoSimpleVek::print_draw() {
  ZoPrintInf *info = ZoDeskTopPrint::printInfo();
  if (ZoDeskTopPrint::printType(info) == 1) {
    ZoPrintControl *c = ZoDeskTopPrint::printControl();
    return c ? c->Print_Drawing(this) : 0;
  }
  ZoPSCanvas *canvas = ZoDeskTopPrint::psCanvas();
  if (!canvas) return 0;
  canvas->PSPrintDraw(this);
  return 1;
}

// Plain accessors.

std::int32_t ZoSimpleVek::get_groupDepth() const { return impl->group_depth; }
char ZoSimpleVek::isIconified() const { return impl->iconified; }
char ZoSimpleVek::get_sensitive() const { return impl->sensitive; }
void ZoSimpleVek::set_sensitive(char s) { impl->sensitive = s; }
char *ZoSimpleVek::get_vek_memo() const { return impl->memo; }
void ZoSimpleVek::set_vek_memo(char *memo) { SetNewString(&impl->memo, memo); }
char ZoSimpleVek::get_paste_mode() const { return impl->paste_mode; }
void ZoSimpleVek::set_paste_mode(char mode) { impl->paste_mode = mode; }
char *ZoSimpleVek::get_load_path() const { return impl->load_path; }
void ZoSimpleVek::set_load_path(char *path) { SetNewString(&impl->load_path, path); }
NxPoint ZoSimpleVek::get_grab_position() const { return NxPoint(impl->grab_x, impl->grab_y); }
// Hands out the stored field itself, so a caller's write changes the vek directly; the reference
// ends with the state record.
std::uint32_t &ZoSimpleVek::protect_protection() { return impl->protect_protection; }
std::uint32_t &ZoSimpleVek::protect_protection2() { return impl->protect_protection2; }
std::uint32_t ZoSimpleVek::get_protection() const { return impl->protection; }
std::uint32_t ZoSimpleVek::get_protection2() const { return impl->protection2; }
NxColor *ZoSimpleVek::get_background() { return view ? view->GetBackground() : nullptr; }

// Either pointer may be null when the caller does not want that value. Without a view nothing is
// written and 0 is returned.
char ZoSimpleVek::get_border(unsigned *width, NXBORDERTYPE *type) {
  if (!view) return 0;
  if (width) *width = unsigned(view->GetBorderWidth());
  if (type) *type = view->GetBorderType();
  return 1;
}

char ZoSimpleVek::clear(NxArea *area) { return view ? view->Clear(area) : 0; }
void ZoSimpleVek::redisplay() {
  if (view) view->LocalDraw();
}
char ZoSimpleVek::is_runtime() { return zodesk::isRuntime(); }

char ZoSimpleVek::set_protect_propagation_control(char on) {
  impl->protect_propagation = on;
  return 1;
}
char ZoSimpleVek::get_protect_propagation_control() const { return impl->protect_propagation; }

void ZoSimpleVek::update_view() {}
void ZoSimpleVek::update_view(int) {}

// Tells update whether a value is worth storing: nonzero means it differs. A new 3.0 against a
// current 3.0 gives 0 and the value stops there, against 3.5 it goes on. A number that is NaN
// differs even from itself and so counts as new. A null on either side is left to the general
// comparison.
char ZoSimpleVek::update_criterion(void *newValue, void *currentValue, int type) {
  // Numbers and flags, what most values passing a tree are, compared here as
  // the value comparison compares them.
  if (newValue && currentValue) {
    if (type == ZO_NUMBER) return *static_cast<double *>(newValue) != *static_cast<double *>(currentValue);
    if (type == ZO_BOOLEAN || type == ZO_CHAR) return *static_cast<char *>(newValue) != *static_cast<char *>(currentValue);
  }
  return !EqualValueOrdered(newValue, currentValue, type);
}

char ZoSimpleVek::pre_userhooks(ZOOPERATIONTYPE, void *) { return 1; }
char ZoSimpleVek::post_userhooks(ZOOPERATIONTYPE, void *) { return 1; }

void ZoSimpleVek::set(char *slotName, void *value) {
  // A value that arrives here mostly goes on up: the parent is fetched from
  // memory meanwhile.
  __builtin_prefetch(parent);
  if (ZoBroadcastStep::deleteHidden(this) || !(impl->propagation_flags & kAcceptSet) || !model) return;
  // And what the broadcast and this vek's own propagation read.
  __builtin_prefetch(impl->slot_name);
  const int i = model->get_slot_index(slotName);
  if (i < 0) return;
  __builtin_prefetch(model->impl->dependents);
  const bool command = model->get_slot_at(static_cast<unsigned>(i))->get_type() == ZO_COMMAND;
  // Only a command may come without a value; for other slots null ends the call before the setter
  // is reached.
  if (!value && !command) return;
  if (!command) {
    // A call the compiler makes in this frame's place: a chain nests a set
    // per vek.
    model->set_slot_at(static_cast<unsigned>(i), value);
    return;
  }
  model->set_slot_at(static_cast<unsigned>(i), value);
  // A command setter broadcasts no value, so the command passes straight up.
  ZoVekWalk dependents(model->get_dependents());
  // Only dependents whose output is this very slot pass the command on: for a command at slot 2,
  // those with output index 2. Dependents showing another slot of the same model stay still.
  for (ZoSimpleVek *d : dependents)
    if (d->impl->output_index == i) d->propagation();
}

// Answers a vek below that asks for a value in its update. Null stands for three cases alike:
// answering is switched off, there is no model, or the slot name is unknown.
void *ZoSimpleVek::gimme(char *slotName) {
  if (!(impl->propagation_flags & kAnswerGimme) || !model) return nullptr;
  ZoSlot *slot = model->impl->slots->at(slotName);
  return slot ? slot->get_value() : nullptr;
}

void ZoSimpleVek::update() {
  if (ZoBroadcastStep::deleteHidden(this) || !(impl->propagation_flags & kTakeUpdate)) return;
  // Values that come back down to the vek while it stores one only go round
  // again where the loop setting allows it.
  if (impl->updating && !loop_handler()) return;
  // Level 0 means the direct parent and needs no climb. A lookup at a higher level can fail, and
  // then find_datalink_parent has already marked the vek as not connected.
  ZoSimpleVek *p = impl->link_level == 0 ? parent : find_datalink_parent();
  if (!p) {
    impl->link_level = 0;
    return;
  }
  if (!(p->impl->propagation_flags & kLetUpdate)) return;
  // A vek that does not ask gets no value, and then only a command output passes the test for a
  // missing value below.
  void *value = impl->propagation_flags & kAskGimme ? p->gimme(impl->slot_name) : nullptr;
  // get_output and set_output_value, written out: this runs at every step.
  const std::int32_t index = impl->output_index;
  ZoSlot *output = model && index >= 0 ? model->get_slot_at(static_cast<unsigned>(index)) : nullptr;
  if (!output || (output->get_type() != ZO_COMMAND && !value)) return;
  // A value equal to the one already held ends here, so it is neither stored nor sent on again.
  if (!update_criterion(value, output->get_value(), output->get_type())) return;
  // The state record stays while the value passes (veks are freed late,
  // by the desk top), so it is not looked up again afterwards.
  ZoSimpleVekImpl *const state = impl;
  // An update can come back to this vek while it is storing, so the earlier mark is kept and
  // restored; the inner call must not clear what the outer one set.
  const char wasUpdating = state->updating;
  state->propagating = 1;
  state->updating = 1;
  // The index is read afresh from the record, so a change made by the calls in between is
  // respected, and the slot is checked again before the store.
  if (const std::int32_t now = state->output_index; model && now >= 0 && model->get_slot_at(static_cast<unsigned>(now)))
    model->set_slot_at(static_cast<unsigned>(now), value);
  state->propagating = 0;
  state->updating = wasUpdating;
}

void ZoSimpleVek::propagation() { ZoBroadcastStep::propagate(this); }

void ZoSimpleVek::start_propagation() {
  if (model) model->update_slot(static_cast<unsigned>(impl->output_index));
}

// Climbs from the parent by link_level further steps: level 0 gives the parent, level 1 the
// parent's parent. If the tree ends sooner, the link is taken as lost: the level goes to 0, the
// slot name to not connected, and null is returned. The lookup can therefore change the vek, and a
// caller must not rely on the old slot name after a null.
ZoSimpleVek *ZoSimpleVek::find_datalink_parent() {
  ZoSimpleVek *p = parent;
  for (int level = impl->link_level; p && level > 0; --level) p = p->parent;
  if (p) return p;
  impl->link_level = 0;
  set_slotname(const_cast<char *>(ZO_NOTCONNECT));
  return nullptr;
}

const char *ZoSimpleVek::get_class_name() { return "ZoSimpleVek"; }
char ZoSimpleVek::set_foreground(NxColor *) { return 0; }
char ZoSimpleVek::set_background(NxColor *color) { return view ? view->SetBackground(color) : 0; }
char ZoSimpleVek::set_font(NxFont *) { return 0; }

char ZoSimpleVek::set_model(ZoSimpleModel *m) {
  if (!m) return 0;
  // Slots are made once per model, not again for a vek that shares it.
  if (m->get_dependents()->length() == 0) m->init_slots();
  model = m;
  if (m->get_dependents()->index(this) < 0) m->get_dependents()->append(this);
  return 1;
}

char ZoSimpleVek::disconnect() {
  if (!parent || !impl->slot_name || CompareStringA(impl->slot_name, ZO_NOTCONNECT)) return 0;
  // The partner is found before link_level is cleared, since the climb depends on it. Up to the
  // hook nothing has changed, so a refusal leaves the connection as it was.
  ZoSimpleVek *d = find_datalink_parent();
  if (!d) return 0;
  if (!pre_userhooks(ZOOP_DISCONNECT, impl->slot_name)) return 0;
  impl->link_level = 0;
  // The stored name has to be used here, before it is replaced: disconnect_vek refuses the
  // not-connected name and would leave the vek in the slot's list.
  if (d->model) d->model->disconnect_vek(this, impl->slot_name);
  set_slotname(const_cast<char *>(ZO_NOTCONNECT));
  post_userhooks(ZOOP_DISCONNECT, const_cast<char *>(ZO_NOTCONNECT));
  parent->operation_notification(this, ZOOP_DISCONNECT);
  // A vek with a horizon vek ends with its connection. destroy only sets it aside for later
  // freeing, so the object can still be named to the tools afterwards.
  if (impl->horizon_vek) destroy();
  TOOLSChangedConnect(this);
  return 1;
}

ZoSlot *ZoSimpleVek::get_output() {
  if (!model || impl->output_index < 0) return nullptr;
  return model->get_slot_at(static_cast<unsigned>(impl->output_index));
}

char ZoSimpleVek::set_output_value(void *value) {
  if (!get_output()) return 0;
  return model->set_slot_at(static_cast<unsigned>(impl->output_index), value);
}

void ZoSimpleVek::operation_notification(ZoSimpleVek *child, ZOOPERATIONTYPE code) {
  // The base class only hands the notice on upwards, so it reaches each ancestor until one
  // overrides this and keeps it; at the top it is dropped.
  if (parent) parent->operation_notification(child, code);
}

ZoIconVek *ZoSimpleVek::get_icon() const { return impl->icon; }
ZoSimpleVek *ZoSimpleVek::get_horizon_vek() const { return impl->horizon_vek; }
// A vek with a horizon vek reports no view even if it has one, and so ZoSimpleModel::changed
// leaves it out when dependents are redrawn.
ZoVekView *ZoSimpleVek::get_real_view() const { return impl->horizon_vek ? nullptr : view; }
char *ZoSimpleVek::get_slotname() const { return impl->slot_name; }

char ZoSimpleVek::set_slotname(char *name) {
  // An equal name keeps the string already stored, so pointers to it stay valid and a caller may
  // pass the vek's own slot name.
  if (!CompareStringA(name, impl->slot_name)) SetNewString(&impl->slot_name, name);
  return 1;
}

char ZoSimpleVek::isDeleteHide() { return ZoBroadcastStep::deleteHidden(this); }

char ZoSimpleVek::isSelected() const { return impl->selected; }
char ZoSimpleVek::get_propagation_control() const { return static_cast<char>(impl->propagation_flags); }
// Refers to the stored flags themselves, so a write takes effect at the next set, gimme or update
// that tests them.
char &ZoSimpleVek::propagation_control() { return reinterpret_cast<char &>(impl->propagation_flags); }

ULONG ZoSimpleVek::GetCreateVekID() const {
  const ZoIdentify *id = impl ? impl->identify : nullptr;
  if (!id) return 0;
  // Packs the low 16 bits of the id above the low 16 bits of the time stamp. Id 0x00012345 with
  // time 0x6789ABCD gives 0x2345ABCD; ids that differ only in their upper halves come out the
  // same.
  return ((id->GetVekID() & 0xFFFFu) << 16) | (id->GetTimeStamp() & 0xFFFFu);
}

namespace {
// The children a tree walk continues into below a vek.
ZoVekList *walkChildren(ZoSimpleVek *v) {
  // The classes are told apart by their exact names. For these two the walk goes on below the vek
  // they stand for, not below their own children, and it stops if they stand for none.
  if (CompareStringA(v->get_class_name(), "ZoIconVek") || CompareStringA(v->get_class_name(), "ZoDynamicLoadVek")) {
    ZoSimpleVek *stood = static_cast<ZoIconVek *>(v)->get_vek();
    return stood ? stood->get_children() : nullptr;
  }
  return v->get_children();
}

// Pre-order numbering: stops at the target vek or at the target index. An
// icon leads into the tree of the vek it stands for, which may lead back:
// each vek is numbered once.
ZoSimpleVek *numberWalk(ZoSimpleVek *v, ZoSimpleVek *targetVek, int targetIndex, int &counter,
                        std::unordered_set<ZoSimpleVek *> &seen, int depth = 0) {
  // The test comes before the count is raised, so at a match the counter is that vek's number. For
  // a root with children A and B, and C below A, the numbers are root 0, A 1, C 2, B 3.
  if (v == targetVek || counter == targetIndex) return v;
  ++counter;
  // A vek at the depth limit still gets its number, but nothing below it does. GetID and GetVek
  // share this walk, so their numbers agree.
  if (depth >= kZoMaxTreeWalk) return nullptr;
  for (ZoVekNode *n = ZoVekListWalk::first(walkChildren(v)); n; n = n->next) {
    // A vek met before is passed over without using up a number.
    if (!seen.insert(n->vek).second) continue;
    if (ZoSimpleVek *found = numberWalk(n->vek, targetVek, targetIndex, counter, seen, depth + 1)) return found;
  }
  return nullptr;
}
}  // namespace

// Searches by vek: the index -1 can never match, as the counter starts at 0. Returns -1 for a null
// argument or a vek the walk does not reach. The numbers follow the present tree, so adding or
// removing a vek can shift those after it.
int ZoSimpleVek::GetID(ZoSimpleVek *root, ZoSimpleVek *vek) {
  if (!root || !vek) return -1;
  int counter = 0;
  std::unordered_set<ZoSimpleVek *> seen{root};
  return numberWalk(root, vek, -1, counter, seen) ? counter : -1;
}

// The reverse of GetID: with a null target vek only the index can match. An index beyond the last
// vek gives null.
ZoSimpleVek *ZoSimpleVek::GetVek(ZoSimpleVek *root, int index) {
  if (!root || index < 0) return nullptr;
  int counter = 0;
  std::unordered_set<ZoSimpleVek *> seen{root};
  return numberWalk(root, nullptr, index, counter, seen);
}

// Virtual slots.

char ZoSimpleVek::SetVirtualSlots(ZoInterfaceNode *list) {
  // The lists are built once; while any of them has an entry, a second call is refused, and
  // DeleteVirtualSlots has to come first.
  if (impl->virtual_slots || impl->virtual_backgrounds || impl->virtual_foregrounds || impl->virtual_fonts)
    return 0;
  // Each tail points at the link where the next node goes, so the entries keep the caller's order
  // without a walk to the end.
  ZoWatchNode **slotTail = &impl->virtual_slots;
  ZoVirtualNode **backTail = &impl->virtual_backgrounds;
  ZoVirtualNode **foreTail = &impl->virtual_foregrounds;
  ZoVirtualNode **fontTail = &impl->virtual_fonts;
  for (ZoInterfaceNode *node = list; node; node = node->next) {
    // The index is the member's pre-order number below this vek, as GetID gives it. Entries that
    // name no member, a kind below -3 or a missing slot are skipped, and the rest are still taken.
    ZoSimpleVek *member = GetVek(this, node->index);
    if (!member) continue;
    if (node->kind < -3) continue;
    if (node->kind < 0) {
      // Picks the tail to extend by its address, so that one piece of code both links the node and
      // advances the right tail: -3 goes to fonts, -2 to foregrounds and -1 to backgrounds.
      ZoVirtualNode ***tail = node->kind == -3 ? &fontTail : node->kind == -2 ? &foreTail : &backTail;
      **tail = new ZoVirtualNode{member, nullptr};
      *tail = &(**tail)->next;
      continue;
    }
    ZoSlot *slot = member->model ? member->model->get_slot_at(static_cast<unsigned>(node->kind)) : nullptr;
    if (!slot) continue;
    *slotTail = new ZoWatchNode{member, slot->get_name(), NewString(node->name), nullptr};
    slotTail = &(*slotTail)->next;
  }
  // Every member and its model get the head of the same list, which the composite owns. Through it
  // a model can find the virtual name of its slot and report it to the observer. An entry exists
  // only where the member had a model, so the pointer is not null here.
  for (ZoWatchNode *w = impl->virtual_slots; w; w = w->next) {
    w->vek->impl->virtual_slots = impl->virtual_slots;
    w->vek->model->impl->watch = impl->virtual_slots;
    if (impl->observer) w->vek->attach(impl->observer);
  }
  return 1;
}

namespace {
// Takes the head by reference and leaves it null, so the list counts as empty for the next
// SetVirtualSlots.
void freeVirtualNodes(ZoVirtualNode *&head) {
  while (head) {
    ZoVirtualNode *next = head->next;
    delete head;
    head = next;
  }
}
}  // namespace

// Frees the lists this vek handed out, and has to run while the member objects still exist, since
// it writes to them. A member whose state is already freed, or that now holds another list, is
// left alone.
void ZoSimpleVek::DeleteVirtualSlots() {
  impl->observer = nullptr;
  ZoWatchNode *head = impl->virtual_slots;
  // Members and their models must not keep a reference to the freed list.
  for (ZoWatchNode *w = head; w; w = w->next) {
    if (w->vek->impl && w->vek->impl->virtual_slots == head) w->vek->impl->virtual_slots = nullptr;
    if (w->vek->model && w->vek->model->impl->watch == head) w->vek->model->impl->watch = nullptr;
  }
  while (head) {
    ZoWatchNode *next = head->next;
    // Only the virtual name was copied for the node; the member's slot name belongs to the slot
    // and is not freed here.
    FreeString(&head->name);
    delete head;
    head = next;
  }
  impl->virtual_slots = nullptr;
  freeVirtualNodes(impl->virtual_backgrounds);
  freeVirtualNodes(impl->virtual_foregrounds);
  freeVirtualNodes(impl->virtual_fonts);
}

namespace {
ZoWatchNode *findVirtual(ZoWatchNode *list, const char *name) {
  for (ZoWatchNode *w = list; w; w = w->next)
    if (CompareStringA(w->name, name)) return w;
  return nullptr;
}
}  // namespace

void ZoSimpleVek::virtual_set(char *name, void *value) {
  // A vek without virtual slots answers under its own slot names. With them, only virtual names
  // count, and an unknown one is ignored without trying the vek's own slots.
  if (!impl->virtual_slots) {
    set(name, value);
    return;
  }
  if (ZoWatchNode *w = findVirtual(impl->virtual_slots, name)) w->vek->set(w->slot, value);
}

void *ZoSimpleVek::virtual_get_value(char *name) {
  // Follows the same rule as virtual_set; null stands for a missing model, an unknown name or a
  // slot that returns null.
  if (!impl->virtual_slots) return model ? model->get_value(name) : nullptr;
  ZoWatchNode *w = findVirtual(impl->virtual_slots, name);
  return w && w->vek->model ? w->vek->model->get_value(w->slot) : nullptr;
}

int ZoSimpleVek::virtual_get_type(char *name) {
  ZoSlot *slot = nullptr;
  if (!impl->virtual_slots) {
    slot = model ? model->get_slot(name) : nullptr;
  } else if (ZoWatchNode *w = findVirtual(impl->virtual_slots, name)) {
    slot = w->vek->model ? w->vek->model->get_slot(w->slot) : nullptr;
  }
  // 0 is the answer when no slot was found, whether the name was unknown or the model missing.
  return slot ? slot->get_type() : 0;
}

void ZoSimpleVek::virtual_set_background(NxColor *color) {
  // Without a list the colour goes to the vek itself; with one it goes to the listed members only.
  // The foreground and font versions work the same way, each with its own list.
  if (!impl->virtual_backgrounds) set_background(color);
  for (ZoVirtualNode *n = impl->virtual_backgrounds; n; n = n->next) n->vek->set_background(color);
}

void ZoSimpleVek::virtual_set_foreground(NxColor *color) {
  if (!impl->virtual_foregrounds) set_foreground(color);
  for (ZoVirtualNode *n = impl->virtual_foregrounds; n; n = n->next) n->vek->set_foreground(color);
}

void ZoSimpleVek::virtual_set_font(NxFont *font) {
  if (!impl->virtual_fonts) set_font(font);
  for (ZoVirtualNode *n = impl->virtual_fonts; n; n = n->next) n->vek->set_font(font);
}

char ZoSimpleVek::attach(ZoObserver *observer) {
  // A vek has one observer at a time, and the first stays until it is detached. The model gets it
  // too, because notify_watch reports from there.
  if (impl->observer) return 0;
  impl->observer = observer;
  if (model) model->impl->observer = observer;
  return 1;
}

char ZoSimpleVek::detach(ZoObserver *observer) {
  // Only the observer now attached can be taken off; null or a different one returns 0 and changes
  // nothing.
  if (!observer || impl->observer != observer) return 0;
  impl->observer = nullptr;
  return 1;
}
