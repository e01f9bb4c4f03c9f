/*
 * Asks the user for one short name in a modal box and keeps the last accepted one. Popup runs the
 * box on a stack copy of the record; inputProc gets that copy through the init message, fills the
 * field from it and on OK writes the trimmed text back, and Popup then takes over just the data.
 * Title and data are set before Popup, and the result is read once it has answered 1. The dialog's
 * layout is registered by name during static initialization.
 */
#include "kernel/services/NxInputDialog.h"

#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoMain.h"
#include "platform/dialog/dialog.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxTimer.h"

#include <cstring>
#include <map>
#include <string>

namespace {
constexpr std::size_t kTitleLimit = 127;
constexpr std::size_t kDataLimit = 64;
constexpr int kEdit = 101;
}  // namespace

struct NxInputDialogImpl {
  char title[kTitleLimit + 1] = {};
  char data[kDataLimit + 1] = {};
};

namespace {

pf::DialogResource inputNameResource() {
  const bool japanese = IsWindowsLangJapan() != 0;
  pf::DialogResource r;
  r.caption = japanese ? "\275\333\257\304\226\274\202\314\216w\222\350" : "Slot Name";
  r.controls = {
      {pf::DialogControlKind::Label, 0, japanese ? "\275\333\257\304\226\274(&S):" : "&Slot Name:"},
      {pf::DialogControlKind::Edit, kEdit, ""},
      {pf::DialogControlKind::DefaultButton, pf::dlgid::Ok, "OK"},
      {pf::DialogControlKind::Button, pf::dlgid::Cancel, japanese ? "\267\254\335\276\331" : "Cancel"},
  };
  return r;
}

const bool registered = [] {
  pf::registerDialogResource("INPUTNAME", inputNameResource);
  return true;
}();

// A text of at most the limit in bytes, never cut inside a double-byte character.
std::string bounded(const std::string &text, std::size_t limit) {
  // Whole characters are counted, so the result may be a byte short: 63 single bytes and one
  // double-byte character against a limit of 64 stop at 63, since 63 + 2 is 65.
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t step = NxIsMbyteLead(const_cast<char *>(text.c_str() + end)) && end + 1 < text.size() ? 2 : 1;
    if (end + step > limit) break;
    end += step;
  }
  return text.substr(0, end);
}

std::intptr_t inputProc(HWND dialog, unsigned message, WPARAM wParam, LPARAM lParam) {
  // One record per open dialog: a notice's box may run another one.
  static std::map<HWND, NxInputDialogImpl *> records;
  if (message == pf::msg::InitDialog) {
    NxInputDialogImpl *impl = records[dialog] = reinterpret_cast<NxInputDialogImpl *>(lParam);
    pf::setDialogCaption(dialog, impl->title);
    pf::limitDialogItemText(dialog, kEdit, static_cast<int>(kDataLimit));
    pf::setDialogItemText(dialog, kEdit, impl->data);
    pf::selectDialogItemText(dialog, kEdit);
    return 0;
  }
  auto found = records.find(dialog);
  if (message != pf::msg::Command || found == records.end()) return 0;
  NxInputDialogImpl *impl = found->second;
  const int id = static_cast<int>(wParam & 0xFFFF);
  if (id == pf::dlgid::Cancel) {
    // The entry goes before the dialog ends, because its pointer leads to a local of Popup that is
    // gone soon after; later messages for this window then find no record and are answered with 0.
    records.erase(found);
    pf::endDialog(dialog, 0);
    return 1;
  }
  if (id != pf::dlgid::Ok) return 0;
  // The field counts characters; the record holds bytes.
  std::string text = bounded(pf::dialogItemText(dialog, kEdit), kDataLimit);
  char buffer[kDataLimit + 1] = {};
  // At most 64 bytes come from bounded, so the zeroed buffer keeps its terminator at index 64 or
  // earlier.
  std::memcpy(buffer, text.c_str(), text.size());
  // When trimming answers zero the dialog stays open, with the trimmed text put back and selected
  // for retyping.
  if (!NxDelSpaceFrontBack(buffer)) {
    ZONotice("ZoInputDialog", 2);
    pf::setDialogItemText(dialog, kEdit, buffer);
    pf::selectDialogItemText(dialog, kEdit);
    return 1;
  }
  std::memcpy(impl->data, buffer, sizeof buffer);
  records.erase(found);
  pf::endDialog(dialog, 1);
  return 1;
}

}  // namespace

NxInputDialog::NxInputDialog() : impl(new NxInputDialogImpl) {}
NxInputDialog::~NxInputDialog() { delete impl; }

char NxInputDialog::SetTitle(char *title) {
  if (!title || std::strlen(title) > kTitleLimit) return 0;
  std::strcpy(impl->title, title);
  return 1;
}

char NxInputDialog::SetData(char *data) {
  if (!data || std::strlen(data) > kDataLimit) return 0;
  std::strcpy(impl->data, data);
  return 1;
}

char *NxInputDialog::GetData() { return impl->data; }

char NxInputDialog::Popup() {
  (void)registered;
  const char stopped = NxSetTimerStop(1);
  SetModalOpen(1);
  // Entered into a copy: cancel leaves the data as it was.
  NxInputDialogImpl entered = *impl;
  const std::intptr_t result =
      pf::dialogBoxParam(GetKernelResourceHandle(), "INPUTNAME", NxGWrap::GetBaseWindowHandle(), inputProc,
                         reinterpret_cast<LPARAM>(&entered));
  SetModalOpen(0);
  NxSetTimerStop(stopped);
  // Cancel gives 0, and any other answer but 1 also counts as no input.
  if (result != 1) return 0;
  std::memcpy(impl->data, entered.data, sizeof impl->data);
  return 1;
}
