#pragma once
// What the BASIC variant adds to the engine: its value types, the symbol
// kinds beyond the shared ones, and its own instructions.
#include "script/engine/ZoMachine.h"

#include <cstdint>

namespace ZO_SCRIPT_NS {

constexpr std::int16_t IT_OLE_OBJECT = 102;  // an automation object, known by name
constexpr std::int16_t IT_OLE_TEMP = 335;    // the compiler's automation temporaries

// Symbol kinds of BASIC names that the procedure language does not have.
enum BasicSymToken : std::int16_t {
  TK_VAR_OLE = 340,     // automation object variable (and "Nothing")
  TK_OLE_TEMP = 335,    // "Var$<n>" and "Set$_"
  TK_USER_TYPE = 402,   // a type name of the user type list
  TK_KEYWORD = 403,     // a keyword; its grammar token is kept in slot
};

static_assert(TK_OLE_TEMP == 335, "the engine's cells mark automation temporaries by this token");

enum BasicOp : std::uint32_t {
  opb_int_div = OP_VARIANT_FIRST,
  opb_xor,
  opb_str_length,
  opb_lbound,
  opb_lbound_dim,
  opb_ubound,
  opb_ubound_dim,
  opb_msgbox,
  opb_msgbox_assign,
  opb_msgbox_assign_slot,
  opb_freefile,
  opb_freefile_slot,
  opb_open_read,
  opb_open_rw,
  opb_open_write,
  opb_close,
  opb_write_file,
  opb_print_file,
  opb_input_file,
  opb_copy_arg_marked,
  opb_if,
  opb_elseif,
  opb_else_mark,
  opb_select,
  opb_case,
  opb_while,
  opb_until,
  opb_for,
  opb_set_result,
  opb_end_function,
  opb_end_sub,
  opb_leave_ole_scope,
  opb_call,
  opb_enter,
  opb_ole_set,
  opb_ole_expr,
  opb_nop,
  opb_for_prelude,
  OPB_END
};

// The operand of an Input target that is not a slot variable.
constexpr std::uint32_t kNoOwner = 0xffffffffu;

// The instance number of the last parse or run, as decimal text.
const char *instanceText();
void setInstance(int instance);

// Engine registers of BASIC that outlive one instruction.
struct BasicRegisters {
  bool capture = false;         // the next OLE temporary pushed becomes the target
  Symtab *oleTarget = nullptr;  // the current OLE target variable
  Symtab *oleErrorVariable = nullptr;  // "OleRunTimeErrorMessage" of the program running
  int resultsSet = 0;           // function results set and not yet consumed
  const char *scopes[101] = {};  // OLE scope entries of running Subs and Functions
  int scopeCount = 0;
};
BasicRegisters &basicRegisters();
// Empties the OLE scope stack (a run starts).
void resetScopes();

// Runs a Function or Sub as the call instruction does (the arguments are on
// the stack); a Function's result is pushed.
void basicCall(Symtab *function, std::uint32_t returnPc);

// The file numbers of scripts (1..255): each interpreter instance has its
// own, never the process's descriptors; a run uses those of the instance
// that runs it, and they are closed when the instance ends.
namespace basicfiles {
constexpr int kFirst = 1;
constexpr int kLast = 255;
struct FileTable {
  int fds[kLast + 1] = {};  // descriptor + 1; 0 is free
  FileTable() = default;
  ~FileTable();
  FileTable(const FileTable &) = delete;
  FileTable &operator=(const FileTable &) = delete;
};
// The table of the run in progress (a table of no instance outside runs).
FileTable *&current();
// Makes an instance's table the current one for the life of the scope.
class UseTable {
 public:
  explicit UseTable(FileTable *t) : saved_(current()) { current() = t; }
  ~UseTable() { current() = saved_; }
  UseTable(const UseTable &) = delete;
  UseTable &operator=(const UseTable &) = delete;

 private:
  FileTable *saved_;
};
// The descriptor behind a script number, or -1.
int descriptor(int number);
// Lowest free number, -1 when all are in use.
int freeNumber();
void closeAll(FileTable *table);
}  // namespace basicfiles

// The message box of the MsgBox statement and function: flags are the
// button part (low 4 bits) and the icon part (bits 4 to 7); the answer is
// 1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No.
int basicMessageBox(const char *prompt, int flags, const char *title);

}  // namespace ZO_SCRIPT_NS
