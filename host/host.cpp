#include "host/host.h"

#include "desktop/DesktopSettings.h"
#include "platform/file/pathmap.h"
#include "platform/registry/registry.h"

#include <QApplication>

#include <clocale>
#include <cstring>
#include <string>

namespace zohost {
namespace {

// Stands in for the kernel's desk top until the kernel provides it.
class HostDesk final : public NxBaseWindow {
 public:
  HostDesk() : NxBaseWindow(nullptr, "Vekmosaicworks") {}
};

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

}  // namespace

Host::Host() = default;
Host::~Host() { Release(); }

bool Host::Start(int argc, char **argv) {
  seedInstallDirectory();
  NxGWrap::SetApplicationHandle(applicationInstance());
  NxMainInit();
  commandLine_ = joinCommandLine(argc, argv);
  NxMain::GetUserOptions(&argc_, &argv_, commandLine_);
  NxStartProfile();

  // The desk top must exist before the view window receives any message.
  desk_ = new HostDesk;

  pf::WindowSpec spec;
  spec.title = "Vekmosaicworks";
  spec.width = 1024;
  spec.height = 768;
  spec.proc = NxCallback;
  view_ = pf::createWindow(spec);
  if (!view_) return false;
  NxGWrap::SetBaseWindowHandle(view_);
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
  if (view_ && pf::isWindow(view_)) pf::destroyWindow(view_);
  view_ = nullptr;
  pf::processPendingMessages();
  delete desk_;
  desk_ = nullptr;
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
