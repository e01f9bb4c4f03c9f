// Saving and loading a 10,000-entry composition of every value type through
// the save stream on disk, beside writing and reading the same bytes with
// plain fwrite and fread.
#include "kernel/Zokheart.h"
#include "platform/file/pathmap.h"
#include "wrapper/NxPath.h"

#include <QCoreApplication>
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

BENCHMARK(SaveStream)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadStream)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFread)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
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
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
