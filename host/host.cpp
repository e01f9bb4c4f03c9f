#include "host/host.h"

#include "desktop/Zobench.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/base/text.h"
#include "platform/dialog/dialog.h"
#include "platform/file/pathmap.h"
#include "wrapper/NxPath.h"
#include "platform/registry/registry.h"

#include <QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace zohost {
namespace {

char productTitle[] = "Vekmosaicworks";
char documentName[] = "Desktop";

bool hasWord(int argc, char **argv, const char *word) {
  for (int i = 0; i < argc; ++i)
    if (argv[i] && std::strcmp(argv[i], word) == 0) return true;
  return false;
}

pf::Instance *applicationInstance() {
  static pf::Instance *instance = reinterpret_cast<pf::Instance *>(GetWrapperResourceHandle());
  return instance;
}

// The kernel's options whose value is a file or a directory, or a list of
// directories separated by ';'.
bool takesPath(const char *option) {
  static const char *const options[] = {"-ZODIR",         "-snapshot",     "-toolbox",        "-ZOSNAPSHOTPATH",
                                        "-ZOLOADPATH",    "-ZOUSRTBXDIR",  "-ZOMESSAGEPATH",  "-ZOICONPATH",
                                        "-ZOVEKLIBPATH",  "-ZOBITMAPPATH", "-ZOTIFFPATH",     "-ZOMANPATH",
                                        "-ZOBLTINPATH"};
  for (const char *o : options)
    if (std::strcmp(option, o) == 0) return true;
  return false;
}

bool namesSnapshot(const std::string &word) {
  if (word.size() < 5) return false;
  std::string tail = word.substr(word.size() - 4);
  for (char &c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".snp" || tail == ".xnp";
}

// The command line enters the system here: its words are UTF-8 and its paths
// POSIX paths, the system's text is multibyte and its paths are system paths.
std::string systemWord(const char *previous, const char *word) {
  const std::string text = word ? word : "";
  if ((previous && takesPath(previous) && text.rfind('-', 0) != 0) || namesSnapshot(text))
    return pf::toSystemPath(text);
  return pf::fromUtf8(text);
}

// The platform's command line: the program word and the arguments, words
// with spaces quoted.
char *joinCommandLine(int argc, char **argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i) line += ' ';
    const std::string word = i ? systemWord(argv[i - 1], argv[i]) : std::string(argv[i] ? argv[i] : "");
    if (word.find(' ') != std::string::npos)
      line += '"' + word + '"';
    else
      line += word;
  }
  char *text = new char[line.size() + 1];
  std::memcpy(text, line.c_str(), line.size() + 1);
  return text;
}

bool isDirectory(const std::string &posixPath) {
  struct stat st;
  return !posixPath.empty() && ::stat(posixPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An installation directory holds the system message files.
bool isInstallation(const std::string &posixPath) { return isDirectory(posixPath + "/system/message"); }

// The value of -ZODIR on the command line, as the user gave it.
std::string zodirOption(int argc, char **argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] && std::strcmp(argv[i], "-ZODIR") == 0 && argv[i + 1] && argv[i + 1][0] != '-') return argv[i + 1];
  return std::string();
}

// The folder of the running program.
std::string programDirectory() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  std::string path(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The machine store names the installation directory. On first run, or when
// the installation has moved since the store was seeded, it learns the one
// this run uses: the one the command line names, the folder of the program,
// or the one this host was built with, the first that is an installation.
void seedInstallDirectory(int argc, char **argv) {
  const char *key = kAppPathsKey;
  pf::RegistryValue value;
  if (pf::registryReadValue(pf::RegistryRoot::LocalMachine, key, "Path", &value) && !value.bytes.empty()) {
    const std::string stored(value.bytes.c_str());
    if (isDirectory(pf::mapPath(stored.substr(0, stored.find(';'))))) return;
  }
  for (const std::string &candidate : {zodirOption(argc, argv), programDirectory(), std::string(ZO_EMBEDDED_HOME)}) {
    if (!isInstallation(candidate)) continue;
    pf::registryWriteString(pf::RegistryRoot::LocalMachine, key, "Path", pf::toSystemPath(candidate));
    return;
  }
}

// The installation this run starts from, before the kernel knows it: the
// one the command line names, else the one the machine store names.
std::string startingInstallation(int argc, char **argv) {
  const std::string option = zodirOption(argc, argv);
  if (isInstallation(option)) return pf::toSystemPath(option);
  pf::RegistryValue value;
  if (!pf::registryReadValue(pf::RegistryRoot::LocalMachine, kAppPathsKey, "Path", &value)) return std::string();
  const std::string stored(value.bytes.c_str());
  return stored.substr(0, stored.find(';'));
}

// The names of the message directories, to tell whether options changed them.
std::string messageDirectories(ZoEnvironment *env) {
  std::string names;
  for (NxPath **dir = env->GetZOMESSAGEPATH(); dir && *dir; ++dir)
    if (const char *name = (*dir)->GetNamestring()) names += std::string(name) + ';';
  return names;
}

// The installation's own settings, each kept once the store holds a value.
// The help pages lie in its "help" folder. Objects of the OLE Object vek are
// kept beside the saved veks, where the shipped sample's object lies (what
// the user saves there goes to the user's data). The document generator's
// templates lie in "usr\\docformat", one folder per language, since the
// built-in ones are known by names in the language's own words: the folder
// follows the language this run uses, unless the user named another.
void seedInstallationSettings() {
  const std::string key = std::string(kProductKey) + "INI\\Vekmosaicworks";
  pf::RegistryValue value;
  if (!pf::registryReadValue(pf::RegistryRoot::LocalMachine, key, "SysHelpPath", &value))
    pf::registryWriteString(pf::RegistryRoot::LocalMachine, key, "SysHelpPath", "$(ZODIR)\\help");
  if (!pf::registryReadValue(pf::RegistryRoot::LocalMachine, key, "ZOOLE2SAVEPATH", &value))
    pf::registryWriteString(pf::RegistryRoot::LocalMachine, key, "ZOOLE2SAVEPATH", "$(ZODIR)\\usr\\saveveks");
  const char *const english = "$(ZODIR)\\usr\\docformat\\english";
  const char *const japanese = "$(ZODIR)\\usr\\docformat\\japanese";
  const char *own = pf::isJapanese() ? japanese : english;
  const char *other = pf::isJapanese() ? english : japanese;
  if (pf::registryReadValue(pf::RegistryRoot::LocalMachine, key, "DocFormatPath", &value) &&
      std::strcmp(value.bytes.c_str(), other) != 0)
    return;
  pf::registryWriteString(pf::RegistryRoot::LocalMachine, key, "DocFormatPath", own);
}

// The host program's dialog in which the kernel's tool-box choice runs: a
// name field 101, the list of tool boxes 102, OK and Cancel.
pf::DialogResource toolBoxDialog() {
  const bool japanese = pf::isJapanese();
  pf::DialogResource r;
  r.caption = japanese ? "\302\260\331\316\336\257\270\275" : "Tool Box";
  r.controls = {
      {pf::DialogControlKind::Label, 0, japanese ? "\302\260\331\316\336\257\270\275\226\274(&N):" : "&Name:"},
      {pf::DialogControlKind::Edit, 101, ""},
      {pf::DialogControlKind::Label, 0, japanese ? "\303\336\250\332\270\304\330(&D):" : "&Directories:"},
      {pf::DialogControlKind::List, 102, ""},
      {pf::DialogControlKind::DefaultButton, pf::dlgid::Ok, "OK"},
      {pf::DialogControlKind::Button, pf::dlgid::Cancel, japanese ? "\267\254\335\276\331" : "Cancel"},
  };
  return r;
}

}  // namespace

Host::Host() = default;
Host::~Host() { Release(); }

bool Host::Start(int argc, char **argv) {
  pf::registryCleanUp();
  seedInstallDirectory(argc, argv);
  // What the user changes is kept in the user's data directory, read in front
  // of the installation, which the program never writes.
  pf::setInstallationDirectory(startingInstallation(argc, argv));
  seedInstallationSettings();
  pf::installToolkitTranslations();
  pf::registerDialogResource("TOOLBOX_DLG", toolBoxDialog);
  NxGWrap::SetApplicationHandle(applicationInstance());
  NxMainInit();
  commandLine_ = joinCommandLine(argc, argv);
  NxMain::GetUserOptions(&argc_, &argv_, commandLine_);
  NxStartProfile();

  // The kernel's environment copies the run-time setting when it is made.
  AppIsRuntime() = hasWord(argc_, argv_, "-runtime") ? 1 : 0;
  AppIsNoMenu() = NxWrapperOption() == 1 ? 1 : 0;
  AppIsNoTitle() = NxWrapperOption() == 2 ? 1 : 0;
  DefaultTitleName() = productTitle;
  DefaultDocumentName() = documentName;

  kernelStarted_ = true;
  if (!ZOMain(argc_, argv_)) {
    std::fprintf(stderr, "zo: the installation directory was not found, or the system message file was not "
                         "read; the program ends.\n");
    return false;
  }

  // The desk top must exist before the view window receives any message.
  ZoEnvironment *env = GetCommon()->GetEnv();
  if (env->GetZODIR() && *env->GetZODIR()) pf::setInstallationDirectory(env->GetZODIR());
  desk_ = new ZoDeskTop(nullptr, productTitle, env->IsRunTime());
  TheDeskTop() = desk_;

  // The document, the frame and the view, as the document template makes them.
  doc_ = new CZODoc;
  doc_->OnNewDocument();
  frame_ = new CZOMainFrame;
  if (!frame_->LoadFrame(AppIsRuntime() ? 3506 : 3504)) return false;
  frame_->resize(1024, 768);
  CZOView *view = new CZOView(doc_, frame_);
  frame_->SetView(view);
  view_ = view->Window();
  NxGWrap::SetBaseWindowHandle(view_);
  view->OnCreate();
  view->OnInitialUpdate();

  // The kernel takes its command-line options only from the host; the words
  // after the program name, once the desk top exists for the window options.
  if (argc_ > 1) {
    const std::string firstMessageDirectories = messageDirectories(env);
    if (!env->SetZoEnvironment(argc_ - 1, argv_ + 1)) {
      std::fprintf(stderr, "zo: the installation directory %s was not found; the program ends.\n",
                   env->GetZODIR() ? env->GetZODIR() : "");
      return false;
    }
    if (env->GetZODIR() && *env->GetZODIR()) pf::setInstallationDirectory(env->GetZODIR());
    // The catalogue was read from the directories of the settings; it is read
    // again only when the options name other ones (-ZODIR, -ZOMESSAGEPATH).
    if (messageDirectories(env) != firstMessageDirectories && !Get_ErrMsg()->InitMessage()) {
      std::fprintf(stderr, "zo: the system message file was not read; the program ends.\n");
      return false;
    }
  }
  ZOInitialize();
  TOOLSInitialize();
  snapshotNumber_ = InitSnpAllocTable();
  snapshotTable_ = true;
  view->MakeDesktopTitle(std::string(documentName) + std::to_string(snapshotNumber_));
  frame_->RestoreMainFrame(frame_);
  frame_->RestoreToolBar();
  frame_->CreateToolBox(-1);
  frame_->CreateToolBox(8);
  frame_->InitMenuForConverter();

  // Busy input is dropped in one place, before any message is served.
  pf::setMessageFilter(CheckEventMask);
  view->ShowDesktop();
  // A settings store that could not be read was set aside for a fresh one,
  // or copied when only some of its lines could not be read.
  for (const pf::RegistrySetAside &aside : pf::registryTakeSetAside())
    ZONotice("ZoRegistry", aside.partly ? 2 : 1, pf::toSystemPath(aside.store).c_str(),
             pf::toSystemPath(aside.keptAs).c_str());
  started_ = true;
  return true;
}

int Host::Run() { return started_ ? pf::runMessageLoop() : 1; }

void Host::Release() {
  if (!desk_ && !commandLine_) return;
  pf::setMessageFilter(nullptr);
  // The desk top destroys every vek and the view window with its view.
  if (desk_) desk_->DestroyView();
  if (view_ && pf::isWindow(view_)) pf::destroyWindow(view_);
  view_ = nullptr;
  pf::processPendingMessages();
  delete frame_;
  frame_ = nullptr;
  delete doc_;
  doc_ = nullptr;
  if (started_) ZORelease();
  TheDeskTop() = nullptr;
  delete desk_;
  desk_ = nullptr;
  NxGWrap::SetBaseWindowHandle(nullptr);
  if (kernelStarted_) {
    // The kernel keeps its common object and catalogue to the end of the
    // process; this is the end of the host.
    delete Get_ErrMsg();
    SetErrMsg(nullptr);
    delete GetCommon();
    SetCommon(nullptr);
    kernelStarted_ = false;
  }
  NxMainEnd();
  if (snapshotTable_) ReleaseSnpAllocTable();
  snapshotTable_ = false;
  for (int i = 0; i < argc_; ++i) NxDelete(argv_[i]);
  NxDelete(argv_);
  argv_ = nullptr;
  argc_ = 0;
  delete[] commandLine_;
  commandLine_ = nullptr;
  started_ = false;
  pf::setInstallationDirectory("");
}

int Main(int argc, char **argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  TheZOApp() = &app;
  Host host;
  if (!host.Start(argc, argv)) return 1;
  const int code = host.Run();
  host.Release();
  return code;
}

}  // namespace zohost
