#pragma once
// The host's start as scripts/run starts it: the assembled installation
// directory (or a copy of it), a fresh registry store for each start, and
// every modal box that opens recorded and answered.
#include "platform/registry/registry.h"
#include "tests/support/test_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace zotest {

inline std::string installation() {
  const char *home = std::getenv("ZO_HOME_DIR");
  return home ? home : "";
}

// Every modal box that opens while it lives is recorded and answered with its
// escape button (No to "quit?"), so that a start that shows one goes on.
class BoxWatch {
 public:
  BoxWatch() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget *modal = QApplication::activeModalWidget();
      if (!modal) return;
      auto *box = qobject_cast<QMessageBox *>(modal);
      texts.push_back(box ? box->text() : modal->windowTitle());
      QAbstractButton *button = box ? box->escapeButton() : nullptr;
      if (button)
        button->click();
      else
        modal->close();
    });
    timer_.start();
  }
  std::vector<QString> texts;
  // A test that answers the dialogs it opens itself holds the watch meanwhile.
  void hold(bool on) { on ? timer_.stop() : timer_.start(); }
  void stop() { hold(true); }

 private:
  QTimer timer_;
};

// Hands the first visible modal dialog of the type to the answer, polled on
// the timer every 20 ms (it stops first). Polled, not waited for: such a
// dialog runs from inside the menu command or button that opens it.
template <class Dialog>
void whenModal(QTimer *poll, std::function<void(Dialog *)> answer) {
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    auto *d = dynamic_cast<Dialog *>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    poll->stop();
    answer(d);
  });
  poll->start(20);
}

// A registry store of its own for one start, as on a fresh machine; the
// test's own store is read again afterwards.
struct FreshStore {
  struct Reload {
    ~Reload() { pf::registryReload(); }
  } last;
  zotest::OwnRegistry store;
  FreshStore() { pf::registryReload(); }
};

// A copy of the installation's own files (not the program) in a folder,
// with the vek plug-ins of its vek library directory when asked.
inline void copyTree(const QString &from, const QString &to, bool withPlugins = false) {
  QDir().mkpath(to);
  const QDir source(from);
  for (const QString &name : source.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString path = from + "/" + name;
    if (QFileInfo(path).isDir())
      copyTree(path, to + "/" + name, withPlugins);
    else if ((withPlugins && from.endsWith("veklib")) || (!name.endsWith(".so") && name != "zo"))
      QFile::copy(path, to + "/" + name);
  }
}

}  // namespace zotest
