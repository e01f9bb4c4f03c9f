// Dictionaries of 1,000 and 10,000 entries: building one by key, the ordered
// comparison that every dictionary-slot update makes, and the size, beside
// the same work on a std::vector of entries and a std::unordered_map index.
#include "bench/ratios.h"
#include "kernel/Zokheart.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Key i is "entry" followed by i, so the n keys are distinct: 1,000 of them run from "entry0" to
// "entry999".
std::vector<std::string> keys(int n) {
  std::vector<std::string> k;
  for (int i = 0; i < n; ++i) k.push_back("entry" + std::to_string(i));
  return k;
}

// Each entry's value is its position in `k`, so two calls with the same keys give dictionaries
// filled alike and in the same order, which the equality benchmark relies on.
std::unique_ptr<ZoDictionary> built(const std::vector<std::string> &k) {
  auto d = std::make_unique<ZoDictionary>();
  for (std::size_t i = 0; i < k.size(); ++i) d->atPut(const_cast<char *>(k[i].c_str()), double(i));
  return d;
}

void BM_Build_Dictionary(benchmark::State &state) {
  const std::vector<std::string> k = keys(int(state.range(0)));
  // The temporary dictionary dies at the end of this statement, so freeing it is timed along with
  // building it. The keys are made before the loop and are not.
  for (auto _ : state) benchmark::DoNotOptimize(built(k)->length());
}

// The baseline: entries in order, found by key through a hash index.
struct Entry {
  std::string key;
  double value;
};
void BM_Build_Baseline(benchmark::State &state) {
  const std::vector<std::string> k = keys(int(state.range(0)));
  for (auto _ : state) {
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < k.size(); ++i) {
      // `entries.size()` is read before the push, so a new key is indexed at the position its
      // entry is about to take: "entry0" at 0, "entry1" at 1. A key already present keeps its
      // position and only has its value overwritten; the distinct keys here never take that path.
      auto [it, added] = index.try_emplace(k[i], entries.size());
      if (added) entries.push_back(Entry{k[i], double(i)});
      else entries[it->second].value = double(i);
    }
    benchmark::DoNotOptimize(entries.size());
  }
}

void BM_Equal_Dictionary(benchmark::State &state) {
  const std::vector<std::string> k = keys(int(state.range(0)));
  auto a = built(k), b = built(k);
  for (auto _ : state) benchmark::DoNotOptimize(EqualDictionaryOrdered(a.get(), b.get()));
  // Checked once after the timing, so that a comparison which ended early on a difference is
  // reported as an error and not as a fast result.
  if (!EqualDictionaryOrdered(a.get(), b.get()) || !a->equal(b.get())) state.SkipWithError("not equal");
}
void BM_Equal_Baseline(benchmark::State &state) {
  const std::vector<std::string> k = keys(int(state.range(0)));
  std::vector<Entry> a, b;
  for (std::size_t i = 0; i < k.size(); ++i) a.push_back(Entry{k[i], double(i)}), b.push_back(Entry{k[i], double(i)});
  for (auto _ : state) {
    bool same = a.size() == b.size();
    for (std::size_t i = 0; same && i < a.size(); ++i)
      same = std::strcmp(a[i].key.c_str(), b[i].key.c_str()) == 0 && a[i].value == b[i].value;
    benchmark::DoNotOptimize(same);
  }
}

void BM_Size_Dictionary(benchmark::State &state) {
  auto d = built(keys(int(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(DictionarySize(d.get()));
}
void BM_Size_Baseline(benchmark::State &state) {
  const std::vector<std::string> k = keys(int(state.range(0)));
  std::vector<Entry> a;
  for (std::size_t i = 0; i < k.size(); ++i) a.push_back(Entry{k[i], double(i)});
  for (auto _ : state) {
    int size = 16;
    // Adds 33 bytes plus the key's length for each entry. For 1,000 entries the keys hold 60 + 630
    // + 7,200 = 7,890 characters, so the size is 16 + 33,000 + 7,890 = 40,906.
    for (const Entry &e : a) size += 24 + int(std::strlen(e.key.c_str())) + 1 + 8;
    benchmark::DoNotOptimize(size);
  }
}

// The argument becomes part of the run's name, as in "BM_Build_Dictionary/1000", and `main` looks
// results up by these names.
BENCHMARK(BM_Build_Dictionary)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Build_Baseline)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Equal_Dictionary)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Equal_Baseline)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Size_Dictionary)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Size_Baseline)->Arg(1000)->Arg(10000);

}  // namespace

int main(int argc, char **argv) {
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    for (const char *work : {"Build", "Equal", "Size"}) {
      // Gives "BM_Build_" and so on; the benchmark functions must keep this naming pattern for
      // their ratios to be found.
      const std::string base = std::string("BM_") + work + "_";
      for (const char *n : {"1000", "10000"})
        r.ratio(std::string(work) + " of " + n + " entries, dictionary / baseline", base + "Dictionary/" + n,
                base + "Baseline/" + n);
      r.growth(std::string(work) + ", dictionary", base + "Dictionary/1000", 1000, base + "Dictionary/10000", 10000,
               "entry");
    }
  });
}
