#pragma once
// A kernel catalogue with the installed English messages, and BASIC
// programs compiled and run through the interpreter class.
#include "script/basic/Tolvbasrun.h"
#include "tests/script/script_common.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace basictest {

using namespace zobasic;

using zotest::CatalogueEnvironment;
using zotest::number;
using zotest::text;
using zotest::expectRunResult;

CatalogueEnvironment *catalogue();

struct Basic {
  BasicLanguage b;
  char *errors = nullptr;
  int cells = -1;
  explicit Basic(const std::string &source, int instance = 0) {
    b._init();
    cells = b._parse(source.c_str(), &errors, nullptr, instance);
  }
  ~Basic() { delete[] errors; }
  bool ok() const { return cells >= 0; }
  std::string errorText() const { return errors ? errors : ""; }
  std::vector<int> numbers() { return b.errorNumbers(); }
  // Runs with Number arguments.
  Datum *run(const char *name, std::vector<double> args = {}) {
    std::vector<Datum> cells;
    for (double &a : args) {
      Datum d{};
      d.type = IT_NUMBER;
      d.value = &a;
      cells.push_back(d);
    }
    resetLastError();
    return b._run(0, name, static_cast<int>(cells.size()), cells.data());
  }
};

// Answers the next message box by its button; keeps the box's text.
struct BoxAnswer {
  QMessageBox::StandardButton button;
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  bool seen = false;
  explicit BoxAnswer(QMessageBox::StandardButton b) : button(b) { arm(); }
  // A box that never came: the waiting ends with the answer.
  ~BoxAnswer() { *alive = false; }
  BoxAnswer(const BoxAnswer &) = delete;
  BoxAnswer &operator=(const BoxAnswer &) = delete;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  void arm() {
    QTimer::singleShot(0, [this, alive = alive] {
      if (!*alive) return;
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box) return arm();
      seen = true;
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      buttons = box->standardButtons();
      if (QAbstractButton *b = box->button(button))
        b->click();
      else
        box->reject();
    });
  }
};

}  // namespace basictest
