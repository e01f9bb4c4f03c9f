/*
 * Keeps an encoded picture as bytes beside the image decoded from them, and draws that image at
 * its own size or stretched to the vek. Slot setters, a dropped file and loading from storage
 * change the model, which has zoimage::load_picture decode the bytes and then calls changed() with
 * a slot number of the kind the vek's update_view acts on. The image itself is not stored, so it
 * is rebuilt from the bytes on load. The vek keeps the picture's offset and corrects it in the
 * hooks around user operations, which share the last recorded inset origin.
 */
#include "veks/media/image/ZoBinaryImageVek.h"

#include "desktop/ZoOleDrop.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "platform/outside/Zobits/Zobits.h"
#include "platform/outside/Zocommons/Zocommons.h"
#include "platform/window/messages.h"
#include "veks/media/image/ZoImageDecode.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxImage.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystem.h"

#include <cmath>
#include <new>

namespace {
char *N(const char *s) { return const_cast<char *>(s); }
char *const kModelTable = N("ZoBinaryImageModel");
char *const kVekTable = N("ZoBinaryImageVek");
// These tags are written by local_save, recognised by local_load and declared in tag_entry. With a
// changed number, the items of existing records would be taken for unknown ones and skipped.
constexpr int kResizeTag = 2002, kPageTag = 2003, kBinaryTag = 2100;
constexpr int kOffsetXTag = 3001, kOffsetYTag = 3002;

// An item of another version is passed over.
char skipItem(ZoSave *save) {
  return save->GetSaveMode() == ZO_COMMON_READ ? save->VekRead(nullptr, 0) : save->VekRead(nullptr);
}
}  // namespace

// ---- the picture model -------------------------------------------------------

ZoPictureModel::~ZoPictureModel() {
  delete picture;
  FreeString(&name);
}

char ZoPictureModel::initialize() {
  if (!ZoSimpleModel::initialize()) return 0;
  status = 0;
  width = height = 0;
  // This can run on a model already in use, since the binary model's local_load initializes again,
  // so the old image must go before a new one is stored.
  delete picture;
  picture = new (std::nothrow) NxImage;
  SetNewString(&name, "");
  return picture && name;
}

char ZoPictureModel::release() {
  FreeString(&name);
  delete picture;
  picture = nullptr;
  return ZoSimpleModel::release();
}

char ZoPictureModel::locate(char *file, NxPath *&path) {
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  return CreatePath(file, path, env ? env->GetZOBITMAPPATH() : nullptr);
}

char ZoPictureModel::read_picture(NxImage *&slot, NxPath *path) {
  if (!path) return 0;
  if (!slot) slot = new (std::nothrow) NxImage;
  return slot && slot->LoadImageA(path);
}

char ZoPictureModel::copy_picture(ZoPictureModel *other) {
  if (!other) return 0;
  if (other->picture && IsThereImage(other->picture)) {
    auto *copy = static_cast<NxImage *>(other->picture->Copy());
    // A failed copy leaves the present picture in place, while the name, status and size below are
    // taken over all the same and the result is still 1.
    if (copy) {
      delete picture;
      picture = copy;
    }
  }
  SetNewString(&name, other->name ? other->name : "");
  status = other->status;
  width = other->width;
  height = other->height;
  return 1;
}

// ---- the binary image model --------------------------------------------------

ZoBinaryImageModel::~ZoBinaryImageModel() {
  // clear_image frees the palette but also puts a new empty image into picture; the base's
  // destructor runs next and deletes that one.
  zoimage::clear_image(this);
  delete binary;
}

void ZoBinaryImageModel::empty_binary() {
  delete binary;
  binary = new (std::nothrow) ZoBinary;
}

void ZoBinaryImageModel::init_slots() {
  // The order matches the slot numbers used elsewhere: 0 for Binary and 1 for Resize in the calls
  // of changed(), and 0, 1 and 2 in the vek's update_view. If a slot moves, those numbers must
  // move with it.
  add_slot(new ZoSlot(N("Binary"), ZO_OBJECT, &binary, static_cast<ZoSlotAction>(&ZoBinaryImageModel::set_binary)));
  add_slot(new ZoSlot(N("Resize"), ZO_BOOLEAN, &resize, static_cast<ZoSlotAction>(&ZoBinaryImageModel::set_resize)));
  add_slot(new ZoSlot(N("CurrentPage"), ZO_NUMBER, &current_page,
                      static_cast<ZoSlotAction>(&ZoBinaryImageModel::set_current_page)));
}

char ZoBinaryImageModel::initialize() {
  if (!ZoPictureModel::initialize()) return 0;
  zoimage::clear_image(this);
  resize = 1;
  current_page = 1;
  empty_binary();
  return picture && binary;
}

char ZoBinaryImageModel::release() {
  zoimage::clear_image(this);
  delete binary;
  binary = nullptr;
  return ZoPictureModel::release();
}

// The file along the picture path, else along the TIFF path.
char ZoBinaryImageModel::locate(char *file, NxPath *&path) {
  if (!file || !*file) return 0;
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  NxPath given(file);
  // The first existing file wins, so a name present in both lists comes from the picture path. The
  // path of a file that exists passes to the caller, who deletes it; a path without a file is
  // deleted here.
  for (NxPath **dirs : {env ? env->GetZOBITMAPPATH() : nullptr, env ? env->GetZOTIFFPATH() : nullptr}) {
    NxPath *found = NxMakeSearchName(&given, dirs);
    if (!found) continue;
    if (NxFile(found).IsExist()) {
      path = found;
      return 1;
    }
    delete found;
  }
  return 0;
}

char ZoBinaryImageModel::read_picture(NxImage *&slot, NxPath *path) { return zoimage::read_picture(this, slot, path); }

ZoSimpleModel *ZoBinaryImageModel::copy() {
  auto *other = new (std::nothrow) ZoBinaryImageModel;
  if (!other) return nullptr;
  if (!other->initialize()) {
    delete other;
    return nullptr;
  }
  other->copy_picture(this);
  other->resize = resize;
  other->current_page = current_page;
  other->page_count = page_count;
  if (binary) {
    ZoBasicObject *copy = binary->copy();
    if (auto *b = dynamic_cast<ZoBinary *>(copy)) {
      delete other->binary;
      other->binary = b;
    } else {
      delete copy;
    }
  }
  return other;
}

char ZoBinaryImageModel::load_dropped(const char *file) {
  zoimage::clear_picture(this);
  if (!zoimage::load_picture(this, nullptr, file)) return 0;
  changed(0);
  update_slot(N("Binary"));
  update_slot(N("CurrentPage"));
  return 1;
}

void ZoBinaryImageModel::set_binary(void *value) {
  ZoBasicObject *given = value ? *static_cast<ZoBasicObject **>(value) : nullptr;
  // The copy is taken first: the value may be this model's own binary.
  ZoBasicObject *copy = nullptr;
  // Only a given object can fail, by being no ZoBinary, by not copying or by carrying error code
  // 1. A null value is a valid request to empty the slot.
  bool failed = false;
  if (given) {
    auto *source = dynamic_cast<ZoBinary *>(given);
    copy = source ? source->copy() : nullptr;
    auto *b = dynamic_cast<ZoBinary *>(copy);
    failed = !b || b->getErrorCode() == 1;
  }
  zoimage::clear_picture(this);
  if (failed) {
    delete copy;
    ZONotice("common", 1);
  } else if (copy) {
    delete binary;
    binary = static_cast<ZoBinary *>(copy);
    // Empty bytes are not decoded, since load_picture would show the user a notice about them.
    if (binary->getLength()) zoimage::load_picture(this);
  }
  changed(0);
  update_slot(N("Binary"));
  update_slot(N("CurrentPage"));
  SetNewString(&name, "");
}

void ZoBinaryImageModel::set_resize(void *value) {
  resize = *static_cast<char *>(value) ? 1 : 0;
  update_slot(N("Resize"));
  changed(1);
}

void ZoBinaryImageModel::set_current_page(void *value) {
  // Fractions are cut and the result is held between 1 and page_count: with five pages, 2.9 gives
  // 2, 0.5 gives 1 and 9 gives 5. A value that is not finite, or a model without an image, gives
  // 1.
  double page = std::floor(*static_cast<double *>(value));
  if (!std::isfinite(page) || !IsThereImage(picture)) {
    page = 1;
  } else {
    if (page < 1) page = 1;
    if (page > page_count) page = page_count;
    if (page != current_page) {
      // The page is stored before the load because the TIFF decoder reads it from the model to
      // pick the directory. Giving the same page again costs no decoding.
      current_page = page;
      if (zoimage::load_picture(this)) changed(0);
    }
  }
  current_page = page;
  update_slot(N("CurrentPage"));
}

char ZoBinaryImageModel::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !binary) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_WRITE;
  // Only the common mode writes the base's record first and sets a tag table, which is reset at
  // the end; the other modes write just the items and the two end marks.
  if (common && (!ZoSimpleModel::local_save(save) || !save->SetTagTable(kModelTable))) return 0;
  return save->VekWrite(&resize, kResizeTag, ZO_BOOLEAN) && save->VekWrite(&current_page, kPageTag, ZO_NUMBER) &&
         save->VekWrite(binary, kBinaryTag, ZO_OBJECT) && save->ClassEndWrite(-7) && save->ClassEndWrite(-4) &&
         (!common || save->ResetTagTable());
}

char ZoBinaryImageModel::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !initialize()) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  if (common && (!ZoSimpleModel::local_load(save) || !save->SetTagTable(kModelTable))) return 0;
  char ok = 1;
  for (bool more = true; more && ok;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) {
      ok = 0;
      break;
    }
    switch (tag) {
      case -7: break;
      case -4:
        ok = save->ClassEndRead();
        more = false;
        break;
      case kResizeTag: ok = save->VekRead(&resize, ZO_BOOLEAN); break;
      case kPageTag: ok = save->VekRead(&current_page, ZO_NUMBER); break;
      case kBinaryTag: {
        ZoBasicObject *object = nullptr;
        ok = save->VekRead(&object, ZO_OBJECT);
        if (auto *b = dynamic_cast<ZoBinary *>(object)) {
          delete binary;
          binary = b;
        } else {
          delete object;
        }
        break;
      }
      default: ok = skipItem(save); break;
    }
  }
  if (common) save->ResetTagTable();
  // The TIFF decoder converts this number to an int, so NaN and values under 1 are replaced here.
  // Too high a page is dealt with there, once the page count is known.
  if (!std::isfinite(current_page) || current_page < 1) current_page = 1;
  // Bytes that cannot be decoded do not make the load fail; the binary is kept as it was stored.
  if (ok && binary && binary->getLength()) zoimage::load_picture(this);
  changed(0);
  return ok;
}

// ---- the controller ----------------------------------------------------------

ZoBinaryImageController::~ZoBinaryImageController() = default;

// A file dropped on the vek is taken: the desktop asks first, then hands it
// the drop.
char ZoBinaryImageController::event_handler(NxEvent *e) {
  auto *image = static_cast<ZoBinaryImageVek *>(vek);
  ZoBinaryImageModel *model = image ? image->image_model() : nullptr;
  if (!e || !model) return 0;
  // The sent flag is masked off so that the question is recognised whether or not the event
  // carries it. The answer goes back through the event's client data.
  if ((e->GetEventType() & ~unsigned(NXEVENT_SENT)) == ZO_EVENT_CANDROPFILES) {
    if (auto *accepted = static_cast<int *>(e->GetClientData())) *accepted = 1;
    return 1;
  }
  MSG *message = NxGetBasicEvent(e);
  if (message && message->message == pf::msg::PaletteChanged) {
    image->redisplay();
    return 1;
  }
  char *file = nullptr;
  if (QueryDropFileName(e, file)) {
    model->load_dropped(file);
    FreeString(&file);
    return 1;
  }
  return 0;
}

// ---- the vek -----------------------------------------------------------------

ZoBinaryImageVek::~ZoBinaryImageVek() {
  // The base's destructor no longer reaches this class's release.
  if (view) NxCancelDefaultEvent(view);
}

const char *ZoBinaryImageVek::get_class_name() { return "ZoBinaryImageVek"; }

const char *ZoBinaryImageVek::get_vek_name() {
  const char *text = GetZOMessage("vekname", 101);
  return text ? text : "";
}

ZoSimpleVek *ZoBinaryImageVek::basic_copy() { return new ZoBinaryImageVek; }
ZoSimpleModel *ZoBinaryImageVek::default_model() { return new ZoBinaryImageModel; }
ZoSimpleController *ZoBinaryImageVek::default_controller() { return new ZoBinaryImageController; }

ZoBinaryImageModel *ZoBinaryImageVek::image_model() const { return dynamic_cast<ZoBinaryImageModel *>(model); }

char ZoBinaryImageVek::initialize() {
  image_offset = NxPoint(0, 0);
  if (!view) return 1;
  NxRectangle *inset = view->GetInsetRegion();
  view_position_ = NxPoint(inset->X(), inset->Y());
  // Once: a loaded vek comes here from its record as well.
  NxCancelDefaultEvent(view);
  NxRequestDefaultEvent(view);
  return 1;
}

char ZoBinaryImageVek::release() {
  if (view) NxCancelDefaultEvent(view);
  return ZoSimpleVek::release();
}

ZoSimpleVek *ZoBinaryImageVek::single_copy() {
  auto *copy = static_cast<ZoBinaryImageVek *>(ZoSimpleVek::single_copy());
  if (!copy) return nullptr;
  copy->image_offset = image_offset;
  if (copy->view) {
    NxCancelDefaultEvent(copy->view);
    NxRequestDefaultEvent(copy->view);
  }
  return copy;
}

char ZoBinaryImageVek::draw_picture(int x, int y, unsigned width, unsigned height) {
  ZoBinaryImageModel *m = image_model();
  char changed = 0;
  // ResizeImage works on the model's own image, so that image has the drawn size afterwards. The
  // model's width and height keep the size at loading, which display passes in for an unstretched
  // picture. The caller has checked view.
  if (!m || !ResizeImage(width, height, changed, m->picture)) return 0;
  NxDraw *draw = view->GetDraw();
  return draw && draw->DrawImage(m->picture, x, y);
}

char ZoBinaryImageVek::display() {
  ZoSimpleVek::display();
  ZoBinaryImageModel *m = image_model();
  if (!m || !view || !m->width || !m->height) return 1;
  if (!m->resize) {
    draw_picture(image_offset.X(), image_offset.Y(), m->width, m->height);
  } else {
    NxRectangle *inset = view->GetInsetRegion();
    draw_picture(0, 0, inset->Width(), inset->Height());
  }
  return 1;
}

void ZoBinaryImageVek::update_view(int slot) {
  ZoBinaryImageModel *m = image_model();
  if (!m || !view) return;
  char changed = 0;
  if ((slot == 0 || slot == 1) && m->width && m->height) {
    unsigned width = m->width, height = m->height;
    if (m->resize) {
      NxRectangle *inset = view->GetInsetRegion();
      width = inset->Width();
      height = inset->Height();
    }
    ResizeImage(width, height, changed, m->picture);
  }
  if (slot == 0) {
    // An unstretched picture may leave parts of the view uncovered, so the old one is cleared
    // first. A stretched one covers the inset and needs this only when there is no image to draw.
    if (!m->resize) {
      clear(nullptr);
    } else if (!IsThereImage(m->picture)) {
      clear(nullptr);
      redisplay();
      return;
    }
  }
  if (slot == 1 && !m->resize) {
    clear(nullptr);
    redisplay();
    return;
  }
  if (slot == 2) {
    image_offset = NxPoint(0, 0);
    return;
  }
  if (changed) clear(nullptr);
  redisplay();
}

char ZoBinaryImageVek::pre_userhooks(ZOOPERATIONTYPE code, void *argument) {
  // view_position_ is not changed here but recorded in post_userhooks. Running this twice with the
  // same new origin and no record in between would add the shift twice.
  if (code == ZOOP_RESIZE && get_groupDepth() == 0 && view) {
    NxRectangle *inset = view->GetInsetRegion();
    if (inset->X() != view_position_.X() || inset->Y() != view_position_.Y()) {
      // Moving the left or top edge moves the inset's origin, and the offset is shifted the other
      // way to hold the picture still. With the origin going from 50 to 30, an offset of 0 becomes
      // 20 and the picture stays at 30 + 20 = 50.
      image_offset.X() += view_position_.X() - inset->X();
      image_offset.Y() += view_position_.Y() - inset->Y();
    }
  }
  return ZoSimpleVek::pre_userhooks(code, argument);
}

char ZoBinaryImageVek::post_userhooks(ZOOPERATIONTYPE code, void *argument) {
  // The two ranges rely on the order of the operation codes, so a code inserted within one of them
  // is taken in as well.
  const bool records = (code >= ZOOP_MOVE && code <= ZOOP_PEEL) || (code >= ZOOP_COPY && code <= ZOOP_SELECT) ||
                       code == 8 || code == ZOOP_SHOW || code == ZOOP_RAISE;
  if (records && get_groupDepth() == 0 && view) {
    NxRectangle *inset = view->GetInsetRegion();
    view_position_ = NxPoint(inset->X(), inset->Y());
  }
  return ZoSimpleVek::post_userhooks(code, argument);
}

char ZoBinaryImageVek::tag_entry(ZoTagList *tags) {
  return ZoSimpleVek::tag_entry(tags) && tags->entry(kResizeTag, N("RESIZE"), kModelTable) &&
         tags->entry(kPageTag, N("CURRENTPAGE"), kModelTable) && tags->entry(kBinaryTag, N("BINARY"), kModelTable) &&
         tags->entry(kOffsetXTag, N("POINT_X"), kVekTable) && tags->entry(kOffsetYTag, N("POINT_Y"), kVekTable);
}

char ZoBinaryImageVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  std::int32_t x = image_offset.X(), y = image_offset.Y();
  if (save->GetSaveMode() == ZO_COMMON_WRITE)
    return ZoSimpleVek::local_save(save) && save->ClassEndWrite(-6) && save->SetTagTable(kVekTable) &&
           save->VekWrite(&x, kOffsetXTag, ZO_INT) && save->VekWrite(&y, kOffsetYTag, ZO_INT) &&
           save->ClassEndWrite(-2) && save->ResetTagTable();
  // Here the base's part follows this class's items, the reverse of the common mode. The order is
  // part of the stored form.
  return save->ClassEndWrite(-6) && save->VekWrite(&x, kOffsetXTag, ZO_INT) &&
         save->VekWrite(&y, kOffsetYTag, ZO_INT) && ZoSimpleVek::local_save(save);
}

char ZoBinaryImageVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !initialize()) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  if (common && (!ZoSimpleVek::local_load(save) || !save->SetTagTable(kVekTable))) return 0;
  for (;;) {
    int tag = 0;
    // Only the mark -2 ends the record well; failing to read a tag before it makes the whole load
    // fail.
    if (!save->ClassTagRead(&tag)) return 0;
    char ok = 1;
    if (tag == -2) {
      ok = save->ClassEndRead();
      if (common) save->ResetTagTable();
      return ok;
    }
    if (tag == -6) continue;
    std::int32_t value = 0;
    if (tag == kOffsetXTag || tag == kOffsetYTag) {
      ok = save->VekRead(&value, ZO_INT);
      (tag == kOffsetXTag ? image_offset.X() : image_offset.Y()) = value;
    } else {
      ok = skipItem(save);
    }
    if (!ok) return 0;
  }
}
