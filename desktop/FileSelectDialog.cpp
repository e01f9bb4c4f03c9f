// The file dialog behind the kernel's file selection: a Qt file dialog over
// the selection record, whose OK keeps the dialog open for a name that the
// record's checks refuse.
#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "kernel/services/NxFileSelect.h"
#include "platform/base/text.h"
#include "platform/file/pathmap.h"
#include "platform/library/library.h"
#include "platform/qt/qtstring.h"
#include "wrapper/NxTimer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <cstring>
#include <string>

namespace {
class FileSelectDialog : public QFileDialog {
 public:
  explicit FileSelectDialog(tagOPENFILENAME_INFO *info) : info_(info) {
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::AnyFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setWindowTitle(pf::toQString(info->title));
    if (info->directory && *info->directory) setDirectory(QString::fromStdString(pf::browseDirectory(info->directory)));
    // The record's pairs of description and pattern.
    QStringList filters;
    const QStringList parts = pf::toQString(info->filter).split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
      if (parts[i].isEmpty()) break;
      filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    }
    setNameFilters(filters);
    if (info->filterIndex >= 1 && info->filterIndex <= filters.size()) selectNameFilter(filters[info->filterIndex - 1]);
    if (*info->file && !std::strchr(info->file, '*')) selectFile(pf::toQString(info->file));
  }

  void accept() override {
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty()) return;
    std::string name = pf::toSystemPath(chosen.front().toUtf8().toStdString());
    // A selection of vek libraries lists their installed files and names the
    // one picked as the system names it.
    if (info_->filterName && pf::equalNoCase(info_->filterName, "*.dll")) name = pf::systemLibraryName(name);
    // The name as the user gave it: plain within the record's directory; a
    // file elsewhere keeps its directory, which a fixed directory refuses.
    std::string given = name;
    const std::size_t slash = pf::lastByteOf(name, '\\');
    if (slash != std::string::npos && (!info_->dirFixed || inRecordDirectory(chosen.front())))
      given = name.substr(slash + 1);
    if (name.size() >= sizeof info_->file ||
        !CheckInput(given.data(), const_cast<char *>(info_->filterName), info_->dirFixed, info_->nameFixed,
                    info_->extFixed))
      return;
    std::memcpy(info_->file, name.c_str(), name.size() + 1);
    QFileDialog::accept();
  }

 private:
  bool inRecordDirectory(const QString &file) const {
    if (!info_->directory || !*info_->directory) return true;
    const QString fixed = QDir(QString::fromStdString(pf::browseDirectory(info_->directory))).canonicalPath();
    return QFileInfo(file).absoluteDir().canonicalPath() == fixed;
  }

  tagOPENFILENAME_INFO *info_;
};
}  // namespace

// The last chosen path of the kernel's file selection, kept until the next.
std::string &lastChosenPath() {
  static std::string path;
  return path;
}

int CZOView::FileSelectAs(tagOPENFILENAME_INFO *&record) {
  if (!record) return 0;
  const char timers = NxSetTimerStop(1);
  SetModalOpen(1);
  FileSelectDialog dialog(record);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  SetModalOpen(0);
  NxSetTimerStop(timers);
  if (!accepted) return 0;
  lastChosenPath() = record->file;
  return 1;
}

char GetSelectFileName(tagOPENFILENAME_INFO *info) {
  CZOView *view = TheZOView();
  if (!view) return 0;
  return view->FileSelectAs(info) ? 1 : 0;
}
