// The interpreter library wrappers, the slot bridge, the table's builtins
// and the SetSlot export the interpreter libraries call back.
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/library/library.h"
#include "veks/table/ZoTableModel.h"
#include "veks/table/ZoTableScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Joins a table model to one of two script engines, each reached through a loaded library.
// Wrappers look up the engine's functions by name, while the bridge lends the engine storage for
// the model's slots and registers the builtins. load_values fills that storage from the slots;
// when a script assigns a variable, SetSlot leads back through the bridge to the slot's setter,
// and after_run completes an assigned dictionary. Builtins receive no model, so a ZoTableRunScope
// must be alive while a script runs. bind_texts finds its symbols by the storage addresses that
// install handed out, so it has to follow install.
constexpr int kNumber = 11, kString = 15, kEnd = 100;

// The entries are matched to the fields of Names by position, so both tables must keep the same
// order. The null at the end stands where the BASIC table names its OLE function; find answers
// null for it.
constexpr ZoTableLanguageWrapper::Names kProcedureNames = {
    "NewProcedure",          "DeleteProcedure",         "ProcWrapper_init",      "ProcWrapper_slotInstall",
    "ProcWrapper_regBltin5", "ProcWrapper_regBltin6",   "ProcWrapper_regBltin7", "ProcWrapper_regBltin9",
    "ProcWrapper_parse",     "ProcWrapper_isDefSlot",   "ProcWrapper_run",       "ProcWrapper_get_new_sym",
    "ProcWrapper_GetDllConstants", nullptr};

constexpr ZoTableLanguageWrapper::Names kBasicNames = {
    "NewBasicLanguage",      "DeleteBasicLanguage",     "BaslWrapper_init",      "BaslWrapper_slotInstall",
    "BaslWrapper_regBltin5", "BaslWrapper_regBltin6",   "BaslWrapper_regBltin7", "BaslWrapper_regBltin9",
    "BaslWrapper_parse",     "BaslWrapper_isDefSlot",   "BaslWrapper_run",       "BaslWrapper_get_new_sym",
    "BaslWrapper_GetDllConstants", "BaslWrapper_OleAutoTerm"};

// The engines' cells and symbols cross their C interface in the mirror
// layouts of ZoTableScript.h; clang's call-type check compares C++ type
// names, which a mirror cannot share with the engine's own types.
#if defined(__clang__)
#define ZO_MIRRORED_CALL __attribute__((no_sanitize("function")))
#else
#define ZO_MIRRORED_CALL
#endif

// The signature given here is not checked against the library: a wrong one compiles and is
// undefined behaviour at the call. A null address stays null, which is what the callers test
// before calling.
template <class F>
F as(void *address) {
  return reinterpret_cast<F>(address);
}

// One pointer for the whole process, not one per thread; ZoTableRunScope sets and restores it.
ZoTableModel *currentModel = nullptr;

}  // namespace

// Wrappers.

ZoTableLanguageWrapper::ZoTableLanguageWrapper(const Names &names, int key, void *library)
    : names_(names), key_(key), library_(library) {
  // A wrapper without a library is still a complete object: the notice is shown once here, and
  // later lookups give null, so the calls fall back to their default results.
  if (!library_) {
    ZONotice("ZoTableModel", 61);
    return;
  }
  // The parameter named key hides the method of that name, hence this->.
  if (auto make = as<void (*)(void *)>(find(names_.make))) make(this->key());
}

// The library is looked up once more here and is not freed, so it must stay loaded until the
// wrapper is gone.
ZoTableLanguageWrapper::~ZoTableLanguageWrapper() {
  if (auto remove = as<void (*)(void *)>(find(names_.remove))) remove(key());
}

// Nothing is cached: each call searches the library again. A missing library and a missing name
// both end in null, so callers need one test.
void *ZoTableLanguageWrapper::find(const char *name) const {
  return library_ && name ? pf::libraryExport(library_, name) : nullptr;
}

int ZoTableLanguageWrapper::init() {
  auto f = as<int (*)(void *)>(find(names_.init));
  return f ? f(key()) : 0;
}

// The engine answers with a char, which is widened to int; 0 also stands for a function that was
// not found.
int ZoTableLanguageWrapper::slot_install(const char *name, int type, void *value, void *owner, int index) {
  auto f = as<char (*)(const char *, int, void *, void *, int, void *)>(find(names_.slot_install));
  return f ? f(name, type, value, owner, index, key()) : 0;
}

// The number in the name counts the values before the key, including kEnd, which closes the list
// of argument types. Here that is name, function, result, t1 and kEnd, so a builtin with one
// argument needs reg_bltin5 and one with five needs reg_bltin9.
int ZoTableLanguageWrapper::reg_bltin5(const char *name, void *function, int result, int t1) {
  auto f = as<char (*)(const char *, void *, int, int, int, void *)>(find(names_.reg5));
  return f ? f(name, function, result, t1, kEnd, key()) : 0;
}

int ZoTableLanguageWrapper::reg_bltin6(const char *name, void *function, int result, int t1, int t2) {
  auto f = as<char (*)(const char *, void *, int, int, int, int, void *)>(find(names_.reg6));
  return f ? f(name, function, result, t1, t2, kEnd, key()) : 0;
}

int ZoTableLanguageWrapper::reg_bltin7(const char *name, void *function, int result, int t1, int t2, int t3) {
  auto f = as<char (*)(const char *, void *, int, int, int, int, int, void *)>(find(names_.reg7));
  return f ? f(name, function, result, t1, t2, t3, kEnd, key()) : 0;
}

int ZoTableLanguageWrapper::reg_bltin9(const char *name, void *function, int result, int t1, int t2, int t3, int t4,
                                       int t5) {
  auto f = as<char (*)(const char *, void *, int, int, int, int, int, int, int, void *)>(find(names_.reg9));
  return f ? f(name, function, result, t1, t2, t3, t4, t5, kEnd, key()) : 0;
}

int ZoTableLanguageWrapper::parse(const char *text, char **errors, void *owner) {
  auto f = as<int (*)(const char *, char **, void *, void *)>(find(names_.parse));
  return f ? f(text, errors, owner, key()) : 0;
}

// Gives the head of a list linked through next, which bind_texts walks; null when the function is
// absent, which reads as an empty list.
ZO_MIRRORED_CALL ZoTableSymbol *ZoTableLanguageWrapper::get_new_sym() {
  auto f = as<ZoTableSymbol *(*)(void *)>(find(names_.get_new_sym));
  return f ? f(key()) : nullptr;
}

ProcedureWrapper::ProcedureWrapper(int key, void *library) : ZoTableLanguageWrapper(kProcedureNames, key, library) {}

// Two different defaults: 0 without a library, but 1 when the library is there and lacks the
// function. Any nonzero answer is reduced to 1.
int ProcedureWrapper::is_def_slot() {
  if (!library()) return 0;
  auto f = as<char (*)(void *)>(find(names_.is_def_slot));
  return f ? (f(key()) ? 1 : 0) : 1;
}

ZO_MIRRORED_CALL void ProcedureWrapper::run(const char *name, int count, ZoTableCell *cells) {
  if (auto f = as<ZoTableCell *(*)(const char *, int, ZoTableCell *, void *)>(find(names_.run)))
    f(name, count, cells, key());
}

void ProcedureWrapper::get_dll_constants(int *a, int *b) {
  if (auto f = as<void (*)(int *, int *)>(find(names_.dll_constants))) f(a, b);
}

BasicLanguageWrapper::BasicLanguageWrapper(int key, void *library)
    : ZoTableLanguageWrapper(kBasicNames, key, library) {}

// Has no separate test for the library, so a missing one gives 1 here, where the procedure wrapper
// gives 0.
int BasicLanguageWrapper::is_def_slot() {
  auto f = as<char (*)(void *)>(find(names_.is_def_slot));
  return f ? (f(key()) ? 1 : 0) : 1;
}

ZO_MIRRORED_CALL void BasicLanguageWrapper::run(const char *name, int count, ZoTableCell *cells) {
  auto f = as<ZoTableBasicCell *(*)(const char *, int, ZoTableBasicCell *, void *)>(find(names_.run));
  if (!f) return;
  // The BASIC engine's cells are wider: each argument's type and value, no flag.
  ZoTableBasicCell wide[3] = {};
  // The clamp matches the size of the array above: with a count of 5 the first three cells are
  // passed on and the rest dropped. Null cells make the count 0, whatever the caller said.
  const int n = cells ? std::clamp(count, 0, 3) : 0;
  for (int i = 0; i < n; ++i) {
    wide[i].type = cells[i].type;
    wide[i].value = cells[i].value;
  }
  // The wide cells live on this stack frame and share the value pointers of the originals, so they
  // are valid only during the call.
  f(name, n, n ? wide : nullptr, key());
}

void BasicLanguageWrapper::get_dll_constants(int *a, int *b) {
  if (auto f = as<int *(*)(int *, int *)>(find(names_.dll_constants))) f(a, b);
}

void BasicLanguageWrapper::ole_auto_term() {
  if (auto f = as<void (*)()>(find(names_.ole_auto_term))) f();
}

// Kind 1 picks the procedure engine and any other value the BASIC one, the same split as in the
// bridge's constructor. The file name is appended directly, so the directory must end in its own
// separator. Null means no environment, no directory or a failed load.
void *ZoTableLoadLanguage(int kind) {
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  const char *home = env ? env->GetZODIR() : nullptr;
  if (!home || !*home) return nullptr;
  // From the installation only, never along a search path.
  const std::string path = std::string(home) + (kind == 1 ? "TOLVROUTRUN.DLL" : "TOLVBASRUN.DLL");
  return pf::loadLibrary(path);
}

void ZoTableFreeLanguage(void *library) {
  if (library) pf::freeLibrary(library);
}

// The current model of the builtins.

ZoTableModel *ZoTableCurrentModel() { return currentModel; }

// The previous model is kept so that a run started inside another run gives the outer one its
// model back. Scopes must therefore end in the reverse order of their start.
ZoTableRunScope::ZoTableRunScope(ZoTableModel *model) : previous_(currentModel) { currentModel = model; }
ZoTableRunScope::~ZoTableRunScope() { currentModel = previous_; }

// Builtins. Each reads its block of argument cells (the arguments lie
// below the count cell, the first deepest) and acts on the current model.

namespace {

// View of one argument block. With a count of 3, at(0) is block - 3 and at(2) is block - 1. An
// index at or past the count gives null, so a missing argument reads as 0 or as an empty text
// instead of a foreign cell.
struct Args {
  ZoTableCell *block;
  int n;
  explicit Args(ZoTableCell *b) : block(b), n(b && b->value ? *static_cast<int *>(b->value) : 0) {}
  const ZoTableCell *at(int i) const { return i < n ? block - n + i : nullptr; }
  double number(int i) const {
    const ZoTableCell *a = at(i);
    if (!a || !a->value) return 0;
    switch (a->type) {
      case 6:
      case 7:
      case kNumber: return *static_cast<double *>(a->value);
      // These types hold a single byte that is read as signed, so a stored 255 comes out as -1.
      case 9:
      case 10: return static_cast<signed char>(*static_cast<unsigned char *>(a->value));
      default: return 0;
    }
  }
  const char *text(int i) const {
    const ZoTableCell *a = at(i);
    if (!a || !a->value) return "";
    // For this type the value points to a pointer to the text, while for type 8 it points at the
    // characters themselves. The result is never null and still belongs to the cell.
    if (a->type == kString) {
      const char *t = *static_cast<char **>(a->value);
      return t ? t : "";
    }
    return a->type == 8 ? static_cast<const char *>(a->value) : "";
  }
};

// A number as the messages show it.
std::string numberText(double x) {
  // The range test comes before the conversion because int(x) is undefined for NaN, infinities and
  // numbers beyond int; those are printed with %e. The rest lose their fraction: 2.7 is shown as
  // 2.
  char buf[64];
  if (std::isfinite(x) && std::fabs(x) <= 2147483647.0)
    std::snprintf(buf, sizeof buf, "%d", int(x));
  else
    std::snprintf(buf, sizeof buf, "%e", x);
  return buf;
}

ZoDictionary *rowsOf(ZoDictionary *dict, unsigned i) {
  // Null covers a missing dictionary, a missing entry and an entry of another type, so callers can
  // treat all three as a row without cells.
  ZoDictionaryValue *v = dict ? dict->at(i) : nullptr;
  return v && v->get_type() == ZO_DICTIONARY ? *static_cast<ZoDictionary **>(v->get_value()) : nullptr;
}

// Whether putting cell (row, col) (1-based) into dict keeps the table within
// its cells; a dictionary grows to hold the cell, so one far cell would
// otherwise make the whole rectangle up to it.
bool fits(ZoTableModel *m, ZoDictionary *dict, double row, double col, const char *name) {
  const double rows = dict ? dict->length() : 0;
  ZoDictionary *first = rowsOf(dict, 0);
  const double cols = first ? first->length() : 0;
  // The size the table would have afterwards, counted in double so the product cannot overflow an
  // int. With 100 rows of 10 columns, a cell at row 5000, column 3 gives 5000 * 10 = 50000 cells
  // to compare with the limit.
  const double r = std::max(rows, std::trunc(row)), c = std::max(cols, std::trunc(col));
  if (r * c <= ZoTableModel::kMaxDataCells) return true;
  // The row is named when it would grow the table, even if the column would too; otherwise the
  // column is.
  m->add_error(r > rows ? 18 : 19, name, numberText(r > rows ? row : col).c_str());
  return false;
}

bool cellArgs(ZoTableModel *m, const Args &a, const char *name, ZoDictionary *dict) {
  // Range checks run before fits, and the first failure ends the chain, so one bad call adds one
  // error. Callers that do not grow a dictionary pass null to skip the size test.
  return m->check_index_arg(a.number(0), 18, name) && m->check_index_arg(a.number(1), 19, name) &&
         (!dict || fits(m, dict, a.number(0), a.number(1), name));
}

// Valid only after the index checks, which keep the conversion to int in range. A fraction is cut
// off: 2.9 becomes row 2 and index 1.
int row0(const Args &a) { return int(a.number(0)) - 1; }
int col0(const Args &a) { return int(a.number(1)) - 1; }

double GetNCell(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  if (!m || !cellArgs(m, a, "GetNCell", nullptr)) return 0;
  ZoDictionaryValue *v = m->get_cell(row0(a), col0(a));
  // An empty cell, a text cell and a refused index all give 0, the same as a stored zero.
  return v && v->get_type() == ZO_NUMBER ? *static_cast<double *>(v->get_value()) : 0;
}

const char *GetSCell(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  if (!m || !cellArgs(m, a, "GetSCell", nullptr)) return nullptr;
  ZoDictionaryValue *v = m->get_cell(row0(a), col0(a));
  // The text is the cell's own storage, not a copy.
  return v && v->get_type() == ZO_STRING ? *static_cast<char **>(v->get_value()) : nullptr;
}

double SetNCell(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  if (!m || !cellArgs(m, a, "SetNCell", m->dictionary)) return 1;
  double value = a.number(2);
  // 0 reports success and 1 failure.
  return m->set_cell(row0(a), col0(a), &value, ZO_NUMBER) ? 0 : 1;
}

double SetSCell(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  if (!m || !cellArgs(m, a, "SetSCell", m->dictionary)) return 0;
  // Here 1 reports success and 0 failure, the opposite of SetNCell.
  return m->set_cell(row0(a), col0(a), const_cast<char *>(a.text(2)), ZO_STRING) ? 1 : 0;
}

double SetFormat(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  if (!m || !cellArgs(m, a, "SetFormat", nullptr)) return 1;
  const char *format = a.text(2);
  // An empty or missing format fails without adding an error.
  if (!*format) return 1;
  if (!m->da_attri->set_format(row0(a), col0(a), format)) {
    m->add_error(12, "SetFormat", format);
    return 1;
  }
  return 0;
}

double SetColor(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  if (!m || !cellArgs(m, a, "SetColor", nullptr)) return 1;
  const char *name = a.text(2);
  // Index 0 means the name was not found, so it can never be set as a color.
  const int color = m->palette->palette_index(name);
  if (!color) {
    m->add_error(16, "SetColor", name);
    return 1;
  }
  return m->da_attri->set_color(row0(a), col0(a), color) ? 0 : 1;
}

double SetDefaultFormat(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  if (!m) return 1;
  const char *format = a.text(0);
  if (!m->da_attri->set_default_format(format)) {
    m->add_error(12, "SetDefaultFormat", format);
    return 1;
  }
  return 0;
}

// Takes the column, kind, color name, width and style word, in that order, and checks them in
// nearly that order. Nothing is changed until all five have passed.
double SetSubLine(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  if (!m || !m->check_index_arg(a.number(0), 19, "SetSubLine")) return 1;
  const char *kindWord = a.text(1), *colorName = a.text(2), *styleWord = a.text(4);
  int kind = -1;
  if (std::strcmp(kindWord, "unit") == 0) kind = 0;
  else if (std::strcmp(kindWord, "point") == 0) kind = 1;
  if (kind < 0) {
    m->add_error(13, kindWord);
    return 1;
  }
  const int color = m->palette->palette_index(colorName);
  if (!color) {
    m->add_error(16, "SetSubLine", colorName);
    return 1;
  }
  const double width = a.number(3);
  // Written as a negated range so that NaN fails too, and placed before the int conversions below,
  // which need a bounded value.
  if (!(width >= 1 && width <= 32767)) {
    m->add_error(14, numberText(width).c_str());
    return 1;
  }
  // Tested after the fraction is cut: 5.9 passes as 5, while 6 is refused.
  if (int(width) > 5) {
    m->add_error(14, std::to_string(int(width)).c_str());
    return 1;
  }
  static const struct {
    const char *word;
    int style;
  } kStyles[] = {{"solid", 0}, {"dot", 2}, {"chain", 3}, {"dash", 1}, {"double", 4}};
  int style = -1;
  for (const auto &s : kStyles)
    if (std::strcmp(styleWord, s.word) == 0) style = s.style;
  if (style < 0) {
    m->add_error(15, styleWord);
    return 1;
  }
  // set_subline reports success with 0, unlike the set methods of da_attri, whose result is true
  // on success.
  return m->subline->set_subline(int(a.number(0)), kind, color, int(width), style) == 0 ? 0 : 1;
}

double SetPosition(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  if (!m || !cellArgs(m, a, "SetPosition", nullptr)) return 1;
  const char *word = a.text(2);
  int pos = -1;
  if (std::strcmp(word, "left") == 0) pos = 0;
  else if (std::strcmp(word, "center") == 0) pos = 2;
  else if (std::strcmp(word, "right") == 0) pos = 1;
  if (pos < 0) {
    m->add_error(40, "SetPosition", word);
    return 1;
  }
  return m->da_attri->set_position(row0(a), col0(a), pos) ? 0 : 1;
}

double SetWidth(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  if (!m) return 1;
  const double col = a.number(0), width = a.number(1);
  // Only an existing data column can be sized. The comparison uses the uncut number, so 3.5 is
  // refused in a table of 3 columns although it would be cut to 3.
  if (!(col >= 1 && col <= 32767) || col > m->data_cols) {
    m->add_error(19, "SetWidth", numberText(col).c_str());
    return 1;
  }
  if (!(width >= 5 && width <= 20000)) {
    m->add_error(39, "SetWidth", numberText(width).c_str());
    return 1;
  }
  m->sheet->set_data_col_width(int(col) - 1, int(width));
  return 0;
}

// Title builtins: a title row (column) lies within 1..10.
bool titleArgs(ZoTableModel *m, const Args &a, const char *name, bool titleRow, ZoDictionary *dict) {
  if (!m->check_index_arg(a.number(0), 18, name) || !m->check_index_arg(a.number(1), 19, name)) return false;
  // Only the coordinate that counts title lines has the small limit; the other one runs along the
  // table and is bound by check_index_arg alone.
  const double title = a.number(titleRow ? 0 : 1);
  if (title > ZoTableModel::kMaxTitles) {
    m->add_error(titleRow ? 18 : 19, name, numberText(title).c_str());
    return false;
  }
  return !dict || fits(m, dict, a.number(0), a.number(1), name);
}

double SetTitleRowString(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  // Texts in a title row are the titles of columns, so this pair works on title_col_dict through
  // the col_title methods. The dictionary tested for size must be the one the setter fills;
  // SetTitleColString uses the row counterparts.
  if (!m || !titleArgs(m, a, "SetTitleRowString", true, m->title_col_dict)) return 1;
  return m->set_col_title(row0(a), col0(a), a.text(2)) ? 0 : 1;
}

const char *GetTitleRowString(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  if (!m || !titleArgs(m, a, "GetTitleRowString", true, nullptr)) return nullptr;
  return m->get_col_title(row0(a), col0(a));
}

double SetTitleColString(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  if (!m || !titleArgs(m, a, "SetTitleColString", false, m->title_row_dict)) return 1;
  return m->set_row_title(row0(a), col0(a), a.text(2)) ? 0 : 1;
}

const char *GetTitleColString(ZoTableCell *b) {
  ZoTableModel *m = ZoTableCurrentModel();
  const Args a(b);
  if (!m || !titleArgs(m, a, "GetTitleColString", false, nullptr)) return nullptr;
  return m->get_row_title(row0(a), col0(a));
}

// Two overloads instead of a template, so a builtin with another signature does not compile. The
// result type given at registration must agree: kNumber for double, kString for text.
void *fn(double (*f)(ZoTableCell *)) { return reinterpret_cast<void *>(f); }
void *fn(const char *(*f)(ZoTableCell *)) { return reinterpret_cast<void *>(f); }

// The built-in slots' types, in slot order.
constexpr int kSlotTypes[ZoTableSlotBridge::kSlots] = {ZO_BOOLEAN, ZO_BOOLEAN, ZO_BOOLEAN, ZO_BOOLEAN, ZO_BOOLEAN,
                                                       ZO_BOOLEAN, ZO_DICTIONARY, ZO_STRING, ZO_STRING, ZO_BOOLEAN,
                                                       ZO_BOOLEAN, ZO_BOOLEAN, ZO_BOOLEAN, ZO_NUMBER, ZO_NUMBER,
                                                       ZO_NUMBER, ZO_NUMBER, ZO_NUMBER, ZO_NUMBER, ZO_NUMBER,
                                                       ZO_NUMBER, ZO_COMMAND, ZO_COMMAND, ZO_COMMAND, ZO_COMMAND,
                                                       ZO_COMMAND, ZO_COMMAND, ZO_COMMAND, ZO_STRING};
// Positions in kSlotTypes; they have to move along with the table.
constexpr int kProgramText = 7, kDictionary = 6;

}  // namespace

// The slot bridge.

ZoTableSlotBridge::ZoTableSlotBridge(ZoTableModel *model) : model_(model), kind_(model->language_kind) {
  if (kind_ == 1)
    wrapper_ = new ProcedureWrapper(model->owner_key, model->library);
  else
    wrapper_ = new BasicLanguageWrapper(model->owner_key, model->library);
  wrapper_->get_dll_constants(&model->function_tokens[0], &model->function_tokens[1]);
  // Text storage starts as an owned empty string, so it is not null when its address goes to the
  // engine.
  for (int i = 0; i < kSlots; ++i)
    if (kSlotTypes[i] == ZO_STRING) texts_[i] = NewString("");
  SetNewString(&texts_[kSlots - 1], model->LanguageType ? model->LanguageType : "");
}

ZoTableSlotBridge::~ZoTableSlotBridge() {
  // The wrapper goes first: its destructor calls into the engine, which was given the addresses of
  // these texts.
  delete wrapper_;
  for (char *&t : texts_) FreeString(&t);
}

// The engine receives addresses of the bridge's own members, so the bridge must stay where it is
// while the engine uses them. Each slot's position goes along as its index and comes back through
// SetSlot. Command slots have no storage and are installed with null.
void ZoTableSlotBridge::install() {
  wrapper_->init();
  for (int i = 0; i < kSlots; ++i) {
    ZoSlot *slot = model_->get_slot_at(unsigned(i));
    void *storage = nullptr;
    switch (kSlotTypes[i]) {
      case ZO_BOOLEAN: storage = &bools_[i]; break;
      case ZO_NUMBER: storage = &numbers_[i]; break;
      case ZO_STRING: storage = &texts_[i]; break;
      case ZO_DICTIONARY: storage = &dictionary_; break;
      default: break;
    }
    wrapper_->slot_install(slot ? slot->get_name() : "", kSlotTypes[i], storage, model_, i);
  }
  register_builtins();
}

// The argument types after the result type must follow the positions the builtin reads through
// Args. SetSubLine, for one, reads number, text, text, number, text, and is registered in that
// order.
void ZoTableSlotBridge::register_builtins() {
  ZoTableLanguageWrapper &w = *wrapper_;
  w.reg_bltin6("GetNCell", fn(GetNCell), kNumber, kNumber, kNumber);
  w.reg_bltin6("GetSCell", fn(GetSCell), kString, kNumber, kNumber);
  w.reg_bltin7("SetNCell", fn(SetNCell), kNumber, kNumber, kNumber, kNumber);
  w.reg_bltin7("SetSCell", fn(SetSCell), kNumber, kNumber, kNumber, kString);
  w.reg_bltin7("SetFormat", fn(SetFormat), kNumber, kNumber, kNumber, kString);
  w.reg_bltin7("SetColor", fn(SetColor), kNumber, kNumber, kNumber, kString);
  w.reg_bltin5("SetDefaultFormat", fn(SetDefaultFormat), kNumber, kString);
  w.reg_bltin9("SetSubLine", fn(SetSubLine), kNumber, kNumber, kString, kString, kNumber, kString);
  w.reg_bltin7("SetPosition", fn(SetPosition), kNumber, kNumber, kNumber, kString);
  w.reg_bltin6("SetWidth", fn(SetWidth), kNumber, kNumber, kNumber);
  w.reg_bltin7("SetTitleRowString", fn(SetTitleRowString), kNumber, kNumber, kNumber, kString);
  w.reg_bltin6("GetTitleRowString", fn(GetTitleRowString), kString, kNumber, kNumber);
  w.reg_bltin7("SetTitleColString", fn(SetTitleColString), kNumber, kNumber, kNumber, kString);
  w.reg_bltin6("GetTitleColString", fn(GetTitleColString), kString, kNumber, kNumber);
}

// Old bindings are dropped first, then symbols are recognised by the address of their storage, not
// by name. A text slot without a symbol stays null, and set_text then skips the length.
void ZoTableSlotBridge::bind_texts() {
  for (ZoTableSymbol *&s : textSymbols_) s = nullptr;
  for (ZoTableSymbol *s = wrapper_->get_new_sym(); s; s = s->next)
    for (int i = 0; i < kSlots; ++i)
      if (kSlotTypes[i] == ZO_STRING && s->value == &texts_[i]) textSymbols_[i] = s;
}

void ZoTableSlotBridge::set_text(int index, const char *text) {
  SetNewString(&texts_[index], text ? text : "");
  // The engine reads a text variable by the length its symbol keeps.
  if (ZoTableSymbol *s = textSymbols_[index]) s->length = std::uint32_t(std::strlen(texts_[index]));
}

// Brings the storage up to date with the slots before a run; a missing slot or value becomes 0, an
// empty text or null. The dictionary is not copied: the script works on the same object as the
// slot.
void ZoTableSlotBridge::load_values() {
  dictionaryAssigned_ = false;
  for (int i = 0; i < kSlots; ++i) {
    ZoSlot *slot = model_->get_slot_at(unsigned(i));
    void *value = slot ? slot->get_value() : nullptr;
    switch (kSlotTypes[i]) {
      case ZO_BOOLEAN: bools_[i] = value ? *static_cast<char *>(value) : 0; break;
      case ZO_NUMBER: numbers_[i] = value ? *static_cast<double *>(value) : 0; break;
      case ZO_STRING: set_text(i, value ? *static_cast<char **>(value) : ""); break;
      case ZO_DICTIONARY: dictionary_ = value ? *static_cast<ZoDictionary **>(value) : nullptr; break;
      default: break;
    }
  }
}

// The flag is cleared before the work, so a second call does nothing. A dictionary that does not
// have the form of a table is emptied after the error, leaving no malformed rows in the model.
void ZoTableSlotBridge::after_run() {
  if (!dictionaryAssigned_) return;
  dictionaryAssigned_ = false;
  if (ZoTableModel::is_table_dict(model_->dictionary)) {
    model_->fill_rows(model_->dictionary);
  } else {
    model_->add_error(20);
    model_->dictionary->clear();
  }
}

void ZoTableSlotBridge::set_slot(int index) {
  if (index < 0 || index >= kSlots) return;
  // A script may not replace the program text; the assignment ends in an error and the slot's
  // setter is not called.
  if (index == kProgramText) {
    model_->add_error(25, "ProgramText");
    return;
  }
  // Only noted here; after_run checks and completes the dictionary once, however many times the
  // script assigned it.
  if (index == kDictionary) {
    dictionaryAssigned_ = true;
    return;
  }
  // The engine has already written the new value into the storage, so the slot's setter is given
  // that address. A slot without a setter ignores the assignment.
  ZoSlot *slot = model_->get_slot_at(unsigned(index));
  ZoSlotAction setter = slot ? slot->get_action() : nullptr;
  if (!setter) return;
  void *storage = nullptr;
  switch (kSlotTypes[index]) {
    case ZO_BOOLEAN: storage = &bools_[index]; break;
    case ZO_NUMBER: storage = &numbers_[index]; break;
    case ZO_STRING: storage = &texts_[index]; break;
    default: break;
  }
  (model_->*setter)(storage);
}

// The interpreter libraries call this after a script assigned a slot
// variable; model is the owner the bridge installed it with.
extern "C" void SetSlot(void *model, int index) {
  // The cast is right only because install passes a ZoTableModel pointer as the owner. A model
  // without a bridge ignores the call.
  auto *m = static_cast<ZoTableModel *>(model);
  if (m && m->script_bridge) m->script_bridge->set_slot(index);
}

bool ZoTableModel::check_index_arg(double x, int n, const char *builtin) {
  // NaN fails both comparisons and is refused. Fractions from 1 up pass and are cut later: 0.5 is
  // refused, 1.5 means 1. n is the number of the message, 18 for rows and 19 for columns in the
  // calls here.
  if (x >= 1 && x <= kMaxCount) return true;
  const std::string t = numberText(x);
  if (builtin) add_error(n, builtin, t.c_str());
  else add_error(n, t.c_str());
  return false;
}
