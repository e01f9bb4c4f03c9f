#include "tests/kernel/services/kernel_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using zotest::KernelFixture;

// A home whose system message directory holds the given English file.
struct Catalogue : KernelFixture {
  explicit Catalogue(const std::string &file, const char *lang = "enu") : KernelFixture(lang) {
    QDir(QString::fromStdString(home.path())).mkpath("system/message");
    zotest::writeFile(home.file(std::string("system/message/") + (lang[0] == 'e' ? "english" : "japanese") + ".zorc"),
                      file);
  }
  bool load(std::vector<std::string> words = {}) { return setUp(words) && Get_ErrMsg()->InitMessage(); }
};

TEST(ZOMessage, StatementsContinuationsAndInvalidOnes) {
  Catalogue c(
      "# comment\r\n"
      "common:3:Save the desktop?\r\n\r\n\x1A"
      "zero:0:Number zero\n"
      "lead:07:Written with a zero\n"
      "joined:1:first \\\n     second\n"
      "commented:1:a\\\n#inside\n   b\n"
      "colons:1:a:b:c\n"
      "common:4:\n"
      ":5:no section\n"
      "empty::no number\n"
      "word:x:not a number\n"
      "lost:1:continued at the end\\\n");
  ASSERT_TRUE(c.load());
  EXPECT_STREQ(GetZOMessage("common", 3), "Save the desktop?");
  EXPECT_STREQ(GetZOMessage("zero", 0), "Number zero");
  EXPECT_EQ(GetZOMessage("lead", 7), nullptr);
  EXPECT_STREQ(GetZOMessage("joined", 1), "first second");
  EXPECT_STREQ(GetZOMessage("commented", 1), "a   b");
  EXPECT_STREQ(GetZOMessage("colons", 1), "a:b:c");
  EXPECT_EQ(GetZOMessage("lost", 1), nullptr);
  EXPECT_EQ(GetZOMessage("primitive", 13), nullptr);
  EXPECT_STREQ(GetZOMessage("primitive", 5), "Vekmosaicworks");
  // The four malformed statements are told in one notice with their file.
  const std::string file = c.homeDir() + "system\\message\\english.zorc";
  ASSERT_EQ(c.notices.texts.size(), 1u);
  EXPECT_EQ(c.notices.texts[0], "Message statement is invalid.\nStatement : common:4:\n:5:no section\nempty::no number\n"
                                "word:x:not a number\n(4 invalid statements)\nFile Name : " + file);
}

// However many lines of a file are bad, the user answers one notice that
// quotes the first of them and gives their count; the good lines load.
TEST(ZOMessage, ManyBadLinesMakeOneNotice) {
  for (int bad : {1000, 10000}) {
    std::string text = "good:1:kept\n";
    for (int i = 0; i < bad; ++i) text += "bad" + std::to_string(i) + "::\n";
    Catalogue c(text);
    ASSERT_TRUE(c.load());
    EXPECT_STREQ(GetZOMessage("good", 1), "kept");
    ASSERT_EQ(c.notices.texts.size(), 1u) << bad;
    const std::string &n = c.notices.texts[0];
    EXPECT_EQ(n.rfind("Message statement is invalid.\nStatement : bad0::\nbad1::\nbad2::\nbad3::\nbad4::\n(", 0), 0u);
    EXPECT_NE(n.find("(" + std::to_string(bad) + " invalid statements)\nFile Name : "), std::string::npos) << n;
    EXPECT_EQ(n.find("bad5::"), std::string::npos);
  }
}

TEST(ZOMessage, ArgumentsLineBreaksAndTheFirstDirectoryWins) {
  Catalogue c("NxFile:4:The file $arg1 ($arg2) cannot be found.\\nTry $arg1 again.\n"
              "plain:1:No placeholder here.\n");
  zotest::TempDir first;
  zotest::writeFile(first.file("english.zorc"), "plain:2:From the first directory.\n");
  zotest::writeFile(c.home.file("english.zorc"), "plain:2:From the home.\n");
  ASSERT_TRUE(c.load({"-ZOMESSAGEPATH", zotest::systemPath(first.path()) + ";" + c.homeDir() + "system\\message"}));
  EXPECT_STREQ(GetZOMessage("NxFile", 4, "a.vek", "$arg1"),
               "The file a.vek ($arg1) cannot be found.\r\nTry a.vek again.");
  EXPECT_STREQ(GetZOMessage("plain", 2), "From the first directory.");
  EXPECT_EQ(GetZOMessage("plain", 2, nullptr), nullptr);
  // A text without the placeholder of a given argument is still the text.
  EXPECT_STREQ(GetZOMessage("plain", 1, "x"), "No placeholder here.");
  EXPECT_TRUE(ZONotice("plain", 1, "x"));
  EXPECT_EQ(c.notices.texts.back(), "No placeholder here.");
  EXPECT_FALSE(ZONotice("plain", 1, nullptr));
  EXPECT_FALSE(ZONotice(nullptr, 1));
}

TEST(ZOMessage, FileSizeLimit) {
  const std::string statement = "big:1:fits\n";
  std::string exact = statement + std::string(0x20000 - statement.size() - 1, '#') + "\n";
  ASSERT_EQ(exact.size(), 0x20000u);
  {
    Catalogue c(exact);
    ASSERT_TRUE(c.load());
    EXPECT_STREQ(GetZOMessage("big", 1), "fits");
  }
  {
    Catalogue c(exact + "#");
    // The system file is then missing too; the question is answered no by
    // the observer and the kernel goes on without it.
    ASSERT_TRUE(c.load());
    EXPECT_EQ(GetZOMessage("big", 1), nullptr);
    ASSERT_FALSE(c.notices.texts.empty());
    EXPECT_EQ(c.notices.texts[0].rfind("Message file exceeded maximum size.\nFile Name : ", 0), 0u);
  }
}

// Answers the next message box with the button and keeps what it showed.
void answerBox(QMessageBox::StandardButton button, QString *text, QString *title) {
  QTimer::singleShot(0, [=] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    *text = box->text();
    *title = box->windowTitle();
    QTest::mouseClick(box->button(button), Qt::LeftButton);
  });
}

TEST(ZOMessage, NoticesAndQuestionsInBoxes) {
  Catalogue c("ask:1:Go on with $arg1?\nsay:1:Done.\n");
  ASSERT_TRUE(c.load());
  Get_ErrMsg()->detach(&c.notices);
  QString text, title;
  answerBox(QMessageBox::Yes, &text, &title);
  EXPECT_TRUE(ZOConfirm("ask", 1, "it"));
  EXPECT_EQ(text, "Go on with it?");
  EXPECT_EQ(title, "Vekmosaicworks");
  answerBox(QMessageBox::No, &text, &title);
  EXPECT_FALSE(ZOConfirm("ask", 1, "it"));
  // A missing message shows an empty text and is no error.
  answerBox(QMessageBox::Ok, &text, &title);
  EXPECT_TRUE(ZONotice("missing", 9));
  EXPECT_EQ(text, "");
}

TEST(ZOMessage, ObserverTakesEveryNoticeUntilDetached) {
  KernelFixture k;
  zotest::NoticeCatcher second;
  EXPECT_FALSE(Get_ErrMsg()->attach(&second));
  EXPECT_FALSE(Get_ErrMsg()->detach(&second));
  EXPECT_FALSE(ZOConfirm("primitive", 9));  // an observed question answers no
  EXPECT_EQ(k.notices.texts, std::vector<std::string>{"Title must not exceed 64 characters."});
  EXPECT_TRUE(Get_ErrMsg()->detach(&k.notices));
}

}  // namespace
