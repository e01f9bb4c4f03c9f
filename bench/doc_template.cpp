// The other style: a template run by the document generator over 1,000 and
// 10,000 veks through its window's OK, against writing the same bytes with
// fwrite from a prepared buffer, in the running desktop; and the time per vek
// at both sizes.
#include "bench/docgen_fixture.h"
#include "bench/ratios.h"
#include "desktop/Zobench.h"
#include "dialogs/authoring/ZoAskerSupport.h"
#include "host/host.h"
#include "kernel/Zokheart.h"
#include "platform/file/pathmap.h"
#include "platform/registry/registry.h"
#include "tools/docgen/CDocDlg.h"
#include "tools/docgen/Zokscribe.h"
#include "wrapper/NxRectangle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using namespace docbench;

// Labels, ids, geometry, a choice list, the slot list and the connections.
const char kTemplate[] =
    "# one block per vek\n"
    "%Header%{\"Veks of the desk top\\n\";};\n"
    "%iId%{\"%05d \";};%sVekLabel%{\"%-12s\"[12];};%sVekName%{\" (%s)\";};\n"
    "%iPasteLevel%{\" %s:\";}\"root\":\"child\";\n"
    "%iXPosition%{\" x=%d\";};%iYPosition%{\" y=%d\";};%iWidth%{\" w=%d\";};%iHeight%{\" h=%d\";};\n"
    "%lSlot%{%sSlotName%{\" [%s\";};%sSlotType%{\" %s\";};%sSlotValue%{\" = %s]\";};};\n"
    "%lConnect%{%sConnectVekName%{\" -> %s\";};%sConnectSlot%{\".%s\";};};\n"
    "(%bIcon% == F){\"\\n\";};\n";

std::string outputFile(int n) { return files->filePath(QString("tpl%1.txt").arg(n)).toStdString(); }

// One generation through the window: opened on the whole desk top, the
// template's style chosen, the name given, OK.
CDocDlg *prepare(const std::string &path) {
  std::remove(path.c_str());
  if (!TOOLSOpenDocumentor(host->View(), nullptr)) return nullptr;
  CDocDlg *d = DocumentorDialog();
  if (!d) return nullptr;
  d->Page1()->list->setChecked(false);
  d->Page1()->detail->setChecked(false);
  d->Page1()->other->setChecked(true);
  QComboBox *styles = d->Page1()->otherFormat;
  // The built-in name selects every item, so that every variable is read.
  styles->addItem("PROGRAM");
  styles->setCurrentIndex(styles->count() - 1);
  qobject_cast<QComboBox *>(zoasker::FindControl(d, 1145))->setEditText(QString::fromStdString(pf::toSystemPath(path)));
  for (int i = 0; i < 5; ++i) {
    pf::processPendingMessages();
    QThread::msleep(5);
  }
  return d;
}

void BM_Template(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  ofSize(n);
  timeGeneration(state, prepare, n, outputFile(n));
}

// The same bytes from a prepared buffer.
void BM_Fwrite(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  ofSize(n);
  const std::string path = outputFile(n);
  if (!generateOnce(prepare, path)) state.SkipWithError("no document");
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  if (bytes.find("child") == std::string::npos) state.SkipWithError("the template wrote nothing");
  const std::string copy = path + ".copy";
  for (auto _ : state) {
    FILE *f = std::fopen(copy.c_str(), "wb");
    if (!f) state.SkipWithError("no file");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(BM_Template)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fwrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("ZO_LANGUAGE", "enu", 0);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QTemporaryDir store;
  files = &store;
  setenv("ZO_MACHINE_REGISTRY", (store.path() + "/machine.reg").toUtf8().constData(), 1);
  setenv("ZO_USER_REGISTRY", (store.path() + "/user.reg").toUtf8().constData(), 1);
  pf::registryReload();
  zohost::Host h;
  char program[] = "zo", noMenu[] = "-NOMENU";
  char *args[] = {program, noMenu};
  if (!h.Start(2, args)) return 1;
  host = &h;
  // The template in the format folder the settings name.
  const std::string folder = store.filePath("formats").toStdString();
  QDir().mkpath(QString::fromStdString(folder));
  std::ofstream(folder + "/PROGRAM.fdf", std::ios::binary) << kTemplate;
  pf::registryWriteString(pf::RegistryRoot::LocalMachine, "Software\\Korvalt\\Vekmosaicworks\\4.1\\INI\\Vekmosaicworks",
                          "DocFormatPath", pf::toSystemPath(folder));
  const int result = runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.ratio("template over 1,000 veks, generator / fwrite", "BM_Template/1000", "BM_Fwrite/1000");
    r.ratio("template over 10,000 veks, generator / fwrite", "BM_Template/10000", "BM_Fwrite/10000");
    r.growth("template evaluation", "BM_Template/1000", 1000, "BM_Template/10000", 10000, "vek");
  });
  composition.reset();
  const char notice = ZOSetExitNotify(0);
  QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
  h.Run();
  ZOSetExitNotify(notice);
  h.Release();
  return result;
}
