// Saving and loading compositions of 1,000 and 10,000 veks in the common
// format on disk,
// beside writing and reading the same bytes with plain fwrite and fread, and
// beside a plain parse of the same text: the file read whole, split into its
// records and their field lines, each field's name found and its value
// taken out (hexadecimal numbers converted, strings copied), into plain
// structs. It makes no vek and
// shows nothing: what it costs is the least any reader of this text costs.
#include "bench/ratios.h"
#include "bench/saveload_fixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {
constexpr int kSizes[] = {1000, 10000};
// One composition a size, each with its file and the plain copy of its bytes.
struct Size {
  std::string fileName, plainName;
  std::vector<char> bytes;
  ZoSimpleVek *root = nullptr;
};
std::map<int, Size> sizes;
std::vector<ZoSimpleVek *> roots;

Size &sizeOf(const benchmark::State &state) { return sizes.at(int(state.range(0))); }

void save(const Size &z) {
  NxPath path(pf::toSystemPath(z.fileName).c_str());
  ZoSave out(&path, ZO_COMMON_WRITE);
  if (!out.Open() || !z.root->save(&out) || !out.Close()) std::abort();
}

void CommonFormatSave(benchmark::State &state) {
  const Size &z = sizeOf(state);
  for (auto _ : state) save(z);
}

void CommonFormatLoad(benchmark::State &state) {
  const Size &z = sizeOf(state);
  for (auto _ : state) {
    NxPath path(pf::toSystemPath(z.fileName).c_str());
    if (check_save_file_mode(&path, 0) != 2) std::abort();
    ZoSave in(&path, ZO_COMMON_READ);
    if (!in.Open()) std::abort();
    ZoSimpleVek *loaded = load(static_cast<NxStorage *>(&in), 1);
    if (!loaded || !in.Close()) std::abort();
    state.PauseTiming();
    saveload::freeDesk(roots);
    state.ResumeTiming();
  }
}

namespace plain {
// Names point into the text, which the reader keeps; values of strings are
// copied out, as a reader hands them on.
struct Field {
  std::string_view name;
  std::string text;
  std::uint64_t number = 0;
  bool isNumber = false;
};
struct Record {
  std::string className, head;
  std::vector<Field> fields;
};

bool hexNumber(std::string_view v, std::uint64_t *out) {
  if (v.empty() || v.size() > 16) return false;
  std::uint64_t n = 0;
  for (char c : v) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    n = n << 4 | unsigned(d);
  }
  *out = n;
  return true;
}

// The records of the text: a record's first line names its class and holds
// its head fields; field lines are a quoted name and a value; ":", ";" and
// "!" lines close sections and records. The file's own first line, ending
// in "!", comes before the first record.
std::vector<Record> parse(const std::vector<char> &bytes) {
  std::vector<Record> records;
  std::string_view text(bytes.data(), bytes.size());
  bool expectHead = false;
  if (const std::size_t first = text.find('\n'); first != std::string_view::npos) {
    text.remove_prefix(first + 1);
    expectHead = true;
  }
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == "!") {
      expectHead = true;
      continue;
    }
    if (line.empty() || line.front() != '"') continue;
    const std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos) continue;
    const std::string_view name = line.substr(1, close - 1), value = line.substr(close + 1);
    if (expectHead) {
      records.push_back(Record{std::string(name), std::string(value), {}});
      expectHead = false;
      continue;
    }
    if (records.empty()) continue;
    Field f;
    f.name = name;  // into the kept text
    if (hexNumber(value, &f.number)) f.isNumber = true;
    else if (value.size() >= 2 && value.front() == '"' && value.back() == '"') f.text = value.substr(1, value.size() - 2);
    else f.text = value;
    records.back().fields.push_back(std::move(f));
  }
  return records;
}
}  // namespace plain

void PlainParse(benchmark::State &state) {
  const Size &z = sizeOf(state);
  std::vector<char> in(z.bytes.size());
  for (auto _ : state) {
    if (saveload::readBytes(z.plainName, in) != in.size()) std::abort();
    std::vector<plain::Record> records = plain::parse(in);
    if (records.size() != std::size_t(state.range(0))) std::abort();
    benchmark::DoNotOptimize(records.data());
  }
}

void PlainFwrite(benchmark::State &state) {
  const Size &z = sizeOf(state);
  for (auto _ : state) saveload::writeBytes(z.plainName, z.bytes);
}

void PlainFread(benchmark::State &state) {
  const Size &z = sizeOf(state);
  std::vector<char> in(z.bytes.size());
  for (auto _ : state) benchmark::DoNotOptimize(saveload::readBytes(z.plainName, in));
}

// Writing to disk varies from call to call: the medians of several
// repetitions are compared.
constexpr int kRepetitions = 7;
BENCHMARK(CommonFormatSave)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(PlainFwrite)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(CommonFormatLoad)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFread)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond);
BENCHMARK(PlainParse)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  saveload::openDesk();
  QTemporaryDir dir;
  for (int n : kSizes) {
    Size &z = sizes[n];
    z.fileName = dir.filePath(QString("composition-%1.pcf").arg(n)).toStdString();
    z.plainName = dir.filePath(QString("plain-%1.bin").arg(n)).toStdString();
    z.root = saveload::composition(n);
    roots.push_back(z.root);
    save(z);
    z.bytes = saveload::fileBytes(z.fileName);
    // The plain read has its file whether or not the plain write runs first.
    saveload::writeBytes(z.plainName, z.bytes);
    std::printf("common-format composition: %d veks, %zu bytes\n", n, z.bytes.size());
  }
  const int result = runWithRatios(&argc, argv, [](const RatioReporter &r) {
    for (int n : kSizes) {
      const std::string size = "/" + std::to_string(n), at = " at " + std::to_string(n);
      const std::string median = size + "/repeats:" + std::to_string(kRepetitions) + "_median";
      r.ratio("common-format save / fwrite" + at, "CommonFormatSave" + median, "PlainFwrite" + median);
      r.ratio("common-format load / fread" + at, "CommonFormatLoad" + size, "PlainFread" + size);
      r.ratio("common-format load / plain parse" + at, "CommonFormatLoad" + size, "PlainParse" + size);
    }
  });
  for (ZoSimpleVek *root : roots) root->destroy();
  saveload::closeDesk();
  return result;
}
