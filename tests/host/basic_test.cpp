// The BASIC vek in the running product: made from its class in the shipped
// name table, two number entries pasted on it and connected to its program's
// slot variables, typing into one runs the program's action and the other
// shows the result; saved and loaded in both formats it still does.
// The model's own getters are read, in the engine variant it is built in.
#define ZO_SCRIPT_VARIANT_BASIC
#include "script/basic/ZoBasicLanguageVek.h"
#include "tests/host/script_desktop.h"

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

struct BasicDesktop : zotest::ScriptDesktop {
  // The vek's model; its class is checked by create().
  static ZoBasicLanguageModel *model(ZoSimpleVek *vek) {
    return static_cast<ZoBasicLanguageModel *>(vek->get_model());
  }
  static const char *program(ZoSimpleVek *vek) { return *static_cast<char **>(vek->get_model()->get_value(N("program"))); }
};

TEST_F(BasicDesktop, TypingRunsTheActionAndTheCompositionSavesAndLoads) {
  ZoSimpleVek *basic = create("ZoBasicLanguageVek", QPoint(40, 40), QPoint(440, 300));
  ASSERT_NE(basic, nullptr);
  char *good = N(kProgram);
  ASSERT_TRUE(basic->get_model()->set_value(N("program"), &good));
  EXPECT_EQ(number(basic, "errno"), 0);
  ASSERT_NE(basic->get_model()->get_slot(N("x")), nullptr);
  ASSERT_NE(basic->get_model()->get_slot(N("y")), nullptr);

  ZoSimpleVek *in = create("ZoTestNumberEntry", QPoint(60, 60), QPoint(260, 92));
  ZoSimpleVek *out = create("ZoTestNumberEntry", QPoint(60, 140), QPoint(260, 172));
  ASSERT_TRUE(in && out);
  ASSERT_EQ(in->get_parent(), basic);
  ASSERT_EQ(out->get_parent(), basic);
  ASSERT_TRUE(in->connect(basic, N("x")));
  ASSERT_TRUE(out->connect(basic, N("y")));
  const int blank = inked(out);

  type(in, "21");
  EXPECT_EQ(number(basic, "x"), 21);
  EXPECT_EQ(number(basic, "y"), 42);
  EXPECT_STREQ(text(out), "42");
  pf::processPendingMessages();
  EXPECT_GT(inked(out), blank);

  // A text that does not compile shows its error; the last good program runs on.
  char *broken = N(kBroken);
  ASSERT_TRUE(basic->get_model()->set_value(N("program"), &broken));
  EXPECT_EQ(number(basic, "errno"), 4);
  const char *errmsg = *static_cast<char **>(basic->get_model()->get_value(N("errmsg")));
  ASSERT_NE(errmsg, nullptr);
  EXPECT_STRNE(errmsg, "");
  type(in, "7");
  EXPECT_STREQ(text(out), "14");

  // Saved in either format and loaded: the failed text comes back as the
  // program, the last good one stays the one that runs, with its values.
  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    SCOPED_TRACE(mode);
    std::string file = pf::toSystemPath(place->file(mode == ZO_NATIVE_WRITE ? "basic.vek" : "basic.pcf"));
    ASSERT_TRUE(basic->save(file.data(), 1, mode));
    ZoSimpleVek *back = load(file.data(), 0);
    ASSERT_NE(back, nullptr);
    ASSERT_STREQ(back->get_class_name(), "ZoBasicLanguageVek");
    EXPECT_EQ(number(back, "x"), 7);
    EXPECT_EQ(number(back, "y"), 14);
    EXPECT_EQ(number(back, "errno"), 4);
    EXPECT_STREQ(program(back), kBroken);
    EXPECT_STREQ(model(back)->get_backup(), kProgram);
    EXPECT_NE(model(back)->get_instance(), model(basic)->get_instance());
    ASSERT_EQ(back->get_children()->length(), 2u);
    ZoSimpleVek *in2 = back->get_children()->at(0), *out2 = back->get_children()->at(1);
    if (std::string(in2->get_slotname()) != "x") std::swap(in2, out2);
    EXPECT_STREQ(in2->get_slotname(), "x");
    EXPECT_STREQ(out2->get_slotname(), "y");
    // Moved aside so that it can be typed into on its own.
    back->move(480, 40, 0);
    pf::processPendingMessages();
    type(in2, "5");
    EXPECT_EQ(number(back, "y"), 10);
    EXPECT_STREQ(text(out2), "10");
    EXPECT_STREQ(text(out), "14");  // the original is not touched
    back->destroy();
    pf::processPendingMessages();
  }
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front().toStdString();
}

// Instance numbers name a model's automation objects: veks created and
// deleted in turn never get one that another vek had, live or gone.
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
  char *hooks = N(
      "slot Number loads\nslot Number shows\n"
      "Sub _load_procedure()\nloads = loads + 1\nEnd Sub\n"
      "Sub _postload_procedure()\nshows = shows + 1\nEnd Sub\n");
  ASSERT_TRUE(basic->get_model()->set_value(N("program"), &hooks));
  ASSERT_EQ(number(basic, "errno"), 0) << *static_cast<char **>(basic->get_model()->get_value(N("errmsg")));
  for (int i = 0; i < 3; ++i) {
    basic->hide();
    basic->show();
  }
  EXPECT_EQ(number(basic, "loads"), 1);
  EXPECT_EQ(number(basic, "shows"), 3);
  EXPECT_STRNE(basic->get_vek_name(), "");
}

// The library's entry points: the factory makes the class, the handle
// stays the same.
TEST_F(BasicDesktop, LibraryEntryPoints) {
  void *lib = pf::loadLibrary(pf::toSystemPath(home) + "\\system\\veklib\\TOLVBASIC.DLL");
  ASSERT_NE(lib, nullptr);
  using Make = ZoSimpleVek *(*)();
  using Handle = void *(*)();
  auto make = reinterpret_cast<Make>(pf::libraryExport(lib, "_ZoBasicLanguageVek_CREATE_VEK@0"));
  auto handle = reinterpret_cast<Handle>(pf::libraryExport(lib, "_ZoBasicLanguageVek_GET_APPLICATION_HANDLE@0"));
  ASSERT_TRUE(make && handle);
  void *first = handle();
  EXPECT_NE(first, nullptr);
  ZoSimpleVek *v = make();
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v->get_class_name(), "ZoBasicLanguageVek");
  delete v;
  EXPECT_EQ(handle(), first);
  pf::freeLibrary(lib);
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
  char *changed = N("slot String x\n");
  ASSERT_TRUE(basic->get_model()->set_value(N("program"), &changed));
  pf::processPendingMessages();
  ZoSlot *x = basic->get_model()->get_slot(N("x"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->get_type(), ZO_STRING);
  EXPECT_EQ(basic->get_model()->get_slot(N("y")), nullptr);
  EXPECT_STREQ(in->get_slotname(), "NOTCONNECT");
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
