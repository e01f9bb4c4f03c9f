#include "script/procedure/Tolvroutrun.h"

#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "script/procedure/Procedure.h"
#include "wrapper/NxLibrary.h"
#include "wrapper/NxPath.h"

#include <memory>
#include <string>

namespace ZO_SCRIPT_NS {

namespace {

// Tells a host's vek library of a slot change: the library is loaded for the
// notification and freed after it. Each run carries its own write-back, so a
// nested run of the other set cannot redirect the outer run's changes.
class WriteBack : public ZoSlotNotifier {
 public:
  explicit WriteBack(const char *library) : library_(library) {}
  void slotChanged(void *owner, int slot) override {
    ZoEnvironment *env = GetCommon() ? GetCommon()->GetEnv() : nullptr;
    const char *home = env ? env->GetZODIR() : nullptr;
    if (!home) return;
    const std::string path = std::string(home) + "system\\veklib\\" + library_;
    NxPath p(path.c_str());
    NxLibrary lib(&p);
    using SetSlotFn = void (*)(void *, int);
    if (auto fn = reinterpret_cast<SetSlotFn>(lib.GetFunctionAddress("SetSlot"))) fn(owner, slot);
  }

 private:
  const char *library_;
};

struct Node {
  void *key;
  std::unique_ptr<Procedure> instance;
  Node *next;
};

class Registry {
 public:
  explicit Registry(const char *library) : writeBack_(library) {}
  void add(void *key) {
    auto *n = new Node{key, std::make_unique<Procedure>(), head_};
    n->instance->setNotifier(&writeBack_);
    head_ = n;
    current_ = n;
  }
  void remove(void *key) {
    for (Node **p = &head_; *p; p = &(*p)->next)
      if ((*p)->key == key) {
        Node *gone = *p;
        *p = gone->next;
        if (current_ == gone) current_ = nullptr;
        delete gone;
        return;
      }
  }
  Procedure *find(void *key) {
    if (current_ && current_->key == key) return current_->instance.get();
    for (Node *n = head_; n; n = n->next)
      if (n->key == key) {
        current_ = n;
        return n->instance.get();
      }
    return nullptr;
  }

 private:
  Node *head_ = nullptr;
  Node *current_ = nullptr;
  WriteBack writeBack_;
};

Registry &mainSet() {
  static Registry r("TOLVGRID.DLL");
  return r;
}
Registry &screenSet() {
  static Registry r("TOLVFLUX.DLL");
  return r;
}

char regBltin(Registry &r, const char *name, void *fn, int result, std::initializer_list<int> types, void *key) {
  Procedure *p = r.find(key);
  if (!p) return 0;
  int t[6] = {100, 100, 100, 100, 100, 100};
  int i = 0;
  for (int v : types) t[i++] = v;
  return p->_regBltin(name, fn, result, t[0], t[1], t[2], t[3], t[4], t[5]);
}

}  // namespace

}  // namespace ZO_SCRIPT_NS

using namespace zoproc;

#define ZO_WRAPPER_SET(PREFIX, SET)                                                                                  \
  void PREFIX##NewProcedure(void *key) { SET().add(key); }                                                         \
  void PREFIX##DeleteProcedure(void *key) { SET().remove(key); }                                                   \
  int PREFIX##ProcWrapper_init(void *key) {                                                                        \
    Procedure *p = SET().find(key);                                                                                \
    return p ? p->_init() : 0;                                                                                     \
  }                                                                                                                \
  char PREFIX##ProcWrapper_slotInstall(const char *name, int kind, void *value, void *owner, int slot, void *key) { \
    Procedure *p = SET().find(key);                                                                                \
    return p ? p->_slotInstall(name, kind, value, owner, slot) : 0;                                                \
  }                                                                                                                \
  char PREFIX##ProcWrapper_regBltin5(const char *name, void *f, int r, int t1, int end, void *key) {               \
    return regBltin(SET(), name, f, r, {t1, end}, key);                                                            \
  }                                                                                                                \
  char PREFIX##ProcWrapper_regBltin6(const char *name, void *f, int r, int t1, int t2, int end, void *key) {       \
    return regBltin(SET(), name, f, r, {t1, t2, end}, key);                                                        \
  }                                                                                                                \
  char PREFIX##ProcWrapper_regBltin7(const char *name, void *f, int r, int t1, int t2, int t3, int end, void *key) { \
    return regBltin(SET(), name, f, r, {t1, t2, t3, end}, key);                                                    \
  }                                                                                                                \
  char PREFIX##ProcWrapper_regBltin9(const char *name, void *f, int r, int t1, int t2, int t3, int t4, int t5,     \
                                     int end, void *key) {                                                         \
    return regBltin(SET(), name, f, r, {t1, t2, t3, t4, t5, end}, key);                                            \
  }                                                                                                                \
  int PREFIX##ProcWrapper_parse(const char *text, char **errors, void *owner, void *key) {                         \
    Procedure *p = SET().find(key);                                                                                \
    return p ? p->_parse(text, errors, owner) : -1;                                                                \
  }                                                                                                                \
  char PREFIX##ProcWrapper_isDefSlot(void *key) {                                                                  \
    Procedure *p = SET().find(key);                                                                                \
    return p ? p->is_defSlot() : 0;                                                                                \
  }                                                                                                                \
  ZoProcDatum *PREFIX##ProcWrapper_run(const char *name, int argc, ZoProcDatum *args, void *key) {                 \
    Procedure *p = SET().find(key);                                                                                \
    return p ? p->_run(name, argc, args) : nullptr;                                                                \
  }                                                                                                                \
  ZoProcSymtab *PREFIX##ProcWrapper_get_new_sym(void *key) {                                                       \
    Procedure *p = SET().find(key);                                                                                \
    return p ? p->symbols() : nullptr;                                                                             \
  }                                                                                                                \
  void PREFIX##ProcWrapper_GetDllConstants(int *function, int *procedure) {                                        \
    if (function) *function = TK_FUNCTION;                                                                         \
    if (procedure) *procedure = TK_PROCEDURE;                                                                      \
  }

extern "C" {
ZO_WRAPPER_SET(, mainSet)
ZO_WRAPPER_SET(ScreenTrans, screenSet)
}
