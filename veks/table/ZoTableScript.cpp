// The table program's side of the model. A table runs its program through
// an interpreter library chosen by "LanguageType"; until one serves the
// table, an empty program is all that parses, and a program that is not
// empty is answered in "ProgramError" with the catalogue's reason.
#include "kernel/model/ZoString.h"
#include "kernel/services/ZOMessage.h"
#include "veks/table/ZoTableModel.h"

bool ZoTableModel::parse_program() {
  if (!program_text || !*program_text) {
    program_state = 0;
    return true;
  }
  const bool quiet = program_state == -1;
  program_state = 1;
  // The catalogue's text is its own until the next message is read.
  const char *reason = GetZOMessage("ZoTableModel", 61);
  SetNewString(&program_error, reason ? reason : "");
  if (!quiet) ZONotice("ZoTableModel", 61);
  update_slot(const_cast<char *>("ProgramError"));
  return false;
}

bool ZoTableModel::has_entry(const char *) { return false; }

bool ZoTableModel::run_entry(const char *name) { return program_state == 0 && has_entry(name); }
