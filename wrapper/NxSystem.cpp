/*
 * Answers questions about the wrapper's surroundings and keeps a little process-wide state for
 * them: the capture flag, the start-up library and the sign that help is open. Settings pass
 * through NxGetEnvironment, which answers one key from memory and leaves the others to
 * GetINIOption. Searches and trims in text step by whole characters from the start, because a
 * trail byte can look like ASCII. Returned paths, colours and word lists are new objects for the
 * caller to free.
 */
#include "wrapper/NxSystem.h"

#include "platform/draw/dc.h"
#include "platform/font/font.h"

#include "wrapper/NxColor.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxSystemFont.h"

#include "platform/base/text.h"
#include "platform/file/pathmap.h"
#include "platform/help/help.h"
#include "platform/library/library.h"
#include "platform/window/window.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
char visualEffect = 0;
void *profileLibrary = nullptr;
// Latched by the first NxEndProfile and not cleared here, so the end call runs at most once.
char profileEnded = 0;
// Non-null from the first NxPopupOnlineHelp until NxCloseOnlineHelp, which takes it as the sign
// that help is open.
char *openHelpFile = nullptr;

constexpr std::size_t kHelpNameLimit = 259;

std::string realDirectory(const std::string &posix) {
  // realpath resolves links and dot segments and needs the target to exist; the empty string
  // stands for failure.
  char buffer[PATH_MAX];
  return realpath(posix.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The start-up picture runs code from a library named by a setting: only a
// library inside the installation directory is loaded.
bool insideInstallation(const std::string &libraryPosix) {
  const char *install = GetZODirectory();
  if (!install || !*install) return false;
  const std::string root = realDirectory(pf::mapPath(install));
  const std::string file = realDirectory(libraryPosix);
  if (root.empty() || file.empty()) return false;
  // The slash test ends the match at a directory boundary: with root /opt/app, /opt/app2/x.so
  // shares the first 8 characters, but the next one is 2, so it is refused.
  return file.size() > root.size() && file.compare(0, root.size(), root) == 0 && file[root.size()] == '/';
}

}  // namespace

char &NxVisualEffectFlag() { return visualEffect; }

const char *NxGetEnvironment(const char *section, const char *key) {
  // This pair is answered from the flag as presence or absence: an empty string when on, null when
  // off, so a caller must test the pointer and not the text.
  if (section && key && std::strcmp(section, "SpecialFunction") == 0 && std::strcmp(key, "VisualEffect") == 0)
    return visualEffect ? "" : nullptr;
  return GetINIOption(section, key);
}

void *NxLoadInstalledLibrary(const char *setting) {
  if (!setting || !*setting) return nullptr;
  std::string name = setting;
  // A bare name lies in the installation directory.
  if (name.find('\\') == std::string::npos && name.find('/') == std::string::npos && GetZODirectory() &&
      *GetZODirectory()) {
    std::string dir = GetZODirectory();
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    name = dir + name;
  }
  const std::string file = pf::libraryFile(name);
  if (file.empty() || !insideInstallation(file)) return nullptr;
  return pf::loadLibrary(name);
}

void NxStartProfile() {
  profileLibrary = NxLoadInstalledLibrary(NxGetEnvironment("Vekmosaicworks", "ProfFile"));
  if (!profileLibrary) return;
  if (auto start = reinterpret_cast<int (*)()>(pf::libraryExport(profileLibrary, "_StartProfile@0"))) start();
}

void NxEndProfile() {
  if (profileEnded) return;
  profileEnded = 1;
  if (!profileLibrary) return;
  if (auto end = reinterpret_cast<int (*)()>(pf::libraryExport(profileLibrary, "_EndProfile@0"))) end();
  pf::freeLibrary(profileLibrary);
  profileLibrary = nullptr;
}

// A null file shows the general help and ignores the key. The name buffer is allocated once and
// reused by later calls.
void NxPopupOnlineHelp(char *file, char *key) {
  const char *remember = file ? file : "WinHelp.Help";
  if (!file) {
    pf::helpShow("WinHelp.HLP", nullptr);
  } else {
    pf::helpShow(file, key);
  }
  if (!openHelpFile) openHelpFile = static_cast<char *>(NxNew(kHelpNameLimit + 1));
  std::strncpy(openHelpFile, remember, kHelpNameLimit);
  // strncpy leaves no terminator when the name fills all 259 places.
  openHelpFile[kHelpNameLimit] = 0;
}

void NxCloseOnlineHelp() {
  if (!openHelpFile) return;
  pf::helpClose();
  NxDelete(openHelpFile);
  openHelpFile = nullptr;
}

// The screen's system font: the font a device context has before any is
// selected, measured anew each time.
int NxGetSystemFontSize() {
  HDC screen = pf::createMemoryDC(1, 1);
  if (!screen) return 0;
  pf::TextMetrics tm;
  const bool measured = screen->textMetrics(&tm);
  pf::deleteDC(screen);
  // Cell height less internal leading: a 16-high cell with 3 of leading gives 13.
  return measured ? tm.height - tm.internalLeading : 0;
}

int NxGetSystemSize(NXSSIZETYPE kind) {
  switch (kind) {
    case NXSSIZE_VSCROLLWIDTH:
    case NXSSIZE_HSCROLLHEIGHT:
    case NXSSIZE_HTHUMBWIDTH:
    case NXSSIZE_VTHUMBHEIGHT: return 16;
    default: return pf::screenSize().x;
  }
}

NxColor *NxGetSystemColor(NXSCOLORTYPE kind) {
  switch (kind) {
    case NXSCOLOR_BTNFACE: return new NxColor(192, 192, 192);
    case NXSCOLOR_BTNSHADOW: return new NxColor(128, 128, 128);
    case NXSCOLOR_WINDOWFRAME: return new NxColor(0, 0, 0);
    case NXSCOLOR_BTNHIGHLIGHT: return new NxColor(255, 255, 255);
    case NXSCOLOR_BLACK: return new NxColor(0, 0, 0);
    case NXSCOLOR_LIGHTGRAY: return new NxColor(192, 192, 192);
    case NXSCOLOR_GRAY: return new NxColor(128, 128, 128);
    case NXSCOLOR_WHITE: return new NxColor(255, 255, 255);
    default: return new NxColor(200, 200, 200);  // the scroll-bar colour
  }
}

char IsWindowsLangJapan() { return pf::isJapanese() ? 1 : 0; }

// The platform is of the modern kind throughout.
char IsWindowsOSNT() { return 1; }

char NxIsMbyteLead(char *p) {
  if (!p) return 0;
  const unsigned char c = static_cast<unsigned char>(*p);
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

char NxIsMbyteTrail(char *p) {
  if (!p) return 0;
  const unsigned char c = static_cast<unsigned char>(*p);
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// Returns 0 for a single byte, 1 for a lead, 2 for a trail, and -1 for null text, an index past
// the terminator or a broken pair. With 0x83 as a lead byte, the bytes 0x83 0x5C 0x41 give 1, 2
// and 0 for indexes 0 to 2; index 3, the terminator, gives 0 and index 4 gives -1.
int NxIsMbyteType(const unsigned char *text, unsigned index) {
  if (!text) return -1;
  unsigned i = 0;
  for (;;) {
    const unsigned char c = text[i];
    const bool lead = pf::isLeadByte(c);
    if (i == index) return lead ? (text[i + 1] ? 1 : -1) : 0;
    if (c == 0) return -1;
    if (lead) {
      if (text[i + 1] == 0) return -1;
      if (i + 1 == index) {
        char t = static_cast<char>(text[i + 1]);
        return NxIsMbyteTrail(&t) ? 2 : -1;
      }
      i += 2;
    } else {
      i += 1;
    }
  }
}

// Finds the last match, not the first. A double-byte character is given as lead byte times 256
// plus trail, so 0x81 0x40 is 0x8140; a search for 0x5C passes over a trail byte of that value.
// Zero finds nothing.
char *NxMbyteStrchr(const unsigned char *text, unsigned short ch) {
  if (!text) return nullptr;
  const unsigned char *found = nullptr;
  for (const unsigned char *p = text; *p;) {
    if (pf::isLeadByte(*p) && p[1]) {
      if (((p[0] << 8) | p[1]) == ch) found = p;
      p += 2;
    } else {
      if (*p == ch) found = p;
      p += 1;
    }
  }
  return reinterpret_cast<char *>(const_cast<unsigned char *>(found));
}

char NxIsExistSpace(const unsigned char *text) {
  if (!text) return 0;
  for (const unsigned char *p = text; *p;) {
    if (*p == ' ' || (p[0] == 0x81 && p[1] == 0x40)) return 1;
    p += (pf::isLeadByte(*p) && p[1]) ? 2 : 1;
  }
  return 0;
}

// An absent character yields the terminator's address, not null, so callers test what the result
// points to. Text must not be null.
char *isExistChar(char *text, int ch) {
  char *p = text;
  while (*p) {
    if (static_cast<unsigned char>(*p) == static_cast<unsigned char>(ch)) return p;
    p += (pf::isLeadByte(static_cast<unsigned char>(*p)) && p[1]) ? 2 : 1;
  }
  return p;
}

// Trims in place and returns 1 just when something is left without an inner space. For two blanks,
// ab, a blank and a newline, keep ends at 4 and start at 2, which leaves ab.
char NxDelSpaceFrontBack(char *text) {
  if (!text || !*text) return 0;
  auto *u = reinterpret_cast<unsigned char *>(text);
  // Cut from the end, stepping by whole characters from the start so a trail
  // byte is never taken for a space.
  std::size_t keep = 0;
  for (std::size_t i = 0; u[i];) {
    const bool dbcs = pf::isLeadByte(u[i]) && u[i + 1];
    const bool blank = u[i] == ' ' || u[i] == '\n' || (dbcs && u[i] == 0x81 && u[i + 1] == 0x40);
    i += dbcs ? 2 : 1;
    if (!blank) keep = i;
  }
  u[keep] = 0;
  std::size_t start = 0;
  while (u[start]) {
    if (u[start] == ' ' || u[start] == '\n') {
      ++start;
    } else if (u[start] == 0x81 && u[start + 1] == 0x40 && pf::isLeadByte(0x81)) {
      start += 2;
    } else {
      break;
    }
  }
  std::memmove(u, u + start, std::strlen(text + start) + 1);
  if (!*text) return 0;
  return NxIsExistSpace(u) ? 0 : 1;
}

// The list and its words are separate NxNew blocks for the caller to free; a null pointer follows
// the last word, even in an empty list. Text beyond 1023 bytes is dropped, and runs of delimiters
// make no empty words.
void NxGetOptionList(int *count, char ***list, char *text, char *delimiters) {
  if (!count || !list) return;
  *count = 0;
  *list = nullptr;
  std::string copy = text ? std::string(text).substr(0, 1023) : std::string();
  const std::string delims = delimiters ? delimiters : "";
  std::vector<std::pair<std::size_t, std::size_t>> words;
  std::size_t i = 0;
  while (i < copy.size()) {
    while (i < copy.size() && delims.find(copy[i]) != std::string::npos) ++i;
    const std::size_t begin = i;
    while (i < copy.size() && delims.find(copy[i]) == std::string::npos) ++i;
    if (i > begin) words.emplace_back(begin, i - begin);
  }
  auto **out = static_cast<char **>(NxNew(static_cast<unsigned>(sizeof(char *) * (words.size() + 1))));
  for (std::size_t w = 0; w < words.size(); ++w) {
    out[w] = static_cast<char *>(NxNew(static_cast<unsigned>(words[w].second + 1)));
    std::memcpy(out[w], copy.data() + words[w].first, words[w].second);
    out[w][words[w].second] = 0;
  }
  out[words.size()] = nullptr;
  *count = static_cast<int>(words.size());
  *list = out;
}

char file_exists(const char *text) {
  if (!text || !*text) return 0;
  return access(pf::mapPath(text).c_str(), F_OK) == 0 ? 1 : 0;
}

NxPath *search_in_directories(const char *text, NxPath **directories) {
  if (!text || !directories) return nullptr;
  for (NxPath **d = directories; *d; ++d) {
    const char *dir = (*d)->GetNamestring();
    std::string joined = dir ? dir : "";
    if (!joined.empty() && joined.back() != '\\') joined += '\\';
    joined += text;
    if (joined.size() > 1024) continue;
    if (file_exists(joined.c_str())) return new NxPath(joined.c_str());
  }
  return nullptr;
}

// A result does not prove that the file exists: when the search fails, a copy of the given path
// comes back. An absolute path is tried as it stands, then by its bare file name in the
// directories.
NxPath *NxMakeSearchName(NxPath *name, NxPath **directories) {
  if (!name || !directories) return nullptr;
  const char *full = name->GetNamestring();
  const std::string text = full ? full : "";
  const char *fileName = name->GetFileNamestring();
  if (name->IsAbsolute()) {
    if (file_exists(text.c_str())) return new NxPath(text.c_str());
    if (fileName)
      if (NxPath *hit = search_in_directories(fileName, directories)) return hit;
    return new NxPath(text.c_str());
  }
  if (file_exists(text.c_str())) {
    if (!fileName) return nullptr;
    if (text == fileName) {
      // A bare name that exists is made full with the current directory, unless the joined path
      // exceeds 259 bytes.
      if (NxPath *cwd = NxGetCurrentDirectory()) {
        std::string joined = cwd->GetNamestring() ? cwd->GetNamestring() : "";
        delete cwd;
        if (!joined.empty() && joined.back() != '\\') joined += '\\';
        joined += text;
        if (joined.size() <= kHelpNameLimit) return new NxPath(joined.c_str());
      }
    }
    return new NxPath(text.c_str());
  }
  std::string lookFor = text;
  // A drive prefix cannot follow a directory: C:a.dat is searched for as a.dat.
  if (lookFor.size() >= 2 && lookFor[1] == ':') lookFor.erase(0, 2);
  if (NxPath *hit = search_in_directories(lookFor.c_str(), directories)) return hit;
  return new NxPath(text.c_str());
}

// Reverses the bytes in place for sizes 2, 4 and 8, so 11 22 33 44 becomes 44 33 22 11; other
// sizes stay unchanged and still return 1.
char NxFixByteOrder(void *data, unsigned size, BYTEORDER order) {
  if (!data) return 0;
  if (order == BYTEORDER_SWAP && (size == 2 || size == 4 || size == 8)) {
    auto *b = static_cast<unsigned char *>(data);
    std::reverse(b, b + size);
  }
  return 1;
}
