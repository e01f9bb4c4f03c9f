/*
 * Lets the user name a sub-directory of one directory and answers its full path. Popup puts the
 * directory to list and a place for the name into a Session on its stack and runs the modal
 * dialog; toolBoxProc reaches the session through a map keyed by window. Typing, picking a row and
 * pressing OK all work on the edit field, which accept reads and checks before the dialog may
 * close with 1. Popup then joins directory and name into the chosen path.
 */
#include "kernel/services/NxToolBox.h"

#include "kernel/model/ZoString.h"
#include "kernel/services/ZOMessage.h"
#include "platform/dialog/dialog.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxTimer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

struct NxToolBoxImpl {
  char *title = nullptr;
  NxPath *chosen = nullptr;
  NxPath *directory = nullptr;
};

namespace {

constexpr int kEdit = 101;
constexpr int kList = 102;
constexpr int kNameLimit = 8;

struct Session {
  NxToolBoxImpl *impl;
  NxPath *listed;  // the directory whose sub-directories are shown
  std::string name;
};

std::string lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void fillList(HWND dialog, NxPath *directory, const char *pattern) {
  pf::listReset(dialog, kList);
  NxPath wanted(pattern);
  // The search hands over an array ended by null together with its paths, so a name is copied
  // before its path is deleted, and the array is deleted last.
  NxPath **found = NxDirectoryContents(directory, &wanted, NXFILETYPE_DIRECTORY);
  std::vector<std::string> names;
  for (NxPath **p = found; p && *p; ++p) {
    const char *name = (*p)->GetFileNamestring();
    if (name && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names.push_back(name);
    delete *p;
  }
  delete[] found;
  std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) { return lower(a) < lower(b); });
  for (const std::string &n : names) pf::listAdd(dialog, kList, n.c_str());
}

void syncOk(HWND dialog) { pf::enableDialogItem(dialog, pf::dlgid::Ok, !pf::dialogItemText(dialog, kEdit).empty()); }

// True when the dialog may close with the name in the field.
bool accept(HWND dialog, Session *s) {
  std::string text = pf::dialogItemText(dialog, kEdit);
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  NxDelSpaceFrontBack(buffer.data());
  text = buffer.data();
  if (text.empty()) return false;
  if (text.find('\\') != std::string::npos || text.find(':') != std::string::npos) {
    pf::selectDialogItemText(dialog, kEdit);
    return false;
  }
  // A pattern typed as a name narrows the list and keeps the dialog open: "D*" asks for the
  // sub-directories that match it. This comes before the name check, so a wildcard is not reported
  // as a bad name.
  if (text.find('*') != std::string::npos || text.find('?') != std::string::npos) {
    fillList(dialog, s->listed, text.c_str());
    pf::selectDialogItemText(dialog, kEdit);
    return false;
  }
  if (!NxPath::check_string(text.c_str())) {
    ZONotice("NxFileSelect", 8, text.c_str());
    pf::selectDialogItemText(dialog, kEdit);
    return false;
  }
  if (text.find('.') != std::string::npos) {
    ZONotice("NxFileSelect", 11, text.c_str());
    pf::selectDialogItemText(dialog, kEdit);
    return false;
  }
  s->name = text;
  return true;
}

std::intptr_t toolBoxProc(HWND dialog, unsigned message, WPARAM wParam, LPARAM lParam) {
  static std::map<HWND, Session *> sessions;
  if (message == pf::msg::InitDialog) {
    Session *s = sessions[dialog] = reinterpret_cast<Session *>(lParam);
    if (s->impl->title) pf::setDialogCaption(dialog, s->impl->title);
    fillList(dialog, s->listed, "*");
    pf::limitDialogItemText(dialog, kEdit, kNameLimit);
    pf::setDialogItemText(dialog, kEdit, "");
    syncOk(dialog);
    pf::focusDialogItem(dialog, kEdit);
    return 0;
  }
  auto found = sessions.find(dialog);
  if (message != pf::msg::Command || found == sessions.end()) return 0;
  Session *s = found->second;
  const int id = static_cast<int>(wParam & 0xFFFF);
  const unsigned notification = static_cast<unsigned>(wParam >> 16) & 0xFFFF;
  switch (id) {
    case kEdit:
      if (notification == pf::dn::EditChange) syncOk(dialog);
      return 1;
    case kList: {
      const int row = pf::listCurrent(dialog, kList);
      if (row < 0) return 1;
      std::string entry = pf::listText(dialog, kList, row);
      // A final dot is dropped, "DRAW." becoming "DRAW", because accept refuses a name with a dot.
      if (!entry.empty() && entry.back() == '.') entry.pop_back();
      // The field is filled first, since accept reads the name from there and not from the row.
      pf::setDialogItemText(dialog, kEdit, entry.c_str());
      if (notification == pf::dn::ListDblClk && accept(dialog, s)) {
        // The iterator stays valid even if a notice inside accept opened other dialogs, as
        // std::map insertions leave it alone. The entry is erased before the dialog ends because
        // the session lives on Popup's stack.
        sessions.erase(found);
        pf::endDialog(dialog, 1);
      }
      return 1;
    }
    case pf::dlgid::Ok:
      if (accept(dialog, s)) {
        sessions.erase(found);
        pf::endDialog(dialog, 1);
      }
      return 1;
    case pf::dlgid::Cancel:
      sessions.erase(found);
      pf::endDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

NxToolBox::NxToolBox(NxPath *directory) : impl(new NxToolBoxImpl) {
  if (directory) impl->directory = new NxPath(directory->GetNamestring());
}

NxToolBox::~NxToolBox() {
  FreeString(&impl->title);
  delete impl->chosen;
  delete impl->directory;
  delete impl;
}

char NxToolBox::SetTitle(char *title) {
  if (!title) return 0;
  SetNewString(&impl->title, title);
  return 1;
}

// Null until a Popup succeeds; the path belongs to the tool box, and a later successful Popup
// deletes it.
NxPath *NxToolBox::GetToolBoxName() { return impl->chosen; }

char NxToolBox::Popup() {
  // The host program brings the template: no module is named.
  if (!pf::dialogTemplateExists("TOOLBOX_DLG")) return 0;
  // Set only when fetched here, so the delete at the end frees the fetched directory and leaves
  // the box's own one alone.
  NxPath *current = impl->directory ? nullptr : NxGetCurrentDirectory();
  Session session{impl, impl->directory ? impl->directory : current, {}};
  const char stopped = NxSetTimerStop(1);
  SetModalOpen(1);
  const std::intptr_t result = pf::dialogBoxParam(nullptr, "TOOLBOX_DLG", NxGWrap::GetBaseWindowHandle(),
                                                  toolBoxProc, reinterpret_cast<LPARAM>(&session));
  SetModalOpen(0);
  NxSetTimerStop(stopped);
  char ok = 0;
  if (result == 1 && session.listed) {
    std::string dir = session.listed->GetNamestring() ? session.listed->GetNamestring() : "";
    // A separator is added only where it lacks: "C:\ZO" and "C:\ZO\" with "DRAW" both give
    // "C:\ZO\DRAW".
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    delete impl->chosen;
    impl->chosen = new NxPath((dir + session.name).c_str());
    ok = 1;
  }
  delete current;
  return ok;
}
