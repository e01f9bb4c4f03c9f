/*
 * Serves the installed options of the product. The "Options" setting lists their names, and each
 * name is in turn a settings section with the option's help file, about box and tool box
 * directory. ZoBuildOptionMenus reads the table and hangs submenus into the help menu;
 * ZoOptionOfCommand turns a chosen command number back into the option. Other functions open help,
 * manuals, tool boxes and sample trees and show the start-up picture. Option names are lent from
 * the table and end with ZoReleaseOptions or a rebuild.
 */
#include "kernel/services/ZoOptions.h"

#include "desktop/DesktopGlobals.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoClassManager.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/draw/dc.h"
#include "platform/draw/image.h"
#include "platform/font/font.h"
#include "platform/image/bitmap.h"
#include "platform/library/library.h"
#include "platform/menu/menu.h"
#include "platform/window/window.h"
#include "wrapper/NxError.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxObject.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxTimer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char *kProduct = "Vekmosaicworks";
// Each option owns three numbers from here on: contents, search and about. The tool box range
// follows directly with one number per option. The end values are exclusive, so the two ranges
// touch without overlapping.
constexpr unsigned kFirstHelpCommand = 4096;
constexpr unsigned kFirstToolBoxCommand = 4224;
constexpr unsigned kHelpCommandEnd = 4224;
constexpr unsigned kToolBoxCommandEnd = 4352;
constexpr unsigned kInsertBefore = 32939;
constexpr unsigned kFrameAbout = 57664;
constexpr int kHelpMenuPosition = 5;
// Room of the submenu title, terminating zero included.
constexpr std::size_t kMenuTitleRoom = 84;

int optionCount = 0;
char **optionNames = nullptr;
// Indexed like optionNames, null where an option has no submenu. Releasing the options forgets
// these handles without destroying the menus.
HMENU optionMenus[kZoOptionLimit] = {};

ZoEnvironment *environment() { return GetCommon() ? GetCommon()->GetEnv() : nullptr; }

// A setting's value, copied: the next lookup overwrites the shared buffer.
bool setting(const char *section, const char *key, std::string *value) {
  const char *found = NxGetEnvironment(section, key);
  if (!found) return false;
  if (value) *value = found;
  return true;
}

// At most room - 1 bytes of the text, never cut inside a double-byte character.
std::string bounded(const std::string &text, std::size_t room) {
  std::size_t end = 0;
  while (end < text.size()) {
    // A lead byte moves two bytes at once, unless it is the last byte of the text. With room 5,
    // four single bytes all fit, but three single bytes and a double-byte character keep only the
    // three, since 3 + 2 would leave no room for the zero.
    const std::size_t step = NxIsMbyteLead(const_cast<char *>(text.c_str() + end)) && end + 1 < text.size() ? 2 : 1;
    if (end + step >= room) break;
    end += step;
  }
  return text.substr(0, end);
}

void freeOptionTable() {
  // The names and their array come from the option splitter, so both are released with NxDelete.
  for (int i = 0; i < optionCount; ++i) NxDelete(optionNames[i]);
  NxDelete(optionNames);
  optionNames = nullptr;
  optionCount = 0;
}

// Out-of-range indexes, including the -1 for a foreign command, give null.
const char *optionName(int index) { return index >= 0 && index < optionCount ? optionNames[index] : nullptr; }

// Loads a tree from a file of either format; null when the file is no vek
// file or does not open.
ZoSimpleVek *loadTree(NxPath *file, char *fileMode) {
  // Only modes 1 (native) and 2 (common) are opened. The caller receives the mode that was found,
  // or -1 if the file had a good mode but did not open.
  const char mode = check_save_file_mode(file, 0);
  if (fileMode) *fileMode = mode;
  if (mode != 1 && mode != 2) return nullptr;
  ZoSave save(file, mode == 1 ? ZO_NATIVE_READ : ZO_COMMON_READ);
  ZoSaveErrorAction quiet;
  // The quiet handler is a local object, so it must be taken out again before this function
  // returns. It covers Open and Close alone, and load runs without it.
  NxGetErrorInstance()->SetErrorHandle(&quiet);
  const char opened = save.Open();
  NxGetErrorInstance()->ResetErrorHandle();
  if (!opened) {
    if (fileMode) *fileMode = -1;
    return nullptr;
  }
  ZoSimpleVek *root = load(static_cast<NxStorage *>(&save), 0);
  NxGetErrorInstance()->SetErrorHandle(&quiet);
  save.Close();
  NxGetErrorInstance()->ResetErrorHandle();
  return root;
}

// The manual directory's file: along the manual path, else in
// "system\manvek" of the installation directory; empty when neither holds it.
std::string manualFile(const char *name, const char *type, bool mustExist) {
  ZoEnvironment *env = environment();
  NxPath **directories = env ? env->GetZOMANPATH() : nullptr;
  if (!name || !directories) return {};
  const std::string fileName = std::string(name) + "." + type;
  NxPath wanted(fileName.c_str());
  if (!wanted.GetNamestring()) return {};
  if (NxPath *found = NxMakeSearchName(&wanted, directories)) {
    // The text is copied before the path object that holds it is deleted.
    const std::string text = found->GetNamestring() ? found->GetNamestring() : "";
    delete found;
    if (file_exists(text.c_str())) return text;
  }
  std::string home = env->GetZODIR() ? env->GetZODIR() : "";
  if (!home.empty() && home.back() != '\\') home += '\\';
  // With "c:\vek" as home, the name "abc" and the type "hlp", this gives
  // "c:\vek\system\manvek\abc.hlp".
  const std::string fallback = home + "system\\manvek\\" + fileName;
  // When mustExist is false the name is returned unchecked and the caller finds out whether the
  // file can be read.
  return !mustExist || file_exists(fallback.c_str()) ? fallback : std::string();
}

// ---- the start-up picture ------------------------------------------------------

constexpr int kPictureSize = 320;
// Window, picture and font live together: destroying the window frees the other two in
// profileProc.
pf::Window *profileWindow = nullptr;
pf::Bitmap *profileBitmap = nullptr;
pf::Font *profileFont = nullptr;
char profileLines[2][80] = {};

// The picture "ProfileBMP": a dark band fading to light with a frame.
pf::Bitmap *makeProfilePicture() {
  pf::Bitmap *b = pf::createBitmap(kPictureSize, kPictureSize, pf::screenDepth());
  if (!b) return nullptr;
  pf::DC *dc = pf::createBitmapDC(b);
  // Without a drawing context the bitmap is returned unpainted.
  if (!dc) return b;
  for (int y = 0; y < kPictureSize; y += 4) {
    // Stripes of four rows: the shade is 40 at the top, 120 at row 160 and 198 in the last stripe,
    // which starts at row 316. Blue takes the full shade, green half and red a third.
    const unsigned shade = 40 + static_cast<unsigned>(y) * 160 / kPictureSize;
    dc->fillRect(pf::Rect{0, y, kPictureSize, y + 4}, pf::rgb(shade / 3, shade / 2, shade));
  }
  dc->fillRect(pf::Rect{0, 236, kPictureSize, 238}, pf::rgb(255, 255, 255));
  pf::deleteDC(dc);
  return b;
}

LRESULT profileProc(pf::Window *w, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message == pf::msg::Paint) {
    pf::PaintInfo paint;
    pf::DC *dc = pf::beginPaint(w, &paint);
    if (dc) {
      const pf::Rect &r = paint.paint;
      // Copies just the part that needs painting; source and target offsets are equal because the
      // picture fills the window.
      if (profileBitmap) pf::bitBlt(dc, r.left, r.top, r.width(), r.height(), profileBitmap, r.left, r.top, 0xCC0020);
      dc->setBkMode(pf::bk::Transparent);
      dc->setTextColor(pf::rgb(255, 255, 255));
      pf::Font *old = profileFont ? dc->selectFont(profileFont) : nullptr;
      dc->textOut(5, 250, profileLines[0], static_cast<int>(std::strlen(profileLines[0])));
      dc->textOut(5, 300, profileLines[1], static_cast<int>(std::strlen(profileLines[1])));
      // The earlier font is put back, so that profileFont is not left selected in the context when
      // it is deleted.
      if (profileFont) dc->selectFont(old);
    }
    // Called even when no context was obtained, to match beginPaint.
    pf::endPaint(w, &paint);
    return 0;
  }
  if (message == pf::msg::Destroy) {
    // The pointers are cleared after deletion, so a later StartProfile begins afresh.
    pf::deleteBitmap(profileBitmap);
    profileBitmap = nullptr;
    pf::deleteFont(profileFont);
    profileFont = nullptr;
    if (profileWindow == w) profileWindow = nullptr;
    return 0;
  }
  return pf::defWindowProc(w, message, wParam, lParam);
}

}  // namespace

// ---- option table and menus ----------------------------------------------------

void ZoBuildOptionMenus() {
  for (HMENU &m : optionMenus) m = nullptr;
  ZoEnvironment *env = environment();
  // Run-time mode gets no option table and no submenus; the handles were already cleared above.
  if (env && env->IsRunTime()) return;
  std::string list;
  if (!setting(kProduct, "Options", &list)) return;
  freeOptionTable();
  // The splitter takes at most 1023 characters.
  char text[1024] = {};
  // The buffer starts zeroed and its last byte is never written, so a longer list is cut but still
  // terminated.
  std::strncpy(text, list.c_str(), sizeof text - 1);
  char delimiters[] = ",";
  int count = 0;
  char **names = nullptr;
  NxGetOptionList(&count, &names, text, delimiters);
  // The table has room for ten options; the rest are ignored.
  for (int i = kZoOptionLimit; i < count; ++i) NxDelete(names[i]);
  if (count > kZoOptionLimit) {
    // With twelve names, entries 10 and 11 were just freed; the null in slot 10 ends the array
    // before them.
    names[kZoOptionLimit] = nullptr;
    count = kZoOptionLimit;
  }
  optionNames = names;
  optionCount = names ? count : 0;

  // Without an environment the "JTitle" key is used.
  const char *titleKey = env && env->GetLanguage() == ZO_ENGLISH ? "ETitle" : "JTitle";
  HWND base = NxGWrap::GetBaseWindowHandle();
  // The frame keeps its menu bar on the view's window, the base window.
  HMENU bar = pf::windowMenu(pf::parentWindow(base));
  if (!bar) bar = pf::windowMenu(base);
  HMENU help = pf::subMenuAt(bar, kHelpMenuPosition);
  // Without a help menu the table is still filled, so commands and tool boxes can find their
  // options.
  if (!help) return;
  // Each string is copied at once, because the next call overwrites the shared buffer.
  const std::string contents = GetKernelResourceString(3);
  const std::string about = GetKernelResourceString(4);
  const std::string suffix = GetKernelResourceString(5);
  const std::string search = GetKernelResourceString(6);
  // Before the item 32939; a frame without one takes them before its about item.
  auto insertPosition = [help] {
    int at = pf::menuItemPosition(help, kInsertBefore);
    if (at < 0) at = pf::menuItemPosition(help, kFrameAbout);
    // With neither item present the submenu goes to the end.
    return at < 0 ? pf::menuItemCount(help) : at;
  };
  for (int i = 0; i < optionCount; ++i) {
    const char *option = optionNames[i];
    const bool hasHelp = setting(option, "HelpFile", nullptr);
    const bool hasAbout = setting(option, "AboutBox", nullptr);
    // An option with neither help nor about box keeps its table index but gets no submenu, so the
    // numbers of the options after it do not shift.
    if (!hasHelp && !hasAbout) continue;
    std::string title;
    setting(option, titleKey, &title);
    // The suffix is added before the cut, so an overlong title loses the suffix first.
    title = bounded(title + suffix, kMenuTitleRoom);
    HMENU sub = pf::createPopupMenu();
    if (!sub) continue;
    // Option 2 gets 4102 for contents, 4103 for search and 4104 for about. ZoOptionOfCommand
    // reverses this, so the two must change together.
    const unsigned c = kFirstHelpCommand + 3 * static_cast<unsigned>(i);
    if (hasHelp) {
      pf::appendMenuItem(sub, c, contents.c_str());
      pf::appendMenuItem(sub, c + 1, search.c_str());
    }
    if (hasAbout) pf::appendMenuItem(sub, c + 2, about.c_str());
    // The position is looked up anew each time, because every insertion pushes the following item
    // down; the submenus thus keep the order of the options.
    if (!pf::insertSubMenu(help, insertPosition(), sub, title.c_str())) {
      // A submenu that was not inserted has no parent, so it is destroyed here.
      pf::destroyMenu(sub);
      continue;
    }
    optionMenus[i] = sub;
  }
  if (optionMenus[0]) pf::insertSeparator(help, insertPosition());
}

void ZoReleaseOptions() {
  freeOptionTable();
  for (HMENU &m : optionMenus) m = nullptr;
}

int ZoOptionCount() { return optionCount; }

// 4103 gives index 2 and kind 1, the search entry; 4226 gives index 2 and kind -1, the tool box.
// For a number outside both ranges or past the table the result is null and the outputs stay
// untouched.
const char *ZoOptionOfCommand(unsigned command, int *index, int *kind) {
  int i = -1, k = 0;
  if (command >= kFirstHelpCommand && command < kHelpCommandEnd) {
    i = static_cast<int>((command - kFirstHelpCommand) / 3);
    k = static_cast<int>((command - kFirstHelpCommand) % 3);
  } else if (command >= kFirstToolBoxCommand && command < kToolBoxCommandEnd) {
    i = static_cast<int>(command - kFirstToolBoxCommand);
    k = -1;
  }
  const char *name = optionName(i);
  if (!name) return nullptr;
  if (index) *index = i;
  if (kind) *kind = k;
  return name;
}

// ---- help windows and tool boxes of the desk top ----------------------------------

void ZoDeskTop::open_help_window(const char *option, const char *keyword) {
  std::string file;
  if (!option || !setting(option, "HelpFile", &file)) {
    ZONotice("common", 8);
    return;
  }
  // Help takes writable text, so the keyword is passed as a copy; without a keyword a null goes
  // through.
  std::string key = keyword ? keyword : "";
  NxPopupOnlineHelp(file.data(), keyword ? key.data() : nullptr);
}

char ZoDeskTop::load_option_toolbox(const char *option) {
  std::string directory;
  if (!option || !setting(option, "ToolBoxDir", &directory)) {
    ZONotice("common", 9);
    return 0;
  }
  char name[1024];
  std::snprintf(name, sizeof name, "%s\\toolbox.tbx", directory.c_str());
  NxPath file(name);
  // Stays 0 when the path does not parse, and that case is then reported like a missing file.
  char mode = 0;
  ZoSimpleVek *root = file.GetNamestring() ? loadTree(&file, &mode) : nullptr;
  if (root) {
    post_toolbox_load(root);
    return 1;
  }
  // A missing file or an empty tree is told; an unreadable or unopened one is not.
  if (mode == 0 || mode == 1 || mode == 2) ZONotice("common", 9);
  return 0;
}

// ---- about boxes -------------------------------------------------------------------

void NxAboutBox(int index) {
  // The timer state and the modal flag frame the whole box; the former timer state is put back at
  // the end, on the paths that show nothing too.
  const char stopped = NxSetTimerStop(1);
  SetModalOpen(1);
  // A negative index shows the kernel's own box. An index past the table shows nothing.
  if (index < 0) {
    AboutDialog();
  } else if (const char *option = optionName(index)) {
    std::string library;
    if (setting(option, "AboutBox", &library)) {
      if (void *handle = NxLoadInstalledLibrary(library.c_str())) {
        // The library is released only after the box returns, because the running code lies inside
        // it.
        if (auto show = reinterpret_cast<void (*)()>(pf::libraryExport(handle, "_AboutBox"))) show();
        pf::freeLibrary(handle);
      }
    }
  }
  SetModalOpen(0);
  NxSetTimerStop(stopped);
}

// ---- the start-up picture ------------------------------------------------------------

int StartProfile() {
  // One picture at a time: a second call leaves the existing one. The result is 0 on every path
  // and so tells nothing about success.
  if (profileWindow) return 0;
  // Both texts are copied, since they come from the same shared buffer; the zero is set by hand
  // for the case that the text fills its room.
  std::strncpy(profileLines[0], GetKernelResourceString(13), 39);
  profileLines[0][39] = 0;
  std::strncpy(profileLines[1], GetKernelResourceString(14), 79);
  profileLines[1][79] = 0;
  profileBitmap = makeProfilePicture();
  pf::LogFont lf;
  lf.height = 13;
  lf.weight = 400;
  lf.outPrecision = 4;     // true type
  lf.pitchAndFamily = 2;   // variable pitch
  std::strcpy(lf.faceName, "\202l\202r \203S\203V\203b\203N");
  profileFont = pf::createFont(lf);
  const pf::Point screen = pf::screenSize();
  pf::WindowSpec shape;
  shape.style = pf::ws::Popup;
  shape.width = kPictureSize;
  shape.height = kPictureSize;
  shape.x = (screen.x - kPictureSize) / 2;
  shape.y = (screen.y - kPictureSize) / 2;
  shape.proc = profileProc;
  profileWindow = pf::createWindow(shape);
  // Without a window no destroy message will free the picture and the font, so it is done here.
  if (!profileWindow) {
    pf::deleteBitmap(profileBitmap);
    profileBitmap = nullptr;
    pf::deleteFont(profileFont);
    profileFont = nullptr;
    return 0;
  }
  pf::setWindowTopMost(profileWindow, true);
  pf::showWindow(profileWindow, 5);
  pf::invalidateRect(profileWindow, nullptr, false);
  pf::updateWindow(profileWindow);
  return 0;
}

int EndProfile() {
  // Picture and font are released by profileProc while the window is destroyed.
  if (profileWindow) pf::destroyWindow(profileWindow);
  profileWindow = nullptr;
  return 0;
}

// ---- manuals and samples --------------------------------------------------------------

char OpenManual(char *name) {
  // Here the file must exist, so a missing manual gives 0 without opening help.
  const std::string file = manualFile(name, "hlp", true);
  if (file.empty()) return 0;
  std::string text = file;
  NxPopupOnlineHelp(text.data(), nullptr);
  return 1;
}

char OpenVekManual(ZoSimpleVek *vek) {
  if (!vek) return 0;
  // The manual is named after the library of the vek's class; a class without an external name has
  // none. OpenVekSample finds its file the same way.
  const char *library = ZoExternalName(vek->get_class_name());
  if (!library) return 0;
  std::string name = library;
  return OpenManual(name.data());
}

ZoSimpleVek *OpenSample(char *name) {
  // Existence is not required here, because loadTree checks the file itself and returns null for
  // one it cannot use.
  const std::string file = manualFile(name, "spl", false);
  if (file.empty()) return nullptr;
  NxPath path(file.c_str());
  return path.GetNamestring() ? loadTree(&path, nullptr) : nullptr;
}

char OpenVekSample(ZoSimpleVek *vek) {
  if (!vek) return 0;
  const char *library = ZoExternalName(vek->get_class_name());
  if (!library) return 0;
  std::string name = library;
  // The tree itself is not passed on; the caller learns only whether one was loaded.
  return OpenSample(name.data()) ? 1 : 0;
}
