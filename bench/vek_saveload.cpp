// Saving and loading native files, beside writing and reading the same bytes
// with plain fwrite and fread, by wall clock: a 10,000-entry dictionary of
// every value type through the save stream, and compositions of 1,000,
// 10,000 and 100,000 veks saved as a vek file through the real save (the old
// file kept under its temporary and backup names) and loaded onto a desk top.
#include "bench/ratios.h"
#include "bench/saveload_fixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace {
constexpr int kEntries = 10000;
QTemporaryDir *dir = nullptr;
std::string dictName, plainName;
std::vector<char> dictBytes;

std::string inDir(const std::string &name) { return dir->filePath(QString::fromStdString(name)).toStdString(); }

ZoDictionary *dictionary() {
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

void saveDictionary(ZoDictionary *d) {
  NxPath path(pf::toSystemPath(dictName).c_str());
  ZoSave out(&path, ZO_NATIVE_WRITE);
  if (!out.Open() || !d->save(&out) || !out.Close()) std::abort();
}

void BM_DictionarySave(benchmark::State &state) {
  ZoDictionary *d = dictionary();
  for (auto _ : state) saveDictionary(d);
  delete d;
}

void BM_DictionaryLoad(benchmark::State &state) {
  for (auto _ : state) {
    NxPath path(pf::toSystemPath(dictName).c_str());
    ZoSave in(&path, ZO_NATIVE_READ);
    ZoDictionary d;
    if (!in.Open() || !d.load(&in) || !in.Close()) std::abort();
    benchmark::DoNotOptimize(d.length());
  }
}

void BM_DictionaryFwrite(benchmark::State &state) {
  for (auto _ : state) saveload::writeBytes(plainName, dictBytes);
}

void BM_DictionaryFread(benchmark::State &state) {
  std::vector<char> in(dictBytes.size());
  for (auto _ : state) benchmark::DoNotOptimize(saveload::readBytes(plainName, in));
}

// One composition per size, made on first use and kept.
struct Composition {
  ZoSimpleVek *root = nullptr;
  std::string file;
  std::vector<char> bytes;
};
Composition &composition(int n) {
  static std::map<int, Composition> made;
  Composition &c = made[n];
  if (c.root) return c;
  c.root = saveload::composition(n);
  c.file = inDir("veks" + std::to_string(n) + ".vek");
  std::string name = pf::toSystemPath(c.file);
  if (!c.root->save(name.data(), 1, ZO_NATIVE_WRITE)) std::abort();
  c.bytes = saveload::fileBytes(c.file);
  std::printf("composition of %d veks: %zu bytes\n", n, c.bytes.size());
  return c;
}

std::vector<ZoSimpleVek *> roots() {
  std::vector<ZoSimpleVek *> all;
  for (int n : {1000, 10000, 100000}) all.push_back(composition(n).root);
  return all;
}

void BM_VekFileSave(benchmark::State &state) {
  Composition &c = composition(int(state.range(0)));
  std::string name = pf::toSystemPath(c.file);
  for (auto _ : state)
    if (!c.root->save(name.data(), 1, ZO_NATIVE_WRITE)) std::abort();
}

void BM_VekFileLoad(benchmark::State &state) {
  Composition &c = composition(int(state.range(0)));
  const std::vector<ZoSimpleVek *> keep = roots();
  for (auto _ : state) {
    NxPath path(pf::toSystemPath(c.file).c_str());
    if (check_save_file_mode(&path, 0) != 1) std::abort();
    ZoSave in(&path, ZO_NATIVE_READ);
    if (!in.Open()) std::abort();
    ZoSimpleVek *root = load(static_cast<NxStorage *>(&in), 1);
    if (!root || !in.Close()) std::abort();
    state.PauseTiming();
    saveload::freeDesk(keep);
    state.ResumeTiming();
  }
}

void BM_VekFileFwrite(benchmark::State &state) {
  Composition &c = composition(int(state.range(0)));
  const std::string plain = c.file + ".bin";
  for (auto _ : state) saveload::writeBytes(plain, c.bytes);
}

void BM_VekFileFread(benchmark::State &state) {
  Composition &c = composition(int(state.range(0)));
  const std::string plain = c.file + ".bin";
  saveload::writeBytes(plain, c.bytes);
  std::vector<char> in(c.bytes.size());
  for (auto _ : state) benchmark::DoNotOptimize(saveload::readBytes(plain, in));
}

BENCHMARK(BM_DictionarySave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryFwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryFread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VekFileSave)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VekFileFwrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VekFileLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VekFileFread)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  saveload::openDesk();
  QTemporaryDir temporary;
  dir = &temporary;
  dictName = inDir("dictionary.vek");
  plainName = inDir("dictionary.bin");
  ZoDictionary *d = dictionary();
  saveDictionary(d);
  delete d;
  dictBytes = saveload::fileBytes(dictName);
  std::printf("dictionary: %d entries, %zu bytes\n", kEntries, dictBytes.size());
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.ratio("dictionary save / fwrite", "BM_DictionarySave", "BM_DictionaryFwrite");
    r.ratio("dictionary load / fread", "BM_DictionaryLoad", "BM_DictionaryFread");
    for (const char *n : {"1000", "10000"})
      r.ratio(std::string("vek file of ") + n + " veks, save / fwrite", std::string("BM_VekFileSave/") + n,
              std::string("BM_VekFileFwrite/") + n);
    for (const char *n : {"1000", "10000", "100000"})
      r.ratio(std::string("vek file of ") + n + " veks, load / fread", std::string("BM_VekFileLoad/") + n,
              std::string("BM_VekFileFread/") + n);
    r.growth("vek file save", "BM_VekFileSave/1000", 1000, "BM_VekFileSave/10000", 10000, "vek");
    r.growth("vek file load", "BM_VekFileLoad/1000", 1000, "BM_VekFileLoad/10000", 10000, "vek");
    r.growth("vek file load", "BM_VekFileLoad/10000", 10000, "BM_VekFileLoad/100000", 100000, "vek");
  });
}
