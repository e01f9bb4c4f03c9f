#pragma once
// The OLE automation bridge as the BASIC compiler and engine call it: the
// object names scripts declare with the automation objects they hold, the
// check and rewriting of object statement lines, the rewriting of one
// statement into a template, and its execution on the automation layer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A status record: code 0 on success, else an error code with the text it
// refers to (or null) and, for a failed automation call, the symbolic name
// of its result code.
struct OleStatus {
  int code = 0;
  const char *text = nullptr;
  const char *scode = nullptr;
};

// The status code of a run-time failure whose text the caller shows.
constexpr int kOleRunFailure = 146;

// The value types of automation results that the BASIC engine reads.
enum OleValueType : std::uint16_t {
  OLE_VT_EMPTY = 0,
  OLE_VT_I2 = 2,
  OLE_VT_I4 = 3,
  OLE_VT_R4 = 4,
  OLE_VT_R8 = 5,
  OLE_VT_BSTR = 8,
  OLE_VT_DISPATCH = 9,
  OLE_VT_BOOL = 11,
  OLE_VT_ARRAY = 8192,  // a bit: its element type is in the low bits
};

// An automation value: its type and, by type, the number, the truth value
// (-1 true), the wide text, or an array's bounds per dimension. An object
// result has been handed to "Set$_" when it is taken.
struct OleValue {
  std::uint16_t vt = OLE_VT_EMPTY;
  double number = 0;
  std::int16_t boolean = 0;
  std::u16string text;
  std::vector<std::pair<std::int32_t, std::int32_t>> bounds;
};

// What a rewrite (mode 2) gives back: the normalised text, in which each
// value the statement needs is a 0x7f byte (a value statement begins with
// the one of its target and "="), the texts of those values, each followed
// by a blank, and their count.
struct OleRewrite {
  std::string templateText;
  std::string names;
  int count = 0;
};

enum OleMode {
  OLE_MODE_REGISTER = 0,
  OLE_MODE_RELEASE = 1,
  OLE_MODE_REWRITE = 2,
  OLE_MODE_EXECUTE = 3,
  OLE_MODE_CHECK = 4,
  OLE_MODE_RUN_START = 5,
};

// The longest text the preprocessor rewrites a line into; a longer one is
// refused (result 10) rather than grown without end.
constexpr std::size_t kOleRewriteMax = 16384;

// Opens the driver; the trace goes to the file named (null: "ZVEK-OLE.TRC"
// in the current directory). A trace that cannot be written costs only the
// trace.
OleStatus ole_driver_open(const char *tracePath);
// Closing releases every object the table still holds.
OleStatus ole_driver_close();
// 1 when the line is an OLE statement (kept for ole_preprocess), else 0.
int ole_check_line(const char *line);
// The prefixes ("A<instance>$", "A<instance>A<procedure>$") whose objects
// the line check matches by their plain names; names stored with another
// prefix are not matched, nor a global whose plain name the procedure
// declares as a variable of another kind (isPlainLocal, may be null). Null
// for both prefixes: every name matches.
void ole_set_line_scope(const char *global, const char *scope,
                        bool (*isPlainLocal)(const char *name, std::size_t length) = nullptr);
void ole_statement_free();
// For the line ole_check_line took (the same text, with its line end): 1
// when the buffer holds its rewritten lines, 2 when it holds a single-line
// If split into block lines (each to be checked again), 10 when the line
// cannot be rewritten, 0 when it stays as it is.
int ole_preprocess(const char *line, std::string *buffer);
OleStatus ole_execute_statement(const char *text, void *state, int mode, OleRewrite *out);
// The last result; it stays stored only when it is an array.
void take_ole_result(OleValue *out);
// Where the trace file goes: "ZVEK-OLE.TRC" in the user's state directory
// ($XDG_STATE_HOME, else ~/.local/state, under "vekmosaicworks"), made
// private to the user.
std::string ole_trace_path();
