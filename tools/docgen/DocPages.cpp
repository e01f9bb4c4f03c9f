// The generator window's pages: the styles and veks (page 1), the items of
// each vek (page 2), the options (page 3) and the V3.0 page layout (page 4),
// their rules between controls and their transfer to and from the settings.
#include "dialogs/authoring/ZoAskerSupport.h"
#include "platform/dialog/dialog.h"
#include "platform/qt/qtstring.h"
#include "tools/docgen/CDocDlg.h"
#include "tools/docgen/DocResources.h"
#include "tools/docgen/ZoDocEnv.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxSystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace {

// An up-down control beside its buddy edit: its arrows step the number in
// the edit within the range.
class CDocSpinButtonCtrl : public QWidget {
 public:
  // Builds two stacked arrows, the loop giving +1 to the upper and -1 to the lower. They
  // auto-repeat while held and take no focus, so the focus stays where it was while the number is
  // stepped. The buddy edit is only pointed to, not owned.
  CDocSpinButtonCtrl(QWidget *parent, QLineEdit *buddy) : QWidget(parent), buddy_(buddy) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (int step : {1, -1}) {
      auto *b = new QToolButton(this);
      b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
      b->setAutoRepeat(true);
      b->setFixedSize(16, 11);
      b->setFocusPolicy(Qt::NoFocus);
      l->addWidget(b);
      connect(b, &QToolButton::clicked, this, [this, step] { this->step(step); });
    }
  }
  void SetRange(int low, int high) { low_ = low, high_ = high; }
  void SetPos(int pos) { pos_ = pos; }

 private:
  // The text in the edit is the starting point, so a number typed by hand counts. When no number
  // can be read from its start, the last position kept in pos_ is used instead. With the range 1
  // to 9999, "12" and the up arrow give 13, and an empty edit with pos_ at 0 gives 1.
  void step(int by) {
    const std::string t = pf::fromQString(buddy_->text());
    int v = pos_;
    std::from_chars(t.data(), t.data() + t.size(), v);
    // A number typed outside the range is pulled back by the first step: 20000 stepped up becomes
    // 20001 and then 9999.
    v = std::clamp(v + by, low_, high_);
    pos_ = v;
    buddy_->setText(QString::number(v));
  }
  QLineEdit *buddy_;
  int low_ = 0, high_ = 100, pos_ = 0;
};

// The number in an edit: false when the text is not a whole integer.
bool integerIn(const QLineEdit *edit, int *out) {
  const std::string t = pf::fromQString(edit->text().trimmed());
  if (t.empty()) return false;
  const char *b = t.data(), *e = t.data() + t.size();
  // std::from_chars takes a minus sign but no plus sign, so "+5" needs its sign skipped to read as
  // 5.
  if (*b == '+') ++b;
  long long v = 0;
  auto [end, ec] = std::from_chars(b, e, v);
  // The end check refuses trailing characters, so "12a" fails instead of reading as 12. The value
  // is parsed as long long and then held to 32 bits, which makes the cast below exact. *out is
  // written only on success.
  if (ec != std::errc() || end != e || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

bool sameNoCase(const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The file header patterns, with the time formatting of their examples.
constexpr const char *kPatterns[7][2] = {
    {"\\Y/\\M/\\D", "%Y/%m/%d"},
    {"\\Y\\M\\D", "%Y%m%d"},
    {"\\O \\D,\\Y", "%B %d,%Y"},
    {"\\D \\O,\\Y", "%d %B,%Y"},
    {"\\Y/\\M/\\D \\H:\\m:\\S", "%Y/%m/%d %H:%M:%S"},
    {"\\H:\\m:\\S", "%H:%M:%S"},
    {"平成\\y年\\M月\\D日", nullptr},
};

}  // namespace

// ---- shared ------------------------------------------------------------------

CDocPage::CDocPage(CDocDlg *owner, QWidget *parent, int templateId)
    : QWidget(parent), owner_(owner), template_(templateId) {}

// Only controls that were found are remembered, so an id asked for before its control exists is
// searched again later. The QPointer turns null when its widget is destroyed, which also leads to
// a new search instead of a dangling pointer.
QWidget *CDocPage::Control(int id) const {
  auto it = found_.find(id);
  if (it != found_.end() && it->second) return it->second;
  QWidget *w = zoasker::FindControl(const_cast<CDocPage *>(this), id);
  if (w) found_[id] = w;
  return w;
}
QCheckBox *CDocPage::Check(int id) const { return qobject_cast<QCheckBox *>(Control(id)); }
// Going through QAbstractButton lets this serve check boxes and radio buttons alike. An id that is
// missing or belongs to another kind of control reads as unchecked.
bool CDocPage::IsChecked(int id) const {
  auto *b = qobject_cast<QAbstractButton *>(Control(id));
  return b && b->isChecked();
}
// setChecked does not emit clicked, and the pages connect their rules to clicked. Code that sets a
// box this way must therefore run the matching rule itself, as the Load methods do; in return, a
// rule can set a box back without calling itself again.
void CDocPage::SetCheck(int id, bool on) {
  if (auto *b = qobject_cast<QAbstractButton *>(Control(id))) b->setChecked(on);
}
void CDocPage::Enable(int id, bool on) {
  if (QWidget *w = Control(id)) w->setEnabled(on);
}

// The key joins the page's template and the control id: control 1089 on page 1 looks up
// "dlg129.1089". The built-in label is shown only when that text is empty.
QString CDocPage::text(int id, const char *fallback) const {
  const QString t = DocText("dlg" + std::to_string(template_) + "." + std::to_string(id));
  return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

// A null grid makes a hidden box that still has its id and check state. The pages use such boxes
// to carry a setting from Load to Store without showing it.
QCheckBox *CDocPage::addCheck(int id, const char *label, QGridLayout *grid, int row, int column, int span) {
  auto *b = new QCheckBox(text(id, label), this);
  zoasker::SetControlId(b, id);
  if (grid) grid->addWidget(b, row, column, 1, span);
  else b->hide();
  return b;
}

QRadioButton *CDocPage::addRadio(int id, const char *label, QGridLayout *grid, int row, int column, int span) {
  auto *b = new QRadioButton(text(id, label), this);
  zoasker::SetControlId(b, id);
  // Each radio decides with its own group: the pages set them one by one.
  b->setAutoExclusive(false);
  if (grid) grid->addWidget(b, row, column, 1, span);
  else b->hide();
  return b;
}

QLineEdit *CDocPage::addEdit(int id, QGridLayout *grid, int row, int column, int span) {
  auto *e = new QLineEdit(this);
  zoasker::SetControlId(e, id);
  if (grid) grid->addWidget(e, row, column, 1, span);
  else e->hide();
  return e;
}

namespace {
// Returns the box for the caller to place and hands back its inner layout through grid, which the
// page constructors reuse for one group after another. An id of 0 leaves the box without a control
// id.
QGroupBox *group(QWidget *page, int id, const QString &title, QGridLayout **grid) {
  auto *g = new QGroupBox(title, page);
  if (id) zoasker::SetControlId(g, id);
  *grid = new QGridLayout(g);
  return g;
}
// Radio buttons of one group exclude one another when the user clicks.
void exclusive(std::initializer_list<QRadioButton *> radios) {
  // Each handler keeps its own vector of the buttons, because the array behind an initializer_list
  // is gone once this function returns.
  for (QRadioButton *r : radios)
    QObject::connect(r, &QRadioButton::clicked, r, [r, radios = std::vector<QRadioButton *>(radios)] {
      // With auto-exclusion off, clicking a radio that is already on would switch it off. Setting
      // the whole group, the clicked one included, puts it back on, so a click leaves exactly one
      // button checked.
      for (QRadioButton *o : radios) o->setChecked(o == r);
    });
}
}  // namespace

// ---- page 1 ------------------------------------------------------------------

CPage1::CPage1(CDocDlg *owner, QWidget *parent) : CDocPage(owner, parent, 129) {
  auto *l = new QVBoxLayout(this);
  QGridLayout *g = nullptr;
  l->addWidget(group(this, 1153, text(1153, "Format"), &g));
  list = addCheck(1089, "&List", g, 0, 0);
  detail = addCheck(1090, "&Detail", g, 1, 0);
  other = addCheck(1092, "Other &Format", g, 2, 0);
  otherFormat = new QComboBox(this);
  zoasker::SetControlId(otherFormat, 1094);
  g->addWidget(otherFormat, 2, 1);
  // Total has no place on the page, but Load and Store pass the statistics setting through it.
  addCheck(1093, "Total", nullptr, 0, 0);
  addRadio(1072, "list", nullptr, 0, 0);
  addRadio(1070, "detail", nullptr, 0, 0);
  l->addWidget(group(this, 1154, text(1154, "Target"), &g));
  all = addRadio(1096, "All Veks On The Des&ktop", g, 0, 0, 3);
  selected = addRadio(1099, "Selected &Vek", g, 1, 0, 3);
  // This comes before the rules are connected below. Qt calls slots in the order of connection, so
  // allVeksRule and selectedVeksRule already see the new state of both radios.
  exclusive({all, selected});
  addCheck(1101, "&Child", g, 2, 0);
  addCheck(1103, "Pas&te", g, 2, 1);
  addCheck(1105, "L&ine", g, 2, 2);
  addCheck(1107, "Shared Cop&y", g, 3, 0);
  addCheck(1109, "Ic&on", g, 3, 1);
  addCheck(1111, "Co&ntents Of Icon", g, 3, 2);
  l->addStretch();

  connect(list, &QCheckBox::clicked, this, [this] { owner_->RebuildTabs(); });
  for (int id : {1072, 1070})
    connect(qobject_cast<QRadioButton *>(Control(id)), &QRadioButton::clicked, this, [this] { owner_->RebuildTabs(); });
  connect(detail, &QCheckBox::clicked, this, [this] {
    RelationRule();
    owner_->RebuildTabs();
  });
  // activated comes only from a choice by the user. The setCurrentIndex calls in OnInitDialog and
  // Load do not trigger it, which is why Load ends with otherClicked.
  connect(otherFormat, &QComboBox::activated, this, [this] {
    RelationRule();
    owner_->RebuildTabs();
  });
  connect(other, &QCheckBox::clicked, this, [this] { otherClicked(); });
  connect(all, &QRadioButton::clicked, this, [this] { allVeksRule(); });
  connect(selected, &QRadioButton::clicked, this, [this] { selectedVeksRule(); });
}

QWidget *CPage1::FirstControl() const { return list; }

// Fills the format list with the statistics entry at 0, then the built-in templates in fixed
// order, then the remaining ones. RelationRule decides by position in this list, so a change of
// order here has to be matched there. Without a template folder only the statistics entry is
// offered.
void CPage1::OnInitDialog() {
  otherFormat->clear();
  otherFormat->addItem(DocText(206).isEmpty() ? QStringLiteral("Statistics") : DocText(206));
  const char *folder = NxGetEnvironment("Vekmosaicworks", "DocFormatPath");
  if (folder && *folder) {
    std::string dir = folder;
    if (dir.back() != '\\') dir += '\\';
    NxPath where(dir.c_str()), pattern("*");
    NxPath **found = NxDirectoryContents(&where, &pattern, NXFILETYPE_FILE);
    // The built-in templates in their order: HTML list, HTML detail,
    // program, RTF list, RTF detail; then the user's.
    std::string builtIn[5];
    bool places = true;
    const int ids[5] = {219, 220, 218, 221, 222};
    // DocLoadString stands before the && so that all five names are loaded even after one fails.
    // If any is missing, places is false and the templates are listed in the order the directory
    // gives them.
    for (int i = 0; i < 5; ++i) places = DocLoadString(ids[i], &builtIn[i]) && places;
    std::string slot[5];
    std::vector<std::string> others;
    // The array ends with a null pointer. The entries and the array are released here, the array
    // after the loop, so the file name is copied into a string before its entry is deleted.
    for (NxPath **p = found; p && *p; ++p) {
      const char *file = (*p)->GetFileNamestring();
      const std::string name = file ? file : "";
      delete *p;
      // The extension is compared without regard to case, and a name of four characters or fewer
      // is skipped since nothing would be left as the base: "Sales.fdf" is listed as "Sales",
      // while ".fdf" alone is not.
      if (name.size() <= 4 || strcasecmp(name.c_str() + name.size() - 4, ".FDF") != 0) continue;
      const std::string base = name.substr(0, name.size() - 4);
      if (!places) {
        otherFormat->addItem(pf::toQString(base));
        continue;
      }
      bool placed = false;
      // A built-in place is filled once. A second file whose name differs only in case finds the
      // slot taken and goes to the others, so it still appears in the list.
      for (int i = 0; i < 5 && !placed; ++i)
        if (sameNoCase(base, builtIn[i]) && slot[i].empty()) slot[i] = base, placed = true;
      if (!placed) others.push_back(base);
    }
    delete[] found;
    for (const std::string &s : slot)
      if (!s.empty()) otherFormat->addItem(pf::toQString(s));
    for (const std::string &s : others) otherFormat->addItem(pf::toQString(s));
  }
  // Preselects the first entry after the statistics one. With no template found nothing is
  // selected.
  otherFormat->setCurrentIndex(otherFormat->count() > 1 ? 1 : -1);
  otherFormat->setEnabled(other->isChecked());
  // When the whole desktop is documented the target is fixed: the selected-vek radio and the item
  // boxes are disabled, and both vek rules return at once under this flag, leaving that state
  // alone.
  if (g_docWholeDesktop) {
    all->setChecked(true);
    selected->setChecked(false);
    selected->setEnabled(false);
    for (int id : {1101, 1103, 1105, 1107, 1109, 1111}) Enable(id, false);
  }
  allVeksRule();
  selectedVeksRule();
}

// The item boxes apply to selected veks in a detailed style. With all five built-in templates
// listed, positions 1 and 4 are the HTML and RTF lists: choosing 2, the HTML detail, enables the
// boxes, while 1 enables them only if Detail is checked as well.
void CPage1::RelationRule() {
  const int s = otherFormat->currentIndex();
  const bool on = selected->isChecked() && (detail->isChecked() || (other->isChecked() && s != 1 && s != 4));
  for (int id : {1101, 1103, 1105, 1107, 1109, 1111}) Enable(id, on);
}

void CPage1::otherClicked() {
  otherFormat->setEnabled(other->isChecked());
  RelationRule();
  owner_->RebuildTabs();
}

void CPage1::allVeksRule() {
  if (g_docWholeDesktop || !all->isChecked()) return;
  for (int id : {1101, 1103, 1105, 1107, 1109, 1111}) Enable(id, false);
}

void CPage1::selectedVeksRule() {
  if (g_docWholeDesktop || !selected->isChecked()) return;
  RelationRule();
}

// The vek rules run right after their radios are set, but the style boxes they depend on are
// filled further down. The closing otherClicked therefore evaluates RelationRule again with the
// final state and rebuilds the tabs.
void CPage1::Load(ZoDocEnv *env) {
  all->setChecked(env->GetInfAllVeks());
  allVeksRule();
  selected->setChecked(env->GetInfSelectVeks());
  selectedVeksRule();
  SetCheck(1101, env->GetInformationChild());
  SetCheck(1103, env->GetInformationRelation());
  SetCheck(1105, env->GetInformationLine());
  SetCheck(1107, env->GetInformationSharedcopy());
  SetCheck(1109, env->GetInformationIcon());
  SetCheck(1111, env->GetInformationInIcon());
  list->setChecked(env->GetTypeOfList());
  detail->setChecked(env->GetTypeOfDetail());
  SetCheck(1093, env->GetTypeOfStatistics());
  other->setChecked(env->GetTypeOfOtherStyle());
  const QString style = pf::toQString(env->GetOtherStyle());
  // MatchFixedString compares the whole name and ignores case, so a stored "SALES" selects an
  // entry "Sales".
  const int at = otherFormat->findText(style, Qt::MatchFixedString);
  if (at >= 0) {
    otherFormat->setCurrentIndex(at);
  } else if (!style.isEmpty()) {
    // A stored style that is not in the list is added at the top and selected. Store writes the
    // current text, so the name is kept in the settings even when its template is not found.
    otherFormat->insertItem(0, style);
    otherFormat->setCurrentIndex(0);
  }
  otherClicked();
}

// Check marks are written whether or not their boxes are enabled, so a choice under a disabled box
// is kept. Nothing on this page can be refused, hence the constant 1.
int CPage1::Store(ZoDocEnv *env) {
  env->SetTypeOfList(list->isChecked());
  env->SetTypeOfDetail(detail->isChecked());
  env->SetTypeOfStatistics(IsChecked(1093));
  env->SetTypeOfOtherStyle(other->isChecked());
  env->SetOtherStyle(pf::fromQString(otherFormat->currentText()).c_str());
  env->SetInfAllVeks(all->isChecked());
  env->SetInfSelectVeks(selected->isChecked());
  env->SetInformationChild(IsChecked(1101));
  env->SetInformationRelation(IsChecked(1103));
  env->SetInformationLine(IsChecked(1105));
  env->SetInformationSharedcopy(IsChecked(1107));
  env->SetInformationIcon(IsChecked(1109));
  env->SetInformationInIcon(IsChecked(1111));
  return 1;
}

// ---- page 2 ------------------------------------------------------------------

namespace {
// The item boxes of page 2 and their settings items, in the order the
// settings fill them.
struct Item {
  int id;
  int item;
};
// Order matters to Load. 1015 and 1128 come before 1148, and 1017 and 1019 before 1149, so that
// the visible master box is read last and its state overrides what was loaded into the hidden
// ones.
constexpr Item kVekItems[] = {{1118, kBasicLabel},     {1120, kBasicFile},  {1122, kBasicMemo},
                              {1124, kBasicGroup},     {1126, kBasicSharedcopy}, {1128, kBasicIcon},
                              {1015, kBasicDisplay},   {1148, kBasicIconAndDisplay}, {1017, kAttrPosition},
                              {1019, kAttrSize},       {1149, kAttrGeometry}, {1021, kAttrFrame},
                              {1164, kAttrColor},      {1023, kAttrFont},   {1025, kAttrProtect}};
// 1033 stands before 1035: Load runs valueRule once the value box is set, which decides whether
// the dictionary box is enabled.
constexpr Item kSlotItems[] = {{1029, kSlotName}, {1031, kSlotType}, {1033, kSlotValue}, {1035, kSlotDictionary}};
constexpr Item kConnectItems[] = {{1037, kMySlot}, {1038, kConnectVek}, {1039, kConnectSlot}, {1040, kConnectType},
                                  {1042, kConnectPropagation}};
// As with the vek items, the hidden 1051 and 1053 precede their master 1150.
constexpr Item kIconItems[] = {{1045, kIconLabel}, {1047, kIconFile},     {1049, kIconMemo},  {1051, kIconPosition},
                               {1053, kIconSize},  {1150, kIconGeometry}, {1055, kIconFrame}, {1057, kIconColor},
                               {1059, kIconFont},  {1061, kIconProtect}};
}  // namespace

CPage2::CPage2(CDocDlg *owner, QWidget *parent) : CDocPage(owner, parent, 130) {
  auto *l = new QGridLayout(this);
  QGridLayout *g = nullptr;
  l->addWidget(group(this, 1159, QString(), &g), 0, 0, 2, 1);
  addCheck(1116, "&Vek Infomation", g, 0, 0, 2);
  addCheck(1118, "Label", g, 1, 0);
  addCheck(1120, "File", g, 1, 1);
  addCheck(1122, "Memo", g, 2, 0);
  addCheck(1124, "Grouped", g, 2, 1);
  addCheck(1126, "Shared Copy", g, 3, 0);
  addCheck(1148, "Display", g, 3, 1);
  // Boxes made with an empty label and no grid are the hidden halves of a visible one: 1148 drives
  // 1015 and 1128, 1149 drives 1017 and 1019, and 1150 drives 1051 and 1053, all through masters.
  addCheck(1015, "", nullptr, 0, 0);
  addCheck(1128, "", nullptr, 0, 0);
  addCheck(1149, "Geometry", g, 4, 0);
  addCheck(1017, "", nullptr, 0, 0);
  addCheck(1019, "", nullptr, 0, 0);
  addCheck(1021, "Border", g, 4, 1);
  addCheck(1164, "Color", g, 5, 0);
  addCheck(1023, "Font", g, 5, 1);
  addCheck(1025, "Prevent", g, 6, 0);
  l->addWidget(group(this, 1160, QString(), &g), 0, 1);
  addCheck(1027, "S&lot Infomation", g, 0, 0, 3);
  addCheck(1029, "Name", g, 1, 0);
  addCheck(1031, "Type", g, 1, 1);
  addCheck(1033, "Value", g, 1, 2);
  QLineEdit *number = addEdit(1131, g, 2, 0);
  // The number needs a valid start value. OnInitDialog runs slotRule with the slot box still off,
  // and that path calls TakeValues, which would prompt on an empty edit.
  number->setText(QStringLiteral("1"));
  auto *spin = new CDocSpinButtonCtrl(this, number);
  zoasker::SetControlId(spin, 1136);
  g->addWidget(spin, 2, 1);
  auto *unit = new QLabel(text(1158, "Line(s)"), this);
  zoasker::SetControlId(unit, 1158);
  g->addWidget(unit, 2, 2);
  addCheck(1035, "Dictionary Data", g, 3, 0, 3);
  l->addWidget(group(this, 1161, QString(), &g), 1, 1);
  addCheck(1147, "Co&nnection Infomation", g, 0, 0, 2);
  addCheck(1037, "Slot Name", g, 1, 0);
  addCheck(1038, "Connect Vek Name", g, 1, 1);
  addCheck(1039, "Connect Slot Name", g, 2, 0);
  addCheck(1040, "Connect Type", g, 2, 1);
  addCheck(1042, "Propagation", g, 3, 0);
  l->addWidget(group(this, 1162, QString(), &g), 2, 0, 1, 2);
  addCheck(1044, "&Icon Infomation", g, 0, 0, 3);
  addCheck(1045, "Label", g, 1, 0);
  addCheck(1047, "File", g, 1, 1);
  addCheck(1049, "Memo", g, 1, 2);
  addCheck(1150, "Geometry", g, 2, 0);
  addCheck(1051, "", nullptr, 0, 0);
  addCheck(1053, "", nullptr, 0, 0);
  addCheck(1055, "Border", g, 2, 1);
  addCheck(1057, "Color", g, 2, 2);
  addCheck(1059, "Font", g, 3, 0);
  addCheck(1061, "Prevent", g, 3, 1);
  auto *buttons = new QHBoxLayout;
  for (auto [id, label] : {std::pair{1133, "All Selec&t"}, std::pair{1135, "&Clear"}}) {
    auto *b = new QPushButton(text(id, label), this);
    zoasker::SetControlId(b, id);
    // Push buttons in a QDialog are auto-default, so without this the Enter key could select or
    // clear everything on the page.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  l->addLayout(buttons, 3, 0, 1, 2);

  auto onClick = [this](int id, auto handler) {
    connect(qobject_cast<QAbstractButton *>(Control(id)), &QAbstractButton::clicked, this, handler);
  };
  onClick(1116, [this] { vekRule(); });
  onClick(1027, [this] { slotRule(); });
  onClick(1033, [this] { valueRule(); });
  onClick(1147, [this] { connectionRule(); });
  onClick(1044, [this] { iconRule(); });
  for (int id : {1148, 1149, 1150}) onClick(id, [this, id] { masters(id); });
  onClick(1133, [this] { AllSelect(); });
  onClick(1135, [this] { Clear(); });
}

QWidget *CPage2::FirstControl() const { return Control(1116); }

void CPage2::OnInitDialog() {
  // The spin control declares no Q_OBJECT, so qobject_cast cannot be used for it. The static_cast
  // relies on 1136 being given to a CDocSpinButtonCtrl in the constructor.
  static_cast<CDocSpinButtonCtrl *>(Control(1136))->SetRange(1, 9999);
  vekRule();
  slotRule();
  iconRule();
}

// lines_ changes only when the number is accepted: "42" sets it to 42, while "0", "12x" or an
// empty edit prompt and leave the former value. Store writes lines_, not the text of the edit.
bool CPage2::TakeValues() {
  auto *edit = qobject_cast<QLineEdit *>(Control(1131));
  int v = 0;
  if (!integerIn(edit, &v) || v < 1 || v > 9999) {
    DocRangePrompt(owner_, 1, 9999);
    edit->setFocus();
    edit->selectAll();
    return false;
  }
  lines_ = v;
  return true;
}

void CPage2::vekRule() {
  const bool on = IsChecked(1116);
  for (const Item &i : kVekItems) Enable(i.id, on);
}

// Switching the slot box off disables the line number, so the number must be valid first;
// otherwise the user could no longer reach it to correct it. On refusal the box is checked again
// and the controls stay enabled.
void CPage2::slotRule() {
  if (IsChecked(1027)) {
    for (int id : {1029, 1031, 1033}) Enable(id, true);
    valueRule();
    return;
  }
  if (!TakeValues()) {
    SetCheck(1027, true);
    return;
  }
  for (int id : {1029, 1031, 1033, 1035, 1131, 1136, 1158}) Enable(id, false);
}

// The line number and the dictionary box need both the slot box and the value box. If either is
// off they are disabled, but as in slotRule only after the number passes; a refusal puts the value
// box back on.
void CPage2::valueRule() {
  if (IsChecked(1027) && IsChecked(1033)) {
    for (int id : {1035, 1136, 1131, 1158}) Enable(id, true);
    return;
  }
  if (!TakeValues()) {
    SetCheck(1033, true);
    return;
  }
  for (int id : {1035, 1136, 1131, 1158}) Enable(id, false);
}

void CPage2::connectionRule() {
  const bool on = IsChecked(1147);
  for (const Item &i : kConnectItems) Enable(i.id, on);
}

void CPage2::iconRule() {
  const bool on = IsChecked(1044);
  for (const Item &i : kIconItems) Enable(i.id, on);
}

// Copies the state of a visible box to the two hidden boxes behind it, so that Store can write all
// three items straight from their own boxes.
void CPage2::masters(int master) {
  const bool on = IsChecked(master);
  if (master == 1148) SetCheck(1015, on), SetCheck(1128, on);
  if (master == 1149) SetCheck(1017, on), SetCheck(1019, on);
  if (master == 1150) SetCheck(1051, on), SetCheck(1053, on);
}

// The search reaches the hidden boxes too, so no master needs to run. The connection box 1147 is
// checked like the others but keeps its enabled state. The line number is enabled directly because
// the slot and value boxes are now both on.
void CPage2::AllSelect() {
  for (QCheckBox *b : findChildren<QCheckBox *>()) {
    if (zoasker::ControlId(b) != 1147) b->setEnabled(true);
    b->setChecked(true);
  }
  for (int id : {1131, 1136, 1158}) Enable(id, true);
}

// Clears the items but leaves the four section boxes checked, so the items can be picked again at
// once. The number is tested first: with a bad one the page stays untouched, and with a good one
// the rules called below do not prompt.
void CPage2::Clear() {
  if (!TakeValues()) return;
  SetCheck(1116, true);
  vekRule();
  for (const Item &i : kVekItems) SetCheck(i.id, false);
  SetCheck(1027, true);
  slotRule();
  for (const Item &i : kSlotItems) SetCheck(i.id, false);
  // The value box has just been unchecked, and this is the state valueRule would give for it.
  // Setting it directly avoids a second look at the number.
  for (int id : {1035, 1131, 1136, 1158}) Enable(id, false);
  SetCheck(1147, true);
  for (const Item &i : kConnectItems) SetCheck(i.id, false);
  connectionRule();
  SetCheck(1044, true);
  iconRule();
  for (const Item &i : kIconItems) SetCheck(i.id, false);
}

void CPage2::Load(ZoDocEnv *env) {
  auto *number = qobject_cast<QLineEdit *>(Control(1131));
  // The number goes in before any box is set, because slotRule and valueRule may test it. With no
  // limit stored, 1 is shown, the lowest number TakeValues accepts.
  number->setText(QString::number(env->GetLimitStringLength() ? env->GetLimitStringLengthNumber() : 1));
  if (env->GetInformationAll()) {
    AllSelect();
    // The stored all-items setting leaves the dictionary data out, so its box is cleared after
    // AllSelect has checked it.
    SetCheck(1035, false);
  } else {
    SetCheck(1116, env->GetVekInfo());
    vekRule();
    SetCheck(1027, env->GetSlotInfo());
    slotRule();
    SetCheck(1147, env->GetConnectionInfo());
    connectionRule();
    SetCheck(1044, env->GetIconInfo());
    iconRule();
    number->setText(QString::number(env->GetSlotLNumber()));
    for (const Item &i : kVekItems) {
      SetCheck(i.id, env->GetItem(i.item));
      if (i.id == 1148 || i.id == 1149) masters(i.id);
    }
    for (const Item &i : kSlotItems) {
      SetCheck(i.id, env->GetItem(i.item));
      if (i.id == 1033) valueRule();
    }
    for (const Item &i : kConnectItems) SetCheck(i.id, env->GetItem(i.item));
    for (const Item &i : kIconItems) {
      SetCheck(i.id, env->GetItem(i.item));
      if (i.id == 1150) masters(i.id);
    }
  }
  // Takes over the loaded number without a prompt. One outside 1 to 9999 leaves lines_ as it was
  // and is reported when TakeValues next runs.
  int v = 0;
  if (integerIn(number, &v) && v >= 1 && v <= 9999) lines_ = v;
}

// A refused number returns 0 before anything is written, so the settings stay as they were. Each
// section is then stored twice, as its own flag and as an item, and both have to agree.
int CPage2::Store(ZoDocEnv *env) {
  if (!TakeValues()) return 0;
  env->SetVekInfo(IsChecked(1116));
  env->SetItem(kAttr, IsChecked(1116));
  env->SetSlotInfo(IsChecked(1027));
  env->SetItem(kSlot, IsChecked(1027));
  env->SetConnectionInfo(IsChecked(1147));
  env->SetItem(kConnect, IsChecked(1147));
  env->SetIconInfo(IsChecked(1044));
  env->SetItem(kIcon, IsChecked(1044));
  env->SetSlotLNumber(lines_);
  env->SetLimitStringLength(1);
  env->SetLimitStringLengthNumber(lines_);
  for (const Item &i : kVekItems) env->SetItem(i.item, IsChecked(i.id));
  for (const Item &i : kSlotItems)
    if (i.id != 1035) env->SetItem(i.item, IsChecked(i.id));
  // The number passed TakeValues above, so this call cannot prompt or check the value box again;
  // it only brings the enabled states in line.
  valueRule();
  env->SetItem(kSlotDictionary, IsChecked(1035));
  for (const Item &i : kConnectItems) env->SetItem(i.item, IsChecked(i.id));
  for (const Item &i : kIconItems) env->SetItem(i.item, IsChecked(i.id));
  return 1;
}

// ---- page 3 ------------------------------------------------------------------

namespace {
// The header combo box tells its page when its list drops down and closes.
class CDocComboBox : public QComboBox {
 public:
  CDocComboBox(QWidget *parent, CPage3 *page) : QComboBox(parent), page_(page) {}
  void showPopup() override {
    // The entries are filled in before the base class opens the list, so the popup shows them with
    // the current time in their examples.
    page_->DropDown();
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    // The pick is made after the list has closed.
    QMetaObject::invokeMethod(this, [this] { page_->CloseUp(); }, Qt::QueuedConnection);
  }

 private:
  CPage3 *page_;
};
}  // namespace

CPage3::CPage3(CDocDlg *owner, QWidget *parent) : CDocPage(owner, parent, 132) {
  auto *g = new QGridLayout(this);
  addCheck(1138, "S&tart Up an Associated Application", g, 0, 0, 2);
  // The command edit and its browse button are hidden. The edit still carries the command string
  // between Load and Store.
  addEdit(1140, nullptr, 0, 0);
  auto *browse = new QPushButton(text(1063, "Browse"), this);
  zoasker::SetControlId(browse, 1063);
  browse->hide();
  addCheck(1144, "&File Header", g, 1, 0);
  auto *header = new CDocComboBox(this, this);
  header->setEditable(true);
  // With NoInsert, pressing Enter on typed text adds no entry. DropDown and CloseUp count
  // positions in the list and depend on its being filled by them and Load alone.
  header->setInsertPolicy(QComboBox::NoInsert);
  zoasker::SetControlId(header, 1013);
  g->addWidget(header, 1, 1);
  addCheck(1142, "Change &Page", g, 2, 0, 2);
  g->setRowStretch(3, 1);
  g->setColumnStretch(1, 1);
  connect(Check(1144), &QCheckBox::clicked, this, [this] { headerRule(); });
  connect(Check(1138), &QCheckBox::clicked, this, [this] { applicationRule(); });
  connect(browse, &QPushButton::clicked, this, [this] {
    const std::string chosen = pf::chooseFile(this, QString(), std::string(), {}, pf::ChooseFor::Open);
    if (!chosen.empty()) qobject_cast<QLineEdit *>(Control(1140))->setText(pf::toQString(chosen));
  });
}

QWidget *CPage3::FirstControl() const { return Control(1138); }

void CPage3::OnInitDialog() {
  headerRule();
  applicationRule();
}

void CPage3::headerRule() { Enable(1013, IsChecked(1144)); }
void CPage3::applicationRule() {
  Enable(1140, IsChecked(1138));
  Enable(1063, IsChecked(1138));
}

// Rebuilds the list as the present text, if there is one, followed by the patterns with an example
// each, such as "\\H:\\m:\\S (09:30:00)". Signals are blocked because clearing and refilling would
// report text changes the user did not make. hadText_ tells CloseUp whether the patterns start at
// 1 or at 0.
void CPage3::DropDown() {
  auto *c = qobject_cast<QComboBox *>(Control(1013));
  const QString text = c->currentText();
  const QSignalBlocker block(c);
  c->clear();
  hadText_ = !text.isEmpty();
  dropped_ = true;
  if (hadText_) c->addItem(text);
  const std::time_t now = std::time(nullptr);
  const std::tm *t = std::localtime(&now);
  for (int i = 0; i < 6; ++i) {
    char example[128] = "";
    // strftime writes month names in the encoding of the locale, so the example is converted with
    // fromLocal8Bit while the pattern itself is UTF-8.
    if (t) std::strftime(example, sizeof example, kPatterns[i][1], t);
    c->addItem(QString::fromUtf8(kPatterns[i][0]) + " (" + QString::fromLocal8Bit(example) + ")");
  }
  if (DocString(202) == "Japanese" && t) {
    char example[128];
    // tm_year counts from 1900 and tm_mon from 0. For March 2010 the fields are 110 and 2, which
    // give year 110 + 1900 - 1988 = 22 and month 3.
    std::snprintf(example, sizeof example, "平成%02d年%02d月%02d日", t->tm_year + 1900 - 1988, t->tm_mon + 1, t->tm_mday);
    c->addItem(QString::fromUtf8(kPatterns[6][0]) + " (" + QString::fromUtf8(example) + ")");
  }
  // Puts the former text back into the edit, since adding entries to an empty combo box selects
  // the first of them.
  c->setCurrentIndex(hadText_ ? 0 : -1);
  if (!hadText_) c->setEditText(QString());
}

void CPage3::CloseUp() {
  // Qt also closes a list that never dropped down.
  if (!dropped_) return;
  dropped_ = false;
  auto *c = qobject_cast<QComboBox *>(Control(1013));
  int k = c->currentIndex();
  // Turns the list position into a pattern index. With a text on top, entry 2 becomes pattern 1,
  // "\\Y\\M\\D"; entry 0 becomes -1, so the text is kept as it is.
  if (hadText_ && k >= 0) --k;
  // Pattern 6 is offered only in Japanese. It is accepted only if the list has 7 entries, or 8
  // with the text on top.
  if (k < 0 || k > 6 || (k == 6 && c->count() < 7 + (hadText_ ? 1 : 0))) return;
  const QSignalBlocker block(c);
  // Entry 0 is replaced by the pattern without its example, because Store saves the current text
  // and the example must not get into the header string. The other entries remain until the next
  // DropDown clears them.
  c->removeItem(0);
  c->insertItem(0, QString::fromUtf8(kPatterns[k][0]));
  c->setCurrentIndex(0);
}

void CPage3::Load(ZoDocEnv *env) {
  SetCheck(1138, env->GetAfterCommand());
  qobject_cast<QLineEdit *>(Control(1140))->setText(pf::toQString(env->GetAfterCommandString()));
  applicationRule();
  // The one box stands for two settings and is checked when either of them is 1.
  SetCheck(1142, env->GetChangePage() == 1 || env->GetChangePageAllVek() == 1);
  SetCheck(1144, env->GetFileHeader());
  auto *c = qobject_cast<QComboBox *>(Control(1013));
  const QSignalBlocker block(c);
  // Entry 0 is the place of the current text, so the old one is removed before the loaded string
  // goes in. Signals are blocked for the same reason as in DropDown.
  if (c->count()) c->removeItem(0);
  c->insertItem(0, pf::toQString(env->GetFileHeaderString()));
  c->setCurrentIndex(0);
  headerRule();
}

int CPage3::Store(ZoDocEnv *env) {
  env->SetAfterCommand(IsChecked(1138));
  env->SetAfterCommandString(pf::fromQString(qobject_cast<QLineEdit *>(Control(1140))->text()).c_str());
  env->SetChangePage(IsChecked(1142));
  env->SetFileHeader(IsChecked(1144));
  env->SetFileHeaderString(pf::fromQString(qobject_cast<QComboBox *>(Control(1013))->currentText()).c_str());
  return 1;
}

// ---- page 4 ------------------------------------------------------------------

CPage4::CPage4(CDocDlg *owner, QWidget *parent) : CDocPage(owner, parent, 133) {
  auto *l = new QGridLayout(this);
  addCheck(1002, "V3.0 Interchangeable", l, 0, 0, 2);
  QGridLayout *g = nullptr;
  l->addWidget(group(this, 0, QString(), &g), 1, 0);
  // Page 1 has a control 1072 as well. Ids need to be unique only within a page, since Control
  // searches from its own page.
  auto *r1 = addRadio(1072, "List", g, 0, 0);
  auto *r2 = addRadio(1073, "Dtail Step1", g, 1, 0);
  auto *r3 = addRadio(1074, "Detail Step2", g, 2, 0);
  exclusive({r1, r2, r3});
  // Puts one numeric setting in a row: caption, edit, and the arrows bound to that edit. The
  // caption is looked up by a word instead of an id, "dlg133.lines" for the first, and falls back
  // to the built-in text.
  auto number = [&](int edit, int spin, const char *key, const char *caption, int row) {
    auto *e = addEdit(edit, l, row, 1);
    auto *s = new CDocSpinButtonCtrl(this, e);
    zoasker::SetControlId(s, spin);
    l->addWidget(s, row, 2);
    const QString shown = DocText(std::string("dlg133.") + key);
    l->addWidget(new QLabel(shown.isEmpty() ? QString::fromUtf8(caption) : shown, this), row, 0);
  };
  number(1102, 1067, "lines", "Lines Of 1Page", 2);
  number(1100, 1071, "columns", "Characters Of 1Line", 3);
  addCheck(1104, "Header", l, 4, 0);
  addEdit(1108, l, 4, 1);
  addCheck(1106, "Footer", l, 5, 0);
  addEdit(1110, l, 5, 1);
  addCheck(1112, "Page Number Is Applied", l, 6, 0);
  addCheck(1113, "Date", l, 7, 0);
  l->addWidget(group(this, 0, QString(), &g), 8, 0, 1, 2);
  auto *d1 = addRadio(1005, "Date", g, 0, 0);
  auto *d2 = addRadio(1007, "japanesewareki", g, 0, 1);
  auto *d3 = addRadio(1117, "Free Format", g, 0, 2);
  // As on page 1, the exclusion is connected before the handlers that enable or disable the free
  // format edit.
  exclusive({d1, d2, d3});
  addEdit(1097, g, 1, 0, 3);
  addCheck(1011, "Change Page", l, 9, 0);
  connect(Check(1002), &QCheckBox::clicked, this, [this] { compatibilityRule(); });
  connect(Check(1104), &QCheckBox::clicked, this, [this] { headerFooterRule(); });
  connect(Check(1106), &QCheckBox::clicked, this, [this] { headerFooterRule(); });
  connect(Check(1113), &QCheckBox::clicked, this, [this] { dateRule(); });
  connect(d3, &QRadioButton::clicked, this, [this] { Enable(1097, true); });
  for (QRadioButton *r : {d1, d2})
    connect(r, &QRadioButton::clicked, this, [this] { Enable(1097, false); });
}

QWidget *CPage4::FirstControl() const { return Control(1002); }

void CPage4::OnInitDialog() {
  for (int id : {1067, 1071}) {
    auto *s = static_cast<CDocSpinButtonCtrl *>(Control(id));
    // The arrows move within 0 to 9999, while Store accepts a narrower range of its own. The range
    // set here only limits stepping.
    s->SetRange(0, 9999);
    s->SetPos(0);
  }
  SetCheck(1002, true);
  compatibilityRule();
}

// Checked, the box opens the layout controls, but each dependent one only as far as its own switch
// allows: a header text needs the header box, and the page number and date need a header or a
// footer to stand in. Unchecked, everything but the box itself is disabled.
void CPage4::compatibilityRule() {
  if (IsChecked(1002)) {
    for (int id : {1072, 1073, 1074, 1102, 1100, 1067, 1071, 1104, 1106}) Enable(id, true);
    Enable(1108, IsChecked(1104));
    Enable(1110, IsChecked(1106));
    const bool either = IsChecked(1104) || IsChecked(1106);
    Enable(1112, either);
    Enable(1113, either);
    dateRule();
    Enable(1011, true);
    return;
  }
  for (int id : {1072, 1073, 1074, 1102, 1100, 1067, 1071, 1104, 1106, 1108, 1110, 1112, 1113, 1005, 1007, 1117,
                 1097, 1011})
    Enable(id, false);
}

// The page number and date are printed settings of the header or footer, so with both off they and
// the date formats are disabled. With either on, dateRule settles the formats.
void CPage4::headerFooterRule() {
  Enable(1108, IsChecked(1104));
  Enable(1110, IsChecked(1106));
  if (!IsChecked(1104) && !IsChecked(1106)) {
    for (int id : {1112, 1113, 1005, 1007, 1117, 1097}) Enable(id, false);
    return;
  }
  Enable(1112, true);
  Enable(1113, true);
  dateRule();
}

// The free format edit opens only when its radio is the one checked. With the date on and another
// format chosen it is left as it is; the click handlers of the other two radios disable it.
void CPage4::dateRule() {
  if (IsChecked(1113)) {
    for (int id : {1005, 1007, 1117}) Enable(id, true);
    if (IsChecked(1117)) Enable(1097, true);
    return;
  }
  for (int id : {1005, 1007, 1117, 1097}) Enable(id, false);
}

void CPage4::Load(ZoDocEnv *env) {
  SetCheck(1002, env->GetIsPage());
  if (env->GetTypeOfList()) {
    SetCheck(1072, true);
  } else {
    // These radios do not exclude one another when set by code, so List has to be cleared
    // explicitly before the two detail steps are set.
    SetCheck(1072, false);
    SetCheck(1073, env->GetOneColumn());
    SetCheck(1074, env->GetTwoColumns());
  }
  auto edit = [this](int id) { return qobject_cast<QLineEdit *>(Control(id)); };
  edit(1100)->setText(QString::number(static_cast<unsigned>(env->GetEffectiveLineLength())));
  edit(1102)->setText(QString::number(static_cast<unsigned>(env->GetPageLength())));
  SetCheck(1104, env->GetHeader());
  headerFooterRule();
  edit(1108)->setText(pf::toQString(env->GetHeaderStr()));
  SetCheck(1106, env->GetFooter());
  headerFooterRule();
  edit(1110)->setText(pf::toQString(env->GetFooterStr()));
  SetCheck(1112, env->GetPage());
  SetCheck(1113, env->GetDate());
  if (env->GetDateKind0()) SetCheck(1005, true);
  if (env->GetDateKind1()) SetCheck(1007, true);
  if (env->GetDateKind2()) SetCheck(1117, true);
  // Runs after the date box and the formats are set, because it reads both 1113 and 1117.
  dateRule();
  edit(1097)->setText(pf::toQString(env->GetFreeFormat()));
}

int CPage4::Store(ZoDocEnv *env) {
  env->SetIsPage(IsChecked(1002));
  env->SetOneColumn(IsChecked(1073));
  env->SetTwoColumns(IsChecked(1074));
  auto edit = [this](int id) { return qobject_cast<QLineEdit *>(Control(id)); };
  // Each row gives the edit, its lowest value and the message shown on refusal; the upper limit is
  // 999 for both. So 40 to 999 lines a page and 70 to 999 characters a line are accepted, whether
  // or not the edits are enabled.
  const struct {
    int id, low, message;
  } ranges[] = {{1102, 40, 90}, {1100, 70, 92}};
  for (const auto &r : ranges) {
    int v = 0;
    if (!integerIn(edit(r.id), &v) || v < r.low || v > 999) {
      DocErrorBox(owner_, r.message);
      edit(r.id)->setFocus();
      edit(r.id)->selectAll();
      // Settings written before the refusal stay written. With 60 lines and 65 characters the page
      // length is stored as 60, then message 92 appears and 0 is returned, with the header, footer
      // and date settings not yet taken.
      return 0;
    }
    if (r.id == 1102) env->SetPageLength(v);
    else env->SetLineLength(v);
  }
  env->SetHeader(IsChecked(1104));
  env->SetFooter(IsChecked(1106));
  env->SetHeaderStr(pf::fromQString(edit(1108)->text()).c_str());
  env->SetFooterStr(pf::fromQString(edit(1110)->text()).c_str());
  env->SetPage(IsChecked(1112));
  env->SetDate(IsChecked(1113));
  env->SetDateKind0(IsChecked(1005));
  env->SetDateKind1(IsChecked(1007));
  env->SetDateKind2(IsChecked(1117));
  env->SetFreeFormat(pf::fromQString(edit(1097)->text()).c_str());
  return 1;
}
