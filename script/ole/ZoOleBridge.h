#pragma once
// The OLE automation bridge as the BASIC compiler and engine call it: the
// object names scripts declare, the check and rewriting of object statement
// lines, and the rewriting of one statement into a template. The platform
// has no automation objects yet, so executing a statement answers "not
// available"; scripts without objects run and scripts with objects end with
// a clear run error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A status record: code 0 on success, else an error code with its text.
struct OleStatus {
  int code = 0;
  const char *text = "";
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
  OLE_VT_ARRAY = 8192,
};

// An automation value: its type and, by type, the number, the truth value
// (-1 true), the wide text, or an array's bounds per dimension.
struct OleValue {
  std::uint16_t vt = OLE_VT_EMPTY;
  double number = 0;
  std::int16_t boolean = 0;
  std::u16string text;
  std::vector<std::pair<std::int32_t, std::int32_t>> bounds;
};

// What a rewrite (mode 2) gives back.
struct OleRewrite {
  std::string templateText;  // each value the statement needs is a 0x7f byte
  std::string names;         // the names of those values, blank-separated
  int count = 0;
  int steps = 0;  // 1 or more when the statement yields a value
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

OleStatus ole_driver_open(const char *tracePath);
OleStatus ole_driver_close();
// 1 when the line is an OLE statement (kept for ole_preprocess), else 0.
int ole_check_line(const char *line);
void ole_statement_free();
// For the line ole_check_line took (the same text, with its line end): 1
// when the buffer holds its rewritten lines, 2 when it holds a single-line
// If split into block lines (each to be checked again), 10 when the line
// cannot be rewritten, 0 when it stays as it is.
int ole_preprocess(const char *line, std::string *buffer);
OleStatus ole_execute_statement(const char *text, void *state, int mode, OleRewrite *out);
// The last result; it stays stored only when it is an array.
void take_ole_result(OleValue *out);
