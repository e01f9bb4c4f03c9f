#pragma once
// The benchmarks' report: Google Benchmark's table, then each measured piece
// of work against its baseline from the same run, as ratios of wall-clock
// time, and its growth from one size to the next.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs)
      if (r.iterations > 0 && !r.error_occurred)
        ns_[r.benchmark_name()] = r.real_accumulated_time * 1e9 / double(r.iterations);
  }

  // Wall-clock nanoseconds per iteration of a run, 0 when it did not run.
  double ns(const std::string &name) const {
    auto it = ns_.find(name);
    return it == ns_.end() ? 0 : it->second;
  }

  // "<label>: <a> / <b> = <ratio>x"; a missing run is said, not skipped.
  double ratio(const std::string &label, const std::string &a, const std::string &b) const {
    const double x = ns(a), y = ns(b);
    if (x <= 0 || y <= 0) {
      std::printf("%-48s missing (%s or %s did not run)\n", label.c_str(), a.c_str(), b.c_str());
      return 0;
    }
    return print(label, x, y);
  }

  // "<label>: <a> / <b> = <ratio>x" for two times measured otherwise.
  static double print(const std::string &label, double a, double b) {
    std::printf("%-48s %12.1f ns / %12.1f ns = %8.3gx\n", label.c_str(), a, b, a / b);
    return a / b;
  }

  // The cost per unit of work at two sizes and their ratio: 1.00 is linear.
  void growth(const std::string &label, const std::string &small, double smallUnits, const std::string &large,
              double largeUnits, const char *unit) const {
    const double x = ns(small), y = ns(large);
    if (x <= 0 || y <= 0) {
      std::printf("%-48s missing (%s or %s did not run)\n", label.c_str(), small.c_str(), large.c_str());
      return;
    }
    const double a = x / smallUnits, b = y / largeUnits;
    std::printf("%-48s %10.1f ns per %s at %.0f, %10.1f at %.0f, growth %5.2f\n", label.c_str(), a, unit,
                smallUnits, b, largeUnits, b / a);
  }

 private:
  std::map<std::string, double> ns_;
};

// The middle of a set of times (the mean of the middle two of an even set).
inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Runs the benchmarks with the ratio reporter, then the given summary.
template <class Summary>
int runWithRatios(int *argc, char **argv, Summary summary) {
  benchmark::Initialize(argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  summary(reporter);
  std::fflush(stdout);
  benchmark::Shutdown();
  return 0;
}
