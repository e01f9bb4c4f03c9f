// Instructions laid out cell by cell, for the forms no statement compiles
// to until the OLE bridge rewrites lines: the For loop with a prelude.
#include "tests/script/basic/basic_support.h"

#include <cstring>

// Qt's keyword macro would swallow the engine's emit.
#undef emit

#include <gtest/gtest.h>

using namespace basictest;

namespace {

CatalogueEnvironment *const kCatalogue = catalogue();

struct Assembly {
  zobasic::Program program;
  Symtab *symbols = nullptr;
  Assembly() {
    EngineGuard guard;
    startProgram(&program);
  }
  ~Assembly() { freeList(&symbols); }
  struct Scope {
    EngineGuard guard;
    explicit Scope(Assembly &a) { engine.program = &a.program; }
  };
  void cells(std::initializer_list<std::uint32_t> list) {
    Scope s(*this);
    for (std::uint32_t c : list) emit(c);
  }
  void sym(Symtab *entry) {
    Scope s(*this);
    emitSymbol(entry);
  }
  std::uint32_t here() const { return program.used; }
  Symtab *number(double v) {
    Symtab *s = install("", TK_CONST, v, &symbols);
    s->type = IT_REALLIT;
    return s;
  }
  void push(Symtab *s) { cells({op_push_var}), sym(s); }
  void arg(int n) { cells({op_push_arg, static_cast<std::uint32_t>(n)}); }
  // A Number Function with Number locals.
  Symtab *function(int locals) {
    Symtab *f = install("f", TK_FUNCTION, 0, &symbols);
    f->type = IT_NUMBER;
    SymLocal **tail = &f->locals;
    for (int i = 1; i <= locals; ++i) {
      char *name = new char[2]{static_cast<char>('a' + i), 0};
      *tail = new SymLocal{name, static_cast<std::int16_t>(i), TK_LOCAL, IT_NUMBER, nullptr, nullptr};
      tail = &(*tail)->next;
    }
    return f;
  }
  double run(Symtab *f) {
    EngineGuard guard;
    startRun();
    engine.program = &program;
    double r = -1;
    try {
      basicCall(f, 0);
      r = *static_cast<double *>(engine.sp[-1].value);
    } catch (const ScriptAbort &) {
    }
    endRun();
    return r;
  }
};

// The prelude runs before the start value and again after each step, before
// the limit is tested.
TEST(Machine, ForLoopWithPrelude) {
  Assembly a;
  a.cells({OP_STOP});
  Symtab *f = a.function(3);  // 1 i, 2 s, 3 runs of the prelude
  Symtab *one = a.number(1), *three = a.number(3), *ten = a.number(10);
  f->position = a.here();
  a.cells({opb_enter}), a.sym(f);
  const std::uint32_t loop = a.here();
  a.cells({opb_for_prelude, 0, 0, 0, 0, 0, 0});
  a.arg(3), a.arg(3), a.push(one), a.cells({op_add, op_assign_number, op_pop, OP_STOP});
  a.program.cells[loop + 1] = a.here();
  a.arg(1), a.push(one), a.cells({op_assign_number, OP_STOP});
  a.program.cells[loop + 2] = a.here();
  a.push(three), a.cells({OP_STOP});
  a.program.cells[loop + 3] = a.here();
  a.cells({OP_STOP});  // no step: the body follows
  a.arg(2), a.arg(2), a.arg(1), a.cells({op_add, op_assign_number, op_pop, OP_STOP});
  a.program.cells[loop + 5] = a.here();
  a.arg(2), a.arg(3), a.push(ten), a.cells({op_mul, op_add, opb_set_result, 0, op_pop, opb_end_function});
  a.cells({OP_STOP});
  // s = 1 + 2 + 3, the prelude ran once before and three times after a step.
  EXPECT_EQ(a.run(f), 6 + 40) << "run error " << lastRunError();
}

}  // namespace
