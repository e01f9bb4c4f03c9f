#include "platform/help/help.h"

#include "platform/base/text.h"
#include "platform/file/pathmap.h"
#include "platform/qt/qtstring.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace pf {
namespace {

QPointer<QTextBrowser> window;
std::string showing;

std::string htmlPageFor(const char *helpFile) {
  std::string system(helpFile);
  const std::size_t slash = system.find_last_of('\\');
  const std::size_t dot = system.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) system.erase(dot);
  // A Japanese system reads the page's Japanese edition where there is one.
  if (isJapanese()) {
    std::string japanese = mapPath(system + ".jpn.html");
    if (!japanese.empty() && QFileInfo(QString::fromStdString(japanese)).isFile()) return japanese;
  }
  return mapPath(system + ".html");
}

}  // namespace

void helpShow(const char *helpFile, const char *topic) {
  if (!window) {
    window = new QTextBrowser;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setOpenExternalLinks(false);
    window->resize(560, 480);
  }
  const std::string page = helpFile ? htmlPageFor(helpFile) : std::string();
  if (!page.empty() && QFileInfo(QString::fromStdString(page)).isFile()) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));
    std::string anchor;
    if (topic) anchor = *topic ? std::string(topic) : std::string("index");
    if (!anchor.empty()) url.setFragment(toQString(anchor));
    window->setSource(url);
    showing = page + (anchor.empty() ? "" : "#" + anchor);
  } else {
    const QString text = QStringLiteral("No help page is installed for %1.")
                             .arg(helpFile ? toQString(helpFile) : QStringLiteral("this help file"));
    window->setPlainText(text);
    showing = fromQString(text);
  }
  // The page's own title names the window: the help file's name is a system
  // path a person does not read.
  const QString title = window->documentTitle();
  window->setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
  window->show();
  window->raise();
}

void helpClose() {
  // Closed, the window is deleted later: a page shown before then opens a new one.
  if (window) window->close();
  window = nullptr;
  showing.clear();
}

bool helpIsOpen() { return window && window->isVisible(); }

std::string helpShowing() { return showing; }

}  // namespace pf
