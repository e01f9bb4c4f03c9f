/*
 * Lets the user choose what an icon displays (default, caption or image file) and when its content
 * loads. LoadPage reads the state through the desktop view into page members, the control handlers
 * change those members, and ApplyPage hands them to the view. The timing is applied before the
 * display because it can replace the icon itself, after which shown_ must point at the new one.
 * busy_ is set around the file dialog and the apply step.
 */
#include "dialogs/property/ZOVekPageIcon.h"

#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/DialogHelpers.h"
#include "desktop/FileDialogs.h"
#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekList.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

enum : int {
  IDC_BROWSE = 36015,
  IDC_TIMING = 36052,
  IDC_CAPTION = 36103,
  IDC_DEFAULT = 36104,
  IDC_IMAGE = 36105,
  IDC_IMAGE_GROUP = 36120,
  IDS_WHEN_CREATED = 36209,
  IDS_WHEN_OPENED = 36210,
  IDS_NO_IMAGE = 36258,
  IDS_IMAGE_FILTER = 36259,
  IDS_OPEN_IMAGE = 36276,
};

// The icon menu's commands.
enum : int { kShowDefault = 58, kShowCaption = 59, kLoadWhenOpened = 102, kLoadWhenCreated = 103 };

// Radio buttons by display state.
const int kDisplays[3] = {IDC_DEFAULT, IDC_CAPTION, IDC_IMAGE};

const DWORD kHelp[] = {IDC_IMAGE_GROUP, IDC_IMAGE_GROUP, IDC_DEFAULT, IDC_DEFAULT, IDC_CAPTION, IDC_CAPTION,
                       IDC_IMAGE,       IDC_IMAGE,       IDC_BROWSE,  IDC_BROWSE,  IDC_TIMING,  IDC_TIMING,
                       0,               0};

CZOView *deskView() { return TheZOView(); }

// The folder part of a system path, or empty.
std::string folderOf(const std::string &path) {
  // Only backslashes separate folders here: C:\icons\a.bmp gives C:\icons, and a bare a.bmp gives
  // an empty string.
  const std::size_t at = path.find_last_of('\\');
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

}  // namespace

ZOVekPageIcon::ZOVekPageIcon(QWidget *parent) : ZOVekPropertyPage(3625, parent) {
  auto *box = new QVBoxLayout(this);
  auto *group = new QGroupBox(FormsText("dlg3625.36120"), this);
  SetControlId(group, IDC_IMAGE_GROUP);
  auto *radios = new QVBoxLayout(group);
  for (int display = 0; display < 3; ++display) {
    const int id = kDisplays[display];
    auto *radio = new QRadioButton(FormsText("dlg3625." + std::to_string(id)), group);
    SetControlId(radio, id);
    radios->addWidget(radio);
    // display is captured by value, so the handler gets its own button's index. clicked comes from
    // user action and not from setChecked, so loading the page does not mark it changed.
    connect(radio, &QRadioButton::clicked, this, [this, display] { OnDisplay(display); });
  }
  auto *browse = new QPushButton(FormsText("dlg3625.36015"), group);
  SetControlId(browse, IDC_BROWSE);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  radios->addWidget(browse, 0, Qt::AlignLeft);
  box->addWidget(group);
  auto *row = new QGridLayout;
  auto *timing = new QComboBox(this);
  SetControlId(timing, IDC_TIMING);
  auto *label = new QLabel(FormsText("dlg3625.timing"), this);
  label->setBuddy(timing);
  row->addWidget(label, 0, 0);
  row->addWidget(timing, 0, 1);
  // activated is likewise sent for user choices alone, even when the same item is picked again.
  connect(timing, &QComboBox::activated, this, [this] { OnTiming(); });
  box->addLayout(row);
  box->addStretch(1);
}

const DWORD *ZOVekPageIcon::GetHelpIDs() { return kHelp; }

bool ZOVekPageIcon::OnInitDialog() {
  // The order fixes the meaning of timing_: 0 is when created, 1 when opened. Both strings must be
  // in the box before LoadPage selects by index.
  AddComboString(this, IDC_TIMING, IDS_WHEN_CREATED, "When Icon Created");
  AddComboString(this, IDC_TIMING, IDS_WHEN_OPENED, "When Icon opend");
  LoadPage(shown_);
  return true;
}

void ZOVekPageIcon::DoDataExchange(ZODataExchange *dx) {
  auto *first = dx->PrepareCtrl(IDC_DEFAULT);
  if (!first) return;
  // With no button checked display_ keeps its value, and a display_ outside 0 to 2 leaves the
  // buttons as they are.
  if (dx->m_bSaveAndValidate) {
    for (int display = 0; display < 3; ++display)
      if (static_cast<QRadioButton *>(GetDlgItem(this, kDisplays[display]))->isChecked()) display_ = display;
  } else if (display_ >= 0 && display_ < 3) {
    static_cast<QRadioButton *>(GetDlgItem(this, kDisplays[display_]))->setChecked(true);
  }
  DDX_CBIndex(dx, IDC_TIMING, timing_);
}

void ZOVekPageIcon::EnableBrowse(bool on) { GetDlgItem(this, IDC_BROWSE)->setEnabled(on); }

void ZOVekPageIcon::LoadPage(ZoSimpleVek *shown) {
  modified_ = 0;
  if (!shown) return;
  shown_ = shown;
  CZOView *view = deskView();
  if (!HasWindow() || !view) return;
  display_ = previousDisplay_ = view->GetIconState(shown);
  EnableBrowse(display_ == 2);
  imageSet_ = 0;
  if (const char *picture = view->GetIconPictureName(shown)) {
    imageFile_ = picture;
    imageSet_ = 1;
  } else {
    imageFile_.clear();
    // Overrides the call above, so without a picture the browse button stays off until the image
    // radio button is clicked.
    EnableBrowse(false);
  }
  // The icon's kind tells its timing: ZoIconVek means when created, ZoDynamicLoadVek when opened.
  // For other kinds the box is disabled and timing_ keeps its old value; with timingChanged_ at 0,
  // ApplyPage then leaves the timing alone.
  QWidget *timing = GetDlgItem(this, IDC_TIMING);
  if (cmpvek(shown, "ZoIconVek")) {
    timing->setEnabled(true);
    timing_ = 0;
  } else if (cmpvek(shown, "ZoDynamicLoadVek")) {
    timing->setEnabled(true);
    timing_ = 1;
  } else {
    timing->setEnabled(false);
  }
  timingChanged_ = 0;
  UpdateData(false);
}

void ZOVekPageIcon::OnDisplay(int display) {
  EnableBrowse(display == 2);
  UpdateData(true);
  // Choosing the image while no file is set skips SetModified; OnBrowse makes that call once a
  // file is picked.
  if (display != 2 || imageSet_) SetModified(TRUE);
  modified_ = 1;
}

void ZOVekPageIcon::OnBrowse() {
  busy_ = 1;
  CZOView *view = deskView();
  const std::string filter = DialogString(IDS_IMAGE_FILTER);
  CSaveOpenDialog dialog(1, "bmp", imageFile_.c_str(),
                         CSaveOpenDialog::kHideReadOnly | CSaveOpenDialog::kNoChangeDir | CSaveOpenDialog::kFileMustExist,
                         filter.c_str(), view);
  dialog.SetTitle(DialogString(IDS_OPEN_IMAGE));
  // Starts in the folder of the current image, or in one taken from the environment's icon path
  // when the image has none.
  std::string folder = folderOf(imageFile_);
  if (folder.empty()) {
    ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
    folder = MakeDirectoryList(env ? env->GetZOICONPATH() : nullptr);
  }
  dialog.SetInitialDir(folder);
  if (dialog.DoModal() == IDOK) {
    imageFile_ = dialog.GetPathName();
    imageSet_ = 1;
    SetModified(TRUE);
    modified_ = 1;
  }
  busy_ = 0;
}

void ZOVekPageIcon::OnTiming() {
  // UpdateData overwrites timing_, so the old value is kept for the comparison; picking the same
  // item again does not set timingChanged_.
  const int before = timing_;
  UpdateData(true);
  SetModified(TRUE);
  if (timing_ != before) timingChanged_ = 1;
  modified_ = 1;
}

void ZOVekPageIcon::ApplyPage() {
  UpdateData(true);
  CZOView *view = deskView();
  if (!view || !shown_) return;
  // Busy before the timing: the kind change below selects the new icon and
  // refreshes the window, which must not reload this page half-way.
  busy_ = 1;
  if (timingChanged_) {
    // A change of load timing changes the icon's kind: a new icon takes the
    // old one's place, and the display goes to that one.
    auto *icon = dynamic_cast<ZoIconVek *>(shown_);
    // Both facts are read before the command, since the old icon must not be touched once it
    // succeeds; the vek it stood for leads to the new icon.
    ZoSimpleVek *stood = icon ? icon->get_vek() : nullptr;
    const bool selected = shown_->isSelected();
    timingChanged_ = 0;
    if (view->IconMenuAction(shown_, timing_ == 0 ? kLoadWhenCreated : kLoadWhenOpened)) {
      // The old icon is gone. A content loaded only now is found through the
      // selection, which the new icon took over.
      ZoSimpleVek *made = stood ? stood->get_icon() : nullptr;
      if (!made && selected) {
        ZoVekManager *manager = zodesk::vekManager();
        ZoVekList *chosen = manager ? manager->getSelectionVeks() : nullptr;
        // With several veks selected the new icon could not be told apart, so exactly one is
        // required.
        if (chosen && chosen->length() == 1) made = chosen->at(0);
      }
      shown_ = made;
      if (!shown_) {
        modified_ = 0;
        busy_ = 0;
        return;
      }
    }
  }
  switch (display_) {
    case 0: view->IconMenuAction(shown_, kShowDefault); break;
    case 1: view->IconMenuAction(shown_, kShowCaption); break;
    case 2:
      if (imageSet_) {
        // When the view does not take the picture name, the icon is put in state 0, the default
        // display.
        view->SetIconState(shown_, view->SetIconPictureName(shown_, imageFile_) ? 2 : 0);
      } else {
        // With no image to show, the user is told and the radio buttons go back to the state last
        // loaded or applied.
        DialogMessageBox(IDS_NO_IMAGE, MB_ICONINFORMATION);
        display_ = previousDisplay_;
        UpdateData(false);
        EnableBrowse(false);
      }
      break;
    default: break;
  }
  previousDisplay_ = display_;
  if (ZoVekView *v = shown_->get_view()) v->Redraw();
  modified_ = 0;
  busy_ = 0;
}
