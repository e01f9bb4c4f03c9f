/*
 * Screens and conditions of a flow, steered by the flow through the dictionary in their model's
 * data slot. A new dictionary reaches data_changed(), which posts a message or starts a timer; the
 * event handler passes such messages to served(), where the work is done. A screen loads its file
 * when trigger is 1, writes the shown vek's id to pointer and later takes the vek away. A
 * condition watches the screen named by p_pointer, sets effect when its test holds, and carries a
 * slot value from that screen to the one named by n_pointer.
 */
#include "platform/outside/Tolvfluxform/ZoFlowDefVeks.h"

#include "desktop/ZoOleDrop.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "wrapper/NxViewList.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "platform/outside/Zocommons/ZoPictureHelp.h"
#include "platform/window/window.h"
#include "script/engine/ZoVekLibrary.h"
#include "veks/flow/ZoFlowMessages.h"
#include "veks/flow/course/Zocourse.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxTimer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {
// For calls that take char pointers. The result often points to a literal, so it must not go to a
// call that writes through it.
char *N(const char *s) { return const_cast<char *>(s); }
constexpr unsigned kShiftModifier = 272;
constexpr unsigned kCtrlModifier = 273;
constexpr unsigned kDropFile = 0x70040000u;
constexpr unsigned kJoin = 0x90010000u;
// Change numbers run from here: 100 is the dictionary, 101 the file and 102 the label.
// update_view() treats 100 as data from the flow and redraws for the others.
constexpr int kChangedData = 100;

// Null for a null dictionary, an absent key or a value of another type. The text is the
// dictionary's own, not a copy, so it must not be used after the key is written again.
const char *textAt(ZoDictionary *d, const char *key) {
  ZoDictionaryValue *v = d ? d->at(key) : nullptr;
  if (!v || v->get_type() != ZO_STRING || !v->get_value()) return nullptr;
  return *static_cast<char **>(v->get_value());
}
// Gives 0 where there is no number, so an absent trigger or direction reads the same as one set to
// 0.
double numberAt(ZoDictionary *d, const char *key) {
  ZoDictionaryValue *v = d ? d->at(key) : nullptr;
  return v && v->get_type() == ZO_NUMBER && v->get_value() ? *static_cast<double *>(v->get_value()) : 0;
}
bool hasText(const char *s) { return s && *s; }

// The base name of a system path: after the last backslash, up to the last dot.
std::string baseName(const char *path) {
  std::string p = path ? path : "";
  const std::size_t slash = p.find_last_of('\\');
  if (slash != std::string::npos) p = p.substr(slash + 1);
  // C:\flows\start.vek gives start, and main.v2.vek gives main.v2. A dot in first place starts no
  // extension, so .vek stays whole.
  const std::size_t dot = p.find_last_of('.');
  if (dot != std::string::npos && dot > 0) p.resize(dot);
  return p;
}

// Saving the model's own values: strings and numbers under their tags.
struct Item {
  int tag;
  int type;
  // Address of the model's field: of a char pointer for ZO_STRING, of a double for ZO_NUMBER.
  // Reading therefore stores straight into the model.
  void *field;
};

// In the common format a model's items follow its opening marker directly,
// as one section.
bool common(NxStorage *storage) {
  const int mode = storage ? static_cast<ZoSave *>(storage)->GetSaveMode() : -1;
  return mode == ZO_COMMON_WRITE || mode == ZO_COMMON_READ;
}

// The first failing write ends the loop and skips the end markers. Once the tag table is set it is
// reset on every path, as it belongs to the save object that others use too.
char writeItems(ZoSave *save, const char *table, const Item *items, int n) {
  if (!save || !save->SetTagTable(N(table))) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_WRITE;
  char ok = 1;
  for (int i = 0; ok && i < n; ++i) {
    if (items[i].type == ZO_STRING) {
      char *text = *static_cast<char **>(items[i].field);
      // A null string is written as an empty one; the file does not tell them apart.
      ok = save->VekWrite(text ? text : N(""), items[i].tag, ZO_STRING);
    } else {
      ok = save->VekWrite(items[i].field, items[i].tag, items[i].type);
    }
  }
  ok = ok && (common || save->ClassEndWrite(-7)) && save->ClassEndWrite(-4);
  save->ResetTagTable();
  return ok;
}

// Items are matched by tag, so their order in the file is free, a tag not in the table is read
// past, and a field whose tag does not occur keeps its value.
char readItems(ZoSave *save, const char *table, const Item *items, int n) {
  if (!save || !save->SetTagTable(N(table))) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  std::int32_t breakCount = 0;
  char ok = 1;
  for (;;) {
    int tag = 0;
    if (!(ok = save->ClassTagRead(&tag))) break;
    if (tag == -7) continue;
    if (tag == -4) {
      ok = save->ClassEndRead();
      break;
    }
    const Item *it = nullptr;
    for (int i = 0; i < n && !it; ++i)
      if (items[i].tag == tag) it = &items[i];
    if (it && it->type == ZO_STRING) {
      // The text is read into a local first, so a failed read leaves the field's old string in
      // place; a good one replaces it after the old one is freed.
      char *text = nullptr;
      ok = common ? save->VekRead(&text, ZO_STRING) : save->VekReadField(&text, ZO_STRING, sizeof text);
      auto **place = static_cast<char **>(it->field);
      if (ok) {
        FreeString(place);
        *place = text;
      } else {
        FreeString(&text);
      }
    } else if (it) {
      ok = save->VekRead(it->field, it->type);
    } else if (common && tag == -32754) {
      // The common format's list of slots with a break, read past.
      ok = save->VekRead(&breakCount, ZO_INT) && breakCount >= 0 && breakCount < 100000;
    } else if (common && tag == -32753) {
      // breakCount comes from the item tagged -32754, which has to precede this one; without it
      // the count is 0. The names are not used: each string is freed, then the array.
      char **names = nullptr;
      ok = save->VekRead(&names, ZO_STRING, static_cast<unsigned>(breakCount));
      for (std::int32_t k = 0; ok && names && k < breakCount; ++k) FreeString(&names[k]);
      delete[] names;
    } else {
      ok = save->VekRead(nullptr);
    }
    if (!ok) break;
  }
  save->ResetTagTable();
  return ok;
}

// Hands timer ticks to the condition. It holds a bare pointer, so the vek must outlive it; the vek
// owns and deletes it.
class TickAction : public NxAction {
 public:
  explicit TickAction(ZoScreenConVek *vek) : vek_(vek) {}
  char Execute(void *) override {
    vek_->tick();
    return 1;
  }

 private:
  ZoScreenConVek *vek_;
};
}  // namespace

// ---- models ---------------------------------------------------------------------------

ZoFlowDefModel::~ZoFlowDefModel() { delete data; }

char ZoFlowDefModel::release() {
  delete data;
  data = nullptr;
  return ZoSimpleModel::release();
}

// changed() is called only when SetValue took the dictionary. Unlike the other setters this one
// does not call update_slot(), so an arriving dictionary is not sent on from here; the veks do
// that through report() after they have written to it.
void ZoFlowDefModel::set_data(void *value) {
  void *holder = &data;
  if (!value || !SetValue(&holder, value, ZO_DICTIONARY, 0)) return;
  changed(kChangedData);
}

void ZoScreenDefModel::init_slots() {
  // Slots point at the model's members, so they must be added once only and the members must stay
  // in place.
  if (get_slotsize() > 0) return;
  using A = ZoSlotAction;
  add_slot(new ZoSlot(N("data"), ZO_DICTIONARY, &data, static_cast<A>(&ZoScreenDefModel::set_data)));
  add_slot(new ZoSlot(N("file"), ZO_STRING, &file, static_cast<A>(&ZoScreenDefModel::set_file)));
  add_slot(new ZoSlot(N("label"), ZO_STRING, &label, static_cast<A>(&ZoScreenDefModel::set_label)));
}

void ZoScreenDefModel::set_file(void *value) {
  if (!value) return;
  SetNewString(&file, *static_cast<char **>(value));
  changed(kChangedData + 1);
  update_slot(N("file"));
}

void ZoScreenDefModel::set_label(void *value) {
  if (!value) return;
  SetNewString(&label, *static_cast<char **>(value));
  changed(kChangedData + 2);
  update_slot(N("label"));
}

char ZoScreenDefModel::release() {
  FreeString(&file);
  FreeString(&label);
  return ZoFlowDefModel::release();
}

namespace {
// The geometry saved as one text: modes, then the three rectangles.
std::string geometryText(const ZoScreenDefModel &m) {
  // Two modes and three rectangles of five numbers make 17, each followed by a comma, the last one
  // too: mode 1 and operation 2 begin the text with 1,2, and the vek rectangle comes next.
  std::string out = std::to_string(m.display_mode) + "," + std::to_string(m.operation) + ",";
  for (const ZoFlowRect *r : {&m.vek_rect, &m.display_rect, &m.icon_rect})
    for (std::int32_t v : {r->x, r->y, r->width, r->height, r->relative}) out += std::to_string(v) + ",";
  return out;
}

void readGeometry(ZoScreenDefModel &m, const char *text) {
  std::vector<std::int32_t> v;
  for (const char *p = text ? text : ""; *p;) {
    std::int32_t n = 0;
    auto [end, ec] = std::from_chars(p, p + std::strlen(p), n);
    if (ec != std::errc() || *end != ',') break;
    v.push_back(n);
    p = end + 1;
  }
  // All or nothing: a text with any other count leaves the geometry as it was.
  if (v.size() != 17) return;
  m.display_mode = v[0];
  m.operation = v[1];
  std::size_t k = 2;
  for (ZoFlowRect *r : {&m.vek_rect, &m.display_rect, &m.icon_rect}) {
    r->x = v[k++];
    r->y = v[k++];
    r->width = v[k++];
    r->height = v[k++];
    r->relative = v[k++];
  }
}
}  // namespace

// The strings are new ones, which the caller frees with FreeScreenInformation().
void ZoScreenDefModel::fill(ScreenInformation &info) const {
  info.label = NewString(label);
  info.file = NewString(file);
  info.display_mode = display_mode;
  info.operation = operation;
  info.vek_rect = vek_rect;
  info.display_rect = display_rect;
  info.icon_rect = icon_rect;
}

void ZoScreenDefModel::take(const ScreenInformation &info) {
  SetNewString(&label, info.label ? info.label : "");
  SetNewString(&file, info.file ? info.file : "");
  display_mode = info.display_mode;
  operation = info.operation;
  vek_rect = info.vek_rect;
  display_rect = info.display_rect;
  icon_rect = info.icon_rect;
}

ZoSimpleModel *ZoScreenDefModel::copy() {
  auto *m = new (std::nothrow) ZoScreenDefModel;
  if (!m) return nullptr;
  m->file = NewString(file);
  m->label = NewString(label);
  m->display_mode = display_mode;
  m->operation = operation;
  m->vek_rect = vek_rect;
  m->display_rect = display_rect;
  m->icon_rect = icon_rect;
  m->data = data ? data->copy() : nullptr;
  return m;
}

char ZoScreenDefModel::local_save(NxStorage *storage) {
  char *geometry = NewString(geometryText(*this).c_str());
  const Item items[3] = {{2001, ZO_STRING, &file}, {2002, ZO_STRING, &label}, {2003, ZO_STRING, &geometry}};
  const char ok = (common(storage) || ZoSimpleModel::local_save(storage)) &&
                  writeItems(static_cast<ZoSave *>(storage), "ZoScreenDefModel", items, 3);
  FreeString(&geometry);
  return ok;
}

char ZoScreenDefModel::local_load(NxStorage *storage) {
  char *geometry = nullptr;
  const Item items[3] = {{2001, ZO_STRING, &file}, {2002, ZO_STRING, &label}, {2003, ZO_STRING, &geometry}};
  const char ok = (common(storage) || ZoSimpleModel::local_load(storage)) &&
                  readItems(static_cast<ZoSave *>(storage), "ZoScreenDefModel", items, 3);
  // geometry stays null when the file has no item 2003, and the rectangles then keep their values.
  if (geometry) readGeometry(*this, geometry);
  FreeString(&geometry);
  return ok;
}

ZoScreenConModel::ZoScreenConModel() {
  rec.terms[0].op = FLOWOP_COMPLETE;
  rec.seconds = 1;
}

void ZoScreenConModel::init_slots() {
  if (get_slotsize() > 0) return;
  using A = ZoSlotAction;
  using M = ZoScreenConModel;
  // The text slots lie directly in rec. The number slots need doubles, while the record holds
  // integers, so kind, op, minutes and seconds exist twice and whoever writes one has to keep the
  // other in step.
  add_slot(new ZoSlot(N("data"), ZO_DICTIONARY, &data, static_cast<A>(&M::set_data)));
  add_slot(new ZoSlot(N("kind"), ZO_NUMBER, &kind, static_cast<A>(&M::set_kind)));
  add_slot(new ZoSlot(N("testVek"), ZO_STRING, &rec.test_vek, static_cast<A>(&M::set_testVek)));
  add_slot(new ZoSlot(N("testSlot"), ZO_STRING, &rec.test_slot, static_cast<A>(&M::set_testSlot)));
  add_slot(new ZoSlot(N("op"), ZO_NUMBER, &op, static_cast<A>(&M::set_op)));
  add_slot(new ZoSlot(N("item"), ZO_STRING, &rec.terms[0].item, static_cast<A>(&M::set_item)));
  add_slot(new ZoSlot(N("minutes"), ZO_NUMBER, &minutes, static_cast<A>(&M::set_minutes)));
  add_slot(new ZoSlot(N("seconds"), ZO_NUMBER, &seconds, static_cast<A>(&M::set_seconds)));
}

#define ZO_CON_TEXT(slot, field)                                        \
  void ZoScreenConModel::set_##slot(void *value) {                     \
    if (!value) return;                                                \
    SetNewString(&rec.field, *static_cast<char **>(value));            \
    update_slot(N(#slot));                                             \
  }
// Values outside the range are ignored, and so is NaN, which fails both comparisons. The record
// gets the whole part: 2.7 seconds stays 2.7 in the slot and becomes 2 in rec.
#define ZO_CON_NUMBER(field, low, high, mirror)                         \
  void ZoScreenConModel::set_##field(void *value) {                    \
    if (!value) return;                                                \
    const double v = *static_cast<double *>(value);                    \
    if (!(v >= low && v <= high)) return;                              \
    field = v;                                                         \
    rec.mirror = std::int32_t(v);                                      \
    update_slot(N(#field));                                            \
  }
ZO_CON_TEXT(testVek, test_vek)
ZO_CON_TEXT(testSlot, test_slot)
ZO_CON_TEXT(item, terms[0].item)
ZO_CON_NUMBER(kind, 0, 2, kind)
ZO_CON_NUMBER(op, 0, 12, terms[0].op)
ZO_CON_NUMBER(minutes, 0, 9999, minutes)
ZO_CON_NUMBER(seconds, 0, 59, seconds)
#undef ZO_CON_TEXT
#undef ZO_CON_NUMBER

namespace {
// Every string of offsets 0 to 155 and the screens' texts of a record.
char *ConditionControl::*const kRecordTexts[] = {
    &ConditionControl::prev_vek, &ConditionControl::prev_slot, &ConditionControl::prev_class,
    &ConditionControl::next_vek, &ConditionControl::next_slot, &ConditionControl::next_class,
    &ConditionControl::test_vek, &ConditionControl::test_slot, &ConditionControl::test_class,
    &ConditionControl::alias,    &ConditionControl::prog_vek,  &ConditionControl::prog_slot,
    &ConditionControl::prog_class};

// A copy of the record with strings of its own.
void copyRecord(ConditionControl &to, const ConditionControl &from) {
  // The target must own no strings yet, because this assignment overwrites its pointers without
  // freeing them. The strings it borrows here are then replaced one by one.
  to = from;
  for (auto f : kRecordTexts) to.*f = from.*f ? NewString(from.*f) : nullptr;
  for (int i = 0; i < 4; ++i) to.terms[i].item = from.terms[i].item ? NewString(from.terms[i].item) : nullptr;
  // These four are not copied; define() fills them from the flow's dictionary for the dialog. Left
  // as they were, both records would claim the same strings.
  to.prev_label = to.prev_file = to.next_label = to.next_file = nullptr;
}

// The record's numbers saved as one text, in field order.
std::int32_t ConditionControl::*const kRecordNumbers[] = {
    &ConditionControl::prev_type,   &ConditionControl::prev_number, &ConditionControl::next_type,
    &ConditionControl::next_number, &ConditionControl::always,      &ConditionControl::test_type,
    &ConditionControl::test_number, &ConditionControl::language,    &ConditionControl::prog_type,
    &ConditionControl::prog_number};

std::string numbersText(const ConditionControl &c) {
  std::string out;
  for (auto f : kRecordNumbers) out += std::to_string(c.*f) + ",";
  // Starts at term 1, as the op of term 0 is the op slot and is saved as item 2004. With three
  // numbers for each of three terms the text holds 10 + 9 = 19 numbers.
  for (int i = 1; i < 4; ++i)
    out += std::to_string(c.terms[i].op) + "," + std::to_string(int(c.terms[i].and_prev)) + "," +
           std::to_string(int(c.terms[i].or_prev)) + ",";
  return out;
}

void readNumbers(ConditionControl &c, const char *text) {
  std::vector<std::int32_t> v;
  for (const char *p = text ? text : ""; *p;) {
    std::int32_t n = 0;
    auto [end, ec] = std::from_chars(p, p + std::strlen(p), n);
    if (ec != std::errc() || *end != ',') break;
    v.push_back(n);
    p = end + 1;
  }
  const std::size_t numbers = std::size(kRecordNumbers);
  if (v.size() != numbers + 9) return;
  for (std::size_t i = 0; i < numbers; ++i) c.*kRecordNumbers[i] = v[i];
  for (int i = 1; i < 4; ++i) {
    c.terms[i].op = v[numbers + (i - 1) * 3];
    c.terms[i].and_prev = char(v[numbers + (i - 1) * 3 + 1] != 0);
    c.terms[i].or_prev = char(v[numbers + (i - 1) * 3 + 2] != 0);
  }
}
}  // namespace

void ZoScreenConModel::take(const ConditionControl &from) {
  // The copy is made before rec is freed, so from may be rec itself or share strings with it. The
  // assignment below hands its strings to rec, which is why copy is not freed.
  ConditionControl copy;
  copyRecord(copy, from);
  FreeConditionControl(&rec);
  rec = copy;
  kind = rec.kind;
  op = rec.terms[0].op;
  minutes = rec.minutes;
  seconds = rec.seconds;
}

char ZoScreenConModel::release() {
  FreeConditionControl(&rec);
  return ZoFlowDefModel::release();
}

ZoSimpleModel *ZoScreenConModel::copy() {
  auto *m = new (std::nothrow) ZoScreenConModel;
  if (!m) return nullptr;
  m->take(rec);
  m->data = data ? data->copy() : nullptr;
  return m;
}

namespace {
// The saved items of a condition: the slots' values, then the rest of the
// record (its numbers as one text).
struct ConItems {
  // The last item refers to this member by address, so a ConItems must not be copied. It is filled
  // at once for saving; for loading it stays null until item 2018 is read, and the destructor
  // frees it in both cases.
  char *numbers = nullptr;
  Item items[18];
  explicit ConItems(ZoScreenConModel *m, bool saving) {
    if (saving) numbers = NewString(numbersText(m->rec).c_str());
    ConditionControl &r = m->rec;
    const Item all[18] = {{2001, ZO_NUMBER, &m->kind},        {2002, ZO_STRING, &r.test_vek},
                          {2003, ZO_STRING, &r.test_slot},    {2004, ZO_NUMBER, &m->op},
                          {2005, ZO_STRING, &r.terms[0].item}, {2006, ZO_NUMBER, &m->minutes},
                          {2007, ZO_NUMBER, &m->seconds},     {2008, ZO_STRING, &r.terms[1].item},
                          {2009, ZO_STRING, &r.terms[2].item}, {2010, ZO_STRING, &r.terms[3].item},
                          {2011, ZO_STRING, &r.alias},        {2012, ZO_STRING, &r.prog_vek},
                          {2013, ZO_STRING, &r.prog_slot},    {2014, ZO_STRING, &r.prev_vek},
                          {2015, ZO_STRING, &r.prev_slot},    {2016, ZO_STRING, &r.next_vek},
                          {2017, ZO_STRING, &r.next_slot},    {2018, ZO_STRING, &numbers}};
    std::copy(std::begin(all), std::end(all), items);
  }
  ~ConItems() { FreeString(&numbers); }
};
// Entry i names tag 2001 + i, as tag_entry() registers them, so the order has to match the items
// above: seconds is entry 6 and item 2007.
const char *const kConNames[18] = {"kind",   "testVek", "testSlot", "op",      "item",    "minutes",
                                   "seconds", "item2",  "item3",    "item4",   "alias",   "progVek",
                                   "progSlot", "prevVek", "prevSlot", "nextVek", "nextSlot", "numbers"};
}  // namespace

char ZoScreenConModel::local_save(NxStorage *storage) {
  ConItems c(this, true);
  return (common(storage) || ZoSimpleModel::local_save(storage)) &&
         writeItems(static_cast<ZoSave *>(storage), "ZoScreenConModel", c.items, 18);
}

char ZoScreenConModel::local_load(NxStorage *storage) {
  ConItems c(this, false);
  const char ok = (common(storage) || ZoSimpleModel::local_load(storage)) &&
                  readItems(static_cast<ZoSave *>(storage), "ZoScreenConModel", c.items, 18);
  if (c.numbers) readNumbers(rec, c.numbers);
  // The file stores the slot doubles; the record's integers, which holds() tests, are set from
  // them here.
  rec.kind = std::int32_t(kind);
  rec.terms[0].op = std::int32_t(op);
  rec.minutes = std::int32_t(minutes);
  rec.seconds = std::int32_t(seconds);
  return ok;
}

// ---- controller --------------------------------------------------------------------------

ZoFlowDefController::~ZoFlowDefController() = default;

char ZoFlowDefController::button_press(NxEvent *e) {
  if (e->IsModifier(kShiftModifier) || e->IsModifier(kCtrlModifier)) return ZoSimpleController::button_press(e);
  pressed_ = 1;
  return 1;
}

// A press on one screen released over another asks the flow to join them.
char ZoFlowDefController::button_release(NxEvent *e) {
  // Set by dbl_click(); this release opens the dialog and asks for no join.
  if (define_) {
    define_ = 0;
    if (auto *self = dynamic_cast<ZoFlowDefVek *>(vek)) self->define();
    return 1;
  }
  if (!pressed_) return ZoSimpleController::button_release(e);
  pressed_ = 0;
  auto *self = dynamic_cast<ZoScreenDefVek *>(vek);
  ZoSimpleVek *flow = vek ? vek->get_parent() : nullptr;
  if (!self || !flow || !flow->get_view()) return 1;
  // The first sibling screen under the pointer wins; a release over the own screen or empty ground
  // sends nothing and still counts as handled.
  for (ZoVekNode *n = ZoVekListWalk::first(flow->get_children()); n; n = n->next) {
    ZoSimpleVek *other = n->vek;
    if (other == vek || !other->get_view() || std::strcmp(other->get_class_name(), "ZoScreenDefVek") != 0) continue;
    if (!other->get_view()->GetRegion()->ContainsPoint(e->GetRootX(), e->GetRootY())) continue;
    // A local array: the receiver may use the pair only during the call.
    ZoSimpleVek *pair[2] = {vek, other};
    NxSendEvent(flow->get_view(), kJoin, pair);
    break;
  }
  return 1;
}

// A double click opens the definition's dialog, except in run-time mode,
// on the release that ends it: the dialog then takes no press of the
// desktop's with it.
char ZoFlowDefController::dbl_click(NxEvent *e) {
  pressed_ = 0;
  auto *self = dynamic_cast<ZoFlowDefVek *>(vek);
  if (!self || self->is_runtime() || e->IsModifier(kShiftModifier) || e->IsModifier(kCtrlModifier)) return 1;
  define_ = 1;
  return 1;
}

char ZoFlowDefController::event_handler(NxEvent *e) {
  auto *self = dynamic_cast<ZoFlowDefVek *>(vek);
  // Only events carrying NXEVENT_SENT pass; the flag is then removed so that the type can be
  // compared with the message numbers. A return of 0 marks the event as not handled.
  if (!self || !e || !(e->GetEventType() & NXEVENT_SENT)) return 0;
  const unsigned type = e->GetEventType() & ~unsigned(NXEVENT_SENT);
  // A vek file dropped on a screen becomes the screen's file.
  if (dynamic_cast<ZoScreenDefVek *>(vek)) {
    if (type == ZO_EVENT_CANDROPFILES) {
      if (auto *accepted = static_cast<int *>(e->GetClientData())) *accepted = 1;
      return 1;
    }
    char *file = nullptr;
    if (QueryDropFileName(e, file)) {
      self->served(kDropFile, file);
      FreeString(&file);
      return 1;
    }
  }
  if (type == ZOFLOW_MSG_UPDATESCREEN || type == ZOFLOW_MSG_JUDGECONDITION || type == ZOFLOW_MSG_CARRY ||
      type == kDropFile) {
    self->served(type, e->GetClientData());
    return 1;
  }
  return 0;
}

// ---- common vek ------------------------------------------------------------------------------

ZoFlowDefVek::~ZoFlowDefVek() = default;
ZoSimpleController *ZoFlowDefVek::default_controller() { return new (std::nothrow) ZoFlowDefController; }

char ZoFlowDefVek::initialize() {
  if (!ZoSimpleVek::initialize()) return 0;
  set_output(N("data"));
  return 1;
}

char ZoFlowDefVek::release() { return ZoSimpleVek::release(); }

char ZoFlowDefVek::set_Gproperties(NxGraphicContext *gc) {
  if (gc && get_font()) gc->SetFont(get_font());
  return ZoSimpleVek::set_Gproperties(gc);
}

// The flow's dictionary arrived; the other changes are the vek's settings.
void ZoFlowDefVek::update_view(int n) {
  if (n == kChangedData) data_changed();
  else redisplay();
}

ZoDictionary *ZoFlowDefVek::values() const { return def_model() ? def_model()->data : nullptr; }

// Posting puts the work off until the message is handled, so no screen is loaded or destroyed
// inside a slot setter or a timer tick. The message names the flow and this vek; without a parent
// or a base window nothing is posted.
void ZoFlowDefVek::post(unsigned message) {
  ZoSimpleVek *flow = get_parent();
  HWND window = NxGWrap::GetBaseWindowHandle();
  if (!flow || !window) return;
  pf::postMessage(window, message, reinterpret_cast<WPARAM>(flow), reinterpret_cast<LPARAM>(this));
}

void ZoFlowDefVek::report() {
  if (def_model() && values()) def_model()->update_slot(N("data"));
}

// ---- screens ------------------------------------------------------------------------------------

ZoScreenDefVek::~ZoScreenDefVek() = default;
const char *ZoScreenDefVek::get_class_name() { return "ZoScreenDefVek"; }
const char *ZoScreenDefVek::get_vek_name() { return "Screen"; }
ZoSimpleVek *ZoScreenDefVek::basic_copy() { return new (std::nothrow) ZoScreenDefVek; }
ZoSimpleModel *ZoScreenDefVek::default_model() { return new (std::nothrow) ZoScreenDefModel; }

const char *ZoScreenDefVek::pointer() const { return textAt(values(), "pointer"); }
// True while the dictionary still names a shown vek that is no longer on the desk top, for
// instance after the user deleted it. With an empty pointer nothing is shown, and the screen does
// not count as gone.
bool ZoScreenDefVek::gone() const { return hasText(pointer()) && !live_shown(); }

char ZoScreenDefVek::tag_entry(ZoTagList *tags) {
  return ZoSimpleVek::tag_entry(tags) && tags->entry(2001, N("file"), N("ZoScreenDefModel")) &&
         tags->entry(2002, N("label"), N("ZoScreenDefModel")) && tags->entry(2003, N("geometry"), N("ZoScreenDefModel"));
}

void ZoScreenDefVek::data_changed() {
  // Compared with the value last acted on. requested_ lets one message at a time be under way: if
  // trigger goes from 0 to 1 and the dictionary arrives twice before served() runs, one message is
  // posted.
  const double trigger = numberAt(values(), "trigger");
  if (trigger != acted_ && !requested_) {
    requested_ = 1;
    post(ZOFLOW_MSG_UPDATESCREEN);
  }
  redisplay();
}

void ZoScreenDefVek::served(unsigned event, void *data) {
  auto *m = static_cast<ZoScreenDefModel *>(get_model());
  if (!m) return;
  if (event == kDropFile) {
    const char *file = static_cast<const char *>(data);
    if (!hasText(file)) return;
    SetNewString(&m->file, file);
    m->update_slot(N("file"));
    if (!hasText(m->label)) SetNewString(&m->label, baseName(file).c_str());
    // The screen's geometry is the composition's own, read from the file.
    char resolved[300];
    // Loaded only to be measured, and destroyed again without being shown.
    if (ZoSimpleVek *v = LoadVek(file, resolved, sizeof resolved)) {
      if (ZoVekView *vv = v->get_view()) {
        NxRectangle *r = vv->GetRegion();
        m->vek_rect = {r->X(), r->Y(), std::int32_t(r->Width()), std::int32_t(r->Height()), 0};
        m->display_rect = m->vek_rect;
        m->icon_rect = {r->X(), r->Y(), 32, 32, 0};
      }
      v->destroy();
    }
    if (ZoDictionary *d = values()) {
      d->atPut(N("name"), N(m->label ? m->label : ""));
      d->atPut(N("path"), N(m->file));
      report();
    }
    redisplay();
    return;
  }
  if (event != ZOFLOW_MSG_UPDATESCREEN) return;
  // Cleared first, so that a trigger arriving during the work can be posted again. trigger is read
  // now and not at posting time, so the latest value counts.
  requested_ = 0;
  const double trigger = numberAt(values(), "trigger");
  if (trigger == 1 && !live_shown()) show_screen();
  else if ((trigger == 0 || trigger == 2 || trigger == 10) && shown_) take_away();
  // Other trigger values change nothing on the desk top but are recorded too, which keeps
  // data_changed() from posting for them again.
  acted_ = trigger;
  redisplay();
}

void ZoScreenDefVek::define() {
  auto *m = static_cast<ZoScreenDefModel *>(get_model());
  if (!m) return;
  // The dialog works on a copy with strings of its own, so Cancel leaves the model untouched; the
  // copy is freed either way.
  ScreenInformation info;
  m->fill(info);
  int changed = 0;
  if (DoModalScreenDefinition(&info, changed, nullptr) && changed) {
    m->take(info);
    m->update_slot(N("file"));
    m->update_slot(N("label"));
    if (ZoDictionary *d = values()) {
      d->atPut(N("name"), N(m->label ? m->label : ""));
      d->atPut(N("path"), N(m->file ? m->file : ""));
      report();
    }
    redisplay();
  }
  FreeScreenInformation(&info);
}

void ZoScreenDefVek::show_screen() {
  auto *m = static_cast<ZoScreenDefModel *>(get_model());
  ZoDictionary *d = values();
  if (!m || !d || !hasText(m->file)) return;
  char resolved[300];
  ZoSimpleVek *loaded = LoadVek(m->file, resolved, sizeof resolved);
  if (!loaded) return;
  // Set before report() below, so that a condition that finds the new pointer also finds the vek
  // behind it.
  shown_ = loaded;
  shownId_ = loaded->GetCreateVekID();
  // Where the definition says: the vek's own place, another position, or
  // another position and size.
  if (m->display_mode == 1 || m->display_mode == 2) loaded->move(m->display_rect.x, m->display_rect.y, 0);
  if (m->display_mode == 2 && m->display_rect.width > 0 && m->display_rect.height > 0)
    loaded->resize(unsigned(m->display_rect.width), unsigned(m->display_rect.height));
  loaded->show_loaded_tree();
  loaded->show();
  loaded->redisplay();
  char text[32];
  // An id of 42 gives vek:42. Conditions get this text from the flow as p_pointer or n_pointer,
  // and shown_by() compares it.
  std::snprintf(text, sizeof text, "vek:%lu", static_cast<unsigned long>(shownId_));
  d->atPut(N("pointer"), text);
  report();
}

// What the definition says becomes of the screen after the transition:
// deleted, left as it is, iconized or hidden.
void ZoScreenDefVek::take_away() {
  // Asked before shown_ is cleared, as live_shown() finds nothing without it.
  ZoSimpleVek *v = live_shown();
  shown_ = nullptr;
  auto *m = static_cast<ZoScreenDefModel *>(get_model());
  const int operation = m ? m->operation : 0;
  // Operation 1 leaves the vek alone, 2 iconizes it, 3 hides it, and any other value, also the 0
  // used without a model, destroys it.
  if (v && !v->isDeleteHide()) {
    if (operation == 1) {
    } else if (operation == 2) {
      if (!v->isIconified()) v->iconify();
    } else if (operation == 3) {
      v->hide();
    } else {
      v->destroy();
    }
  }
  if (ZoDictionary *d = values()) {
    d->atPut(N("pointer"), N(""));
    report();
  }
}

char ZoScreenDefVek::pre_userhooks(ZOOPERATIONTYPE code, void *argument) {
  if (!ZoSimpleVek::pre_userhooks(code, argument)) return 0;
  // A screen that goes takes what it shows with it.
  if ((code == ZOOP_DESTROY || code == ZOOP_DELETE) && shown_) {
    ZoSimpleVek *v = live_shown();
    // Cleared before destroy(), so that no hook running meanwhile destroys the vek again.
    shown_ = nullptr;
    if (v && !v->isDeleteHide()) v->destroy();
  }
  return 1;
}

char ZoScreenDefVek::post_userhooks(ZOOPERATIONTYPE code, void *argument) {
  ZoSimpleVek::post_userhooks(code, argument);
  if (code == ZOOP_DELETEDWITH && shown_) {
    ZoSimpleVek *v = live_shown();
    shown_ = nullptr;
    if (v && !v->isDeleteHide()) v->destroy();
  }
  return 1;
}

// What is left on the desk top when the screen goes is the desk top's.
char ZoScreenDefVek::release() {
  shown_ = nullptr;
  return ZoFlowDefVek::release();
}

// The shown vek while it is still on the desk top: the user may have deleted
// it meanwhile, and then it is not touched.
ZoSimpleVek *ZoScreenDefVek::live_shown() const {
  // shown_ may point to a vek that no longer exists, so it is only compared as an address until a
  // view on the desk top proves it alive.
  if (!shown_ || !view) return nullptr;
  ZoDeskTop *desk = view->GetDeskTop();
  if (!desk) return nullptr;
  NxViewList *views = desk->GetSubViews();
  if (!views) return nullptr;
  NxViewList copy(*views);
  copy.SetTop();
  while (NxView *v = copy.NextView())
    if (auto *vv = dynamic_cast<ZoVekView *>(v); vv && vv->GetVek() == shown_)
      return shown_->isDeleteHide() ? nullptr : shown_;
  return nullptr;
}

char ZoScreenDefVek::display() {
  ZoSimpleVek::display();
  auto *m = static_cast<ZoScreenDefModel *>(get_model());
  NxDraw *draw = view ? view->GetDraw() : nullptr;
  if (!m || !draw) return 1;
  const std::string text = hasText(m->label) ? m->label : hasText(m->file) ? baseName(m->file) : "";
  if (!text.empty()) draw->DrawTextA(3, 3, text.c_str());
  // A screen that shows now is marked in its corner.
  if (shown_) draw->FillRectangle(0, 0, 6, 6);
  return 1;
}

char InvalidateScreen(ZoSimpleVek *vek) {
  auto *screen = dynamic_cast<ZoScreenDefVek *>(vek);
  return screen && screen->gone();
}

// ---- conditions ----------------------------------------------------------------------------------

ZoScreenConVek::~ZoScreenConVek() {
  // The timer goes first, since it holds a pointer to the action.
  delete timer_;
  delete action_;
}
const char *ZoScreenConVek::get_class_name() { return "ZoScreenConVek"; }
const char *ZoScreenConVek::get_vek_name() { return "Condition"; }
ZoSimpleVek *ZoScreenConVek::basic_copy() { return new (std::nothrow) ZoScreenConVek; }
ZoSimpleModel *ZoScreenConVek::default_model() { return new (std::nothrow) ZoScreenConModel; }
const char *ZoFlowControlVek::get_class_name() { return "ZoFlowControlVek"; }
ZoSimpleVek *ZoFlowControlVek::basic_copy() { return new (std::nothrow) ZoFlowControlVek; }

char ZoScreenConVek::tag_entry(ZoTagList *tags) {
  if (!ZoSimpleVek::tag_entry(tags)) return 0;
  for (int i = 0; i < 18; ++i)
    if (!tags->entry(2001 + i, N(kConNames[i]), N("ZoScreenConModel"))) return 0;
  return 1;
}

char ZoScreenConVek::release() {
  stop_judging();
  return ZoFlowDefVek::release();
}

void ZoScreenConVek::data_changed() {
  ZoDictionary *d = values();
  // A value captured earlier is waiting; it goes out as soon as the flow names a next screen that
  // shows.
  if (carriedType_ && hasText(textAt(d, "n_pointer"))) deliver();
  const double direction = numberAt(d, "direction");
  // Watching needs a previous screen and a direction other than 4 and 8. A dictionary that arrives
  // while watching goes on does not restart it, so elapsed_ keeps counting.
  const bool watch = hasText(textAt(d, "p_pointer")) && direction != 4 && direction != 8;
  if (watch && !judging_) start_judging();
  else if (!watch && judging_) stop_judging();
}

void ZoScreenConVek::start_judging() {
  judging_ = 1;
  elapsed_ = 0;
  // Timer and action are made on the first use and kept for later ones; the destructor deletes
  // them.
  if (!action_) action_ = new (std::nothrow) TickAction(this);
  if (!timer_) timer_ = new (std::nothrow) NxTimer(100);
  if (!timer_ || !action_) return;
  timer_->SetTimerAction(action_);
  timer_->Start(100);
  redisplay();
}

void ZoScreenConVek::stop_judging() {
  judging_ = 0;
  if (timer_) timer_->Stop();
  redisplay();
}

void ZoScreenConVek::tick() {
  if (!judging_) return;
  // Time is counted in ticks of 100 ms, not read from a clock, so late ticks stretch it.
  elapsed_ += 100;
  // posted_ holds back further messages until served() has dealt with this one.
  if (!posted_ && holds()) {
    posted_ = 1;
    post(ZOFLOW_MSG_JUDGECONDITION);
  }
}

void ZoScreenConVek::served(unsigned event, void *) {
  if (event != ZOFLOW_MSG_JUDGECONDITION) return;
  posted_ = 0;
  // Tested again, as the slot may have changed or watching may have ended since the message was
  // posted.
  if (!judging_ || !holds()) return;
  stop_judging();
  // Done before the report, because the flow may answer it by taking the previous screen away, and
  // its slot value with it.
  capture();
  if (ZoDictionary *d = values()) {
    d->atPut(N("effect"), 5.0);
    report();
    // Set back without a report, so that the next report of the dictionary does not repeat the
    // signal.
    d->atPut(N("effect"), 0.0);
  }
}

namespace {
ZoSimpleVek *findNamed(ZoSimpleVek *root, const char *name, int depth) {
  // Searches depth first, a vek before its children, and returns the first match; the depth limit
  // ends the recursion in a tree that goes too deep.
  if (!root || depth > 64) return nullptr;
  const char *own = root->get_own_name();
  if (own && std::strcmp(own, name) == 0) return root;
  for (ZoVekNode *n = ZoVekListWalk::first(root->get_children()); n; n = n->next)
    if (ZoSimpleVek *v = findNamed(n->vek, name, depth + 1)) return v;
  return nullptr;
}
}  // namespace

namespace {
// One test term on the slot's value; false for a value it cannot test.
bool termHolds(ZoSlot *slot, int op, const char *itemText) {
  const std::string item = itemText ? itemText : "";
  switch (slot->get_type()) {
    case ZO_STRING: {
      const char *v = *static_cast<char **>(slot->get_value());
      const std::string value = v ? v : "";
      if (op == FLOWOP_COMPLETE) return value == item;
      // An empty item would be found in every text, so it never matches here.
      if (op == FLOWOP_PARTIAL) return !item.empty() && value.find(item) != std::string::npos;
      if (op == FLOWOP_NOMATCH) return value != item;
      return false;
    }
    case ZO_NUMBER: {
      const double v = *static_cast<double *>(slot->get_value());
      double want = 0;
      auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), want);
      // The whole item has to be a number: 12 passes, while 12a or an empty item makes every
      // comparison false, also FLOWOP_NE.
      if (ec != std::errc() || end != item.data() + item.size()) return false;
      switch (op) {
        case FLOWOP_EQ: return v == want;
        case FLOWOP_LT: return v < want;
        case FLOWOP_GT: return v > want;
        case FLOWOP_LE: return v <= want;
        case FLOWOP_GE: return v >= want;
        case FLOWOP_NE: return v != want;
        default: return false;
      }
    }
    case ZO_BOOLEAN: {
      const char v = *static_cast<char *>(slot->get_value());
      return (op == FLOWOP_TRUE && v) || (op == FLOWOP_FALSE && !v);
    }
    default: return false;
  }
}

// A slot the program sets is true: a set flag, a number other than 0, a text.
bool truthy(ZoSlot *slot) {
  switch (slot->get_type()) {
    case ZO_BOOLEAN: return *static_cast<char *>(slot->get_value()) != 0;
    case ZO_NUMBER: return *static_cast<double *>(slot->get_value()) != 0;
    case ZO_STRING: return hasText(*static_cast<char **>(slot->get_value()));
    default: return false;
  }
}
}  // namespace

ZoSimpleVek *ZoScreenConVek::previous_shown() { return shown_by("p_pointer"); }
ZoSimpleVek *ZoScreenConVek::next_shown() { return shown_by("n_pointer"); }

namespace {
ZoSlot *slotOf(ZoSimpleVek *shown, const char *vekName, const char *slotName) {
  if (!shown || !hasText(slotName)) return nullptr;
  ZoSimpleVek *v = hasText(vekName) ? findNamed(shown, vekName, 0) : shown;
  ZoSimpleModel *m = v ? v->get_model() : nullptr;
  return m ? m->get_slot(const_cast<char *>(slotName)) : nullptr;
}
}  // namespace

void ZoScreenConVek::capture() {
  // 0 means that nothing is carried. The type is set last, once the value is stored, so an early
  // return leaves no old value for deliver().
  carriedType_ = 0;
  ZoScreenConModel *m = con_model();
  ZoSlot *slot = m ? slotOf(previous_shown(), m->rec.prev_vek, m->rec.prev_slot) : nullptr;
  if (!slot || !slot->get_value()) return;
  switch (slot->get_type()) {
    case ZO_NUMBER: carriedNumber_ = *static_cast<double *>(slot->get_value()); break;
    case ZO_BOOLEAN: carriedFlag_ = *static_cast<char *>(slot->get_value()); break;
    case ZO_STRING: {
      const char *t = *static_cast<char **>(slot->get_value());
      carriedText_ = t ? t : "";
      break;
    }
    default: return;
  }
  carriedType_ = slot->get_type();
}

void ZoScreenConVek::deliver() {
  ZoScreenConModel *m = con_model();
  ZoSimpleVek *next = next_shown();
  if (!carriedType_ || !m || !next) return;
  const int type = carriedType_;
  // Cleared before the value is set, so it is delivered at most once, and dropped if the slot is
  // absent or of another type. While the next screen does not show yet, the return above keeps it.
  carriedType_ = 0;
  ZoSimpleVek *v = hasText(m->rec.next_vek) ? findNamed(next, m->rec.next_vek, 0) : next;
  ZoSimpleModel *model = v ? v->get_model() : nullptr;
  ZoSlot *slot = model ? model->get_slot(m->rec.next_slot) : nullptr;
  if (!slot || slot->get_type() != type) return;
  char *text = carriedText_.data();
  void *value = type == ZO_NUMBER ? static_cast<void *>(&carriedNumber_)
                : type == ZO_BOOLEAN ? static_cast<void *>(&carriedFlag_)
                                     : static_cast<void *>(&text);
  model->set_value(m->rec.next_slot, value);
}

// The screen vek whose pointer the flow put under the key, while it shows.
ZoSimpleVek *ZoScreenConVek::shown_by(const char *key) {
  // If the key holds vek:42, the sibling screen whose own pointer is vek:42 is the one sought. An
  // empty pointer matches none.
  const char *pointer = textAt(values(), key);
  ZoSimpleVek *flow = get_parent();
  for (ZoVekNode *n = flow ? ZoVekListWalk::first(flow->get_children()) : nullptr; n; n = n->next) {
    auto *screen = dynamic_cast<ZoScreenDefVek *>(n->vek);
    if (screen && hasText(pointer) && screen->pointer() && std::strcmp(screen->pointer(), pointer) == 0)
      return screen->shown();
  }
  return nullptr;
}

// Kind 2 tests the time, kind 1 whether a program's slot is true, and kind 0 up to four terms on
// one slot. Apart from time, nothing holds while the previous screen is not shown.
bool ZoScreenConVek::holds() {
  ZoScreenConModel *m = con_model();
  ZoDictionary *d = values();
  if (!m || !d) return false;
  const ConditionControl &r = m->rec;
  if (r.kind == 2) {
    // 1 minute 30 seconds gives 90000, reached at the 900th tick. A limit below one second never
    // holds.
    const double limit = (double(r.minutes) * 60 + r.seconds) * 1000;
    return limit >= 1000 && elapsed_ >= limit;
  }
  ZoSimpleVek *shown = previous_shown();
  if (!shown) return false;
  const char *vekName = r.kind == 1 ? r.prog_vek : r.test_vek;
  const char *slotName = r.kind == 1 ? r.prog_slot : r.test_slot;
  // Stands after the test for a shown screen, so a condition marked always still waits until the
  // screen is there.
  if (r.kind == 0 && r.always) return true;
  if (!hasText(slotName)) return false;
  ZoSimpleVek *tested = hasText(vekName) ? findNamed(shown, vekName, 0) : shown;
  ZoSimpleModel *tm = tested ? tested->get_model() : nullptr;
  ZoSlot *slot = tm ? tm->get_slot(const_cast<char *>(slotName)) : nullptr;
  if (!slot || !slot->get_value()) return false;
  if (r.kind == 1) return truthy(slot);
  // (term 1 [and term 2]) or (term 3 [and term 4]).
  const ZoFlowTerm *t = r.terms;
  // The terms all test the same slot. For a value of 7 with the terms greater than 10, or equal to
  // 7, first is false and second true, so the condition holds. Term 4 counts only where term 3
  // does.
  bool first = termHolds(slot, t[0].op, t[0].item);
  if (t[1].and_prev) first = first && termHolds(slot, t[1].op, t[1].item);
  bool second = false;
  if (t[2].or_prev) {
    second = termHolds(slot, t[2].op, t[2].item);
    if (t[3].and_prev) second = second && termHolds(slot, t[3].op, t[3].item);
  }
  return first || second;
}

void ZoScreenConVek::define() {
  ZoScreenConModel *m = con_model();
  if (!m) return;
  ConditionControl edited;
  // The dialog edits a copy; the screens' names and files come from the
  // flow's dictionary.
  {
    ConditionControl &c = edited;
    // Shares the strings for a moment; the next lines give the copy its own, since edited is freed
    // separately at the end.
    c = m->rec;
    for (auto f : kRecordTexts) c.*f = m->rec.*f ? NewString(m->rec.*f) : nullptr;
    for (int i = 0; i < 4; ++i) c.terms[i].item = m->rec.terms[i].item ? NewString(m->rec.terms[i].item) : nullptr;
    ZoDictionary *d = values();
    c.prev_label = NewString(textAt(d, "p_name"));
    c.prev_file = NewString(textAt(d, "p_path"));
    c.next_label = NewString(textAt(d, "n_name"));
    c.next_file = NewString(textAt(d, "n_path"));
  }
  if (DoModalFlowCondDlg(&edited)) {
    m->take(edited);
    // take() announces nothing, so each slot that lies on the record is updated here.
    for (const char *slot : {"kind", "testVek", "testSlot", "op", "item", "minutes", "seconds"}) m->update_slot(N(slot));
    redisplay();
  }
  FreeConditionControl(&edited);
}

char ZoScreenConVek::display() {
  ZoSimpleVek::display();
  NxDraw *draw = view ? view->GetDraw() : nullptr;
  if (!draw || !view) return 1;
  // The fill below leaves 2 units free on each side, so a width of 20 gives 16; at 4 or less it is
  // 1, as the difference would not be positive.
  NxRectangle *r = view->GetInsetRegion();
  // A condition that watches its screen is filled.
  if (judging_) draw->FillRectangle(2, 2, r->Width() > 4 ? r->Width() - 4 : 1, r->Height() > 4 ? r->Height() - 4 : 1);
  return 1;
}

ZO_VEK_LIBRARY_ENTRY_POINTS()
ZO_VEK_CLASS_EXPORTS(ZoScreenDefVek)
ZO_VEK_CLASS_EXPORTS(ZoScreenConVek)
ZO_VEK_CLASS_EXPORTS(ZoFlowControlVek)
