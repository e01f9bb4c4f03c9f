// An interpreter library started as a process, what a user who runs a
// one-line script waits for: the least host (zo_script_start) loads the
// installed library by path, compiles and runs a one-line program and exits,
// against `lua5.4 -e ''` in the same run. Each start is spawned and waited
// for, and its wall-clock time taken. The machine is shared, so the three
// starts are also timed in alternating rounds and the medians reported. Each
// round also runs each start under zo_peak_rss for its peak resident set: a
// child spawned from this process would report this process's peak.
#include "bench/ratios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Start {
  const char *label;
  std::vector<std::string> words;
};

const Start kProcedure{"procedure", {ZO_BENCH_START_HOST, ZO_BENCH_HOME "/libTolvroutrun.so", "procedure"}};
const Start kBasic{"BASIC", {ZO_BENCH_START_HOST, ZO_BENCH_HOME "/libTolvbasrun.so", "basic"}};
const Start kLua{"Lua", {ZO_BENCH_LUA, "-e", ""}};

struct Outcome {
  bool ok = false;
  double ns = 0;
};

// Spawns the words and waits for them; with out, their standard output is
// read into it.
Outcome spawnOnce(const std::vector<std::string> &words, std::string *out = nullptr) {
  std::vector<char *> argv;
  for (const std::string &w : words) argv.push_back(const_cast<char *>(w.c_str()));
  argv.push_back(nullptr);
  Outcome o;
  int fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out) {
    if (pipe(fds) != 0) return o;
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
  }
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (out) {
    close(fds[1]);
    char buf[256];
    ssize_t n;
    while (spawned == 0 && (n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, std::size_t(n));
    close(fds[0]);
  }
  if (spawned != 0) return o;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return o;
  o.ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  o.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return o;
}

// The start's peak resident set in MiB, 0 when it did not run.
double peakMiB(const Start &s) {
  std::vector<std::string> words{ZO_BENCH_PEAK_RSS};
  words.insert(words.end(), s.words.begin(), s.words.end());
  std::string out;
  if (!spawnOnce(words, &out).ok) return 0;
  return std::strtod(out.c_str(), nullptr) / 1024;
}

void runStarts(benchmark::State &state, const Start &s) {
  for (auto _ : state)
    if (!spawnOnce(s.words).ok) return state.SkipWithError((std::string(s.label) + " did not start and run").c_str());
  state.counters["peak_MiB"] = peakMiB(s);
}

void BM_Start_Procedure(benchmark::State &state) { runStarts(state, kProcedure); }
void BM_Start_Basic(benchmark::State &state) { runStarts(state, kBasic); }
void BM_Start_Lua(benchmark::State &state) { runStarts(state, kLua); }

BENCHMARK(BM_Start_Procedure)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Start_Basic)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Start_Lua)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Rounds in which each start runs once, in an order that turns each round,
// so that a change of load falls on all three alike.
void interleaved() {
  const Start *starts[] = {&kProcedure, &kBasic, &kLua};
  constexpr int rounds = 41;
  std::vector<double> t[3], peak[3];
  for (int r = 0; r < rounds; ++r)
    for (int k = 0; k < 3; ++k) {
      const int i = (r + k) % 3;
      const Outcome o = spawnOnce(starts[i]->words);
      const double p = peakMiB(*starts[i]);
      if (!o.ok || p <= 0) {
        std::printf("%s did not start and run: no alternating rounds\n", starts[i]->label);
        return;
      }
      t[i].push_back(o.ns);
      peak[i].push_back(p);
    }
  RatioReporter::print("procedure start / Lua start, alternating (medians)", median(t[0]), median(t[2]));
  RatioReporter::print("BASIC start / Lua start, alternating (medians)", median(t[1]), median(t[2]));
  for (int i = 0; i < 3; ++i)
    std::printf("%-48s %8.2f ms median, %8.2f to %8.2f ms; peak RSS %6.1f MiB\n",
                (std::string(starts[i]->label) + " start").c_str(), median(t[i]) / 1e6,
                *std::min_element(t[i].begin(), t[i].end()) / 1e6, *std::max_element(t[i].begin(), t[i].end()) / 1e6,
                median(peak[i]));
}

}  // namespace

int main(int argc, char **argv) {
  return runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.ratio("procedure start / Lua start", "BM_Start_Procedure/min_time:1.000", "BM_Start_Lua/min_time:1.000");
    r.ratio("BASIC start / Lua start", "BM_Start_Basic/min_time:1.000", "BM_Start_Lua/min_time:1.000");
    interleaved();
  });
}
