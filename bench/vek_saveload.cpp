// Saving and loading native files, beside plain baselines of the same bytes,
// by wall clock: a 10,000-entry dictionary of every value type through the
// save stream, and compositions of 1,000, 10,000 and 100,000 veks saved as a
// vek file through the real save (the old file kept under its temporary and
// backup names) and loaded onto the desk top of the desktop running in this
// process, its progress bar and tool notifications included, as the file
// command loads. A load is timed twice at every
// size: the first load of a process (what a user sees on opening a file),
// each in a process of its own started for it, and the warm load, repeated
// in this process after one untimed load of the same file.
//
// Baselines: saving beside fwrite of the file's bytes, and beside the same
// bytes written as durably as the save writes them (a temporary, synced,
// then renamed); loading beside a plain reader that walks the same records
// into plain structs. A sync to disk varies from one call to the next and
// with what else the machine writes, so the save and its baselines take
// turns, one call each, and their medians are compared.
#include "bench/malloc_count.h"
#include "bench/ratios.h"
#include "bench/saveload_fixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The plain baseline for loading: a reader written for this file alone that
// walks the same records as the kernel's reader (the native record of a vek,
// its view, its colours, its model and its class's fields) into plain structs,
// with the strings in std::string. It makes no vek, view or model and shows
// nothing: what it costs is the least any reader of these bytes costs.
namespace plain {
static_assert(std::endian::native == std::endian::little, "the reader copies little-endian words as they are");
struct View {
  std::int32_t x = 0, y = 0, width = 0, height = 0, border = 1, borderType = 0;
  bool shown = false, transparent = false, hasForeground = false;
  std::uint16_t back[3] = {192, 192, 192}, fore[3] = {192, 192, 192};
};
struct Vek {
  std::string className, ownName, slotName, loadPath, memo, autoconnect[3];
  std::int32_t parent = -1, icon = -1, sharedModel = -1, depth = 0, horizon = -1, relation = -1, output = 0;
  std::uint32_t id = 0, serial = 0, stamp = 0, protection = 0;
  std::int16_t linkLevel = 0;
  std::uint8_t flags = 0x3f;
  bool iconified = false, paste = true, protectAutoconnect = false, hasModel = false;
  std::vector<std::string> slotBreaks;
  View view;
};

struct Reader {
  const unsigned char *at, *end;
  bool ok = true;

  bool take(void *out, std::size_t n) {
    if (!ok || std::size_t(end - at) < n) return ok = false;
    std::memcpy(out, at, n);
    at += n;
    return true;
  }
  std::int32_t word() {
    std::uint32_t v = 0;
    unsigned char b[4] = {0, 0, 0, 0};
    take(b, 4);
    v = b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t(b[3]) << 24;
    return std::int32_t(v);
  }
  void expect(std::int32_t v) { ok = ok && word() == v; }
  std::string string() {
    const std::int32_t n = word();
    if (!ok || n < 0 || end - at < n) return ok = false, std::string();
    std::string s(reinterpret_cast<const char *>(at), n ? std::size_t(n) - 1 : 0);
    at += n;
    return s;
  }
  // A raw item's bytes after its tag: -1, the length (at most room), the bytes.
  std::uint32_t raw(void *out, std::uint32_t room) {
    expect(-1);
    const std::uint32_t n = std::uint32_t(word());
    if (n > room) return ok = false, 0;
    take(out, n);
    return n;
  }
  template <class T>
  T value(std::int32_t type) {
    expect(type);
    T v{};
    take(&v, sizeof v);
    return v;
  }
  std::string text() {
    expect(4);
    return string();
  }
  // A value item of any simple type, dropped (the fields a class ignores).
  void skipValue() {
    switch (word()) {
      case 0: break;
      case -1: {
        const std::int32_t n = word();
        if (n < 0 || end - at < n) return void(ok = false);
        at += n;
        break;
      }
      case 2:
      case 8: at += 1; break;
      case 3: at += 8; break;
      case 4:
      case 16: string(); break;
      case 5:
      case 6:
      case 7: at += 4; break;
      default: ok = false; break;
    }
    ok = ok && at <= end;
  }
  // Fields up to the end item of the given level.
  void skipTo(std::int32_t level) {
    for (std::int32_t tag = word(); ok && tag != level; tag = word()) skipValue();
    expect(-1);
  }
  void color(std::uint16_t *rgb) {
    expect(-2);
    for (std::int32_t tag = word(); ok && tag != -5; tag = word()) {
      unsigned char b[2] = {0, 0};
      if (tag >= 1 && tag <= 3 && raw(b, 2) == 2) rgb[tag - 1] = std::uint16_t(b[0] | b[1] << 8);
      else ok = false;
    }
    expect(-1);
  }
  void view(View &v) {
    expect(-2);
    expect(1);
    std::int32_t g[4] = {0, 0, 0, 0};
    ok = ok && raw(g, 16) == 16;
    v.x = g[0], v.y = g[1], v.width = g[2], v.height = g[3];
    for (std::int32_t tag = word(); ok && tag != -5; tag = word()) switch (tag) {
        case 2: v.border = value<std::int32_t>(5); break;
        case 3: v.shown = value<char>(2); break;
        case 9: raw(&v.borderType, 4); break;
        case 8: v.transparent = value<char>(2); break;
        case 6: color(v.back); break;
        case 7: color(v.fore), v.hasForeground = true; break;
        default: skipValue(); break;
      }
    expect(-1);
  }
  void model(Vek &v) {
    expect(-2);
    v.hasModel = true;
    for (std::int32_t tag = word(); ok && tag != -3; tag = word()) switch (tag) {
        case 2: expect(0), skipTo(-4); break;
        case 3: {
          expect(-1);
          const std::int32_t count = word();
          if (count < 0 || count > end - at) return void(ok = false);
          for (std::int32_t i = 0; ok && i < count; ++i) expect(1), v.slotBreaks.push_back(text());
          break;
        }
        default: skipValue(); break;
      }
    expect(-1);
  }
  // One record after its version string.
  void record(Vek &v) {
    v.className = string();
    for (std::int32_t tag = word(); ok && tag != -1; tag = word()) switch (tag) {
        case 1: {
          std::int32_t i[3] = {-1, -1, -1};
          ok = ok && raw(i, 12) == 12;
          v.parent = i[0], v.icon = i[1], v.sharedModel = i[2];
          break;
        }
        case 2: v.depth = value<std::int32_t>(5); break;
        case 3: v.iconified = value<char>(2); break;
        case 4: v.ownName = text(); break;
        case 5: v.id = value<std::uint32_t>(7); break;
        case 17: v.serial = value<std::uint32_t>(7); break;
        case 18: v.stamp = value<std::uint32_t>(7); break;
        case 19: v.horizon = value<std::int32_t>(5); break;
        case 6: v.slotName = text(); break;
        case 7: raw(&v.linkLevel, 2); break;
        case 8: view(v.view); break;
        case 9: raw(&v.protection, 4); break;
        case 20: v.loadPath = text(); break;
        case 21: raw(&v.flags, 1); break;
        case 22: v.relation = value<std::int32_t>(5); break;
        case 23: v.memo = text(); break;
        case 24: v.paste = value<char>(2); break;
        case 25: v.output = value<std::int32_t>(5); break;
        case 26:
        case 27:
        case 28: v.autoconnect[tag - 26] = text(); break;
        case 29: v.protectAutoconnect = value<char>(2); break;
        case 15: model(v); break;
        case 14: expect(-2), skipTo(-2); break;
        default: skipValue(); break;
      }
    expect(-1);
  }
};

// The file's records; empty when the bytes are not such a file.
std::vector<Vek> parse(const std::vector<char> &bytes) {
  Reader r{reinterpret_cast<const unsigned char *>(bytes.data()),
           reinterpret_cast<const unsigned char *>(bytes.data()) + bytes.size()};
  std::vector<Vek> veks;
  if (r.string() != "V41 L10S") return veks;
  const std::uint32_t count = std::uint32_t(r.word());
  if (!r.ok || count > bytes.size()) return veks;
  veks.resize(count);
  for (Vek &v : veks) {
    r.string();
    r.record(v);
    if (!r.ok) return {};
  }
  return veks;
}
}  // namespace plain

// One composition per size, made on first use and kept.
struct Composition {
  ZoSimpleVek *root = nullptr;
  std::string file;
  std::vector<char> bytes;
};
std::map<int, Composition> &made() {
  static std::map<int, Composition> all;
  return all;
}
Composition &composition(int n) {
  Composition &c = made()[n];
  if (c.root) return c;
  c.root = saveload::composition(n);
  c.file = inDir("veks" + std::to_string(n) + ".vek");
  std::string name = pf::toSystemPath(c.file);
  if (!c.root->save(name.data(), 1, ZO_NATIVE_WRITE)) std::abort();
  c.bytes = saveload::fileBytes(c.file);
  // The plain reader must find every record the save wrote, or its figure
  // would be of some other work.
  const std::vector<plain::Vek> veks = plain::parse(c.bytes);
  if (veks.size() != std::size_t(n) || veks[0].className != "ZoSimpleVek" || veks[1].ownName != "Child 0" ||
      veks[1].parent != 0 || veks[2].parent != 1 || veks[2].view.width != 15)
    std::abort();
  std::printf("composition of %d veks: %zu bytes\n", n, c.bytes.size());
  return c;
}

// The compositions made so far, which the freeing after a load keeps.
std::vector<ZoSimpleVek *> roots() {
  std::vector<ZoSimpleVek *> all;
  for (auto &[n, c] : made())
    if (c.root) all.push_back(c.root);
  return all;
}

void BM_VekFileSave(benchmark::State &state) {
  Composition &c = composition(int(state.range(0)));
  std::string name = pf::toSystemPath(c.file);
  for (auto _ : state)
    if (!c.root->save(name.data(), 1, ZO_NATIVE_WRITE)) std::abort();
}

// The same bytes as the save's file with plain fwrite, over its last copy.
void plainWrite(const Composition &c) { saveload::writeBytes(c.file + ".bin", c.bytes); }

// The same bytes as durably as the save writes them: a temporary beside its
// own file, written, synced and renamed over it.
void syncedWrite(const Composition &c) {
  const std::string plainFile = c.file + ".synced", temporary = c.file + ".synced.tmp";
  std::FILE *f = std::fopen(temporary.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
  if (std::fflush(f) != 0 || ::fdatasync(fileno(f)) != 0 || std::fclose(f) != 0 ||
      std::rename(temporary.c_str(), plainFile.c_str()) != 0)
    std::abort();
}

// Wall-clock milliseconds of the calls of one size, each kind in turn.
struct SaveTimes {
  std::vector<double> save, fwrite, synced;
};
std::map<int, SaveTimes> &saveTimes() {
  static std::map<int, SaveTimes> all;
  return all;
}

template <class F>
double wallMs(F &&f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The save, fwrite and the synced write, one call of each in turn.
void BM_VekFileSaveTurns(benchmark::State &state) {
  Composition &c = composition(int(state.range(0)));
  std::string name = pf::toSystemPath(c.file);
  SaveTimes &t = saveTimes()[int(state.range(0))];
  t = {};
  for (auto _ : state) {
    t.save.push_back(wallMs([&] {
      if (!c.root->save(name.data(), 1, ZO_NATIVE_WRITE)) std::abort();
    }));
    t.fwrite.push_back(wallMs([&] { plainWrite(c); }));
    t.synced.push_back(wallMs([&] { syncedWrite(c); }));
  }
}

// Heap allocations per vek of the timed loads, by vek count.
std::map<int, double> &allocationsPerVek() {
  static std::map<int, double> all;
  return all;
}

// One load of the file onto the desk top; false when it failed.
bool loadOnce(const std::string &file) {
  NxPath path(pf::toSystemPath(file).c_str());
  if (check_save_file_mode(&path, 0) != 1) return false;
  ZoSave in(&path, ZO_NATIVE_READ);
  if (!in.Open()) return false;
  ZoSimpleVek *root = load(static_cast<NxStorage *>(&in), 1);
  return root && in.Close();
}

void BM_VekFileLoad(benchmark::State &state) {
  const int n = int(state.range(0));
  Composition &c = composition(n);
  const std::vector<ZoSimpleVek *> keep = roots();
  // The first load of this size is the cold one; the timed loads come after.
  if (!loadOnce(c.file)) std::abort();
  saveload::freeDesk(keep);
  malloccount::allocations = 0;
  for (auto _ : state) {
    malloccount::counting = true;
    if (!loadOnce(c.file)) std::abort();
    malloccount::counting = false;
    state.PauseTiming();
    saveload::freeDesk(keep);
    state.ResumeTiming();
  }
  const double perVek = double(malloccount::allocations) / double(state.iterations()) / n;
  state.counters["allocs/vek"] = perVek;
  allocationsPerVek()[n] = perVek;
}

// The first load of a process: this program started again with
// "--first-load <file>", which starts the desktop, loads the file once and
// prints the load's wall-clock seconds. Start-up is not in the figure.
std::string &self() {
  static std::string path;
  return path;
}

int firstLoadChild(const char *file) {
  saveload::openDesk();
  const auto start = std::chrono::steady_clock::now();
  const bool ok = loadOnce(file);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ok) return 1;
  std::printf("first-load %.9f\n", seconds);
  std::fflush(stdout);
  // The process ends here: what the load made goes with it.
  std::_Exit(0);
}

double firstLoadSeconds(const std::string &file) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(self().c_str(), self().c_str(), "--first-load", file.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t got; (got = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(got));
  close(out[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const std::size_t at = text.rfind("first-load ");
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + 11);
}

void BM_VekFileFirstLoad(benchmark::State &state) {
  Composition &c = composition(int(state.range(0)));
  for (auto _ : state) {
    const double seconds = firstLoadSeconds(c.file);
    if (seconds < 0) {
      state.SkipWithError("the load in its own process failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

// The file read whole and its records walked into plain structs.
void BM_VekFilePlainLoad(benchmark::State &state) {
  Composition &c = composition(int(state.range(0)));
  const std::string plainFile = c.file + ".bin";
  saveload::writeBytes(plainFile, c.bytes);
  std::vector<char> in(c.bytes.size());
  for (auto _ : state) {
    if (saveload::readBytes(plainFile, in) != in.size()) std::abort();
    std::vector<plain::Vek> veks = plain::parse(in);
    if (veks.size() != std::size_t(state.range(0))) std::abort();
    benchmark::DoNotOptimize(veks.data());
  }
}

void BM_VekFileFread(benchmark::State &state) {
  Composition &c = composition(int(state.range(0)));
  const std::string plainFile = c.file + ".bin";
  saveload::writeBytes(plainFile, c.bytes);
  std::vector<char> in(c.bytes.size());
  for (auto _ : state) benchmark::DoNotOptimize(saveload::readBytes(plainFile, in));
}

BENCHMARK(BM_DictionarySave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryFwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryFread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VekFileSave)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VekFileSaveTurns)->Arg(1000)->Arg(10000)->Iterations(61)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VekFileFirstLoad)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VekFileLoad)->Arg(1000)->Arg(10000)->Arg(100000)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VekFilePlainLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VekFileFread)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--first-load") == 0) return firstLoadChild(argv[2]);
  self() = "/proc/self/exe";
  if (char *resolved = realpath("/proc/self/exe", nullptr)) {
    self() = resolved;
    std::free(resolved);
  }
  saveload::openDesk();
  QTemporaryDir temporary;
  dir = &temporary;
  dictName = inDir("dictionary.vek");
  plainName = inDir("dictionary.bin");
  ZoDictionary *d = dictionary();
  saveDictionary(d);
  delete d;
  dictBytes = saveload::fileBytes(dictName);
  // The plain read has its file whether or not the plain write runs first.
  saveload::writeBytes(plainName, dictBytes);
  std::printf("dictionary: %d entries, %zu bytes\n", kEntries, dictBytes.size());
  const int result = runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.ratio("dictionary save / fwrite", "BM_DictionarySave", "BM_DictionaryFwrite");
    r.ratio("dictionary load / fread", "BM_DictionaryLoad", "BM_DictionaryFread");
    for (int n : {1000, 10000}) {
      const SaveTimes &t = saveTimes()[n];
      const double save = median(t.save), fwrite = median(t.fwrite), synced = median(t.synced);
      if (save <= 0 || fwrite <= 0 || synced <= 0) {
        std::printf("vek file of %d veks, save: missing (BM_VekFileSaveTurns/%d did not run)\n", n, n);
        continue;
      }
      std::printf("%-48s %12.3f ms / %12.3f ms = %8.3gx\n",
                  ("vek file of " + std::to_string(n) + " veks, save / fwrite, medians").c_str(), save, fwrite,
                  save / fwrite);
      std::printf("%-48s %12.3f ms / %12.3f ms = %8.3gx\n",
                  ("vek file of " + std::to_string(n) + " veks, save / synced fwrite, medians").c_str(), save,
                  synced, save / synced);
    }
    for (const char *n : {"1000", "10000", "100000"}) {
      r.ratio(std::string("vek file of ") + n + " veks, first load / plain parse",
              std::string("BM_VekFileFirstLoad/") + n + "/iterations:5/manual_time",
              std::string("BM_VekFilePlainLoad/") + n);
      r.ratio(std::string("vek file of ") + n + " veks, warm load / plain parse",
              std::string("BM_VekFileLoad/") + n + "/min_time:2.000", std::string("BM_VekFilePlainLoad/") + n);
      r.ratio(std::string("vek file of ") + n + " veks, warm load / fread",
              std::string("BM_VekFileLoad/") + n + "/min_time:2.000", std::string("BM_VekFileFread/") + n);
    }
    for (const auto &[n, perVek] : allocationsPerVek())
      std::printf("%-48s %10.2f\n", ("heap allocations per vek loaded, " + std::to_string(n) + " veks").c_str(),
                  perVek);
    r.growth("vek file save", "BM_VekFileSave/1000", 1000, "BM_VekFileSave/10000", 10000, "vek");
    r.growth("vek file warm load", "BM_VekFileLoad/1000/min_time:2.000", 1000, "BM_VekFileLoad/10000/min_time:2.000",
             10000, "vek");
    r.growth("vek file warm load", "BM_VekFileLoad/10000/min_time:2.000", 10000,
             "BM_VekFileLoad/100000/min_time:2.000", 100000, "vek");
    r.growth("vek file first load", "BM_VekFileFirstLoad/1000/iterations:5/manual_time", 1000,
             "BM_VekFileFirstLoad/100000/iterations:5/manual_time", 100000, "vek");
    r.growth("plain parse", "BM_VekFilePlainLoad/1000", 1000, "BM_VekFilePlainLoad/100000", 100000, "vek");
  });
  for (auto &[n, c] : made())
    if (c.root) c.root->destroy();
  saveload::closeDesk();
  return result;
}
