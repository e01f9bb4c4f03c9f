/*
 * Looks up the editor's texts in one string table that is loaded on first use, draws the icons in
 * code and caches them by id, and opens the help files. The string functions all go through Text,
 * and list widths and error boxes are built on them. A missing string or help path makes a caller
 * return an empty result or do nothing, so no error is raised here.
 */
#include "tools/connector/ConnResources.h"

#include "dialogs/authoring/ZoAskerSupport.h"
#include "platform/help/help.h"
#include "platform/qt/qtstring.h"
#include "wrapper/NxSystem.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>

#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace zokwire {
namespace {

const zoasker::StringTable &table() {
  static const zoasker::StringTable tables(":/Zokwire/Zokwire.enu", ":/Zokwire/Zokwire.jpn");
  return tables;
}

// An unset or empty setting gives an empty path, which the help functions take as a reason to do
// nothing. The separator is added only when the directory lacks one: "C:\Help" and "C:\Help\" both
// become "C:\Help\zohelp.hlp".
std::string helpFile(const char *name) {
  const char *dir = NxGetEnvironment("Vekmosaicworks", "SysHelpPath");
  if (!dir || !*dir) return {};
  std::string path(dir);
  if (path.back() != '\\') path += '\\';
  return path + name;
}

// The editor's icons: a link kind's mark on a plain ground, the focused
// variants on the selection colour.
QIcon drawIcon(int id) {
  // A focused id is split into its plain kind and a colour choice, so both variants share one
  // drawing: kIconLineFocus becomes kIconLine with focused set.
  bool focused = false;
  int kind = id;
  switch (id) {
    case kIconPastingFocus: kind = kIconPasting; focused = true; break;
    case kIconIconicFocus: kind = kIconIconic; focused = true; break;
    case kIconLineFocus: kind = kIconLine; focused = true; break;
    case kIconSharedFocus: kind = kIconShared; focused = true; break;
    case kIconCurrentFocus: kind = kIconCurrent; focused = true; break;
    case kIconFrame: case kIconPasting: case kIconIconic: case kIconLine: case kIconShared: case kIconCurrent: break;
    default: return {};
  }
  QPixmap pixmap(18, 20);
  pixmap.fill(focused ? QColor(0, 0, 128) : QColor(192, 192, 192));
  QPainter p(&pixmap);
  const QColor ink = focused ? Qt::white : Qt::black;
  p.setPen(ink);
  switch (kind) {
    case kIconCurrent:
    case kIconFrame:
      p.fillRect(4, 5, 10, 10, ink);
      break;
    case kIconPasting:
      p.drawRect(2, 8, 13, 9);
      p.drawRect(6, 3, 6, 6);
      break;
    case kIconLine:
      p.drawLine(2, 16, 15, 3);
      p.drawEllipse(1, 14, 3, 3);
      p.drawEllipse(13, 2, 3, 3);
      break;
    case kIconIconic:
      p.drawRect(4, 3, 9, 9);
      p.drawLine(4, 15, 13, 15);
      p.drawLine(6, 17, 11, 17);
      break;
    case kIconShared:
      p.drawRect(2, 3, 9, 9);
      p.drawRect(6, 8, 9, 9);
      break;
  }
  return QIcon(pixmap);
}

}  // namespace

QString Text(const std::string &key) { return table().Text(key); }

bool LoadString(int id, std::string *out) {
  std::string text = pf::fromQString(Text(id));
  if (text.empty()) return false;
  if (out) *out = std::move(text);
  return true;
}

// The string itself is the printf format, so it may consume one int and nothing more; with "%02d"
// the number 3 becomes "03". Output beyond 255 bytes is cut.
QString Numbered(int id, int n) {
  std::string format;
  if (!LoadString(id, &format)) return {};
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format.c_str(), n);
  return pf::toQString(buffer);
}

QIcon LoadIcon(int id) {
  // Kept for the process: pixmaps must not outlive the application.
  static auto *loaded = new std::map<int, QIcon>;
  // An unknown id is stored too, as a null icon, so drawIcon runs once per id. The map is never
  // deleted, which keeps its pixmaps from being destroyed during static cleanup after the
  // application object has gone.
  auto it = loaded->find(id);
  if (it == loaded->end()) it = loaded->emplace(id, drawIcon(id)).first;
  return it->second;
}

std::string EditorHelpFile() { return helpFile("Zokwire.hlp"); }
std::string SystemHelpFile() { return helpFile("zohelp.hlp"); }

void ShowPopupHelp(int id, bool systemFile) {
  if (!qApp) return;
  const std::string file = systemFile ? SystemHelpFile() : EditorHelpFile();
  if (file.empty()) return;
  pf::helpShow(file.c_str(), std::to_string(id).c_str());
}

void ShowHelpTopics() {
  const std::string file = SystemHelpFile();
  if (!file.empty()) pf::helpShow(file.c_str(), "");
}

void SetListExtent(zoasker::ZODLGListBox *list) {
  std::string face, points;
  if (!list || !LoadString(62115, &face) || !LoadString(62116, &points)) return;
  // atoi gives 0 for text that does not start with a number, and the list then keeps the extent it
  // had.
  const int size = std::atoi(points.c_str());
  if (size == 0) return;
  QFont font(pf::toQString(face.c_str()));
  font.setPointSize(size);
  const QFontMetrics metrics(font);
  int widest = 0;
  for (int i = 0; i < list->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(list->item(i)->text()));
  list->SetHorizontalExtent(widest + 2);
}

void ErrorBox(QWidget *owner, int text) {
  const QString message = Text(text), caption = Text(61211);
  if (message.isEmpty() || caption.isEmpty()) return;
  QMessageBox box(QMessageBox::Warning, caption, message, QMessageBox::Ok, owner);
  box.exec();
}

}  // namespace zokwire
