// Reading a registry store whose one key holds 10,000 and 100,000 values, as
// the product does at start, beside a plain parse of the same lines into a
// hash map.
#include "bench/ratios.h"
#include "platform/registry/registry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <unordered_map>

namespace {

// Writes a store of n values and returns its path; the caller removes the file. The process id and
// n in the name keep concurrent runs and the two sizes apart. The stream closes on return, so the
// text is flushed before a reader opens it.
std::string storeWith(int n) {
  const std::string file = "/tmp/zo-bench-registry-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".reg";
  std::ofstream out(file, std::ios::binary);
  out << "; vekmosaicworks registry 1\n[HKEY_CURRENT_USER\\Software\\Bench]\n";
  for (int i = 0; i < n; ++i) out << "\"Value" << i << "\"=string:\"text " << i << "\"\n";
  return file;
}

void readStore(benchmark::State &state) {
  const int n = int(state.range(0));
  const std::string file = storeWith(n);
  ::setenv("ZO_USER_REGISTRY", file.c_str(), 1);
  // The name on the file's last line, Value9999 for n = 10000, so a read that stopped early would
  // fail the check below.
  const std::string last = "Value" + std::to_string(n - 1);
  for (auto _ : state) {
    // Inside the timed loop, so the reload's cost counts along with the lookup's.
    pf::registryReload();
    pf::RegistryValue value;
    if (!pf::registryReadValue(pf::RegistryRoot::CurrentUser, "Software\\Bench", last, &value))
      state.SkipWithError("the last value was not read");
    benchmark::DoNotOptimize(value.bytes);
  }
  std::remove(file.c_str());
}

void plainParse(benchmark::State &state) {
  const int n = int(state.range(0));
  const std::string file = storeWith(n);
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::unordered_map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
      // In "Value7"=string:"text 7" the match is at 7, giving the key Value7 and, from 9 on, the
      // mapped text string:"text 7". The comment and section lines don't start with a quote and
      // are skipped.
      const std::size_t eq = line.find("\"=");
      if (line.empty() || line[0] != '"' || eq == std::string::npos) continue;
      values[line.substr(1, eq - 1)] = line.substr(eq + 2);
    }
    benchmark::DoNotOptimize(values.size());
  }
  std::remove(file.c_str());
}

BENCHMARK(readStore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(plainParse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    // These names must match the registered function and argument, or the line prints as missing.
    r.growth("registry read", "readStore/10000", 10000, "readStore/100000", 100000, "value");
    r.ratio("registry read / plain parse at 100,000", "readStore/100000", "plainParse/100000");
  });
}
