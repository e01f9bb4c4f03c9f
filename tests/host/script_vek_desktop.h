#pragma once
// What the procedure and the BASIC vek's end-to-end tests share, each with
// its own language's texts: a vek whose action doubles its x into y, typed
// into through connected entries and saved and loaded in both formats; its
// hooks on show; a slot whose type the program changes; and its library's
// entry points.
#include "tests/host/script_desktop.h"

#include "kernel/services/ZoVekFile.h"
#include "platform/file/pathmap.h"
#include "platform/library/library.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace zotest {

struct ScriptVekCase {
  const char *vekClass;
  // Slots x and y, and the action of x that sets y to twice x.
  const char *program;
  // The same slots with an action that does not compile.
  const char *broken;
  // A piece of the broken text's error message.
  const char *errorPiece;
  // The saved files' name without its ending.
  const char *file;
  // The language's own checks of a loaded vek against the one saved.
  std::function<void(ZoSimpleVek *back, ZoSimpleVek *saved)> loaded;
};

struct ScriptVekDesktop : ScriptDesktop {
  // An action that never ends, started by typing into a connected entry, is
  // stopped with Ctrl+Break pressed on the main window: the run error is
  // shown, and afterwards typing runs the vek's actions again.
  void aRunawayActionIsStoppedFromTheKeyboard(const char *vekClass, const char *runaway, const char *doubling) {
    ZoSimpleVek *vek = create(vekClass, QPoint(40, 40), QPoint(440, 300));
    ASSERT_NE(vek, nullptr);
    char *text = N(runaway);
    ASSERT_TRUE(vek->get_model()->set_value(N("program"), &text));
    ASSERT_EQ(number(vek, "errno"), 0);
    ZoSimpleVek *in = create("ZoTestNumberEntry", QPoint(60, 60), QPoint(260, 92));
    ASSERT_TRUE(in && in->connect(vek, N("x")));
    QWidget *window = widget->window();
    bool pressed = false;
    QTimer::singleShot(600, [&] {
      pressed = true;
      QTest::keyClick(window, Qt::Key_Pause, Qt::ControlModifier);
    });
    boxes.texts.clear();
    type(in, "1");
    EXPECT_TRUE(pressed);
    EXPECT_EQ(boxes.texts, std::vector<QString>{"The run was stopped by the user."});
    text = N(doubling);
    ASSERT_TRUE(vek->get_model()->set_value(N("program"), &text));
    type(in, "4");
    EXPECT_EQ(number(vek, "y"), 8);
  }

  // An action that makes many long texts stops with the out-of-memory error
  // once they hold more than a run may, though each is shorter than the
  // longest text; afterwards typing runs the vek's actions again.
  void aRunHoldingTooMuchTextStopsOutOfMemory(const char *vekClass, const char *hoarding, const char *doubling) {
    ZoSimpleVek *vek = create(vekClass, QPoint(40, 40), QPoint(440, 300));
    ASSERT_NE(vek, nullptr);
    char *text = N(hoarding);
    ASSERT_TRUE(vek->get_model()->set_value(N("program"), &text));
    ASSERT_EQ(number(vek, "errno"), 0);
    ZoSimpleVek *in = create("ZoTestNumberEntry", QPoint(60, 60), QPoint(260, 92));
    ASSERT_TRUE(in && in->connect(vek, N("x")));
    boxes.texts.clear();
    type(in, "1");
    EXPECT_EQ(boxes.texts, std::vector<QString>{"Out of memory."});
    EXPECT_EQ(number(vek, "y"), 0);
    text = N(doubling);
    ASSERT_TRUE(vek->get_model()->set_value(N("program"), &text));
    type(in, "4");
    EXPECT_EQ(number(vek, "y"), 8);
  }

  static const char *program(ZoSimpleVek *vek) { return *static_cast<char **>(vek->get_model()->get_value(N("program"))); }

  // Typing into one connected entry runs the action and the other shows the
  // result; a text that does not compile shows its error while the last good
  // program runs on; saved in either format and loaded, the failed text comes
  // back as the program with the last good one in force and its values.
  void typingRunsTheActionAndTheCompositionSavesAndLoads(const ScriptVekCase &c) {
    ZoSimpleVek *vek = create(c.vekClass, QPoint(40, 40), QPoint(440, 300));
    ASSERT_NE(vek, nullptr);
    char *good = N(c.program);
    ASSERT_TRUE(vek->get_model()->set_value(N("program"), &good));
    EXPECT_EQ(number(vek, "errno"), 0);
    ASSERT_NE(vek->get_model()->get_slot(N("x")), nullptr);
    ASSERT_NE(vek->get_model()->get_slot(N("y")), nullptr);

    ZoSimpleVek *in = create("ZoTestNumberEntry", QPoint(60, 60), QPoint(260, 92));
    ZoSimpleVek *out = create("ZoTestNumberEntry", QPoint(60, 140), QPoint(260, 172));
    ASSERT_TRUE(in && out);
    ASSERT_EQ(in->get_parent(), vek);
    ASSERT_EQ(out->get_parent(), vek);
    ASSERT_TRUE(in->connect(vek, N("x")));
    ASSERT_TRUE(out->connect(vek, N("y")));
    const int blank = inked(out);

    type(in, "21");
    EXPECT_EQ(number(vek, "x"), 21);
    EXPECT_EQ(number(vek, "y"), 42);
    EXPECT_STREQ(text(out), "42");
    pf::processPendingMessages();
    EXPECT_GT(inked(out), blank);

    char *broken = N(c.broken);
    ASSERT_TRUE(vek->get_model()->set_value(N("program"), &broken));
    EXPECT_EQ(number(vek, "errno"), 4);
    const char *errmsg = *static_cast<char **>(vek->get_model()->get_value(N("errmsg")));
    ASSERT_NE(errmsg, nullptr);
    EXPECT_STRNE(errmsg, "");
    EXPECT_NE(std::string(errmsg).find(c.errorPiece), std::string::npos) << errmsg;
    type(in, "7");
    EXPECT_STREQ(text(out), "14");

    for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
      SCOPED_TRACE(mode);
      std::string file = pf::toSystemPath(place->file(std::string(c.file) + (mode == ZO_NATIVE_WRITE ? ".vek" : ".pcf")));
      ASSERT_TRUE(vek->save(file.data(), 1, mode));
      ZoSimpleVek *back = load(file.data(), 0);
      ASSERT_NE(back, nullptr);
      ASSERT_STREQ(back->get_class_name(), c.vekClass);
      EXPECT_EQ(number(back, "x"), 7);
      EXPECT_EQ(number(back, "y"), 14);
      EXPECT_EQ(number(back, "errno"), 4);
      EXPECT_STREQ(program(back), c.broken);
      if (c.loaded) c.loaded(back, vek);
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

  // The program's slots loads and shows count its load and post-load hooks:
  // shown three times, the load hook ran once and the other each time.
  void expectHooksRunOnShow(ZoSimpleVek *vek, const char *hooks) {
    char *text = N(hooks);
    ASSERT_TRUE(vek->get_model()->set_value(N("program"), &text));
    ASSERT_EQ(number(vek, "errno"), 0) << *static_cast<char **>(vek->get_model()->get_value(N("errmsg")));
    for (int i = 0; i < 3; ++i) {
      vek->hide();
      vek->show();
    }
    EXPECT_EQ(number(vek, "loads"), 1);
    EXPECT_EQ(number(vek, "shows"), 3);
  }

  // The program makes the connected slot x a String: the slot is replaced,
  // the one gone goes with it, the connection is cut and one notice tells.
  void expectSlotTypeChangeCutsTheConnection(ZoSimpleVek *vek, ZoSimpleVek *connected, const char *changed,
                                             const char *gone) {
    char *text = N(changed);
    ASSERT_TRUE(vek->get_model()->set_value(N("program"), &text));
    pf::processPendingMessages();
    ZoSlot *x = vek->get_model()->get_slot(N("x"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->get_type(), ZO_STRING);
    EXPECT_EQ(vek->get_model()->get_slot(N(gone)), nullptr);
    EXPECT_STREQ(connected->get_slotname(), "NOTCONNECT");
    ASSERT_EQ(boxes.texts.size(), 1u);
  }

  // The library's entry points: the factory makes the class each time, the
  // handle stays the same. The library stays loaded for the caller to free.
  static void expectEntryPoints(const char *dll, const char *cls, int makes, void **loaded) {
    void *lib = pf::loadLibrary(pf::toSystemPath(home) + "\\system\\veklib\\" + dll);
    ASSERT_NE(lib, nullptr);
    *loaded = lib;
    using Make = ZoSimpleVek *(*)();
    using Handle = void *(*)();
    auto make = reinterpret_cast<Make>(pf::libraryExport(lib, "_" + std::string(cls) + "_CREATE_VEK@0"));
    auto handle = reinterpret_cast<Handle>(pf::libraryExport(lib, "_" + std::string(cls) + "_GET_APPLICATION_HANDLE@0"));
    ASSERT_TRUE(make && handle);
    void *first = handle();
    EXPECT_NE(first, nullptr);
    for (int i = 0; i < makes; ++i) {
      ZoSimpleVek *v = make();
      ASSERT_NE(v, nullptr);
      EXPECT_STREQ(v->get_class_name(), cls);
      delete v;
    }
    EXPECT_EQ(handle(), first);
  }
};

}  // namespace zotest
