// The view's vek file commands: open a vek file, save a vek where it came
// from or under a new name, and choose a vek library.
#include "desktop/CZOMainFrame.h"
#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/FileDialogs.h"
#include "desktop/PropertyLauncher.h"
#include "desktop/ZoBenchResource.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/base/text.h"
#include "platform/library/library.h"
#include "platform/window/window.h"
#include "wrapper/NxPath.h"

#include <cctype>

namespace {

// The last vek directory, shared by opening and saving under a new name.
std::string lastVekDirectory;
// The flag, not an empty lastVekDirectory, tells whether a start directory has been chosen,
// because directoryOf can give an empty string for a path without a backslash.
bool lastVekDirectorySet = false;

ZoEnvironment *environment() { return GetCommon() ? GetCommon()->GetEnv() : nullptr; }

// The directory part of a system path, without the backslash before the name.
std::string directoryOf(const std::string &path) {
  // "C:\work\a.vek" gives "C:\work" and "C:\a.vek" gives "C:", without the root's backslash; a
  // bare file name gives an empty string.
  const std::size_t slash = pf::lastByteOf(path, '\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The vek file filter that a chosen file's extension gives.
std::string filterOf(const std::string &extension) {
  // The extension is compared without its dot and regardless of case, so "VEK" gives "*.vek"; any
  // other extension, or none, gives "*.*".
  if (pf::equalNoCase(extension, "vek")) return "*.vek";
  if (pf::equalNoCase(extension, "pcf")) return "*.pcf";
  return "*.*";
}

// A native save is refused in 2.0 save mode, which knows only the common format.
bool nativeRefused() {
  ZoEnvironment *env = environment();
  // Without an environment nothing is refused. When it does refuse, the notice has already been
  // shown, so callers just return 0.
  if (!env || !env->GetVersionSave("2.0")) return false;
  ZONotice("NxFile", 28);
  return true;
}

}  // namespace

// Cancelling gives an empty string and keeps the filter of the last choice. After OK the filter
// and directory are remembered, so the next dialog opens where this one ended.
std::string CZOView::VekFileSelect() {
  const std::string filter = GetResourceString(35131);
  CSaveOpenDialog dialog(1, nullptr, vekFilter_.c_str(),
                         CSaveOpenDialog::kFileMustExist | CSaveOpenDialog::kNoChangeDir | CSaveOpenDialog::kHideReadOnly,
                         filter.c_str(), Frame());
  dialog.SetTitle(GetResourceString(35129));
  // The environment's load path supplies the start directory only until one is remembered; a
  // successful save under a new name sets the flag too.
  if (!lastVekDirectorySet) {
    if (ZoEnvironment *env = environment()) lastVekDirectory = MakeDirectoryList(env->GetZOLOADPATH());
    lastVekDirectorySet = true;
  }
  dialog.SetInitialDir(lastVekDirectory);
  // The index counts from 1. Choosing "A.PCF" stores "*.pcf", so the next dialog opens with index
  // 2; anything but the two known filters gives 3.
  dialog.SetFilterIndex(pf::equalNoCase(vekFilter_, "*.vek") ? 1 : pf::equalNoCase(vekFilter_, "*.pcf") ? 2 : 3);
  if (dialog.DoModal() != QDialog::Accepted) return {};
  const std::string path = dialog.GetPathName();
  vekFilter_ = filterOf(dialog.GetFileExt());
  lastVekDirectory = directoryOf(path);
  return path;
}

// The start directory comes from the library path on each call and is not remembered, so choosing
// a library leaves the directory for vek files alone.
std::string CZOView::VekLoaderFileSelect() {
  const std::string filter = GetResourceString(35130);
  CSaveOpenDialog dialog(1, nullptr, "lib*.so",
                         CSaveOpenDialog::kFileMustExist | CSaveOpenDialog::kNoChangeDir | CSaveOpenDialog::kHideReadOnly,
                         filter.c_str(), Frame());
  dialog.SetTitle(GetResourceString(35129));
  if (ZoEnvironment *env = environment()) {
    NxPath **libraries = env->GetZOVEKLIBPATH();
    if (libraries && libraries[0] && libraries[0]->GetNamestring()) dialog.SetInitialDir(MakeDirectoryList(libraries));
  }
  dialog.SetFilterIndex(1);
  if (dialog.DoModal() != QDialog::Accepted) return {};
  vekFilter_ = filterOf(dialog.GetFileExt());
  return pf::systemLibraryName(dialog.GetPathName());
}

int CZOView::FileOpenVek() {
  std::string name = VekFileSelect();
  if (name.empty()) return 0;
  // Repaints what the closed dialog uncovered before the load begins.
  pf::updateWindow(Window());
  if (!load(name.data())) return 0;
  SetScroll();
  return 1;
}

// Saves without asking, in the format the vek already has. A vek without a load path gives 0; no
// dialog is opened for it here.
int CZOView::FileSaveVek(ZoSimpleVek *vek) {
  if (!vek || !vek->get_load_path()) return 0;
  ZOSAVEMODE mode = ZO_COMMON_WRITE;
  if (!vek->impl->common_format) {
    if (nativeRefused()) return 0;
    mode = ZO_NATIVE_WRITE;
  }
  // save is given a writable buffer, so it gets a copy and not the vek's own path string.
  std::string path(vek->get_load_path());
  return vek->save(path.data(), 1, mode);
}

int CZOView::FileSaveVekAs(ZoSimpleVek *vek) {
  if (!vek) return 0;
  const char *loaded = vek->get_load_path();
  const bool common = vek->impl->common_format != 0;
  const std::string filter = GetResourceString(35132);
  CSaveDialog dialog(common ? "pcf" : "vek", loaded, filter.c_str(), Frame());
  dialog.SetTitle(GetResourceString(35137));
  std::string start;
  // Starts beside the file the vek came from; otherwise in the first load path entry if it has a
  // name, and failing that in ZODIR.
  if (loaded && *loaded) {
    start = directoryOf(loaded);
  } else {
    ZoEnvironment *env = environment();
    NxPath **list = env ? env->GetZOLOADPATH() : nullptr;
    if (list && list[0] && list[0]->GetNamestring() && *list[0]->GetNamestring())
      start = list[0]->GetNamestring();
    else if (env && env->GetZODIR())
      start = env->GetZODIR();
    // Drops a trailing backslash but keeps that of a drive root: "C:\zo\" becomes "C:\zo", while
    // "C:\" stays because a colon precedes the backslash.
    if (start.size() >= 2 && start.back() == '\\' && start[start.size() - 2] != ':') start.pop_back();
  }
  dialog.SetInitialDir(start);
  dialog.SetFilterIndex(common ? 2 : 1);
  if (dialog.DoModal() != QDialog::Accepted) return 0;
  ZOSAVEMODE mode = ZO_COMMON_WRITE;
  // The filter left selected in the dialog decides the format, not the vek's present format or the
  // extension typed: 1 is native, any other is common.
  if (dialog.GetFilterIndex() == 1) {
    if (nativeRefused()) return 0;
    mode = ZO_NATIVE_WRITE;
  }
  std::string path = dialog.GetPathName();
  if (!vek->save(path.data(), 1, mode)) return 0;
  // Reached only after a successful save, so a refused or failed one does not move the remembered
  // directory.
  lastVekDirectory = directoryOf(path);
  lastVekDirectorySet = true;
  ChangeVekProperty();
  return 1;
}
