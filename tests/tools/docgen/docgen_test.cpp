// The document generator: its settings files, its text operations, and the
// generator opened from the running desktop's Tools menu with real input,
// writing documents about a composition made here to every output kind.
#include "tests/host/host_desk.h"

#include "dialogs/authoring/ZoAskerSupport.h"
#include "kernel/Zokheart.h"
#include "platform/base/text.h"
#include "platform/help/help.h"
#include "platform/file/pathmap.h"
#include "platform/profile/profile.h"
#include "platform/qt/qtstring.h"
#include "platform/registry/registry.h"
#include "tests/support/language.h"
#include "tests/support/window_input.h"
#include "tools/docgen/CDocDlg.h"
#include "tools/docgen/ZoDocData.h"
#include "tools/docgen/ZoDocEnv.h"
#include "tools/docgen/ZoDocOutput.h"
#include "tools/docgen/ZoDocForm.h"
#include "tools/docgen/Zokscribe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QUrl>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextBrowser>
#include <QWhatsThis>
#include <QAbstractItemView>
#include <QDate>
#include <QDir>
#include <QRegularExpression>

#include <sys/resource.h>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <unistd.h>

namespace {

char *N(const char *s) { return const_cast<char *>(s); }

std::string fixture(const std::string &name) {
  return std::string(std::getenv("ZO_TEST_FIXTURES")) + "/docgen/" + name;
}

// ---- settings files ----------------------------------------------------------

TEST(Profile, ReadsTheWayTheSettingsFilesExpect) {
  zotest::TempDir dir;
  const std::string path = pf::toSystemPath(dir.file("a.ini"));
  zotest::writeText(dir.file("a.ini"), "[Main]\r\nName = \"quoted text\" \r\nNumber=-12abc\r\nHex=0x1F\r\n[other]\r\nName=x\r\n");
  char buf[64];
  struct Case {
    const char *section, *key, *text;
    int number;
  } cases[] = {
      {"main", "NAME", "quoted text", 0}, {"Main", "Number", "-12abc", -12}, {"Main", "Hex", "0x1F", 31},
      {"Main", "Missing", "\t", 32767},   {"Nowhere", "Name", "\t", 32767},  {"OTHER", "name", "x", 0},
  };
  for (const Case &c : cases) {
    pf::getPrivateProfileString(c.section, c.key, "\t", buf, sizeof buf, path.c_str());
    EXPECT_STREQ(buf, c.text) << c.section << "/" << c.key;
    if (c.number) {
      EXPECT_EQ(pf::getPrivateProfileInt(c.section, c.key, 32767, path.c_str()), c.number) << c.key;
    }
  }
  // Writing keeps the other keys and sections; null removes.
  ASSERT_TRUE(pf::writePrivateProfileString("main", "number", "7", path.c_str()));
  ASSERT_TRUE(pf::writePrivateProfileString("New", "K", "v", path.c_str()));
  ASSERT_TRUE(pf::writePrivateProfileString("other", nullptr, nullptr, path.c_str()));
  EXPECT_EQ(zotest::readText(dir.file("a.ini")),
            "[Main]\r\nName = \"quoted text\" \r\nNumber=7\r\nHex=0x1F\r\n[New]\r\nK=v\r\n");
}

struct Settings : ::testing::Test {
  zotest::TempDir dir;
  std::string path(const char *name) { return pf::toSystemPath(dir.file(name)); }
  void SetUp() override { g_docWholeDesktop = 0; }
};

TEST_F(Settings, NewSettingsAreWrittenWithTheirDefaults) {
  ZoDocEnv env;
  ASSERT_EQ(env.Write(path("new.zodenv").c_str()), 1);
  const std::string text = zotest::readText(dir.file("new.zodenv"));
  for (const char *line : {"[Version]\r\nVersion=\r\n", "LineLength=-1\r\n", "PageLength=60\r\n", "Date=0\r\n",
                           "OtherStyle=Statistics\r\n", "BasicLabel=1\r\n", "SlotLNumber=1\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // Keys only read from older files are never written.
  for (const char *key : {"\r\nAttr=", "\r\nIcon=", "InformationAll", "LimitStringLength", "\r\nOutput="})
    EXPECT_EQ(text.find(key), std::string::npos) << key;
}

TEST_F(Settings, CurrentFormatRoundTrips) {
  ZoDocEnv a;
  a.SetVersion("V4.0");
  a.SetTypeOfList(1), a.SetTypeOfDetail(1), a.SetInformationChild(1), a.SetInformationIcon(1);
  a.SetFilename("C:\\docs\\report.rtf");
  a.SetHeader(1), a.SetHeaderStr("Head % text"), a.SetFooterStr("foot");
  a.SetDate(1), a.SetDateKind2(1), a.SetFreeFormat("\\Y-\\M-\\D");
  a.SetLineLength(120), a.SetPageLength(55), a.SetSlotLNumber(9999), a.SetChangePage(1);
  a.SetItem(kAttrFont, 1), a.SetItem(kBasicLabel, 0);
  a.SetOtherStyle("html list");
  ASSERT_EQ(a.Write(path("a.zodenv").c_str()), 1);
  ZoDocEnv b;
  ASSERT_EQ(b.Read(path("a.zodenv").c_str()), 1);
  EXPECT_STREQ(b.GetVersion(), "V4.0");
  EXPECT_EQ(b.GetTypeOfList() + b.GetTypeOfDetail() + b.GetInformationChild() + b.GetInformationIcon(), 4);
  EXPECT_STREQ(b.GetFilename(), "C:\\docs\\report.rtf");
  EXPECT_STREQ(b.GetHeaderStr(), "Head % text");
  EXPECT_EQ(b.GetDate(), 1);
  EXPECT_EQ(b.GetDateKind2(), 1);
  EXPECT_STREQ(b.GetFreeFormat(), "\\Y-\\M-\\D");
  EXPECT_EQ(b.GetLineLength(), 120);
  EXPECT_EQ(b.GetPageLength(), 55);
  EXPECT_EQ(b.GetLimitStringLengthNumber(), 9999);
  EXPECT_EQ(b.GetChangePage(), 1);
  EXPECT_EQ(b.GetChangePageAllVek(), 1);
  EXPECT_EQ(b.GetItem(kAttrFont), 1);
  EXPECT_EQ(b.GetItem(kBasicLabel), 0);
  EXPECT_STREQ(b.GetOtherStyle(), "html list");
}

TEST_F(Settings, OlderFormatFilesAndTheirRefusals) {
  // V3.0: Style 2 without TypeOfDetail gives two columns; page per vek sets
  // the page break; the string-lines limit comes from the Format section.
  zotest::writeText(dir.file("v30.zodenv"),
                    "[Version]\r\nVersion=\r\n[Main]\r\n[Output]\r\nOutput=0\r\nFilename=x.txt\r\nAfterCommandString=\r\n"
                    "[Format]\r\nStyle=2\r\nOtherStyle=Statistics\r\nHeaderStr=\r\nFooterStr=\r\nChangePageAllVek=1\r\n"
                    "ChangePage=0\r\nFreeFormat=\r\nLimitStringLengthNumber=3\r\nFileHeaderString=\r\n[Information]\r\n");
  ZoDocEnv v30;
  v30.SetTypeOfList(1);
  ASSERT_EQ(v30.Read(path("v30.zodenv").c_str()), 1);
  EXPECT_EQ(v30.GetTypeOfList(), 0);
  EXPECT_EQ(v30.GetTypeOfDetail(), 1);
  EXPECT_EQ(v30.GetTwoColumns(), 1);
  EXPECT_EQ(v30.GetOneColumn(), 0);
  EXPECT_EQ(v30.GetToPrinter(), 1);
  EXPECT_EQ(v30.GetChangePage(), 1);
  EXPECT_EQ(v30.GetSlotLNumber(), 3);
  EXPECT_EQ(v30.GetDate(), 1);  // a missing Date counts as on

  // A boolean of 2 fails; what was read before it stays read.
  ZoDocEnv bad;
  zotest::writeText(dir.file("bad.zodenv"), "[Version]\r\nVersion=V4.0\r\n[Main]\r\nInformationLine=1\r\n[Output]\r\n"
                                            "Filename=f\r\nAfterCommandString=\r\n[Format]\r\nTypeOfList=1\r\n"
                                            "OtherStyle=x\r\nIsPage=0\r\nHeader=2\r\n");
  EXPECT_EQ(bad.Read(path("bad.zodenv").c_str()), 0);
  EXPECT_EQ(bad.GetInformationLine(), 1);
  EXPECT_EQ(bad.GetIsPage(), 0);
  EXPECT_EQ(bad.GetHeader(), 0);

  // A current-format file without SlotLNumber reads the mark of an invalid file.
  ZoDocEnv current;
  ASSERT_EQ(current.Write(path("c.zodenv").c_str()), 1);
  pf::writePrivateProfileString("Version", "Version", "V4.0", path("c.zodenv").c_str());
  pf::writePrivateProfileString("Information", "SlotLNumber", nullptr, path("c.zodenv").c_str());
  ZoDocEnv read;
  ASSERT_EQ(read.Read(path("c.zodenv").c_str()), 1);
  EXPECT_EQ(read.GetLimitStringLengthNumber(), 32767);

  // Without the Version key nothing can be read.
  zotest::writeText(dir.file("none.zodenv"), "[Main]\r\nInfAllVeks=1\r\n");
  EXPECT_EQ(ZoDocEnv().Read(path("none.zodenv").c_str()), 0);
}

TEST_F(Settings, AFailedWriteKeepsTheOldFile) {
  ZoDocEnv env;
  env.SetHeaderStr(std::string(4000, 'h').c_str());
  const std::string file = dir.file("keep.zodenv");
  zotest::writeText(file, "[Version]\r\nVersion=old\r\n");
  // The file system refuses more than a few bytes to this process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 512;
  setrlimit(RLIMIT_FSIZE, &small);
  const int written = env.Write(pf::toSystemPath(file).c_str());
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(zotest::readText(file), "[Version]\r\nVersion=old\r\n");
}

TEST_F(Settings, DerivedValues) {
  ZoDocEnv env;
  struct {
    const char *name;
    int kind;
  } kinds[] = {{"statistics", 1}, {"html list", 3}, {"RTF DETAIL", 6}, {"TOTAL INFORMATION", 1},
               {"total information", 0}, {"mine", 0}};
  for (auto &k : kinds) {
    env.SetOtherStyle(k.name);
    EXPECT_EQ(env.GetOtherStyleKind(), k.kind) << k.name;
  }
  env.SetTypeOfDetail(1), env.SetOneColumn(0), env.SetTwoColumns(1);
  EXPECT_EQ(env.GetLineLength(), -1);
  EXPECT_EQ(env.GetEffectiveLineLength(), 150);
  EXPECT_EQ(env.GetLineLength(), 150);
  g_docWholeDesktop = 1;
  env.SetInfSelectVeks(1);
  EXPECT_EQ(env.GetInfAllVeks(), 1);
  EXPECT_EQ(env.GetInfSelectVeks(), 0);
  g_docWholeDesktop = 0;
}

// ---- text operations ---------------------------------------------------------

TEST(FormText, BreaksAndCleansText) {
  zotest::Language japanese("jpn");
  const std::string ten = pf::fromQString(QString::fromUtf8("日日日日日日日日日日"));
  EXPECT_EQ(ZoDocForm::FindBreak(ten.c_str(), 5, 0), 4u);
  EXPECT_EQ(ZoDocForm::FindBreak("ab\r\ncd", 80, 1), 4u);
  EXPECT_EQ(ZoDocForm::FindBreak("a\tb", 5, 0), 3u);
  EXPECT_EQ(ZoDocForm::FindBreak("abc", 0, 0), 0u);
}

TEST(FormText, CleansTextForTheLayouts) {
  g_docJapanese = 0;
  struct {
    const char *in;
    int mode;
    const char *out;
  } cases[] = {{"a\tb", 0, "a   b"}, {"a\r\nb", 0, "a\nb"}, {"a\r\nb\rc", 1, "a..b..c"}, {"x\ay", 0, "x\xA5y"}};
  for (auto &c : cases) EXPECT_EQ(ZoDocForm::CleanText(c.in, c.mode), c.out) << c.in;
  g_docJapanese = 1;
}

// RTF escapes: specials get a backslash and "\par " follows a line feed;
// double-byte characters become hexadecimal byte escapes.
TEST(OutputText, EscapesForRtf) {
  auto text = [](char *p) {
    std::string s = p ? p : "(null)";
    std::free(p);
    return s;
  };
  EXPECT_EQ(text(ZoDocData::CnvSpecialChar("a{b\n}\\c", "\\par ")), "a\\{b\n\\par \\}\\\\c");
  EXPECT_EQ(text(ZoDocData::CnvSpecialChar("a{b", nullptr)), "a\\{b");
  EXPECT_EQ(text(ZoDocData::CnvSpecialChar("abc", nullptr)), "(null)");
  zotest::Language japanese("jpn");
  EXPECT_EQ(text(ZoDocOutput::RtfEscape("\x93\xFA!")), "\\'93\\'fa!");
  EXPECT_EQ(text(ZoDocOutput::RtfEscape("plain")), "(null)");
  // A brace inside a double-byte character is not special.
  EXPECT_EQ(text(ZoDocData::CnvSpecialChar("\x83{", nullptr)), "(null)");
}

// ---- the generator in the desktop --------------------------------------------

class GaugeModel : public ZoSimpleModel {
 public:
  double number = 0;
  char *text = nullptr;
  ~GaugeModel() override { delete[] text; }
  void set_number(void *v) {
    number = *static_cast<double *>(v);
    update_slot(N("number"));
  }
  void set_text(void *v) {
    SetNewString(&text, *static_cast<char **>(v));
    update_slot(N("text"));
  }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, static_cast<ZoSlotAction>(&GaugeModel::set_number)));
    add_slot(new ZoSlot(N("text"), ZO_STRING, &text, static_cast<ZoSlotAction>(&GaugeModel::set_text)));
  }
};

class Gauge : public ZoSimpleVek {
 protected:
  ZoSimpleModel *default_model() override { return new GaugeModel; }
};

// An answer to the next modal dialog or box, given inside its own loop.
class Answer {
 public:
  static inline int active = 0;
  explicit Answer(std::function<void(QWidget *)> answer) : answer_(std::move(answer)) {
    ++active;
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      QWidget *d = QApplication::activeModalWidget();
      // Compared through a guarded pointer: the next dialog may be made at
      // the address of the last one, just destroyed.
      if (!d || d == last_.data()) return;
      last_ = d;
      ++asked;
      answer_(d);
    });
    poll_.start(20);
  }
  ~Answer() { --active; }
  int asked = 0;

 private:
  std::function<void(QWidget *)> answer_;
  QTimer poll_;
  QPointer<QWidget> last_;
};

enum : int { kToolsMenu = 4 };
enum : unsigned { kDocumentGenerator = 35364 };

struct Generator : zotest::HostDesk {
  zotest::TempDir out;
  std::vector<Gauge *> veks;
  // Boxes no test asked for: their texts, each box closed.
  QStringList boxes;
  QTimer guard;
  void SetUp() override {
    HostDesk::SetUp();
    QObject::connect(&guard, &QTimer::timeout, [this] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box || Answer::active) return;
      boxes << box->text();
      box->close();
    });
    guard.start(50);
  }
  void TearDown() override {
    guard.stop();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    HostDesk::TearDown();
  }

  Gauge *made(const char *name, int x, int y, unsigned w, unsigned h, ZoSimpleVek *parent, const char *slot,
              double value) {
    auto *v = new Gauge;
    NxRectangle area(x, y, w, h);
    EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
    v->set_own_name(N(name));
    EXPECT_TRUE(v->set_output(N(slot)));
    v->show();
    if (parent) {
      EXPECT_TRUE(v->paste(parent, x, y));
    }
    static_cast<GaugeModel *>(v->get_model())->number = value;
    veks.push_back(v);
    return v;
  }

  // Veks enough for a detail run of every item to outlast the window's first
  // serving (15 ms) in an optimised build too. All but the first are hidden,
  // so that the desk does not draw thousands of veks again at every repaint
  // the dialog causes; the document lists them all the same.
  static constexpr int kLongRun = 6000;
  void manyVeks() {
    NxView::PaintBatch batch;
    for (int i = 0; i < kLongRun; ++i) {
      Gauge *v = made(("v" + std::to_string(i)).c_str(), 10 + i % 50, 10, 50, 20, nullptr, "number", i);
      if (i > 0) v->hide();
    }
  }

  // "board" holds "meter" and "dial {1}\\"; "note" stands alone.
  void composition() {
    Gauge *board = made("board", 20, 30, 300, 200, nullptr, "number", 12.5);
    made("meter", 10, 20, 80, 40, board, "number", 3);
    Gauge *dial = made("dial {1}\\", 110, 20, 90, 50, board, "text", 0);
    char *t = N("on \"air\"");
    dial->get_model()->set_value(N("text"), &t);
    made("note", 400, 40, 120, 60, nullptr, "number", -7);
    pf::processPendingMessages();
  }

  static void click(QWidget *w) { zotest::clickInWindow(w); }
  // A check box takes a click on its box.
  static void tick(QCheckBox *b) { zotest::clickInWindow(b, QPoint(6, b->height() / 2)); }
  // Types the text into the focused control, key by key through its window.
  static void type(QWidget *control, const std::string &text) {
    click(control);
    QWindow *w = control->window()->windowHandle();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    for (char c : text) QTest::keyClick(w, c);
    pf::processPendingMessages();
  }

  CDocDlg *open() {
    frame->activateWindow();
    QMenuBar *bar = frame->menuBar();
    QAction *title = bar->actions().at(kToolsMenu);
    zotest::clickInWindow(bar, bar->actionGeometry(title).center());
    QMenu *menu = title->menu();
    EXPECT_TRUE(zotest::waitUntil([menu] { return menu->isVisible(); }));
    for (QAction *a : menu->actions())
      if (a->data().toUInt() == kDocumentGenerator) {
        EXPECT_TRUE(a->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      }
    pf::processPendingMessages();
    CDocDlg *d = DocumentorDialog();
    EXPECT_NE(d, nullptr);
    if (d) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    }
    return d;
  }
  static QWidget *control(QWidget *d, int id) {
    QWidget *w = zoasker::FindControl(d, id);
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  // The styles checked with clicks, the output name typed, then OK.
  void generate(CDocDlg *d, bool list, bool detail, const std::string &name) {
    if (d->Page1()->list->isChecked() != list) tick(d->Page1()->list);
    if (d->Page1()->detail->isChecked() != detail) tick(d->Page1()->detail);
    type(qobject_cast<QComboBox *>(control(d, 1145))->lineEdit(), name);
    click(control(d, 1));
  }
  // Detail checked and every item of Select Data with its All Select, back
  // on Main: the longest document the window makes about each vek.
  void everyItem(CDocDlg *d) {
    if (!d->Page1()->detail->isChecked()) tick(d->Page1()->detail);
    QTabBar *bar = d->Tabs();
    zotest::clickInWindow(bar, bar->tabRect(1).center());
    EXPECT_EQ(d->CurrentPage(), d->Page2());
    click(control(d, 1133));
    zotest::clickInWindow(bar, bar->tabRect(0).center());
    EXPECT_EQ(d->CurrentPage(), d->Page1());
  }
  std::string systemPath(const std::string &file) { return pf::toSystemPath(out.file(file)); }
  static bool gone() { return DocumentorDialog() == nullptr; }

  // Expected files hold LF line ends; the documents CR LF. {#board} and the
  // like stand for the creation id of the composition's vek of that name.
  std::string expected(const std::string &name) const {
    std::string text = zotest::readText(fixture(name)), crlf;
    static const char *const names[] = {"board", "meter", "dial", "note"};
    for (std::size_t i = 0; i < veks.size() && i < 4; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "%010u", static_cast<unsigned>(veks[i]->GetCreateVekID()));
      const std::string key = std::string("{#") + names[i] + "}";
      for (std::size_t p; (p = text.find(key)) != std::string::npos;) text.replace(p, key.size(), id);
    }
    for (char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    return crlf;
  }
};

void pressButton(QWidget *box, QMessageBox::StandardButton which) {
  if (auto *m = qobject_cast<QMessageBox *>(box)) zotest::clickInWindow(m->button(which));
}

// The page as a browser builds it: headless Chromium's document tree.
QString browserDom(const std::string &file) {
  zotest::TempDir profile;
  QStringList args{"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync",
                   "--user-data-dir=" + QString::fromStdString(profile.path()), "--dump-dom",
                   QUrl::fromLocalFile(QString::fromStdString(file)).toString()};
  if (geteuid() == 0) args.prepend("--no-sandbox");
  QProcess chromium;
  chromium.start("chromium", args);
  EXPECT_TRUE(chromium.waitForFinished(60000));
  return QString::fromUtf8(chromium.readAllStandardOutput());
}

// The text an RTF reader finds in the file.
QString rtfText(const std::string &file) {
  QProcess unrtf;
  unrtf.start("unrtf", {"--text", QString::fromStdString(file)});
  EXPECT_TRUE(unrtf.waitForFinished(20000));
  return QString::fromUtf8(unrtf.readAllStandardOutput());
}

TEST_F(Generator, ListAndDetailInTheCurrentLayout) {
  composition();
  CDocDlg *d = open();
  ASSERT_NE(d, nullptr);
  // A name without extension gets the text one.
  generate(d, true, true, systemPath("current"));
  ASSERT_TRUE(zotest::waitUntil(gone));
  EXPECT_EQ(zotest::readText(out.file("current.txt")), expected("current.txt"));
  // The output list remembers the name.
  pf::RegistryValue v;
  ASSERT_TRUE(pf::registryReadValue(pf::RegistryRoot::CurrentUser, "Software\\Korvalt\\Vekmosaicworks\\4.1\\DocEnv",
                                    "DocOutfile1", &v));
  EXPECT_EQ(v.bytes.c_str(), systemPath("current.txt"));

  // The RTF of the same, read back by an RTF reader.
  d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(qobject_cast<QComboBox *>(control(d, 1145))->itemText(0), QString::fromStdString(systemPath("current.txt")));
  generate(d, true, true, systemPath("current.rtf"));
  ASSERT_TRUE(zotest::waitUntil(gone));
  EXPECT_EQ(zotest::readText(out.file("current.rtf")), expected("current.rtf"));
  const QString text = rtfText(out.file("current.rtf"));
  EXPECT_TRUE(text.contains("Label :dial {1}\\")) << text.toStdString();
  EXPECT_TRUE(text.contains("[Vek Information]"));
}

TEST_F(Generator, OlderFormatSettingsWriteThePagedLayouts) {
  composition();
  struct Case {
    const char *style, *expected;
  } cases[] = {{"0", "v30_list.txt"}, {"1", "v30_one.txt"}, {"2", "v30_two.txt"}};
  for (const Case &c : cases) {
    const std::string env = out.file(std::string("v30_") + c.style + ".zodenv");
    zotest::writeText(env, std::string("[Version]\r\nVersion=\r\n[Main]\r\n[Output]\r\nFilename=\r\nAfterCommandString=\r\n"
                                       "[Format]\r\nStyle=") +
                               c.style +
                               "\r\nOtherStyle=Statistics\r\nHeader=1\r\nHeaderStr=Vek Report\r\nFooter=1\r\n"
                               "FooterStr=end\r\nPage=1\r\nDate=0\r\nLineLength=" +
                               (c.style[0] == '2' ? "150" : "100") +
                               "\r\nPageLength=40\r\nFreeFormat=\r\nLimitStringLength=1\r\nLimitStringLengthNumber=2\r\n"
                               "FileHeaderString=\r\n[Information]\r\nBasicMemo=1\r\n");
    veks[3]->set_vek_memo(N("first line\r\nsecond line\r\nthird line"));
    CDocDlg *d = open();
    ASSERT_NE(d, nullptr);
    type(qobject_cast<QComboBox *>(control(d, 1146))->lineEdit(), pf::toSystemPath(env));
    const std::string target = out.file(c.expected);
    // Yes to the old format, then the output file chosen; the run starts.
    Answer answer([&](QWidget *w) {
      if (qobject_cast<QMessageBox *>(w)) return pressButton(w, QMessageBox::Yes);
      if (auto *f = qobject_cast<QFileDialog *>(w)) {
        // Typed as a user would: selectFile alone does not take a second
        // time in a process once the dialog's model has loaded the folder.
        if (auto *name = f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
          name->setText(QString::fromStdString(target));
        else
          f->selectFile(QString::fromStdString(target));
        QMetaObject::invokeMethod(f, "accept", Qt::QueuedConnection);
      }
    });
    click(control(d, 1085));
    ASSERT_TRUE(zotest::waitUntil(gone)) << c.style;
    EXPECT_EQ(zotest::readText(target), expected(c.expected)) << c.style;
  }
}

TEST_F(Generator, JapaneseHtmlShowsInABrowser) {
  zotest::Language japanese("jpn");
  composition();
  veks[3]->set_own_name(N(pf::fromQString(QString::fromUtf8("日本語の名前")).c_str()));
  CDocDlg *d = open();
  ASSERT_NE(d, nullptr);
  generate(d, true, false, systemPath("jp.htm"));
  ASSERT_TRUE(zotest::waitUntil(gone));
  const std::string html = zotest::readText(out.file("jp.htm"));
  EXPECT_EQ(html.rfind("<html>", 0), 0u);
  const QString dom = browserDom(out.file("jp.htm"));
  EXPECT_TRUE(dom.contains(QString::fromUtf8("日本語の名前"))) << dom.toStdString();
  EXPECT_TRUE(dom.contains(QString::fromUtf8("ラベル名")));
}

TEST_F(Generator, PrintsToPdf) {
  for (int i = 0; i < 30; ++i) made(("v" + std::to_string(i)).c_str(), 10 + i, 10, 50, 20, nullptr, "number", i);
  const std::string pdf = out.file("print.pdf");
  pf::registryWriteString(pf::RegistryRoot::CurrentUser, "Profile\\windows", "device",
                          "PDF,PDF," + pf::toSystemPath(pdf));
  CDocDlg *d = open();
  ASSERT_NE(d, nullptr);
  // The destination is the printer when the settings say so.
  const std::string settings = out.file("print.zodenv");
  zotest::writeText(settings, "");
  Answer ok([](QWidget *w) {
    if (auto *b = w->findChild<QDialogButtonBox *>()) zotest::clickInWindow(b->button(QDialogButtonBox::Ok));
  });
  ZoDocEnv printing;
  printing.SetVersion("V4.0");
  printing.SetTypeOfDetail(1);
  printing.SetFilename(pf::toSystemPath(out.file("print.txt")).c_str());
  ASSERT_EQ(printing.Write(pf::toSystemPath(settings).c_str()), 1);
  pf::writePrivateProfileString("Output", "Output", "0", pf::toSystemPath(settings).c_str());
  type(qobject_cast<QComboBox *>(control(d, 1146))->lineEdit(), pf::toSystemPath(settings));
  click(control(d, 1085));
  click(control(d, 1));
  ASSERT_TRUE(zotest::waitUntil(gone, 20000));
  EXPECT_EQ(ok.asked, 1);
  QProcess pages;
  pages.start("pdftoppm", {"-r", "60", "-png", QString::fromStdString(pdf), QString::fromStdString(out.file("page"))});
  ASSERT_TRUE(pages.waitForFinished(30000));
  QImage first(QString::fromStdString(out.file("page-1.png"))), second(QString::fromStdString(out.file("page-2.png")));
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  auto dark = [](const QImage &im) {
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x) n += qGray(im.pixel(x, y)) < 200;
    return n;
  };
  EXPECT_GT(dark(first), 200);
  EXPECT_GT(dark(second), 20);
  // Nothing went to the output file's name.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out.file("print.txt"))));
}

TEST_F(Generator, AbortStopsALongRunWithAClick) {
  manyVeks();
  CDocDlg *d = open();
  ASSERT_NE(d, nullptr);
  // Long enough to be served messages while it runs: every item of every vek.
  everyItem(d);
  QWidget *abort = control(d, 1082);
  EXPECT_FALSE(abort->isEnabled());
  bool seenRunning = false;
  // Served by the generation's own message pump while it runs: Abort takes
  // a click.
  QTimer poll;
  QPointer<QWidget> alive(abort);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!alive) return poll.stop();
    if (!abort->isEnabled()) return;
    seenRunning = !control(d, 1)->isEnabled() && !d->Page1()->list->isEnabled();
    poll.stop();
    click(abort);
  });
  poll.start(1);
  generate(d, false, true, systemPath("long.txt"));
  EXPECT_TRUE(seenRunning);
  ASSERT_FALSE(gone());
  EXPECT_TRUE(control(d, 1)->isEnabled());
  EXPECT_TRUE(d->Page1()->list->isEnabled());
  EXPECT_FALSE(abort->isEnabled());
  EXPECT_EQ(qobject_cast<QLineEdit *>(control(d, 1088))->text(), "The generation was canceled.");
  // The run stopped before the end.
  const std::string text = zotest::readText(out.file("long.txt"));
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(out.file("long.txt"))));
  EXPECT_NE(text.find("  Label       :v0("), std::string::npos);
  EXPECT_EQ(text.find("  Label       :v" + std::to_string(kLongRun - 1) + "("), std::string::npos);
  click(control(d, 2));
  EXPECT_TRUE(gone());
}

TEST_F(Generator, TheCollectorNumbersTheVeksItIsGiven) {
  composition();
  Gauge *board = veks[0], *meter = veks[1], *dial = veks[2], *note = veks[3];
  // Options 0: the list veks once each; option 1 adds the descendants in
  // child order, and a list vek already collected as one is not taken again.
  ZoVekList list;
  for (ZoSimpleVek *v : {static_cast<ZoSimpleVek *>(meter), static_cast<ZoSimpleVek *>(note),
                         static_cast<ZoSimpleVek *>(meter)})
    list.append(v);
  int count = 0;
  {
    ZoDocData info(&list, 0, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(info.VekADD(1), meter);
    EXPECT_EQ(info.Paste_Level(1), 1);  // its parent is not collected
    EXPECT_EQ(info.VekADD(3), nullptr);
    EXPECT_EQ(info.Size_W(3), -1);
    EXPECT_EQ(info.Size_W(1), 80);
    EXPECT_STREQ(info.Shadow(1), "FLAT");
    EXPECT_EQ(info.Border_Width(1), 1);
  }
  ZoVekList tree;
  tree.append(board);
  tree.append(dial);
  {
    ZoDocData info(&tree, 1, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(info.VekID(dial), 3);
    EXPECT_EQ(info.Paste_Level(3), 2);
    EXPECT_EQ(info.Vek_PasteNum(board), 3);
    EXPECT_STREQ(info.Output_Slot_Value(3), "\"on \"air\"\"");
    EXPECT_STREQ(info.Slot_Type(1, 0), "NUMBER");
    EXPECT_EQ(info.Connection_Size(1), 0);
  }
  // A collection after a larger one starts afresh: none of the veks it does
  // not hold is numbered, and the names are its own.
  {
    ZoDocData info(&list, 0, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(info.VekID(board), -1);
    EXPECT_EQ(info.VekID(dial), -1);
    EXPECT_EQ(info.VekID(note), 2);
    EXPECT_EQ(info.Vek_Name_Text(1), "meter");
    EXPECT_EQ(info.Vek_Name_Text(2), "note");
  }
  // Slot texts: a long string is cut to 1,000 bytes in quotes, an INT slot is
  // empty, a dictionary shows its first entry with its line break kept once.
  std::string big(1500, 'x');
  char *p = big.data();
  dial->get_model()->set_value(N("text"), &p);
  ZoSlot *text = dial->get_model()->get_slot_at(1);
  EXPECT_EQ(std::strlen(ZoDocData::String_Value(text)), 1002u);
  int number = 4;
  ZoSlot ints(N("n"), ZO_INT, &number, nullptr);
  EXPECT_STREQ(ZoDocData::String_Value(&ints), "");
  // Numbers with 15 significant digits, whole ones as their digits.
  const struct {
    double value;
    const char *text;
  } numbers[] = {{0, "0"},          {-0.0, "-0"},        {3, "3"},
                 {-7, "-7"},        {12.5, "12.5"},      {999999999999999, "999999999999999"},
                 {1e15, "1e+15"},   {-1e15, "-1e+15"},   {0.1, "0.1"},
                 {1.0 / 3, "0.333333333333333"},         {123456789012345678.0, "1.23456789012346e+17"}};
  for (const auto &c : numbers) {
    double value = c.value;
    ZoSlot slot(N("x"), ZO_NUMBER, &value, nullptr);
    EXPECT_STREQ(ZoDocData::String_Value(&slot), c.text) << c.text;
  }
  ZoDictionary dict;
  char *ab = N("a\r\nb");
  dict.atPut(N("k"), &ab, ZO_STRING);
  auto freed = [](char *s) {
    std::string r = s;
    std::free(s);
    return r;
  };
  EXPECT_EQ(freed(ZoDocData::Print_Dic(&dict)), "(\"k\",\"a\r\nb\")");
  ZoDictionary none;
  EXPECT_EQ(freed(ZoDocData::Print_Dic(&none)), "(none)");
}

TEST_F(Generator, AfterCommandOpensOnlyTheWrittenDocument) {
  composition();
  // A settings file whose command text names a program: it is never run.
  const std::string marker = out.file("ran");
  const std::string settings = out.file("after.zodenv");
  ZoDocEnv env;
  env.SetVersion("V4.0");
  env.SetTypeOfList(1);
  env.SetAfterCommand(1);
  env.SetAfterCommandString(("touch " + marker).c_str());
  ASSERT_EQ(env.Write(pf::toSystemPath(settings).c_str()), 1);
  QTextBrowser opened;
  QDesktopServices::setUrlHandler("file", &opened, "setSource");
  CDocDlg *d = open();
  ASSERT_NE(d, nullptr);
  type(qobject_cast<QComboBox *>(control(d, 1146))->lineEdit(), pf::toSystemPath(settings));
  click(control(d, 1085));
  type(qobject_cast<QComboBox *>(control(d, 1145))->lineEdit(), systemPath("after.txt"));
  click(control(d, 1));
  ASSERT_TRUE(zotest::waitUntil(gone));
  QDesktopServices::unsetUrlHandler("file");
  EXPECT_EQ(opened.source(), QUrl::fromLocalFile(QString::fromStdString(out.file("after.txt"))));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marker)));
}

// ---- the pages ---------------------------------------------------------------

struct Pages : Generator {
  static QCheckBox *box(CDocPage *page, int id) {
    auto *b = page->Check(id);
    EXPECT_NE(b, nullptr) << id;
    return b;
  }
  static void key(QWidget *d, int k, Qt::KeyboardModifiers m = {}) {
    QTest::keyClick(d->windowHandle(), static_cast<Qt::Key>(k), m);
    pf::processPendingMessages();
  }
  static QStringList tabs(CDocDlg *d) {
    QStringList t;
    for (int i = 0; i < d->Tabs()->count(); ++i) t << d->Tabs()->tabText(i);
    return t;
  }
  static void rightClick(QWidget *w, QPoint at) {
    QWidget *top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, w->mapTo(top, at));
    pf::processPendingMessages();
  }
};

TEST_F(Pages, TabsFollowTheStylesAndCtrlTabMovesBetweenThem) {
  composition();
  CDocDlg *d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(tabs(d), QStringList{"Main"});
  tick(d->Page1()->list);
  EXPECT_EQ(tabs(d), (QStringList{"Main", "Options"}));
  tick(d->Page1()->detail);
  EXPECT_EQ(tabs(d), (QStringList{"Main", "Select Data", "Options"}));
  // Ctrl+Tab from a control of the page: Main, Select Data, Options, Main.
  EXPECT_TRUE(d->Page1()->list->hasFocus());
  key(d, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(d->CurrentPage(), d->Page2());
  EXPECT_TRUE(d->Page2()->Control(1116)->hasFocus());
  key(d, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(d->CurrentPage(), d->Page3());
  EXPECT_TRUE(d->Page3()->Control(1138)->hasFocus());
  key(d, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(d->Tabs()->currentIndex(), 0);
  EXPECT_EQ(d->CurrentPage(), d->Page1());
  // Ctrl+Shift+Tab on Main goes to the last tab, with two tabs as with three.
  key(d, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(d->CurrentPage(), d->Page3());
  key(d, Qt::Key_Tab, Qt::ControlModifier);
  tick(d->Page1()->detail);
  EXPECT_EQ(tabs(d), (QStringList{"Main", "Options"}));
  key(d, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(d->Tabs()->currentIndex(), 1);
  EXPECT_EQ(d->CurrentPage(), d->Page3());
  // Enter inside a page neither closes nor generates.
  key(d, Qt::Key_Return);
  EXPECT_FALSE(gone());
  // Opened on the whole desk top: the selection and its relations stay off.
  key(d, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_TRUE(d->Page1()->all->isChecked());
  EXPECT_FALSE(d->Page1()->selected->isEnabled());
  tick(d->Page1()->detail);
  for (int id : {1101, 1103, 1105, 1107, 1109, 1111}) EXPECT_FALSE(d->Page1()->Control(id)->isEnabled()) << id;
  click(control(d, 2));
}

TEST_F(Pages, RangeChecksRefuseAndKeepThePage) {
  composition();
  CDocDlg *d = open();
  ASSERT_NE(d, nullptr);
  tick(d->Page1()->detail);
  key(d, Qt::Key_Tab, Qt::ControlModifier);
  CPage2 *p2 = d->Page2();
  ASSERT_EQ(d->CurrentPage(), p2);
  auto *lines = qobject_cast<QLineEdit *>(p2->Control(1131));
  // The line count is on while the slot values are.
  EXPECT_FALSE(lines->isEnabled());
  tick(box(p2, 1033));
  ASSERT_TRUE(lines->isEnabled());
  type(lines, "0");
  QStringList prompts;
  Answer answer([&](QWidget *w) {
    if (auto *m = qobject_cast<QMessageBox *>(w)) {
      prompts << m->text();
      pressButton(w, QMessageBox::Ok);
    }
  });
  // Unchecking the slot switch, leaving the page, OK: each refused.
  tick(box(p2, 1027));
  EXPECT_TRUE(box(p2, 1027)->isChecked());
  key(d, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(d->CurrentPage(), p2);
  EXPECT_EQ(d->Tabs()->currentIndex(), 1);
  zotest::clickInWindow(d->Tabs(), d->Tabs()->tabRect(2).center());
  EXPECT_EQ(d->CurrentPage(), p2);
  EXPECT_EQ(d->Tabs()->currentIndex(), 1);
  type(qobject_cast<QComboBox *>(control(d, 1145))->lineEdit(), systemPath("never.txt"));
  click(control(d, 1));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out.file("never.txt"))));
  ASSERT_EQ(prompts.size(), 4);
  for (const QString &p : prompts) EXPECT_EQ(p, "Please enter an integer between 1 and 9999.");
  // A number in range lets the page go; the arrows step within the range.
  type(lines, "9999");
  const auto arrows = p2->Control(1136)->findChildren<QToolButton *>();
  ASSERT_EQ(arrows.size(), 2);
  click(arrows[0]);
  EXPECT_EQ(lines->text(), "9999");
  click(arrows[1]);
  EXPECT_EQ(lines->text(), "9998");
  tick(box(p2, 1027));
  EXPECT_FALSE(box(p2, 1027)->isChecked());
  EXPECT_FALSE(lines->isEnabled());
  EXPECT_FALSE(p2->Control(1029)->isEnabled());
  // All Select checks every box; Clear leaves the four switches and no item.
  click(p2->Control(1133));
  for (QCheckBox *b : p2->findChildren<QCheckBox *>()) EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
  click(p2->Control(1135));
  for (QCheckBox *b : p2->findChildren<QCheckBox *>()) {
    const int id = zoasker::ControlId(b);
    const bool group = id == 1116 || id == 1027 || id == 1147 || id == 1044;
    EXPECT_EQ(b->isChecked(), group) << id;
  }
  EXPECT_EQ(prompts.size(), 4);
  key(d, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(d->CurrentPage(), d->Page3());

  // The V3.0 page lengths come from settings only; out of range, every
  // generation and every save stops with their message.
  struct Case {
    const char *key, *value, *message;
  } cases[] = {{"LineLength", "50", "The length of a line must be between 70 and 999"},
               {"PageLength", "1000", "The number of lines in a page must be between 40 and 999"}};
  for (const Case &c : cases) {
    const std::string env = out.file(std::string(c.key) + ".zodenv");
    ZoDocEnv settings;
    settings.SetVersion("V4.0");
    settings.SetTypeOfList(1);
    settings.SetLineLength(100);
    ASSERT_EQ(settings.Write(pf::toSystemPath(env).c_str()), 1);
    pf::writePrivateProfileString("Format", c.key, c.value, pf::toSystemPath(env).c_str());
    type(qobject_cast<QComboBox *>(control(d, 1146))->lineEdit(), pf::toSystemPath(env));
    click(control(d, 1085));
    // Reading still works; what the pages held before may be refused first.
    prompts.clear();
    const std::string before = zotest::readText(env);
    click(control(d, 1084));
    click(control(d, 1));
    EXPECT_EQ(prompts, (QStringList{c.message, c.message})) << c.key;
    EXPECT_EQ(zotest::readText(env), before);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out.file("never.txt"))));
  }
  click(control(d, 2));
}

TEST_F(Pages, HeaderPatternsTemplatesAndTheStatisticsStyle) {
  // The template folder: built-in names take their places, other files and
  // a bare ending are not offered.
  zotest::TempDir formats;
  for (const char *f : {"my.FDF", "RTF LIST.FDF", "HTML LIST.fdf", "x.txt", ".fdf"})
    zotest::writeText(formats.file(f), "");
  pf::registryWriteString(pf::RegistryRoot::LocalMachine, "Software\\Korvalt\\Vekmosaicworks\\4.1\\INI\\Vekmosaicworks",
                          "DocFormatPath", pf::toSystemPath(formats.path()));
  composition();
  CDocDlg *d = open();
  ASSERT_NE(d, nullptr);
  QComboBox *styles = d->Page1()->otherFormat;
  QStringList names;
  for (int i = 0; i < styles->count(); ++i) names << styles->itemText(i);
  EXPECT_EQ(names, (QStringList{"Statistics", "HTML LIST", "RTF LIST", "my"}));
  EXPECT_FALSE(styles->isEnabled());
  tick(d->Page1()->other);
  ASSERT_TRUE(styles->isEnabled());
  // The tabs follow the position: a detail template has items to choose.
  EXPECT_EQ(tabs(d), (QStringList{"Main", "Options"}));
  click(styles);
  ASSERT_TRUE(zotest::waitUntil([styles] { return styles->view()->isVisible(); }));
  QTest::keyClick(styles->view()->window()->windowHandle(), Qt::Key_Home);
  QTest::keyClick(styles->view()->window()->windowHandle(), Qt::Key_Down);
  QTest::keyClick(styles->view()->window()->windowHandle(), Qt::Key_Return);
  pf::processPendingMessages();
  EXPECT_EQ(styles->currentText(), "HTML LIST");
  EXPECT_EQ(tabs(d), (QStringList{"Main", "Select Data", "Options"}));
  click(styles);
  ASSERT_TRUE(zotest::waitUntil([styles] { return styles->view()->isVisible(); }));
  QTest::keyClick(styles->view()->window()->windowHandle(), Qt::Key_Home);
  QTest::keyClick(styles->view()->window()->windowHandle(), Qt::Key_Return);
  pf::processPendingMessages();
  EXPECT_EQ(tabs(d), (QStringList{"Main", "Options"}));

  // The file header's list offers the patterns with the time now; a pick
  // leaves the bare pattern.
  key(d, Qt::Key_Tab, Qt::ControlModifier);
  CPage3 *p3 = d->Page3();
  ASSERT_EQ(d->CurrentPage(), p3);
  auto *header = qobject_cast<QComboBox *>(p3->Control(1013));
  EXPECT_FALSE(header->isEnabled());
  tick(box(p3, 1144));
  ASSERT_TRUE(header->isEnabled());
  // Alt+Down drops the list down.
  click(header->lineEdit());
  QTest::keyClick(d->windowHandle(), Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(zotest::waitUntil([header] { return header->view()->isVisible(); }));
  QStringList offered;
  for (int i = 0; i < header->count(); ++i) offered << header->itemText(i);
  ASSERT_EQ(header->count(), 6) << offered.join("|").toStdString();
  EXPECT_TRUE(header->itemText(2).startsWith("\\O \\D,\\Y (")) << header->itemText(2).toStdString();
  QWindow *list = header->view()->window()->windowHandle();
  // The list's cursor starts on its first entry.
  for (int i = 0; i < 2; ++i) QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  pf::processPendingMessages();
  zotest::waitUntil([header] { return header->currentText() == "\\O \\D,\\Y"; });
  ASSERT_EQ(header->currentText(), "\\O \\D,\\Y");
  // Type the header instead, as "Made \Y": the document starts with it.
  type(header->lineEdit(), "Made \\Y");
  generate(d, false, false, systemPath("stats"));
  ASSERT_TRUE(zotest::waitUntil(gone));
  const std::string year = std::to_string(QDate::currentDate().year());
  const std::string text = zotest::readText(out.file("stats.txt"));
  EXPECT_EQ(text.rfind("Made " + year + "\r\n\r\n[Statistics]\r\n  Vek(Total4):\r\n", 0), 0u) << text;
  pf::registryDeleteValue(pf::RegistryRoot::LocalMachine, "Software\\Korvalt\\Vekmosaicworks\\4.1\\INI\\Vekmosaicworks",
                          "DocFormatPath");
}

TEST_F(Pages, ARunDisablesTheListedControlsAndGivesThemBack) {
  manyVeks();
  CDocDlg *d = open();
  ASSERT_NE(d, nullptr);
  everyItem(d);
  // The state of every page control with an id, before, during and after.
  auto states = [d] {
    std::map<std::string, bool> s;
    for (CDocPage *p : {static_cast<CDocPage *>(d->Page1()), static_cast<CDocPage *>(d->Page2()),
                        static_cast<CDocPage *>(d->Page3()), static_cast<CDocPage *>(d->Page4())})
      for (QWidget *w : p->findChildren<QWidget *>())
        if (int id = zoasker::ControlId(w)) s[std::to_string(p == d->Page4() ? 4 : p == d->Page3() ? 3 : p == d->Page2() ? 2 : 1) + ":" + std::to_string(id)] = w->isEnabled();
    return s;
  };
  const auto before = states();
  std::map<std::string, bool> during;
  QTimer poll;
  QPointer<CDocDlg> alive(d);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!alive) return poll.stop();
    if (!control(d, 1082)->isEnabled()) return;
    poll.stop();
    during = states();
    click(control(d, 1082));
  });
  poll.start(1);
  generate(d, false, true, systemPath("run.txt"));
  ASSERT_FALSE(during.empty());
  const std::set<std::string> listed = [] {
    std::set<std::string> l;
    for (int id : {1089, 1090, 1092, 1094, 1096, 1099, 1101, 1103, 1105, 1107, 1109, 1111}) l.insert("1:" + std::to_string(id));
    for (int id : {1116, 1118, 1120, 1122, 1124, 1126, 1148, 1149, 1021, 1164, 1023, 1025, 1027, 1029, 1031, 1033, 1131,
                   1158, 1035, 1147, 1037, 1038, 1039, 1040, 1042, 1044, 1045, 1047, 1049, 1150, 1055, 1057, 1059, 1061,
                   1133, 1135})
      l.insert("2:" + std::to_string(id));
    for (int id : {1138, 1144, 1013, 1142}) l.insert("3:" + std::to_string(id));
    return l;
  }();
  EXPECT_EQ(listed.size(), 52u);
  for (const auto &[id, on] : before) {
    if (listed.count(id)) EXPECT_FALSE(during[id]) << id;
    else EXPECT_EQ(during[id], on) << id;
  }
  EXPECT_TRUE(before.at("4:1002"));
  EXPECT_TRUE(before.at("2:1015"));
  EXPECT_FALSE(before.at("1:1099"));
  EXPECT_EQ(states(), before);
  click(control(d, 2));
}

TEST_F(Pages, EveryControlAnswersHelpWithItsTopic) {
  composition();
  const char *key = "Software\\Korvalt\\Vekmosaicworks\\4.1\\INI\\Vekmosaicworks";
  pf::RegistryValue installed;
  ASSERT_TRUE(pf::registryReadValue(pf::RegistryRoot::LocalMachine, key, "SysHelpPath", &installed));
  const std::string page = std::string(std::getenv("ZO_HOME_DIR")) + "/help/zokscribe.html";
  const std::string shipped = zotest::readText(page), topic = page + "#";
  pf::helpClose();
  // Without the help folder, F1 shows nothing.
  pf::registryDeleteValue(pf::RegistryRoot::LocalMachine, key, "SysHelpPath");
  CDocDlg *d = open();
  ASSERT_NE(d, nullptr);
  click(qobject_cast<QComboBox *>(control(d, 1145))->lineEdit());
  QTest::keyClick(d->windowHandle(), Qt::Key_F1);
  EXPECT_FALSE(pf::helpIsOpen()) << pf::helpShowing();
  click(control(d, 2));
  pf::registryWriteString(pf::RegistryRoot::LocalMachine, key, "SysHelpPath", installed.bytes.c_str());
  d = open();
  ASSERT_NE(d, nullptr);
  tick(d->Page1()->detail);
  // F1 on the output name shows the combo box's topic, not its edit part's.
  click(qobject_cast<QComboBox *>(control(d, 1145))->lineEdit());
  QTest::keyClick(d->windowHandle(), Qt::Key_F1);
  EXPECT_EQ(pf::helpShowing(), topic + "1145");
  // Every control of every page that takes the focus: its own topic.
  for (CDocPage *p : {static_cast<CDocPage *>(d->Page1()), static_cast<CDocPage *>(d->Page2()),
                      static_cast<CDocPage *>(d->Page3())}) {
    while (d->CurrentPage() != p) Pages::key(d, Qt::Key_Tab, Qt::ControlModifier);
    for (QWidget *w : p->findChildren<QWidget *>()) {
      const int id = zoasker::ControlId(w);
      if (!id || !w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) continue;
      w->setFocus();
      pf::helpClose();
      QTest::keyClick(d->windowHandle(), Qt::Key_F1);
      EXPECT_EQ(pf::helpShowing(), topic + std::to_string(id)) << id;
      EXPECT_NE(shipped.find("name=\"" + std::to_string(id) + "\""), std::string::npos) << id;
    }
  }
  // The tab strip and the Help button have no topic.
  pf::helpClose();
  d->Tabs()->setFocus();
  QTest::keyClick(d->windowHandle(), Qt::Key_F1);
  control(d, 57672)->setFocus();
  QTest::keyClick(d->windowHandle(), Qt::Key_F1);
  EXPECT_FALSE(pf::helpIsOpen());
  // Right-click: no menu on the Help button; "What's This?" on a page control.
  QStringList menus;
  QTimer menu;
  QObject::connect(&menu, &QTimer::timeout, [&] {
    auto *p = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!p || !p->isVisible() || !p->windowHandle() || !p->windowHandle()->isExposed()) return;
    menus << p->actions().first()->text();
    QTest::keyClick(p->windowHandle(), Qt::Key_Down);
    QTest::keyClick(p->windowHandle(), Qt::Key_Return);
  });
  menu.start(10);
  QWidget *helpButton = control(d, 57672);
  rightClick(helpButton, helpButton->rect().center());
  EXPECT_TRUE(menus.isEmpty());
  QWidget *memo = d->Page3()->Control(1142);
  rightClick(memo, QPoint(6, memo->height() / 2));
  ASSERT_TRUE(zotest::waitUntil([&] { return !menus.isEmpty() && pf::helpIsOpen(); }));
  EXPECT_EQ(menus, QStringList{"&What's This?"});
  EXPECT_EQ(pf::helpShowing(), topic + "1142");
  // The caption's help: help mode, then a click on a control.
  QWhatsThis::enterWhatsThisMode();
  zotest::clickInWindow(control(d, 1084));
  EXPECT_EQ(pf::helpShowing(), topic + "1084");
  EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
  menu.stop();
  pf::helpClose();
  click(control(d, 2));
}

// ---- the built-in templates of the installation --------------------------------

struct BuiltIn : Pages {
  ZoSimpleVek *procedure = nullptr;
  const char *program = "slot Number a;\nslot Number b;\naction a() { b = a * 2; }\n";

  // The composition, "meter" connected to the slot "number" of "board", and
  // a procedure vek "calc" with its program.
  void compositionWithProgram() {
    composition();
    ASSERT_TRUE(veks[1]->connect(veks[0], N("number")));
    procedure = CreateVek(N("ZoProcedureVek"));
    ASSERT_NE(procedure, nullptr);
    procedure->set_own_name(N("calc"));
    char *text = N(program);
    ASSERT_TRUE(procedure->get_model()->set_value(N("program"), &text));
    pf::processPendingMessages();
  }
  static QStringList entries(QComboBox *list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->itemText(i);
    return names;
  }
  // "Other Format" on, the list and detail styles off, the entry at the
  // position picked from the drop-down list with the keys.
  void chooseTemplate(CDocDlg *d, int position) {
    if (d->Page1()->list->isChecked()) tick(d->Page1()->list);
    if (d->Page1()->detail->isChecked()) tick(d->Page1()->detail);
    if (!d->Page1()->other->isChecked()) tick(d->Page1()->other);
    QComboBox *styles = d->Page1()->otherFormat;
    click(styles);
    ASSERT_TRUE(zotest::waitUntil([styles] { return styles->view()->isVisible(); }));
    QWindow *popup = styles->view()->window()->windowHandle();
    QTest::keyClick(popup, Qt::Key_Home);
    for (int i = 0; i < position; ++i) QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    pf::processPendingMessages();
    ASSERT_EQ(styles->currentIndex(), position);
  }
  // The template at the position written to the file, with OK.
  void write(int position, const std::string &file, std::function<void(CDocDlg *)> more = {}) {
    CDocDlg *d = open();
    ASSERT_NE(d, nullptr);
    chooseTemplate(d, position);
    if (more) more(d);
    type(qobject_cast<QComboBox *>(control(d, 1145))->lineEdit(), systemPath(file));
    click(control(d, 1));
    ASSERT_TRUE(zotest::waitUntil(gone)) << file;
    const std::string text = zotest::readText(out.file(file));
    EXPECT_EQ(text.find(":Err:"), std::string::npos) << text;
  }
};

TEST_F(BuiltIn, AFreshInstallationOffersAndWritesTheFiveTemplates) {
  compositionWithProgram();
  // A template of the user's own, kept in the user's data beside the
  // installation's folder, comes after the built-in ones.
  const std::string own = std::string(std::getenv("ZO_USER_DATA")) + "/usr/docformat/english";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(own)));
  zotest::writeText(own + "/names.fdf", "%sVekLabelTitle% { \"%s\\n\" } ;\r\n");
  CDocDlg *d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(entries(d->Page1()->otherFormat),
            (QStringList{"Statistics", "HTML LIST", "HTML DETAIL", "PROGRAM", "RTF LIST", "RTF DETAIL", "names"}));
  click(control(d, 2));

  // HTML LIST, with the geometry chosen on Select Data: a table row per vek.
  write(1, "list.htm", [](CDocDlg *dlg) {
    EXPECT_EQ(tabs(dlg), (QStringList{"Main", "Select Data", "Options"}));
    zotest::clickInWindow(dlg->Tabs(), dlg->Tabs()->tabRect(1).center());
    ASSERT_EQ(dlg->CurrentPage(), dlg->Page2());
    tick(box(dlg->Page2(), 1149));
  });
  const QString list = browserDom(out.file("list.htm"));
  EXPECT_TRUE(list.contains("<h1>Veks</h1>")) << list.toStdString();
  EXPECT_TRUE(list.contains("<th>No.</th><th>Name</th><th>Class</th><th>X</th><th>Y</th><th>Width</th><th>Height</th>"));
  EXPECT_EQ(list.count("<tr>"), 6);
  const QString cls = QString::fromLatin1(veks[3]->get_class_name());
  EXPECT_TRUE(QRegularExpression("<tr><td>\\d</td><td>note</td><td>" + QRegularExpression::escape(cls) +
                                 "</td><td>400</td><td>40</td><td>120</td><td>60</td></tr>")
                  .match(list)
                  .hasMatch())
      << list.toStdString();
  for (const char *name : {"board", "meter", "dial {1}\\", "calc"})
    EXPECT_TRUE(list.contains(QString("<td>") + name + "</td>")) << name;

  // HTML DETAIL: a section per vek, with its slots and their values.
  write(2, "detail.htm", [](CDocDlg *dlg) {
    zotest::clickInWindow(dlg->Tabs(), dlg->Tabs()->tabRect(1).center());
    for (int id : {1029, 1031, 1033, 1038, 1040}) tick(box(dlg->Page2(), id));
  });
  const QString detail = browserDom(out.file("detail.htm"));
  EXPECT_EQ(detail.count("<h2>"), 5) << detail.toStdString();
  EXPECT_TRUE(detail.contains(QRegularExpression("<h2>\\d\\. dial \\{1\\}\\\\</h2>"))) << detail.toStdString();
  EXPECT_TRUE(detail.contains("<td>text</td><td>STRING</td><td>\"on \"air\"\"</td>")) << detail.toStdString();
  EXPECT_TRUE(detail.contains("<tr><th>Direction</th><th>Vek</th><th>Kind</th></tr>")) << detail.toStdString();
  EXPECT_TRUE(detail.contains("<tr><td>to</td><td>board</td><td>pasting</td></tr>")) << detail.toStdString();

  // PROGRAM: the procedure vek's program, line by line.
  write(3, "programs.txt");
  const std::string programs = zotest::readText(out.file("programs.txt"));
  EXPECT_EQ(programs.rfind("Programs of the veks\r\n\r\n", 0), 0u) << programs;
  const std::string heading = " calc (" + std::string(procedure->get_class_name()) + ")\r\n";
  EXPECT_NE(programs.find(heading + "slot Number a;\r\nslot Number b;\r\naction a() { b = a * 2; }\r\n"),
            std::string::npos)
      << programs;
  EXPECT_EQ(programs.find("board"), std::string::npos) << programs;

  // RTF LIST and RTF DETAIL, read by an RTF reader.
  write(4, "list.rtf");
  const QString rtfList = rtfText(out.file("list.rtf"));
  EXPECT_TRUE(rtfList.contains("Veks")) << rtfList.toStdString();
  EXPECT_TRUE(rtfList.contains(QRegularExpression("\\tnote\\t" + QRegularExpression::escape(cls) +
                                                  "\\t400\\t40\\t120\\t60")))
      << rtfList.toStdString();
  for (const char *name : {"board", "meter", "dial {1}\\", "calc"})
    EXPECT_TRUE(rtfList.contains(QString("\t") + name + "\t")) << name;
  write(5, "detail.rtf");
  const QString rtfDetail = rtfText(out.file("detail.rtf"));
  EXPECT_TRUE(rtfDetail.contains("Veks in detail")) << rtfDetail.toStdString();
  for (const char *name : {"board", "meter", "dial {1}\\", "note", "calc"})
    EXPECT_TRUE(rtfDetail.contains(QRegularExpression(QString("\\d\\. ") + QRegularExpression::escape(name) + "\\n")))
        << name;

  // The user's own template, read from the user's data.
  write(6, "names.txt");
  const std::string names = zotest::readText(out.file("names.txt"));
  for (const char *name : {"board\r\n", "meter\r\n", "note\r\n", "calc\r\n"})
    EXPECT_NE(names.find(name), std::string::npos) << names;
}

// In Japanese the built-in templates are the ones named in Japanese; the
// template folder follows the language even when an English run seeded it.
struct JapaneseBuiltIn : BuiltIn {
  zotest::Language japanese{"jpn"};
  void SetUp() override {
    pf::registryWriteString(pf::RegistryRoot::LocalMachine,
                            "Software\\Korvalt\\Vekmosaicworks\\4.1\\INI\\Vekmosaicworks", "DocFormatPath",
                            "$(ZODIR)\\usr\\docformat\\english");
    BuiltIn::SetUp();
  }
};

TEST_F(JapaneseBuiltIn, TheJapaneseTemplatesAreOfferedAndWrite) {
  compositionWithProgram();
  veks[3]->set_own_name(N(pf::fromQString(QString::fromUtf8("日本語の名前")).c_str()));
  CDocDlg *d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(entries(d->Page1()->otherFormat),
            (QStringList{QString::fromUtf8("集計情報"), QString::fromUtf8("HTML一覧"), QString::fromUtf8("HTML詳細"),
                         QString::fromUtf8("Program抽出"), QString::fromUtf8("RTF一覧"),
                         QString::fromUtf8("RTF詳細")}));
  click(control(d, 2));
  write(1, "jp.htm");
  const QString dom = browserDom(out.file("jp.htm"));
  EXPECT_TRUE(dom.contains(QString::fromUtf8("<h1>ヴェク一覧</h1>"))) << dom.toStdString();
  EXPECT_TRUE(dom.contains(QString::fromUtf8("<th>番号</th><th>名前</th><th>クラス</th></tr>")));
  EXPECT_TRUE(dom.contains(QString::fromUtf8("<td>日本語の名前</td>")));
  // The RTF reader at hand reads no Japanese: the rows are read with it, the
  // Japanese texts are found as the code page's bytes RTF writes them in.
  write(4, "jp.rtf");
  const QString rtf = rtfText(out.file("jp.rtf"));
  EXPECT_TRUE(rtf.contains(QRegularExpression("\\tboard\\tZoSimpleVek\\t20\\t30\\t300\\t200"))) << rtf.toStdString();
  EXPECT_TRUE(rtf.contains("\tcalc\tZoProcedureVek\t"));
  const std::string raw = zotest::readText(out.file("jp.rtf"));
  auto escaped = [](const char *utf8) {
    std::string bytes = pf::fromQString(QString::fromUtf8(utf8)), text;
    static const char hex[] = "0123456789abcdef";
    for (unsigned char c : bytes) text += std::string("\\'") + hex[c >> 4] + hex[c & 15];
    return text;
  };
  for (const char *text : {"ヴェク一覧", "高さ", "日本語の名前"})
    EXPECT_NE(raw.find(escaped(text)), std::string::npos) << text;

  // The other three, each written without an error line.
  write(2, "jp_detail.htm");
  EXPECT_TRUE(browserDom(out.file("jp_detail.htm")).contains(QString::fromUtf8("<h2>4. 日本語の名前</h2>")));
  write(3, "jp_programs.txt");
  const std::string programs = zotest::readText(out.file("jp_programs.txt"));
  EXPECT_EQ(programs.rfind(pf::fromQString(QString::fromUtf8("ヴェクのプログラム\r\n")), 0), 0u) << programs;
  EXPECT_NE(programs.find("calc (ZoProcedureVek)\r\nslot Number a;\r\n"), std::string::npos) << programs;
  write(5, "jp_detail.rtf");
  EXPECT_NE(zotest::readText(out.file("jp_detail.rtf")).find(escaped("ヴェク詳細")), std::string::npos);
}

}  // namespace
