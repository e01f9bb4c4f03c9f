#pragma once
// The OLE automation bridge as the BASIC compiler and engine call it. The
// platform has no automation objects yet, so every call that would reach an
// object answers "not available"; bookkeeping calls (names, scopes, runs)
// succeed, so scripts without objects run and scripts with objects end with
// a clear run error.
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
  OLE_MODE_RUN_START = 5,
};

OleStatus ole_driver_open(const char *tracePath);
OleStatus ole_driver_close();
// 1 when the line is an OLE statement (kept for ole_preprocess), else 0.
int ole_check_line(const char *line);
void ole_statement_free();
// 1 or 2 when the rewritten statement replaced the buffer's text, 10 when
// the line cannot be rewritten, anything else: unchanged.
int ole_preprocess(const char *line, std::string *buffer);
OleStatus ole_execute_statement(const char *text, void *state, int mode, OleRewrite *out);
// The last result; it stays stored only when it is an array.
void take_ole_result(OleValue *out);
