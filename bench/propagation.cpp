// One value through connected veks: a set at the leaf of a chain, and an
// update_slot at the root of a tree with fan-out 10, each against the same
// flow written as direct calls over the same structure and as a graph of Qt
// signals and slots, measured in the same run and printed as ratios.
#include "kernel/Zokheart.h"

#include <QObject>
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" {
// The desktop library's tools facade is not loaded here.
void TOOLSChangedSlotlist(ZoSimpleModel *) {}
void TOOLSChangedSlotValue(ZoSimpleModel *, int) {}
void TOOLSChangedConnect(ZoSimpleVek *) {}
}
void ChangeVekProperty() {}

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

struct Link : ZoSimpleVek {
  static void paste(ZoSimpleVek *child, ZoSimpleVek *parent) {
    child->*(&Link::parent) = parent;
    (parent->*(&Link::children))->append(child);
  }
};

struct KernelGraph {
  std::vector<std::unique_ptr<ZoSimpleVek>> veks;
  std::vector<std::unique_ptr<NumberModel>> models;
  ZoSimpleVek *add(ZoSimpleVek *parent) {
    models.push_back(std::make_unique<NumberModel>());
    veks.push_back(std::make_unique<ZoSimpleVek>());
    ZoSimpleVek *v = veks.back().get();
    v->set_model(models.back().get());
    if (parent) {
      Link::paste(v, parent);
      v->connect(parent, N("number"));
    }
    return v;
  }
  ~KernelGraph() {
    while (!veks.empty()) veks.pop_back();  // leaves first
  }
};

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

void BM_Chain_Kernel(benchmark::State &state) {
  KernelGraph g;
  ZoSimpleVek *leaf = chain<KernelGraph, ZoSimpleVek>(g, int(state.range(0)));
  double v = 0;
  for (auto _ : state) {
    v += 1;
    leaf->get_model()->set_value(N("number"), &v);
  }
  if (g.models.front()->number != v) state.SkipWithError("the value did not reach the root");
}
void BM_Chain_Direct(benchmark::State &state) {
  DirectGraph g;
  Node *leaf = chain<DirectGraph, Node>(g, int(state.range(0)));
  double v = 0;
  for (auto _ : state) {
    v += 1;
    leaf->set(v);
    benchmark::DoNotOptimize(g.nodes.front()->value);
  }
}
void BM_Chain_Qt(benchmark::State &state) {
  QtGraph g;
  QtNode *leaf = chain<QtGraph, QtNode>(g, int(state.range(0)));
  double v = 0;
  for (auto _ : state) {
    v += 1;
    leaf->fromChild(v);
  }
  if (g.nodes.front()->value != v) state.SkipWithError("the value did not reach the root");
}

void BM_Tree_Kernel(benchmark::State &state) {
  KernelGraph g;
  ZoSimpleVek *root = tree<KernelGraph, ZoSimpleVek>(g, int(state.range(0)));
  auto *model = static_cast<NumberModel *>(root->get_model());
  for (auto _ : state) {
    model->number += 1;
    model->update_slot(0u);
  }
  if (g.models.back()->number != model->number) state.SkipWithError("the value did not reach the leaves");
}
void BM_Tree_Direct(benchmark::State &state) {
  DirectGraph g;
  Node *root = tree<DirectGraph, Node>(g, int(state.range(0)));
  for (auto _ : state) {
    root->value += 1;
    for (Node *c : root->children) c->pull();
    benchmark::DoNotOptimize(g.nodes.back()->value);
  }
}
void BM_Tree_Qt(benchmark::State &state) {
  QtGraph g;
  QtNode *root = tree<QtGraph, QtNode>(g, int(state.range(0)));
  for (auto _ : state) {
    root->value += 1;
    emit root->changed(root->value);
  }
  if (g.nodes.back()->value != root->value) state.SkipWithError("the value did not reach the leaves");
}

BENCHMARK(BM_Chain_Kernel)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Chain_Direct)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Chain_Qt)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Tree_Kernel)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Tree_Direct)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Tree_Qt)->Arg(1000)->Arg(10000);

// Keeps each run's time, to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

struct Args {
  int argc;
  char **argv;
  int result = 0;
};

void *run(void *p) {
  auto *a = static_cast<Args *>(p);
  benchmark::Initialize(&a->argc, a->argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (const char *shape : {"Chain", "Tree"})
    for (const char *n : {"1000", "10000"}) {
      const std::string base = std::string("BM_") + shape + "_";
      const double k = reporter.ns[base + "Kernel/" + n], d = reporter.ns[base + "Direct/" + n],
                   q = reporter.ns[base + "Qt/" + n];
      if (k > 0 && d > 0 && q > 0)
        std::printf("%-5s %5s veks: kernel/direct %.2fx, kernel/Qt %.2fx, ns per vek %.1f\n", shape, n, k / d, k / q,
                    k / std::stod(n));
    }
  benchmark::Shutdown();
  return nullptr;
}

}  // namespace

// The chain recurses once per vek: the benchmarks run on a thread with room
// for 10,000 levels.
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
