// Saving and loading through the save stream on disk, beside writing and
// reading the same bytes with plain fwrite and fread: a 10,000-entry
// dictionary of every value type, and a 10,000-vek composition saved and
// loaded as a vek file onto a desk top.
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
constexpr int kEntries = 10000;
std::string fileName, plainName;
std::vector<char> bytes;

ZoDictionary *composition() {
  auto *d = new ZoDictionary;
  ZoDictionary *group = nullptr;
  for (int i = 0; i < kEntries; ++i) {
    if (i % 100 == 0) {
      if (group) {
        d->atPut(const_cast<char *>(("group" + std::to_string(i)).c_str()), group);
        delete group;
      }
      group = new ZoDictionary;
    }
    std::string key = "entry" + std::to_string(i);
    char *k = key.data();
    switch (i % 5) {
      case 0: group->atPut(k, i); break;
      case 1: group->atPut(k, i * 0.5); break;
      case 2: group->atPut(k, const_cast<char *>("a string value of some length")); break;
      case 3: group->atPut(k, static_cast<char>(i & 1)); break;
      default: {
        std::uint32_t u = static_cast<std::uint32_t>(i) * 2654435761u;
        group->atPut(k, &u, ZO_ULONG);
        break;
      }
    }
  }
  d->atPut(const_cast<char *>("last"), group);
  delete group;
  return d;
}

void saveTo(ZoDictionary *d) {
  NxPath path(pf::toSystemPath(fileName).c_str());
  ZoSave out(&path, ZO_NATIVE_WRITE);
  if (!out.Open() || !d->save(&out) || !out.Close()) std::abort();
}

void SaveStream(benchmark::State &state) {
  ZoDictionary *d = composition();
  for (auto _ : state) saveTo(d);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetItemsProcessed(state.iterations() * kEntries);
  delete d;
}

void LoadStream(benchmark::State &state) {
  for (auto _ : state) {
    NxPath path(pf::toSystemPath(fileName).c_str());
    ZoSave in(&path, ZO_NATIVE_READ);
    ZoDictionary d;
    if (!in.Open() || !d.load(&in) || !in.Close()) std::abort();
    benchmark::DoNotOptimize(d.length());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetItemsProcessed(state.iterations() * kEntries);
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

// The composition: a root, 99 children, 100 grandchildren under each.
constexpr int kVeks = 10000;
std::string vekFileName, vekPlainName;
std::vector<char> vekBytes;
ZoSimpleVek *vekRoot = nullptr;
ZoDeskTop *desk = nullptr;

struct Quiet : ZoObserver {
  void notify(ZoNotification *) override {}
} quiet;

ZoSimpleVek *vekAt(int x, int y, unsigned w, unsigned h) {
  auto *v = new ZoSimpleVek;
  NxRectangle area(x, y, w, h);
  v->create(nullptr, &area, 1, NXBORDER_SOLID);
  return v;
}

void buildComposition() {
  vekRoot = vekAt(0, 0, 2000, 2000);
  for (int c = 0; c < 99; ++c) {
    ZoSimpleVek *child = vekAt(0, 0, 200, 200);
    child->paste(vekRoot, (c % 10) * 200, (c / 10) * 200);
    for (int g = 0; g < 100; ++g) {
      ZoSimpleVek *grand = vekAt(0, 0, 15, 15);
      grand->paste(child, (g % 10) * 20, (g / 10) * 20);
    }
  }
}

void saveVeks() {
  NxPath path(pf::toSystemPath(vekFileName).c_str());
  ZoSave out(&path, ZO_NATIVE_WRITE);
  if (!out.Open() || !vekRoot->save(&out) || !out.Close()) std::abort();
}

void freeDesk() {
  if (NxViewList *views = desk->GetSubViews())
    for (unsigned i = views->Length(); i-- > 0;)
      if (auto *v = dynamic_cast<ZoVekView *>(views->ViewAt(i)))
        if (v->GetVek() && v->GetVek() != vekRoot) v->GetVek()->destroy();
  for (int i = 0; i < 3; ++i) pf::processPendingMessages();
}

void VekFileSave(benchmark::State &state) {
  for (auto _ : state) saveVeks();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * vekBytes.size()));
  state.SetItemsProcessed(state.iterations() * kVeks);
}

void VekFileLoad(benchmark::State &state) {
  for (auto _ : state) {
    NxPath path(pf::toSystemPath(vekFileName).c_str());
    if (check_save_file_mode(&path, 0) != 1) std::abort();
    ZoSave in(&path, ZO_NATIVE_READ);
    if (!in.Open()) std::abort();
    ZoSimpleVek *root = load(static_cast<NxStorage *>(&in), 1);
    if (!root || !in.Close()) std::abort();
    state.PauseTiming();
    freeDesk();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * vekBytes.size()));
  state.SetItemsProcessed(state.iterations() * kVeks);
}

void PlainFwriteVekFile(benchmark::State &state) {
  for (auto _ : state) {
    std::FILE *f = std::fopen(vekPlainName.c_str(), "wb");
    std::fwrite(vekBytes.data(), 1, vekBytes.size(), f);
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * vekBytes.size()));
}

void PlainFreadVekFile(benchmark::State &state) {
  std::vector<char> in(vekBytes.size());
  for (auto _ : state) {
    std::FILE *f = std::fopen(vekPlainName.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(in.data(), 1, in.size(), f));
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * vekBytes.size()));
}

std::vector<char> fileBytes(const std::string &name) {
  std::vector<char> out;
  if (std::FILE *f = std::fopen(name.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    out.resize(static_cast<std::size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
    std::fclose(f);
  }
  return out;
}

BENCHMARK(SaveStream)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadStream)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFread)->Unit(benchmark::kMillisecond);
BENCHMARK(VekFileSave)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFwriteVekFile)->Unit(benchmark::kMillisecond);
BENCHMARK(VekFileLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFreadVekFile)->Unit(benchmark::kMillisecond);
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
  fileName = dir.filePath("composition.vek").toStdString();
  plainName = dir.filePath("plain.bin").toStdString();
  ZoDictionary *d = composition();
  saveTo(d);
  delete d;
  if (std::FILE *f = std::fopen(fileName.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return 1;
    std::fclose(f);
  }
  std::printf("composition: %d entries, %zu bytes\n", kEntries, bytes.size());
  vekFileName = dir.filePath("veks.vek").toStdString();
  vekPlainName = dir.filePath("veks.bin").toStdString();
  buildComposition();
  saveVeks();
  vekBytes = fileBytes(vekFileName);
  std::printf("vek composition: %d veks, %zu bytes\n", kVeks, vekBytes.size());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
