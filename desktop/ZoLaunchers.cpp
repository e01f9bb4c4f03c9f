/*
 * Runs the modal dialogs that pick a vek, choose toolbox contents and edit the registries and
 * desktop properties, and carries out what follows an OK. The three toolbox selections live here
 * as shared maps: they are read from the toolbox data file, handed to the dialog pages by pointer,
 * written back and offered to other code by reference. The main frame then rebuilds its toolbox.
 * The vek selector also leaves its last result and load target behind, so CheckLoadTarget is
 * meaningful only after DoModalSelectList.
 */
#include "desktop/ZoLaunchers.h"

#include "desktop/BitmapUtilities.h"
#include "desktop/CZOMainFrame.h"
#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/VekDictionary.h"
#include "desktop/ZoBenchResource.h"
#include "dialogs/ZoFormsSupport.h"
#include "dialogs/ZODtpProperty.h"
#include "dialogs/registry/ZODataTypes.h"
#include "dialogs/registry/ZORegistry.h"
#include "dialogs/select/ZOSelectDialogs.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/file/pathmap.h"

#include <unistd.h>

namespace {

ToolboxSelection systemMap, userMap, optionMap;
// Owns the text behind the pointer DoModalSelectList returns, which is why that pointer lasts only
// until the next call.
std::string selectorResult;
int loadTarget = 0;


// Null for any other kind, including 8: the composite toolbox has its own data file, and its
// section is named directly where it is used.
const char *sectionOf(int kind) {
  switch (kind) {
    case 1: return "[system]";
    case 2: return "[user]";
    case 4: return "[option]";
    default: return nullptr;
  }
}

// No separator is added, so the ZODIR value must end in a backslash: "C:\zo\" gives
// "C:\zo\system\toolbox\toolbox.dat".
std::string toolboxFile() { return GetEnvString("ZODIR") + "system\\toolbox\\toolbox.dat"; }

void rebuild(int kind) {
  // Callers pass -1 after a change to the system, user or option toolboxes and 8 for the composite
  // one. Without a main frame nothing happens.
  if (CZOMainFrame *f = TheMainFrame()) f->ReplaceToolBox(kind);
}

void readSelections() {
  const std::string file = toolboxFile();
  GetToolboxSelection(file, 2, &userMap);
  GetToolboxSelection(file, 1, &systemMap);
  GetToolboxSelection(file, 4, &optionMap);
}

}  // namespace

ToolboxSelection &SysToolboxInfo() { return systemMap; }
ToolboxSelection &UserToolboxInfo() { return userMap; }
ToolboxSelection &OptToolboxInfo() { return optionMap; }

void GetToolboxSelection(const std::string &file, int kind, ToolboxSelection *map) {
  // An unknown kind or a null map does nothing and reports nothing.
  if (const char *section = sectionOf(kind); section && map) GetDATInfo(file, section, *map);
}

void SaveToolboxSelections(const std::string &file, ToolboxSelection &system, ToolboxSelection &user,
                           ToolboxSelection &option) {
  // The order matters: the first call passes 0 to start the file afresh, and the other two pass 1
  // to add their sections to it.
  SetDATInfo(file, "[system]", system, 0);
  SetDATInfo(file, "[user]", user, 1);
  SetDATInfo(file, "[option]", option, 1);
}

const char *DoModalSelectList(CZOView *view, const std::string &title, int) {
  ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
  std::string file = env && env->GetZODIR() ? env->GetZODIR() : "";
  // Here the directory may come with or without its final backslash, so one is added where needed.
  if (file.empty() || file.back() != '\\') file += '\\';
  file += GetResourceString(35123);
  // The path is in Windows form, so it is mapped to the host's form before access can test it. An
  // unreadable list is reported before any selector opens.
  if (::access(pf::mapPath(file).c_str(), R_OK) != 0) {
    DialogMessageText(GetResourceString(35121) + file, MB_OK | MB_ICONINFORMATION, 0);
    return nullptr;
  }
  ZOLoadManual selector(file, title, view);
  if (selector.DoModal() != IDOK) return nullptr;
  // Stored before the lookup, so CheckLoadTarget reflects this choice even if the nick name is
  // then not found.
  loadTarget = selector.m_nLoadTarget;
  const std::string nick = selector.SelectedNickName();
  // Target 0 looks up the class to make; any other looks up the library of the sample.
  const int found = loadTarget == 0 ? selector.ClassNameFromNickName(nick, selectorResult)
                                    : selector.DllNameFromNickName(nick, selectorResult);
  if (!found) {
    DialogMessageText(GetResourceString(35125) + nick + "." + GetResourceString(35108), MB_OK | MB_ICONINFORMATION, 0);
    return nullptr;
  }
  return selectorResult.c_str();
}

// Turns the stored value round: target 0, also the value before any selector has run, answers 1.
int CheckLoadTarget() { return loadTarget == 0 ? 1 : 0; }

int SelectToolbox(CZOView *view) {
  const std::string dir = GetEnvString("ZODIR");
  const std::string nameTable = dir + "nametab.lst";
  const std::string data = dir + "system\\toolbox\\toolbox.dat";
  // Reads the file afresh so that the pages start from the saved selections, not from what the
  // maps last held.
  GetToolboxSelection(data, 2, &userMap);
  GetToolboxSelection(data, 1, &systemMap);
  GetToolboxSelection(data, 4, &optionMap);
  const std::string caption = GetResourceString(35143);
  ZOSelectToolboxes sheet(caption.c_str(), view, 0);
  // Reads the name table just to learn which pages it has. A mask of 3, for example, is system 1
  // plus user 2, so those two pages are added and the option page is not.
  CVekDictPage pages;
  pages.ReadNameTable(nameTable);
  const int kinds = pages.GetPageArray();
  if (kinds & kPageUser)
    sheet.AddPage(new ZOSelectToolboxPage(nameTable, 2, GetResourceString(35149), GetResourceString(35148), &userMap));
  if (kinds & kPageSystem)
    sheet.AddPage(
        new ZOSelectToolboxPage(nameTable, 1, GetResourceString(35147), GetResourceString(35146), &systemMap));
  if (kinds & kPageOption)
    sheet.AddPage(
        new ZOSelectToolboxPage(nameTable, 4, GetResourceString(35145), GetResourceString(35144), &optionMap));
  if (sheet.DoModal() != IDOK) return 0;
  // All three selections are written, even those whose page was not shown, because the whole file
  // is replaced.
  SaveToolboxSelections(data, systemMap, userMap, optionMap);
  rebuild(-1);
  return 1;
}

int SelectCompToolbox(CZOView *view) {
  const std::string dir = GetEnvString("ZODIR");
  const std::string data = dir + "system\\toolbox\\compvek.dat";
  // A local map is enough, since this selection is read from its file on each call and none of the
  // shared maps holds it.
  ToolboxSelection chosen;
  GetDATInfo(data, "[compvek]", chosen);
  const std::string caption = GetResourceString(35113);
  ZOSelectToolboxes sheet(caption.c_str(), view, 0);
  sheet.AddPage(new ZOSelectToolboxPage(dir + "system\\toolbox\\compvek.lst", 8, GetResourceString(35112),
                                        GetResourceString(35111), &chosen));
  const int result = sheet.DoModal();
  if (result == IDOK) {
    SetDATInfo(data, "[compvek]", chosen, 0);
    rebuild(8);
  }
  return result;
}

int SetVekRegister(CZOView *view) {
  ZOVekRegistry dialog(GetEnvString("ZODIR") + "nametab.lst", view);
  const int result = dialog.DoModal();
  if (result == IDOK) {
    // The selections must be read again before the rebuild, so that the toolbox is not built from
    // maps older than the file.
    readSelections();
    rebuild(-1);
  }
  return result;
}

int SetCompVekRegister(CZOView *view) {
  ZOCompVekRegistry dialog(GetEnvString("ZODIR") + "system\\toolbox\\compvek.lst", view);
  const int result = dialog.DoModal();
  // Only the composite toolbox is rebuilt; the shared selections do not concern it.
  if (result == IDOK) rebuild(8);
  return result;
}

int SetDataRegister(CZOView *) {
  CDataTypeRegistry dialog(GetEnvString("ZODIR") + "nametab.lst", nullptr);
  return dialog.DoModal();
}

void DoModalDtpProperty(CZOView *view) {
  ZODtpProperty dialog(view);
  // The values are applied from the dialog object after OK, while it still exists; cancelling
  // applies nothing.
  if (dialog.DoModal() == IDOK) dialog.SetDtpValue();
}
