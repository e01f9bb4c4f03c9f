#pragma once
// Veks made in code for the authoring dialogs' tests, and the helpers that
// answer a modal dialog by clicking its controls.
#include "dialogs/authoring/Zokasker.h"
#include "kernel/Zokheart.h"
#include "platform/base/text.h"
#include "wrapper/NxRectangle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zoask {

inline char *N(const char *s) { return const_cast<char *>(s); }

// An object value whose type check accepts objects of the same kind.
class Thing : public ZoBasicObject {
 public:
  explicit Thing(std::string kind) : kind_(std::move(kind)) {}
  ZoBasicObject *copy() override { return new Thing(kind_); }
  const char *get_class_name() override { return "Thing"; }
  const char *get_type_name() override { return kind_.c_str(); }

 protected:
  char type_check(ZoBasicObject *other) override {
    auto *t = dynamic_cast<Thing *>(other);
    return t && t->kind_ == kind_;
  }

 private:
  std::string kind_;
};

// number, text, go (command), count (int), and two object slots.
class Model : public ZoSimpleModel {
 public:
  double number = 0;
  char *text = nullptr;
  std::int32_t count = 0;
  ZoBasicObject *shape = new Thing("SHAPE");
  ZoBasicObject *sound = new Thing("SOUND");

  ~Model() override {
    FreeString(&text);
    delete shape;
    delete sound;
  }
  void set_number(void *v) {
    number = *static_cast<double *>(v);
    update_slot(N("number"));
  }
  void set_text(void *v) { SetNewString(&text, *static_cast<char **>(v)); }
  void set_go(void *) {}
  void set_count(void *v) { count = *static_cast<std::int32_t *>(v); }
  void set_shape(void *) {}
  void set_sound(void *) {}

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&Model::set_number)));
    add_slot(new ZoSlot(N("text"), ZO_STRING, &text, static_cast<ZoSlotAction>(&Model::set_text)));
    add_slot(new ZoSlot(N("go"), ZO_COMMAND, nullptr, static_cast<ZoSlotAction>(&Model::set_go)));
    add_slot(new ZoSlot(N("count"), ZO_INT, &count, static_cast<ZoSlotAction>(&Model::set_count)));
    add_slot(new ZoSlot(N("shape"), ZO_OBJECT, &shape, static_cast<ZoSlotAction>(&Model::set_shape)));
    add_slot(new ZoSlot(N("sound"), ZO_OBJECT, &sound, static_cast<ZoSlotAction>(&Model::set_sound)));
  }
};

class Vek : public ZoSimpleVek {
 public:
  Model *m() const { return static_cast<Model *>(get_model()); }

 protected:
  ZoSimpleModel *default_model() override { return new Model; }
};

// The veks of one test, shown, freed children first.
struct Tree {
  std::vector<Vek *> veks;
  ~Tree() {
    // Models belong to their veks together: they go after the last of them.
    std::set<ZoSimpleModel *> models;
    for (Vek *v : veks)
      if (v->get_model()) models.insert(v->get_model());
    for (auto it = veks.rbegin(); it != veks.rend(); ++it) delete *it;
    for (ZoSimpleModel *m : models) delete m;
  }
  Vek *shown(const char *ownName, ZoSimpleVek *parent = nullptr) {
    auto *v = new Vek;
    NxRectangle area(0, 0, 40, 20);
    EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
    if (parent) EXPECT_TRUE(v->paste(parent, 0, 0));
    if (ownName) v->set_own_name(N(ownName));
    veks.push_back(v);
    return v;
  }
  // A vek sharing the model of `twin`, so that both feed what one feeds.
  Vek *twin(Vek *of, ZoSimpleVek *parent) {
    Vek *v = shown(nullptr, parent);
    ZoSimpleModel *own = v->get_model();
    v->set_model(of->get_model());
    delete own;
    return v;
  }
};

// Runs `answer` on the next modal dialog once it is up.
inline void whenModal(std::function<void(QWidget *)> answer) {
  QTimer::singleShot(0, [answer] {
    QWidget *w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    answer(w);
  });
}

template <class T = QWidget>
T *control(QWidget *dialog, int id) {
  auto *w = qobject_cast<T *>(zoasker::FindControl(dialog, id));
  EXPECT_NE(w, nullptr) << "control " << id;
  return w;
}

inline void click(QWidget *dialog, int id) {
  auto *b = control<QAbstractButton>(dialog, id);
  if (b) QTest::mouseClick(b, Qt::LeftButton);
}

inline QStringList items(QWidget *dialog, int id) {
  QStringList out;
  if (auto *list = control<QListWidget>(dialog, id))
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Clicks the item of the list, as a user picks it.
inline void pick(QWidget *dialog, int id, int row) {
  auto *list = control<QListWidget>(dialog, id);
  if (!list || row >= list->count()) return;
  const QRect r = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

inline bool enabled(QWidget *dialog, int id) {
  QWidget *w = control(dialog, id);
  return w && w->isEnabled();
}

// The text of the message box that comes up next, answered with OK.
struct BoxCatcher {
  QString text, caption;
  void arm() {
    QTimer::singleShot(0, [this] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box) return;
      text = box->text();
      caption = box->windowTitle();
      box->button(QMessageBox::Ok)->click();
    });
  }
};

}  // namespace zoask
