#pragma once
// The parsed form of one OLE statement line and the checks that read it:
// object expressions with their members and argument lists, the statement
// kinds, and the object table of declared names. Positions point into the
// statement text the caller keeps alive; end positions are inclusive.
#include "script/ole/ZoOleBridge.h"

#include "platform/automation/types.h"

#include <cstddef>
#include <string>
#include <vector>

// Argument kinds.
enum OleArgKind {
  OLE_ARG_LITERAL = 0,
  OLE_ARG_BOOLEAN = 2,
  OLE_ARG_NUMBER = 3,
  OLE_ARG_VARIABLE = 4,
  OLE_ARG_OBJECT = 5,
  OLE_ARG_EMPTY_OBJECT = 6,
  OLE_ARG_MISSING = 7,
  OLE_ARG_EXPRESSION = 8,
  OLE_ARG_BAD_LITERAL = 10,
  OLE_ARG_ILLEGAL = 11,
  OLE_ARG_EMPTY_BRACKETS = 12,
  OLE_ARG_UNCLASSIFIED = 13,
};

// Statement kinds.
enum OleKind {
  OLE_KIND_UNCLASSIFIED = 0,
  OLE_KIND_ILLEGAL = 1,
  OLE_KIND_NOT_OLE = 2,
  OLE_KIND_SET_OBJECT = 3,
  OLE_KIND_CREATE_OBJECT = 4,
  OLE_KIND_GET_OBJECT = 5,
  OLE_KIND_PERFORM_METHOD = 6,
  OLE_KIND_GET_VALUE = 7,
  OLE_KIND_SET_PROPERTY = 8,
};

struct OleArg {
  const char *start = nullptr;
  const char *end = nullptr;
  int kind = OLE_ARG_UNCLASSIFIED;
  int value = -1;  // its converted value in the statement's values, once converted
};

struct OleArgList {
  int form = 0;   // 1 bracketed, 2 unbracketed
  int arity = 0;  // 1 exactly one argument, 2 any other count
  const char *end = nullptr;  // its ")" or its last argument's end
  std::vector<OleArg> items;
};

struct OleMember {
  const char *start = nullptr;  // both null for the object's default member
  const char *end = nullptr;
  std::vector<OleArgList> lists;
};

struct OleStatementPart {
  const char *nameStart, *nameEnd;
  const char *exprStart, *exprEnd;
};

constexpr std::size_t kOleMaxMembers = 40;
constexpr std::size_t kOleMaxLists = 256;
constexpr std::size_t kOleMaxArgs = 256;
constexpr std::size_t kOleMaxParts = 2048;
constexpr std::size_t kOleTableSlots = 2048;
constexpr std::size_t kOleMaxName = 207;

struct OleStatement {
  OleStatement(const char *statement, int driverMode);
  ~OleStatement();
  OleStatement(const OleStatement &) = delete;
  OleStatement &operator=(const OleStatement &) = delete;
  std::vector<OleMember> members;
  OleArg target, class_arg, file_arg;
  int kind = OLE_KIND_UNCLASSIFIED;
  const char *expr_start = nullptr;
  const char *expr_end = nullptr;
  const char *text;
  std::vector<OleStatementPart> parts;
  int mode;
  bool objectAssign = false;  // the left side is an object expression
  // Execution: the converted argument values (each owning its string or
  // object), the unquoted texts of class and file, the value of a put, the
  // result of the last call and the objects taken on the way.
  std::vector<pf::VARIANT> values;
  std::string classText, fileText;
  pf::VARIANT putValue;
  pf::VARIANT result;
  bool resultBorrowed = false;  // result holds a table object without a reference of its own
  std::vector<pf::IDispatch *> acquired;
  pf::LCID lcid = 0;
};

// The driver's entry: text for modes 2 to 4, name for modes 0 and 1. In
// modes 2 to 4 the new record is handed over through *record.
OleStatus ole_driver(const char *text, const char *name, int mode, OleStatement **record);

// Statement checks.
OleStatus CheckSyntax(OleStatement *s);
OleStatus CheckSetObjectSyntax(OleStatement *s, const char *assign);
OleStatus CheckPerformMethodSyntax(OleStatement *s, const char *after = nullptr);
OleStatus CheckSetPropertySyntax(OleStatement *s);
OleStatus CheckObjectSyntax(OleStatement *s, const char *start, const char **end);
OleStatus GetArgumentList(OleStatement *s, int form, const char *start, const char **end, OleMember *member);
OleStatus ParseOleStatement(OleStatement *s, const char *line);
OleStatus SetType(OleStatement *s, OleArg *arg);
OleStatus CheckString(OleStatement *s, const char *start, const char *end);
OleStatus CheckValidArgs(OleStatement *s);
OleStatus CheckValidObjectChars(OleStatement *s, const char *start, const char *&end);

// The object table: slot 0 "Nothing", slot 1 "Set$_", declared names after.
// The slot of a name, compared whole or by the part after its last "$";
// -1 when absent.
int GetOleObject(const char *first, const char *last, bool byLastComponent);
// The object a slot holds (null for none or "Nothing").
pf::IDispatch *ole_slot_object(int slot);
// The slot of this exact name takes the object and its one reference,
// releasing what it held; "Nothing" refuses with 134, an unknown name 132.
OleStatus SetOleObject(const char *first, const char *last, pf::IDispatch *object);
OleStatus AddOleObject(const char *name);
OleStatus RemoveOleObjects(const char *pattern);

// Execution (modes 3): argument conversion and the automation calls.
OleStatus ConvertArgs(OleStatement *s);
OleStatus SetVariantFromArg(OleStatement *s, const OleArg *arg, pf::VARIANT *out);
OleStatus ExecuteCreateObject(OleStatement *s);
OleStatus ExecuteGetObject(OleStatement *s);
OleStatus ExecuteInvokeObject(OleStatement *s);
// Keeps the result of an executed value statement as the last result.
void ole_keep_result(OleStatement *s);
// Empties the last result (releasing what it holds).
void ole_clear_result();

// The trace: labels and the banner label of the driver.
extern const char *const kOleDriverLabel;
bool trace_open(const char *path);
void trace_close();
bool trace_create();
void trace_line(const char *label, const char *text);
// Switches the composing of entries on or off.
void trace_enable(bool on);
int trace_level();
bool trace_enabled();

// The current statement record (made by modes 2 to 4).
OleStatement *ole_current_statement();

// The English text of a status code (100 to 158), or null.
const char *ole_status_text(int code);

// The preprocessor's steps, offered for its own tests.
bool ends_with_then(const char *line);
int split_single_line_if(const char *line, std::string *buffer);
