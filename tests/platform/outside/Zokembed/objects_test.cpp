// Objects of other applications on the running desktop, in OLE veks made
// from the palette: inserted from the dialogs with real input, drawn as
// previews and icons, opened with the user's application (a script set as
// the association of text files) and taken back when it saves, copied,
// pasted and dropped between veks, saved and loaded with their object files,
// and every error the desktop's controller reports.
#include "desktop/CZODoc.h"
#include "desktop/CZOView.h"
#include "desktop/CZoMfcCntrItem.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ZoOle.h"
#include "desktop/ZoOleDrop.h"
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/file/pathmap.h"
#include "platform/objects/oledialogs.h"
#include "platform/objects/storage.h"
#include "platform/outside/Zokembed/ZoOleVek.h"
#include "platform/qt/windowwidget.h"
#include "platform/registry/registry.h"
#include "tests/host/start_support.h"
#include "tests/support/mouse_drag.h"
#include "tests/support/window_input.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

char *N(const char *s) { return const_cast<char *>(s); }
constexpr const char *kSection = "Software\\Korvalt\\Vekmosaicworks\\4.1\\INI\\Vekmosaicworks";

void setSetting(const char *key, const std::string &value) {
  ASSERT_TRUE(pf::registryCreateKey(pf::RegistryRoot::LocalMachine, kSection));
  ASSERT_TRUE(pf::registryWriteString(pf::RegistryRoot::LocalMachine, kSection, key, value.c_str()));
}

QByteArray pictureBytes(QColor colour, QSize size = QSize(40, 30)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void writeBytes(const std::string &file, const QByteArray &bytes) {
  zotest::writeText(file, bytes.toStdString());
}

std::uint32_t counterValue(const std::string &file) {
  const std::string b = zotest::readText(file);
  if (b.size() != 4) return 0xDEADBEEF;
  return std::uint32_t(static_cast<unsigned char>(b[0])) | std::uint32_t(static_cast<unsigned char>(b[1])) << 8 |
         std::uint32_t(static_cast<unsigned char>(b[2])) << 16 | std::uint32_t(static_cast<unsigned char>(b[3])) << 24;
}

struct ObjectsDesktop : ::testing::Test {
  zotest::FreshStore store;
  zotest::TempDir place;
  zotest::EnvScope config{"XDG_CONFIG_HOME", place.file("config").c_str()};
  zotest::EnvScope data{"XDG_DATA_HOME", place.file("data").c_str()};
  // The system's type database stays behind the test's applications.
  zotest::EnvScope dataDirs{"XDG_DATA_DIRS", (place.file("data") + ":/usr/local/share:/usr/share").c_str()};
  zohost::Host host;
  ZoDeskTop *desk = nullptr;
  pf::WindowWidget *widget = nullptr;
  std::string objects;
  QTimer poll;

  void SetUp() override {
    writeAssociation();
    objects = place.file("objects");
    QDir().mkpath(QString::fromStdString(objects));
    setSetting("ZOOLE2SAVEPATH", pf::toSystemPath(objects));
    std::vector<std::string> words{"zo", "-ZODIR", zotest::installation()};
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    ASSERT_TRUE(host.Start(static_cast<int>(argv.size()), argv.data()));
    desk = host.Desk();
    widget = pf::widgetOf(host.View());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    desk->PasteMode() = 2;
    QApplication::clipboard()->clear();
  }
  void TearDown() override {
    poll.stop();
    SetCreateVekName(nullptr);
    OpMode() = -1;
    const char notice = ZOSetExitNotify(0);
    QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
    host.Run();
    ZOSetExitNotify(notice);
    host.Release();
  }

  // The user's application for text files: a script that adds a line to
  // the file it is given and saves it by renaming a new file over it.
  void writeAssociation() {
    QDir().mkpath(QString::fromStdString(place.file("data/applications")));
    QDir().mkpath(QString::fromStdString(place.file("config")));
    const std::string script = place.file("editor.sh");
    zotest::writeText(script, "#!/bin/sh\n"
                              "echo \"$1\" >> \"" + place.file("opened.log") + "\"\n"
                              "{ cat \"$1\"; printf 'Edited by the application\\n'; } > \"$1.new\" && mv \"$1.new\" \"$1\"\n");
    QFile::setPermissions(QString::fromStdString(script), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
    zotest::writeText(place.file("data/applications/zotest-editor.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Test editor\nExec=" + script +
                          " %f\nMimeType=text/plain;\n");
    zotest::writeText(place.file("config/mimeapps.list"), "[Default Applications]\ntext/plain=zotest-editor.desktop\n");
  }

  ZoOleVek *create(QPoint from, QPoint to) {
    SetCreateVekName(N("ZoOleVek"));
    OpMode() = 0;
    zotest::mouseDrag(widget, from, to);
    ZoSimpleVek *v = desk->FindVekByPoint(desk, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    EXPECT_NE(v, nullptr);
    if (v) {
      EXPECT_STREQ(v->get_class_name(), "ZoOleVek");
    }
    return dynamic_cast<ZoOleVek *>(v);
  }
  static QPoint inner(ZoSimpleVek *vek) {
    NxRectangle *inset = vek->get_view()->GetInsetRegion();
    return QPoint(inset->X(), inset->Y());
  }
  QColor shown(ZoSimpleVek *vek, int x, int y) const { return QColor(widget->backing().pixel(inner(vek) + QPoint(x, y))); }
  // Pixels of the area that are not of the colour.
  int unlike(ZoSimpleVek *vek, QRect area, QColor colour) const {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += shown(vek, x, y) != colour;
    return n;
  }
  int dark(ZoSimpleVek *vek, QRect area) const {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += shown(vek, x, y).lightness() < 100;
    return n;
  }
  static std::string text(ZoSimpleVek *vek) {
    auto *t = static_cast<char **>(vek->get_model()->get_value(N("Text")));
    return t && *t ? *t : "";
  }

  // A click on the empty desktop takes the selection handles away.
  void deselect() {
    // Waited out, so that the click is not taken as the second of a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() - 60, widget->height() - 60));
    pf::processPendingMessages();
  }
  // Double-clicks the vek through the desktop's top-level window.
  void doubleClick(ZoSimpleVek *vek) {
    QPoint at;
    QWindow *w = zotest::topWindowAt(widget, inner(vek) + QPoint(5, 5), &at);
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    // The vek acts once the button is up; a dialog it shows is answered.
    QTest::qWait(80);
    zotest::waitUntil([&] { return !poll.isActive(); });
    pf::processPendingMessages();
    deselect();
  }
  // Ctrl and a letter with the pointer over the vek.
  void control(ZoSimpleVek *vek, char letter) {
    QPoint at;
    QWindow *w = zotest::topWindowAt(widget, inner(vek) + QPoint(5, 5), &at);
    // A press gives the vek the keyboard.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    pf::processPendingMessages();
    // The keyboard follows the pointer onto the vek.
    const QPoint over = inner(vek) + QPoint(8, 8);
    QMouseEvent move(QEvent::MouseMove, over, widget->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    pf::processPendingMessages();
    QTest::keyClick(widget, Qt::Key(letter), Qt::ControlModifier);
    pf::processPendingMessages();
    deselect();
  }

  template <class Dialog>
  void whenDialog(std::function<void(Dialog *)> answer) {
    poll.disconnect();
    zotest::whenModal<Dialog>(&poll, answer);
  }
  static QAbstractButton *button(QWidget *d, const QString &caption) {
    for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
      if (b->text().remove('&') == caption && b->isVisible()) return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
  }
  // Buttons, boxes and radio buttons are pressed on their caption's start.
  static void click(QWidget *w) {
    if (w) zotest::clickInWindow(w, QPoint(std::min(12, w->width() / 2), w->height() / 2));
  }

  static void type(QWidget *edit, const std::string &text) {
    click(edit);
    QWindow *w = edit->window()->windowHandle();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    for (QChar c : QString::fromStdString(text)) QTest::keyClick(w, c.toLatin1());
  }
  static QPushButton *ok(QWidget *d) { return d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok); }

  // Answers Insert Object: from the file, as a link or as an icon when
  // asked, with the file typed into the field.
  void insertFile(const std::string &file, bool link, bool icon) {
    whenDialog<pf::OleInsertDialog>([=](pf::OleInsertDialog *d) {
      click(button(d, "Create from File"));
      type(d->findChild<QLineEdit *>("File"), file);
      if (link) click(button(d, "Link"));
      if (icon) click(button(d, "Display As Icon"));
      click(ok(d));
    });
  }
  // Answers Paste Special with the row of that name, linking when asked.
  void pasteAs(const QString &format, bool link = false) {
    whenDialog<pf::OlePasteSpecialDialog>([=](pf::OlePasteSpecialDialog *d) {
      if (link) click(button(d, "Paste Link"));
      auto *list = d->findChild<QListWidget *>("Formats");
      const auto found = list->findItems(format, Qt::MatchStartsWith);
      if (found.isEmpty()) {
        ADD_FAILURE() << "no format " << format.toStdString();
        d->reject();
        return;
      }
      const QRect r = list->visualItemRect(found.front());
      zotest::clickInWindow(list->viewport(), r.center());
      click(ok(d));
    });
  }
  void cancelDialog() {
    whenDialog<QDialog>([](QDialog *d) { d->reject(); });
  }

  // A vek holding the picture file, inserted from the dialog.
  ZoOleVek *pictureVek(QPoint at, QColor colour, bool link = false) {
    const std::string file = place.file("picture-" + colour.name().mid(1).toStdString() + ".png");
    writeBytes(file, pictureBytes(colour));
    ZoOleVek *v = create(at, at + QPoint(120, 90));
    if (!v) return nullptr;
    insertFile(pf::toSystemPath(file), link, false);
    doubleClick(v);
    return v;
  }

  CZODoc *document() const { return TheZOView()->GetDocument(); }
};

// Each kind inserted from a file through the dialog: the picture drawn as its
// preview, embedded and linked (the link following the file's change), a
// text document as its first lines and as its type's icon with its name;
// the vek knows the text.
TEST_F(ObjectsDesktop, InsertedFilesDrawAsPreviewOrIcon) {
  ZoOleVek *embedded = pictureVek(QPoint(20, 20), Qt::red);
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(embedded->record().nObjectType, 3);
  EXPECT_EQ(unlike(embedded, QRect(4, 4, 100, 70), Qt::red), 0);

  const std::string linkedFile = place.file("linked.png");
  writeBytes(linkedFile, pictureBytes(Qt::green));
  ZoOleVek *linked = create(QPoint(200, 20), QPoint(320, 110));
  ASSERT_NE(linked, nullptr);
  insertFile(pf::toSystemPath(linkedFile), true, false);
  doubleClick(linked);
  EXPECT_EQ(linked->record().nObjectType, 1);
  EXPECT_EQ(unlike(linked, QRect(4, 4, 100, 70), Qt::green), 0);
  writeBytes(linkedFile, pictureBytes(Qt::blue));
  EXPECT_TRUE(zotest::waitUntil([&] {
    pf::processPendingMessages();
    return unlike(linked, QRect(4, 4, 100, 70), Qt::blue) == 0;
  }));

  const std::string textFile = place.file("notes.txt");
  zotest::writeText(textFile, "First line\nSecond line\n");
  ZoOleVek *lines = create(QPoint(20, 200), QPoint(200, 300));
  ZoOleVek *icon = create(QPoint(240, 200), QPoint(360, 300));
  ASSERT_TRUE(lines && icon);
  insertFile(pf::toSystemPath(textFile), false, false);
  doubleClick(lines);
  insertFile(pf::toSystemPath(textFile), false, true);
  doubleClick(icon);
  pf::processPendingMessages();
  for (ZoOleVek *v : {lines, icon}) {
    EXPECT_EQ(v->record().nObjectType, 3);
    EXPECT_EQ(text(v), "First line\nSecond line\n");
  }
  // The lines: dark text at the top left on white, white below them.
  EXPECT_GT(dark(lines, QRect(2, 2, 80, 12)), 20);
  EXPECT_EQ(unlike(lines, QRect(2, 50, 150, 40), Qt::white), 0);
  // The icon: a page drawn in the middle at the top, the name under it.
  EXPECT_GT(dark(icon, QRect(44, 4, 32, 32)), 20);
  EXPECT_GT(dark(icon, QRect(2, 38, 116, 16)), 10);
  EXPECT_EQ(unlike(icon, QRect(2, 60, 116, 30), Qt::white), 0);
}

// Create New lists the registered insertable kinds but not the product's
// own classes nor controls; a new text document opens with the user's
// application, whose save comes back as the object's text and picture.
TEST_F(ObjectsDesktop, NewTextDocumentOpensAndItsSavedTextComesBack) {
  const std::string classes = place.file("config/vekmosaicworks/automation/classes.ini");
  QDir().mkpath(QFileInfo(QString::fromStdString(classes)).absolutePath());
  zotest::writeText(classes,
                    "[Own.Chart]\nInsertable=1\nName=Vekmosaicworks Chart\nMimeType=text/plain\nExtension=.txt\n"
                    "[Other.Sheet]\nInsertable=1\nName=VEKMOSAICWORKS Sheet\nMimeType=text/plain\nExtension=.txt\n"
                    "[Some.Control]\nInsertable=1\nName=Dial Control\nMimeType=text/plain\nExtension=.txt\n"
                    "Categories={F044D160-1142-11d0-AD97-00004B2048F3}\n");
  ZoOleVek *v = create(QPoint(20, 20), QPoint(220, 140));
  ASSERT_NE(v, nullptr);
  std::vector<QString> listed;
  bool helpShown = true;
  whenDialog<pf::OleInsertDialog>([&](pf::OleInsertDialog *d) {
    click(button(d, "Create New"));
    auto *list = d->findChild<QListWidget *>("ObjectType");
    for (int i = 0; i < list->count(); ++i) listed.push_back(list->item(i)->text());
    helpShown = d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help) != nullptr;
    const auto found = list->findItems("Text Document", Qt::MatchExactly);
    if (!found.isEmpty()) zotest::clickInWindow(list->viewport(), list->visualItemRect(found.front()).center());
    click(ok(d));
  });
  doubleClick(v);
  EXPECT_EQ(listed, (std::vector<QString>{"VEKMOSAICWORKS Sheet", "Text Document", "PNG Picture"}));
  EXPECT_FALSE(helpShown);
  ASSERT_EQ(v->record().nObjectType, 3);
  // The new document is opened at once: the application adds its line.
  ASSERT_TRUE(zotest::waitUntil([&] { return text(v) == "Edited by the application\n"; }, 15000)) << text(v);
  const std::string opened = zotest::readText(place.file("opened.log"));
  EXPECT_NE(opened.find("Text Document.txt"), std::string::npos) << opened;
  pf::processPendingMessages();
  EXPECT_GT(dark(v, QRect(2, 2, 150, 12)), 20);

  // Opened again by a double click, it adds another line.
  doubleClick(v);
  ASSERT_TRUE(zotest::waitUntil(
      [&] { return text(v) == "Edited by the application\nEdited by the application\n"; }, 15000))
      << text(v);
  pf::processPendingMessages();
  EXPECT_GT(dark(v, QRect(2, 16, 150, 12)), 20);
  // Closing it keeps what was saved and removes the private copy.
  ASSERT_TRUE(v->ole(ZOOLE_DEACTIVATE));
  EXPECT_EQ(text(v), "Edited by the application\nEdited by the application\n");
  const std::string copy = opened.substr(0, opened.find('\n'));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(copy))) << copy;
}

// A picture on the clipboard pasted as a static object, which cannot be
// opened; an object copied with Ctrl+C pasted into another vek; one dragged
// onto a third and a file dropped on a fourth; the drop effect by the keys.
TEST_F(ObjectsDesktop, CopyPasteAndDropBetweenVeks) {
  QImage yellow(30, 20, QImage::Format_RGB32);
  yellow.fill(Qt::yellow);
  QApplication::clipboard()->setImage(yellow);
  ZoOleVek *still = create(QPoint(20, 20), QPoint(140, 110));
  ASSERT_NE(still, nullptr);
  pasteAs("Picture");
  control(still, 'V');
  ASSERT_EQ(still->record().nObjectType, 2);
  EXPECT_EQ(unlike(still, QRect(4, 4, 100, 70), Qt::yellow), 0);
  EXPECT_FALSE(still->ole(ZOOLE_ACTIVATE));
  EXPECT_EQ(still->record().nError, -4);

  ZoOleVek *source = pictureVek(QPoint(200, 20), Qt::red);
  ASSERT_NE(source, nullptr);
  control(source, 'C');
  ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(pf::kObjectMimeType));
  ZoOleVek *pasted = create(QPoint(380, 20), QPoint(500, 110));
  ASSERT_NE(pasted, nullptr);
  pasteAs("Object");
  control(pasted, 'V');
  EXPECT_EQ(pasted->record().nObjectType, 3);
  EXPECT_EQ(unlike(pasted, QRect(4, 4, 100, 70), Qt::red), 0);

  // Dragged data over a vek that takes it: the keys choose the effect.
  ZoOleVek *target = create(QPoint(20, 200), QPoint(140, 290));
  ASSERT_NE(target, nullptr);
  std::unique_ptr<QMimeData> dragged(source->record().pItem->MakeMimeData());
  const QPoint at = inner(target) + QPoint(10, 10);
  const struct {
    Qt::KeyboardModifiers keys;
    Qt::DropAction effect;
  } effects[] = {{Qt::NoModifier, Qt::CopyAction},
                 {Qt::ControlModifier, Qt::CopyAction},
                 {Qt::AltModifier, Qt::MoveAction},
                 {Qt::ControlModifier | Qt::ShiftModifier, Qt::LinkAction}};
  for (const auto &c : effects) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, dragged.get(), Qt::LeftButton, c.keys);
    QApplication::sendEvent(widget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), c.effect);
  }
  // A drop the vek does not take (its dialog cancelled) fails for the source.
  cancelDialog();
  QDragEnterEvent again(at, Qt::CopyAction | Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &again);
  QDropEvent refused(QPointF(at), Qt::CopyAction | Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &refused);
  pf::processPendingMessages();
  EXPECT_FALSE(refused.isAccepted());
  EXPECT_EQ(target->record().pItem, nullptr);
  pasteAs("Object");
  QDragEnterEvent enterAgain(at, Qt::CopyAction | Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enterAgain);
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  pf::processPendingMessages();
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(target->record().nObjectType, 3);
  EXPECT_EQ(unlike(target, QRect(4, 4, 100, 70), Qt::red), 0);
  // Over the empty desktop nothing takes it.
  QDragEnterEvent nowhere(QPoint(700, 500), Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &nowhere);
  EXPECT_FALSE(nowhere.isAccepted());

  // A file dropped on a vek is offered to Insert Object with its name filled in.
  const std::string file = place.file("dropped.png");
  writeBytes(file, pictureBytes(Qt::magenta));
  ZoOleVek *fileTarget = create(QPoint(200, 200), QPoint(320, 290));
  ASSERT_NE(fileTarget, nullptr);
  std::string offered;
  whenDialog<pf::OleInsertDialog>([&](pf::OleInsertDialog *d) {
    offered = d->findChild<QLineEdit *>("File")->text().toStdString();
    click(ok(d));
  });
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  const QPoint fileAt = inner(fileTarget) + QPoint(10, 10);
  QDragEnterEvent enter(fileAt, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  QDropEvent dropped(QPointF(fileAt), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &dropped);
  pf::processPendingMessages();
  EXPECT_EQ(offered, pf::toSystemPath(file));
  EXPECT_EQ(fileTarget->record().nObjectType, 3);
  EXPECT_EQ(unlike(fileTarget, QRect(4, 4, 100, 70), Qt::magenta), 0);
  // A file on the clipboard pasted as a link follows the file.
  auto *fileData = new QMimeData;
  fileData->setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  QApplication::clipboard()->setMimeData(fileData);
  ZoOleVek *linked = create(QPoint(380, 200), QPoint(500, 290));
  ASSERT_NE(linked, nullptr);
  pasteAs("File", true);
  control(linked, 'V');
  EXPECT_EQ(linked->record().nObjectType, 1);
  EXPECT_EQ(linked->record().pItem->LinkPath(), pf::toSystemPath(file));
  EXPECT_EQ(unlike(linked, QRect(4, 4, 100, 70), Qt::magenta), 0);
  // A copy of a vek clones its object.
  ZoSimpleVek *copy = source->copy();
  ASSERT_NE(copy, nullptr);
  auto *clone = dynamic_cast<ZoOleVek *>(copy);
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone->record().pItem, nullptr);
  EXPECT_NE(clone->record().pItem, source->record().pItem);
  EXPECT_EQ(clone->record().pItem->Data(), source->record().pItem->Data());
  EXPECT_EQ(clone->record().pItem->m_sizeExtent, source->record().pItem->m_sizeExtent);
  copy->destroy();
}

// Compositions and snapshots keep their objects in numbered object files:
// numbering from 0 in a fresh directory, the same file again for the same
// vek; loading shows the object again; a linked object loaded shows its
// path before the link is followed.
TEST_F(ObjectsDesktop, SavedObjectsComeBackFromTheirFiles) {
  ZoOleVek *v = pictureVek(QPoint(20, 20), Qt::red);
  ASSERT_NE(v, nullptr);
  const std::string vekFile = pf::toSystemPath(place.file("object.vek"));
  ASSERT_TRUE(v->save(N(vekFile.c_str()), 1, ZO_NATIVE_WRITE));
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(objects + "/0.ole")));
  EXPECT_EQ(counterValue(objects + "/olemng.dat"), 0u);
  ASSERT_TRUE(v->save(N(vekFile.c_str()), 1, ZO_NATIVE_WRITE));
  EXPECT_EQ(counterValue(objects + "/olemng.dat"), 0u);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(objects + "/1.ole")));

  ZoSimpleVek *back = load(N(vekFile.c_str()), 0);
  ASSERT_NE(back, nullptr);
  back->move(300, 20, 0);
  back->show();
  pf::processPendingMessages();
  auto *loaded = dynamic_cast<ZoOleVek *>(back);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->record().nObjectType, 3);
  EXPECT_EQ(unlike(loaded, QRect(4, 4, 100, 70), Qt::red), 0);
  // Read from the file the first vek holds, it saves into a file of its own.
  const std::string secondFile = pf::toSystemPath(place.file("second.vek"));
  const std::string before = zotest::readText(objects + "/0.ole");
  ASSERT_TRUE(back->save(N(secondFile.c_str()), 1, ZO_NATIVE_WRITE));
  EXPECT_EQ(loaded->file_number(), 1);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(objects + "/1.ole")));
  EXPECT_EQ(zotest::readText(objects + "/0.ole"), before);
  back->destroy();
  pf::processPendingMessages();

  const std::string linkedFile = place.file("linked.txt");
  zotest::writeText(linkedFile, "linked text\n");
  ZoOleVek *linked = create(QPoint(20, 200), QPoint(200, 300));
  ASSERT_NE(linked, nullptr);
  insertFile(pf::toSystemPath(linkedFile), true, false);
  doubleClick(linked);
  ASSERT_EQ(linked->record().nObjectType, 1);
  const std::string snapshot = pf::toSystemPath(place.file("objects.snp"));
  ASSERT_TRUE(desk->snapshot(N(snapshot.c_str())));
  EXPECT_EQ(counterValue(objects + "/olemng.dat"), 2u);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(objects + "/2.ole")));
  desk->ClearOnDeskTop();
  pf::processPendingMessages();
  EXPECT_EQ(document()->ClientItemCount(), 0);
  ASSERT_TRUE(desk->Load(N(snapshot.c_str())));
  pf::processPendingMessages();
  EXPECT_EQ(document()->ClientItemCount(), 2);
  auto *again = dynamic_cast<ZoOleVek *>(desk->FindVekByPoint(desk, 100, 250));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->record().nObjectType, 1);
  // Opening it first shows the file it names; No leaves the link alone.
  QString asked;
  whenDialog<QMessageBox>([&](QMessageBox *box) {
    asked = box->text();
    box->button(QMessageBox::No)->click();
  });
  EXPECT_FALSE(again->ole(ZOOLE_ACTIVATE));
  EXPECT_EQ(again->record().nError, -3);
  EXPECT_TRUE(asked.contains(QString::fromStdString(pf::toSystemPath(linkedFile)))) << asked.toStdString();
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(place.file("opened.log"))));
}

// The object directory's names and counter straight through the controller.
TEST_F(ObjectsDesktop, ObjectFilesAndTheirCounter) {
  ZoOleVek *v = pictureVek(QPoint(20, 20), Qt::red);
  ASSERT_NE(v, nullptr);
  auto save = [&](std::intptr_t n) {
    EXPECT_TRUE(v->ole(ZOOLE_SAVE, n));
    return v->record().lParam;
  };
  EXPECT_EQ(save(-1), 0);
  EXPECT_EQ(save(-1), 1);
  EXPECT_EQ(counterValue(objects + "/olemng.dat"), 1u);
  // The counter wraps: past 0xFFFFFFFE comes 0 again.
  writeBytes(objects + "/olemng.dat", QByteArray("\xFE\xFF\xFF\xFF", 4));
  EXPECT_EQ(save(-1), 0);
  EXPECT_EQ(counterValue(objects + "/olemng.dat"), 0u);

  // Two directories: the one holding the counter, else the first.
  const std::string a = place.file("a"), b = place.file("b");
  QDir().mkpath(QString::fromStdString(a));
  QDir().mkpath(QString::fromStdString(b));
  setSetting("ZOOLE2SAVEPATH", pf::toSystemPath(a) + ";" + pf::toSystemPath(b));
  writeBytes(b + "/olemng.dat", QByteArray("\x06\x00\x00\x00", 4));
  EXPECT_EQ(save(-1), 7);
  EXPECT_EQ(counterValue(b + "/olemng.dat"), 7u);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(a + "/olemng.dat")));
  QFile::remove(QString::fromStdString(b + "/olemng.dat"));
  EXPECT_EQ(save(-1), 0);
  EXPECT_EQ(counterValue(a + "/olemng.dat"), 0u);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(a + "/0.ole")));

  // Without the setting nothing is written and the number stays -1.
  setSetting("ZOOLE2SAVEPATH", "");
  ASSERT_TRUE(pf::registryDeleteValue(pf::RegistryRoot::LocalMachine, kSection, "ZOOLE2SAVEPATH"));
  EXPECT_EQ(save(-1), -1);

  // A memory image restores the same object into an empty record.
  ZOOLEMEMIMAGE image;
  ASSERT_TRUE(v->ole(ZOOLE_STORE, reinterpret_cast<std::intptr_t>(&image)));
  ASSERT_GT(image.nLength, 0);
  ZOOLE_INFORMATION other;
  other.pVekView = nullptr;
  other.rcPosition = v->record().rcPosition;
  other.lParam = reinterpret_cast<std::intptr_t>(&image);
  ASSERT_TRUE(CallOLEController(ZOOLE_RESTORE, other));
  EXPECT_EQ(other.nObjectType, 3);
  EXPECT_EQ(other.pItem->Data(), v->record().pItem->Data());
  // A damaged image or file is refused and the record stays empty.
  ZOOLE_INFORMATION empty;
  image.pData[image.nLength / 2] ^= 0x40;
  empty.lParam = reinterpret_cast<std::intptr_t>(&image);
  EXPECT_FALSE(CallOLEController(ZOOLE_RESTORE, empty));
  EXPECT_EQ(empty.nError, -5);
  EXPECT_EQ(empty.pItem, nullptr);
  delete[] image.pData;
  other.lParam = 0;
  EXPECT_TRUE(CallOLEController(ZOOLE_DESTROY, other));
  EXPECT_EQ(other.pItem, nullptr);
}

// Objects kept beside the installation's saved veks, as a fresh store has
// it: the numbers go on after the shipped sample's object, and the object
// file and the counter are written in the user's data, the installation's
// own files left as they are.
TEST_F(ObjectsDesktop, ObjectsBesideTheInstallationGoToTheUsersData) {
  setSetting("ZOOLE2SAVEPATH", "$(ZODIR)\\usr\\saveveks");
  const std::string installed = zotest::installation() + "/usr/saveveks";
  const std::string mine = std::string(std::getenv("ZO_USER_DATA")) + "/usr/saveveks";
  QFile::remove(QString::fromStdString(mine + "/olemng.dat"));
  const std::string sample = zotest::readText(installed + "/0.ole");
  ASSERT_FALSE(sample.empty());
  ASSERT_EQ(counterValue(installed + "/olemng.dat"), 0u);
  ZoOleVek *v = pictureVek(QPoint(20, 20), Qt::red);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->ole(ZOOLE_SAVE, -1));
  EXPECT_EQ(v->record().lParam, 1);
  EXPECT_EQ(counterValue(mine + "/olemng.dat"), 1u);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(mine + "/1.ole")));
  EXPECT_EQ(counterValue(installed + "/olemng.dat"), 0u);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(installed + "/1.ole")));
  EXPECT_EQ(zotest::readText(installed + "/0.ole"), sample);
  // Read back from where it was written.
  ZOOLE_INFORMATION again;
  again.pVekView = nullptr;
  again.rcPosition = v->record().rcPosition;
  again.lParam = 1;
  ASSERT_TRUE(CallOLEController(ZOOLE_READ, again));
  EXPECT_EQ(again.pItem->Data(), v->record().pItem->Data());
  again.lParam = 0;
  EXPECT_TRUE(CallOLEController(ZOOLE_DESTROY, again));
  QFile::remove(QString::fromStdString(mine + "/olemng.dat"));
  QFile::remove(QString::fromStdString(mine + "/1.ole"));
}

// Every error of the controller, each reached as a vek or a user reaches it.
TEST_F(ObjectsDesktop, EveryErrorCode) {
  ZoOleVek *v = create(QPoint(20, 20), QPoint(140, 110));
  ASSERT_NE(v, nullptr);
  ZOOLE_INFORMATION &r = v->record();
  auto fails = [&](ZOOLEOPERATETYPE op, std::intptr_t parameter, int code) {
    SCOPED_TRACE(int(op));
    r.nError = 0;
    EXPECT_FALSE(v->ole(op, parameter));
    EXPECT_EQ(r.nError, code);
  };
  // Without an item.
  for (ZOOLEOPERATETYPE op : {ZOOLE_DESTROY, ZOOLE_ACTIVATE, ZOOLE_DEACTIVATE, ZOOLE_DRAW, ZOOLE_REPAINT, ZOOLE_COPY,
                              ZOOLE_CUT, ZOOLE_DRAG, ZOOLE_SAVE, ZOOLE_STORE})
    fails(op, 0, -1);
  fails(ZOOLEOPERATETYPE(17), 0, -1);
  fails(ZOOLE_CLONE, 0, -1);
  ZOOLE_INFORMATION noItem;
  fails(ZOOLE_CLONE, reinterpret_cast<std::intptr_t>(&noItem), -1);
  fails(ZOOLE_READ, 99, -5);
  ZOOLEDROPINFO drop{};
  fails(ZOOLE_DROP, reinterpret_cast<std::intptr_t>(&drop), -13);
  // Paste Special with nothing to paste, then with data it cannot take.
  fails(ZOOLE_PASTESPECIAL, 0, -8);
  EXPECT_EQ(CallOLEController(ZOOLE_CANPASTE, r), false);
  // A file on the clipboard that is gone by the time it is pasted.
  auto *gone = new QMimeData;
  gone->setUrls({QUrl::fromLocalFile(QString::fromStdString(place.file("gone.txt")))});
  QApplication::clipboard()->setMimeData(gone);
  EXPECT_TRUE(CallOLEController(ZOOLE_CANPASTE, r));
  pasteAs("File");
  fails(ZOOLE_PASTESPECIAL, 0, -9);
  cancelDialog();
  fails(ZOOLE_PASTESPECIAL, 0, -6);
  cancelDialog();
  fails(ZOOLE_INSERT, 0, -6);
  // A file in the program's own name; a file that is not there.
  const std::string own = place.file("Vekmosaicworks-notes.txt");
  zotest::writeText(own, "x");
  insertFile(pf::toSystemPath(own), false, false);
  fails(ZOOLE_INSERT, 0, -10);
  insertFile(pf::toSystemPath(place.file("missing.txt")), false, false);
  fails(ZOOLE_INSERT, 0, -11);
  EXPECT_EQ(r.pItem, nullptr);
  EXPECT_EQ(document()->ClientItemCount(), 0);

  // With an item: no second one; a document nobody's application opens.
  const std::string odd = place.file("data.zotest-unknown");
  zotest::writeText(odd, std::string("\x01\x02\x03\x00\xff", 5));
  insertFile(pf::toSystemPath(odd), false, false);
  ASSERT_TRUE(v->ole(ZOOLE_INSERT));
  for (ZOOLEOPERATETYPE op : {ZOOLE_CLONE, ZOOLE_READ, ZOOLE_RESTORE}) fails(op, 0, -7);
  fails(ZOOLE_ACTIVATE, 0, -3);
  // A damaged object file.
  ASSERT_TRUE(v->ole(ZOOLE_SAVE, 5));
  QFile f(QString::fromStdString(objects + "/5.ole"));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.resize(f.size() - 3);
  f.close();
  ZOOLE_INFORMATION fresh;
  fresh.lParam = 5;
  EXPECT_FALSE(CallOLEController(ZOOLE_READ, fresh));
  EXPECT_EQ(fresh.nError, -5);
  EXPECT_EQ(fresh.pItem, nullptr);
  EXPECT_EQ(document()->ClientItemCount(), 1);

  // A launcher is a text file too, but opening it would run its command:
  // it is refused and the application is never started.
  ASSERT_TRUE(v->ole(ZOOLE_DESTROY));
  const std::string launcher = place.file("run.desktop");
  zotest::writeText(launcher, "[Desktop Entry]\nType=Application\nName=Run\nExec=touch " + place.file("ran") + "\n");
  insertFile(pf::toSystemPath(launcher), false, false);
  ASSERT_TRUE(v->ole(ZOOLE_INSERT));
  fails(ZOOLE_ACTIVATE, 0, -3);
  QTest::qWait(200);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(place.file("opened.log"))));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(place.file("ran"))));
}

// A text asked for once more: the deferred request is answered once, and one
// whose item is destroyed before it arrives is dropped untouched.
TEST_F(ObjectsDesktop, DeferredTextRequestRunsOnceAndNotForAGoneItem) {
  ZoOleVek *v = pictureVek(QPoint(20, 20), Qt::red);
  ASSERT_NE(v, nullptr);
  CZoMfcCntrItem *item = v->record().pItem;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_bDataRetry, 0);
  item->RequestText();
  EXPECT_EQ(item->m_bDataRetry, 1);
  pf::processPendingMessages();
  EXPECT_EQ(item->m_bDataRetry, 0);
  EXPECT_EQ(text(v), "");
  item->RequestText();
  ASSERT_TRUE(v->ole(ZOOLE_DESTROY));
  pf::processPendingMessages();
  EXPECT_EQ(v->record().pItem, nullptr);
  EXPECT_EQ(document()->ClientItemCount(), 0);
}

}  // namespace
