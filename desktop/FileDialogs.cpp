/*
 * Runs Qt's file dialog with system paths and system filter lists on the outside and POSIX paths
 * inside. DoModal stops the timers around exec, the first showEvent marks the desktop modal and
 * places the dialog, and done takes the mark away again. The save dialog puts its own name check
 * between the OK button and closing: accept calls OnFileNameOK, which stores the finished path for
 * GetPathName only when the name passes. Choosing another file type rewrites the extension in the
 * name field.
 */
#include "desktop/FileDialogs.h"

#include "desktop/DesktopGlobals.h"
#include "desktop/DialogHelpers.h"
#include "desktop/ZoBenchResource.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/base/text.h"
#include "platform/dialog/dialog.h"
#include "platform/file/pathmap.h"
#include "platform/qt/qtstring.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxTimer.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QShowEvent>
#include <QUrl>

#include <cstring>
#include <sys/stat.h>

namespace {

QString posix(const std::string &systemPath) { return QString::fromStdString(pf::mapPath(systemPath)); }
std::string fromPosix(const QString &path) { return pf::toSystemPath(path.toUtf8().toStdString()); }

// The pairs of a "text|pattern|...||" filter.
std::vector<std::string> filterPieces(const char *filter) {
  // "Veks|*.vek||" gives "Veks", "*.vek" and an empty piece. Callers take the pieces in twos, so
  // the odd one at the end is dropped.
  std::vector<std::string> pieces;
  std::string text = filter ? filter : "";
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t bar = text.find('|', from);
    if (bar == std::string::npos) bar = text.size();
    pieces.push_back(text.substr(from, bar - from));
    from = bar + 1;
  }
  return pieces;
}

void inform(UINT id) {
  const std::string text = GetResourceString(id), caption = GetResourceString(35118);
  pf::messageBox(nullptr, text.c_str(), caption.c_str(), pf::mb::Ok | pf::mb::IconAsterisk);
}

bool fileExists(const std::string &systemPath) {
  // A directory or device of that name does not count as an existing file.
  struct stat st;
  return ::stat(pf::mapPath(systemPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// ---- the plain dialog ----------------------------------------------------------------

CSaveOpenDialog::CSaveOpenDialog(int open, const char *defExt, const char *fileName, DWORD flags,
                                 const char *filter, QWidget *parent)
    : QFileDialog(parent) {
  // The lookups by child name and type in both classes need the widgets of Qt's own dialog; a
  // native dialog would not provide them.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // Of the flags, only kFileMustExist and kOverwritePrompt have an effect in this constructor, and
  // the first one only when opening.
  setFileMode(open && (flags & kFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  setOption(QFileDialog::DontConfirmOverwrite, !(flags & kOverwritePrompt));
  if (defExt && *defExt) setDefaultSuffix(pf::toQString(defExt));
  const std::vector<std::string> pieces = filterPieces(filter);
  // Qt separates patterns with spaces, so "Veks|*.vek;*.dll||" becomes the single filter "Veks
  // (*.vek *.dll)". An empty text ends the list.
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
    if (pieces[i].empty()) break;
    QString text = pf::toQString(pieces[i]);
    const QString pattern = pf::toQString(pieces[i + 1]).replace(';', ' ');
    // Qt reads the patterns from the last parentheses of the text.
    if (!text.endsWith("(" + pattern + ")")) text += " (" + pattern + ")";
    filters_ << text;
  }
  if (!filters_.isEmpty()) setNameFilters(filters_);
  // Files of the other types stay listed, greyed, so that a typed name of
  // one is taken as the system's dialogs take it.
  if (auto *files = findChild<QFileSystemModel *>()) files->setNameFilterDisables(true);
  // A pattern as the initial name only says what to show.
  if (fileName && *fileName && !std::strpbrk(fileName, "*?")) {
    // A name with a backslash is a system path and has to be mapped; a plain name is left for the
    // dialog to find in its current directory.
    if (pf::lastByteOf(fileName, '\\') != std::string::npos)
      selectFile(posix(fileName));
    else
      selectFile(pf::toQString(fileName));
  }
}

void CSaveOpenDialog::SetTitle(const std::string &title) { setWindowTitle(pf::toQString(title)); }

void CSaveOpenDialog::SetInitialDir(const std::string &systemDirectory) {
  if (systemDirectory.empty()) return;
  // The typed or initial name is read before the directory changes and put back at the end, so
  // that it survives whatever the change does to the field.
  const QString name = FileNameField() ? FileNameField()->text() : QString();
  const QString shown = QString::fromStdString(pf::browseDirectory(systemDirectory));
  setDirectory(shown);
  // The installation's own files of the folder stay one click away.
  if (const QString installed = posix(systemDirectory); installed != shown) {
    QList<QUrl> places = sidebarUrls();
    places << QUrl::fromLocalFile(installed);
    setSidebarUrls(places);
  }
  if (!name.isEmpty()) SetFileNameText(pf::fromQString(name));
}

void CSaveOpenDialog::SetFilterIndex(int index) {
  // An index outside the list leaves the selection as it is.
  if (index >= 1 && index <= filters_.size()) selectNameFilter(filters_[index - 1]);
}

int CSaveOpenDialog::GetFilterIndex() const {
  const int i = static_cast<int>(filters_.indexOf(selectedNameFilter()));
  // Without a match, which includes a dialog without filters, the first type is reported; the
  // result is therefore never below 1, but may exceed an empty list.
  return i < 0 ? 1 : i + 1;
}

std::string CSaveOpenDialog::GetPathName() const {
  const QStringList chosen = selectedFiles();
  return chosen.isEmpty() ? std::string() : fromPosix(chosen.front());
}

std::string CSaveOpenDialog::GetFileExt() const {
  // GetPathName is virtual, so in the save dialog this works on the checked path, not on the
  // current selection. The result has no dot, and a dot in a directory name is not taken for an
  // extension.
  const std::string path = GetPathName();
  const std::size_t slash = pf::lastByteOf(path, '\\'), dot = pf::lastByteOf(path, '.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

QLineEdit *CSaveOpenDialog::FileNameField() const { return findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }

std::string CSaveOpenDialog::GetFileName() const {
  QLineEdit *field = FileNameField();
  return field ? pf::fromQString(field->text()) : std::string();
}

void CSaveOpenDialog::SetFileNameText(const std::string &text) {
  if (QLineEdit *field = FileNameField()) field->setText(pf::toQString(text));
}

int CSaveOpenDialog::DoModal() {
  // The earlier timer state is kept and handed back after exec, so timers that were already
  // stopped stay stopped.
  const char stopped = NxSetTimerStop(1);
  const int result = exec();
  NxSetTimerStop(stopped);
  return result;
}

void CSaveOpenDialog::showEvent(QShowEvent *e) {
  QFileDialog::showEvent(e);
  // Qt can send further show events to the same dialog; only the first one moves it and reports it
  // as modal.
  if (shown_) return;
  shown_ = true;
  modal_ = true;
  SetModalOpen(1);
  AdjustTheDialogPosition(this, parentWidget());
}

void CSaveOpenDialog::done(int result) {
  // The flag pairs this call with the one in showEvent: a dialog that was never shown, or is
  // already done, does not clear the modal state.
  if (modal_) {
    modal_ = false;
    SetModalOpen(0);
  }
  QFileDialog::done(result);
}

// ---- the save-as dialog -----------------------------------------------------------------

CSaveDialog::CSaveDialog(const char *defExt, const char *fileName, const char *filter, QWidget *parent)
    : CSaveOpenDialog(0, defExt, fileName, (kPathMustExist | kNoChangeDir | kHideReadOnly | kOverwritePrompt) & ~kOverwritePrompt,
                      filter, parent) {
  // The patterns of the pairs, each without its first character.
  const std::vector<std::string> pieces = filterPieces(filter);
  // The pattern "*.snp" is stored as ".snp", with its dot. Entries line up with filters_, so one
  // filter index serves both, provided that no empty text stands between the pairs.
  for (std::size_t i = 1; i < pieces.size(); i += 2)
    if (!pieces[i - 1].empty()) extensions_.push_back(pieces[i].empty() ? std::string() : pieces[i].substr(1));
  // The name is checked here, with its extension, before the dialog closes.
  setDefaultSuffix(QString());
  // The user's own choice of type, after the framework's handling of it.
  if (auto *types = findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
    connect(types, &QComboBox::activated, this, [this] { OnTypeChange(); });
}

std::string CSaveDialog::chosenExtension() const {
  const int index = GetFilterIndex();
  // The filter index is 1-based and the vector 0-based. The range check also covers an empty list,
  // for which GetFilterIndex still answers 1.
  return index >= 1 && static_cast<std::size_t>(index) <= extensions_.size() ? extensions_[index - 1] : ".*";
}

// Splits the typed name into directory, base and extension, builds the full path from them, and
// asks before an existing file is replaced. Each refusal returns 1 with path_ unchanged.
int CSaveDialog::OnFileNameOK() {
  const std::string ext = chosenExtension();
  const std::string typed = fromPosix(pf::toQString(GetFileName()).trimmed());
  if (typed.empty()) {
    inform(35166);
    return 1;
  }
  if (typed.size() >= 256) {
    inform(35165);
    return 1;
  }
  const std::size_t slash = pf::lastByteOf(typed, '\\');
  const std::string dir = slash == std::string::npos ? std::string() : typed.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? typed : typed.substr(slash + 1);
  // A typed extension of the chosen type is kept as the user spelled it.
  std::string useExt = ext;
  // With ".snp" chosen, "Plan.SNP" splits into "Plan" and ".SNP", while "plan.txt" stays whole
  // because its extension is of another type.
  if (const std::size_t dot = pf::lastByteOf(base, '.'); dot != std::string::npos && pf::equalNoCase(base.substr(dot), ext)) {
    useExt = base.substr(dot);
    base.resize(dot);
  }
  // Lengths are counted in bytes. With ".snp", a base of 251 reaches 255 and passes; one of 252 is
  // refused.
  if (base.size() >= 256 || useExt.size() >= 256 || base.size() + useExt.size() > 255 || dir.size() + base.size() > 255) {
    inform(35165);
    return 1;
  }
  // The field now shows the name without the extension of the chosen type, and it stays so if a
  // later check keeps the dialog open.
  SetFileNameText(pf::fromQString(pf::toQString(dir + base).replace('\\', '/')));
  // The full name in the dialog's directory, with the chosen type's extension.
  const QString field = pf::toQString(dir + base);
  const QString absolute =
      QDir::isAbsolutePath(QString(field).replace('\\', '/')) ? QString(field).replace('\\', '/')
                                                              : directory().absoluteFilePath(QString(field).replace('\\', '/'));
  std::string path = fromPosix(QDir::cleanPath(absolute));
  const std::size_t pslash = pf::lastByteOf(path, '\\'), pdot = pf::lastByteOf(path, '.');
  const bool hasDot = pdot != std::string::npos && (pslash == std::string::npos || pdot > pslash);
  // With ".snp" chosen, "plan" becomes "plan.snp" and "plan.txt" becomes "plan.txt.snp": a foreign
  // extension counts as part of the name.
  if (!hasDot)
    path += useExt;
  else if (!pf::equalNoCase(path.substr(pdot), ext))
    path += ext;
  // cleanPath can fold a base such as ".." into the directory above, and the path then no longer
  // contains what was typed. The full path may have at most 258 bytes.
  if (path.find(base) == std::string::npos || path.size() >= 259) {
    inform(35165);
    return 1;
  }
  NxPath check(path.c_str());
  if (!check.GetBaseName() || !*check.GetBaseName()) {
    inform(35166);
    return 1;
  }
  // The constructor leaves out the framework's overwrite prompt, so the question is asked here;
  // any answer but OK keeps the dialog open.
  if (fileExists(path)) {
    const char *question = GetZOMessage("NxFile", 3, path.c_str());
    const std::string caption = GetResourceString(35118);
    if (pf::messageBox(nullptr, question ? question : "", caption.c_str(), pf::mb::OkCancel | pf::mb::IconExclamation) !=
        pf::answer::Ok)
      return 1;
  }
  // Set only after the last check, so GetPathName never returns a refused name.
  path_ = path;
  return 0;
}

void CSaveDialog::accept() {
  // A directory typed as the name is opened, as the framework does.
  const QString typed = FileNameField() ? FileNameField()->text().trimmed() : QString();
  if (!typed.isEmpty() && QFileInfo(directory().absoluteFilePath(typed)).isDir()) {
    QFileDialog::accept();
    return;
  }
  if (OnFileNameOK() != 0) return;
  // QDialog::accept passes over QFileDialog's own acceptance, which would examine the field's text
  // again instead of the path built here.
  QDialog::accept();
}

void CSaveDialog::OnTypeChange() {
  QLineEdit *field = FileNameField();
  if (!field) return;
  std::string text = pf::fromQString(field->text().trimmed());
  if (text.empty()) return;
  const int index = GetFilterIndex();
  if (index < 1 || static_cast<std::size_t>(index) > extensions_.size()) return;
  const std::size_t slash = pf::lastByteOf(text, '\\'), dot = pf::lastByteOf(text, '.');
  // Switching to ".snp" turns "plan.txt" into "plan.snp". Only a dot behind the last backslash is
  // cut, and an empty field stays empty.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) text.resize(dot);
  text += extensions_[index - 1];
  field->setText(pf::toQString(text));
}

std::string MakeDirectoryList(NxPath **paths) {
  std::string dir;
  if (paths && paths[0] && paths[0]->GetNamestring()) dir = paths[0]->GetNamestring();
  if (dir.empty()) {
    ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
    dir = env && env->GetZODIR() ? env->GetZODIR() : "";
  }
  // A drive root ("C:\") keeps its backslash.
  if (dir.size() >= 2 && dir.back() == '\\' && dir[dir.size() - 2] != ':') dir.pop_back();
  // The result is empty when neither the list nor the environment gives a directory.
  return dir;
}
