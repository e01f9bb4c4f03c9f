// Finding a slot by name in a model of 10,000 slots, against a plain scan of
// the same names as the baseline.
#include "kernel/Zokheart.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" {
// The desktop library's tools facade is not loaded here.
void TOOLSChangedSlotlist(ZoSimpleModel *) {}
void TOOLSChangedSlotValue(ZoSimpleModel *, int) {}
void TOOLSChangedConnect(ZoSimpleVek *) {}
}

namespace {

constexpr int kSlots = 10000;

class WideModel : public ZoSimpleModel {
 public:
  using ZoSimpleModel::get_slot_index;
  WideModel() : names(kSlots), values(kSlots) {
    for (int i = 0; i < kSlots; ++i) names[i] = "slot_value_" + std::to_string(i);
  }
  std::vector<std::string> names;
  std::vector<double> values;

 protected:
  void init_slots() override {
    for (int i = 0; i < kSlots; ++i) add_slot(new ZoSlot(names[i].data(), ZO_NUMBER, &values[i], nullptr));
  }
};

// The names asked for, copies so that nothing matches by address, spread
// over the whole model.
std::vector<std::string> queries(const WideModel &m) {
  std::vector<std::string> q;
  for (int i = 0; i < kSlots; i += 7) q.push_back(m.names[(i * 7919) % kSlots]);
  return q;
}

void BM_SlotIndexByName(benchmark::State &state) {
  WideModel model;
  ZoSimpleVek vek;
  vek.set_model(&model);
  const std::vector<std::string> q = queries(model);
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.get_slot_index(const_cast<char *>(q[k].c_str())));
    if (++k == q.size()) k = 0;
  }
  model.get_dependents()->clear();
}
BENCHMARK(BM_SlotIndexByName);

void BM_LinearScanBaseline(benchmark::State &state) {
  WideModel model;
  const std::vector<std::string> q = queries(model);
  std::size_t k = 0;
  for (auto _ : state) {
    int found = -1;
    for (int i = 0; i < kSlots; ++i)
      if (std::strcmp(model.names[i].c_str(), q[k].c_str()) == 0) {
        found = i;
        break;
      }
    benchmark::DoNotOptimize(found);
    if (++k == q.size()) k = 0;
  }
}
BENCHMARK(BM_LinearScanBaseline);

}  // namespace

BENCHMARK_MAIN();
