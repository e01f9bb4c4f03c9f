#include "host/host.h"

#include "desktop/DesktopGlobals.h"
#include "desktop/DesktopSettings.h"
#include "desktop/ToolsFacade.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "platform/file/pathmap.h"
#include "platform/registry/registry.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace zohost {
namespace {

char productTitle[] = "Vekmosaicworks";
char documentName[] = "Desktop";

// The desktop view's window: its destruction ends the message loop.
LRESULT viewProcedure(HWND window, unsigned message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = NxCallback(window, message, wParam, lParam);
  if (message == pf::msg::Destroy) pf::postQuitMessage(0);
  return result;
}

bool hasWord(int argc, char **argv, const char *word) {
  for (int i = 0; i < argc; ++i)
    if (argv[i] && std::strcmp(argv[i], word) == 0) return true;
  return false;
}

pf::Instance *applicationInstance() {
  static pf::Instance *instance = reinterpret_cast<pf::Instance *>(GetWrapperResourceHandle());
  return instance;
}

// The platform's command line: the program word and the arguments, words
// with spaces quoted.
char *joinCommandLine(int argc, char **argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i) line += ' ';
    const std::string word = argv[i] ? argv[i] : "";
    if (word.find(' ') != std::string::npos)
      line += '"' + word + '"';
    else
      line += word;
  }
  char *text = new char[line.size() + 1];
  std::memcpy(text, line.c_str(), line.size() + 1);
  return text;
}

// On first run the machine store learns where the installation directory is:
// the one this host was built with.
void seedInstallDirectory() {
  const char *key = kAppPathsKey;
  pf::RegistryValue value;
  if (pf::registryReadValue(pf::RegistryRoot::LocalMachine, key, "Path", &value) && !value.bytes.empty()) return;
  pf::registryWriteString(pf::RegistryRoot::LocalMachine, key, "Path", pf::toSystemPath(ZO_EMBEDDED_HOME));
}

// The installation's help pages lie in its "help" folder unless the setting
// names another.
void seedHelpDirectory() {
  const std::string key = std::string(kProductKey) + "INI\\Vekmosaicworks";
  pf::RegistryValue value;
  if (pf::registryReadValue(pf::RegistryRoot::LocalMachine, key, "SysHelpPath", &value)) return;
  pf::registryWriteString(pf::RegistryRoot::LocalMachine, key, "SysHelpPath", "$(ZODIR)\\help");
}

}  // namespace

Host::Host() = default;
Host::~Host() { Release(); }

bool Host::Start(int argc, char **argv) {
  seedInstallDirectory();
  seedHelpDirectory();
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
  desk_ = new ZoDeskTop(nullptr, productTitle, env->IsRunTime());
  TheDeskTop() = desk_;

  pf::WindowSpec spec;
  spec.title = productTitle;
  spec.width = 1024;
  spec.height = 768;
  spec.proc = viewProcedure;
  view_ = pf::createWindow(spec);
  if (!view_) return false;
  NxGWrap::SetBaseWindowHandle(view_);

  // The kernel takes its command-line options only from the host; the words
  // after the program name, once the desk top exists for the window options.
  if (argc_ > 1) {
    if (!env->SetZoEnvironment(argc_ - 1, argv_ + 1)) {
      std::fprintf(stderr, "zo: the installation directory %s was not found; the program ends.\n",
                   env->GetZODIR() ? env->GetZODIR() : "");
      return false;
    }
    // The options may name another installation or message path.
    if (!Get_ErrMsg()->InitMessage()) {
      std::fprintf(stderr, "zo: the system message file was not read; the program ends.\n");
      return false;
    }
  }
  ZOInitialize();
  TOOLSInitialize();

  // Busy input is dropped in one place, before any message is served.
  pf::setMessageFilter(CheckEventMask);
  pf::showWindow(view_, pf::sw::Show);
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
  for (int i = 0; i < argc_; ++i) NxDelete(argv_[i]);
  NxDelete(argv_);
  argv_ = nullptr;
  argc_ = 0;
  delete[] commandLine_;
  commandLine_ = nullptr;
  started_ = false;
}

int Main(int argc, char **argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  Host host;
  if (!host.Start(argc, argv)) return 1;
  const int code = host.Run();
  host.Release();
  return code;
}

}  // namespace zohost
