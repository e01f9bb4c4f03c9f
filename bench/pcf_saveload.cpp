// Saving and loading a 10,000-vek composition in the common format on disk,
// beside writing and reading the same bytes with plain fwrite and fread.
#include "fuzz/desktop_fakes.h"
#include "kernel/Zokheart.h"
#include "kernel/model/ZoObserver.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoMain.h"
#include "platform/file/pathmap.h"
#include "platform/window/window.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
// The composition: a root, 99 children, 100 grandchildren under each.
constexpr int kVeks = 10000;
std::string fileName, plainName;
std::vector<char> bytes;
ZoSimpleVek *root = nullptr;
ZoDeskTop *desk = nullptr;

struct Quiet : ZoObserver {
  void notify(ZoNotification *) override {}
} quiet;

ZoSimpleVek *vekAt(int x, int y, unsigned w, unsigned h, const char *name) {
  auto *v = new ZoSimpleVek;
  NxRectangle area(x, y, w, h);
  v->create(const_cast<char *>(name), &area, 1, NXBORDER_SOLID);
  return v;
}

void buildComposition() {
  root = vekAt(0, 0, 2000, 2000, "Root");
  for (int c = 0; c < 99; ++c) {
    const std::string name = "Child " + std::to_string(c);
    ZoSimpleVek *child = vekAt(0, 0, 200, 200, name.c_str());
    child->paste(root, (c % 10) * 200, (c / 10) * 200);
    for (int g = 0; g < 100; ++g) {
      ZoSimpleVek *grand = vekAt(0, 0, 15, 15, nullptr);
      grand->paste(child, (g % 10) * 20, (g / 10) * 20);
    }
  }
}

void save() {
  NxPath path(pf::toSystemPath(fileName).c_str());
  ZoSave out(&path, ZO_COMMON_WRITE);
  if (!out.Open() || !root->save(&out) || !out.Close()) std::abort();
}

void freeDesk() {
  if (NxViewList *views = desk->GetSubViews())
    for (unsigned i = views->Length(); i-- > 0;)
      if (auto *v = dynamic_cast<ZoVekView *>(views->ViewAt(i)))
        if (v->GetVek() && v->GetVek() != root) v->GetVek()->destroy();
  for (int i = 0; i < 3; ++i) pf::processPendingMessages();
}

void CommonFormatSave(benchmark::State &state) {
  for (auto _ : state) save();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetItemsProcessed(state.iterations() * kVeks);
}

void CommonFormatLoad(benchmark::State &state) {
  for (auto _ : state) {
    NxPath path(pf::toSystemPath(fileName).c_str());
    if (check_save_file_mode(&path, 0) != 2) std::abort();
    ZoSave in(&path, ZO_COMMON_READ);
    if (!in.Open()) std::abort();
    ZoSimpleVek *loaded = load(static_cast<NxStorage *>(&in), 1);
    if (!loaded || !in.Close()) std::abort();
    state.PauseTiming();
    freeDesk();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetItemsProcessed(state.iterations() * kVeks);
}

void PlainFwrite(benchmark::State &state) {
  for (auto _ : state) {
    std::FILE *f = std::fopen(plainName.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void PlainFread(benchmark::State &state) {
  std::vector<char> in(bytes.size());
  for (auto _ : state) {
    std::FILE *f = std::fopen(plainName.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(in.data(), 1, in.size(), f));
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(CommonFormatSave)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(CommonFormatLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFread)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  SetCommon(new ZoCommon);
  SetErrMsg(new ZOMessage);
  Get_ErrMsg()->attach(&quiet);
  static char title[] = "desk";
  desk = new ZoDeskTop(nullptr, title, 0);
  pf::WindowSpec spec;
  spec.title = "desk";
  spec.width = 400;
  spec.height = 300;
  spec.proc = NxCallback;
  NxGWrap::SetBaseWindowHandle(pf::createWindow(spec));
  QTemporaryDir dir;
  fileName = dir.filePath("composition.pcf").toStdString();
  plainName = dir.filePath("plain.bin").toStdString();
  buildComposition();
  save();
  if (std::FILE *f = std::fopen(fileName.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return 1;
    std::fclose(f);
  }
  std::printf("common-format composition: %d veks, %zu bytes\n", kVeks, bytes.size());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
