// The document generator writing a list and detail document about 1,000 and
// 10,000 veks through its window's OK, against writing the same bytes with
// fwrite from a prepared buffer, in the running desktop; and against the same
// fwrite with the durability the generator gives its document.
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
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <clocale>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using namespace docbench;

std::string outputFile(int n) { return files->filePath(QString("doc%1.txt").arg(n)).toStdString(); }

// One generation through the window: opened on the whole desk top, list and
// detail checked, the name given, OK.
CDocDlg *prepare(const std::string &path) {
  std::remove(path.c_str());
  if (!TOOLSOpenDocumentor(host->View(), nullptr)) return nullptr;
  CDocDlg *d = DocumentorDialog();
  if (!d) return nullptr;
  d->Page1()->list->setChecked(true);
  d->Page1()->detail->setChecked(true);
  qobject_cast<QComboBox *>(zoasker::FindControl(d, 1145))->setEditText(QString::fromStdString(pf::toSystemPath(path)));
  // The desk top's repaint after the window showed is the desktop's, not the generator's.
  for (int i = 0; i < 5; ++i) {
    pf::processPendingMessages();
    QThread::msleep(5);
  }
  return d;
}

void BM_Generate(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  ofSize(n);
  timeGeneration(state, prepare, n, outputFile(n));
}

// The document the generator writes, read back as the baselines' buffer.
const std::string &documentBytes(benchmark::State &state, int n) {
  static std::map<int, std::string> made;
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  const std::string path = outputFile(n);
  if (!generateOnce(prepare, path)) state.SkipWithError("no document");
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return made[n] = s.str();
}

// The same bytes from a prepared buffer.
void BM_Fwrite(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  ofSize(n);
  const std::string &bytes = documentBytes(state, n);
  const std::string copy = outputFile(n) + ".copy";
  for (auto _ : state) {
    FILE *f = std::fopen(copy.c_str(), "wb");
    if (!f) state.SkipWithError("no file");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

// The same bytes made as durable as the generator makes its document: written
// under a temporary name, synced, renamed over the file, the folder synced.
void BM_FwriteDurable(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  ofSize(n);
  const std::string &bytes = documentBytes(state, n);
  const std::string copy = outputFile(n) + ".durable", temp = copy + ".tmp";
  const std::string folder = files->path().toStdString();
  for (auto _ : state) {
    FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f) state.SkipWithError("no file");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    ::fdatasync(fileno(f));
    std::fclose(f);
    std::rename(temp.c_str(), copy.c_str());
    const int d = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) ::fsync(d), ::close(d);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

// Each size's runs together (a composition is made once per size), the
// generator alternating with its baselines.
BENCHMARK(BM_Generate)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fwrite)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteDurable)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generate)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fwrite)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteDurable)->Arg(10000)->Unit(benchmark::kMillisecond);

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
  const int result = runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.ratio("document of 1,000 veks, generator / fwrite", "BM_Generate/1000", "BM_Fwrite/1000");
    r.ratio("document of 10,000 veks, generator / fwrite", "BM_Generate/10000", "BM_Fwrite/10000");
    r.ratio("1,000 veks, generator / durable fwrite", "BM_Generate/1000", "BM_FwriteDurable/1000");
    r.ratio("10,000 veks, generator / durable fwrite", "BM_Generate/10000", "BM_FwriteDurable/10000");
    r.growth("a document about the desk top", "BM_Generate/1000", 1000, "BM_Generate/10000", 10000, "vek");
  });
  composition.reset();
  const char notice = ZOSetExitNotify(0);
  QTimer::singleShot(0, [] { NxSendSystemEvent(NXSYSEVENT_QUIT); });
  h.Run();
  ZOSetExitNotify(notice);
  h.Release();
  return result;
}
