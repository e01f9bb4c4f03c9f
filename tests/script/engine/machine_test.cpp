// Hand-assembled programs run on the engine: values, errors and the state
// a run leaves behind.
#include "kernel/model/ZoDictionary.h"
#include "tests/script/engine/assembler.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace zotest;

namespace {

// (a op b) as a Number function.
struct BinaryCase {
  // Becomes part of the generated test name, so it must be unique and hold only letters, digits
  // and underscores.
  const char *name;
  std::uint32_t op;
  double a, b;
  double expected;  // when error is 0
  // Zero when a value is expected, otherwise the number that lastRunError must give after the run
  // returned null.
  int error;
};

class Binary : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(Binary, GivesValueOrRunError) {
  const BinaryCase &c = GetParam();
  Assembler a;
  Symtab *f = a.begin("f", IT_NUMBER);
  // The left operand is pushed first: 2 then 3.5 with op_sub gives -1.5.
  a.pushNumber(c.a), a.pushNumber(c.b), a.op(c.op);
  a.end(f);
  Datum *r = a.run(f);
  if (c.error) {
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(lastRunError(), c.error);
  } else {
    ASSERT_NE(r, nullptr) << lastRunError();
    EXPECT_EQ(r->type, IT_NUMBER);
    EXPECT_DOUBLE_EQ(numberOf(r), c.expected);
  }
}

// The remainder takes the sign of the left operand, so -7 mod 3 is -1 and 7.5 mod -2 is 1.5. A
// zero divisor gives error 41 for both op_div and op_mod. A result beyond the range of a double,
// such as 1e308 * 10, is error 88 and not an infinity.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, Binary,
    ::testing::Values(BinaryCase{"add", op_add, 2, 3.5, 5.5, 0}, BinaryCase{"sub", op_sub, 2, 3.5, -1.5, 0},
                      BinaryCase{"mul", op_mul, -4, 2.5, -10, 0}, BinaryCase{"div", op_div, 7, 2, 3.5, 0},
                      BinaryCase{"mod", op_mod, -7, 3, -1, 0}, BinaryCase{"modpos", op_mod, 7.5, -2, 1.5, 0},
                      BinaryCase{"pow", op_pow, 2, 10, 1024, 0}, BinaryCase{"divzero", op_div, 1, 0, 0, 41},
                      BinaryCase{"modzero", op_mod, 1, 0, 0, 41},
                      BinaryCase{"muloverflow", op_mul, 1e308, 10, 0, 88},
                      BinaryCase{"addoverflow", op_add, 1.7e308, 1.7e308, 0, 88}),
    [](const auto &info) { return std::string(info.param.name); });

// The truth rule: the lowest 8 bits of the truncated value.
TEST(Machine, ConditionsUseTheLowEightBitsOfTheTruncatedValue) {
  // Expected 1 means the condition held and 2 that it did not. 256 and 512.5 truncate to values
  // whose low byte is 0, so they are false although not zero; 257 leaves 1 and -1 leaves 255, so
  // both are true. 0.9 truncates to 0.
  struct Case {
    double condition;
    double expected;
  } cases[] = {{256, 2}, {257, 1}, {0.9, 2}, {-1, 1}, {0, 2}, {512.5, 2}, {1e300, 2}};
  for (const Case &c : cases) {
    Assembler a;
    Symtab *f = a.begin("f", IT_NUMBER);
    Symtab *one = a.number(1), *two = a.number(2);
    a.ifElse([&] { a.pushNumber(c.condition); },
             [&] { a.push(one), a.op(op_return_value); },
             [&] { a.push(two), a.op(op_return_value); });
    // Both branches return, so the result shows which one ran and the return added here is not
    // reached.
    a.end(f);
    Datum *r = a.run(f);
    ASSERT_NE(r, nullptr) << c.condition;
    EXPECT_EQ(numberOf(r), c.expected) << c.condition;
  }
}

TEST(Machine, ComparisonsAndLogicGiveBooleans) {
  // The truth forms compare operands as conditions: 256 equals 0 because both have a zero low
  // byte, while 257 differs from 0. By the same rule 1 and 256 is false, and 0 or -1 is true.
  struct Case {
    std::uint32_t op;
    double a, b;
    int expected;
  } cases[] = {{op_num_lt, 1, 2, 1},   {op_num_le, 2, 2, 1},     {op_num_gt, 1, 2, 0},  {op_num_ge, 2, 3, 0},
               {op_num_eq, 2, 2, 1},   {op_num_ne, 2, 2, 0},     {op_truth_eq, 256, 0, 1},
               {op_truth_ne, 257, 0, 1}, {op_and, 1, 256, 0},    {op_or, 0, -1, 1}};
  for (const Case &c : cases) {
    Assembler a;
    Symtab *f = a.begin("f", IT_BOOLEAN);
    a.pushNumber(c.a), a.pushNumber(c.b), a.op(c.op);
    a.end(f);
    Datum *r = a.run(f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, IT_BOOLEAN);
    // A Boolean result occupies one byte, so it is read as an unsigned char and not through
    // numberOf.
    EXPECT_EQ(*static_cast<unsigned char *>(r->value), c.expected) << c.op << " " << c.a << " " << c.b;
  }
}

// A logical and evaluates its right operand even when the left is false.
TEST(Machine, LogicalAndEvaluatesBothSides) {
  Assembler a;
  Symtab *n = a.variable("n", IT_NUMBER);
  Symtab *f = a.begin("f", IT_NUMBER);
  a.pushNumber(0);
  // The right operand is an assignment of 5 to n. The result of op_and is popped, so the 5
  // returned below can only come from this side having run although the left is 0.
  a.push(n), a.pushNumber(5), a.op(op_assign_number);
  a.op(op_and), a.op(op_pop);
  a.push(n), a.end(f);
  Datum *r = a.run(f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(numberOf(r), 5);
}

TEST(Machine, StringsConcatenateIndexAndCompare) {
  {
    Assembler a;
    Symtab *f = a.begin("f", IT_STRING);
    a.pushText("ab"), a.pushText("cd"), a.op(op_concat);
    a.end(f);
    Datum *r = a.run(f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(textOf(r), "abcd");
  }
  // The list has a single entry, number, called with IT_INTLIT. 99 is the character code of c,
  // which op_concat_char appends to the text as one character.
  for (Symtab *(Assembler::*make)(double, int) : {&Assembler::number}) {
    Assembler a;
    Symtab *f = a.begin("f", IT_STRING);
    a.pushText("ab"), a.op(op_push_var), a.sym((a.*make)(99, IT_INTLIT)), a.op(op_concat_char);
    a.end(f);
    Datum *r = a.run(f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(textOf(r), "abc");
  }
  // Valid indexes run from 0 to the length inclusive: for "xyz", 3 reads the terminating 0, while
  // 4 and -1 give error 90. A fraction is cut off, so 1.7 reads index 1, which is y.
  struct Index {
    double at;
    int expected;  // -1: error 90
  } indexes[] = {{0, 'x'}, {2, 'z'}, {3, 0}, {4, -1}, {-1, -1}, {1.7, 'y'}};
  for (const Index &c : indexes) {
    Assembler a;
    Symtab *s = a.variable("s", IT_STRING);
    a.compile.symbols = a.symbols;
    *static_cast<char **>(s->value) = (delete[] *static_cast<char **>(s->value), new char[4]{'x', 'y', 'z', 0});
    // The entry keeps its length apart from the text, so replacing the text by hand means setting
    // both.
    s->length = 3;
    Symtab *f = a.begin("f", IT_NUMBER);
    // The index gives a character, which op_to_number turns into the Number that f returns.
    a.push(s), a.pushNumber(c.at), a.op(op_str_index), a.op(op_to_number);
    a.end(f);
    Datum *r = a.run(f);
    if (c.expected < 0) {
      EXPECT_EQ(r, nullptr);
      EXPECT_EQ(lastRunError(), 90) << c.at;
    } else {
      ASSERT_NE(r, nullptr) << c.at;
      EXPECT_EQ(numberOf(r), c.expected) << c.at;
    }
  }
  // A prefix sorts before the longer text, so "ab" is less than "abc". Bytes compare as unsigned
  // values: 0xff sorts after a, which a signed comparison would reverse.
  struct Compare {
    std::uint32_t op;
    const char *a, *b;
    int expected;
  } compares[] = {{op_str_lt, "ab", "abc", 1}, {op_str_gt, "b", "abc", 1}, {op_str_eq, "ab", "ab", 1},
                  {op_str_ne, "ab", "ab", 0},  {op_str_le, "\xff", "a", 0}, {op_str_ge, "", "", 1}};
  for (const Compare &c : compares) {
    Assembler a;
    Symtab *f = a.begin("f", IT_BOOLEAN);
    a.pushText(c.a), a.pushText(c.b), a.op(c.op);
    a.end(f);
    Datum *r = a.run(f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(*static_cast<unsigned char *>(r->value), c.expected) << c.a << " " << c.b;
  }
}

// An index into a string variable is a reference: assigning to it changes the string.
TEST(Machine, AssignmentsStoreAndGiveTheirValue) {
  Assembler a;
  Symtab *s = a.variable("s", IT_STRING);
  Symtab *c = a.variable("c", IT_CHAR);
  Symtab *b = a.variable("b", IT_BOOLEAN);
  Symtab *f = a.begin("f", IT_NUMBER);
  // Every assignment leaves its value on the stack, so each statement ends with op_pop to keep the
  // values from piling up.
  a.push(s), a.pushText("abc"), a.op(op_assign_string), a.op(op_pop);
  // Source and target are the same storage here; the text has to survive its own replacement, or
  // the indexed store below would not find "abc".
  a.push(s), a.push(s), a.op(op_assign_string), a.op(op_pop);  // to itself
  // 66 is the code of B, so index 1 turns "abc" into "aBc" in the variable itself.
  a.push(s), a.pushNumber(1), a.op(op_str_index), a.pushNumber(66), a.op(op_assign_number), a.op(op_pop);
  a.push(c), a.pushNumber(300), a.op(op_assign_number), a.op(op_pop);
  // Only the low byte is kept, and for 512 that is 0, so the Boolean ends up false.
  a.push(b), a.pushNumber(512), a.op(op_assign_number), a.op(op_pop);
  // Not popped: the value of this last assignment becomes the function's result, 7.
  a.push(c), a.pushNumber(7), a.op(op_assign_number);  // the value of the assignment
  a.end(f);
  Datum *r = a.run(f);
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(numberOf(r), 7);
  EXPECT_STREQ(*static_cast<char **>(s->value), "aBc");
  EXPECT_EQ(s->length, 3u);
  EXPECT_EQ(*static_cast<unsigned char *>(b->value), 0);
}

TEST(Machine, AssignmentErrors) {
  // Each body emits instructions that end in one run error. In the first, the target is the sum 1
  // + 2, a temporary that cannot be assigned to, hence 58. Error 76 marks a missing operand:
  // op_and finds one value where it needs two, and op_pop finds none. Argument 1 of a procedure
  // without parameters gives 48.
  struct Case {
    std::function<void(Assembler &)> body;
    int error;
  } cases[] = {
      {[](Assembler &a) { a.pushNumber(1), a.pushNumber(2), a.op(op_add), a.pushNumber(3), a.op(op_assign_number); }, 58},
      {[](Assembler &a) { a.push(a.variable("n", IT_NUMBER)), a.pushText("x"), a.op(op_assign_number); }, 35},
      {[](Assembler &a) { a.push(a.variable("t", IT_STRING)), a.pushNumber(1), a.op(op_assign_number); }, 36},
      {[](Assembler &a) { a.push(a.variable("t", IT_STRING)), a.pushNumber(1), a.op(op_assign_string); }, 35},
      {[](Assembler &a) { a.push(a.variable("d", IT_DICTIONARY)), a.pushNumber(1), a.op(op_assign_dictionary); }, 35},
      {[](Assembler &a) { a.pushText("x"), a.pushNumber(1), a.op(op_add); }, 38},
      {[](Assembler &a) { a.pushNumber(1), a.pushText("x"), a.op(op_concat); }, 37},
      {[](Assembler &a) { a.pushText("x"), a.pushText("x"), a.op(op_concat_char); }, 39},
      {[](Assembler &a) { a.pushText("x"), a.op(op_and); }, 76},
      {[](Assembler &a) { a.pushText("x"), a.pushNumber(1), a.op(op_or); }, 40},
      {[](Assembler &a) { a.pushNumber(1), a.pushText("x"), a.op(op_str_eq); }, 37},
      {[](Assembler &a) { a.pushNumber(1), a.pushNumber(1), a.op(op_obj_eq); }, 96},
      {[](Assembler &a) { a.pushNumber(1), a.pushText("k"), a.op(op_dict_get_number); }, 49},
      {[](Assembler &a) { a.push(a.variable("d", IT_DICTIONARY)), a.pushNumber(1), a.op(op_dict_get_number); }, 37},
      {[](Assembler &a) { a.op(op_push_arg), a.cell(1); }, 48},
      {[](Assembler &a) { a.op(op_pop); }, 76},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Assembler a;
    Symtab *f = a.begin("f", IT_VOID);
    cases[i].body(a);
    // Follows each body for the value it would have left; a run that stopped at the expected error
    // does not get here.
    a.op(op_pop);
    a.end(f);
    EXPECT_EQ(a.run(f), nullptr);
    EXPECT_EQ(lastRunError(), cases[i].error) << "case " << i;
  }
}

struct Recorder : ZoSlotNotifier {
  // Kept in order of arrival, so the test checks the sequence and the number of notices as well as
  // their contents.
  std::vector<std::pair<void *, int>> changes;
  void slotChanged(void *owner, int slot) override { changes.emplace_back(owner, slot); }
};

TEST(Machine, SlotFormsTellTheOwnerWithTheSlotIndex) {
  Assembler a;
  // Only the address matters: it is handed back with each notice to tell whose slot changed.
  int owner = 0;
  double host = 1;
  ASSERT_TRUE(installHostSlot(&a.symbols, "x", 3, &host, &owner, 4));
  // The host slot just installed is the head of the list, so it has to be picked up before the
  // next install.
  Symtab *x = a.symbols;
  // Starts as null; the script's assignment puts an array here, which the test frees with delete[]
  // below.
  char *hostText = nullptr;
  ASSERT_TRUE(installHostSlot(&a.symbols, "t", 4, &hostText, &owner, 5));
  Symtab *t = a.symbols;
  Symtab *d = a.variable("d", IT_DICTIONARY, SC_SLOT);
  // A dictionary slot is declared as a variable, so its owner and index are filled in by hand.
  d->owner = &owner;
  d->slot = 6;
  Symtab *f = a.begin("f", IT_VOID);
  // The slot forms carry one more cell, the symbol, from which the owner and slot index are taken.
  // Assignments still leave a value to pop, while the dictionary forms below leave none.
  a.push(x), a.pushNumber(42), a.op(op_assign_number_slot), a.sym(x), a.op(op_pop);
  a.push(t), a.pushText("hi"), a.op(op_assign_string_slot), a.sym(t), a.op(op_pop);
  a.push(d), a.pushText("k"), a.pushNumber(1), a.op(op_dict_put_slot), a.sym(d);
  a.push(d), a.pushText("k"), a.op(op_dict_remove_slot), a.sym(d);
  a.push(d), a.op(op_dict_clear_slot), a.sym(d);
  // Sends a notice for x without assigning to it, so slot 4 appears a second time at the end of
  // the expected list.
  a.push(x), a.op(op_update), a.sym(x);
  a.end(f);
  Recorder r;
  a.run(f, {}, &r);
  // A procedure has no value to check, so the error number tells whether the run succeeded.
  EXPECT_EQ(lastRunError(), 0);
  EXPECT_EQ(host, 42);
  EXPECT_STREQ(hostText, "hi");
  delete[] hostText;
  std::vector<std::pair<void *, int>> expected{{&owner, 4}, {&owner, 5}, {&owner, 6}, {&owner, 6}, {&owner, 6}, {&owner, 4}};
  EXPECT_EQ(r.changes, expected);
}

TEST(Machine, DictionaryInstructions) {
  Assembler a;
  Symtab *d = a.variable("d", IT_DICTIONARY);
  Symtab *f = a.begin("f", IT_STRING);
  a.push(d), a.pushText("n"), a.pushNumber(2.5), a.op(op_dict_put);
  a.push(d), a.pushText("s"), a.pushText("txt"), a.op(op_dict_put);
  // pushNumber makes only numbers, so a comparison of 1 with 1 supplies the Boolean value.
  a.push(d), a.pushText("b"), a.pushNumber(1), a.pushNumber(1), a.op(op_num_eq), a.op(op_dict_put);
  // Removing a key that is not there is no error and leaves the three entries as they are.
  a.push(d), a.pushText("x"), a.op(op_dict_remove);
  // "txt" + key of entry 2 + ... built up as one string
  a.push(d), a.pushText("s"), a.op(op_dict_get_string);
  // Entries count from 0 in the order they were put, n, s, b, so entry 2 is b.
  a.push(d), a.pushNumber(2), a.op(op_dict_key_at), a.op(op_concat);
  a.push(d), a.pushText("n"), a.op(op_dict_get_number), a.op(op_to_text), a.op(op_concat);
  a.push(d), a.op(op_dict_length), a.op(op_to_text), a.op(op_concat);
  a.push(d), a.pushText("none"), a.op(op_dict_get_type), a.op(op_to_text), a.op(op_concat);
  a.push(d), a.pushText("s"), a.op(op_dict_get_type), a.op(op_to_text), a.op(op_concat);
  a.push(d), a.pushText("s"), a.op(op_dict_get_number), a.op(op_to_text), a.op(op_concat);
  a.end(f);
  Datum *r = a.run(f);
  ASSERT_NE(r, nullptr) << lastRunError();
  // The parts are txt, b, 2.500 for n, 3.000 for the length, -1.000 for the type of a missing key,
  // 4.000 for the type of a String entry, and 0.000 for reading that String entry as a number.
  EXPECT_EQ(textOf(r), "txtb2.5003.000-1.0004.0000.000");
  // put of a Char value is refused
  Assembler b;
  Symtab *e = b.variable("e", IT_DICTIONARY);
  Symtab *c = b.variable("c", IT_CHAR);
  Symtab *g = b.begin("g", IT_VOID);
  b.push(e), b.pushText("k"), b.push(c), b.op(op_dict_put);
  b.end(g);
  EXPECT_EQ(b.run(g), nullptr);
  EXPECT_EQ(lastRunError(), 6);
}

TEST(Machine, TextOfValues) {
  Assembler a;
  Symtab *d = a.variable("d", IT_DICTIONARY);
  Symtab *f = a.begin("f", IT_STRING);
  // Taken while the dictionary is still empty. The put below does not alter this text, which waits
  // on the stack for the op_concat.
  a.push(d), a.op(op_to_text);
  a.push(d), a.pushText("k"), a.pushNumber(1), a.op(op_dict_put);
  a.push(d), a.op(op_to_text), a.op(op_concat);
  a.end(f);
  Datum *r = a.run(f);
  ASSERT_NE(r, nullptr) << lastRunError();
  // An empty dictionary is shown as none, and a filled one by its first entry, with quotes around
  // the key, followed by dots.
  EXPECT_EQ(textOf(r), "Dictionary(none)Dictionary((\"k\",1.000),...)");
}

TEST(Machine, LoopsWithBreakAndContinue) {
  // sum of 1..10 skipping 5, stopping after 8: while (1) { i = i + 1; if (i > 8) break; if (i == 5) continue; s = s + i; }
  Assembler a;
  // Local 1 is i and local 2 is s. Neither is assigned before its first use, so the sums rely on
  // Number locals starting at 0.
  Symtab *f = a.begin("f", IT_NUMBER, {}, {IT_NUMBER, IT_NUMBER});
  auto local = [&](int k) { a.op(op_push_arg), a.cell(k); };
  a.loopWhile([&] { a.pushNumber(1); },
              [&] {
                // The first local(1) is the target of the assignment and the second is the operand
                // of the addition.
                local(1), local(1), a.pushNumber(1), a.op(op_add), a.op(op_assign_number), a.op(op_pop);
                // The break stands inside an if, so it has to leave that block as well as the loop
                // around it.
                a.ifElse([&] { local(1), a.pushNumber(8), a.op(op_num_gt); }, [&] { a.op(op_break); }, [] {}, false);
                a.ifElse([&] { local(1), a.pushNumber(5), a.op(op_num_eq); }, [&] { a.op(op_continue); }, [] {}, false);
                local(2), local(2), local(1), a.op(op_add), a.op(op_assign_number), a.op(op_pop);
              });
  // for (i = 0; i < 4; i = i + 1) { if (i == 2) continue; s = s + 100; }
  a.loopFor([&] { local(1), a.pushNumber(0), a.op(op_assign_number); },
            [&] { local(1), a.pushNumber(4), a.op(op_num_lt); },
            [&] { local(1), local(1), a.pushNumber(1), a.op(op_add), a.op(op_assign_number); },
            [&] {
              // In a for loop op_continue still runs the step; otherwise i would stay at 2 and the
              // loop would never end.
              a.ifElse([&] { local(1), a.pushNumber(2), a.op(op_num_eq); }, [&] { a.op(op_continue); }, [] {}, false);
              local(2), local(2), a.pushNumber(100), a.op(op_add), a.op(op_assign_number), a.op(op_pop);
            });
  local(2);
  a.end(f);
  Datum *r = a.run(f);
  ASSERT_NE(r, nullptr) << lastRunError();
  // The while loop gives 31. The for loop adds 100 in the rounds with i at 0, 1 and 3, and s
  // carries over from one loop to the next.
  EXPECT_EQ(numberOf(r), 1 + 2 + 3 + 4 + 6 + 7 + 8 + 300);
}

TEST(Machine, ReturnInsideALoopEndsTheFunction) {
  Assembler a;
  Symtab *f = a.begin("f", IT_NUMBER, {}, {IT_NUMBER});
  a.loopWhile([&] { a.pushNumber(1); },
              [&] {
                a.op(op_push_arg), a.cell(1), a.op(op_push_arg), a.cell(1), a.pushNumber(1), a.op(op_add),
                    a.op(op_assign_number), a.op(op_pop);
                // The counter goes 1, 2, 3, and the return fires at 3 from inside both the if and
                // the while.
                a.ifElse([&] { a.op(op_push_arg), a.cell(1), a.pushNumber(3), a.op(op_num_eq); },
                         [&] { a.op(op_push_arg), a.cell(1), a.op(op_return_value); }, [] {}, false);
              });
  // Would be the result if the return only left the loop, so 3 proves that it ended the function.
  a.pushNumber(-1);
  a.end(f);
  Datum *r = a.run(f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(numberOf(r), 3);
}

// f(n): s = 1; while (i < n) { i = i + 1; s = s op by; } return s. A loop of
// number updates like this gives the values and errors that the same
// instructions give one by one, also when a later round faults.
struct UpdateLoopCase {
  // Part of the generated test name, under the same rules as in BinaryCase.
  const char *name;
  std::uint32_t op;
  // The right operand of every round, and the number of rounds passed as n.
  double by, rounds;
  double expected;  // when error is 0
  int error;
};

class UpdateLoop : public ::testing::TestWithParam<UpdateLoopCase> {};

TEST_P(UpdateLoop, GivesValueOrRunError) {
  const UpdateLoopCase &c = GetParam();
  Assembler a;
  // Cell 1 is the parameter n, followed by the locals i in 2, s in 3 and the operand in 4.
  Symtab *f = a.begin("f", IT_NUMBER, {IT_NUMBER}, {IT_NUMBER, IT_NUMBER, IT_NUMBER});
  auto arg = [&](int k) { a.op(op_push_arg), a.cell(k); };
  arg(3), a.pushNumber(1), a.op(op_assign_number), a.op(op_pop);
  arg(4), a.pushNumber(c.by), a.op(op_assign_number), a.op(op_pop);
  // Tested before the first round, so with n at 0 the body does not run and s keeps its 1.
  a.loopWhile([&] { arg(2), arg(1), a.op(op_num_lt); },
              [&] {
                arg(2), arg(2), a.pushNumber(1), a.op(op_add), a.op(op_assign_number), a.op(op_pop);
                arg(3), arg(3), arg(4), a.op(c.op), a.op(op_assign_number), a.op(op_pop);
              });
  arg(3);
  a.end(f);
  // numberArg takes a reference, so the count needs a variable of its own that lives through the
  // run.
  double n = c.rounds;
  Datum *r = a.run(f, {numberArg(n)});
  if (c.error) {
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(lastRunError(), c.error);
  } else {
    ASSERT_NE(r, nullptr) << lastRunError();
    EXPECT_DOUBLE_EQ(numberOf(r), c.expected);
  }
}

// Ten doublings give 1024 and three halvings 0.125. In overflowlate s reaches 1e308 after 308
// rounds, and the next multiplication overflows, so error 88 must come from deep inside the loop.
// The zero divisors fail in the first round.
INSTANTIATE_TEST_SUITE_P(
    Rounds, UpdateLoop,
    ::testing::Values(UpdateLoopCase{"doubling", op_mul, 2, 10, 1024, 0},
                      UpdateLoopCase{"halving", op_div, 2, 3, 0.125, 0},
                      UpdateLoopCase{"none", op_add, 5, 0, 1, 0},
                      UpdateLoopCase{"overflowlate", op_mul, 10, 400, 0, 88},
                      UpdateLoopCase{"divzero", op_div, 0, 5, 0, 41},
                      UpdateLoopCase{"modzero", op_mod, 0, 5, 0, 41}),
    [](const auto &info) { return std::string(info.param.name); });

// fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2), with a String local and parameter copies.
TEST(Machine, RecursiveCallsWithParameters) {
  Assembler a;
  Symtab *fib = a.begin("fib", IT_NUMBER, {IT_NUMBER}, {IT_STRING});
  a.ifElse([&] { a.op(op_push_arg), a.cell(1), a.pushNumber(2), a.op(op_num_lt); },
           [&] { a.op(op_push_arg), a.cell(1), a.op(op_return_value); }, [] {}, false);
  // Every call that recurses writes its own String local, so texts are created and dropped with
  // many frames open.
  a.op(op_push_arg), a.cell(2), a.pushText("scratch"), a.op(op_assign_string), a.op(op_pop);
  // op_copy_arg turns the temporary n - 1 into an argument that the callee owns. The result stays
  // on the stack while the second call runs, and op_add then joins the two.
  a.op(op_push_arg), a.cell(1), a.pushNumber(1), a.op(op_sub), a.op(op_copy_arg), a.op(op_call), a.sym(fib);
  a.op(op_push_arg), a.cell(1), a.pushNumber(2), a.op(op_sub), a.op(op_copy_arg), a.op(op_call), a.sym(fib);
  a.op(op_add);
  a.end(fib);
  double n = 15;
  Datum *r = a.run(fib, {numberArg(n)});
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(numberOf(r), 610);
  EXPECT_EQ(n, 15);  // the caller's cell is not touched
}

TEST(Machine, FrameLimitAndReturnKinds) {
  // depth(n): if (n > 0) depth(n - 1); as a procedure
  Assembler a;
  Symtab *depth = a.begin("depth", IT_VOID, {IT_NUMBER});
  a.ifElse([&] { a.op(op_push_arg), a.cell(1), a.pushNumber(0), a.op(op_num_gt); },
           [&] {
             a.op(op_push_arg), a.cell(1), a.pushNumber(1), a.op(op_sub), a.op(op_copy_arg), a.op(op_call),
                 a.sym(depth);
           },
           [] {}, false);
  a.end(depth);
  // Starting from 98 there are 99 nested calls, for n from 98 down to 0, and they fit. Starting
  // from 99 there is one more, and that gives error 43.
  double n = 98;
  a.run(depth, {numberArg(n)});
  EXPECT_EQ(lastRunError(), 0);
  n = 99;
  a.run(depth, {numberArg(n)});
  EXPECT_EQ(lastRunError(), 43);

  Assembler b;
  Symtab *noValue = b.begin("f", IT_NUMBER);
  // Written without end, which would put op_return_value first. A function that returns without a
  // value gives 47, and a procedure that returns one gives 46.
  b.op(op_return), b.op(OP_STOP);
  Symtab *valueInProcedure = b.begin("p", IT_VOID);
  b.pushNumber(1), b.op(op_return_value), b.op(OP_STOP);
  EXPECT_EQ(b.run(noValue), nullptr);
  EXPECT_EQ(lastRunError(), 47);
  EXPECT_EQ(b.run(valueInProcedure), nullptr);
  EXPECT_EQ(lastRunError(), 46);
}

TEST(Machine, ValueStackLimits) {
  Assembler a;
  Symtab *f = a.begin("f", IT_VOID);
  // One push more than the value stack holds, so the run stops with 34 before it reaches the
  // return.
  for (int i = 0; i < 257; ++i) a.pushText("x");
  a.end(f);
  EXPECT_EQ(a.run(f), nullptr);
  EXPECT_EQ(lastRunError(), 34);
  // The next run starts with an empty stack: 256 pushes fit.
  Assembler b;
  Symtab *g = b.begin("g", IT_NUMBER);
  for (int i = 0; i < 255; ++i) b.pushNumber(i);
  // Each addition takes two values and leaves one, so 254 of them reduce the 255 numbers to a
  // single sum, 32385.
  for (int i = 0; i < 254; ++i) b.op(op_add);
  b.end(g);
  Datum *r = b.run(g);
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(numberOf(r), 254.0 * 255 / 2);
}

TEST(Machine, Conversions) {
  // 300.7 truncates to 300, whose low byte is 44. op_to_boolean keeps the low byte and does not
  // reduce it to 1, so 258 gives 2. A Char of -1 comes back as -1, not as 255.
  struct Case {
    std::uint32_t op;
    double in;
    int type;
    double out;
  } cases[] = {{op_to_char, 300.7, IT_CHAR, 44}, {op_to_boolean, 258, IT_BOOLEAN, 2}, {op_to_char, -1, IT_CHAR, -1}};
  for (const Case &c : cases) {
    Assembler a;
    Symtab *f = a.begin("f", IT_NUMBER);
    a.pushNumber(c.in), a.op(c.op), a.op(op_to_number);
    a.end(f);
    Datum *r = a.run(f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(numberOf(r), c.out) << c.in;
  }
}

// The block pointer stands on the argument count, and the arguments lie just before it: the first
// at block[-n], the last at block[-1]. Each is weighted by its position, so a wrong order changes
// the sum: 1*1 + 2*2 + 3*3 is 14.
double sum3(Datum *block) {
  const int n = *static_cast<int *>(block->value);
  double s = 0;
  for (int i = 0; i < n; ++i) s += *static_cast<double *>(block[i - n].value) * (i + 1);
  return s;
}

char *greet(Datum *block) {
  // Static, so the returned characters outlive the call; the next call overwrites them.
  static std::string out;
  out = "hi " + std::string(*static_cast<char **>(block[-1].value));
  return out.data();
}

TEST(Machine, BuiltinCalls) {
  Assembler a;
  Symtab *s = install("sum3", TK_BLTIN, 0, &a.symbols);
  s->type = IT_NUMBER;
  // The function goes into the field that matches the result type: numberFn for a Number, stringFn
  // for a String.
  s->bltin.numberFn = sum3;
  Symtab *g = install("greet", TK_BLTIN, 0, &a.symbols);
  g->type = IT_STRING;
  g->bltin.stringFn = greet;
  // Gets a type but no function, so calling it must give error 102.
  Symtab *none = install("none", TK_BLTIN, 0, &a.symbols);
  none->type = IT_NUMBER;
  Symtab *f = a.begin("f", IT_STRING);
  // Lies beneath the arguments during the call; the final text shows that the call removed only
  // its own operands.
  a.pushText("x");
  for (double v : {1.0, 2.0, 3.0}) a.pushNumber(v), a.op(op_copy_arg);
  // The cell holds the argument count and the next one the builtin's symbol.
  a.op(op_call_bltin), a.cell(3), a.sym(s);
  a.op(op_to_text), a.op(op_concat);
  a.pushText("you"), a.op(op_copy_arg), a.op(op_call_bltin), a.cell(1), a.sym(g), a.op(op_concat);
  a.end(f);
  Datum *r = a.run(f);
  ASSERT_NE(r, nullptr) << lastRunError();
  EXPECT_EQ(textOf(r), "x14.000hi you");
  Symtab *h = a.begin("h", IT_VOID);
  a.op(op_call_bltin), a.cell(0), a.sym(none), a.op(op_pop);
  a.end(h);
  EXPECT_EQ(a.run(h), nullptr);
  EXPECT_EQ(lastRunError(), 102);
}

// A builtin that runs another program, which fails, in the middle of an expression.
Assembler *inner = nullptr;
// A builtin receives only its argument block, so the program to run inside it is passed through
// these globals.
Symtab *innerFunction = nullptr;

double nested(Datum *) {
  Datum *r = inner->run(innerFunction);
  // The inner division fails, so the result is -1000; 1000 would mean that the error went
  // unnoticed.
  return r ? 1000 : -1000;
}

TEST(Machine, NestedRunLeavesTheOuterRunIntact) {
  Assembler in;
  innerFunction = in.begin("inner", IT_NUMBER);
  // The 1 is still on the stack when 2 / 0 fails, so the inner run has to drop a leftover value
  // without disturbing those of the outer run.
  in.pushNumber(1), in.pushNumber(2), in.pushNumber(0), in.op(op_div);
  in.end(innerFunction);
  inner = &in;
  Assembler out;
  Symtab *b = install("nested", TK_BLTIN, 0, &out.symbols);
  b->type = IT_NUMBER;
  b->bltin.numberFn = nested;
  Symtab *f = out.begin("f", IT_NUMBER, {IT_NUMBER}, {IT_NUMBER});
  out.op(op_push_arg), out.cell(2), out.pushNumber(7), out.op(op_assign_number), out.op(op_pop);
  // Pending on the outer stack while the nested run starts, fails and ends.
  out.pushNumber(5);
  out.op(op_call_bltin), out.cell(0), out.sym(b);
  out.op(op_add);
  out.op(op_push_arg), out.cell(1), out.op(op_add);
  out.op(op_push_arg), out.cell(2), out.op(op_add);
  out.end(f);
  double n = 20;
  Datum *r = out.run(f, {numberArg(n)});
  ASSERT_NE(r, nullptr) << lastRunError();
  // Each term covers one thing that must survive: the pending 5, the builtin's result, the
  // parameter 20 and the local 7. Together they give -968.
  EXPECT_EQ(numberOf(r), 5 - 1000 + 20 + 7);
}

TEST(Machine, ProgramStepSetting) {
  // Only whole numbers from 1 to 16000 are accepted. Anything else falls back to 2000, including
  // 12x, which is refused and not read as 12.
  struct Case {
    const char *value;
    std::uint32_t step;
  } cases[] = {{nullptr, 2000}, {"0", 2000}, {"16001", 2000}, {"-3", 2000}, {"abc", 2000},
               {"1", 1},        {"16000", 16000}, {"12x", 2000}};
  for (const Case &c : cases) {
    EnvScope env("ZOPROCPSIZE", c.value);
    // The step is remembered once read, so a changed environment counts only after a reset.
    resetProgramStep();
    EXPECT_EQ(programStep(), c.step) << (c.value ? c.value : "(none)");
  }
  {
    EnvScope env("ZOPROCPSIZE", "1");
    resetProgramStep();
    Assembler a;
    Symtab *f = a.begin("f", IT_NUMBER);
    for (int i = 0; i < 20; ++i) a.pushNumber(i);
    for (int i = 0; i < 19; ++i) a.op(op_add);
    a.end(f);
    // With a step of 1 the storage grows one cell at a time and has no spare cells. The run below
    // shows that the code is still intact after all that growth.
    EXPECT_EQ(a.program.allocated, a.program.used);
    Datum *r = a.run(f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(numberOf(r), 190);
  }
  // Runs after the EnvScope has ended, so later tests do not inherit the step of 1.
  resetProgramStep();
}

}  // namespace
