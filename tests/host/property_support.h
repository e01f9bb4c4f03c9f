#pragma once
// The running desktop with three veks for the property window's tests: "top"
// with "left" and "right" on it, each counting the property operation's hooks
// and holding a number, a flag, a text and a command slot; helpers that click
// the window's tabs, boxes and Apply as a user does.
#include "desktop/DesktopGlobals.h"
#include "desktop/DialogHelpers.h"
#include "desktop/PropertyLauncher.h"
#include "dialogs/Zoforms.h"
#include "tests/host/nomenu_desk.h"
#include "tests/support/test_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace zopage {

inline char *N(const char *s) { return const_cast<char *>(s); }

inline constexpr ZOOPERATIONTYPE kProperty = static_cast<ZOOPERATIONTYPE>(8);

class ValueModel : public ZoSimpleModel {
 public:
  double number = 0;
  char flag = 1;
  char *text = nullptr;
  ValueModel() { SetNewString(&text, "abc"); }
  ~ValueModel() override { FreeString(&text); }
  void set_number(void *v) {
    number = *static_cast<double *>(v);
    update_slot(N("number"));
  }
  void set_flag(void *v) {
    flag = *static_cast<char *>(v);
    update_slot(N("flag"));
  }
  void set_text(void *v) {
    SetNewString(&text, *static_cast<char **>(v));
    update_slot(N("text"));
  }
  void set_go(void *) {}

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&ValueModel::set_number)));
    add_slot(new ZoSlot(N("flag"), ZO_BOOLEAN, &flag, static_cast<ZoSlotAction>(&ValueModel::set_flag)));
    add_slot(new ZoSlot(N("text"), ZO_STRING, &text, static_cast<ZoSlotAction>(&ValueModel::set_text)));
    add_slot(new ZoSlot(N("go"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&ValueModel::set_go)));
  }
};

// A vek that counts the property operation's hooks and may refuse it.
class Plate : public ZoSimpleVek {
 public:
  int pre = 0, post = 0;
  bool refuse = false;
  int notified = 0;  // property notices from its children
  ValueModel *values() const { return static_cast<ValueModel *>(get_model()); }

  void operation_notification(ZoSimpleVek *child, ZOOPERATIONTYPE code) override {
    if (code == kProperty) ++notified;
    ZoSimpleVek::operation_notification(child, code);
  }

 protected:
  ZoSimpleModel *default_model() override { return new ValueModel; }
  char pre_userhooks(ZOOPERATIONTYPE code, void *argument) override {
    if (code == kProperty) {
      ++pre;
      if (refuse) return 0;
    }
    return ZoSimpleVek::pre_userhooks(code, argument);
  }
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override {
    if (code == kProperty) ++post;
    return ZoSimpleVek::post_userhooks(code, argument);
  }
};

struct PropertyDesk : zotest::NoMenuDesk {
  Plate *top = nullptr, *left = nullptr, *right = nullptr;

  void SetUp() override {
    NoMenuDesk::SetUp();
    if (HasFatalFailure()) return;
    top = make<Plate>("top", 20, 20, 500, 300);
    left = make<Plate>("left", 0, 0, 120, 80);
    right = make<Plate>("right", 0, 0, 120, 80);
    ASSERT_TRUE(left->paste(top, 20, 20));
    ASSERT_TRUE(right->paste(top, 200, 20));
    ASSERT_TRUE(left->set_output(N("number")));
  }

  // A click on the desk window, as a user selects the vek there.
  void clickAt(QPoint at, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(widget, Qt::LeftButton, mods, at);
    pf::processPendingMessages();
  }

  ZOVekProperty *window() const { return ZOVekProperty::pZOVekProp; }
  ZOVekPropertySheet *sheet() const { return window() ? window()->Sheet() : nullptr; }
  QTabWidget *tabs() const { return sheet() ? sheet()->findChild<QTabWidget *>() : nullptr; }
  QStringList tabTexts() const {
    QStringList out;
    if (QTabWidget *t = tabs())
      for (int i = 0; i < t->count(); ++i) out << t->tabText(i);
    return out;
  }
  void clickTab(const QString &text) {
    QTabBar *bar = tabs()->tabBar();
    for (int i = 0; i < bar->count(); ++i)
      if (bar->tabText(i) == text) QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
  }
  template <class T = QWidget>
  T *control(int id) {
    auto *w = qobject_cast<T *>(GetDlgItem(window(), id));
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  // Ticks a check box where a user clicks it, on its box.
  void tick(int id) {
    auto *box = control<QCheckBox>(id);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  }
  void apply() { QTest::mouseClick(control<QAbstractButton>(ZOVekPropertySheet::ID_APPLY_NOW), Qt::LeftButton); }

  void openOnLeft() {
    clickAt(QPoint(60, 60));  // inside "left"
    ASSERT_TRUE(left->isSelected());
    VekPropertySheet();
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
  }
};

// Runs `answer` on the next modal dialog once it is up.
inline void whenModal(std::function<void(QWidget *)> answer) {
  QTimer::singleShot(0, [answer] {
    QWidget *w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    answer(w);
  });
}

}  // namespace zopage
