// The BASIC vek in the running product: made from its class in the shipped
// name table, two number entries pasted on it and connected to its program's
// slot variables, typing into one runs the program's action and the other
// shows the result; saved and loaded in both formats it still does.
// The model's own getters are read, in the engine variant it is built in.
#define ZO_SCRIPT_VARIANT_BASIC
#include "script/basic/ZoBasicLanguageVek.h"
#include "tests/host/script_vek_desktop.h"

#include "kernel/services/ZoVekFile.h"
#include "platform/file/pathmap.h"
#include "platform/library/library.h"
#include "tests/kernel/save/save_support.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using zotest::N;

constexpr const char *kProgram =
    "slot Number x\nslot Number y\n"
    "action x()\ny = 2 * x\nEnd action\n";
constexpr const char *kBroken =
    "slot Number x\nslot Number y\n"
    "action x()\ny = 3 *\nEnd action\n";

struct BasicDesktop : zotest::ScriptVekDesktop {
  // The vek's model; its class is checked by create().
  static ZoBasicLanguageModel *model(ZoSimpleVek *vek) {
    return static_cast<ZoBasicLanguageModel *>(vek->get_model());
  }
};

TEST_F(BasicDesktop, TypingRunsTheActionAndTheCompositionSavesAndLoads) {
  // The loaded model compiled the last good program and has a number of its own.
  typingRunsTheActionAndTheCompositionSavesAndLoads(
      {"ZoBasicLanguageVek", kProgram, kBroken, "", "basic", [](ZoSimpleVek *back, ZoSimpleVek *saved) {
         EXPECT_STREQ(model(back)->get_backup(), kProgram);
         EXPECT_NE(model(back)->get_instance(), model(saved)->get_instance());
       }});
}

// Instance numbers name a model's automation objects: veks created and
// deleted in turn never get one that another vek had, live or gone.
TEST_F(BasicDesktop, ARunawayActionIsStoppedFromTheKeyboard) {
  aRunawayActionIsStoppedFromTheKeyboard("ZoBasicLanguageVek",
                                         "slot Number x\nslot Number y\naction x()\nDo While 1\nLoop\nEnd action\n", kProgram);
}

// Nine texts of 32 MiB, each a copy of the first with one more letter.
TEST_F(BasicDesktop, ARunHoldingTooMuchTextStopsOutOfMemory) {
  aRunHoldingTooMuchTextStopsOutOfMemory("ZoBasicLanguageVek",
                                         "slot Number x\nslot Number y\nDim a As String\nDim b As String\n"
                                         "Dim c As String\nDim d As String\nDim e As String\nDim f As String\n"
                                         "Dim g As String\nDim h As String\nDim i As String\naction x()\n"
                                         "Dim k As Number\na = \"0123456789abcdef\"\nFor k = 1 To 21\na = a & a\nNext\n"
                                         "b = a & \"b\"\nc = a & \"c\"\nd = a & \"d\"\ne = a & \"e\"\nf = a & \"f\"\n"
                                         "g = a & \"g\"\nh = a & \"h\"\ni = a & \"i\"\ny = 1\nEnd action\n",
                                         kProgram);
}

TEST_F(BasicDesktop, InstanceNumbersAreNeverShared) {
  std::set<std::uint32_t> seen;
  auto make = [&](int row) {
    ZoSimpleVek *v = create("ZoBasicLanguageVek", QPoint(40, 40 + 70 * row), QPoint(240, 100 + 70 * row));
    if (v) EXPECT_TRUE(seen.insert(model(v)->get_instance()).second) << model(v)->get_instance();
    return v;
  };
  ZoSimpleVek *a = make(0);
  ZoSimpleVek *b = make(1);
  ASSERT_TRUE(a && b);
  a->destroy();
  pf::processPendingMessages();
  ZoSimpleVek *c = make(0);  // one vek lives, as when a was made
  ASSERT_NE(c, nullptr);
  b->destroy();
  c->destroy();
  pf::processPendingMessages();
  ZoSimpleVek *d = make(0);  // none lives
  ASSERT_NE(d, nullptr);
  ZoSimpleVek *copy = d->copy();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(seen.insert(model(copy)->get_instance()).second);
  copy->destroy();
  EXPECT_EQ(seen.size(), 5u);
}

// The hooks run when the vek is shown, the load hook once; the delete hook
// runs when the vek goes. The table of fields saved is the BASIC model's.
TEST_F(BasicDesktop, HooksRunOnShowAndVekNameIsItsOwn) {
  ZoSimpleVek *basic = create("ZoBasicLanguageVek", QPoint(40, 40), QPoint(440, 300));
  ASSERT_NE(basic, nullptr);
  expectHooksRunOnShow(basic,
                       "slot Number loads\nslot Number shows\n"
                       "Sub _load_procedure()\nloads = loads + 1\nEnd Sub\n"
                       "Sub _postload_procedure()\nshows = shows + 1\nEnd Sub\n");
  EXPECT_STRNE(basic->get_vek_name(), "");
}

// The library's entry points: the factory makes the class, the handle
// stays the same.
TEST_F(BasicDesktop, LibraryEntryPoints) {
  void *lib = nullptr;
  expectEntryPoints("TOLVBASIC.DLL", "ZoBasicLanguageVek", 1, &lib);
  if (lib) pf::freeLibrary(lib);
}

// The OLE driver, opened by the first compilation, stays open while any
// BASIC model lives and closes with the last one.
TEST_F(BasicDesktop, TheLastModelReleasedClosesTheOleDriver) {
  void *lib = pf::loadLibrary(pf::toSystemPath(home) + "\\system\\veklib\\TOLVBASIC.DLL");
  ASSERT_NE(lib, nullptr);
  auto open = reinterpret_cast<bool (*)()>(::dlsym(lib, "_ZN7zobasic18basicOleDriverOpenEv"));
  auto live = reinterpret_cast<std::uint32_t (*)()>(::dlsym(lib, "_ZN20ZoBasicLanguageModel11live_modelsEv"));
  ASSERT_TRUE(open && live);
  ASSERT_EQ(live(), 0u);
  ZoSimpleVek *a = create("ZoBasicLanguageVek", QPoint(40, 40), QPoint(240, 100));
  ZoSimpleVek *b = create("ZoBasicLanguageVek", QPoint(40, 140), QPoint(240, 200));
  ASSERT_TRUE(a && b);
  char *good = N(kProgram);
  ASSERT_TRUE(a->get_model()->set_value(N("program"), &good));
  EXPECT_EQ(live(), 2u);
  EXPECT_TRUE(open());
  a->destroy();
  pf::processPendingMessages();
  EXPECT_EQ(live(), 1u);
  EXPECT_TRUE(open());
  b->destroy();
  pf::processPendingMessages();
  EXPECT_EQ(live(), 0u);
  EXPECT_FALSE(open());
  // A later vek's compilation opens it again.
  ZoSimpleVek *c = create("ZoBasicLanguageVek", QPoint(40, 40), QPoint(240, 100));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(open());
  pf::freeLibrary(lib);
}

// A slot whose type the program changes is replaced, its connection cut
// with the notice; a loaded record whose program does not compile fails
// with the first lines of its errors.
TEST_F(BasicDesktop, SlotChangesAndRecordsThatDoNotCompile) {
  ZoSimpleVek *basic = create("ZoBasicLanguageVek", QPoint(40, 40), QPoint(440, 300));
  ASSERT_NE(basic, nullptr);
  char *good = N(kProgram);
  ASSERT_TRUE(basic->get_model()->set_value(N("program"), &good));
  ZoSimpleVek *in = create("ZoTestNumberEntry", QPoint(60, 60), QPoint(260, 92));
  ASSERT_TRUE(in && in->connect(basic, N("x")));
  expectSlotTypeChangeCutsTheConnection(basic, in, "slot String x\n", "y");
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "The slot x was removed while veks were connected to it.");
  boxes.texts.clear();

  const std::string bytes = zotest::writtenBy([](ZoSave &s) {
    std::int32_t count = 3;
    return s.VekWrite(nullptr, 2, 0) && s.VekWrite(&count, 1001, ZO_INT) &&
           s.VekWrite(N("action x()\nEnd action\n"), 1011, ZO_STRING) && s.ClassEndWrite(-4) && s.ClassEndWrite(-3);
  });
  zotest::ReadStream r(bytes);
  EXPECT_FALSE(basic->get_model()->load(&r.in));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_TRUE(boxes.texts[0].startsWith("The loaded program does not compile:")) << boxes.texts[0].toStdString();
  EXPECT_TRUE(boxes.texts[0].contains("1 (x) : Syntax error.")) << boxes.texts[0].toStdString();
  boxes.texts.clear();
}

}  // namespace
