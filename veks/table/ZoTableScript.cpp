// The table program's side of the model: parsing when the program or its
// language is set, the four entries, the errors a run collects, and the
// interpreter of the model's language.
#include "veks/table/ZoTableScript.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoString.h"
#include "kernel/services/ZOMessage.h"
#include "veks/table/ZoTableModel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char *kSection = "ZoTableModel";
// The limit applies once some text is collected; a first message is taken whatever its length.
constexpr std::size_t kMaxErrorText = 32767;

std::string decimal(int n) { return std::to_string(n); }

}  // namespace

// A bridge of the right language is kept, so repeated parses share one interpreter instance. The
// bridge is made even when the library did not load, so callers ask has_library() rather than test
// the pointer.
void ZoTableModel::make_script_bridge() {
  if (script_bridge && script_bridge->kind() == language_kind) return;
  release_script_bridge();
  library = ZoTableLoadLanguage(language_kind);
  script_bridge = new ZoTableSlotBridge(this);
}

void ZoTableModel::release_script_bridge() {
  if (script_bridge) {
    // Ends OLE automation when this is the library's last BASIC instance.
    script_bridge->wrapper()->ole_auto_term();
    delete script_bridge;
    script_bridge = nullptr;
  }
  // The library goes last, because deleting the bridge removes the interpreter instance through
  // the library's exports.
  ZoTableFreeLanguage(library);
  library = nullptr;
}

// A last line counts with or without its newline: "a\nb" and "a\nb\n" both give 2. The early
// return for empty text keeps p[-1] inside the string.
int ZoTableModel::count_lines(const char *text) {
  if (!text || !*text) return 0;
  int n = 0;
  const char *p = text;
  for (; *p; ++p)
    if (*p == '\n') ++n;
  return p[-1] == '\n' ? n : n + 1;
}

// The last non-null argument decides how many are passed on, so callers fill them from the left.
void ZoTableModel::add_error(int n, const char *a1, const char *a2, const char *a3) {
  const char *text = a3   ? GetZOMessage(kSection, n, a1, a2, a3)
                     : a2 ? GetZOMessage(kSection, n, a1, a2)
                     : a1 ? GetZOMessage(kSection, n, a1)
                          : GetZOMessage(kSection, n);
  if (!text || !*text) return;
  const std::size_t have = error_text ? std::strlen(error_text) : 0, add = std::strlen(text);
  // The 2 covers the newline and the terminator. A message that does not fit is dropped whole:
  // with 32000 characters collected, one of 800 is refused, while a later one of 100 still goes
  // in.
  if (error_text && have + add + 2 > kMaxErrorText) return;
  std::string joined;
  joined.reserve(have + add + 1);
  if (error_text) joined.append(error_text, have);
  joined.append(text, add);
  joined += '\n';
  SetNewString(&error_text, joined.c_str());
}

// Success leaves program_state at 0, the one value with which run_entry works; failure leaves 1
// and the reason in program_error.
bool ZoTableModel::parse_program() {
  make_script_bridge();
  // Read before the state is overwritten: a parse that starts from -1 reports its errors through
  // the slot but shows no notice.
  const bool quiet = program_state == -1;
  auto failed = [&](const char *errors, int lines) {
    if (!quiet) ZONotice(kSection, 29, decimal(lines).c_str());
    SetNewString(&program_error, errors ? errors : "");
    update_slot(const_cast<char *>("ProgramError"));
    program_state = 1;
    return false;
  };
  if (!script_bridge->has_library()) {
    // Without an interpreter only the empty program stands.
    if (!program_text || !*program_text) {
      program_state = 0;
      return true;
    }
    program_state = 1;
    const char *reason = GetZOMessage(kSection, 61);
    SetNewString(&program_error, reason ? reason : "");
    if (!quiet) ZONotice(kSection, 61);
    update_slot(const_cast<char *>("ProgramError"));
    return false;
  }
  ZoTableLanguageWrapper *w = script_bridge->wrapper();
  script_bridge->install();
  char *errors = nullptr;
  const int result = w->parse(program_text ? program_text : "", &errors, this);
  script_bridge->bind_texts();
  if (result < 0) {
    // The error text is counted and stored before the delete[], since this method owns the buffer
    // on both paths.
    const bool r = failed(errors, count_lines(errors));
    delete[] errors;
    return r;
  }
  delete[] errors;
  // The text parsed, yet the program is still refused here, with message 24 counted as one line.
  if (w->is_def_slot() == 1) {
    // The catalogue's text is its own only until the notice reads the next.
    const char *reason = GetZOMessage(kSection, 24);
    const std::string kept = reason ? reason : "";
    return failed(kept.c_str(), 1);
  }
  program_state = 0;
  SetNewString(&program_error, "");
  update_slot(const_cast<char *>("ProgramError"));
  return true;
}

// Both the token and the name must match, so a symbol of another kind called "main" is no entry.
bool ZoTableModel::has_entry(const char *name) {
  if (!name || !script_bridge) return false;
  for (ZoTableSymbol *s = script_bridge->wrapper()->get_new_sym(); s; s = s->next)
    if ((s->token == function_tokens[0] || s->token == function_tokens[1]) && s->name &&
        std::strcmp(s->name, name) == 0)
      return true;
  return false;
}

// True means that the entry ran, even if it collected errors; false means that nothing was run or
// changed.
bool ZoTableModel::run_entry(const char *name, int count, void *cells) {
  // A table's script does not start again inside its own run: its bridge's
  // storage and collected errors belong to the run under way.
  if (program_state != 0 || in_script || !script_bridge || !has_entry(name)) return false;
  if (std::strcmp(name, "main") == 0) {
    // The program rebuilds the data area's appearance on every run.
    da_attri->clear_colors();
    da_attri->clear_formats();
    da_attri->reset_default_format();
    da_attri->clear_positions();
    if (subline) subline->clear();
  }
  {
    // The scope closes before the errors are reported, so the previous model is current again by
    // then.
    ZoTableRunScope scope(this);
    in_script = 1;
    script_bridge->load_values();
    // Emptied before the run, so any text found afterwards was added by this run.
    FreeString(&error_text);
    script_bridge->wrapper()->run(name, count, static_cast<ZoTableCell *>(cells));
    script_bridge->after_run();
  }
  // Run errors replace program_error but leave program_state at 0, so the entry can be run again
  // without a new parse.
  if (error_text) {
    ZONotice(kSection, 29, decimal(count_lines(error_text)).c_str());
    SetNewString(&program_error, error_text);
    update_slot(const_cast<char *>("ProgramError"));
    FreeString(&error_text);
  } else if (program_error && *program_error) {
    SetNewString(&program_error, "");
    update_slot(const_cast<char *>("ProgramError"));
  }
  if (title_key_row > 0 || title_key_col > 0) sync_key_titles(2);
  if (std::strcmp(name, "load") != 0) changed(ZOTV_FIT);
  // Cleared only after changed(), so a run requested during that update is still refused.
  in_script = 0;
  return true;
}

// The cells point into the local values array, so they are valid only during the call.
void ZoTableModel::run_button_press(double a, double b, double c) {
  if (!program_text || !*program_text) return;
  double values[3] = {a, b, c};
  ZoTableCell cells[3] = {};
  for (int i = 0; i < 3; ++i) {
    cells[i].type = 11;
    cells[i].value = &values[i];
  }
  if (!run_entry("ButtonPress", 3, cells)) return;
  refresh_dict_slots();
  broadcast_tables();
  changed(ZOTV_REPAINT);
}

void ZoTableModel::button_press_at(int gridRow, int gridCol) {
  int r = 0, c = 0;
  const int area = locate(gridRow, gridCol, &r, &c);
  // Code 0 with the grid position counted from 1 stands unless a case below replaces it.
  double code = 0, row = gridRow + 1, col = gridCol + 1;
  switch (area) {
    case 1: code = 2, row = r + 1, col = c + 1; break;
    case 2: code = 1, row = r + 1, col = c + 1; break;
    case 3: code = 4, row = r + 1, col = c + 1; break;
    case 4: code = 3, row = r + 1, col = c + 1; break;
    case 5: code = 5, row = r + 1, col = c + 1; break;
    case 6:
      // The scrolled position is added back: grid row 4 with the first grid row 2 and first data
      // row 10 gives 4 - 2 + 10 + 1 = 13. A row above the data area keeps code 0.
      if (gridRow >= first_grid_row()) code = 7, row = gridRow - first_grid_row() + first_data_row() + 1, col = c + 1;
      break;
    case 7:
      if (gridCol >= first_grid_col()) code = 6, row = r + 1, col = gridCol - first_grid_col() + first_data_col() + 1;
      break;
    default: break;
  }
  run_button_press(code, row, col);
}

void ZoTableModel::run_save_entry() {
  if (!program_text || !*program_text) return;
  if (!run_entry("save")) return;
  refresh_dict_slots();
  broadcast_tables();
  // What the entry changed is shown, as the file holds it.
  changed(ZOTV_REPAINT);
}

// The slots are refreshed even when there is no load entry or its run is refused.
void ZoTableModel::run_load_entry() {
  if (!program_text || !*program_text) return;
  in_load_script = 1;
  run_entry("load");
  in_load_script = 0;
  refresh_dict_slots();
}
