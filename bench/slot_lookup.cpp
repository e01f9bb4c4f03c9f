// Finding a slot by name in a model of 1,000 and of 10,000 slots, against a
// std::unordered_map of the same names and a plain scan of them as baselines.
#include "bench/ratios.h"
#include "kernel/Zokheart.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The using declaration makes get_slot_index callable from the benchmarks.
class WideModel : public ZoSimpleModel {
 public:
  using ZoSimpleModel::get_slot_index;
  // Both vectors get their full size here. The slots are later given pointers into them, so
  // neither may be resized once init_slots has run.
  explicit WideModel(int n) : names(n), values(n) {
    for (int i = 0; i < n; ++i) names[i] = "slot_value_" + std::to_string(i);
  }
  std::vector<std::string> names;
  std::vector<double> values;

 protected:
  void init_slots() override {
    for (std::size_t i = 0; i < names.size(); ++i)
      add_slot(new ZoSlot(names[i].data(), ZO_NUMBER, &values[i], nullptr));
  }
};

// The names asked for, copies so that nothing matches by address, spread
// over the whole model.
std::vector<std::string> queries(const WideModel &m) {
  // The stride visits each seventh i and the multiplier scatters the results: with n = 1000, i = 7
  // gives 55433 % 1000 = 433. Because 7919 shares no factor with 1000 or 10000, no name repeats,
  // and there are 143 or 1,429 queries, each present in the model.
  const int n = int(m.names.size());
  std::vector<std::string> q;
  for (int i = 0; i < n; i += 7) q.push_back(m.names[(i * 7919) % n]);
  return q;
}

void BM_SlotIndexByName(benchmark::State &state) {
  WideModel model(int(state.range(0)));
  ZoSimpleVek vek;
  vek.set_model(&model);
  const std::vector<std::string> q = queries(model);
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.get_slot_index(const_cast<char *>(q[k].c_str())));
    if (++k == q.size()) k = 0;
  }
  // The dependents are cleared while model and vek both still exist; vek, declared later, is
  // destroyed first.
  model.get_dependents()->clear();
}

// The model only supplies the names here. The map is filled before the timed loop, so just the
// lookups are measured.
void BM_HashMapBaseline(benchmark::State &state) {
  WideModel model(int(state.range(0)));
  std::unordered_map<std::string, int> byName;
  for (std::size_t i = 0; i < model.names.size(); ++i) byName.emplace(model.names[i], int(i));
  const std::vector<std::string> q = queries(model);
  std::size_t k = 0;
  for (auto _ : state) {
    auto it = byName.find(q[k]);
    benchmark::DoNotOptimize(it == byName.end() ? -1 : it->second);
    if (++k == q.size()) k = 0;
  }
}

void BM_LinearScanBaseline(benchmark::State &state) {
  WideModel model(int(state.range(0)));
  const std::vector<std::string> q = queries(model);
  std::size_t k = 0;
  for (auto _ : state) {
    int found = -1;
    // The scan stops at the first match, so its cost follows the position of the name. The names
    // share an 11-character prefix that each comparison must pass before it can differ.
    for (std::size_t i = 0; i < model.names.size(); ++i)
      if (std::strcmp(model.names[i].c_str(), q[k].c_str()) == 0) {
        found = int(i);
        break;
      }
    benchmark::DoNotOptimize(found);
    if (++k == q.size()) k = 0;
  }
}

BENCHMARK(BM_SlotIndexByName)->Arg(1000)->Arg(10000);
BENCHMARK(BM_HashMapBaseline)->Arg(1000)->Arg(10000);
BENCHMARK(BM_LinearScanBaseline)->Arg(1000)->Arg(10000);

}  // namespace

// In each ratio the model is the numerator, so a value below 1 means it was faster than the
// baseline. The last ratio sets the model against itself at ten times the slots: near 1 means the
// lookup does not depend on their number.
int main(int argc, char **argv) {
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    for (const char *n : {"1000", "10000"}) {
      const std::string at = std::string("/") + n;
      r.ratio(std::string("slot by name among ") + n + ", model / hash map", "BM_SlotIndexByName" + at,
              "BM_HashMapBaseline" + at);
      r.ratio(std::string("slot by name among ") + n + ", model / scan", "BM_SlotIndexByName" + at,
              "BM_LinearScanBaseline" + at);
    }
    r.ratio("slot by name, 10000 slots / 1000 slots", "BM_SlotIndexByName/10000", "BM_SlotIndexByName/1000");
  });
}
