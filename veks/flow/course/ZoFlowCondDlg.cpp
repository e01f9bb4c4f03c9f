/*
 * Lets the user edit one transition condition in modal dialogs that write straight into the
 * caller's ConditionControl. DoModalFlowCondDlg opens the main dialog, whose buttons open the
 * detail dialog for the tested slot and its terms, or the slot tree built from a vek file; the
 * tree in turn opens the search dialog. The main and the detail dialog take a deep copy of their
 * part of the record first and put it back unless accept has set done_. Nested dialogs hand their
 * choice back through public fields, read once exec has returned Accepted. One keyboard filter,
 * shared by the whole process, guards the item edits while a number slot is tested.
 */
#include "veks/flow/course/ZoFlowCondDlg.h"

#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekListWalk.h"
#include "kernel/services/ZoClassManager.h"
#include "platform/base/text.h"
#include "platform/qt/qtstring.h"
#include "veks/flow/course/ZoFlowServices.h"
#include "wrapper/NxTimer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <charconv>
#include <cstring>
#include <new>

using namespace zocourse;

namespace {

// Ids of message and list texts in the string table, handed to Text or info.
enum : int {
  kNoMemory = 40250,
  kIncompatible = 40251,
  kNotFound = 40252,
  kNone = 40253,
  kTooShort = 40266,
  kSelectFromList = 40267,
  kNoAlias = 40268,
  kInvalid = 40269,
  kSelectSlot = 40270,
};

// Null and "" count as the same here, so the checks in accept need no separate null test.
bool empty(const char *s) { return !s || !*s; }
// Null stays null, so a copied record still tells a missing string from an empty one.
char *copyOf(const char *s) { return s ? NewString(s) : nullptr; }

// The caption is the owner's window title, or an empty one without an owner. The button pressed is
// dropped, as these boxes only inform.
void info(QWidget *owner, const QString &text) { MessageBox(owner, text, owner ? owner->windowTitle() : QString(), true); }
void info(QWidget *owner, int id) { info(owner, Text(id)); }

// Copying and freeing run over the same lists of member pointers, so a string field added to a
// list is handled by both. The labels and file names of the record are in neither list: the
// dialogs read them but do not copy, free or restore them.
constexpr char *ConditionControl::*kDetailStrings[] = {&ConditionControl::test_vek, &ConditionControl::test_slot,
                                                       &ConditionControl::test_class};
// The other strings of offsets 0 to 155.
constexpr char *ConditionControl::*kDialogStrings[] = {
    &ConditionControl::prev_vek, &ConditionControl::prev_slot, &ConditionControl::prev_class,
    &ConditionControl::next_vek, &ConditionControl::next_slot, &ConditionControl::next_class,
    &ConditionControl::alias,    &ConditionControl::prog_vek,  &ConditionControl::prog_slot,
    &ConditionControl::prog_class};

// "always" to the terms.
void copyDetail(ConditionControl &to, const ConditionControl &from, bool copyTexts) {
  // With copyTexts each string of the target is its own copy; without it both records share the
  // pointers and only one of them may free them. The target's old pointers are overwritten, not
  // freed, so a record in use has to go through freeDetail first.
  to.always = from.always;
  to.test_type = from.test_type;
  to.test_number = from.test_number;
  for (auto f : kDetailStrings) to.*f = copyTexts ? copyOf(from.*f) : from.*f;
  for (int i = 0; i < 4; ++i) {
    // The assignment takes the numbers and flags but also the item pointer of the source. The next
    // line replaces that pointer with a copy; without it both records would free the same string.
    to.terms[i] = from.terms[i];
    to.terms[i].item = copyTexts ? copyOf(from.terms[i].item) : from.terms[i].item;
  }
}
// Counterpart of copyDetail for the strings alone. Types, flags and codes keep their values until
// the next copy overwrites them.
void freeDetail(ConditionControl &c) {
  for (auto f : kDetailStrings) FreeString(&(c.*f));
  for (ZoFlowTerm &t : c.terms) FreeString(&t.item);
}

// Offsets 0 to 155: everything up to the timer.
void copyDialog(ConditionControl &to, const ConditionControl &from, bool copyTexts) {
  // The detail part is included, so the copy kept by the main dialog also covers what the detail
  // dialog changes: Cancel in the main dialog takes back even a detail edit that was closed with
  // OK.
  copyDetail(to, from, copyTexts);
  to.kind = from.kind;
  to.prev_type = from.prev_type;
  to.prev_number = from.prev_number;
  to.next_type = from.next_type;
  to.next_number = from.next_number;
  to.language = from.language;
  to.prog_type = from.prog_type;
  to.prog_number = from.prog_number;
  to.reserved1 = from.reserved1;
  to.minutes = from.minutes;
  to.seconds = from.seconds;
  for (auto f : kDialogStrings) to.*f = copyTexts ? copyOf(from.*f) : from.*f;
}
// Frees exactly the strings that copyDialog copies, so the two have to be kept in step.
void freeDialog(ConditionControl &c) {
  freeDetail(c);
  for (auto f : kDialogStrings) FreeString(&(c.*f));
}

// 16 x 16 icons the library draws for its tree: a letter on a colour.
QIcon makeIcon(const QString &letter, QColor colour) {
  // A new pixmap has undefined content, so it is cleared before drawing. The square of 14 pixels
  // at 1,1 then leaves a transparent border of one pixel on each side.
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.fillRect(1, 1, 14, 14, colour);
  painter.setPen(Qt::white);
  QFont f = painter.font();
  f.setPixelSize(11);
  f.setBold(true);
  painter.setFont(f);
  painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
  return QIcon(p);
}

// The pictures are drawn anew on each call. An unknown name falls back to "DEFAULTI", which is in
// the table, so the recursion ends after one step; without that entry it would not end.
QIcon iconNamed(const std::string &name) {
  struct Entry {
    const char *name, *letter;
    QColor colour;
  };
  static const Entry table[] = {{"DICTICON", "D", QColor(120, 60, 160)}, {"BOOLICON", "B", QColor(30, 130, 60)},
                                {"NUMICON", "N", QColor(30, 80, 180)},   {"STRICON", "S", QColor(170, 90, 20)},
                                {"CMDICON", "C", QColor(170, 30, 30)},   {"OBJECTICON", "O", QColor(90, 90, 90)},
                                {"DEFAULTI", "V", QColor(60, 110, 140)}};
  for (const Entry &e : table)
    if (name == e.name) return makeIcon(e.letter, e.colour);
  return iconNamed("DEFAULTI");
}

std::string slotIcon(int type) {
  switch (type) {
    case ZO_DICTIONARY: return "DICTICON";
    case ZO_BOOLEAN: return "BOOLICON";
    case ZO_NUMBER: return "NUMICON";
    case ZO_STRING: return "STRICON";
    case ZO_COMMAND: return "CMDICON";
    case ZO_OBJECT: return "OBJECTICON";
    default: return "DEFAULTI";
  }
}

// The icon of a vek node by the external name of its class; none for a
// class without one.
std::string vekIcon(ZoSimpleVek *vek) {
  // The two classes named below stand for another vek, so the icon follows the class of that vek,
  // or is the default while there is none. The cast rests on the class name alone: a class added
  // to this test must be a ZoIconVek or derive from it.
  const char *cls = vek->get_class_name();
  if (std::strcmp(cls, "ZoIconVek") == 0 || std::strcmp(cls, "ZoDynamicLoadVek") == 0) {
    ZoSimpleVek *stands = static_cast<ZoIconVek *>(vek)->get_vek();
    if (!stands) return "DEFAULTI";
    cls = stands->get_class_name();
  } else if (std::strcmp(cls, "ZoAnchorVek") == 0) {
    return "DEFAULTI";
  }
  // An empty result is not an error: load then leaves the row without an icon.
  const char *external = ZoExternalName(cls);
  // The library carries the type icons and the default one; every class
  // shows the default picture.
  return external && *external ? "DEFAULTI" : "";
}

// The value of an object slot is the address of an object pointer, hence the double step. The name
// is empty for another type, a slot without a value, a null object or an object without a class
// name.
std::string objectClass(ZoSlot *slot) {
  if (slot->get_type() != ZO_OBJECT || !slot->get_value()) return {};
  ZoBasicObject *object = *static_cast<ZoBasicObject **>(slot->get_value());
  const char *name = object ? object->get_class_name() : nullptr;
  return name ? name : "";
}

bool hasDoubleByte(const std::string &s) {
  for (unsigned char c : s)
    if (pf::isLeadByte(c)) return true;
  return false;
}

// Reads the leading digits and ignores what follows, so "12abc" gives 12. Text that does not begin
// with a number, such as "" or " 5", and a number too large for an int give 0.
int readNumber(const std::string &s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() ? v : 0;
}

// Changes the letters A to Z only, whatever the locale. Search applies it to both the name and the
// wanted text, so the two are folded alike.
std::string lowered(std::string s) {
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

// A number outside the list takes the text of "type0" instead of a key of its own, which would
// give an empty name if the table lacks it.
std::string SlotTypeName(int type) {
  switch (type) {
    case ZO_DICTIONARY: case ZO_BOOLEAN: case ZO_NUMBER: case ZO_STRING: case ZO_COMMAND: case ZO_OBJECT:
      return pf::fromQString(Text("type" + std::to_string(type)));
    default: return pf::fromQString(Text("type0"));
  }
}

// Type 99 marks a node that is no slot and shows its bare name. A slot adds its type in brackets;
// for an object of one of the listed classes the class replaces the general type name, so a slot
// "rec" of class DBRECORD reads "rec[DBRECORD]".
std::string NodeLabel(const CVekNode &node) {
  if (node.type == 99) return node.name;
  static const char *const kinds[] = {"DBCOLLECTION", "DBRECORD", "DBISTRING", "DBINUMBER", "DBIBOOLEAN",
                                      "DBIBINARY",    "DBSTRING", "DBNUMBER",  "BINARY"};
  std::string type = SlotTypeName(node.type);
  if (node.type == ZO_OBJECT)
    for (const char *k : kinds)
      if (node.className == k) type = k;
  return node.name + "[" + type + "]";
}

// ---- the tree ----------------------------------------------------------------------------

bool CVekTree::Build(ZoSimpleVek *vek, CVekNode *parent) {
  // Walks the veks parent first. "number" goes up by one for each vek passed, also for one that
  // gets no node, so it gives the vek's place in the walk: if a vek has n, its slots carry n too
  // and its first child gets n + 1. The result is false only when a vek with a real view has no
  // model, which ends the whole walk; a null vek is simply skipped and not counted.
  if (!vek) return true;
  // An iconified vek takes a number, but gets no node, and its children are not walked.
  if (vek->isIconified()) {
    ++number;
    return true;
  }
  if (vek->get_real_view()) {
    if (std::strcmp(vek->get_class_name(), "ZoIconVek") == 0) {
      ZoSimpleVek *stands = static_cast<ZoIconVek *>(vek)->get_vek();
      // An icon vek whose own vek exists and is not iconified is treated the same way: counted,
      // then left out with its slots and children.
      if (stands && !stands->isIconified()) {
        ++number;
        return true;
      }
    }
    ZoSimpleModel *model = vek->get_model();
    if (!model) return false;
    CVekNode &node = nodes.emplace_back();
    node.name = vek->get_own_name() ? vek->get_own_name() : "";
    node.number = number;
    node.parent = parent;
    node.icon = vekIcon(vek);
    // This pointer and the parent pointers of the slots and children are kept while more nodes are
    // added. The container must therefore leave its elements in place when it grows; with a
    // std::vector they would dangle.
    CVekNode *self = &node;
    for (unsigned i = 0; i < model->get_slotsize(); ++i) {
      ZoSlot *slot = model->get_slot_at(i);
      if (!slot) continue;
      CVekNode &s = nodes.emplace_back();
      // The index in the model, not a count of the slots shown: empty places are skipped but keep
      // their index, so with place 1 empty the second row has slot 2.
      s.slot = int(i);
      s.name = slot->get_name() ? slot->get_name() : "";
      s.className = objectClass(slot);
      s.type = slot->get_type();
      s.number = number;
      s.parent = self;
      s.icon = slotIcon(s.type);
    }
    ++number;
    for (ZoVekNode *n = ZoVekListWalk::first(vek->get_children()); n; n = n->next)
      if (!Build(n->vek, self)) return false;
    return true;
  }
  ++number;
  // A vek with a horizon vek ends the branch here, so the veks below it take no numbers.
  if (vek->get_horizon_vek()) return true;
  // Children of a vek without a view of their own hang under the nearest
  // ancestor's node.
  for (ZoVekNode *n = ZoVekListWalk::first(vek->get_children()); n; n = n->next)
    if (!Build(n->vek, parent)) return false;
  return true;
}

// ---- Find ----------------------------------------------------------------------------------

CFindNodeDlg::CFindNodeDlg(QWidget *parent, const std::string &t, int d, bool c)
    : CourseDialog(4206, parent), text(t), direction(d), complete(c) {
  // The public fields start with the caller's last search and are written back only when the
  // search button is clicked. After Cancel they still hold the old values.
  auto *layout = new QGridLayout(this);
  layout->addWidget(MakeLabel(this, 0, ControlText(4206, 4284)), 0, 0);
  edit_ = MakeEdit(this, 4289);
  layout->addWidget(edit_, 0, 1);
  next_ = MakeButton(this, 4287, ControlText(4206, 4287));
  next_->setDefault(true);
  layout->addWidget(next_, 0, 2);
  QCheckBox *match = MakeCheck(this, 4290, ControlText(4206, 4290));
  layout->addWidget(match, 1, 0);
  QGroupBox *dir = MakeGroup(this, 4288, ControlText(4206, 4288));
  auto *d2 = new QHBoxLayout(dir);
  QRadioButton *up = MakeRadio(dir, 4285, ControlText(4206, 4285));
  QRadioButton *down = MakeRadio(dir, 4286, ControlText(4206, 4286));
  d2->addWidget(up);
  d2->addWidget(down);
  layout->addWidget(dir, 1, 1);
  QPushButton *cancel = MakeButton(this, 2, Text("cancel"));
  layout->addWidget(cancel, 1, 2);
  SetEditText(edit_, text.c_str());
  match->setChecked(complete);
  (direction ? down : up)->setChecked(true);
  // The text was set before the signal below is connected, so the first state of the button has to
  // be set by hand; from then on it follows the edit. An empty search text can therefore not be
  // confirmed.
  next_->setEnabled(!text.empty());
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString &t) { next_->setEnabled(!t.isEmpty()); });
  connect(next_, &QPushButton::clicked, this, [this, match, down] {
    text = EditText(edit_);
    complete = match->isChecked();
    // 1 searches down and 0 up, which is how Search reads it.
    direction = down->isChecked() ? 1 : 0;
    QDialog::accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  helpControls = {4289, 4290, 4288, 4285, 4286, 4287};
}

// ---- Slot Selection ---------------------------------------------------------------------------

ZoFlowCondTreeDlg::ZoFlowCondTreeDlg(QWidget *parent, const char *file, int restrict, int requiredType,
                                     const char *requiredClass)
    : CourseDialog(4205, parent), file_(file ? file : ""), restrict_(restrict), requiredType_(requiredType),
      requiredClass_(requiredClass ? requiredClass : ""), hasRequiredClass_(requiredClass && *requiredClass) {
  // Builds the controls only; the file is read in Run. A null file name becomes an empty one,
  // which load refuses, and a null or empty class both count as no required class.
  auto *layout = new QVBoxLayout(this);
  auto *top = new QHBoxLayout;
  top->addWidget(MakeLabel(this, 4314, ControlText(4205, 4314)));
  path_ = MakeEdit(this, 4279, true);
  top->addWidget(path_);
  layout->addLayout(top);
  tree_ = new QTreeWidget(this);
  SetId(tree_, 4278);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setIconSize(QSize(16, 16));
  layout->addWidget(tree_);
  auto *buttons = new QHBoxLayout;
  QPushButton *findButton = MakeButton(this, 4280, ControlText(4205, 4280));
  QPushButton *ok = MakeButton(this, 1, Text("ok"));
  QPushButton *cancel = MakeButton(this, 2, Text("cancel"));
  ok->setDefault(true);
  buttons->addWidget(findButton);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &ZoFlowCondTreeDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(findButton, &QPushButton::clicked, this, &ZoFlowCondTreeDlg::find);
  helpControls = {4278, 1, 2, 4280, 4314, 4279};
  resize(360, 420);
}

ZoFlowCondTreeDlg::~ZoFlowCondTreeDlg() { tree.Clear(); }

// False without a file name, when no vek could be loaded, when Build failed or when memory ran
// out. Only the last of these is reported from here.
bool ZoFlowCondTreeDlg::load() {
  tree.Clear();
  if (file_.empty()) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  char resolved[300] = {};
  bool built = false;
  bool memory = false;
  ZoSimpleVek *root = LoadVek(file_.c_str(), resolved, sizeof resolved);
  if (root) {
    // The exception is caught here so that the loaded root is still destroyed and the wait cursor
    // taken back. The message waits until after that, so the box appears under the normal cursor.
    try {
      built = tree.Build(root, nullptr);
    } catch (const std::bad_alloc &) {
      memory = true;
    }
    // The tree keeps what it shows; the loaded composition is not kept.
    root->destroy();
  }
  QApplication::restoreOverrideCursor();
  if (memory) info(this, kNoMemory);
  if (!built || memory) {
    // A tree that was built halfway is dropped, so nothing can search or choose in it.
    tree.Clear();
    return false;
  }
  // A resolved path that differs from the given name in letter case only is not shown; the user
  // then sees the name as it was given.
  SetEditText(path_, QString::fromStdString(resolved).compare(QString::fromStdString(file_), Qt::CaseInsensitive) != 0
                         ? resolved
                         : file_.c_str());
  tree_->clear();
  for (CVekNode &n : tree.nodes) {
    // Build adds a parent before its slots and children, so the parent's item already exists when
    // a row needs it. Nodes without a parent become top rows.
    auto *item = n.parent && n.parent->item ? new QTreeWidgetItem(n.parent->item) : new QTreeWidgetItem(tree_);
    item->setText(0, pf::toQString(NodeLabel(n)));
    if (!n.icon.empty()) item->setIcon(0, iconNamed(n.icon));
    // The row carries the address of its node, which accept reads back. The nodes must stay alive
    // and in place as long as the rows can be used.
    item->setData(0, Qt::UserRole, QVariant::fromValue<void *>(&n));
    n.item = item;
  }
  if (tree_->topLevelItemCount() > 0) tree_->topLevelItem(0)->setExpanded(true);
  return true;
}

// -1 is neither Accepted nor Rejected, so a tree that could not be loaded stays distinct from
// Cancel. Callers test for Accepted and treat both alike.
int ZoFlowCondTreeDlg::Run() {
  if (!load()) return -1;
  return exec();
}

void ZoFlowCondTreeDlg::accept() {
  // The current row can be unselected, so both are tested. OK without a selected row closes the
  // dialog like Cancel.
  QTreeWidgetItem *item = tree_->currentItem();
  if (!item || !item->isSelected()) {
    reject();
    return;
  }
  auto *node = static_cast<CVekNode *>(item->data(0, Qt::UserRole).value<void *>());
  // A vek row cannot be chosen; the dialog stays open for another try.
  if (node->type == 99) {
    info(this, kSelectSlot);
    return;
  }
  // The required type is that of the slot at the other end of a transfer: if the next slot is a
  // number, the previous one must be a number too. 0, nothing chosen there yet, and ZO_COMMAND
  // make no such demand, and then only restrict_ counts.
  if (requiredType_ != 0 && requiredType_ != ZO_COMMAND) {
    if (node->type != requiredType_) {
      info(this, kIncompatible);
      return;
    }
    // For objects the type alone is not enough: the class names must be equal as well, letter case
    // included.
    if (requiredType_ == ZO_OBJECT) {
      if (!hasRequiredClass_) {
        reject();
        return;
      }
      if (node->className != requiredClass_) {
        info(this, kIncompatible);
        return;
      }
    }
  } else if (restrict_ == 1 && node->type != ZO_BOOLEAN && node->type != ZO_NUMBER && node->type != ZO_STRING &&
             node->type != ZO_COMMAND) {
    // restrict_ is 1 when a slot to be tested is chosen. The four types let through are those for
    // which the detail dialog has comparisons.
    info(this, kIncompatible);
    return;
  }
  // Set only once the checks have passed; callers look at it together with the result before they
  // read the fields below.
  chosen = true;
  vekName = node->parent ? node->parent->name : "";
  slotName = node->name;
  className = node->className;
  type = node->type;
  // The place of the owning vek in Build's walk, not the index of the slot.
  number = node->number;
  QDialog::accept();
}

// F3 repeats the last search without opening the search dialog. While no text has been searched
// for, Search returns at once.
void ZoFlowCondTreeDlg::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F3) {
    Search();
    return;
  }
  CourseDialog::keyPressEvent(e);
}

void ZoFlowCondTreeDlg::find() {
  CFindNodeDlg dialog(this, findText_, findDirection_, findComplete_);
  // The value returned here is handed back after exec, so each dialog leaves the timer stop as it
  // found it, also when several are open inside each other.
  const char timers = NxSetTimerStop(1);
  const int result = dialog.exec();
  NxSetTimerStop(timers);
  if (result != QDialog::Accepted) return;
  // Kept in this dialog for F3 and as the start values of the next search; a cancelled search
  // leaves them alone.
  findText_ = dialog.text;
  findDirection_ = dialog.direction;
  findComplete_ = dialog.complete;
  Search();
}

void ZoFlowCondTreeDlg::Search() {
  if (findText_.empty() || tree.nodes.empty()) return;
  // The search follows the order of Build, so it also reaches rows in branches that are closed.
  std::vector<CVekNode *> order;
  for (CVekNode &n : tree.nodes) order.push_back(&n);
  const int count = int(order.size());
  int selected = -1;
  if (QTreeWidgetItem *item = tree_->currentItem(); item && item->isSelected())
    for (int i = 0; i < count; ++i)
      if (order[i]->item == item) selected = i;
  // The complete match compares the whole name with its letter case. The other one looks for the
  // text anywhere in the name and ignores the case of A to Z. Nodes without a name are passed
  // over.
  auto matches = [this](const CVekNode *n) {
    if (n->name.empty()) return false;
    if (findComplete_) return n->name == findText_;
    return lowered(n->name).find(lowered(findText_)) != std::string::npos;
  };
  // Down: after the selected one to the end, then from the first up to
  // and including it; Up the other way round.
  for (int k = 1; k <= count; ++k) {
    // With five nodes and node 3 selected, Down tries 4, 0, 1, 2, 3 and Up tries 2, 1, 0, 4, 3.
    // Without a selection Down starts at the first node and Up at the last. The selected node
    // comes last, so when it is the sole match it is found again instead of the message appearing.
    int i;
    if (findDirection_) {
      i = selected < 0 ? k - 1 : (selected + k) % count;
    } else {
      // The remainder of a negative number is negative or zero in C++, so count is added before
      // the second remainder: (3 - 4) % 5 is -1, which becomes 4.
      i = selected < 0 ? count - k : ((selected - k) % count + count) % count;
    }
    if (matches(order[i])) {
      tree_->setCurrentItem(order[i]->item);
      order[i]->item->setSelected(true);
      tree_->scrollToItem(order[i]->item);
      return;
    }
  }
  info(this, "\"" + pf::toQString(findText_) + "\" " + Text(kNotFound));
}

// ---- the keyboard filter ----------------------------------------------------------------------

namespace {
// The one filter of the process; null while none is installed.
ZoNumberKeyFilter *activeFilter = nullptr;
}

void ZoNumberKeyFilter::Install(ZoSetConSpecDlg *, QLineEdit *const items[4]) {
  // A filter already in place stays with the edits it was given, so the dialog can call this on
  // each focus change or keystroke. Another set of edits needs Remove first.
  if (activeFilter) return;
  activeFilter = new ZoNumberKeyFilter;
  for (int i = 0; i < 4; ++i) activeFilter->items_[i] = items[i];
  // Installed on the application, the filter sees the events of every window, so eventFilter has
  // to narrow them down itself.
  qApp->installEventFilter(activeFilter);
}

void ZoNumberKeyFilter::Remove() {
  // Does nothing without a filter, so accept, reject and the destructor can each call it. The
  // filter holds bare pointers to the edits and must be gone before the dialog that owns them.
  if (!activeFilter) return;
  qApp->removeEventFilter(activeFilter);
  delete activeFilter;
  activeFilter = nullptr;
}

bool ZoNumberKeyFilter::Active() { return activeFilter != nullptr; }

bool ZoNumberKeyFilter::eventFilter(QObject *o, QEvent *e) {
  // A result of true swallows the key, false lets it through to the edit.
  if (e->type() != QEvent::KeyPress) return false;
  QWidget *focus = QApplication::focusWidget();
  QLineEdit *edit = nullptr;
  for (QLineEdit *i : items_)
    if (i && i == focus) edit = i;
  // Only a key sent to the item edit that has the focus is judged; keys for other controls and
  // windows pass untouched.
  if (!edit || o != edit) return false;
  auto *key = static_cast<QKeyEvent *>(e);
  const Qt::KeyboardModifiers mods = key->modifiers();
  const bool keypad = mods & Qt::KeypadModifier;
  const bool shift = mods & Qt::ShiftModifier;
  const bool alt = mods & Qt::AltModifier;
  const int k = key->key();
  const QString text = edit->text();
  // The place where the typed character will land: typing replaces a selection, so its start
  // counts rather than the cursor.
  const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return shift && !keypad;
  // A minus is accepted at the very start only. With the cursor behind "12" start is 2 and the key
  // is swallowed.
  if (k == Qt::Key_Minus && (keypad || !shift)) return start != 0;
  // A point needs a character other than a minus before it, and there may be no other point in the
  // text: it is refused in "" and behind "-", accepted behind "3" and refused behind "1.5". The
  // test for start 0 comes first because the next one reads the character before it.
  if (k == Qt::Key_Period && (keypad || !shift)) {
    if (start == 0) return true;
    if (text.at(start - 1) == '-') return true;
    return text.contains('.');
  }
  // The keys that edit, move or leave the field pass. What is neither listed here nor handled
  // above is swallowed, apart from Alt+A and Alt+W.
  switch (k) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Execute:
    case Qt::Key_Cancel: case Qt::Key_Backspace: case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Escape:
    case Qt::Key_Left: case Qt::Key_Up: case Qt::Key_Right: case Qt::Key_Down:
    case Qt::Key_Insert: case Qt::Key_Delete:
      return false;
    default: break;
  }
  if (alt && (k == Qt::Key_A || k == Qt::Key_W)) return false;
  return true;
}

// ---- Transition Condition Detail ----------------------------------------------------------------

ZoSetConSpecDlg::ZoSetConSpecDlg(ConditionControl *control, QWidget *parent)
    : CourseDialog(4204, parent), record_(control) {
  // Taken before any handler is connected, as the handlers below write into the record at once.
  // The copy owns its strings.
  copyDetail(saved_, *record_, true);
  auto *layout = new QVBoxLayout(this);
  QGroupBox *tested = MakeGroup(this, 4299, ControlText(4204, 4299));
  auto *t = new QGridLayout(tested);
  t->addWidget(MakeLabel(tested, 4324, ControlText(4204, 4324)), 0, 0);
  vek_ = MakeEdit(tested, 4261, true);
  t->addWidget(vek_, 0, 1);
  t->addWidget(MakeLabel(tested, 4325, ControlText(4204, 4325)), 1, 0);
  slot_ = MakeEdit(tested, 4262, true);
  t->addWidget(slot_, 1, 1);
  t->addWidget(MakeLabel(tested, 4326, ControlText(4204, 4326)), 2, 0);
  typeName_ = MakeEdit(tested, 4263, true);
  t->addWidget(typeName_, 2, 1);
  QPushButton *list = MakeButton(tested, 4266, ControlText(4204, 4266));
  t->addWidget(list, 0, 2);
  layout->addWidget(tested);
  QGroupBox *cond = MakeGroup(this, 4300, ControlText(4204, 4300));
  auto *c = new QHBoxLayout(cond);
  always_ = MakeRadio(cond, 4264, ControlText(4204, 4264));
  onCondition_ = MakeRadio(cond, 4265, ControlText(4204, 4265));
  c->addWidget(always_);
  c->addWidget(onCondition_);
  layout->addWidget(cond);
  // The index ties a row of controls to the term of the same number in the record. Terms 0 and 1
  // form the first group, 2 and 3 the second.
  auto row = [this](QGroupBox *g, QGridLayout *l, int r, int index, int testLabel, int listId, int itemLabel, int itemId) {
    l->addWidget(MakeLabel(g, testLabel, ControlText(4204, testLabel)), r, 0);
    lists_[index] = MakeList(g, listId);
    l->addWidget(lists_[index], r, 1);
    l->addWidget(MakeLabel(g, itemLabel, ControlText(4204, itemLabel)), r, 2);
    items_[index] = MakeEdit(g, itemId);
    l->addWidget(items_[index], r, 3);
  };
  QGroupBox *one = MakeGroup(this, 4301, ControlText(4204, 4301));
  auto *o = new QGridLayout(one);
  o->addWidget(MakeLabel(one, 4303, ControlText(4204, 4303)), 0, 0, 1, 4);
  row(one, o, 1, 0, 4327, 4267, 4328, 4271);
  and1_ = MakeCheck(one, 4272, ControlText(4204, 4272));
  o->addWidget(and1_, 2, 0);
  row(one, o, 3, 1, 4329, 4268, 4330, 4273);
  layout->addWidget(one);
  or_ = MakeCheck(this, 4274, ControlText(4204, 4274));
  layout->addWidget(or_);
  QGroupBox *two = MakeGroup(this, 4302, ControlText(4204, 4302));
  auto *w = new QGridLayout(two);
  w->addWidget(MakeLabel(two, 4304, ControlText(4204, 4304)), 0, 0, 1, 4);
  row(two, w, 1, 2, 4331, 4269, 4332, 4275);
  and2_ = MakeCheck(two, 4276, ControlText(4204, 4276));
  w->addWidget(and2_, 2, 0);
  row(two, w, 3, 3, 4333, 4270, 4334, 4277);
  layout->addWidget(two);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton *ok = MakeButton(this, 1, Text("ok"));
  QPushButton *cancel = MakeButton(this, 2, Text("cancel"));
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &ZoSetConSpecDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &ZoSetConSpecDlg::reject);
  connect(list, &QPushButton::clicked, this, &ZoSetConSpecDlg::chooseSlot);
  helpControls = {4299, 4324, 4261, 4325, 4262, 4326, 4263, 4266, 4300, 4264, 4265, 4301, 4303, 4327, 4267, 4328,
                  4271, 4272, 4329, 4268, 4330, 4273, 4274, 4302, 4304, 4331, 4269, 4332, 4275, 4276, 4333, 4270,
                  4334, 4277, 1, 2};

  // Opening.
  fillLists(true);
  for (int i = 0; i < 4; ++i) {
    SetEditText(items_[i], record_->terms[i].item);
    items_[i]->installEventFilter(this);
    // Covers the case where the edit already has the focus when the user types, so that no FocusIn
    // arrives to install the filter.
    connect(items_[i], &QLineEdit::textEdited, this, [this] {
      if (numberSlot()) ZoNumberKeyFilter::Install(this, items_);
    });
    // Qt sends activated for a choice of the user only, so refilling a list in fillLists does not
    // touch the terms.
    connect(lists_[i], &QComboBox::activated, this, [this, i](int entry) {
      int code = 0;
      // The type is read at the moment of the choice, since another slot may have been picked
      // after the dialog opened. The code is the first one of the type plus the list position, so
      // the order of the FLOWOP values and of the texts in fillLists must agree.
      switch (record_->test_type) {
        case ZO_BOOLEAN: code = entry == 1 ? FLOWOP_FALSE : FLOWOP_TRUE; break;
        case ZO_NUMBER: code = FLOWOP_EQ + entry; break;
        case ZO_STRING: code = FLOWOP_COMPLETE + entry; break;
        case ZO_COMMAND: code = FLOWOP_RUNTIME; break;
        default: code = 0;
      }
      record_->terms[i].op = code;
    });
  }
  // The boxes have to be set before applyRows runs, because it reads them to decide which rows are
  // open.
  and1_->setChecked(record_->terms[1].and_prev == 1);
  or_->setChecked(record_->terms[2].or_prev == 1);
  and2_->setChecked(record_->terms[3].and_prev == 1);
  SetEditText(vek_, record_->test_vek);
  SetEditText(slot_, record_->test_slot);
  if (record_->test_type) typeName_->setText(pf::toQString(SlotTypeName(record_->test_type)));
  if (record_->always) {
    always_->setChecked(true);
    disableAll();
  } else {
    onCondition_->setChecked(true);
    applyRows();
    // Without a tested slot the list is disabled and could not take the focus.
    if (record_->test_type) lists_[0]->setFocus(Qt::OtherFocusReason);
  }
  connect(and1_, &QCheckBox::clicked, this, [this](bool on) {
    // Focus moves to the row that was just opened, or back to the first one when the box is
    // cleared.
    record_->terms[1].and_prev = on ? 1 : 0;
    applyRows();
    lists_[on ? 1 : 0]->setFocus(Qt::OtherFocusReason);
  });
  connect(or_, &QCheckBox::clicked, this, [this](bool on) {
    // Both terms of the second group carry the flag, whereas the opening of the dialog reads it
    // from term 2 alone; they have to be set together.
    record_->terms[2].or_prev = on ? 1 : 0;
    record_->terms[3].or_prev = on ? 1 : 0;
    applyRows();
    lists_[on ? 2 : 0]->setFocus(Qt::OtherFocusReason);
  });
  connect(and2_, &QCheckBox::clicked, this, [this](bool on) {
    record_->terms[3].and_prev = on ? 1 : 0;
    applyRows();
    lists_[on ? 3 : 2]->setFocus(Qt::OtherFocusReason);
  });
  connect(always_, &QRadioButton::clicked, this, [this] {
    // The terms are kept, so switching back to the condition brings the former rows up again.
    record_->always = 1;
    disableAll();
  });
  connect(onCondition_, &QRadioButton::clicked, this, [this] {
    record_->always = 0;
    if (record_->test_type) {
      applyRows();
      lists_[0]->setFocus(Qt::OtherFocusReason);
    }
  });
}

ZoSetConSpecDlg::~ZoSetConSpecDlg() {
  // The order matters: the filter goes while its edits still exist, and restore copies from saved_
  // before that is freed. After accept or reject restore does nothing; a dialog destroyed without
  // either still gives the record its old state.
  ZoNumberKeyFilter::Remove();
  restore();
  freeDetail(saved_);
}

// Back to what the record held when the dialog opened.
void ZoSetConSpecDlg::restore() {
  if (done_) return;
  // The record's strings are freed first because copyDetail overwrites the pointers. It gets
  // copies of its own again, so saved_ stays the owner of its strings.
  freeDetail(*record_);
  copyDetail(*record_, saved_, true);
  done_ = true;
}

bool ZoSetConSpecDlg::numberSlot() const { return record_->test_type == ZO_NUMBER; }

bool ZoSetConSpecDlg::eventFilter(QObject *o, QEvent *e) {
  // Any use of an item edit of a number slot arms the keyboard filter.
  if (e->type() == QEvent::FocusIn && numberSlot())
    for (QLineEdit *i : items_)
      if (o == i) ZoNumberKeyFilter::Install(this, items_);
  return CourseDialog::eventFilter(o, e);
}

void ZoSetConSpecDlg::fillLists(bool fromTerms) {
  // With fromTerms the stored codes choose the entries, and a code that does not fit the type
  // selects the first one: FLOWOP_EQ + 2 gives entry 2 for a number slot and entry 0 for a string
  // slot. Without it each list starts at its first entry.
  const int type = record_->test_type;
  for (int i = 0; i < 4; ++i) {
    QComboBox *l = lists_[i];
    l->clear();
    const int op = fromTerms ? record_->terms[i].op : 0;
    int selected = 0;
    switch (type) {
      case ZO_BOOLEAN:
        // A boolean or command slot uses one term, so the other three lists show just the text for
        // none.
        if (i == 0) {
          l->addItem(Text(40263));
          l->addItem(Text(40264));
          selected = op == FLOWOP_FALSE ? 1 : 0;
        } else {
          l->addItem(Text(kNone));
        }
        break;
      case ZO_NUMBER:
        for (int id = 40257; id <= 40262; ++id) l->addItem(Text(id));
        selected = op >= FLOWOP_EQ && op <= FLOWOP_NE ? op - FLOWOP_EQ : 0;
        break;
      case ZO_STRING:
        for (int id = 40254; id <= 40256; ++id) l->addItem(Text(id));
        selected = op >= FLOWOP_COMPLETE && op <= FLOWOP_NOMATCH ? op - FLOWOP_COMPLETE : 0;
        break;
      case ZO_COMMAND: l->addItem(Text(i == 0 ? 40265 : kNone)); break;
      default: l->addItem(Text(kNone));
    }
    l->setCurrentIndex(selected);
  }
}

void ZoSetConSpecDlg::disableAll() {
  for (int i = 0; i < 4; ++i) {
    lists_[i]->setEnabled(false);
    items_[i]->setEnabled(false);
  }
  and1_->setEnabled(false);
  or_->setEnabled(false);
  and2_->setEnabled(false);
}

void ZoSetConSpecDlg::applyRows() {
  // Everything is closed first and then opened as needed, so no row stays open from an earlier
  // type or box.
  disableAll();
  const int type = record_->test_type;
  if (!type || record_->always) return;
  // For these types the first list alone says it all; there is no text to compare with and nothing
  // to combine.
  if (type == ZO_BOOLEAN || type == ZO_COMMAND) {
    lists_[0]->setEnabled(true);
    return;
  }
  // The fourth row needs both boxes, as it belongs to the second group. With "and1" off and "or"
  // and "and2" on, rows 0, 2 and 3 are open. accept uses the same rule to decide which texts it
  // checks.
  const bool rows[4] = {true, and1_->isChecked(), or_->isChecked(), or_->isChecked() && and2_->isChecked()};
  for (int i = 0; i < 4; ++i) {
    lists_[i]->setEnabled(rows[i]);
    items_[i]->setEnabled(rows[i]);
  }
  and1_->setEnabled(true);
  or_->setEnabled(true);
  and2_->setEnabled(or_->isChecked());
}

void ZoSetConSpecDlg::chooseSlot() {
  ZoFlowCondTreeDlg chooser(this, record_->prev_file, 1, 0, nullptr);
  const char timers = NxSetTimerStop(1);
  const int result = chooser.Run();
  NxSetTimerStop(timers);
  if (result != QDialog::Accepted || !chooser.chosen) return;
  // Asked before test_type changes, because the old type decides at the end whether a filter has
  // to be removed.
  const bool wasNumber = numberSlot();
  Replace(&record_->test_vek, chooser.vekName);
  Replace(&record_->test_slot, chooser.slotName);
  SetEditText(vek_, record_->test_vek);
  SetEditText(slot_, record_->test_slot);
  record_->test_number = chooser.number;
  for (int i = 0; i < 4; ++i) {
    // Texts, codes and links belonged to the old slot and may not suit the new type, so the terms
    // start afresh.
    FreeString(&record_->terms[i].item);
    items_[i]->clear();
  }
  // The chooser was opened with restrict 1 and lets no object slot through, so there is no class
  // to keep.
  FreeString(&record_->test_class);
  record_->test_type = chooser.type;
  typeName_->setText(pf::toQString(SlotTypeName(chooser.type)));
  // setChecked does not send clicked, so the handlers do not run and the flags in the record are
  // cleared by the loop below.
  and1_->setChecked(false);
  or_->setChecked(false);
  and2_->setChecked(false);
  for (ZoFlowTerm &t : record_->terms) {
    t.op = 0;
    t.and_prev = t.or_prev = 0;
  }
  // Must follow the change of test_type, which decides the entries.
  fillLists(false);
  if (record_->always) {
    disableAll();
  } else {
    applyRows();
    lists_[0]->setFocus(Qt::OtherFocusReason);
  }
  // If the new slot is a number too, the filter comes back with the next focus on an item edit.
  if (wasNumber) ZoNumberKeyFilter::Remove();
}

void ZoSetConSpecDlg::accept() {
  // A slot has to be chosen even when the condition is set to "always".
  if (!record_->test_type) {
    info(this, kSelectFromList);
    return;
  }
  // Removed before the checks; if one of them keeps the dialog open, focus or typing in an item
  // edit installs the filter again.
  if (numberSlot()) ZoNumberKeyFilter::Remove();
  const int type = record_->test_type;
  if (!record_->always && (type == ZO_NUMBER || type == ZO_STRING)) {
    const bool rows[4] = {true, and1_->isChecked(), or_->isChecked(), or_->isChecked() && and2_->isChecked()};
    for (int i = 0; i < 4; ++i) {
      // Closed rows may be empty, as they take no part in the condition.
      if (!rows[i]) continue;
      const std::string item = EditText(items_[i]);
      if (item.empty() || (type == ZO_NUMBER && hasDoubleByte(item))) {
        info(this, kInvalid);
        return;
      }
    }
  }
  // All four terms are written, closed rows included; the and_prev and or_prev flags tell which of
  // them count. A list without a current entry (-1) is taken as its first.
  for (int i = 0; i < 4; ++i) {
    const int entry = lists_[i]->currentIndex() < 0 ? 0 : lists_[i]->currentIndex();
    int code = 0;
    switch (type) {
      case ZO_BOOLEAN: code = entry == 1 ? FLOWOP_FALSE : FLOWOP_TRUE; break;
      case ZO_NUMBER: code = FLOWOP_EQ + entry; break;
      case ZO_STRING: code = FLOWOP_COMPLETE + entry; break;
      case ZO_COMMAND: code = FLOWOP_RUNTIME; break;
      default: code = 0;
    }
    record_->terms[i].op = code;
    Replace(&record_->terms[i].item, EditText(items_[i]));
  }
  // Set before the dialog ends, so that the destructor keeps the new values.
  done_ = true;
  QDialog::accept();
}

// Escape and the close button of the window also end here, so they undo the changes just as Cancel
// does.
void ZoSetConSpecDlg::reject() {
  ZoNumberKeyFilter::Remove();
  restore();
  QDialog::reject();
}

// ---- Transition Condition -------------------------------------------------------------------------

namespace {
// Ids of the controls that the main dialog looks up again after it has built them.
enum : int {
  kSlotValue = 4243,
  kProgram = 4245,
  kTimer = 4246,
  kDetail = 4249,
  kProgVek = 4293,
  kProgSlot = 4294,
  kProgList = 4257,
  kAlias = 4258,
  kBasic = 4259,
  kC = 4260,
  kMinutes = 4247,
  kSeconds = 4248,
  kMinuteSpin = 4255,
  kSecondSpin = 4256,
};
}

ZoFlowCondDlg::ZoFlowCondDlg(ConditionControl *control, QWidget *parent) : CourseDialog(4203, parent), record_(control) {
  // Taken before any control can change the record, and wide enough to cover the detail dialog,
  // which works on the same record.
  copyDialog(saved_, *record_, true);
  auto *layout = new QVBoxLayout(this);
  auto *labels = new QGridLayout;
  labels->addWidget(MakeLabel(this, 4312, ControlText(4203, 4312)), 0, 0);
  QLineEdit *prevLabel = MakeEdit(this, 4240, true);
  labels->addWidget(prevLabel, 0, 1);
  labels->addWidget(MakeLabel(this, 4313, ControlText(4203, 4313)), 1, 0);
  QLineEdit *nextLabel = MakeEdit(this, 4241, true);
  labels->addWidget(nextLabel, 1, 1);
  layout->addLayout(labels);

  QGroupBox *criteria = MakeGroup(this, 4295, ControlText(4203, 4295));
  auto *c = new QGridLayout(criteria);
  QRadioButton *slotValue = MakeRadio(criteria, kSlotValue, ControlText(4203, kSlotValue));
  QRadioButton *program = MakeRadio(criteria, kProgram, ControlText(4203, kProgram));
  QRadioButton *timer = MakeRadio(criteria, kTimer, ControlText(4203, kTimer));
  QPushButton *detail = MakeButton(criteria, kDetail, ControlText(4203, kDetail));
  c->addWidget(slotValue, 0, 0);
  c->addWidget(detail, 0, 1);
  auto *frame1 = new QFrame(criteria);
  SetId(frame1, 4297);
  frame1->setFrameShape(QFrame::Box);
  auto *p = new QGridLayout(frame1);
  p->addWidget(MakeLabel(frame1, 4315, ControlText(4203, 4315)), 0, 0);
  p->addWidget(MakeEdit(frame1, kProgVek, true), 0, 1);
  p->addWidget(MakeLabel(frame1, 4316, ControlText(4203, 4316)), 1, 0);
  p->addWidget(MakeEdit(frame1, kProgSlot, true), 1, 1);
  p->addWidget(MakeButton(frame1, kProgList, ControlText(4203, kProgList)), 1, 2);
  p->addWidget(MakeLabel(frame1, 4317, ControlText(4203, 4317)), 2, 0);
  p->addWidget(MakeEdit(frame1, kAlias), 2, 1);
  auto *lang = new QHBoxLayout;
  // Radio buttons exclude each other among children of the same parent. Placed in the frame, these
  // two do not switch off the three kinds in the group around it.
  lang->addWidget(MakeRadio(frame1, kBasic, ControlText(4203, kBasic)));
  lang->addWidget(MakeRadio(frame1, kC, ControlText(4203, kC)));
  p->addLayout(lang, 3, 1);
  c->addWidget(program, 1, 0);
  c->addWidget(frame1, 1, 1, 1, 2);
  auto *frame2 = new QFrame(criteria);
  SetId(frame2, 4298);
  frame2->setFrameShape(QFrame::Box);
  auto *t = new QHBoxLayout(frame2);
  QLineEdit *minutes = MakeEdit(frame2, kMinutes);
  QSpinBox *minuteSpin = MakeSpin(frame2, kMinuteSpin);
  QLineEdit *seconds = MakeEdit(frame2, kSeconds);
  QSpinBox *secondSpin = MakeSpin(frame2, kSecondSpin);
  t->addWidget(minutes);
  t->addWidget(minuteSpin);
  t->addWidget(MakeLabel(frame2, 4322, ControlText(4203, 4322)));
  t->addWidget(seconds);
  t->addWidget(secondSpin);
  t->addWidget(MakeLabel(frame2, 4323, ControlText(4203, 4323)));
  c->addWidget(timer, 2, 0);
  c->addWidget(frame2, 2, 1, 1, 2);
  layout->addWidget(criteria);

  QGroupBox *transfer = MakeGroup(this, 4296, ControlText(4203, 4296));
  auto *d = new QGridLayout(transfer);
  d->addWidget(MakeLabel(transfer, 4318, ControlText(4203, 4318)), 0, 0);
  d->addWidget(MakeEdit(transfer, 4242, true), 0, 1);
  d->addWidget(MakeLabel(transfer, 4319, ControlText(4203, 4319)), 0, 2);
  d->addWidget(MakeEdit(transfer, 4250, true), 0, 3);
  d->addWidget(MakeButton(transfer, 4253, ControlText(4203, 4253)), 0, 4);
  d->addWidget(MakeLabel(transfer, 4320, ControlText(4203, 4320)), 1, 0);
  d->addWidget(MakeEdit(transfer, 4251, true), 1, 1);
  d->addWidget(MakeLabel(transfer, 4321, ControlText(4203, 4321)), 1, 2);
  d->addWidget(MakeEdit(transfer, 4252, true), 1, 3);
  d->addWidget(MakeButton(transfer, 4254, ControlText(4203, 4254)), 1, 4);
  d->addWidget(MakeButton(transfer, 4311, ControlText(4203, 4311)), 2, 4);
  layout->addWidget(transfer);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton *ok = MakeButton(this, 1, Text("ok"));
  QPushButton *cancel = MakeButton(this, 2, Text("cancel"));
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  helpControls = {1,    2,    4312, 4240, 4313, 4241, 4295, 4243, 4245, 4246, 4249, 4315, 4293, 4316, 4294, 4257,
                  4317, 4258, 4259, 4260, 4247, 4255, 4322, 4248, 4256, 4323, 4296, 4311, 4318, 4242, 4319, 4250,
                  4253, 4320, 4251, 4321, 4252, 4254, 4297, 4298};

  // Opening.
  auto edit = [this](int id) { return ControlOf<QLineEdit>(this, id); };
  // The controls are found again by the ids they were made with, so an id has to be changed in
  // both places.
  SetEditText(edit(4242), record_->prev_vek);
  SetEditText(edit(4251), record_->next_vek);
  SetEditText(edit(4250), record_->prev_slot);
  SetEditText(edit(4252), record_->next_slot);
  SetEditText(prevLabel, record_->prev_label);
  SetEditText(nextLabel, record_->next_label);
  SetEditText(edit(kAlias), record_->alias);
  SetEditText(edit(kProgVek), record_->prog_vek);
  SetEditText(edit(kProgSlot), record_->prog_slot);
  minutes->setText(QString::number(record_->minutes));
  seconds->setText(QString::number(record_->seconds));
  showKind(record_->kind);
  // The spins step their edits.
  for (const auto &pair : {std::pair{minuteSpin, minutes}, std::pair{secondSpin, seconds}}) {
    QSpinBox *spin = pair.first;
    auto *e = pair.second;
    spin->setRange(0, 59);
    // Set before the signal is connected: a stored value above 59 is cut to 59 in the spin but
    // stays as it is in the edit. accept reads the edits, so opening the dialog alone does not
    // change such a value.
    spin->setValue(e->text().toInt());
    connect(spin, &QSpinBox::valueChanged, e, [e](int v) { e->setText(QString::number(v)); });
  }

  connect(slotValue, &QRadioButton::clicked, this, [this] {
    record_->kind = 0;
    showKind(0);
  });
  connect(program, &QRadioButton::clicked, this, [this] {
    record_->kind = 1;
    showKind(1);
  });
  connect(timer, &QRadioButton::clicked, this, [this] {
    record_->kind = 2;
    showKind(2);
  });
  connect(ControlOf<QRadioButton>(this, kBasic), &QRadioButton::clicked, this, [this] { record_->language = 0; });
  connect(ControlOf<QRadioButton>(this, kC), &QRadioButton::clicked, this, [this] { record_->language = 1; });
  // textChanged also comes when the program sets the text, and chooseProgram relies on this to get
  // its suggested alias into the record.
  connect(edit(kAlias), &QLineEdit::textChanged, this, [this, edit] { Replace(&record_->alias, EditText(edit(kAlias))); });
  connect(detail, &QPushButton::clicked, this, [this] {
    // The detail dialog undoes its own changes on Cancel, so its result is not needed here.
    ZoSetConSpecDlg dialog(record_, this);
    const char timers = NxSetTimerStop(1);
    dialog.exec();
    NxSetTimerStop(timers);
  });
  connect(ControlOf<QPushButton>(this, 4253), &QPushButton::clicked, this, [this] { chooseTransfer(true); });
  connect(ControlOf<QPushButton>(this, 4254), &QPushButton::clicked, this, [this] { chooseTransfer(false); });
  connect(ControlOf<QPushButton>(this, kProgList), &QPushButton::clicked, this, &ZoFlowCondDlg::chooseProgram);
  connect(ControlOf<QPushButton>(this, 4311), &QPushButton::clicked, this, [this, edit] {
    for (char **s : {&record_->prev_vek, &record_->prev_slot, &record_->prev_class, &record_->next_vek,
                     &record_->next_slot, &record_->next_class})
      FreeString(s);
    // With both types back at 0 neither side demands a type of the other, and the next slot can be
    // chosen freely.
    record_->prev_type = record_->prev_number = record_->next_type = record_->next_number = 0;
    for (int id : {4242, 4250, 4251, 4252}) edit(id)->clear();
  });
  connect(ok, &QPushButton::clicked, this, &ZoFlowCondDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &ZoFlowCondDlg::reject);
}

ZoFlowCondDlg::~ZoFlowCondDlg() {
  // Puts the record back if neither accept nor reject has run; saved_ is freed afterwards because
  // restore copies from it.
  restore();
  freeDialog(saved_);
}

void ZoFlowCondDlg::restore() {
  if (done_) return;
  freeDialog(*record_);
  copyDialog(*record_, saved_, true);
  done_ = true;
}

void ZoFlowCondDlg::showKind(int kind) {
  // Changes the controls only; the caller stores the kind. A value other than 0 and 1 counts as
  // the timer, and accept takes it the same way.
  ControlOf<QRadioButton>(this, kSlotValue)->setChecked(kind == 0);
  ControlOf<QRadioButton>(this, kProgram)->setChecked(kind == 1);
  ControlOf<QRadioButton>(this, kTimer)->setChecked(kind != 0 && kind != 1);
  Control(this, kDetail)->setEnabled(kind == 0);
  for (int id : {kAlias, kProgList, kProgVek, kProgSlot, kBasic, kC}) Control(this, id)->setEnabled(kind == 1);
  const bool timer = kind != 0 && kind != 1;
  for (int id : {kMinutes, kSeconds, kMinuteSpin, kSecondSpin}) Control(this, id)->setEnabled(timer);
  if (timer)
    for (int id : {kMinuteSpin, kSecondSpin}) ControlOf<QSpinBox>(this, id)->setRange(0, 59);
  ControlOf<QRadioButton>(this, kBasic)->setChecked(record_->language == 0);
  ControlOf<QRadioButton>(this, kC)->setChecked(record_->language != 0);
}

void ZoFlowCondDlg::chooseTransfer(bool previous) {
  ConditionControl &r = *record_;
  // The tree comes from the file of the side being chosen, the type and class from the opposite
  // side, so the two ends of the transfer match. The side chosen first meets type 0 and may be of
  // any type.
  ZoFlowCondTreeDlg chooser(this, previous ? r.prev_file : r.next_file, 0, previous ? r.next_type : r.prev_type,
                            previous ? r.next_class : r.prev_class);
  const char timers = NxSetTimerStop(1);
  const int result = chooser.Run();
  NxSetTimerStop(timers);
  if (result != QDialog::Accepted || !chooser.chosen) return;
  // From here on the same code serves both sides through these pointers. Leaving the chooser
  // without a choice has returned above with the record unchanged.
  char **vek = previous ? &r.prev_vek : &r.next_vek;
  char **slot = previous ? &r.prev_slot : &r.next_slot;
  char **cls = previous ? &r.prev_class : &r.next_class;
  Replace(vek, chooser.vekName);
  Replace(slot, chooser.slotName);
  // A slot without a class gets no string instead of an empty one, and the class of an earlier
  // choice does not linger.
  if (chooser.className.empty())
    FreeString(cls);
  else
    Replace(cls, chooser.className);
  (previous ? r.prev_type : r.next_type) = chooser.type;
  (previous ? r.prev_number : r.next_number) = chooser.number;
  SetEditText(ControlOf<QLineEdit>(this, previous ? 4242 : 4251), *vek);
  SetEditText(ControlOf<QLineEdit>(this, previous ? 4250 : 4252), *slot);
}

void ZoFlowCondDlg::chooseProgram() {
  ConditionControl &r = *record_;
  // The program slot comes from the previous step's file, with no limit on its type.
  ZoFlowCondTreeDlg chooser(this, r.prev_file, 0, 0, nullptr);
  const char timers = NxSetTimerStop(1);
  const int result = chooser.Run();
  NxSetTimerStop(timers);
  if (result != QDialog::Accepted || !chooser.chosen) return;
  Replace(&r.prog_vek, chooser.vekName);
  Replace(&r.prog_slot, chooser.slotName);
  if (chooser.className.empty())
    FreeString(&r.prog_class);
  else
    Replace(&r.prog_class, chooser.className);
  r.prog_type = chooser.type;
  r.prog_number = chooser.number;
  // The slot name is suggested only while there is no alias, so one typed by the user survives
  // another choice.
  if (empty(r.alias)) SetEditText(ControlOf<QLineEdit>(this, kAlias), r.prog_slot);
  SetEditText(ControlOf<QLineEdit>(this, kProgVek), r.prog_vek);
  SetEditText(ControlOf<QLineEdit>(this, kProgSlot), r.prog_slot);
}

void ZoFlowCondDlg::accept() {
  ConditionControl &r = *record_;
  // Read before the checks because the timer test needs them; they are stored for the other kinds
  // as well. Text that is no number counts as 0.
  r.minutes = readNumber(EditText(ControlOf<QLineEdit>(this, kMinutes)));
  r.seconds = readNumber(EditText(ControlOf<QLineEdit>(this, kSeconds)));
  // Only the chosen kind is checked; what was entered for the others stays in the record
  // unchecked.
  if (r.kind == 0) {
    if (!r.always) {
      if (!r.test_type || empty(r.test_vek)) return info(this, kSelectFromList);
      // The first term alone is looked at, since it is in use for each number or string condition.
      // The further rows were checked when the detail dialog was confirmed.
      if ((r.test_type == ZO_NUMBER || r.test_type == ZO_STRING) && empty(r.terms[0].item)) return info(this, kInvalid);
    }
  } else if (r.kind == 1) {
    if (!r.prog_type || empty(r.prog_slot)) return info(this, kSelectFromList);
    if (empty(r.alias)) return info(this, kNoAlias);
  } else if (!r.minutes && !r.seconds) {
    // Zero minutes and zero seconds are refused; 0 and 1 would pass.
    return info(this, kTooShort);
  }
  done_ = true;
  QDialog::accept();
}

void ZoFlowCondDlg::reject() {
  restore();
  QDialog::reject();
}

char DoModalFlowCondDlg(ConditionControl *control) {
  // Returns 1 when the user confirmed and 0 otherwise, also for a null control. The record is
  // edited in place, and on Cancel its strings are replaced by fresh copies of the same text, so a
  // caller must not keep pointers to the old strings across this call.
  if (!control) return 0;
  ZoFlowCondDlg dialog(control, QApplication::activeWindow());
  // The tools go inactive only while a box of the dialogs is open.
  const char timers = NxSetTimerStop(1);
  const int result = dialog.exec();
  NxSetTimerStop(timers);
  return result == QDialog::Accepted;
}
