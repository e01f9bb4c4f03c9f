// The document vek, made by the class manager from the name table as the
// kernel makes any vek class, on the desk top beside a composition: its
// tree report and collector dump, and every way its Write can fail.
#include "tests/host/host_desk.h"

#include "kernel/Zokheart.h"
#include "platform/file/pathmap.h"
#include "tests/support/test_util.h"
#include "tests/support/window_input.h"
#include "tools/docgen/ZoDocdataVek.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <sys/resource.h>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

char *N(const char *s) { return const_cast<char *>(s); }

class GaugeModel : public ZoSimpleModel {
 public:
  double number = 1.5;
  char *text = nullptr;
  ZoDictionary *table = nullptr;
  ~GaugeModel() override {
    delete[] text;
    delete table;
  }

 protected:
  void init_slots() override {
    add_slot(new ZoSlot(N("number"), ZO_NUMBER, &number, nullptr));
    add_slot(new ZoSlot(N("text"), ZO_STRING, &text, nullptr));
    add_slot(new ZoSlot(N("table"), ZO_DICTIONARY, &table, nullptr));
  }
};

class Gauge : public ZoSimpleVek {
 protected:
  ZoSimpleModel *default_model() override { return new GaugeModel; }
};

struct DocumentVek : zotest::HostDesk {
  zotest::TempDir out;
  ZoSimpleVek *docvek = nullptr;
  QStringList boxes;
  // The answer to a question box: Yes or No.
  QMessageBox::StandardButton answer = QMessageBox::No;
  QTimer guard;

  void SetUp() override {
    HostDesk::SetUp();
    QObject::connect(&guard, &QTimer::timeout, [this] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box) return;
      boxes << box->text();
      if (QAbstractButton *b = box->button(answer)) zotest::clickInWindow(b);
      else box->close();
    });
    guard.start(20);
    ZoClass *cls = TheDeskTop()->get_classmanager()->ClassAt("ZoDocdataVek", ZO_VEKCLASS);
    ASSERT_NE(cls, nullptr);
    docvek = static_cast<ZoSimpleVek *>(cls->CreateInstance());
    ASSERT_NE(docvek, nullptr);
    NxRectangle area(400, 300, 60, 40);
    ASSERT_TRUE(docvek->create(nullptr, &area, 1, NXBORDER_SOLID));
    docvek->show();
  }
  void TearDown() override {
    guard.stop();
    HostDesk::TearDown();
  }

  Gauge *made(const char *name, int x, int y, ZoSimpleVek *parent) {
    auto *v = new Gauge;
    NxRectangle area(x, y, 80, 40);
    EXPECT_TRUE(v->create(nullptr, &area, 1, NXBORDER_SOLID));
    v->set_own_name(N(name));
    v->show();
    if (parent) {
      EXPECT_TRUE(v->paste(parent, x, y));
    }
    return v;
  }
  // Sets a slot of the document vek as a connected vek would.
  void set(const char *slot, const std::string &text) {
    char *p = N(text.c_str());
    docvek->get_model()->set_value(N(slot), &p);
  }
  void trigger(const char *slot) { docvek->get_model()->set_value(N(slot), nullptr); }
  const char *slotText(const char *slot) {
    auto *m = static_cast<ZoDocumentModel *>(docvek->get_model());
    return std::string(slot) == "filename" ? m->get_filename() : m->get_vekname();
  }
};

TEST_F(DocumentVek, WritesTheTreeReportAndTheCollectorDump) {
  // board holds meter (which holds needle) and dial.
  Gauge *board = made("board", 20, 30, nullptr);
  Gauge *meter = made("meter", 10, 20, board);
  ASSERT_TRUE(meter->set_output(N("text")));
  ASSERT_TRUE(meter->connect(board, N("text")));
  made("needle", 5, 5, meter);
  made("dial", 100, 20, board);
  board->set_vek_memo(N("a\"b%"));
  auto *table = new ZoDictionary;
  table->atPut(N("a"), 5);
  table->atPut(N("b"), N("x"));
  static_cast<GaugeModel *>(board->get_model())->table = table;
  board->select(1);
  pf::processPendingMessages();

  // The display command copies the first selected vek's name.
  trigger("display");
  EXPECT_STREQ(slotText("vekname"), board->get_vek_name());

  const std::string file = out.file("report.txt");
  set("filename", pf::toSystemPath(file));
  trigger("Write");
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
  std::string report = zotest::readText(file);
  // Written as the platform's text files are, every line ending in CR LF.
  EXPECT_EQ(report.find('\n') > 0 && report[report.find('\n') - 1] == '\r', true);
  std::string lf;
  for (char c : report)
    if (c != '\r') lf += c;
  // Depth first, numbered 1 to 4, each description after the first behind "!".
  for (const char *line : {"VekID:\t1\t", "\n!\nVekID:\t2\t", "\n!\nVekID:\t3\t", "\n!\nVekID:\t4\t"})
    EXPECT_NE(lf.find(line), std::string::npos) << line;
  EXPECT_LT(lf.find("Vek_Name:\tneedle"), lf.find("Vek_Name:\tdial"));
  EXPECT_NE(lf.find("Vek_Name:\tdial\n"), std::string::npos);
  // The whole address of a vek, in sixteen digits.
  EXPECT_NE(lf.find("VekID:\t1\t" + DocPointerText(board) + "\n"), std::string::npos);
  EXPECT_NE(lf.find("Memo:\t\"a%\"b%%\"\n"), std::string::npos);
  EXPECT_NE(lf.find("Paste_Level:\t3\n"), std::string::npos);
  EXPECT_NE(lf.find("Slot_Size:\t3\nSlot_Information:\tnumber\tNUMBER\t1.5\n\ttext\tSTRING\t(null)\n"
                    "\ttable\tDICTIONARY\t((\"a\"\"Int\"5)(\"b\"\"String\"\"x\"))\n"),
            std::string::npos);
  EXPECT_NE(lf.find("Output_Slot_Name:\tnumber\nOutput_Slot_Type:\tNUMBER\nPasted_to_the_Vek:\tno\nGrouped:\tno\nShared_Copy_size:\t0\n"
                    "Shared_Copy:\tno\nConnection_Size:\t0\nConnection_Information:\tno\n"
                    "position_X_Y:\t20\t30\nsize_W_H:\t80\t40\nBorder_Width:\t1\nShadow:\tFLAT\n"),
            std::string::npos);
  EXPECT_NE(lf.find("Protect_modes:\t0000000000\n"), std::string::npos);
  // meter's connection to its parent's slot.
  EXPECT_NE(lf.find("Output_Slot_Name:\ttext\nOutput_Slot_Type:\tSTRING\nPasted_to_the_Vek:\tVek\t" +
                    DocPointerText(board) + "\nGrouped:\tno\nShared_Copy_size:\t0\nShared_Copy:\tno\n"
                    "Connection_Size:\t1\nConnection_Information:\tVERTICAL\tVek\t" + DocPointerText(board) +
                    "\ttext\n"),
            std::string::npos);
  // The tree ends with one more "!", then the collector's answers.
  EXPECT_NE(lf.find("\n!\n*** ZoDocData RESULT !!! ***\nselects = 1\nveklist->length() = 1\nnumb = 4\n"
                    "-------Vek_ID= 1------\nVekID(" +
                    DocPointerText(board) + ") = 1\n"),
            std::string::npos);
  EXPECT_NE(lf.find("Slot_Name(2,2) = table\nSlot_Type(2,2) = DICTIONARY\n"), std::string::npos);
  EXPECT_NE(lf.find("Protect = 0 0 0 0 0 0 0 0 0 0\n"), std::string::npos);
  EXPECT_EQ(lf.substr(lf.size() - 35), "Icon_Protect = 0 0 0 0 0 0 0 0 0 0\n");
}

TEST_F(DocumentVek, ItsFailuresAreReported) {
  Gauge *board = made("board", 20, 30, nullptr);
  const std::string file = out.file("report.txt");
  auto saidLast = [this] { return boxes.isEmpty() ? std::string() : boxes.last().toStdString(); };

  // No file name.
  trigger("Write");
  EXPECT_EQ(saidLast(), "No file name is given for the report.");
  // Nothing selected.
  set("filename", pf::toSystemPath(file));
  trigger("Write");
  EXPECT_EQ(saidLast(), "No vek is selected: select the veks the report is about.");
  EXPECT_FALSE(std::filesystem::exists(file));
  board->select(1);
  // A name with a space is refused and the name emptied.
  set("filename", pf::toSystemPath(out.file("a b.txt")));
  EXPECT_EQ(saidLast(), "A report file name cannot contain a space.");
  EXPECT_STREQ(slotText("filename"), "");
  // A file that cannot be made.
  const std::string nowhere = pf::toSystemPath(out.file("missing/report.txt"));
  set("filename", nowhere);
  trigger("Write");
  EXPECT_EQ(saidLast(), "The report file " + nowhere + " cannot be created.");

  // An existing file is replaced only when the user says so.
  zotest::writeText(file, "old");
  set("filename", pf::toSystemPath(file));
  const int before = static_cast<int>(boxes.size());
  answer = QMessageBox::No;
  trigger("Write");
  EXPECT_EQ(static_cast<int>(boxes.size()), before + 1);
  EXPECT_NE(saidLast().find("already exists"), std::string::npos) << saidLast();
  EXPECT_EQ(zotest::readText(file), "old");

  // A write that fails is reported and leaves the old file as it was.
  answer = QMessageBox::Yes;
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 512;
  setrlimit(RLIMIT_FSIZE, &small);
  trigger("Write");
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(saidLast(), "The file " + pf::toSystemPath(file) + " could not be written.");
  EXPECT_EQ(zotest::readText(file), "old");

  // Yes replaces it.
  trigger("Write");
  EXPECT_EQ(zotest::readText(file).rfind("VekID:\t1\t", 0), 0u);
}

// Its two names are kept in both file formats, and the vek is read back as
// its own class through the name table.
TEST_F(DocumentVek, KeepsItsNamesInTheFiles) {
  set("filename", pf::toSystemPath(out.file("report.txt")));
  static_cast<ZoDocumentModel *>(docvek->get_model())->set_display(nullptr);
  for (ZOSAVEMODE mode : {ZO_NATIVE_WRITE, ZO_COMMON_WRITE}) {
    std::string name = pf::toSystemPath(out.file(mode == ZO_NATIVE_WRITE ? "doc.vek" : "doc.pcf"));
    ASSERT_TRUE(docvek->save(name.data(), 1, mode)) << mode;
    ZoSimpleVek *read = load(name.data(), 1);
    ASSERT_NE(read, nullptr) << mode;
    EXPECT_STREQ(read->get_class_name(), "ZoDocdataVek");
    auto *m = dynamic_cast<ZoDocumentModel *>(read->get_model());
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->get_filename(), pf::toSystemPath(out.file("report.txt")).c_str()) << mode;
    EXPECT_STREQ(m->get_vekname(), "") << mode;
    read->destroy();
  }
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
}

}  // namespace
