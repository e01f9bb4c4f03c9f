// The library's shared helpers: value texts, quoting, line ends, the
// validators' failures as a user meets them, and the two vek predicates.
#include "dialogs/Zoforms.h"
#include "kernel/Zokheart.h"
#include "tests/dialogs/forms/forms_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {
using namespace zoforms_test;

TEST(FormsSupport, SlotValueTexts) {
  char yes = 1;
  double tenth = 0.1, big = 1e20, third = 1.0 / 3.0;
  char text[] = "hi";
  // A string value is passed as the address of a char pointer, so a null can sit at either level;
  // both give a pair of quotes.
  char *holder = text;
  char *none = nullptr;
  std::int32_t count = 7;
  struct Case {
    int type;
    void *value;
    const char *expected;
  } cases[] = {
      {ZO_STRING, nullptr, "\"\""},
      {ZO_BOOLEAN, nullptr, "NULL"},
      {ZO_BOOLEAN, &yes, "true"},
      {ZO_NUMBER, &tenth, "0.1"},
      {ZO_NUMBER, &big, "1e+20"},
      {ZO_NUMBER, &third, "0.333333333333333"},
      {ZO_STRING, &holder, "\"hi\""},
      {ZO_STRING, &none, "\"\""},
      {ZO_INT, &count, "Unprintable"},
      {ZO_DICTIONARY, &count, "Unprintable"},
  };
  for (const Case &c : cases) EXPECT_EQ(SlotValueText(c.type, c.value), c.expected) << c.type;

  // The address passed is valid but the pointer stored there is null, which reads NULL for an
  // object and not "" as for a string.
  ZoBasicObject *object = nullptr;
  EXPECT_EQ(SlotValueText(ZO_OBJECT, &object), "NULL");
}

TEST(FormsSupport, QuotingAndLineEnds) {
  // Quotes come off only as a pair at both ends: "a without its closing quote stays whole, while a
  // lone quote becomes empty.
  struct Quote {
    std::string in, out;
  } unquotes[] = {{"\"", ""}, {"\"a\"", "a"}, {"\"a", "\"a"}, {"", ""}, {"a\"b", "a\"b"}};
  for (auto c : unquotes) {
    UnquoteString(c.in);
    EXPECT_EQ(c.in, c.out);
  }
  std::string q = "x";
  QuoteString(q);
  EXPECT_EQ(q, "\"x\"");

  // An existing CRLF is not doubled and a lone CR is left alone. Mixed input does not round-trip:
  // a\nb\r\n comes back as a\nb\n.
  struct Lines {
    std::string lf, crlf, back;
  } lines[] = {{"a\nb\r\n", "a\r\nb\r\n", "a\nb\n"},
               {"\n\n", "\r\n\r\n", "\n\n"},
               {"plain", "plain", "plain"},
               {"\r\n", "\r\n", "\n"},
               {"\r", "\r", "\r"}};
  for (const Lines &c : lines) {
    std::string s = c.lf;
    ConvertLFToCRLF(s);
    EXPECT_EQ(s, c.crlf);
    ConvertCRLFToLF(s);
    EXPECT_EQ(s, c.back);
  }
}

// A dialog with a number edit validated by range and a text by length: the
// failure shows the caller's message, keeps the dialog open and the focus on
// the offending edit.
class Ranged : public ZODialog {
 public:
  double value = 0;
  std::string text;
  Ranged() : ZODialog(3615, nullptr) {
    auto *box = new QVBoxLayout(this);
    for (int id : {100, 101}) {
      auto *e = new QLineEdit(this);
      SetControlId(e, id);
      box->addWidget(e);
    }
    auto *ok = new QPushButton("OK", this);
    SetControlId(ok, IDOK);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    box->addWidget(ok);
  }

 protected:
  void DoDataExchange(ZODataExchange *dx) override {
    // When saving, the text starts empty and DDX_Text fills it from the edit; otherwise it carries
    // the value to the edit.
    std::string number = dx->m_bSaveAndValidate ? std::string() : std::to_string(value);
    DDX_Text(dx, 100, number);
    if (dx->m_bSaveAndValidate) {
      // strtod would turn an empty edit into 0, which lies within -1 to 1 and would pass. NaN
      // makes the range check refuse it.
      value = number.empty() ? std::numeric_limits<double>::quiet_NaN() : std::strtod(number.c_str(), nullptr);
      DDV_DoubleRangeMessage(dx, value, -1, 1, "between -1 and 1");
      // After a refused number the text is neither read nor checked, so the first failure keeps
      // its message and focus.
      if (dx->Failed()) return;
    }
    DDX_Text(dx, 101, text);
    DDV_MaxCharsMessage(dx, text, 3, "three at most");
  }
};

TEST(FormsSupport, ValidatorsRefuseWithTheCallersMessage) {
  struct Case {
    const char *number, *text;
    const char *message;  // null: accepted
  } cases[] = {
      {"1", "abc", nullptr},  {"-1", "", nullptr},        {"1.0000001", "a", "between -1 and 1"},
      {"", "a", "between -1 and 1"}, {"0", "abcd", "three at most"},
  };
  for (const Case &c : cases) {
    Ranged d;
    BoxCatcher box;
    int focused = 0;
    // Set up before DoModal, which does not return until the dialog ends.
    whenModal([&](QWidget *w) {
      control<QLineEdit>(w, 100)->setText(c.number);
      control<QLineEdit>(w, 101)->setText(c.text);
      box.arm();
      click(w, IDOK);
      // Still being the active modal widget means OK was refused. The focus is read before done()
      // closes the dialog, without which DoModal would not return; an accepted case leaves focused
      // at 0.
      if (QApplication::activeModalWidget() == w) {
        focused = w->focusWidget() == GetDlgItem(w, 100) ? 100 : w->focusWidget() == GetDlgItem(w, 101) ? 101 : 0;
        d.done(IDCANCEL);
      }
    });
    const int result = d.DoModal();
    if (!c.message) {
      EXPECT_EQ(result, IDOK) << c.number;
      EXPECT_TRUE(box.text.isEmpty());
    } else {
      EXPECT_EQ(result, IDCANCEL) << c.number;
      EXPECT_EQ(box.text, c.message);
      EXPECT_EQ(focused, std::string(c.message) == "three at most" ? 101 : 100);
    }
  }
}

TEST(FormsSupport, GroupedChildrenAndSharedCopies) {
  Tree tree;
  Vek *top = tree.shown("top");
  // Plain nesting counts as neither grouping nor sharing: parent and child both answer false.
  Vek *child = tree.shown("child", top);
  EXPECT_FALSE(HasGroupedChildren(nullptr));
  EXPECT_FALSE(HasGroupedChildren(child));
  EXPECT_FALSE(HasGroupedChildren(top));
  EXPECT_FALSE(HasSharedCopy(top));
  EXPECT_FALSE(HasSharedCopy(nullptr));
  // The twin is the only change since HasSharedCopy(top) was false, so it alone turns the answer.
  tree.twin(top, nullptr);
  EXPECT_TRUE(HasSharedCopy(top));
}

}  // namespace
