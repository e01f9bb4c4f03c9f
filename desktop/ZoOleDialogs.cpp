/*
 * Runs both OLE dialogs through one wrapper, runModal, which changes the desktop's timer, modal
 * and cursor state before the dialog and puts it back afterwards.
 */
#include "desktop/ZoOleDialogs.h"

#include "desktop/DesktopGlobals.h"
#include "wrapper/NxTimer.h"

#include <QApplication>

namespace {

constexpr const char *kControlCategory = "{F044D160-1142-11d0-AD97-00004B2048F3}";

// Timers stopped and the modal state reported around a run; the wait
// cursor of the operation does not stand over the dialog.
template <class Run>
int runModal(Run run) {
  const char stopped = NxSetTimerStop(1);
  SetModalOpen(1);
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  int result = 2;
  try {
    result = run();
  } catch (const std::bad_alloc &) {
    // Running out of memory gives the same 2 that result starts with, and the lines below still
    // restore the cursor, the modal state and the timers.
    result = 2;
  }
  QApplication::restoreOverrideCursor();
  SetModalOpen(0);
  NxSetTimerStop(stopped);
  return result;
}

}  // namespace

std::vector<pf::CLSID> CZOOleInsertDialog::BuildExclusionList() {
  std::vector<pf::CLSID> out;
  for (const pf::InsertableClass &c : pf::insertableClasses()) {
    bool control = false;
    for (const QString &category : c.categories) control |= category.compare(kControlCategory, Qt::CaseInsensitive) == 0;
    if (c.name.startsWith(QLatin1String("Vekmosaicworks")) || control) out.push_back(c.clsid);
  }
  return out;
}

int CZOOleInsertDialog::DoModal() {
  return runModal([this] {
    // Filled just before the run and emptied after it, so each run works from a list built afresh
    // from the classes registered at that moment.
    BuildExclusionList().swap(pf::OleInsertDialog::ExcludedClasses());
    Flags() &= ~unsigned(kShowHelp);
    const int result = pf::OleInsertDialog::DoModal();
    pf::OleInsertDialog::ExcludedClasses().clear();
    return result;
  });
}

int CZOOlePasteSpecialDialog::DoModal() {
  return runModal([this] {
    Flags() &= ~unsigned(kShowHelp);
    return pf::OlePasteSpecialDialog::DoModal();
  });
}
