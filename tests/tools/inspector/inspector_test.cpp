// Inspectors opened from the desktop's Tools menu: their rows and cells
// against the composition, every kind of change reaching only its rows, the
// selection both ways, the keyboard, the row drag, the column settings across
// a restart and the limit of ten frames.
#include "tests/tools/inspector/inspector_desk.h"

#include "dialogs/authoring/toolhelp/ZoToolHelp.h"

#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QRadioButton>
#include <QStatusBar>

#include <set>

namespace {

using zotest::N;

// alpha (20,20 300x200) holds beta (30,30 100x50, connected to alpha's
// number); gamma (400,300 60x40) stands alone on the desk top.
struct Inspector : zotest::InspectorDesk {
  // Null until SetUp has made the composition. Tests read rows through rowOf rather than keeping
  // row numbers, because a change of the composition can move a vek to another row.
  zotest::NumberVek *alpha = nullptr, *beta = nullptr, *gamma = nullptr;
  void SetUp() override {
    InspectorDesk::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // veks would be made on a desk that never came up.
    if (HasFatalFailure()) return;
    alpha = make("alpha", 20, 20, 300, 200);
    // The position is relative to the parent: 10,10 inside alpha at 20,20 gives the 30,30 that the
    // Position column shows, while Position(Rel.) keeps 10,10.
    beta = make("beta", 10, 10, 100, 50, alpha);
    ASSERT_TRUE(beta->connect(alpha, N("number")));
    gamma = make("gamma", 400, 300, 60, 40);
  }
  // The setting is a column count followed by that many pairs of column number and width, here ten
  // columns with -1 for every width. It is read when an inspector opens, so call this before
  // opening one.
  void allColumns() { zotest::writeInspArg("10,0,-1,1,-1,2,-1,3,-1,4,-1,5,-1,6,-1,7,-1,8,-1,9,-1"); }
  int rowOf(CMainFrame *f, ZoSimpleVek *v) {
    // A vek without a row, such as a hidden one, gives -1.
    ZoInspNode *n = f->View()->FindRowVek(v);
    return n ? n->row : -1;
  }
};

// Each string from rows() is a row's cells joined by bars, with the icon number last: 0 for a vek
// without children, 1 for one with children, 3 more when it is selected on the desk top. A label
// has no indent at depth 0, then 2, 5 and 8 spaces, three more for each further level.
TEST_F(Inspector, OpensOnTheDesktopFromTheToolsMenuWithTheDefaultColumns) {
  double v = 0.1;
  gamma->get_model()->set_value(N("number"), &v);
  CMainFrame *f = openFromToolsMenu();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "Desktop - Inspector");
  EXPECT_EQ(headers(f), QStringList({"Label", "Position", "Size", "Output Slot", "Output Value"}));
  // The vek of the last sub-view of the desk top comes first.
  EXPECT_EQ(rows(f), QStringList({"Desktop|||||1", "  -alpha|(   20,   20)|(  300,  200)|number|0|1",
                                  "     -beta|(   30,   30)|(  100,   50)|number|0|0",
                                  "  -gamma|(  400,  300)|(   60,   40)|number|0.1|0"}));
  // Four rows are listed but the total is three: the Desktop row is not counted.
  EXPECT_EQ(f->CounterPane()->text(), "0/3");
}

TEST_F(Inspector, OpensOnTheSelectedVekWithEveryColumnKind) {
  allColumns();
  alpha->select(1);
  CMainFrame *f = openFromToolsMenu();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "alpha - Inspector");
  EXPECT_EQ(headers(f), QStringList({"Label", "Position", "Size", "Output Slot", "Output Value", "Position(Rel.)",
                                     "Vek Name", "Connection", "Group Depth", "Vek ID"}));
  const QStringList r = rows(f);
  ASSERT_EQ(r.size(), 2);
  // The ID cell is padded with zeros to ten digits, so the expected text is built from beta's own
  // ID instead of being written out.
  const QString betaId = QString::asprintf("%.10u", static_cast<unsigned>(beta->GetCreateVekID()));
  const char *vekName = beta->get_vek_name() ? beta->get_vek_name() : "";
  EXPECT_EQ(r[1], "  -beta|(   30,   30)|(  100,   50)|number|0|(   10,   10)|" + QString(vekName) + "|Yes|  0|" +
                      betaId + "|0");
  // The vek selected on the desk top has the marked icon.
  EXPECT_TRUE(r[0].endsWith("|4"));
  // alpha is the receiving end of beta's connection and has none of its own, hence No here and Yes
  // in beta's row.
  EXPECT_TRUE(r[0].contains("|No|"));
}

// Every change of the composition reaches the open inspectors through the
// tools and rewrites the rows it concerns, and no other.
TEST_F(Inspector, EachChangeRewritesOnlyItsRows) {
  allColumns();
  CMainFrame *desktop = openFromToolsMenu();
  // alpha is selected just long enough for the second inspector to open on it. It is deselected
  // again so that its icon starts out unmarked in the cases below.
  alpha->select(1);
  CMainFrame *single = openFromToolsMenu();
  alpha->deselect();
  ASSERT_TRUE(desktop && single);
  // Made while both inspectors are open, so the fifth row also shows that a new vek reaches the
  // list.
  zotest::NumberVek *delta = make("delta", 500, 10, 40, 40);
  ASSERT_EQ(labels(desktop).size(), 5);

  // One change and the rows it may touch. The names are the labels after the change, which is why
  // the renaming case expects "gamma2" and not "gamma".
  struct Case {
    const char *what;
    std::function<void()> change;
    std::set<QString> rewritten;  // labels (trimmed) whose row changed
  };
  // The lambda holds this by reference and passes its address, so it has to outlive the loop over
  // the cases.
  double value = 7;
  // The cases run in order on one composition and build on each other: deselect undoes select,
  // ungroup undoes group, and everything after the renaming says gamma2. Moving alpha also
  // rewrites beta, whose absolute position shifts with its parent, and a value set in beta flows
  // through the connection into alpha. Adding or moving a case can change what later ones see.
  const std::vector<Case> cases = {
      {"size", [&] { gamma->resize(61, 41); }, {"gamma"}},
      {"position", [&] { alpha->move(25, 20, 0); }, {"alpha", "beta"}},
      {"slot value", [&] { beta->get_model()->set_value(N("number"), &value); }, {"beta", "alpha"}},
      {"own name", [&] { gamma->set_own_name(N("gamma2")); }, {"gamma2"}},
      {"select", [&] { gamma->select(0); }, {"gamma2"}},
      {"deselect", [&] { gamma->deselect(); }, {"gamma2"}},
      {"connect", [&] { beta->disconnect(); }, {"beta"}},
      {"group", [&] { alpha->group(); }, {"beta"}},
      {"ungroup", [&] { alpha->ungroup(); }, {"beta"}},
      {"output", [&] { delta->set_output(N("other")); }, {"delta"}},
      {"raise", [&] { gamma->raise(); }, {}},
  };
  for (const Case &c : cases) {
    // Taken afresh for each case, so a difference belongs to this change and not to an earlier
    // one.
    const QStringList before = rows(desktop), beforeSingle = rows(single);
    c.change();
    pf::processPendingMessages();
    const QStringList after = rows(desktop);
    // Rows are compared by index below, so a shorter list would be read past its end. The equal
    // count also makes a mere swap of two rows show up as two changed rows, which is how "raise"
    // with its empty set proves that the order stays.
    ASSERT_EQ(after.size(), before.size()) << c.what;
    std::set<QString> changed;
    for (int i = 0; i < before.size(); ++i)
      if (before[i] != after[i]) changed.insert(labels(desktop)[i].trimmed().remove(QRegularExpression("^[-+]")));
    EXPECT_EQ(changed, c.rewritten) << c.what;
    // The inspector of alpha shows alpha's rows only.
    const bool alphasRows = c.rewritten.count("alpha") || c.rewritten.count("beta");
    // Compared both ways: an update that alpha's inspector misses fails, and so does a rewrite
    // caused by a vek outside alpha.
    EXPECT_EQ(rows(single) != beforeSingle, alphasRows) << c.what;
  }
  EXPECT_TRUE(rows(desktop)[rowOf(desktop, beta)].contains("|7|"));
  EXPECT_TRUE(rows(desktop)[rowOf(desktop, beta)].contains("|No|"));

  // Structural changes: the other rows stay as they were.
  auto others = [&](ZoSimpleVek *except) {
    // Collects the rows outside the subtree of the given vek by walking up the parents of each
    // row's vek. A row without a vek never enters the walk and is kept.
    QStringList out;
    for (int r = 0; r < desktop->View()->RowCount(); ++r) {
      ZoInspNode *n = desktop->View()->RowNode(r);
      bool inside = false;
      for (ZoSimpleVek *p = n->vek; p && !inside; p = p->get_parent()) inside = p == except;
      if (!inside) out << rows(desktop)[r];
    }
    return out;
  };
  // gamma is left out of this snapshot, so the same list serves for the check after hiding it,
  // when its row is gone.
  const QStringList rest = others(gamma);
  gamma->hide();
  EXPECT_EQ(labels(desktop).size(), 4);
  EXPECT_EQ(rowOf(desktop, gamma), -1);
  EXPECT_EQ(others(gamma), rest);
  gamma->show();
  EXPECT_EQ(labels(desktop).size(), 5);
  // Only a place below the Desktop row is required of gamma when it comes back, not its former
  // row.
  EXPECT_GE(rowOf(desktop, gamma), 1);
  EXPECT_EQ(desktop->CounterPane()->text(), "0/4");

  // Pasted into alpha it follows alpha's rows, in both inspectors.
  ASSERT_TRUE(gamma->paste(alpha, 150, 100));
  pf::processPendingMessages();
  // Directly after beta, since beta is the only other vek in alpha and has no children. The indent
  // differs by inspector: gamma2 is at depth 2 under the Desktop row but at depth 1 where alpha is
  // the top row.
  EXPECT_EQ(rowOf(desktop, gamma), rowOf(desktop, beta) + 1);
  EXPECT_TRUE(labels(desktop)[rowOf(desktop, gamma)].startsWith("     -gamma2"));
  EXPECT_EQ(labels(single), QStringList({"alpha", "  -beta", "  -gamma2"}));

  gamma->Destroy();
  pf::processPendingMessages();
  EXPECT_EQ(labels(single), QStringList({"alpha", "  -beta"}));
  EXPECT_EQ(rowOf(desktop, gamma), -1);
  EXPECT_EQ(desktop->CounterPane()->text(), "0/3");

  // Deleting the inspected vek closes its inspector.
  alpha->Destroy();
  // Polled, because the frame need not be gone by the time Destroy returns. beta goes along with
  // alpha, which leaves only delta under the Desktop row.
  ASSERT_TRUE(zotest::waitUntil([&] { return inspectorGetInspectorCount() == 1; }));
  EXPECT_EQ(inspectorGetInspector(0), desktop);
  EXPECT_EQ(labels(desktop), QStringList({"Desktop", "  -delta"}));
}

TEST_F(Inspector, RowsAndDesktopSelectEachOther) {
  CMainFrame *f = openFromToolsMenu();
  ASSERT_NE(f, nullptr);
  activate(f);
  clickRow(f, rowOf(f, beta));
  // Ctrl adds gamma to the selection instead of replacing beta. The message pane then names the
  // row clicked last.
  clickRow(f, rowOf(f, gamma), Qt::ControlModifier);
  EXPECT_EQ(f->CounterPane()->text(), "2/3");
  EXPECT_EQ(f->MessagePane()->text(), "gamma");
  pickMenu(f, "&Edit", {"S&elect"});
  EXPECT_TRUE(beta->isSelected());
  EXPECT_TRUE(gamma->isSelected());
  EXPECT_FALSE(alpha->isSelected());
  // The desk top's selection shows in the icons; the list selection stays.
  EXPECT_TRUE(rows(f)[rowOf(f, beta)].endsWith("|3"));
  pickMenu(f, "&Edit", {"Deselec&t"});
  EXPECT_FALSE(beta->isSelected());
  EXPECT_TRUE(rows(f)[rowOf(f, beta)].endsWith("|0"));

  // A click on alpha on the desk top marks alpha's row only.
  frame->activateWindow();
  // The point lies inside alpha, which covers 20 to 320 across and 20 to 220 down, but clear of
  // beta, which ends at 130 and 80. A point over beta would not test alpha.
  click(desk, QPoint(200, 180));
  pf::processPendingMessages();
  EXPECT_TRUE(alpha->isSelected());
  EXPECT_TRUE(rows(f)[rowOf(f, alpha)].endsWith("|4"));
  // The selection is listed in ascending row order, so the two rows are sorted here instead of
  // assuming which of beta and gamma comes first.
  EXPECT_EQ(selected(f), std::vector<int>({std::min(rowOf(f, gamma), rowOf(f, beta)),
                                            std::max(rowOf(f, gamma), rowOf(f, beta))}));
  EXPECT_EQ(f->CounterPane()->text(), "2/3");
}

// The Insert/Replace dialog that a drop opens, answered by the choice.
std::unique_ptr<zotest::InspectorDesk::WhenModal> answerDrop(const char *choice, bool *shown) {
  // Arm this before the drag and keep the returned object until the drag is over. The flag is
  // written through the pointer when a dialog appears, so it must live as long, and it stays false
  // if a dialog with another title comes up.
  return std::make_unique<zotest::InspectorDesk::WhenModal>([choice, shown](QWidget *d) {
    *shown = d->windowTitle() == "Insert/Replace";
    auto *radio = d->findChild<QRadioButton *>(choice);
    ASSERT_NE(radio, nullptr);
    // A radio button reacts only over its indicator and text, not over its full width, so the
    // click goes near the left edge rather than to the centre.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(4, radio->height() / 2));
    for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
      if (b->text() == "OK") QTest::mouseClick(b, Qt::LeftButton);
  });
}

// Sends a left-button drag to the frame's window, so Qt itself finds the widget under each point.
// For that the row points are mapped from the list's viewport to the frame.
void dragRow(zotest::InspectorDesk &, CMainFrame *f, int from, int to) {
  QWindow *w = f->windowHandle();
  QWidget *vp = f->View()->viewport();
  auto at = [&](int row) { return vp->mapTo(f, zotest::InspectorDesk::rowPoint(f, row)); };
  QTest::mousePress(w, Qt::LeftButton, {}, at(from));
  const QPoint a = at(from), b = at(to);
  // Qt widgets start a drag only once the pointer has gone some distance with the button down, so
  // the way is covered in five steps, the last one exactly at the target. When both rows are the
  // same, every step stays on the pressed point and no distance builds up.
  for (int i = 1; i <= 5; ++i) QTest::mouseMove(w, a + (b - a) * i / 5);
  QTest::mouseRelease(w, Qt::LeftButton, {}, b);
  pf::processPendingMessages();
}

TEST_F(Inspector, DroppingARowOnAnotherInsertsOrReplaces) {
  CMainFrame *f = openFromToolsMenu();
  ASSERT_NE(f, nullptr);
  activate(f);
  bool shown = false;
  auto answer = answerDrop("1070", &shown);  // Insert(Parent): gamma between beta and alpha
  dragRow(*this, f, rowOf(f, gamma), rowOf(f, beta));
  EXPECT_TRUE(shown);
  EXPECT_EQ(gamma->get_parent(), alpha);
  EXPECT_EQ(beta->get_parent(), gamma);
  // gamma has moved one level in and beta two below alpha, so beta's indent grows from 5 to 8
  // spaces.
  EXPECT_EQ(labels(f).mid(1), QStringList({"  -alpha", "     -gamma", "        -beta"}));
  EXPECT_EQ(selected(f), std::vector<int>({rowOf(f, gamma)}));

  // Onto the Desktop row, or onto itself: no dialog.
  QString box;
  dragRow(*this, f, rowOf(f, beta), 0);
  dragRow(*this, f, rowOf(f, beta), rowOf(f, beta));
  // A dialog left open would still be the active modal widget here, and an accepted drop would
  // have changed beta's parent.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(beta->get_parent(), gamma);

  // Replace: a copy of delta takes beta's place under gamma; beta's rows go.
  zotest::NumberVek *delta = make("delta", 500, 10, 40, 40);
  ASSERT_GE(rowOf(f, delta), 0);
  // Still true from the first drop; without the reset the check below would pass even if no dialog
  // came up.
  shown = false;
  answer = answerDrop("1072", &shown);
  dragRow(*this, f, rowOf(f, delta), rowOf(f, beta));
  EXPECT_TRUE(shown);
  ASSERT_EQ(gamma->get_children()->length(), 1u);
  // The copy carries the name "beta" instead of "delta", so the name alone cannot tell it from the
  // replaced vek. The pointers are compared for that, without following beta.
  EXPECT_STREQ(gamma->get_children()->at(0)->get_own_name(), "beta");
  EXPECT_NE(gamma->get_children()->at(0), beta);
  EXPECT_EQ(labels(f).mid(1, 2), QStringList({"  -alpha", "     -gamma"}));
}

TEST_F(Inspector, TwoSelectedRowsStartNoDrag) {
  CMainFrame *f = openFromToolsMenu();
  ASSERT_NE(f, nullptr);
  activate(f);
  clickRow(f, rowOf(f, beta));
  clickRow(f, rowOf(f, gamma), Qt::ControlModifier);
  // Looks for a modal dialog every 10 ms, also from within the dialog's own event loop. An
  // unexpected dialog is closed and recorded, so the test fails instead of hanging in the drag.
  QTimer watch;
  bool opened = false;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget *d = QApplication::activeModalWidget()) {
      opened = true;
      d->close();
    }
  });
  watch.start(10);
  dragRow(*this, f, rowOf(f, gamma), rowOf(f, alpha));
  EXPECT_FALSE(opened);
  // A vek directly on the desk top has a null parent, so null means gamma has not moved.
  EXPECT_EQ(gamma->get_parent(), nullptr);
}

// A composition of twelve rows under the desktop row.
struct Keys : zotest::InspectorDesk {
  std::vector<zotest::NumberVek *> veks;
  void SetUp() override {
    InspectorDesk::SetUp();
    if (HasFatalFailure()) return;
    // "p" with "c0" to "c4"; "q" with "d0" (which holds "e0") and "d1"; "r".
    zotest::NumberVek *p = make("p", 10, 10, 350, 350);
    // Tops at 5, 45, 85, 125 and 165 with a height of 30, so the five children do not overlap and
    // fit into p.
    for (int i = 0; i < 5; ++i) make(("c" + std::to_string(i)).c_str(), 5, 5 + 40 * i, 30, 30, p);
    zotest::NumberVek *q = make("q", 400, 10, 250, 250);
    // d0 has a child of its own, which gives the list a third level and a fold inside a fold.
    zotest::NumberVek *d0 = make("d0", 5, 5, 100, 100, q);
    make("d1", 5, 150, 30, 30, q);
    make("e0", 5, 5, 30, 30, d0);
    zotest::NumberVek *r = make("r", 700, 10, 40, 40);
    veks = {p, q, r};
  }
};

TEST_F(Keys, EveryKeyboardCommandMovesSelectsAndFolds) {
  CMainFrame *f = openFromToolsMenu();
  ASSERT_NE(f, nullptr);
  activate(f);
  // Rows: 0 Desktop, 1 p, 2-6 c0-c4, 7 q, 8 d0, 9 e0, 10 d1, 11 r.
  ASSERT_EQ(labels(f).size(), 12);
  ASSERT_EQ(labels(f)[1], "  -p");
  CInspectrView *v = f->View();
  // One key and the state it must leave. The selected rows and the current row are listed apart
  // because Ctrl moves the current row without touching the selection.
  struct Step {
    const char *what;
    int key;
    Qt::KeyboardModifiers mods;
    std::vector<int> selected;
    int current;
    int shown;  // rows listed
  };
  const Qt::KeyboardModifiers none{}, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
  // Each step starts from the state the previous one left, so a step added or removed shifts the
  // expectations after it. Shift selects from the last row picked without it, and Ctrl moves do
  // not change that row: Space at 5, Ctrl+Home, Ctrl+End, then Shift+Space gives 5 to 11. Folding
  // q hides d0, e0 and d1, 12 to 9 rows; folding p hides five more, 9 to 4. The last keys, from Up
  // on row 0 on, must change nothing.
  const std::vector<Step> steps = {
      {"Home", Qt::Key_Home, none, {0}, 0, 12},
      {"Down", Qt::Key_Down, none, {1}, 1, 12},
      {"Shift+Down", Qt::Key_Down, shift, {1, 2}, 2, 12},
      {"Shift+Down", Qt::Key_Down, shift, {1, 2, 3}, 3, 12},
      {"Shift+Down", Qt::Key_Down, shift, {1, 2, 3, 4}, 4, 12},
      {"Down", Qt::Key_Down, none, {5}, 5, 12},
      {"Ctrl+Down", Qt::Key_Down, ctrl, {5}, 6, 12},
      {"Ctrl+Space", Qt::Key_Space, ctrl, {5, 6}, 6, 12},
      {"Ctrl+Up", Qt::Key_Up, ctrl, {5, 6}, 5, 12},
      {"Ctrl+Space", Qt::Key_Space, ctrl, {6}, 5, 12},
      {"Space", Qt::Key_Space, none, {5, 6}, 5, 12},
      {"Ctrl+Home", Qt::Key_Home, ctrl, {5, 6}, 0, 12},
      {"Ctrl+End", Qt::Key_End, ctrl, {5, 6}, 11, 12},
      {"Shift+Space", Qt::Key_Space, shift, {5, 6, 7, 8, 9, 10, 11}, 11, 12},
      {"Up", Qt::Key_Up, none, {10}, 10, 12},
      {"Shift+Up", Qt::Key_Up, shift, {9, 10}, 9, 12},
      {"Shift+Home", Qt::Key_Home, shift, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, 12},
      {"End", Qt::Key_End, none, {11}, 11, 12},
      {"Shift+End", Qt::Key_End, shift, {11}, 11, 12},
      {"Ctrl+A", Qt::Key_A, ctrl, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11, 12},
      {"Up", Qt::Key_Up, none, {10}, 10, 12},
      {"Left on a leaf selects the parent", Qt::Key_Left, none, {7}, 7, 12},
      {"Left folds q", Qt::Key_Left, none, {7}, 7, 9},
      {"Shift+Left on folded q selects the desktop row", Qt::Key_Left, shift, {0}, 0, 9},
      {"Down", Qt::Key_Down, none, {1}, 1, 9},
      {"Ctrl+Left folds p, keeping the selection", Qt::Key_Left, ctrl, {1}, 1, 4},
      {"Ctrl+Right opens p again", Qt::Key_Right, ctrl, {1}, 1, 9},
      {"Ctrl+Right on open p focuses c0", Qt::Key_Right, ctrl, {1}, 2, 9},
      {"Right on a leaf", Qt::Key_Right, none, {1}, 2, 9},
      {"Ctrl+PgDn", Qt::Key_PageDown, ctrl, {1}, 8, 9},
      {"Ctrl+Up", Qt::Key_Up, ctrl, {1}, 7, 9},
      {"Right opens q", Qt::Key_Right, none, {7}, 7, 12},
      {"Shift+Right on open q goes to d0", Qt::Key_Right, shift, {8}, 8, 12},
      {"Enter folds d0", Qt::Key_Return, none, {8}, 8, 11},
      {"Enter opens d0", Qt::Key_Return, none, {8}, 8, 12},
      {"PgDn", Qt::Key_PageDown, none, {11}, 11, 12},
      {"PgUp", Qt::Key_PageUp, none, {0}, 0, 12},
      {"Shift+PgDn", Qt::Key_PageDown, shift, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11, 12},
      {"Shift+PgUp", Qt::Key_PageUp, shift, {0}, 0, 12},
      {"Ctrl+PgUp", Qt::Key_PageUp, ctrl, {0}, 0, 12},
      {"Up on row 0", Qt::Key_Up, none, {0}, 0, 12},
      {"Esc", Qt::Key_Escape, none, {0}, 0, 12},
      {"Ctrl+C", Qt::Key_C, ctrl, {0}, 0, 12},
      {"F6", Qt::Key_F6, none, {0}, 0, 12},
      {"Ctrl+Z", Qt::Key_Z, ctrl, {0}, 0, 12},
  };
  // The list shows twelve rows at once, so a page is the whole list.
  f->resize(f->width(), 600);
  pf::processPendingMessages();
  for (const Step &s : steps) {
    key(f, s.key, s.mods);
    EXPECT_EQ(selected(f), s.selected) << s.what;
    EXPECT_EQ(v->m_nCurrentRow, s.current) << s.what;
    EXPECT_EQ(v->RowCount(), s.shown) << s.what;
  }
  // After all the folding, q and d0 are back on the rows they had at the start.
  EXPECT_EQ(labels(f)[7], "  -q");
  EXPECT_EQ(labels(f)[8], "     -d0");
}

TEST_F(Keys, PagesMoveByTheRowsShownAndScroll) {
  CMainFrame *f = openFromToolsMenu();
  ASSERT_NE(f, nullptr);
  activate(f);
  CInspectrView *v = f->View();
  // Four rows to a page.
  f->resize(f->width(), f->height() - v->viewport()->height() + 4 * v->m_nRowHeight + 2);
  pf::processPendingMessages();
  // Every row number below assumes a page of four.
  ASSERT_EQ(v->PageRows(), 4);
  key(f, Qt::Key_Home);
  key(f, Qt::Key_PageDown);
  EXPECT_EQ(v->m_nCurrentRow, 3);  // the last visible row
  // The current row is already the last visible one, so the list scrolls: 3 + 4 - 1 = 6, and rows
  // 3 to 6 are shown. Page Up from there stops at row 3, the first visible one.
  key(f, Qt::Key_PageDown);
  EXPECT_EQ(v->m_nCurrentRow, 6);  // a page minus one row further
  EXPECT_EQ(v->LastVisibleRow(), 6);
  key(f, Qt::Key_PageUp);
  EXPECT_EQ(v->m_nCurrentRow, 3);
  EXPECT_EQ(v->FirstVisibleRow(), 3);
  key(f, Qt::Key_End);
  EXPECT_EQ(v->LastVisibleRow(), 11);
  EXPECT_EQ(selected(f), std::vector<int>({11}));
}

TEST_F(Inspector, ColumnSettingsAreSavedOnClosingAndReadAfterARestart) {
  CMainFrame *f = openFromToolsMenu();
  ASSERT_NE(f, nullptr);
  QHeaderView *h = f->View()->header();
  const int was = h->sectionSize(1);
  // The user drags the border between Position and Size to the right.
  const QPoint border(h->sectionViewportPosition(1) + was - 1, h->height() / 2);
  QWindow *w = f->windowHandle();
  QTest::mousePress(w, Qt::LeftButton, {}, h->viewport()->mapTo(f, border));
  QTest::mouseMove(w, h->viewport()->mapTo(f, border + QPoint(20, 0)));
  QTest::mouseMove(w, h->viewport()->mapTo(f, border + QPoint(40, 0)));
  QTest::mouseRelease(w, Qt::LeftButton, {}, h->viewport()->mapTo(f, border + QPoint(40, 0)));
  ASSERT_EQ(h->sectionSize(1), was + 40);
  stop();
  // Five columns, beginning with column 0; the widths that follow depend on the fonts and are
  // checked after the restart instead.
  EXPECT_EQ(zotest::readInspArg().substr(0, 4), "5,0,");
  start();
  // Only alpha is made again. beta and gamma still hold their values from before the restart and
  // must not be used from here on.
  alpha = make("alpha", 20, 20, 300, 200);
  CMainFrame *again = openFromToolsMenu();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->View()->header()->sectionSize(1), was + 40);
}

TEST_F(Inspector, MalformedColumnSettingsGiveTheDefaultSet) {
  const QStringList defaults{"Label", "Position", "Size", "Output Slot", "Output Value"};
  // Only the first value is accepted: Label 150 wide, then columns 9 and 7 in the order given. The
  // others fail on a first column other than 0, a count of four with two pairs, a count of zero, a
  // count above the ten columns there are, and a column number past 9. One bad entry discards the
  // whole setting, not just that column.
  const std::vector<std::pair<const char *, QStringList>> cases = {
      {"3,0,150,9,90,7,60", {"Label", "Vek ID", "Connection"}},
      {"3,1,150,9,90,7,60", defaults},
      {"4,0,150,9,90", defaults},
      {"0", defaults},
      {"11,0,10", defaults},
      {"3,0,150,9,90,10,60", defaults},
      {"", defaults},
  };
  for (const auto &[value, columns] : cases) {
    zotest::writeInspArg(value);
    CMainFrame *f = openFromToolsMenu();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(headers(f), columns) << value;
    // Only the accepted value gives three columns, so its widths are checked here.
    if (columns.size() == 3) {
      EXPECT_EQ(f->View()->header()->sectionSize(0), 150);
      EXPECT_EQ(f->View()->header()->sectionSize(2), 60);
    }
    // Closing writes the settings too, so each round writes its own value before opening the next
    // frame.
    f->close();
    pf::processPendingMessages();
  }
}

TEST_F(Inspector, TheEleventhFrameIsRefusedAndAFailedBuildCountsForNothing) {
  // Odd rounds open on alpha and even ones on the Desktop. The tenth is alpha's, and since the
  // newest frame has index 0, it is the one that the Window menu must list first.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(TOOLSOpenInspector(host->View(), i % 2 ? alpha : nullptr), 1);
  EXPECT_EQ(inspectorGetInspectorCount(), 10);
  QString text;
  auto answer = answerBox(&text);
  pickMenu(frame, "&Tools", {"&Inspector"});
  EXPECT_EQ(text, "Cannot open the Inspector.");
  EXPECT_EQ(inspectorGetInspectorCount(), 10);

  // The Window menu lists nine of them and the rest behind "Other windows".
  auto *newest = static_cast<CMainFrame *>(inspectorGetInspector(0));
  QStringList listed;
  QMenuBar *bar = newest->menuBar();
  QAction *window = bar->actions().at(2);
  click(bar, bar->actionGeometry(window).center());
  ASSERT_TRUE(zotest::waitUntil([&] { return window->menu()->isVisible(); }));
  for (QAction *a : window->menu()->actions()) listed << a->text();
  window->menu()->hide();
  // Four entries come before the frames, then nine frames and the last entry, so the first frame
  // is at index 4.
  EXPECT_EQ(listed.size(), 4 + 9 + 1);
  EXPECT_EQ(listed[4], "&1 alpha - Inspector");
  EXPECT_EQ(listed.last(), "&Other windows...");

  // Closing frames in every way leaves the list; the next open works.
  newest->close();
  EXPECT_EQ(inspectorGetInspectorCount(), 9);
  // The frame at index 0 is fetched again because the one closed above has left the list.
  static_cast<CMainFrame *>(inspectorGetInspector(0))->OnCommand(32816);  // All Close
  ASSERT_TRUE(zotest::waitUntil([] { return inspectorGetInspectorCount() == 0 && TOOLSGetToolCount() == 0; }));
  EXPECT_EQ(inspectorGetInspector(0), nullptr);

  // A window with nothing behind it gives no frame, and takes no place.
  pf::Window *bare = pf::newHandle();
  // The refusal above gave the same message, so a text left over from it would hide a missing box
  // here.
  text.clear();
  answer = answerBox(&text);
  EXPECT_EQ(openInspector(bare, nullptr), 0);
  EXPECT_EQ(text, "Cannot open the Inspector.");
  EXPECT_EQ(inspectorGetInspectorCount(), 0);
  pf::destroyWindow(bare);
  // All ten must open again. Had the failed build kept a place, the tenth would be refused.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(TOOLSOpenInspector(host->View(), nullptr), 1);
  EXPECT_EQ(inspectorGetInspectorCount(), 10);
}

TEST_F(Inspector, FrameCommandsOpenFurtherInspectorsAndFollowAutoUpdate) {
  CMainFrame *f = openFromToolsMenu();
  ASSERT_NE(f, nullptr);
  activate(f);
  clickRow(f, rowOf(f, beta));
  pickMenu(f, "&Tools", {"&Inspector", "Selec&ted Vek"});
  ASSERT_EQ(inspectorGetInspectorCount(), 2);
  // The newest inspector comes first, so index 0 is always the one the last command opened.
  auto *b = static_cast<CMainFrame *>(inspectorGetInspector(0));
  EXPECT_EQ(b->windowTitle(), "beta - Inspector");
  activate(b);
  pickMenu(b, "&Tools", {"&Inspector", "&Parent of Top Vek"});
  ASSERT_EQ(inspectorGetInspectorCount(), 3);
  EXPECT_EQ(inspectorGetInspector(0)->windowTitle(), "alpha - Inspector");

  // Auto Update off: a hidden vek's row stays, stale, until Update.
  activate(f);
  pickMenu(f, "&Tools", {"&Option", "&Auto Update"});
  gamma->hide();
  EXPECT_GE(rowOf(f, gamma), 0);
  // Resized while its row is stale: the old 60 by 40 must stay in the list, which shows that no
  // change gets through.
  gamma->resize(10, 10);
  EXPECT_TRUE(rows(f)[rowOf(f, gamma)].contains("(   60,   40)"));
  pickMenu(f, "&Tools", {"&Option", "&Update"});
  EXPECT_EQ(rowOf(f, gamma), -1);
  pickMenu(f, "&Tools", {"&Option", "&Auto Update"});
  EXPECT_TRUE(f->Action(32721)->isChecked());

  // Nested labels show the path of each row.
  pickMenu(f, "&Tools", {"&Option", "Nested &Label"});
  // gamma is still hidden, so two rows remain. A nested label has no indent and leaves the Desktop
  // out of the path.
  EXPECT_EQ(labels(f).mid(1), QStringList({"alpha", "alpha\\beta"}));
}

// ---------------------------------------------------------------- texts

TEST(InspectorTexts, OutputValuesAndDictionaries) {
  ZoInspNode n;
  double number = 0.1;
  ZoSlot numberSlot(N("n"), ZO_NUMBER, &number, nullptr);
  n.SetOutput(&numberSlot);
  EXPECT_EQ(n.outputValue, "0.1");
  std::string longText(100, 'x');
  // The slot takes the address of the value. For a string the value is a char pointer, so it gets
  // the address of this variable and not of the characters.
  char *text = longText.data();
  ZoSlot stringSlot(N("s"), ZO_STRING, &text, nullptr);
  n.SetOutput(&stringSlot);
  // 100 characters are cut to 80; the two quotes come on top, 82 in all.
  EXPECT_EQ(n.outputValue, "\"" + std::string(80, 'x') + "\"");
  int whole = 3;
  ZoSlot intSlot(N("i"), 5, &whole, nullptr);
  // The node is used again, so the value of the string slot must be cleared. The slot's name is
  // shown even though this type gives no value text.
  n.SetOutput(&intSlot);
  EXPECT_EQ(n.outputSlot, "i");
  EXPECT_EQ(n.outputValue, "");
  n.SetOutput(nullptr);
  EXPECT_EQ(n.outputSlot, "");
  EXPECT_EQ(n.outputType, 0);

  ZoDictionary empty;
  EXPECT_STREQ(ZoInspNode::DictionaryText(&empty), "(none)");
  ZoDictionary d;
  d.atPut(N("a"), 2.0);
  d.atPut(N("b"), 3.0);
  // Only the first of the two entries is shown. A dictionary as a value appears as a word and its
  // contents are not followed.
  EXPECT_STREQ(ZoInspNode::DictionaryText(&d), "(\"a\",2)");
  ZoDictionary outer, inner;
  outer.atPut(N("k"), &inner);
  EXPECT_STREQ(ZoInspNode::DictionaryText(&outer), "(\"k\",Dictionary)");
  // The slot's address is valid but the dictionary pointer in it is null, which has a text of its
  // own, different from that of an empty dictionary.
  ZoDictionary *none = nullptr;
  ZoSlot dictSlot(N("d"), ZO_DICTIONARY, &none, nullptr);
  n.SetOutput(&dictSlot);
  EXPECT_EQ(n.outputValue, "NULL DICTIONARY");
}

TEST(InspectorTexts, TitlesLineEndsAndAmpersands) {
  char title[] = "abcdefgh";
  CutMultibyteString(title, 4);
  EXPECT_STREQ(title, "abcd");
  // The literal is split because a hex escape takes in every hex digit after it, and c and d would
  // become part of \xa0.
  char sjis[] = "ab\x82\xa0"
                "cd";
  // Three bytes would end between 0x82 and its second byte. The lone first byte becomes a space,
  // so no half character is left at the end.
  CutMultibyteString(sjis, 3);
  EXPECT_STREQ(sjis, "ab ");
  char crlf[] = "a\r\nb\rc";
  // With 1, CR LF becomes LF and a lone CR stays. With 0, LF becomes CR LF, so the text grows,
  // here from 3 to 4 characters, and the output buffer needs room for that.
  EXPECT_STREQ(ConvertLineEnds(crlf, nullptr, 1), "a\nb\rc");
  char lf[] = "a\nb";
  char out[16];
  EXPECT_STREQ(ConvertLineEnds(lf, out, 0), "a\r\nb");
  char emptySource[] = "";
  EXPECT_STREQ(ConvertLineEnds(emptySource, out, 0), "");
  std::string escaped;
  // 0x26 is the code of an ampersand, but after 0x82 it is the second byte of a two-byte
  // character. Doubling it would break that character, so only the one in R&D is doubled.
  EscapeAmpersands("R&D \x82\x26", escaped);
  EXPECT_EQ(escaped, "R&&D \x82\x26");
}

}  // namespace
