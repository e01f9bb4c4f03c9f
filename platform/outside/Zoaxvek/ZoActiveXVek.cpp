/*
 * Hosts one ActiveX control inside a vek and shows the control's properties and events as slots of
 * the model. The model owns the control through its info record, and each operation on it goes
 * through CallOcxControl with a ZOOCX code. Inserting, copying or loading a control ends in
 * make_slots, which adds one slot per usable property and per event behind the fixed ones. From
 * then on a slot write travels through set_slot_at into the control, while the control's own
 * changes come back as events that the controller hands to property_changed and event_fired. The
 * vek places and draws the control, and the flag shown records whether it was last drawn live, so
 * that it is deactivated before it is hidden or released.
 */
#include "platform/outside/Zoaxvek/ZoActiveXVek.h"

#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "platform/automation/variant.h"
#include "platform/controls/control.h"
#include "platform/draw/image.h"
#include "script/engine/ZoVekLibrary.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxRectangle.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

ZO_VEK_LIBRARY_ENTRY_POINTS()
ZO_VEK_CLASS_EXPORTS(ZoActiveXVek)

namespace {
// The toolkit's calls take char * for names and texts, hence the cast from literals.
char *N(const char *s) { return const_cast<char *>(s); }
char *const kModelTable = N("ZoActiveXModel");
// These tags mark the two saved items. local_save, local_load and tag_entry must agree on them,
// and a changed number makes items saved before it pass as unknown.
constexpr int kClassTag = 2001, kImageTag = 2002;
// Must equal the number of slots init_slots adds itself. An index from here on belongs to the
// control, and set_slot_at looks for a cell only there.
constexpr unsigned kFixedSlots = 5;
// Shared by the list display() draws and the hit test in dbl_click; both must use the same height
// or a click picks the wrong class.
constexpr int kLineHeight = 16;

// Turns a member function of the model into the toolkit's slot action type. The result may only be
// called on an object that really is a ZoActiveXModel.
template <class F>
ZoSlotAction A(F f) {
  return static_cast<ZoSlotAction>(f);
}

// Reads past an item whose tag is not known, with no place to store it, so that loading can go on
// to the next tag. The common read mode needs the other overload of VekRead.
char skipItem(ZoSave *save) {
  return save->GetSaveMode() == ZO_COMMON_READ ? save->VekRead(nullptr, 0) : save->VekRead(nullptr);
}

// Days since 1899-12-30 and the civil date (proleptic Gregorian).
std::string dateText(double oleDate) {
  // Infinity and NaN have no day, and casting them to long would be undefined, so they give an
  // empty text.
  if (!std::isfinite(oleDate)) return std::string();
  // The count is moved to start on 1 March of year 0, which puts the leap day at the end of the
  // counted year. Day 25569 becomes 719468: era 4, day 135080 of the era, year 369 of it, day 306
  // of that year, which comes out as 1970-01-01. A time of day is dropped by the floor.
  long z = static_cast<long>(std::floor(oleDate)) - 25569 + 719468;  // to days since 0000-03-01
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long y = yoe + era * 400;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the counted year that began the March before, so they belong to the
  // next civil year.
  if (m <= 2) ++y;
  char out[64];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", int(y), int(m), int(d));
  return out;
}

// The reverse of dateText: 1970-01-01 counts as year 1969, day 306, and gives 25569. Text after
// the third number is ignored, and *out is left alone when the result is false.
bool dateValue(const char *text, double *out) {
  int y = 0, m = 0, d = 0;
  if (!text || std::sscanf(text, "%d-%d-%d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  *out = double(era * 146097 + doe - 719468 + 25569);
  return true;
}

// Two upper case digits per byte, high half first, so that the control's binary state can be saved
// as a string item.
std::string hex(const char *data, int length) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(std::size_t(length) * 2);
  for (int i = 0; i < length; ++i) {
    // Without the cast a byte above 127 could be negative and index outside the digits.
    const auto b = static_cast<unsigned char>(data[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Takes digits of either case. A null text counts as empty and succeeds with no bytes; an odd
// length or a foreign character fails, in the latter case with *out partly filled.
bool unhex(const char *text, std::string *out) {
  const std::size_t n = text ? std::strlen(text) : 0;
  if (n % 2) return false;
  out->clear();
  out->reserve(n / 2);
  auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (std::size_t i = 0; i < n; i += 2) {
    const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(char(hi << 4 | lo));
  }
  return true;
}

// One argument of an event as text.
std::string argText(const pf::VARIANT &v) {
  char out[64];
  // An argument passed by reference carries a pointer instead of the value. A null pointer there
  // reads as 0, or as an empty text for a string, and a type not listed gives an empty text.
  const bool ref = v.vt & pf::VT_BYREF;
  switch (v.vt & pf::VT_TYPEMASK) {
    case pf::VT_I2: std::snprintf(out, sizeof out, "%d", ref ? (v.piVal ? *v.piVal : 0) : v.iVal); return out;
    case pf::VT_I4: std::snprintf(out, sizeof out, "%d", int(ref ? (v.plVal ? *v.plVal : 0) : v.lVal)); return out;
    case pf::VT_BOOL: return (ref ? (v.pboolVal && *v.pboolVal) : v.boolVal) ? "1" : "0";
    case pf::VT_R8: std::snprintf(out, sizeof out, "%.15g", ref ? (v.pdblVal ? *v.pdblVal : 0) : v.dblVal); return out;
    case pf::VT_DATE: return dateText(ref ? (v.pdblVal ? *v.pdblVal : 0) : v.date);
    case pf::VT_BSTR: {
      pf::BSTR s = ref ? (v.pbstrVal ? *v.pbstrVal : nullptr) : v.bstrVal;
      return s ? pf::fromWide(std::u16string_view(s, pf::SysStringLen(s))) : std::string();
    }
    default: return std::string();
  }
}

ZoDeskTop *deskOf(ZoSimpleVek *vek) {
  ZoVekView *view = vek ? vek->get_view() : nullptr;
  return view ? view->GetDeskTop() : nullptr;
}

}  // namespace

// ---- the model ---------------------------------------------------------------

ZoActiveXModel::~ZoActiveXModel() { release(); }

// The order matters: these slots take the first indexes, and make_slots refuses to work until they
// are all there. A control that came in before the slots did gets its own slots at the end.
void ZoActiveXModel::init_slots() {
  add_slot(new ZoSlot(N("InsertOCX"), ZO_STRING, &insert_text, A(&ZoActiveXModel::set_InsertOCX)));
  add_slot(new ZoSlot(N("ClearOCX"), ZO_COMMAND, &clear_command, A(&ZoActiveXModel::set_ClearOCX)));
  add_slot(new ZoSlot(N("ChangeData"), ZO_STRING, &change_data, A(&ZoActiveXModel::set_ChangeData)));
  add_slot(new ZoSlot(N("ProgramText"), ZO_STRING, &program_text, A(&ZoActiveXModel::set_ProgramText)));
  add_slot(new ZoSlot(N("ErrorText"), ZO_STRING, &error_text, A(&ZoActiveXModel::set_ErrorText)));
  // A copied model's control is there already.
  if (info.pItem) make_slots();
}

// Only texts still null are set, so a further call, as local_load makes, keeps what is there.
// White stands as the background until insert_control takes the owner's.
char ZoActiveXModel::initialize() {
  if (!ZoSimpleModel::initialize()) return 0;
  for (char **text : {&insert_text, &change_data, &program_text, &error_text})
    if (!*text) SetNewString(text, "");
  info.wRed = info.wGreen = info.wBlue = 255;
  return insert_text && change_data && program_text && error_text;
}

// The control goes first, then the texts its slots point at, then the base's part. Clearing pItem
// keeps a later call, such as the destructor's, from deleting the control twice.
char ZoActiveXModel::release() {
  // The slots go with the model; only the control is taken away here.
  if (info.pItem) CallOcxControl(ZOOCX_DELETE, &info);
  CallOcxControl(ZOOCX_DELETEMEMBER, &info);
  info.pItem = nullptr;
  for (auto &cell : cells_) FreeString(&cell->text);
  for (char **text : {&insert_text, &change_data, &program_text, &error_text}) FreeString(text);
  return ZoSimpleModel::release();
}

// The copy has no owner until a vek displays it. A control that cannot be copied does not fail the
// whole copy: the model is returned empty, with the reason in its ErrorText.
ZoSimpleModel *ZoActiveXModel::copy() {
  auto *other = new (std::nothrow) ZoActiveXModel;
  if (!other) return nullptr;
  if (!other->initialize()) {
    delete other;
    return nullptr;
  }
  SetNewString(&other->change_data, change_data);
  SetNewString(&other->program_text, program_text);
  if (info.pItem) {
    // The copy's own control, from this one's state.
    other->info = info;
    // The view and the data buffers belong to this model's record; the copy must not keep pointers
    // to them.
    other->info.pVekView = nullptr;
    other->info.pData = nullptr;
    other->info.nLength = 0;
    other->info.pExtra1 = other->info.pExtra2 = other->info.pExtra3 = nullptr;
    other->info.bWindowed = 0;
    if (!CallOcxControl(ZOOCX_COPY, &other->info)) {
      // Up to here pItem still names the source's control. Left in place, the copy would delete
      // that control on its own release.
      other->info.pItem = nullptr;
      SetNewString(&other->error_text, "Failed to copy the control.");
    }
  }
  return other;
}

// Accepts a program id or a caption, in any letter case, and otherwise the text of a class id.
// Both outcomes are reported through ErrorText, which is emptied on success.
bool ZoActiveXModel::insert_control(const char *classText) {
  pf::CLSID clsid{};
  bool found = false;
  for (const pf::ControlClass &c : pf::controlClasses())
    if (classText && (strcasecmp(c.progId.c_str(), classText) == 0 || strcasecmp(c.caption.c_str(), classText) == 0)) {
      clsid = c.clsid;
      found = true;
      break;
    }
  if (!found && classText) found = pf::guidFromText(classText, &clsid);
  if (!found) {
    SetNewString(&error_text, "No such control class.");
    update_slot(N("ErrorText"));
    return false;
  }
  // Done only once the class is known, so an unknown name leaves the present control in place. If
  // the creation below fails, the old control is already gone.
  clear_control();
  info.clsid = clsid;
  info.nError = 0;
  if (owner) {
    info.pVekView = owner->get_view();
    info.rcPosition = owner->position();
    if (NxColor *bg = owner->get_background()) bg->GetRGB(&info.wRed, &info.wGreen, &info.wBlue);
  }
  if (!CallOcxControl(ZOOCX_INSERT, &info)) {
    info.pItem = nullptr;
    SetNewString(&error_text, "Failed to create object.");
    update_slot(N("ErrorText"));
    return false;
  }
  SetNewString(&error_text, "");
  make_slots();
  update_slot(N("ErrorText"));
  if (owner) owner->redisplay();
  return true;
}

// The slots are dropped first because they point into the cells made for this control. It may be
// called with no control present, as before a first insert.
void ZoActiveXModel::clear_control() {
  drop_slots();
  if (info.pItem) CallOcxControl(ZOOCX_DELETE, &info);
  CallOcxControl(ZOOCX_DELETEMEMBER, &info);
  info.pItem = nullptr;
  shown = false;
}

void ZoActiveXModel::make_slots() {
  CZOOcxItem *item = info.pItem;
  // Does nothing before the fixed slots exist or when the control's slots are already made, so
  // callers need not check whether init_slots has run.
  if (!item || get_slotsize() < kFixedSlots || !cells_.empty()) return;
  for (int i = 0; item->m_pProperties && i < item->m_pProperties->nCount; ++i) {
    ZOOCXPROPERTY &p = item->m_pProperties->pEntries[i];
    auto cell = std::make_unique<Cell>();
    switch (p.vt) {
      case pf::VT_I2:
      case pf::VT_I4:
      case pf::VT_R4:
      case pf::VT_R8:
      case pf::VT_UI1:
      case pf::VT_USERDEFINED: cell->type = ZO_NUMBER; break;
      case pf::VT_BOOL: cell->type = ZO_BOOLEAN; break;
      case pf::VT_BSTR:
      case pf::VT_DATE: cell->type = ZO_STRING; break;
      // A property of another type gets no slot and cannot be reached through the model.
      default: continue;
    }
    cell->name = p.name;
    cell->dispid = p.dispid;
    cell->vt = p.vt;
    SetNewString(&cell->text, "");
    // Read before the slot is added, so that the slot starts with the control's present value.
    read_property(*cell);
    void *value = cell->type == ZO_NUMBER ? static_cast<void *>(&cell->number)
                  : cell->type == ZO_BOOLEAN ? static_cast<void *>(&cell->boolean)
                                             : static_cast<void *>(&cell->text);
    // The slot is given addresses inside the cell: its name and its value. Each cell is therefore
    // allocated on its own, and growing cells_ moves only the pointers to it.
    add_slot(new ZoSlot(cell->name.data(), cell->type, value, A(&ZoActiveXModel::set_control_slot)));
    // The control's own record learns the slot's index, which is how property_changed and
    // event_fired find their way back.
    p.nSlot = int(get_slotsize()) - 1;
    cells_.push_back(std::move(cell));
  }
  for (unsigned i = 0; i < item->m_nEvents; ++i) {
    ZOOCXEVENT &e = item->m_pEvents[i];
    auto cell = std::make_unique<Cell>();
    cell->type = ZO_STRING;
    cell->name = e.name;
    cell->dispid = e.dispid;
    cell->event = true;
    SetNewString(&cell->text, "");
    add_slot(new ZoSlot(cell->name.data(), ZO_STRING, &cell->text, A(&ZoActiveXModel::set_control_slot)));
    e.nSlot = int(get_slotsize()) - 1;
    cells_.push_back(std::move(cell));
  }
}

// Each slot is removed while its name and text still exist; the cells are destroyed only after the
// loop.
void ZoActiveXModel::drop_slots() {
  for (auto &cell : cells_) {
    remove_slot(cell->name.data());
    FreeString(&cell->text);
  }
  cells_.clear();
}

ZoActiveXModel::Cell *ZoActiveXModel::cell_of(unsigned slot) {
  ZoSlot *s = get_slot_at(slot);
  if (!s) return nullptr;
  for (auto &cell : cells_)
    if (cell->name.data() == s->get_name()) return cell.get();
  return nullptr;
}

// Asks the control for the value in the cell's form, whatever the property's own type: a VT_I2
// property is requested as VT_R8 and lands in a double. The variable behind pvRet must match
// vtRet. When the call fails, the cell keeps its former value.
void ZoActiveXModel::read_property(Cell &cell) {
  if (!info.pItem) return;
  ZOOCX_INVOKE call;
  call.pItem = info.pItem;
  call.dispid = cell.dispid;
  call.wFlags = pf::DISPATCH_PROPERTYGET;
  static const unsigned char none[] = {0};
  call.pbParamInfo = none;
  if (cell.type == ZO_NUMBER) {
    double v = 0;
    call.vtRet = pf::VT_R8;
    call.pvRet = &v;
    if (CallOcxControl(ZOOCX_INVOKEMETHOD, &call)) cell.number = v;
  } else if (cell.type == ZO_BOOLEAN) {
    BOOL v = 0;
    call.vtRet = pf::VT_BOOL;
    call.pvRet = &v;
    if (CallOcxControl(ZOOCX_INVOKEMETHOD, &call)) cell.boolean = v ? 1 : 0;
  } else if (cell.vt == pf::VT_DATE) {
    double v = 0;
    call.vtRet = pf::VT_DATE;
    call.pvRet = &v;
    if (CallOcxControl(ZOOCX_INVOKEMETHOD, &call)) SetNewString(&cell.text, dateText(v).c_str());
  } else {
    std::string v;
    call.vtRet = pf::VT_BSTR;
    call.pvRet = &v;
    if (CallOcxControl(ZOOCX_INVOKEMETHOD, &call)) SetNewString(&cell.text, v.c_str());
  }
}

// Hands the value over as one argument, described by a type list that ends in 0. A number that is
// not finite, an unreadable date or a null text is refused before the control is called.
bool ZoActiveXModel::write_property(Cell &cell, void *value) {
  if (!info.pItem || !value) return false;
  ZOOCX_INVOKE call;
  call.pItem = info.pItem;
  call.dispid = cell.dispid;
  call.wFlags = pf::DISPATCH_PROPERTYPUT;
  unsigned char types[2] = {0, 0};
  const void *args[1] = {nullptr};
  // These hold the argument for the length of the call. The control gets pointers to them, so they
  // must stay in scope until CallOcxControl returns.
  double number = 0;
  int boolean = 0;
  const char *text = nullptr;
  if (cell.type == ZO_NUMBER) {
    number = *static_cast<double *>(value);
    if (!std::isfinite(number)) return false;
    types[0] = pf::VT_R8;
    args[0] = &number;
  } else if (cell.type == ZO_BOOLEAN) {
    boolean = *static_cast<char *>(value) ? 1 : 0;
    types[0] = pf::VT_BOOL;
    args[0] = &boolean;
  } else if (cell.vt == pf::VT_DATE) {
    if (!dateValue(*static_cast<char **>(value), &number)) return false;
    types[0] = pf::VT_DATE;
    args[0] = &number;
  } else {
    text = *static_cast<char **>(value);
    if (!text) return false;
    types[0] = pf::VT_BSTR;
    args[0] = &text;
  }
  call.pbParamInfo = types;
  call.pArgs = args;
  return CallOcxControl(ZOOCX_INVOKEMETHOD, &call) != 0;
}

// value points to a double, a char or a char *, according to the slot's type. For a control's slot
// the result is 1 even if the control refused the value; the refusal shows only in ErrorText.
char ZoActiveXModel::set_slot_at(unsigned i, void *value) {
  Cell *cell = i >= kFixedSlots ? cell_of(i) : nullptr;
  if (!cell) return ZoSimpleModel::set_slot_at(i, value);
  if (!value) return 0;
  // An event's slot has no counterpart to set in the control, so just its text changes.
  if (cell->event) {
    const char *text = *static_cast<char **>(value);
    SetNewString(&cell->text, text ? text : "");
  } else {
    if (!write_property(*cell, value)) {
      SetNewString(&error_text, "The control did not take the value.");
      update_slot(N("ErrorText"));
    }
    // Read back after success and refusal alike, so the slot shows what the control holds. If a
    // control limits 150 to 100, the slot ends at 100.
    read_property(*cell);
  }
  update_slot(i);
  return 1;
}

// A negative index means the property has no slot. The value is fetched again from the control,
// since the notice names only the property.
void ZoActiveXModel::property_changed(ZOOCXPROPERTY *property) {
  if (!property || property->nSlot < 0) return;
  Cell *cell = cell_of(unsigned(property->nSlot));
  if (!cell) return;
  read_property(*cell);
  update_slot(unsigned(property->nSlot));
}

// Joins the arguments into one text: a VT_I2 of 3 and a true VT_BOOL give "3, 1". An event without
// arguments gives an empty text, and its slot is updated all the same, so connected slots still
// learn of it.
void ZoActiveXModel::event_fired(CZOOcxItem *item) {
  ZOOCXEVENT *e = item ? item->m_pLastEvent : nullptr;
  if (!e || e->nSlot < 0) return;
  Cell *cell = cell_of(unsigned(e->nSlot));
  if (!cell) return;
  std::string text;
  for (unsigned i = 0; i < item->m_nArgs; ++i) {
    if (i) text += ", ";
    text += argText(item->m_pArgs[i]);
  }
  SetNewString(&cell->text, text.c_str());
  update_slot(unsigned(e->nSlot));
}

// An empty text is stored but inserts nothing and leaves a present control alone; ClearOCX is the
// way to remove one.
void ZoActiveXModel::set_InsertOCX(void *value) {
  const char *text = value ? *static_cast<char **>(value) : nullptr;
  if (!text) return;
  SetNewString(&insert_text, text);
  if (*text) insert_control(text);
  update_slot(N("InsertOCX"));
}

void ZoActiveXModel::set_ClearOCX(void *) {
  clear_control();
  if (owner) {
    owner->clear(nullptr);
    owner->redisplay();
  }
}

// The text is only stored and announced; the control is not told. A null is ignored, so the stored
// text cannot become null this way.
void ZoActiveXModel::set_ChangeData(void *value) {
  const char *text = value ? *static_cast<char **>(value) : nullptr;
  if (!text) return;
  SetNewString(&change_data, text);
  update_slot(N("ChangeData"));
}

void ZoActiveXModel::set_ProgramText(void *value) {
  const char *text = value ? *static_cast<char **>(value) : nullptr;
  if (!text) return;
  SetNewString(&program_text, text);
  update_slot(N("ProgramText"));
}

void ZoActiveXModel::set_ErrorText(void *value) {
  const char *text = value ? *static_cast<char **>(value) : nullptr;
  if (!text) return;
  SetNewString(&error_text, text);
  update_slot(N("ErrorText"));
}

// Empty because set_slot_at does the work for these slots, where the index tells which cell is
// meant.
void ZoActiveXModel::set_control_slot(void *) {}

// Writes the class id and the state as two strings, both empty when there is no control. The end
// marks -7 and -4 follow in the order local_load expects.
char ZoActiveXModel::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  std::string cls, image;
  if (info.pItem) {
    if (!CallOcxControl(ZOOCX_SAVE, &info)) return 0;
    cls = pf::guidText(info.clsid);
    image = hex(info.pData, info.nLength);
    // ZOOCX_SAVE leaves a buffer allocated with new[] that is the caller's to delete. Once turned
    // into hex it is not needed, and the record must not go on pointing at it.
    delete[] info.pData;
    info.pData = nullptr;
    info.nLength = 0;
  }
  const bool common = save->GetSaveMode() == ZO_COMMON_WRITE;
  if (common && (!ZoSimpleModel::local_save(save) || !save->SetTagTable(kModelTable))) return 0;
  return save->VekWrite(cls.data(), kClassTag, ZO_STRING) && save->VekWrite(image.data(), kImageTag, ZO_STRING) &&
         save->ClassEndWrite(-7) && save->ClassEndWrite(-4) && (!common || save->ResetTagTable());
}

// Reads items by tag until -4, in whatever order they come. Items that cannot be read fail the
// load, but a control that cannot be restored does not: the model stays empty and ErrorText tells
// why.
char ZoActiveXModel::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save || !initialize()) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  if (common && (!ZoSimpleModel::local_load(save) || !save->SetTagTable(kModelTable))) return 0;
  char ok = 1;
  char *cls = nullptr, *image = nullptr;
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
      case kClassTag: ok = save->VekRead(&cls, ZO_STRING); break;
      case kImageTag: ok = save->VekRead(&image, ZO_STRING); break;
      default: ok = skipItem(save); break;
    }
  }
  if (common) save->ResetTagTable();
  // An empty class text is what a model without a control saves, so there is nothing to restore.
  if (ok && cls && *cls) {
    std::string bytes;
    clear_control();
    if (pf::guidFromText(cls, &info.clsid) && unhex(image, &bytes)) {
      // Lent for the call only: bytes ends with this block, so the pointer is taken out of the
      // record again below.
      info.pData = bytes.data();
      info.nLength = int(bytes.size());
      if (owner) {
        info.pVekView = owner->get_view();
        info.rcPosition = owner->position();
      }
      info.bWindowed = 0;
      if (!CallOcxControl(ZOOCX_LOAD, &info)) info.pItem = nullptr;
      info.pData = nullptr;
      info.nLength = 0;
    }
    SetNewString(&error_text, info.pItem ? "" : "Failed to load the control.");
    make_slots();
  }
  FreeString(&cls);
  FreeString(&image);
  return ok;
}

// ---- the controller ----------------------------------------------------------

ZoActiveXController::~ZoActiveXController() = default;

// A double click on a class of an empty vek's list inserts it.
char ZoActiveXController::dbl_click(NxEvent *e) {
  auto *v = static_cast<ZoActiveXVek *>(vek);
  ZoActiveXModel *m = v ? v->ocx_model() : nullptr;
  // The list is on show only while there is no control; otherwise the base handles the click.
  if (!e || !m || m->item() || !v->get_view()) return ZoSimpleController::dbl_click(e);
  // The heading takes the first row and gives -1. A click at y 40 gives (40 - 2) / 16 - 1 = 1, the
  // second class.
  const int line = (e->GetY(v->get_view()) - 2) / kLineHeight - 1;
  // Kept in a local because text points into one of its strings while the slot is being set.
  const std::vector<pf::ControlClass> classes = pf::controlClasses();
  if (line < 0 || line >= int(classes.size())) return ZoSimpleController::dbl_click(e);
  char *text = N(classes[std::size_t(line)].progId.c_str());
  m->set_value(N("InsertOCX"), &text);
  return 1;
}

char ZoActiveXController::event_handler(NxEvent *e) {
  auto *v = static_cast<ZoActiveXVek *>(vek);
  ZoActiveXModel *m = v ? v->ocx_model() : nullptr;
  if (!e || !m) return 0;
  // The sent mark is masked off so that an event handled either way compares equal to its plain
  // type.
  const unsigned type = e->GetEventType() & ~unsigned(NXEVENT_SENT);
  auto *item = static_cast<CZOOcxItem *>(e->GetClientData());
  // The pointer is compared before it is used, so an event for another control, or for one since
  // replaced, is left alone.
  if (!item || item != m->item()) return 0;
  if (type == ZO_EVENT_OCXEVENT) {
    m->event_fired(item);
    return 1;
  }
  if (type == ZO_EVENT_OCXPROPERTY) {
    m->property_changed(item->m_pLastProperty);
    return 1;
  }
  if (type == ZO_EVENT_OCXPICTURE) {
    // The picture fills the vek's inner area.
    NxDraw *draw = v->get_view() ? v->get_view()->GetDraw() : nullptr;
    NxGraphicContext *gc = draw ? draw->GetGraphicContext() : nullptr;
    HDC dc = gc ? gc->GetGCHandle() : nullptr;
    pf::Bitmap *picture = item->m_mfp.hMF;
    if (!dc || !picture) return 1;
    NxRectangle *inset = v->get_view()->GetInsetRegion();
    pf::stretchBlt(dc, inset->X(), inset->Y(), int(inset->Width()), int(inset->Height()), picture, 0, 0,
                   pf::bitmapWidth(picture), pf::bitmapHeight(picture), pf::rop::SrcCopy);
    return 1;
  }
  return 0;
}

// ---- the vek -----------------------------------------------------------------

ZoActiveXVek::~ZoActiveXVek() = default;

const char *ZoActiveXVek::get_class_name() { return "ZoActiveXVek"; }
const char *ZoActiveXVek::get_vek_name() { return "ActiveX Control"; }

ZoSimpleVek *ZoActiveXVek::basic_copy() { return new ZoActiveXVek; }
ZoSimpleController *ZoActiveXVek::default_controller() { return new ZoActiveXController; }

ZoSimpleModel *ZoActiveXVek::default_model() {
  auto *m = new ZoActiveXModel;
  m->owner = this;
  return m;
}

// Null when there is no model or it is of another class; callers test for that.
ZoActiveXModel *ZoActiveXVek::ocx_model() const { return dynamic_cast<ZoActiveXModel *>(model); }

// Right and bottom lie one past the area: x 10 with width 100 gives right 110. Without a view the
// rectangle is returned as constructed.
ZOOCXRECT ZoActiveXVek::position() const {
  ZOOCXRECT r;
  if (!view) return r;
  NxRectangle *inset = view->GetInsetRegion();
  r.left = inset->X();
  r.top = inset->Y();
  r.right = inset->X() + int(inset->Width());
  r.bottom = inset->Y() + int(inset->Height());
  return r;
}

char ZoActiveXVek::display() {
  ZoSimpleVek::display();
  ZoActiveXModel *m = ocx_model();
  if (!m || !view) return 1;
  // A copied model arrives without an owner, so the vek that displays it takes it over here.
  // release() and post_userhooks act on the control only for the owner.
  m->owner = this;
  CZOOcxItem *item = m->item();
  if (!item) {
    // The classes a double click inserts.
    NxDraw *draw = view->GetDraw();
    if (!draw) return 1;
    draw->DrawTextA(4, 2, "Double-click a control to insert:");
    int y = 2 + kLineHeight;
    for (const pf::ControlClass &c : pf::controlClasses()) {
      draw->DrawTextA(12, y, c.caption.c_str());
      y += kLineHeight;
    }
    return 1;
  }
  ZoDeskTop *desk = deskOf(this);
  if (desk && desk->print_mode()) {
    // The view is the print's for the while: the control draws itself into
    // its context, at its place there; the screen's record stays.
    ZOOCX_INFORMATION print = m->info;
    print.pVekView = view;
    print.rcPosition = position();
    print.bPrint = 1;
    // The print view scales the page's drawing; the inner area on the page
    // is what its context is clipped to.
    NxDraw *draw = view->GetDraw();
    NxGraphicContext *gc = draw ? draw->GetGraphicContext() : nullptr;
    HDC dc = gc ? gc->GetGCHandle() : nullptr;
    if (dc && dc->hasClip()) {
      const pf::Rect r = dc->clipBounds();
      const pf::Point o = dc->origin();
      // The clip bounds are relative to the context's origin, so it is added: a left of 0 with an
      // origin of 50 gives 50.
      print.rcPosition = ZOOCXRECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
    }
    CallOcxControl(ZOOCX_DRAW, &print);
    return 1;
  }
  m->info.pVekView = view;
  item->m_pVekView = view;
  // The control is live, with a window of its own, only in run mode and while the view is visible;
  // otherwise it is drawn as a picture of itself.
  const bool running = desk && desk->IsRuntime() == 1 && view->IsVisible();
  m->info.rcPosition = position();
  m->info.bPrint = 0;
  m->info.bWindowed = running ? 1 : 0;
  m->info.bFocus = 0;
  // A control that was live must be deactivated before it is drawn in its resting form. The flag
  // keeps this to the one display after the change.
  if (!running && m->shown) {
    CallOcxControl(ZOOCX_DEACTIVE, &m->info);
    m->shown = false;
  }
  CallOcxControl(ZOOCX_DRAW, &m->info);
  if (running) m->shown = true;
  return 1;
}

char ZoActiveXVek::release() {
  // Must come before the base's release, while the model can still be reached. A vek that is not
  // the owner leaves the control active for the one that is.
  if (ZoActiveXModel *m = ocx_model(); m && m->owner == this && m->item()) {
    if (m->shown) CallOcxControl(ZOOCX_DEACTIVE, &m->info);
    m->shown = false;
  }
  return ZoSimpleVek::release();
}

// Hiding or deleting the vek does not by itself lead to display(), so a live control is
// deactivated here. On the way back a redisplay is enough, since display() decides anew whether
// the control runs.
char ZoActiveXVek::post_userhooks(ZOOPERATIONTYPE code, void *argument) {
  ZoActiveXModel *m = ocx_model();
  if (m && m->item() && m->owner == this) {
    if (code == ZOOP_HIDE || code == ZOOP_DELETE || code == ZOOP_DESTROY || code == ZOOP_HIDDENWITH ||
        code == ZOOP_DELETEDWITH) {
      if (m->shown) CallOcxControl(ZOOCX_DEACTIVE, &m->info);
      m->shown = false;
    } else if (code == ZOOP_UNDODELETE || code == ZOOP_SHOW || code == ZOOP_SHOWNWITH || code == 32) {
      // Shown again, or the desktop changed between run and design mode.
      redisplay();
    }
  }
  return ZoSimpleVek::post_userhooks(code, argument);
}

// Names the model's two tags in the same table local_save and local_load select for the common
// form; the three must stay in step.
char ZoActiveXVek::tag_entry(ZoTagList *tags) {
  return ZoSimpleVek::tag_entry(tags) && tags->entry(kClassTag, N("CLASS"), kModelTable) &&
         tags->entry(kImageTag, N("STATE"), kModelTable);
}
