// A screen flow built on the desktop as a user builds it: screens from
// dropped vek files and from a dragged rectangle, conditions by dragging
// from one screen onto another; then run, paused and restarted, the screens
// it shows read from the window.
#include "tests/veks/flow/flow_desk.h"

#include "desktop/Zobench.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/file/pathmap.h"
#include "platform/outside/Zokglide/ZOScrollBar.h"
#include "platform/outside/Zokpress/Zokpress.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>

namespace zotest {
namespace {

constexpr QRgb kRed = qRgb(230, 30, 30), kGreen = qRgb(30, 200, 60), kBlue = qRgb(40, 60, 220);

struct ScreenFlow : FlowDesk {
  std::string fileA, fileB, fileC;
  ZoSimpleVek *A = nullptr, *B = nullptr, *C = nullptr;
  ZoSimpleVek *AB = nullptr, *BC = nullptr;

  // Three vek files: a number entry in red (the user types into it), and
  // two plain veks in green and blue, each where it shows on the desktop.
  void writeFiles() {
    fileA = vekFile("first.vek", "ZoTestNumberEntry", QPoint(520, 40), QPoint(680, 90), kRed);
    fileB = vekFile("second.vek", "ZoInkeyVek", QPoint(520, 140), QPoint(680, 190), kGreen);
    fileC = vekFile("third.vek", "ZoInkeyVek", QPoint(520, 240), QPoint(680, 290), kBlue);
  }

  // A and C from dropped files, B from a dragged rectangle that then takes
  // its file by a drop; A joined to B, B to C.
  void build() {
    writeFiles();
    makeFlow();
    drop(fileA, QPoint(80, 80));
    ASSERT_EQ(screens().size(), 1u);
    A = screens()[0];
    mouseDrag(widget, QPoint(240, 60), QPoint(300, 110));
    ASSERT_EQ(screens().size(), 2u);
    B = screens()[1];
    drop(fileB, middle(B));
    drop(fileC, QPoint(250, 230));
    ASSERT_EQ(screens().size(), 3u);
    C = screens()[2];
    mouseDrag(widget, middle(A), middle(B));
    ASSERT_EQ(conditions().size(), 1u);
    AB = conditions()[0];
    mouseDrag(widget, middle(B), middle(C));
    ASSERT_EQ(conditions().size(), 2u);
    BC = conditions()[1];
  }
  void setNumber(ZoSimpleVek *v, const char *slot, double x) { ASSERT_TRUE(v->get_model()->set_value(N(slot), &x)); }
  void setText(ZoSimpleVek *v, const char *slot, const char *text) {
    char *t = N(text);
    ASSERT_TRUE(v->get_model()->set_value(N(slot), &t));
  }
  // A on: the value 7 typed into its entry moves on to B; after a second on
  // B the timer moves on to C.
  void configure() {
    setNumber(AB, "kind", 0);
    setText(AB, "testSlot", "value");
    setNumber(AB, "op", 4);
    setText(AB, "item", "7");
    setNumber(BC, "kind", 2);
    setNumber(BC, "minutes", 0);
    setNumber(BC, "seconds", 1);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier, middle(A));
    pf::processPendingMessages();
    ASSERT_TRUE(A->isSelected());
    command("setStartScreen");
    ASSERT_STREQ(states()->start_name(), A->get_slotname());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier, middle(A));
    pf::processPendingMessages();
  }
  int colour(QRgb c, QRect r) { return count(shot(), r, near(c)); }
};

const QRect kShownA(525, 45, 150, 40), kShownB(525, 145, 150, 40), kShownC(525, 245, 150, 40);

TEST_F(ScreenFlow, BuiltWithTheMouseItHoldsScreensConditionsAndLines) {
  build();
  // Each screen has its slot with its file's name and path; each condition
  // its slot, joined to the two screens the drag went between.
  EXPECT_STREQ(A->get_slotname(), "DefSlot0001");
  EXPECT_STREQ(B->get_slotname(), "DefSlot0002");
  EXPECT_STREQ(C->get_slotname(), "DefSlot0003");
  EXPECT_STREQ(AB->get_slotname(), "CondSlot0001");
  ZoScrStatEntry *a = states()->find_entry(A, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(*static_cast<char **>(a->values->at("name")->get_value()), "first");
  ZoScrStatEntry *ab = states()->find_entry(AB, 2);
  ASSERT_TRUE(ab && ab->links && ab->links->partner);
  EXPECT_EQ(ab->links->screen, a);
  EXPECT_EQ(ab->links->partner->screen->vek, B);
  // The new screen of the dropped file is 50 x 50; the dragged one is the band.
  EXPECT_EQ(place(A).size(), QSize(50, 50));
  EXPECT_EQ(place(B).size(), QSize(60, 50));
  // A second join of the same screens, either way, is refused with a notice.
  mouseDrag(widget, middle(B), middle(A));
  EXPECT_EQ(conditions().size(), 2u);
  ASSERT_FALSE(boxes.texts.empty());
  EXPECT_TRUE(boxes.texts.back().contains("already joined"));

  // The lines: from A to its condition and on to B, dark on the flow.
  const QImage img = shot();
  const QRect gapAB(place(A).right() + 2, place(A).top(), place(AB).left() - place(A).right() - 4, place(A).height());
  EXPECT_GT(count(img, gapAB, dark), 3);
  const QRect gapB(place(AB).right() + 2, place(B).top(), place(B).left() - place(AB).right() - 4, place(B).height());
  EXPECT_GT(count(img, gapB, dark), 8);  // the line and its arrowhead
  // A click without moving makes no screen.
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(380, 300));
  pf::processPendingMessages();
  EXPECT_EQ(screens().size(), 3u);
}

TEST_F(ScreenFlow, RunsOnASlotTestAndATimerPausesAndRestarts) {
  build();
  configure();
  EXPECT_EQ(colour(kRed, kShownA), 0);
  command("restart");
  ASSERT_TRUE(waitFor([&] { return shown(A) != nullptr; }));
  EXPECT_GT(colour(kRed, kShownA), 2000);
  EXPECT_EQ(model()->run_state, 1);
  EXPECT_EQ(direction(AB), 3);
  EXPECT_STREQ(model()->currentVekName, "first");

  // Pausing stops the watch: the typed value waits for the resume.
  command("pause");
  EXPECT_EQ(model()->run_state, 2);
  EXPECT_EQ(direction(AB), 8);
  ZoSimpleVek *entry = shown(A);
  type(entry, "7");
  QTest::qWait(400);
  pf::processPendingMessages();
  EXPECT_EQ(shown(B), nullptr);
  command("pause");
  EXPECT_EQ(model()->run_state, 1);
  EXPECT_EQ(direction(AB), 9);
  ASSERT_TRUE(waitFor([&] { return shown(B) != nullptr; }));
  EXPECT_EQ(shown(A), nullptr);
  EXPECT_EQ(colour(kRed, kShownA), 0);
  EXPECT_GT(colour(kGreen, kShownB), 2000);
  EXPECT_STREQ(model()->currentVekName, "second");

  // The timer of one second moves on to C.
  EXPECT_FALSE(waitFor([&] { return shown(C) != nullptr; }, 500));
  ASSERT_TRUE(waitFor([&] { return shown(C) != nullptr; }, 4000));
  EXPECT_EQ(colour(kGreen, kShownB), 0);
  EXPECT_GT(colour(kBlue, kShownC), 2000);

  // A restart takes every screen down and begins at A again.
  command("restart");
  ASSERT_TRUE(waitFor([&] { return shown(A) != nullptr && shown(C) == nullptr; }));
  EXPECT_EQ(trigger(A), 1);
  EXPECT_EQ(trigger(C), 0);
  EXPECT_GT(colour(kRed, kShownA), 2000);
  EXPECT_EQ(colour(kBlue, kShownC), 0);
  // While the flow runs, no screen is made by a drop.
  boxes.texts.clear();
  drop(fileB, QPoint(380, 280));
  EXPECT_EQ(screens().size(), 3u);
  ASSERT_EQ(boxes.texts.size(), 1u);
}

TEST_F(ScreenFlow, DeletingAScreenTakesItsConditionsAndSlotsWithIt) {
  build();
  const unsigned slotCount = model()->get_slotsize();
  QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier, middle(B));
  pf::processPendingMessages();
  ASSERT_TRUE(B->isSelected());
  command("deleteItem");
  EXPECT_EQ(screens().size(), 2u);
  EXPECT_TRUE(conditions().empty());
  EXPECT_EQ(model()->get_slotsize(), slotCount - 3);
  EXPECT_EQ(model()->get_slot(N("DefSlot0002")), nullptr);
  EXPECT_EQ(model()->get_slot(N("CondSlot0001")), nullptr);
  EXPECT_EQ(model()->get_slot(N("CondSlot0002")), nullptr);
  EXPECT_EQ(states()->condition_count(), 0u);
  // No line is left where the conditions were.
  const QImage img = shot();
  EXPECT_EQ(count(img, QRect(place(A).right() + 3, place(A).top() + 5, 100, 40), dark), 0);
}

// Saved in either format and loaded again, the flow has the same screens,
// conditions, joins, start screen, line colour and scroll state, and runs.
TEST_F(ScreenFlow, SavedAndLoadedInBothFormatsItKeepsItsFlow) {
  build();
  configure();
  NxColor blue(0, 0, 200);
  flow->set_foreground(&blue);
  // A screen beyond the visible part widens the scroll area; the bar scrolls.
  B->move(600, 30, 0);
  pf::processPendingMessages();
  EXPECT_GT(flow->scroll_width(), 600);
  flow->horizontal_bar()->SetPosition(40);
  flow->bar_changed();
  const int width = flow->scroll_width(), height = flow->scroll_height();
  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    SCOPED_TRACE(mode);
    std::string file = pf::toSystemPath(files.file(mode == ZO_NATIVE_WRITE ? "flow.vek" : "flow.pcf"));
    ASSERT_TRUE(flow->save(file.data(), 1, mode));
    ZoSimpleVek *back = ::load(file.data(), 0);
    ASSERT_NE(back, nullptr) << (boxes.texts.empty() ? "" : boxes.texts.back().toStdString());
    ASSERT_STREQ(back->get_class_name(), "ZoScreenFlowVek");
    auto *loaded = static_cast<ZoScreenFlowVek *>(back);
    ZoScrStatList *s = loaded->states();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->screen_count(), 3u);
    EXPECT_EQ(s->condition_count(), 2u);
    EXPECT_STREQ(s->start_name(), "DefSlot0001");
    ZoScrStatEntry *c = s->find_by_name("CondSlot0002", 2);
    ASSERT_TRUE(c && c->links && c->links->partner);
    EXPECT_STREQ(c->links->screen->name, "DefSlot0002");
    EXPECT_STREQ(c->links->partner->screen->name, "DefSlot0003");
    EXPECT_EQ(loaded->flow_model()->next_def_number, 4);
    EXPECT_EQ(loaded->flow_model()->next_cond_number, 3);
    unsigned short r = 0, g = 0, b = 0;
    loaded->line_colour()->GetRGB(&r, &g, &b);
    EXPECT_EQ(b, 200);
    EXPECT_EQ(loaded->scroll_h(), 40);
    EXPECT_EQ(loaded->scroll_width(), width);
    EXPECT_EQ(loaded->scroll_height(), height);
    // The condition's settings came along: the loaded flow runs on them.
    loaded->get_model()->set_value(N("restart"), nullptr);
    ZoSimpleVek *first = s->find_by_name("DefSlot0001", 1)->vek;
    ASSERT_TRUE(waitFor([&] { return shown(first) != nullptr; }));
    EXPECT_GT(colour(kRed, kShownA), 2000);
    // Deleted, the flow takes its screens with it, and what they showed.
    back->destroy();
    pf::processPendingMessages();
    EXPECT_EQ(colour(kRed, kShownA), 0);
  }
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front().toStdString();
}

// Printed to a PDF file and as PostScript, the page shows the screens and the
// lines between them where the screen shows them.
TEST_F(ScreenFlow, PrintsScreensAndLinesToPdfAndPostScript) {
  build();
  flow->select(1);
  pf::processPendingMessages();
  ZoPrintInf *info = ZoDeskTop::get_printinfo();
  info->set_color(3);
  info->set_margin(0, 0, 0, 0, 0);
  const QImage screen = shot();
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    const std::string out = files.file(type == 1 ? "flow.pdf" : "flow.ps");
    bool shown = false;
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(zotest::waitUntil([] {
        QWidget *w = QApplication::activeModalWidget();
        return w && w->objectName() == QLatin1String("PrintSetWindow");
      }));
      QWidget *d = QApplication::activeModalWidget();
      shown = true;
      auto *kind = d->findChild<QComboBox *>(QStringLiteral("type"));
      auto *printer = d->findChild<QComboBox *>(QStringLiteral("printer"));
      auto *file = d->findChild<QLineEdit *>(QStringLiteral("file"));
      ASSERT_TRUE(kind && printer && file);
      kind->setCurrentIndex(type - 1);
      printer->setCurrentIndex(printer->findData(QStringLiteral("PDF")));
      file->setText(QString::fromStdString(out));
      QTest::mouseClick(static_cast<QWidget *>(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)),
                        Qt::LeftButton);
    });
    QMenuBar *bar = host.Frame()->menuBar();
    QAction *title = bar->actions().at(0);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
    ASSERT_TRUE(zotest::waitUntil([&] { return title->menu()->isVisible(); }));
    for (QAction *a : title->menu()->actions())
      if (a->text().section('\t', 0, 0) == QLatin1String("&Print..."))
        QTest::mouseClick(title->menu(), Qt::LeftButton, {}, title->menu()->actionGeometry(a).center());
    ASSERT_TRUE(zotest::waitUntil([&] { return shown && QFile(QString::fromStdString(out)).size() > 4; }, 20000));
    pf::processPendingMessages();

    QProcess p;
    const QString png = QString::fromStdString(files.file(type == 1 ? "pdfpage" : "pspage"));
    if (type == 1)
      p.start(QStringLiteral("pdftoppm"), {"-r", "96", "-png", "-singlefile", QString::fromStdString(out), png});
    else
      p.start(QStringLiteral("gs"), {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-r96",
                                     "-sOutputFile=" + png + ".png", QString::fromStdString(out)});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QImage page = QImage(png + ".png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    // The page shows the flow from its top left corner, PostScript at a
    // smaller scale; the flow's place on the page is where its frame is.
    QRect frame;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        if (qGray(page.pixel(x, y)) < 250) frame |= QRect(x, y, 1, 1);
    ASSERT_FALSE(frame.isEmpty());
    const QRect at = place(flow);
    const double sx = double(frame.width()) / at.width(), sy = double(frame.height()) / at.height();
    EXPECT_NEAR(sx, sy, 0.05);
    auto onPage = [&](const QRect &r) {
      return QRect(frame.left() + int((r.left() - at.left()) * sx), frame.top() + int((r.top() - at.top()) * sy),
                   std::max(1, int(r.width() * sx)), std::max(1, int(r.height() * sy)));
    };
    // The line from the first condition to the second screen crosses its gap.
    const QRect gapB(place(AB).right() + 2, place(B).top(), place(B).left() - place(AB).right() - 4, place(B).height());
    EXPECT_GT(count(screen, gapB, dark), 8);
    EXPECT_GT(count(page, onPage(gapB), [](QRgb c) { return qGray(c) < 120; }), 3);
    // So does the line from the second condition down to the third screen.
    const QRect gapC(place(C).left(), place(BC).bottom() + 2, place(C).width(), place(C).top() - place(BC).bottom() - 4);
    EXPECT_GT(count(screen, gapC, dark), 8);
    EXPECT_GT(count(page, onPage(gapC), [](QRgb c) { return qGray(c) < 120; }), 3);
    // Each screen's frame is on the page: its dark lower edge.
    for (ZoSimpleVek *s : {A, B, C}) {
      const QRect r = onPage(place(s));
      EXPECT_GT(count(page, QRect(r.left() + 3, r.bottom() - 2, r.width() - 6, 5), [](QRgb c) { return qGray(c) < 160; }),
                r.width() / 2);
    }
  }
}

// Records and messages a user did not make are refused: a flow message
// naming a vek of another flow or none, a join of veks that are not the
// flow's children, and a stored flow whose table names other slots.
TEST_F(ScreenFlow, RefusesForgedMessagesAndHostileRecords) {
  build();
  configure();
  FlowDesk &self = *this;
  ZoSimpleVek *other = create("ZoScreenFlowVek", QPoint(460, 360), QPoint(700, 560));
  ASSERT_NE(other, nullptr);
  HWND window = NxGWrap::GetBaseWindowHandle();
  // A message for this flow naming a vek that is no child of it, one naming
  // a freed address, and one meant for the other flow.
  int junk = 0;
  pf::postMessage(window, ZOFLOW_MSG_UPDATESCREEN, reinterpret_cast<WPARAM>(flow), reinterpret_cast<LPARAM>(other));
  pf::postMessage(window, ZOFLOW_MSG_JUDGECONDITION, reinterpret_cast<WPARAM>(flow), reinterpret_cast<LPARAM>(&junk));
  pf::postMessage(window, ZOFLOW_MSG_UPDATESCREEN, reinterpret_cast<WPARAM>(other), reinterpret_cast<LPARAM>(A));
  pf::processPendingMessages();
  EXPECT_EQ(shown(A), nullptr);
  // A join of a stranger and a screen makes no condition.
  ZoSimpleVek *pair[2] = {A, other};
  NxSendEvent(flow->get_view(), ZOFLOW_EVENT_JOIN, pair);
  ZoSimpleVek *bogus[2] = {reinterpret_cast<ZoSimpleVek *>(&junk), B};
  NxSendEvent(flow->get_view(), ZOFLOW_EVENT_JOIN, bogus);
  EXPECT_EQ(self.conditions().size(), 2u);
  // The real message for a child is served.
  command("restart");
  ASSERT_TRUE(waitFor([&] { return shown(A) != nullptr; }));
  other->destroy();

  // A stored flow whose slot table names a slot that is no screen or
  // condition slot is refused; one whose counters lie beyond the last
  // four-digit slot makes no slot that wraps onto another.
  ZoScreenFlowModel m;
  ZoDictionary table, screen;
  screen.atPut(N("s_name"), N("restart"));
  table.atPut(N("restart"), &screen);
  m.slot_table = table.copy();
  EXPECT_FALSE(m.restore_dynamic_slots());
  delete m.slot_table;
  m.slot_table = nullptr;
  model()->next_def_number = 10000;
  const unsigned before = model()->get_slotsize();
  EXPECT_FALSE(model()->new_screen_slot());
  EXPECT_EQ(model()->get_slotsize(), before);
}

}  // namespace
}  // namespace zotest
