/*
 * Writes instruction cells straight into a program, so a test can run exact sequences without any
 * source text. Each emitting call opens a Scope that points the engine at this program, its
 * compile state and its symbol list for that call alone. Control structures reserve zero cells
 * after their opcode and fill them with positions once the parts are emitted. A function is laid
 * out by begin, the calls for its body and end, in that order, and run then executes it. Symbols
 * are freed with the Assembler, so their pointers must not outlive it.
 */
#pragma once
// Builds engine programs cell by cell, as the compiler would lay them out.
#include "script/engine/ZoDeclare.h"
#include "script/engine/ZoMachine.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace zotest {

using namespace zoproc;

struct Assembler {
  Program program;
  Symtab *symbols = nullptr;
  CompileState compile;

  Assembler() {
    EngineGuard guard;
    startProgram(&program);
    // Takes the first cell, so no function can start at position 0.
    emit(OP_STOP);
  }
  ~Assembler() { freeList(&symbols); }
  // A copy would free the same symbol list a second time.
  Assembler(const Assembler &) = delete;

  // Opens the engine on this program for emitting until the scope ends.
  struct Scope {
    // As a member it is built before the constructor body changes the engine, and it goes when the
    // scope ends.
    EngineGuard guard;
    explicit Scope(Assembler &a) {
      engine.program = &a.program;
      engine.compile = &a.compile;
      // The head is copied afresh because install moves it through the symbols field between
      // scopes.
      a.compile.symbols = a.symbols;
    }
  };

  std::uint32_t op(std::uint32_t code) { Scope s(*this); return emit(code); }
  std::uint32_t cell(std::uint32_t value) { Scope s(*this); return emit(value); }
  std::uint32_t sym(Symtab *entry) { Scope s(*this); return emitSymbol(entry); }
  std::uint32_t here() const { return program.used; }
  // Positions are cell indexes from the start of the program, not distances from the instruction.
  void patch(std::uint32_t at, std::uint32_t value) { program.cells[at] = value; }

  Symtab *number(double v, int type = IT_REALLIT) {
    Symtab *s = install("", TK_CONST, v, &symbols);
    s->type = static_cast<std::int16_t>(type);
    return s;
  }
  Symtab *text(const std::string &t) { return installString("", t.data(), static_cast<std::uint32_t>(t.size()), &symbols); }
  Symtab *variable(const char *name, int type, int storage = SC_ORDINARY) {
    // Installed before the Scope opens, so the head that the scope copies already includes this
    // entry.
    Symtab *s = install(name, TK_UNDEF, 0, &symbols);
    Scope scope(*this);
    declareVariable(s, TypeSpec{storage, type});
    return s;
  }
  void pushNumber(double v, int type = IT_REALLIT) { op(op_push_var), sym(number(v, type)); }
  void pushText(const std::string &t) { op(op_push_var), sym(text(t)); }
  void push(Symtab *s) { op(op_push_var), sym(s); }

  // A function with parameters and locals (types), body started with op_enter.
  Symtab *begin(const char *name, int type, std::initializer_list<int> params = {},
                std::initializer_list<int> locals = {}) {
    Symtab *f = install(name, type == IT_VOID ? TK_PROCEDURE : TK_FUNCTION, 0, &symbols);
    f->type = static_cast<std::int16_t>(type);
    {
      Scope scope(*this);
      // Parameters and locals share one numbering from 1 for op_push_arg: with one parameter and
      // two locals, the locals are cells 2 and 3.
      compile.decl = DeclState::Params;
      for (int t : params) {
        SymLocal *l = addLocal(f, "p");
        l->token = TK_PARAM;
        l->type = static_cast<std::int16_t>(t);
      }
      compile.decl = DeclState::Body;
      for (int t : locals) {
        SymLocal *l = addLocal(f, "l");
        l->token = TK_LOCAL;
        l->type = static_cast<std::int16_t>(t);
      }
      compile.decl = DeclState::TopLevel;
    }
    op(OP_STOP);
    f->position = here();
    op(op_enter), sym(f);
    return f;
  }
  void end(Symtab *f) {
    op(f->token == TK_FUNCTION ? op_return_value : op_return);
    if (f->token == TK_FUNCTION) {
      // A body that falls off its end returns without a value.
      op(op_return);
    }
    op(OP_STOP);
  }

  // while (cond) body: cond and body are emitted by the callbacks.
  template <typename C, typename B>
  void loopWhile(C cond, B body) {
    // Cell at+1 gets the body's position and at+2 the position after the loop; the condition
    // follows directly at at+3.
    const std::uint32_t at = op(op_while);
    cell(0), cell(0);
    cond();
    op(OP_STOP);
    patch(at + 1, here());
    body();
    op(OP_STOP);
    patch(at + 2, here());
  }
  template <typename C, typename T, typename E>
  void ifElse(C cond, T then, E otherwise, bool withElse = true) {
    // The three cells are then, else and the position after; without an else the second stays 0.
    const std::uint32_t at = op(op_if);
    cell(0), cell(0), cell(0);
    cond();
    op(OP_STOP);
    patch(at + 1, here());
    then();
    op(OP_STOP);
    if (withElse) {
      patch(at + 2, here());
      otherwise();
      op(OP_STOP);
    }
    patch(at + 3, here());
  }
  template <typename I, typename C, typename S, typename B>
  void loopFor(I init, C cond, S step, B body) {
    // The five cells are init, condition, step, body and the position after the loop.
    const std::uint32_t at = op(op_for);
    for (int i = 0; i < 5; ++i) cell(0);
    patch(at + 1, here());
    init();
    op(OP_STOP);
    patch(at + 2, here());
    cond();
    op(OP_STOP);
    patch(at + 3, here());
    step();
    op(OP_STOP);
    patch(at + 4, here());
    body();
    op(OP_STOP);
    patch(at + 5, here());
  }

  Datum *run(Symtab *f, std::vector<Datum> args = {}, ZoSlotNotifier *notifier = nullptr) {
    resetLastError();
    return runFunction(&program, f, static_cast<int>(args.size()), args.data(), notifier);
  }
};

inline double numberOf(const Datum *d) { return *static_cast<const double *>(d->value); }
inline std::string textOf(const Datum *d) { return std::string(*static_cast<char *const *>(d->value), *d->length); }

// The argument refers to the caller's variable, which must stay alive during the run.
inline Datum numberArg(double &v) { return Datum{IT_NUMBER, DF_REFERENCE, 0, 0, &v, nullptr}; }
inline Datum textArg(char *&s) { return Datum{IT_STRING, DF_REFERENCE, 0, 0, &s, nullptr}; }

}  // namespace zotest
