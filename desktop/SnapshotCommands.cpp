// The view's desktop snapshot commands: save the desktop as a snapshot, open
// one, and ask before the desktop is given up.
#include "desktop/CZOMainFrame.h"
#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/FileDialogs.h"
#include "desktop/ToolsFacade.h"
#include "desktop/ZoBenchResource.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/base/text.h"
#include "platform/dialog/dialog.h"
#include "platform/qt/qtstring.h"
#include "platform/window/window.h"
#include "wrapper/NxTimer.h"

namespace {

// The directory of the last snapshot saved or opened.
std::string snapshotDirectory;
// Tells a directory not yet set from one that is empty, so the environment is asked at most once.
bool snapshotDirectorySet = false;

// The environment's path serves only until the first successful save or open. Without an
// environment the flag is set all the same, and the answer stays empty until rememberDirectory
// runs.
const std::string &rememberedDirectory() {
  if (!snapshotDirectorySet) {
    ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
    if (env) snapshotDirectory = MakeDirectoryList(env->GetZOSNAPSHOTPATH());
    snapshotDirectorySet = true;
  }
  return snapshotDirectory;
}

// "C:\A\B.snp" leaves "C:\A"; a name without a backslash leaves an empty directory.
void rememberDirectory(const std::string &file) {
  const std::size_t slash = pf::lastByteOf(file, '\\');
  snapshotDirectory = slash == std::string::npos ? std::string() : file.substr(0, slash);
  snapshotDirectorySet = true;
}

}  // namespace

int CZOView::FileSaveDesktopAs() {
  ZoDeskTop *d = TheDeskTop();
  CZOMainFrame *f = Frame();
  if (!d || !f) return 0;
  // The window title without its default ending is the suggested file name: with "Zo" as the
  // default title, "Plan - Zo" becomes "Plan".
  std::string name = pf::fromQString(f->windowTitle());
  const std::string suffix = std::string(" - ") + (DefaultTitleName() ? DefaultTitleName() : "");
  if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  const std::string filter = GetResourceString(35150);
  CSaveDialog dialog("snp", name.c_str(), filter.c_str(), f);
  dialog.SetTitle(GetResourceString(35139));
  dialog.SetInitialDir(rememberedDirectory());
  if (dialog.DoModal() != QDialog::Accepted) return 0;
  std::string file = dialog.GetPathName();
  if (!d->snapshot(file.data())) return 0;
  // Name, directory and title change only after a successful snapshot, so a failed save leaves
  // them at the earlier file.
  snapshotFile_ = file;
  rememberDirectory(file);
  MakeDesktopTitle(file);
  return 1;
}

// Answers 1 when loaded, -1 when the user cancels or names no file, and 0 when the desktop or
// frame is missing or the load fails.
int CZOView::FileOpenDesktop() {
  ZoDeskTop *d = TheDeskTop();
  CZOMainFrame *f = Frame();
  if (!d || !f) return 0;
  const std::string filter = GetResourceString(35150);
  CSaveOpenDialog dialog(1, "snp", nullptr,
                         CSaveOpenDialog::kHideReadOnly | CSaveOpenDialog::kNoChangeDir | CSaveOpenDialog::kFileMustExist,
                         filter.c_str(), f);
  dialog.SetTitle(GetResourceString(35122));
  dialog.SetInitialDir(rememberedDirectory());
  if (dialog.DoModal() != QDialog::Accepted) return -1;
  std::string file = dialog.GetPathName();
  if (file.empty()) return -1;
  // From here on the old desktop is gone, and a failed Load does not bring it back.
  d->ClearOnDeskTop();
  pf::updateWindow(Window());
  if (!d->Load(file.data())) return 0;
  snapshotFile_ = file;
  rememberDirectory(file);
  MakeDesktopTitle(file);
  return 1;
}

// 1 means the caller may give up the desktop: it was empty, it was saved, or the user chose No.
// Cancel, or a save that fails or is cancelled, answers 0.
int CZOView::SaveOnDesktop() {
  if (GetVekCount() == 0) return 1;
  const char stopped = NxSetTimerStop(1);
  TOOLSDeactivate();
  const std::string text = GetResourceString(35138), caption = GetResourceString(35118);
  SetModalOpen(1);
  const int answer = pf::messageBox(Window(), text.c_str(), caption.c_str(), pf::mb::YesNoCancel | pf::mb::IconQuestion);
  SetModalOpen(0);
  TOOLSActivate();
  // Puts back the state found before the question, so timers that were already stopped stay
  // stopped.
  NxSetTimerStop(stopped);
  if (answer == pf::answer::Yes) return FileSaveDesktopAs();
  return answer == pf::answer::No ? 1 : 0;
}

// Also overwrites the view's snapshotFile_, a null name becoming an empty one.
std::string CZOView::GetRealSnapName() {
  const char *name = GetSnapFileName();
  snapshotFile_ = name ? name : "";
  return snapshotFile_;
}
