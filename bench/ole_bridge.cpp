// A property read through the OLE bridge from a BASIC program, on an
// in-process object, against a call of a BASIC builtin of the same arity
// (one argument), in the same run: each loop step of one reads t.Item(i),
// of the other Abs(i). The object statement is parsed and executed at run
// time, trace included, as the bridge does it in the product.
#include "bench/ratios.h"
#include "platform/automation/classes.h"
#include "platform/automation/variant.h"
#include "script/basic/Tolvbasrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace pf;

namespace {

constexpr CLSID kCounter{0x5B3A0001, 0x11D2, 0x4E5F, {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}};

// A dispatch object whose Item(i) is i + 1, running in the process.
class Counter final : public IDispatch {
 public:
  HRESULT QueryInterface(REFIID riid, void **ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IDispatch ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }  // a static object
  HRESULT GetIDsOfNames(REFIID, LPOLESTR *names, UINT, LCID, DISPID *ids) override {
    *ids = std::u16string(names[0]) == u"Item" ? 0 : DISPID_UNKNOWN;
    return *ids == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *p, VARIANT *result, EXCEPINFO *, UINT *) override {
    if (id != 0 || !p || p->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    const VARIANT &a = p->rgvarg[0];
    const LONG i = a.vt == VT_I2 ? a.iVal : a.vt == VT_I4 ? a.lVal : 0;
    if (result) {
      VariantInit(result);
      result->vt = VT_I4;
      result->lVal = i + 1;
    }
    return S_OK;
  }

 private:
  ULONG refs_ = 1;
};

Counter counter;

const char *kProgram = R"(Dim t As Object
Function setup(Dim n As Number) As Number
Set t = GetObject(, "Bench.Counter")
setup = t.Item(1)
End Function

Function prop(Dim n As Number) As Number
Dim i As Number, s As Number
For i = 1 To n
s = s + t.Item(i)
Next
prop = s
End Function

Function bltin(Dim n As Number) As Number
Dim i As Number, s As Number
For i = 1 To n
s = s + Abs(i)
Next
bltin = s
End Function
)";

struct Program {
  zobasic::BasicLanguage b;
  bool ok = false;
  Program() {
    b._init();
    char *errors = nullptr;
    ok = b._parse(kProgram, &errors, nullptr, 0) >= 0;
    if (!ok) std::fprintf(stderr, "compile: %s\n", errors ? errors : "");
    delete[] errors;
    ok = ok && run("setup", 0) == 2;
    if (!ok) std::fprintf(stderr, "the counter object was not reached\n");
  }
  double run(const char *name, double n) {
    zobasic::Datum arg{};
    arg.type = zobasic::IT_NUMBER;
    arg.value = &n;
    zobasic::Datum *r = b._run(0, name, 1, &arg);
    return r ? *static_cast<double *>(r->value) : -1;
  }
};

Program *program = nullptr;

constexpr double kSteps = 2000;

void loop(benchmark::State &state, const char *name, double expected) {
  if (!program || !program->ok) return state.SkipWithError("no program");
  for (auto _ : state) {
    const double s = program->run(name, kSteps);
    if (s != expected) return state.SkipWithError("wrong result");
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSteps));
}

// Sums of i + 1 and of i over the steps.
void BM_PropertyRead_Bridge(benchmark::State &state) { loop(state, "prop", kSteps * (kSteps + 1) / 2 + kSteps); }
void BM_BuiltinCall_Abs(benchmark::State &state) { loop(state, "bltin", kSteps * (kSteps + 1) / 2); }

BENCHMARK(BM_PropertyRead_Bridge);
BENCHMARK(BM_BuiltinCall_Abs);

}  // namespace

int main(int argc, char **argv) {
  // The user's registration of the class and a trace of the benchmark's own.
  QTemporaryDir home;
  setenv("XDG_CONFIG_HOME", home.path().toUtf8().constData(), 1);
  setenv("XDG_STATE_HOME", home.path().toUtf8().constData(), 1);
  QDir().mkpath(home.path() + "/vekmosaicworks/automation");
  QFile ini(home.path() + "/vekmosaicworks/automation/classes.ini");
  if (ini.open(QIODevice::WriteOnly)) {
    ini.write(("[Bench.Counter]\nCLSID=" + guidText(kCounter) + "\nLibrary=NoBenchProvider\n").c_str());
    ini.close();
  }
  QCoreApplication app(argc, argv);
  OleInitialize(nullptr);
  DWORD registration = 0;
  RegisterActiveObject(&counter, kCounter, ACTIVEOBJECT_STRONG, &registration);
  Program p;
  program = &p;
  const int rc = runWithRatios(&argc, argv, [](const RatioReporter &r) {
    r.ratio("loop step, bridge property read / builtin call", "BM_PropertyRead_Bridge", "BM_BuiltinCall_Abs");
  });
  program = nullptr;
  RevokeActiveObject(registration, nullptr);
  OleUninitialize();
  return rc;
}
