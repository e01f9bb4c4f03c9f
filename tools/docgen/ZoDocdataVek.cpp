/*
 * Writes a text report on the selected veks, driven by the slots of a model that also keeps the
 * file name. The Write command checks the name, finds the selection through the desktop, builds
 * the whole report in memory and hands it to the file in one write. The first half walks the tree
 * below the first selected vek and numbers what it prints with a shared counter; the second asks a
 * ZoDocData made from the whole selection about each vek by number. The model saves and loads its
 * two texts under tags that the vek class registers.
 */
#include "tools/docgen/ZoDocdataVek.h"

#include "platform/file/file.h"
#include "platform/file/pathmap.h"
#include "tools/docgen/ZoDocData.h"
#include "wrapper/NxFont.h"
#include "wrapper/Zokloom.h"

#include <QApplication>
#include <QCursor>

#include <dlfcn.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Lets string literals go to parameters declared char *. Writing through the result is undefined
// behaviour, so it suits only callees that read.
char *N(const char *s) { return const_cast<char *>(s); }

// These numbers go into saved data: local_save writes them, local_load switches on them and
// tag_entry registers them with their names. After a change, data saved earlier would no longer
// reach the two fields on loading.
constexpr int kFilenameTag = 2001, kVeknameTag = 2002;
const char kTable[] = "ZoDocumentModel";

// Protection bits in report order: paste, move, resize, copy, shared copy,
// save, delete, property, connect, menu.
constexpr int kProtectOrder[10] = {512, 1, 2, 4, 8, 32, 16, 64, 128, 256};

// The attribute makes the compiler check the arguments against the format, which is parameter 2,
// with the values from parameter 3 on.
void add(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Appends formatted text of any length. A first pass into the stack buffer also measures the text;
// only one that does not fit is formatted a second time, into a string of the right size.
void add(std::string &out, const char *format, ...) {
  char buffer[512];
  va_list a;
  va_start(a, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, a);
  va_end(a);
  // A negative result is a formatting error, and nothing is appended.
  if (n < 0) return;
  // The length n leaves out the terminating zero, so 511 characters still fit the 512 bytes, while
  // 512 take the longer way.
  if (static_cast<std::size_t>(n) < sizeof buffer) {
    out.append(buffer, static_cast<std::size_t>(n));
    return;
  }
  // The extra character is room for the terminator that vsnprintf writes; pop_back takes it off
  // again, so that no zero byte gets into the report.
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  // The first pass used up the argument list, so it has to be started anew before it is read
  // again.
  va_start(a, format);
  std::vsnprintf(big.data(), big.size(), format, a);
  va_end(a);
  big.pop_back();
  out += big;
}

// A null text as the C run-time's formatted output writes it.
const char *S(const char *s) { return s ? s : "(null)"; }
// The text lives in hold and is good only until hold is assigned again. Two pointers in one call
// to add would need two different strings.
const char *P(const void *p, std::string &hold) { return (hold = DocPointerText(p)).c_str(); }
// The words bring their own line end, so a format that ends in one of them must not add another.
const char *truth(char b) { return b ? "True\n" : "False\n"; }

// Int, long and the other types not listed come out as OTHER_TYPE here, although printDictionary
// spells several of them out.
const char *typeWord(int type) {
  switch (type) {
    case ZO_DICTIONARY: return "DICTIONARY";
    case ZO_BOOLEAN: return "BOOLEAN";
    case ZO_NUMBER: return "NUMBER";
    case ZO_STRING: return "STRING";
    case ZO_COMMAND: return "COMMAND";
    default: return "OTHER_TYPE";
  }
}

// Null for a value outside 0 to 2 makes printGeometry leave out the shadow line altogether.
const char *shapeWord(int type) {
  switch (type) {
    case 0: return "FLAT";
    case 1: return "CONVEX";
    case 2: return "CONCAVE";
    default: return nullptr;
  }
}

// The size in points of the size the font was made with, at the display's
// 96 pixels per inch: up above one half, down otherwise.
int pointsOf(NxFont *f) {
  // The size may come with a minus sign; only its magnitude counts.
  double s = f->GetFontSize();
  if (s < 0) s = -s;
  // A size of 16 gives 12 points, 15 gives 11.25 and so 11, and 13 gives 9.75 and so 10. Exactly
  // one half goes down: 14 gives 10.5 and prints as 10.
  const double points = s * 72 / 96;
  const double whole = static_cast<double>(static_cast<long>(points));
  return static_cast<int>(points - whole > 0.5 ? whole + 1 : whole);
}

void printFont(std::string &out, const char *label, NxFont *f) {
  if (!f) {
    add(out, "%s:\tno\n", label);
    return;
  }
  // The numbers are padded to two places, so a size of 9 prints with a space before it.
  add(out, "%s:\t\"%s\"\t%2.0f\t%2.0f\n", label, S(f->GetFontName()), static_cast<double>(f->GetStyle()),
      static_cast<double>(pointsOf(f)));
}

void printColor(std::string &out, const char *label, NxColor *c) {
  // A missing colour prints as 0 0 0, which a reader of the report cannot tell from black.
  unsigned short rgb[3] = {0, 0, 0};
  if (c) c->GetRGB(&rgb[0], &rgb[1], &rgb[2]);
  add(out, "%s:\t%d\t%d\t%d\n", label, rgb[0], rgb[1], rgb[2]);
}

// The prefix is empty for the vek itself and "Icon_" for its icon. Without a view, or without a
// region, the numbers concerned print as 0, so the lines are there in either case; only the shadow
// line can be absent.
void printGeometry(std::string &out, ZoSimpleVek *v, const char *prefix) {
  ZoVekView *view = v->get_view();
  NxRectangle *r = view ? view->GetRegion() : nullptr;
  const int x = r ? r->X() : 0, y = r ? r->Y() : 0;
  const int w = r ? static_cast<int>(r->Width()) : 0, h = r ? static_cast<int>(r->Height()) : 0;
  add(out, "%sposition_X_Y:\t%d\t%d\n", prefix, x, y);
  add(out, "%ssize_W_H:\t%d\t%d\n", prefix, w, h);
  add(out, "%s:\t%d\n", *prefix ? "Icon_Border_Width" : "Border_Width", view ? view->GetBorderWidth() : 0);
  if (const char *shape = view ? shapeWord(static_cast<int>(view->GetBorderType())) : nullptr)
    add(out, "%sShadow:\t%s\n", prefix, shape);
}

// The whole report with its line ends as the platform's text files have them.
std::string withCrLf(const std::string &text) {
  std::string out;
  // Room for one line end in every sixteen characters; a text with shorter lines just makes the
  // string grow.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // Each '\n' gets its '\r' here, those inside memos and slot texts included, so the report has
    // to be built with bare '\n'.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Asks the dynamic loader which loaded module holds the address of this very function and returns
// that module's base. The function is local to this source, so its address cannot resolve to
// another library. If the lookup fails, the zeroed info yields null.
void *ownModule() {
  Dl_info info{};
  dladdr(reinterpret_cast<void *>(&ownModule), &info);
  return info.dli_fbase;
}

}  // namespace

// Sixteen upper-case hexadecimal digits, padded with zeros: 0x7F00A0 becomes 00000000007F00A0, and
// a null pointer becomes sixteen zeros.
std::string DocPointerText(const void *p) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(p));
  return buffer;
}

// ---- model ---------------------------------------------------------------------

void ZoDocumentModel::init_slots() {
  // The two text slots refer straight to the model's members, while the two commands have no
  // value, only an action. The names are the ones the setters pass to update_slot, so change both
  // together.
  add_slot(new ZoSlot(N("filename"), ZO_STRING, &filename, static_cast<ZoSlotAction>(&ZoDocumentModel::set_filename)));
  add_slot(new ZoSlot(N("Write"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&ZoDocumentModel::set_write)));
  add_slot(new ZoSlot(N("vekname"), ZO_STRING, &vekname, static_cast<ZoSlotAction>(&ZoDocumentModel::set_vekname)));
  add_slot(new ZoSlot(N("display"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&ZoDocumentModel::set_display)));
}

char ZoDocumentModel::initialize() {
  if (!ZoSimpleModel::initialize()) return 0;
  // The old texts go first because this can run on a model already in use: local_load calls it to
  // start from empty fields.
  FreeString(&filename);
  FreeString(&vekname);
  filename = NewString("");
  vekname = NewString("");
  return 1;
}

char ZoDocumentModel::release() {
  FreeString(&filename);
  FreeString(&vekname);
  return 1;
}

// Carries over the two texts, a null one as "". The write counter is left out, since set_write
// starts it afresh for each report. The new model belongs to the caller.
ZoSimpleModel *ZoDocumentModel::copy() {
  auto *m = new ZoDocumentModel;
  m->initialize();
  SetNewString(&m->filename, filename ? filename : "");
  SetNewString(&m->vekname, vekname ? vekname : "");
  return m;
}

char ZoDocumentModel::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  // In the common mode the base class's part comes first and the tag table is set for this class's
  // own tags; otherwise only the two texts and the end marks are written. local_load has to follow
  // the same order.
  const bool common = save->GetSaveMode() == ZO_COMMON_WRITE;
  if (common && (!ZoSimpleModel::local_save(save) || !save->SetTagTable(N(kTable)))) return 0;
  char *f = filename ? filename : N(""), *v = vekname ? vekname : N("");
  // The chain stops at the first write that fails. The marks -7 and -4 close the record: on
  // loading, -7 is passed over and -4 ends the loop.
  return save->VekWrite(f, kFilenameTag, ZO_STRING) && save->VekWrite(v, kVeknameTag, ZO_STRING) &&
         save->ClassEndWrite(-7) && save->ClassEndWrite(-4) && (!common || save->ResetTagTable());
}

char ZoDocumentModel::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  // Both fields are emptied before reading, so one whose tag does not turn up stays "" rather than
  // keeping its former text.
  if (!save || !initialize()) return 0;
  const bool common = save->GetSaveMode() == ZO_COMMON_READ;
  if (common && (!ZoSimpleModel::local_load(save) || !save->SetTagTable(N(kTable)))) return 0;
  char ok = 1;
  // Reads tag after tag, in whatever order they come, until the end mark -4 or the first failure.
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
      case kFilenameTag:
      case kVeknameTag: {
        char *text = nullptr;
        ok = save->VekRead(&text, ZO_STRING);
        char **into = tag == kFilenameTag ? &filename : &vekname;
        // The field is set before the text that was read is released, and a null text is stored as
        // "".
        SetNewString(into, text ? text : "");
        FreeString(&text);
        break;
      }
      // The value of an unknown tag is read without a destination, so that the loop can go on to
      // the next tag.
      default: ok = common ? save->VekRead(nullptr, 0) : save->VekRead(nullptr); break;
    }
  }
  // Reached after a failed read as well, so the table set above does not stay in force.
  if (common) save->ResetTagTable();
  return ok;
}

void ZoDocumentModel::set_filename(void *value) {
  // The value is the address of a char pointer, not the text itself; a null at either level
  // empties the name.
  const char *name = value ? *static_cast<char **>(value) : nullptr;
  if (!name) {
    SetNewString(&filename, "");
  } else if (!filename || std::strcmp(name, filename) != 0) {
    // Reached only when the text differs. If value is the address of filename itself, as the slot
    // holds it, the comparison finds them equal and the member is never set from its own storage.
    SetNewString(&filename, name);
  }
  // A name with a space anywhere is refused: "my report.txt" brings the notice and leaves "",
  // after which the Write command stops at its first check. The slot is updated either way, so
  // that its users see the emptied name.
  if (filename && std::strchr(filename, ' ')) {
    ZONotice("ZoDocumentModel", 4);
    SetNewString(&filename, "");
  }
  update_slot(N("filename"));
}

// The value passed in is not used; this only announces what vekname holds, which set_display fills
// from the selection.
void ZoDocumentModel::set_vekname(void *) { update_slot(N("vekname")); }

void ZoDocumentModel::set_display(void *) {
  ZoVekList *selection = get_selects();
  ZoSimpleVek *first = selection && selection->length() ? selection->at(0) : nullptr;
  // Takes the first vek of a multiple selection; with nothing selected the name becomes "".
  SetNewString(&vekname, first ? first->get_vek_name() : "");
  update_slot(N("vekname"));
}

ZoVekList *ZoDocumentModel::get_selects() {
  // The model has no direct way to the desktop, so the path starts at its first dependent vek and
  // goes over the view, the desktop and the vek manager. A gap at any step gives null, which the
  // callers treat as an empty selection.
  ZoVekList *deps = get_dependents();
  ZoSimpleVek *first = deps && deps->length() ? deps->at(0) : nullptr;
  ZoVekView *view = first ? first->get_view() : nullptr;
  ZoDeskTop *desk = view ? view->GetDeskTop() : nullptr;
  ZoVekManager *manager = desk ? desk->get_vekmanager() : nullptr;
  return manager ? manager->getSelectionVeks() : nullptr;
}

void ZoDocumentModel::set_write(void *) {
  // Notice 1 stands for no file name, 2 for nothing selected and 3 for a file that cannot be
  // opened. All three come before the report is built.
  if (!filename || !*filename) {
    ZONotice("ZoDocumentModel", 1);
    return;
  }
  ZoVekList *selection = get_selects();
  ZoSimpleVek *first = selection && selection->length() ? selection->at(0) : nullptr;
  if (!first) {
    ZONotice("ZoDocumentModel", 2);
    return;
  }
  // The name comes from a slot: an existing file is replaced only when the
  // user says so.
  const std::string name = filename;
  if (pf::pathExists(name) && !ZOConfirm("NxFile", 3, name.c_str())) return;
  pf::File file;
  if (file.open(name, pf::FileAccess::Create) != pf::FileError::None) {
    ZONotice("ZoDocumentModel", 3, name.c_str());
    return;
  }
  // Qt keeps override cursors on a stack, so this needs its matching restore; a return added
  // between the two would leave the wait cursor showing.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string report;
  // The first selected vek is number 1. child_write raises the counter before it prints, so the
  // first child becomes 2.
  write_counter = 1;
  printDocument(report, first, 1);
  child_write(report, first);
  report += "!\n";
  printCollector(report, selection);
  const std::string bytes = withCrLf(report);
  pf::FileError e = pf::FileError::None;
  // The outcome comes back through e. Closing can fail too, and its result then takes the place of
  // e, so either failure ends in the same notice and the Write slot is updated only after a
  // complete report.
  file.write(bytes.data(), bytes.size(), &e);
  // A report that could not be written whole leaves the old file as it was.
  if (e == pf::FileError::None) e = file.close();
  else file.discard();
  QApplication::restoreOverrideCursor();
  if (e != pf::FileError::None) {
    ZONotice("NxFile", 10, name.c_str());
    return;
  }
  update_slot(N("Write"));
}

// ---- tree report -----------------------------------------------------------------

void ZoDocumentModel::printString(std::string &out, const char *text) {
  // A quote inside the text is written as %" and a percent sign as %%, so the closing quote can be
  // told from one in the text: 5" or 10% becomes "5%" or 10%%". A null text prints as "".
  out += '"';
  for (const char *p = text; p && *p; ++p) {
    if (*p == '"') out += "%\"";
    else if (*p == '%') out += "%%";
    else out += *p;
  }
  out += '"';
}

void ZoDocumentModel::printDictionary(std::string &out, ZoDictionary *dictionary) {
  // Each entry is a bracketed key, type word and value, as in
  // (("size""Number"1.500000)("on""Boolean"1)). An empty dictionary gives () and a null one
  // (null).
  out += '(';
  if (!dictionary) {
    out += "null)";
    return;
  }
  for (unsigned k = 0; k < dictionary->length(); ++k) {
    ZoDictionaryValue *e = dictionary->at(k);
    out += '(';
    printString(out, e ? e->get_key() : nullptr);
    // The entry hands out the address of its value, hence the extra dereference for texts,
    // dictionaries and objects. Null prints a zero, a blank or an empty text, according to the
    // type.
    void *v = e ? e->get_value() : nullptr;
    switch (e ? e->get_type() : -1) {
      case ZO_DICTIONARY:
        out += "\"Dictionary\"";
        if (v && *static_cast<ZoDictionary **>(v)) printDictionary(out, *static_cast<ZoDictionary **>(v));
        break;
      case ZO_BOOLEAN: add(out, "\"Boolean\"%d", v ? *static_cast<char *>(v) : 0); break;
      case ZO_NUMBER: add(out, "\"Number\"%f", v ? *static_cast<double *>(v) : 0.0); break;
      case ZO_STRING:
        out += "\"String\"";
        printString(out, v ? *static_cast<char **>(v) : nullptr);
        break;
      case ZO_INT: add(out, "\"Int\"%d", v ? *static_cast<int *>(v) : 0); break;
      // Read as 32 bits, since long itself may be 64 bits wide on the platform.
      case ZO_LONG: add(out, "\"Long\"%d", v ? static_cast<int>(*static_cast<std::int32_t *>(v)) : 0); break;
      case ZO_ULONG: add(out, "\"Ulong\"%d", v ? static_cast<int>(*static_cast<std::uint32_t *>(v)) : 0); break;
      case ZO_CHAR: add(out, "\"Char\"%c", v ? *static_cast<char *>(v) : ' '); break;
      case ZO_COMMAND: out += "\"Command\"\"\""; break;
      case ZO_OBJECT: {
        out += "\"Object\"";
        ZoBasicObject *o = v ? *static_cast<ZoBasicObject **>(v) : nullptr;
        if (o) {
          // print returns an array that is this caller's to free.
          if (char *t = o->print()) {
            out += t;
            delete[] t;
          }
        }
        break;
      }
      default: out += "\"DEFAULT\""; break;
    }
    out += ')';
  }
  out += ')';
}

bool ZoDocumentModel::kyouyuup(ZoSimpleVek *vek) {
  // True for a vek that shares its model but is not the first dependent. With dependents A, B and
  // C, A gives false and B and C true; a vek alone on its model gives false.
  ZoVekList *deps = vek && vek->get_model() ? vek->get_model()->get_dependents() : nullptr;
  return deps && deps->length() > 1 && deps->at(0) != vek;
}

void ZoDocumentModel::child_write(std::string &out, ZoSimpleVek *vek) {
  ZoVekList *kids = vek ? vek->get_children() : nullptr;
  // Goes depth first, each vek before its children and the number taken before the descent: if the
  // root has children A and B and A has one child, A is 2, A's child 3 and B 4.
  for (unsigned k = 0; kids && k < kids->length(); ++k) {
    ZoSimpleVek *c = kids->at(static_cast<int>(k));
    // A child without a real view is passed over with everything below it, and uses up no number.
    if (!c || !c->get_real_view()) continue;
    ++write_counter;
    out += "!\n";
    printDocument(out, c, write_counter);
    child_write(out, c);
  }
}

// Writes one vek as lines of a label and tab-separated fields. The vek must not be null; a missing
// model, view, icon or parent is allowed for and shows as "no", zeros or an omitted part.
void ZoDocumentModel::printDocument(std::string &out, ZoSimpleVek *v, int number) {
  std::string hold;
  ZoSimpleModel *m = v->get_model();
  add(out, "VekID:\t%d\t%s\n", number, P(v, hold));
  add(out, "Class:\t%s\n", S(v->get_class_name()));
  add(out, "Instance:\t%s\n", S(v->get_vek_name()));
  add(out, "Vek_Name:\t%s\n", S(v->get_own_name()));
  if (const char *memo = v->get_vek_memo()) {
    out += "Memo:\t";
    printString(out, memo);
    out += "\n";
  } else {
    out += "Memo:\tno\n";
  }
  int level = 1;
  // Counts the vek itself, so one without a parent is at level 1 and its child at level 2.
  for (ZoSimpleVek *p = v->get_parent(); p; p = p->get_parent()) ++level;
  add(out, "Paste_Level:\t%d\n", level);
  if (const char *file = v->get_load_path()) add(out, "File:\t%s\n", file);
  else out += "File:\tno\n";
  const unsigned slotCount = m ? m->get_slotsize() : 0;
  add(out, "Slot_Size:\t%d\n", static_cast<int>(slotCount));
  if (!slotCount) out += "Slot_Information:\tno\n";
  for (unsigned i = 0; i < slotCount; ++i) {
    ZoSlot *s = m->get_slot_at(i);
    // Only the first slot carries the label. Later ones start with a tab, which keeps the names in
    // the same column.
    out += i == 0 ? "Slot_Information:\t" : "\t";
    add(out, "%s\t", S(s ? s->get_name() : nullptr));
    void *value = s ? s->get_value() : nullptr;
    switch (s ? s->get_type() : -1) {
      case ZO_DICTIONARY:
        out += "DICTIONARY\t";
        printDictionary(out, value ? *static_cast<ZoDictionary **>(value) : nullptr);
        out += "\n";
        break;
      case ZO_BOOLEAN: out += value && *static_cast<char *>(value) ? "BOOLEAN\tTrue\n" : "BOOLEAN\tFalse\n"; break;
      // Fifteen significant digits: 0.1 prints as 0.1 and not with the stray last digits of its
      // binary form.
      case ZO_NUMBER: add(out, "NUMBER\t%-.*g\n", 15, value ? *static_cast<double *>(value) : 0.0); break;
      case ZO_STRING: {
        const char *text = value ? *static_cast<char **>(value) : nullptr;
        if (!text) {
          // Printed without quotes, which tells a null text from an empty one, printed as "".
          out += "STRING\t(null)\n";
          break;
        }
        out += "STRING\t";
        printString(out, text);
        out += "\n";
        break;
      }
      case ZO_COMMAND: out += "COMMAND\n"; break;
      default: out += "OTHER_TYPE\n"; break;
    }
  }
  ZoSlot *output = v->get_output();
  if (output) {
    add(out, "Output_Slot_Name:\t%s\n", S(output->get_name()));
    add(out, "Output_Slot_Type:\t%s\n", typeWord(output->get_type()));
  } else {
    out += "Output_Slot_Name:\tno\n";
  }
  if (ZoSimpleVek *p = v->get_parent()) add(out, "Pasted_to_the_Vek:\t%s\t%s\n", S(p->get_vek_name()), P(p, hold));
  else out += "Pasted_to_the_Vek:\tno\n";
  bool grouped = false;
  ZoVekList *kids = v->get_children();
  for (unsigned k = 0; kids && k < kids->length() && !grouped; ++k)
    if (ZoSimpleVek *c = kids->at(static_cast<int>(k))) grouped = c->get_groupDepth() > 0;
  out += grouped ? "Grouped:\tyes\n" : "Grouped:\tno\n";

  ZoVekList *deps = m ? m->get_dependents() : nullptr;
  // The other dependents of the same model fall into two groups: those with a real view are shared
  // copies, and those without one whose horizon vek is this vek stand for its horizontal
  // connections. The rest are ignored.
  std::vector<ZoSimpleVek *> copies, lines;
  for (unsigned k = 0; deps && k < deps->length(); ++k) {
    ZoSimpleVek *d = deps->at(static_cast<int>(k));
    if (!d || d == v) continue;
    if (d->get_real_view()) copies.push_back(d);
    else if (d->get_horizon_vek() == v) lines.push_back(d);
  }
  add(out, "Shared_Copy_size:\t%d\n", static_cast<int>(copies.size()));
  if (copies.empty()) out += "Shared_Copy:\tno\n";
  else out += "Shared_Copy:";
  for (ZoSimpleVek *d : copies) add(out, "\t%s\t%s\n", S(d->get_vek_name()), P(d, hold));

  // For the count, a link to a data parent needs both a paste parent and a slot name; the same
  // rule holds for the icon below.
  ZoSimpleVek *dataParent = v->get_parent() && v->get_slotname() ? v->get_datalink_parent() : nullptr;
  ZoIconVek *icon = v->get_icon();
  ZoSimpleVek *iconParent =
      icon && icon->get_parent() && icon->get_slotname() ? icon->get_datalink_parent() : nullptr;
  const int entries = (dataParent ? 1 : 0) + static_cast<int>(lines.size() + copies.size()) + (iconParent ? 1 : 0);
  add(out, "Connection_Size:\t%d\n", entries);
  auto fields = [&](ZoSimpleVek *partner, const char *slot) {
    // Without a partner this prints (null) and an address of zeros; without a slot name the last
    // field reads NOTCONNECT.
    add(out, "\t%s\t%s\t", S(partner ? partner->get_vek_name() : nullptr), P(partner, hold));
    if (slot) add(out, "%s\n", slot);
    else out += "NOTCONNECT\n";
  };
  bool any = false;
  auto begin = [&] {
    // Same layout as the slots: the label on the first entry, a tab on later ones. The flag also
    // tells, after the last group, whether to print "no" instead.
    out += any ? "\t" : "Connection_Information:\t";
    any = true;
  };
  if (ZoSimpleVek *p = v->get_datalink_parent()) {
    begin();
    // VERTICAL means that the data comes from the very vek this one is pasted to, MORE that it
    // comes from another. ICON and ICON(MORE) make the same distinction for the icon.
    out += p == v->get_parent() ? "VERTICAL" : "MORE";
    fields(p, v->get_slotname());
  }
  for (ZoSimpleVek *d : lines) {
    begin();
    out += "HORIZONTAL";
    fields(d->get_datalink_parent(), d->get_slotname());
  }
  for (ZoSimpleVek *d : copies) {
    begin();
    add(out, "SHAREDCOPY\t%s\t%s\n", S(d->get_vek_name()), P(d, hold));
  }
  if (ZoSimpleVek *q = icon ? icon->get_datalink_parent() : nullptr) {
    begin();
    out += q == icon->get_parent() ? "ICON" : "ICON(MORE)";
    fields(q, icon->get_slotname());
  }
  if (!any) out += "Connection_Information:\tno\n";

  printGeometry(out, v, "");
  printColor(out, "Foreground_Color", v->get_foreground());
  ZoVekView *view = v->get_view();
  printColor(out, "Background_Color", view ? view->GetBackground() : nullptr);
  out += view && view->GetTransparentMode() == 1 ? "Transparent:\tyes\n" : "Transparent:\tno\n";
  printFont(out, "Font", v->get_font());
  out += "Protect_modes:\t";
  // One digit per bit in the order of kProtectOrder, without spaces: a vek protected only against
  // saving, bit 32, gives 0000010000.
  for (int bit : kProtectOrder) out += v->isProtected(bit) ? '1' : '0';
  out += "\n";
  if (icon) printIcon(out, icon);
}

void ZoDocumentModel::printIcon(std::string &out, ZoSimpleVek *icon) {
  out += "Icon_Image:\t******\n";
  // The casts are not checked at run time, so the argument must really be a ZoIconVek.
  // printDocument passes what get_icon returned, after testing it for null.
  auto *label = static_cast<ZoInkeyVek *>(static_cast<ZoSimpleVek *>(icon));
  if (const char *text = label->get_string()) add(out, "Icon_Label:\t%s\n", text);
  else out += "Icon_Label:\tno\n";
  if (const char *file = static_cast<ZoIconVek *>(icon)->get_picture_name()) add(out, "Icon_Bitmap_file:\t%s\n", file);
  else out += "Icon_Bitmap_file:\tno\n";
  printGeometry(out, icon, "Icon_");
  printColor(out, "Icon_Foreground_Color", icon->get_foreground());
  ZoVekView *view = icon->get_view();
  printColor(out, "Icon_Background_Color", view ? view->GetBackground() : nullptr);
  printFont(out, "Icon_Font", label->get_font());
}

// ---- collector dump --------------------------------------------------------------

void ZoDocumentModel::printCollector(std::string &out, ZoVekList *selection) {
  int count = 0;
  // The constructor sets count through the pointer, and the loop below relies on it for its upper
  // bound.
  ZoDocData d(selection, 31, &count);
  std::string h1, h2;
  const int selected = selection ? static_cast<int>(selection->length()) : 0;
  out += "*** ZoDocData RESULT !!! ***\n";
  add(out, "selects = %d\n", selected);
  add(out, "veklist->length() = %d\n", selected);
  add(out, "numb = %d\n", count);
  // Veks are numbered from 1, while slots, shared copies and connections within a vek are indexed
  // from 0.
  for (int n = 1; n <= count; ++n) {
    ZoSimpleVek *v = d.VekADD(n);
    add(out, "-------Vek_ID= %d------\n", n);
    // Turns the address back into a number, so the dump shows both directions of the lookup side
    // by side.
    add(out, "VekID(%s) = %d\n", P(v, h1), d.VekID(v));
    add(out, "VekADD(%d) = %s\n", n, P(v, h1));
    add(out, "Class_name(%d) = %s\n", n, S(d.Class_Name(n)));
    add(out, "Instance_name(%d) = %s\n", n, S(d.Instance_Name(n)));
    add(out, "Vek_name(%d) = %s\n", n, S(d.Vek_Name(n)));
    add(out, "File(%d) = %s\n", n, S(d.File(n)));
    add(out, "Memo(%d) = %s\n", n, S(d.Memo(n)));
    const int slotCount = d.Slot_Size(n);
    add(out, "Slot_Size(%d) = %d\n", n, slotCount);
    for (int i = 0; i < slotCount; ++i) {
      add(out, "Slot_Name(%d,%d) = %s\n", n, i, S(d.Slot_Name(n, i)));
      add(out, "Slot_Type(%d,%d) = %s\n", n, i, S(d.Slot_Type(n, i)));
    }
    add(out, "Output_Slot_Name(%d) = %s\n", n, S(d.Output_Slot_Name(n)));
    add(out, "Output_Slot_Type(%d) = %s\n", n, S(d.Output_Slot_Type(n)));
    add(out, "Pasted_to_the_Vek(%d) = %s\n", n, S(d.Pasted_to_the_Vek(n)));
    add(out, "Pasted_to_the_Vek_ADD(%d) = %s\n", n, P(d.Pasted_to_the_Vek_ADD(n), h1));
    add(out, "Grouped(%d) = %s", n, truth(d.Grouped(n)));
    const int copies = d.Shared_Copy_Size(n);
    add(out, "Shared_Copy_Size(%d) = %d\n", n, copies);
    for (int i = 0; i < copies; ++i) add(out, "Shared_Copy(%d,%d) = %s\n", n, i, P(d.Shared_Copy(n, i), h1));
    add(out, "Iconified(%d) = %s", n, truth(d.Iconified(n)));
    add(out, "Visible(%d) = %s", n, truth(d.Visible(n)));
    // The four flags stand in the order send set, receive update, send update, receive set; the
    // last one supplies the line end.
    add(out, "updating(%d) = %s%s%s%s", n, d.SEND_SET_Prop(n) ? "True, " : "False, ",
        d.RECEIVE_UPDATE_Prop(n) ? "True, " : "False, ", d.SEND_UPDATE_Prop(n) ? "True, " : "False, ",
        truth(d.RECEIVE_SET_Prop(n)));
    add(out, "Vek_PasteNum(%d) = %d\n", n, d.Vek_PasteNum(v));
    add(out, "Vek_RerateNum(%d) = %d\n", n, d.Vek_RerateNum(v));
    const int connections = d.Connection_Size(n);
    add(out, "Connection_Size(%d) = %d\n", n, connections);
    for (int c = 0; c < connections; ++c) {
      add(out, "Connect_my_slotname(%d,%d) = %s\n", n, c, S(d.Connect_my_slotname(n, c)));
      add(out, "Connection(%d,%d) = %s\n", n, c, P(d.Connection(n, c), h1));
      add(out, "Connect_vek_name(%d,%d) = %s\n", n, c, S(d.Connect_vek_name(n, c)));
      add(out, "Connect_slotname(%d,%d) = %s\n", n, c, S(d.Connect_slotname(n, c)));
      add(out, "Connect_How(%d,%d) = %s\n", n, c, S(d.Connect_How(n, c)));
      add(out, "Connect_Direction(%d,%d) = %s\n", n, c, S(d.Connect_Direction(n, c)));
      add(out, "Connect_SEND_Prop(%d,%d) = %s", n, c, truth(d.Connect_SEND_Prop(n, c)));
      add(out, "Connect_RECEIVE_Prop(%d,%d) = %s", n, c, truth(d.Connect_RECEIVE_Prop(n, c)));
    }
    add(out, "Position_X_Y(%d) = %d, %d\n", n, d.Position_X(n), d.Position_Y(n));
    add(out, "Size_W_H(%d) = %d, %d\n", n, d.Size_W(n), d.Size_H(n));
    add(out, "Border & Shadow(%d) = %d, %s\n", n, d.Border_Width(n), S(d.Shadow(n)));
    add(out, "Fore_rgb(%d) = %d, %d, %d\n", n, d.Fore_r(n), d.Fore_g(n), d.Fore_b(n));
    add(out, "Back_rgb(%d) = %d, %d, %d\n", n, d.Back_r(n), d.Back_g(n), d.Back_b(n));
    add(out, "Transparent(%d) = %s", n, truth(d.Transparent(n)));
    add(out, "Font_Name(%d) = %s\n", n, S(d.Font_Name(n)));
    add(out, "Font_Style(%d) = %d\n", n, d.Font_Style(n));
    add(out, "Font_Size(%d) = %d\n", n, d.Font_Size(n));
    out += "Protect =";
    // Unlike the tree report, each digit has a space before it, and the tenth ends the line. A
    // change in the length of kProtectOrder has to reach these loops as well.
    for (int k = 0; k < 10; ++k) out += d.Protected(n, kProtectOrder[k]) ? (k < 9 ? " 1" : " 1\n") : (k < 9 ? " 0" : " 0\n");
    DocViewFacts f;
    // Only the position falls back to 0 when this returns false. The other fields of f are printed
    // as they stand, so they must hold usable values in that case too; null texts are caught by S.
    const bool icon = d.View_Facts(n, 1, &f);
    add(out, "Icon_Label(%d) = %s\n", n, S(d.Icon_Label(n)));
    add(out, "Icon_Bitmap_File(%d) = %s\n", n, S(d.Icon_Bitmap_File(n)));
    add(out, "Icon_Memo(%d) = %s\n", n, S(d.Icon_Memo(n)));
    add(out, "Icon_Position_X_Y(%d) = %d, %d\n", n, icon ? f.x : 0, icon ? f.y : 0);
    add(out, "Icon_Size_W_H(%d) = %d, %d\n", n, f.w, f.h);
    add(out, "Icon Border & Shadow(%d) = %d, %s\n", n, f.borderWidth, S(f.shadow));
    add(out, "Icon_Fore_rgb(%d) = %d, %d, %d\n", n, f.fore[0], f.fore[1], f.fore[2]);
    add(out, "Icon_Back_rgb(%d) = %d, %d, %d\n", n, f.back[0], f.back[1], f.back[2]);
    add(out, "Icon_Transparent(%d) = %s", n, truth(f.transparent));
    add(out, "Icon_Font_Name(%d) = %s\n", n, S(f.fontName));
    add(out, "Icon_Font_Style(%d) = %d\n", n, f.fontStyle);
    add(out, "Icon_Font_Size(%d) = %d\n", n, f.fontSize);
    out += "Icon_Protect =";
    for (int k = 0; k < 10; ++k)
      out += d.Icon_Protected(n, kProtectOrder[k]) ? (k < 9 ? " 1" : " 1\n") : (k < 9 ? " 0" : " 0\n");
  }
}

// ---- vek -------------------------------------------------------------------------

char ZoDocdataVek::tag_entry(ZoTagList *tags) {
  // The base class enters its tags first, and a failure there keeps these two from being entered.
  // The table name is the one local_save and local_load select in the common mode.
  return ZoSimpleVek::tag_entry(tags) && tags->entry(kFilenameTag, N("filename"), N(kTable)) &&
         tags->entry(kVeknameTag, N("vekname"), N(kTable));
}

// The class manager finds the class in the name table and makes its veks
// through these, as it does for the plug-in libraries' classes.
extern "C" void *ZoDocdataVek_CREATE_VEK() { return new (std::nothrow) ZoDocdataVek; }
// C linkage keeps the name unmangled, so that it can be found by its text. The handle is the base
// address of the module this code was loaded with.
extern "C" HINSTANCE ZoDocdataVek_GET_APPLICATION_HANDLE() { return static_cast<HINSTANCE>(ownModule()); }
