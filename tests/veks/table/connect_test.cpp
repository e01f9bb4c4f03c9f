// A table among other veks: fed by a procedure vek whose script is fed by a
// text entry, typed into by the user, read back by another entry through the
// script; and a table saved and loaded in both formats keeps its data.
#include "tests/veks/table/table_desk.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoInkeyVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/file/pathmap.h"

#include <QTest>

#include <cstring>
#include <string>

namespace {

using zotest::N;
using zotest::TableDesk;

std::string cellText(ZoTableModel *m, int row, int col) {
  ZoDictionaryValue *v = m->get_cell(row, col);
  if (!v) return "(none)";
  if (v->get_type() == ZO_STRING) return *static_cast<char **>(v->get_value());
  if (v->get_type() == ZO_NUMBER) return std::to_string(*static_cast<double *>(v->get_value()));
  return "?";
}

struct ConnectedTable : TableDesk {
  static const char *shown(ZoSimpleVek *entry) { return static_cast<ZoInkeyVek *>(entry)->get_string(); }
  static double number(ZoSimpleVek *entry) { return *static_cast<double *>(entry->get_model()->get_value(N("value"))); }

  // Selects the entry with a click on its frame, erases its text and types the text and Enter.
  void typeInto(ZoSimpleVek *entry, const char *text) {
    const QPoint at = root(entry);
    for (int dx = 0; dx < 3 && !entry->isSelected(); ++dx) {
      QTest::qWait(QApplication::doubleClickInterval() + 20);
      QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(at.x() + dx, at.y() + 10));
    }
    ASSERT_TRUE(entry->isSelected());
    for (std::size_t n = std::strlen(shown(entry)); n > 0; --n) QTest::keyClick(widget, Qt::Key_Backspace);
    QTest::keyClicks(widget, text);
    QTest::keyClick(widget, Qt::Key_Return);
    pf::processPendingMessages();
  }
};

TEST_F(ConnectedTable, FedFromAScriptAndReadInAnotherVek) {
  ZoSimpleVek *proc = create("ZoProcedureVek", QPoint(20, 20), QPoint(980, 620));
  ASSERT_NE(proc, nullptr);
  char *script = N(
      "slot Number x; slot Dictionary t; slot Number cell;\n"
      "action x() { Dictionary row, all; put(row, \"a\", x); put(row, \"b\", x * 2); put(all, \"r1\", row);"
      " t = all; }\n"
      "action t() { cell = getNumber(getDictionary(t, \"r1\"), \"b\"); }\n");
  ASSERT_TRUE(proc->get_model()->set_value(N("program"), &script));
  ASSERT_EQ(*static_cast<double *>(proc->get_model()->get_value(N("errno"))), 0)
      << *static_cast<char **>(proc->get_model()->get_value(N("errmsg")));

  ZoTableVek *v = table({40, 40}, {760, 380});
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->get_parent(), proc);
  ASSERT_TRUE(v->connect(proc, N("t")));
  ZoSimpleVek *in = create("ZoTestNumberEntry", QPoint(780, 60), QPoint(960, 92));
  ZoSimpleVek *out = create("ZoTestNumberEntry", QPoint(780, 140), QPoint(960, 172));
  ASSERT_TRUE(in && out);
  ASSERT_EQ(in->get_parent(), proc);
  ASSERT_TRUE(in->connect(proc, N("x")));
  ASSERT_TRUE(out->connect(proc, N("cell")));
  ZoTableModel *m = model(v);
  const QRect cell00(207 + 2, 67 + 4, 96, 22), cell01(307 + 2, 67 + 4, 96, 22);
  const int blank = inked(v, cell00);

  // The entry feeds the script, the script the table: its first row is shown.
  typeInto(in, "21");
  EXPECT_EQ(cellText(m, 0, 0), std::to_string(21.0));
  EXPECT_EQ(cellText(m, 0, 1), std::to_string(42.0));
  EXPECT_STREQ(m->dictionary->at(0u)->get_key(), "r1");
  EXPECT_GT(inked(v, cell00), blank + 10);

  // The user types into a cell of the table being edited; the script reads it
  // and the other entry shows it.
  ASSERT_TRUE(set(v, "TableEdit", true));
  const QPoint at = root(v) + QPoint(307 + 50, 67 + 15);
  QTest::qWait(QApplication::doubleClickInterval() + 20);
  QTest::mouseMove(widget, at);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  pf::processPendingMessages();
  EXPECT_EQ(m->select_col1, m->first_grid_col() + 1);
  EXPECT_EQ(m->select_row1, m->first_grid_row());
  const int before = inked(v, cell01);
  QTest::keyClicks(widget, "12.59");
  QTest::keyClick(widget, Qt::Key_Backspace);
  QTest::keyClick(widget, Qt::Key_Return);
  pf::processPendingMessages();
  ASSERT_NE(m->get_cell(0, 1), nullptr);
  EXPECT_EQ(m->get_cell(0, 1)->get_type(), ZO_NUMBER);
  EXPECT_EQ(cellText(m, 0, 1), std::to_string(12.5));
  EXPECT_EQ(number(out), 12.5);
  EXPECT_NE(inked(v, cell01), before);
  // With text input the same keys give a text, which the script reads as no number.
  ASSERT_TRUE(set(v, "InputString", true));
  // Enter moved the cursor on; a click brings it back.
  QTest::qWait(QApplication::doubleClickInterval() + 20);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  QTest::keyClicks(widget, "7");
  QTest::keyClick(widget, Qt::Key_Return);
  pf::processPendingMessages();
  EXPECT_EQ(cellText(m, 0, 1), "7");
  EXPECT_EQ(boxes.texts.size(), 0u);
}

TEST_F(TableDesk, SavedAndLoadedInBothFormats) {
  zotest::TempDir dir;
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_TRUE(set(v, "data_rows", 12.0));
  ASSERT_TRUE(set(v, "data_cols", 3.0));
  ASSERT_TRUE(set(v, "title_rows", 2.0));
  ASSERT_TRUE(set(v, "TableEdit", true));
  ASSERT_TRUE(set(v, "LanguageType", "C"));
  double n = 7.25;
  m->set_cell(0, 0, &n, ZO_NUMBER);
  m->set_cell(4, 2, N("text"), ZO_STRING);
  m->set_row_title(4, 0, "fourth");
  m->set_col_title(1, 2, "note");
  m->broadcast_tables();
  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    SCOPED_TRACE(mode);
    std::string file = pf::toSystemPath(dir.file(mode == ZO_NATIVE_WRITE ? "table.vek" : "table.pcf"));
    ASSERT_TRUE(v->save(file.data(), 1, mode));
    ZoSimpleVek *back = load(file.data(), 0);
    ASSERT_NE(back, nullptr) << (boxes.texts.empty() ? "" : boxes.texts.back().toStdString()) << "\n"
                             << zotest::readText(dir.file("table.pcf")).substr(0, 3000);
    ASSERT_STREQ(back->get_class_name(), "ZoTableVek");
    ZoTableModel *b = model(back);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->get_slotsize(), 29u);
    EXPECT_EQ(b->data_rows, 12);
    EXPECT_EQ(b->data_cols, 3);
    EXPECT_EQ(b->title_rows, 2);
    EXPECT_EQ(b->TableEdit, 1);
    EXPECT_STREQ(b->LanguageType, "C");
    EXPECT_EQ(b->sheet->data_heights.size(), 12u);
    EXPECT_EQ(cellText(b, 0, 0), std::to_string(7.25));
    EXPECT_EQ(cellText(b, 4, 2), "text");
    EXPECT_STREQ(b->dictionary->at(4u)->get_key(), "fourth");
    EXPECT_STREQ(b->get_col_title(1, 2), "note");
    EXPECT_STREQ(back->get_output()->get_name(), "dictionary");
    back->destroy();
    pf::processPendingMessages();
  }
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
