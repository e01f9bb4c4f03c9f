// The library's C interface: two registries of interpreters by the hosts'
// keys, and the write-back of slot changes to the host's vek library.
#include "script/basic/Tolvbasrun.h"

#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "script/basic/ZoBasicLexer.h"
#include "wrapper/NxLibrary.h"
#include "wrapper/NxPath.h"

#include <initializer_list>
#include <memory>
#include <new>
#include <string>

namespace ZO_SCRIPT_NS {

namespace {

// Tells a host's vek library of a slot change: the library is loaded for the
// notification and freed after it. Each set has its own write-back, so a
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

// Every interpreter gets a number of its own, never reused while the
// process lives, so the object names of two live interpreters never meet.
int nextInstance = 1;

struct Node {
  void *key;
  std::unique_ptr<BasicLanguage> instance;
  int number;
  Node *next;
};

class Registry {
 public:
  explicit Registry(const char *library) : writeBack_(library) {}
  // A creation that fails registers nothing, so the key stays unknown and
  // every later call with it is refused.
  void add(void *key) {
    std::unique_ptr<BasicLanguage> instance;
    try {
      instance = std::make_unique<BasicLanguage>();
    } catch (const std::bad_alloc &) {
      return;
    }
    auto *n = new (std::nothrow) Node{key, std::move(instance), nextInstance, head_};
    if (!n) return;
    ++nextInstance;
    n->instance->setNotifier(&writeBack_);
    head_ = n;
    current_ = n;
    ++count_;
  }
  // A deleted interpreter is unlinked, so its key reaches nothing later.
  void remove(void *key) {
    for (Node **p = &head_; *p; p = &(*p)->next)
      if ((*p)->key == key) {
        Node *gone = *p;
        *p = gone->next;
        if (current_ == gone) current_ = nullptr;
        delete gone;
        --count_;
        return;
      }
  }
  Node *find(void *key) {
    if (current_ && current_->key == key) return current_;
    for (Node *n = head_; n; n = n->next)
      if (n->key == key) return current_ = n;
    current_ = nullptr;
    return nullptr;
  }
  int count() const { return count_; }

 private:
  Node *head_ = nullptr;
  Node *current_ = nullptr;
  int count_ = 0;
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
  Node *n = r.find(key);
  if (!n) return 0;
  int t[6] = {100, 100, 100, 100, 100, 100};
  int i = 0;
  for (int v : types) t[i++] = v;
  return n->instance->_regBltin(name, fn, result, t[0], t[1], t[2], t[3], t[4], t[5]);
}

// Ends automation when the set's last interpreter is the last of the library.
void oleAutoTerm(Registry &own, Registry &other) {
  if (own.count() == 1 && other.count() == 0) closeBasicOleDriver();
}

}  // namespace

}  // namespace ZO_SCRIPT_NS

using namespace zobasic;

#define ZO_WRAPPER_SET(PREFIX, SET, OTHER)                                                                          \
  void PREFIX##NewBasicLanguage(void *key) { SET().add(key); }                                                     \
  void PREFIX##DeleteBasicLanguage(void *key) { SET().remove(key); }                                               \
  int PREFIX##BaslWrapper_init(void *key) {                                                                        \
    Node *n = SET().find(key);                                                                                     \
    return n ? n->instance->_init() : 0;                                                                           \
  }                                                                                                                \
  char PREFIX##BaslWrapper_slotInstall(const char *name, int kind, void *value, void *owner, int slot, void *key) { \
    Node *n = SET().find(key);                                                                                     \
    return n ? n->instance->_slotInstall(name, kind, value, owner, slot) : 0;                                      \
  }                                                                                                                \
  char PREFIX##BaslWrapper_regBltin5(const char *name, void *f, int r, int t1, int end, void *key) {               \
    return regBltin(SET(), name, f, r, {t1, end}, key);                                                            \
  }                                                                                                                \
  char PREFIX##BaslWrapper_regBltin6(const char *name, void *f, int r, int t1, int t2, int end, void *key) {       \
    return regBltin(SET(), name, f, r, {t1, t2, end}, key);                                                        \
  }                                                                                                                \
  char PREFIX##BaslWrapper_regBltin7(const char *name, void *f, int r, int t1, int t2, int t3, int end, void *key) { \
    return regBltin(SET(), name, f, r, {t1, t2, t3, end}, key);                                                    \
  }                                                                                                                \
  char PREFIX##BaslWrapper_regBltin9(const char *name, void *f, int r, int t1, int t2, int t3, int t4, int t5,     \
                                     int end, void *key) {                                                         \
    return regBltin(SET(), name, f, r, {t1, t2, t3, t4, t5, end}, key);                                            \
  }                                                                                                                \
  int PREFIX##BaslWrapper_parse(const char *text, char **errors, void *owner, void *key) {                         \
    Node *n = SET().find(key);                                                                                     \
    return n ? n->instance->_parse(text, errors, owner, n->number) : -1;                                           \
  }                                                                                                                \
  char PREFIX##BaslWrapper_isDefSlot(void *key) {                                                                  \
    Node *n = SET().find(key);                                                                                     \
    return n ? n->instance->is_defSlot() : 0;                                                                      \
  }                                                                                                                \
  ZoBasicDatum *PREFIX##BaslWrapper_run(const char *name, int argc, ZoBasicDatum *args, void *key) {               \
    Node *n = SET().find(key);                                                                                     \
    return n ? n->instance->_run(n->number, name, argc, args) : nullptr;                                           \
  }                                                                                                                \
  ZoBasicSymtab *PREFIX##BaslWrapper_get_new_sym(void *key) {                                                      \
    Node *n = SET().find(key);                                                                                     \
    return n ? n->instance->symbols() : nullptr;                                                                   \
  }                                                                                                                \
  int *PREFIX##BaslWrapper_GetDllConstants(int *function, int *sub) {                                              \
    if (function) *function = TK_FUNCTION;                                                                         \
    if (sub) *sub = TK_PROCEDURE;                                                                                  \
    return function;                                                                                               \
  }                                                                                                                \
  void PREFIX##BaslWrapper_OleAutoTerm(void) { oleAutoTerm(SET(), OTHER()); }

extern "C" {
ZO_WRAPPER_SET(, mainSet, screenSet)
ZO_WRAPPER_SET(ScreenTrans, screenSet, mainSet)
}
