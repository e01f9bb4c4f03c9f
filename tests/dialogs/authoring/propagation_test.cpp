// The three propagation-control dialogs, opened by kind and answered by
// clicking their arrows: the flag byte written back, protected groups and
// the arrows' images.
#include "tests/dialogs/authoring/support.h"
#include "tests/support/test_util.h"

#include <QPixmap>

namespace {
using namespace zoask;

struct Kind {
  int kind, ok, cancel;
  std::vector<int> arrows;
};
const Kind kConn{2, 1031, 1032, {1053, 1054}};
const Kind kLine{1, 1033, 1034, {1128, 1129}};
const Kind kInfo{0, 1037, 1038, {1060, 1061, 1062, 1063}};

// Opens the dialog on the flags, clicks the arrows and OK; the byte and result.
std::pair<unsigned, int> run(const Kind &k, unsigned char flags, int protectedBits, std::vector<int> clicks,
                             bool ok = true) {
  char byte = static_cast<char>(flags);
  whenModal([&](QWidget *d) {
    for (int id : clicks) click(d, id);
    click(d, ok ? k.ok : k.cancel);
  });
  char a[] = "a", b[] = "b", c[] = "c";
  const int result = ZoOpenPropagationDialog(k.kind, &byte, protectedBits, a, b, c);
  return {static_cast<unsigned char>(byte), result};
}

TEST(PropagationDialogs, ResultBytesOnOk) {
  struct Case {
    const char *name;
    const Kind &kind;
    unsigned char flags;
    std::vector<int> clicks;
    unsigned expected;
  };
  const Case cases[] = {
      {"conn unchanged", kConn, 0x3f, {}, 0x3f},
      {"conn up off", kConn, 0x3f, {1053}, 0x27},
      {"conn down off", kConn, 0x3f, {1054}, 0x3e},
      // A half-set group shows off and OK clears both its bits.
      {"conn half group", kConn, 0x08 | 0x01, {}, 0x01},
      {"conn half group on", kConn, 0x08, {1053}, 0x18},
      // Bits outside the dialog's groups survive.
      {"conn keeps others", kConn, 0xe6, {1053, 1054}, 0xff},
      {"line left off", kLine, 0x3f, {1128}, 0x3e},
      {"line right off", kLine, 0x3f, {1129}, 0x27},
      {"info all off", kInfo, 0xff, {1060, 1061, 1062, 1063}, 0xc0},
      {"info all on", kInfo, 0x00, {1060, 1061, 1062, 1063}, 0x3f},
      {"info upper up", kInfo, 0x3f, {1060}, 0x1b},
  };
  for (const Case &c : cases) {
    auto [byte, result] = run(c.kind, c.flags, 0, c.clicks);
    EXPECT_EQ(result, 1) << c.name;
    EXPECT_EQ(byte, c.expected) << c.name;
  }
}

TEST(PropagationDialogs, CancelEscapeAndUnknownKindLeaveTheByte) {
  auto [byte, result] = run(kConn, 0x3f, 0, {1053, 1054}, false);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(byte, 0x3fu);

  char flags = 0x15;
  whenModal([](QWidget *d) { QTest::keyClick(d, Qt::Key_Escape); });
  EXPECT_EQ(ZoOpenPropagationDialog(1, &flags, 0, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(flags, 0x15);

  EXPECT_EQ(ZoOpenPropagationDialog(3, &flags, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The centre of an arrow button as the user sees it: black for an ON arrow,
// white for an OFF one.
QRgb centre(QWidget *button) {
  const QImage shot = button->grab().toImage();
  return shot.pixel(shot.width() / 2, shot.height() / 2) & 0xffffff;
}

TEST(PropagationDialogs, ProtectedGroupShowsItsStateButCannotBeClicked) {
  char flags = 0x3f;
  bool upEnabled = true, downEnabled = false;
  QRgb upBefore = 0, downBefore = 0, downAfter = 0;
  std::string upImage;
  whenModal([&](QWidget *d) {
    auto *up = control(d, 1053), *down = control(d, 1054);
    upEnabled = up->isEnabled();
    downEnabled = down->isEnabled();
    upImage = static_cast<zoasker::ZOImageButton *>(up)->ImageName();
    upBefore = centre(up);
    downBefore = centre(down);
    click(d, 1053);  // refused: protected
    click(d, 1054);
    downAfter = centre(down);
    click(d, 1031);
  });
  char a[] = "MySelf", b[] = "panel";
  EXPECT_EQ(ZoOpenPropagationDialog(2, &flags, 0x118, a, b, nullptr), 1);  // only the low byte counts
  EXPECT_FALSE(upEnabled);
  EXPECT_TRUE(downEnabled);
  EXPECT_EQ(upImage, "UP_ON");
  EXPECT_EQ(upBefore, 0x808080u);  // the disabled ON image
  EXPECT_EQ(downBefore, 0x000000u);
  EXPECT_EQ(downAfter, 0xffffffu);
  EXPECT_EQ(static_cast<unsigned char>(flags), 0x3eu);
}

TEST(PropagationDialogs, LabelsAndTitleInBothLanguages) {
  for (const char *language : {"enu", "jpn"}) {
    zotest::EnvScope scope("ZO_LANGUAGE", language);
    pf::resetLanguage();
    QString title, cancel;
    QStringList labels;
    whenModal([&](QWidget *d) {
      title = d->windowTitle();
      cancel = control<QAbstractButton>(d, 1038)->text();
      for (int id : {1122, 1123, 1124}) labels << control<QLabel>(d, id)->text();
      click(d, 1038);
    });
    char flags = 0, a[] = "Parent", b[] = "Me", c[] = "Children";
    ZoOpenPropagationDialog(0, &flags, 0, a, b, c);
    const bool jp = std::string(language) == "jpn";
    EXPECT_EQ(title, jp ? QString::fromUtf8("更新伝播制御") : QString("Control Update Propagation"));
    EXPECT_EQ(cancel, jp ? QString::fromUtf8("ｷｬﾝｾﾙ") : QString("Cancel"));
    EXPECT_EQ(labels, QStringList({"Parent", "Me", "Children"}));
  }
  pf::resetLanguage();
}

}  // namespace
