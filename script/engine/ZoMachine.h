#pragma once
// The stack machine: program arrays, the engine state shared by every
// interpreter instance of the process, the run loop and the run errors.
#include "script/engine/ZoDatum.h"
#include "script/engine/ZoSymtab.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ZO_SCRIPT_NS {

// Instruction codes. 0 is the stop mark; codes from OP_VARIANT_FIRST belong
// to one language variant and are performed by its variantInstruction.
enum Op : std::uint32_t {
  OP_STOP = 0,
  op_push_var,
  op_push_arg,
  op_pop,
  op_copy_arg,
  op_str_index,
  op_assign_number,
  op_assign_number_slot,
  op_assign_string,
  op_assign_string_slot,
  op_assign_dictionary,
  op_assign_dictionary_slot,
  op_assign_object,
  op_assign_object_slot,
  op_add,
  op_sub,
  op_mul,
  op_div,
  op_mod,
  op_pow,
  op_neg,
  op_concat,
  op_concat_char,
  op_num_lt,
  op_num_le,
  op_num_gt,
  op_num_ge,
  op_num_eq,
  op_num_ne,
  op_truth_eq,
  op_truth_ne,
  op_and,
  op_or,
  op_not_number,
  op_not_boolean,
  op_str_lt,
  op_str_le,
  op_str_gt,
  op_str_ge,
  op_str_eq,
  op_str_ne,
  op_obj_eq,
  op_obj_ne,
  op_to_char,
  op_to_number,
  op_to_boolean,
  op_dict_key_at,
  op_dict_get_number,
  op_dict_get_string,
  op_dict_get_boolean,
  op_dict_get_dictionary,
  op_dict_get_object,
  op_dict_get_type,
  op_dict_length,
  op_dict_put,
  op_dict_put_slot,
  op_dict_clear,
  op_dict_clear_slot,
  op_dict_remove,
  op_dict_remove_slot,
  op_to_text,
  op_update,
  op_while,
  op_for,
  op_if,
  op_break,
  op_continue,
  op_call,
  op_enter,
  op_return_value,
  op_return,
  op_call_bltin,
  OP_VARIANT_FIRST = 1000,
};

constexpr int kStackCells = 256;
constexpr int kFrames = 100;
constexpr std::uint32_t kProgramLimit = ZO_SCRIPT_PROGRAM_LIMIT;

// A compiled program: instruction and operand cells, and the symbols its
// symbol operands name (an operand is an index into refs).
struct Program {
  std::uint32_t *cells = nullptr;
  std::uint32_t used = 0;
  // Cells the program has been given, one growth step at a time; the array
  // behind them (capacity) grows by doubling, so that a long program is not
  // copied once per step.
  std::uint32_t allocated = 0;
  std::uint32_t capacity = 0;
  std::vector<Symtab *> refs;
  // What the run loop does at each position, found the first time the run
  // reaches it: the instruction itself, or one step standing for a common
  // run of instructions (a local compared, counted up or added to). Made
  // afresh whenever the program has grown since; the cells stay as they are.
  std::uint32_t *steps = nullptr;
  std::uint32_t stepsFor = 0;  // the used count the steps were made for

  Program() = default;
  ~Program();
  Program(const Program &) = delete;
  Program &operator=(const Program &) = delete;
  // Cuts the array to exactly its used length.
  void shrink();
};

// Storage behind a stack cell's value when the cell owns it: numbers and
// bytes of temporaries, copies and locals never go to the heap.
struct CellStore {
  union {
    double num;
    unsigned char byte;
    std::int32_t count;
    char *str;
    ZoDictionary *dict;
    ZoBasicObject *obj;
  };
  std::uint32_t len;
  // As wide as a cell, so a cell's store lies at a fixed distance from it.
  char pad[sizeof(Datum) - sizeof(double) - sizeof(std::uint32_t)];
};
static_assert(sizeof(CellStore) == sizeof(Datum));

struct Frame {
  Symtab *function;
  std::uint32_t continuation;
  Datum *last;  // last of the parameters and locals
  int count;
};

struct RunStacks {
  Datum stack[kStackCells];
  CellStore store[kStackCells];
  Frame frames[kFrames];
};

// Told when a script changes a slot variable.
class ZoSlotNotifier {
 public:
  virtual ~ZoSlotNotifier() = default;
  virtual void slotChanged(void *owner, int slot) = 0;
};

// Declaration state shared by the lexer and the grammar actions.
enum class DeclState { TopLevel, Params, Body };

struct CompileState {
  std::string errors;      // one line per reported error
  int line = 1;            // line of the current token
  std::string token;       // text of the current token
  DeclState decl = DeclState::TopLevel;
  Symtab *function = nullptr;
  bool localOpen = false;
  bool definitionRefused = false;  // the function being compiled was refused
  int loopDepth = 0;
  std::uint32_t nextBody = 0;
  const char *className = nullptr;
  Symtab *symbols = nullptr;  // the list being compiled into
  std::vector<std::pair<int, int>> args{{0, 0}};
  std::vector<int> numbers;  // the message number of each reported line
  // The last parameter or local added, with its function and number.
  Symtab *tailOf = nullptr;
  SymLocal *tail = nullptr;
  int tailIndex = 0;
  // The names of the list being compiled into and of the current function's
  // parameters and locals, found without walking either list.
  SymbolIndex names;
  LocalIndex locals;
};

// The one engine state of the process. Every parse and run saves it whole
// and puts it back on every exit (EngineGuard).
struct EngineState {
  RunStacks *run = nullptr;
  Datum *sp = nullptr;
  int frames = 0;  // frames in use
  std::uint32_t pc = 0;
  Program *program = nullptr;
  // The four ways a run leaves an instruction sequence lie side by side, so
  // that the run loop tests them as one word (leaving()).
  bool returning = false;
  bool breaking = false;
  bool continuing = false;
  bool ended = false;  // a Sub or Function is being left (BASIC)
  bool warningPending = false;
  // Position of the last assignment instruction run (BASIC's For loop
  // repeats it for each step).
  std::uint32_t lastAssign = 0;
  int depth = 0;  // nested parses and runs; 0 means no error return point
  ZoSlotNotifier *notifier = nullptr;
  CompileState *compile = nullptr;
};

extern EngineState engine;

inline std::uint32_t leaving(const EngineState &e) {
  static_assert(offsetof(EngineState, breaking) == offsetof(EngineState, returning) + 1 &&
                offsetof(EngineState, continuing) == offsetof(EngineState, returning) + 2 &&
                offsetof(EngineState, ended) == offsetof(EngineState, returning) + 3);
  std::uint32_t w;
  std::memcpy(&w, &e.returning, sizeof w);
  return w;
}

// The result of the last run of a function that returns a value; not part
// of the saved state, since it outlives the run that made it.
Datum *resultCell();
void setResult(const Datum &value, const CellStore *store);

// The last run error number shown (0 when none since resetLastError).
int lastRunError();
void resetLastError();

// The private exception of an abandoned parse or run.
struct ScriptAbort {
  int number;
};

// Saves the engine state and restores it on every exit.
class EngineGuard {
 public:
  EngineGuard() : saved_(engine) { ++engine.depth; }
  ~EngineGuard() { engine = saved_; }
  EngineGuard(const EngineGuard &) = delete;
  EngineGuard &operator=(const EngineGuard &) = delete;

 private:
  EngineState saved_;
};

// The growth step of program arrays (ZOPROCPSIZE, 1..16000, else 2000).
std::uint32_t programStep();
void resetProgramStep();  // read the variable again

// Shows message n and abandons the current parse or run.
[[noreturn]] void raiseRunError(int n);
void runWarning(int n, const char *name);
// Abandons the current run after the caller showed its own message.
[[noreturn]] void abandonRun(int n);
void raisePendingError();

// The longest text a run builds (64 MiB): a text doubled without end stops
// here with the text-too-long error, well before the machine's memory.
inline constexpr std::uint64_t kMaxTextLength = std::uint64_t(1) << 26;

// The most a run may add to what the process's dictionaries hold (64 MiB in
// the kernel's count): a dictionary put into itself again and again doubles
// each time, and stops here with the out-of-memory error instead of taking
// the machine's memory. Checked before a value is copied into a dictionary.
inline constexpr std::size_t kMaxRunData = std::size_t(1) << 26;
void checkRunData(std::size_t adding);

// The most a run's texts may hold together (256 MiB): many texts doubled
// each stop with the out-of-memory error. A text of kCountedText bytes or
// more is counted as it is made; only when what was made since the last
// count passes the bound are the texts alive counted (the variables the
// program names and the run stack), so that a small text costs one test and
// a big one an addition.
inline constexpr std::size_t kMaxRunTexts = std::size_t(1) << 28;
inline constexpr std::uint32_t kCountedText = 4096;
void countText(std::size_t length);

// A run that goes on is checked for the user's stop key between
// instructions: every loop round and call counts down, and only when the
// count runs out is the clock read, and the window system asked when the run
// has gone on for a while. A stop ends the run with kStoppedRunError.
inline constexpr int kStoppedRunError = 104;
extern std::uint32_t stopCountdown;
void pollUserStop();
inline void checkUserStop() {
  if (--stopCountdown == 0) pollUserStop();
}

// Program building.
void startProgram(Program *program);
std::uint32_t emit(std::uint32_t cell);
std::uint32_t emitSymbol(Symtab *entry);

// The machine operations.
void push(int type, int slot, void *value, std::uint32_t *length);
Datum pop();
void popAndFree();
void popAll();
int freeTemporary(Datum *d);

// Called before a variable's characters [old, old + len] are freed: Char
// references into them on the run stack keep the byte as a value of their
// own, so a read still sees it and an assignment through them is refused.
void detachCharReferences(const char *old, std::uint32_t len);
void execute(std::uint32_t start);

// The truth of the condition at position at when it is one comparison of
// numbers the run can make at once (a local or variable against another or
// a constant); false when the condition has to be run as written.
bool quickCondition(std::uint32_t at, bool &truth);
// Runs the sequence at body as execute does, the steps at its start in line.
void runBody(std::uint32_t body);
// A While loop whose condition compares two numbers and whose body only
// updates number locals, run round after round with its operands found
// once, from its condition on: Ended when its condition ended it (a true
// condition ends an Until loop), RoundDone when a round had to be finished
// as written (the loop goes on from its condition), NotQuick when the loop
// is of another kind and runs as written.
enum class QuickLoop { Ended, RoundDone, NotQuick };
QuickLoop quickLoop(std::uint32_t cond, std::uint32_t body, bool stopFirst, bool until);
// The storage of the number variable or local that the push at position at
// pushes, where an assignment to it would store a number as it is; null
// where the instructions have to run as written.
double *quickNumberTarget(std::uint32_t at);
// The number the sequence at position at gives when it is one push of a
// number variable or local and the stop mark.
bool quickNumber(std::uint32_t at, double &x);

// Run stacks for one run; freed with the guard's scope by the caller.
void startRun();
void endRun();

// Runs a script function of the current engine program: pushes copies of
// the arguments, executes its body and keeps a value result in the result
// cell. Returns the result cell, or null for a procedure or a failed run.
// The caller owns a guard and catches ScriptAbort.
Datum *callFunction(Symtab *function, int argc, const Datum *args);

// An instruction of the variant's own range; engine.pc is the cell after
// the instruction on entry and where the run goes on when it returns.
void variantInstruction(std::uint32_t op);
#ifdef ZO_SCRIPT_VARIANT_BASIC
// An OLE temporary pushed: it may become the current OLE target. An
// assignment whose target is an OLE temporary stores into that target.
void noteOleTemporary(Symtab *temporary, bool afterPush);
void assignOleTemporary(const Datum *value);
void oleAssignmentSeen();
#endif

// The process's keyword list (keywords, constants, global builtins, types).
Symtab *&keywordList();
// A name of the keyword list, as lookup finds it, in constant time.
Symtab *findKeyword(std::string_view name);
// Frees the keyword list and forgets its names.
void freeKeywordList();

// Runs a function of a program as the drivers do: saves the engine state,
// gives the run its own stacks and notifier, and puts everything back
// whatever happens. Null for a procedure and for a failed run.
Datum *runFunction(Program *program, Symtab *function, int argc, const Datum *args, ZoSlotNotifier *notifier);

// Compile error text: one line "line (token) : message \n".
void report(int n, const char *arg = nullptr);
void reportText(const char *text);

// Truth value: the lowest 8 bits of the truncated value are not all zero.
bool truthOf(double v);
unsigned char low8(double v);

}  // namespace ZO_SCRIPT_NS
