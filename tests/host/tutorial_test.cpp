// The help page's first application, made as its steps tell with the mouse
// and keys only: a procedure vek from the palette, its program typed on the
// Slot page of its properties, a table and a chart drawn inside it and
// connected to its slot in the Connect dialog, the table opened for typing,
// and in operational mode numbers typed into the table's rows drawn by the
// chart.
#include "tests/host/desk_road.h"

#include "desktop/CZOMainFrame.h"
#include "desktop/ZoToolBar.h"
#include "dialogs/ZoFormsSupport.h"
#include "dialogs/authoring/Zokasker.h"
#include "dialogs/property/ZOVekProperty.h"
#include "dialogs/property/ZOVekPropertySheet.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/services/ZoDeskTop.h"
#include "tests/support/mouse_drag.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

char *N(const char *s) { return const_cast<char *>(s); }

enum : int { kSlots = 1025, kConnect = 1029 };
enum : int { kSlotList = 36089, kChangeValue = 36017, kStringEdit = 36076, kTrue = 36098 };

struct Tutorial : zotest::DeskRoad {
  // Message boxes nobody expects are told and answered, so that one cannot
  // stop the run; other dialogs are left to the step that opened them.
  std::vector<QString> boxes;
  QTimer boxWatch;

  void SetUp() override {
    HostDesk::SetUp();
    QObject::connect(&boxWatch, &QTimer::timeout, [this] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        boxes.push_back(box->text());
        if (QAbstractButton *b = box->escapeButton()) b->click();
        else box->close();
      }
    });
    boxWatch.start(10);
  }

  // Runs the answer on the next modal dialog that is not a message box, from
  // inside the drag, menu or button that opens it.
  void whenDialog(QTimer *poll, bool *asked, std::function<void(QWidget *)> answer) {
    QObject::connect(poll, &QTimer::timeout, [=] {
      QWidget *d = QApplication::activeModalWidget();
      if (!d || qobject_cast<QMessageBox *>(d) || !d->isVisible()) return;
      poll->stop();
      *asked = true;
      answer(d);
    });
    poll->start(20);
  }

  // The Connect dialog: the slot of the name in the list, then Connect.
  static void connectTo(QWidget *d, const QString &slot, QString *title) {
    *title = d->windowTitle();
    auto *list = qobject_cast<QListWidget *>(zoasker::FindControl(d, kSlots));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().startsWith(slot + "("))
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
    auto *button = qobject_cast<QAbstractButton *>(zoasker::FindControl(d, kConnect));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // Presses the palette's button of the class and drags the rectangle; a
  // Connect dialog the drop opens is answered with the slot.
  ZoSimpleVek *draw(const char *cls, QPoint from, QPoint to, const char *slot = nullptr) {
    QTimer poll;
    bool asked = false;
    QString title;
    if (slot) whenDialog(&poll, &asked, [&](QWidget *d) { connectTo(d, slot, &title); });
    ZoSimpleVek *drawn = fromPalette(cls, from, to);
    if (slot) {
      EXPECT_TRUE(asked) << "no Connect dialog for " << cls;
      EXPECT_EQ(title, "Connect");
    }
    return drawn;
  }

  void choose(int position, UINT id) {
    QMenu *menu = open(position);
    QAction *a = item(menu, id);
    ASSERT_NE(a, nullptr) << id;
    ASSERT_TRUE(a->isEnabled()) << id;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    pf::processPendingMessages();
  }

  // Selects the vek alone with a click on its frame.
  void select(ZoSimpleVek *vek) {
    for (ZoSimpleVek *v : all()) v->deselect();
    DeskRoad::select(vek);
  }


  // Edit > Vek Properties on the selected vek, its Slot page, the slot's
  // row and Change Value, the editor answered, then Apply and the window
  // closed.
  void changeSlot(ZoSimpleVek *vek, const QString &slot, std::function<void(QWidget *)> edit) {
    select(vek);
    choose(1, 35314);
    ZOVekProperty *window = ZOVekProperty::pZOVekProp;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *tabs = window->Sheet()->findChild<QTabWidget *>();
    ASSERT_NE(tabs, nullptr);
    QTabBar *bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i)
      if (bar->tabText(i) == "Slot") QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    auto *list = qobject_cast<QTreeWidget *>(GetDlgItem(window, kSlotList));
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem *row = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(0) == slot) row = list->topLevelItem(i);
    ASSERT_NE(row, nullptr) << slot.toStdString();
    list->scrollToItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    QTimer poll;
    bool asked = false;
    whenDialog(&poll, &asked, [&](QWidget *d) {
      edit(d);
      QTest::mouseClick(qobject_cast<QPushButton *>(GetDlgItem(d, IDOK)), Qt::LeftButton);
    });
    QTest::mouseClick(qobject_cast<QPushButton *>(GetDlgItem(window, kChangeValue)), Qt::LeftButton);
    EXPECT_TRUE(asked) << "no editor for " << slot.toStdString();
    QTest::mouseClick(qobject_cast<QAbstractButton *>(GetDlgItem(window, ZOVekPropertySheet::ID_APPLY_NOW)),
                      Qt::LeftButton);
    pf::processPendingMessages();
    window->close();
    pf::processPendingMessages();
  }

  // The colours of the chart's lines and legend swatches inside the
  // rectangle: strong colours that cover more than a few pixels.
  int lines(QRect area) {
    pf::processPendingMessages();
    const QImage &image = pf::widgetOf(host.View())->backing();
    std::map<QRgb, int> seen;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.hsvSaturation() > 150 && c.value() > 100) ++seen[image.pixel(x, y)];
      }
    return int(std::count_if(seen.begin(), seen.end(), [](const auto &e) { return e.second >= 40; }));
  }

  // Dark pixels inside the rectangle of the desk window.
  int inked(QRect area) {
    pf::processPendingMessages();
    const QImage &image = pf::widgetOf(host.View())->backing();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (qGray(image.pixel(x, y)) < 100) ++n;
    return n;
  }
};

ZoDictionary *rowOf(ZoDictionary *d, unsigned row) {
  ZoDictionaryValue *r = d && row < d->length() ? d->at(row) : nullptr;
  return r && r->get_type() == ZO_DICTIONARY ? *static_cast<ZoDictionary **>(r->get_value()) : nullptr;
}

double numberAt(ZoDictionary *d, unsigned row, unsigned col) {
  ZoDictionary *r = rowOf(d, row);
  ZoDictionaryValue *c = r && col < r->length() ? r->at(col) : nullptr;
  return c && c->get_type() == ZO_NUMBER ? *static_cast<double *>(c->get_value()) : -1;
}

TEST_F(Tutorial, NumbersTypedIntoTableRowsAreDrawnByAChart) {
  // 1. The procedure vek that holds the other two.
  ZoSimpleVek *proc = draw("ZoProcedureVek", QPoint(10, 10), QPoint(960, 640));
  ASSERT_NE(proc, nullptr);
  ASSERT_STREQ(proc->get_class_name(), "ZoProcedureVek");

  // 2. Its program, typed on the Slot page: a slot data.
  changeSlot(proc, "program", [](QWidget *d) {
    auto *edit = qobject_cast<QLineEdit *>(GetDlgItem(d, kStringEdit));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "slot Dictionary data;");
  });
  ZoSlot *data = proc->get_model()->get_slot(N("data"));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->get_type(), ZO_DICTIONARY);

  // 3. and 4. The table and the chart inside it, both connected to data.
  ZoSimpleVek *table = draw("ZoTableVek", QPoint(30, 30), QPoint(760, 280), "data");
  ASSERT_NE(table, nullptr);
  ASSERT_STREQ(table->get_class_name(), "ZoTableVek");
  EXPECT_EQ(table->get_parent(), proc);
  EXPECT_EQ(table->get_datalink_parent(), proc);
  EXPECT_STREQ(table->get_slotname(), "data");
  ZoSimpleVek *chart = draw("ZoMChartVek", QPoint(30, 300), QPoint(560, 620), "data");
  ASSERT_NE(chart, nullptr);
  ASSERT_STREQ(chart->get_class_name(), "ZoMChartVek");
  EXPECT_EQ(chart->get_parent(), proc);
  EXPECT_EQ(chart->get_datalink_parent(), proc);
  EXPECT_STREQ(chart->get_slotname(), "data");

  // 5. The table is opened for typing: TableEdit true.
  changeSlot(table, "TableEdit", [](QWidget *d) {
    auto *yes = qobject_cast<QRadioButton *>(GetDlgItem(d, kTrue));
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton, {}, QPoint(6, 6));
  });
  EXPECT_TRUE(*static_cast<char *>(table->get_model()->get_value(N("TableEdit"))));
  for (ZoSimpleVek *v : all()) v->deselect();

  // 6. Operational mode, the main window active again.
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  QTest::keyClick(frame, Qt::Key_M, Qt::ControlModifier);
  pf::processPendingMessages();
  ASSERT_TRUE(desk()->IsRuntime());

  // 7. Numbers typed into the table row by row: a click on the row's first
  // cell, then a number and Enter for each, Enter moving right. After each
  // Enter the procedure's data holds the cell just typed. The chart takes a
  // table of numbers only, so a row is drawn, as a line of its own colour,
  // once its last cell is typed; until then the rows before it stay drawn.
  const QRect plot(root(chart) + QPoint(4, 4), QSize(520, 310));
  int before = inked(plot);
  EXPECT_EQ(lines(plot), 0) << "the empty data drawn as no line";
  auto *shown = static_cast<ZoDictionary **>(chart->get_model()->get_value(N("Dictionary")));
  ASSERT_NE(shown, nullptr);
  auto *typed = static_cast<ZoDictionary **>(proc->get_model()->get_value(N("data")));
  ASSERT_NE(typed, nullptr);
  const double rows[][3] = {{4, 7, 2}, {12.5, -3, 30}, {6, 250, 8}};
  for (unsigned r = 0; r < std::size(rows); ++r) {
    const QPoint first = root(table) + QPoint(207 + 50, 67 + 30 * int(r) + 15);
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseMove(widget, first);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, first);
    pf::processPendingMessages();
    for (unsigned c = 0; c < 3; ++c) {
      QTest::keyClicks(widget, QString::number(rows[r][c]));
      QTest::keyClick(widget, Qt::Key_Return);
      pf::processPendingMessages();
      ASSERT_NE(*typed, nullptr);
      EXPECT_EQ((*typed)->length(), r + 1) << r << "," << c;
      EXPECT_EQ(numberAt(*typed, r, c), rows[r][c]) << r << "," << c;
      ASSERT_NE(*shown, nullptr);
      // The first row is drawn as it grows; a later one once it is whole.
      const unsigned drawn = r == 0 || c == 2 ? r + 1 : r;
      ASSERT_EQ((*shown)->length(), drawn) << r << "," << c;
      if (r == 0) EXPECT_EQ(numberAt(*shown, 0, c), rows[0][c]) << c;
    }
    for (unsigned i = 0; i <= r; ++i) {
      ASSERT_NE(rowOf(*shown, i), nullptr) << i;
      EXPECT_EQ(rowOf(*shown, i)->length(), 3u) << i;
      for (unsigned c = 0; c < 3; ++c) EXPECT_EQ(numberAt(*shown, i, c), rows[i][c]) << i << "," << c;
    }
    const int now = inked(plot);
    EXPECT_NE(now, before) << "row " << r;
    before = now;
    EXPECT_EQ(lines(plot), int(r) + 1) << "row " << r;
  }
  EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();

  // 8. Back to design mode.
  QTest::keyClick(frame, Qt::Key_M, Qt::ControlModifier);
  pf::processPendingMessages();
  EXPECT_FALSE(desk()->IsRuntime());
}

}  // namespace
