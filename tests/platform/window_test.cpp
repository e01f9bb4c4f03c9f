// Platform windows: timers with a procedure, key lookup, cursors, the caret
// and the input method, driven through real Qt events.
#include "platform/base/text.h"
#include "platform/qt/windowwidget.h"

#include <QBitmap>
#include <QInputMethodEvent>
#include <QTest>
#include "tests/support/test_util.h"
#include "tests/support/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One Timer or Char message as the window procedure got it. For a timer, wParam is the timer's id;
// for a character it is a single byte of the code page.
struct Received {
  unsigned message;
  pf::WPARAM wParam;
};
// Global because the window procedure is a plain function that gets no pointer to the fixture.
// What one test leaves here would be seen by the next, so SetUp empties it.
std::vector<Received> received;

// Notes the two kinds of message the tests ask about and still hands every message to the default
// procedure, so that recording does not change how the window behaves.
LRESULT recordingProc(pf::Window *w, unsigned message, pf::WPARAM wp, pf::LPARAM lp) {
  if (message == pf::msg::Timer || message == pf::msg::Char) received.push_back({message, wp});
  return pf::defWindowProc(w, message, wp, lp);
}

struct WindowFixture : ::testing::Test {
  pf::Window *window = nullptr;
  pf::WindowWidget *widget = nullptr;
  void SetUp() override {
    received.clear();
    pf::WindowSpec spec;
    spec.width = 200;
    spec.height = 150;
    spec.proc = recordingProc;
    window = pf::createWindow(spec);
    widget = pf::widgetOf(window);
    pf::showWindow(window, pf::sw::Show);
    pf::processPendingMessages();
  }
  void TearDown() override {
    pf::destroyWindow(window);
    pf::processPendingMessages();
  }
  // Renders the widget anew on each call, so it sees what painting lays over the backing image,
  // such as the caret.
  QRgb shown(int x, int y) { return widget->grab().toImage().pixel(x, y); }
};

using zotest::Language;

// The timer procedure is a plain function pointer, so its results go to a static list that
// outlives a test and has to be cleared before use.
struct Ticks {
  static inline std::vector<pf::WPARAM> ids;
  static void proc(pf::Window *, unsigned message, pf::WPARAM id, std::uint32_t) {
    if (message == pf::msg::Timer) ids.push_back(id);
  }
};

TEST_F(WindowFixture, TimerWithProcedureBypassesTheWindowProcedure) {
  Ticks::ids.clear();
  ASSERT_TRUE(pf::setTimer(window, 5, 5, Ticks::proc));
  ASSERT_TRUE(pf::setTimer(window, 6, 5));
  // The test waits until both timers have fired: only then does the absence of id 5 among the
  // received messages prove anything.
  auto sixArrived = [&] {
    for (const Received &r : received)
      if (r.message == pf::msg::Timer && r.wParam == 6u) return true;
    return false;
  };
  ASSERT_TRUE(zotest::waitUntil([&] { return !Ticks::ids.empty() && sixArrived(); }));
  for (pf::WPARAM id : Ticks::ids) EXPECT_EQ(id, 5u);
  bool messageOfSix = false;
  for (const Received &r : received) {
    EXPECT_NE(r.wParam, 5u) << "a procedure timer reached the window procedure";
    messageOfSix = messageOfSix || (r.message == pf::msg::Timer && r.wParam == 6u);
  }
  EXPECT_TRUE(messageOfSix);

  EXPECT_TRUE(pf::killTimer(window, 5));
  EXPECT_FALSE(pf::killTimer(window, 5));
  // Cleared after the kill, so an id found later can only come from a timer still running. The 30
  // ms wait is six periods of 5 ms.
  Ticks::ids.clear();
  QTest::qWait(30);
  EXPECT_TRUE(Ticks::ids.empty());
}

// The low byte is the virtual key, 0x100 adds Shift and 0x200 adds Control; -1 means no key gives
// the character. '&' is Shift with 7, 0x100 | 0x37 = 0x137, and '\x01' is Control with A, 0x241.
TEST(KeyForChar, FollowsTheStandardLayout) {
  const struct {
    char c;
    std::int16_t key;
  } cases[] = {
      {'a', 'A'},        {'A', 0x100 | 'A'}, {'7', '7'},          {'&', 0x100 | '7'}, {' ', pf::vk::Space},
      {'\r', 0x0D},      {'/', 0xBF},        {'?', 0x100 | 0xBF}, {'\x01', 0x200 | 'A'}, {'\x7F', -1},
  };
  for (const auto &c : cases) EXPECT_EQ(pf::keyForChar(c.c), c.key) << int(c.c);
}

TEST_F(WindowFixture, StockCursorsShowTheirShapes) {
  const struct {
    unsigned id;
    Qt::CursorShape shape;
  } cases[] = {
      {pf::idc::Arrow, Qt::ArrowCursor},       {pf::idc::IBeam, Qt::IBeamCursor},
      {pf::idc::Wait, Qt::WaitCursor},         {pf::idc::Cross, Qt::CrossCursor},
      {pf::idc::SizeNWSE, Qt::SizeFDiagCursor}, {pf::idc::SizeNESW, Qt::SizeBDiagCursor},
      {pf::idc::SizeWE, Qt::SizeHorCursor},    {pf::idc::SizeNS, Qt::SizeVerCursor},
      {pf::idc::SizeAll, Qt::SizeAllCursor},   {pf::idc::No, Qt::ForbiddenCursor},
      {pf::idc::UpArrow, Qt::UpArrowCursor},
  };
  for (const auto &c : cases) {
    pf::Cursor *cursor = pf::loadCursor(c.id);
    ASSERT_NE(cursor, nullptr) << c.id;
    EXPECT_EQ(pf::loadCursor(c.id), cursor);  // shared
    EXPECT_EQ(pf::copyCursor(cursor), cursor);
    // Destroyed before it is used: the shape check below passes only if a stock cursor survives
    // this call.
    pf::destroyCursor(cursor);  // left alone
    pf::setWindowCursor(window, cursor);
    EXPECT_EQ(widget->cursor().shape(), c.shape) << c.id;
  }
  EXPECT_EQ(pf::loadCursor(12345), nullptr);
  // No cursor means an invisible pointer, not a return to the arrow.
  pf::setWindowCursor(window, nullptr);
  EXPECT_EQ(widget->cursor().shape(), Qt::BlankCursor);
}

TEST_F(WindowFixture, CursorFromPlanes) {
  // 16 x 2: row 0 opaque black then white (AND 0; XOR 0 then 1), row 1
  // transparent then inverting (AND 1; XOR 0 then 1), 8 pixels each.
  const std::uint8_t andPlane[] = {0x00, 0x00, 0xFF, 0xFF};
  // At 16 pixels a row takes two bytes, so the first two are row 0 and the last two row 1; x = 0
  // and x = 8 each sample one byte.
  const std::uint8_t xorPlane[] = {0x00, 0xFF, 0x00, 0xFF};
  pf::Cursor *c = pf::createCursor(3, 1, 16, 2, andPlane, xorPlane);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(pf::isStockCursor(c));
  pf::setWindowCursor(window, c);
  const QCursor shown = widget->cursor();
  EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
  EXPECT_EQ(shown.hotSpot(), QPoint(3, 1));
  const QImage bits = shown.bitmap().toImage().convertToFormat(QImage::Format_Mono);
  const QImage mask = shown.mask().toImage().convertToFormat(QImage::Format_Mono);
  // A set bit of a QBitmap is black, so a dark pixel counts as 1.
  auto set = [](const QImage &img, int x, int y) { return qGray(img.pixel(x, y)) < 128; };
  // Qt's mask is the inverse of the AND plane, and its bit is 1 where AND and XOR agree. At (8, 1)
  // both are 1, giving bit 1 with mask 0, Qt's way to ask for inversion.
  const struct {
    int x, y;
    bool bit, mask;
  } cases[] = {{0, 0, true, true}, {8, 0, false, true}, {0, 1, false, false}, {8, 1, true, false}};
  for (const auto &p : cases) {
    EXPECT_EQ(set(bits, p.x, p.y), p.bit) << p.x << "," << p.y;
    EXPECT_EQ(set(mask, p.x, p.y), p.mask) << p.x << "," << p.y;
  }
  // Unlike a stock cursor, a created one is really duplicated, so each of the two needs its own
  // destroy.
  pf::Cursor *copy = pf::copyCursor(c);
  ASSERT_NE(copy, c);
  pf::destroyCursor(c);
  pf::setWindowCursor(window, copy);  // the copy outlives the first
  EXPECT_EQ(widget->cursor().hotSpot(), QPoint(3, 1));
  pf::destroyCursor(copy);
  EXPECT_EQ(pf::createCursor(0, 0, 0, 2, andPlane, xorPlane), nullptr);
}

TEST_F(WindowFixture, CaretIsPaintedOverTheImageNotIntoIt) {
  // Two strokes relative to the caret position. At (50, 40) they end at (46, 44) and (54, 44), and
  // (50, 44) between them stays white.
  const pf::CaretLine wedge[] = {{{0, 0}, {-4, 4}}, {{0, 0}, {4, 4}}};
  // The colour has red in its low byte, the reverse of qRgb's order.
  ASSERT_TRUE(pf::createCaret(window, wedge, 2, 0x0000FF));  // red
  ASSERT_TRUE(pf::setCaretPos({50, 40}));
  EXPECT_EQ(shown(50, 40), qRgb(255, 255, 255));  // created hidden
  ASSERT_TRUE(pf::showCaret(window));
  for (QPoint p : {QPoint(50, 40), QPoint(46, 44), QPoint(54, 44), QPoint(52, 42)})
    EXPECT_EQ(shown(p.x(), p.y()), qRgb(255, 0, 0)) << p.x() << "," << p.y();
  EXPECT_EQ(shown(50, 44), qRgb(255, 255, 255));
  EXPECT_EQ(pf::backingImage(window)->pixel(50, 40), qRgb(255, 255, 255));

  // Moving a shown caret must also uncover the old place.
  pf::setCaretPos({20, 20});
  EXPECT_EQ(shown(50, 40), qRgb(255, 255, 255));
  EXPECT_EQ(shown(20, 20), qRgb(255, 0, 0));
  pf::hideCaret(window);
  EXPECT_EQ(shown(20, 20), qRgb(255, 255, 255));
  pf::showCaret(window);
  EXPECT_TRUE(pf::destroyCaret());
  EXPECT_FALSE(pf::isCaretShown());
  EXPECT_EQ(shown(20, 20), qRgb(255, 255, 255));
  EXPECT_FALSE(pf::destroyCaret());

  // A caret dies with its window.
  pf::createCaret(window, wedge, 2, 0);
  pf::destroyWindow(window);
  EXPECT_EQ(pf::caretWindow(), nullptr);
}

TEST_F(WindowFixture, CommittedTextArrivesAsCodePageCharacters) {
  struct Case {
    const char *language;
    QString commit;
    std::vector<unsigned> bytes;
  };
  // A double-byte character arrives as two Char messages, lead byte first, so two kanji and a
  // letter make five.
  const Case cases[] = {
      {"jpn", QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC" "a"), {0x93, 0xFA, 0x96, 0x7B, 'a'}},  // two kanji, a
      {"enu", QString::fromUtf8("\xC3\xA9"), {0xE9}},
  };
  for (const Case &c : cases) {
    Language lang(c.language);
    received.clear();
    QInputMethodEvent composing(QStringLiteral("nihon"), {});
    QCoreApplication::sendEvent(widget, &composing);
    EXPECT_TRUE(received.empty()) << "composition text is not input";
    QInputMethodEvent commit;
    commit.setCommitString(c.commit);
    QCoreApplication::sendEvent(widget, &commit);
    std::vector<unsigned> got;
    for (const Received &r : received)
      if (r.message == pf::msg::Char) got.push_back(static_cast<unsigned>(r.wParam));
    EXPECT_EQ(got, c.bytes) << c.language;
  }
}

TEST_F(WindowFixture, InputMethodOpenStateAndCompositionPlace) {
  EXPECT_TRUE(pf::hasInputContext(window));
  EXPECT_TRUE(pf::isImeOpen(window));
  ASSERT_TRUE(pf::setImeOpen(window, false));
  EXPECT_FALSE(pf::isImeOpen(window));
  EXPECT_FALSE(widget->inputMethodQuery(Qt::ImEnabled).toBool());
  pf::setImeOpen(window, true);
  EXPECT_TRUE(widget->inputMethodQuery(Qt::ImEnabled).toBool());

  EXPECT_TRUE(widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().isNull());
  ASSERT_TRUE(pf::setCompositionFont(window, "Sans", 18, 700));
  ASSERT_TRUE(pf::setCompositionWindow(window, pf::cfs::Point, {30, 12}));
  // Place from the composition point, height from the font's 18 pixels, and a width of 1.
  EXPECT_EQ(widget->inputMethodQuery(Qt::ImCursorRectangle).toRect(), QRect(30, 12, 1, 18));
  const QFont f = widget->inputMethodQuery(Qt::ImFont).value<QFont>();
  EXPECT_EQ(f.pixelSize(), 18);
  EXPECT_TRUE(f.bold());
  // The default style drops the place even though a point is passed along with it.
  pf::setCompositionWindow(window, pf::cfs::Default, {30, 12});
  EXPECT_TRUE(widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().isNull());
  EXPECT_FALSE(pf::setCompositionWindow(window, 7, {}));
  EXPECT_FALSE(pf::setImeOpen(nullptr, true));
}

}  // namespace
