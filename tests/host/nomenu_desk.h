#pragma once
// The running desktop without its menu bar (-NOMENU), for tests that work on
// veks of their own: veks of a test class made, named and shown on the desk,
// and a quit at the end that asks nothing.
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/qt/windowwidget.h"
#include "wrapper/NxRectangle.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace zotest {

struct NoMenuDesk : ::testing::Test {
  zohost::Host host;
  pf::WindowWidget *widget = nullptr;

  void SetUp() override {
    char program[] = "zo", noMenu[] = "-NOMENU";
    char *argv[] = {program, noMenu};
    ASSERT_TRUE(host.Start(2, argv));
    widget = pf::widgetOf(host.View());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  }
  void TearDown() override {
    // The desk top takes its veks apart with its window; the exit notice is
    // off, so the quit request asks nothing.
    const char notice = ZOSetExitNotify(0);
    QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
    host.Run();
    ZOSetExitNotify(notice);
    host.Release();
  }

  template <class Vek>
  Vek *make(const char *name, int x, int y, unsigned w, unsigned h) {
    auto *v = new Vek;
    NxRectangle area(x, y, w, h);
    EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
    v->set_own_name(const_cast<char *>(name));
    v->show();
    return v;
  }
};

}  // namespace zotest
