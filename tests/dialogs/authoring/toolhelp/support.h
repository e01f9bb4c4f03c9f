#pragma once
// Veks made in code for the tool-help tests: a model with a slot of each
// kind, veks that log their hooks and the notices their parents get, the
// tools facade's notices as the fakes recorded them, and a desk top on a
// shown window.
#include "dialogs/authoring/toolhelp/Zokguide.h"
#include "kernel/Zokheart.h"
#include "kernel/model/ZoObserver.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/services/ZoNotification.h"
#include "tests/support/desk_teardown.h"
#include "tests/support/desk_window.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zoguide {

inline char *N(const char *s) { return const_cast<char *>(s); }

// The tools facade's notices in the order they came: (name, vek or model).
struct Tools {
  static std::vector<std::pair<std::string, const void *>> &events();
  static int count(const std::string &name, const void *about) {
    int n = 0;
    for (auto &e : events()) n += e.first == name && e.second == about;
    return n;
  }
  static int count(const std::string &name) {
    int n = 0;
    for (auto &e : events()) n += e.first == name;
    return n;
  }
};

// Reaches the vek's state record.
struct VekAccess : ZoSimpleVek {
  static ZoSimpleVekImpl *state(ZoSimpleVek *v) { return v->*(&VekAccess::impl); }
};

// An object-slot value whose type check answers as the test says.
class Thing : public ZoBasicObject {
 public:
  explicit Thing(char fits) : fits_(fits) {}
  ZoBasicObject *copy() override { return new Thing(fits_); }
  const char *get_class_name() override { return "Thing"; }
  const char *get_type_name() override { return "Thing"; }

 protected:
  char type_check(ZoBasicObject *) override { return fits_; }

 private:
  char fits_;
};

class Model : public ZoSimpleModel {
 public:
  double number = 0;
  char *text = nullptr;
  std::int32_t count = 0;
  ZoBasicObject *thing = nullptr;

  ~Model() override {
    FreeString(&text);
    delete thing;
  }
  ZoSimpleModel *copy() override {
    auto *m = new Model;
    m->number = number;
    return m;
  }

  void set_number(void *v) {
    number = *static_cast<double *>(v);
    update_slot(N("number"));
  }
  void set_text(void *v) {
    SetNewString(&text, *static_cast<char **>(v));
    update_slot(N("text"));
  }
  void set_go(void *) {}
  void set_count(void *v) {
    count = *static_cast<std::int32_t *>(v);
    update_slot(N("count"));
  }
  void set_thing(void *) {}

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&Model::set_number)));
    add_slot(new ZoSlot(N("text"), ZO_STRING, &text, static_cast<ZoSlotAction>(&Model::set_text)));
    add_slot(new ZoSlot(N("go"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&Model::set_go)));
    add_slot(new ZoSlot(N("count"), ZO_INT, &count, static_cast<ZoSlotAction>(&Model::set_count)));
    add_slot(new ZoSlot(N("thing"), ZO_OBJECT, &thing, static_cast<ZoSlotAction>(&Model::set_thing)));
  }
};

// Slot indexes of the model.
enum : std::int32_t { kNumber = 0, kText = 1, kGo = 2, kCount = 3, kThing = 4 };

// One hook call or parent notice: 'b' pre hook, 'a' post hook, 'n' notice
// received as a parent (the argument is then the child).
struct Call {
  char kind;
  int code;
  const void *argument;
  std::string text;  // the argument as a slot name, for the connect hooks
  long mode;         // the desk top's current mode at the call
};

class Vek : public ZoSimpleVek {
 public:
  std::string cls = "ZoTestVek";
  std::vector<Call> calls;
  std::set<int> refused;  // pre hooks that answer false
  bool refusePaste = false;

  Model *m() const { return static_cast<Model *>(get_model()); }
  ZoSimpleVekImpl *state() { return VekAccess::state(this); }
  const char *get_class_name() override { return cls.empty() ? nullptr : cls.c_str(); }
  const char *get_vek_name() override { return "test"; }
  void output(std::int32_t index) { state()->output_index = index; }
  NxRectangle *region() const { return get_view()->GetRegion(); }
  bool called(char kind, int code) const {
    for (const Call &c : calls)
      if (c.kind == kind && c.code == code) return true;
    return false;
  }
  void operation_notification(ZoSimpleVek *child, ZOOPERATIONTYPE code) override {
    calls.push_back({'n', code, child, {}, mode()});
    ZoSimpleVek::operation_notification(child, code);
  }

 protected:
  char pre_userhooks(ZOOPERATIONTYPE code, void *argument) override {
    calls.push_back({'b', code, argument, text(code, argument), mode()});
    return refused.count(code) ? 0 : 1;
  }
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override {
    calls.push_back({'a', code, argument, text(code, argument), mode()});
    return 1;
  }
  char pastable(ZoSimpleVek *) override { return refusePaste ? 0 : 1; }
  ZoSimpleModel *default_model() override { return new Model; }
  ZoSimpleVek *basic_copy() override {
    auto *v = new Vek;
    v->cls = cls;
    return v;
  }

 private:
  static long mode() {
    auto *desk = dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
    return desk ? long(desk->CurrentMode()) : -1;
  }
  static std::string text(ZOOPERATIONTYPE code, void *argument) {
    const bool named = code == ZOOP_CONNECT || code == ZOOP_DISCONNECT;
    return named && argument ? static_cast<const char *>(argument) : "";
  }
};

class Icon : public ZoIconVek {
 public:
  explicit Icon(const char *className) : cls_(className) {}
  const char *get_class_name() override { return cls_; }

 private:
  const char *cls_;
};

// Every notice the kernel shows, caught instead of a box.
struct Notices : ZoObserver {
  int count = 0;
  void notify(ZoNotification *) override { ++count; }
};

// A desk top on a shown window, with the kernel's common object and
// catalogue; veks made on it go with it.
struct Desk {
  Notices notices;
  ZoDeskTop *desk;
  HWND window;

  Desk() {
    Tools::events().clear();
    SetCommon(new ZoCommon);
    SetErrMsg(new ZOMessage);
    Get_ErrMsg()->attach(&notices);
    desk = new ZoDeskTop(nullptr, N("desk"), 0);
    window = zotest::openDeskWindow("desk", 400, 300);
  }
  ~Desk() {
    zotest::closeDesk(desk);
    zotest::closeKernel();
    Tools::events().clear();
  }
  Desk(const Desk &) = delete;
  Desk &operator=(const Desk &) = delete;

  // A shown vek at (x, y) on the desk top or, at those desk-top coordinates,
  // on a parent; its hook log starts empty.
  Vek *vek(int x, int y, Vek *parent = nullptr, unsigned w = 40, unsigned h = 30) {
    auto *v = new Vek;
    NxRectangle area(x, y, w, h);
    EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
    v->show();
    if (parent) {
      NxRectangle *p = parent->region();
      EXPECT_TRUE(v->paste(parent, x - p->X(), y - p->Y()));
    }
    v->set_slotname(N("NOTCONNECT"));
    v->calls.clear();
    if (parent) parent->calls.clear();
    Tools::events().clear();
    return v;
  }

  // The top-level veks, from the back to the front.
  std::vector<ZoSimpleVek *> stacking() {
    std::vector<ZoSimpleVek *> veks;
    NxViewList views(*desk->GetSubViews());
    views.SetEnd();
    while (NxView *v = views.BeforeView())
      if (auto *vv = dynamic_cast<ZoVekView *>(v)) veks.push_back(vv->GetVek());
    return veks;
  }
};

inline std::vector<ZoSimpleVek *> veks(ZoVekList *list) {
  std::vector<ZoSimpleVek *> out;
  for (unsigned i = 0; list && i < list->length(); ++i) out.push_back(list->at(int(i)));
  return out;
}

// A change of the vek's number output reaches the other vek's number slot.
inline bool feeds(Vek *from, Vek *to) {
  double v = to->m()->number + 1;
  from->output(kNumber);
  from->m()->set_value(N("number"), &v);
  return to->m()->number == v;
}

}  // namespace zoguide
