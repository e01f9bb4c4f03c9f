// The dictionary value editor driven as a user drives it: the tree of typed
// entries, Insert through Add Data, Delete, Update with a moved index, the
// two label styles, and the refusals of invalid input.
#include "tests/dialogs/forms/forms_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {
using namespace zoforms_test;

void ok(QWidget *d) { click(d, IDOK); }

QTreeWidget *treeOf(QWidget *d) { return control<QTreeWidget>(d, 36136); }

// The labels of the items under an item, in order.
QStringList labels(QTreeWidgetItem *item) {
  QStringList out;
  // A null item gives an empty list. Only direct children are taken, so "deep" never shows up
  // among the root's labels.
  for (int i = 0; item && i < item->childCount(); ++i) out << item->child(i)->text(0);
  return out;
}

// Clicks the item, as a user picks it; its parents are opened first.
void pickItem(QWidget *d, QTreeWidgetItem *item) {
  QTreeWidget *tree = treeOf(d);
  // An item under a closed parent has no visible rectangle, and a click on its centre would miss
  // it.
  for (QTreeWidgetItem *p = item->parent(); p; p = p->parent()) p->setExpanded(true);
  // Scrolling comes before the rectangle is asked for, since visualItemRect answers in viewport
  // coordinates, which scrolling shifts. The click goes to the viewport for the same reason.
  tree->scrollToItem(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// A radio button takes a click on its mark.
void clickRadio(QWidget *d, int id) {
  auto *radio = control<QRadioButton>(d, id);
  // The middle of a radio button that is wider than its label can lie outside the part that takes
  // clicks, so the click goes near the left edge.
  QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
}

void typeInto(QWidget *d, int id, const QString &text) {
  auto *edit = control<QLineEdit>(d, id);
  edit->setFocus();
  edit->selectAll();
  // Typing replaces the selected text, but an empty string sends no keys at all, so clearing the
  // field takes a Delete. Text goes in key by key, so the dialog's checks run after each
  // character.
  if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
  else QTest::keyClicks(edit, text);
}

std::vector<std::string> keys(ZoDictionary *dictionary) {
  std::vector<std::string> out;
  for (unsigned i = 0; i < dictionary->length(); ++i) out.push_back(dictionary->at(i)->get_key());
  return out;
}

// "flag" true, "size" 2.5, "name" "abc", and "inner" holding "deep" "x".
struct Sample {
  ZoDictionary dictionary;
  Sample() {
    // The C++ type of the argument chooses the entry's type: char makes the boolean shown as
    // "true", double a number and char * a string. A plain 1 would be an int.
    dictionary.atPut(N("flag"), char(1));
    dictionary.atPut(N("size"), 2.5);
    dictionary.atPut(N("name"), N("abc"));
    // This local ends with the constructor, and inner() reads the entry later, so the dictionary
    // has to hold a copy of its own.
    ZoDictionary inner;
    inner.atPut(N("deep"), N("x"));
    dictionary.atPut(N("inner"), &inner);
  }
  // get_value returns the address of the stored value. The value of a dictionary entry is itself a
  // pointer, hence the double pointer.
  ZoDictionary *inner() { return *static_cast<ZoDictionary **>(dictionary.at("inner")->get_value()); }
};

// The steps are handed to whenModal first because DoModal blocks until the dialog closes. They
// have to end by closing it, or the test would hang. Results go out through captured locals and
// are checked afterwards.
TEST(DictionaryEditor, TheTreeShowsTheEntriesWithTheirTypesImages) {
  Sample s;
  ZOChangeDictionary editor(&s.dictionary, "table", nullptr);
  QStringList top, nested;
  std::vector<int> images;
  // Each flag starts as the opposite of what is expected, so steps that never ran can't pass.
  bool deleteOnRoot = true, indexOnRoot = true, insertOnRoot = false;
  whenModal([&](QWidget *d) {
    QTreeWidgetItem *root = treeOf(d)->topLevelItem(0);
    top = labels(root);
    top.prepend(root->text(0));
    nested = labels(root->child(3));
    images.push_back(ZOChangeDictionary::ImageOf(root));
    for (int i = 0; i < root->childCount(); ++i) images.push_back(ZOChangeDictionary::ImageOf(root->child(i)));
    deleteOnRoot = enabled(d, 36006);
    indexOnRoot = enabled(d, 36069);
    insertOnRoot = enabled(d, 36005);
    ok(d);
  });
  EXPECT_EQ(editor.DoModal(), IDOK);
  EXPECT_EQ(top, QStringList({"table", "flag", "size", "name", "inner"}));
  EXPECT_EQ(nested, QStringList({"deep"}));
  // The root comes first with 32, then the entries in order: flag 0, size 4, name 2, inner 8.
  EXPECT_EQ(images, (std::vector<int>{32, 0, 4, 2, 8}));
  EXPECT_FALSE(deleteOnRoot);
  EXPECT_FALSE(indexOnRoot);
  EXPECT_TRUE(insertOnRoot);
}

TEST(DictionaryEditor, TheDataStyleShowsValuesAndTheRootKeepsItsName) {
  Sample s;
  ZOChangeDictionary editor(&s.dictionary, "table", nullptr);
  QStringList byData, byKey;
  whenModal([&](QWidget *d) {
    QTreeWidgetItem *root = treeOf(d)->topLevelItem(0);
    // The root item is fetched once and used after both clicks, so a change of style must relabel
    // the items and not rebuild the tree.
    clickRadio(d, 36099);
    byData = labels(root);
    byData.prepend(root->text(0));
    clickRadio(d, 36100);
    byKey = labels(root);
    ok(d);
  });
  editor.DoModal();
  // A string is shown in quotes and a nested dictionary has no printable value. The root has no
  // value of its own and stays "table".
  EXPECT_EQ(byData, QStringList({"table", "true", "2.5", "\"abc\"", "Unprintable"}));
  EXPECT_EQ(byKey, QStringList({"flag", "size", "name", "inner"}));
}

TEST(DictionaryEditor, InsertPutsTheNewEntryWhereItsIndexSays) {
  struct Case {
    const char *index;
    std::vector<std::string> keys;
  } cases[] = {{"0", {"new_key", "flag", "size", "name", "inner"}}, {nullptr, {"flag", "size", "name", "inner", "new_key"}}};
  for (const Case &c : cases) {
    Sample s;
    ZOChangeDictionary editor(&s.dictionary, "table", nullptr);
    QString shownIndex;
    QStringList tree;
    whenModal([&](QWidget *d) {
      // The steps for Add Data are set up before Insert is clicked, since that click returns only
      // when the inner dialog has closed.
      whenModal([&](QWidget *add) {
        shownIndex = control<QLineEdit>(add, 36062)->text();
        // A null index leaves the offered 4 alone, which appends; "0" puts the entry before
        // "flag". The key stays at its default, "new_key".
        if (c.index) typeInto(add, 36062, c.index);
        typeInto(add, 36065, "typed");
        ok(add);
      });
      click(d, 36005);
      tree = labels(treeOf(d)->topLevelItem(0));
      ok(d);
    });
    EXPECT_EQ(editor.DoModal(), IDOK);
    EXPECT_EQ(shownIndex, "4");  // by default at the end
    EXPECT_EQ(keys(editor.GetDictionary()), c.keys);
    QStringList expected;
    // The tree has to show the same order as the dictionary, so both are held against one list of
    // keys.
    for (const std::string &k : c.keys) expected << QString::fromStdString(k);
    EXPECT_EQ(tree, expected);
    ZoDictionaryValue *made = editor.GetDictionary()->at("new_key");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_type(), ZO_STRING);
    EXPECT_STREQ(*static_cast<char **>(made->get_value()), "typed");
    EXPECT_EQ(s.dictionary.length(), 4u);  // the caller's dictionary is untouched
  }
}

// With four entries, five places are open to a new one, 0 to 4, so 5 is the first index refused.
TEST(DictionaryEditor, AddDataRefusesAnIndexPastTheEndAndAMissingKeyOrValue) {
  Sample s;
  ZOChangeDictionary editor(&s.dictionary, "table", nullptr);
  BoxCatcher range, noKey, noValue;
  QString indexAfter;
  whenModal([&](QWidget *d) {
    whenModal([&](QWidget *add) {
      // A message box blocks until it is answered, so the catcher is armed before the key or click
      // that raises it.
      range.arm();
      typeInto(add, 36062, "5");
      indexAfter = control<QLineEdit>(add, 36062)->text();
      typeInto(add, 36063, "");
      noKey.arm();
      // The refusal leaves Add Data open, and the later steps go on in the same dialog.
      ok(add);
      typeInto(add, 36063, "n");
      auto *type = control<QComboBox>(add, 36045);
      type->setFocus();
      QTest::keyClick(type, Qt::Key_Up);  // STRING -> BOOLEAN
      QTest::keyClick(type, Qt::Key_Down);
      QTest::keyClick(type, Qt::Key_Down);  // NUMBER
      // The number has a value field of its own, 36064, apart from the string's 36065, so the type
      // must be changed before this one is cleared.
      typeInto(add, 36064, "");
      noValue.arm();
      ok(add);
      // Add Data is cancelled after the refusals, so the dictionary still has its four entries.
      click(add, IDCANCEL);
    });
    click(d, 36005);
    ok(d);
  });
  editor.DoModal();
  EXPECT_EQ(range.text, "The index for this element must be between 0 and 4.");
  EXPECT_EQ(indexAfter, "4");
  EXPECT_EQ(noKey.text, "Please set the key.");
  EXPECT_EQ(noValue.text, "Please set the value.");
  EXPECT_EQ(editor.GetDictionary()->length(), 4u);
}

TEST(DictionaryEditor, UpdateWithAnIndexMovesTheEntryAndTakesTheNewValue) {
  Sample s;
  ZOChangeDictionary editor(&s.dictionary, "table", nullptr);
  bool updateAfterTyping = false;
  BoxCatcher range;
  whenModal([&](QWidget *d) {
    QTreeWidgetItem *root = treeOf(d)->topLevelItem(0);
    pickItem(d, root->child(2));  // "name"
    // The entry's type decides which value field is shown: 36072 for a string, 36071 for a number.
    EXPECT_TRUE(control(d, 36072)->isVisible());
    EXPECT_FALSE(control(d, 36071)->isVisible());
    range.arm();
    // A move adds no place, so the limit is 3 here, one less than for Insert.
    typeInto(d, 36069, "4");  // beyond the last place
    typeInto(d, 36069, "0");
    typeInto(d, 36072, "moved");
    // Read before the click, while the typed changes are still waiting to be applied.
    updateAfterTyping = enabled(d, 36009);
    click(d, 36009);
    ok(d);
  });
  EXPECT_EQ(editor.DoModal(), IDOK);
  EXPECT_EQ(range.text, "The index for this element must be between 0 and 3.");
  EXPECT_TRUE(updateAfterTyping);
  // "name" leaves place 2 and goes in at 0; the others close up and keep their order.
  EXPECT_EQ(keys(editor.GetDictionary()), (std::vector<std::string>{"name", "flag", "size", "inner"}));
  // The suffix in 0u picks the lookup by index, since a plain 0 could also stand for a null key.
  EXPECT_STREQ(*static_cast<char **>(editor.GetDictionary()->at(0u)->get_value()), "moved");
}

TEST(DictionaryEditor, ANestedEntryIsEditedInPlaceAndANumberNeedsADigit) {
  Sample s;
  ZOChangeDictionary editor(&s.dictionary, "table", nullptr);
  bool updateAfterSign = true;
  BoxCatcher notNumber;
  QString numberAfter;
  whenModal([&](QWidget *d) {
    QTreeWidgetItem *root = treeOf(d)->topLevelItem(0);
    pickItem(d, root->child(3)->child(0));  // "deep"
    typeInto(d, 36072, "changed");
    // The change is applied by Update before another item is picked.
    click(d, 36009);
    pickItem(d, root->child(1));  // "size"
    // A lone sign may be the start of a number, so no box comes up, but Update stays off until
    // there is a digit.
    typeInto(d, 36071, "-");
    updateAfterSign = enabled(d, 36009);
    notNumber.arm();
    // The keys go in without typeInto, which would select the sign and replace it; here the field
    // would become "-x". After the refusal it shows the entry's value, 2.5, and not the sign typed
    // before.
    QTest::keyClicks(control(d, 36071), "x");
    numberAfter = control<QLineEdit>(d, 36071)->text();
    ok(d);
  });
  EXPECT_EQ(editor.DoModal(), IDOK);
  ZoDictionary *inner = *static_cast<ZoDictionary **>(editor.GetDictionary()->at("inner")->get_value());
  EXPECT_STREQ(*static_cast<char **>(inner->at("deep")->get_value()), "changed");
  EXPECT_FALSE(updateAfterSign);
  EXPECT_EQ(notNumber.text, "Please enter a number.");
  EXPECT_EQ(numberAfter, "2.5");
  EXPECT_EQ(*static_cast<double *>(editor.GetDictionary()->at("size")->get_value()), 2.5);
  // The caller's nested dictionary still holds "x", so the editor's copy reaches down into the
  // inner dictionaries.
  EXPECT_STREQ(*static_cast<char **>(s.inner()->at("deep")->get_value()), "x");
}

TEST(DictionaryEditor, DeletingADictionaryEntryAsksAndTakesItsSubtree) {
  Sample s;
  ZOChangeDictionary editor(&s.dictionary, "table", nullptr);
  BoxCatcher asked;
  // After the dialog has closed these pointers are only compared as addresses; the items are not
  // read again.
  QTreeWidgetItem *selectedAfter = nullptr, *root = nullptr;
  QStringList left;
  whenModal([&](QWidget *d) {
    root = treeOf(d)->topLevelItem(0);
    pickItem(d, root->child(3));  // "inner"
    asked.arm();
    click(d, 36006);
    // Taken while the dialog is open: with "inner" gone, the selection falls back to its parent,
    // the root.
    selectedAfter = treeOf(d)->currentItem();
    left = labels(root);
    ok(d);
  });
  EXPECT_EQ(editor.DoModal(), IDOK);
  EXPECT_EQ(asked.text,
            "The selected element is being deleted. All the elements of the selected one are also deleted. "
            "Do you wish to delete the element?");
  EXPECT_EQ(selectedAfter, root);
  EXPECT_EQ(left, QStringList({"flag", "size", "name"}));
  EXPECT_EQ(keys(editor.GetDictionary()), (std::vector<std::string>{"flag", "size", "name"}));
}

TEST(DictionaryEditor, AnEmptyDictionaryTakesItsFirstEntryAndCancelKeepsNothing) {
  ZoDictionary empty;
  {
    ZOChangeDictionary editor(&empty, "list", nullptr);
    QString shownIndex;
    whenModal([&](QWidget *d) {
      EXPECT_EQ(treeOf(d)->topLevelItem(0)->childCount(), 0);
      whenModal([&](QWidget *add) {
        shownIndex = control<QLineEdit>(add, 36062)->text();
        // The defaults are enough for a first entry: the key is "new_key" and the untouched value
        // is not refused.
        ok(add);
      });
      click(d, 36005);
      click(d, IDCANCEL);
    });
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
    EXPECT_EQ(shownIndex, "0");
    // Cancel doesn't undo the change in the editor's own dictionary, so a caller must look at the
    // result of DoModal before using GetDictionary.
    EXPECT_EQ(keys(editor.GetDictionary()), std::vector<std::string>{"new_key"});
  }
  EXPECT_EQ(empty.length(), 0u);
}

}  // namespace
