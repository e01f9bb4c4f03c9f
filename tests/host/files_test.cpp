// Files of the running desktop: snapshots and vek files saved and opened
// through the File menu and its file dialogs, files dropped on the desktop,
// the generators, and the snapshot numbers of instances started together.
// The host starts as scripts/run starts it, from a copy of the installation
// that names the test meter vek, with a fresh registry store.
#include "host/host.h"

#include "desktop/ZoToolBar.h"
#include "desktop/Zobench.h"
#include "dialogs/property/ZOVekProperty.h"
#include "kernel/model/ZoInkeyVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/NxFileSelect.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/file/pathmap.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "tests/host/start_support.h"
#include "tests/support/mouse_drag.h"
#include "tests/support/test_util.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

// Texts in failure messages as a user reads them.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

char *N(const char *s) { return const_cast<char *>(s); }

using zotest::installation;

std::string readAll(const std::string &file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string &file) {
  struct stat st;
  return ::stat(file.c_str(), &st) == 0;
}

// Answers the modal windows that open while it lives, one handler each, in
// order: message boxes and file dialogs as a user would.
class Answers {
 public:
  using Handler = std::function<void(QWidget *)>;
  Answers() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget *modal = QApplication::activeModalWidget();
      if (!modal || modal == last_ || !modal->isVisible() || queue_.empty()) return;
      last_ = modal;
      Handler h = std::move(queue_.front());
      queue_.pop_front();
      h(modal);
    });
    timer_.start();
  }
  void then(Handler h) { queue_.push_back(std::move(h)); }
  bool done() const { return queue_.empty(); }

 private:
  QTimer timer_;
  QPointer<QWidget> last_;
  std::deque<Handler> queue_;
};

// Clicks the button once the handler has returned: what the click opens
// runs its own loop, in which the next handler must be able to run.
void clickLater(QAbstractButton *button) {
  QPointer<QAbstractButton> b(button);
  QTimer::singleShot(0, [b] {
    if (b) QTest::mouseClick(b, Qt::LeftButton);
  });
}

// A message box: its text is recorded and the button with the role pressed.
Answers::Handler box(QMessageBox::StandardButton button, QString *text = nullptr) {
  return [button, text](QWidget *w) {
    auto *b = qobject_cast<QMessageBox *>(w);
    ASSERT_NE(b, nullptr);
    if (text) *text = b->text();
    ASSERT_NE(b->button(button), nullptr);
    clickLater(b->button(button));
  };
}

QLineEdit *nameField(QWidget *dialog) { return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }

// Types the name into the file dialog and presses its OK button; with a
// type, first steps the file-type box to it with the keyboard.
void typeName(QWidget *w, const QString &name, int typeIndex = -1) {
  auto *dialog = qobject_cast<QFileDialog *>(w);
  ASSERT_NE(dialog, nullptr);
  if (typeIndex >= 0) {
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    while (types->currentIndex() < typeIndex) QTest::keyClick(types, Qt::Key_Down);
    while (types->currentIndex() > typeIndex) QTest::keyClick(types, Qt::Key_Up);
  }
  QLineEdit *field = nameField(dialog);
  ASSERT_NE(field, nullptr);
  // Pasted in one piece: typed key by key, the completion would pick files
  // along the way.
  field->setFocus();
  field->setText(name);
  if (field->completer() && field->completer()->popup()) field->completer()->popup()->hide();
  auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
  ASSERT_NE(buttons, nullptr);
  QAbstractButton *ok = buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                        : QDialogButtonBox::Open);
  ASSERT_NE(ok, nullptr);
  // The dialog learns of files made a moment ago as its folder's contents
  // come in; the name is given again until it knows the file.
  for (int i = 0; i < 100 && !ok->isEnabled(); ++i) {
    QTest::qWait(30);
    field->setText(QString());
    field->setText(name);
  }
  clickLater(ok);
}

Answers::Handler fileDialog(const std::string &name, int typeIndex = -1, QString *title = nullptr) {
  return [name, typeIndex, title](QWidget *w) {
    if (title) *title = w->windowTitle();
    typeName(w, QString::fromStdString(name), typeIndex);
  };
}

Answers::Handler cancel() {
  return [](QWidget *w) {
    if (auto *b = qobject_cast<QMessageBox *>(w)) clickLater(b->button(QMessageBox::Cancel));
    else if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
  };
}

// One copy of the installation, naming the test meter vek, for the whole
// run: the desktop library keeps the installation directory it first found
// for the life of the process, so the copy must outlive every start.
const std::string &meterInstallation() {
  static QTemporaryDir place;
  static const std::string home = [] {
    const std::string h = place.path().toStdString() + "/home";
    zotest::copyTree(QString::fromStdString(installation()), QString::fromStdString(h));
    // The text entry has a palette button; the meter has none.
    std::ofstream(h + "/nametab.lst") << "ZoTestMeter \"TestMeter\" \"Meter\"\r\n"
                                      << ";;;[system]System;\r\nZoInkeyVek \"Zokheart\" \"Text Entry\"\r\n";
    return h;
  }();
  return home;
}

struct Files : ::testing::Test, zotest::OwnRegistry {
  std::string home = meterInstallation();
  zohost::Host host;
  bool started = false;
  CZOMainFrame *frame = nullptr;
  CZOView *view = nullptr;
  QWidget *widget = nullptr;

  void SetUp() override {
    ASSERT_FALSE(installation().empty());
    pf::registryReload();
  }
  void start() {
    static std::vector<std::string> words;
    words = {"zo", "-ZODIR", home, "-ZOVEKLIBPATH", ZO_TEST_PLUGIN_DIR};
    static std::vector<char *> argv;
    argv.clear();
    for (std::string &w : words) argv.push_back(w.data());
    ASSERT_TRUE(host.Start(static_cast<int>(argv.size()), argv.data()));
    started = true;
    frame = host.Frame();
    view = TheZOView();
    widget = pf::widgetOf(host.View());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  }
  void TearDown() override {
    if (started) {
      const char notice = ZOSetExitNotify(0);
      QTimer::singleShot(0, [] { OnFileAppExit(0); });
      host.Run();
      ZOSetExitNotify(notice);
    }
    host.Release();
    pf::registryReload();
  }

  std::string sys(const std::string &posix) const { return pf::toSystemPath(posix); }

  ZoSimpleVek *meter(const char *name, int x, int y, unsigned w, unsigned h) {
    ZoClass *c = host.Desk()->get_classmanager()->ClassAt("ZoTestMeter", ZO_VEKCLASS);
    EXPECT_NE(c, nullptr);
    auto *v = c ? static_cast<ZoSimpleVek *>(c->CreateInstance()) : nullptr;
    if (!v) return nullptr;
    NxRectangle area(x, y, w, h);
    EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
    v->set_own_name(N(name));
    v->show();
    return v;
  }
  // A meter pasted on the parent and connected to its level.
  ZoSimpleVek *child(ZoSimpleVek *parent, const char *name, int x, int y) {
    ZoSimpleVek *v = meter(name, 0, 0, 60, 40);
    EXPECT_TRUE(v->paste(parent, x, y));
    EXPECT_TRUE(v->set_output(N("level")));
    EXPECT_TRUE(v->connect(parent, N("level")));
    return v;
  }
  static double level(ZoSimpleVek *v) {
    ZoSlot *s = v ? v->get_model()->get_slot(N("level")) : nullptr;
    return s ? *static_cast<double *>(s->get_value()) : -1;
  }
  static void setLevel(ZoSimpleVek *v, double value) { v->get_model()->set_value(N("level"), &value); }

  // The desktop's veks by their names.
  std::map<std::string, ZoSimpleVek *> veks() {
    std::map<std::string, ZoSimpleVek *> out;
    ZoVekList *all = new ZoVekList;
    host.Desk()->GetAllVekList(&all, nullptr);
    for (unsigned i = 0; all && i < all->length(); ++i) {
      ZoSimpleVek *v = all->at(static_cast<int>(i));
      if (v->get_own_name()) out[v->get_own_name()] = v;
    }
    delete all;
    return out;
  }

  // Chooses the command from the frame's menu bar with the mouse.
  void choose(UINT id) {
    for (QAction *top : frame->menuBar()->actions()) {
      QMenu *menu = top->menu();
      if (!menu) continue;
      for (QAction *a : menu->actions()) {
        if (a->data().toUInt() != id) continue;
        menu->popup(frame->mapToGlobal(QPoint(10, 30)));
        ASSERT_TRUE(zotest::waitUntil([menu] { return menu->isVisible(); }));
        ASSERT_TRUE(a->isEnabled()) << id;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        pf::processPendingMessages();
        return;
      }
    }
    FAIL() << "no menu item " << id;
  }
  bool inMenu(UINT id) {
    for (QAction *top : frame->menuBar()->actions())
      if (QMenu *menu = top->menu())
        for (QAction *a : menu->actions())
          if (a->data().toUInt() == id) return true;
    return false;
  }

  // Drops the files on the view at the point, as a file manager does.
  bool drop(const std::vector<std::string> &files, QPoint at) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string &f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &dropped);
    pf::processPendingMessages();
    return true;
  }

  std::string title() const { return frame->windowTitle().toStdString(); }
  // A shortcut typed on the main window, which has the focus again once a
  // dialog has closed.
  void shortcut(Qt::Key key) {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, key, Qt::ControlModifier);
    pf::processPendingMessages();
  }
};

// Three trees, two of them with a connected child, go into a snapshot through
// Save As, a new desktop replaces them, and Open brings them back.
TEST_F(Files, SnapshotSavedAndOpenedThroughTheFileMenuKeepsTreesConnectionsAndValues) {
  start();
  ZoSimpleVek *a = meter("a", 20, 20, 200, 150);
  ZoSimpleVek *b = child(a, "b", 10, 10);
  ZoSimpleVek *c = meter("c", 260, 20, 200, 150);
  ZoSimpleVek *d = child(c, "d", 30, 30);
  ZoSimpleVek *e = meter("e", 500, 300, 80, 60);
  setLevel(a, 5);
  setLevel(c, 7.25);
  setLevel(e, -2);
  const std::map<std::string, double> levels = {
      {"a", level(a)}, {"b", level(b)}, {"c", level(c)}, {"d", level(d)}, {"e", level(e)}};
  EXPECT_EQ(levels.at("a"), 5);
  EXPECT_EQ(title(), "Desktop0 - Vekmosaicworks");

  Answers answers;
  QString saveTitle;
  // A name without extension is saved as a snapshot file.
  answers.then(fileDialog(dir.file("saved"), -1, &saveTitle));
  choose(35329);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(saveTitle, "Save Desktop");
  ASSERT_TRUE(exists(dir.file("saved.snp")));
  EXPECT_EQ(title(), "saved - Vekmosaicworks");

  // New asks whether to save the desktop first; no.
  QString question;
  answers.then(box(QMessageBox::No, &question));
  shortcut(Qt::Key_N);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(question, "Do you wish to save the desktop?");
  EXPECT_TRUE(veks().empty());
  EXPECT_EQ(title(), "Desktop1 - Vekmosaicworks");

  // Open on the empty desktop asks nothing but the file.
  QString openTitle;
  answers.then(fileDialog(dir.file("saved.snp"), -1, &openTitle));
  shortcut(Qt::Key_O);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(openTitle, "Open Desktop");
  EXPECT_EQ(title(), "saved - Vekmosaicworks");
  auto loaded = veks();
  ASSERT_EQ(loaded.size(), 5u);
  for (const auto &[name, value] : levels) EXPECT_EQ(level(loaded[name]), value) << name;
  EXPECT_EQ(loaded["a"]->get_parent(), nullptr);
  EXPECT_EQ(loaded["b"]->get_parent(), loaded["a"]);
  EXPECT_STREQ(loaded["b"]->get_slotname(), "level");
  EXPECT_EQ(loaded["d"]->get_parent(), loaded["c"]);
  EXPECT_STREQ(loaded["d"]->get_slotname(), "level");
  EXPECT_EQ(loaded["e"]->get_parent(), nullptr);
  // The connection carries values again.
  setLevel(loaded["c"], 11);
  EXPECT_EQ(level(loaded["d"]), 11);
  EXPECT_EQ(view->SnapshotFileName(), sys(dir.file("saved.snp")));

  // Save now writes to that file without asking.
  setLevel(loaded["e"], 42);
  shortcut(Qt::Key_S);
  answers.then(box(QMessageBox::No));
  shortcut(Qt::Key_N);
  answers.then(fileDialog(dir.file("saved.snp")));
  shortcut(Qt::Key_O);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(level(veks()["e"]), 42);

  // Answered "No" to saving and then cancelled, Open leaves the desktop the
  // user had, title and file included.
  answers.then(box(QMessageBox::No));
  answers.then(cancel());
  shortcut(Qt::Key_O);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(veks().size(), 5u);
  EXPECT_EQ(level(veks()["e"]), 42);
  EXPECT_EQ(view->SnapshotFileName(), sys(dir.file("saved.snp")));
  EXPECT_EQ(title(), "saved - Vekmosaicworks");
}

// A text entry made with the palette takes the text typed into it, and its
// text and colour come back from a .vek, a .pcf and a snapshot.
TEST_F(Files, PaletteTextEntryKeepsTheTypedTextInEveryFormat) {
  // The pointer goes back where it was for the tests after, whose hovering
  // depends on where it starts.
  struct Pointer {
    QPoint at = QCursor::pos();
    ~Pointer() { QCursor::setPos(at); }
  } pointer;
  start();
  ZoToolBox *palette = frame->GetToolBox(-1);
  ASSERT_NE(palette, nullptr);
  QToolButton *entry = nullptr;
  for (QAction *a : palette->actions())
    if (a->toolTip() == "Text Entry") entry = qobject_cast<QToolButton *>(palette->widgetForAction(a));
  ASSERT_NE(entry, nullptr);
  QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
  zotest::mouseDrag(widget, QPoint(120, 100), QPoint(320, 130));
  auto find = [&]() -> ZoInkeyVek * {
    ZoInkeyVek *found = nullptr;
    ZoVekList *all = new ZoVekList;
    host.Desk()->GetAllVekList(&all, nullptr);
    for (unsigned i = 0; all && i < all->length(); ++i)
      if (!std::strcmp(all->at(int(i))->get_class_name(), "ZoInkeyVek")) found = static_cast<ZoInkeyVek *>(all->at(int(i)));
    delete all;
    return found;
  };
  ZoInkeyVek *text = find();
  ASSERT_NE(text, nullptr);
  // Shift and a click select it; the pointer on it gives it the keyboard.
  QTest::mouseMove(widget, QPoint(200, 115));
  if (!text->isSelected()) QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 115));
  pf::processPendingMessages();
  ASSERT_TRUE(text->isSelected());
  QTest::keyClicks(widget, "Hello there");
  pf::processPendingMessages();
  ASSERT_STREQ(text->get_string(), "Hello there");
  NxColor red(200, 10, 20);
  text->set_foreground(&red);
  auto check = [&](const char *what) {
    ZoInkeyVek *back = find();
    ASSERT_NE(back, nullptr) << what;
    EXPECT_STREQ(back->get_string(), "Hello there") << what;
    unsigned short r = 0, g = 0, b = 0;
    ASSERT_TRUE(back->get_foreground() && back->get_foreground()->GetRGB(&r, &g, &b)) << what;
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({200, 10, 20})) << what;
    // The loaded entry takes more text.
    NxRectangle *place = back->get_view()->GetRegion();
    const QPoint on(place->X() + int(place->Width()) / 2, place->Y() + int(place->Height()) / 2);
    QTest::mouseMove(widget, on);
    EXPECT_FALSE(back->isSelected()) << what;
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier, on);
    pf::processPendingMessages();
    ASSERT_TRUE(back->isSelected()) << what;
    QTest::keyClick(widget, '!');
    pf::processPendingMessages();
    EXPECT_STREQ(back->get_string(), "Hello there!") << what;
    // Delete edits the selected entry's text; the entry stays.
    QTest::keyClick(widget, Qt::Key_Home);
    QTest::keyClick(widget, Qt::Key_Delete);
    pf::processPendingMessages();
    ASSERT_EQ(find(), back) << what;
    EXPECT_STREQ(back->get_string(), "ello there!") << what;
  };

  Answers answers;
  answers.then(fileDialog(dir.file("entry")));
  choose(35331);
  answers.then([&](QWidget *w) {
    auto *types = w->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    QTest::keyClick(types, Qt::Key_Down);
    auto *buttons = w->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    clickLater(buttons->button(QDialogButtonBox::Save));
  });
  text->select(1);
  choose(35331);
  answers.then(fileDialog(dir.file("desk")));
  choose(35329);
  EXPECT_TRUE(answers.done());
  ASSERT_TRUE(exists(dir.file("entry.vek")));
  ASSERT_TRUE(exists(dir.file("entry.pcf")));
  ASSERT_TRUE(exists(dir.file("desk.snp")));

  for (const char *file : {"entry.vek", "entry.pcf"}) {
    host.Desk()->ClearOnDeskTop();
    pf::processPendingMessages();
    ASSERT_EQ(find(), nullptr);
    answers.then(fileDialog(dir.file(file)));
    choose(35326);
    EXPECT_TRUE(answers.done()) << file;
    check(file);
  }
  answers.then(box(QMessageBox::No));
  shortcut(Qt::Key_N);
  ASSERT_EQ(find(), nullptr);
  answers.then(fileDialog(dir.file("desk.snp")));
  shortcut(Qt::Key_O);
  EXPECT_TRUE(answers.done());
  check("desk.snp");
}

// A tree saved as .vek and as .pcf through Save Vek As, both opened back
// through Open Vek.
TEST_F(Files, VekSavedInBothFormatsThroughTheDialogOpensBack) {
  start();
  ZoSimpleVek *a = meter("a", 40, 40, 220, 160);
  ZoSimpleVek *b = child(a, "b", 20, 20);
  setLevel(a, 3.5);
  a->select(1);

  Answers answers;
  QString caption;
  answers.then(fileDialog(dir.file("tree"), -1, &caption));
  choose(35331);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(caption, "Save Vek As");
  ASSERT_TRUE(exists(dir.file("tree.vek")));
  NxPath native(sys(dir.file("tree.vek")).c_str());
  EXPECT_EQ(check_save_file_mode(&native, 0), 1);
  EXPECT_STREQ(a->get_load_path(), sys(dir.file("tree.vek")).c_str());

  // Switching to the text format replaces the name's .vek with .pcf.
  QString shownName;
  answers.then([&](QWidget *w) {
    auto *types = w->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentIndex(), 0);
    QTest::keyClick(types, Qt::Key_Down);
    shownName = nameField(w)->text();
    auto *buttons = w->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    clickLater(buttons->button(QDialogButtonBox::Save));
  });
  a->select(1);
  choose(35331);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(shownName, "tree.pcf");
  ASSERT_TRUE(exists(dir.file("tree.pcf")));
  NxPath common(sys(dir.file("tree.pcf")).c_str());
  EXPECT_EQ(check_save_file_mode(&common, 0), 2);
  (void)b;

  for (const char *file : {"tree.vek", "tree.pcf"}) {
    host.Desk()->ClearOnDeskTop();
    pf::processPendingMessages();
    ASSERT_TRUE(veks().empty());
    answers.then(fileDialog(dir.file(file)));
    choose(35326);
    EXPECT_TRUE(answers.done()) << file;
    auto loaded = veks();
    ASSERT_EQ(loaded.size(), 2u) << file;
    EXPECT_EQ(level(loaded["a"]), 3.5) << file;
    EXPECT_EQ(loaded["b"]->get_parent(), loaded["a"]) << file;
    EXPECT_STREQ(loaded["b"]->get_slotname(), "level") << file;
    EXPECT_STREQ(loaded["a"]->get_load_path(), sys(dir.file(file)).c_str());
  }

  // Save Vek on the tree read from the text file writes the text format again.
  ZoSimpleVek *fromText = veks()["a"];
  setLevel(fromText, 9);
  fromText->select(1);
  choose(35330);
  EXPECT_EQ(check_save_file_mode(&common, 0), 2);
  host.Desk()->ClearOnDeskTop();
  pf::processPendingMessages();
  answers.then(fileDialog(dir.file("tree.pcf")));
  choose(35326);
  EXPECT_EQ(level(veks()["a"]), 9);

  // The next open dialog starts in the directory of the last file opened.
  QString startDir;
  answers.then([&](QWidget *w) {
    startDir = qobject_cast<QFileDialog *>(w)->directory().absolutePath();
    qobject_cast<QDialog *>(w)->reject();
  });
  choose(35326);
  EXPECT_EQ(startDir, QString::fromStdString(dir.path()));
}

// The commands of a vek's own menu: Save As asks for the file, Save writes
// the file the vek came from again (as Save As when it has none), and
// Properties opens the property window on it.
TEST_F(Files, AVeksOwnMenuSavesAndShowsItsProperties) {
  start();
  ZoSimpleVek *a = meter("a", 40, 40, 220, 160);
  setLevel(a, 2);
  Answers answers;
  answers.then(fileDialog(dir.file("own"), -1));
  EXPECT_TRUE(a->call_menu_action(24));
  EXPECT_TRUE(answers.done());
  ASSERT_TRUE(exists(dir.file("own.vek")));
  EXPECT_STREQ(a->get_load_path(), sys(dir.file("own.vek")).c_str());

  setLevel(a, 6);
  EXPECT_TRUE(a->call_menu_action(24));
  host.Desk()->ClearOnDeskTop();
  pf::processPendingMessages();
  answers.then(fileDialog(dir.file("own.vek")));
  choose(35326);
  EXPECT_TRUE(answers.done());
  ASSERT_EQ(veks().size(), 1u);
  EXPECT_EQ(level(veks()["a"]), 6);

  ZoSimpleVek *loaded = veks()["a"];
  answers.then(fileDialog(dir.file("other"), -1));
  EXPECT_TRUE(loaded->call_menu_action(25));
  EXPECT_TRUE(answers.done());
  EXPECT_TRUE(exists(dir.file("other.vek")));

  loaded->select(1);
  EXPECT_TRUE(loaded->call_menu_action(89));
  ZOVekProperty *window = ZOVekProperty::pZOVekProp;
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
  window->close();
  pf::processPendingMessages();
}

// The save-as dialog's name check: the extension follows the chosen type,
// and names that do not fit are refused with the dialog kept open.
// An anchor stands for a file: a vek never saved is saved first, and a
// cancelled save makes no anchor and leaves the vek as it was.
TEST_F(Files, AnAnchorOfAVekNeverSavedSavesItFirst) {
  start();
  ZoSimpleVek *a = meter("a", 40, 40, 120, 80);
  a->select(1);
  auto anchors = [&] {
    int n = 0;
    for (const auto &v : veks()) n += std::string(v.second->get_class_name()) == "ZoAnchorVek";
    return n;
  };
  Answers answers;
  answers.then(cancel());
  choose(35305);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(anchors(), 0);
  EXPECT_EQ(a->get_load_path(), nullptr);

  a->select(1);
  answers.then(fileDialog(dir.file("anchored")));
  choose(35305);
  EXPECT_TRUE(answers.done());
  ASSERT_TRUE(exists(dir.file("anchored.vek")));
  EXPECT_STREQ(a->get_load_path(), sys(dir.file("anchored.vek")).c_str());
  EXPECT_EQ(anchors(), 1);
}

TEST_F(Files, SaveAsDialogMakesTheNameFitTheChosenTypeAndRefusesBadNames) {
  start();
  struct Case {
    const char *typed;
    int type;  // 0 native, 1 text
    const char *saved;
  } cases[] = {
      {"one", 0, "one.vek"},         {"two.vek", 1, "two.vek.pcf"}, {"three.PCF", 1, "three.PCF"},
      {"four.VEK", 0, "four.VEK"},   {"five.txt", 0, "five.txt.vek"}, {"sub/six", 0, "sub/six.vek"},
  };
  QDir().mkpath(QString::fromStdString(dir.file("sub")));
  for (const Case &c : cases) {
    ZoSimpleVek *v = meter("v", 40, 40, 100, 80);
    Answers answers;
    answers.then(fileDialog(c.typed, c.type));
    // The dialog opens in the directory of the test.
    v->set_load_path(N(sys(dir.file("start.vek")).c_str()));
    EXPECT_EQ(view->FileSaveVekAs(v), 1) << c.typed;
    EXPECT_TRUE(exists(dir.file(c.saved))) << c.typed;
    EXPECT_STREQ(v->get_load_path(), sys(dir.file(c.saved)).c_str());
    v->destroy();
  }

  // A blank name and one of 256 characters are refused; the dialog stays
  // open and takes the next name; an existing file is replaced only after OK.
  ZoSimpleVek *v = meter("v", 40, 40, 100, 80);
  v->set_load_path(N(sys(dir.file("start.vek")).c_str()));
  Answers answers;
  QString empty, tooLong, replace;
  answers.then(fileDialog("   "));
  answers.then(box(QMessageBox::Ok, &empty));
  answers.then(fileDialog("sub/" + std::string(252, 'x')));
  answers.then(box(QMessageBox::Ok, &tooLong));
  answers.then(fileDialog("one"));
  answers.then(box(QMessageBox::Cancel, &replace));
  answers.then(fileDialog("seven"));
  EXPECT_EQ(view->FileSaveVekAs(v), 1);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(empty, "Invalid file name is specified.");
  EXPECT_EQ(tooLong, "File name exceeds 255 characters (including the path and extension).");
  EXPECT_TRUE(replace.startsWith(QString::fromStdString("The file " + sys(dir.file("one.vek")) + " already exists.")))
      << replace.toStdString();
  EXPECT_TRUE(exists(dir.file("seven.vek")));

  // Cancelling saves nothing.
  answers.then(cancel());
  EXPECT_EQ(view->FileSaveVekAs(v), 0);
  EXPECT_STREQ(v->get_load_path(), sys(dir.file("seven.vek")).c_str());
}

// Files dropped on the empty desktop: a vek file is opened, only the first
// of several; a snapshot replaces the desktop after the question; a vek that
// takes no files and data that is not a file are refused.
TEST_F(Files, DroppedFilesOpenVeksAndSnapshots) {
  start();
  ZoSimpleVek *kept = meter("dropped", 300, 200, 120, 90);
  child(kept, "inner", 10, 10);
  setLevel(kept, 6);
  std::string file = sys(dir.file("my drop.vek"));
  ASSERT_TRUE(kept->save(file.data(), 1, ZO_NATIVE_WRITE));
  ZoSimpleVek *other = meter("other", 20, 20, 50, 50);
  std::string second = sys(dir.file("second.vek"));
  ASSERT_TRUE(other->save(second.data(), 1, ZO_NATIVE_WRITE));
  host.Desk()->ClearOnDeskTop();
  pf::processPendingMessages();

  ASSERT_TRUE(drop({dir.file("my drop.vek"), dir.file("second.vek")}, QPoint(410, 280)));
  auto shown = veks();
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_NE(shown["dropped"], nullptr);
  EXPECT_EQ(level(shown["dropped"]), 6);
  EXPECT_EQ(shown["inner"]->get_parent(), shown["dropped"]);
  // It appears where it was saved, under the drop point.
  EXPECT_EQ(view->GetVekFromPoint(410, 280), shown["dropped"]);
  // The pixels there are the meter's green face.
  const QImage *image = pf::backingImage(host.View());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelColor(410, 280), QColor(0, 200, 0));

  // Over a vek that takes no files nothing is opened.
  ASSERT_TRUE(drop({dir.file("second.vek")}, QPoint(340, 250)));
  EXPECT_EQ(veks().size(), 2u);

  // Text dragged from another program is refused at the door.
  QMimeData text;
  text.setText("hello");
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  EXPECT_FALSE(enter.isAccepted());

  // A snapshot in capitals replaces the desktop once the user lets it go.
  ASSERT_TRUE(host.Desk()->snapshot(N(sys(dir.file("SAVED.SNP")).c_str())));
  host.Desk()->ClearOnDeskTop();
  pf::processPendingMessages();
  meter("replaced", 20, 20, 40, 40);
  Answers answers;
  answers.then(cancel());
  ASSERT_TRUE(drop({dir.file("SAVED.SNP")}, QPoint(600, 500)));
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(veks().count("replaced"), 1u);
  answers.then(box(QMessageBox::No));
  ASSERT_TRUE(drop({dir.file("SAVED.SNP")}, QPoint(600, 500)));
  EXPECT_TRUE(answers.done());
  auto fromSnapshot = veks();
  EXPECT_EQ(fromSnapshot.count("replaced"), 0u);
  EXPECT_EQ(fromSnapshot.size(), 2u);
  EXPECT_EQ(title(), "SAVED - Vekmosaicworks");
  // The kernel names the file it read with its own spelling of the type.
  EXPECT_EQ(QString::fromStdString(view->SnapshotFileName()).compare(QString::fromStdString(sys(dir.file("SAVED.SNP"))),
                                                                     Qt::CaseInsensitive),
            0);

  // A name longer than the drop record holds opens nothing rather than a
  // file of a shorter name.
  host.Desk()->ClearOnDeskTop();
  pf::processPendingMessages();
  const std::string longName = dir.file(std::string(100, 'n') + "/" + std::string(100, 'o') + "/" + std::string(60, 'p') + ".vek");
  QString notice;
  answers.then(box(QMessageBox::Ok, &notice));
  ASSERT_TRUE(drop({longName}, QPoint(50, 50)));
  QTest::qWait(100);
  EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
  EXPECT_TRUE(veks().empty());
}

// The kernel's file selection answers the chosen name in the system's form,
// with the system's code page for a letter beyond ASCII.
TEST_F(Files, KernelFileSelectionAnswersTheChosenNameInTheSystemsForm) {
  start();
  NxFileSelect select;
  select.SetTitle(N("Pick a vek"));
  select.SetName(N("*.vek"));
  Answers answers;
  QString caption;
  answers.then(fileDialog(dir.file("caf\u00e9.vek"), -1, &caption));
  ASSERT_TRUE(select.Popup(nullptr));
  EXPECT_EQ(caption, "Pick a vek");
  ASSERT_NE(select.GetFilename(), nullptr);
  EXPECT_EQ(std::string(select.GetFilename()->GetNamestring()), pf::toSystemPath(dir.path()) + "\\caf\xe9.vek");
}

// The kernel's selection of vek libraries offers the installed "lib*.so"
// files and answers the one picked by the name the system gives it, which
// its fixed extension accepts.
TEST_F(Files, KernelLibrarySelectionOffersTheInstalledLibraries) {
  start();
  std::ofstream(dir.file("libTolvgrid.so")) << "";
  NxFileSelect select;
  select.SetName(N("*.dll"));
  select.SetExtFix(1);
  NxPath folder(pf::toSystemPath(dir.path()).data());
  select.SetPath(&folder);
  Answers answers;
  QString filter;
  answers.then([&](QWidget *w) {
    if (auto *d = qobject_cast<QFileDialog *>(w)) filter = d->selectedNameFilter();
    typeName(w, QString::fromStdString(dir.file("libTolvgrid.so")));
  });
  ASSERT_TRUE(select.Popup(nullptr));
  EXPECT_TRUE(filter.startsWith("Vek library (lib*.so)")) << filter.toStdString();
  ASSERT_NE(select.GetFilename(), nullptr);
  EXPECT_EQ(std::string(select.GetFilename()->GetNamestring()), pf::toSystemPath(dir.path()) + "\\Tolvgrid.dll");
}

// With its directory fixed the selection takes no file from another
// directory: OK there keeps the dialog open; a file of the directory is taken.
TEST_F(Files, KernelFileSelectionWithItsDirectoryFixedStaysThere) {
  start();
  zotest::TempDir other;
  std::ofstream(dir.file("mine.vek")) << "x";
  std::ofstream(other.file("elsewhere.vek")) << "x";
  NxFileSelect select;
  select.SetName(N("*.vek"));
  NxPath fixed(pf::toSystemPath(dir.path()).data());
  select.SetPath(&fixed);
  select.SetDirFix(1);
  Answers answers;
  bool keptOpen = false;
  answers.then([&](QWidget *w) {
    typeName(w, QString::fromStdString(other.file("elsewhere.vek")));
    QPointer<QWidget> dialog(w);
    QTimer::singleShot(300, [&, dialog] {
      keptOpen = dialog && dialog->isVisible();
      if (dialog) typeName(dialog, QStringLiteral("mine.vek"));
    });
  });
  ASSERT_TRUE(select.Popup(nullptr));
  EXPECT_TRUE(keptOpen);
  ASSERT_NE(select.GetFilename(), nullptr);
  EXPECT_EQ(std::string(select.GetFilename()->GetNamestring()), pf::toSystemPath(dir.path()) + "\\mine.vek");
}

// The vek loader's dialog asks for a vek library first; cancelled, it makes
// nothing.
TEST_F(Files, VekLoaderDialogOffersVekLibrariesFirst) {
  start();
  Answers answers;
  QString caption, firstType;
  answers.then([&](QWidget *w) {
    caption = w->windowTitle();
    auto *types = w->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    if (types) firstType = types->currentText();
    qobject_cast<QDialog *>(w)->reject();
  });
  choose(35369);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(caption, "Open Vek");
  EXPECT_EQ(firstType, "Vek library (lib*.so)");
  EXPECT_TRUE(veks().empty());

  // The installed library file picked in it makes an anchor for its class.
  zotest::TempDir installed;
  std::ofstream(installed.file("libZokheart.so")) << "";
  answers.then(fileDialog(installed.file("libZokheart.so")));
  choose(35369);
  EXPECT_TRUE(answers.done());
  const auto made = veks();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_STREQ(made.begin()->second->get_class_name(), "ZoSysAnchorVek");
}

// A program standing in for the generators writes what it was given.
void writeGenerator(const std::string &path) {
  std::ofstream(path) << "#!/bin/sh\n"
                         "dir=${0%/*}\n"
                         "{ printf 'argc=%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done;\n"
                         "  printf 'cwd=%s\\n' \"$(pwd)\"; printf 'PATH=%s\\n' \"${PATH-unset}\";\n"
                         "  printf 'MARK=%s\\n' \"${MARK-unset}\"; printf 'end\\n'; } > \"$dir/received.${0##*/}\"\n";
  ::chmod(path.c_str(), 0755);
}

TEST_F(Files, GeneratorCommandsAreRemovedWithoutTheirPrograms) {
  start();
  EXPECT_FALSE(inMenu(35320));
  EXPECT_FALSE(inMenu(35322));
  EXPECT_TRUE(inMenu(35331));
}

TEST_F(Files, GeneratorsGetTheSavedVekFileAsOneArgument) {
  const std::string bin = home + "/VKIT/BIN";
  QDir().mkpath(QString::fromStdString(bin));
  struct Remove {
    std::string dir;
    ~Remove() { QDir(QString::fromStdString(dir)).removeRecursively(); }
  } programs{home + "/VKIT"};
  writeGenerator(bin + "/Zoaxforge.exe");
  writeGenerator(bin + "/Zoexeforge.exe");
  zotest::EnvScope mark("MARK", "from the desktop");
  start();
  ASSERT_TRUE(inMenu(35320));
  ASSERT_TRUE(inMenu(35322));
  ZoSimpleVek *v = meter("product", 40, 40, 120, 80);
  v->select(1);

  // Blanks, quotes and a shell's special characters in the name (a double
  // quote, a comma or a semicolon is no character of a file name here).
  const std::string name = "my vek 'one' $HOME & `x`";
  Answers answers;
  QString question;
  answers.then(box(QMessageBox::Ok, &question));
  answers.then(fileDialog(dir.file(name)));
  choose(35320);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(question, "Vek should be saved before conversion. Continue this?");
  const std::string saved = dir.file(name + ".vek");
  ASSERT_TRUE(exists(saved));
  const std::string received = bin + "/received.Zoaxforge.exe";
  ASSERT_TRUE(zotest::waitUntil([&] { return readAll(received).find("end\n") != std::string::npos; }, 10000));
  // The only variable from the desktop's environment is the program path.
  const std::string text = readAll(received);
  EXPECT_EQ(text.substr(0, text.find("PATH=")), "argc=1\n[" + saved + "]\ncwd=" + bin + "\n");
  EXPECT_EQ(text.find("PATH=/usr/bin:/bin"), text.find("PATH="));
  EXPECT_NE(text.find("MARK=unset\n"), std::string::npos);

  // Cancelling the question starts nothing; the executable generator runs
  // in the desktop's own environment.
  answers.then(box(QMessageBox::Cancel));
  v->select(1);
  choose(35322);
  EXPECT_TRUE(answers.done());
  const std::string exe = bin + "/received.Zoexeforge.exe";
  QTest::qWait(200);
  EXPECT_FALSE(exists(exe));
  answers.then(box(QMessageBox::Ok));
  answers.then(fileDialog(dir.file("plain")));
  v->select(1);
  choose(35322);
  EXPECT_TRUE(answers.done());
  ASSERT_TRUE(zotest::waitUntil([&] { return readAll(exe).find("end\n") != std::string::npos; }, 10000));
  EXPECT_NE(readAll(exe).find("argc=1\n[" + dir.file("plain.vek") + "]\n"), std::string::npos);
  EXPECT_NE(readAll(exe).find("MARK=from the desktop\n"), std::string::npos);
}

// Two hosts started at the same moment as separate programs, sharing one
// registry store, claim two different snapshot numbers.
TEST(SnapshotNumbers, TwoHostsStartedTogetherClaimDifferentNumbers) {
  const std::string home = installation();
  ASSERT_FALSE(home.empty());
  zotest::TempDir dir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ZO_MACHINE_REGISTRY", QString::fromStdString(dir.file("machine.reg")));
  env.insert("ZO_USER_REGISTRY", QString::fromStdString(dir.file("user.reg")));
  // The programs are ended from outside; what they leave is not a leak.
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  const std::string key = std::string(kProductKey) + "SnpAllocTable\\";
  auto table = [&] {
    zotest::EnvScope user("ZO_USER_REGISTRY", dir.file("user.reg").c_str());
    pf::registryReload();
    pf::RegistryValue v;
    const bool found = pf::registryReadValue(pf::RegistryRoot::CurrentUser, key, "SnpFile", &v);
    pf::registryReload();
    return found ? v.bytes : std::string();
  };

  // Numbers left taken by instances that ended without giving them back.
  {
    zotest::EnvScope user("ZO_USER_REGISTRY", dir.file("user.reg").c_str());
    pf::registryReload();
    ASSERT_TRUE(pf::registryWriteString(pf::RegistryRoot::CurrentUser, key, "SnpFile", "111"));
    pf::registryReload();
  }
  QProcess first, second;
  for (QProcess *p : {&first, &second}) {
    p->setProcessEnvironment(env);
    p->setProgram(QString::fromStdString(home + "/zo"));
    p->setArguments({"-ZODIR", QString::fromStdString(home)});
  }
  first.start();
  second.start();
  ASSERT_TRUE(first.waitForStarted());
  ASSERT_TRUE(second.waitForStarted());
  // The first to claim finds no other instance and starts the table afresh;
  // the second sees the first and takes the next number.
  const std::string both = "11" + std::string(252, '0');
  EXPECT_TRUE(zotest::waitUntil([&] { return table() == both; }, 30000)) << table();
  first.kill();
  second.kill();
  first.waitForFinished();
  second.waitForFinished();
}

}  // namespace
