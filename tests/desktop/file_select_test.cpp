// The kernel's file selection needs the desktop view to open over.
#include "desktop/DesktopGlobals.h"
#include "kernel/services/NxFileSelect.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

// Asks for a file name while no desktop view exists and expects 0; a repeating 10 ms timer closes
// any modal dialog, so one that opens fails the test instead of blocking it.
TEST(KernelFileSelection, WithoutADesktopViewNothingOpens) {
  ASSERT_EQ(TheZOView(), nullptr);
  bool opened = false;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (QWidget *w = QApplication::activeModalWidget()) opened = true, w->close();
  });
  guard.start(10);
  tagOPENFILENAME_INFO record;
  EXPECT_EQ(GetSelectFileName(&record), 0);
  EXPECT_FALSE(opened);
}
