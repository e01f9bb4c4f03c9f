// Editing a table with real input: keys typed into the cursor cell are
// stored as numbers or texts and drawn, the arrow keys and Enter move the
// cursor and scroll, the input method's double-byte text lands whole; frames
// set through the settings dialog are drawn in their colour and width.
#include "tests/veks/table/table_desk.h"

#include "kernel/model/ZoDictionary.h"
#include "platform/base/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QSpinBox>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using zotest::N;
using zotest::TableDesk;

std::string cellText(ZoTableModel *m, int row, int col) {
  ZoDictionaryValue *v = m->get_cell(row, col);
  if (!v) return "(none)";
  if (v->get_type() == ZO_STRING) return "s:" + std::string(*static_cast<char **>(v->get_value()));
  if (v->get_type() == ZO_NUMBER) return "n:" + std::to_string(*static_cast<double *>(v->get_value()));
  return "?";
}

struct EditDesk : TableDesk {
  // A click on a point of the table's view, as far from the last as a
  // double click allows.
  void click(ZoSimpleVek *v, QPoint inView) {
    const QPoint at = root(v) + inView;
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseMove(widget, at);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    pf::processPendingMessages();
  }
  // Data cell (row, col) of the table's first screen: 100 x 30 cells after
  // the index and one title row and column, from (7, 7).
  static QPoint cell(int row, int col) { return {207 + 100 * col + 50, 67 + 30 * row + 15}; }
  // Answers the settings dialog as it is shown, ahead of the box watch
  // that closes any other modal window.
  struct Answer : QObject {
    std::function<bool(QDialog *)> answer;
    bool eventFilter(QObject *o, QEvent *e) override {
      auto *d = qobject_cast<QDialog *>(o);
      if (e->type() == QEvent::Show && d && d->objectName() == "TableDlg" && answer) {
        const bool ok = answer(d);
        answer = nullptr;
        QMetaObject::invokeMethod(d, ok ? "accept" : "reject", Qt::QueuedConnection);
      }
      return false;
    }
  };
  Answer answering;
  void answerDialog(std::function<bool(QDialog *)> answer) {
    answering.answer = std::move(answer);
    qApp->installEventFilter(&answering);
  }
  static QRect inside(int row, int col) { return {207 + 100 * col + 3, 67 + 30 * row + 3, 94, 24}; }
};

TEST_F(EditDesk, TypedValuesAreStoredAsNumbersOrTexts) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "TableEdit", true));
  const int blank = inked(v, inside(1, 0));  // an empty cell away from the cursor
  const struct {
    const char *keys;
    bool asText;
    std::string stored;
  } cases[] = {
      {"12.5", false, "n:" + std::to_string(12.5)},
      {"abc", false, "s:abc"},
      {"\"12", false, "s:12"},
      {"-1234567890123456789", false, "n:" + std::to_string(-123456789012345.0)},
      {"+7", false, "n:" + std::to_string(7.0)},
      {"12", true, "s:12"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(set(v, "InputString", c.asText));
    click(v, cell(0, 0));
    ASSERT_EQ(m->select_row1, m->first_grid_row());
    ASSERT_EQ(m->select_col1, m->first_grid_col());
    QTest::keyClicks(widget, c.keys);
    QTest::keyClick(widget, Qt::Key_Return);
    pf::processPendingMessages();
    EXPECT_EQ(cellText(m, 0, 0), c.stored);
    // Enter stores and moves right.
    EXPECT_EQ(m->select_col1, m->first_grid_col() + 1);
    EXPECT_GT(inked(v, inside(0, 0)), blank + 10);
  }
  // Backspace on a cell not being edited takes its text less the last character.
  click(v, cell(0, 0));
  QTest::keyClick(widget, Qt::Key_Backspace);
  QTest::keyClicks(widget, "3");
  QTest::keyClick(widget, Qt::Key_Return);
  pf::processPendingMessages();
  EXPECT_EQ(cellText(m, 0, 0), "s:13");
  // A title in number entry refuses a digit first, but takes a1.
  ASSERT_TRUE(set(v, "InputString", false));
  click(v, QPoint(207 + 50, 37 + 15));
  QTest::keyClicks(widget, "1");
  QTest::keyClicks(widget, "a1");
  QTest::keyClick(widget, Qt::Key_Return);
  pf::processPendingMessages();
  EXPECT_STREQ(m->get_col_title(0, 0), "a1");
}

// Typing draws the cell being typed into alone, in inverse (its text in the
// background colour on the text colour): the rest of the table is not drawn
// again, as a mark put on another cell's ruled line shows. Enter stores the
// value, shows the cell plain and inverts the next one.
TEST_F(EditDesk, TypingRepaintsOnlyItsCellInInverse) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "TableEdit", true));
  click(v, cell(1, 1));
  auto &image = const_cast<QImage &>(pf::widgetOf(host.View())->backing());
  const QPoint inner = root(v) + QPoint(1, 1);
  // The mark: red over the top line of data cell (3, 3).
  const QPoint mark = inner + QPoint(207 + 300 + 50, 67 + 90);
  ASSERT_LT(qGray(image.pixel(mark)), 100);
  for (int dx = 0; dx < 5; ++dx) image.setPixel(mark + QPoint(dx, 0), qRgb(255, 0, 0));
  auto marked = [&] { return image.pixel(mark + QPoint(2, 0)) == qRgb(255, 0, 0); };
  // Dark pixels and light ones inside a cell's lines.
  auto tones = [&](int row, int col, int *light) {
    const QRect r = inside(row, col).translated(inner);
    int dark = 0;
    *light = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) (qGray(image.pixel(x, y)) < 100 ? dark : *light) += 1;
    return dark;
  };
  const int area = inside(0, 0).width() * inside(0, 0).height();
  int light = 0;
  EXPECT_GT(tones(1, 1, &light), area * 9 / 10);  // the cursor cell is highlighted
  QTest::keyClicks(widget, "78");
  pf::processPendingMessages();
  EXPECT_TRUE(marked());
  EXPECT_GT(tones(1, 1, &light), area * 7 / 10);
  EXPECT_GT(light, 10);  // the typed digits, light on dark
  QTest::keyClick(widget, Qt::Key_Backspace);
  pf::processPendingMessages();
  int lightAfter = 0;
  tones(1, 1, &lightAfter);
  EXPECT_LT(lightAfter, light);
  EXPECT_TRUE(marked());
  QTest::keyClick(widget, Qt::Key_Return);
  pf::processPendingMessages();
  EXPECT_EQ(cellText(m, 1, 1), "n:" + std::to_string(7.0));
  EXPECT_TRUE(marked());
  const int plain = tones(1, 1, &light);
  EXPECT_GT(plain, 10);
  EXPECT_LT(plain, area / 5);
  EXPECT_GT(tones(1, 2, &light), area * 9 / 10);
}

// The focus mark is drawn over the table as it stands: a click that gives
// the table the focus paints no cell's text again over itself (anti-aliased
// glyphs drawn twice come out bolder).
TEST_F(EditDesk, TheFocusMarkLeavesTheCellsAsTheyWere) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(set(v, "TableEdit", true));
  pf::processPendingMessages();
  const QImage &image = pf::widgetOf(host.View())->backing();
  // The key "1" of the first column, in the index row above the titles.
  const QRect key = inside(-2, 0).translated(root(v) + QPoint(1, 1));
  const QImage before = image.copy(key);
  ASSERT_GT(inked(v, inside(-2, 0).translated(QPoint(1, 1))), 5);
  click(v, cell(1, 1));
  EXPECT_EQ(NxGetFocusView(), v->get_view());
  EXPECT_EQ(image.copy(key), before);
}

// The direction command turns a cell's text vertical: its characters are
// stacked from the top and, when more than one column holds, go on in a
// second column to the right.
TEST_F(EditDesk, VerticalTextIsStackedInColumns) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "TableEdit", true));
  m->set_row_size(m->first_grid_row(), 150);
  m->set_cell(0, 0, N("ABCDEFGHIJKL"), ZO_STRING);
  m->changed(ZOTV_FIT);
  m->changed(0);
  const QRect box(207 + 2, 67 + 2, 96, 146);  // data cell (0, 0)
  // The box around the text's dark pixels.
  auto inkBox = [&] {
    pf::processPendingMessages();
    const QImage &image = pf::widgetOf(host.View())->backing();
    QRect ink;
    const QRect r = box.translated(root(v) + QPoint(1, 1));
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(image.pixel(x, y)) < 100) ink |= QRect(x, y, 1, 1);
    return ink;
  };
  click(v, {357, 232});  // the cursor on data row 1, not on the cell
  const QRect across = inkBox();
  ASSERT_FALSE(across.isEmpty());
  click(v, {257, 100});
  ASSERT_TRUE(command(v, "ChangeDirection"));
  click(v, {357, 232});
  const QRect down = inkBox();
  ASSERT_FALSE(down.isEmpty());
  EXPECT_GT(across.width(), across.height() * 3);
  EXPECT_GT(down.height(), across.height() * 5);
  EXPECT_LT(down.width(), across.width() / 2);
  // Two columns: a light gap runs down the middle of the text.
  const QImage &image = pf::widgetOf(host.View())->backing();
  int gaps = 0;
  for (int x = down.left() + 2; x < down.right() - 2; ++x) {
    bool clear = true;
    for (int y = down.top(); y <= down.bottom() && clear; ++y) clear = qGray(image.pixel(x, y)) >= 100;
    gaps += clear ? 1 : 0;
  }
  EXPECT_GT(gaps, 0);
}

// A row height typed into the cell-size column applies at the next press,
// and the press acts where the pressed cell lies under the new height: the
// cell the user pointed at is selected.
TEST_F(EditDesk, APressWhileASizeIsTypedSelectsThePressedCell) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "TableEdit", true));
  ASSERT_TRUE(set(v, "cellsize_cols", true));
  const int FR = m->first_grid_row(), FC = m->first_grid_col();
  click(v, {57, 82});  // the size cell of data row 1
  ASSERT_EQ(m->locate(m->select_row1, m->select_col1, nullptr, nullptr), 6);
  QTest::keyClicks(widget, "60");
  // Data row 2, 10 pixels below its top line: after the row above grows by
  // 30 pixels the same cell lies 30 pixels lower.
  click(v, {357, 107});
  EXPECT_EQ(m->sheet->data_heights[0].size, 60);
  EXPECT_EQ(m->select_row1, FR + 1);
  EXPECT_EQ(m->select_col1, FC);
}

TEST_F(EditDesk, ArrowsAndEnterMoveScrollAndWrap) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "TableEdit", true));
  ASSERT_TRUE(set(v, "data_rows", 30.0));
  const int FR = m->first_grid_row(), FC = m->first_grid_col();
  click(v, cell(0, 0));
  QTest::keyClick(widget, Qt::Key_Right);
  QTest::keyClick(widget, Qt::Key_Down);
  EXPECT_EQ(m->select_row1, FR + 1);
  EXPECT_EQ(m->select_col1, FC + 1);
  QTest::keyClick(widget, Qt::Key_Left);
  QTest::keyClick(widget, Qt::Key_Left);  // into the row titles
  EXPECT_EQ(m->select_col1, FC - 1);
  QTest::keyClick(widget, Qt::Key_Left);  // the index column is not entered
  EXPECT_EQ(m->select_col1, FC - 1);
  QTest::keyClick(widget, Qt::Key_Right);
  // Typing, then Up: the value is stored.
  QTest::keyClicks(widget, "5");
  QTest::keyClick(widget, Qt::Key_Up);
  pf::processPendingMessages();
  EXPECT_EQ(cellText(m, 1, 0), "n:" + std::to_string(5.0));
  EXPECT_EQ(m->select_row1, FR);
  // Down past the last shown row scrolls by one row.
  for (int i = 0; i < 40 && m->base_row == 1; ++i) QTest::keyClick(widget, Qt::Key_Down);
  pf::processPendingMessages();
  EXPECT_EQ(m->base_row, 2);
  EXPECT_GT(m->select_row1, FR);
  EXPECT_LT(m->select_row1, FR + 30);
  // Enter at the bottom with scrolling off and CursorNext on goes to the top of the next column.
  ASSERT_TRUE(set(v, "base_row", 1.0));
  ASSERT_TRUE(set(v, "data_rows", 3.0));
  ASSERT_TRUE(set(v, "TableScroll", false));
  ASSERT_TRUE(set(v, "CursorNext", true));
  ASSERT_TRUE(set(v, "CursorDown", true));
  click(v, cell(2, 1));
  QTest::keyClick(widget, Qt::Key_Return);
  pf::processPendingMessages();
  EXPECT_EQ(m->select_row1, FR);
  EXPECT_EQ(m->select_col1, FC + 2);
  // With both off it stays.
  ASSERT_TRUE(set(v, "CursorNext", false));
  click(v, cell(2, 1));
  QTest::keyClick(widget, Qt::Key_Return);
  pf::processPendingMessages();
  EXPECT_EQ(m->select_row1, FR + 2);
  EXPECT_EQ(m->select_col1, FC + 1);
}

struct JapaneseDesk : EditDesk {
  void SetUp() override {
    setenv("ZO_LANGUAGE", "jpn", 1);
    pf::resetLanguage();
    EditDesk::SetUp();
  }
  void TearDown() override {
    EditDesk::TearDown();
    unsetenv("ZO_LANGUAGE");
    pf::resetLanguage();
  }
};

// The input method's text arrives in the system code page, two bytes a
// character, and is never split.
TEST_F(JapaneseDesk, DoubleByteTextIsTypedWhole) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "TableEdit", true));
  ASSERT_TRUE(set(v, "InputString", true));
  click(v, cell(0, 0));
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("\xe3\x81\x82\xe3\x81\x84"));
  QApplication::sendEvent(widget, &commit);
  QTest::keyClick(widget, Qt::Key_Backspace);
  QTest::keyClick(widget, Qt::Key_Return);
  pf::processPendingMessages();
  EXPECT_EQ(cellText(m, 0, 0), "s:\x82\xa0");
}

// The frame command's dialog: answered with a red line two pixels wide under
// the selected cells, the line is drawn there in red.
TEST_F(EditDesk, TheSettingsDialogFramesTheSelection) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  // Off, the command refuses.
  ASSERT_TRUE(command(v, "ChangeFrame"));
  EXPECT_TRUE(lastBoxIs(5));
  ASSERT_TRUE(set(v, "TableEdit", true));
  click(v, cell(1, 1));
  bool answered = false;
  answerDialog([&](QDialog *dialog) {
    for (const char *side : {"top", "left", "right"})
      if (auto *box = dialog->findChild<QCheckBox *>(side)) box->setChecked(false);
    dialog->findChild<QComboBox *>("color")->setCurrentText("Red");
    dialog->findChild<QSpinBox *>("width")->setValue(2);
    answered = true;
    return true;
  });
  ASSERT_TRUE(command(v, "ChangeFrame"));
  ASSERT_TRUE(answered);
  pf::processPendingMessages();
  ASSERT_EQ(m->frame->frames().size(), 1u);
  const ZoTableFrame &f = m->frame->frames().front();
  EXPECT_EQ(f.kind, 0);
  EXPECT_EQ(f.width, 2);
  EXPECT_EQ(m->frame->widest_line(0, m->first_grid_row() + 2), 2);
  // Red pixels along the bottom of cell (1, 1), none along its top.
  qApp->removeEventFilter(&answering);
  const QImage &image = pf::widgetOf(host.View())->backing();
  auto reds = [&](int y) {
    int n = 0;
    for (int x = 307 + 5; x < 407 - 5; ++x) {
      const QRgb p = image.pixel(root(v) + QPoint(1, 1) + QPoint(x, y));  // inside the border
      if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) ++n;
    }
    return n;
  };
  const int bottom = (*v->row_lines)[std::size_t(m->first_grid_row() + 2)].y1;
  const int top = (*v->row_lines)[std::size_t(m->first_grid_row() + 1)].y1;
  EXPECT_GT(reds(bottom) + reds(bottom + 1), 150);
  EXPECT_EQ(reds(top), 0);
  // Cancelled, nothing more is framed.
  answerDialog([](QDialog *) { return false; });
  qApp->installEventFilter(&answering);
  ASSERT_TRUE(command(v, "ChangeFrame"));
  qApp->removeEventFilter(&answering);
  EXPECT_EQ(m->frame->frames().size(), 1u);
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
