// The procedure vek in the running product: made from its class in the
// shipped name table, two number entries pasted on it and connected to its
// script's slot variables, typing into one runs the script's action and the
// other shows the result; saved and loaded in both formats it still does.
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/file/pathmap.h"
#include "platform/library/library.h"
#include "platform/qt/windowwidget.h"
#include "tests/host/script_vek_desktop.h"
#include "tests/host/start_support.h"
#include "tests/kernel/save/save_support.h"
#include "tests/support/mouse_drag.h"
#include "wrapper/NxRectangle.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

namespace {

using zotest::N;

constexpr const char *kScript =
    "slot Number x; slot Number y;\n"
    "action x() { y = 2 * x; }\n";

struct ProcedureDesktop : zotest::ScriptVekDesktop {};

TEST_F(ProcedureDesktop, TypingRunsTheActionAndTheCompositionSavesAndLoads) {
  typingRunsTheActionAndTheCompositionSavesAndLoads(
      {"ZoProcedureVek", kScript, "slot Number x; slot Number y;\naction x() { y = 3 * ; }\n", "2 ", "calc", nullptr});
}

TEST_F(ProcedureDesktop, ARunawayActionIsStoppedFromTheKeyboard) {
  aRunawayActionIsStoppedFromTheKeyboard("ZoProcedureVek", "slot Number x; slot Number y;\naction x() { while (1) { } }\n",
                                         kScript);
}

// Nine texts of 32 MiB, each a copy of the first with one more letter, in
// the action's own variables (the BASIC test's are the program's).
TEST_F(ProcedureDesktop, ARunHoldingTooMuchTextStopsOutOfMemory) {
  aRunHoldingTooMuchTextStopsOutOfMemory(
      "ZoProcedureVek",
      "slot Number x; slot Number y;\n"
      "action x() { String a; String b; String c; String d; String e; String f; String g; String h; String i;\n"
      "Number k; a = \"0123456789abcdef\"; for (k = 0; k < 21; k = k + 1) a = a + a;\n"
      "b = a + \"b\"; c = a + \"c\"; d = a + \"d\"; e = a + \"e\"; f = a + \"f\"; g = a + \"g\"; h = a + \"h\";\n"
      "i = a + \"i\"; y = 1; }\n",
      kScript);
}

// The script's hooks run when the vek is shown; a slot whose type the script
// changes is replaced, its connection cut with the notice; a copy runs the
// last good script while it shows the current text.
TEST_F(ProcedureDesktop, HooksSlotChangesAndCopies) {
  ZoSimpleVek *proc = create("ZoProcedureVek", QPoint(40, 40), QPoint(440, 300));
  ASSERT_NE(proc, nullptr);
  expectHooksRunOnShow(proc,
                       "slot Number loads; slot Number shows; slot Number x;\n"
                       "Void _load_procedure() { loads = loads + 1; }\n"
                       "Void _postload_procedure() { shows = shows + 1; }\n");

  // Writing into a slot without an action stores and broadcasts it.
  ZoSimpleVek *in = create("ZoTestNumberEntry", QPoint(60, 60), QPoint(260, 92));
  ASSERT_TRUE(in && in->connect(proc, N("x")));
  type(in, "8");
  EXPECT_EQ(number(proc, "x"), 8);
  // A value for a slot the model does not have changes nothing.
  double nine = 9;
  proc->get_model()->set_value(N("nothing"), &nine);
  EXPECT_EQ(number(proc, "x"), 8);

  // x becomes a string: the number slot goes, with its connection.
  ASSERT_TRUE(boxes.texts.empty());
  expectSlotTypeChangeCutsTheConnection(proc, in, "slot String x;\n", "loads");
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_TRUE(boxes.texts[0].contains("x")) << boxes.texts[0].toStdString();

  // A copy of a vek whose text does not compile.
  char *good = N("slot Number n;\naction n() { n = n; }\n");
  ASSERT_TRUE(proc->get_model()->set_value(N("program"), &good));
  double three = 3;
  proc->get_model()->set_value(N("n"), &three);
  char *bad = N("slot Number n; slot Number m;\naction n() { n = ; }\n");
  ASSERT_TRUE(proc->get_model()->set_value(N("program"), &bad));
  ZoSimpleVek *copy = proc->copy();
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(*static_cast<char **>(copy->get_model()->get_value(N("program"))), bad);
  EXPECT_EQ(number(copy, "errno"), 4);
  EXPECT_EQ(number(copy, "n"), 3);
  EXPECT_EQ(copy->get_model()->get_slot(N("m")), nullptr);
  copy->destroy();
}

// An action that sets its vek's program, which comes back to the vek through
// a connected child while the action still runs: the new program is compiled
// when the run ends, and the running action finishes on the code it began.
TEST_F(ProcedureDesktop, AProgramSetWhileItsActionRunsIsCompiledAfterTheRun) {
  ZoSimpleVek *proc = create("ZoProcedureVek", QPoint(40, 40), QPoint(440, 300));
  ASSERT_NE(proc, nullptr);
  char *script = N(
      "slot Number x; slot Number y;\n"
      "action x() { program = \"slot Number x; slot Number z;\\naction x() { z = 3 * x; }\\n\"; y = 2 * x; }\n");
  ASSERT_TRUE(proc->get_model()->set_value(N("program"), &script));
  ASSERT_EQ(number(proc, "errno"), 0);
  // The child hands the program it is shown back to its parent.
  ZoSimpleVek *echo = create("ZoProcedureVek", QPoint(60, 60), QPoint(300, 200));
  ASSERT_NE(echo, nullptr);
  char *echoing = N("slot String s;\naction s() { s = s + \"\"; }\n");
  ASSERT_TRUE(echo->get_model()->set_value(N("program"), &echoing));
  ASSERT_TRUE(echo->set_output(N("s")));
  ASSERT_TRUE(echo->connect(proc, N("program")));
  // The new program has no y: its slot goes once the action that still
  // writes it has ended.
  double two = 2;
  proc->get_model()->set_value(N("x"), &two);
  EXPECT_EQ(number(proc, "errno"), 0);
  EXPECT_EQ(proc->get_model()->get_slot(N("y")), nullptr);
  double five = 5;
  proc->get_model()->set_value(N("x"), &five);
  EXPECT_EQ(number(proc, "z"), 15);
}

// A new slot starts with its initialiser's value; a compile ended by a run
// error (an argument list too long) is a failed compile with its line.
TEST_F(ProcedureDesktop, NewSlotsKeepInitialisersAndAbortedCompilesFail) {
  ZoSimpleVek *proc = create("ZoProcedureVek", QPoint(40, 40), QPoint(440, 300));
  ASSERT_NE(proc, nullptr);
  char *script = N("slot Number n; n = 5; slot String s; s = \"hi\";\n");
  ASSERT_TRUE(proc->get_model()->set_value(N("program"), &script));
  ASSERT_EQ(number(proc, "errno"), 0);
  EXPECT_EQ(number(proc, "n"), 5);
  EXPECT_STREQ(*static_cast<char **>(proc->get_model()->get_value(N("s"))), "hi");
  std::string list = "1";
  for (int i = 0; i < 120; ++i) list += ", 1";
  std::string aborted = "slot Number m; Number g(Number x) { return x; } Number f() { return g(" + list + "); }\n";
  char *text = aborted.data();
  proc->get_model()->set_value(N("program"), &text);
  EXPECT_EQ(number(proc, "errno"), 4);
  EXPECT_STRNE(*static_cast<char **>(proc->get_model()->get_value(N("errmsg"))), "");
  EXPECT_EQ(proc->get_model()->get_slot(N("m")), nullptr);
}

// The library's entry points: the handle stays the same whatever is made,
// and the kernel's memory-error handler is installed once.
TEST_F(ProcedureDesktop, LibraryEntryPoints) {
  void *lib = nullptr;
  expectEntryPoints("TOLVROUTINE.DLL", "ZoProcedureVek", 3, &lib);
  ASSERT_NE(lib, nullptr);
  using Install = void (*)();
  auto install = reinterpret_cast<Install>(pf::libraryExport(lib, "_DLLSetMemoryErrorHandle@0"));
  ASSERT_TRUE(install);
  // Already installed by the factory: a later call leaves the handler alone.
  std::new_handler kernel = std::get_new_handler();
  EXPECT_NE(kernel, nullptr);
  std::new_handler mine = [] {};
  std::set_new_handler(mine);
  install();
  EXPECT_EQ(std::get_new_handler(), mine);
  std::set_new_handler(kernel);
  pf::freeLibrary(lib);
}

// The user's type list, read when the first interpreter starts: a type
// whose class a data library serves is a type scripts declare; one whose
// class cannot be made is told and left out, and the lines after it count.
TEST_F(ProcedureDesktop, UserTypesAreKnownToScripts) {
  const std::string list = home + "/userdef.lst";
  std::ofstream(list, std::ios::binary) << "POINT\tTestPoint\r\nNOPE NoSuchClass\nPLACE  TestPoint\n";
  struct Remove {
    std::string file;
    ~Remove() { std::remove(file.c_str()); }
  } removed{list};
  ZoSimpleVek *proc = create("ZoProcedureVek", QPoint(40, 40), QPoint(440, 300));
  ASSERT_NE(proc, nullptr);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "No object can be made for the type NOPE.");
  char *script = N("slot POINT p; PLACE q;\n");
  ASSERT_TRUE(proc->get_model()->set_value(N("program"), &script));
  EXPECT_EQ(number(proc, "errno"), 0);
  ZoSlot *p = proc->get_model()->get_slot(N("p"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->get_type(), ZO_OBJECT);
  char *unknown = N("slot NOPE n;\n");
  ASSERT_TRUE(proc->get_model()->set_value(N("program"), &unknown));
  EXPECT_EQ(number(proc, "errno"), 4);
  boxes.texts.clear();
}

// A text longer than one item goes on in a second item, whose first part
// must be exactly one item long; anything else fails the load with 92.
TEST_F(ProcedureDesktop, LongProgramsContinueInASecondItem) {
  ZoSimpleVek *proc = create("ZoProcedureVek", QPoint(40, 40), QPoint(440, 300));
  ASSERT_NE(proc, nullptr);
  auto record = [](const std::string &first, const std::string &second) {
    return zotest::writtenBy([&](ZoSave &s) {
      std::int32_t count = 5;
      ZoDictionary values;
      values.atPut(N("y"), 6.0);
      return s.VekWrite(nullptr, 2, 0) && s.VekWrite(&count, 1001, ZO_INT) &&
             s.VekWrite(N(first.c_str()), 1011, ZO_STRING) && s.VekWrite(N(second.c_str()), 2011, ZO_STRING) &&
             s.VekWrite(&values, 3001, ZO_DICTIONARY) && s.ClassEndWrite(-4) && s.ClassEndWrite(-3);
    });
  };
  std::string first = "slot Number x;";
  first.resize(32766, ' ');
  const std::string second = "\nslot Number y;\n";
  {
    zotest::ReadStream r(record(first, second));
    ASSERT_TRUE(proc->get_model()->load(&r.in));
    EXPECT_EQ(*static_cast<char **>(proc->get_model()->get_value(N("program"))), first + second);
    EXPECT_NE(proc->get_model()->get_slot(N("x")), nullptr);
    EXPECT_EQ(number(proc, "y"), 6);
    EXPECT_EQ(number(proc, "errno"), 0);
  }
  ASSERT_TRUE(boxes.texts.empty());
  {
    zotest::ReadStream r(record("slot Number x;", second));
    EXPECT_FALSE(proc->get_model()->load(&r.in));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "The string is too long.");
    boxes.texts.clear();
  }
}

// A break set on a slot of the script is kept through a save and a load in
// either format, though the native record names it before the script.
TEST_F(ProcedureDesktop, BreaksOnScriptSlotsSurviveSavingAndLoading) {
  ZoSimpleVek *proc = create("ZoProcedureVek", QPoint(40, 40), QPoint(440, 300));
  ASSERT_NE(proc, nullptr);
  char *script = N(kScript);
  ASSERT_TRUE(proc->get_model()->set_value(N("program"), &script));
  ZoSlot *x = proc->get_model()->get_slot(N("x"));
  ASSERT_NE(x, nullptr);
  x->set_slot_break(1);
  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    SCOPED_TRACE(mode);
    std::string file = pf::toSystemPath(place->file(mode == ZO_NATIVE_WRITE ? "breaks.vek" : "breaks.pcf"));
    ASSERT_TRUE(proc->save(file.data(), 1, mode));
    ZoSimpleVek *back = load(file.data(), 0);
    ASSERT_NE(back, nullptr);
    ZoSlot *bx = back->get_model()->get_slot(N("x"));
    ASSERT_NE(bx, nullptr);
    EXPECT_TRUE(bx->get_slot_break());
    EXPECT_FALSE(back->get_model()->get_slot(N("y"))->get_slot_break());
    back->destroy();
    pf::processPendingMessages();
  }
}

// The older record: four-byte tags, the program as a length-prefixed text,
// then each further slot's name, type and value.
TEST_F(ProcedureDesktop, OlderRecordsLoad) {
  ZoSimpleVek *proc = create("ZoProcedureVek", QPoint(40, 40), QPoint(440, 300));
  ASSERT_NE(proc, nullptr);
  using zotest::le32;
  using zotest::str32;
  const double six = 6;
  std::string raw(8, '\0');
  std::memcpy(raw.data(), &six, 8);
  const std::string bytes = zotest::writtenBy([](ZoSave &s) { return s.VekWrite(nullptr, 2, 0); }) + le32(2001) +
                            le32(4) + str32("slot Number y;\n") + str32("y") + le32(ZO_NUMBER) + raw +
                            le32(0xFFFFFFFCu) + zotest::writtenBy([](ZoSave &s) { return s.ClassEndWrite(-3); });
  zotest::ReadStream r(bytes);
  r.in.GetSaveImpl()->SetVersion(nullptr, "V00 L20");
  ASSERT_TRUE(proc->get_model()->load(&r.in));
  EXPECT_STREQ(*static_cast<char **>(proc->get_model()->get_value(N("program"))), "slot Number y;\n");
  EXPECT_EQ(number(proc, "errno"), 0);
  EXPECT_EQ(number(proc, "y"), 6);
}

}  // namespace
