/*
 * Edits a dictionary through a tree of its entries, with a second dialog that builds a new entry
 * to insert. Every tree item below the root carries the address of its entry, and its place among
 * its siblings is the entry's place in the owning dictionary, so tree and dictionary have to
 * change together. Selecting an item loads its entry into members, the data exchange moves those
 * to and from the controls, and OnUpdate writes them back as a fresh entry in place of the old
 * one. While the code itself changes the tree or its selection, TreeEditBusy is set, so that the
 * selection handler does not reload the fields halfway through.
 */
#include "dialogs/ZOChangeDictionary.h"

#include "dialogs/ZOValueEditors.h"
#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "platform/qt/qtstring.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <vector>

namespace {

// The numbers of labels and buttons are also their text keys: text(3616, IDC_INSERT) looks up
// "dlg3616.36005". Changing one here without its text entry loses the caption.
enum : int {
  // Add Data.
  IDC_ADD_MULTILINE = 36002,
  IDC_ADD_EDIT = 36003,
  IDC_ADD_BOOLEAN = 36044,
  IDC_ADD_TYPE = 36045,
  IDC_ADD_INDEX = 36062,
  IDC_ADD_KEY = 36063,
  IDC_ADD_NUMBER = 36064,
  IDC_ADD_STRING = 36065,
  IDC_ADD_BOOLEAN_LABEL = 36106,
  IDC_ADD_NUMBER_LABEL = 36107,
  IDC_ADD_STRING_LABEL = 36108,
  // Change Dictionary.
  IDC_INSERT = 36005,
  IDC_DELETE = 36006,
  IDC_MULTILINE = 36007,
  IDC_EDIT_OBJECT = 36008,
  IDC_UPDATE = 36009,
  IDC_BOOLEAN = 36046,
  IDC_INDEX = 36069,
  IDC_KEY = 36070,
  IDC_NUMBER = 36071,
  IDC_STRING = 36072,
  IDC_TYPE = 36073,
  IDC_STYLE_DATA = 36099,
  IDC_STYLE_KEY = 36100,
  IDC_BOOLEAN_LABEL = 36110,
  IDC_EDIT_GROUP = 36111,
  IDC_NUMBER_LABEL = 36112,
  IDC_STRING_LABEL = 36113,
  IDC_TYPE_LABEL = 36114,
  IDC_STYLE_GROUP = 36115,
  IDC_TREE = 36136,
  // Strings.
  IDS_CANNOT_EDIT = 36200,
  IDS_FALSE = 36219,
  IDS_TRUE = 36220,
  IDS_NUMBER_RANGE = 36261,
  IDS_KEY_LENGTH = 36262,
  IDS_STRING_LENGTH = 36266,
  IDS_SET_VALUE = 36271,
  IDS_SET_INDEX = 36272,
  IDS_SET_KEY = 36273,
  IDS_INDEX_RANGE = 36277,
  IDS_DELETE_DICTIONARY = 36295,
  IDS_DELETE_ENTRY = 36296,
  AFX_IDP_PARSE_INT = 61713,
};

// The bound for numbers in both directions, a little under the largest finite double. The exchange
// checks against it, and the values are clamped to it once more before they go into an entry.
constexpr double kLargest = 1.7e308;
// Holds the entry's address as an integer. The item does not own the entry, and the root has no
// such value.
constexpr int kEntryRole = Qt::UserRole;
// Holds the number of the item's unselected picture, which ImageOf hands back.
constexpr int kImageRole = Qt::UserRole + 1;

// Pairs of a control id and its help id, here the same number twice, closed by a pair of zeros.
const DWORD kDictionaryHelp[] = {IDC_TREE,      IDC_TREE,      IDC_INSERT,      IDC_INSERT,      IDC_DELETE,
                                 IDC_DELETE,    IDC_UPDATE,    IDC_UPDATE,      IDC_STYLE_KEY,   IDC_STYLE_KEY,
                                 IDC_STYLE_DATA, IDC_STYLE_DATA, IDC_INDEX,      IDC_INDEX,       IDC_KEY,
                                 IDC_KEY,       IDC_TYPE,      IDC_TYPE,        IDC_BOOLEAN,     IDC_BOOLEAN,
                                 IDC_STRING,    IDC_STRING,    IDC_MULTILINE,   IDC_MULTILINE,   IDC_NUMBER,
                                 IDC_NUMBER,    IDC_EDIT_OBJECT, IDC_EDIT_OBJECT, 0,              0};
const DWORD kAddDataHelp[] = {IDC_ADD_INDEX,  IDC_ADD_INDEX,  IDC_ADD_KEY,       IDC_ADD_KEY,       IDC_ADD_TYPE,
                              IDC_ADD_TYPE,   IDC_ADD_BOOLEAN, IDC_ADD_BOOLEAN,  IDC_ADD_STRING,    IDC_ADD_STRING,
                              IDC_ADD_MULTILINE, IDC_ADD_MULTILINE, IDC_ADD_NUMBER, IDC_ADD_NUMBER, 0, 0};
const DWORD kTreeHelp[] = {IDC_TREE, IDC_TREE, 0, 0};

// Puts the largest index in place of the first "%d" of the message; a text without that mark is
// shown as it stands.
void showIndexRange(int largest) {
  std::string text = DialogString(IDS_INDEX_RANGE);
  if (std::size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(largest));
  DialogMessageText(text, MB_ICONINFORMATION, IDS_INDEX_RANGE);
}

// The images of the types, each unselected then selected, and the root's.
const char *const kImageTypes[] = {"BOOLEAN",    "STRING",    "NUMBER",    "COMMAND",   "DICTIONARY", "OBJECT",
                                   "DBCOLLECTION", "DBRECORD", "DBISTRING", "DBINUMBER", "DBIBOOLEAN", "DBIBINARY",
                                   "DBSTRING",   "DBNUMBER",  "BINARY"};
// Pictures come in pairs, so the fifteen named types take 0 to 29, any other type 30 and 31, and
// the root 32 and 33. A type added to kImageTypes moves both constants and needs its colour and
// letter at the same place in images().
constexpr int kOtherImage = 30;
constexpr int kRootImage = 32;

// Gives the unselected picture of the pair: NUMBER stands at position 2, so its pictures are 4
// and, selected, 5. The names have to match exactly, case included.
int imageOfType(const std::string &typeName) {
  for (int i = 0; i < int(std::size(kImageTypes)); ++i)
    if (typeName == kImageTypes[i]) return 2 * i;
  return kOtherImage;
}

// Small square marks in a colour of the type, with the type's first letter;
// the selected one is drawn inverted.
const std::vector<QPixmap> &images() {
  // Drawn on the first call and kept, because a QPixmap needs the running application and could
  // not be made during static initialisation.
  static const std::vector<QPixmap> list = [] {
    std::vector<QPixmap> out;
    const QColor colours[] = {Qt::darkGreen, Qt::darkRed,  Qt::darkBlue, Qt::darkGray, Qt::darkMagenta, Qt::darkCyan,
                              Qt::darkYellow, Qt::darkYellow, Qt::darkRed, Qt::darkBlue, Qt::darkGreen, Qt::darkGray,
                              Qt::darkRed,  Qt::darkBlue, Qt::darkGray, Qt::black,    QColor(128, 64, 0)};
    const char letters[] = "BSNCDOCRSNBBSNB?T";
    // 34 pictures are 17 kinds in two states: k = 5 is kind 2, the N of NUMBER, in its selected
    // form.
    for (int k = 0; k < 34; ++k) {
      const int kind = k / 2;
      const bool selected = k % 2;
      QImage image(16, 16, QImage::Format_ARGB32);
      image.fill(Qt::transparent);
      QPainter p(&image);
      p.setPen(colours[kind]);
      p.setBrush(selected ? QColor(colours[kind]) : QColor(Qt::white));
      p.drawRect(1, 1, 13, 13);
      p.setPen(selected ? Qt::white : colours[kind]);
      QFont font = p.font();
      font.setPixelSize(10);
      font.setBold(true);
      p.setFont(font);
      p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QString(QChar(letters[kind])));
      p.end();
      out.push_back(QPixmap::fromImage(image));
    }
    return out;
  }();
  return list;
}

// The number has to be an even one from 0 to 32, since the picture after it is taken for the
// selected state.
void setImage(QTreeWidgetItem *item, int image) {
  item->setData(0, kImageRole, image);
  QIcon icon(images()[std::size_t(image)]);
  icon.addPixmap(images()[std::size_t(image) + 1], QIcon::Selected);
  item->setIcon(0, icon);
}

// A whole number in an edit, with the standard message when it is none.
void DDX_Int(ZODataExchange *dx, int id, int &value) {
  // A control that is missing or is not a line edit is passed over without failing the exchange.
  auto *edit = qobject_cast<QLineEdit *>(dx->PrepareCtrl(id));
  if (!edit) return;
  if (!dx->m_bSaveAndValidate) {
    edit->setText(QString::number(value));
    return;
  }
  const std::string text = edit->text().trimmed().toStdString();
  const char *begin = text.data(), *end = text.data() + text.size();
  // std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over: "+7"
  // reads as 7.
  if (begin != end && *begin == '+') ++begin;
  int parsed = 0;
  auto [stop, ec] = std::from_chars(begin, end, parsed);
  // Besides empty text this refuses "12a", where the parse stops before the end, and numbers too
  // large for an int. The value keeps what it had, as it is assigned after this test.
  if (text.empty() || ec != std::errc() || stop != end) {
    DialogMessageText(DialogString(AFX_IDP_PARSE_INT), MB_ICONEXCLAMATION, AFX_IDP_PARSE_INT);
    dx->Fail();
    return;
  }
  value = parsed;
}

// The text of a drop-down list: the item of that text is chosen.
void DDX_CBString(ZODataExchange *dx, int id, std::string &value) {
  auto *combo = qobject_cast<QComboBox *>(dx->PrepareCtrl(id));
  if (!combo) return;
  // When showing, a text that is not in the list gives index -1, which leaves the list with
  // nothing chosen.
  if (dx->m_bSaveAndValidate) value = pf::fromQString(combo->currentText());
  else combo->setCurrentIndex(combo->findText(pf::toQString(value)));
}

void expandAll(QTreeWidgetItem *item) {
  item->setExpanded(true);
  for (int i = 0; i < item->childCount(); ++i) expandAll(item->child(i));
}

// A lone sign or point is the beginning of a number still being typed; the change handlers wait
// for more instead of reporting an error.
bool startsNumber(const QString &text) { return text == "-" || text == "+" || text == "."; }

QLineEdit *lineEdit(QWidget *d, int id) { return qobject_cast<QLineEdit *>(GetDlgItem(d, id)); }

template <class T>
T *made(QWidget *parent, int id) {
  // The id is what GetDlgItem finds the control by later, so a control built without it is out of
  // reach of the exchange and the show and enable helpers.
  T *w = new T(parent);
  SetControlId(w, id);
  return w;
}

template <class T>
T *made(QWidget *parent, int id, const QString &text) {
  T *w = new T(text, parent);
  SetControlId(w, id);
  return w;
}

QString text(UINT templateId, int id) { return FormsText("dlg" + std::to_string(templateId) + "." + std::to_string(id)); }

QPushButton *button(QWidget *d, UINT templateId, int id) {
  auto *b = made<QPushButton>(d, id, text(templateId, id));
  // In a QDialog a push button is auto-default, and Enter in an edit could press it; with this
  // off, Enter is left to the dialog's default button.
  b->setAutoDefault(false);
  return b;
}

// The OK and Cancel buttons of a dialog, under its content.
void addOkCancel(ZODialog *d, QBoxLayout *layout) {
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  AddOkCancel(d, row);
  layout->addLayout(row);
}

}  // namespace

// One flag for the whole process, handed out by reference so that callers set and clear it
// themselves. Each method that sets it has to reach the line that clears it, or later selections
// load nothing.
int &TreeEditBusy() {
  static int busy = 0;
  return busy;
}

// The tree.

ZODictionaryTree::ZODictionaryTree(QWidget *parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setIconSize(QSize(16, 16));
  setSelectionMode(QAbstractItemView::SingleSelection);
}

bool ZODictionaryTree::event(QEvent *e) {
  // Help requests are tried first; what is not one goes on to the normal tree handling.
  if (HandleHelpEvent(this, e, kTreeHelp)) return true;
  return QTreeWidget::event(e);
}

// Add Data.

ZOChangeDictAddData::ZOChangeDictAddData(int entryCount, QWidget *parent)
    : ZODialog(3615, parent), m_index(entryCount), made_(new ZoDictionary), count_(entryCount), savedIndex_(entryCount) {
  // The index starts at the number of entries, so a new entry goes to the end unless the user says
  // otherwise.
  auto *box = new QVBoxLayout(this);
  auto *grid = new QGridLayout;
  // A row with a label id gets a label that ShowValueControls can find and hide along with its
  // field. Rows with id 0 stay visible and take their caption by name, such as "dlg3615.key".
  auto addRow = [&](int row, int labelKey, QWidget *field, const char *labelText = nullptr) {
    QLabel *label = labelKey ? made<QLabel>(this, labelKey, text(3615, labelKey))
                             : new QLabel(FormsText(std::string("dlg3615.") + labelText), this);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
  };
  auto *index = made<QLineEdit>(this, IDC_ADD_INDEX);
  auto *key = made<QLineEdit>(this, IDC_ADD_KEY);
  auto *type = made<QComboBox>(this, IDC_ADD_TYPE);
  auto *boolean = made<QComboBox>(this, IDC_ADD_BOOLEAN);
  auto *string = made<QLineEdit>(this, IDC_ADD_STRING);
  auto *number = made<QLineEdit>(this, IDC_ADD_NUMBER);
  addRow(0, 0, index, "index");
  addRow(1, 0, key, "key");
  addRow(2, 0, type, "type");
  addRow(3, IDC_ADD_BOOLEAN_LABEL, boolean);
  addRow(4, IDC_ADD_STRING_LABEL, string);
  auto *multi = button(this, 3615, IDC_ADD_MULTILINE);
  grid->addWidget(multi, 4, 2);
  addRow(5, IDC_ADD_NUMBER_LABEL, number);
  auto *edit = button(this, 3615, IDC_ADD_EDIT);
  edit->hide();  // it has no action
  grid->addWidget(edit, 6, 1);
  box->addLayout(grid);
  addOkCancel(this, box);

  // textEdited reports typing by the user and not setText, so handlers may write the fields back
  // without calling themselves again. The activated signal of the combo box below behaves the same
  // way.
  connect(index, &QLineEdit::textEdited, this, [this] { OnChangeIndex(); });
  connect(number, &QLineEdit::textEdited, this, [this] { OnChangeNumber(); });
  connect(multi, &QPushButton::clicked, this, [this] { OnMultiline(); });
  connect(type, &QComboBox::activated, this,
          [this, type] { ShowValueControls(pf::fromQString(type->currentText())); });
}

// The entry that m_entry points to belongs to made_ and goes with it, so whoever opens the dialog
// has to copy the entry before the dialog is destroyed.
ZOChangeDictAddData::~ZOChangeDictAddData() { delete made_; }

const DWORD *ZOChangeDictAddData::GetHelpIDs() { return kAddDataHelp; }

bool ZOChangeDictAddData::OnInitDialog() {
  AddComboString(this, IDC_ADD_BOOLEAN, IDS_TRUE, "true");
  AddComboString(this, IDC_ADD_BOOLEAN, IDS_FALSE, "false");
  auto *type = qobject_cast<QComboBox *>(GetDlgItem(this, IDC_ADD_TYPE));
  for (const char *name : {"BOOLEAN", "STRING", "NUMBER", "COMMAND", "DICTIONARY"}) type->addItem(name);
  ShowValueControls("STRING");
  return ZODialog::OnInitDialog();
}

// Stops at the first field that fails, so one bad input gives one message. When reading, members
// handled before that point already hold the new input while later ones keep their old values;
// callers that want to go back have to save theirs beforehand.
void ZOChangeDictAddData::DoDataExchange(ZODataExchange *dx) {
  DDX_Int(dx, IDC_ADD_INDEX, m_index);
  if (dx->Failed()) return;
  DDX_Text(dx, IDC_ADD_KEY, key_);
  DDV_MaxCharsMessage(dx, key_, 2147483647, DialogString(IDS_KEY_LENGTH));
  if (dx->Failed()) return;
  DDX_CBString(dx, IDC_ADD_TYPE, typeName_);
  DDX_CBString(dx, IDC_ADD_BOOLEAN, boolText_);
  DDX_Text(dx, IDC_ADD_STRING, stringText_);
  DDV_MaxCharsMessage(dx, stringText_, 2147483647, DialogString(IDS_STRING_LENGTH));
  if (dx->Failed()) return;
  DDX_Number(dx, IDC_ADD_NUMBER, number_);
  if (dx->Failed()) return;
  DDV_DoubleRangeMessage(dx, number_, -kLargest, kLargest, DialogString(IDS_NUMBER_RANGE));
}

void ZOChangeDictAddData::ShowValueControls(const std::string &typeName) {
  // At most one of these is true. COMMAND and DICTIONARY match none, so all value controls are
  // hidden for them.
  const bool boolean = typeName == "BOOLEAN", string = typeName == "STRING", number = typeName == "NUMBER";
  for (auto [id, on] : {std::pair{int(IDC_ADD_BOOLEAN_LABEL), boolean}, {int(IDC_ADD_BOOLEAN), boolean},
                        {int(IDC_ADD_STRING_LABEL), string}, {int(IDC_ADD_STRING), string},
                        {int(IDC_ADD_MULTILINE), string}, {int(IDC_ADD_NUMBER_LABEL), number},
                        {int(IDC_ADD_NUMBER), number}}) {
    QWidget *w = GetDlgItem(this, id);
    w->setEnabled(on);
    w->setVisible(on);
  }
}

void ZOChangeDictAddData::OnChangeIndex() {
  // Kept before the exchange overwrites m_index, as the value to go back to when the new one is
  // out of range.
  savedIndex_ = m_index;
  // An empty field is let through so that the user can clear it and type another index; accept()
  // refuses it if it stays empty.
  if (lineEdit(this, IDC_ADD_INDEX)->text().isEmpty()) return;
  // The exchange reads the whole dialog, not just the index, so an empty number is filled in first
  // to keep it from getting in the way.
  if (QLineEdit *number = lineEdit(this, IDC_ADD_NUMBER); number->text().isEmpty()) number->setText("0");
  if (!UpdateData(true)) return;
  // The count itself is allowed and means the end: with 3 entries, 0 to 3 are accepted, while 5
  // brings the message and puts the former index back.
  if (m_index < 0 || m_index > count_) {
    showIndexRange(count_);
    m_index = savedIndex_;
  }
  UpdateData(false);
}

void ZOChangeDictAddData::OnChangeNumber() {
  const QString typed = lineEdit(this, IDC_ADD_NUMBER)->text();
  if (typed.isEmpty() || startsNumber(typed)) return;
  // The range check runs on number_ after it has been stored, so a refused value may already be in
  // the member and has to be undone by hand.
  const double before = number_;
  if (UpdateData(true)) return;
  number_ = before;
  UpdateData(false);
}

void ZOChangeDictAddData::OnMultiline() {
  QLineEdit *edit = lineEdit(this, IDC_ADD_STRING);
  ZOChangeMultiString multi(pf::fromQString(edit->text()), QApplication::activeWindow());
  if (multi.DoModal() != IDOK) return;
  // Both are set because setText does not raise textEdited, and no handler would carry the text
  // from the edit to the member.
  stringText_ = multi.m_value;
  edit->setText(pf::toQString(stringText_));
}

// Looks for missing input before the exchange, so that an empty index or key gets its own request
// instead of a parse error. The dialog stays open on each early return.
void ZOChangeDictAddData::accept() {
  if (lineEdit(this, IDC_ADD_INDEX)->text().isEmpty()) {
    DialogMessageBox(IDS_SET_INDEX, MB_ICONINFORMATION);
    return;
  }
  if (lineEdit(this, IDC_ADD_KEY)->text().isEmpty()) {
    DialogMessageBox(IDS_SET_KEY, MB_ICONINFORMATION);
    return;
  }
  auto *type = qobject_cast<QComboBox *>(GetDlgItem(this, IDC_ADD_TYPE));
  if (type->currentIndex() < 0) return;
  QLineEdit *number = lineEdit(this, IDC_ADD_NUMBER);
  // An empty number matters just for the NUMBER type; for the others it becomes 0, which lets the
  // exchange of the whole dialog pass.
  if (number->text().isEmpty()) {
    if (type->currentText() == "NUMBER") {
      DialogMessageBox(IDS_SET_VALUE, MB_ICONINFORMATION);
      return;
    }
    number->setText("0");
  }
  if (!UpdateData(true)) return;
  // The same bounds as Index edits give, whatever was typed last.
  if (m_index < 0 || m_index > count_) {
    showIndexRange(count_);
    return;
  }
  char *key = const_cast<char *>(key_.c_str());
  // set takes the address of the value: for a string or a dictionary that is a pointer to the
  // pointer, for a command null.
  auto *entry = new ZoDictionaryValue;
  if (typeName_ == "BOOLEAN") {
    char value = boolText_ == "true" ? 1 : 0;
    entry->set(key, &value, ZO_BOOLEAN);
  } else if (typeName_ == "NUMBER") {
    double value = std::clamp(number_, -kLargest, kLargest);
    entry->set(key, &value, ZO_NUMBER);
  } else if (typeName_ == "COMMAND") {
    entry->set(key, nullptr, ZO_COMMAND);
  } else if (typeName_ == "DICTIONARY") {
    auto *empty = new ZoDictionary;
    // The dictionary passed in is deleted right after the call, so this counts on the entry having
    // taken a copy of its own.
    entry->set(key, &empty, ZO_DICTIONARY);
    delete empty;
  } else {
    char *value = const_cast<char *>(stringText_.c_str());
    entry->set(key, &value, ZO_STRING);
  }
  // The dialog keeps the entry in a dictionary of its own, which frees it.
  made_->clear();
  made_->append(entry);
  // Points into made_ and is not a second owner, so it must not be deleted by the caller.
  m_entry = entry;
  done(IDOK);
}

// Change Dictionary.

ZOChangeDictionary::ZOChangeDictionary(ZoDictionary *dictionary, const std::string &rootName, QWidget *parent)
    : ZODialog(3616, parent),
      dictionary_(dictionary ? dictionary->copy() : new ZoDictionary),
      rootName_(rootName) {
  // Edits go to dictionary_, which is a copy of the given dictionary, or a new empty one for null,
  // and which the destructor deletes.
  auto *box = new QVBoxLayout(this);
  auto *columns = new QHBoxLayout;
  auto *left = new QVBoxLayout;
  tree_ = new ZODictionaryTree(this);
  SetControlId(tree_, IDC_TREE);
  auto *treeLabel = new QLabel(FormsText("dlg3616.tree"), this);
  treeLabel->setBuddy(tree_);
  left->addWidget(treeLabel);
  left->addWidget(tree_, 1);
  auto *buttons = new QHBoxLayout;
  for (int id : {IDC_INSERT, IDC_DELETE, IDC_UPDATE}) buttons->addWidget(button(this, 3616, id));
  left->addLayout(buttons);
  columns->addLayout(left, 1);

  auto *right = new QVBoxLayout;
  auto *style = made<QGroupBox>(this, IDC_STYLE_GROUP, text(3616, IDC_STYLE_GROUP));
  auto *styleBox = new QVBoxLayout(style);
  for (int id : {IDC_STYLE_KEY, IDC_STYLE_DATA}) {
    // Both radio buttons are children of the group box, which is what makes them exclude each
    // other.
    auto *radio = made<QRadioButton>(style, id, text(3616, id));
    styleBox->addWidget(radio);
    connect(radio, &QRadioButton::clicked, this, [this] { OnStyle(); });
  }
  right->addWidget(style);
  auto *edit = made<QGroupBox>(this, IDC_EDIT_GROUP, text(3616, IDC_EDIT_GROUP));
  auto *grid = new QGridLayout(edit);
  auto row = [&](int r, QLabel *label, QWidget *field) {
    label->setBuddy(field);
    grid->addWidget(label, r, 0);
    grid->addWidget(field, r, 1);
  };
  auto *index = made<QLineEdit>(edit, IDC_INDEX);
  auto *key = made<QLineEdit>(edit, IDC_KEY);
  auto *type = made<QLineEdit>(edit, IDC_TYPE);
  type->setReadOnly(true);
  row(0, new QLabel(FormsText("dlg3616.index"), edit), index);
  row(1, new QLabel(FormsText("dlg3616.key"), edit), key);
  row(2, made<QLabel>(edit, IDC_TYPE_LABEL, text(3616, IDC_TYPE_LABEL)), type);
  // The value controls share one place; only those of the entry's type show.
  auto *boolean = made<QComboBox>(edit, IDC_BOOLEAN);
  auto *string = made<QLineEdit>(edit, IDC_STRING);
  auto *number = made<QLineEdit>(edit, IDC_NUMBER);
  row(3, made<QLabel>(edit, IDC_BOOLEAN_LABEL, text(3616, IDC_BOOLEAN_LABEL)), boolean);
  row(4, made<QLabel>(edit, IDC_STRING_LABEL, text(3616, IDC_STRING_LABEL)), string);
  auto *multi = button(edit, 3616, IDC_MULTILINE);
  grid->addWidget(multi, 4, 2);
  row(5, made<QLabel>(edit, IDC_NUMBER_LABEL, text(3616, IDC_NUMBER_LABEL)), number);
  auto *object = button(edit, 3616, IDC_EDIT_OBJECT);
  grid->addWidget(object, 6, 1);
  right->addWidget(edit);
  right->addStretch(1);
  columns->addLayout(right);
  box->addLayout(columns, 1);
  addOkCancel(this, box);

  // Unlike textEdited, this signal also comes when the code selects an item or deletes the current
  // one, which is why those places set TreeEditBusy.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
  connect(static_cast<QPushButton *>(GetDlgItem(this, IDC_INSERT)), &QPushButton::clicked, this, [this] { OnInsert(); });
  connect(static_cast<QPushButton *>(GetDlgItem(this, IDC_DELETE)), &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(static_cast<QPushButton *>(GetDlgItem(this, IDC_UPDATE)), &QPushButton::clicked, this, [this] { OnUpdate(); });
  connect(index, &QLineEdit::textEdited, this, [this] { OnChangeIndex(); });
  connect(key, &QLineEdit::textEdited, this, [this] { OnChangeKey(); });
  connect(boolean, &QComboBox::activated, this, [this] { OnChangeBoolean(); });
  connect(string, &QLineEdit::textEdited, this, [this] { OnChangeString(); });
  connect(number, &QLineEdit::textEdited, this, [this] { OnChangeNumber(); });
  connect(multi, &QPushButton::clicked, this, [this] { OnMultiline(); });
  connect(object, &QPushButton::clicked, this, [this] { OnEditObject(); });
  // These three fields may be empty while the user is typing; the filter puts the last value back
  // when the focus leaves them. The string field is not among them, as an empty string is a proper
  // value.
  for (QWidget *w : {static_cast<QWidget *>(index), static_cast<QWidget *>(key), static_cast<QWidget *>(number)})
    w->installEventFilter(this);
  resize(520, 360);
}

ZOChangeDictionary::~ZOChangeDictionary() {
  // Frees an edited object that was not written with Update.
  DropPending();
  delete dictionary_;
}

const DWORD *ZOChangeDictionary::GetHelpIDs() { return kDictionaryHelp; }

int ZOChangeDictionary::ImageOf(QTreeWidgetItem *item) { return item ? item->data(0, kImageRole).toInt() : -1; }

QTreeWidgetItem *ZOChangeDictionary::Selected() const { return tree_->currentItem(); }

// Null for no item and for the root, which is told apart by having no parent. The address is good
// as long as the entry stays in its dictionary, so an item has to go when its entry does.
ZoDictionaryValue *ZOChangeDictionary::EntryOf(QTreeWidgetItem *item) const {
  if (!item || !item->parent()) return nullptr;
  return reinterpret_cast<ZoDictionaryValue *>(item->data(0, kEntryRole).value<quintptr>());
}

// The root stands for the whole dictionary and a DICTIONARY entry for the one nested in it;
// anything else gives null, which OnInsert takes as no place to insert. The entry's value is the
// address of the pointer, hence the extra dereference.
ZoDictionary *ZOChangeDictionary::DictionaryOf(QTreeWidgetItem *item) const {
  if (!item) return nullptr;
  if (!item->parent()) return dictionary_;
  ZoDictionaryValue *entry = EntryOf(item);
  if (!entry || entry->get_type() != ZO_DICTIONARY || !entry->get_value()) return nullptr;
  return *static_cast<ZoDictionary **>(entry->get_value());
}

QTreeWidgetItem *ZOChangeDictionary::AddItem(QTreeWidgetItem *parent, int position, ZoDictionaryValue *entry) {
  auto *item = new QTreeWidgetItem;
  item->setData(0, kEntryRole, QVariant::fromValue(reinterpret_cast<quintptr>(entry)));
  // The item has to be in the tree before SetItemLook runs: without a parent EntryOf returns null,
  // and the item would get the root's name and picture.
  parent->insertChild(std::clamp(position, 0, parent->childCount()), item);
  SetItemLook(item);
  return item;
}

// Adds the children in the dictionary's order and descends into nested dictionaries. Child i
// therefore stands for entry i, which OnDelete and OnUpdate depend on when they turn an item's
// place into an entry's index.
void ZOChangeDictionary::BuildSubtree(QTreeWidgetItem *item) {
  ZoDictionary *dictionary = DictionaryOf(item);
  for (unsigned i = 0; dictionary && i < dictionary->length(); ++i) {
    ZoDictionaryValue *entry = dictionary->at(i);
    QTreeWidgetItem *child = AddItem(item, item->childCount(), entry);
    if (TypeName(entry->get_type(), entry->get_value()) == std::string("DICTIONARY")) BuildSubtree(child);
  }
}

void ZOChangeDictionary::SetItemLook(QTreeWidgetItem *item) {
  ZoDictionaryValue *entry = EntryOf(item);
  if (!entry) {
    item->setText(0, pf::toQString(rootName_));
    setImage(item, kRootImage);
    return;
  }
  setImage(item, imageOfType(TypeName(entry->get_type(), entry->get_value())));
  // Style 0 labels the item with its key, the other with its value as text. A missing key becomes
  // an empty label, since a std::string cannot be made from null.
  const std::string label =
      style_ == 0 ? std::string(entry->get_key() ? entry->get_key() : "") : SlotValueText(entry->get_type(), entry->get_value());
  item->setText(0, pf::toQString(label));
}

bool ZOChangeDictionary::OnInitDialog() {
  if (!ZODialog::OnInitDialog()) return false;
  auto *root = new QTreeWidgetItem(tree_);
  SetItemLook(root);
  BuildSubtree(root);
  root->setExpanded(true);
  AddComboString(this, IDC_BOOLEAN, IDS_TRUE, "true");
  AddComboString(this, IDC_BOOLEAN, IDS_FALSE, "false");
  // The root is selected with the handler held off, and its fields are then loaded once,
  // explicitly, by the calls that follow.
  TreeEditBusy() = 1;
  tree_->setCurrentItem(root);
  TreeEditBusy() = 0;
  LoadFields(root);
  SetControlStates(root);
  UpdateData(false);
  return true;
}

void ZOChangeDictionary::DoDataExchange(ZODataExchange *dx) {
  auto *byKey = qobject_cast<QRadioButton *>(GetDlgItem(this, IDC_STYLE_KEY));
  auto *byData = qobject_cast<QRadioButton *>(GetDlgItem(this, IDC_STYLE_DATA));
  // The style is read ahead of the checked fields, so OnStyle gets the new choice even when the
  // index or the number in the dialog is bad.
  if (dx->m_bSaveAndValidate) style_ = byData->isChecked() ? 1 : 0;
  else (style_ == 0 ? byKey : byData)->setChecked(true);
  DDX_Int(dx, IDC_INDEX, index_);
  if (dx->Failed()) return;
  DDX_Text(dx, IDC_KEY, key_);
  DDV_MaxCharsMessage(dx, key_, 2147483647, DialogString(IDS_KEY_LENGTH));
  if (dx->Failed()) return;
  DDX_Text(dx, IDC_TYPE, typeName_);
  DDX_CBString(dx, IDC_BOOLEAN, boolText_);
  DDX_Text(dx, IDC_STRING, stringText_);
  DDV_MaxCharsMessage(dx, stringText_, 2147483647, DialogString(IDS_STRING_LENGTH));
  if (dx->Failed()) return;
  DDX_Number(dx, IDC_NUMBER, number_);
  if (dx->Failed()) return;
  DDV_DoubleRangeMessage(dx, number_, -kLargest, kLargest, DialogString(IDS_NUMBER_RANGE));
}

void ZOChangeDictionary::LoadFields(QTreeWidgetItem *item) {
  // Edits not written with Update belong to the entry that was selected.
  DropPending();
  // From here on the fields equal the entry, so OnUpdate would take key and value from the old
  // entry until a handler marks a change.
  keyChanged_ = valueChanged_ = 0;
  ZoDictionaryValue *entry = EntryOf(item);
  if (!entry) {
    index_ = 0;
    key_.clear();
    typeName_.clear();
  } else {
    index_ = item->parent()->indexOfChild(item);
    key_ = entry->get_key() ? entry->get_key() : "";
    typeName_ = TypeName(entry->get_type(), entry->get_value());
    std::string value = SlotValueText(entry->get_type(), entry->get_value());
    // Just the member of the entry's own type is filled; the other two keep earlier values, which
    // do no harm because SetControlStates hides their controls.
    if (typeName_ == "BOOLEAN") {
      boolText_ = value;
    } else if (typeName_ == "STRING") {
      // The value text carries a string in quoted form; the edit shows it without that.
      UnquoteString(value);
      stringText_ = value;
    } else if (typeName_ == "NUMBER") {
      number_ = std::strtod(value.c_str(), nullptr);
    }
  }
  // What the index, key and number return to when the user leaves their fields empty.
  savedIndex_ = index_;
  savedKey_ = key_;
  savedNumber_ = number_;
}

void ZOChangeDictionary::Show(int id, bool on) {
  QWidget *w = GetDlgItem(this, id);
  w->setEnabled(on);
  w->setVisible(on);
}

void ZOChangeDictionary::Enable(int id, bool on) { GetDlgItem(this, id)->setEnabled(on); }

// Goes by typeName_, so LoadFields has to run first for the same item. The callers then call
// UpdateData(false) to bring the members to the screen.
void ZOChangeDictionary::SetControlStates(QTreeWidgetItem *item) {
  const bool entry = EntryOf(item) != nullptr;
  const std::string type = entry ? typeName_ : "";
  const bool boolean = type == "BOOLEAN", string = type == "STRING", number = type == "NUMBER";
  const bool dictionary = type == "DICTIONARY", command = type == "COMMAND";
  // New entries can go into the root or into a nested dictionary, not under a plain value.
  Enable(IDC_INSERT, !entry || dictionary);
  Enable(IDC_DELETE, entry);
  Enable(IDC_INDEX, entry);
  Enable(IDC_KEY, entry);
  for (int id : {IDC_BOOLEAN_LABEL, IDC_BOOLEAN}) Show(id, boolean);
  for (int id : {IDC_STRING_LABEL, IDC_STRING, IDC_MULTILINE}) Show(id, string);
  for (int id : {IDC_NUMBER_LABEL, IDC_NUMBER}) Show(id, number);
  // Left for the types without an editor of their own here, such as OBJECT or DBSTRING.
  Show(IDC_EDIT_OBJECT, entry && !boolean && !string && !number && !dictionary && !command);
  // Stays off until one of the change handlers sees an edit.
  Enable(IDC_UPDATE, false);
}

void ZOChangeDictionary::OnSelectionChanged() {
  if (TreeEditBusy()) return;
  QTreeWidgetItem *item = Selected();
  if (!item) return;
  LoadFields(item);
  SetControlStates(item);
  UpdateData(false);
}

void ZOChangeDictionary::OnStyle() {
  const int before = style_;
  UpdateData(true);
  if (style_ != before) {
    // Painting is held back while the labels change, so a large tree is redrawn once at the end.
    tree_->setUpdatesEnabled(false);
    std::vector<QTreeWidgetItem *> pending;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) pending.push_back(tree_->topLevelItem(i));
    // Visits the items with a list of its own instead of recursion; their order does not matter,
    // as each label depends on its own entry alone. The root is skipped because its name is the
    // same in both styles.
    while (!pending.empty()) {
      QTreeWidgetItem *item = pending.back();
      pending.pop_back();
      if (item->parent()) SetItemLook(item);
      for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
    }
    tree_->setUpdatesEnabled(true);
    tree_->viewport()->update();
  }
  tree_->setFocus();
}

void ZOChangeDictionary::OnInsert() {
  QTreeWidgetItem *item = Selected();
  ZoDictionary *target = DictionaryOf(item);
  if (!item || !target) return;
  const int count = item->childCount();
  ZOChangeDictAddData add(count, QApplication::activeWindow());
  if (add.DoModal() != IDOK || !add.m_entry) return;
  // The dialog frees its entry when add goes out of scope, so the dictionary gets a copy.
  ZoDictionaryValue *entry = add.m_entry->copy();
  const int index = std::clamp(add.m_index, 0, count);
  // The end position goes through append: with 3 entries, index 1 inserts before the second one
  // and index 3 appends.
  if (index != count) target->insert(unsigned(index), entry);
  else target->append(entry);
  TreeEditBusy() = 1;
  // The new item takes the same index as its entry, which keeps places in the tree and in the
  // dictionary equal.
  QTreeWidgetItem *made = AddItem(item, index, entry);
  LoadFields(made);
  SetControlStates(made);
  UpdateData(false);
  item->setExpanded(true);
  tree_->setCurrentItem(made);
  tree_->setFocus();
  TreeEditBusy() = 0;
}

void ZOChangeDictionary::OnDelete() {
  QTreeWidgetItem *item = Selected();
  QTreeWidgetItem *parent = item ? item->parent() : nullptr;
  // For the root there is no parent, so owner is null and the root cannot be deleted.
  ZoDictionary *owner = DictionaryOf(parent);
  ZoDictionaryValue *entry = EntryOf(item);
  if (!owner || !entry) return;
  const bool dictionary = TypeName(entry->get_type(), entry->get_value()) == std::string("DICTIONARY");
  if (DialogMessageBox(dictionary ? IDS_DELETE_DICTIONARY : IDS_DELETE_ENTRY, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
    return;
  // The index is taken from the tree, so this has to come before the item is deleted.
  owner->remove(unsigned(parent->indexOfChild(item)));
  TreeEditBusy() = 1;
  // Deleting a QTreeWidgetItem takes it and its children out of the tree and may move the
  // selection; the busy flag keeps that from loading a neighbour. The parent is then loaded and
  // selected.
  delete item;
  LoadFields(parent);
  SetControlStates(parent);
  UpdateData(false);
  tree_->setCurrentItem(parent);
  tree_->setFocus();
  TreeEditBusy() = 0;
}

// Replaces the entry by a new one instead of changing it in place, which lets key, value and
// position change in one step. A failed exchange leaves dictionary and tree as they were.
void ZOChangeDictionary::OnUpdate() {
  QTreeWidgetItem *item = Selected();
  QTreeWidgetItem *parent = item ? item->parent() : nullptr;
  ZoDictionary *owner = DictionaryOf(parent);
  ZoDictionaryValue *old = EntryOf(item);
  if (!owner || !old || !UpdateData(true)) return;
  // Types never change here.
  const int type = old->get_type();
  // Key and value default to those of the old entry, and an edited part overrides them. A nested
  // dictionary is carried over this way, as no handler marks its value as changed.
  char *key = keyChanged_ ? const_cast<char *>(key_.c_str()) : old->get_key();
  void *holder = old->get_value();
  char boolean = 0;
  double number = 0;
  char *string = nullptr;
  if (valueChanged_) {
    if (typeName_ == "BOOLEAN") {
      boolean = boolText_ == "true" ? 1 : 0;
      holder = &boolean;
    } else if (typeName_ == "STRING") {
      string = const_cast<char *>(stringText_.c_str());
      holder = &string;
    } else if (typeName_ == "NUMBER") {
      number = std::clamp(number_, -kLargest, kLargest);
      holder = &number;
    } else if (pending_) {
      // An object changed through OnEditObject; without one the old value stays.
      holder = &pending_;
    }
  }
  auto *entry = new ZoDictionaryValue;
  // Has to happen while the old entry is still in the dictionary and before DropPending, because
  // key and holder may point into either.
  entry->set(key, holder, type);
  keyChanged_ = valueChanged_ = 0;
  DropPending();

  TreeEditBusy() = 1;
  owner->remove(unsigned(parent->indexOfChild(item)));
  delete item;
  // Counted after the removal, so the index means the place in the finished order. With A, B, C
  // and A sent to index 2, two entries are left, 2 equals that count, and appending gives B, C, A.
  const int left = int(owner->length());
  const int at = std::clamp(index_, 0, left);
  if (at != left) owner->insert(unsigned(at), entry);
  else owner->append(entry);
  QTreeWidgetItem *made = AddItem(parent, at, entry);
  // The old child items went with their parent, and the new entry's nested dictionary needs items
  // that carry the addresses of its own entries.
  if (TypeName(entry->get_type(), entry->get_value()) == std::string("DICTIONARY")) BuildSubtree(made);
  LoadFields(made);
  SetControlStates(made);
  expandAll(made);
  UpdateData(false);
  tree_->setCurrentItem(made);
  tree_->setFocus();
  TreeEditBusy() = 0;
}

void ZOChangeDictionary::OnChangeIndex() {
  QTreeWidgetItem *item = Selected();
  if (!item || !item->parent()) return;
  savedIndex_ = index_;
  if (lineEdit(this, IDC_INDEX)->text().isEmpty()) return;
  if (!UpdateData(true)) return;
  const int siblings = item->parent()->childCount();
  // The entry leaves its place before it is put back, so the last index is one less than the
  // number of siblings: 0 to 2 for three, where adding an entry would allow 3. A new index needs
  // no mark of its own, as OnUpdate reads index_ each time.
  if (index_ >= 0 && index_ <= siblings - 1) {
    Enable(IDC_UPDATE, true);
  } else {
    showIndexRange(siblings - 1);
    index_ = savedIndex_;
  }
  UpdateData(false);
}

void ZOChangeDictionary::OnChangeKey() {
  // Holds the key from before this keystroke, so when the field is emptied it is the last text
  // that was there.
  savedKey_ = key_;
  if (lineEdit(this, IDC_KEY)->text().isEmpty()) return;
  if (!UpdateData(true)) return;
  Enable(IDC_UPDATE, true);
  keyChanged_ = 1;
}

void ZOChangeDictionary::OnChangeBoolean() {
  const std::string before = boolText_;
  if (!UpdateData(true)) return;
  Enable(IDC_UPDATE, true);
  // Choosing the same value again turns Update on but does not count as a changed value, so the
  // old one is carried over.
  if (boolText_ != before) valueChanged_ = 1;
  UpdateData(false);
}

void ZOChangeDictionary::OnChangeString() {
  // An empty text is accepted here, unlike in the key field.
  if (!UpdateData(true)) return;
  Enable(IDC_UPDATE, true);
  valueChanged_ = 1;
}

void ZOChangeDictionary::OnMultiline() {
  QLineEdit *edit = lineEdit(this, IDC_STRING);
  ZOChangeMultiString multi(pf::fromQString(edit->text()), QApplication::activeWindow());
  if (multi.DoModal() != IDOK) return;
  stringText_ = multi.m_value;
  edit->setText(pf::toQString(stringText_));
  Enable(IDC_UPDATE, true);
  // Set by hand, as setText does not lead to OnChangeString.
  valueChanged_ = 1;
}

void ZOChangeDictionary::OnChangeNumber() {
  savedNumber_ = number_;
  const QString typed = lineEdit(this, IDC_NUMBER)->text();
  if (typed.isEmpty() || startsNumber(typed)) return;
  if (UpdateData(true)) {
    Enable(IDC_UPDATE, true);
    valueChanged_ = 1;
    return;
  }
  // The refused input is replaced by the number from before it, and the focus returns to the field
  // after the message.
  number_ = savedNumber_;
  UpdateData(false);
  GetDlgItem(this, IDC_NUMBER)->setFocus();
}

void ZOChangeDictionary::OnEditObject() {
  ZoDictionaryValue *entry = EntryOf(Selected());
  ZoBasicObject *object = entry && entry->get_type() == ZO_OBJECT && entry->get_value()
                              ? *static_cast<ZoBasicObject **>(entry->get_value())
                              : nullptr;
  // Null covers an entry that holds no object as well as an object that gives nothing back to
  // edit; both end in the same message.
  ZoBasicObject *edited = object ? object->modify_value() : nullptr;
  if (!edited) {
    DialogMessageBox(IDS_CANNOT_EDIT, MB_ICONINFORMATION);
    return;
  }
  DropPending();
  pending_ = edited;
  // An object changed in place still belongs to its entry and must not be deleted here; a
  // different one is ours until DropPending.
  pendingOwned_ = edited != object;
  Enable(IDC_UPDATE, true);
  valueChanged_ = 1;
}

void ZOChangeDictionary::DropPending() {
  if (pendingOwned_) delete pending_;
  // Clearing both members makes a second call do nothing, which matters since OnUpdate drops the
  // object and LoadFields then does so again.
  pending_ = nullptr;
  pendingOwned_ = false;
}

bool ZOChangeDictionary::eventFilter(QObject *watched, QEvent *e) {
  if (e->type() == QEvent::FocusOut) {
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && edit->text().isEmpty()) {
      // The filter is installed on three edits, so what is neither index nor key is the number.
      const int id = edit == GetDlgItem(this, IDC_INDEX) ? IDC_INDEX : edit == GetDlgItem(this, IDC_KEY) ? IDC_KEY : IDC_NUMBER;
      if (id == IDC_INDEX) index_ = savedIndex_;
      else if (id == IDC_KEY) key_ = savedKey_;
      else number_ = savedNumber_;
      UpdateData(false);
    }
  }
  // The event is passed on in every case, so the edit still handles its loss of focus.
  return ZODialog::eventFilter(watched, e);
}

// Enter can close the dialog while the focus is still in an emptied field, and then the event
// filter has not restored it. The last values are put back here, before the base class goes on
// with the closing.
void ZOChangeDictionary::accept() {
  if (lineEdit(this, IDC_INDEX)->text().isEmpty()) lineEdit(this, IDC_INDEX)->setText(QString::number(savedIndex_));
  if (lineEdit(this, IDC_KEY)->text().isEmpty()) lineEdit(this, IDC_KEY)->setText(pf::toQString(savedKey_));
  if (lineEdit(this, IDC_NUMBER)->text().isEmpty()) {
    number_ = savedNumber_;
    // An exchange in the showing direction for this one field, so the number gets the same format
    // as elsewhere and the other fields keep what was typed.
    ZODataExchange show(this, false);
    DDX_Number(&show, IDC_NUMBER, number_);
  }
  ZODialog::accept();
}
