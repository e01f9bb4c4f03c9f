// One value through connected veks: a set at the leaf of a chain, and an
// update_slot at the root of a tree with fan-out 10, each against the same
// flow written as direct calls over the same structure and as a graph of Qt
// signals and slots, measured in the same run and printed as ratios.
#include "bench/ratios.h"
#include "kernel/Zokheart.h"
#include "wrapper/NxRectangle.h"

#include <QObject>
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

char *N(const char *s) { return const_cast<char *>(s); }

// Kernel veks: each model holds one number whose setter broadcasts it.
class NumberModel : public ZoSimpleModel {
 public:
  double number = 0;
  void set_number(void *v) {
    number = *static_cast<double *>(v);
    update_slot(0u);
  }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&NumberModel::set_number)));
  }
};

// A vek made as the desk top makes one, with a model of its own or sharing
// the model of another vek.
class NumberVek : public ZoSimpleVek {
 public:
  static inline ZoSimpleModel *sharing = nullptr;

 protected:
  ZoSimpleModel *default_model() override { return sharing ? sharing : new NumberModel; }
};

// The veks are pasted onto one another and connected to their parents'
// number. Trees stay within the paste limit: a chain longer than that is a
// row of pasted chains, the bottom vek of each sharing the model of the top
// of the next, so the value climbs through every vek as up one long chain.
struct KernelGraph {
  std::vector<ZoSimpleVek *> veks;
  ~KernelGraph() {
    std::set<ZoSimpleModel *> models;
    for (ZoSimpleVek *v : veks) models.insert(v->get_model());
    for (auto it = veks.rbegin(); it != veks.rend(); ++it) delete *it;  // leaves first
    for (ZoSimpleModel *m : models) delete m;
  }
  ZoSimpleVek *make(ZoSimpleVek *parent, ZoSimpleVek *share = nullptr) {
    auto *v = new NumberVek;
    NumberVek::sharing = share ? share->get_model() : nullptr;
    NxRectangle area(0, 0, 20, 20);
    const bool made = v->create(nullptr, &area, 1, NXBORDER_SOLID);
    NumberVek::sharing = nullptr;
    veks.push_back(v);
    if (!made || (parent && (!v->paste(parent, 0, 0) || !v->connect(parent, N("number"))))) {
      std::fprintf(stderr, "a vek could not be pasted and connected\n");
      std::abort();
    }
    return v;
  }
  ZoSimpleVek *add(ZoSimpleVek *parent) { return make(parent); }
  double rootNumber() const { return static_cast<NumberModel *>(veks.front()->get_model())->number; }
  double lastNumber() const { return static_cast<NumberModel *>(veks.back()->get_model())->number; }
};

// Pasted chains of this many veks, well inside the paste limit.
constexpr int kSegment = 30;

// n - 1 connections, as the direct chain's n - 1 parent links; the leaf is
// returned. A full chain goes on at the top of a fresh one, whose model the
// vek pasted last below the full one shares.
ZoSimpleVek *kernelChain(KernelGraph &g, int n) {
  ZoSimpleVek *last = g.make(nullptr);
  for (int connections = 0, depth = 1; connections < n - 1; ++connections) {
    if (depth < kSegment) {
      last = g.make(last);
      ++depth;
      continue;
    }
    ZoSimpleVek *top = g.make(nullptr);
    g.make(last, top);
    last = top;
    depth = 1;
  }
  return last;
}

// Direct calls: a node stores a value; a child pulls its parent's value when
// it differs and passes it on; a child's own change is sent to its parent.
struct Node {
  double value = 0;
  Node *parent = nullptr;
  std::vector<Node *> children;
  void pull() {
    if (value == parent->value) return;
    value = parent->value;
    for (Node *c : children) c->pull();
  }
  void set(double v) {
    value = v;
    for (Node *c : children) c->pull();
    if (parent) parent->set(v);
  }
};

struct DirectGraph {
  std::vector<std::unique_ptr<Node>> nodes;
  Node *add(Node *parent) {
    nodes.push_back(std::make_unique<Node>());
    Node *n = nodes.back().get();
    n->parent = parent;
    if (parent) parent->children.push_back(n);
    return n;
  }
};

}  // namespace

// Qt: the same flow through signals and slots.
class QtNode : public QObject {
  Q_OBJECT
 public:
  double value = 0;
 signals:
  void changed(double v);  // to the children
  void sent(double v);     // to the parent
 public slots:
  void fromParent(double v) {
    if (v == value) return;
    value = v;
    emit changed(v);
  }
  void fromChild(double v) {
    value = v;
    emit changed(v);
    emit sent(v);
  }
};

namespace {

struct QtGraph {
  std::vector<std::unique_ptr<QtNode>> nodes;
  QtNode *add(QtNode *parent) {
    nodes.push_back(std::make_unique<QtNode>());
    QtNode *n = nodes.back().get();
    if (parent) {
      QObject::connect(parent, &QtNode::changed, n, &QtNode::fromParent);
      QObject::connect(n, &QtNode::sent, parent, &QtNode::fromChild);
    }
    return n;
  }
};

// The shapes: a chain with its leaf last, and a tree of fan-out 10 in
// breadth-first order with its root first.
template <class G, class T>
T *chain(G &g, int n) {
  T *last = nullptr;
  for (int i = 0; i < n; ++i) last = g.add(last);
  return last;
}
template <class G, class T>
T *tree(G &g, int n) {
  std::vector<T *> all{g.add(nullptr)};
  for (int i = 1; i < n; ++i) all.push_back(g.add(all[(i - 1) / 10]));
  return all.front();
}

// The six flows, each built once at a size and passed a value at a time.
struct ChainKernel {
  KernelGraph g;
  ZoSimpleVek *leaf;
  double v = 0;
  explicit ChainKernel(int n) : leaf(kernelChain(g, n)) {}
  void pass() {
    v += 1;
    leaf->get_model()->set_value(N("number"), &v);
  }
  const char *fault() const { return g.rootNumber() == v ? nullptr : "the value did not reach the root"; }
};
struct ChainDirect {
  DirectGraph g;
  Node *leaf;
  double v = 0;
  explicit ChainDirect(int n) : leaf(chain<DirectGraph, Node>(g, n)) {}
  void pass() {
    v += 1;
    leaf->set(v);
    benchmark::DoNotOptimize(g.nodes.front()->value);
  }
  const char *fault() const { return nullptr; }
};
struct ChainQt {
  QtGraph g;
  QtNode *leaf;
  double v = 0;
  explicit ChainQt(int n) : leaf(chain<QtGraph, QtNode>(g, n)) {}
  void pass() {
    v += 1;
    leaf->fromChild(v);
  }
  const char *fault() const { return g.nodes.front()->value == v ? nullptr : "the value did not reach the root"; }
};
struct TreeKernel {
  KernelGraph g;
  NumberModel *model;
  explicit TreeKernel(int n) : model(static_cast<NumberModel *>(tree<KernelGraph, ZoSimpleVek>(g, n)->get_model())) {}
  void pass() {
    model->number += 1;
    model->update_slot(0u);
  }
  const char *fault() const { return g.lastNumber() == model->number ? nullptr : "the value did not reach the leaves"; }
};
struct TreeDirect {
  DirectGraph g;
  Node *root;
  explicit TreeDirect(int n) : root(tree<DirectGraph, Node>(g, n)) {}
  void pass() {
    root->value += 1;
    for (Node *c : root->children) c->pull();
    benchmark::DoNotOptimize(g.nodes.back()->value);
  }
  const char *fault() const { return nullptr; }
};
struct TreeQt {
  QtGraph g;
  QtNode *root;
  explicit TreeQt(int n) : root(tree<QtGraph, QtNode>(g, n)) {}
  void pass() {
    root->value += 1;
    emit root->changed(root->value);
  }
  const char *fault() const { return g.nodes.back()->value == root->value ? nullptr : "the value did not reach the leaves"; }
};

template <class Flow>
void measure(benchmark::State &state) {
  Flow flow(int(state.range(0)));
  for (auto _ : state) flow.pass();
  if (const char *fault = flow.fault()) state.SkipWithError(fault);
}
void BM_Chain_Kernel(benchmark::State &state) { measure<ChainKernel>(state); }
void BM_Chain_Direct(benchmark::State &state) { measure<ChainDirect>(state); }
void BM_Chain_Qt(benchmark::State &state) { measure<ChainQt>(state); }
void BM_Tree_Kernel(benchmark::State &state) { measure<TreeKernel>(state); }
void BM_Tree_Direct(benchmark::State &state) { measure<TreeDirect>(state); }
void BM_Tree_Qt(benchmark::State &state) { measure<TreeQt>(state); }

// Other work on the machine comes and goes within a run, and each benchmark
// above meets its own share of it. So the three flows of a shape also run in
// turns, a few passes each after one untimed pass that brings the flow's
// records back into the caches the others used, and the medians of their
// times are compared.
constexpr int kTurns = 101;
template <class Flow>
double timed(Flow &flow, int passes) {
  flow.pass();
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < passes; ++k) flow.pass();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / passes;
}
template <class Kernel, class Direct, class Qt>
void turns(const char *shape, int n) {
  Kernel kernel(n);
  Direct direct(n);
  Qt qt(n);
  const int passes = n < 10000 ? 10 : 1;
  std::vector<double> k, d, q;
  for (int t = 0; t < kTurns; ++t) {
    k.push_back(timed(kernel, passes));
    d.push_back(timed(direct, passes));
    q.push_back(timed(qt, passes));
  }
  for (const char *fault : {kernel.fault(), direct.fault(), qt.fault()})
    if (fault) {
      std::printf("%s of %d veks in turns: %s\n", shape, n, fault);
      return;
    }
  const double mk = median(k), md = median(d), mq = median(q);
  const std::string label = std::string(shape) + " of " + std::to_string(n) + " veks, kernel / ";
  RatioReporter::print(label + "direct, turns", mk, md);
  RatioReporter::print(label + "Qt, turns", mk, mq);
}

// Both shapes at the size of the goals and ten times that.
constexpr int kSmall = 10000, kLarge = 100000;
BENCHMARK(BM_Chain_Kernel)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Chain_Direct)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Chain_Qt)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Tree_Kernel)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Tree_Direct)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Tree_Qt)->Arg(kSmall)->Arg(kLarge);

struct Args {
  int argc;
  char **argv;
  int result = 0;
};

void *run(void *p) {
  auto *a = static_cast<Args *>(p);
  a->result = runWithRatios(&a->argc, a->argv, [](const RatioReporter &r) {
    const std::string small = std::to_string(kSmall), large = std::to_string(kLarge);
    for (const char *shape : {"Chain", "Tree"})
      for (const std::string &n : {small, large}) {
        const std::string base = std::string("BM_") + shape + "_", at = "/" + n;
        r.ratio(std::string(shape) + " of " + n + " veks, kernel / direct", base + "Kernel" + at, base + "Direct" + at);
        r.ratio(std::string(shape) + " of " + n + " veks, kernel / Qt", base + "Kernel" + at, base + "Qt" + at);
      }
    for (const char *shape : {"Chain", "Tree"})
      for (const char *who : {"Kernel", "Direct", "Qt"}) {
        const std::string base = std::string("BM_") + shape + "_" + who;
        r.growth(std::string(shape) + ", " + who, base + "/" + small, kSmall, base + "/" + large, kLarge, "vek");
      }
    // In turns, the shapes and sizes whose benchmarks were asked for.
    std::printf("\nmedians of %d turns of the three flows\n", kTurns);
    for (int n : {kSmall, kLarge}) {
      const std::string at = "/" + std::to_string(n);
      if (r.ns("BM_Chain_Kernel" + at) > 0) turns<ChainKernel, ChainDirect, ChainQt>("Chain", n);
    }
    for (int n : {kSmall, kLarge}) {
      const std::string at = "/" + std::to_string(n);
      if (r.ns("BM_Tree_Kernel" + at) > 0) turns<TreeKernel, TreeDirect, TreeQt>("Tree", n);
    }
  });
  return nullptr;
}

}  // namespace

// The direct and Qt chains recurse once per vek: the benchmarks run on a
// thread with room for 100,000 levels.
int main(int argc, char **argv) {
  Args a{argc, argv};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, std::size_t(1) << 29);
  pthread_t thread;
  if (pthread_create(&thread, &attr, run, &a) != 0) return 1;
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return a.result;
}

#include "propagation.moc"
