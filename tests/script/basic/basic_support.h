#pragma once
// A kernel catalogue with the installed English messages, and BASIC
// programs compiled and run through the interpreter class.
#include "kernel/model/ZoObserver.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoNotification.h"
#include "platform/base/text.h"
#include "script/basic/Tolvbasrun.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

namespace basictest {

using namespace zobasic;

// Shown notices are not boxes in tests; the last run error number tells.
class CatalogueEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("ZO_LANGUAGE", "enu", 1);
    pf::resetLanguage();
    SetCommon(new ZoCommon);
    std::string home = std::getenv("ZO_HOME_DIR") ? std::getenv("ZO_HOME_DIR") : ".";
    for (char &c : home)
      if (c == '/') c = '\\';
    if (!home.empty() && home.back() != '\\') home += '\\';
    std::vector<std::string> words{"-ZODIR", home};
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    GetCommon()->GetEnv()->SetZoEnvironment(static_cast<int>(argv.size()), argv.data());
    SetErrMsg(new ZOMessage);
    Get_ErrMsg()->InitMessage();
    Get_ErrMsg()->attach(&silent);
  }
  void TearDown() override {
    delete Get_ErrMsg();
    SetErrMsg(nullptr);
    delete GetCommon();
    SetCommon(nullptr);
  }
  struct Silent : ZoObserver {
    std::vector<std::string> texts;
    void notify(ZoNotification *n) override { texts.push_back(static_cast<ZoErrorMessage *>(n)->get_message()); }
  } silent;
};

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

inline double number(const Datum *d) { return *static_cast<const double *>(d->value); }
inline std::string text(const Datum *d) { return std::string(*static_cast<char *const *>(d->value), *d->length); }

// Answers the next message box by its button; keeps the box's text.
struct BoxAnswer {
  QMessageBox::StandardButton button;
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  bool seen = false;
  explicit BoxAnswer(QMessageBox::StandardButton b) : button(b) { arm(); }
  void arm() {
    QTimer::singleShot(0, [this] {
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
