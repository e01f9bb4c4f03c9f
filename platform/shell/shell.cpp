/*
 * Checks that a system path names an existing file, not a directory, then maps it and passes it to
 * the desktop.
 */
#include "platform/shell/shell.h"

#include "platform/file/file.h"
#include "platform/file/pathmap.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace pf {

bool openWithAssociation(std::string_view systemPath) {
  if (!pathExists(systemPath) || isDirectory(systemPath)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(mapPath(systemPath))));
}

}  // namespace pf
