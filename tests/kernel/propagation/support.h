#pragma once
// Veks made in code for the connection and propagation tests: a model with a
// slot of each kind whose setters count their calls, veks that count the
// sets they receive, and the connect dialog answered by the test.
#include "dialogs/authoring/ZoCommonDialogConnect.h"
#include "kernel/Zokheart.h"
#include "kernel/model/ZoConnection.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "tests/kernel/model/support.h"
#include "wrapper/NxRectangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace zoprop {

using zotest::VekAccess;

inline char *N(const char *s) { return const_cast<char *>(s); }

class Model : public ZoSimpleModel {
 public:
  using ZoSimpleModel::connect_vek;
  using ZoSimpleModel::set_slot_at;

  double number = 0;
  char *text = nullptr;
  std::int32_t count = 0;
  int commands = 0;
  int setterCalls = 0;
  // count's setter adds `bump` and stops at `cap`.
  std::int32_t bump = 0, cap = 1000000;
  // Broadcast only when the value changed.
  bool onChangeOnly = false;
  // Called once from count's setter, while the chain runs.
  ZoSimpleModel *nested = nullptr;

  ~Model() override { FreeString(&text); }

  void set_number(void *v) {
    ++setterCalls;
    const double n = *static_cast<double *>(v);
    const bool changed = n != number;
    number = n;
    if (changed || !onChangeOnly) update_slot(N("number"));
  }
  void set_text(void *v) {
    ++setterCalls;
    SetNewString(&text, *static_cast<char **>(v));
    update_slot(N("text"));
  }
  void set_go(void *) { ++commands; }
  void set_count(void *v) {
    ++setterCalls;
    const std::int32_t n = std::min(*static_cast<std::int32_t *>(v) + bump, cap);
    const bool changed = n != count;
    count = n;
    if (ZoSimpleModel *m = nested) {
      nested = nullptr;
      m->update(nullptr);
    }
    if (changed || !onChangeOnly) update_slot(N("count"));
  }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&Model::set_number)));
    add_slot(new ZoSlot(N("text"), ZO_STRING, &text, static_cast<ZoSlotAction>(&Model::set_text)));
    add_slot(new ZoSlot(N("go"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&Model::set_go)));
    add_slot(new ZoSlot(N("count"), ZO_INT, &count, static_cast<ZoSlotAction>(&Model::set_count)));
  }
};

// Slot indexes of the model.
enum : std::int32_t { kNumber = 0, kText = 1, kGo = 2, kCount = 3 };

class Vek;
// Copies made by the kernel (horizon copies) join the running test's veks.
std::vector<ZoSimpleVek *> *&copies();

class Vek : public ZoSimpleVek {
 public:
  int setsReceived = 0;
  std::string name = "vek";

  Model *m() const { return static_cast<Model *>(get_model()); }
  ZoSimpleVekImpl *state() { return VekAccess::state(this); }
  void output(std::int32_t index) { state()->output_index = index; }
  void flags(unsigned char f) { state()->propagation_flags = f; }
  const char *get_vek_name() override { return name.c_str(); }

  using ZoSimpleVek::isRelated;

 protected:
  void set(char *slot, void *value) override {
    ++setsReceived;
    ZoSimpleVek::set(slot, value);
  }
  ZoSimpleVek *basic_copy() override {
    auto *v = new Vek;
    if (copies()) copies()->push_back(v);
    return v;
  }
  ZoSimpleModel *default_model() override { return new Model; }
};

// The veks of one test, freed children first.
struct Tree {
  std::vector<ZoSimpleVek *> veks;
  Tree() { copies() = &veks; }
  ~Tree() {
    copies() = nullptr;
    // Models belong to their veks together: they go after the last of them.
    std::set<ZoSimpleModel *> models;
    for (ZoSimpleVek *v : veks)
      if (v->get_model()) models.insert(v->get_model());
    for (auto it = veks.rbegin(); it != veks.rend(); ++it) delete *it;
    for (ZoSimpleModel *m : models) delete m;
  }
  // A vek with a model of its own, or sharing the model of `share`.
  Vek *make(ZoSimpleVek *parent = nullptr, ZoSimpleVek *share = nullptr) {
    auto *v = new Vek;
    v->set_model(share ? share->get_model() : new Model);
    if (parent) zotest::paste(v, parent);
    veks.push_back(v);
    return v;
  }
  // A vek with a view, pasted as the desk top pastes.
  Vek *shown(ZoSimpleVek *parent = nullptr) {
    auto *v = new Vek;
    NxRectangle area(0, 0, 40, 20);
    EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
    if (parent) EXPECT_TRUE(v->paste(parent, 0, 0));
    veks.push_back(v);
    return v;
  }
  void adopt(ZoSimpleVek *v) { veks.push_back(v); }
};

// What the connect dialog answers in the test.
struct DialogScript {
  int calls = 0;
  char offeredNotConnect = -1;
  char ok = 0;
  char notConnect = 0;
  ZoSimpleVek *partner = nullptr;
  const char *slot = nullptr;
  char flags = 0x3f;
};
DialogScript &dialog();

}  // namespace zoprop
