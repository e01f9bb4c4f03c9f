// Table programs in both script languages, run in tables made as a user
// makes them: the entries run on a program change, a click, a save and a
// load; every table builtin with its results and refusals; slot variables
// written back into the table and on to a connected vek; the errors shown in
// "ProgramError"; and the runs that must not disturb one another.
#include "tests/veks/table/table_desk.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/file/pathmap.h"

#include <QTest>

#include <string>

namespace {

using zotest::N;
using zotest::TableDesk;

struct TableScript : TableDesk {
  static double number(ZoTableModel *m, int row, int col) {
    ZoDictionaryValue *v = m->get_cell(row, col);
    return v && v->get_type() == ZO_NUMBER ? *static_cast<double *>(v->get_value()) : -999;
  }
  static std::string text(ZoTableModel *m, int row, int col) {
    ZoDictionaryValue *v = m->get_cell(row, col);
    return v && v->get_type() == ZO_STRING ? *static_cast<char **>(v->get_value()) : "(none)";
  }
  static std::string error(ZoTableModel *m) { return m->program_error ? m->program_error : "(null)"; }
  // The catalogue line a builtin's refusal adds to the errors.
  static std::string line(int n, const char *a1 = nullptr, const char *a2 = nullptr) {
    const char *t = a2 ? GetZOMessage("ZoTableModel", n, a1, a2)
                    : a1 ? GetZOMessage("ZoTableModel", n, a1)
                         : GetZOMessage("ZoTableModel", n);
    return std::string(t ? t : "?") + "\n";
  }
  // A click on data cell (row, col), 0-based, of a table in its first layout.
  void clickCell(ZoSimpleVek *v, int row, int col) {
    const QPoint at = root(v) + QPoint(207 + 100 * col + 50, 67 + 30 * row + 15);
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseMove(widget, at);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    pf::processPendingMessages();
  }
  ZoTableVek *scripted(const char *language, const char *program, QPoint from = {40, 40},
                       QPoint to = {760, 420}) {
    ZoTableVek *v = table(from, to);
    if (!v) return nullptr;
    EXPECT_TRUE(set(v, "LanguageType", language));
    EXPECT_TRUE(set(v, "ProgramText", program));
    return v;
  }
};

struct Language {
  const char *name, *program;
};

// main fills cells and a slot, ButtonPress writes its three numbers, save
// leaves a mark that is saved with the table, and load reads it back.
const Language kLanguages[] = {
    {"C",
     "Number data_rows;\n"
     "Void main() { SetNCell(1, 1, 10); SetSCell(1, 2, \"c\"); data_rows = 8; }\n"
     "Void ButtonPress(Number a, Number b, Number c) { SetNCell(6, 1, a); SetNCell(6, 2, b); SetNCell(6, 3, c); }\n"
     "Void save() { SetNCell(3, 3, 33); }\n"
     "Void load() { SetNCell(4, 4, GetNCell(3, 3) + 1); }\n"},
    {"BASIC",
     "slot Number data_rows\n"
     "Sub main()\nDim r As Number\nr = SetNCell(1, 1, 10)\nr = SetSCell(1, 2, \"c\")\ndata_rows = 8\nEnd Sub\n"
     "Sub ButtonPress(Dim a As Number, Dim b As Number, Dim c As Number)\nDim r As Number\n"
     "r = SetNCell(6, 1, a)\nr = SetNCell(6, 2, b)\nr = SetNCell(6, 3, c)\nEnd Sub\n"
     "Sub save()\nDim r As Number\nr = SetNCell(3, 3, 33)\nEnd Sub\n"
     "Sub load()\nDim r As Number\nr = SetNCell(4, 4, GetNCell(3, 3) + 1)\nEnd Sub\n"},
};

TEST_F(TableScript, EntriesRunInBothLanguages) {
  zotest::TempDir dir;
  for (const Language &l : kLanguages) {
    SCOPED_TRACE(l.name);
    ZoTableVek *v = scripted(l.name, l.program);
    ASSERT_NE(v, nullptr);
    ZoTableModel *m = model(v);
    EXPECT_STREQ(m->LanguageType, l.name);
    EXPECT_EQ(error(m), "");
    EXPECT_EQ(m->program_state, 0);
    // "main" ran when the program was set.
    EXPECT_EQ(number(m, 0, 0), 10);
    EXPECT_EQ(text(m, 0, 1), "c");
    EXPECT_EQ(m->data_rows, 8);

    // A click on a cell of a table not being edited runs "ButtonPress" with
    // the cell's kind and its row and column.
    const struct {
      QPoint at;  // in the view
      double code, row, col;
    } clicks[] = {{{457, 112}, 5, 2, 3}, {{457, 22}, 1, 1, 3}, {{157, 112}, 4, 2, 1}, {{57, 52}, 0, 2, 1}};
    for (const auto &c : clicks) {
      SCOPED_TRACE(c.code);
      const QPoint at = root(v) + c.at;
      QTest::qWait(QApplication::doubleClickInterval() + 20);
      QTest::mouseMove(widget, at);
      QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
      pf::processPendingMessages();
      EXPECT_EQ(number(m, 5, 0), c.code);
      EXPECT_EQ(number(m, 5, 1), c.row);
      EXPECT_EQ(number(m, 5, 2), c.col);
    }

    // "save" runs before the table is written, "load" after it is read.
    const std::string file = pf::toSystemPath(dir.file(std::string(l.name) + ".vek"));
    const QRect cell22(207 + 200 + 2, 67 + 60 + 4, 96, 22);
    const int blank = inked(v, cell22);
    ASSERT_TRUE(v->save(const_cast<char *>(file.c_str()), 1, ZO_NATIVE_WRITE));
    EXPECT_EQ(number(m, 2, 2), 33);
    EXPECT_GT(inked(v, cell22), blank + 10);  // and the table shows it
    ZoSimpleVek *back = load(const_cast<char *>(file.c_str()), 0);
    ASSERT_NE(back, nullptr);
    ZoTableModel *b = model(back);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->LanguageType, l.name);
    EXPECT_EQ(number(b, 2, 2), 33);
    EXPECT_EQ(number(b, 3, 3), 34);
    EXPECT_EQ(b->in_load_script, 0);
    back->destroy();
    v->destroy();
    pf::processPendingMessages();
  }
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front().toStdString();
}

// Each builtin's result (kept in cell (1, 1) as the script gets it) and the
// errors its refusals add to "ProgramError".
struct BuiltinCase {
  const char *call;  // a Number expression of the procedure language
  double result;
  std::string errors;
};

TEST_F(TableScript, BuiltinsGiveTheirResultsAndRefusals) {
  ZoTableVek *v = table();
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  const BuiltinCase cases[] = {
      {"SetNCell(2, 3, 7.5) + GetNCell(2, 3)", 7.5, ""},
      {"SetNCell(0, 1, 5)", 1, line(18, "SetNCell", "0")},
      {"SetNCell(1, 32768, 5)", 1, line(19, "SetNCell", "32768")},
      {"SetNCell(300, 300, 5)", 1, line(18, "SetNCell", "300")},
      {"SetSCell(2, 2, \"x\") + GetNCell(2, 2)", 1, ""},
      {"SetSCell(-1, 2, \"x\")", 0, line(18, "SetSCell", "-1")},
      {"GetNCell(1, 0)", 0, line(19, "GetNCell", "0")},
      {"SetFormat(1, 2, \"I1F2\")", 0, ""},
      {"SetFormat(1, 2, \"\")", 1, ""},
      {"SetFormat(1, 2, \"Q\")", 1, line(12, "SetFormat", "Q")},
      {"SetDefaultFormat(\"I1F3\")", 0, ""},
      {"SetDefaultFormat(\"Q\")", 1, line(12, "SetDefaultFormat", "Q")},
      {"SetColor(2, 1, \"Red\")", 0, ""},
      {"SetColor(2, 1, \"red\")", 1, line(16, "SetColor", "red")},
      {"SetPosition(2, 1, \"right\")", 0, ""},
      {"SetPosition(2, 1, \"Right\")", 1, line(40, "SetPosition", "Right")},
      {"SetSubLine(2, \"point\", \"Blue\", 3, \"chain\")", 0, ""},
      {"SetSubLine(2, \"unit\", \"Red\", 6, \"solid\")", 1, line(14, "6")},
      {"SetSubLine(2, \"unit\", \"Red\", 0, \"solid\")", 1, line(14, "0")},
      {"SetSubLine(2, \"dots\", \"Red\", 1, \"solid\")", 1, line(13, "dots")},
      {"SetSubLine(2, \"unit\", \"Pink\", 1, \"solid\")", 1, line(16, "SetSubLine", "Pink")},
      {"SetSubLine(2, \"unit\", \"Red\", 1, \"wavy\")", 1, line(15, "wavy")},
      {"SetSubLine(0, \"unit\", \"Red\", 1, \"solid\")", 1, line(19, "SetSubLine", "0")},
      {"SetWidth(2, 4)", 1, line(39, "SetWidth", "4")},
      {"SetWidth(2, 5) + SetWidth(3, 20000)", 0, ""},
      {"SetWidth(2, 20001)", 1, line(39, "SetWidth", "20001")},
      {"SetWidth(6, 50)", 1, line(19, "SetWidth", "6")},
      {"SetTitleRowString(1, 2, \"T\")", 0, ""},
      {"SetTitleRowString(11, 2, \"T\")", 1, line(18, "SetTitleRowString", "11")},
      {"SetTitleColString(2, 1, \"R\")", 0, ""},
      {"SetTitleColString(2, 11, \"R\")", 1, line(19, "SetTitleColString", "11")},
      {"SetNCell(1, 1, 10000000000) + SetNCell(10000000000, 1, 1)", 1, line(18, "SetNCell", "1.000000e+10")},
      // Two refusals in one run give two lines.
      {"SetNCell(0, 1, 1) + SetWidth(2, 1)", 2, line(18, "SetNCell", "0") + line(39, "SetWidth", "1")},
  };
  // The calls read the same in both languages.
  for (const char *language : {"BASIC", "C"}) {
    SCOPED_TRACE(language);
    const bool basic = std::string(language) == "BASIC";
    ASSERT_TRUE(set(v, "ProgramText", ""));
    ASSERT_TRUE(set(v, "LanguageType", language));
    for (const BuiltinCase &c : cases) {
      SCOPED_TRACE(c.call);
      boxes.texts.clear();
      const std::string program =
          basic ? std::string("Sub main()\nDim r As Number, x As Number\nr = ") + c.call +
                      "\nx = SetNCell(1, 1, r)\nEnd Sub\n"
                : std::string("Void main() { Number r; r = ") + c.call + "; SetNCell(1, 1, r); }";
      ASSERT_TRUE(set(v, "ProgramText", program.c_str()));
      ASSERT_EQ(m->program_state, 0) << error(m);
      EXPECT_EQ(number(m, 0, 0), c.result);
      EXPECT_EQ(error(m), c.errors);
      if (c.errors.empty()) {
        EXPECT_TRUE(boxes.texts.empty());
      } else {
        EXPECT_TRUE(lastBoxIs(29, std::to_string(ZoTableModel::count_lines(c.errors.c_str())).c_str()));
      }
    }
  }
  // What the accepted calls left in the table (each run starts "main" with
  // the data area's looks cleared, so the last program's calls stand).
  auto run = [&](const char *calls) {
    const std::string program = std::string("Void main() { Number r; ") + calls + " }";
    ASSERT_TRUE(set(v, "ProgramText", program.c_str()));
    ASSERT_EQ(error(m), "");
  };
  run("r = SetFormat(1, 2, \"I1F2\"); r = SetColor(2, 1, \"Red\"); r = SetPosition(2, 1, \"right\");"
      "r = SetSubLine(2, \"point\", \"Blue\", 3, \"chain\"); r = SetWidth(3, 20000);"
      "r = SetTitleRowString(1, 2, \"T\"); r = SetTitleColString(2, 1, \"R\");"
      "r = SetSCell(3, 1, GetTitleRowString(1, 2) + GetTitleColString(2, 1));"
      "r = SetSCell(3, 2, GetSCell(3, 1) + GetSCell(1, 1));");
  char shown[kTableFormatText];
  m->da_attri->format_value(0, 1, nullptr, nullptr, shown, 2.5);
  EXPECT_STREQ(shown, "2.50");
  int color = 0, pos = 0;
  m->da_attri->get_attr(1, 0, &color, nullptr, &pos);
  EXPECT_EQ(color, m->palette->palette_index("Red"));
  EXPECT_EQ(pos, 1);
  const ZoTableSubLine *sub = m->subline->find(2, 1);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->color, m->palette->palette_index("Blue"));
  EXPECT_EQ(sub->width, 3);
  EXPECT_EQ(sub->style, 3);
  EXPECT_EQ(m->sheet->data_widths[2].size, 20000);
  EXPECT_STREQ(m->get_col_title(0, 1), "T");
  EXPECT_STREQ(m->get_row_title(1, 0), "R");
  EXPECT_EQ(text(m, 2, 0), "TR");
  EXPECT_EQ(text(m, 2, 1), "TR");
  // A title in the key row names the column.
  ZoDictionaryValue *first = m->dictionary->at(0u);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ((*static_cast<ZoDictionary **>(first->get_value()))->at(1u)->get_key(), "T");

  // A program without colours, formats, positions or sub-lines leaves the data area plain.
  run("r = SetNCell(1, 1, 1);");
  m->da_attri->get_attr(1, 0, &color, nullptr, &pos);
  EXPECT_EQ(color, 0);
  EXPECT_EQ(m->subline->find(2, 1), nullptr);
  m->da_attri->format_value(0, 1, nullptr, nullptr, shown, 2.5);
  EXPECT_STRNE(shown, "2.50");
}

// Parse errors and refused assignments reach "ProgramError"; a program that
// does not parse runs no entry until it is mended.
TEST_F(TableScript, ErrorsReachProgramError) {
  ZoTableVek *v = scripted("C", "Void ButtonPress(Number a, Number b, Number c) { SetNCell(6, 1, a); }");
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  ASSERT_EQ(error(m), "");

  // Two errors, two lines, and the notice counts them.
  boxes.texts.clear();
  ASSERT_TRUE(set(v, "ProgramText", "Void main() { x = 1; y = 2; }"));
  EXPECT_EQ(m->program_state, 1);
  EXPECT_EQ(ZoTableModel::count_lines(m->program_error), 2) << error(m);
  EXPECT_NE(error(m).find("1 ("), std::string::npos) << error(m);
  EXPECT_TRUE(lastBoxIs(29, "2"));
  EXPECT_STREQ(m->program_text, "Void main() { x = 1; y = 2; }");
  // No entry runs while the program does not parse, not even the last good one's.
  clickCell(v, 1, 1);
  EXPECT_EQ(m->get_cell(5, 0), nullptr);
  ASSERT_TRUE(set(v, "ProgramText", "Void ButtonPress(Number a, Number b, Number c) { SetNCell(6, 1, b); }"));
  EXPECT_EQ(error(m), "");
  clickCell(v, 1, 1);
  EXPECT_EQ(number(m, 5, 0), 2);

  // A program may not declare slots of its own.
  boxes.texts.clear();
  ASSERT_TRUE(set(v, "ProgramText", "slot Number mine; Void main() { SetNCell(1, 1, 1); }"));
  EXPECT_EQ(error(m), GetZOMessage("ZoTableModel", 24));
  EXPECT_TRUE(lastBoxIs(29, "1"));
  EXPECT_NE(number(m, 0, 0), 1);

  // Assignments the table refuses: the program text, a count out of range,
  // a dictionary that is no table.
  const char *program = "String ProgramText; Number data_rows; Dictionary dictionary;\n"
                        "Void main() { ProgramText = \"x\"; data_rows = 0; SetNCell(1, 1, 3); }\n"
                        "Void ButtonPress(Number a, Number b, Number c) { Dictionary d; put(d, \"k\", 1); "
                        "dictionary = d; }\n";
  boxes.texts.clear();
  ASSERT_TRUE(set(v, "ProgramText", program));
  EXPECT_STREQ(m->program_text, program);
  EXPECT_EQ(m->data_rows, 5);
  EXPECT_EQ(number(m, 0, 0), 3);
  EXPECT_EQ(error(m), line(25, "ProgramText"));
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_TRUE(boxes.texts.front().toStdString().find(notice(10)) != std::string::npos);
  EXPECT_TRUE(lastBoxIs(29, "1"));
  clickCell(v, 0, 0);
  EXPECT_EQ(error(m), line(20));
  EXPECT_EQ(m->dictionary->length(), 0u);
}

// A script's slot assignment reaches the table's slot and what is connected to it.
TEST_F(TableScript, SlotAssignmentsReachAConnectedVek) {
  for (const Language &l : kLanguages) {
    SCOPED_TRACE(l.name);
    ZoTableVek *v = table({40, 40}, {760, 420});
    ASSERT_NE(v, nullptr);
    ZoSimpleVek *entry = create("ZoTestNumberEntry", QPoint(560, 360), QPoint(740, 392));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->get_parent(), v);
    ASSERT_TRUE(entry->connect(v, N("data_rows")));
    ASSERT_TRUE(set(v, "LanguageType", l.name));
    ASSERT_TRUE(set(v, "ProgramText", l.program));
    EXPECT_EQ(model(v)->data_rows, 8);
    EXPECT_EQ(*static_cast<double *>(entry->get_model()->get_value(N("value"))), 8);
    v->destroy();
    pf::processPendingMessages();
  }
}

// A BASIC program that sets "LanguageType" during its run is refused and goes
// on; the interpreter it runs in stays.
TEST_F(TableScript, LanguageChangeDuringARunIsRefused) {
  ZoTableVek *v = scripted("BASIC",
                           "slot String LanguageType\nSub main()\nDim r As Number\nLanguageType = \"C\"\n"
                           "r = SetNCell(1, 1, 5)\nEnd Sub\n");
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  EXPECT_STREQ(m->LanguageType, "BASIC");
  EXPECT_EQ(m->language_kind, 0);
  EXPECT_EQ(number(m, 0, 0), 5);
  EXPECT_EQ(error(m), line(62));
  EXPECT_TRUE(lastBoxIs(29, "1"));
  // Out of a run the change is made.
  ASSERT_TRUE(set(v, "ProgramText", "Sub main()\nEnd Sub\n"));
  ASSERT_TRUE(set(v, "LanguageType", "c"));
  EXPECT_STREQ(m->LanguageType, "C");
  EXPECT_EQ(m->language_kind, 1);
  EXPECT_EQ(m->program_state, 1);
}

// Table B, pasted on A, takes its program from A's "ProgramError": A's script
// that assigns it makes B parse and run inside A's run. Each run acts on its
// own table, and each table keeps its own interpreter's variables.
TEST_F(TableScript, ARunInsideAnotherActsOnItsOwnTable) {
  ZoTableVek *a = table({20, 20}, {980, 640});
  ASSERT_NE(a, nullptr);
  ZoTableVek *b = table({560, 300}, {960, 620});
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->get_parent(), a);
  ASSERT_TRUE(set(b, "LanguageType", "C"));
  ASSERT_TRUE(b->set_output(N("ProgramText")));
  ASSERT_TRUE(b->connect(a, N("ProgramError")));
  ASSERT_TRUE(set(a, "LanguageType", "C"));
  ASSERT_TRUE(set(a, "ProgramText",
                  "String ProgramError; Number n;\n"
                  "Void main() { n = n + 1; ProgramError = \"Number n; Void main() { n = n + 1; "
                  "SetNCell(1, 1, 40 + n); }\"; SetNCell(1, 1, n); }\n"));
  ZoTableModel *ma = model(a), *mb = model(b);
  EXPECT_EQ(number(ma, 0, 0), 1);
  EXPECT_EQ(number(mb, 0, 0), 41);
  // A's variable goes on counting in A's interpreter; B compiles its program afresh each time.
  double rows = 6;
  ASSERT_TRUE(a->get_model()->set_value(N("data_rows"), &rows));
  ZoDictionary *d = ma->dictionary->copy();
  ASSERT_TRUE(a->get_model()->set_value(N("dictionary"), &d));
  delete d;
  EXPECT_EQ(number(ma, 0, 0), 2);
  EXPECT_EQ(number(mb, 0, 0), 41);
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front().toStdString();
}

// A copy of a table has its program in an interpreter of its own.
TEST_F(TableScript, ACopyRunsInItsOwnInterpreter) {
  ZoTableVek *v = scripted("C", "Number n; Void main() { n = n + 1; SetNCell(1, 1, n); }");
  ASSERT_NE(v, nullptr);
  ZoTableModel *m = model(v);
  EXPECT_EQ(number(m, 0, 0), 1);
  ZoSimpleVek *copy = v->copy();
  ASSERT_NE(copy, nullptr);
  ZoTableModel *cm = model(copy);
  ASSERT_NE(cm, nullptr);
  EXPECT_STREQ(cm->LanguageType, "C");
  EXPECT_EQ(cm->program_state, 0);
  auto again = [](ZoTableModel *t) {
    ZoDictionary *d = t->dictionary->copy();
    t->set_value(N("dictionary"), &d);
    delete d;
  };
  again(cm);
  again(cm);
  again(m);
  EXPECT_EQ(number(cm, 0, 0), 2);
  EXPECT_EQ(number(m, 0, 0), 2);
  copy->destroy();
  again(m);
  EXPECT_EQ(number(m, 0, 0), 3);
  pf::processPendingMessages();
}

}  // namespace
