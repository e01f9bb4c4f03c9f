/*
 * Holds one OLE object in a vek and passes acts on it to the desktop's controller through a single
 * record, info_, whose pItem tells whether there is an object. The controller class turns double
 * clicks, Ctrl keys and desktop events into calls of ole(), which refreshes the view and place in
 * the record before each operation. Saving puts the object in a numbered file and writes the
 * number and extent to the stream; loading reads these back and then asks for the object. A set
 * shared by the living veks keeps two of them from holding the same number.
 */
#include "platform/outside/Zokembed/ZoOleVek.h"

#include "desktop/ZoOleDrop.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "script/engine/ZoVekLibrary.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxRectangle.h"

#include <QTimer>

#include <cctype>
#include <set>

#include <new>

ZO_VEK_LIBRARY_ENTRY_POINTS()
ZO_VEK_CLASS_EXPORTS(ZoOleVek)

namespace {
char *N(const char *s) { return const_cast<char *>(s); }

// The object file numbers held by the veks alive: a second vek read with a
// number another one holds (a composition loaded twice, a copy made through
// a saved image) writes a file of its own at its next save.
std::set<std::int32_t> &heldNumbers() {
  static std::set<std::int32_t> numbers;
  return numbers;
}
char *const kVekTable = N("ZoOleVek");
constexpr int kFileTag = 3001, kExtentXTag = 3002, kExtentYTag = 3003;

// The load loop uses this for tags it does not know, so an extra item does not end the load.
char skipItem(ZoSave *save) {
  return save->GetSaveMode() == ZO_COMMON_READ ? save->VekRead(nullptr, 0) : save->VekRead(nullptr);
}
}  // namespace

// ---- the model ---------------------------------------------------------------

ZoOleModel::~ZoOleModel() { FreeString(&text); }

void ZoOleModel::init_slots() {
  add_slot(new ZoSlot(N("Text"), ZO_STRING, &text, static_cast<ZoSlotAction>(&ZoOleModel::set_text)));
}

// The text is set before the base runs, and a text still null afterwards fails the call.
char ZoOleModel::initialize() {
  SetNewString(&text, "");
  return ZoSimpleModel::initialize() && text;
}

char ZoOleModel::release() {
  FreeString(&text);
  return ZoSimpleModel::release();
}

ZoSimpleModel *ZoOleModel::copy() {
  // The copy must be initialized before it takes the text; if that fails it is deleted here and
  // the caller gets null.
  auto *other = new (std::nothrow) ZoOleModel;
  if (!other) return nullptr;
  if (!other->initialize()) {
    delete other;
    return nullptr;
  }
  SetNewString(&other->text, text ? text : "");
  return other;
}

// The value is the address of a string pointer, not the string itself. A null address changes
// nothing, while a null string behind it clears the text.
void ZoOleModel::set_text(void *value) {
  if (!value) return;
  const char *given = *static_cast<char **>(value);
  SetNewString(&text, given ? given : "");
  update_slot(N("Text"));
}

// ---- the controller ----------------------------------------------------------

ZoOleController::~ZoOleController() = default;

// Inserting shows a dialog: it waits for the button's release, which a
// dialog shown at once would take, leaving the desktop with a press it
// never sees end.
char ZoOleController::dbl_click(NxEvent *) {
  auto *v = static_cast<ZoOleVek *>(vek);
  if (!v) return 1;
  // The action holds the vek by plain pointer. That works because the timer running it belongs to
  // the same vek, which stops it in release and deletes it in the destructor.
  v->when_button_up([v] {
    v->ole(v->info_.pItem ? ZOOLE_ACTIVATE : ZOOLE_INSERT);
    v->redisplay();
  });
  return 1;
}

char ZoOleController::key_press(NxEvent *e) {
  auto *v = static_cast<ZoOleVek *>(vek);
  MSG *message = e ? NxGetBasicEvent(e) : nullptr;
  if (!v || !message) return 1;
  // Letters come as characters, with Ctrl as their control codes or as
  // the letters themselves while Ctrl is down.
  const bool control = pf::keyState(pf::vk::Control) & 0x8000;
  // Ctrl+C may arrive as character 3, and 'A' + 3 - 1 gives 'C'. A letter typed without Ctrl
  // leaves letter at 0, which the switch ignores.
  const auto key = static_cast<unsigned>(message->wParam);
  char letter = 0;
  if (message->message == pf::msg::Char && key >= 1 && key <= 26)
    letter = char('A' + key - 1);
  else if (message->message == pf::msg::Char && control && key < 128 && std::isalpha(int(key)))
    letter = char(std::toupper(int(key)));
  else if (message->message == pf::msg::KeyDown && control)
    letter = char(key);
  switch (letter) {
    case 'C':
      // Copy and cut need an object, while paste also works on an empty vek. Copying changes
      // nothing on screen, so only the other two redisplay.
      if (v->info_.pItem) v->ole(ZOOLE_COPY);
      break;
    case 'X':
      if (v->info_.pItem && v->ole(ZOOLE_CUT)) v->redisplay();
      break;
    case 'V':
      if (v->ole(ZOOLE_PASTESPECIAL)) v->redisplay();
      break;
    default: break;
  }
  return 1;
}

// Answers 1 for the desktop events handled here and 0 for the rest. The two can-drop questions are
// answered through the client data, where 1 means yes.
char ZoOleController::event_handler(NxEvent *e) {
  auto *v = static_cast<ZoOleVek *>(vek);
  if (!e || !v) return 0;
  void *data = e->GetClientData();
  switch (e->GetEventType() & ~unsigned(NXEVENT_SENT)) {
    case ZO_EVENT_CANDROPOLE:
    case ZO_EVENT_CANDROPFILES:
      if (data) *static_cast<int *>(data) = 1;
      return 1;
    case ZO_EVENT_DROP: {
      auto *drop = static_cast<ZOOLEDROPINFO *>(data);
      if (!drop) return 1;
      // The drop record travels as the operation's parameter, and a failure is noted in that same
      // record for the sender to see.
      if (v->ole(ZOOLE_DROP, reinterpret_cast<std::intptr_t>(drop))) v->redisplay();
      else drop->bRefused = 1;
      return 1;
    }
    case ZO_EVENT_OLECHANGED: v->redisplay(); return 1;
    case ZO_EVENT_OLETEXT:
      if (ZoOleModel *m = v->ole_model(); m && data) m->set_value(N("Text"), data);
      return 1;
    case ZO_EVENT_OLEMOVED: return 1;
    default: return 0;
  }
}

// ---- the vek -----------------------------------------------------------------

void ZoOleVek::hold_number(std::int32_t number) {
  // The old number is given back first, so a vek can take its own number again. If another vek
  // holds 7, inserting 7 adds nothing and this vek ends up with -1.
  if (fileNumber_ >= 0) heldNumbers().erase(fileNumber_);
  fileNumber_ = number >= 0 && heldNumbers().insert(number).second ? number : -1;
}

ZoOleVek::~ZoOleVek() {
  // Giving the number back lets a vek created later hold it.
  hold_number(-1);
  delete waiting_;
  if (view) NxCancelDefaultEvent(view);
}

// Polls the left button every 10 ms with a timer made on first use and then kept. A second call
// before the button is up replaces the waiting action.
void ZoOleVek::when_button_up(std::function<void()> action) {
  if (!waiting_) {
    waiting_ = new QTimer;
    waiting_->setInterval(10);
    QObject::connect(waiting_, &QTimer::timeout, [this] {
      if (pf::keyState(pf::vk::LButton) & 0x8000) return;
      // The timer is stopped and the action moved out before it runs. An action that opens a
      // dialog is then not started again by a later tick, and one that calls when_button_up keeps
      // its new request.
      waiting_->stop();
      std::function<void()> run = std::move(waitingAction_);
      waitingAction_ = nullptr;
      if (run) run();
    });
  }
  waitingAction_ = std::move(action);
  waiting_->start();
}

const char *ZoOleVek::get_class_name() { return "ZoOleVek"; }
const char *ZoOleVek::get_vek_name() { return "OLE Object"; }

ZoSimpleVek *ZoOleVek::basic_copy() { return new ZoOleVek; }
ZoSimpleModel *ZoOleVek::default_model() { return new ZoOleModel; }
ZoSimpleController *ZoOleVek::default_controller() { return new ZoOleController; }
// Gives null when the vek has no model or one of another class, so callers must check.
ZoOleModel *ZoOleVek::ole_model() const { return dynamic_cast<ZoOleModel *>(model); }

void ZoOleVek::take_events() {
  if (!view) return;
  // An earlier request is cancelled first because initialize runs again on each load.
  NxCancelDefaultEvent(view);
  NxRequestDefaultEvent(view);
}

char ZoOleVek::initialize() {
  take_events();
  return 1;
}

bool ZoOleVek::ole(ZOOLEOPERATETYPE op, std::intptr_t parameter) {
  info_.pVekView = view;
  if (view) {
    NxRectangle *inset = view->GetInsetRegion();
    // The rectangle holds edges, not sizes: an inset at 10, 20 that is 100 wide and 50 high gives
    // 10, 20, 110, 70.
    info_.rcPosition = pf::Rect{inset->X(), inset->Y(), inset->X() + int(inset->Width()),
                                inset->Y() + int(inset->Height())};
  }
  info_.lParam = parameter;
  return CallOLEController(op, info_);
}

char ZoOleVek::release() {
  // The waiting action is dropped first so that it cannot act on a released vek. The object is
  // destroyed next, before the base release, while ole() can still use the view.
  if (waiting_) waiting_->stop();
  waitingAction_ = nullptr;
  if (info_.pItem) ole(ZOOLE_DESTROY);
  if (view) NxCancelDefaultEvent(view);
  return ZoSimpleVek::release();
}

ZoSimpleVek *ZoOleVek::single_copy() {
  auto *copy = static_cast<ZoOleVek *>(ZoSimpleVek::single_copy());
  if (!copy) return nullptr;
  copy->take_events();
  if (info_.pItem) {
    // The clone's place is the copy's own.
    info_.pVekView = view;
    copy->info_.sizeExtent[0] = copy->info_.sizeExtent[1] = 0;
    // The source's record is the parameter, and ole() fills in the copy's own view and place.
    copy->ole(ZOOLE_CLONE, reinterpret_cast<std::intptr_t>(&info_));
  }
  return copy;
}

char ZoOleVek::display() {
  // The base draws first, so the object is drawn over it.
  ZoSimpleVek::display();
  if (info_.pItem) ole(ZOOLE_DRAW, 0);
  return 1;
}

char ZoOleVek::tag_entry(ZoTagList *tags) {
  return ZoSimpleVek::tag_entry(tags) && tags->entry(kFileTag, N("OLEFILE"), kVekTable) &&
         tags->entry(kExtentXTag, N("EXTENT_X"), kVekTable) && tags->entry(kExtentYTag, N("EXTENT_Y"), kVekTable);
}

// The object goes to its numbered object file; the vek's record keeps the
// number and the extent.
char ZoOleVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  // The present number goes in as the parameter and the number used comes back in lParam. This
  // must happen before the fields are written, since they store that number.
  if (info_.pItem && ole(ZOOLE_SAVE, fileNumber_)) hold_number(std::int32_t(info_.lParam));
  std::int32_t number = info_.pItem ? fileNumber_ : -1;
  std::int32_t cx = info_.sizeExtent[0], cy = info_.sizeExtent[1];
  auto fields = [&] {
    return save->VekWrite(&number, kFileTag, ZO_INT) && save->VekWrite(&cx, kExtentXTag, ZO_INT) &&
           save->VekWrite(&cy, kExtentYTag, ZO_INT);
  };
  // The common form writes the base part first, then the fields under the vek's own tag table. The
  // other form writes the fields first and the base part last, with no table.
  if (save->GetSaveMode() == ZO_COMMON_WRITE)
    return ZoSimpleVek::local_save(save) && save->ClassEndWrite(-6) && save->SetTagTable(kVekTable) && fields() &&
           save->ClassEndWrite(-2) && save->ResetTagTable();
  return save->ClassEndWrite(-6) && fields() && ZoSimpleVek::local_save(save);
}

char ZoOleVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !initialize()) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  if (common && (!ZoSimpleVek::local_load(save) || !save->SetTagTable(kVekTable))) return 0;
  // These values stand for items the stream does not have: no object file and a zero extent.
  std::int32_t number = -1, cx = 0, cy = 0;
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return 0;
    char ok = 1;
    if (tag == -2) {
      ok = save->ClassEndRead();
      if (common) save->ResetTagTable();
      break;
    }
    // Tag -6 only separates parts and is passed over; -2 ends the loop.
    if (tag == -6) continue;
    if (tag == kFileTag) ok = save->VekRead(&number, ZO_INT);
    else if (tag == kExtentXTag) ok = save->VekRead(&cx, ZO_INT);
    else if (tag == kExtentYTag) ok = save->VekRead(&cy, ZO_INT);
    else ok = skipItem(save);
    if (!ok) return 0;
  }
  // An object held from before goes first, so the extent from the stream is in the record when the
  // new object is read.
  if (info_.pItem) ole(ZOOLE_DESTROY);
  info_.sizeExtent[0] = cx;
  info_.sizeExtent[1] = cy;
  // An object file that is missing or damaged leaves the vek empty.
  hold_number(number >= 0 && ole(ZOOLE_READ, number) ? number : -1);
  return 1;
}
