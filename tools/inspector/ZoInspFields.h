/*
 * Reads typed integers strictly and builds rows of label, edit field and arrow buttons. The two
 * Read functions write their output only on success, so a caller can preset a fallback.
 * SpinControl clamps the values it steps to, but typed text stays as it is for the dialog to
 * check. MakeNumberRow creates the widgets with their IDs as object names, and AddNumberRow then
 * places them in a layout.
 */
#pragma once
// The number fields of the insert/replace and geometry dialogs: a label, an
// edit field and its spin control, which steps the field's integer within
// its range with the mouse or the arrow keys.
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <charconv>
#include <string>

namespace zoinsp {

// A whole signed integer, blanks around it allowed.
inline bool ReadSigned(const QLineEdit *field, int &out) {
  const std::string t = field->text().trimmed().toStdString();
  const char *b = t.data(), *e = b + t.size();
  // std::from_chars takes a minus sign but no plus, so the plus is skipped by hand.
  if (b != e && *b == '+') ++b;
  long long v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  // Reading into a wider type lets values beyond int be rejected instead of wrapped. The pointer
  // test rejects trailing text such as "12px".
  if (ec != std::errc() || p != e || b == e || v < -2147483647LL - 1 || v > 2147483647LL) return false;
  out = static_cast<int>(v);
  return true;
}

// A whole unsigned integer: digits only.
inline bool ReadUnsigned(const QLineEdit *field, unsigned &out) {
  const std::string t = field->text().trimmed().toStdString();
  // The first-character test turns down "+5" and "-5". Zero passes, so a minimum of 1 is up to the
  // caller.
  if (t.empty() || t[0] < '0' || t[0] > '9') return false;
  unsigned long long v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || v > 0xFFFFFFFFull) return false;
  out = static_cast<unsigned>(v);
  return true;
}

class SpinControl : public QWidget {
 public:
  SpinControl(QLineEdit *buddy, int lo, int hi, QWidget *parent) : QWidget(parent), buddy_(buddy), lo_(lo), hi_(hi) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {up_, down_}) {
      b->setAutoRepeat(true);
      b->setFixedSize(16, 11);
      // Keeps the keyboard focus in the edit field while an arrow is clicked.
      b->setFocusPolicy(Qt::NoFocus);
      column->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    buddy->installEventFilter(this);
  }
  void Step(int by) {
    int v = 0;
    // An unreadable field counts as 0, or as lo_ when that is positive: with range 1 to 8192, a
    // step up from "abc" gives 2.
    if (!ReadSigned(buddy_, v)) v = lo_ > 0 ? lo_ : 0;
    // The wider sum cannot overflow at the largest int; 20000 stepped up in a range ending at
    // 16383 becomes 16383.
    long long next = static_cast<long long>(v) + by;
    if (next < lo_) next = lo_;
    if (next > hi_) next = hi_;
    buddy_->setText(QString::number(next));
  }

 protected:
  bool eventFilter(QObject *o, QEvent *e) override {
    if (o == buddy_ && e->type() == QEvent::KeyPress && buddy_->isEnabled()) {
      const int k = static_cast<QKeyEvent *>(e)->key();
      if (k == Qt::Key_Up || k == Qt::Key_Down) {
        Step(k == Qt::Key_Up ? 1 : -1);
        // Consumes the key so that the edit field does not handle it too.
        return true;
      }
    }
    return QWidget::eventFilter(o, e);
  }

 private:
  QLineEdit *buddy_;
  QToolButton *up_ = nullptr, *down_ = nullptr;
  int lo_, hi_;
};

// Holds plain pointers to widgets owned by their Qt parent, so copies refer to the same row.
// setEnabled needs all three to be set.
struct NumberRow {
  QLabel *label = nullptr;
  QLineEdit *field = nullptr;
  SpinControl *spin = nullptr;
  void setEnabled(bool on) {
    label->setEnabled(on);
    field->setEnabled(on);
    spin->setEnabled(on);
  }
};

inline NumberRow MakeNumberRow(QWidget *parent, const QString &text, int labelId, int fieldId, int spinId, int lo,
                               int hi) {
  NumberRow r;
  r.label = new QLabel(text, parent);
  r.field = new QLineEdit(parent);
  r.spin = new SpinControl(r.field, lo, hi, parent);
  r.label->setBuddy(r.field);
  r.label->setObjectName(QString::number(labelId));
  r.field->setObjectName(QString::number(fieldId));
  r.spin->setObjectName(QString::number(spinId));
  return r;
}

inline void AddNumberRow(QLayout *into, const NumberRow &r) {
  auto *line = new QHBoxLayout;
  line->addWidget(r.label);
  line->addWidget(r.field, 1);
  line->addWidget(r.spin);
  if (auto *box = qobject_cast<QBoxLayout *>(into)) box->addLayout(line);
}

}  // namespace zoinsp
