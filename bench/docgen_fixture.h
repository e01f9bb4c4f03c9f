#pragma once
// What the document generator's benchmarks share: the running desktop they
// open the generator in, a folder for their files, and compositions of
// number veks in trees of ten on the desk top.
#include "host/host.h"
#include "tools/docgen/CDocDlg.h"
#include "tools/docgen/Zokscribe.h"
#include "kernel/Zokheart.h"
#include "wrapper/NxRectangle.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace docbench {

inline char *N(const char *s) { return const_cast<char *>(s); }

class NumberModel : public ZoSimpleModel {
 public:
  double number = 0;
  void set_number(void *v) { number = *static_cast<double *>(v); }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&NumberModel::set_number)));
  }
};

class NumberVek : public ZoSimpleVek {
 protected:
  ZoSimpleModel *default_model() override { return new NumberModel; }
};

inline zohost::Host *host = nullptr;
inline QTemporaryDir *files = nullptr;

// Trees of ten veks on the desk top, n veks in all.
struct Composition {
  std::vector<ZoSimpleVek *> roots;
  int size = 0;
  explicit Composition(int n) : size(n) {
    for (int i = 0; i < n; ++i) {
      ZoSimpleVek *v = make(i);
      if (i % 10) {
        if (!v->paste(roots.back(), 1, 1)) std::abort();
      } else {
        roots.push_back(v);
      }
    }
  }
  static ZoSimpleVek *make(int i) {
    auto *v = new NumberVek;
    NxRectangle area(i % 300, i % 200, 40, 20);
    if (!v->create(nullptr, &area, 1, NXBORDER_SOLID)) std::abort();
    v->set_own_name(N(("vek" + std::to_string(i)).c_str()));
    v->set_output(N("number"));
    v->show();
    return v;
  }
  ~Composition() {
    for (ZoSimpleVek *r : roots) r->Destroy();
    pf::processPendingMessages();
  }
};

inline std::unique_ptr<Composition> composition;
inline Composition &ofSize(int n) {
  if (!composition || composition->size != n) {
    composition.reset();
    composition = std::make_unique<Composition>(n);
  }
  return *composition;
}

// A window prepared to write `path`, its settings chosen.
using Prepare = CDocDlg *(*)(const std::string &path);

// One run through the window, untimed; true when it ended and closed.
inline bool generateOnce(Prepare prepare, const std::string &path) {
  CDocDlg *d = prepare(path);
  if (!d) return false;
  d->OnOK();
  pf::processPendingMessages();
  return DocumentorDialog() == nullptr;
}

// The window is opened outside the timing; OK, the run and its closing inside.
inline void timeGeneration(benchmark::State &state, Prepare prepare, int n, const std::string &path) {
  for (auto _ : state) {
    state.PauseTiming();
    CDocDlg *d = prepare(path);
    state.ResumeTiming();
    if (!d) state.SkipWithError("no window");
    else d->OnOK();
    if (DocumentorDialog()) state.SkipWithError("the generation failed");
  }
  state.counters["veks"] = n;
}

}  // namespace docbench
