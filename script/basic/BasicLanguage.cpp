/*
 * Turns BASIC text into a program with symbols and runs one named Function or Sub of it for the
 * host. Builtins go into the symbol list current_, which compilation extends and a run searches
 * for the name to call, so a parse must come before a run. A run checks the host's arguments,
 * copies them onto the engine's stack, enters the code and moves a Function's result to the result
 * cell. Registers and instance number are process-wide, so parsing and running restore them at the
 * end.
 */
#include "script/basic/BasicLanguage.h"

#include "script/basic/ZoBasicGrammar.h"
#include "script/engine/ZoBuiltins.h"
#include "script/engine/ZoCompileDriver.h"
#include "script/engine/ZoCells.h"
#include "script/ole/ZoOleBridge.h"
#include "wrapper/NxMessage.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ZO_SCRIPT_NS {

namespace {

int instances = 0;

// The argument check of a call, with the argument's type first.
int argumentCheck(int argType, int paramType) {
  const bool number = argType == IT_NUMBER || argType == IT_INTLIT || argType == IT_REALLIT;
  switch (paramType) {
    case IT_NUMBER: return number || argType == IT_OLE_TEMP ? 0 : 23;
    case IT_STRING: return argType == IT_STRING || argType == IT_STRLIT ? 0 : 23;
    case IT_CHAR: return argType == IT_CHAR || argType == IT_INTLIT ? 0 : 23;
    case IT_BOOLEAN: return argType == IT_BOOLEAN ? 0 : 23;
    case IT_DICTIONARY: return argType == IT_DICTIONARY ? 0 : 23;
    case IT_OBJECT: return argType == IT_OBJECT ? 0 : 23;
    default: return 24;
  }
}

bool knownArgType(int t, bool member) {
  return t == IT_CHAR || t == IT_BOOLEAN || t == IT_NUMBER || t == IT_DICTIONARY || t == IT_STRING ||
         (member && t == IT_OBJECT);
}

}  // namespace

bool compileBasic(const char *text, std::size_t length, Program *program, Symtab **symbols, std::string &errors,
                  std::vector<int> *numbers) {
  return compileWith(program, symbols, errors, numbers, [text, length] {
    BasicLexer lexer(text, length);
    grammar::begin(&lexer);
    BasicParser parser{&lexer};
    // A nonzero return means the parser stopped early; it is entered again where the lexer stands,
    // so the rest of the text is parsed too. A pass that consumed nothing ends the loop, which
    // would otherwise spin at one position.
    for (;;) {
      const std::size_t before = lexer.position();
      parser.reported = reportedCount();
      if (basicParse(&parser) == 0 || lexer.atEnd() || lexer.position() == before) break;
      parser.exhausted = false;
    }
  });
}

BasicLanguage::BasicLanguage() {
  if (instances++ == 0) basicStartUp();
}

BasicLanguage::~BasicLanguage() {
  // The instance's program goes first, while the shared keyword list still stands. Its files close
  // after this body, when files_ is destroyed.
  releaseCompiled();
  if (--instances == 0) basicRelease();
}

void BasicLanguage::_registerBltin() { registerBasicBuiltins(this, &current_); }

// A macro because va_start must stand in the variadic function itself, and a refusal returns 0
// from there. IT_NUMBER, IT_STRING, 100 leaves count at 2; an unknown type or an eleventh one sets
// it to -1, so that va_end still runs before the refusal.
#define ZO_READ_TYPES(MEMBER)                                                   \
  switch (resultType) {                                                         \
    case IT_VOID:                                                               \
    case IT_CHAR:                                                               \
    case IT_BOOLEAN:                                                            \
    case IT_NUMBER:                                                             \
    case IT_DICTIONARY:                                                         \
    case IT_STRING:                                                             \
    case IT_OBJECT: break;                                                      \
    default: return 0;                                                          \
  }                                                                             \
  int types[10];                                                                \
  int count = 0;                                                                \
  va_list ap;                                                                   \
  va_start(ap, resultType);                                                     \
  for (int i = 0;; ++i) {                                                       \
    const int t = va_arg(ap, int);                                              \
    if (i == 0 && t == 1) break;                                                \
    if (t == 100) break;                                                        \
    if (!knownArgType(t, MEMBER) || count == 10) {                              \
      count = -1;                                                               \
      break;                                                                    \
    }                                                                           \
    types[count++] = t;                                                         \
  }                                                                             \
  va_end(ap);                                                                   \
  if (count < 0) return 0;

char BasicLanguage::_regBltin(const char *name, void *function, int resultType, ...) {
  ZO_READ_TYPES(false)
  installBuiltin(&current_, name, function, nullptr, resultType, types, count);
  return 1;
}

char BasicLanguage::_regBltinMember(const char *name, void *function, int resultType, ...) {
  ZO_READ_TYPES(true)
  installBuiltin(&current_, name, function, this, resultType, types, count);
  return 1;
}

#undef ZO_READ_TYPES

bool BasicLanguage::compileText(const char *text, Program *program, std::string &errors) {
  return compileBasic(text, std::strlen(text), program, &current_, errors, &errorNumbers_);
}

namespace {

// A run or compilation started from inside another (a host builtin that
// runs a second interpreter) leaves the outer one's instance, OLE registers
// and scope stack as they were.
class NestedState {
 public:
  NestedState() : instance_(instanceText()), registers_(basicRegisters()) {
    basicRegisters().scopeCount = 0;  // the outer scopes stay the outer's
  }
  ~NestedState() {
    // The inner run's scopes are emptied while the count is still its own; once the registers are
    // put back, the same call would empty the outer run's scopes.
    resetScopes();
    basicRegisters() = registers_;
    setInstance(std::atoi(instance_.c_str()));
  }
  NestedState(const NestedState &) = delete;
  NestedState &operator=(const NestedState &) = delete;

 private:
  std::string instance_;
  BasicRegisters registers_;
};

int runDepth = 0;

}  // namespace

int BasicLanguage::_parse(const char *text, char **errors, void *, int instance) {
  NestedState keep;
  if (text) setInstance(instance);
  return parseText(text, errors);
}

// Null stands for a refused call, an aborted run and also a finished Sub, which has no result.
// keep is declared first and so restores last, after the file table and the engine guard are
// undone.
Datum *BasicLanguage::_run(int instance, const char *name, int argc, Datum *args) {
  NestedState keep;
  struct Depth {
    Depth() { ++runDepth; }
    ~Depth() { --runDepth; }
  } depth;
  setInstance(instance);
  if (!name || !program_) return nullptr;
  Symtab *f = lookup(current_, name);
  if (!f || (f->token != TK_FUNCTION && f->token != TK_PROCEDURE) || f->position == 0) return nullptr;
  if (argc != countParams(f->locals) || (argc && !args)) return nullptr;
  int i = 0;
  // Locals that are not parameters share this list and are skipped, so i moves on parameters
  // alone. A string given for a number leaves 23 as the sole error number.
  for (SymLocal *l = f->locals; l && i < argc; l = l->next) {
    if (l->token != TK_PARAM) continue;
    if (const int refused = argumentCheck(args[i++].type, l->type)) {
      errorNumbers_.assign(1, refused);
      return nullptr;
    }
  }
  EngineGuard guard;
  basicfiles::UseTable files(&files_);
  Datum *result = nullptr;
  startRun();
  engine.program = program_.get();
  engine.notifier = notifier_;
  engine.ended = false;
  BasicRegisters &r = basicRegisters();
  r.oleErrorVariable = lookup(current_, "OleRunTimeErrorMessage");
  // The OLE target of an earlier run may name symbols freed since.
  r.oleTarget = nullptr;
  r.capture = true;
  resetScopes();
  try {
    // Copies of the arguments: the host's cells may live anywhere.
    for (int k = 0; k < argc; ++k) {
      Datum *d = newCell();  // a full stack ends the run with its error
      *d = args[k];
      // Until copyInPlace has run, the value pointer is still the host's, so the cell must not
      // count as its owner.
      d->flag = DF_REFERENCE;
      if (d->type == IT_STRING) d->length = nullptr;  // counted from the text
      copyInPlace(d, DF_REFERENCE);
    }
    // A new trace for each outer run; a nested run keeps the outer's.
    if (runDepth == 1) ole_execute_statement("", nullptr, OLE_MODE_RUN_START, nullptr);
    basicCall(f, 0);
    engine.ended = engine.returning = false;
    if (f->token == TK_FUNCTION) {
      Datum *top = engine.sp - 1;
      // A result that owns its store is moved, not copied: the store's pointer is cleared after
      // setResult, so the characters have one owner when the cell is dropped.
      const bool own = ownsStore(top);
      setResult(*top, own ? storeOf(top) : nullptr);
      if (own) storeOf(top)->str = nullptr;  // the result cell owns it now
      --engine.sp;
      result = resultCell();
    }
  } catch (const ScriptAbort &) {
    result = nullptr;
  }
  resetScopes();
  r.oleErrorVariable = nullptr;
  endRun();
  return result;
}

// Flags 36 split into 4 and 32: kButtons[4] is 3, the bits for Yes and No, and 32 goes on as the
// icon. The box answers with one such bit, so 1 becomes 6, Yes. An icon part such as 80 is
// replaced by 0.
int basicMessageBox(const char *prompt, int flags, const char *title) {
  static constexpr int kButtons[16] = {8, 12, 0, 7, 3, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const int icon = flags & 240;
  const unsigned style = icon == 16 || icon == 32 || icon == 48 || icon == 64 ? static_cast<unsigned>(icon) : 0u;
  NxMessage box;
  switch (box.Message(prompt, title, kButtons[flags & 15], style)) {
    case 1: return 6;
    case 2: return 7;
    case 4: return 2;
    case 16: return 4;
    default: return 1;
  }
}

}  // namespace ZO_SCRIPT_NS
