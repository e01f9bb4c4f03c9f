#pragma once
// The other style's template language: the statement tree a template parses
// into, its variables, the free form that runs it over the veks, and the
// template's own formatter.
#include "tools/docgen/ZoDocForm.h"

#include <cstddef>
#include <string>

class ZoDocOutput;
class ZoDocData;
class ZoDocEnv;

struct FreeContext;

struct FreeVariable {
  FreeVariable *prev = nullptr, *next = nullptr;
  std::string name;
  int type = -1;  // 0 string, 1 int, 2 bool, 3 section, 4 list; -1 a name no row has
  int id = -1;
  FreeContext *context = nullptr;
};

struct FreeContext {
  ZoDocEnv *settings = nullptr;
  ZoDocData *data = nullptr;
  int vekCount = 0;
  int eraYear = 0, year = 0, month = 0, day = 0, weekday = 0, hour = 0, minute = 0, second = 0;
  char eraName[24] = {};
  int styleKind = 0;
};

struct FreeText {
  std::string text;
  int width = 0;
  int kind = 0;  // 0 plain, 1 string conversion, 2 integer conversion, 3 "%%" only
};

struct FreeCondition {
  int op = 1;  // 1 plain, 8 list, 2 == 3 != 4 < 5 > 6 <= 7 >=
  FreeVariable *variable = nullptr;
  int valueType = 0;  // 0 string, 1 number, 2 boolean
  std::string stringValue;
  int numberValue = 0;
  unsigned char booleanValue = 0;
};

struct FreeChoice {
  FreeChoice *prev = nullptr, *next = nullptr;
  std::string text;
  int low = 0, high = 0;
  int lowGiven = 0, highGiven = 0;
};

struct FreeStatement {
  FreeStatement *prev = nullptr, *next = nullptr;
  FreeCondition *condition = nullptr;
  FreeStatement *body = nullptr;
  FreeChoice *choices = nullptr;
  bool ownsChoices = false;
  FreeText *text = nullptr;
};

// The statement list from first on and everything it owns.
void FreeStatements(FreeStatement *first);
void FreeChoices(FreeChoice *first);

// The variable records of one document, in table order; FreeVariables frees
// them (and the lexer's records of unknown names appended behind them).
FreeVariable *BuildFreeVariables(FreeContext *context);
void FreeVariables(FreeVariable *first);
FreeVariable *FindFreeVariable(FreeVariable *list, const char *name);
bool FreeCheck(const FreeVariable *v, int vek);
int FreeIntValue(const FreeVariable *v, int vek, int i, int j);
bool FreeBoolValue(const FreeVariable *v, int vek, int i);
// May be null; valid until the next value is asked for.
const char *FreeStringValue(const FreeVariable *v, int vek, int i, int j);
// Drops the text the last escaping getter made.
void FreeEscapeBufferRelease();

// Where a parse writes its error lines and a run its texts.
class FreeSink {
 public:
  virtual ~FreeSink() = default;
  // Raw text, no line end added (mode 1 for error lines, 2 for texts).
  virtual bool Write(const char *text, int mode) = 0;
  // A text holding line feeds, one document line each.
  virtual bool WriteLines(const char *text) = 0;
};

// Parses a template's text (line ends already LF) into the list behind root;
// error lines go to sink. Returns the error count.
int ParseFreeTemplate(const char *text, std::size_t size, FreeStatement *root, FreeVariable *variables,
                      FreeSink *sink);

// Runs the statements for vek n; 157, or 107 after a failed write.
int RunFreeTemplate(FreeStatement *root, int vek, FreeSink *sink);

// A template name that names a file of the format folder: no separator,
// drive or parent step.
bool FreeStyleNameValid(const char *name);

// The other style's form.
class ZoDocFormFree : public ZoDocForm, private FreeSink {
 public:
  ZoDocFormFree(ZoDocOutput *output, ZoDocData *data, ZoDocEnv *settings);
  ~ZoDocFormFree() override;
  int EndBlock(int) override { return 0; }

  // 0 loaded; 1 no template file; 2 no DocFormatPath; 3 no other style;
  // 4 the template has errors.
  int LoadFormat(int vekCount);
  // 157 or 107.
  int WriteVek(int n) override;

 private:
  bool Write(const char *text, int mode) override;
  bool WriteLines(const char *text) override;

  ZoDocOutput *output_;
  ZoDocData *data_;
  ZoDocEnv *settings_;
  FreeVariable *variables_ = nullptr;
  FreeContext *context_ = nullptr;
  FreeStatement *root_ = nullptr;
  int errors_ = 0;
  int currentVek_ = 0;
};

// The other style's pass of the driver: the message id of its result.
int RunFreeForm(ZoDocOutput *out, ZoDocData *info, ZoDocEnv *env, int count);
