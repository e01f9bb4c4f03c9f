#pragma once
// What the interpreter libraries' C interfaces share, included by each in its
// engine variant: two registries of interpreters by the hosts' keys (the main
// set and the screen-transition set), the write-back of slot changes to the
// host's vek library, and the C functions every such library exports.
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "script/engine/ZoInterpreter.h"
#include "wrapper/NxLibrary.h"
#include "wrapper/NxPath.h"

#include <initializer_list>
#include <memory>
#include <new>
#include <string>

namespace ZO_SCRIPT_NS::wrapper {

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
inline int &nextNumber() {
  static int next = 1;
  return next;
}

template <class Language>
struct Node {
  void *key;
  std::unique_ptr<Language> instance;
  int number;
  Node *next;
};

template <class Language>
class Registry {
 public:
  explicit Registry(const char *library) : writeBack_(library) {}
  // A creation that fails registers nothing, so the key stays unknown and
  // every later call with it is refused.
  void add(void *key) {
    std::unique_ptr<Language> instance;
    try {
      instance = std::make_unique<Language>();
    } catch (const std::bad_alloc &) {
      return;
    }
    auto *n = new (std::nothrow) Node<Language>{key, std::move(instance), nextNumber(), head_};
    if (!n) return;
    ++nextNumber();
    n->instance->setNotifier(&writeBack_);
    head_ = n;
    current_ = n;
    ++count_;
  }
  // A deleted interpreter is unlinked, so its key reaches nothing later.
  void remove(void *key) {
    for (Node<Language> **p = &head_; *p; p = &(*p)->next)
      if ((*p)->key == key) {
        Node<Language> *gone = *p;
        *p = gone->next;
        if (current_ == gone) current_ = nullptr;
        delete gone;
        --count_;
        return;
      }
  }
  Node<Language> *find(void *key) {
    if (current_ && current_->key == key) return current_;
    for (Node<Language> *n = head_; n; n = n->next)
      if (n->key == key) return current_ = n;
    current_ = nullptr;
    return nullptr;
  }
  int count() const { return count_; }

 private:
  Node<Language> *head_ = nullptr;
  Node<Language> *current_ = nullptr;
  int count_ = 0;
  WriteBack writeBack_;
};

// A builtin from the fixed-arity entry points: the types up to the end mark,
// padded with end marks.
template <class Language>
char regBltin(Registry<Language> &r, const char *name, void *fn, int result, std::initializer_list<int> types,
              void *key) {
  Node<Language> *n = r.find(key);
  if (!n) return 0;
  int t[6] = {100, 100, 100, 100, 100, 100};
  int i = 0;
  for (int v : types) t[i++] = v;
  return n->instance->_regBltin(name, fn, result, t[0], t[1], t[2], t[3], t[4], t[5]);
}

}  // namespace ZO_SCRIPT_NS::wrapper

// The C functions of one set, SET() its registry: NEW and DELETE name the
// creation and deletion, WRAP the prefix of the others; PARSE(n, text,
// errors, owner) and RUN(n, name, argc, args) are the language's compile and
// run on a registry node.
#define ZO_SCRIPT_WRAPPER_SET(PREFIX, NEW, DELETE, WRAP, SET, DATUM, SYMTAB, PARSE, RUN)                            \
  void PREFIX##NEW(void *key) { SET().add(key); }                                                                  \
  void PREFIX##DELETE(void *key) { SET().remove(key); }                                                            \
  int PREFIX##WRAP##_init(void *key) {                                                                             \
    auto *n = SET().find(key);                                                                                     \
    return n ? n->instance->_init() : 0;                                                                           \
  }                                                                                                                \
  char PREFIX##WRAP##_slotInstall(const char *name, int kind, void *value, void *owner, int slot, void *key) {     \
    auto *n = SET().find(key);                                                                                     \
    return n ? n->instance->_slotInstall(name, kind, value, owner, slot) : 0;                                      \
  }                                                                                                                \
  char PREFIX##WRAP##_regBltin5(const char *name, void *f, int r, int t1, int end, void *key) {                    \
    return ZO_SCRIPT_NS::wrapper::regBltin(SET(), name, f, r, {t1, end}, key);                                     \
  }                                                                                                                \
  char PREFIX##WRAP##_regBltin6(const char *name, void *f, int r, int t1, int t2, int end, void *key) {            \
    return ZO_SCRIPT_NS::wrapper::regBltin(SET(), name, f, r, {t1, t2, end}, key);                                 \
  }                                                                                                                \
  char PREFIX##WRAP##_regBltin7(const char *name, void *f, int r, int t1, int t2, int t3, int end, void *key) {    \
    return ZO_SCRIPT_NS::wrapper::regBltin(SET(), name, f, r, {t1, t2, t3, end}, key);                             \
  }                                                                                                                \
  char PREFIX##WRAP##_regBltin9(const char *name, void *f, int r, int t1, int t2, int t3, int t4, int t5, int end, \
                                void *key) {                                                                       \
    return ZO_SCRIPT_NS::wrapper::regBltin(SET(), name, f, r, {t1, t2, t3, t4, t5, end}, key);                     \
  }                                                                                                                \
  int PREFIX##WRAP##_parse(const char *text, char **errors, void *owner, void *key) {                              \
    auto *n = SET().find(key);                                                                                     \
    return n ? PARSE(n, text, errors, owner) : -1;                                                                 \
  }                                                                                                                \
  char PREFIX##WRAP##_isDefSlot(void *key) {                                                                       \
    auto *n = SET().find(key);                                                                                     \
    return n ? n->instance->is_defSlot() : 0;                                                                      \
  }                                                                                                                \
  DATUM *PREFIX##WRAP##_run(const char *name, int argc, DATUM *args, void *key) {                                  \
    auto *n = SET().find(key);                                                                                     \
    return n ? RUN(n, name, argc, args) : nullptr;                                                                 \
  }                                                                                                                \
  SYMTAB *PREFIX##WRAP##_get_new_sym(void *key) {                                                                  \
    auto *n = SET().find(key);                                                                                     \
    return n ? n->instance->symbols() : nullptr;                                                                   \
  }
