/*
 * Looks up the inspector's texts in one shared table, draws its icons in code and works out its
 * help paths. A numeric id becomes a decimal key for the lookup; the std::string loader then
 * shortens the result and reports a missing text as false. The warning box loads both its strings
 * that way before it stops the timers and marks the desktop modal.
 */
#include "tools/inspector/InspectorResources.h"

#include "dialogs/authoring/ZoAskerSupport.h"
#include "platform/base/text.h"
#include "platform/qt/qtstring.h"
#include "desktop/DesktopGlobals.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxTimer.h"

#include <QDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <cstring>

namespace {

const zoasker::StringTable &table() {
  static const zoasker::StringTable tables(":/Zoklens/Zoklens.enu", ":/Zoklens/Zoklens.jpn");
  return tables;
}

char inspectorHelp[260];
char generalHelp[260];

// The 13 covers the backslash, the 11 characters of the longer file name and the end mark, so a
// folder of up to 246 characters fits. A failure leaves the cache empty, and the next call asks
// the environment again.
const char *helpPath(char *cache, const char *file) {
  if (*cache) return cache;
  const char *dir = NxGetEnvironment("Vekmosaicworks", "SysHelpPath");
  if (!dir || std::strlen(dir) + 13 >= 260) return nullptr;
  std::snprintf(cache, 260, "%s\\%s", dir, file);
  return cache;
}

// A row icon: a box with a minus (expanded), a plus (collapsed) or a dot
// (a leaf); marked in red while the vek is selected on the desktop.
QIcon rowIcon(int kind, bool marked) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  const QColor ink = marked ? QColor(200, 0, 0) : QColor(0, 0, 0);
  g.setPen(ink);
  if (marked) g.fillRect(1, 1, 14, 14, QColor(255, 220, 220));
  if (kind == 0) {
    g.fillRect(6, 6, 4, 4, ink);
  } else {
    g.drawRect(3, 3, 9, 9);
    g.drawLine(5, 8, 10, 8);
    if (kind == 2) g.drawLine(8, 5, 8, 10);
  }
  return QIcon(p);
}

QIcon frameIcon() {
  QPixmap p(32, 32);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(Qt::black);
  g.setBrush(Qt::white);
  g.drawRect(2, 2, 27, 27);
  for (int i = 0; i < 4; ++i) g.drawLine(6 + (i % 2) * 4, 8 + i * 5, 26, 8 + i * 5);
  g.setBrush(Qt::NoBrush);
  g.setPen(QPen(Qt::darkBlue, 2));
  g.drawEllipse(14, 14, 10, 10);
  g.drawLine(23, 23, 29, 29);
  return QIcon(p);
}

}  // namespace

QString InspectorText(const std::string &key) { return table().Text(key); }
QString InspectorText(unsigned id) { return InspectorText(std::to_string(id)); }

bool LoadInspectorString(std::string &target, unsigned id) {
  std::string text = pf::fromQString(InspectorText(id));
  if (text.empty()) return false;
  std::size_t cut = 0;
  // At most 255 characters, never half a double-byte one.
  for (int chars = 0; cut < text.size() && chars < 255; ++chars)
    cut += pf::isLeadByte(static_cast<unsigned char>(text[cut])) ? 2 : 1;
  // A lead byte at the very end counts as two and puts cut one past the size; without the limit,
  // resize would append a zero byte.
  text.resize(std::min(cut, text.size()));
  target = text;
  return true;
}

void ShowInspectorWarning(QWidget *parent, unsigned id) {
  std::string text, caption;
  if (!LoadInspectorString(text, id) || !LoadInspectorString(caption, 32742)) return;
  const char stopped = NxSetTimerStop(1);
  SetModalOpen(1);
  QMessageBox box(QMessageBox::Warning, pf::toQString(caption), pf::toQString(text), QMessageBox::Ok, parent);
  box.exec();
  SetModalOpen(0);
  NxSetTimerStop(stopped);
}

QIcon LoadInspectorIcon(unsigned id) {
  if (id == 2) return frameIcon();
  // 106 to 108 are dot, minus and plus in black, 109 to 111 the same in red: 110 gives 4 % 3 = 1,
  // the marked minus.
  if (id >= 106 && id <= 111) return rowIcon(static_cast<int>(id - 106) % 3, id >= 109);
  return {};
}

const char *GetInspectorHelpPath() { return helpPath(inspectorHelp, "zoklens.hlp"); }
const char *GetGeneralHelpPath() { return helpPath(generalHelp, "zohelp.hlp"); }
void ResetInspectorHelpPaths() { inspectorHelp[0] = generalHelp[0] = 0; }

int RunInspectorModal(QDialog *dialog) { return zoasker::RunModal(dialog, true); }
