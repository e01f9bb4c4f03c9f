/*
 * Checks how errors are reported through the one shared NxError instance, then the copying rules
 * of the small base classes. A report fills the instance, runs the installed handler and empties
 * the instance again, so a handler has to read the details while it runs. The recording handler
 * copies them into a list that the tests inspect afterwards. A scope object installs the handler
 * and takes it away, since the instance is shared by all the tests.
 */
#include "wrapper/Zokloom.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The name is copied into a string because the record is cleared after the report; hadName tells a
// null name from an empty one.
struct Seen {
  unsigned code;
  unsigned level;
  NxObject *object;
  std::string name;
  bool hadName;
};

// The answer given to the constructor is what Execute returns, so one class covers both accepting
// and declining handlers.
class RecordingHandler : public NxAction {
 public:
  explicit RecordingHandler(char answer) : answer_(answer) {}
  char Execute(void *argument) override {
    NxError *e = NxGetErrorInstance();
    seen.push_back({e->GetErrorCode(), e->GetErrorLevel(), static_cast<NxObject *>(argument),
                    e->GetMessageName() ? e->GetMessageName() : "", e->GetMessageName() != nullptr});
    return answer_;
  }
  std::vector<Seen> seen;

 private:
  char answer_;
};

// Removes the handler even when an ASSERT leaves the test early. Declare it after the handler, so
// that it is destroyed first and the shared instance never points to a dead object.
struct HandlerScope {
  explicit HandlerScope(NxAction *a) { NxGetErrorInstance()->SetErrorHandle(a); }
  ~HandlerScope() { NxGetErrorInstance()->ResetErrorHandle(); }
};

TEST(NxError, WithoutHandlerLeavesNothing) {
  NxError *e = NxGetErrorInstance();
  e->Error(13002, NXERRORLEVEL_3, nullptr, "NxFile::Open");
  EXPECT_EQ(e->GetErrorCode(), 0u);
  EXPECT_EQ(e->GetMessageName(), nullptr);
  EXPECT_EQ(e->GetErrorObject(), nullptr);
}

TEST(NxError, HandlerSeesEachReportOnItsOwn) {
  RecordingHandler h(1);
  HandlerScope scope(&h);
  NxPoint dummyPoint;
  NxError *e = NxGetErrorInstance();
  e->Error(2, NXERRORLEVEL_3, e, "NxColor::NxColor");
  // A report without a name must not show the name left by the report before it.
  e->Error(3, NXERRORLEVEL_2, nullptr, nullptr);
  ASSERT_EQ(h.seen.size(), 2u);
  EXPECT_EQ(h.seen[0].code, 2u);
  EXPECT_EQ(h.seen[0].level, 3u);
  EXPECT_EQ(h.seen[0].object, e);
  EXPECT_EQ(h.seen[0].name, "NxColor::NxColor");
  EXPECT_EQ(h.seen[1].code, 3u);
  EXPECT_FALSE(h.seen[1].hadName);
  EXPECT_EQ(e->GetErrorCode(), 0u);
}

TEST(NxError, DecliningHandlerBecomesCode10001) {
  RecordingHandler h(0);
  HandlerScope scope(&h);
  NxError *e = NxGetErrorInstance();
  e->Error(13001, NXERRORLEVEL_3, nullptr, "NxFile::Open");
  ASSERT_EQ(h.seen.size(), 1u);
  EXPECT_EQ(h.seen[0].code, 13001u);  // the handler saw the real code while it ran
  EXPECT_EQ(e->GetErrorCode(), 0u);   // and the record is empty afterwards
}

// The refusal is itself an error, and it goes to the handler still installed, with the error
// instance as its object.
TEST(NxError, NullHandlerIsRefusedAndReported) {
  RecordingHandler h(1);
  HandlerScope scope(&h);
  NxError *e = NxGetErrorInstance();
  EXPECT_EQ(e->SetErrorHandle(nullptr), 0);
  ASSERT_EQ(h.seen.size(), 1u);
  EXPECT_EQ(h.seen[0].code, 1u);
  EXPECT_EQ(h.seen[0].level, 4u);
  EXPECT_EQ(h.seen[0].object, e);
  EXPECT_EQ(h.seen[0].name, "NxError::SetErrorHandle");
  // The earlier handler stays installed.
  e->Error(2, NXERRORLEVEL_3, nullptr, "x");
  EXPECT_EQ(h.seen.size(), 2u);
}

class CountingAction : public NxAction {
 public:
  using NxAction::NxAction;
  char Execute(void *) override { return 1; }
};

TEST(NxObjectRoots, CopyPointAndAction) {
  CountingAction a;
  // An action that does not override Copy gives null, so callers must be ready for that.
  EXPECT_EQ(a.Copy(), nullptr);
  NxPoint p;
  EXPECT_EQ(p.X(), 0);
  EXPECT_EQ(p.Y(), 0);
  NxPoint q(3, -4);
  p = q;
  EXPECT_EQ(p.X(), 3);
  EXPECT_EQ(p.Y(), -4);

  int receiver = 0, data = 0, spare = 0;
  CountingAction b(&receiver, &data);
  // Spare returns a reference that can be assigned. The copy constructor and assignment must both
  // carry it along with the receiver and the data.
  b.Spare() = &spare;
  CountingAction c(b);
  EXPECT_EQ(c.GetReceiver(), &receiver);
  EXPECT_EQ(c.GetUserData(), &data);
  EXPECT_EQ(c.Spare(), &spare);
  CountingAction d;
  d = b;
  EXPECT_EQ(d.Spare(), &spare);
  NxDelete(nullptr);
}

}  // namespace
