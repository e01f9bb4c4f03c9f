// Help > Help Topics opens the product's help on its contents, in the
// language of the system.
#include "tests/host/host_desk.h"

#include "dialogs/ZoFormsSupport.h"
#include "dialogs/select/ZOSelectDialogs.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoInkeyVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekView.h"
#include "platform/base/text.h"
#include "platform/help/help.h"
#include "tests/host/start_support.h"
#include "tests/support/window_input.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QListWidget>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

namespace {

// Picks the item with the command from the frame's menu bar with the mouse.
bool pickFromMenuBar(CZOMainFrame *frame, unsigned id) {
  QMenuBar *bar = frame->menuBar();
  for (QAction *top : bar->actions()) {
    QMenu *menu = top->menu();
    if (!menu) continue;
    for (QAction *a : menu->actions()) {
      if (a->data().toUInt() != id) continue;
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
      if (!zotest::waitUntil([&] { return menu->isVisible(); })) return false;
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      pf::processPendingMessages();
      return true;
    }
  }
  return false;
}

// The text the help window shows, empty when none is open.
QString helpText() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *b = qobject_cast<QTextBrowser *>(w); b && b->isVisible()) return b->toPlainText();
  return {};
}

// The picture the help window's page shows under the name, null when the
// page shows none of that name or it could not be read.
QImage helpPicture(const QString &name) {
  for (QWidget *w : QApplication::topLevelWidgets()) {
    auto *b = qobject_cast<QTextBrowser *>(w);
    if (!b || !b->isVisible()) continue;
    QTextDocument *doc = b->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.isImageFormat() && f.toImageFormat().name() == name)
          return doc->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
      }
  }
  return {};
}

// The title of the help window, named by its page.
QString helpTitle() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *b = qobject_cast<QTextBrowser *>(w); b && b->isVisible()) return b->windowTitle();
  return {};
}

// Clicks the nick name in the vek selector's list, the Sample choice when
// asked, and OK; false (and the selector cancelled) when something is missing.
bool choose(ZOLoadManual *d, const char *nick, bool sample) {
  QListWidget *list = d->List();
  QListWidgetItem *item = list->findItems(QString::fromUtf8(nick), Qt::MatchExactly).value(0);
  bool picked = false;
  if (item) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    picked = list->currentItem() == item;
  }
  if (sample) {
    auto *radio = qobject_cast<QRadioButton *>(GetDlgItem(d, 36102));
    if (radio) QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    picked = picked && radio && radio->isChecked();
  }
  QWidget *ok = GetDlgItem(d, IDOK);
  if (!ok)
    if (auto *box = d->findChild<QDialogButtonBox *>()) ok = box->button(QDialogButtonBox::Ok);
  if (ok && picked)
    QTest::mouseClick(ok, Qt::LeftButton);
  else
    d->reject();
  return picked;
}

struct Help : zotest::HostDesk {
  void TearDown() override {
    pf::helpClose();
    HostDesk::TearDown();
  }
};

TEST_F(Help, HelpTopicsOpensTheProductHelpOnItsContents) {
  ASSERT_TRUE(pickFromMenuBar(frame, 57667));
  ASSERT_TRUE(pf::helpIsOpen());
  const std::string showing = pf::helpShowing();
  EXPECT_NE(showing.find("/help/zohelp.html#index"), std::string::npos) << showing;
  const QString text = helpText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Vekmosaicworks Help"))) << text.left(80).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Your first application, step by step")));
  EXPECT_EQ(helpTitle(), QStringLiteral("Vekmosaicworks Help"));
  // A picture of the desktop, taken from the product when it was built.
  EXPECT_GT(helpPicture(QStringLiteral("pictures/desktop.png")).width(), 400);
}

// Help > Vek Manual... with the vek class picked in the chooser and OK
// clicked opens its manual from the installation in the help window, with
// the picture of its sample where the class ships one.
TEST_F(Help, EveryShippedVekHasAManual) {
  struct Manual {
    const char *nick, *library, *title;
  };
  const Manual manuals[] = {
      {"Text Entry", "Zokheart", "Text Entry and the desktop's own veks"},
      {"Procedure", "Tolvroutine", "The Procedure vek and the procedure language"},
      {"BASIC", "Tolvbasic", "The BASIC vek and its language"},
      {"Table", "Tolvgrid", "The Table vek"},
      {"Chart", "Tolvchart", "The Chart vek"},
      {"Binary Image", "Tolvimage", "The Binary Image vek"},
      {"Transition Effect", "Tolvvista", "The Transition Effect vek"},
      {"OLE Object", "Zokembed", "The OLE Object vek"},
      {"ActiveX Control", "Zoaxvek", "The ActiveX Control vek"},
      {"Screen Flow", "Tolvcourse", "The Screen Flow vek"},
  };
  for (const Manual &m : manuals) {
    SCOPED_TRACE(m.nick);
    pf::helpClose();
    QTimer poll;
    bool picked = false;
    zotest::whenModal<ZOLoadManual>(&poll, [&](ZOLoadManual *d) { picked = choose(d, m.nick, false); });
    ASSERT_TRUE(pickFromMenuBar(frame, 35333));
    EXPECT_TRUE(picked) << "shown: " << pf::helpShowing();
    const std::string showing = pf::helpShowing();
    EXPECT_NE(showing.find(std::string("/usr/man/") + m.library + ".html"), std::string::npos) << showing;
    EXPECT_TRUE(helpText().startsWith(QString::fromUtf8(m.title))) << helpText().left(60).toStdString();
    EXPECT_EQ(helpTitle(), QString::fromUtf8(m.title));
    const QString name = QStringLiteral("pictures/%1.png").arg(m.library);
    const QImage shown = helpPicture(name);
    const QImage shipped(QString::fromStdString(std::string(std::getenv("ZO_HOME_DIR")) + "/usr/man/") + name);
    ASSERT_FALSE(shipped.isNull()) << "no picture " << name.toStdString();
    EXPECT_EQ(shown.size(), shipped.size()) << "the page does not show " << name.toStdString();
  }
}

// Shift+F1 and a click: the help of what was clicked, shown in the help
// window. A vek and a palette button open their class's manual; the empty
// desktop and the palette beside its buttons their topics of the product's
// help.
TEST_F(Help, ContextHelpShowsTheHelpOfWhatIsClicked) {
  ZoSimpleVek *table = fromPalette("ZoTableVek", QPoint(300, 200), QPoint(500, 320));
  ASSERT_NE(table, nullptr);
  table->deselect();
  ZoToolBox *palette = frame->GetToolBox(-1);
  ASSERT_NE(palette, nullptr);
  QAction *chart = nullptr;
  const auto tips = palette->GetCurrentPage()->tips;
  for (std::size_t i = 0; i < tips.size(); ++i)
    if (tips[i] == "Chart") chart = palette->ButtonAt(int(i) + palette->PageButtonCount());
  ASSERT_NE(chart, nullptr);
  struct Case {
    const char *what;
    QWidget *window;
    QPoint at;
    std::string page, title, text;
  };
  const Case cases[] = {
      {"the empty desktop", widget, QPoint(100, 400), "/help/zohelp.html#387099", "Vekmosaicworks Help",
       "Vekmosaicworks Help"},
      {"a vek", widget, QPoint(400, 260), "/usr/man/Tolvgrid.html", "The Table vek", "The Table vek"},
      {"a palette button", palette, palette->actionGeometry(chart).center(), "/usr/man/Tolvchart.html",
       "The Chart vek", "The Chart vek"},
      {"the palette beside its buttons", palette, QPoint(palette->width() - 2, palette->height() - 2),
       "/help/zohelp.html#100915", "Vekmosaicworks Help", "Vekmosaicworks Help"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    pf::helpClose();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame->windowHandle(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
              Qt::WhatsThisCursor);
    zotest::clickInWindow(c.window, c.at);
    EXPECT_TRUE(zotest::waitUntil([] { return pf::helpIsOpen(); }));
    const std::string showing = pf::helpShowing();
    ASSERT_GE(showing.size(), c.page.size()) << showing;
    EXPECT_EQ(showing.substr(showing.size() - c.page.size()), c.page);
    EXPECT_EQ(helpTitle(), QString::fromStdString(c.title));
    EXPECT_TRUE(helpText().startsWith(QString::fromStdString(c.text))) << helpText().left(60).toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // The click of the mode reached nothing: the vek was not selected.
  EXPECT_FALSE(table->isSelected());
  table->destroy();
}

// Every vek the desk top holds.
std::vector<ZoSimpleVek *> allVeks(ZoDeskTop *desk) {
  std::vector<ZoSimpleVek *> out;
  auto *list = new ZoVekList;
  desk->GetAllVekList(&list, nullptr);
  for (unsigned i = 0; list && i < list->length(); ++i) out.push_back(list->at(static_cast<int>(i)));
  delete list;
  return out;
}

// Dark pixels of the picture inside the rectangle.
int darkPixels(const QImage &image, QRect area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 100) ++n;
  return n;
}

// The number in the cell of the row of a table's value (the slot's own
// number without a row), -1 when missing.
double cell(ZoSimpleVek *vek, const char *slot, const char *row, const char *column) {
  ZoSlot *own = vek->get_model()->get_slot(const_cast<char *>(slot));
  if (!row)
    return own && own->get_type() == ZO_NUMBER
               ? *static_cast<double *>(vek->get_model()->get_value(const_cast<char *>(slot)))
               : -1;
  auto *value = static_cast<ZoDictionary **>(vek->get_model()->get_value(const_cast<char *>(slot)));
  ZoDictionaryValue *r = value && *value ? (*value)->at(row) : nullptr;
  if (!r || r->get_type() != ZO_DICTIONARY) return -1;
  ZoDictionaryValue *c = (*static_cast<ZoDictionary **>(r->get_value()))->at(column);
  return c && c->get_type() == ZO_NUMBER ? *static_cast<double *>(c->get_value()) : -1;
}

// What a vek library's sample holds and shows.
struct Shown {
  const char *cls, *slot, *row, *column;
  double value;
  // Without a slot: the dark pixels the vek draws inside its frame, at least.
  int ink = 0;
};
struct Sample {
  const char *cls, *nick;
  // The classes of the sample's veks and how many of each.
  std::map<std::string, int> classes;
  // The text of one of its text entries.
  const char *text;
  // A value that reached its veks of the class through their connection.
  Shown shown;
  // A colour it draws in many pixels (0: none asked).
  QRgb colour = 0;
  // It works in operational mode: the desktop is switched to it before the
  // sample is looked at, the colour waited for, and switched back after.
  bool operational = false;
  // The vek has no context menu: its sample is opened by File > New Vek...
  // with the Sample choice.
  bool fromNewVek = false;
};
const Sample kSamples[] = {
    {"ZoInkeyVek", "Text Entry", {{"ZoSimpleVek", 1}, {"ZoInkeyVek", 5}}, "Ada Lovelace", {}},
    {"ZoProcedureVek", "Procedure",
     {{"ZoProcedureVek", 1}, {"ZoInkeyVek", 1}, {"ZoTableVek", 1}, {"ZoMChartVek", 1}},
     "Squares computed by the procedure when it is loaded", {"ZoMChartVek", "Dictionary", "square", "3", 9}},
    {"ZoBasicLanguageVek", "BASIC",
     {{"ZoBasicLanguageVek", 1}, {"ZoInkeyVek", 1}, {"ZoTableVek", 1}, {"ZoMChartVek", 1}},
     "Squares computed in BASIC when the vek is loaded", {"ZoMChartVek", "Dictionary", "square", "6", 36}},
    {"ZoTableVek", "Table",
     {{"ZoProcedureVek", 1}, {"ZoInkeyVek", 1}, {"ZoTableVek", 1}, {"ZoMChartVek", 1}},
     "Type into the table in operational mode: the chart follows",
     {"ZoMChartVek", "Dictionary", "South", "Mar", 14}},
    {"ZoMChartVek", "Chart", {{"ZoProcedureVek", 1}, {"ZoInkeyVek", 1}, {"ZoMChartVek", 1}},
     "North and South, month by month", {"ZoMChartVek", "Dictionary", "North", "Apr", 18}, qRgb(0, 0, 255)},
    {"ZoBinaryImageVek", "Binary Image", {{"ZoSimpleVek", 1}, {"ZoInkeyVek", 3}, {"ZoBinaryImageVek", 1}},
     "A BMP picture held in the Binary slot", {}, qRgb(20, 70, 30)},
    {"ZoActiveXVek", "ActiveX Control", {{"ZoProcedureVek", 1}, {"ZoInkeyVek", 1}, {"ZoActiveXVek", 2}},
     "Move the slider in operational mode: the number follows", {"ZoActiveXVek", "Value", nullptr, nullptr, 40}},
    // The effect vek shows the composition its file names, from the load path.
    {"ZoVEBaseVek", "Transition Effect", {{"ZoSimpleVek", 2}, {"ZoInkeyVek", 2}, {"ZoVEBaseVek", 1}},
     "A scene shown by the effect vek", {}, qRgb(40, 120, 200)},
    // In operational mode the flow shows its first screen's file and, two
    // timed conditions on, its last one's.
    {"ZoScreenFlowVek", "Screen Flow",
     {{"ZoSimpleVek", 2}, {"ZoInkeyVek", 2}, {"ZoScreenFlowVek", 1}, {"ZoScreenDefVek", 3}, {"ZoScreenConVek", 2}},
     "Last screen of the flow", {}, qRgb(90, 60, 180), true},
    // The embedded text document comes back from its object file and shows
    // its first lines.
    {"ZoOleVek", "OLE Object", {{"ZoSimpleVek", 1}, {"ZoInkeyVek", 1}, {"ZoOleVek", 1}},
     "A text document embedded in the vek", {"ZoOleVek", nullptr, nullptr, nullptr, 0, 300}, 0, false, true},
};

struct Samples : Help {
  // Message boxes are recorded and answered; the vek selector is left to the
  // test.
  struct {
    std::vector<QString> texts;
  } boxes;
  QTimer boxWatch;

  void SetUp() override {
    Help::SetUp();
    QObject::connect(&boxWatch, &QTimer::timeout, [this] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        boxes.texts.push_back(box->text());
        if (QAbstractButton *b = box->escapeButton()) b->click();
        else box->close();
      }
    });
    boxWatch.start(10);
  }

  // The sample's veks, those on the desk top that were not there before, hold
  // and show what it should; gives its root.
  ZoSimpleVek *expectSample(const Sample &s, const std::vector<ZoSimpleVek *> &before, int blank) {
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front().toStdString();
    boxes.texts.clear();
    auto fresh = [&] {
      std::vector<ZoSimpleVek *> out;
      for (ZoSimpleVek *v : allVeks(host.Desk()))
        if (std::find(before.begin(), before.end(), v) == before.end()) out.push_back(v);
      return out;
    };
    // The root is the one holding the vek of the class: what that vek shows
    // may lie on the desk top beside it.
    ZoSimpleVek *root = nullptr;
    for (ZoSimpleVek *v : fresh())
      if (!std::strcmp(v->get_class_name(), s.cls))
        for (root = v; root->get_parent();) root = root->get_parent();
    if (s.operational) {
      // The windows the sample's load opened and closed may leave no window
      // active (no window manager gives it back here): the person clicks
      // into the main window before the key.
      frame->activateWindow();
      QApplication::setActiveWindow(frame);
      EXPECT_TRUE(zotest::waitUntil([&] { return QApplication::activeWindow() == frame; }, 5000));
      QTest::keyClick(frame, Qt::Key_M, Qt::ControlModifier);
      EXPECT_TRUE(host.Desk()->IsRuntime());
      EXPECT_TRUE(zotest::waitUntil(
          [&] {
            pf::processPendingMessages();
            return colourCount(s.colour) > 500;
          },
          10000));
      // The empty vek drawn from the palette has no start screen, and says so.
      EXPECT_EQ(boxes.texts, std::vector<QString>{"The flow cannot start by itself: no start screen is set."});
      boxes.texts.clear();
    }
    std::map<std::string, int> classes;
    std::vector<std::string> texts;
    for (ZoSimpleVek *v : fresh()) {
      ++classes[v->get_class_name()];
      if (s.shown.cls && !std::strcmp(v->get_class_name(), s.shown.cls) && !s.shown.slot) {
        NxRectangle *inset = v->get_view()->GetInsetRegion();
        const QRect inside(inset->X() + 2, inset->Y() + 2, int(inset->Width()) - 4, int(inset->Height()) - 4);
        pf::processPendingMessages();
        EXPECT_GT(darkPixels(pf::widgetOf(host.View())->backing(), inside), s.shown.ink);
      } else if (s.shown.cls && !std::strcmp(v->get_class_name(), s.shown.cls)) {
        EXPECT_EQ(cell(v, s.shown.slot, s.shown.row, s.shown.column), s.shown.value);
      }
      if (auto *entry = dynamic_cast<ZoInkeyVek *>(v); entry && entry->get_string()) texts.push_back(entry->get_string());
    }
    EXPECT_EQ(classes, s.classes);
    EXPECT_NE(std::find(texts.begin(), texts.end(), s.text), texts.end()) << s.text;
    // It draws where it lies.
    const QImage &image = pf::widgetOf(host.View())->backing();
    EXPECT_GT(darkPixels(image, kTopLeft), blank + 100);
    if (s.colour) {
      EXPECT_GT(colourCount(s.colour), 500);
    }
    if (s.operational) {
      // The notice of the empty vek drawn from the palette took the window's
      // activation with it.
      frame->activateWindow();
      QApplication::setActiveWindow(frame);
      QTest::keyClick(frame, Qt::Key_M, Qt::ControlModifier);
      EXPECT_FALSE(host.Desk()->IsRuntime());
    }
    return root;
  }
  // The pixels of the colour where the samples lie.
  int colourCount(QRgb colour) {
    const QImage &image = pf::widgetOf(host.View())->backing();
    int n = 0;
    for (int y = 20; y < 460; ++y)
      for (int x = 20; x < 660; ++x) n += image.pixel(x, y) == (colour | 0xff000000u);
    return n;
  }
  int blank() {
    pf::processPendingMessages();
    return darkPixels(pf::widgetOf(host.View())->backing(), kTopLeft);
  }
  // Where every sample lies.
  static constexpr QRect kTopLeft{20, 20, 400, 170};
};

// Help > Sample of the vek menu, on a vek drawn from the palette, opens its
// library's sample composition from the installation: its veks are on the
// desk top, their connections carry the values and they draw. The OLE Object
// vek has no context menu: its sample is the one File > New Vek... opens.
TEST_F(Samples, EveryShippedVekOpensItsSampleFromTheVekMenu) {
  for (const Sample &s : kSamples) {
    SCOPED_TRACE(s.cls);
    ZoSimpleVek *vek = fromPalette(s.cls, QPoint(680, 460), QPoint(900, 620));
    ASSERT_NE(vek, nullptr);
    ASSERT_STREQ(vek->get_class_name(), s.cls);
    vek->deselect();
    const std::vector<ZoSimpleVek *> before = allVeks(host.Desk());
    const int empty = blank();
    if (s.fromNewVek) {
      QTimer poll;
      bool picked = false;
      zotest::whenModal<ZOLoadManual>(&poll, [&](ZOLoadManual *d) { picked = choose(d, s.nick, true); });
      ASSERT_TRUE(pickFromMenuBar(frame, 35312));
      EXPECT_TRUE(picked);
      pf::processPendingMessages();
    } else {
      ASSERT_TRUE(contextMenuPath(QPoint(790, 540), {"&Help", "&Sample"}));
    }
    pf::processPendingMessages();
    ZoSimpleVek *root = expectSample(s, before, empty);
    ASSERT_NE(root, nullptr);
    root->destroy();
    vek->destroy();
    pf::processPendingMessages();
  }
}

// File > New Vek... with the Sample choice opens the sample of the chosen
// vek's library in place of a new vek.
TEST_F(Samples, NewVekOpensTheSampleWhenTheSampleIsChosen) {
  const Sample &s = kSamples[4];
  const int empty = blank();
  QTimer poll;
  bool picked = false;
  zotest::whenModal<ZOLoadManual>(&poll, [&](ZOLoadManual *d) { picked = choose(d, s.nick, true); });
  ASSERT_TRUE(pickFromMenuBar(frame, 35312));
  EXPECT_TRUE(picked);
  pf::processPendingMessages();
  EXPECT_NE(expectSample(s, {}, empty), nullptr);
}

struct JapaneseHelp : Help {
  zotest::EnvScope language{"ZO_LANGUAGE", "jpn"};
  JapaneseHelp() { pf::resetLanguage(); }
  ~JapaneseHelp() override { pf::resetLanguage(); }
};

TEST_F(JapaneseHelp, HelpTopicsShowsTheJapanesePage) {
  ASSERT_TRUE(pickFromMenuBar(frame, 57667));
  const std::string showing = pf::helpShowing();
  EXPECT_NE(showing.find("/help/zohelp.jpn.html#index"), std::string::npos) << showing;
  EXPECT_TRUE(helpText().startsWith(QString::fromUtf8("Vekmosaicworks ヘルプ")));
}

}  // namespace
