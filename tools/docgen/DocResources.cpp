/*
 * Looks texts up in one shared string table and shows them in modal message boxes. The error,
 * confirm and range calls all end in showText, which brackets the box with the timer stop and the
 * modal flag.
 */
#include "tools/docgen/DocResources.h"

#include "desktop/DesktopGlobals.h"
#include "dialogs/authoring/ZoAskerSupport.h"
#include "platform/qt/qtstring.h"
#include "tools/docgen/CDocDlg.h"
#include "wrapper/NxTimer.h"

#include <QMessageBox>

namespace {

const zoasker::StringTable &table() {
  static const zoasker::StringTable tables(":/Zokscribe/Zokscribe.enu", ":/Zokscribe/Zokscribe.jpn");
  return tables;
}

int showText(QWidget *owner, const QString &text, const char *caption, bool question) {
  // A missing message gives 0 without a box, which the caller of a question can't tell from No.
  if (!owner || text.isEmpty()) return 0;
  // A box during a run shows the window in the run's state behind it.
  if (auto *generator = dynamic_cast<CDocDlg *>(owner)) generator->ShowRunState();
  const QString title = caption ? pf::toQString(caption) : DocText(91);
  // The box is modal: timers stop and the desktop knows a modal state.
  const int timer = NxSetTimerStop(1);
  SetModalOpen(1);
  QMessageBox box(QMessageBox::Warning, title, text,
                  question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
  const int answer = box.exec();
  SetModalOpen(0);
  // The value from the first call goes back in, so the two steps are undone in reverse order.
  NxSetTimerStop(timer);
  return question && answer == QMessageBox::Yes ? 1 : 0;
}

int showBox(QWidget *owner, int message, const char *caption, bool question) {
  return showText(owner, DocText(message), caption, question);
}

}  // namespace

QString DocText(const std::string &key) { return table().Text(key); }

bool DocLoadString(int id, std::string *out) {
  const QString t = DocText(id);
  if (t.isEmpty()) return false;
  // A null out turns the call into a plain test for the string.
  if (out) *out = pf::fromQString(t);
  return true;
}

std::string DocString(int id, const char *fallback) {
  std::string s;
  return DocLoadString(id, &s) ? s : std::string(fallback ? fallback : "");
}

void DocErrorBox(QWidget *owner, int message, const char *caption) { showBox(owner, message, caption, false); }
int DocConfirmBox(QWidget *owner, int message, const char *caption) { return showBox(owner, message, caption, true); }

void DocRangePrompt(QWidget *owner, int low, int high) {
  // Each arg fills the lowest-numbered marker left, so low must have the lower number in the text
  // and high the next. An empty text stays empty and no box appears.
  showText(owner, DocText("range").arg(low).arg(high), nullptr, false);
}
