// Saving and loading a 10,000-vek composition in the common format on disk,
// beside writing and reading the same bytes with plain fwrite and fread.
#include "bench/ratios.h"
#include "bench/saveload_fixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int kVeks = 10000;
std::string fileName, plainName;
std::vector<char> bytes;
ZoSimpleVek *root = nullptr;

void save() {
  NxPath path(pf::toSystemPath(fileName).c_str());
  ZoSave out(&path, ZO_COMMON_WRITE);
  if (!out.Open() || !root->save(&out) || !out.Close()) std::abort();
}

void CommonFormatSave(benchmark::State &state) {
  for (auto _ : state) save();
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
    saveload::freeDesk({root});
    state.ResumeTiming();
  }
}

void PlainFwrite(benchmark::State &state) {
  for (auto _ : state) saveload::writeBytes(plainName, bytes);
}

void PlainFread(benchmark::State &state) {
  std::vector<char> in(bytes.size());
  for (auto _ : state) benchmark::DoNotOptimize(saveload::readBytes(plainName, in));
}

// Writing to disk varies from call to call: the medians of several
// repetitions are compared.
constexpr int kRepetitions = 7;
BENCHMARK(CommonFormatSave)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(PlainFwrite)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(CommonFormatLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFread)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  saveload::openDesk();
  QTemporaryDir dir;
  fileName = dir.filePath("composition.pcf").toStdString();
  plainName = dir.filePath("plain.bin").toStdString();
  root = saveload::composition(kVeks);
  save();
  bytes = saveload::fileBytes(fileName);
  // The plain read has its file whether or not the plain write runs first.
  saveload::writeBytes(plainName, bytes);
  std::printf("common-format composition: %d veks, %zu bytes\n", kVeks, bytes.size());
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    const std::string median = "/repeats:" + std::to_string(kRepetitions) + "_median";
    r.ratio("common-format save / fwrite", "CommonFormatSave" + median, "PlainFwrite" + median);
    r.ratio("common-format load / fread", "CommonFormatLoad", "PlainFread");
  });
}
