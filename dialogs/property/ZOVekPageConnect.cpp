/*
 * Shows how one vek is connected and lets the user edit its propagation flags and auto-connect
 * names. LoadPage copies what it needs from the vek into page members and fills the list; the two
 * buttons open dialogs that edit those copies, and ApplyPage writes them back to the vek. LoadPage
 * may run before the window exists: it then remembers the vek, and OnInitDialog loads it again.
 */
#include "dialogs/property/ZOVekPageConnect.h"

#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekListWalk.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"
#include "wrapper/NxObject.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

enum : int {
  IDC_AUTO = 36013,
  IDC_FLOW = 36014,
  IDC_PARENT = 36081,
  IDC_LIST = 36088,
  IDC_PARENT_TEXT = 36119,
  IDS_ICON = 36225,
  IDS_LINE = 36227,
  IDS_MORE = 36228,
  IDS_ICON_MORE = 36229,
  IDS_PASTING = 36230,
};

// Masks for isProtected2; when the test succeeds, LoadPage disables the matching button.
constexpr std::int32_t kFlowLocked = 0x20000000, kAutoLocked = 0x40000000;

// Pairs of control id and help id, closed by a zero pair; the parent label shares the help of the
// edit field beside it.
const DWORD kHelp[] = {IDC_LIST, IDC_LIST, IDC_PARENT_TEXT, IDC_PARENT, IDC_PARENT, IDC_PARENT,
                       IDC_FLOW, IDC_FLOW, IDC_AUTO,        IDC_AUTO,   0,          0};

std::string ownName(ZoSimpleVek *vek) {
  const char *name = vek ? vek->get_own_name() : nullptr;
  return name ? name : "";
}

bool gone(ZoSimpleVek *vek) { return !vek || vek->isDeleteHide(); }

QWidget *owner() {
  HWND base = NxGWrap::GetBaseWindowHandle();
  QWidget *w = base ? pf::widgetOf(base) : nullptr;
  return w ? w->window() : QApplication::activeWindow();
}

// The pointer leads into the string's own buffer, so it is valid only while the string is alive
// and unchanged.
char *orNull(std::string &text) { return text.empty() ? nullptr : text.data(); }

}  // namespace

ZOVekPageConnect::ZOVekPageConnect(QWidget *parent) : ZOVekPropertyPage(3624, parent) {
  auto *grid = new QGridLayout(this);
  list_ = new QTreeWidget(this);
  SetControlId(list_, IDC_LIST);
  list_->setRootIsDecorated(false);
  list_->setColumnCount(3);
  list_->setHeaderLabels({FormsText("36232"), FormsText("36226"), FormsText("36231")});
  list_->header()->setSectionsClickable(false);
  // SetColumnWidths sets all three widths itself; a stretching last section would override the
  // third.
  list_->header()->setStretchLastSection(false);
  grid->addWidget(list_, 0, 0, 1, 2);
  auto *text = new QLabel(FormsText("dlg3624.36119"), this);
  SetControlId(text, IDC_PARENT_TEXT);
  auto *parentEdit = new QLineEdit(this);
  SetControlId(parentEdit, IDC_PARENT);
  parentEdit->setReadOnly(true);
  grid->addWidget(text, 1, 0);
  grid->addWidget(parentEdit, 1, 1);
  flow_ = new QPushButton(FormsText("dlg3624.36014"), this);
  auto_ = new QPushButton(FormsText("dlg3624.36013"), this);
  SetControlId(flow_, IDC_FLOW);
  SetControlId(auto_, IDC_AUTO);
  flow_->setAutoDefault(false);
  auto_->setAutoDefault(false);
  grid->addWidget(flow_, 2, 0);
  grid->addWidget(auto_, 2, 1);
  connect(flow_, &QPushButton::clicked, this, [this] { OnControlFlow(); });
  connect(auto_, &QPushButton::clicked, this, [this] { OnAutoConnect(); });
}

const DWORD *ZOVekPageConnect::GetHelpIDs() { return kHelp; }

bool ZOVekPageConnect::OnInitDialog() {
  LoadPage(vek_);
  return true;
}

void ZOVekPageConnect::DoDataExchange(ZODataExchange *dx) { DDX_Text(dx, IDC_PARENT, parentName_); }

// Shares the width out in twentieths, 7 + 7 + 6. A viewport of 400 gives u = 20 and widths of 135,
// 145 and 118, together 398, so the columns fit. The floor of 8 catches a viewport narrower than
// 20, where u is 0 and two of the results are negative.
void ZOVekPageConnect::SetColumnWidths() {
  const int u = list_->viewport()->width() / 20;
  const int widths[3] = {7 * u - 5, 7 * u + 5, 6 * u - 2};
  for (int c = 0; c < 3; ++c) list_->setColumnWidth(c, std::max(widths[c], 8));
}

void ZOVekPageConnect::resizeEvent(QResizeEvent *e) {
  ZOVekPropertyPage::resizeEvent(e);
  SetColumnWidths();
}

// Appends to three parallel vectors; rows_ must stay equal to their length, since LoadPage indexes
// all three up to it.
void ZOVekPageConnect::AddRow(UINT kind, ZoSimpleVek *labelled, const char *slot) {
  kinds_.push_back(DialogString(kind));
  names_.push_back(ownName(labelled));
  slots_.push_back(slot ? slot : "");
  ++rows_;
}

void ZOVekPageConnect::LoadPage(ZoSimpleVek *vek) {
  modified_ = 0;
  if (!vek) return;
  vek_ = vek;
  if (!HasWindow()) return;
  const bool flowLocked = vek->isProtected2(kFlowLocked), autoLocked = vek->isProtected2(kAutoLocked);
  flow_->setEnabled(!flowLocked);
  auto_->setEnabled(!autoLocked);
  parentName_ = ownName(vek->get_parent());
  flags_ = BYTE(vek->get_propagation_control());
  flagsProtected_ = BYTE(vek->get_protect_propagation_control());
  children_ = DialogString(36294);
  self_ = DialogString(36293);
  parent_ = DialogString(36292);

  kinds_.clear();
  names_.clear();
  slots_.clear();
  rows_ = 0;
  ZoSimpleVek *parent = vek->get_parent();
  ZoSimpleVek *link = vek->get_datalink_parent();
  const char *slot = vek->get_slotname();
  // A link parent other than the parent means the slot belongs to another vek, so the row names
  // that one; otherwise it names the parent itself.
  if (parent && link && !gone(parent) && !gone(link) && slot)
    AddRow(link != parent ? IDS_MORE : IDS_PASTING, link != parent ? link : parent, slot);
  // Line connections are found from the other end: a dependent of the same model whose horizon vek
  // is this one counts as a link, and its parent and slot make the row.
  if (ZoSimpleModel *model = vek->get_model())
    for (ZoVekNode *n = ZoVekListWalk::first(model->get_dependents()); n; n = n->next) {
      ZoSimpleVek *d = n->vek;
      if (d != vek && d->get_horizon_vek() == vek && !gone(d)) AddRow(IDS_LINE, d->get_parent(), d->get_slotname());
    }
  if (ZoSimpleVek *icon = vek->get_icon()) {
    ZoSimpleVek *iconParent = icon->get_parent();
    ZoSimpleVek *iconLink = icon->get_datalink_parent();
    if (iconParent && !gone(iconParent) && icon->get_slotname() && iconLink && !gone(iconLink))
      AddRow(iconLink != iconParent ? IDS_ICON_MORE : IDS_ICON, iconLink != iconParent ? iconLink : iconParent,
             icon->get_slotname());
  }
  list_->setUpdatesEnabled(false);
  list_->clear();
  for (int i = 0; i < rows_; ++i) {
    // Constructing the item with the list as parent appends it and gives the list ownership;
    // clear() has deleted the previous items.
    auto *item = new QTreeWidgetItem(list_);
    item->setText(0, pf::toQString(kinds_[std::size_t(i)]));
    item->setText(1, pf::toQString(names_[std::size_t(i)]));
    item->setText(2, pf::toQString(slots_[std::size_t(i)]));
  }
  list_->setUpdatesEnabled(true);
  SetColumnWidths();
  UpdateData(false);

  // A vek without slots has nothing to connect, so both buttons go off whatever the locks say;
  // this overrides the earlier setting.
  const bool noSlots = !vek->get_model() || vek->get_model()->get_slotsize() == 0;
  flow_->setEnabled(!noSlots && !flowLocked);
  auto_->setEnabled(!noSlots && !autoLocked);

  // Null names become empty strings here; ApplyPage turns empty ones back into null through
  // orNull.
  const char *a = vek->get_autoconnect_vek_name();
  const char *b = vek->get_autoconnect_own_name();
  const char *c = vek->get_autoconnect_slotname();
  autoConnect_.vekName = a ? a : "";
  autoConnect_.labelName = b ? b : "";
  autoConnect_.slotName = c ? c : "";
  autoConnect_.protect = vek->get_protect_autoconnect() ? 1 : 0;
}

void ZOVekPageConnect::OnControlFlow() {
  busy_ = 1;
  ZOPropagationInfo dialog(flags_, flagsProtected_, children_, self_, parent_, owner());
  if (dialog.DoModal() == IDOK) {
    flags_ = dialog.GetPropagationFlag();
    Changed();
  }
  busy_ = 0;
}

void ZOVekPageConnect::OnAutoConnect() {
  busy_ = 1;
  // The dialog works on a copy, so Cancel leaves autoConnect_ as it was.
  ZOAutoConnectInfo copy = autoConnect_;
  int result;
  {
    ZOAutoConnectDialog dialog(&copy, owner());
    result = dialog.DoModal();
  }
  if (result == IDOK) {
    autoConnect_ = copy;
    Changed();
  }
  busy_ = 0;
}

void ZOVekPageConnect::ApplyPage() {
  UpdateData(true);
  busy_ = 1;
  if (vek_) {
    vek_->set_propagation_control(char(flags_));
    // Protection is lifted first so that the names are set on an unprotected vek, and the page's
    // own value follows last; in another order the names would be written under protection.
    vek_->set_protect_autoconnect(0);
    vek_->set_autoconnect(orNull(autoConnect_.vekName), orNull(autoConnect_.labelName),
                          orNull(autoConnect_.slotName));
    vek_->set_protect_autoconnect(char(autoConnect_.protect));
  }
  modified_ = 0;
  busy_ = 0;
}
