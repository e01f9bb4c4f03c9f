/*
 * Builds the process settings in one pass over three sources. SetZoEnvironment first drops what an
 * earlier call derived, then reads the option words, the ini section and the built-in defaults in
 * that order. The ini and default steps fill strings and directory lists only while they are null,
 * so the order of the calls is what gives the earlier source its precedence. The strings and lists
 * belong to the private state object and the getters lend them out. The loop-check and load-timing
 * switches are file-level variables, shared by the whole process through references.
 */
#include "kernel/services/ZoEnvironment.h"

#include "desktop/DesktopGlobals.h"
#include "kernel/model/ZoString.h"
#include "kernel/services/ZOMessage.h"
#include "platform/file/pathmap.h"
#include "wrapper/NxBaseWindow.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr const char *kSection = "Vekmosaicworks";
// Counted in bytes without the terminating zero: 64 bytes are accepted, 65 are refused with a
// notice.
constexpr std::size_t kMaxTitle = 64;

// One index serves kLists, the stored lists and listByOption, so a new entry needs its row in
// kLists at the same place. kPathLists must stay last, because it is the array size.
enum PathList {
  kSnapshotPath,
  kLoadPath,
  kUserToolboxDirs,
  kMessagePath,
  kIconPath,
  kVekLibPath,
  kBitmapPath,
  kTiffPath,
  kManPath,
  kBuiltinPath,
  kPathLists
};

// Ties together the option word, the ini key and the default place under the installation
// directory. The sub-directory ends in a backslash, which is what makes passesDirectoryTest look
// for a directory.
struct ListName {
  const char *option;
  const char *key;
  const char *subdirectory;
};

// In the order of PathList.
constexpr ListName kLists[kPathLists] = {
    {"-ZOSNAPSHOTPATH", "ZOSNAPSHOTPATH", "usr\\snapshot\\"},
    {"-ZOLOADPATH", "ZOLOADPATH", "usr\\saveveks\\"},
    {"-ZOUSRTBXDIR", "ZOUSRTBXDIR", "usr\\toolbox\\"},
    {"-ZOMESSAGEPATH", "ZOMESSAGEPATH", "system\\message\\"},
    {"-ZOICONPATH", "ZOICONPATH", "usr\\icon\\"},
    {"-ZOVEKLIBPATH", "ZOVEKLIBPATH", "system\\veklib\\"},
    {"-ZOBITMAPPATH", "ZOBITMAPPATH", "usr\\bitmap\\"},
    {"-ZOTIFFPATH", "ZOTIFFPATH", "usr\\tiff\\"},
    {"-ZOMANPATH", "ZOMANPATH", "usr\\man\\"},
    {"-ZOBLTINPATH", "ZOBLTINPATH", "usr\\bltin\\"},
};

char noLoopCheck = 0;
char countLoadTime = 0;
char countLoadTimeDrive = 'c';

// Leading blanks skipped; a backslash appended unless the text already ends
// with one or with ':' (the last byte is what counts).
std::string normaliseDirectory(const char *text) {
  while (*text == ' ') ++text;
  std::string dir = text;
  // "  c:\work" becomes "c:\work\" and "c:" stays as it is. Blank text becomes a lone backslash,
  // the root, which is why parseList leaves out blank pieces before calling this.
  if (dir.empty() || (dir.back() != ':' && dir.back() != '\\')) dir += '\\';
  return dir;
}

bool isDriveRoot(const std::string &s) {
  return s.size() == 3 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' && s[2] == '\\';
}

// The last character decides the question: after a backslash or a colon the text must name a
// directory, otherwise it must name something that exists and is not one.
bool passesDirectoryTest(std::string text) {
  bool wantDirectory = false;
  if (!text.empty() && text.back() == '\\') {
    wantDirectory = true;
    // The separator is removed before the lookup, so "c:\vek\" is tested as "c:\vek". For a lone
    // backslash and for "c:\" it is the root itself and has to stay.
    if (text != "\\" && !isDriveRoot(text)) text.pop_back();
  } else if (!text.empty() && text.back() == ':') {
    wantDirectory = true;
    // A bare "c:" would mean the current directory of that drive; the backslash makes it the root.
    text += '\\';
  }
  if (text.empty()) return false;
  // The name is read as every later use reads it: a text the path object
  // cannot parse names no directory, whatever the disk holds.
  NxPath parsed(text.c_str());
  const char *name = parsed.GetNamestring();
  if (!name) return false;
  struct stat st;
  // A failed lookup answers no to both questions.
  if (::stat(pf::mapPath(name).c_str(), &st) != 0) return false;
  return wantDirectory ? S_ISDIR(st.st_mode) : !S_ISDIR(st.st_mode);
}

// The null entry at the end stops the walk, so the list must come from makeList. The caller's
// pointer is cleared, which makes a second call harmless.
void freeList(NxPath **&list) {
  if (!list) return;
  for (NxPath **p = list; *p; ++p) delete *p;
  delete[] list;
  list = nullptr;
}

// Builds a null-terminated array that the caller owns and releases with freeList. Texts that do
// not parse as a path are left out.
NxPath **makeList(const std::vector<std::string> &dirs) {
  std::vector<NxPath *> kept;
  for (const std::string &dir : dirs) {
    auto *path = new NxPath(dir.c_str());
    if (path->GetNamestring()) {
      kept.push_back(path);
    } else {
      delete path;
    }
  }
  // No usable entry gives null instead of an empty array, so the callers' null tests still see the
  // list as not given and the next source can fill it.
  if (kept.empty()) return nullptr;
  // One slot more than the entries, for the terminating null.
  auto **list = new NxPath *[kept.size() + 1];
  std::copy(kept.begin(), kept.end(), list);
  list[kept.size()] = nullptr;
  return list;
}

// An empty piece between two ';' is dropped rather than read as the root.
NxPath **parseList(const char *text) {
  // "c:\a; d:\b\;;" gives the two entries "c:\a\" and "d:\b\": the blank before "d:" is skipped
  // and the two empty pieces at the end are dropped.
  std::vector<std::string> dirs;
  std::string s = text;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = s.find(';', start);
    std::string piece = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t first = piece.find_first_not_of(' ');
    if (first != std::string::npos) dirs.push_back(normaliseDirectory(piece.c_str()));
    // Tested after the piece is stored, so the text behind the last ';' counts as well.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return makeList(dirs);
}

bool isWholeNumber(const std::string &s) {
  // Signs, blanks and units fail: "4" passes, while "-4", " 4", "4k" and the empty text do not.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool endsWithSnapshotType(const char *word) {
  const std::size_t n = std::strlen(word);
  // At least one character must stand before the type: "a.snp" has five and passes, ".snp" alone
  // does not.
  if (n < 5) return false;
  std::string tail(word + n - 4);
  for (char &c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".snp" || tail == ".xnp";
}

// Grows the heap once, so that later allocations of a large composition find
// it ready.
void reserveBuffer(const char *text) {
  const std::string s = text ? text : "";
  // Anything but plain digits reserves nothing and raises no notice.
  if (!isWholeNumber(s)) return;
  const long n = std::strtol(s.c_str(), nullptr, 10);
  if (n <= 0) return;
  // Sixteen blocks of 64000 bytes per unit, at most 1000 blocks: "4" takes 64 blocks, or 4096000
  // bytes, and "63" would give 1008 and is cut to 1000. The inner limit comes before the
  // multiplication, so that a huge number cannot overflow it.
  const long blocks = std::min(16L * std::min(n, 1000L), 1000L);
  std::vector<void *> taken;
  taken.reserve(static_cast<std::size_t>(blocks));
  // The blocks are all held before the first is freed; freeing each at once could hand out the
  // same memory again. A failed malloc leaves a null, which free accepts.
  for (long i = 0; i < blocks; ++i) taken.push_back(std::malloc(64000));
  for (void *p : taken) std::free(p);
}

}  // namespace

// Owns its strings and lists. A null pointer means that no source has given the value yet, and the
// later sources test for just that.
struct ZoEnvironmentImpl {
  unsigned short red = 0, green = 0, blue = 0;
  // Set by the first valid "-dtcolor". While it is 0 the background of the base window is left
  // alone.
  char colorGiven = 0;
  char scrollBar = 0;
  ZoLanguage language = ZO_ENGLISH;
  char runtime = 0;
  char noBackup = 0;
  char checkCode = 1;
  // Remembers a refusal, so that neither a later "-checkcode" nor the ini section turns checkCode
  // on again.
  char rejectCode = 0;
  char *version = nullptr;
  char *toolbox = nullptr;
  char *title = nullptr;
  char *snapshot = nullptr;
  char *zodir = nullptr;
  NxPath **lists[kPathLists] = {};
  char *bufferSize = nullptr;
  // A character, not a number: '0' until a source gives '1', '2' or '3'.
  char selectMode = '0';
  char *saveVersion = nullptr;
  // Analysis state of the options that count their repetitions.
  char bufferSizeSeen = 0;
  // Not reset between calls, so the first "-counttime" of the process fixes the drive.
  char countTimeSeen = 0;
  // Which values an option gave. A later call with options lets them win
  // over what the settings and the defaults gave before.
  char zodirByOption = 0;
  // Also set when a bare snapshot file name among the words gave the value.
  char snapshotByOption = 0;
  char listByOption[kPathLists] = {};
  char bufferSizeByOption = 0;
  char saveVersionByOption = 0;

  // Frees what the ini section or the defaults supplied. Without this a value derived by the first
  // call, such as the installation directory, would be non-null and block "-ZODIR" in a second
  // call. The version goes in any case, because no option sets it; title and toolbox stay, because
  // only options set them.
  void forgetDerivedValues() {
    if (!zodirByOption) FreeString(&zodir);
    if (!snapshotByOption) FreeString(&snapshot);
    for (int k = 0; k < kPathLists; ++k)
      if (!listByOption[k]) freeList(lists[k]);
    if (!bufferSizeByOption) FreeString(&bufferSize);
    if (!saveVersionByOption) FreeString(&saveVersion);
    FreeString(&version);
  }
};

char &ZoNoLoopCheck() { return noLoopCheck; }
char &ZoCountLoadTime() { return countLoadTime; }
char &ZoCountLoadTimeDrive() { return countLoadTimeDrive; }

ZoEnvironment::ZoEnvironment() : d(new ZoEnvironmentImpl) {
  // The starting value only; the option and the ini section can turn it on but not off, while
  // SetRunTimeMode sets it either way.
  d->runtime = AppIsRuntime() ? 1 : 0;
}

ZoEnvironment::~ZoEnvironment() {
  FreeString(&d->version);
  FreeString(&d->toolbox);
  FreeString(&d->title);
  FreeString(&d->snapshot);
  FreeString(&d->zodir);
  FreeString(&d->bufferSize);
  FreeString(&d->saveVersion);
  for (NxPath **&list : d->lists) freeList(list);
  delete d;
}

// The getters lend pointers into the state object. Callers must not free them, nor keep them
// across SetZoEnvironment, which may free and rebuild the values.
char *ZoEnvironment::GetTool() { return d->toolbox; }
char *ZoEnvironment::GetSnapshot() { return d->snapshot; }
char *ZoEnvironment::GetZODIR() { return d->zodir; }
NxPath **ZoEnvironment::GetZOSNAPSHOTPATH() { return d->lists[kSnapshotPath]; }
NxPath **ZoEnvironment::GetZOLOADPATH() { return d->lists[kLoadPath]; }
NxPath **ZoEnvironment::GetZOUSRTBXDIR() { return d->lists[kUserToolboxDirs]; }
NxPath **ZoEnvironment::GetZOMESSAGEPATH() { return d->lists[kMessagePath]; }
NxPath **ZoEnvironment::GetZOICONPATH() { return d->lists[kIconPath]; }
NxPath **ZoEnvironment::GetZOVEKLIBPATH() { return d->lists[kVekLibPath]; }
NxPath **ZoEnvironment::GetZOBITMAPPATH() { return d->lists[kBitmapPath]; }
NxPath **ZoEnvironment::GetZOTIFFPATH() { return d->lists[kTiffPath]; }
NxPath **ZoEnvironment::GetZOMANPATH() { return d->lists[kManPath]; }
NxPath **ZoEnvironment::GetZOBLTINPATH() { return d->lists[kBuiltinPath]; }
char *ZoEnvironment::GetVersion() { return d->version; }
char ZoEnvironment::IsRunTime() { return d->runtime; }
char ZoEnvironment::IsNoBackup() { return d->noBackup; }
char ZoEnvironment::IsCheckCode() { return d->checkCode; }
ZoLanguage ZoEnvironment::GetLanguage() { return d->language; }
char ZoEnvironment::GetSelectMode() { return d->selectMode; }
char ZoEnvironment::GetVersionSave(const char *version) { return CompareStringA(d->saveVersion, version); }

void ZoEnvironment::CheckLanguage() { d->language = IsWindowsLangJapan() ? ZO_JAPANESE : ZO_ENGLISH; }
void ZoEnvironment::SetRunTimeMode(char on) { d->runtime = on ? 1 : 0; }

char ZoEnvironment::SetZoEnvironment(int argc, char **argv) {
  d->forgetDerivedValues();
  // Skipped without arguments, as at start-up from ZOMain; the settings then come from the ini
  // section and the defaults.
  if (argc > 0 && argv) analyze_zo_option(argc, argv);
  return set_default_environment();
}

char ZoEnvironment::analyze_desktop_color(const char *text) {
  int values[3];
  const char *p = text;
  for (int i = 0; i < 3; ++i) {
    const char *end = std::strchr(p, '.');
    if (i < 2 && !end) return 0;
    if (i == 2 && end) return 0;  // a fourth piece or a trailing point
    const std::string piece = end ? std::string(p, end) : std::string(p);
    const char *s = piece.c_str();
    char *stop = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good value.
    errno = 0;
    const long v = std::strtol(s, &stop, 10);
    // Digits must have been read, and nothing may follow them.
    const char *digits = s;
    while (std::isspace(static_cast<unsigned char>(*digits))) ++digits;
    if (*digits == '+' || *digits == '-') ++digits;
    // The digit test is needed for empty pieces: in "1..3" strtol returns 0 for the middle one and
    // stops at its end, which would pass for a real zero.
    if (!std::isdigit(static_cast<unsigned char>(*digits)) || *stop || errno || v < 0 || v > 255) return 0;
    values[i] = static_cast<int>(v);
    if (end) p = end + 1;
  }
  d->red = static_cast<unsigned short>(values[0]);
  d->green = static_cast<unsigned short>(values[1]);
  d->blue = static_cast<unsigned short>(values[2]);
  d->colorGiven = 1;
  return 1;
}

// Walks the words from index 0, so argv[0] is read as an option word like the others. A value
// option moves i past its value even when that value is then ignored; otherwise the value would be
// reported as an unknown word.
void ZoEnvironment::analyze_zo_option(int argc, char **argv) {
  // A word starting with '-' counts as the next option, so no value can begin with that character.
  auto hasValue = [&](int i) { return i + 1 < argc && argv[i + 1] && argv[i + 1][0] != '-'; };
  auto listIndex = [](const char *word) {
    for (int k = 0; k < kPathLists; ++k)
      if (std::strcmp(word, kLists[k].option) == 0) return k;
    return -1;
  };
  for (int i = 0; i < argc; ++i) {
    const char *word = argv[i];
    if (!word) continue;
    auto missing = [&] { ZONotice("primitive", 10, word); };
    if (std::strcmp(word, "-ZODIR") == 0) {
      // Only the option is passed over here; the word after it is then examined in its own right.
      if (!hasValue(i)) { missing(); continue; }
      ++i;
      // The first "-ZODIR" wins and a repeated one is skipped.
      if (!d->zodir) {
        d->zodir = NewString(normaliseDirectory(argv[i]).c_str());
        d->zodirByOption = 1;
      }
    } else if (std::strcmp(word, "-snapshot") == 0) {
      if (!hasValue(i)) { missing(); continue; }
      ++i;
      if (!d->snapshot) {
        d->snapshot = NewString(argv[i]);
        d->snapshotByOption = 1;
      }
    } else if (std::strcmp(word, "-runtime") == 0) {
      d->runtime = 1;
    } else if (std::strcmp(word, "-nobackup") == 0) {
      d->noBackup = 1;
    } else if (std::strcmp(word, "-checkcode") == 0) {
      if (!d->rejectCode) d->checkCode = 1;
    } else if (std::strcmp(word, "-rejectcode") == 0) {
      // Wins in either order: it switches the check off, and the flag keeps "-checkcode" from
      // switching it back on.
      d->checkCode = 0;
      d->rejectCode = 1;
    } else if (std::strcmp(word, "-noloopcheck") == 0) {
      noLoopCheck = 1;
    } else if (const int k = listIndex(word); k >= 0) {
      if (!hasValue(i)) { missing(); continue; }
      ++i;
      // Tests the flag and not the list, because parseList may return null; a repeated option is
      // ignored even then.
      if (!d->listByOption[k]) {
        d->lists[k] = parseList(argv[i]);
        d->listByOption[k] = 1;
      }
    } else if (std::strcmp(word, "-v2save") == 0) {
      SetNewString(&d->saveVersion, "2.0");
      d->saveVersionByOption = 1;
    } else if (std::strcmp(word, "-titlebar") == 0) {
      if (!hasValue(i)) {
        // Without a value the title becomes an empty string. That is not null, so
        // set_default_environment still gives it to the window.
        if (!d->title) d->title = NewString("");
        continue;
      }
      ++i;
      if (std::strlen(argv[i]) > kMaxTitle) {
        ZONotice("primitive", 9);
        continue;
      }
      if (!d->title) d->title = NewString(argv[i]);
    } else if (std::strcmp(word, "-buffersize") == 0) {
      if (d->bufferSizeSeen || !hasValue(i)) { missing(); continue; }
      ++i;
      d->bufferSizeSeen = 1;
      d->bufferSize = NewString(argv[i]);
      d->bufferSizeByOption = 1;
    } else if (std::strcmp(word, "-selectmode") == 0) {
      if (!hasValue(i)) { missing(); continue; }
      ++i;
      const char c = argv[i][0];
      // Only the first character counts and others are ignored without a notice: "2x" selects '2'
      // and "7" changes nothing.
      if (c == '1' || c == '2' || c == '3') d->selectMode = c;
    } else if (std::strcmp(word, "-dtcolor") == 0) {
      if (!hasValue(i)) { missing(); continue; }
      ++i;
      if (d->colorGiven) continue;
      if (!analyze_desktop_color(argv[i])) ZONotice("primitive", 2, word, argv[i]);
    } else if (std::strcmp(word, "-scrollbar") == 0) {
      d->scrollBar = 1;
    } else if (std::strcmp(word, "-toolbox") == 0) {
      if (!hasValue(i)) { missing(); continue; }
      ++i;
      if (!d->toolbox) d->toolbox = NewString(normaliseDirectory(argv[i]).c_str());
    } else if (std::strcmp(word, "-counttime") == 0) {
      if (d->countTimeSeen) continue;
      d->countTimeSeen = 1;
      countLoadTime = 1;
      countLoadTimeDrive = 'c';
      // The drive is optional and must be one letter standing alone. In "-counttime d" it is
      // taken; in "-counttime a.snp" the next word is left for the loop, which reads it as a
      // snapshot.
      if (i + 1 < argc && argv[i + 1] && std::isalpha(static_cast<unsigned char>(argv[i + 1][0])) &&
          argv[i + 1][1] == '\0') {
        countLoadTimeDrive = argv[++i][0];
      }
    } else if (endsWithSnapshotType(word)) {
      // A bare file name replaces an earlier snapshot, so the last one wins, unlike "-snapshot",
      // which keeps the first.
      SetNewString(&d->snapshot, word);
      d->snapshotByOption = 1;
    } else {
      ZONotice("primitive", 7, word);
    }
  }
}

void ZoEnvironment::load_zo_ini_file() {
  // Each value is copied before the next is read: the reader has one buffer.
  auto read = [](const char *key) -> std::string {
    const char *v = NxGetEnvironment(kSection, key);
    // A missing key and an empty one look the same to the code below.
    return v ? std::string(v) : std::string();
  };
  // The match is exact, so "YES" or "1" leaves a switch as it was.
  auto yes = [&](const char *key) { return read(key) == "yes"; };
  auto takeString = [&](char *&target, const char *key) {
    if (target) return;
    const std::string v = read(key);
    if (!v.empty()) target = NewString(v.c_str());
  };

  takeString(d->snapshot, "snapshot");
  for (int k = 0; k < kPathLists; ++k) {
    // Lists given by options are already set and are kept.
    if (d->lists[k]) continue;
    const std::string v = read(kLists[k].key);
    if (!v.empty()) d->lists[k] = parseList(v.c_str());
  }
  if (const std::string v = read("Version"); !v.empty()) SetNewString(&d->version, normaliseDirectory(v.c_str()).c_str());
  // The ini switches can only turn a setting on; "no" does not undo an option.
  if (yes("runtime")) d->runtime = 1;
  if (yes("nobackup")) d->noBackup = 1;
  if (yes("checkcode") && !d->rejectCode) d->checkCode = 1;
  if (yes("rejectcode")) d->rejectCode = 1;
  takeString(d->bufferSize, "buffersize");
  if (yes("noloopcheck")) noLoopCheck = 1;
  if (const std::string v = read("selectmode"); !v.empty() && (v[0] == '1' || v[0] == '2' || v[0] == '3'))
    d->selectMode = v[0];
  takeString(d->saveVersion, "saveversion");
}

char ZoEnvironment::set_default_environment() {
  if (!d->zodir) {
    const char *found = GetZODirectory();
    d->zodir = NewString(found && *found ? normaliseDirectory(found).c_str() : "ZODIR");
  }
  // Tested before the ini section is read. On failure the caller gets 0 and the directory lists
  // not given by options stay null.
  if (!passesDirectoryTest(d->zodir)) {
    ZONotice("primitive", 3, d->zodir);
    return 0;
  }
  load_zo_ini_file();

  // Comes after the ini section, which may have turned run-time mode on. "4" reserves 64 blocks
  // and "0" reserves none.
  if (!d->bufferSize) d->bufferSize = NewString(d->runtime ? "4" : "0");
  reserveBuffer(d->bufferSize);

  const std::string home = d->zodir;
  for (int k = 0; k < kPathLists; ++k) {
    if (d->lists[k]) continue;
    // One entry: the sub-directory when it is there, else the installation
    // directory itself.
    const std::string sub = home + kLists[k].subdirectory;
    d->lists[k] = makeList({passesDirectoryTest(sub) ? sub : home});
  }

  NxBaseWindow *desk = NxGWrap::GetBaseWindow();
  // Colour and scroll bars are applied only when no snapshot is named; the title below is set in
  // both cases.
  if (desk && !d->snapshot) {
    if (d->colorGiven) {
      NxColor color(d->red, d->green, d->blue);
      desk->SetBackground(&color);
    }
    if (d->scrollBar) desk->SetScrollMode(NXSCROLL_BOTH);
  }
  if (desk && d->title) desk->SetTitle(d->title);
  return 1;
}
